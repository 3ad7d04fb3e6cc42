"""Where every picture lies on the sprite sheet "objects.png".

The game addresses the sheet by texture rectangles given as fractions of its
512-pixel size; this table turns them into whole-pixel rectangles so that the
painter and the checker agree on one layout.
"""

SHEET_SIZE = 512


def frac_rect(x, y, w, h):
    """A texture rectangle in sheet fractions as a whole-pixel (x, y, w, h)."""
    px = [v * SHEET_SIZE for v in (x, y, w, h)]
    for v in px:
        if abs(v - round(v)) > 1e-9:
            raise ValueError(f"rectangle {x, y, w, h} does not fall on whole pixels")
    return tuple(int(round(v)) for v in px)


class Region:
    def __init__(self, name, rect, group, index=None, char=None):
        self.name = name
        self.rect = rect  # x, y, w, h in pixels
        self.group = group
        self.index = index
        self.char = char

    @property
    def x0(self):
        return self.rect[0]

    @property
    def y0(self):
        return self.rect[1]

    @property
    def x1(self):
        return self.rect[0] + self.rect[2]

    @property
    def y1(self):
        return self.rect[1] + self.rect[3]

    def overlaps(self, other):
        return (self.x0 < other.x1 and other.x0 < self.x1 and
                self.y0 < other.y1 and other.y0 < self.y1)


# Wall corner tiles: cell c of row 0 of a 16 x 16 grid, drawn from its inset.
def corner_tile_rect(c):
    return frac_rect(c * 0.0625 + 0.0078125, 0.0078125, 0.046875, 0.046875)


# The fruit row; the column of each picture as the fruit animations use it.
FRUIT_COLUMNS = [
    "raspberry", "cherry", "lemon", "banana", "pear",
    "apple", "blueberry", "grapes", "unripe", "overripe",
]


def fruit_rect(col):
    return frac_rect(col * 0.0625, 0.0625, 0.0625, 0.0625)


def player_rect(frame):
    return frac_rect(frame * 0.125, 0.125, 0.125, 0.0625)


class FontGrid:
    def __init__(self, name, chars, columns, rows, first):
        self.name = name
        self.chars = chars
        self.columns = columns
        self.rows = rows
        self.first = first

    @property
    def cell_w(self):
        return SHEET_SIZE // self.columns

    @property
    def cell_h(self):
        return SHEET_SIZE // self.rows

    def cell_rect(self, k):
        g = self.first + k
        return ((g % self.columns) * self.cell_w, (g // self.columns) * self.cell_h,
                self.cell_w, self.cell_h)


POINT_FONT = FontGrid("points", "abcdefghijklmnopqrstuvwxyz0123456789-", 64, 64, 768)
TEXT_FONT = FontGrid("text", "abcdefghijklmnopqrstuvwxyz0123456789-.", 32, 16, 160)
MARQUEE_FONT = FontGrid("marquee", "abcdefghijklmnopqrstuvwxyz0123456789.,'!?:-+/", 64, 16, 256)
FONTS = [POINT_FONT, TEXT_FONT, MARQUEE_FONT]

BACKGROUND_RECT = frac_rect(0.0, 0.5, 0.5, 0.5)
BURST_RECT = frac_rect(0.50390625, 0.50390625, 0.4921875, 0.2421875)


def all_regions():
    regions = []
    for c in range(16):
        regions.append(Region(f"corner {c:2d}", corner_tile_rect(c), "corner", index=c))
    for col, name in enumerate(FRUIT_COLUMNS):
        regions.append(Region(f"fruit {name}", fruit_rect(col), "fruit", index=col))
    for f in range(4):
        regions.append(Region(f"player frame {f}", player_rect(f), "player", index=f))
    for font in FONTS:
        for k, ch in enumerate(font.chars):
            regions.append(Region(f"{font.name} '{ch}'", font.cell_rect(k), "font:" + font.name,
                                  index=k, char=ch))
    regions.append(Region("background", BACKGROUND_RECT, "background"))
    regions.append(Region("burst", BURST_RECT, "burst"))
    return regions


def check_layout(regions):
    """Raises when a region leaves the sheet or two regions share a pixel."""
    for r in regions:
        if r.x0 < 0 or r.y0 < 0 or r.x1 > SHEET_SIZE or r.y1 > SHEET_SIZE:
            raise ValueError(f"{r.name} {r.rect} leaves the sheet")
    for i, a in enumerate(regions):
        for b in regions[i + 1:]:
            if a.overlaps(b):
                raise ValueError(f"{a.name} {a.rect} overlaps {b.name} {b.rect}")
