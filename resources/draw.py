"""A very small drawing kit for the built-in skin: anti-aliased shapes from signed distance
functions, gradients, a 5 x 7 pixel font, and a PNG writer (standard library and zlib only).

Pictures are drawn with real alpha and flattened at the end: `save_keyed` blends the soft
edges over the colour the picture will sit on and turns what lies outside the shape into the
key colour, so shaping and button masks stay exact while edges look smooth.
"""
import math
import struct
import zlib

KEY = (0, 255, 0)


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    # -- compositing -------------------------------------------------------------------
    def blend(self, x, y, color, cover):
        if cover <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        p = self.px[y * self.w + x]
        a = clamp(cover) * (color[3] / 255 if len(color) > 3 else 1.0)
        out_a = a + p[3] * (1 - a)
        if out_a <= 0:
            return
        for i in range(3):
            p[i] = (color[i] * a + p[i] * p[3] * (1 - a)) / out_a
        p[3] = out_a

    def shade(self, box, sdf, paint):
        """Fills where sdf(x, y) < 0 with paint(x, y), anti-aliased over one pixel."""
        x0, y0, x1, y1 = (max(0, int(math.floor(box[0])) - 1), max(0, int(math.floor(box[1])) - 1),
                          min(self.w, int(math.ceil(box[2])) + 1), min(self.h, int(math.ceil(box[3])) + 1))
        for y in range(y0, y1):
            for x in range(x0, x1):
                d = sdf(x + 0.5, y + 0.5)
                if d < 0.5:
                    self.blend(x, y, paint(x, y), 0.5 - d)

    # -- shapes --------------------------------------------------------------------------
    def round_rect(self, x0, y0, x1, y1, r, fill, border=None, width=1.0):
        sdf = rrect_sdf(x0, y0, x1, y1, r)
        if border:
            self.shade((x0, y0, x1, y1), sdf, painter(border))
            inner = rrect_sdf(x0 + width, y0 + width, x1 - width, y1 - width, max(0, r - width))
            self.shade((x0, y0, x1, y1), inner, painter(fill))
        else:
            self.shade((x0, y0, x1, y1), sdf, painter(fill))

    def circle(self, cx, cy, r, fill, border=None, width=1.0):
        if border:
            self.shade((cx - r, cy - r, cx + r, cy + r), lambda x, y: math.hypot(x - cx, y - cy) - r, painter(border))
            r -= width
        self.shade((cx - r, cy - r, cx + r, cy + r), lambda x, y: math.hypot(x - cx, y - cy) - r, painter(fill))

    def ring(self, cx, cy, r, width, color):
        self.shade((cx - r, cy - r, cx + r, cy + r),
                   lambda x, y: abs(math.hypot(x - cx, y - cy) - r + width / 2) - width / 2, painter(color))

    def polygon(self, points, color):
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        self.shade((min(xs), min(ys), max(xs), max(ys)), lambda x, y: polygon_sdf(points, x, y), painter(color))

    def line(self, x0, y0, x1, y1, width, color):
        def sdf(x, y):
            dx, dy = x1 - x0, y1 - y0
            t = clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy or 1))
            return math.hypot(x - x0 - t * dx, y - y0 - t * dy) - width / 2
        self.shade((min(x0, x1) - width, min(y0, y1) - width, max(x0, x1) + width, max(y0, y1) + width), sdf, painter(color))

    def text(self, x, y, s, color, scale=1, spacing=1):
        for ch in s.upper():
            glyph = FONT.get(ch, FONT["?"])
            for gy, row in enumerate(glyph):
                for gx, bit in enumerate(row):
                    if bit == "#":
                        for sy in range(scale):
                            for sx in range(scale):
                                self.blend(x + gx * scale + sx, y + gy * scale + sy, color, 1)
            x += (len(glyph[0]) + spacing) * scale

    def text_centered(self, box, s, color, scale=1, dy=0):
        w = text_width(s, scale)
        x = box[0] + (box[2] - box[0] - w) // 2
        y = box[1] + (box[3] - box[1] - 7 * scale) // 2 + dy
        self.text(x, y, s, color, scale)

    def paste(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                p = other.px[y * other.w + x]
                if p[3] > 0:
                    self.blend(ox + x, oy + y, (p[0], p[1], p[2], p[3] * 255), 1)

    # -- output --------------------------------------------------------------------------
    def rgba_rows(self):
        for y in range(self.h):
            row = bytearray()
            for x in range(self.w):
                p = self.px[y * self.w + x]
                row += bytes((round(p[0]), round(p[1]), round(p[2]), round(p[3] * 255)))
            yield bytes(row)

    def save_alpha(self, path):
        write_png(path, self.w, self.h, list(self.rgba_rows()), alpha=True)

    def flattened(self, base, key=KEY, hard=0.5):
        """RGB rows: soft edges over `base`, pixels below `hard` coverage in the key colour."""
        rows = []
        for y in range(self.h):
            row = bytearray()
            for x in range(self.w):
                p = self.px[y * self.w + x]
                if p[3] < hard:
                    c = key
                else:
                    c = mix(base, p, p[3])
                    if c == key:  # never let a drawn pixel be read as transparent
                        c = (c[0], 254, c[2])
                row += bytes(c)
            rows.append(bytes(row))
        return rows

    def save_keyed(self, path, base, key=KEY):
        write_png(path, self.w, self.h, self.flattened(base, key), alpha=False)


def painter(c):
    return c if callable(c) else (lambda x, y: c)


def vgrad(y0, y1, top, bottom):
    return lambda x, y: mix(top, bottom, clamp((y - y0) / max(1, y1 - y0)))


def rrect_sdf(x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def sdf(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return sdf


def polygon_sdf(pts, x, y):
    d = min((x - pts[0][0]) ** 2 + (y - pts[0][1]) ** 2, 1e18)
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        (xi, yi), (xj, yj) = pts[i], pts[j]
        ex, ey = xj - xi, yj - yi
        t = clamp(((x - xi) * ex + (y - yi) * ey) / (ex * ex + ey * ey or 1))
        d = min(d, (x - xi - ex * t) ** 2 + (y - yi - ey * t) ** 2)
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return -math.sqrt(d) if inside else math.sqrt(d)


def write_png(path, w, h, rows, alpha):
    raw = b"".join(b"\0" + r for r in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    head = struct.pack(">IIBBBBB", w, h, 8, 6 if alpha else 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def text_width(s, scale=1):
    return sum((len(FONT.get(c, FONT["?"])[0]) + 1) * scale for c in s.upper()) - scale


# A 5 x 7 font (narrower for a few glyphs), capitals, digits and a little punctuation.
_GLYPHS = """
A .###. #...# #...# ##### #...# #...# #...#
B ####. #...# #...# ####. #...# #...# ####.
C .###. #...# #.... #.... #.... #...# .###.
D ####. #...# #...# #...# #...# #...# ####.
E ##### #.... #.... ####. #.... #.... #####
F ##### #.... #.... ####. #.... #.... #....
G .###. #...# #.... #.### #...# #...# .####
H #...# #...# #...# ##### #...# #...# #...#
I ### .#. .#. .#. .#. .#. ###
J ..### ...#. ...#. ...#. #..#. #..#. .##..
K #...# #..#. #.#.. ##... #.#.. #..#. #...#
L #.... #.... #.... #.... #.... #.... #####
M #...# ##.## #.#.# #.#.# #...# #...# #...#
N #...# ##..# #.#.# #..## #...# #...# #...#
O .###. #...# #...# #...# #...# #...# .###.
P ####. #...# #...# ####. #.... #.... #....
Q .###. #...# #...# #...# #.#.# #..#. .##.#
R ####. #...# #...# ####. #.#.. #..#. #...#
S .#### #.... #.... .###. ....# ....# ####.
T ##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#..
U #...# #...# #...# #...# #...# #...# .###.
V #...# #...# #...# #...# #...# .#.#. ..#..
W #...# #...# #...# #.#.# #.#.# #.#.# .#.#.
X #...# #...# .#.#. ..#.. .#.#. #...# #...#
Y #...# #...# .#.#. ..#.. ..#.. ..#.. ..#..
Z ##### ....# ...#. ..#.. .#... #.... #####
0 .###. #...# #..## #.#.# ##..# #...# .###.
1 .#. ##. .#. .#. .#. .#. ###
2 .###. #...# ....# ...#. ..#.. .#... #####
3 ####. ....# ....# .###. ....# ....# ####.
4 ...#. ..##. .#.#. #..#. ##### ...#. ...#.
5 ##### #.... ####. ....# ....# #...# .###.
6 .###. #.... #.... ####. #...# #...# .###.
7 ##### ....# ...#. ..#.. .#... .#... .#...
8 .###. #...# #...# .###. #...# #...# .###.
9 .###. #...# #...# .####. ....# ....# .###.
? .###. #...# ...#. ..#.. ..#.. ..... ..#..
! # # # # # . #
. . . . . . . #
- ..... ..... ..... .###. ..... ..... .....
: . # . . . # .
/ ....# ...#. ...#. ..#.. .#... .#... #....
"""
FONT = {" ": ["...", "...", "...", "...", "...", "...", "..."]}
for _line in _GLYPHS.strip().splitlines():
    _ch, *_rows = _line.split()
    FONT[_ch] = [r[:len(_rows[0])] for r in _rows]
