#!/usr/bin/env python3
"""End to end: the ending popup `velumo` under Xvfb against the studio. It opens centred on
the studio's ending page as a normal top-level window titled "Kivo Web"; it moves when dragged
by its background and by the page's top bar (the page's DRAG command); a right click on the
background brings up its menu and one on the page does not; a click on its close area ends
it; started with a shortened close period it ends by itself, two at a time.

There is no window manager, so the popup's own pointer following is what moves it. The
screenshot goes to $TIVEL_SCREENSHOT_DIR as velumo.png when that is set."""

import os
import pathlib
import subprocess
import tempfile

import desktop
from desktop import TestFailure, wait_for

BIN = pathlib.Path(os.environ["TIVEL_PROGRAM_DIR"])
SOURCE = pathlib.Path(os.environ["TIVEL_SOURCE_DIR"])
SHOTS = os.environ.get("TIVEL_SCREENSHOT_DIR")

ENDING_PAGE = "/defaultad/kivo_endingpopup.htm"
SIZE = (422, 336)
PAGE = (11, 24)                         # the page host's corner in the window
BAR = (PAGE[0] + 200, PAGE[1] + 20)     # on the ending page's top bar (40 px high, purple)
CLOSE = (399, 13)                       # the close glyph's centre
BACKGROUND = (120, 12)                  # the strip above the page


class Velumo:
    """One running popup with its own folders; its output goes to a log file."""

    count = 0

    def __init__(self, desk, work, studio, close_ms=None):
        Velumo.count += 1
        self.desk = desk
        self.work = work / f"velumo-{Velumo.count}"
        run = self.work / "run"
        run.mkdir(parents=True, mode=0o700)
        env = dict(desk.env,
                   TIVEL_BROADCASTER=str(studio.broadcaster_ini),
                   XDG_CONFIG_HOME=str(self.work / "config"),
                   XDG_CACHE_HOME=str(self.work / "cache"),
                   XDG_DATA_HOME=str(self.work / "data"),
                   XDG_STATE_HOME=str(self.work / "state"),
                   XDG_RUNTIME_DIR=str(run),
                   HOME=str(self.work / "home"),
                   QT_QPA_PLATFORM="xcb")
        env.pop("TIVEL_VELUMO_CLOSE_MS", None)
        if close_ms:
            env["TIVEL_VELUMO_CLOSE_MS"] = str(close_ms)
        self.output = self.work / "velumo.log"
        self.proc = desk.start([str(BIN / "velumo")], env=env, stderr=open(self.output, "wb"))
        self.window = None

    def windows(self):
        return self.desk.xdotool("search", "--onlyvisible", "--pid", self.proc.pid,
                                 check=False).split()

    def shown(self):
        """The popup's window once it has been seen (it is remembered after that)."""
        if not self.window:
            for window in self.windows():
                if self.desk.xdotool("getwindowname", window, check=False) == "Kivo Web":
                    self.window = window
        return self.window

    def wait_shown(self):
        return wait_for(self.shown, 60, "the popup window")

    def position(self):
        return self.desk.geometry(self.window)[:2]

    def at(self, point):
        x, y = self.position()
        return x + point[0], y + point[1]

    def pixel(self, point):
        return self.desk.pixel(self.window, point, self.work / "window.ppm")

    def wait_ended(self, timeout, what):
        wait_for(lambda: self.proc.poll() is not None, timeout, what)
        if self.proc.returncode != 0:
            raise TestFailure(f"velumo ended with {self.proc.returncode}")
        desktop.check_no_glib_complaints(self.output, "velumo")


def page_requests(studio):
    log = studio.folder / "requests.log"
    text = log.read_text(errors="replace") if log.exists() else ""
    return text.count(f'"path": "{ENDING_PAGE}"')


def window_property(desk, window, name):
    result = subprocess.run(["xprop", "-id", window, name], env=desk.env, capture_output=True,
                            text=True, timeout=20)
    return result.stdout.strip()


def purple(colour):
    r, g, b = colour
    return b > 150 and r > 100 and g < r - 30


def drag(desk, popup, start, what):
    """Presses at `start` (window pixels), moves the pointer 150 px right and 90 px down in
    steps and releases; the window must follow the pointer."""
    x, y = popup.position()
    px, py = x + start[0], y + start[1]
    desk.move(px, py)
    desk.xdotool("mousedown", 1)
    try:
        # The page's command reaches the program a moment after the press: move on until the
        # window follows, then on to the end, and the pointer must keep its place on it.
        for step in range(1, 16):
            desk.move(px + 10 * step, py + 6 * step)
            if popup.position() != (x, y):
                break
        else:
            wait_for(lambda: popup.position() != (x, y), 30, f"the popup to follow a {what}")
        grip = desk.pointer()[0] - popup.position()[0], desk.pointer()[1] - popup.position()[1]
        desk.move(px + 160, py + 100)
        wait_for(lambda: popup.position() == (px + 160 - grip[0], py + 100 - grip[1]), 30,
                 f"the popup to keep up with the pointer in a {what}")
    finally:
        desk.xdotool("mouseup", 1)
    moved = popup.position()
    print(f"{what}: moved from {(x, y)} to {moved}")
    # Released: the window stays where it is when the pointer moves on.
    desk.move(px + 100, py + 40)
    if popup.position() != moved:
        raise TestFailure(f"the popup still follows the pointer after a {what}")


def main():
    with tempfile.TemporaryDirectory(prefix="tivel-velumo-") as folder:
        run(pathlib.Path(folder))


def run(work):
    with desktop.Desktop() as desk, \
            desktop.Studio(SOURCE, work / "studio", "--no-channels") as studio:
        requests = page_requests(studio)
        popup = Velumo(desk, work, studio)
        window = popup.wait_shown()
        wait_for(lambda: page_requests(studio) > requests, 60, "the ending page's request")
        requests = page_requests(studio)
        x, y, width, height = desk.geometry(window)
        if (width, height) != SIZE:
            raise TestFailure(f"the popup is {width} x {height}, not {SIZE[0]} x {SIZE[1]}")
        centred = ((desk.width - width) // 2, (desk.height - height) // 2)
        if abs(x - centred[0]) > 1 or abs(y - centred[1]) > 1:
            raise TestFailure(f"the popup is at {(x, y)}, not centred at {centred}")
        kind = window_property(desk, window, "_NET_WM_WINDOW_TYPE")
        state = window_property(desk, window, "_NET_WM_STATE")
        if "_NET_WM_WINDOW_TYPE_NORMAL" not in kind or "SKIP_TASKBAR" in state:
            raise TestFailure(f"the popup would get no taskbar button: {kind}; {state}")
        if "_NET_WM_ICON(CARDINAL)" not in window_property(desk, window, "_NET_WM_ICON"):
            raise TestFailure("the popup has no icon")
        print(f"velumo shows 'Kivo Web' centred at {(x, y)}, {width} x {height}, a normal "
              "window with an icon, and the studio served it the ending page")

        wait_for(lambda: purple(popup.pixel(BAR)), 60, "the ending page to be drawn")
        shot = desk.screenshot(popup.work / "velumo.png", window)
        if SHOTS:
            desk.screenshot(pathlib.Path(SHOTS) / "velumo.png", window)
        corner = popup.pixel((0, 0))
        print(f"the ending page is drawn ({shot}); corner pixel {corner}")

        drag(desk, popup, BACKGROUND, "drag by the background")
        drag(desk, popup, BAR, "drag by the page's top bar")

        # A right click on the page brings up nothing; one on the background, the menu, where
        # it was clicked (a menu from the page would have taken that click to close itself).
        shown = set(popup.windows())
        desk.click(*popup.at((PAGE[0] + 200, PAGE[1] + 150)), button=3)
        clicked = popup.at(BACKGROUND)
        desk.click(*clicked, button=3)
        menus = wait_for(lambda: set(popup.windows()) - shown, 30, "the popup's menu")
        placed = [desk.geometry(menu)[:2] for menu in menus]
        desk.key("Escape")
        wait_for(lambda: not set(popup.windows()) - shown, 30, "the menu to go")
        if placed != [clicked]:
            raise TestFailure(f"menus at {placed}, not one at the background's click {clicked}")
        print("right click: the background's menu comes up, the page's does not")

        desk.click(*popup.at(CLOSE))
        popup.wait_ended(30, "velumo to end after a click on its close area")
        print("a click on the close area ends velumo")

        # Two at once, each ending by itself after its shortened period. Both are watched
        # together: on a loaded machine one may show and end while the other still starts.
        pair = [Velumo(desk, work, studio, close_ms=20000) for _ in range(2)]
        wait_for(lambda: all([each.shown() for each in pair]), 60, "both popup windows")
        wait_for(lambda: page_requests(studio) >= requests + 2, 60, "both ending page requests")
        for each in pair:
            each.wait_ended(60, "velumo to end by itself")
        print("two popups at once show the page and end by themselves")


if __name__ == "__main__":
    desktop.run_test(main)
