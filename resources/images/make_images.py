#!/usr/bin/python3
"""Makes the system's own pictures in this folder.

    /usr/bin/python3 resources/images/make_images.py

Needs Debian's python3-pil and the DejaVu fonts (fonts-dejavu-core, fonts-dejavu-extra);
scripts/setup.sh installs them. The outputs are checked in and built into the program by
embed.cmake, so this runs only when a picture changes:

- sprite_sheet.png, 800 x 800 RGBA: every drawn button, icon, frame edge and scroll-bar piece
  of the views, each at the sheet position where the painter cuts it (table below);
- logo.png, 1400 x 400 RGBA: the loading screen shows its region (0, 0, 1300, 220);
- nine baseline JPEG pictures of the help texts, three components each, at the sizes the help
  text's layout relies on: basekeys 300 x 200, bmindent 256 x 93, bmseq 256 x 100,
  bookmarks 336 x 256, dragex 272 x 133, dragicon 368 x 168, htile 300 x 264, log 336 x 267,
  logo 300 x 150.

Sprite sheet layout (sheet pixels; the button area's origin is (200, 200); everything not
listed is transparent). Each piece is drawn into exactly its rectangle by `SHEET` below,
which is the full table of pieces.

  region              what lies there
  (280, 5) 280x150    intro card of an empty view ("open files or a folder")
  (219+12d, 172)      hit-counter digits 0-9 and "-" (d = 10), 8x14 each
  (200..600)          frame edges of an inactive view: a 6-pixel ring (corners 6x6 at the
                      ring's corners, strips from 10 pixels in, 380 long)
  (221..579)          frame edges of the active view, the same with strips 320 long
  (263+40i, 245/281/318/354/390)   named buttons 40x15, rows 0-4, pressed look 18 lower
  (260+34i, 427)      named buttons "hid0" and "hid1" (row 6), 34 wide inside a 40 cell
  (507, 245/263/281)  "net0", "net1", "net2"
  (252..502, 509)     title buttons: cycle 252/278, fit 305 (16x17), new view 332,
                      maximize 355/433, tiling 378/404, minimize all 459, close 486 (16x14)
  (424/444/464, 444)  log button 17x17: normal, pinned, history kept
  (27, 266..440)      scroll bar: top cap 20 at 266, middle 90 at 286, thumb 26x20 at 390,
                      dragged thumb at 420, bottom cap 20 at 513
  (145, 428+32k)      filter icon, four states (k = filtered + 2 x auto-filter), 37x23
  (146, 558/590)      file list icon, normal and shown, 30x25
  (22, 560) 44x50     scrolled-out hint
  (211/253/379, 612)  compact bar: one-click, case, no-sequence 33x15; pressed 24 lower
  (288..512, 668/700) loaded-files bar segments 25x25: filled row 668, empty row 700
  (284, 754) 452x35   stop button of the loading screen
  (614..752, 105..239)  file-change panel: several files 614/718 at 119 (34x35), one file
                      649/683 at 105 (28x29), reload 650,152 (also icon 29), editor 685,152,
                      auto-reload 660,205
  sprite table ids 0-58 (the rectangles of the icon pop-up and the header icons), listed
  with their pieces in SHEET.

Conflicts in the layout, resolved here: row 5 of the named buttons ("zip0" to "sub1" at
y 409) lies on row 4's pressed pieces (y 408); no painter cuts either, and row 4 with its
pressed look is drawn. Sprite 54 ("dashboard", 45..750 x 511..563) spans pieces of many
others and holds no picture of its own. The stop button's first 8 columns overlap sprite 49,
whose picture keeps clear of them.
"""
import math
import os

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONT_DIR = "/usr/share/fonts/truetype/dejavu/"
SCALE = 4  # icons are drawn at four times their size and averaged down

INK = (55, 65, 81)
INK2 = (75, 85, 99)
MUTED = (107, 114, 128)
FAINT = (176, 183, 193)
LINE = (209, 213, 219)
SURFACE = (243, 244, 246)
WHITE = (255, 255, 255)
ACCENT = (37, 99, 235)
ACCENT_LIGHT = (219, 234, 254)
ACCENT_MID = (96, 165, 250)
ACCENT_DARK = (30, 64, 175)
GREEN = (22, 163, 74)
ORANGE = (234, 88, 12)
RED = (220, 38, 38)
VIOLET = (124, 58, 237)
AMBER = (217, 119, 6)
YELLOW = (250, 204, 21)
TEAL = (13, 148, 136)
ROSE = (225, 29, 72)
SKY = (2, 132, 199)
INDIGO = (79, 70, 229)
SLATE = (71, 85, 105)


def font(name, size):
    return ImageFont.truetype(FONT_DIR + name, size)


def rgba(colour):
    return tuple(colour[:3]) + (255,)


class Pen:
    """Draws in piece pixels (floats allowed) on a canvas SCALE times as large."""

    def __init__(self, image):
        self.d = ImageDraw.Draw(image)

    def box(self, x0, y0, x1, y1):
        return [x0 * SCALE, y0 * SCALE, x1 * SCALE - 1, y1 * SCALE - 1]

    def rect(self, x0, y0, x1, y1, fill=None, outline=None, width=1, radius=0):
        self.d.rounded_rectangle(self.box(x0, y0, x1, y1), radius=radius * SCALE, fill=rgba(fill) if fill else None,
                                 outline=rgba(outline) if outline else None, width=int(width * SCALE))

    def circle(self, cx, cy, r, fill=None, outline=None, width=1):
        self.d.ellipse([(cx - r) * SCALE, (cy - r) * SCALE, (cx + r) * SCALE, (cy + r) * SCALE],
                       fill=rgba(fill) if fill else None, outline=rgba(outline) if outline else None,
                       width=int(width * SCALE))

    def line(self, points, colour, width=1.5, round_ends=True):
        pts = [(x * SCALE, y * SCALE) for x, y in points]
        self.d.line(pts, fill=rgba(colour), width=int(width * SCALE), joint="curve")
        if round_ends:
            for x, y in (points[0], points[-1]):
                self.circle(x, y, width / 2, fill=colour)

    def polygon(self, points, fill):
        self.d.polygon([(x * SCALE, y * SCALE) for x, y in points], fill=rgba(fill))

    def arc(self, cx, cy, r, start, end, colour, width=1.5):
        self.d.arc([(cx - r) * SCALE, (cy - r) * SCALE, (cx + r) * SCALE, (cy + r) * SCALE], start, end,
                   fill=rgba(colour), width=int(width * SCALE))

    def text(self, x, y, text, size, colour, bold=True, anchor="mm"):
        f = font("DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf", int(size * SCALE))
        self.d.text((x * SCALE, y * SCALE), text, font=f, fill=rgba(colour), anchor=anchor)

    def arrow(self, x0, y0, x1, y1, colour, width=2.0, head=None):
        """A shaft from (x0, y0) with a filled head ending at (x1, y1)."""
        head = head or width * 2.6
        angle = math.atan2(y1 - y0, x1 - x0)
        bx, by = x1 - head * math.cos(angle), y1 - head * math.sin(angle)
        self.line([(x0, y0), (bx, by)], colour, width)
        nx, ny = -math.sin(angle) * head * 0.75, math.cos(angle) * head * 0.75
        self.polygon([(x1, y1), (bx + nx, by + ny), (bx - nx, by - ny)], colour)

    def chevron(self, cx, cy, size, direction, colour, width=2.0):
        dx, dy = {"up": (0, -1), "down": (0, 1), "left": (-1, 0), "right": (1, 0)}[direction]
        px, py = -dy, dx
        tip = (cx + dx * size / 2, cy + dy * size / 2)
        back = (cx - dx * size / 2, cy - dy * size / 2)
        self.line([(back[0] + px * size, back[1] + py * size), tip, (back[0] - px * size, back[1] - py * size)],
                  colour, width)


def render(w, h, draw):
    """A w x h RGBA picture drawn by draw(pen, w, h) with SCALE-fold supersampling."""
    big = Image.new("RGBA", (w * SCALE, h * SCALE), (0, 0, 0, 0))
    draw(Pen(big), w, h)
    return big.convert("RGBa").resize((w, h), Image.BOX).convert("RGBA")


def label_piece(w, h, text, size, fill, border, ink, radius=3.5, bold=False):
    """A small button with a crisp, unscaled label."""
    img = render(w, h, lambda p, w, h: p.rect(0.5, 0.5, w - 0.5, h - 0.5, fill=fill, outline=border, width=1,
                                               radius=radius))
    d = ImageDraw.Draw(img)
    f = font("DejaVuSansCondensed-Bold.ttf" if bold else "DejaVuSansCondensed.ttf", size)
    d.text((w / 2, h / 2), text, font=f, fill=rgba(ink), anchor="mm")
    return img


# --- glyphs shared by several pieces -----------------------------------------------------

def glyph_magnifier(p, cx, cy, r, colour, width=2.2):
    p.circle(cx - r * 0.25, cy - r * 0.25, r * 0.62, outline=colour, width=width)
    p.line([(cx + r * 0.22, cy + r * 0.22), (cx + r * 0.8, cy + r * 0.8)], colour, width * 1.25)


def glyph_document(p, x0, y0, x1, y1, colour, width=1.6, fill=None):
    fold = (x1 - x0) * 0.32
    pts = [(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1), (x0, y0)]
    if fill:
        p.polygon(pts, fill)
    p.line(pts, colour, width)
    p.line([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)], colour, width * 0.8)


def glyph_funnel(p, cx, cy, w, h, colour, filled, width=1.6):
    top, mid, bottom = cy - h / 2, cy + h * 0.08, cy + h / 2
    pts = [(cx - w / 2, top), (cx + w / 2, top), (cx + w * 0.1, mid), (cx + w * 0.1, bottom - h * 0.12),
           (cx - w * 0.1, bottom), (cx - w * 0.1, mid), (cx - w / 2, top)]
    if filled:
        p.polygon(pts, colour)
    p.line(pts, colour, width)


def glyph_refresh(p, cx, cy, r, colour, width=2.2):
    """A clockwise circular arrow with its head at the top left."""
    start, end = -60, 200
    p.arc(cx, cy, r, start, end, colour, width)
    a = math.radians(end)
    x, y = cx + r * math.cos(a), cy + r * math.sin(a)
    tx, ty = -math.sin(a), math.cos(a)
    nx, ny = math.cos(a), math.sin(a)
    head = width * 2.1
    p.polygon([(x + tx * head, y + ty * head), (x + nx * head - tx * head * 0.3, y + ny * head - ty * head * 0.3),
               (x - nx * head - tx * head * 0.3, y - ny * head - ty * head * 0.3)], colour)


def glyph_folder(p, x0, y0, x1, y1, colour, fill=None, width=1.6):
    tab = (x1 - x0) * 0.4
    pts = [(x0, y0 + 2), (x0 + tab * 0.15, y0), (x0 + tab, y0), (x0 + tab + 2, y0 + 3), (x1, y0 + 3), (x1, y1),
           (x0, y1), (x0, y0 + 2)]
    if fill:
        p.polygon(pts, fill)
    p.line(pts, colour, width)


def glyph_pane(p, x0, y0, x1, y1, colour, fill=WHITE, width=1.6):
    p.rect(x0, y0, x1, y1, fill=fill, outline=colour, width=width, radius=2)
    p.line([(x0 + 1, y0 + 4.5), (x1 - 1, y0 + 4.5)], colour, 1.2, round_ends=False)
    for i, frac in enumerate((0.7, 0.5, 0.62)):
        y = y0 + 8.5 + i * 4.2
        if y < y1 - 2:
            p.line([(x0 + 3.5, y), (x0 + 3.5 + (x1 - x0 - 7) * frac, y)], colour, 1.3)


# --- the named buttons of the mask-line bars ---------------------------------------------

NAMED_ROWS = [
    # (names, sheet y, pressed y, labels)
    (["case", "noseq", "1click", "noops", "filter", "more"], 245, 263,
     ["Aa", "no seq", "1-click", "no ops", "filter", "more"]),
    (["shigh", "showtab", "showbm", "afilt", "reload", "areload"], 281, 299,
     ["hilite", "tabs", "marks", "autoflt", "reload", "auto-rl"]),
    (["local", "clear", "pathup", "setup", "reset", "word"], 318, 336,
     ["local", "clear", "path \u2191", "setup", "reset", "word"]),
    (["font", "ukeys", "rfocus", "assist", "help", "clip"], 354, 372,
     ["font", "keys", "focus", "assist", "help", "clip"]),
    (["search", "copy", "bookmark", "open", "breload", "lreload"], 390, 408,
     ["search", "copy", "mark", "open", "bm-rld", "ld-rld"]),
]


def named_button(text, pressed):
    if pressed:
        return label_piece(40, 15, text, 10, ACCENT_LIGHT, ACCENT_MID, ACCENT_DARK, bold=True)
    return label_piece(40, 15, text, 10, (249, 250, 251), (196, 201, 209), INK)


def toggle_button(text, on, width=34):
    img = Image.new("RGBA", (40, 15), (0, 0, 0, 0))
    if on:
        piece = label_piece(width, 15, text, 10, ACCENT_LIGHT, ACCENT_MID, ACCENT_DARK, bold=True)
    else:
        piece = label_piece(width, 15, text, 10, (249, 250, 251), (196, 201, 209), MUTED)
    img.alpha_composite(piece, ((40 - width) // 2, 0))
    return img


def net_button(state):
    colour = [FAINT, AMBER, GREEN][state]

    def draw(p, w, h):
        p.rect(0.5, 0.5, w - 0.5, h - 0.5, fill=(249, 250, 251), outline=(196, 201, 209), radius=3.5)
        p.circle(9, 7.5, 3, fill=colour)
    img = render(40, 15, draw)
    ImageDraw.Draw(img).text((25, 7.5), "net", font=font("DejaVuSansCondensed.ttf", 10), fill=rgba(INK),
                             anchor="mm")
    return img


# --- title buttons, log button, digits -----------------------------------------------------

def title_button(w, h, glyph):
    def draw(p, w, h):
        p.rect(0, 0, w, h, fill=(236, 239, 243), radius=3)
        glyph(p, w, h)
    return render(w, h, draw)


def g_close(p, w, h):
    p.line([(4.5, 3.5), (w - 4.5, h - 3.5)], INK2, 1.6)
    p.line([(w - 4.5, 3.5), (4.5, h - 3.5)], INK2, 1.6)


def g_minimize(p, w, h):
    p.line([(4, h - 4), (w - 4, h - 4)], INK2, 1.8)


def g_maximize(vertical):
    """Full size: a window with a heavy top edge, taller or wider by the tiling."""
    def g(p, w, h):
        x0, x1 = (4.5, w - 4.5) if vertical else (3, w - 3)
        y0, y1 = (2.5, h - 2.5) if vertical else (3.5, h - 3.5)
        p.rect(x0, y0, x1, y1, outline=INK2, width=1.2, radius=1)
        p.line([(x0 + 0.5, y0 + 1.2), (x1 - 0.5, y0 + 1.2)], INK2, 1.6, round_ends=False)
    return g


def g_tiling(side_by_side):
    def g(p, w, h):
        p.rect(3, 2.5, w - 3, h - 2.5, outline=INK2, width=1.3, radius=1)
        if side_by_side:
            p.line([(w / 2, 3), (w / 2, h - 3)], INK2, 1.3, round_ends=False)
        else:
            p.line([(3.5, h / 2), (w - 3.5, h / 2)], INK2, 1.3, round_ends=False)
    return g


def g_new_view(p, w, h):
    p.line([(w / 2, 3.5), (w / 2, h - 3.5)], INK2, 1.7)
    p.line([(4, h / 2), (w - 4, h / 2)], INK2, 1.7)


def g_fit(p, w, h):
    for sx, sy in ((0, 0), (1, 0), (0, 1), (1, 1)):
        x = 3.5 if sx == 0 else w - 3.5
        y = 3.5 if sy == 0 else h - 3.5
        dx = 3.2 if sx == 0 else -3.2
        dy = 3.2 if sy == 0 else -3.2
        p.line([(x + dx, y), (x, y), (x, y + dy)], INK2, 1.4)


def g_cycle(up):
    """Two views trading places: arrows up and down, or left and right."""
    def g(p, w, h):
        cx, cy = w / 2, h / 2
        if up:
            p.arrow(cx - 2.5, h - 3, cx - 2.5, 3, INK2, 1.3, 3)
            p.arrow(cx + 2.5, 3, cx + 2.5, h - 3, INK2, 1.3, 3)
        else:
            p.arrow(w - 3, cy - 2.3, 3, cy - 2.3, INK2, 1.3, 3)
            p.arrow(3, cy + 2.3, w - 3, cy + 2.3, INK2, 1.3, 3)
    return g


def log_button(state):
    fill, ink = [((236, 239, 243), INK2), (ACCENT, WHITE), ((236, 239, 243), INK2)][state]

    def draw(p, w, h):
        p.rect(0, 0, w, h, fill=fill, radius=4)
        for i, frac in enumerate((0.55, 0.4, 0.5)):
            y = 5 + i * 3.6
            p.line([(4.2, y), (4.2 + 8.6 * frac / 0.55, y)], ink, 1.5)
        if state == 2:
            p.circle(13.2, 4, 2.8, fill=ORANGE)
    return render(17, 17, draw)


def digit(ch):
    img = Image.new("RGBA", (8, 14), (0, 0, 0, 0))
    ImageDraw.Draw(img).text((4, 7), ch, font=font("DejaVuSansMono-Bold.ttf", 12), fill=rgba(INK), anchor="mm")
    return img


# --- frame edges, scroll bar ---------------------------------------------------------------

def frame_ring(size, colours):
    """A square ring of the given size: depth d (0 outermost) in colours[d], rounded corners."""
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    px = img.load()
    depth = len(colours)
    for y in range(size):
        for x in range(size):
            d = min(x, y, size - 1 - x, size - 1 - y)
            if d >= depth:
                continue
            if (x < depth or x >= size - depth) and (y < depth or y >= size - depth):
                cx = depth if x < depth else size - depth
                cy = depth if y < depth else size - depth
                dist = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if dist > depth:
                    continue
                d = min(depth - 1, int(depth - dist))
            px[x, y] = rgba(colours[d])
    return img


INACTIVE_EDGE = [(203, 208, 216), (232, 235, 239), (243, 245, 247), (249, 250, 251), (252, 252, 253),
                 (255, 255, 255)]
ACTIVE_EDGE = [(37, 99, 235), (96, 149, 242), (191, 214, 250), (226, 236, 253), (243, 247, 254),
               (255, 255, 255)]


def scroll_piece(h, top_cap, bottom_cap, colour=(148, 156, 168)):
    def draw(p, w, h_):
        x0, x1 = 9, 17
        y0 = 5 if top_cap else -6
        y1 = h - 5 if bottom_cap else h + 6
        p.rect(x0, y0, x1, y1, fill=colour, radius=4)
    return render(26, h, draw)


def scroll_thumb(colour):
    return render(26, 20, lambda p, w, h: p.rect(7.5, 1, 18.5, 19, fill=colour, radius=5.5))


# --- pop-up badges and toolbar icons ---------------------------------------------------------

def badge(w, h, colour, glyph):
    """A coloured rounded badge filling the piece, with a white glyph."""
    def draw(p, w, h):
        p.rect(0.5, 0.5, w - 0.5, h - 0.5, fill=colour, radius=min(w, h) / 2 - 0.5)
        glyph(p, w, h)
    return render(w, h, draw)


def g_search(p, w, h):
    glyph_magnifier(p, w / 2, h / 2, min(w, h) * 0.34, WHITE, 2.8)


def g_side_arrow(direction):
    def g(p, w, h):
        cy = h / 2
        if direction == "left":
            p.arrow(w - 10, cy, 9, cy, WHITE, 2.6, 6.5)
        else:
            p.arrow(10, cy, w - 9, cy, WHITE, 2.6, 6.5)
    return g


def g_vertical_arrow(direction):
    def g(p, w, h):
        cx = w / 2
        if direction == "up":
            p.arrow(cx, h - 9, cx, 8, WHITE, 2.6, 6.2)
        else:
            p.arrow(cx, 9, cx, h - 8, WHITE, 2.6, 6.2)
    return g


def g_copy(p, w, h):
    p.rect(w * 0.36, h * 0.34, w * 0.78, h * 0.76, outline=WHITE, width=2, radius=2)
    p.line([(w * 0.26, h * 0.62), (w * 0.22, h * 0.62), (w * 0.22, h * 0.22), (w * 0.6, h * 0.22),
            (w * 0.6, h * 0.27)], WHITE, 2)


def g_highlight(p, w, h):
    cx = w / 2
    p.polygon([(cx - 4.5, h * 0.5), (cx + 1.5, h * 0.2), (cx + 6, h * 0.3), (cx, h * 0.6)], WHITE)
    p.polygon([(cx - 4.5, h * 0.5), (cx, h * 0.6), (cx - 4.5, h * 0.67)], WHITE)
    p.line([(w * 0.2, h * 0.78), (w * 0.8, h * 0.78)], YELLOW, 3.2)


def g_bookmark(p, w, h):
    x0, x1, y0, y1 = w * 0.3, w * 0.7, h * 0.2, h * 0.8
    p.polygon([(x0, y0), (x1, y0), (x1, y1), ((x0 + x1) / 2, y1 - (x1 - x0) * 0.45), (x0, y1)], WHITE)


def g_filter(p, w, h):
    glyph_funnel(p, w / 2, h / 2, h * 0.62, h * 0.56, WHITE, True)


def g_narrow(p, w, h):
    glyph_document(p, w * 0.26, h * 0.2, w * 0.66, h * 0.76, WHITE, 2)
    p.circle(w * 0.66, h * 0.72, 5.2, fill=WHITE)
    p.circle(w * 0.66, h * 0.72, 2.3, fill=SKY)


def g_level_up(p, w, h):
    glyph_folder(p, w * 0.2, h * 0.3, w * 0.8, h * 0.78, WHITE, width=2)
    p.arrow(w / 2, h * 0.7, w / 2, h * 0.38, WHITE, 2.2, 5)


def g_global(p, w, h):
    cx, cy, r = w / 2, h / 2, min(w, h) * 0.3
    p.circle(cx, cy, r, outline=WHITE, width=2.2)
    p.d.ellipse([(cx - r * 0.45) * SCALE, (cy - r) * SCALE, (cx + r * 0.45) * SCALE, (cy + r) * SCALE],
                outline=rgba(WHITE), width=int(1.8 * SCALE))
    p.line([(cx - r, cy), (cx + r, cy)], WHITE, 1.8)


def g_eraser(p, w, h):
    cx, cy = w / 2, h * 0.48
    pts = [(cx - 9, cy + 3), (cx - 1, cy - 6), (cx + 8, cy + 1), (cx + 1, cy + 9)]
    p.polygon(pts, WHITE)
    p.polygon([(cx - 9, cy + 3), (cx - 5, cy - 1.5), (cx + 4, cy + 5.5), (cx + 1, cy + 9)], (254, 205, 211))
    p.line([(w * 0.2, h * 0.82), (w * 0.8, h * 0.82)], WHITE, 1.8)


def g_edge_arrow(direction, double):
    def g(p, w, h):
        cx = w / 2
        top, bottom = h * 0.24, h * 0.78
        if direction == "up":
            p.line([(cx - 7, top), (cx + 7, top)], WHITE, 2.4)
            p.arrow(cx, bottom, cx, top + 3.5, WHITE, 2.4, 5.5)
            if double:
                p.line([(cx - 6, top + 9.5), (cx, top + 4), (cx + 6, top + 9.5)], WHITE, 2.2)
        else:
            p.line([(cx - 7, bottom), (cx + 7, bottom)], WHITE, 2.4)
            p.arrow(cx, top, cx, bottom - 3.5, WHITE, 2.4, 5.5)
            if double:
                p.line([(cx - 6, bottom - 9.5), (cx, bottom - 4), (cx + 6, bottom - 9.5)], WHITE, 2.2)
    return g


def g_result(direction):
    def g(p, w, h):
        p.chevron(w / 2, h / 2, 5.2, direction, WHITE, 2.4)
    return g


def g_refresh(p, w, h):
    glyph_refresh(p, w / 2, h / 2, min(w, h) * 0.3, WHITE, 2.6)


def clone_views():
    """Sprites 19-22: one pane with an arrow on each side; each sprite cuts the pane and one arrow."""
    def draw(p, w, h):
        # piece origin (46, 91); pane at sheet (80..110, 121..149)
        ox, oy = 46, 91
        px0, py0, px1, py1 = 80 - ox, 121 - oy, 110 - ox, 149 - oy
        p.rect(px0 - 2, py0 - 2, px1 + 2, py1 + 2, fill=SLATE, radius=6)
        glyph_pane(p, px0 + 3, py0 + 3, px1 - 3, py1 - 3, SLATE, fill=WHITE, width=1.4)
        cy, cx = (py0 + py1) / 2, (px0 + px1) / 2
        p.arrow(115 - ox, cy, 138 - ox, cy, ACCENT, 3, 8)   # right: sheet x 114..139
        p.arrow(71 - ox, cy, 48 - ox, cy, ACCENT, 3, 8)     # left: sheet x 47..72
        p.arrow(cx, 154 - oy, cx, 175 - oy, ACCENT, 3, 8)   # bottom: sheet y 153..176
        p.arrow(cx, 116 - oy, cx, 92 - oy, ACCENT, 3, 8)    # top: sheet y 91..117
    return render(95, 86, draw)


def toolbar(colour):
    """Flat toolbar glyphs of the header band and the mask-line bar (no badge)."""
    def back(p, w, h):
        p.arrow(w - 3.5, h / 2, 3, h / 2, colour, 2.4, 6.5)

    def forward(p, w, h):
        p.arrow(3.5, h / 2, w - 3, h / 2, colour, 2.4, 6.5)

    def next_hit(p, w, h):
        p.arrow(w / 2, 4, w / 2, h - 6, colour, 2.4, 6.5)
        p.line([(w / 2 - 6, h - 3), (w / 2 + 6, h - 3)], colour, 2)

    def previous_hit(p, w, h):
        p.arrow(w / 2, h - 4, w / 2, 6, colour, 2.4, 6.5)
        p.line([(w / 2 - 6, 3), (w / 2 + 6, 3)], colour, 2)

    def filter_toggle(p, w, h):
        glyph_funnel(p, w / 2, h / 2, 17, 15, colour, False, 1.9)

    def page(direction):
        def g(p, w, h):
            p.chevron(w / 2, h / 2 - 3, 5, direction, colour, 2.1)
            p.chevron(w / 2, h / 2 + 3, 5, direction, colour, 2.1)
        return g

    def result(direction):
        def g(p, w, h):
            p.chevron(w / 2, h / 2 - 2, 6, direction, colour, 2.3)
            p.circle(w / 2, h / 2 + 6 if direction == "down" else h / 2 + 6, 1.8, fill=colour)
        return g
    return dict(back=back, forward=forward, next_hit=next_hit, previous_hit=previous_hit,
                filter_toggle=filter_toggle, page_up=page("up"), page_down=page("down"),
                result_down=result("down"), result_up=result("up"))


def filter_state(filtered, auto):
    def draw(p, w, h):
        colour = ACCENT if filtered else INK2
        glyph_funnel(p, 15, h / 2, 17, 16, colour, filtered, 1.9)
        if auto:
            p.circle(27.5, 7, 6, fill=GREEN)
            p.text(27.5, 7.3, "A", 7.5, WHITE)
    return render(37, 23, draw)


def file_list(shown):
    colour = ACCENT if shown else INK2

    def draw(p, w, h):
        for i in range(4):
            y = 6 + i * 4.6
            p.circle(5, y, 1.4, fill=colour)
            p.line([(8.5, y), (19, y)], colour, 1.8)
    return render(30, 25, draw)


def scrolled_hint():
    def draw(p, w, h):
        p.rect(1, 4, 43, 46, fill=ACCENT_LIGHT, outline=ACCENT_MID, width=1.2, radius=10)
        p.line([(10, 14), (10, 36)], ACCENT, 2.6)
        p.arrow(34, 25, 14, 25, ACCENT, 2.8, 7.5)
    return render(44, 50, draw)


def compact_button(text, pressed):
    if pressed:
        return label_piece(33, 15, text, 10, ACCENT_LIGHT, ACCENT_MID, ACCENT_DARK, bold=True)
    return label_piece(33, 15, text, 10, (249, 250, 251), (196, 201, 209), INK)


def segment(kind, filled):
    colour = ACCENT if filled else (226, 230, 235)

    def draw(p, w, h):
        x0 = 3 if kind == "first" else -8
        x1 = 22 if kind == "last" else 33
        p.rect(x0, 6, x1, 19, fill=colour, radius=6.5)
    return render(25, 25, draw)


def stop_button():
    def draw(p, w, h):
        p.rect(9, 1, w - 1, h - 1, fill=(254, 242, 242), outline=(248, 113, 113), width=1.2, radius=8)
        p.rect(w / 2 - 84, h / 2 - 5.5, w / 2 - 73, h / 2 + 5.5, fill=RED, radius=2)
    img = render(452, 35, draw)
    ImageDraw.Draw(img).text((452 / 2 - 64, 17.5), "Stop loading   (Esc)", font=font("DejaVuSans-Bold.ttf", 14),
                             fill=rgba((185, 28, 28)), anchor="lm")
    return img


def intro_card():
    def draw(p, w, h):
        p.rect(2, 2, w - 2, h - 2, fill=(247, 250, 255), outline=ACCENT_MID, width=1.5, radius=14)
        glyph_folder(p, w / 2 - 24, 22, w / 2 + 24, 60, ACCENT, fill=ACCENT_LIGHT, width=2.4)
        p.arrow(w / 2, 50, w / 2, 32, ACCENT, 2.6, 7)
    img = render(280, 150, draw)
    d = ImageDraw.Draw(img)
    d.text((140, 88), "Open a folder or files", font=font("DejaVuSans-Bold.ttf", 15), fill=rgba(INK),
           anchor="mm")
    d.text((140, 112), "or drop them here", font=font("DejaVuSans.ttf", 12), fill=rgba(MUTED), anchor="mm")
    d.text((140, 130), "Ctrl+O", font=font("DejaVuSans.ttf", 11), fill=rgba(ACCENT), anchor="mm")
    return img


def files_changed(p, w, h):
    glyph_document(p, 10, 4, w - 6, h - 10, INK2, 1.6, fill=WHITE)
    glyph_document(p, 5, 9, w - 11, h - 4, INK2, 1.6, fill=WHITE)
    p.circle(w - 7, h - 8, 5, fill=ORANGE)


def clock(p, w, h):
    cx, cy, r = w / 2, h / 2, min(w, h) * 0.36
    p.circle(cx, cy, r, fill=WHITE, outline=INK2, width=1.8)
    p.line([(cx, cy - r * 0.6), (cx, cy), (cx + r * 0.45, cy + r * 0.3)], INK2, 1.8)
    p.circle(cx + r * 0.8, cy - r * 0.8, 4, fill=ORANGE)


def file_changed(p, w, h):
    glyph_document(p, 5, 3, w - 6, h - 3, INK2, 1.6, fill=WHITE)
    p.circle(w - 6, h - 7, 4.5, fill=ORANGE)


def reload_icon(p, w, h):
    p.rect(1, 2, w - 1, h - 2, fill=ACCENT, radius=7)
    glyph_refresh(p, w / 2, h / 2, 7.5, WHITE, 2.4)


def editor_icon(p, w, h):
    p.rect(1, 2, w - 1, h - 2, fill=VIOLET, radius=7)
    cx, cy = w / 2, h / 2
    p.polygon([(cx - 7, cy + 7), (cx - 7, cy + 3), (cx + 4, cy - 8), (cx + 8, cy - 4), (cx - 3, cy + 7)], WHITE)


def auto_reload_icon(p, w, h):
    p.rect(1, 1, w - 1, h - 1, fill=GREEN, radius=8)
    glyph_refresh(p, w / 2 - 3, h / 2, 8.5, WHITE, 2.4)
    p.text(w - 8.5, h - 9, "A", 8, WHITE)


# --- the sheet ------------------------------------------------------------------------------

def sheet_pieces():
    """(x, y, picture) for every piece, in drawing order (later pieces lie on earlier ones)."""
    pieces = []

    def put(x, y, img):
        pieces.append((x, y, img))

    # Frame edges: inactive ring 200..600, active ring 221..579.
    put(200, 200, frame_ring(400, INACTIVE_EDGE))
    put(221, 221, frame_ring(358, ACTIVE_EDGE))

    # Intro card and hit-counter digits.
    put(280, 5, intro_card())
    for d, ch in enumerate("0123456789-"):
        put(219 + 12 * d, 172, digit(ch))

    # Named buttons (origin + 63 + 40 i); hid0/hid1 of row 6; net0..net2.
    for names, y, pressed_y, labels in NAMED_ROWS:
        for i, text in enumerate(labels):
            put(263 + 40 * i, y, named_button(text, False))
            put(263 + 40 * i, pressed_y, named_button(text, True))
    put(260, 427, toggle_button("hid", False))
    put(294, 427, toggle_button("hid", True))
    for state in range(3):
        put(507, 245 + 18 * state, net_button(state))

    # Title buttons.
    put(252, 509, title_button(15, 14, g_cycle(False)))
    put(278, 509, title_button(15, 14, g_cycle(True)))
    put(305, 509, title_button(16, 17, g_fit))
    put(332, 509, title_button(16, 14, g_new_view))
    put(355, 509, title_button(16, 14, g_maximize(True)))
    put(378, 509, title_button(16, 14, g_tiling(True)))
    put(404, 509, title_button(16, 14, g_tiling(False)))
    put(433, 509, title_button(16, 14, g_maximize(False)))
    put(459, 509, title_button(16, 14, g_minimize))
    put(486, 509, title_button(16, 14, g_close))
    for i in range(3):
        put(424 + 20 * i, 444, log_button(i))

    # Scroll bar.
    put(27, 266, scroll_piece(20, True, False))
    put(27, 286, scroll_piece(90, False, False))
    put(27, 513, scroll_piece(20, False, True))
    put(27, 390, scroll_thumb((107, 114, 128)))
    put(27, 420, scroll_thumb(ACCENT))

    # Filter icon states (sprites 50-53, filter switch), file list (55, 56), scrolled-out hint.
    for k in range(4):
        put(145, 428 + 32 * k, filter_state(k & 1, k & 2))
    put(146, 558, file_list(False))
    put(146, 590, file_list(True))
    put(22, 560, scrolled_hint())

    # Compact bar.
    for x, text in ((211, "1-cl"), (253, "Aa"), (379, "seq")):
        put(x, 612, compact_button(text, False))
        put(x, 636, compact_button(text, True))

    # Loaded-files bar segments.
    for y, filled in ((668, True), (700, False)):
        put(288, y, segment("first", filled))
        for x in range(313, 487, 25):
            put(x, y, segment("middle", filled))
        put(462, y, segment("middle", filled))
        put(487, y, segment("last", filled))

    # File-change panel.
    put(614, 119, render(34, 35, files_changed))
    put(718, 119, render(34, 35, clock))
    put(649, 105, render(28, 29, file_changed))
    put(683, 105, render(26, 29, clock))
    put(650, 152, render(28, 32, reload_icon))     # also sprite 29
    put(685, 152, render(33, 31, editor_icon))
    put(660, 205, render(39, 34, auto_reload_icon))

    # Sprite table pieces of the icon pop-up (0-18, 23-28).
    put(672, 529, badge(40, 38, ACCENT, g_search))                       # 0, 5
    put(626, 576, badge(48, 24, ACCENT, g_side_arrow("left")))           # 1, 6
    put(706, 575, badge(48, 27, ACCENT, g_side_arrow("right")))          # 2, 7
    put(556, 612, badge(24, 38, ACCENT, g_vertical_arrow("up")))         # 3
    put(585, 612, badge(20, 38, ACCENT, g_vertical_arrow("down")))       # 4
    put(629, 615, badge(30, 35, TEAL, g_copy))                           # 8
    put(679, 615, badge(25, 37, AMBER, g_highlight))                     # 9
    put(722, 615, badge(31, 35, VIOLET, g_bookmark))                     # 10
    put(622, 670, badge(58, 40, INDIGO, g_filter))                       # 11-14
    put(530, 663, badge(40, 40, SKY, g_narrow))                          # 15
    put(571, 663, badge(44, 40, SKY, g_level_up))                        # 16
    put(499, 610, badge(50, 51, SKY, g_global))                          # 17
    put(552, 708, badge(29, 36, ROSE, g_eraser))                         # 18
    put(46, 91, clone_views())                                           # 19-22
    put(63, 653, badge(33, 32, SLATE, g_edge_arrow("up", False)))        # 23
    put(103, 653, badge(32, 32, SLATE, g_edge_arrow("up", True)))        # 24
    put(63, 692, badge(33, 31, SLATE, g_edge_arrow("down", False)))      # 25
    put(103, 692, badge(32, 31, SLATE, g_edge_arrow("down", True)))      # 26
    put(22, 653, badge(27, 32, SLATE, g_edge_arrow("up", False)))        # 57
    put(22, 692, badge(27, 31, SLATE, g_edge_arrow("down", False)))      # 58
    put(147, 118, badge(25, 21, SLATE, g_result("up")))                  # 27
    put(147, 141, badge(25, 19, SLATE, g_result("down")))                # 28

    # Toolbar pieces, disabled (grey) above and enabled below: 30-37 (page and result steps),
    # 38-49 (back, forward, hits, filter); sprite 49 keeps clear of the stop button at 284.
    toolbar_rows = [((192, 224), [(30, 21, 24, "page_up"), (68, 20, 24, "page_down"), (107, 24, 24, "result_down"),
                                  (148, 24, 24, "result_up")]),
                    ((728, 760), [(23, 19, 25, "back"), (61, 20, 25, "forward"), (100, 24, 25, "next_hit"),
                                  (140, 25, 25, "previous_hit"), (174, 53, 25, "filter_toggle"),
                                  (238, 45, 25, "filter_toggle")])]
    for rows, glyphs in toolbar_rows:
        for y, colour in zip(rows, (FAINT, INK2)):
            t = toolbar(colour)
            for x, w, h, name in glyphs:
                put(x, y, render(w, h, t[name]))

    put(284, 754, stop_button())
    return pieces


def make_sheet():
    sheet = Image.new("RGBA", (800, 800), (0, 0, 0, 0))
    for x, y, img in sheet_pieces():
        sheet.alpha_composite(img, (x, y))
    return sheet


# --- the logo --------------------------------------------------------------------------------

def app_mark(size):
    """The program's mark: a blue rounded square with text lines and a magnifier."""
    def draw(p, w, h):
        p.rect(0, 0, w, h, fill=ACCENT, radius=w * 0.22)
        for i, frac in enumerate((0.62, 0.45, 0.55, 0.3)):
            y = h * (0.25 + i * 0.13)
            p.line([(w * 0.18, y), (w * (0.18 + frac * 0.7), y)], (191, 219, 254), w * 0.055)
        glyph_magnifier(p, w * 0.64, h * 0.64, w * 0.3, WHITE, w * 0.07)
    return render(size, size, draw)


def make_logo():
    logo = Image.new("RGBA", (1400, 400), (0, 0, 0, 0))
    logo.alpha_composite(app_mark(190), (30, 15))
    d = ImageDraw.Draw(logo)
    d.text((262, 100), "Tarnwell", font=font("DejaVuSans-Bold.ttf", 150), fill=rgba(INK), anchor="lm")
    d.text((1010, 100), "text\nbrowser", font=font("DejaVuSans.ttf", 58), fill=rgba(MUTED), anchor="lm",
           spacing=6)
    return logo


if __name__ == "__main__":
    import sys
    sys.dont_write_bytecode = True
    import pictures
    make_sheet().save(os.path.join(HERE, "sprite_sheet.png"), optimize=True)
    make_logo().save(os.path.join(HERE, "logo.png"), optimize=True)
    pictures.make_all(HERE)
