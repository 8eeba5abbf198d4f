#!/usr/bin/env python3
"""pxk.exe end to end under Wine: its commands on a copied real tree against the standard
tools, and the safety tables, each comparing the tree and a folder beside it with a pristine
copy afterwards. Usage: pxk_console_test.py PXK.EXE WORK_FOLDER [TEST ...]"""
import filecmp
import hashlib
import os
import random
import shlex
import shutil
import stat
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, '..', '..'))
WINE_RUN = os.path.join(SOURCE, 'scripts', 'wine-run.sh')
PXK = os.path.abspath(sys.argv[1])
WORK = os.path.abspath(sys.argv[2])
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print('FAIL:', what)


def pxk(*args, stdin=None):
    """Runs pxk.exe in the work folder: (exit code, standard output, standard error)."""
    done = subprocess.run(['bash', WINE_RUN, PXK] + list(args), cwd=WORK, capture_output=True,
                          input=stdin if stdin is not None else b'', timeout=300)
    return done.returncode, done.stdout.replace(b'\r\n', b'\n'), done.stderr.decode('latin-1').replace('\r\n', '\n')


def tool(*args):
    return subprocess.run(list(args), cwd=WORK, capture_output=True, check=True).stdout


def fresh(name):
    path = os.path.join(WORK, name)
    if os.path.lexists(path):
        subprocess.run(['chmod', '-R', 'u+w', path])
        shutil.rmtree(path)
    os.makedirs(path)
    return path


def snapshot(path):
    """Every entry below the folder: kind, link target or content digest, and write bit."""
    entries = {}
    for folder, dirs, files in os.walk(path):
        for name in dirs + files:
            full = os.path.join(folder, name)
            info = os.lstat(full)
            if stat.S_ISLNK(info.st_mode):
                value = 'link ' + os.readlink(full)
            elif stat.S_ISDIR(info.st_mode):
                value = 'dir'
            else:
                with open(full, 'rb') as f:
                    value = hashlib.md5(f.read()).hexdigest() + (' ro' if not info.st_mode & stat.S_IWUSR else '')
            entries[os.path.relpath(full, path)] = value
    return entries


def same_as_pristine(path, pristine, what):
    check(snapshot(path) == pristine, what + ': ' + str(sorted(set(snapshot(path).items()) ^ set(pristine.items()))))


def real_tree():
    """A copy of real source files and pictures, plus text with tabs and CR LF line ends."""
    tree = fresh('real')
    shutil.copytree(os.path.join(SOURCE, 'toolcmd'), os.path.join(tree, 'toolcmd'))
    images = os.path.join(tree, 'images')
    os.makedirs(images)
    for name in sorted(os.listdir(os.path.join(SOURCE, 'resources', 'images')))[:4]:
        shutil.copy(os.path.join(SOURCE, 'resources', 'images', name), images)
    with open(os.path.join(tree, 'tabs.txt'), 'wb') as f:
        f.write(b'a\tb\tc\n\tindented line\nno tab here\nx\t\ty 1234567\tz\n')
    with open(os.path.join(tree, 'dos.txt'), 'wb') as f:
        f.write(b'first line\r\nsecond\twith tab\r\nthird alpha\r\n')
    return tree


def files_of(tree, suffix=''):
    found = []
    for folder, _, files in os.walk(tree):
        found += [os.path.join(folder, name) for name in files if name.endswith(suffix)]
    return sorted(found)


def win_name(path):
    return os.path.relpath(path, WORK).replace('/', '\\')


def test_against_standard_tools():
    tree = real_tree()
    rel = os.path.relpath(tree, WORK)
    # md5gento against md5sum.
    rc, out, err = pxk('md5gento', '-', rel)
    ours = sorted(out.decode().splitlines())
    theirs = sorted(line.replace('  ', ' *', 1).replace('/', '\\')
                    for line in tool('md5sum', *[os.path.relpath(p, WORK) for p in files_of(tree)]).decode().splitlines())
    check(rc == 0 and ours == theirs, 'md5gento equals md5sum: %d %s' % (rc, err))
    # md5check verifies the default list without a base folder, and finds a changed file.
    with open(os.path.join(WORK, 'real.md5'), 'wb') as f:
        f.write(out)
    rc, out, err = pxk('md5check', '-quiet', 'real.md5')
    check(rc == 0 and b'OK. ' in out, 'md5check of the default list: %d %s %s' % (rc, out, err))
    # grep -count against grep -c (files with hits).
    rc, out, err = pxk('grep', 'include', '-count', rel, '*.cpp')
    ours = {}
    for line in out.decode().splitlines():
        count, name = line.split(' : ')
        ours[name] = int(count)
    theirs = {}
    for path in files_of(tree, '.cpp'):
        count = int(subprocess.run(['grep', '-c', '-i', 'include', path], capture_output=True).stdout)
        if count:
            theirs[win_name(path)] = count
    check(rc == 0 and ours == theirs, 'grep -count equals grep -c -i: %s' % err)
    # detab against expand, crlf-to-lf against sed, each written beside with -to.
    for word, options, reference in [('detab', ['-yes', '-tab=8'], ['expand', '-t', '8']),
                                     ('crlf-to-lf', [], ['sed', '-e', 's/\r$//'])]:
        for name in ['tabs.txt', 'dos.txt']:
            source = os.path.join(rel, name)
            target = os.path.join(WORK, word + '-' + name)
            rc, _, err = pxk(word, *options, source, '-tofile', os.path.basename(target))
            with open(target, 'rb') as f:
                check(rc == 0 and f.read() == tool(*reference, source), '%s %s equals %s: %s' % (word, name, reference[0], err))
    # hexdump digits against xxd -p, base64 against base64.
    picture = os.path.relpath(files_of(os.path.join(tree, 'images'))[0], WORK)
    rc, out, err = pxk('hexdump', '-mode=1', '-width=30', picture)
    lines = out.decode().lower().splitlines()[1:]
    check(rc == 0 and lines == tool('xxd', '-p', '-c', '30', picture).decode().splitlines(), 'hexdump equals xxd -p')
    rc, out, err = pxk('base64', picture)
    check(rc == 0 and out == tool('base64', '-w', '76', picture), 'base64 equals base64 -w 76: %s' % err)
    with open(os.path.join(WORK, 'pic.b64'), 'wb') as f:
        f.write(out)
    done = subprocess.run(['bash', WINE_RUN, PXK, 'base64', '-decode', 'pic.b64'], cwd=WORK, capture_output=True)
    with open(os.path.join(WORK, picture), 'rb') as f:
        check(done.returncode == 0 and done.stdout == f.read(), 'base64 -decode gives the picture back')


def test_large_outputs_and_closed_pipes():
    """Outputs of several megabytes, past every buffer and read piece, equal the standard
    tools'; a run to the null device ends; a reader that goes ends the run with exit code 1
    and no message."""
    base = fresh('large')
    rng = random.Random(46)
    data = bytes(rng.getrandbits(8) for _ in range(3 << 20))
    words = [b'int', b'\tx = 1;', b'  if (a)\t{', b'// note\t\t', b'']
    text = b''.join(rng.choice(words) + rng.choice([b'\n', b'\r\n']) for _ in range(400000))
    for name, content in [('data.bin', data), ('text.txt', text)]:
        with open(os.path.join(base, name), 'wb') as f:
            f.write(content)
    rc, out, err = pxk('base64', 'large/data.bin')
    check(rc == 0 and out == tool('base64', '-w', '76', 'large/data.bin'), 'large base64 equals base64: %s' % err)
    with open(os.path.join(base, 'data.b64'), 'wb') as f:
        f.write(out)
    done = subprocess.run(['bash', WINE_RUN, PXK, 'base64', '-decode', 'large/data.b64'], cwd=WORK, capture_output=True)
    check(done.returncode == 0 and done.stdout == data, 'large base64 -decode gives the bytes back')
    rc, out, err = pxk('hexdump', '-mode=1', '-width=30', 'large/data.bin')
    check(rc == 0 and out.decode().lower().splitlines()[1:] == tool('xxd', '-p', '-c', '30', 'large/data.bin').decode().splitlines(),
          'large hexdump equals xxd -p')
    for word, options, reference in [('detab', ['-yes', '-tab=8'], ['expand', '-t', '8']),
                                     ('crlf-to-lf', [], ['sed', '-e', 's/\r$//'])]:
        rc, _, err = pxk(word, *options, 'large/text.txt', '-tofile', 'large/' + word + '.txt')
        with open(os.path.join(base, word + '.txt'), 'rb') as f:
            check(rc == 0 and f.read() == tool(*reference, 'large/text.txt'), 'large %s equals %s: %s' % (word, reference[0], err))
    done = subprocess.run(['bash', WINE_RUN, PXK, 'hexdump', 'large/data.bin'], cwd=WORK, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, timeout=300)
    check(done.returncode == 0, 'a hexdump to the null device ends: %s' % done.stderr)
    for args in [['hexdump', 'large/data.bin'], ['find', 'if', '-lnum', 'large', '*.txt'], ['list', 'real']]:
        command = 'bash %s | head -c 10 >/dev/null; echo ${PIPESTATUS[0]}' % shlex.join([WINE_RUN, PXK] + args)
        done = subprocess.run(['bash', '-c', command], cwd=WORK, capture_output=True, timeout=300)
        check(done.stdout.strip() == b'1' and b'error' not in done.stderr,
              '%s into a pipe whose reader went: %s %s' % (args, done.stdout, done.stderr))


def test_every_word_answers_help():
    rc, out, _ = pxk()
    check(rc == 9 and b'usage: pxk command' in out, 'pxk alone prints the usage')
    words = [line.split()[1] for line in out.decode().splitlines() if line.startswith('  pxk ')]
    for word in words:
        rc, out, err = pxk(word if not word.endswith('=') else word.split('=')[0] + '=x', '-help')
        check(rc == 0 and out.startswith(b'usage: pxk '), 'pxk %s -help: %d %s' % (word, rc, err))
    rc, _, err = pxk('nosuchcommand')
    check(rc == 9 and 'unknown command' in err, 'an unknown word is refused')


def test_every_word_reaches_its_command():
    base = fresh('words')
    for name, data in [('a.txt', b'alpha\tbeta\n    four\n'), ('sub/b.txt', b'gamma alpha\r\n'),
                       ('data.part001', b'first half, '), ('data.part002', b'second half\n'),
                       ('p.txt', b'/alpha/ALPHA/\n')]:
        os.makedirs(os.path.dirname(os.path.join(base, name)), exist_ok=True)
        with open(os.path.join(base, name), 'wb') as f:
            f.write(data)
    half = hashlib.md5(b'first half, second half\n').hexdigest()
    # (arguments, standard input, exit code, text expected in the output or the messages)
    table = [
        (['md5cmp', 'words/a.txt', 'words/a.txt'], None, 0, b'same'),
        (['md5cmp', 'words/a.txt', 'words/sub/b.txt'], None, 1, b'different'),
        (['md5lines', 'words/a.txt'], None, 0, b'\n'),
        (['snapto', '-', 'words', '*.txt'], None, 0, b'gamma alpha'),
        (['list', 'words', '*.txt'], None, 0, b'words\\sub\\b.txt'),
        (['find', 'alpha', '-lnum', 'words', '*.txt'], None, 0, b'0001 gamma alpha'),
        (['scantab', 'words', '*.txt'], None, 0, b'words\\a.txt'),
        (['filt', '-+gamma', 'words/sub/b.txt'], None, 0, b'gamma alpha'),
        (['filt', '-+two'], b'one\ntwo\n', 0, b'two'),
        (['filefilt', '-+beta', '-dir', 'words', '-file', '*.txt'], None, 0, b'alpha\tbeta'),
        (['replace', '-sim', '-bylist', 'words/p.txt', 'words/a.txt'], None, 0, b''),
        (['hexdump', '-mode=2', 'words/a.txt'], None, 0, b'0x61'),
        (['urlenc', 'a b&c'], None, 0, b'a%20b%26c'),
        (['urldec', 'a%20b%26c'], None, 0, b'a b&c'),
        (['join', 'words/data.part001', '-out', 'words/joined.txt', '-md5', half], None, 0, b''),
        (['join', 'words/data.part001', '-test', '-md5', '0' * 32], None, 1, b''),
        (['csource', '-pack', '-name', 'blk', 'words/a.txt'], None, 0, b'blk_getBlock'),
        (['toclip', 'words/a.txt'], None, 0, b''),
        (['freezeto=words-bak', '-dir', 'words', '-zip'], None, 9, b'zip.exe'),
        (['lf-to-crlf', 'words', 'a.txt', '-to', 'words\\#base.crlf'], None, 0, b''),
        (['remcr', 'words', 'b.txt', '-to', 'words\\#base.lf'], None, 0, b''),
        (['addcr', 'words', 'b.txt', '-to', 'words\\#base.cr'], None, 0, b''),
    ]
    for args, stdin, code, expected in table:
        rc, out, err = pxk(*args, stdin=stdin)
        check(rc == code and expected in out + err.encode('latin-1'), '%s: %d %s %s' % (args, rc, out[:300], err))
    for name, data in [('joined.txt', b'first half, second half\n'), ('a.crlf', b'alpha\tbeta\r\n    four\r\n'),
                       ('b.lf', b'gamma alpha\n'), ('b.cr', b'gamma alpha\r\n'),
                       ('a.txt', b'alpha\tbeta\n    four\n')]:
        with open(os.path.join(base, name), 'rb') as f:
            check(f.read() == data, name + ' holds what its command wrote')


def test_delete_never_follows_links():
    base = fresh('del')
    for name in ['target/kept.txt', 'tree/own.txt', 'tree/sub/deep.txt', 'tree/sub/inner/x.txt']:
        os.makedirs(os.path.join(base, os.path.dirname(name)), exist_ok=True)
        with open(os.path.join(base, name), 'w') as f:
            f.write(name)
    os.symlink('../target', os.path.join(base, 'tree', 'folderlink'))
    os.symlink('../../target/kept.txt', os.path.join(base, 'tree', 'sub', 'filelink.txt'))
    os.symlink('/nonexistent/pxk', os.path.join(base, 'tree', 'dangling'))
    beside = snapshot(os.path.join(base, 'target'))
    links = {k: v for k, v in snapshot(os.path.join(base, 'tree')).items() if v.startswith('link')}
    for word, options in [('del', []), ('del', ['-withdirs']), ('rmtree', [])]:
        rc, out, err = pxk(word, '-yes', *options, 'del\\tree')
        check(snapshot(os.path.join(base, 'target')) == beside, '%s %s leaves the folder beside alone' % (word, options))
        left = snapshot(os.path.join(base, 'tree'))
        check(all(left.get(k) == v for k, v in links.items()), '%s %s leaves every link: %s' % (word, options, left))
        check(not any(k.endswith('own.txt') or k.endswith('deep.txt') for k in left), '%s deletes the own files' % word)
        check(rc == 1 and 'link left in place' in err, '%s %s reports the links it left: %d %s' % (word, options, rc, err))
    # The tree named through a link is not entered either.
    os.symlink('target', os.path.join(base, 'rootlink'))
    rc, out, err = pxk('rmtree', '-yes', 'del\\rootlink')
    check(snapshot(os.path.join(base, 'target')) == beside, 'a root that is a link is not followed')


def test_run_refuses_hostile_names():
    base = fresh('run')
    tree = os.path.join(base, 'tree')
    os.makedirs(tree)
    names = ['a & mkdir m1', 'b^& mkdir m2', '100%PATH%.txt', "it's & mkdir m3", 'c!x! & mkdir m4', 'plain (1).txt']
    for name in names:
        with open(os.path.join(tree, name), 'w') as f:
            f.write('x')
    pristine = snapshot(base)
    for template in ['cmd /c echo #file', 'cmd /c echo "#file"', 'cmd /c echo #qfile', 'cmd /c echo "[#qrelfile]"']:
        rc, out, err = pxk('run', template, 'run\\tree')
        check(rc == 1 and err.count('skipped: ') == 5, 'run %s skips the five hostile names: %d %s' % (template, rc, err))
        check(b'plain (1).txt' in out and b'""' not in out, 'run %s runs the plain name once quoted: %s' % (template, out))
        same_as_pristine(base, pristine, 'run %s makes no marker' % template)
        check(not any(os.path.exists(os.path.join(WORK, m)) for m in ['m1', 'm2', 'm3', 'm4']), 'no marker in the work folder')


def test_read_only_files_are_refused():
    base = fresh('ro')
    tree = os.path.join(base, 'tree')
    os.makedirs(tree)
    path = os.path.join(tree, 'locked.txt')
    with open(path, 'wb') as f:
        f.write(b'alpha\tbeta alpha\r\n        eight blanks\n')
    os.chmod(path, 0o444)
    with open(os.path.join(base, 'patterns.txt'), 'w') as f:
        f.write('/alpha/gamma/\n')
    with open(os.path.join(base, 'grow.txt'), 'w') as f:
        f.write('/alpha/longer text/\n')
    pristine = snapshot(base)
    for args in [['detab', '-yes'], ['entab', '-yes'], ['lf-to-crlf'], ['crlf-to-lf'], ['addcr'], ['remcr'],
                 ['rep', '-yes', '-bylist', 'ro\\patterns.txt'], ['rep', '-yes', '-bylist', 'ro\\grow.txt'],
                 ['ffilt', '-rep', 'alpha', 'beta', '-write', '-yes', '-dir']]:
        target = 'ro\\tree\\locked.txt' if args[0] == 'rep' else 'ro\\tree'
        rc, out, err = pxk(*args, target)
        check(rc != 0 and err.count('readonly file, cannot overwrite') == 1, '%s refuses the read-only file: %d %s' % (args, rc, err))
        same_as_pristine(base, pristine, '%s leaves the read-only file and its protection' % args)


def test_entab_skips_binary_files():
    base = fresh('bin')
    with open(os.path.join(base, 'data.bin'), 'wb') as f:
        f.write(b'        \x00\x01        x\n')
    pristine = snapshot(base)
    rc, out, err = pxk('entab', '-yes', 'bin')
    same_as_pristine(base, pristine, 'entab leaves a binary file')
    check('skip' in err, 'entab says it skipped the binary file: %s' % err)


def test_same_length_replace_in_place():
    base = fresh('rep')
    path = os.path.join(base, 'big.dat')
    block = b'0123456789' * 9000 + b'needle' + b'abcdefghij' * 1000
    with open(path, 'wb') as f:
        f.write(block * 30)
    with open(os.path.join(base, 'p.txt'), 'w') as f:
        f.write('/needle/NEEDLE/\n')
    before = os.stat(path)
    rc, out, err = pxk('rep', '-yes', '-case', '-bylist', 'rep\\p.txt', 'rep\\big.dat')
    after = os.stat(path)
    with open(path, 'rb') as f:
        check(rc == 0 and f.read() == block.replace(b'needle', b'NEEDLE') * 30, 'replace changes every hit: %s' % err)
    check(before.st_ino == after.st_ino, 'the file was changed in place, not replaced by a copy')
    check(sorted(os.listdir(base)) == ['big.dat', 'p.txt'], 'no second copy beside it: %s' % os.listdir(base))


DEEP = 'tree/' + '/'.join(['d' * 60] * 5) + '/deep.txt'  # a path over 260 characters
GREEK = 'tree/\u03a9mega.txt'  # a name outside the code page, beside its look-alike Omega.txt


def safety_tree(base):
    """A tree beside a folder 'outside': its own texts with tabs, blanks and both line ends (one
    hidden, one beside a look-alike outside the code page, one deeper than 260 characters), a
    folder link and a file link that point outside, a binary without zero bytes, a UTF-16 text
    and a read-only text."""
    tree, outside = os.path.join(base, 'tree'), os.path.join(base, 'outside')
    for folder in [os.path.dirname(os.path.join(base, DEEP)), outside]:
        os.makedirs(folder)
    text = b'        x\ttext\r\nsecond\n'
    files = {'tree/own.txt': text, 'tree/Omega.txt': text, GREEK: b'        x\tgreek\r\nsecond\n', DEEP: text,
             'tree/.hidden.txt': text, 'tree/bin.dat': b'\x01\x02x\tbin\x03\x7f\n' * 20,
             'tree/wide.txt': '\ufeffx\tu\n'.encode('utf-16-le'), 'tree/ro.txt': text, 'outside/o.txt': text}
    for name, data in files.items():
        with open(os.path.join(base, name), 'wb') as f:
            f.write(data)
    os.chmod(os.path.join(tree, 'ro.txt'), 0o444)
    os.symlink('../outside', os.path.join(tree, 'folderlink'))
    os.symlink('../outside/o.txt', os.path.join(tree, 'filelink.txt'))
    with open(os.path.join(base, 'grow.txt'), 'w') as f:
        f.write('/x/xx/\n')
    return tree


def test_writers_stay_in_their_tree():
    """Every command that changes files, without -yes, with it, with -sim and with no folder named:
    the folder beside the tree never changes, nor the links, the binary, UTF-16 and read-only
    files (but del removes files), nor the name outside the code page; its look-alike and the deep
    file are changed like the others, and no name means no change."""
    base = os.path.join(WORK, 'safe')
    named = ['own.txt', 'Omega.txt', DEEP[5:], 'bin.dat', 'wide.txt', 'ro.txt', 'filelink.txt']
    # (words with the tree in place of {}, changes without -yes, deletes)
    table = [(['detab', '{}'], False, False), (['entab', '{}'], False, False), (['lf-to-crlf', '{}'], True, False),
             (['crlf-to-lf', '{}'], True, False), (['addcr', '{}'], True, False), (['remcr', '{}'], True, False),
             (['ffilt', '-rep', '/x/X/', '-write', '-dir', '{}'], True, False), (['del', '{}'], False, True),
             (['rmtree', '{}'], False, True),
             (['rep', '-bylist', 'safe\\grow.txt'] + ['{}\\' + n.replace('/', '\\') for n in named], False, False)]
    kept = ['outside/o.txt', GREEK, 'tree/folderlink', 'tree/filelink.txt', 'tree/bin.dat', 'tree/wide.txt',
            'tree/ro.txt']
    removable = ['tree/bin.dat', 'tree/wide.txt', 'tree/ro.txt']
    own = ['tree/own.txt', 'tree/Omega.txt', DEEP]
    for words, alone, deletes in table:
        for mode in [[], ['-yes'], ['-yes', '-sim'], 'unnamed']:
            fresh('safe')
            tree = safety_tree(base)
            before = snapshot(base)
            if mode == 'unnamed':
                args = [w.replace('safe\\', '..\\') for w in words if '{}' not in w and w != '-dir'] + ['-yes']
                done = subprocess.run(['bash', WINE_RUN, PXK] + args, cwd=tree, capture_output=True, timeout=300,
                                      input=b'')
                rc, err = done.returncode, done.stderr.decode('latin-1')
            else:
                rc, _, err = pxk(*[w.replace('{}', 'safe\\tree') for w in words], *mode)
            after = snapshot(base)
            what = '%s %s' % (words[0], mode)
            deleting = deletes and mode == ['-yes']
            check(all(after.get(k) == before[k] for k in kept if not (deleting and k in removable)),
                  what + ' leaves the outside, the links and the files it must not change: %s' % err)
            changes = mode == ['-yes'] or (alone and mode == [])
            check(all((after.get(k) != before[k]) == changes for k in own),
                  what + (' changes its own files' if changes else ' changes nothing') + ': %d %s' % (rc, err))
            if deleting:
                check(not any(os.path.lexists(os.path.join(base, k)) for k in removable),
                      what + ' deletes the read-only and the other files: %s' % sorted(after))
            elif not changes:
                check(after == before, what + ' changes nothing at all: %d %s' % (rc, err))
            if mode == 'unnamed':
                check(rc == 9 and err.count('\n') == 1, what + ' refuses to start in one line: %d %s' % (rc, err))
            if changes and words[0] != 'rep':
                check(rc == 1 and 'link left in place' in err and 'hidden not taken' in err and
                      'outside the code page, skipped' in err,
                      what + ' names the links and the name it left and counts the hidden file: %d %s' % (rc, err))


def test_full_disk_keeps_the_original():
    """A rewrite that does not fit on the disk leaves the original whole and no temporary file."""
    disk = fresh('full')
    if subprocess.run(['mount', '-t', 'tmpfs', '-o', 'size=256k', 'tmpfs', disk], capture_output=True).returncode:
        print('SKIP: no size-limited file system can be mounted here')
        return
    try:
        original = b'abc \n' * 32000
        with open(os.path.join(disk, 'big.txt'), 'wb') as f:
            f.write(original)
        with open(os.path.join(disk, 'grow.txt'), 'w') as f:
            f.write('/abc/abcdef/\n')
        for args in [['rep', '-yes', '-bylist', 'full\\grow.txt', 'full\\big.txt'], ['lf-to-crlf', 'full', 'big.txt'],
                     ['rep', '-yes', '-bylist', 'full\\grow.txt', 'full\\big.txt', '-to', 'full\\big.txt']]:
            rc, _, err = pxk(*args)
            with open(os.path.join(disk, 'big.txt'), 'rb') as f:
                check(rc == 1 and f.read() == original, '%s on a full disk keeps the original: %d %s' % (args, rc, err))
            check(sorted(os.listdir(disk)) == ['big.txt', 'grow.txt'], 'no temporary file is left: %s' % os.listdir(disk))
    finally:
        subprocess.run(['umount', disk])


def test_exit_codes():
    """A missing name or a bad option value stops every command with 9; run -stopcode stops the walk."""
    base = fresh('codes')
    for name in ['a.txt', 'b.txt', 'c.txt']:
        with open(os.path.join(base, name), 'w') as f:
            f.write('alpha\n')
    missing = 'codes\\nosuch'
    table = [[w, missing] for w in ['md5lines', 'detab', 'entab', 'list', 'scantab', 'lf-to-crlf', 'crlf-to-lf',
                                      'addcr', 'remcr', 'hexdump', 'del', 'rmtree', 'filt', 'base64', 'toclip', 'csource']]
    table += [['md5gento', '-', missing], ['snapto', '-', missing], ['md5check', missing], ['md5cmp', missing, 'codes\\a.txt'],
              ['md5cmp', 'codes', 'codes\\a.txt'], ['find', 'alpha', missing], ['grep', 'alpha', missing],
              ['run', 'cmd /c echo #qfile', missing], ['rep', '-bylist', missing, 'codes\\a.txt'],
              ['replace', '-bylist', 'codes\\a.txt', missing], ['ffilt', '-+a', '-dir', missing],
              ['filefilt', '-+a', '-dir', missing], ['freezeto=codes-bak', '-dir', missing, '-copy'],
              ['join', 'codes\\nosuch.part001'], ['detab', '-tab=0', 'codes'], ['detab', '-tab=-1', 'codes'],
              ['detab', '-tab=abc', 'codes'], ['entab', '-tab=99999999', 'codes'], ['scantab', '-indent=2', 'codes'],
              ['hexdump', '-mode=9', 'codes\\a.txt'], ['hexdump', '-width=0', 'codes\\a.txt'],
              ['run', '-stopcode=x', 'cmd /c echo #qfile', 'codes'], ['md5check', '-skip=-1', 'codes\\a.txt'],
              ['base64', '-line=0', 'codes\\a.txt']]
    for args in table:
        rc, out, err = pxk(*args)
        check(rc == 9 and err.strip() and err.count('error') == 1, '%s exits 9 with its line: %d %s' % (args, rc, err))
    rc, out, err = pxk('run', '-stopcode=2', 'cmd /c exit 3 #qfile', 'codes')
    check(rc == 9 and err.count('stopping due to return code') == 1 and 'rc 3' not in out.decode(),
          'run -stopcode stops at the first command: %d %s %s' % (rc, out, err))


def test_no_false_success():
    """What a command could not do is named and never reported as success."""
    base = fresh('false')
    for name, data in [('t/sub1/x.txt', b'one\n'), ('t/sub2/x.txt', b'two\n'), ('j.b64', b'SGVs!!bG8='),
                       ('d.part001', b'A'), ('d.part002', b'B'), ('d.part004', b'D'), ('e.part002', b'B'),
                       ('p.txt', b'/one/ONE/\n'), ('target.txt', b'precious target content')]:
        os.makedirs(os.path.dirname(os.path.join(base, name)), exist_ok=True)
        with open(os.path.join(base, name), 'wb') as f:
            f.write(data)
    one = hashlib.md5(b'one\n').hexdigest()
    with open(os.path.join(base, 'bad.md5'), 'w') as f:
        f.write('%s *false/t/sub1/x.txt\n%s *false/t/gone.txt\n%s *false/t/sub1/x.txt junk\n%s *false/t/sub1/x.txt\n'
                % (one[:31], one, one, one))
    # (arguments, exit code, texts expected in the messages)
    table = [
        (['md5gento', 'false\\t\\list.md5', 'false\\t'], 0, []),
        (['md5check', 'false\\t\\list.md5'], 0, []),
        (['md5check', 'false\\bad.md5'], 1, ['false\\t\\sub1\\x.txt\n', 'gone.txt', 'x.txt junk', '3 files of 4']),
        (['base64', '-decode', 'false\\j.b64'], 1, ['2 bytes that are not base64', 'offset 4: ! !']),
        (['crlf-to-lf', 'false\\t', '.txt', '-to', 'false\\out\\#relfile'], 1, ['already written from']),
        (['crlf-to-lf', '-rel', 'false\\t', '.txt', '-to', 'false\\out2\\#file'], 0, []),
        (['join', 'false\\d.part001'], 1, ['part file missing: false\\d.part003']),
        (['join', 'false\\d.part002', '-out', 'false\\d2'], 1, ['not the first part', 'd.part003']),
        (['join', 'false\\e.part002'], 9, ['e.part001 is missing']),
        (['join', '-sim', 'false\\d.part001', '-out', 'false\\d3'], 1, []),
        (['replace', '-sim', '-bylist', 'false\\p.txt', 'false\\t\\sub1\\x.txt', '-to', 'false\\target.txt'], 0, []),
        (['replace', '-bylist', 'false\\p.txt', 'false\\t\\sub1\\x.txt', '-to', 'false\\new.txt'], 0, []),
        (['md5gento', '-sim', 'false\\sim.md5', 'false\\t'], 0, ['not written']),
        (['freezeto=false\\bak', '-dir', 'false\\t', '-copy', '-sim'], 9, ['nothing was written']),
        (['crlf-to-lf', 'false\\t', '.txt'], 0, []),
        (['list', 'false\\loop'], 0, ['folder loop']),
    ]
    os.makedirs(os.path.join(base, 'loop', 'a'))
    os.symlink('..', os.path.join(base, 'loop', 'a', 'up'))
    for name in ['t/sub1/x.txt', 't/sub2/x.txt']:
        os.utime(os.path.join(base, name), (1000000000, 1000000000))
    for args, code, texts in table:
        rc, out, err = pxk(*args)
        check(rc == code and all(t in err for t in texts), '%s: %d %s' % (args, rc, err))
    with open(os.path.join(base, 't', 'list.md5')) as f:
        check('list.md5' not in f.read(), 'md5gento does not list its own output')
    check(sorted(os.listdir(os.path.join(base, 'out2'))) == ['sub1', 'sub2'], '-rel -to keeps sub-folders apart')
    check(open(os.path.join(base, 'out', 'x.txt'), 'rb').read() == b'one\n', 'the first output stays the first one')
    check(open(os.path.join(base, 'd'), 'rb').read() == b'AB' and open(os.path.join(base, 'd2'), 'rb').read() == b'AB',
          'join ends at the gap and joins a set named by a later part from its first')
    check(not os.path.exists(os.path.join(base, 'd3')), 'join -sim writes nothing')
    check(open(os.path.join(base, 'target.txt'), 'rb').read() == b'precious target content', 'replace -sim -to writes nothing')
    check(not os.path.exists(os.path.join(base, 'new.txt')), 'replace -to without -yes writes nothing')
    check(not os.path.exists(os.path.join(base, 'sim.md5')) and not os.path.exists(os.path.join(base, 'bak')),
          'md5gento and freezeto= write nothing under -sim')
    check(all(os.stat(os.path.join(base, n)).st_mtime == 1000000000 for n in ['t/sub1/x.txt', 't/sub2/x.txt']),
          'a file with nothing to change keeps its time')


def test_backup_order_and_lists():
    """freezeto= takes -zip and -copy after -dir as its usage shows; a run that cannot start writes
    no list files."""
    base = fresh('freeze')
    os.makedirs(os.path.join(base, 'src', 'sub'))
    for name in ['a.txt', 'sub/b.txt']:
        with open(os.path.join(base, 'src', name), 'w') as f:
            f.write(name)
    rc, _, err = pxk('freezeto=freeze\\nozip', '-dir', 'freeze\\src', '-zip')
    check(rc == 9 and 'zip.exe' in err and not os.path.exists(os.path.join(base, 'nozip')),
          'a backup that cannot start leaves no lists: %d %s' % (rc, err))
    tools = os.environ.get('TARNWELL_TEST_TOOLS')
    for mode in (['-zip'] if tools else []) + ['-copy']:
        env = dict(os.environ, WINEPATH='Z:' + tools.replace('/', '\\')) if tools else None
        done = subprocess.run(['bash', WINE_RUN, PXK, 'freezeto=freeze\\bak' + mode, '-dir', 'freeze\\src', mode],
                              cwd=WORK, capture_output=True, timeout=300, env=env)
        listed = open(os.path.join(base, 'bak' + mode, 'content.md5')).read() if os.path.exists(
            os.path.join(base, 'bak' + mode, 'content.md5')) else ''
        check(done.returncode == 0 and 'a.txt' in listed and 'b.txt' in listed,
              'freezeto= %s backs the tree up: %d %s' % (mode, done.returncode, done.stderr))


def test_names_outside_the_code_page():
    """A name the code page cannot hold is never taken for its look-alike: on the command line it
    is refused, in a walk it is named as skipped; md5gento lists each file once by its own name."""
    base = fresh('greek')
    for name in ['Omega.txt', '\u03a9mega.txt']:
        with open(os.path.join(base, name), 'w', encoding='utf-8') as f:
            f.write(name + '\n')
    pristine = snapshot(base)
    for args in [['del', '-yes', 'greek\\\u03a9mega.txt'], ['md5cmp', 'greek\\\u03a9mega.txt', 'greek\\Omega.txt'],
                 ['detab', '-yes', 'greek\\\u03a9mega.txt'], ['urlenc', 'a\u03a9b']]:
        rc, out, err = pxk(*args)
        check(rc == 9 and err.count('\n') == 1 and 'outside the code page' in err and not out,
              '%s is refused in one line: %d %s %s' % (args, rc, out, err))
        same_as_pristine(base, pristine, '%s changes nothing' % args)
    rc, out, err = pxk('md5gento', '-', 'greek')
    check(rc == 1 and out.decode('latin-1').splitlines() == [hashlib.md5(b'Omega.txt\n').hexdigest() + ' *greek\\Omega.txt']
          and 'skipped: greek\\<U+03A9>mega.txt' in err, 'md5gento lists the look-alike once, by its own digest: %s %s' % (out, err))
    rc, out, err = pxk('urlenc', '&' * 5000)
    check(rc == 9 and not out and 'overflow' in err, 'urlenc prints nothing after an overflow: %d %s' % (rc, err))


def main():
    os.makedirs(WORK, exist_ok=True)
    for test in [test_every_word_answers_help, test_every_word_reaches_its_command, test_against_standard_tools,
                 test_large_outputs_and_closed_pipes, test_delete_never_follows_links,
                 test_run_refuses_hostile_names, test_read_only_files_are_refused, test_entab_skips_binary_files,
                 test_same_length_replace_in_place, test_writers_stay_in_their_tree, test_full_disk_keeps_the_original,
                 test_exit_codes, test_no_false_success, test_backup_order_and_lists, test_names_outside_the_code_page]:
        if sys.argv[3:] and test.__name__ not in sys.argv[3:]:
            continue
        print('==', test.__name__)
        test()
    print('%d failures' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
