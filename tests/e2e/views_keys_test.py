#!/usr/bin/python3
"""User key commands and stacked views, driven with real input under Wine on the test display.

    views_keys_test.py TARNWELL_EXE PROBE_EXE WORK_FOLDER

Uses the helpers of e2e_test.py: the program is started, driven by xdotool and checked by its
message log (read by the probe) and by screenshots.
"""
import os
import shutil
import unittest

from PIL import Image

import e2e_test as e2e
from e2e_test import Program, frame_window, probe, wait_for, win, xdotool


def ink_bands(png, right=200):
    """The (top, bottom) rows of every band of ink in the left strip of the picture."""
    image = Image.open(png).convert('L')
    strip = image.crop((0, 0, min(right, image.size[0]), image.size[1]))
    pixels = strip.load()
    bands, start = [], None
    for y in range(strip.size[1]):
        row = [pixels[x, y] for x in range(8, strip.size[0])]
        background = max(set(row), key=row.count)
        ink = sum(1 for value in row if abs(value - background) > 60) > 2
        if ink and start is None:
            start = y
        if not ink and start is not None:
            bands.append((start, y))
            start = None
    return bands


def rows_matching(png, template, left):
    """The tops of the places where the template stands in the picture at the column left."""
    image = Image.open(png).convert('RGB')
    width, height = template.size
    wanted = list(template.getdata())
    return [y for y in range(image.size[1] - height + 1)
            if list(image.crop((left, y, left + width, y + height)).getdata()) == wanted]


class ViewsAndKeys(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        shutil.rmtree(e2e.WORK, ignore_errors=True)
        cls.tree = os.path.join(e2e.WORK, 'tree')
        os.makedirs(cls.tree)
        for name, word in (('a.txt', 'Gadget'), ('b.txt', 'Gadget'), ('c.txt', 'Widget')):
            with open(os.path.join(cls.tree, name), 'w') as f:
                f.write(''.join('class %s part %d\n' % (word, n) for n in range(60)))
        cls.config = os.path.join(e2e.WORK, 'tarn-config.txt')
        with open(cls.config, 'w') as f:
            f.write('config-version 156\non key ctrl+f9\n   find class $word\n')

    def setUp(self):
        self.program = None

    def tearDown(self):
        if self.program:
            self.program.kill()

    def start(self, args):
        self.program = Program(args)
        self.program.wait_started()
        return self.program

    def shot(self, name):
        # The pointer rests outside the frame, so that no hover mark differs between pictures.
        xdotool('mousemove', '0', '0')
        return self.program.screenshot(name)

    def test_ctrl_f9_finds_the_word_under_the_mouse(self):
        program = self.start(['-trace', '-conf', win(self.config), win(self.tree) + '\\'])
        window = frame_window()
        xdotool('windowfocus', '--sync', window)
        # The second word of a text row of the first file, which holds only Gadget lines.
        xdotool('mousemove', '--window', window, '100', '300')
        xdotool('key', '--clearmodifiers', 'ctrl+F9')
        wait_for('the user command', lambda: 'mh=120 ' in program.log(), program.process)
        log = program.log()
        self.assertIn('[blue] user key ctrl+f9', log)
        self.assertIn('[blue] using: AND "class gadget" ', log)
        program.screenshot('user-key')
        self.assertEqual(0, program.close_by_keyboard())

    def test_stacked_views_keep_their_masks_at_their_own_bottom(self):
        program = self.start([win(self.tree) + '\\'])
        window = frame_window()
        geometry = dict(line.split('=', 1) for line in
                        xdotool('getwindowgeometry', '--shell', window).splitlines())
        right, top = int(geometry['X']) + int(geometry['WIDTH']), int(geometry['Y'])
        # The new-view button stands left of the maximise and close buttons.
        xdotool('mousemove', str(right - 83), str(top + 38), 'click', '1')
        wait_for('the second view', lambda: int(probe('int', e2e.VIEW_COUNT)[1]) == 2, program.process)

        side = self.shot('side-by-side')
        bands = ink_bands(side)
        masks = (bands[-2][0] - 1, bands[-1][1] + 1)
        template = Image.open(side).convert('RGB').crop((8, masks[0], 140, masks[1]))
        text_height = sorted(bottom - top for top, bottom in bands)[len(bands) // 2]

        xdotool('windowfocus', '--sync', window)
        xdotool('key', '--clearmodifiers', 'F2')
        wait_for('stacked views', lambda: len(rows_matching(self.shot('stacked'), template, 8)) == 2,
                 program.process)
        stacked = self.shot('stacked')
        stacked_bands = ink_bands(stacked)
        height = Image.open(stacked).size[1]
        found = rows_matching(stacked, template, 8)
        self.assertLess(found[0], height // 2, 'the upper view has its masks at its own bottom')
        for mask_top in found:
            above = [band for band in stacked_bands if band[1] <= mask_top]
            last_row = above[-1]
            self.assertGreaterEqual(last_row[1] - last_row[0], text_height - 1, 'the last text row is whole')

        xdotool('key', '--clearmodifiers', 'F2')
        wait_for('side by side again', lambda: rows_matching(self.shot('back'), template, 8) == [masks[0]],
                 program.process)
        back_bands = ink_bands(self.shot('back'))
        self.assertGreaterEqual(len(back_bands), len(bands) - 2, 'the text fills the views again')
        self.assertEqual(0, program.close_by_keyboard())


if __name__ == '__main__':
    e2e.main(__doc__)
