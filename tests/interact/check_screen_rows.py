#!/usr/bin/env python3
"""Checks a screenshot of a view against the rows it should show: a row with text has ink
(pixels of another colour than the row's background), an empty row none. The painter may draw
the rows a little higher or lower than the text origin says, so the best vertical alignment
within two rows is taken; it must agree on nearly every row.
Usage: check_screen_rows.py <screenshot.png> <layout.txt>"""
import sys

from PIL import Image


def read_layout(path):
    layout = {}
    with open(path) as f:
        for line in f:
            key, *values = line.split()
            layout[key] = values
    return layout


def row_has_ink(image, left, right, top, bottom):
    pixels = [image.getpixel((x, y)) for y in range(top, bottom) for x in range(left, right, 2)]
    counts = {}
    for p in pixels:
        counts[p] = counts.get(p, 0) + 1
    background = max(counts, key=counts.get)
    differing = sum(1 for p in pixels if sum(abs(a - b) for a, b in zip(p, background)) > 90)
    return differing >= 6


def main():
    image = Image.open(sys.argv[1]).convert("RGB")
    layout = read_layout(sys.argv[2])
    x, y, width, height = (int(v) for v in layout["client"])
    text_left, text_top, cell = (int(v) for v in layout["text"])
    expected = layout["rows"][0]
    checked = [i for i, c in enumerate(expected) if c != "-"]
    inked = sum(1 for i in checked if expected[i] == "1")
    if cell <= 0 or inked < 5 or len(checked) - inked < 5:
        sys.exit("layout too small to check: cell %d, %d rows with text" % (cell, inked))
    left, right = x + text_left, x + min(width - 40, text_left + 600)
    best = None
    for shift in range(-2 * cell, 2 * cell + 1):
        seen = []
        for i in checked:
            top = y + text_top + i * cell + shift + 2
            bottom = top + cell - 4
            if top < y or bottom > y + height:
                seen.append(None)
                continue
            seen.append("1" if row_has_ink(image, left, right, top, bottom) else "0")
        agree = sum(1 for i, s in zip(checked, seen) if s == expected[i])
        if best is None or agree > best[0]:
            best = (agree, shift, "".join(s or "?" for s in seen))
    agree, shift, seen = best
    want = "".join(expected[i] for i in checked)
    print("rows expected %s\nrows seen     %s (shift %d px)" % (want, seen, shift))
    if agree < len(checked) - 1:
        sys.exit("the screenshot does not show the list: %d of %d rows agree" % (agree, len(checked)))


main()
