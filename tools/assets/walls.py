"""The 16 wall corner tiles.

A tile spans from the centre of one wall cell to the centre of its lower-right
diagonal neighbour, so each of its four 12 x 12 quadrants is one quarter of a
grid cell: bit 1 the top-right, 2 the bottom-right, 4 the bottom-left and 8 the
top-left quadrant is wall. The wall shape is the union of the wall cells with
every outer corner rounded and every inner corner filled by a fillet; both
happen at the tile centre, where the four cells meet, so a tile depends on its
own four bits only and neighbouring tiles meet seamlessly. Shading depends only
on the distance to the nearest edge (less than half a cell), which keeps it
seamless too. The tiles are grey: the game tints them.
"""

import numpy as np

TILE = 24
HALF = TILE // 2
ROUND = 10.0         # radius of rounded outer and filled inner corners
BEVEL = 3.0          # width of the bevel inside the outline

TR, BR, BL, TL = 1, 2, 4, 8

OUTLINE = 52
LIT = 250
TOP = 204
SIDE = 172
SHADE = 118
RIM = 232
GROOVE = 6.0
GROOVE_DARK = 174


def _quadrant_bits(u, v):
    """Bit of the quadrant each point lies in, and of its horizontal, vertical and
    diagonal neighbours inside the 2 x 2 block."""
    right = u >= 0
    down = v >= 0
    q = np.where(right, np.where(down, BR, TR), np.where(down, BL, TL))
    h = np.where(right, np.where(down, BL, TL), np.where(down, BR, TR))
    vv = np.where(right, np.where(down, TR, BR), np.where(down, TL, BL))
    d = np.where(right, np.where(down, TL, BL), np.where(down, TR, BR))
    return q, h, vv, d


def is_wall(bits, u, v):
    """Wall test for points (u, v) relative to the tile centre, in pixels."""
    q, h, vv, _ = _quadrant_bits(u, v)
    has = lambda b: (bits & b) != 0
    wq, wh, wv = has(q), has(h), has(vv)
    a, b = np.abs(u), np.abs(v)
    near = (a < ROUND) & (b < ROUND)
    out_circle = (ROUND - a) ** 2 + (ROUND - b) ** 2 > ROUND * ROUND
    wall = wq.copy()
    # Outer corner: a wall quarter with open cells beside it on both sides.
    wall &= ~(wq & ~wh & ~wv & near & out_circle)
    # Inner corner: an open quarter with walls on both sides gets a fillet.
    wall |= ~wq & wh & wv & near & out_circle
    return wall


def _field(bits, ss=3, margin=HALF):
    """Inside mask and distance to the outside at every pixel centre of the tile."""
    lo, hi = -HALF - margin, HALF + margin
    n = (hi - lo) * ss
    g = lo + (np.arange(n) + 0.5) / ss
    fu, fv = np.meshgrid(g, g)
    outside = ~is_wall(bits, fu, fv)
    ou, ov = fu[outside], fv[outside]

    def dist(pu, pv):
        pu, pv = pu.ravel(), pv.ravel()
        best = np.full(pu.shape, np.inf)
        if len(ou) == 0:
            return best
        for s in range(0, len(ou), 4096):
            du = pu[:, None] - ou[None, s:s + 4096]
            dv = pv[:, None] - ov[None, s:s + 4096]
            best = np.minimum(best, np.sqrt(du * du + dv * dv).min(axis=1))
        return best

    c = np.arange(TILE) + 0.5 - HALF
    pu, pv = np.meshgrid(c, c)
    inside = is_wall(bits, pu, pv)
    e = 0.5
    d = dist(pu, pv).reshape(TILE, TILE)
    with np.errstate(invalid="ignore"):   # a tile without open points has no edge
        gx = (dist(pu + e, pv) - dist(pu - e, pv)).reshape(TILE, TILE) / (2 * e)
        gy = (dist(pu, pv + e) - dist(pu, pv - e)).reshape(TILE, TILE) / (2 * e)
    return inside, d, gx, gy, pu, pv


def corner_tile(bits):
    """The 24 x 24 RGBA picture of one corner pattern."""
    img = np.zeros((TILE, TILE, 4), dtype=np.uint8)
    if bits == 0:
        return img
    inside, d, gx, gy, pu, pv = _field(bits)
    d = np.where(np.isfinite(d), d, 99.0)
    gx = np.nan_to_num(gx)
    gy = np.nan_to_num(gy)
    # Outward normal is against the distance gradient; light from the upper left.
    nx, ny = -gx, -gy
    nl = np.hypot(nx, ny)
    nl[nl == 0] = 1.0
    facing = (-(nx / nl) - (ny / nl)) / np.sqrt(2.0)     # 1 faces the light, -1 away
    v = np.full((TILE, TILE), float(TOP))
    lit, shade = facing > 0.3, facing < -0.3
    outer = d < 2.0
    inner = (d >= 2.0) & (d < 1.0 + BEVEL)
    v = np.where(outer & lit, LIT, v)
    v = np.where(outer & shade, SHADE, v)
    v = np.where(outer & ~lit & ~shade, SIDE, v)
    v = np.where(inner & lit, RIM, v)
    v = np.where(inner & shade, SIDE, v)
    # An engraved line a little further in: dark where it faces the light.
    groove = (d >= GROOVE) & (d < GROOVE + 1.0)
    v = np.where(groove & lit, GROOVE_DARK, v)
    v = np.where(groove & shade, RIM, v)
    groove2 = (d >= GROOVE + 1.0) & (d < GROOVE + 2.0)
    v = np.where(groove2 & lit, RIM, v)
    v = np.where(groove2 & shade, GROOVE_DARK, v)
    v = np.where(d < 1.0, OUTLINE, v)
    img[..., 0] = img[..., 1] = img[..., 2] = v.astype(np.uint8)
    img[..., 3] = np.where(inside, 255, 0)
    img[~inside] = 0
    return img


def all_tiles():
    return [corner_tile(b) for b in range(16)]
