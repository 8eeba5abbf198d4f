#!/usr/bin/python3
"""The controls a user reaches, used as a user uses them: the frame menu, the drawn buttons
and the keys of the real tarnwell.exe under Wine on the test display, with real mouse and key
input (xdotool). The probe tells where a menu item, a dialog control or a drawn button is,
puts texts on the clipboard and reads the program's log; screenshots are kept for a look.

    controls_test.py TARNWELL_EXE PROBE_EXE WORK_FOLDER
"""
import os
import shutil
import subprocess

import e2e_test as e2e
from e2e_test import click, point, probe, wait_for, win, xdotool

SETUP_TITLE = 'Tarnwell Options Setup'
FILE_MENU, VIEW_MENU = 0, 2
# Items of the File and View menus, counted as the Down key steps (separators passed over).
LOAD_MENU_ITEM, LOAD_CLIPBOARD_ITEM, RELOAD_ITEM, SETUP_ITEM = 0, 2, 3, 4
COPY_BOOKMARKS_ITEM = 3
# Entries of the view's load menu.
LOAD_CLIP, LOAD_CLIP_LIST, APPEND_CLIP = 4, 5, 9


def choose(menu, item):
    """Opens the File menu by a click, walks to the popup and its item with the arrow keys
    (the menu is the program's: no other process can ask it where its items lie) and runs it."""
    click(*point('menubar'))
    # A popup opened by a click has no item selected; one reached by Right has its first.
    keys = ['Right'] * menu + ['Down'] * (item + (0 if menu else 1)) + ['Return']
    xdotool('key', '--delay', '150', *keys)


def press_button(name, button='1', modifiers=None):
    click(*point('button', e2e.VIEW_TABLE, name), button=button, modifiers=modifiers)


def click_entry(menu, entry):
    click(*point('entry', e2e.VIEW_TABLE, menu, entry))


def clipboard():
    code, text = probe('getclip')
    return text if code == 0 else ''


def x_clipboard(target):
    """The clipboard as an X program reads it through Wine's X11 side."""
    return subprocess.run(['xclip', '-o', '-selection', 'clipboard', '-target', target], capture_output=True,
                          timeout=20, check=True).stdout


def set_clipboard(*lines):
    assert probe('setclip', '|'.join(lines))[0] == 0, 'cannot set the clipboard'


class Controls(e2e.ProgramCase):

    @classmethod
    def setUpClass(cls):
        cls.work = os.path.join(e2e.WORK, 'controls')
        shutil.rmtree(cls.work, ignore_errors=True)
        cls.tree = os.path.join(cls.work, 'tree')
        # The configuration of these runs: settings changed in them are saved here.
        cls.config = os.path.join(cls.work, 'tarn-config.txt')
        # The bookmark set of a run is written beside the current folder: here, not in the build.
        os.makedirs(cls.work)
        os.chdir(cls.work)

    def setUp(self):
        super().setUp()
        os.makedirs(self.tree, exist_ok=True)
        for i in (1, 2, 3):
            with open(os.path.join(self.tree, 'f%d.txt' % i), 'w') as f:
                f.write('hello world %d\nsecond line\n' % i)
        with open(self.config, 'w') as f:
            f.write('config-version 156\n')

    def start(self, *args):
        return self.start_focused(['-conf', win(self.config)] + list(args))

    def wait_log(self, program, text):
        wait_for('"%s" in the log' % text, lambda: text in program.log(), program.process)

    def blocks(self, program):
        return program.block_count()

    def test_setup_opens_from_the_menu_and_the_options_button_and_its_settings_hold(self):
        program = self.start(win(self.tree))
        choose(FILE_MENU, SETUP_ITEM)
        wait_for('the setup dialog', lambda: e2e.box_shown(SETUP_TITLE), program.process)
        click(*point('control', SETUP_TITLE, 105))   # the "general" page
        click(*point('control', SETUP_TITLE, 258))   # "ask before exit"
        program.screenshot('setup-general')
        click(*point('control', SETUP_TITLE, 2))     # "close"
        wait_for('the dialog to close', lambda: not e2e.box_shown(SETUP_TITLE), program.process)
        # The options button beside the mask lines opens it too.
        press_button('setup')
        wait_for('the setup dialog again', lambda: e2e.box_shown(SETUP_TITLE), program.process)
        click(*point('control', SETUP_TITLE, 2))
        wait_for('the dialog to close', lambda: not e2e.box_shown(SETUP_TITLE), program.process)
        # The setting holds at once: the program asks before it ends, and again after a restart.
        for run in ('changed', 'restarted'):
            with self.subTest(run):
                if run == 'restarted':
                    with open(self.config) as f:
                        self.assertIn('appexitask yes', f.read())
                    program = self.start(win(self.tree))
                xdotool('key', '--window', e2e.frame_window(), '--clearmodifiers', 'alt+F4')
                wait_for('the exit question', lambda: e2e.box_shown('Please confirm:'), program.process)
                probe('answer', 'Please confirm:', 6)
                self.assertEqual(0, program.wait_exit())

    def test_load_menu_and_clipboard_loads(self):
        program = self.start(win(self.tree))
        self.assertEqual(4, self.blocks(program))
        # The File menu opens the view's load menu; its "append clip" entry appends the
        # clipboard's text as one more file.
        set_clipboard('alpha from the clipboard', ':file: not a file start', 'omega')
        choose(FILE_MENU, LOAD_MENU_ITEM)
        click_entry('load', APPEND_CLIP)
        self.wait_log(program, 'load: append text')
        wait_for('the appended text', lambda: self.blocks(program) == 5, program.process)
        program.screenshot('clipboard-appended')
        # The drawn open button opens the same menu; "load c/list" loads the files listed.
        names = [win(os.path.join(self.tree, n)) for n in ('f1.txt', 'f2.txt')]
        set_clipboard(*names)
        press_button('open')
        program.screenshot('load-menu')
        click_entry('load', LOAD_CLIP_LIST)
        wait_for('the listed files', lambda: self.blocks(program) == 3, program.process)
        self.assertIn('total 2 files, 4 lines', program.log())
        # A list with a line that names nothing loadable is refused whole.
        set_clipboard(names[0], 'no absolute name')
        press_button('open')
        click_entry('load', LOAD_CLIP_LIST)
        self.wait_log(program, 'the clipboard list holds lines that are no absolute file names or URLs.')
        self.assertEqual(3, self.blocks(program))
        # The File menu's clipboard entry and the drawn load-clipboard button replace the texts.
        set_clipboard('one line only')
        choose(FILE_MENU, LOAD_CLIPBOARD_ITEM)
        wait_for('the clipboard text alone', lambda: self.blocks(program) == 2, program.process)
        set_clipboard('first', 'second')
        press_button('clip', modifiers='ctrl')  # CTRL appends
        wait_for('the clipboard text appended', lambda: self.blocks(program) == 3, program.process)
        program.screenshot('clipboard-loads')
        self.assertEqual(0, program.close_by_keyboard())

    def test_bookmark_set_copies_and_changed_files_reload(self):
        program = self.start(win(self.tree))
        # A bookmark by ALT and a drag over "hello" of the first file's first line: screen row
        # 4, below the two header rows of assistance mode, the file's header and name lines.
        x, y = point('cell', e2e.VIEW_TABLE, 4, 1)
        x2, _ = point('cell', e2e.VIEW_TABLE, 4, 8)
        xdotool('mousemove', str(x), str(y), 'keydown', 'alt', 'mousedown', '1')
        xdotool('mousemove', str(x2), str(y), 'mouseup', '1', 'keyup', 'alt')
        # The copy button above the bookmark list and the View menu copy the set.
        set_clipboard('something else')
        press_button('copy')
        wait_for('the bookmark list on the clipboard', lambda: clipboard().startswith(':tarnwell-bookmarks,1.0'),
                 program.process)
        self.assertIn('hello world [ line 1 in f1.txt ]', clipboard())
        set_clipboard('something else')
        choose(VIEW_MENU, COPY_BOOKMARKS_ITEM)
        wait_for('the list copied again', lambda: clipboard().startswith(':tarnwell-bookmarks,1.0'), program.process)
        program.screenshot('bookmark-copy')
        # X programs see exactly the copied text, whichever target they ask for.
        copied = [line for line in clipboard().splitlines() if line]
        for target in ('UTF8_STRING', 'STRING', 'text/plain'):
            seen = x_clipboard(target)
            self.assertNotIn(b'\0', seen, target)
            self.assertEqual(copied, [line for line in seen.decode().splitlines() if line], target)
            self.assertTrue(seen.rstrip(b'\r\n').endswith(copied[-1].encode()), target)

        # A file changed while the program was not active: back in it, the file-change panel
        # shows, and its reload icon reloads the file; then F5 does the same.
        for n, reload in ((2, lambda: press_button('reload')), (3, lambda: program.press_in_view('F5'))):
            with open(os.path.join(self.tree, 'f%d.txt' % n), 'a') as f:
                f.write('a line added\n')
            probe('blink')
            program.press_in_view('Shift')
            if n == 2:
                point('button', e2e.VIEW_TABLE, 'reload')
                program.screenshot('file-change-panel')
            reload()
            wait_for('the reload', lambda: program.log().count('1 files reloaded.') == n - 1, program.process)
        self.assertEqual(['f2.txt', 'f3.txt'], [line.split('\\')[-1] for line in program.log().splitlines()
                                                if line.endswith('.txt') and 'tree' in line][-2:])
        self.assertEqual(0, program.close_by_keyboard())


if __name__ == '__main__':
    e2e.main(__doc__)
