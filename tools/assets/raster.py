"""Small pixel-art painting helpers on numpy RGBA canvases.

Shapes are implicit functions of (x, y) in pixel units, sampled at SS x SS
points per pixel; a pixel belongs to a shape when at least half its samples do,
so edges stay hard (no partial alpha) while curves keep their form.
"""

import numpy as np

SS = 4

# Light comes from the upper left, towards the viewer.
LIGHT = np.array([-0.55, -0.7, 0.75])
LIGHT = LIGHT / np.linalg.norm(LIGHT)


def hexcol(s, a=255):
    s = s.lstrip("#")
    return (int(s[0:2], 16), int(s[2:4], 16), int(s[4:6], 16), a)


def canvas(w, h):
    return np.zeros((h, w, 4), dtype=np.uint8)


def samples(w, h, ss=SS):
    ys, xs = np.mgrid[0:h * ss, 0:w * ss].astype(np.float64)
    return (xs + 0.5) / ss, (ys + 0.5) / ss


def pool(a, ss=SS):
    h, w = a.shape[0] // ss, a.shape[1] // ss
    return a.reshape(h, ss, w, ss).mean(axis=(1, 3))


def shape_mask(w, h, fn, ss=SS):
    """Pixels of a w x h canvas covered at least half by the shape fn(x, y) -> bool."""
    x, y = samples(w, h, ss)
    return pool(fn(x, y).astype(np.float64), ss) >= 0.5


def centres(w, h):
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float64)
    return xs + 0.5, ys + 0.5


# --- implicit shapes -----------------------------------------------------------

def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry, angle=0.0):
    c, s = np.cos(angle), np.sin(angle)

    def f(x, y):
        u = (x - cx) * c + (y - cy) * s
        v = -(x - cx) * s + (y - cy) * c
        return (u / rx) ** 2 + (v / ry) ** 2 <= 1.0
    return f


def polygon(points):
    pts = np.asarray(points, dtype=np.float64)

    def f(x, y):
        inside = np.zeros(x.shape, dtype=bool)
        n = len(pts)
        for i in range(n):
            x0, y0 = pts[i]
            x1, y1 = pts[(i + 1) % n]
            cond = (y0 > y) != (y1 > y)
            with np.errstate(divide="ignore", invalid="ignore"):
                xc = (x1 - x0) * (y - y0) / (y1 - y0) + x0
            inside ^= cond & (x < xc)
        return inside
    return f


def seg_dist(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy
    t = np.clip(((x - ax) * dx + (y - ay) * dy) / ll if ll > 0 else 0 * x, 0.0, 1.0)
    return np.hypot(x - (ax + t * dx), y - (ay + t * dy))


def bezier(p0, p1, p2, n=24):
    t = np.linspace(0.0, 1.0, n)[:, None]
    p0, p1, p2 = (np.asarray(p, dtype=np.float64) for p in (p0, p1, p2))
    return (1 - t) ** 2 * p0 + 2 * (1 - t) * t * p1 + t * t * p2


def stroke(points, r0, r1=None):
    """A thick polyline whose radius runs from r0 at its start to r1 at its end."""
    pts = np.asarray(points, dtype=np.float64)
    r1 = r0 if r1 is None else r1
    n = len(pts) - 1

    def f(x, y):
        inside = np.zeros(x.shape, dtype=bool)
        for i in range(n):
            r = r0 + (r1 - r0) * (i + 0.5) / n
            inside |= seg_dist(x, y, *pts[i], *pts[i + 1]) <= r
        return inside
    return f


def union(*fs):
    return lambda x, y: np.logical_or.reduce([f(x, y) for f in fs])


def intersect(*fs):
    return lambda x, y: np.logical_and.reduce([f(x, y) for f in fs])


def minus(a, b):
    return lambda x, y: a(x, y) & ~b(x, y)


def translate(f, dx, dy):
    return lambda x, y: f(x - dx, y - dy)


# --- masks ---------------------------------------------------------------------

def dilate4(m):
    out = m.copy()
    out[1:, :] |= m[:-1, :]
    out[:-1, :] |= m[1:, :]
    out[:, 1:] |= m[:, :-1]
    out[:, :-1] |= m[:, 1:]
    return out


def dilate8(m):
    out = dilate4(m)
    out[1:, 1:] |= m[:-1, :-1]
    out[1:, :-1] |= m[:-1, 1:]
    out[:-1, 1:] |= m[1:, :-1]
    out[:-1, :-1] |= m[1:, 1:]
    return out


def erode4(m):
    return ~dilate4(~m)


def inside_distance(m):
    """Distance from every pixel centre of the mask to the nearest pixel outside it."""
    h, w = m.shape
    pad = np.zeros((h + 2, w + 2), dtype=bool)
    pad[1:-1, 1:-1] = m
    oy, ox = np.nonzero(~pad)
    iy, ix = np.nonzero(pad)
    d = np.zeros(pad.shape)
    if len(iy):
        best = np.full(len(iy), np.inf)
        for s in range(0, len(oy), 2048):
            dy = iy[:, None] - oy[None, s:s + 2048]
            dx = ix[:, None] - ox[None, s:s + 2048]
            best = np.minimum(best, np.sqrt(dx * dx + dy * dy).min(axis=1))
        d[iy, ix] = best
    return d[1:-1, 1:-1]


# --- shading -------------------------------------------------------------------

def dome_light(m, height=None, flat=1.0):
    """Lambert light of a mask seen as a rounded dome over its own outline."""
    d = inside_distance(m)
    if height is None:
        height = max(d.max(), 1.0)
    t = np.clip(d / height, 0.0, 1.0)
    z = np.sqrt(np.clip(1.0 - (1.0 - t) ** 2, 0.0, 1.0)) * height * flat
    gy, gx = np.gradient(z)
    n = np.dstack([-gx, -gy, np.ones_like(z)])
    n /= np.linalg.norm(n, axis=2, keepdims=True)
    return np.clip(n @ LIGHT, 0.0, 1.0)


def dome_light_fn(w, h, fn, height=None, flat=1.0, ss=SS):
    """dome_light computed on the shape itself at SS x SS samples per pixel, then averaged
    over each pixel's inside samples: smoother light than the pixel mask gives."""
    x, y = samples(w, h, ss)
    m = fn(x, y)
    light = dome_light(m, None if height is None else height * ss, flat)
    num = pool(light * m, ss)
    den = pool(m.astype(np.float64), ss)
    return np.where(den > 0, num / np.maximum(den, 1e-9), 0.0)


def sphere_light(w, h, cx, cy, rx, ry=None):
    ry = rx if ry is None else ry
    x, y = centres(w, h)
    u, v = (x - cx) / rx, (y - cy) / ry
    z = np.sqrt(np.clip(1.0 - u * u - v * v, 0.0, 1.0))
    n = np.dstack([u, v, z])
    return np.clip(n @ LIGHT, 0.0, 1.0)


def quantize(light, ramp, cuts=None):
    """Picks a ramp entry per pixel by the light value (ramp from dark to light)."""
    k = len(ramp)
    if cuts is None:
        cuts = np.linspace(0.0, 1.0, k + 1)[1:-1]
    idx = np.searchsorted(np.asarray(cuts), light)
    return np.asarray(ramp, dtype=np.uint8)[np.clip(idx, 0, k - 1)]


def paint(cv, mask, color):
    cv[mask] = color


def paint_img(cv, mask, img):
    cv[mask] = img[mask]


def darker(c, f=0.55):
    return (int(c[0] * f), int(c[1] * f), int(c[2] * f), c[3] if len(c) > 3 else 255)


def outline_ring(cv, mask, color, diag=False):
    ring = (dilate8(mask) if diag else dilate4(mask)) & ~mask
    cv[ring] = color
    return ring


def part(cv, mask, ramp, light, outline=None, cuts=None):
    """Paints one shaded part over what is there, with its own outline under it."""
    if outline is not None:
        outline_ring(cv, mask, outline)
    img = quantize(light, ramp, cuts)
    cv[mask] = img[mask]


def blit(sheet, img, x, y):
    h, w = img.shape[:2]
    sheet[y:y + h, x:x + w] = img
