"""The three bitmap fonts: white glyphs with a dark edge, one per grid cell.

The text font is rasterised from DejaVu Sans Mono Bold (and DejaVu Sans Bold for
the narrow "i" and "l"), hinted at its final size and cut at half coverage, so
it stays crisp at 1x. The marquee and point-marker fonts are too small for an
outline font and are drawn here pixel by pixel.

Each glyph keeps within the advance the game gives its character, so the dark
edge of one glyph never falls on the white of the next.
"""

import numpy as np
from PIL import Image, ImageDraw, ImageFont

from .raster import dilate8
from .regions import MARQUEE_FONT, POINT_FONT, TEXT_FONT

WHITE = (255, 255, 255, 255)
EDGE = (0, 0, 0, 200)

FONT_DIR = "/usr/share/fonts/truetype/dejavu/"
MONO_BOLD = FONT_DIR + "DejaVuSansMono-Bold.ttf"
SANS_BOLD = FONT_DIR + "DejaVuSans-Bold.ttf"

# --- the text font (16 x 32 cells, advance 15; "i" and "l" advance 8) --------------

TEXT_SIZE = 24
TEXT_BASELINE = 24


def _ttf_glyph(path, size, ch):
    """The glyph's coverage, hinted, thresholded at half; baseline at row 2 * size."""
    font = ImageFont.truetype(path, size)
    im = Image.new("L", (size * 3, size * 3), 0)
    ImageDraw.Draw(im).text((size, 2 * size), ch, font=font, fill=255, anchor="ls")
    return np.asarray(im) >= 128


def _place(cell_w, cell_h, ink, baseline_src, baseline_dst, left, right):
    """Centres the ink between columns left..right (inclusive) of a cell, keeping the
    baseline; a glyph too wide for that room is squeezed to fit."""
    ys, xs = np.nonzero(ink)
    ink = ink[:, xs.min():xs.max() + 1]
    room = right - left + 1
    if ink.shape[1] > room:
        im = Image.fromarray(ink.astype(np.uint8) * 255).resize((room, ink.shape[0]),
                                                               Image.BOX)
        ink = np.asarray(im) >= 128
    out = np.zeros((cell_h, cell_w), dtype=bool)
    x0 = left + (room - ink.shape[1]) // 2
    dy = baseline_dst - baseline_src
    for y in range(ink.shape[0]):
        ty = y + dy
        if 0 <= ty < cell_h:
            out[ty, x0:x0 + ink.shape[1]] = ink[y]
    return out


def text_glyph(ch):
    if ch in "il":
        ink = _ttf_glyph(SANS_BOLD, TEXT_SIZE, ch)
        right = 6
    else:
        ink = _ttf_glyph(MONO_BOLD, TEXT_SIZE, ch)
        right = 13
    return _place(16, 32, ink, 2 * TEXT_SIZE, TEXT_BASELINE, 1, right)


def outlined(body):
    img = np.zeros(body.shape + (4,), dtype=np.uint8)
    img[dilate8(body) & ~body] = EDGE
    img[body] = WHITE
    return img


def shadowed(body, right=True):
    """White body with a dark shadow below it (and to its right, where room allows)."""
    img = np.zeros(body.shape + (4,), dtype=np.uint8)
    sh = np.zeros_like(body)
    sh[1:, :] = body[:-1, :]
    if right:
        sh[1:, 1:] |= body[:-1, :-1]
        sh[:, 1:] |= body[:, :-1]
    img[sh & ~body] = EDGE
    img[body] = WHITE
    return img


# --- the marquee font (8 x 32 cells; 17-pixel lines) --------------------------------
# Rows 0-7 reach from the top of the tall letters to the baseline, rows 3-7 hold
# the small letters, rows 8-9 the descenders. "#" is a white pixel.

MARQUEE = {
    "a": ["", "", "", ".###.", "....#", ".####", "#...#", ".####"],
    "b": ["#....", "#....", "#....", "####.", "#...#", "#...#", "#...#", "####."],
    "c": ["", "", "", ".###", "#...", "#...", "#...", ".###"],
    "d": ["....#", "....#", "....#", ".####", "#...#", "#...#", "#...#", ".####"],
    "e": ["", "", "", ".###.", "#...#", "#####", "#....", ".###."],
    "f": ["..##", ".#..", ".#..", "####", ".#..", ".#..", ".#..", ".#.."],
    "g": ["", "", "", ".####", "#...#", "#...#", "#...#", ".####", "....#", ".###."],
    "h": ["#....", "#....", "#....", "####.", "#...#", "#...#", "#...#", "#...#"],
    "i": ["", "#", "", "#", "#", "#", "#", "#"],
    "j": ["", "...#", "", "..##", "...#", "...#", "...#", "...#", "...#", "###."],
    "k": ["#...", "#...", "#...", "#..#", "#.#.", "##..", "#.#.", "#..#"],
    "l": ["#.", "#.", "#.", "#.", "#.", "#.", "#.", ".#"],
    "m": ["", "", "", "####.", "#.#.#", "#.#.#", "#.#.#", "#.#.#"],
    "n": ["", "", "", "####.", "#...#", "#...#", "#...#", "#...#"],
    "o": ["", "", "", ".###.", "#...#", "#...#", "#...#", ".###."],
    "p": ["", "", "", "####.", "#...#", "#...#", "#...#", "####.", "#....", "#...."],
    "q": ["", "", "", ".####", "#...#", "#...#", "#...#", ".####", "....#", "....#"],
    "r": ["", "", "", "#.##", "##..", "#...", "#...", "#..."],
    "s": ["", "", "", ".####", "#....", ".###.", "....#", "####."],
    "t": ["", ".#..", ".#..", "####", ".#..", ".#..", ".#..", "..##"],
    "u": ["", "", "", "#...#", "#...#", "#...#", "#...#", ".####"],
    "v": ["", "", "", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "w": ["", "", "", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."],
    "x": ["", "", "", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"],
    "y": ["", "", "", "#...#", "#...#", "#...#", "#...#", ".####", "....#", ".###."],
    "z": ["", "", "", "####", "...#", "..#.", ".#..", "####"],
    "0": [".###.", "#...#", "#..##", "#.#.#", "#.#.#", "##..#", "#...#", ".###."],
    "1": ["..#..", ".##..", "#.#..", "..#..", "..#..", "..#..", "..#..", "#####"],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    "3": [".###.", "#...#", "....#", "..##.", "....#", "....#", "#...#", ".###."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#..#.", "#####", "...#.", "...#."],
    "5": ["#####", "#....", "#....", "####.", "....#", "....#", "#...#", ".###."],
    "6": [".###.", "#....", "#....", "####.", "#...#", "#...#", "#...#", ".###."],
    "7": ["#####", "....#", "...#.", "...#.", "..#..", "..#..", ".#...", ".#..."],
    "8": [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", "#...#", ".###."],
    "9": [".###.", "#...#", "#...#", "#...#", ".####", "....#", "....#", ".###."],
    ".": ["", "", "", "", "", "", "", ".#"],
    ",": ["", "", "", "", "", "", "", ".#", "#."],
    "'": [".#", ".#", "#."],
    "!": ["..#", "..#", "..#", "..#", "..#", "..#", "", "..#"],
    "?": [".###.", "#...#", "....#", "...#.", "..#..", "..#..", "", "..#.."],
    ":": ["", "", "", ".#", "", "", "", ".#"],
    "-": ["", "", "", "", "", ".###."],
    "+": ["", "", "", "..#..", "..#..", "#####", "..#..", "..#.."],
    "/": ["....#", "....#", "...#.", "..#..", "..#..", ".#...", "#....", "#...."],
}
MARQUEE_TOP = 2

# --- the point-marker font (8 x 8 cells, advance 5) ---------------------------------

POINTS = {
    "a": [".##.", "#..#", "#..#", "####", "#..#", "#..#"],
    "b": ["###.", "#..#", "###.", "#..#", "#..#", "###."],
    "c": [".###", "#...", "#...", "#...", "#...", ".###"],
    "d": ["###.", "#..#", "#..#", "#..#", "#..#", "###."],
    "e": ["####", "#...", "###.", "#...", "#...", "####"],
    "f": ["####", "#...", "###.", "#...", "#...", "#..."],
    "g": [".###", "#...", "#.##", "#..#", "#..#", ".###"],
    "h": ["#..#", "#..#", "####", "#..#", "#..#", "#..#"],
    "i": ["###", ".#.", ".#.", ".#.", ".#.", "###"],
    "j": ["..##", "...#", "...#", "...#", "#..#", ".##."],
    "k": ["#..#", "#.#.", "##..", "#.#.", "#..#", "#..#"],
    "l": ["#...", "#...", "#...", "#...", "#...", "####"],
    "m": ["#..#", "####", "####", "#..#", "#..#", "#..#"],
    "n": ["#..#", "##.#", "#.##", "#..#", "#..#", "#..#"],
    "o": [".##.", "#..#", "#..#", "#..#", "#..#", ".##."],
    "p": ["###.", "#..#", "#..#", "###.", "#...", "#..."],
    "q": [".##.", "#..#", "#..#", "#..#", "#.#.", ".#.#"],
    "r": ["###.", "#..#", "#..#", "###.", "#.#.", "#..#"],
    "s": [".###", "#...", ".##.", "...#", "...#", "###."],
    "t": ["###", ".#.", ".#.", ".#.", ".#.", ".#."],
    "u": ["#..#", "#..#", "#..#", "#..#", "#..#", ".##."],
    "v": ["#..#", "#..#", "#..#", "#..#", ".##.", ".##."],
    "w": ["#..#", "#..#", "#..#", "####", "####", "#..#"],
    "x": ["#..#", "#..#", ".##.", ".##.", "#..#", "#..#"],
    "y": ["#..#", "#..#", "#..#", ".###", "...#", ".##."],
    "z": ["####", "...#", "..#.", ".#..", "#...", "####"],
    "0": [".##.", "#..#", "#..#", "#..#", "#..#", ".##."],
    "1": [".#.", "##.", ".#.", ".#.", ".#.", "###"],
    "2": [".##.", "#..#", "..#.", ".#..", "#...", "####"],
    "3": ["###.", "...#", ".##.", "...#", "...#", "###."],
    "4": ["#..#", "#..#", "#..#", "####", "...#", "...#"],
    "5": ["####", "#...", "###.", "...#", "...#", "###."],
    "6": [".##.", "#...", "###.", "#..#", "#..#", ".##."],
    "7": ["####", "...#", "..#.", ".#..", ".#..", ".#.."],
    "8": [".##.", "#..#", ".##.", "#..#", "#..#", ".##."],
    "9": [".##.", "#..#", "#..#", ".###", "...#", ".##."],
    "-": ["", "", "###", "", "", ""],
}
POINTS_TOP = 1


def _bitmap(rows, cell_w, cell_h, top, left=0):
    out = np.zeros((cell_h, cell_w), dtype=bool)
    for y, row in enumerate(rows):
        for x, c in enumerate(row):
            if c == "#":
                out[top + y, left + x] = True
    return out


def glyph_images(font):
    """The glyph pictures of a font, one cell-sized RGBA array per character."""
    if font is TEXT_FONT:
        return [outlined(text_glyph(ch)) for ch in font.chars]
    if font is MARQUEE_FONT:
        return [shadowed(_bitmap(MARQUEE[ch], font.cell_w, font.cell_h, MARQUEE_TOP))
                for ch in font.chars]
    if font is POINT_FONT:
        # Advance 5 leaves one clear column after a 4-wide glyph, so these shadows fall
        # straight down only; 3-wide glyphs sit in the middle of the 4 columns.
        out = []
        for ch in font.chars:
            rows = POINTS[ch]
            left = 1 if max(len(r) for r in rows) == 3 else 0
            out.append(shadowed(_bitmap(rows, font.cell_w, font.cell_h, POINTS_TOP, left),
                                right=False))
        return out
    raise ValueError(font.name)
