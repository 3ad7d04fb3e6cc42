"""The ten fruit pictures, 32 x 32 each: shaded pixel art with dark outlines."""

import numpy as np

from .raster import (bezier, canvas, circle, darker, dome_light_fn, seg_dist, ellipse, hexcol, part,
                     polygon, shape_mask, sphere_light, stroke, paint)

N = 32


def ramp(*cols):
    return [hexcol(c) for c in cols]


RASPBERRY = ramp("#4e0826", "#8c1444", "#c8245a", "#ec5686", "#ffb4cc")
CHERRY = ramp("#48061a", "#8a0c26", "#cc1c34", "#f05a5a", "#ffc4b4")
LEMON = ramp("#6a4806", "#b48a10", "#eec424", "#fff06a", "#fffcd4")
BANANA = ramp("#6a4c08", "#b89014", "#f0cc2a", "#fff27a", "#fffcd8")
UNRIPE = ramp("#23420c", "#437416", "#74ac28", "#aedc58", "#e4ffb0")
OVERRIPE = ramp("#3a220a", "#6c4614", "#a07028", "#cca04e", "#ecd4a2")
PEAR = ramp("#3c560e", "#6c901e", "#a4c436", "#d8ea6c", "#f6ffc0")
APPLE = ramp("#500a0e", "#981818", "#d63022", "#f2704c", "#ffd2aa")
BLUEBERRY = ramp("#121a44", "#233282", "#3a56c0", "#6c8ee4", "#c4d6ff")
GRAPES = ramp("#220e38", "#44206a", "#6e36a2", "#9e66d0", "#dcbaf4")
LEAF = ramp("#1a4418", "#2c7428", "#4aa83a", "#8cd65c")
STEM = ramp("#3a2410", "#6a4420", "#9a6c3a")
SPOT = hexcol("#2a1606")

CUTS5 = [0.16, 0.42, 0.74, 0.95]
CUTS4 = [0.25, 0.55, 0.85]
CUTS3 = [0.3, 0.7]


def outline_of(r):
    return darker(r[0], 0.5)


def sphere_part(cv, cx, cy, r, pal, ry=None):
    m = shape_mask(N, N, ellipse(cx, cy, r, ry if ry is not None else r))
    part(cv, m, pal, sphere_light(N, N, cx, cy, r, ry), outline_of(pal), CUTS5)
    return m


def dome_part(cv, fn, pal, cuts=None, height=None, flat=1.0):
    m = shape_mask(N, N, fn)
    part(cv, m, pal, dome_light_fn(N, N, fn, height, flat), outline_of(pal),
         cuts if cuts is not None else (CUTS5 if len(pal) == 5 else CUTS4))
    return m


def leaf(cv, cx, cy, rx, ry, angle):
    m = dome_part(cv, ellipse(cx, cy, rx, ry, angle), LEAF, CUTS4, flat=0.7)
    # The midrib: a darker line along the long axis.
    c, s = np.cos(angle), np.sin(angle)
    for t in np.linspace(-rx * 0.7, rx * 0.7, 9):
        x, y = int(cx + t * c), int(cy + t * s)
        if m[y, x]:
            cv[y, x] = LEAF[1]
    return m


def stem(cv, points, r=0.9):
    dome_part(cv, stroke(points, r), STEM, CUTS3, flat=0.6)


def smooth_union_circles(circles, k):
    """Implicit shape: the smooth union of circles (cx, cy, r) with blend radius k."""
    def f(x, y):
        d = None
        for cx, cy, r in circles:
            di = np.hypot(x - cx, y - cy) - r
            if d is None:
                d = di
            else:
                h = np.clip(0.5 + 0.5 * (di - d) / k, 0.0, 1.0)
                d = di * (1 - h) + d * h - k * h * (1 - h)
        return d <= 0
    return f


def raspberry():
    cv = canvas(N, N)
    body_fn = smooth_union_circles([(16, 17, 10.2), (16, 22.5, 7.5)], 4.0)
    body = shape_mask(N, N, body_fn)
    part(cv, body, RASPBERRY, np.full((N, N), 0.1), outline_of(RASPBERRY), CUTS5)
    whole = sphere_light(N, N, 14.5, 16.5, 12.5, 13.5)
    # Drupelets on a hexagonal grid, each a small shaded bead.
    for row in range(-1, 7):
        cy = 8.8 + row * 3.9
        off = 0.0 if row % 2 == 0 else 2.25
        for col in range(-2, 8):
            cx = 3.2 + off + col * 4.5
            if not body_fn(np.array(cx), np.array(cy)):
                continue
            m = shape_mask(N, N, circle(cx, cy, 2.5)) & body
            light = 0.55 * whole + 0.45 * sphere_light(N, N, cx, cy, 2.6)
            part(cv, m, RASPBERRY, light, None, [0.2, 0.45, 0.72, 0.9])
    # Green calyx on top with a short stem.
    star = []
    for i in range(10):
        a = -np.pi / 2 + i * np.pi / 5
        rr = 6.5 if i % 2 == 0 else 2.2
        star.append((16 + rr * np.cos(a) * 1.15, 7.6 + rr * np.sin(a) * 0.55))
    dome_part(cv, polygon(star), LEAF, CUTS4, flat=0.5)
    stem(cv, [(16, 7), (16.5, 4.5), (18, 2.5)], 0.9)
    return cv


def cherry():
    cv = canvas(N, N)
    stem(cv, bezier((10.5, 17), (11, 8), (18, 3.5)), 0.75)
    stem(cv, bezier((21.5, 15), (21, 8), (18, 3.5)), 0.75)
    leaf(cv, 22.5, 5.0, 5.2, 2.3, -0.35)
    sphere_part(cv, 21.5, 20.5, 6.6, CHERRY)
    sphere_part(cv, 10.5, 23.0, 6.6, CHERRY)
    return cv


def lemon():
    cv = canvas(N, N)
    a = -0.42
    c, s = np.cos(a), np.sin(a)
    cx, cy = 15.5, 17.5
    ends = [(cx + 11.6 * c, cy + 11.6 * s), (cx - 11.6 * c, cy - 11.6 * s)]
    fn = lambda x, y: (ellipse(cx, cy, 11.2, 8.6, a)(x, y) |
                       circle(*ends[0], 2.0)(x, y) | circle(*ends[1], 2.0)(x, y))
    m = dome_part(cv, fn, LEMON, CUTS5, height=7.0)
    # Pores: a sparse stipple of a darker tone on the lit body.
    for px, py in [(10, 14), (13, 12), (17, 13), (12, 19), (20, 17), (16, 21), (22, 21), (9, 20)]:
        if m[py, px] and tuple(cv[py, px]) in (LEMON[3], LEMON[2]):
            cv[py, px] = LEMON[2] if tuple(cv[py, px]) == LEMON[3] else LEMON[1]
    leaf(cv, ends[0][0] - 1.0, ends[0][1] - 3.5, 4.0, 1.9, -1.1)
    return cv


def banana_shape(pal, spots=False, tips=True):
    cv = canvas(N, N)
    pts = bezier((4.5, 9.0), (12.0, 32.5), (27.5, 12.5), 40)
    t = np.linspace(0.0, 1.0, len(pts))
    radii = 1.2 + 4.4 * np.sin(np.pi * np.clip(t * 1.05 - 0.02, 0, 1)) ** 0.65

    def fn(x, y):
        inside = np.zeros(x.shape, dtype=bool)
        for i in range(len(pts) - 1):
            r = 0.5 * (radii[i] + radii[i + 1])
            inside |= seg_dist(x, y, *pts[i], *pts[i + 1]) <= r
        return inside
    m = dome_part(cv, fn, pal, CUTS5, flat=0.8)
    if spots:
        for tt, off, r in [(0.22, -1.0, 1.2), (0.36, 1.2, 1.0), (0.5, -0.6, 1.4),
                           (0.62, 1.4, 0.9), (0.74, -0.8, 1.1), (0.44, -2.2, 0.7),
                           (0.84, 0.6, 0.8)]:
            i = int(tt * (len(pts) - 1))
            px, py = pts[i]
            sm = shape_mask(N, N, circle(px, py + off, r)) & m
            paint(cv, sm, SPOT)
    if tips:
        tip = shape_mask(N, N, circle(4.6, 9.0, 1.6)) & m
        paint(cv, tip, STEM[0])
    stem(cv, [(27.0, 13.0), (28.5, 9.5), (29.0, 7.5)], 1.25)
    return cv


def banana():
    return banana_shape(BANANA)


def unripe_banana():
    return banana_shape(UNRIPE)


def overripe_banana():
    return banana_shape(OVERRIPE, spots=True)


def pear():
    cv = canvas(N, N)
    stem(cv, [(16, 8), (16.5, 4.5), (18.5, 1.8)], 0.9)
    dome_part(cv, smooth_union_circles([(16, 11.0, 5.4), (16, 21.2, 8.8)], 5.0), PEAR, CUTS5,
              height=7.5)
    leaf(cv, 21.8, 4.2, 4.2, 1.9, -0.5)
    return cv


def apple():
    cv = canvas(N, N)
    dome_part(cv, smooth_union_circles([(11.6, 17.5, 8.6), (20.4, 17.5, 8.6), (16, 21.0, 9.0)],
                                       2.5), APPLE, CUTS5, height=8.0)
    stem(cv, [(16, 11), (16.4, 7), (17.8, 3.8)], 1.0)
    leaf(cv, 22.0, 6.0, 4.6, 2.1, -0.45)
    return cv


def blueberry():
    cv = canvas(N, N)
    for cx, cy in [(16.0, 11.5), (10.2, 21.0), (21.8, 21.0)]:
        sphere_part(cv, cx, cy, 6.6, BLUEBERRY)
        # The crown: a small dark star with a lighter rim.
        x, y = int(cx), int(cy - 1.5)
        for dx, dy in [(0, 0), (-1, 0), (1, 0), (0, -1), (0, 1)]:
            cv[y + dy, x + dx] = BLUEBERRY[0]
        for dx, dy in [(-1, -1), (1, -1), (-1, 1), (1, 1)]:
            cv[y + dy, x + dx] = BLUEBERRY[1]
        cv[y - 2, x] = BLUEBERRY[3]
    return cv


def grapes():
    cv = canvas(N, N)
    stem(cv, [(16, 8), (15.5, 4.5), (14.5, 1.8)], 0.9)
    rows = [(9.6, [7, 13, 19, 25]), (15.2, [10, 16, 22]), (20.8, [13, 19]), (26.2, [16])]
    for y, xs in rows:
        for x in xs:
            sphere_part(cv, x, y, 3.7, GRAPES)
    leaf(cv, 21.0, 4.2, 5.0, 2.2, -0.25)
    return cv


PAINTERS = {
    "raspberry": raspberry,
    "cherry": cherry,
    "lemon": lemon,
    "banana": banana,
    "pear": pear,
    "apple": apple,
    "blueberry": blueberry,
    "grapes": grapes,
    "unripe": unripe_banana,
    "overripe": overripe_banana,
}
