"""The burst: a bright starburst shown when a layout is cleared (252 x 124)."""

import numpy as np

W, H = 252, 124
RAYS = 12


def burst():
    ys, xs = np.mgrid[0:H, 0:W].astype(np.float64)
    dx, dy = xs + 0.5 - W / 2, ys + 0.5 - H / 2
    r = np.hypot(dx / (W / 2), dy / (H / 2))
    th = np.arctan2(dy * (W / H), dx)
    ray = np.cos(RAYS * th)
    long_rays = np.clip(ray, 0, 1) ** 5 * np.clip(1.0 - r / 0.98, 0, 1) ** 0.6
    short_rays = np.clip(-ray, 0, 1) ** 5 * np.clip(1.0 - r / 0.66, 0, 1) ** 0.6
    core = np.clip(1.0 - r / 0.42, 0, 1) ** 0.5
    glow = 0.3 * np.clip(1.0 - r / 0.9, 0, 1) ** 1.5
    i = np.maximum.reduce([core, 0.95 * long_rays, 0.85 * short_rays]) + glow
    i = np.clip(i, 0, 1)
    # Hard steps of brightness and opacity, like a pixel-art flash.
    steps = 7
    q = np.floor(i * steps) / steps
    white = np.array([255, 255, 255])
    yellow = np.array([255, 246, 190])
    orange = np.array([255, 214, 110])
    t = q[..., None]
    col = np.where(t > 0.6, yellow + (white - yellow) * np.clip((t - 0.6) / 0.3, 0, 1),
                   orange + (yellow - orange) * np.clip(t / 0.6, 0, 1))
    img = np.zeros((H, W, 4), dtype=np.uint8)
    img[..., :3] = np.clip(col, 0, 255).astype(np.uint8)
    img[..., 3] = np.clip(np.where(q > 0, 0.4 + 0.6 * q, 0) * 255, 0, 255).astype(np.uint8)
    img[q <= 0] = 0
    return img
