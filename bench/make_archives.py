#!/usr/bin/env python3
"""Writes a zip (deflated) and a tar of a folder tree, usage: make_archives.py TREE ZIP TAR.

The archives hold the files the folder load sees: links are followed as Windows programs
under Wine follow them, and a folder met again on its own path is left out, as the walk's
loop guard does. Entry names are the paths below the tree."""
import os
import sys
import tarfile
import zipfile


def tree_files(root):
    files = []

    def walk(folder, relative, path_ids):
        status = os.stat(folder)
        identity = (status.st_dev, status.st_ino)
        if identity in path_ids:
            return
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            entry = relative + '/' + name if relative else name
            if os.path.isdir(path):
                walk(path, entry, path_ids | {identity})
            elif os.path.isfile(path):
                files.append((path, entry))

    walk(root, '', frozenset())
    return files


def main():
    root, zip_path, tar_path = sys.argv[1:4]
    files = tree_files(root)
    with zipfile.ZipFile(zip_path, 'w', zipfile.ZIP_DEFLATED) as z:
        for path, entry in files:
            z.write(path, entry)
    with tarfile.open(tar_path, 'w', format=tarfile.GNU_FORMAT, dereference=True) as t:
        for path, entry in files:
            t.add(path, entry, recursive=False)
    print('archives: %d files of %s' % (len(files), root))


if __name__ == '__main__':
    main()
