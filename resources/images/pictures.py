"""The nine JPEG pictures of the help texts (see make_images.py, which calls make_all)."""
import os

from PIL import Image, ImageDraw

from make_images import (ACCENT, ACCENT_LIGHT, ACCENT_MID, FAINT, INK, INK2, LINE, MUTED, ORANGE, RED, SURFACE,
                         VIOLET, WHITE, app_mark, font, glyph_folder, render)

S = 2  # pictures are drawn at twice their size and scaled down


class Canvas:
    """Draws in picture pixels on an RGB canvas S times as large."""

    def __init__(self, w, h, background=WHITE):
        self.w, self.h = w, h
        self.img = Image.new("RGB", (w * S, h * S), background)
        self.d = ImageDraw.Draw(self.img)

    def rect(self, x0, y0, x1, y1, fill=None, outline=None, width=1, radius=0):
        self.d.rounded_rectangle([x0 * S, y0 * S, x1 * S - 1, y1 * S - 1], radius=radius * S, fill=fill,
                                 outline=outline, width=int(width * S))

    def line(self, points, colour, width=1):
        self.d.line([(x * S, y * S) for x, y in points], fill=colour, width=int(width * S), joint="curve")

    def circle(self, cx, cy, r, fill=None, outline=None, width=1):
        self.d.ellipse([(cx - r) * S, (cy - r) * S, (cx + r) * S, (cy + r) * S], fill=fill, outline=outline,
                       width=int(width * S))

    def polygon(self, points, fill):
        self.d.polygon([(x * S, y * S) for x, y in points], fill=fill)

    def text(self, x, y, text, size, colour=INK, bold=False, anchor="la", mono=False):
        name = "DejaVuSansMono.ttf" if mono else "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"
        self.d.text((x * S, y * S), text, font=font(name, int(size * S)), fill=colour, anchor=anchor)

    def text_width(self, text, size, bold=False):
        f = font("DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf", int(size * S))
        return self.d.textlength(text, font=f) / S

    def paste(self, rgba, x, y):
        big = rgba.resize((rgba.width * S, rgba.height * S), Image.LANCZOS)
        self.img.paste(big, (int(x * S), int(y * S)), big)

    def arrow(self, points, colour, width=2, head=7):
        self.line(points, colour, width)
        (x0, y0), (x1, y1) = points[-2], points[-1]
        length = max(1e-6, ((x1 - x0) ** 2 + (y1 - y0) ** 2) ** 0.5)
        ux, uy = (x1 - x0) / length, (y1 - y0) / length
        bx, by = x1 - ux * head, y1 - uy * head
        self.polygon([(x1 + ux * 2, y1 + uy * 2), (bx - uy * head * 0.6, by + ux * head * 0.6),
                      (bx + uy * head * 0.6, by - ux * head * 0.6)], colour)

    def done(self):
        return self.img.resize((self.w, self.h), Image.LANCZOS)


def text_lines(c, x0, y0, x1, rows, step, seed=3, colour=(203, 208, 216)):
    """Grey bars standing for lines of text, with a repeatable ragged right edge."""
    widths = [0.82, 0.55, 0.91, 0.38, 0.7, 0.62, 0.86, 0.45, 0.76, 0.3, 0.66, 0.88]
    for i in range(rows):
        frac = widths[(i * 5 + seed) % len(widths)]
        indent = 10 if (i + seed) % 4 == 2 else 0
        y = y0 + i * step
        c.rect(x0 + indent, y, x0 + indent + (x1 - x0 - indent) * frac, y + 3.5, fill=colour, radius=1.7)


def window(c, x0, y0, x1, y1, title, active=True):
    c.rect(x0, y0, x1, y1, fill=WHITE, outline=ACCENT if active else LINE, width=1.5, radius=6)
    c.rect(x0 + 1.5, y0 + 1.5, x1 - 1.5, y0 + 18, fill=SURFACE, radius=5)
    c.text(x0 + 9, y0 + 10, title, 9, INK2, bold=True, anchor="lm")
    for i, colour in enumerate(((239, 68, 68), (245, 158, 11), (34, 197, 94))):
        c.circle(x1 - 12 - i * 10, y0 + 10, 3, fill=colour)


def keycap(c, x, y, label):
    w = c.text_width(label, 10.5, bold=True) + 14
    c.rect(x, y + 1.5, x + w, y + 20.5, fill=(209, 213, 219), radius=4)
    c.rect(x, y, x + w, y + 18.5, fill=WHITE, outline=(156, 163, 175), width=1, radius=4)
    c.text(x + w / 2, y + 9.5, label, 10.5, INK, bold=True, anchor="mm")
    return x + w


def basekeys():
    c = Canvas(300, 200)
    c.text(12, 10, "Basic keys", 13, INK, bold=True)
    rows = [(["F3"], "next hit"), (["Shift", "F3"], "previous hit"), (["F4"], "only the hit lines"),
            (["Ctrl", "Z"], "back to recent text"), (["Insert"], "clear the find mask"),
            (["F5"], "reload changed files"), (["Esc"], "stop loading, close view")]
    for i, (keys, meaning) in enumerate(rows):
        y = 34 + i * 23.5
        x = 12
        for k, key in enumerate(keys):
            if k:
                c.text(x + 4, y + 9.5, "+", 10, MUTED, anchor="mm")
                x += 8
            x = keycap(c, x, y, key)
        c.text(122, y + 9.5, meaning, 11, INK2, anchor="lm")
    return c.done()


def bookmark_row(c, x, y, w, text, where, colour, indent=0, remark=False, selected=False):
    if selected:
        c.rect(x, y - 1, x + w, y + 15, fill=ACCENT_LIGHT, radius=3)
    c.rect(x + 3 + indent, y + 2, x + 6 + indent, y + 12, fill=colour, radius=1.5)
    if remark:
        c.text(x + 11 + indent, y + 7, text, 10, INK, bold=True, anchor="lm")
    else:
        c.text(x + 11 + indent, y + 7, text, 10, INK, anchor="lm", mono=True)
        c.text(x + w - 5, y + 7, where, 9, MUTED, anchor="rm")


def bmindent():
    c = Canvas(256, 93)
    rows = [("parser work", "", 0, True), ("nextToken()", "lexer.cpp 120", 14, False),
            ("readNumber()", "lexer.cpp 188", 14, False), ("output", "", 0, True),
            ("flushLine()", "writer.cpp 44", 14, False)]
    for i, (text, where, indent, remark) in enumerate(rows):
        bookmark_row(c, 4, 4 + i * 17.5, 248, text, where, VIOLET if remark else ACCENT, indent, remark)
    c.line([(11, 21), (11, 53)], LINE, 1)
    c.line([(11, 74), (11, 90)], LINE, 1)
    return c.done()


def bmseq():
    c = Canvas(256, 100)
    rows = [("main.cpp", "line 12"), ("loader.cpp", "line 88"), ("view.cpp", "line 340")]
    for i, (name, line) in enumerate(rows):
        y = 8 + i * 31
        c.circle(20, y + 10, 10, fill=ACCENT)
        c.text(20, y + 10.5, str(i + 1), 11, WHITE, bold=True, anchor="mm")
        c.rect(38, y, 250, y + 21, fill=SURFACE, outline=LINE, radius=5)
        c.text(47, y + 10.5, name, 10.5, INK, bold=True, anchor="lm")
        c.text(242, y + 10.5, line, 10, MUTED, anchor="rm")
        if i < 2:
            c.arrow([(20, y + 22), (20, y + 29)], ACCENT_MID, 2, 5)
    return c.done()


def bookmarks():
    c = Canvas(336, 256)
    window(c, 4, 4, 332, 252, "Tarnwell")
    text_lines(c, 14, 32, 176, 20, 10.5)
    c.rect(10, 95, 182, 106, fill=(254, 243, 199), radius=2)
    c.rect(14, 98.5, 150, 102, fill=(217, 119, 6), radius=1.7)
    c.line([(186, 26), (186, 244)], LINE, 1)
    c.text(194, 28, "Bookmarks", 10, INK, bold=True)
    entries = [("load order", "", True), ("loadAll", "41", False), ("readTree", "88", False),
               ("painting", "", True), ("paint", "310", False), ("drawRow", "57", False)]
    y = 46
    for i, (text, where, remark) in enumerate(entries):
        bookmark_row(c, 190, y, 138, text, where, VIOLET if remark else ACCENT, 0 if remark else 8, remark,
                     selected=(i == 2))
        y += 19
    c.arrow([(198, 92), (182, 100)], ACCENT, 1.8, 6)
    c.rect(10, 228, 182, 244, fill=WHITE, outline=LINE, radius=3)
    c.text(16, 236, ": > readTree", 9.5, INK2, anchor="lm", mono=True)
    return c.done()


def folder_icon(c, x, y, size, label=None):
    icon = render(size, int(size * 0.8), lambda p, w, h: glyph_folder(p, 1, 1, w - 1, h - 1, (202, 138, 4),
                                                                      fill=(253, 224, 71), width=1.2))
    c.paste(icon, x, y)
    if label:
        c.text(x + size / 2, y + size * 0.8 + 8, label, 9.5, INK2, anchor="mm")


def cursor(c, x, y):
    pts = [(x, y), (x, y + 16), (x + 4.5, y + 12), (x + 8, y + 18.5), (x + 10.5, y + 17.5), (x + 7, y + 11),
           (x + 12, y + 11)]
    c.polygon(pts, WHITE)
    c.line(pts + [(x, y)], INK, 1.2)


def dragex():
    c = Canvas(272, 133)
    window(c, 4, 8, 112, 125, "Explorer", active=False)
    folder_icon(c, 18, 36, 30, "src")
    folder_icon(c, 62, 36, 30, "docs")
    folder_icon(c, 18, 82, 30, "tests")
    window(c, 148, 8, 268, 125, "Tarnwell")
    c.rect(158, 34, 258, 116, fill=(247, 250, 255), outline=ACCENT_MID, width=1.2, radius=8)
    c.text(208, 66, "drop here", 10, ACCENT, bold=True, anchor="mm")
    c.text(208, 82, "to load", 10, ACCENT, bold=True, anchor="mm")
    c.arrow([(56, 58), (110, 38), (170, 52)], ACCENT, 2, 7)
    folder_icon(c, 176, 88, 24)
    cursor(c, 192, 98)
    return c.done()


def dragicon():
    c = Canvas(368, 168, background=(226, 236, 250))
    for i in range(0, 168, 2):
        shade = int(236 - i * 0.12)
        c.line([(0, i), (368, i)], (shade - 10, shade, 250), 2)
    folder_icon(c, 44, 40, 56, "my project")
    c.paste(app_mark(56), 262, 36)
    c.text(290, 110, "Tarnwell", 10, INK, bold=True, anchor="mm")
    c.arrow([(110, 62), (180, 28), (252, 58)], ACCENT, 2.4, 8)
    cursor(c, 258, 76)
    c.rect(64, 132, 304, 156, fill=WHITE, radius=8)
    c.text(184, 144, "drop a folder on the desktop icon", 11, INK2, anchor="mm")
    return c.done()


def htile():
    c = Canvas(300, 264)
    window(c, 4, 4, 296, 260, "Tarnwell")
    xs = [(10, 100), (104, 196), (200, 290)]
    for i, (x0, x1) in enumerate(xs):
        active = i == 1
        c.rect(x0, 26, x1, 254, fill=WHITE, outline=ACCENT if active else LINE, width=1.5 if active else 1,
               radius=3)
        text_lines(c, x0 + 6, 36, x1 - 4, 17, 10.5, seed=i * 3)
        hit_row = 36 + (4 + i * 5) * 10.5 - 3
        c.rect(x0 + 3, hit_row, x1 - 3, hit_row + 9, fill=(254, 243, 199), radius=2)
        c.rect(x0 + 6, 226, x1 - 6, 246, fill=SURFACE, radius=3)
        c.text(x0 + 10, 236, ": > " + ["load", "paint", "load"][i], 9, INK2, anchor="lm", mono=True)
    return c.done()


def log():
    c = Canvas(336, 267)
    window(c, 4, 4, 332, 263, "Tarnwell")
    text_lines(c, 14, 32, 300, 14, 10.5, colour=(226, 230, 235))
    lines = [("loaded 1,204 files, 88,310 lines", (144, 144, 144)), ("cache cleared", ACCENT),
             ("warn: skipping binary file", ORANGE), ("error: cannot open data.zip", RED)]
    for i, (text, colour) in enumerate(lines):
        c.text(300, 180 + i * 14, text, 10, colour, anchor="rm")
    log_button = render(17, 17, lambda p, w, h: (p.rect(0, 0, w, h, fill=ACCENT, radius=4),
                                                 [p.line([(4.2, 5 + i * 3.6), (12.8 - i * 1.5, 5 + i * 3.6)],
                                                         WHITE, 1.5) for i in range(3)]))
    c.paste(log_button, 306, 215)
    c.rect(12, 238, 324, 256, fill=SURFACE, radius=3)
    c.text(18, 247, ": > data", 9.5, INK2, anchor="lm", mono=True)
    return c.done()


def logo():
    c = Canvas(300, 150)
    c.paste(app_mark(64), 24, 30)
    c.text(100, 60, "Tarnwell", 34, INK, bold=True, anchor="lm")
    c.text(102, 92, "text browser", 15, MUTED, anchor="lm")
    c.line([(24, 120), (276, 120)], LINE, 1)
    c.text(150, 134, "find everything, instantly", 10, FAINT, anchor="mm")
    return c.done()


PICTURES = [("basekeys", basekeys, (300, 200)), ("bmindent", bmindent, (256, 93)), ("bmseq", bmseq, (256, 100)),
            ("bookmarks", bookmarks, (336, 256)), ("dragex", dragex, (272, 133)), ("dragicon", dragicon, (368, 168)),
            ("htile", htile, (300, 264)), ("log", log, (336, 267)), ("logo", logo, (300, 150))]


def make_all(folder):
    for name, make, size in PICTURES:
        img = make()
        assert img.size == size, name
        img.save(os.path.join(folder, name + ".jpg"), quality=92, subsampling=0, optimize=True, progressive=False)

