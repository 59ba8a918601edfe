"""The studio's animations for the player's animation pop-up ("1001" commands and "SWF:" log-on
items), made here from code so every run serves the same bytes:

    /player/swf/star.gif       a turning orange star on a transparent ground, 8 frames of
                               700 ms, 160 x 160
    /player/swf/slowstar.gif   the same star at 3 s a frame, long enough to be dragged about
    /player/swf/dot.gif        one frame: a blue dot, 64 x 64
    /player/swf/star.webp      the star as an animated WebP (ImageMagick's `convert` from the GIF)
    /player/swf/star.swf       the star GIF under a Flash name (the content decides how it plays)

and files no player can play, for the failure cases:

    /player/swf/cut.gif        the star GIF cut after its first half
    /player/swf/huge.gif       a GIF header announcing 16384 x 16384 pixels and one tiny frame
    /player/swf/notes.gif      plain text under a GIF name

Any other name under /player/swf/ answers 404.
"""

import math
import subprocess
import tempfile
import threading
import pathlib

from webtypes import Reply

PREFIX = "/player/swf/"
STAR_FRAMES = 8
STAR_DELAY_CS = 70
SLOW_STAR_DELAY_CS = 300
STAR_SIZE = 160

# Palette index 0 is the transparent ground.
PALETTE = [(0, 0, 0), (255, 140, 0), (120, 50, 0), (40, 110, 230), (255, 230, 80)]


def _lzw_uncompressed(indices):
    """GIF image data with minimum code size 8 that never grows past 9-bit codes: a clear code
    every 254 literals keeps the table small, so no real compression is needed."""
    clear, end = 256, 257
    codes = []
    for start in range(0, len(indices), 254):
        codes.append(clear)
        codes.extend(indices[start:start + 254])
    codes.append(end)
    out = bytearray()
    bits = 0
    nbits = 0
    for code in codes:
        bits |= code << nbits
        nbits += 9
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        out.append(bits & 0xFF)
    blocks = bytearray([8])
    for start in range(0, len(out), 255):
        piece = out[start:start + 255]
        blocks.append(len(piece))
        blocks.extend(piece)
    blocks.append(0)
    return bytes(blocks)


def gif(frames, width, height, delay_cs, screen=None):
    """An animated GIF89a of `frames` (lists of palette indices, row by row), looping forever;
    `screen` overrides the logical screen size written in the header."""
    sw, sh = screen or (width, height)
    out = bytearray(b"GIF89a")
    out += sw.to_bytes(2, "little") + sh.to_bytes(2, "little")
    out += bytes([0xF7, 0, 0])  # global table of 256 colours
    for i in range(256):
        out += bytes(PALETTE[i] if i < len(PALETTE) else (0, 0, 0))
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for frame in frames:
        # Disposal 2 (back to the ground), transparent index 0.
        out += b"\x21\xF9\x04\x09" + delay_cs.to_bytes(2, "little") + b"\x00\x00"
        out += b"\x2C\x00\x00\x00\x00" + width.to_bytes(2, "little") + height.to_bytes(2, "little")
        out += b"\x00"
        out += _lzw_uncompressed(frame)
    out += b"\x3B"
    return bytes(out)


def _star_frame(turn):
    size = STAR_SIZE
    centre = size / 2
    points = []
    for k in range(10):
        radius = 72 if k % 2 == 0 else 30
        angle = turn * 2 * math.pi / (STAR_FRAMES * 5) + k * math.pi / 5 - math.pi / 2
        points.append((centre + radius * math.cos(angle), centre + radius * math.sin(angle)))

    def inside(x, y):
        hit = False
        for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
            if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                hit = not hit
        return hit

    pixels = []
    for y in range(size):
        for x in range(size):
            px, py = x + 0.5, y + 0.5
            if math.hypot(px - centre, py - centre) < 12:
                pixels.append(4)
            elif inside(px, py):
                near_edge = not all(inside(px + dx, py + dy)
                                    for dx, dy in ((2, 0), (-2, 0), (0, 2), (0, -2)))
                pixels.append(2 if near_edge else 1)
            else:
                pixels.append(0)
    return pixels


def _dot_frame():
    size = 64
    return [3 if math.hypot(x + 0.5 - 32, y + 0.5 - 32) < 26 else 0
            for y in range(size) for x in range(size)]


_cache = {}
_lock = threading.Lock()


def _star(name, delay_cs):
    with _lock:
        if name not in _cache:
            frames = [_star_frame(turn) for turn in range(STAR_FRAMES)]
            _cache[name] = gif(frames, STAR_SIZE, STAR_SIZE, delay_cs)
        return _cache[name]


def star_gif():
    return _star("star.gif", STAR_DELAY_CS)


def slow_star_gif():
    return _star("slowstar.gif", SLOW_STAR_DELAY_CS)


def dot_gif():
    return gif([_dot_frame()], 64, 64, 100)


def huge_gif():
    return gif([[1]], 1, 1, 10, screen=(16384, 16384))


def star_webp():
    source = star_gif()
    with _lock:
        if "star.webp" not in _cache:
            with tempfile.TemporaryDirectory() as folder:
                gif_path = pathlib.Path(folder) / "star.gif"
                webp_path = pathlib.Path(folder) / "star.webp"
                gif_path.write_bytes(source)
                subprocess.run(["convert", str(gif_path), "-define", "webp:lossless=true",
                                str(webp_path)], check=True, timeout=60,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                _cache["star.webp"] = webp_path.read_bytes()
        return _cache["star.webp"]


MOVIES = {
    "star.gif": (star_gif, "image/gif"),
    "star.swf": (star_gif, "application/x-shockwave-flash"),
    "slowstar.gif": (slow_star_gif, "image/gif"),
    "dot.gif": (dot_gif, "image/gif"),
    "star.webp": (star_webp, "image/webp"),
    "cut.gif": (lambda: star_gif()[: len(star_gif()) // 2], "image/gif"),
    "huge.gif": (huge_gif, "image/gif"),
    "notes.gif": (lambda: b"These are notes, not a picture.\n" * 8, "image/gif"),
}


def movie(studio, request):
    name = request["path"][len(PREFIX):].lower()
    entry = MOVIES.get(name)
    if entry is None:
        return Reply("not found", status=404)
    make, content_type = entry
    try:
        return Reply(make(), content_type)
    except (OSError, subprocess.SubprocessError):
        return Reply("cannot make " + name, status=500)


ROUTES = {PREFIX + name: movie for name in MOVIES}


def main(argv):
    """python3 animations.py FOLDER: writes every movie into FOLDER (to look at them)."""
    folder = pathlib.Path(argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    for name, (make, _) in MOVIES.items():
        (folder / name).write_bytes(make())
    return 0


if __name__ == "__main__":
    import sys
    sys.exit(main(sys.argv))
