#!/usr/bin/python3
"""What the screen says is true and every control does what it says: the real tarnwell.exe
under Wine on the test display, driven with real mouse and key input (xdotool). The probe
reads the program's views (their numbers and composed rows), its log and the clipboard;
every case keeps screenshots for a look.

    truths_test.py TARNWELL_EXE PROBE_EXE WORK_FOLDER
"""
import os
import shutil
import subprocess
import time

from PIL import Image

import e2e_test as e2e
from e2e_test import probe, wait_for, win, xdotool
from controls_test import click, point, set_clipboard, clipboard, choose, FILE_MENU, VIEW_MENU

HELP_MENU = 3
COPY_BOOKMARKS_ITEM, NEW_REMARK_ITEM = 3, 4
TOGGLE_MILES_ITEM = 2
SETUP_TITLE = 'Tarnwell Options Setup'
FOLDER_TITLE = 'Select a folder for loading.'
FILE_TITLE = 'Select a .Zip file for loading.'
LOAD_FOLDER, LOAD_FILE = 1, 2


def view_int(index, field):
    code, out = probe('viewint', e2e.VIEW_TABLE, index, field)
    assert code == 0, 'cannot read %s of view %d' % (field, index)
    return int(out)


def rows(index):
    """The composed rows of view N; texts are in the program's code page, 1252."""
    # A probe started while the machine is busy can fail to reach the program once: try again.
    for attempt in range(3):
        done = subprocess.run(['bash', e2e.WINE_RUN, e2e.PROBE, 'rows', str(e2e.VIEW_TABLE), str(index)],
                              capture_output=True)
        if done.returncode == 0:
            break
        time.sleep(0.5)
    assert done.returncode == 0, 'cannot read the rows of view %d' % index
    return done.stdout.decode('cp1252', errors='replace').replace('\r', '').split('\n')


def find_line(index=1):
    lines = rows(index)
    return lines[view_int(index, 'rows') - 2]


def path_line(index=1):
    lines = rows(index)
    return lines[view_int(index, 'rows') - 1]


def vpoint(index, *args):
    return point('vbutton', e2e.VIEW_TABLE, index, *args)


def cell(index, row, column):
    return point('vcell', e2e.VIEW_TABLE, index, row, column)


def view_count():
    return int(probe('int', e2e.VIEW_COUNT)[1])


REPLACE_TITLE = 'Tarn: replace bookmarks?'


def dialog_shown(title):
    return e2e.box_shown(title)


def ink_columns(png, box):
    """The x positions (relative to the box) of the columns holding ink in the box of the picture."""
    image = Image.open(png).convert('L').crop(box)
    width, height = image.size
    pixels = image.load()
    return [x for x in range(width) if any(pixels[x, y] < 128 for y in range(height))]


class Truths(e2e.ProgramCase):

    @classmethod
    def setUpClass(cls):
        cls.work = os.path.abspath(os.path.join(e2e.WORK, 'truths'))
        shutil.rmtree(cls.work, ignore_errors=True)
        os.makedirs(cls.work)
        # The bookmark sets of a run are written beside the current folder: here.
        os.chdir(cls.work)
        cls.config = os.path.join(cls.work, 'tarn-config.txt')

    def setUp(self):
        super().setUp()
        for name in os.listdir(self.work):
            if name.startswith('zz-bookmarks'):
                os.remove(os.path.join(self.work, name))
        self.write_config('')

    def write_config(self, text):
        with open(self.config, 'w') as f:
            f.write('config-version 156\n' + text)

    def tree(self, name, files):
        """A folder of text files: {name: text}."""
        folder = os.path.join(self.work, name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for file, text in files.items():
            with open(os.path.join(folder, file), 'w', encoding='latin-1') as f:
                f.write(text)
        return folder

    def start(self, *args):
        return self.start_focused(['-conf', win(self.config)] + list(args))

    def shot(self, program, name):
        xdotool('mousemove', '0', '0')
        time.sleep(0.3)
        return program.screenshot(name)

    def screen_shot(self, name):
        """The whole screen: dialogs are windows of their own."""
        path = os.path.join(e2e.WORK, name + '.png')
        subprocess.run(['import', '-window', 'root', path], check=True)
        return path

    def wait_log(self, program, text):
        wait_for('"%s" in the log' % text, lambda: text in program.log(), program.process)

    def type_in_view(self, text, index=1):
        """Types into view N, given the keyboard by a click on the blank middle of its top row."""
        x, y = cell(index, 0, 30)
        xdotool('mousemove', str(x), str(y), 'click', '1')
        x, y = cell(index, 3, 20)
        xdotool('mousemove', str(x), str(y))
        xdotool('type', '--delay', '60', text)

    def wait_hits(self, program, count, index=1, shown=True):
        """Until view N counts the hits and, when shown, its find line says so."""
        wait_for('%d hits' % count, lambda: view_int(index, 'hits') == count and
                 (not shown or ('%d hits' % count) in find_line(index)), program.process)

    # 1
    def test_folder_entries_choose_a_folder_in_a_folder_dialog(self):
        first = self.tree('first', {'a.txt': 'alpha\n'})
        second = self.tree('second', {'b%d.txt' % i: 'beta %d\n' % i for i in range(3)})
        program = self.start(win(first))
        self.assertEqual(2, program.block_count())
        # The load menu's "load folder": a folder dialog of its own, in which a folder is chosen.
        click(*vpoint(1, 'open'))
        click(*point('entry', e2e.VIEW_TABLE, 'load', LOAD_FOLDER))
        wait_for('the folder dialog', lambda: dialog_shown(FOLDER_TITLE), program.process)
        time.sleep(1)
        self.screen_shot('folder-dialog')
        xdotool('type', '--delay', '30', win(second))
        xdotool('key', 'Return')
        wait_for('the folder loaded', lambda: program.block_count() == 4, program.process)
        # The chosen folder, named relative to the current folder (setting "loadrelnames").
        self.assertIn('[info] "second"', program.log())
        self.shot(program, 'folder-loaded')
        # "append folder" appends the chosen folder; a right click on "open" loads one too.
        for entry, blocks in ((6, 5), (None, 2)):
            if entry:
                click(*vpoint(1, 'open'))
                click(*point('entry', e2e.VIEW_TABLE, 'load', entry))
                folder = first
            else:
                click(*vpoint(1, 'open'), button='3')
                folder = first
            wait_for('the folder dialog', lambda: dialog_shown(FOLDER_TITLE), program.process)
            time.sleep(1)
            xdotool('type', '--delay', '30', win(folder))
            xdotool('key', 'Return')
            wait_for('%d blocks' % blocks, lambda: program.block_count() == blocks, program.process)
        # The single-file entry keeps the file dialog.
        click(*vpoint(1, 'open'))
        click(*point('entry', e2e.VIEW_TABLE, 'load', LOAD_FILE))
        wait_for('the file dialog', lambda: dialog_shown(FILE_TITLE), program.process)
        time.sleep(1)
        self.screen_shot('file-dialog')
        xdotool('key', 'Escape')
        wait_for('the file dialog to close', lambda: not dialog_shown(FILE_TITLE), program.process)
        self.assertEqual(0, program.close_by_keyboard())

    # 2
    def test_user_keys_button_switches_and_lists_the_user_commands(self):
        self.write_config('on key ctrl+f9\n   find gamma\n')
        program = self.start(win(self.tree('keys', {'a.txt': 'alpha\nbeta\ngamma\n'})))
        x, y = vpoint(1, 'ukeys')
        self.shot(program, 'user-keys-on')
        for message, hits in (('using default keyboard layout.', 0), ('using user defined keys.', 1)):
            click(x, y)
            wait_for(message, lambda: message in find_line(), program.process)
            self.shot(program, 'user-keys-' + ('off' if hits == 0 else 'on-again'))
            program.press_in_view('ctrl+F9')
            if hits:
                self.wait_hits(program, 1, shown=False)
            else:
                time.sleep(1.5)
                self.assertEqual(0, view_int(1, 'hits'), 'user keys are off')
        click(x, y, button='3')
        self.wait_log(program, '[note] user defined commands:')
        self.assertIn('on key ctrl+f9', program.log())
        self.assertEqual(0, program.close_by_keyboard())

    # 3
    def test_a_remark_is_written_and_changed_through_the_dialog(self):
        program = self.start(win(self.tree('remarks', {'a.txt': 'hello world\nsecond line\n'})))
        choose(VIEW_MENU, NEW_REMARK_ITEM)
        wait_for('the remark dialog', lambda: dialog_shown('Create Bookmark Remark'), program.process)
        xdotool('type', '--delay', '30', 'chapter one')
        xdotool('key', 'Return')
        wait_for('the bookmark list', lambda: view_int(1, 'booklist') > 0, program.process)
        self.shot(program, 'remark-created')
        # A double click on the remark opens it for a change.
        x, y = view_int(1, 'booklist') + 30, view_int(1, 'booktop') + view_int(1, 'bookrow') // 2
        screen_x, screen_y = point('client', e2e.VIEW_TABLE, 1, x, y)
        xdotool('mousemove', str(screen_x), str(screen_y), 'click', '--repeat', '2', '--delay', '120', '1')
        wait_for('the edit dialog', lambda: dialog_shown('Edit Bookmark Remark'), program.process)
        self.screen_shot('remark-edit-dialog')
        xdotool('key', 'ctrl+a')
        xdotool('type', '--delay', '30', 'chapter two')
        xdotool('key', 'Return')
        wait_for('the dialog to close', lambda: not dialog_shown('Edit Bookmark Remark'), program.process)
        set_clipboard('something else')
        choose(VIEW_MENU, COPY_BOOKMARKS_ITEM)
        wait_for('the list on the clipboard', lambda: clipboard().startswith(':tarnwell-bookmarks,1.0'),
                 program.process)
        self.assertIn('chapter two [ remark ]', clipboard().splitlines())
        self.shot(program, 'remark-changed')
        self.assertEqual(0, program.close_by_keyboard())

    # 8
    def test_a_user_command_acts_on_the_view_under_the_mouse(self):
        self.write_config('on key ctrl+f9\n   view 2\n   clip\n')
        program = self.start(win(self.tree('mouse', {'a.txt': 'hello world one\nsecond line\n'})))
        click(*vpoint(1, 'newview'))
        wait_for('two views', lambda: view_count() == 2, program.process)
        set_clipboard('something else')
        x, y = cell(1, 4, 3)
        xdotool('mousemove', str(x), str(y))
        xdotool('key', '--clearmodifiers', 'ctrl+F9')
        wait_for('the line on the clipboard', lambda: clipboard().startswith('hello world one'), program.process)
        self.shot(program, 'user-command-clip')
        self.assertNotIn('no file line under the mouse', program.log())
        self.assertEqual(0, program.close_by_keyboard())

    # 9
    def test_a_pasted_bookmark_list_asks_before_unsaved_bookmarks_go(self):
        program = self.start(win(self.tree('paste', {'f1.txt': 'hello world\nsecond line\n'})))
        x, y = cell(1, 4, 1)
        x2, _ = cell(1, 4, 8)
        xdotool('mousemove', str(x), str(y), 'keydown', 'alt', 'mousedown', '1')
        xdotool('mousemove', str(x2), str(y), 'mouseup', '1', 'keyup', 'alt')
        wait_for('the bookmark', lambda: view_int(1, 'booklist') > 0, program.process)
        set_file = os.path.join(self.work, 'zz-bookmarks.1.twbm')
        set_clipboard(':tarnwell-bookmarks,1.0', 'second line [ line 2 in f1.txt ]', '')
        for answer, status in ((7, 'bookmarks not imported.'), (6, 'bookmarks imported.')):
            program.press_in_view('ctrl+v')
            wait_for('the question', lambda: dialog_shown(REPLACE_TITLE), program.process)
            if answer == 6:
                self.screen_shot('bookmarks-paste-question')
            probe('answer', REPLACE_TITLE, answer)
            wait_for(status, lambda: status in find_line(), program.process)
            # The paste itself writes no set: the list in use is saved when the program ends.
            self.assertFalse(os.path.exists(set_file))
        self.shot(program, 'bookmarks-pasted')
        set_clipboard('something else')
        choose(VIEW_MENU, COPY_BOOKMARKS_ITEM)
        wait_for('the list on the clipboard', lambda: clipboard().startswith(':tarnwell-bookmarks,1.0'),
                 program.process)
        entries = [line for line in clipboard().splitlines()[1:] if line]
        self.assertEqual(1, len(entries), entries)
        self.assertTrue(entries[0].startswith('second line [ line 2 in ') and entries[0].endswith('f1.txt ]'), entries)
        self.assertEqual(0, program.close_by_keyboard())
        with open(set_file, 'rb') as f:
            saved = f.read()
        self.assertIn(b'second line', saved)
        self.assertNotIn(b'hello world', saved)

    # 7
    def test_the_setup_labels_say_what_the_search_switches_do(self):
        program = self.start(win(self.tree('accents', {'a.txt': 'caf\xe9 noir\nplain text\n'})))
        self.type_in_view('cafe')
        wait_for('the search', lambda: 'no hit' in find_line(), program.process)
        click(*vpoint(1, '1click'))
        time.sleep(1)
        self.shot(program, 'option-panel')
        click(*vpoint(1, '1click'))
        choose(FILE_MENU, 4)
        wait_for('the setup dialog', lambda: dialog_shown(SETUP_TITLE), program.process)
        click(*point('control', SETUP_TITLE, 104))
        for control, label in ((228, 'accent sensitive search'), (230, 'punctuation sensitive search')):
            self.assertEqual('1 ' + label, probe('ctext', SETUP_TITLE, control)[1].strip())
        self.screen_shot('setup-search-page')
        click(*point('control', SETUP_TITLE, 228))
        self.assertEqual('0 accent sensitive search', probe('ctext', SETUP_TITLE, 228)[1].strip())
        click(*point('control', SETUP_TITLE, 2))
        wait_for('the dialog to close', lambda: not dialog_shown(SETUP_TITLE), program.process)
        # Accents no longer matter: "cafe" finds "cafe" with its accent.
        program.press_in_view('Insert')
        self.type_in_view('cafe')
        self.wait_hits(program, 1, shown=False)  # a single hit says "straight match."
        self.assertEqual(0, program.close_by_keyboard())

    def bookmark_row(self, index, row, first, last):
        """Alt and a drag over cells [first, last] of a screen row bookmark that line."""
        x, y = cell(index, row, first)
        x2, _ = cell(index, row, last)
        xdotool('mousemove', str(x), str(y), 'keydown', 'alt', 'mousedown', '1')
        xdotool('mousemove', str(x2), str(y), 'mouseup', '1', 'keyup', 'alt')

    def add_views(self, program, count):
        while view_count() < count:
            before = view_count()
            click(*vpoint(before, 'newview'))
            wait_for('%d views' % (before + 1), lambda: view_count() == before + 1, program.process)
        time.sleep(1)

    def text_right(self, index):
        """The right edge of the room of view N's text rows: before its bookmark list, else
        before its scroll bar."""
        book = view_int(index, 'booklist')
        return book if book > 0 else view_int(index, 'width') - 34

    # 4
    def test_ctrl_w_wraps_at_the_width_of_its_own_view(self):
        words = ' '.join('word%d' % k for k in range(300))
        program = self.start(win(self.tree('wrap', {'long.txt': words + '\nshort line\n'})))
        self.add_views(program, 3)
        # A bookmark puts the list beside the text of the rightmost view.
        self.bookmark_row(3, 4, 0, 4)
        wait_for('the bookmark list', lambda: view_int(3, 'booklist') > 0, program.process)
        for index in (3, 1):
            x, y = cell(index, 20, 2)
            xdotool('mousemove', str(x), str(y), 'click', '1')
            x, y = cell(index, 3, 2)
            xdotool('mousemove', str(x), str(y))
            time.sleep(0.5)
            cellw, left, right = view_int(index, 'cellw'), view_int(index, 'textleft'), self.text_right(index)

            def first_row_ends_inside():
                first = next(line for line in rows(index) if line.startswith('word0 '))
                return left + len(first.rstrip()) * cellw <= right
            self.assertFalse(first_row_ends_inside(), 'the long line runs beyond the room before the wrap')
            xdotool('key', '--clearmodifiers', 'ctrl+w')
            wait_for('the wrap', first_row_ends_inside, program.process)
            self.assertIn('wrap at', find_line(index))
            self.shot(program, 'wrapped-in-view-%d' % index)
            lines = [line.rstrip() for line in rows(index)[3:view_int(index, 'rows') - 2]]
            wrapped = [line for line in lines if line.startswith('word')]
            self.assertGreater(len(wrapped), 10, index)
            for line in wrapped:
                self.assertLessEqual(left + len(line) * cellw, right, (index, line))
            # Unwrapped again for the next view.
            xdotool('key', '--clearmodifiers', 'ctrl+w')
            wait_for('the unwrap', lambda: not first_row_ends_inside(), program.process)
        self.assertEqual(0, program.close_by_keyboard())

    # 5
    def test_status_lines_keep_clear_of_the_controls(self):
        files = {'f%02d.txt' % i: ''.join('line %d holds a needle in hay\n' % j for j in range(30)) for i in range(3)}
        tree = self.tree('narrow', files)
        for name, args, views in (('small', ['-area', '0:0:500:350'], 1), ('three', [], 3)):
            program = self.start(*(args + [win(tree)]))
            self.add_views(program, views)
            # A bookmark shows the list with its copy button in the rightmost view.
            self.bookmark_row(views, 4, 0, 3)
            wait_for('the bookmark list', lambda: view_int(views, 'booklist') > 0, program.process)
            for index in range(1, views + 1):
                self.type_in_view('needle', index)
                self.wait_hits(program, 90, index)
            time.sleep(1)
            self.shot(program, 'status-' + name)
            for index in range(1, views + 1):
                line = find_line(index)
                bar = view_int(index, 'barleft')
                shown = line[:(bar - view_int(index, 'textleft')) // view_int(index, 'cellw')] if bar > 0 else line
                self.assertIn('90 hits', shown, (name, index, bar, line))
            program.kill()
            program.wait_exit()

    # 6
    def test_counts_follow_loads_appends_and_the_file_list(self):
        hits = self.tree('counts', {'h%02d.txt' % i: 'needle %d\nhay\n' % i for i in range(4)})
        extra = self.tree('extra', {'e%02d.txt' % i: 'needle extra %d\n' % i for i in range(20)})
        self.write_config('autofilter no\n')  # the hits stay in the text
        program = self.start(win(hits))
        self.type_in_view('needle')
        self.wait_hits(program, 4)
        # A load of texts without hits: no count of the texts before.
        set_clipboard('only hay here', 'and more hay')
        click(*vpoint(1, 'open'))
        click(*point('entry', e2e.VIEW_TABLE, 'load', 4))
        wait_for('the clipboard text', lambda: program.block_count() == 2, program.process)
        wait_for('no hit', lambda: view_int(1, 'hits') == 0, program.process)
        self.assertNotIn('4 hits', find_line())
        self.assertIn(' - 1 files', path_line())
        # Twenty files appended: the path line counts them, the find line their hits.
        set_clipboard(*[win(os.path.join(extra, name)) for name in sorted(os.listdir(extra))])
        click(*vpoint(1, 'open'))
        click(*point('entry', e2e.VIEW_TABLE, 'load', 10))
        wait_for('the appended files', lambda: program.block_count() == 22, program.process)
        self.wait_hits(program, 20)
        wait_for('21 files', lambda: ' - 21 files' in path_line(), program.process)
        self.shot(program, 'counts-appended')
        # A click into the file list keeps the count of the text.
        program.press_in_view('F6')
        wait_for('the file list', lambda: view_int(1, 'filter') == 2, program.process)
        x, y = cell(1, view_int(1, 'rows') // 2, 3)
        xdotool('mousemove', str(x), str(y), 'click', '1')
        wait_for('the text', lambda: view_int(1, 'filter') == 0, program.process)
        self.wait_hits(program, 20, shown=False)  # the find line may show "filtered view." a while
        self.shot(program, 'counts-after-file-list')
        for key in ('F6', 'shift+F3', 'F6', 'F3'):
            program.press_in_view(key)
            time.sleep(0.7)
            if view_int(1, 'filter') == 0:
                self.wait_hits(program, 20, shown=False)
        self.assertEqual(0, program.close_by_keyboard())

    # 11
    def test_the_file_list_opens_at_its_first_entry(self):
        files = {'g%03d.txt' % i: ''.join('line %d %s\n' % (j, 'needle' if j % 3 == 0 else 'hay') for j in range(9))
                 for i in range(60)}
        program = self.start(win(self.tree('list', files)))
        self.type_in_view('needle')
        wait_for('the Filtered Result View', lambda: view_int(1, 'filter') == 1 and view_int(1, 'hits') == 180,
                 program.process)
        # Down in the result list, a click on a result enters the text; the list keeps its place.
        for _ in range(3):
            program.press_in_view('Next')
        wait_for('the list scrolled', lambda: view_int(1, 'top') > 20, program.process)
        x, y = cell(1, 10, 2)
        xdotool('mousemove', str(x), str(y), 'click', '1')
        wait_for('the text', lambda: view_int(1, 'filter') == 0, program.process)
        program.press_in_view('F6')
        wait_for('the file list', lambda: view_int(1, 'filter') == 2, program.process)
        self.assertEqual(0, view_int(1, 'top'))
        self.assertIn('g000.txt', ''.join(rows(1)[:8]))
        self.shot(program, 'file-list')
        self.assertEqual(0, program.close_by_keyboard())

    # 13
    def test_a_saved_speed_unit_holds_after_a_restart(self):
        tree = self.tree('miles', {'a.txt': 'alpha\n'})
        for config, before in (('showmiles no\n', 'km'), ('', None)):
            self.write_config(config)
            for run in range(2):
                program = self.start(win(tree))
                choose(HELP_MENU, TOGGLE_MILES_ITEM)
                wait_for('the unit switched', lambda: 'speeds' in find_line(), program.process)
                now = 'miles' if 'mile speeds' in find_line() else 'km'
                if run == 0 and before:
                    self.assertEqual('miles', now, 'the configuration said km')
                if run == 1:
                    self.assertNotEqual(first, now, 'the saved unit held: the toggle left it')
                first = now
                self.assertEqual(0, program.close_by_keyboard())
                if run == 0:
                    with open(self.config) as f:
                        self.assertIn('showmiles %s' % ('yes' if now == 'miles' else 'no'), f.read())

    # 14
    def test_about_shows_the_version(self):
        program = self.start(win(self.tree('about', {'a.txt': 'alpha\n'})))
        choose(HELP_MENU, 1)
        wait_for('the About dialog', lambda: dialog_shown('About'), program.process)
        self.assertEqual('Tarnwell 1.0.0', probe('ctext', 'About', 2310)[1].split(' ', 1)[1].strip())
        self.screen_shot('about')
        probe('answer', 'About', 2399)
        wait_for('the dialog to close', lambda: not dialog_shown('About'), program.process)
        self.assertEqual(0, program.close_by_keyboard())


if __name__ == '__main__':
    e2e.main(__doc__)
