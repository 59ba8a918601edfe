#!/usr/bin/env python3
"""The broadcaster's animation on the listener's desktop, end to end: the real player under
Xvfb with a compositor (xcompmgr) against the local studio.

A log-on whose answer carries the studio's "SWF:" item downloads the star into the SWF folder
and plays it; a "1001" command on the channel that plays shows it again from that folder,
without a second download, centred over the desktop and per-pixel translucent (the player
window beneath shows between its points), and the window is gone after the last frame. With TIVEL_SCREENSHOT_DIR set, a picture taken mid-animation is
saved there as animation.png.
"""

import json
import pathlib
import subprocess

import desktop
from desktop import Picture, TestFailure, wait_for
from first_playable import BIN, SHOTS, SOURCE, Player, run_in_folder
from pages import exit_through_tray

MOVIE = "/player/swf/star.gif"
SLOW_MOVIE = "/player/swf/slowstar.gif"
MOVIE_SIZE = 160
# The star's colours (tools/studio/animations.py): its orange body and yellow centre.
STAR_BODY = (255, 140, 0)
STAR_CENTRE = (255, 230, 80)


def near(colour, want, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, want))


def movie_requests(studio):
    log = studio.folder / "requests.log"
    return [r for r in map(json.loads, log.read_text().splitlines()) if r["path"] == MOVIE]


def wait_animation(desk):
    """The animation window once it stands centred at the movie's size (a window may be mapped
    a moment before it is sized and placed)."""
    window = wait_for(lambda: desk.find_window("Kivo Animation"), 60, "the animation window")
    cx, cy = desk.width // 2, desk.height // 2
    seen = []

    def placed():
        x, y, w, h = desk.geometry(window)
        seen[:] = [(x, y, w, h)]
        centred = abs(x + w // 2 - cx) <= 2 and abs(y + h // 2 - cy) <= 2
        return (w, h) == (MOVIE_SIZE, MOVIE_SIZE) and centred

    try:
        wait_for(placed, 10, "the animation window at the movie's size, centred")
    except TestFailure:
        if not seen:
            raise
        raise TestFailure(f"the animation window stands at {seen[0]}, not centred at "
                          f"{MOVIE_SIZE} x {MOVIE_SIZE} on {desk.width} x {desk.height}")
    x, y, _, _ = seen[0]
    return window, (x, y)


# Where the window shows nothing of the star: its corners.
def corners(origin):
    x, y = origin
    last = MOVIE_SIZE - 3
    return [(x + dx, y + dy) for dx in (2, last) for dy in (2, last)]


def drawn_fault(picture, origin, beneath):
    """What is wrong with the star's picture on screen, or None: its own pixels over the
    desktop, and the desktop itself where it has none."""
    x, y = origin
    cx, cy = x + MOVIE_SIZE // 2, y + MOVIE_SIZE // 2
    if not near(picture.pixel((cx, cy)), STAR_CENTRE):
        return f"the star's centre shows {picture.pixel((cx, cy))}, not {STAR_CENTRE}"
    body = picture.pixels((cx - 30, cy - 6, cx + 30, cy + 6))
    if sum(near(p, STAR_BODY) for p in body) < len(body) // 4:
        return "the star's orange body is not on screen"
    # The player beneath may redraw a moving line meanwhile: most corners must match.
    same = [picture.pixel(p) == beneath.pixel(p) for p in corners(origin)]
    if sum(same) < 3:
        return (f"the window's empty corners do not show the desktop beneath: "
                f"{[picture.pixel(p) for p in corners(origin)]} against "
                f"{[beneath.pixel(p) for p in corners(origin)]}")
    return None


def check_drawn(desk, work, origin, beneath):
    """Waits, within the movie's first frames, for the star to be drawn as it should."""
    fault = []

    def drawn():
        fault[:] = [drawn_fault(Picture(desk.screenshot(work / "showing.ppm")), origin, beneath)]
        return fault[0] is None

    try:
        wait_for(drawn, 3, "the star drawn over the desktop")
    except TestFailure:
        raise TestFailure(fault[0])


def save_shot(desk, work, origin):
    """The star and what is around it (the player window beneath) for docs/animation.png."""
    if not SHOTS:
        return
    x, y = origin
    margin = 120
    region = (max(0, x - margin), max(0, y - margin), MOVIE_SIZE + 2 * margin,
              MOVIE_SIZE + 2 * margin)
    full = desk.screenshot(work / "animation-full.png")
    subprocess.run(["convert", str(full), "-crop", "{2}x{3}+{0}+{1}".format(*region), "+repage",
                    str(pathlib.Path(SHOTS) / "animation.png")],
                   check=True, timeout=60, capture_output=True)


def run(work):
    cached = BIN / "SWF" / "star.gif"
    cached.unlink(missing_ok=True)  # an earlier run's copy would spare the download
    try:
        with desktop.session(SOURCE, work) as (desk, studio, sound):
            desk.start(["xcompmgr"])
            studio.run("switch", "/player/CheckID_Log.asp", "animation")
            player = Player(desk, work, studio, sound, "[SETTING]\nADMIN=1\n")

            # The log-on's "SWF:" item plays while the log-on ends; it may be gone before
            # the player window shows, so the log tells that it played.
            player.log_on()
            wait_for(lambda: f"Animation: playing {cached}, 8 frames" in player.log_text(), 60,
                     "the log-on's animation to play")
            wait_for(lambda: not desk.find_window("Kivo Animation"), 30,
                     "the log-on's animation to close at its last frame")
            if len(movie_requests(studio)) != 1 or not cached.exists():
                raise TestFailure("the log-on's movie was not downloaded once into SWF/")
            print("log-on's SWF: item: the star was downloaded into SWF/, played and closed")

            # The player window under the screen's centre, so the star shows over it.
            studio.run("switch", "/player/CheckID_Log.asp", "normal")
            player.wait_channel("Vexa")
            _, _, pw, ph = desk.geometry(player.window)
            desk.xdotool("windowmove", "--sync", player.window,
                         desk.width // 2 - pw // 2 + 40, desk.height // 2 - ph // 2 + 30)
            beneath = Picture(desk.screenshot(work / "beneath.ppm"))

            port = (studio.folder / "web.port").read_text().strip()
            studio.run("send", "quentamfm", "1001",
                       f"VEXA\x0bhttp://127.0.0.1:{port}{MOVIE}\x0bStar")
            _, origin = wait_animation(desk)
            check_drawn(desk, work, origin, beneath)
            save_shot(desk, work, origin)
            wait_for(lambda: not desk.find_window("Kivo Animation"), 30,
                     "the animation to close at its last frame")
            if len(movie_requests(studio)) != 1:
                raise TestFailure("the \"1001\" command downloaded the movie again")
            print("\"1001\": the star showed centred over the player window from SWF/ (no second "
                  "download), translucent between its points, and closed at its last frame")

            # A third showing, of a slower movie that leaves time for it, is dragged by the
            # star's middle.
            studio.run("send", "quentamfm", "1001",
                       f"VEXA\x0bhttp://127.0.0.1:{port}{SLOW_MOVIE}\x0bSlow star")
            window, (x, y) = wait_animation(desk)
            desk.move(x + MOVIE_SIZE // 2, y + MOVIE_SIZE // 2)
            desk.xdotool("mousedown", 1)
            desk.move(x + MOVIE_SIZE // 2 - 150, y + MOVIE_SIZE // 2 - 100)
            desk.xdotool("mouseup", 1)
            moved = wait_for(lambda: (lambda g: g[:2] if g[:2] != (x, y) else None)(
                desk.geometry(window)), 10, "the animation to follow the drag")
            if abs(moved[0] - (x - 150)) > 4 or abs(moved[1] - (y - 100)) > 4:
                raise TestFailure(f"the dragged animation went to {moved}, not {x - 150},{y - 100}")
            wait_for(lambda: not desk.find_window("Kivo Animation"), 60,
                     "the dragged animation to close")
            print(f"the star follows a drag by its middle (to {moved}) and still closes")
            exit_through_tray(desk, player)
    finally:
        cached.unlink(missing_ok=True)
        (BIN / "SWF" / SLOW_MOVIE.rsplit("/", 1)[1]).unlink(missing_ok=True)


def main():
    run_in_folder("tivel-animation-", run)


if __name__ == "__main__":
    desktop.run_test(main)
