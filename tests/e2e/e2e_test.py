#!/usr/bin/python3
"""The program end to end: the real tarnwell.exe under Wine on the test display.

    e2e_test.py TARNWELL_EXE PROBE_EXE WORK_FOLDER

Each case starts the program with a command line, waits until its start-up has finished,
checks what it shows (a screenshot of the frame window: text rows present), its title and its
message log (read out of the running process by the probe), and closes it as a user does.
The start-up is waited for by polling, with a generous watchdog that only catches a hang.
"""
import os
import shutil
import socket
import subprocess
import sys
import threading
import time
import unittest
import zipfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
WINE_RUN = os.path.join(HERE, '..', '..', 'scripts', 'wine-run.sh')
RUN = os.path.join(HERE, '..', '..', 'scripts', 'run.sh')
EXE, PROBE, WORK = sys.argv[1:4] if len(sys.argv) >= 4 else (None, None, None)
HANG_GUARD = 300  # seconds; only a program that hangs comes near it


def win(path):
    return 'Z:' + os.path.abspath(path).replace('/', '\\')


def symbol_rva(name):
    """The address of a global of the program relative to its image base."""
    prefix = 'x86_64' if os.environ.get('TARNWELL_ARCH', 'x86_64') == 'x86_64' else 'i686'
    nm = subprocess.run([prefix + '-w64-mingw32-nm', EXE], capture_output=True, text=True, check=True).stdout
    header = subprocess.run([prefix + '-w64-mingw32-objdump', '-p', EXE], capture_output=True, text=True,
                            check=True).stdout
    base = next(int(line.split()[1], 16) for line in header.splitlines() if line.startswith('ImageBase'))
    for line in nm.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[2] in (name, '_' + name):
            return int(parts[0], 16) - base
    raise AssertionError('no symbol ' + name)


def probe(*args):
    done = subprocess.run(['bash', WINE_RUN, PROBE] + [str(a) for a in args], capture_output=True, text=True)
    return done.returncode, done.stdout


def wait_for(what, condition, process=None):
    deadline = time.time() + HANG_GUARD
    while time.time() < deadline:
        if condition():
            return
        if process is not None and process.poll() is not None:
            raise AssertionError('the program ended (code %s) while waiting for %s' % (process.returncode, what))
        time.sleep(0.3)
    raise AssertionError('gave up waiting for ' + what)


def xdotool(*args):
    return subprocess.run(['xdotool'] + list(args), capture_output=True, text=True).stdout.strip()


def point(*args):
    """The screen point the probe gives, once it can give one."""
    found = []

    def located():
        code, out = probe(*args)
        if code == 0 and out.split():
            found[:] = [int(v) for v in out.split()[:2]]
            return found[0] > 0 and found[1] > 0
        return False
    wait_for('the place of ' + ' '.join(str(a) for a in args), located)
    return found


def click(x, y, button='1', modifiers=None):
    xdotool('mousemove', str(x), str(y))
    if modifiers:
        xdotool('keydown', modifiers)
    xdotool('click', button)
    if modifiers:
        xdotool('keyup', modifiers)


def frame_window():
    found = xdotool('search', '--onlyvisible', '--class', 'tarnwell.exe').split()
    titled = [w for w in found if xdotool('getwindowname', w)]
    return titled[0] if titled else None


def text_bands(png, left_fraction=0.25):
    """Horizontal bands of rows with ink in the left part of the picture: text rows, bars.
    Lines that run down the whole picture (frame edges) are the baseline, not ink."""
    image = Image.open(png).convert('L')
    width, height = image.size
    part = image.crop((0, 0, max(1, int(width * left_fraction)), height))
    pixels = part.load()
    inks = []
    for y in range(height):
        row = [pixels[x, y] for x in range(part.size[0])]
        background = max(set(row), key=row.count)
        inks.append(sum(1 for value in row if abs(value - background) > 60))
    baseline = sorted(inks)[len(inks) // 10]
    bands, inside = 0, False
    for ink in inks:
        text = ink > baseline + 2
        if text and not inside:
            bands += 1
        inside = text
    return bands


class Program:
    """One run of tarnwell.exe."""

    def __init__(self, args, config=None):
        env = dict(os.environ)
        env.pop('TARN_CONFIG', None)
        if config:
            env['TARN_CONFIG'] = config
        self.process = subprocess.Popen(['bash', WINE_RUN, EXE] + args, env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

    def started(self):
        return probe('byte', STARTUP_DONE) == (0, '1\n')

    def wait_started(self):
        wait_for('the start-up to finish', self.started, self.process)

    def log(self):
        code, text = probe('log', MESSAGE_LOG)
        assert code == 0, 'cannot read the message log'
        return text

    def block_count(self):
        return int(probe('int', TEXT_SET)[1])

    def screenshot(self, name):
        window = frame_window()
        assert window, 'no frame window'
        path = os.path.join(WORK, name + '.png')
        subprocess.run(['import', '-window', window, path], check=True)
        return path

    def press_in_view(self, key):
        """A click into the view gives it the keyboard again (a box may have taken it)."""
        window = frame_window()
        xdotool('windowfocus', '--sync', window)
        xdotool('mousemove', '--window', window, '400', '300', 'click', '1')
        xdotool('key', '--clearmodifiers', key)

    def close_by_keyboard(self):
        window = frame_window()
        xdotool('windowfocus', '--sync', window)
        xdotool('key', '--clearmodifiers', 'alt+F4')
        return self.wait_exit()

    def wait_exit(self):
        wait_for('the program to end', lambda: self.process.poll() is not None)
        return self.process.returncode

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class SilentServer:
    """A server on 127.0.0.1 that takes connections and never answers; it counts them and knows
    which are still open. It lives as long as the test, and its connections end after
    HANG_GUARD seconds at the latest."""

    def __init__(self):
        self.listener = socket.create_server(('127.0.0.1', 0))
        self.port = self.listener.getsockname()[1]
        self.opened, self.closed = 0, 0
        self.lock = threading.Lock()
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            with self.lock:
                self.opened += 1
            threading.Thread(target=self.hold, args=(connection,), daemon=True).start()

    def hold(self, connection):
        connection.settimeout(HANG_GUARD)
        try:
            while connection.recv(4096):
                pass
        except OSError:
            pass
        connection.close()
        with self.lock:
            self.closed += 1

    def counts(self):
        with self.lock:
            return self.opened, self.closed

    def stop(self):
        self.listener.close()


def box_shown(title):
    return probe('box', title)[0] == 0


class ProgramCase(unittest.TestCase):
    """Cases that start programs: each one still running when its case ends is killed."""

    def setUp(self):
        self.programs = []

    def tearDown(self):
        for program in self.programs:
            program.kill()

    def launch(self, args, config=None):
        program = Program(args, config)
        self.programs.append(program)
        return program

    def start_focused(self, args):
        program = self.launch(args)
        program.wait_started()
        xdotool('windowfocus', '--sync', frame_window())
        return program


class EndToEnd(ProgramCase):

    @classmethod
    def setUpClass(cls):
        shutil.rmtree(WORK, ignore_errors=True)
        tree = os.path.join(WORK, 'tree')
        os.makedirs(os.path.join(tree, 'sub'))
        for i in (1, 2, 3):
            with open(os.path.join(tree, 'f%d.txt' % i), 'w') as f:
                f.write('hello world %d\nsecond line\n' % i)
        with open(os.path.join(tree, 'sub', 'a.c'), 'w') as f:
            f.write('int x;\n')
        with zipfile.ZipFile(os.path.join(WORK, 'tree.zip'), 'w', zipfile.ZIP_DEFLATED) as z:
            for root, _, files in os.walk(tree):
                for name in files:
                    path = os.path.join(root, name)
                    z.write(path, os.path.relpath(path, tree))
        cls.tree = tree

    def start(self, args, config=None):
        program = self.launch(args, config)
        program.wait_started()
        return program

    def test_starts_loads_shows_and_closes(self):
        t = self.tree
        cases = [
            ('folder', [win(t) + '\\'], 'loaded 4 files, 7 lines'),
            ('zip', [win(t + '.zip')], 'loaded 4 files, 7 lines'),
            ('tokens', [win(t + '/f1.txt'), win(t + '/sub/a.c')], 'loaded 2 files, 3 lines'),
            ('dir-file', ['-dir', win(t), '-file', '*.txt'], 'loaded 3 files, 6 lines'),
        ]
        for name, args, loaded in cases:
            with self.subTest(name):
                program = self.start(args)
                log = program.log()
                self.assertIn(loaded, log)
                self.assertIn('total ', log)
                self.assertEqual('Tarnwell', xdotool('getwindowname', frame_window()))
                shot = program.screenshot(name)
                self.assertGreaterEqual(text_bands(shot), 8, 'text rows in ' + shot)
                self.assertEqual(0, program.close_by_keyboard())

    def test_without_a_load_the_intro_and_help_requests(self):
        # Wine starts the pointer in the middle of the screen, over the help text, whose name
        # the title then follows.
        for name, args, title in (('intro', [], 'Tarnwell'), ('help', ['-h'], 'help')):
            with self.subTest(name):
                program = self.start(args)
                self.assertNotIn('loaded ', program.log())
                self.assertGreaterEqual(program.block_count(), 2)
                self.assertEqual(title, xdotool('getwindowname', frame_window()))
                program.screenshot(name)
                self.assertEqual(0, program.close_by_keyboard())

    def test_wrong_parameters_end_the_program(self):
        program = self.launch(['-dir', win(self.tree), '-nosuchoption'])
        wait_for('the wrong-parameters box', lambda: box_shown('Tarnwell: wrong parameters'), program.process)
        probe('answer', 'Tarnwell: wrong parameters', 1)
        self.assertEqual(9, program.wait_exit())

    def test_a_stopped_load_keeps_what_it_loaded_and_the_gui_answers_meanwhile(self):
        big = os.path.join(WORK, 'big')
        os.makedirs(big, exist_ok=True)
        line = 'a line of text that fills the store of the loading program quickly %d\n'
        for i in range(40):
            with open(os.path.join(big, 'part%02d.txt' % i), 'w') as f:
                f.write(''.join(line % n for n in range(15000)))
        # The safe load limit asks at 20 MB: the load waits in the middle for the answer, the
        # user stops it meanwhile and lets it go on; it stops at the next file.
        stops = (('escape', lambda program: program.press_in_view('Escape')),
                 ('close', lambda program: probe('close')))
        for name, stop in stops:
            with self.subTest(name):
                program = self.launch([win(big)], config='maxload:20')
                wait_for('the load-limit question', lambda: box_shown('LOAD LIMIT REACHED'), program.process)
                self.assertFalse(program.started())
                self.assertEqual((0, 'answered\n'), probe('ping'))
                # The waiting GUI takes its input at intervals: the click that gives the view the
                # keyboard may come after the key, so the stop is repeated until it arrived.
                def stopped():
                    stop(program)
                    return probe('byte', ABORT_FLAG) == (0, '1\n')
                wait_for('the stop request', stopped, program.process)
                probe('answer', 'LOAD LIMIT REACHED', 6)
                program.wait_started()
                log = program.log()
                self.assertIn('[note] file collection aborted', log)
                loaded = [l for l in log.splitlines() if l.startswith('loaded ')]
                self.assertEqual(1, len(loaded), log)
                self.assertNotIn('loaded 0 files', loaded[0])
                self.assertNotIn('loaded 40 files', loaded[0])
                self.assertGreaterEqual(text_bands(program.screenshot('stopped-' + name)), 8)
                self.assertEqual(0, program.close_by_keyboard())

    def test_a_url_of_a_silent_server_loads_behind_the_window_and_escape_stops_it(self):
        server = SilentServer()
        self.addCleanup(server.stop)
        program = self.launch(['http://127.0.0.1:%d/quiet.txt' % server.port])
        # The window is there while the one request still waits for its answer.
        wait_for('the request', lambda: server.counts()[0] > 0, program.process)
        wait_for('the frame window', frame_window, program.process)
        self.assertEqual((1, 0), server.counts())
        self.assertFalse(program.started())
        program.screenshot('url-loading')
        # The waiting GUI takes its input at intervals: Escape is repeated until the load ended.
        def stopped():
            if not box_shown('info'):
                program.press_in_view('Escape')
            return box_shown('info') or program.process.poll() is not None
        wait_for('the end of the stopped load', stopped, program.process)
        probe('answer', 'info', 1)
        self.assertEqual(1, program.wait_exit())
        wait_for('the request to end', lambda: server.counts() == (1, 1))

    def test_the_run_command_without_a_display_says_so_and_ends(self):
        env = dict(os.environ)
        env.pop('DISPLAY', None)
        done = subprocess.run(['bash', RUN, self.tree], env=env, capture_output=True, text=True,
                              timeout=HANG_GUARD)
        self.assertNotEqual(0, done.returncode)
        self.assertEqual('', done.stdout)
        self.assertEqual(1, len(done.stderr.splitlines()), done.stderr)
        self.assertIn('display', done.stderr)


def main(doc):
    """Runs the cases of the calling test module: the program, the probe and the work folder are
    its first three arguments, unittest's own may follow; the program's globals the cases read
    are looked up once here."""
    global EXE, PROBE, WORK, STARTUP_DONE, MESSAGE_LOG, TEXT_SET, ABORT_FLAG, VIEW_TABLE, VIEW_COUNT
    if len(sys.argv) < 4:
        sys.exit(doc)
    EXE, PROBE, WORK = [os.path.abspath(arg) for arg in sys.argv[1:4]]
    STARTUP_DONE = symbol_rva('gStartupDone')
    MESSAGE_LOG = symbol_rva('gMessageLog')
    TEXT_SET = symbol_rva('gTextSet')
    ABORT_FLAG = symbol_rva('gAbortFlag')
    VIEW_TABLE = symbol_rva('gViewTable')
    VIEW_COUNT = symbol_rva('gViewCount')
    unittest.main(module='__main__', argv=[sys.argv[0], '-v'] + sys.argv[4:])


if __name__ == '__main__':
    main(__doc__)
