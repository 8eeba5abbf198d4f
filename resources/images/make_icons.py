#!/usr/bin/python3
"""Makes the program's icon and its lock cursor in this folder.

    /usr/bin/python3 resources/images/make_icons.py

The outputs are checked in and compiled into the program by resources/tarnwell.rc, so this
runs only when one of them changes:

- tarnwell.ico: the program icon (resource 500), 32 x 32 and 16 x 16, 32-bit with alpha: a
  blue page with a bold T over three lines of text;
- cwlock.cur: the cursor "CWLOCK" the views show while they are locked, 32 x 32, a padlock
  with its hot spot in the middle.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CLEAR = (0, 0, 0, 0)


def icon_pixels(size):
    """Rows top-down of (r, g, b, a)."""
    s = size / 32.0
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            fx, fy = x / s, y / s
            pixel = CLEAR
            if 2 <= fx < 30 and 1 <= fy < 31:
                pixel = (32, 72, 160, 255)
                if fx < 3 or fx >= 29 or fy < 2 or fy >= 30:
                    pixel = (16, 36, 96, 255)
                if 6 <= fx < 26 and 5 <= fy < 9:
                    pixel = (255, 255, 255, 255)
                if 13 <= fx < 19 and 9 <= fy < 19:
                    pixel = (255, 255, 255, 255)
                for top in (21, 24.5):
                    if 6 <= fx < 26 and top <= fy < top + 1.5:
                        pixel = (190, 210, 240, 255)
                if 6 <= fx < 18 and 28 > fy >= 26.5 and size == 32:
                    pixel = (190, 210, 240, 255)
            row.append(pixel)
        rows.append(row)
    return rows


def lock_pixels():
    """A 32 x 32 padlock: black outline, white body, a keyhole."""
    rows = []
    for y in range(32):
        row = []
        for x in range(32):
            pixel = CLEAR
            dx, dy = x - 15.5, y - 12.0
            ring = (dx * dx + dy * dy) ** 0.5
            if y < 15 and 5.0 <= ring <= 8.5:
                pixel = (0, 0, 0, 255)
                if 6.0 <= ring <= 7.5:
                    pixel = (255, 255, 255, 255)
            if 6 <= x < 26 and 14 <= y < 29:
                pixel = (0, 0, 0, 255)
                if 7 <= x < 25 and 15 <= y < 28:
                    pixel = (255, 255, 255, 255)
                if 14 <= x < 18 and 18 <= y < 25:
                    pixel = (0, 0, 0, 255)
            row.append(pixel)
        rows.append(row)
    return rows


def dib(rows):
    """A 32-bit icon image: header (height doubled), BGRA rows bottom-up, then the AND mask."""
    size = len(rows)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b''.join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    stride = ((size + 31) // 32) * 4
    mask = b''
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, pixel in enumerate(row):
            if pixel[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + colour + mask


def write_group(path, kind, images):
    """images: (rows, field1, field2) with planes and bit count for icons, the hot spot for cursors."""
    out = struct.pack('<HHH', 0, kind, len(images))
    offset = 6 + 16 * len(images)
    blobs = []
    for rows, first, second in images:
        blob = dib(rows)
        size = len(rows)
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, first, second, len(blob), offset)
        offset += len(blob)
        blobs.append(blob)
    with open(path, 'wb') as f:
        f.write(out + b''.join(blobs))


def main():
    write_group(os.path.join(HERE, 'tarnwell.ico'), 1, [(icon_pixels(32), 1, 32), (icon_pixels(16), 1, 32)])
    write_group(os.path.join(HERE, 'cwlock.cur'), 2, [(lock_pixels(), 16, 16)])


if __name__ == '__main__':
    main()
