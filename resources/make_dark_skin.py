#!/usr/bin/env python3
"""Draws the shipped skin "Midnight" into skins/Midnight/: a dark player with a round
badge on its shoulder, teal accents, its own tips and a few controls moved. Its pictures
use every format the skin loader reads (PNG, JPEG, GIF, BMP, TIFF and ICO), so the loader
meets each of them in a real skin. Needs ImageMagick's `convert` for the conversions.

    python3 resources/make_dark_skin.py
"""
import math
import subprocess
import tempfile
from pathlib import Path

from draw import KEY, Canvas, mix, vgrad
import make_builtin_skin as white

OUT = Path(__file__).resolve().parent / "skins" / "Midnight"

NIGHT = (24, 21, 34)
BODY_TOP, BODY_BOTTOM = (46, 40, 64), (28, 24, 40)
SURFACE = (54, 47, 76)
EDGE = (92, 80, 124)
TEAL = (58, 208, 196)
TEAL_DEEP = (26, 140, 140)
INK = (226, 222, 240)
DIM = (140, 132, 168)


def export(canvas, name, base, key=KEY, alpha=False):
    """Writes the picture as `name`; the extension chooses the format."""
    with tempfile.TemporaryDirectory() as tmp:
        png = Path(tmp) / "p.png"
        if alpha:
            canvas.save_alpha(png)
        else:
            canvas.save_keyed(png, base, key)
        target = OUT / name
        suffix = target.suffix.lower()
        if suffix == ".png":
            target.write_bytes(png.read_bytes())
            return
        options = {
            ".jpg": ["-quality", "92"],
            ".jpeg": ["-quality", "92"],
            ".gif": ["+dither", "-colors", "255"],
            ".bmp": ["-type", "TrueColor"],
            ".tif": ["-compress", "lzw"],
            ".ico": [],
        }[suffix]
        prefix = "BMP3:" if suffix == ".bmp" else ""
        subprocess.run(["convert", str(png), *options, prefix + str(target)], check=True)


def round_button(normal, hover, size, glyph, base):
    w, h = size
    r = min(w, h) / 2 - 0.5
    for name, lit in ((normal, False), (hover, True)):
        c = Canvas(w, h)
        if lit:
            c.circle(w / 2, h / 2, r, vgrad(0, h, TEAL, TEAL_DEEP), (170, 250, 240), 1.0)
        else:
            c.circle(w / 2, h / 2, r, vgrad(0, h, (70, 62, 98), SURFACE), EDGE, 1.0)
        glyph(c, w / 2, h / 2, r * 0.62, NIGHT if lit else TEAL)
        export(c, name, base)


def pill(normal, hover, size, label, base):
    w, h = size
    for name, lit in ((normal, False), (hover, True)):
        c = Canvas(w, h)
        if lit:
            c.round_rect(0, 0, w, h, h / 2, vgrad(0, h, TEAL, TEAL_DEEP), (170, 250, 240))
        else:
            c.round_rect(0, 0, w, h, h / 2, vgrad(0, h, (70, 62, 98), SURFACE), EDGE)
        c.text_centered((0, 0, w, h), label, NIGHT if lit else INK)
        export(c, name, base)


def background():
    w, h = 238, 334
    c = Canvas(w, h)
    body = vgrad(0, h, BODY_TOP, BODY_BOTTOM)
    # The body starts below a round badge that stands out of its top-left shoulder.
    c.round_rect(0, 10, w, h, 26, body, EDGE, 1.2)
    c.circle(30, 30, 30, vgrad(0, 60, (70, 62, 98), BODY_TOP), EDGE, 1.2)
    c.circle(30, 30, 22, vgrad(8, 52, TEAL, TEAL_DEEP))
    white.g_note(c, 29, 30, 12, NIGHT)
    c.text(70, 16, "MIDNIGHT", TEAL)
    c.round_rect(66, 26, 230, 42, 8, SURFACE, EDGE)
    c.round_rect(10, 62, 158, 118, 10, NIGHT, EDGE)
    c.round_rect(22, 67, 150, 101, 6, (40, 34, 56), EDGE)
    c.round_rect(162, 46, 232, 148, 10, NIGHT, EDGE)
    c.round_rect(8, 122, 156, 147, 10, SURFACE, EDGE)
    c.round_rect(12, 149, 226, 152, 1.5, TEAL_DEEP)
    c.round_rect(10, 157, 228, 324, 14, NIGHT, EDGE)
    c.round_rect(22, 186, 216, 302, 8, (34, 30, 48), EDGE)
    export(c, "player.png", NIGHT)
    return c


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    player = background()
    strip = Canvas(238, 6)
    strip.round_rect(0, -8, 238, 6, 6, vgrad(0, 6, TEAL_DEEP, (16, 80, 84)))
    export(strip, "strip.jpg", TEAL_DEEP)
    compact = Canvas(118, 88)
    compact.round_rect(0, 0, 118, 88, 30, vgrad(0, 88, BODY_TOP, BODY_BOTTOM), EDGE, 1.2)
    compact.circle(36, 44, 15, SURFACE, EDGE)
    export(compact, "compact.bmp", NIGHT)

    # Preview for the skin page: the player at half size.
    flat = player.flattened(NIGHT)
    prev = Canvas(119, 167)
    for y in range(167):
        for x in range(119):
            acc = [0, 0, 0]
            for dy in (0, 1):
                for dx in (0, 1):
                    i = 3 * (2 * x + dx)
                    px = tuple(flat[2 * y + dy][i:i + 3])
                    px = (250, 247, 255) if px == KEY else px
                    acc = [a + b for a, b in zip(acc, px)]
            prev.blend(x, y, tuple(v / 4 for v in acc), 1)
    export(prev, "preview.jpg", NIGHT)

    round_button("play.gif", "play-lit.gif", (16, 16), white.g_play, SURFACE)
    round_button("stop.gif", "stop-lit.gif", (16, 16), white.g_stop, SURFACE)
    round_button("rewind.bmp", "rewind-lit.bmp", (16, 16), white.g_rewind, SURFACE)
    round_button("mini.png", "mini-lit.png", (13, 13), white.g_minimize, BODY_TOP)
    round_button("hide.png", "hide-lit.png", (13, 13), white.g_close, BODY_TOP)
    for name, muted in (("mute.tif", False), ("muted.tif", True)):
        c = Canvas(14, 11)
        white.g_speaker(c, 6, 5.5, 4.6, TEAL if not muted else (236, 96, 140), muted)
        export(c, name, SURFACE)
    for name, lit in (("track.tif", False), ("track-lit.tif", True)):
        c = Canvas(87, 7)
        c.round_rect(0, 0, 87, 7, 3.5, vgrad(0, 7, TEAL, TEAL_DEEP) if lit else NIGHT, EDGE)
        export(c, name, SURFACE)
    knob = Canvas(7, 7)
    knob.circle(3.5, 3.5, 3.5, INK, TEAL, 1.2)
    export(knob, "knob.ico", SURFACE)
    for name, lit in (("setting.png", False), ("setting-lit.png", True)):
        c = Canvas(38, 11)
        c.round_rect(0, 0, 38, 11, 5.5, vgrad(0, 11, TEAL, TEAL_DEEP) if lit else SURFACE, EDGE)
        white.g_gear(c, 19, 5.5, 4.2, NIGHT if lit else TEAL)
        export(c, name, BODY_TOP)
    round_button("fold.png", "fold-lit.png", (12, 12), white.g_up, NIGHT)
    pill("tolo.bmp", "tolo-lit.bmp", (51, 17), "TOLO", SURFACE)
    pill("vexa.bmp", "vexa-lit.bmp", (40, 17), "VEXA", SURFACE)
    pill("duna.bmp", "duna-lit.bmp", (30, 17), "DUNA", SURFACE)
    pill("story.gif", "story-lit.gif", (80, 15), "STORY", NIGHT)
    pill("music.gif", "music-lit.gif", (61, 15), "MUSIC", NIGHT)
    pill("send.png", "send-lit.png", (51, 16), "SEND", (34, 30, 48))
    pill("memo.png", "memo-lit.png", (106, 16), "MEMO BOARD", (34, 30, 48))

    rewind = Canvas(146, 76)
    rewind.round_rect(0, 0, 146, 76, 12, vgrad(0, 76, BODY_TOP, NIGHT), TEAL, 1.2)
    rewind.text(10, 8, "TIME SHIFT", TEAL)
    export(rewind, "timeshift.tif", NIGHT)
    pill("live.gif", "live-lit.gif", (82, 16), "LIVE", NIGHT)

    login = Canvas(280, 190)
    login.round_rect(0, 0, 280, 190, 24, vgrad(0, 190, BODY_TOP, BODY_BOTTOM), EDGE, 1.2)
    login.text(20, 14, "MIDNIGHT", TEAL, scale=2)
    for y, label in ((52, "ID"), (78, "PASSWORD")):
        login.text(20, y, label, INK)
        login.round_rect(80, y - 5, 196, y + 13, 5, NIGHT, EDGE)
    export(login, "login.jpg", NIGHT)
    pill("login-ok.gif", "login-ok-lit.gif", (65, 52), "LOGIN", BODY_TOP)
    pill("login-close.gif", "login-close-lit.gif", (58, 39), "CLOSE", BODY_TOP)

    # One tray icon pair for all three tray slots.
    for name, waves in (("tray.ico", []), ("tray-lit.ico", [9, 12.5])):
        c = Canvas(32, 32)
        c.circle(16, 16, 15, vgrad(1, 31, TEAL, TEAL_DEEP), NIGHT, 1.2)
        white.g_note(c, 14, 16, 9, NIGHT)
        for r in waves:
            c.shade((0, 0, 32, 32), lambda x, y, r=r: max(abs(math.hypot(x - 14, y - 16) - r) - 0.8, 18 - x),
                    lambda x, y: NIGHT)
        export(c, name, NIGHT, alpha=True)


if __name__ == "__main__":
    main()
