"""The play-field background: a gingham picnic cloth.

The game draws it about four times enlarged behind the walls, tinted dark by
the world's colour, and the title screen shears it; so it is kept soft, with
little contrast, and only its middle part is ever seen.
"""

import numpy as np

SIZE = 256
PERIOD = 32     # one light and one dark band
BAND = 16


def background():
    ys, xs = np.mgrid[0:SIZE, 0:SIZE]
    vband = (xs % PERIOD) < BAND
    hband = (ys % PERIOD) < BAND
    v = np.full((SIZE, SIZE), 0.95)
    v = np.where(vband ^ hband, 0.78, v)
    v = np.where(vband & hband, 0.60, v)
    # Twill: the threads of a band show as a fine diagonal grain.
    grain = ((xs + ys) % 4 == 0) & (vband | hband)
    v = np.where(grain, v - 0.04, v)
    # Plain cloth gets a sparser grain the other way.
    grain2 = ((xs - ys) % 6 == 0) & ~(vband | hband)
    v = np.where(grain2, v - 0.03, v)
    # A gentle fall-off towards the edges keeps the middle brightest.
    r = np.hypot(xs + 0.5 - SIZE / 2, ys + 0.5 - SIZE / 2) / (SIZE / 2)
    v = v * (1.0 - 0.18 * np.clip(r, 0.0, 1.2) ** 2)
    # Quantise to a few steps, as a pixel painter would.
    v = np.round(v * 40) / 40
    img = np.zeros((SIZE, SIZE, 4), dtype=np.uint8)
    g = np.clip(v * 255, 0, 255).astype(np.uint8)
    img[..., 0] = img[..., 1] = img[..., 2] = g
    img[..., 3] = 255
    return img
