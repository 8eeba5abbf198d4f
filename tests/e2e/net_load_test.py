#!/usr/bin/python3
"""Network loads end to end: the real program under Wine on the test display, loading from the
HTTP and FTP servers of tests/net/net_servers.py on 127.0.0.1.

    net_load_test.py TARNWELL_EXE PROBE_EXE WORK_FOLDER

Several URLs on one command line (a page, a zip URL second, an FTP folder) load each as it
would alone, with one request each; a snapfile from the network keeps its entries' names, and
neither F5 nor Ctrl+F5 reads the local file such a name also names.
"""
import os
import shutil
import subprocess
import time
import unittest
import urllib.request

import e2e_test as e2e
from e2e_test import Program, frame_window, text_bands, wait_for, xdotool

HERE = os.path.dirname(os.path.abspath(__file__))
SERVERS = os.path.join(HERE, '..', 'net', 'net_servers.py')
# No downloaded archive is kept on disk (nor asked about): each run loads from the servers.
CONFIG = 'cachetodisk:no'


class NetworkLoads(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        shutil.rmtree(e2e.WORK, ignore_errors=True)
        cls.servers = os.path.join(e2e.WORK, 'servers')
        subprocess.run(['/usr/bin/python3', SERVERS, 'start', cls.servers], check=True)
        cls.http = 'http://127.0.0.1:%s' % cls.port('http')
        cls.ftp = 'ftp://127.0.0.1:%s' % cls.port('multi')

    @classmethod
    def tearDownClass(cls):
        subprocess.run(['/usr/bin/python3', SERVERS, 'stop', cls.servers])

    @classmethod
    def port(cls, name):
        with open(os.path.join(cls.servers, name + '.port')) as f:
            return f.read().strip()

    def setUp(self):
        self.program = None
        self.requests()
        self.ftp_commands()

    def tearDown(self):
        if self.program:
            self.program.kill()

    def requests(self):
        """The request lines the HTTP server received since the last call."""
        with urllib.request.urlopen(self.http + '/log', timeout=30) as answer:
            return answer.read().decode()

    def ftp_commands(self):
        """The commands the FTP server received since the last call."""
        path = os.path.join(self.servers, 'multi.log')
        if not os.path.exists(path):
            return ''
        with open(path) as f:
            text = f.read()
        os.remove(path)
        return text

    def start(self, args):
        self.program = Program(args, CONFIG)
        self.program.wait_started()
        return self.program

    def shot(self, name):
        # The pointer rests outside the frame, so that no hover mark differs between pictures.
        xdotool('mousemove', '0', '0')
        return self.program.screenshot(name)

    def test_several_urls_load_each_as_alone(self):
        program = self.start([self.http + '/text.txt', self.http + '/site/pack.zip', self.ftp + '/'])
        log = program.log()
        # The page, the zip's two entries, the FTP folder's one file.
        self.assertIn('loaded 4 files, 5 lines', log)
        self.assertNotIn('[error]', log)
        self.assertEqual('GET /text.txt HTTP/1.1\nGET /site/pack.zip HTTP/1.1\n', self.requests())
        commands = self.ftp_commands()
        self.assertIn('LIST .\nPASV\nRETR a.txt\n', commands)
        self.assertEqual(1, commands.count('RETR'))
        self.assertGreaterEqual(text_bands(self.shot('several-urls')), 8)
        self.assertEqual(0, program.close_by_keyboard())

    def test_a_remote_snapfile_never_reads_the_local_file_its_entry_names(self):
        # The server's snapfile names this file; it is there, with other text, and changes.
        local = os.path.join(self.servers, 'remote-named.txt')
        with open(local, 'w') as f:
            f.write('local text that must not appear\n')
        program = self.start([self.http + '/remote.snap'])
        self.assertIn('total 1 files, 1 lines', program.log())
        later = time.time() + 3600
        os.utime(local, (later, later))
        window = frame_window()
        xdotool('windowfocus', '--sync', window)
        xdotool('mousemove', '--window', window, '300', '60', 'click', '1')
        xdotool('key', '--clearmodifiers', 'F5')
        wait_for('the reload scan', lambda: 'none of 1 files changed.' in program.log(), program.process)
        # Ctrl+F5 on the entry's text (the mouse rests there first): no change either.
        xdotool('mousemove', '--window', window, '300', '90')
        time.sleep(1)
        xdotool('key', '--clearmodifiers', 'ctrl+F5')
        wait_for('the reload of the file at the mouse', lambda: program.log().count('none of 1 files changed.') == 2,
                 program.process)
        log = program.log()
        self.assertNotIn(':reloading:', log)
        self.assertEqual('GET /remote.snap HTTP/1.1\n', self.requests())
        self.shot('remote-snapfile')
        self.assertEqual(0, program.close_by_keyboard())


if __name__ == '__main__':
    e2e.main(__doc__)
