#!/usr/bin/python3
"""Copies and the command line as a user meets them in the real tarnwell.exe under Wine on the
test display: what lands on the clipboard is what the help promises, and names on the command
line load what they name.

    copies_test.py TARNWELL_EXE PROBE_EXE WORK_FOLDER
"""
import os
import shutil
import subprocess

import e2e_test as e2e
from e2e_test import point, probe, wait_for, win, xdotool


def clipboard():
    """The clipboard's text with its line ends as LF (the probe's console doubles their CR)."""
    done = subprocess.run(['bash', e2e.WINE_RUN, e2e.PROBE, 'getclip'], capture_output=True)
    return done.stdout.replace(b'\r', b'').decode('latin-1') if done.returncode == 0 else ''


class Copies(e2e.ProgramCase):

    @classmethod
    def setUpClass(cls):
        cls.work = os.path.join(e2e.WORK, 'copies')
        shutil.rmtree(cls.work, ignore_errors=True)
        cls.tree = os.path.join(cls.work, 'tree')
        os.makedirs(os.path.join(cls.tree, 'sub'))
        for i in (1, 2, 3):
            with open(os.path.join(cls.tree, 'f%d.txt' % i), 'w') as f:
                f.write('hello world %d\nsecond line\n' % i)
        with open(os.path.join(cls.tree, 'sub', 'a.c'), 'w') as f:
            f.write('int x;\n')
        cls.config = os.path.join(cls.work, 'tarn-config.txt')
        with open(cls.config, 'w') as f:
            f.write('config-version 156\n')

    def setUp(self):
        super().setUp()
        os.chdir(self.tree)

    def start(self, *args):
        return self.start_focused(['-conf', win(self.config)] + list(args))

    def copied_after(self, action, program):
        probe('setclip', 'before')
        action()
        wait_for('a copy', lambda: clipboard() != 'before', program.process)
        return clipboard()

    def test_copies_take_what_the_help_says(self):
        program = self.start(win(self.tree))
        # Ctrl+Shift+click in the middle of a line copies the whole line, trimmed.
        x, y = point('cell', e2e.VIEW_TABLE, 4, 9)

        def ctrl_shift_click():
            xdotool('mousemove', str(x), str(y), 'keydown', 'ctrl', 'keydown', 'shift', 'click', '1')
            xdotool('keyup', 'shift', 'keyup', 'ctrl')
        self.assertEqual('hello world 1', self.copied_after(ctrl_shift_click, program))
        # Ctrl+Shift+C copies the current file, without an empty line after its last.
        self.assertEqual('hello world 1\nsecond line\n',
                         self.copied_after(lambda: xdotool('key', '--clearmodifiers', 'ctrl+shift+c'), program))
        program.screenshot('copies')
        # A right click on the log button copies the log as it is now, each time.
        log_button = [str(v) for v in point('button', e2e.VIEW_TABLE, 'log')]

        def right_click_log():
            xdotool('mousemove', *log_button, 'click', '3')
        first = self.copied_after(right_click_log, program)
        self.assertIn('loaded 4 files', first)
        self.assertNotIn('power settings.', first)
        xdotool('key', '--clearmodifiers', 'ctrl+shift+p')  # logs "power settings."
        wait_for('the new log line', lambda: 'power settings.' in program.log(), program.process)
        self.assertIn('power settings.', self.copied_after(right_click_log, program))
        self.assertEqual(0, program.close_by_keyboard())

    def test_a_folder_named_after_a_file_loads(self):
        program = self.start('f1.txt', 'sub')
        log = program.log()
        self.assertIn('loaded 2 files, 3 lines', log)
        self.assertNotIn('Permission denied', log)
        self.assertEqual(3, program.block_count())
        program.screenshot('file-and-folder')
        self.assertEqual(0, program.close_by_keyboard())


if __name__ == '__main__':
    e2e.main(__doc__)
