#!/usr/bin/env python3
"""Writes the text files under a folder as one snapfile stream, the form the loader feeds
into the text store: a prefix line with the file's attributes, the name, the lines, one empty line."""
import os
import sys


def main():
    root, out = sys.argv[1], sys.argv[2]
    files = 0
    with open(out, "wb") as f:
        f.write(b":snapfile pxk,1.0.7,lprefix=:file:,memory\n\n")
        for folder, dirs, names in os.walk(root):
            dirs.sort()
            for name in sorted(names):
                path = os.path.join(folder, name)
                if not os.path.isfile(path) or os.path.islink(path):
                    continue
                data = open(path, "rb").read()
                if b"\0" in data:
                    continue
                st = os.stat(path)
                f.write(b":file: mtime=%d size=%d\n" % (int(st.st_mtime), st.st_size))
                f.write(path.encode() + b"\n")
                f.write(data)
                if data and not data.endswith(b"\n"):
                    f.write(b"\n")
                f.write(b"\n")
                files += 1
    print("stream: %d files, %d bytes" % (files, os.path.getsize(out)))


if __name__ == "__main__":
    main()
