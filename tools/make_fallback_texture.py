#!/usr/bin/python3
"""Writes the renderer's built-in fallback image: a 128 x 128 palette PNG with a
2 x 2 checkerboard of 64 x 64 squares (pink and magenta top left and bottom
right, dark purple top right and bottom left), each square striped with
irregular stair-stepped diagonal bands of its shades running from lower left to
upper right. Every pixel is opaque. Deterministic: the same bytes every run.

Usage: /usr/bin/python3 tools/make_fallback_texture.py [out.png]
(default: orvane/assets/fallback.png)
"""
import os
import sys

from PIL import Image

SIZE = 128
SQUARE = 64
PINK = [(156, 0, 107), (222, 16, 123), (255, 66, 156), (255, 123, 164)]
PURPLE = [(33, 0, 41), (58, 0, 58), (99, 0, 82)]


def band_table(length, shades, seed):
    """Shade index per diagonal position: bands of 4 to 12 positions each,
    widths from a small fixed linear congruential sequence."""
    table = []
    state = seed
    shade = 0
    while len(table) < length:
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        width = 4 + (state >> 16) % 9
        table.extend([shade] * width)
        shade = (shade + 1 + (state >> 8) % (shades - 1)) % shades
    return table[:length]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "orvane", "assets", "fallback.png")
    palette = PINK + PURPLE
    pink_bands = band_table(2 * SIZE, len(PINK), 7)
    purple_bands = band_table(2 * SIZE, len(PURPLE), 11)

    image = Image.new("P", (SIZE, SIZE))
    flat = []
    for entry in palette:
        flat.extend(entry)
    image.putpalette(flat + [0] * (768 - len(flat)))
    pixels = image.load()
    for y in range(SIZE):
        for x in range(SIZE):
            pink = (x // SQUARE) == (y // SQUARE)
            # Positions along the diagonal: constant on lines x + y = c, which
            # run from lower left to upper right; snapping x to pairs makes
            # the band edges stair-stepped.
            diagonal = (x & ~1) + y
            if pink:
                pixels[x, y] = pink_bands[diagonal]
            else:
                pixels[x, y] = len(PINK) + purple_bands[diagonal]
    image.save(out, format="PNG", optimize=True)


if __name__ == "__main__":
    main()
