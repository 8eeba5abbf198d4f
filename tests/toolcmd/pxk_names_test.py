#!/usr/bin/env python3
"""pxk.exe on a folder whose names the ANSI code page cannot hold, beside their look-alikes,
and a folder deeper than 260 characters: every file shows its own bytes or is named as
skipped, and del removes only what it names. Usage: pxk_names_test.py PXK.EXE WORK_FOLDER"""
import os
import shutil
import sys

from pxk_console_test import WORK, check, failures, pxk


def windows(path):
    return 'Z:' + path.replace('/', '\\')


def make_tree():
    tree = os.path.join(WORK, 'names')
    if os.path.exists(tree):
        shutil.rmtree(tree)
    deep = os.path.join(tree, *(['d' * 60] * 5))
    os.makedirs(deep)
    files = {'Omega.txt': 'latin omega', '\u03a9mega.txt': 'greek omega', '\u65e5\u672c\u8a9e.txt': 'japanese',
             'abc.txt': 'plain abc', os.path.join(deep, 'deep.txt'): 'deep text'}
    for name, text in files.items():
        with open(os.path.join(tree, name), 'w', encoding='utf-8') as f:
            f.write(text + '\n')
    return tree, deep


def snapped_files(out):
    """The snapfile on standard output: {name: text}."""
    files, lines = {}, out.split('\n')
    for i, line in enumerate(lines):
        if line.startswith(':file:'):
            files[lines[i + 1]] = lines[i + 2]
    return files


def main():
    os.makedirs(WORK, exist_ok=True)
    tree, deep = make_tree()
    skipped = ['name outside the code page, skipped: %s\\%s' % (windows(tree), name)
               for name in ('<U+03A9>mega.txt', '<U+65E5><U+672C><U+8A9E>.txt')]

    rc, out, err = pxk('snapto', '-', windows(tree))
    out = out.decode('latin-1')
    expected = {windows(tree) + '\\Omega.txt': 'latin omega', windows(tree) + '\\abc.txt': 'plain abc',
                windows(deep) + '\\deep.txt': 'deep text'}
    check(snapped_files(out) == expected, 'snapto: each file with its own text: %r' % snapped_files(out))
    for line in skipped:
        check(err.count(line) == 1, 'snapto names %s once: %r' % (line, err))
    check(rc == 1, 'snapto: a skipped file fails the command (%d)' % rc)

    rc, out, err = pxk('del', '-yes', windows(tree), '*mega.txt')
    check(not os.path.exists(os.path.join(tree, 'Omega.txt')), 'del removes Omega.txt')
    with open(os.path.join(tree, '\u03a9mega.txt'), encoding='utf-8') as f:
        check(f.read() == 'greek omega\n', 'del leaves the look-alike whole')
    check(err.count(skipped[0]) == 1, 'del names the look-alike as skipped: %r' % err)

    if failures:
        sys.exit('%d failure(s)' % len(failures))
    print('pxk names: all checks passed')


main()
