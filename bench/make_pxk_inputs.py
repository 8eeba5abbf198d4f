#!/usr/bin/env python3
"""Writes the inputs of the pxk benchmark into a folder, once: usage make_pxk_inputs.py FOLDER.

random.bin   50 MB of random bytes, and random.b64 its base64 text in lines of 76
text.txt     165 MB of source-like lines with tabs; crlf.txt its first 50 MB of lines with CR LF
big.bin      1 GB for the digest of one large file
tree/        10,000 small files of source-like text in 250 folders"""
import base64
import os
import random
import sys

WORDS = [b'int', b'char', b'buffer', b'return', b'static', b'include', b'struct', b'x = 1;', b'if (a)',
         b'// note', b'{', b'}', b'const', b'size_t', b'Include']


def text_lines(rng, size):
    """Lines of 0 to 12 words, each word followed by a blank, a tab or nothing."""
    out, total = [], 0
    while total < size:
        words = [rng.choice(WORDS) + rng.choice([b'', b' ', b'\t']) for _ in range(rng.randint(0, 12))]
        line = rng.choice([b'', b'\t', b'    ']) + b''.join(words) + b'\n'
        out.append(line)
        total += len(line)
    return b''.join(out)


def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(46)
    data = rng.randbytes(50 * 1000 * 1000)
    write(os.path.join(folder, 'random.bin'), data)
    write(os.path.join(folder, 'random.b64'), base64.encodebytes(data))
    block = text_lines(rng, 5 * 1000 * 1000)
    text = block * 33
    write(os.path.join(folder, 'text.txt'), text)
    head = text[:text.rindex(b'\n', 0, 50 * 1000 * 1000) + 1]
    write(os.path.join(folder, 'crlf.txt'), head.replace(b'\n', b'\r\n'))
    chunk = rng.randbytes(1 << 20)
    with open(os.path.join(folder, 'big.bin'), 'wb') as f:
        for _ in range(1024):
            f.write(chunk)
    for i in range(10000):
        sub = os.path.join(folder, 'tree', 'd%03d' % (i // 40))
        os.makedirs(sub, exist_ok=True)
        write(os.path.join(sub, 'f%05d.c' % i), text_lines(rng, rng.randint(200, 12000)))
    print('pxk inputs written to %s' % folder)


if __name__ == '__main__':
    main()
