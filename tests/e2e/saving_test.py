#!/usr/bin/python3
"""What a user changes survives every way a run of the real tarnwell.exe can end, under Wine
on the test display: each case starts the program, changes settings or bookmarks with real
input, ends it, and compares the files byte for byte.

    saving_test.py TARNWELL_EXE PROBE_EXE WORK_FOLDER
"""
import os
import shutil
import stat
import struct
import subprocess
import time

import e2e_test as e2e
from e2e_test import point, probe, wait_for, win, xdotool


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)


def clipboard():
    code, text = probe('getclip')
    return text if code == 0 else ''


def screen(name):
    """The whole screen: a box stands beside the frame, not in it."""
    path = os.path.join(e2e.WORK, name + '.png')
    subprocess.run(['import', '-window', 'root', path], check=True)
    return path


def record(fields):
    """A bookmark record of the set file: tagged fields, big-endian, ended by "bme0"."""
    data = b''
    for tag, value in fields:
        data += tag.encode()
        data += struct.pack('>i', value) if isinstance(value, int) else struct.pack('>I', len(value)) + value
    return data + b'bme0'


class Saving(e2e.ProgramCase):

    @classmethod
    def setUpClass(cls):
        cls.work = os.path.join(e2e.WORK, 'saving')
        shutil.rmtree(cls.work, ignore_errors=True)
        os.makedirs(cls.work)
        os.chdir(cls.work)

    def setUp(self):
        super().setUp()
        self.case = os.path.join(self.work, self.id().split('.')[-1])
        self.tree = os.path.join(self.case, 'tree')
        os.makedirs(self.tree)
        for i in (1, 2, 3):
            write(os.path.join(self.tree, 'f%d.txt' % i), b'hello world %d\nsecond line\n' % i)
        self.config = os.path.join(self.case, 'tarn-config.txt')
        write(self.config, b'config-version 156\n')
        self.books = os.path.join(self.case, 'books')

    def tearDown(self):
        super().tearDown()
        os.environ.pop('TARN_PROBE_ID', None)

    def set_file(self, n):
        return '%s.%d.twbm' % (self.books, n)

    def start(self, *args):
        return self.start_focused(['-conf', win(self.config), '-book', win(self.books)] + list(args) + [win(self.tree)])

    def bookmark_row(self, row):
        """A bookmark by ALT and a drag over the first word of a screen row."""
        x, y = point('cell', e2e.VIEW_TABLE, row, 1)
        x2, _ = point('cell', e2e.VIEW_TABLE, row, 8)
        xdotool('mousemove', str(x), str(y), 'keydown', 'alt', 'mousedown', '1')
        xdotool('mousemove', str(x2), str(y), 'mouseup', '1', 'keyup', 'alt')

    def copied_list(self, program):
        probe('setclip', 'nothing yet')
        xdotool('mousemove', *[str(v) for v in point('button', e2e.VIEW_TABLE, 'copy')], 'click', '1')
        wait_for('the bookmark list', lambda: clipboard().startswith(':tarnwell-bookmarks,1.0'), program.process)
        return clipboard()

    def close_with_box(self, program, title, shot):
        xdotool('key', '--window', e2e.frame_window(), '--clearmodifiers', 'alt+F4')
        wait_for('the box "%s"' % title, lambda: e2e.box_shown(title), program.process)
        screen(shot)
        probe('answer', title, 1)
        self.assertEqual(0, program.wait_exit())

    def test_a_damaged_start_set_leaves_every_set_file_as_it_was(self):
        # A healthy set 1, made by a run of its own.
        program = self.start()
        self.bookmark_row(4)
        self.assertIn('hello world [ line 1 in f1.txt ]', self.copied_list(program))
        self.assertEqual(0, program.close_by_keyboard())
        healthy = read(self.set_file(1))
        damaged = b'TWBKM101' + b'\xff' * 40
        write(self.set_file(3), damaged)
        write(self.config, b'config-version 156\nstartbmset 3\n')
        program = self.start()
        self.bookmark_row(5)
        self.close_with_box(program, 'Bookmarks not saved', 'damaged-start-set')
        self.assertEqual(healthy, read(self.set_file(1)))
        self.assertEqual(damaged, read(self.set_file(3)))

    def test_a_bookmark_of_a_missing_file_is_kept_until_its_file_is_back(self):
        lines = [b'first', b'the marked line', b'last']
        gone = os.path.join(self.tree, 'f2.txt')
        # The set names f2.txt, line 2 (as the program counts lines: 1 is the first text line).
        fields = [('loc1', 1), ('clp*', b'the marked line'), ('shd1', 0), ('sfn*', b'f2.txt'), ('rsl1', 3),
                  ('ltx*', b'the marked line '), ('val1', 1)]
        write(self.set_file(1), b'TWBKM101' + record([('nbm1', 1)]) + record(fields))
        os.rename(gone, os.path.join(self.case, 'f2.txt.away'))
        program = self.start()
        self.bookmark_row(4)  # a second bookmark, so that the set is saved
        self.assertEqual(0, program.close_by_keyboard())
        saved = read(self.set_file(1))
        self.assertIn(b'sfn*\x00\x00\x00\x06f2.txt', saved)
        self.assertIn(b'the marked line', saved)
        write(gone, b'\n'.join(lines) + b'\n')
        program = self.start()
        listed = self.copied_list(program)
        self.assertIn('the marked line [ line 2 in f2.txt ]', listed)
        self.assertIn('hello world [ line 1 in f1.txt ]', listed)
        screen('missing-file-back')
        self.assertEqual(0, program.close_by_keyboard())

    def test_an_outside_edit_while_the_program_runs_stays(self):
        program = self.start()
        xdotool('key', '--clearmodifiers', 'ctrl+shift+q')  # text over bookmarks: a setting of the file
        edited = b'config-version 156\n// edited while it ran\nloadzips yes\n'
        write(self.config, edited)
        self.assertEqual(0, program.close_by_keyboard())
        self.assertEqual(edited + b'textoverbook yes\r\n', read(self.config))

    def test_two_instances_closed_half_a_second_apart_keep_every_change(self):
        programs = {}
        for name, area in (('alpha', '0:0:600:500'), ('beta', '640:0:600:500')):
            os.environ['TARN_PROBE_ID'] = name
            program = self.launch(['-conf', win(self.config), '-id', name, '-area', area, win(self.tree)])
            program.wait_started()
            programs[name] = program
        for name, keys in (('alpha', 'ctrl+shift+q'), ('beta', 'ctrl+shift+p')):
            os.environ['TARN_PROBE_ID'] = name
            # A click on blank space below the text gives the instance the keyboard.
            window = self.frame_of(name)
            xdotool('windowfocus', '--sync', window)
            xdotool('mousemove', '--window', window, '300', '350', 'click', '1')
            xdotool('key', '--clearmodifiers', keys)
        screen('two-instances')
        for name in ('alpha', 'beta'):
            os.environ['TARN_PROBE_ID'] = name
            probe('close')
            time.sleep(0.5)
        for program in programs.values():
            self.assertEqual(0, program.wait_exit())
        text = read(self.config)
        for entry in (b'textoverbook yes', b'assist no', b'autoreload yes', b'scrollall no'):
            self.assertIn(entry, text)

    def frame_of(self, name):
        """The X window that lies within the frame the probe finds for the instance name."""
        left, _, right, _ = [int(v) for v in probe('rect')[1].split()]
        for window in xdotool('search', '--onlyvisible', '--class', 'tarnwell.exe').split():
            position = xdotool('getwindowgeometry', window).split('Position: ')[1].split(',')[0]
            if xdotool('getwindowname', window) and left <= int(position) < right:
                return window
        raise AssertionError('no frame window for ' + name)

    def test_a_read_only_configuration_is_kept_and_the_user_told(self):
        os.chmod(self.config, stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)
        self.addCleanup(os.chmod, self.config, stat.S_IRUSR | stat.S_IWUSR)
        before = read(self.config)
        program = self.start()
        xdotool('key', '--clearmodifiers', 'ctrl+shift+q')
        self.close_with_box(program, 'Cannot write configuration file', 'read-only-config')
        self.assertEqual(before, read(self.config))

    def test_a_linked_configuration_is_written_through_its_link(self):
        real = os.path.join(self.case, 'real-config.txt')
        os.rename(self.config, real)
        os.symlink(real, self.config)
        program = self.start()
        xdotool('key', '--clearmodifiers', 'ctrl+shift+q')
        self.assertEqual(0, program.close_by_keyboard())
        self.assertTrue(os.path.islink(self.config))
        self.assertEqual(b'config-version 156\ntextoverbook yes\r\n', read(real))

    def test_the_end_of_the_windows_session_saves_like_a_close(self):
        program = self.start()
        xdotool('key', '--clearmodifiers', 'ctrl+shift+q')
        self.bookmark_row(4)
        self.assertIn('hello world [ line 1 in f1.txt ]', self.copied_list(program))
        self.assertEqual((0, 'ended\n'), probe('endsession'))
        program.wait_exit()
        self.assertEqual(b'config-version 156\ntextoverbook yes\r\n', read(self.config))
        self.assertIn(b'hello world', read(self.set_file(1)))

    def test_a_configuration_that_cannot_be_rewritten_says_so_at_the_start(self):
        utf16 = '\ufeffconfig-version 156\r\nloadzips no\r\n'.encode('utf-16-le')
        for name, before, note in (('nul', b'config-version 156\nloadzips no\n// \x00\n', 'will not be rewritten'),
                                   ('utf16', utf16, 'configuration file is UTF-16, not read:')):
            with self.subTest(name):
                write(self.config, before)
                program = self.start()
                wait_for('the note', lambda: note in program.log(), program.process)
                program.screenshot(name + '-config-note')
                xdotool('key', '--clearmodifiers', 'ctrl+shift+q')
                self.assertEqual(0, program.close_by_keyboard())
                self.assertEqual(before, read(self.config))

    def test_a_set_saved_by_another_instance_meanwhile_is_replaced_only_when_the_user_says_so(self):
        programs = []
        for name, area in (('alpha', '0:0:600:500'), ('beta', '640:0:600:500')):
            os.environ['TARN_PROBE_ID'] = name
            program = self.launch(['-conf', win(self.config), '-book', win(self.books), '-id', name, '-area', area,
                                   win(self.tree)])
            program.wait_started()
            programs.append(program)
            self.bookmark_row(4 if name == 'alpha' else 5)
        os.environ['TARN_PROBE_ID'] = 'alpha'
        probe('close')
        self.assertEqual(0, programs[0].wait_exit())
        first = read(self.set_file(1))
        os.environ['TARN_PROBE_ID'] = 'beta'
        probe('close')
        wait_for('the question', lambda: e2e.box_shown('Bookmark set changed on disk'), programs[1].process)
        screen('set-changed-on-disk')
        probe('answer', 'Bookmark set changed on disk', 7)
        self.assertEqual(0, programs[1].wait_exit())
        self.assertEqual(first, read(self.set_file(1)))


if __name__ == '__main__':
    e2e.main(__doc__)
