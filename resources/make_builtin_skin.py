#!/usr/bin/env python3
"""Draws the built-in skin "White" into builtin/ as PNG files named by picture number
(icons in builtin/icon/). Light lavender surfaces, purple accents, key colour pure green.

    python3 resources/make_builtin_skin.py        # rewrites every picture

Sizes follow the rectangles of the skin's element table; the player background is
238 x 334 and keeps its upper part (the short form) within the first 153 rows.
"""
import math
from pathlib import Path

from draw import KEY, Canvas, clamp, mix, text_width, vgrad

OUT = Path(__file__).resolve().parent / "builtin"

PANEL = (250, 247, 255)      # page background
SOFT = (238, 230, 251)       # raised surfaces
SOFT2 = (228, 216, 248)
LINE = (206, 188, 234)       # hairlines and borders
ACCENT = (145, 86, 206)      # purple accent
ACCENT_HI = (172, 118, 228)
DEEP = (91, 58, 127)         # captions
TEXT = (86, 24, 160)         # programme text
TEXTBG = (201, 167, 242)     # text-line background
WHITE = (255, 255, 255)
GREY = (150, 140, 165)


def save(canvas, number, base=PANEL, key=KEY):
    canvas.save_keyed(OUT / f"{number}.png", base, key)


# -- glyphs: each draws into a box centred on (cx, cy) of half-size s ---------------------
def g_play(c, cx, cy, s, col):
    c.polygon([(cx - s * 0.55, cy - s * 0.8), (cx + s * 0.85, cy), (cx - s * 0.55, cy + s * 0.8)], col)


def g_stop(c, cx, cy, s, col):
    c.round_rect(cx - s * 0.62, cy - s * 0.62, cx + s * 0.62, cy + s * 0.62, s * 0.15, col)


def g_rewind(c, cx, cy, s, col):
    c.polygon([(cx + s * 0.05, cy - s * 0.7), (cx - s * 0.85, cy), (cx + s * 0.05, cy + s * 0.7)], col)
    c.polygon([(cx + s * 0.9, cy - s * 0.7), (cx, cy), (cx + s * 0.9, cy + s * 0.7)], col)


def g_speaker(c, cx, cy, s, col, muted=False):
    c.polygon([(cx - s * 0.9, cy - s * 0.3), (cx - s * 0.45, cy - s * 0.3), (cx + s * 0.1, cy - s * 0.85),
               (cx + s * 0.1, cy + s * 0.85), (cx - s * 0.45, cy + s * 0.3), (cx - s * 0.9, cy + s * 0.3)], col)
    if muted:
        c.line(cx + s * 0.35, cy - s * 0.4, cx + s * 0.95, cy + s * 0.4, 1.3, col)
        c.line(cx + s * 0.35, cy + s * 0.4, cx + s * 0.95, cy - s * 0.4, 1.3, col)
    else:
        c.shade((cx, cy - s, cx + s * 1.2, cy + s),
                lambda x, y: max(abs(math.hypot(x - cx, y - cy) - s * 0.62) - 0.6, cx + s * 0.3 - x), lambda x, y: col)


def g_minimize(c, cx, cy, s, col):
    c.round_rect(cx - s * 0.6, cy + s * 0.1, cx + s * 0.6, cy + s * 0.45, 0.6, col)


def g_close(c, cx, cy, s, col):
    c.line(cx - s * 0.5, cy - s * 0.5, cx + s * 0.5, cy + s * 0.5, 1.4, col)
    c.line(cx - s * 0.5, cy + s * 0.5, cx + s * 0.5, cy - s * 0.5, 1.4, col)


def g_restore(c, cx, cy, s, col):
    c.round_rect(cx - s * 0.6, cy - s * 0.5, cx + s * 0.6, cy + s * 0.5, 1, col)
    c.round_rect(cx - s * 0.4, cy - s * 0.15, cx + s * 0.4, cy + s * 0.3, 0.5, WHITE if col != WHITE else ACCENT)


def g_gear(c, cx, cy, s, col):
    def sdf(x, y):
        a = math.atan2(y - cy, x - cx)
        r = s * (0.78 + 0.16 * clamp(math.cos(a * 6) * 3, -1, 1))
        return max(math.hypot(x - cx, y - cy) - r, s * 0.3 - math.hypot(x - cx, y - cy))
    c.shade((cx - s, cy - s, cx + s, cy + s), sdf, lambda x, y: col)


def g_home(c, cx, cy, s, col):
    c.polygon([(cx - s * 0.9, cy), (cx, cy - s * 0.85), (cx + s * 0.9, cy)], col)
    c.round_rect(cx - s * 0.6, cy - s * 0.05, cx + s * 0.6, cy + s * 0.8, 0.5, col)


def g_up(c, cx, cy, s, col):
    c.line(cx - s * 0.55, cy + s * 0.3, cx, cy - s * 0.3, 1.6, col)
    c.line(cx + s * 0.55, cy + s * 0.3, cx, cy - s * 0.3, 1.6, col)


def g_down(c, cx, cy, s, col):
    c.line(cx - s * 0.55, cy - s * 0.3, cx, cy + s * 0.3, 1.6, col)
    c.line(cx + s * 0.55, cy - s * 0.3, cx, cy + s * 0.3, 1.6, col)


def g_note(c, cx, cy, s, col, stroke=1.0):
    c.circle(cx - s * 0.35, cy + s * 0.5, s * 0.32, col)
    c.line(cx - s * 0.08, cy + s * 0.5, cx - s * 0.08, cy - s * 0.75, 1.2 * stroke, col)
    c.line(cx - s * 0.08, cy - s * 0.75, cx + s * 0.6, cy - s * 0.45, 1.4 * stroke, col)


def g_clock(c, cx, cy, s, col):
    c.ring(cx, cy, s * 0.85, 1.3, col)
    c.line(cx, cy, cx, cy - s * 0.5, 1.2, col)
    c.line(cx, cy, cx + s * 0.4, cy + s * 0.1, 1.2, col)


def g_power(c, cx, cy, s, col):
    c.shade((cx - s, cy - s, cx + s, cy + s),
            lambda x, y: max(abs(math.hypot(x - cx, y - cy) - s * 0.7) - 0.65, -(abs(x - cx) - s * 0.3) if y < cy else -9),
            lambda x, y: col)
    c.line(cx, cy - s * 0.9, cx, cy - s * 0.1, 1.3, col)


def g_question(c, cx, cy, s, col):
    c.text(round(cx - 2.5), round(cy - 3.5), "?", col)


def g_letter(letter):
    return lambda c, cx, cy, s, col: c.text(round(cx - 2.5), round(cy - 3.5), letter, col)


def g_refresh(c, cx, cy, s, col):
    c.shade((cx - s, cy - s, cx + s, cy + s),
            lambda x, y: max(abs(math.hypot(x - cx, y - cy) - s * 0.6) - 0.7, -(y - cy) - (x - cx) * 0.2 if x > cx else -9),
            lambda x, y: col)
    c.polygon([(cx + s * 0.35, cy - s * 0.15), (cx + s * 0.95, cy - s * 0.15), (cx + s * 0.65, cy + s * 0.35)], col)


def g_send(c, cx, cy, s, col):
    c.polygon([(cx - s * 0.9, cy - s * 0.7), (cx + s * 0.9, cy), (cx - s * 0.9, cy + s * 0.7), (cx - s * 0.5, cy)], col)


def g_live(c, cx, cy, s, col):
    c.circle(cx, cy, s * 0.45, col)
    c.ring(cx, cy, s * 0.9, 1.1, col)


# -- buttons --------------------------------------------------------------------------------
def round_button(normal, hover, w, h, glyph, base, pressed_fill=ACCENT):
    """A round icon button: light face in normal state, purple when the pointer is on it."""
    r = min(w, h) / 2 - 0.5
    for number, face, ink, rim in ((normal, WHITE, ACCENT, LINE), (hover, None, WHITE, DEEP)):
        if not number:
            continue
        c = Canvas(w, h)
        cx, cy = w / 2, h / 2
        fill = face or vgrad(cy - r, cy + r, ACCENT_HI, pressed_fill)
        c.circle(cx, cy, r, fill, rim, 1.0)
        glyph(c, cx, cy, r * 0.62, ink)
        save(c, number, base)


def pill_button(normal, hover, w, h, label, base, glyph=None, radius=None, key=KEY):
    r = h / 2 if radius is None else radius
    for number, hovered in ((normal, False), (hover, True)):
        if not number:
            continue
        c = Canvas(w, h)
        if hovered:
            c.round_rect(0, 0, w, h, r, vgrad(0, h, ACCENT_HI, ACCENT), DEEP)
        else:
            c.round_rect(0, 0, w, h, r, vgrad(0, h, WHITE, SOFT2), LINE)
        ink = WHITE if hovered else DEEP
        if glyph:
            tw = text_width(label) + 10 if label else 0
            gx = (w - tw) / 2 + 4 if label else w / 2
            glyph(c, gx, h / 2, min(h, 12) * 0.38, ink)
            if label:
                c.text(round(gx + 6), (h - 7) // 2, label, ink)
        else:
            c.text_centered((0, 0, w, h), label, ink)
        save(c, number, base, key)


def track(number, w, h, filled, base):
    c = Canvas(w, h)
    r = h / 2
    if filled:
        c.round_rect(0, 0, w, h, r, vgrad(0, h, ACCENT_HI, ACCENT), DEEP)
    else:
        c.round_rect(0, 0, w, h, r, vgrad(0, h, SOFT2, WHITE), LINE)
    save(c, number, base)


def thumb(number, w, h, base):
    c = Canvas(w, h)
    c.round_rect(0, 0, w, h, min(w, h) / 2, vgrad(0, h, WHITE, SOFT2), DEEP, 1.2)
    save(c, number, base)


# -- the player --------------------------------------------------------------------------
def player_background():
    w, h = 238, 334
    c = Canvas(w, h)
    c.round_rect(0, 0, w, h, 16, vgrad(0, h, (253, 251, 255), (244, 238, 252)), (172, 140, 214), 1.0)
    # Title band, under the settings and window buttons.
    c.round_rect(1, 1, w - 1, 15, 14, vgrad(1, 15, ACCENT_HI, ACCENT))
    c.shade((1, 8, w - 1, 15), lambda x, y: max(8 - y, y - 15, 1 - x, x - w + 1), vgrad(8, 15, (158, 102, 217), ACCENT))
    c.text(12, 4, "TIVEL", WHITE)
    c.circle(50, 7.5, 1.5, (220, 200, 250))
    c.text(56, 4, "RADIO", (226, 210, 250))
    # Transport row.
    c.round_rect(6, 18, 232, 40, 11, SOFT, LINE)
    c.round_rect(114, 21, 230, 37, 8, (246, 241, 253), LINE)
    # Now-playing display with its two text lines.
    # Its top row is left to the channel logo and the date line, its bottom row to the
    # status line.
    c.round_rect(8, 45, 158, 118, 9, WHITE, LINE)
    for i, bar in enumerate((5, 9, 6, 11, 7)):
        c.round_rect(128 + i * 5, 60 - bar, 131 + i * 5, 60, 1, mix(TEXTBG, ACCENT, i / 5))
    c.round_rect(22, 67, 150, 101, 6, TEXTBG, (186, 150, 232))
    c.circle(16, 77, 2, ACCENT)
    c.circle(16, 91, 2, ACCENT_HI)
    # Logo pane frame, where the logo page draws its own card (Logo/Logo.html) inside the
    # `imgWEB` rectangle.
    c.round_rect(165, 42, 233, 145, 9, WHITE, LINE)
    g_note(c, 199, 93.5, 12, SOFT2)
    # Channel row.
    c.round_rect(8, 122, 156, 147, 9, SOFT, LINE)
    # Hinge: where the short form ends and its strip lies.
    c.round_rect(8, 149, 230, 152, 1.5, LINE)
    # Lower pane: tabs, story box, buttons.
    c.round_rect(8, 157, 230, 326, 10, WHITE, LINE)
    c.shade((9, 175, 229, 176), lambda x, y: max(175 - y, y - 176, 9 - x, x - 229), lambda x, y: LINE)
    c.round_rect(22, 186, 216, 302, 7, (247, 243, 254), LINE)
    c.round_rect(34, 191, 202, 274, 4, WHITE, (222, 208, 244))
    c.text_centered((8, 306, 230, 320), "WRITE TO THE STUDIO", (196, 178, 226))
    save(c, 143)
    return c


def strip_picture():
    # The strip along the bottom of the short form: the lower edge of a closed player.
    c = Canvas(238, 6)
    c.round_rect(0, -8, 238, 6, 6, vgrad(0, 6, ACCENT, DEEP))
    c.round_rect(10, 1, 228, 2, 0.5, (190, 150, 236))
    save(c, 255, base=ACCENT)


def compact_background():
    w, h = 118, 88
    c = Canvas(w, h)
    c.round_rect(0, 0, w, h, 22, vgrad(0, h, (253, 251, 255), (240, 232, 252)), (172, 140, 214), 1.0)
    c.round_rect(1, 1, w - 1, 16, 15, vgrad(1, 16, ACCENT_HI, ACCENT))
    c.shade((1, 8, w - 1, 16), lambda x, y: max(8 - y, y - 16, 1 - x, x - w + 1), vgrad(8, 16, (158, 102, 217), ACCENT))
    c.text(14, 5, "TIVEL", WHITE)
    c.circle(36, 44, 15, SOFT, LINE)
    c.round_rect(54, 60, 114, 81, 10, SOFT, LINE)
    save(c, 144)


def preview_of(player):
    # Half-size picture of the player for the skin page; green becomes the page colour.
    w, h = player.w // 2, player.h // 2
    flat = player.flattened(PANEL)
    c = Canvas(w, h)
    for y in range(h):
        for x in range(w):
            acc = [0, 0, 0]
            for dy in (0, 1):
                row = flat[2 * y + dy]
                for dx in (0, 1):
                    i = 3 * (2 * x + dx)
                    px = tuple(row[i:i + 3])
                    px = PANEL if px == KEY else px
                    for k in range(3):
                        acc[k] += px[k]
            c.blend(x, y, tuple(v / 4 for v in acc), 1)
    c.save_keyed(OUT / "225.png", PANEL)


def player_controls():
    title = ACCENT  # buttons on the title band blend into it
    pill_button(239, 240, 38, 11, "", title, glyph=g_gear)
    round_button(145, 151, 13, 13, g_minimize, title)
    round_button(155, 154, 13, 13, g_close, title)
    round_button(174, 175, 12, 12, g_restore, SOFT)
    round_button(176, 177, 12, 12, g_close, SOFT)
    round_button(0, 223, 14, 14, g_rewind, SOFT)
    round_button(241, 243, 14, 14, g_rewind, SOFT)
    round_button(156, 157, 14, 14, g_play, SOFT)
    round_button(158, 159, 14, 14, g_stop, SOFT)
    round_button(1127, 1128, 14, 14, g_home, SOFT)
    round_button(249, 248, 18, 18, g_play, SOFT)
    round_button(250, 251, 18, 18, g_stop, SOFT)
    for number, muted, w, h in ((160, False, 14, 11), (172, True, 14, 11), (246, False, 13, 13), (247, True, 13, 13)):
        c = Canvas(w, h)
        g_speaker(c, w / 2 - 1, h / 2, min(w, h) * 0.42, ACCENT if not muted else (200, 70, 120), muted)
        save(c, number, (246, 241, 253))
    track(162, 87, 7, False, (246, 241, 253))
    track(226, 87, 7, True, (246, 241, 253))
    thumb(163, 7, 7, (246, 241, 253))
    track(254, 35, 9, False, SOFT)
    track(253, 35, 9, True, SOFT)
    thumb(252, 7, 9, SOFT)
    # Channel buttons: the selected look doubles as the hover look.
    pill_button(164, 168, 51, 17, "TOLO", SOFT)
    pill_button(166, 170, 40, 17, "VEXA", SOFT)
    pill_button(222, 221, 30, 17, "DUNA", SOFT, radius=6)
    round_button(0, 233, 12, 12, g_up, WHITE)
    # Tabs: plain, and selected (whose key is black, as the element table says).
    for number, label, w, selected in ((173, "STORY", 80, False), (231, "STORY", 80, True),
                                       (230, "MUSIC", 61, False), (232, "MUSIC", 61, True)):
        c = Canvas(w, 15)
        if selected:
            c.round_rect(0, 0, w, 19, 6, vgrad(0, 15, ACCENT_HI, ACCENT), DEEP)
            c.text_centered((0, 0, w, 15), label, WHITE, dy=1)
            save(c, number, WHITE, key=(0, 0, 0))
        else:
            c.round_rect(0, 0, w, 19, 6, vgrad(0, 15, WHITE, SOFT), LINE)
            c.text_centered((0, 0, w, 15), label, DEEP, dy=1)
            save(c, number, WHITE)
    pill_button(152, 153, 51, 16, "SEND", (247, 243, 254), glyph=g_send)
    pill_button(178, 236, 106, 16, "MEMO BOARD", (247, 243, 254))


def rewind_window():
    w, h = 146, 76
    c = Canvas(w, h)
    c.round_rect(0, 0, w, h, 9, vgrad(0, h, WHITE, (244, 238, 252)), ACCENT, 1.2)
    c.round_rect(1.2, 1.2, w - 1.2, 18, 8, vgrad(0, 18, ACCENT_HI, ACCENT))
    c.shade((1.2, 9, w - 1.2, 18), lambda x, y: max(9 - y, y - 18, 1.2 - x, x - w + 1.2), lambda x, y: ACCENT)
    c.text(8, 6, "TIME SHIFT", WHITE)
    c.round_rect(6, 35, 140, 52, 8, SOFT, LINE)
    save(c, 171)
    track(234, 125, 13, False, SOFT)
    thumb(235, 9, 13, SOFT)
    pill_button(256, 257, 82, 16, "LIVE", WHITE, glyph=g_live)


def login():
    w, h = 280, 190
    c = Canvas(w, h)
    c.round_rect(0, 0, w, h, 18, vgrad(0, h, (253, 251, 255), (238, 230, 251)), (172, 140, 214), 1.2)
    c.round_rect(1.2, 1.2, w - 1.2, 34, 17, vgrad(0, 34, ACCENT_HI, ACCENT))
    c.shade((1.2, 18, w - 1.2, 34), lambda x, y: max(18 - y, y - 34, 1.2 - x, x - w + 1.2), lambda x, y: ACCENT)
    c.text(18, 10, "TIVEL", WHITE, scale=2)
    c.text(86, 17, "MEMBER LOGIN", (230, 214, 252))
    # The edit boxes sit at fixed places, 70 x 16 at (117, 64) and (117, 93): the frames
    # are drawn around them, the labels in line with them.
    for y, label in ((64, "ID"), (93, "PASSWORD")):
        c.text(24, y + 4, label, DEEP)
        c.round_rect(113, y - 3, 191, y + 19, 5, WHITE, LINE)
    c.text(68, 130, "AUTO LOGIN", DEEP)
    c.round_rect(20, 148, 266, 183, 9, SOFT, LINE)
    save(c, 179)
    pill_button(181, 182, 65, 52, "LOGIN", SOFT, radius=12)
    pill_button(183, 184, 58, 39, "CLOSE", SOFT, radius=10)
    pill_button(185, 187, 39, 23, "JOIN", SOFT)
    pill_button(186, 188, 90, 23, "FIND ID", SOFT)
    pill_button(1130, 1129, 90, 23, "PASSWORD", SOFT)


def visible_radio():
    base = PANEL
    round_button(0, 1112, 27, 27, g_play, base)
    round_button(0, 1113, 27, 27, g_stop, base)
    for number, muted in ((1114, False), (1115, True)):
        c = Canvas(23, 27)
        g_speaker(c, 10.5, 13.5, 8, ACCENT if not muted else (200, 70, 120), muted)
        save(c, number, base)
    track(1116, 120, 9, False, base)
    track(1117, 120, 9, True, base)
    thumb(1118, 9, 15, base)
    black = (0, 0, 0)
    for number, glyph, w, h in ((1119, g_minimize, 7, 14), (1120, g_up, 7, 14), (1121, g_close, 26, 27),
                                (1124, g_home, 27, 27), (1125, g_clock, 27, 27)):
        c = Canvas(w, h)
        r = min(w, h) / 2 - 0.5
        c.circle(w / 2, h / 2, r, vgrad(0, h, ACCENT_HI, ACCENT))
        glyph(c, w / 2, h / 2, r * 0.6, WHITE)
        save(c, number, base, key=black)
    pill_button(1123, 1123, 63, 22, "SEND", base, key=black)
    pill_button(1126, 1126, 63, 22, "REFRESH", base, key=black)


def tray_icon(size, disc, waves, dot=None):
    """The tray icon's picture, drawn on a 32 x 32 grid and scaled to `size` pixels (the
    program's icon is the playing one at every size)."""
    k = size / 32
    c = Canvas(size, size)
    c.circle(16 * k, 16 * k, 15 * k, vgrad(1 * k, 31 * k, mix(disc, WHITE, 0.25), disc),
             mix(disc, (0, 0, 0), 0.25), 1.2 * k)
    g_note(c, 14 * k, 16 * k, 9 * k, WHITE, k)
    for r in waves:
        c.shade((0, 0, size, size),
                lambda x, y, r=r: max(abs(math.hypot(x - 14 * k, y - 16 * k) - r * k) - 0.8 * k, 18 * k - x),
                lambda x, y: WHITE)
    if dot:
        c.circle(25 * k, 7 * k, 6 * k, dot, WHITE, 1.2 * k)
    return c


PLAYING_WAVES = [9, 12.5]


def tray_icons():
    # 32 x 32 with real alpha: a purple disc with sound waves; the two playing frames
    # alternate, the logged-off icon is grey, the alert frames carry a pink dot.
    (OUT / "icon").mkdir(exist_ok=True)

    def icon(number, disc, waves, dot=None):
        tray_icon(32, disc, waves, dot).save_alpha(OUT / "icon" / f"{number}.png")

    icon(144, ACCENT, [])
    icon(145, ACCENT, [9])
    icon(146, ACCENT, PLAYING_WAVES)
    icon(147, GREY, [])
    icon(148, ACCENT, [], dot=(236, 72, 128))
    icon(149, ACCENT, [], dot=(255, 190, 210))


def settings_window():
    w, h = 348, 418
    c = Canvas(w, h)
    c.round_rect(0, 0, w, h, 16, vgrad(0, h, (253, 251, 255), (240, 233, 252)), (172, 140, 214), 1.2)
    c.round_rect(1.2, 1.2, w - 1.2, 42, 15, vgrad(0, 42, ACCENT_HI, ACCENT))
    c.shade((1.2, 20, w - 1.2, 42), lambda x, y: max(20 - y, y - 42, 1.2 - x, x - w + 1.2), lambda x, y: ACCENT)
    c.text(16, 14, "TIVEL", WHITE, scale=2)
    c.text(84, 21, "SETTINGS", (230, 214, 252))
    c.round_rect(13, 71, 335, 373, 8, PANEL, LINE)
    save(c, 146)
    for number, label in ((208, "GENERAL"), (209, "SCHEDULE"), (210, "SKIN")):
        c = Canvas(106, 26)
        c.round_rect(0, 0, 106, 34, 8, vgrad(0, 26, WHITE, SOFT), LINE)
        c.text_centered((0, 0, 106, 26), label, DEEP, dy=1)
        save(c, number, ACCENT)
    pill_button(211, 228, 55, 24, "OK", PANEL, radius=7)
    pill_button(212, 227, 55, 24, "CANCEL", PANEL, radius=7)
    pill_button(149, 238, 68, 24, "HELP", PANEL, radius=7, glyph=g_question)
    round_button(213, 214, 11, 12, g_close, ACCENT)
    # Channel tabs of the reservation page, normal and selected, written top to bottom.
    for normal, selected, label, height in ((215, 218, "TOLO", 93), (216, 219, "VEXA", 74), (217, 220, "DUNA", 72)):
        for number, chosen in ((normal, False), (selected, True)):
            c = Canvas(34, height)
            if chosen:
                c.round_rect(0, 1, 44, height - 1, 8, WHITE, ACCENT, 1.2)
            else:
                c.round_rect(0, 1, 44, height - 1, 8, vgrad(0, height, SOFT, SOFT2), LINE)
            y = (height - len(label) * 10) // 2
            for i, ch in enumerate(label):
                c.text(14, y + i * 10, ch, ACCENT if chosen else DEEP)
            save(c, number, PANEL)


def notices_and_popups():
    for number, title in ((259, "MESSAGE"), (258, "NOTICE")):
        w, h = 220, 150
        c = Canvas(w, h)
        # The window's region rounds its corners with a diameter of 11 (radius 5.5); the
        # frame rounds a little less, so the region leaves no key-coloured pixel inside.
        c.round_rect(0, 0, w, h, 4.5, WHITE, ACCENT, 1.2)
        c.round_rect(1.2, 1.2, w - 1.2, 29, 3.5, vgrad(0, 29, ACCENT_HI, ACCENT))
        c.shade((1.2, 14, w - 1.2, 29), lambda x, y: max(14 - y, y - 29, 1.2 - x, x - w + 1.2), lambda x, y: ACCENT)
        c.text(10, 11, title, WHITE)
        g_close(c, w - 10.5, 10.5, 5, WHITE)
        save(c, number, WHITE)
    c = Canvas(164, 79)
    c.round_rect(0, 0, 164, 79, 6, vgrad(0, 79, (246, 240, 254), TEXTBG), LINE)
    c.text(14, 14, "NEWS", ACCENT, scale=3)
    for i in range(4):
        c.round_rect(14, 44 + i * 7, 150 - i * 18, 47 + i * 7, 1.5, mix(LINE, ACCENT, 0.3))
    save(c, 205)
    c = Canvas(16, 16)
    c.round_rect(0, 0, 16, 16, 0, (250, 247, 255))
    c.circle(4, 4, 1.2, (236, 226, 250))
    c.circle(12, 12, 1.2, (236, 226, 250))
    save(c, 1111)


# The channel logos, shown in the logo button at the top left of the now-playing display:
# a disc with the channel's initial and the channel's name beside it, each channel in its own
# shade. Drawn at the button's size (40 x 10) over the display's white face; the initials
# are 3 x 5, as the 5 x 7 font does not fit a disc this small.
CHANNEL_LOGOS = ((180, "VEXA", ACCENT), (244, "TOLO", (196, 64, 142)), (245, "DUNA", (76, 92, 200)))
INITIALS = {"V": "#.# #.# #.# #.# .#.", "T": "### .#. .#. .#. .#.", "D": "##. #.# #.# #.# ##."}


def channel_logos():
    w, h = 40, 10
    for number, name, colour in CHANNEL_LOGOS:
        c = Canvas(w, h)
        c.circle(5.5, 5, 5, vgrad(0, h, mix(colour, WHITE, 0.35), colour))
        for y, row in enumerate(INITIALS[name[0]].split()):
            for x, bit in enumerate(row):
                if bit == "#":
                    c.blend(4 + x, 3 + y, WHITE, 1)
        c.text(13 + (w - 13 - text_width(name)) // 2, 2, name, mix(colour, (0, 0, 0), 0.15))
        save(c, number, WHITE)


def menu_images():
    # Toolbar 137: ten 16 x 15 images for the tray menu, in menu order.
    glyphs = [g_play, g_stop, g_letter("T"), g_letter("V"), g_letter("D"), g_gear, g_clock, g_note,
              g_question, g_power]
    c = Canvas(16 * len(glyphs), 15)
    for i, glyph in enumerate(glyphs):
        glyph(c, 16 * i + 8, 7.5, 5.5, ACCENT)
    save(c, 137, WHITE)


def main():
    OUT.mkdir(exist_ok=True)
    player = player_background()
    preview_of(player)
    strip_picture()
    compact_background()
    player_controls()
    rewind_window()
    login()
    visible_radio()
    tray_icons()
    settings_window()
    notices_and_popups()
    channel_logos()
    menu_images()


if __name__ == "__main__":
    main()
