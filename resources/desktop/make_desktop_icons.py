#!/usr/bin/env python3
"""Draws the program's icon for the desktop's menus from the tray icon's artwork (the playing
picture of make_builtin_skin.py): PNGs in the hicolor sizes and one SVG of the same shapes.

    python3 resources/desktop/make_desktop_icons.py [OUT]   # default: icons/ beside this file

Run it after changing the tray icon's drawing and commit the pictures with it; the same
drawing always gives the same bytes.
"""
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))

from draw import mix  # noqa: E402
from make_builtin_skin import ACCENT, PLAYING_WAVES, WHITE, tray_icon  # noqa: E402

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
NAME = "tivel"


def hex_colour(c):
    return "#%02x%02x%02x" % c


def svg():
    """The same shapes as tray_icon on its 32 x 32 grid."""
    top, border = mix(ACCENT, WHITE, 0.25), mix(ACCENT, (0, 0, 0), 0.25)
    cx, cy, s = 14, 16, 9
    stem_x, stem_top, stem_bottom = cx - s * 0.08, cy - s * 0.75, cy + s * 0.5
    flag = (cx + s * 0.6, cy - s * 0.45)
    waves = "\n".join(
        f'    <circle cx="{cx}" cy="{cy}" r="{r}" fill="none" stroke="#ffffff" '
        f'stroke-width="1.6"/>' for r in PLAYING_WAVES)
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <defs>
    <linearGradient id="disc" x1="0" y1="1" x2="0" y2="31" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="{hex_colour(top)}"/>
      <stop offset="1" stop-color="{hex_colour(ACCENT)}"/>
    </linearGradient>
    <clipPath id="right"><rect x="18" y="0" width="14" height="32"/></clipPath>
  </defs>
  <circle cx="16" cy="16" r="14.4" fill="url(#disc)" stroke="{hex_colour(border)}" stroke-width="1.2"/>
  <circle cx="{cx - s * 0.35:g}" cy="{stem_bottom:g}" r="{s * 0.32:g}" fill="#ffffff"/>
  <g stroke="#ffffff" stroke-linecap="round" fill="none">
    <line x1="{stem_x:g}" y1="{stem_bottom:g}" x2="{stem_x:g}" y2="{stem_top:g}" stroke-width="1.2"/>
    <line x1="{stem_x:g}" y1="{stem_top:g}" x2="{flag[0]:g}" y2="{flag[1]:g}" stroke-width="1.4"/>
  </g>
  <g clip-path="url(#right)">
{waves}
  </g>
</svg>
"""


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else HERE / "icons"
    for size in SIZES:
        folder = out / f"{size}x{size}" / "apps"
        folder.mkdir(parents=True, exist_ok=True)
        tray_icon(size, ACCENT, PLAYING_WAVES).save_alpha(folder / f"{NAME}.png")
    folder = out / "scalable" / "apps"
    folder.mkdir(parents=True, exist_ok=True)
    (folder / f"{NAME}.svg").write_text(svg())


if __name__ == "__main__":
    main()
