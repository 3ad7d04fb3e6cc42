"""Puts every picture in its place on the 512 x 512 sheet."""

import numpy as np

from . import background, burst, fonts, fruit, player, walls
from .raster import blit
from .regions import (BACKGROUND_RECT, BURST_RECT, FONTS, FRUIT_COLUMNS, SHEET_SIZE,
                      all_regions, check_layout, corner_tile_rect, fruit_rect, player_rect)


def build_sheet():
    regions = all_regions()
    check_layout(regions)
    sheet = np.zeros((SHEET_SIZE, SHEET_SIZE, 4), dtype=np.uint8)

    for c, tile in enumerate(walls.all_tiles()):
        x, y, w, h = corner_tile_rect(c)
        blit(sheet, tile, x, y)
    for col, name in enumerate(FRUIT_COLUMNS):
        x, y, _, _ = fruit_rect(col)
        blit(sheet, fruit.PAINTERS[name](), x, y)
    for f, img in enumerate(player.frames()):
        x, y, _, _ = player_rect(f)
        blit(sheet, img, x, y)
    for font in FONTS:
        for k, img in enumerate(fonts.glyph_images(font)):
            x, y, _, _ = font.cell_rect(k)
            blit(sheet, img, x, y)
    x, y, _, _ = BACKGROUND_RECT
    blit(sheet, background.background(), x, y)
    x, y, _, _ = BURST_RECT
    blit(sheet, burst.burst(), x, y)

    # Every painter keeps to its own rectangle; make sure of it.
    inside = np.zeros((SHEET_SIZE, SHEET_SIZE), dtype=bool)
    for r in regions:
        inside[r.y0:r.y1, r.x0:r.x1] = True
    if (sheet[..., 3][~inside] != 0).any():
        raise RuntimeError("paint outside the named regions")
    # Fully transparent pixels carry no colour, so the file stays small and clean.
    sheet[sheet[..., 3] == 0] = 0
    return sheet, regions
