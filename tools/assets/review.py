"""Review pictures of the sheet (written to tools/out, never shipped).

- contact.png: the sheet at 2x on a dark checkerboard with every region outlined;
- maze.png: the wall tiles put together into a field, tinted as the game tints them;
- game.png and title.png: mock-ups of a game frame and of the title screen at 2x,
  composed from the sheet the way the game's drawers compose them.
"""

import colorsys

import numpy as np
from PIL import Image, ImageDraw

from .regions import (BACKGROUND_RECT, MARQUEE_FONT, POINT_FONT, TEXT_FONT, corner_tile_rect,
                      fruit_rect, player_rect)

GROUP_COLOURS = {
    "corner": (255, 90, 90), "fruit": (90, 220, 90), "player": (90, 160, 255),
    "font:points": (255, 220, 60), "font:text": (255, 140, 40), "font:marquee": (220, 90, 255),
    "background": (60, 230, 230), "burst": (255, 255, 255),
}


def contact_sheet(sheet, regions, path):
    s = 2
    n = sheet.shape[0] * s
    ys, xs = np.mgrid[0:n, 0:n]
    checker = np.where(((xs // 16) + (ys // 16)) % 2 == 0, 28, 36).astype(np.uint8)
    base = Image.fromarray(np.dstack([checker, checker, checker + 6,
                                      np.full_like(checker, 255)]))
    big = Image.fromarray(sheet).resize((n, n), Image.NEAREST)
    base.alpha_composite(big)
    d = ImageDraw.Draw(base)
    for r in regions:
        col = GROUP_COLOURS[r.group]
        d.rectangle([r.x0 * s, r.y0 * s, r.x1 * s - 1, r.y1 * s - 1], outline=col + (150,))
    base.convert("RGB").save(path)


# --- a small compositor in the manner of the game's sprite drawer -----------------

class Frame:
    def __init__(self, w, h):
        self.rgb = np.zeros((h, w, 3))

    def quad(self, sheet, rect, x, y, w, h, color=(1, 1, 1), alpha=1.0, flip=False, rot=0):
        sx, sy, sw, sh = rect
        img = Image.fromarray(sheet[sy:sy + sh, sx:sx + sw])
        if flip:
            img = img.transpose(Image.FLIP_LEFT_RIGHT)
        if rot:
            img = img.rotate(rot, expand=True)
        img = np.asarray(img.resize((int(w), int(h)), Image.NEAREST)).astype(np.float64) / 255
        x, y = int(round(x)), int(round(y))
        H, W = self.rgb.shape[:2]
        x0, y0, x1, y1 = max(x, 0), max(y, 0), min(x + img.shape[1], W), min(y + img.shape[0], H)
        if x0 >= x1 or y0 >= y1:
            return
        src = img[y0 - y:y1 - y, x0 - x:x1 - x]
        a = src[..., 3:4] * alpha
        col = src[..., :3] * np.asarray(color)
        dst = self.rgb[y0:y1, x0:x1]
        self.rgb[y0:y1, x0:x1] = col * a + dst * (1 - a)

    def text(self, sheet, font, advance, text, x, y, color=(1, 1, 1), alpha=1.0, centred=False,
             line=None):
        line = font.cell_h if line is None else line
        for n, row in enumerate(text.split("\n")):
            w = sum(advance.get(c, advance[None]) for c in row)
            px = x - w / 2 if centred else x
            for c in row:
                if c in font.chars:
                    self.quad(sheet, font.cell_rect(font.chars.index(c)), px, y + n * line,
                              font.cell_w, font.cell_h, color, alpha)
                px += advance.get(c, advance[None])

    def save(self, path, scale=2):
        img = (np.clip(self.rgb, 0, 1) * 255).astype(np.uint8)
        h, w = img.shape[:2]
        Image.fromarray(img).resize((w * scale, h * scale), Image.NEAREST).save(path)


TEXT_ADV = {None: 15, "i": 8, "l": 8}
POINT_ADV = {None: 5}
MARQUEE_ADV = {None: 7, "c": 6, "f": 6, "r": 6, "z": 6, "i": 3, "l": 4}

FIELD = """
111111111111111111111
100000000010000000001
101110111010111011101
101000000000000000101
101011110111011110101
100000000000000000001
111011011101110110111
100010000000000100001
101111011000110111101
100000011111110000001
101101000000000101101
111111111111111111111"""


def field_grid():
    return np.array([[int(c) for c in row] for row in FIELD.strip().split()])


def corners_of(g):
    h, w = g.shape
    c = np.zeros_like(g)
    for y in range(h - 1):
        for x in range(w - 1):
            c[y, x] = ((g[y, x + 1] == 1) * 1 + (g[y + 1, x + 1] == 1) * 2 +
                       (g[y + 1, x] == 1) * 4 + (g[y, x] == 1) * 8)
    return c


def hue_turn(rgb, deg):
    lin = [c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4 for c in rgb]
    top = max(lin)
    h, s, v = colorsys.rgb_to_hsv(*[c / top for c in lin])
    r = colorsys.hsv_to_rgb((h + deg / 360.0) % 1.0, s, v)
    r = [c * top for c in r]
    return [c * 12.92 if c <= 0.0031308 else c ** (1 / 2.4) * 1.055 - 0.055 for c in r]


def draw_walls(fr, sheet, corners, ox, oy, colour, shadow):
    for y in range(corners.shape[0]):
        for x in range(corners.shape[1]):
            v = int(corners[y, x])
            rect = corner_tile_rect(v % 16)
            if shadow:
                fr.quad(sheet, rect, ox + 24 * x + 4, oy + 24 * y + 4, 24, 24, (0, 0, 0), 0.4)
            else:
                fr.quad(sheet, rect, ox + 24 * x, oy + 24 * y, 24, 24, colour)


def maze(sheet, path, hue=0.0):
    g = field_grid()
    fr = Frame(g.shape[1] * 24 + 24, g.shape[0] * 24 + 24)
    fr.rgb[:] = hue_turn((0.5, 0.1, 0.1), hue)
    c = corners_of(g)
    for shadow in (True, False):
        draw_walls(fr, sheet, c, 12, 12, hue_turn((1.2, 0.7, 0.7), hue), shadow)
    fr.save(path, 2)


def game_frame(sheet, path, hue=200.0):
    fr = Frame(480, 264)
    bx, by, bw, bh = BACKGROUND_RECT
    size = 2.05 * 512
    fr.quad(sheet, BACKGROUND_RECT, 240 - size / 2, 132 - size / 2, size, size,
            hue_turn((0.5, 0.1, 0.1), hue))
    g = field_grid()
    c = corners_of(g)
    fruit_at = [(2, 1, 0), (3, 1, 0), (4, 1, 6), (7, 3, 1), (8, 3, 1), (12, 5, 2), (13, 5, 3),
                (14, 5, 4), (15, 5, 5), (18, 7, 7), (17, 7, 7), (4, 9, 8), (5, 9, 9), (7, 10, 6)]
    for shadow in (True, False):
        draw_walls(fr, sheet, c, 0, 0, hue_turn((1.2, 0.7, 0.7), hue), shadow)
        for x, y, k in fruit_at:
            col, a = ((0, 0, 0), 0.4) if shadow else ((1, 1, 1), 1.0)
            d = 4 if shadow else 0
            fr.quad(sheet, fruit_rect(k), 24 * x - 16 + d, 24 * y - 16 + d, 32, 32, col, a)
        col, a = ((0, 0, 0), 0.4) if shadow else ((1, 1, 1), 1.0)
        d = 4 if shadow else 0
        fr.quad(sheet, player_rect(1), 24 * 10 - 48 + d, 24 * 8 - 16 + d, 64, 32, col, a)
        fr.quad(sheet, player_rect(2), 24 * 16 - 16 + d, 24 * 3 - 16 + d, 32, 64, col, a,
                rot=90)
    fr.text(sheet, POINT_FONT, POINT_ADV, "150", 24 * 6, 24 * 3 - 4, centred=True)
    fr.text(sheet, POINT_FONT, POINT_ADV, "-40", 24 * 11, 24 * 7 - 4, centred=True)
    fr.text(sheet, TEXT_FONT, TEXT_ADV, "27", 240, 12, alpha=0.75, centred=True)
    fr.text(sheet, TEXT_FONT, TEXT_ADV, "1250 pts", 240, 228, alpha=0.5, centred=True)
    fr.text(sheet, TEXT_FONT, TEXT_ADV, "time bonus 12.5s", 240, 100, centred=True)
    fr.text(sheet, TEXT_FONT, TEXT_ADV, "grape bonus", 240, 132, centred=True)
    fr.save(path, 2)


HINTS = ["raspberry\ngoes well with blueberries", "cherry\neat in pairs",
         "lemon\ndon't eat too many at once", "banana\neat when ripe, but be quick",
         "pear\neat exactly 3 for a bonus", "apple\nno special gimmick",
         "blueberry\nhigh scoring in groups", "grapes\neat combo last for a bonus"]


def title_frame(sheet, path, hue=-40.0, world_select=False):
    fr = Frame(480, 264)
    fr.quad(sheet, BACKGROUND_RECT, 240 - 384, 132 - 384, 768, 768,
            hue_turn((0.7, 0.3, 0.3), hue))
    fr.text(sheet, TEXT_FONT, TEXT_ADV, "zandrel", 240, 12, centred=True)
    fr.text(sheet, MARQUEE_FONT, MARQUEE_ADV,
            "zandrel for quellmarch --- a game by yelvin --- get as high a score as you can",
            12, 240)
    if world_select:
        fr.text(sheet, TEXT_FONT, TEXT_ADV, "world select ", 72, 96)
        for k, d in enumerate("00000042"):
            col = (1, 0, 0) if k == 7 else (1, 1, 1)
            fr.text(sheet, TEXT_FONT, TEXT_ADV, d, 280 + 16 * k, 96, col)
    else:
        for i, hint in enumerate(HINTS):
            X = 12 if i % 2 == 0 else 252
            Y = 64 + 40 * (i // 2)
            fr.quad(sheet, fruit_rect(i), X + 16 - 16, Y + 16 - 16, 32, 32, (0, 0, 0), 0.4)
            fr.quad(sheet, fruit_rect(i), X + 12 - 16, Y + 12 - 16, 32, 32)
            fr.text(sheet, MARQUEE_FONT, MARQUEE_ADV, hint, X + 32, Y, line=17)
    fr.save(path, 2)


def write_all(sheet, regions, out_dir):
    contact_sheet(sheet, regions, f"{out_dir}/contact.png")
    maze(sheet, f"{out_dir}/maze.png")
    game_frame(sheet, f"{out_dir}/game.png")
    title_frame(sheet, f"{out_dir}/title.png")
    title_frame(sheet, f"{out_dir}/title-world.png", hue=120.0, world_select=True)
