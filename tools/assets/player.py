"""The player: a mouse seen from above, running to the right, in four frames.

Each frame is 64 x 32 and the game anchors it at (0.75, 0.5), so the mouse's
middle sits at (48, 16) and its tail trails into the left part of the frame.
The picture is symmetric about its long axis, so the quarter turns for up and
down and the mirror image for left all look the same way round.
"""

import numpy as np

from .raster import (canvas, circle, darker, dilate4, dome_light_fn, ellipse, hexcol, part, paint,
                     shape_mask, sphere_light, stroke)
from .fruit import smooth_union_circles

W, H = 64, 32
CY = 16.0

FUR = [hexcol(c) for c in ("#4a2c1a", "#8a5a36", "#c08854", "#e4b47c", "#fadcae")]
PINK = [hexcol(c) for c in ("#7a3040", "#c8607a", "#f096a8", "#ffd0da")]
EAR_IN = hexcol("#e8788e")
EYE = hexcol("#140a0c")
GLINT = hexcol("#ffffff")
WHISKER = hexcol("#f4e6d4", 200)

CUTS5 = [0.16, 0.42, 0.74, 0.95]
CUTS4 = [0.25, 0.55, 0.85]

# Foot offsets along x per frame: (front near, front far, hind near, hind far), where
# "near" is the top side of the picture. Frames 0 and 2 pass the feet under the body,
# 1 and 3 stretch opposite pairs forward.
STRIDE = [(0.0, 0.0, 0.0, 0.0), (3.0, -2.5, -2.5, 3.0), (0.0, 0.0, 0.0, 0.0),
          (-2.5, 3.0, 3.0, -2.5)]
SWAY = [0.0, -0.5, 0.0, 0.5]


def outline_of(pal):
    return darker(pal[0], 0.5)


def frame(f):
    cv = canvas(W, H)
    fn_, ff, hn, hf = STRIDE[f]
    sway = SWAY[f]

    # Tail: a tapering wave whose phase runs on by a quarter turn per frame.
    phase = f * np.pi / 2
    xs = np.linspace(34.0, 3.0, 24)
    amp = np.linspace(0.0, 3.6, len(xs))
    ys = CY + sway + amp * np.sin(phase + (34.0 - xs) * 0.22)
    tail_fn = stroke(np.column_stack([xs, ys]), 1.7, 0.7)
    part(cv, shape_mask(W, H, tail_fn), PINK, dome_light_fn(W, H, tail_fn, flat=0.5),
         outline_of(PINK), CUTS4)

    # Feet, under the body.
    for fx, fy in [(55.0 + fn_, CY - 8.0), (55.0 + ff, CY + 8.0),
                   (36.0 + hn, CY - 8.4), (36.0 + hf, CY + 8.4)]:
        m = shape_mask(W, H, ellipse(fx, fy + sway * 0.5, 2.8, 2.0))
        part(cv, m, PINK, sphere_light(W, H, fx, fy, 2.6, 1.9), outline_of(PINK), CUTS4)

    # Body and head.
    body_fn = ellipse(42.5, CY + sway, 10.8, 8.4)
    part(cv, shape_mask(W, H, body_fn), FUR, sphere_light(W, H, 42.5, CY + sway, 10.8, 8.4),
         outline_of(FUR), CUTS5)
    body = shape_mask(W, H, body_fn)
    head_fn = smooth_union_circles([(52.5, CY, 6.6), (59.2, CY, 3.1)], 3.0)
    head = shape_mask(W, H, head_fn)
    neck = dilate4(head) & ~head & body
    part(cv, shape_mask(W, H, head_fn), FUR, sphere_light(W, H, 54.0, CY, 8.6, 6.8),
         outline_of(FUR), CUTS5)
    paint(cv, neck, FUR[1])

    # Ears: round, with pink insides.
    for ey in (CY - 6.6, CY + 6.6):
        m = shape_mask(W, H, circle(48.8, ey, 3.1))
        part(cv, m, FUR, sphere_light(W, H, 48.8, ey, 3.1), outline_of(FUR), CUTS5)
        paint(cv, shape_mask(W, H, circle(48.9, ey + (0.5 if ey < CY else -0.5), 1.5)), EAR_IN)

    # Eyes with a glint, nose, whiskers.
    for ey in (CY - 3.5, CY + 2.5):
        y = int(ey)
        paint(cv, np.s_[y:y + 2, 56:58], EYE)
        cv[y, 56] = GLINT
    paint(cv, np.s_[15:17, 62:64], PINK[1])
    cv[15, 62] = PINK[3]
    for y0, dy in ((14, -1), (17, 1)):
        for i in range(3):
            x, y = 59 + i, y0 + dy * (i + 1)
            if cv[y, x, 3] == 0 or i == 2:
                cv[y, x] = WHISKER
    return cv


def frames():
    return [frame(f) for f in range(4)]
