#!/usr/bin/env python3
"""Packs the help text into the run-length form the program unpacks (app/help_text.cpp).

A control byte n below 64 is followed by n bytes copied as they are; a control byte of 64 or
more repeats the following n // 64 bytes (1, 2 or 3) n % 64 times.

Usage:
  pack_help.py OUTPUT.cpp HELP.txt   writes the C++ source with the packed text
  pack_help.py --cases DIR HELP.txt  writes pairs NAME.raw / NAME.packed of awkward inputs,
                                     and help.raw, for the unpacker's tests
The output is rewritten only when its text changes, so an unchanged help costs no rebuild.
"""
import os
import random
import sys

MAX_LITERAL = 63
MAX_COUNT = 63


def longest_repeat(data, at, unit):
    """How often the unit of bytes at `at` repeats back to back from there (at most 63)."""
    pattern = data[at:at + unit]
    if len(pattern) < unit:
        return 0
    count = 1
    while count < MAX_COUNT and data[at + count * unit:at + (count + 1) * unit] == pattern:
        count += 1
    return count


def pack(data):
    out = bytearray()
    literal = bytearray()

    def flush():
        while literal:
            chunk = literal[:MAX_LITERAL]
            out.append(len(chunk))
            out.extend(chunk)
            del literal[:MAX_LITERAL]

    at = 0
    while at < len(data):
        best_unit, best_count, best_gain = 0, 0, 0
        for unit in (1, 2, 3):
            count = longest_repeat(data, at, unit)
            # A repeat costs its control byte and one unit, and it may split a literal run.
            gain = count * unit - (1 + unit) - 1
            if count >= 2 and gain > best_gain:
                best_unit, best_count, best_gain = unit, count, gain
        if best_unit:
            flush()
            out.append(64 * best_unit + best_count)
            out.extend(data[at:at + best_unit])
            at += best_unit * best_count
        else:
            literal.append(data[at])
            at += 1
    flush()
    return bytes(out)


def unpack(packed):
    """The reference reading, used to check every packing before it is written."""
    out = bytearray()
    at = 0
    while at < len(packed):
        n = packed[at]
        at += 1
        unit, count = (n, 1) if n < 64 else (n // 64, n % 64)
        out.extend(packed[at:at + unit] * count)
        at += unit
    return bytes(out)


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def source_text(packed, size):
    rows = [",".join(str(b) for b in packed[i:i + 32]) for i in range(0, len(packed), 32)]
    return "\n".join([
        "// Generated at build time by resources/help/pack_help.py from resources/help/help.txt; do not edit.",
        '#include "app/help_text.h"',
        "",
        "const unsigned char gPackedHelpText[] = {\n%s};" % ",\n".join(rows or ["0"]),
        "const int32_t gPackedHelpSize = %d;" % len(packed),
        "const int32_t gHelpTextSize = %d;" % size,
        ""])


def cases():
    rng = random.Random(2108)
    distinct = bytes(range(1, 200))
    return {
        "empty": b"",
        "short": b"abc",
        "literal63": distinct[:63],
        "literal64": distinct[:64],
        "literal127": distinct[:127],
        "noise": bytes(rng.randrange(256) for _ in range(700)),
        "same63": b"a" * 63,
        "same64": b"a" * 64,
        "same65": b"a" * 65,
        "same127": b"a" * 127,
        "same200": b" " * 200,
        "pair63": b"ab" * 63,
        "pair64": b"ab" * 64 + b"a",
        "triple63": b"xyz" * 63,
        "triple64": b"xyz" * 64 + b"xy",
        "every_byte": bytes(range(256)) * 2,
        "text": b"Chapter 1: Start   <<contents/CONTENTS>>\n" + b" " * 70 + b"\n" + b"-=" * 40 + b"\n" * 5,
        "mixed": b"".join(bytes([rng.randrange(256)]) * rng.randrange(1, 90) for _ in range(300)),
    }


def main():
    args = sys.argv[1:]
    if len(args) == 3 and args[0] == "--cases":
        folder, help_path = args[1], args[2]
        for name, data in cases().items():
            packed = pack(data)
            assert unpack(packed) == data, name
            write_if_changed(os.path.join(folder, name + ".raw"), data)
            write_if_changed(os.path.join(folder, name + ".packed"), packed)
        with open(help_path, "rb") as f:
            write_if_changed(os.path.join(folder, "help.raw"), f.read())
        return
    if len(args) != 2:
        sys.exit(__doc__)
    output, help_path = args
    with open(help_path, "rb") as f:
        data = f.read()
    packed = pack(data)
    assert unpack(packed) == data
    write_if_changed(output, source_text(packed, len(data)).encode("ascii"))


if __name__ == "__main__":
    main()
