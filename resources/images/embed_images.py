#!/usr/bin/env python3
"""Writes a C++ source that holds files as constant byte arrays.

Usage: embed_images.py OUTPUT.cpp SYMBOL=FILE ...
Each SYMBOL becomes a `const EmbeddedData` (view/embedded_images.h) over the file's bytes.
The output is rewritten only when its text changes, so unchanged pictures cost no rebuild.
"""
import os
import sys


def main():
    output, pairs = sys.argv[1], sys.argv[2:]
    parts = ["// Generated at build time by resources/images/embed_images.py; do not edit.",
             '#include "view/embedded_images.h"', "", "namespace {"]
    tail = []
    for index, pair in enumerate(pairs):
        symbol, path = pair.split("=", 1)
        with open(path, "rb") as f:
            data = f.read()
        rows = [",".join(str(b) for b in data[i:i + 32]) for i in range(0, len(data), 32)]
        parts.append("const unsigned char kData%d[] = {\n%s};" % (index, ",\n".join(rows)))
        tail.append("const EmbeddedData %s = {kData%d, sizeof kData%d};" % (symbol, index, index))
    text = "\n".join(parts + ["}  // namespace", ""] + tail) + "\n"
    if os.path.exists(output):
        with open(output) as f:
            if f.read() == text:
                return
    os.makedirs(os.path.dirname(output) or ".", exist_ok=True)
    with open(output, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
