#!/usr/bin/env python3
"""End to end: a media error is reported and shown. A listener plays Vexa; the media server
dies. The player sends its error report, which the studio records with every key in order
and the listener's values, and the error window ("Windows Media Player") opens 10 px inside
the player's bottom-right corner with the studio's message and the help page button. Left
alone it hides itself after 20 s. The second time the listener clicks into the message: it
stays open past the 20 s, its help button opens the studio's help page through the player's
opener page, and "닫기" closes it.

The real `tivel` runs under Xvfb with its default output on a private sound server. The
screenshot of the window goes to $TIVEL_SCREENSHOT_DIR when it is set."""

import json
import os
import pathlib
import re
import signal
import subprocess
import time

import desktop
from desktop import TestFailure, wait_for
from first_playable import SOURCE, Player, run_in_folder
from pages import exit_through_tray, page_calls
from recovery import icecast_pid, restart_icecast

SHOTS = os.environ.get("TIVEL_SCREENSHOT_DIR")
ERROR_LOG = "/player/ErrorLog/ErrorLog.asp"
KEYS = ["ERRNO", "ID", "UID", "WMPv", "OSv", "IEv", "PRGv", "PRG", "lang1", "lang2", "lang3",
        "FILE1", "FILE2", "ERR", "tm"]
AUTO_HIDE_S = 20
CORNER_INSET = 10
# The error window in its own pixels: the message, the help page button, "닫기".
MESSAGE = (200, 40)
HELP_PAGE = (254, 129)
CLOSE = (366, 129)
TITLE = "Windows Media Player"
# Away from the screen's edges, so the window can sit inside the player's corner.
SETTINGS = "[SETTING]\nADMIN=1\nShowType=2\nPlayercx=520\nPlayercy=200\n"


def reports(studio):
    path = studio.folder / "ErrorReports.log"
    if not path.exists():
        return []
    return [json.loads(line) for line in path.read_text().splitlines() if line.strip()]


def media_reports(studio):
    """The reports of media errors (the log-on's and the story box's reports carry fewer keys)."""
    return [r for r in reports(studio) if r.get("keys") == KEYS]


def error_window(desk):
    return desk.find_window(TITLE)


def check_report(report, studio):
    values = report["values"]
    expected = {"UID": "demo", "PRG": "kivo_App", "FILE1": "", "lang1": "1042", "lang2": "18",
                "lang3": "1"}
    wrong = {key: values[key] for key, value in expected.items() if values[key] != value}
    if wrong:
        raise TestFailure(f"the report carried {wrong}, not {expected}")
    media = studio.media_address("quentamfm").split("://", 1)[1]
    checks = {
        "ERRNO": re.fullmatch(r"[0-9A-F]+", values["ERRNO"]) and values["ERRNO"] != "0",
        "OSv": re.fullmatch(r"\d+\.\d+\.\d+", values["OSv"]),
        "WMPv": re.fullmatch(r"\d+\.\d+\.\d+\.\d+", values["WMPv"]),
        "IEv": re.fullmatch(r"\d+\.\d+\.\d+\.\d+", values["IEv"]),
        "PRGv": re.fullmatch(r"\d+\.\d+\.\d+\.\d+", values["PRGv"]),
        "FILE2": values["FILE2"].startswith("mms://" + media),
        "ERR": values["ERR"].strip(),
        "tm": values["tm"].isdigit(),
    }
    bad = [key for key, ok in checks.items() if not ok]
    if bad:
        raise TestFailure(f"the report's {bad} look wrong: {values}")
    print(f"the studio recorded the report: {values}")


def wait_report_and_window(player, studio, since):
    report = wait_for(lambda: media_reports(studio)[since:], 60, "the error report")[0]
    check_report(report, studio)
    window = wait_for(lambda: error_window(player.desk), 30, "the error window")
    shown_at = time.monotonic()
    if "ErrorLog reply: OK" not in player.log_text():
        raise TestFailure("the player did not log the studio's answer")
    return window, shown_at


def check_placement(desk, player, window):
    px, py, pw, ph = desk.geometry(player.window)
    x, y, w, h = desk.geometry(window)
    got = (x + w, y + h)
    want = (px + pw - CORNER_INSET, py + ph - CORNER_INSET)
    if got != want:
        raise TestFailure(f"the error window's bottom-right corner is at {got}, not {want}")
    print(f"the error window sits {CORNER_INSET} px inside the player's bottom-right corner")


def shot_with_player(desk, player, window, path):
    """The screen around the player and its error window."""
    rects = [desk.geometry(player.window), desk.geometry(window)]
    left = max(0, min(x for x, _, _, _ in rects) - 8)
    top = max(0, min(y for _, y, _, _ in rects) - 8)
    right = max(x + w for x, _, w, _ in rects) + 8
    bottom = max(y + h for _, y, _, h in rects) + 8
    subprocess.run(["import", "-display", desk.display, "-window", "root", "-crop",
                    f"{right - left}x{bottom - top}+{left}+{top}", "+repage", str(path)],
                   check=True, timeout=30, capture_output=True)


def click_in(desk, window, point):
    x, y, _, _ = desk.geometry(window)
    desk.click(x + point[0], y + point[1])


def kill_icecast(player, studio):
    os.kill(icecast_pid(studio), signal.SIGKILL)
    wait_for(lambda: player.heard_channel() is None, 15, "silence after the media server died")


def main():
    run_in_folder("tivel-error-report-", run)


def run(work):
    with desktop.session(SOURCE, work) as (desk, studio, sound):
        studio.run("switch", ERROR_LOG, "message")
        (work / "player").mkdir()
        player = Player(desk, work / "player", studio, sound, SETTINGS,
                        env={"LANG": "ko_KR.UTF-8"})
        player.log_on()
        player.wait_channel("Vexa")
        print("Vexa plays")

        # Left alone, the window hides itself after 20 s.
        before = len(media_reports(studio))
        kill_icecast(player, studio)
        window, shown_at = wait_report_and_window(player, studio, before)
        check_placement(desk, player, window)
        if SHOTS:
            shot_with_player(desk, player, window, pathlib.Path(SHOTS) / "error-window.png")
        wait_for(lambda: not error_window(desk), AUTO_HIDE_S + 15, "the error window to hide")
        after = time.monotonic() - shown_at
        if after < AUTO_HIDE_S - 5:
            raise TestFailure(f"the error window hid after {after:.1f} s, not about 20 s")
        print(f"the error window hid by itself {after:.1f} s after it showed")

        # The server returns; the player's retry (every 30 s) brings Vexa back.
        restart_icecast(studio)
        wait_for(lambda: player.heard_channel() == "Vexa", 100, "the tone of Vexa again")
        print("Vexa plays again")

        # Clicked into, it stays open past the 20 s.
        before = len(media_reports(studio))
        kill_icecast(player, studio)
        window, shown_at = wait_report_and_window(player, studio, before)
        click_in(desk, window, MESSAGE)
        # Past the 20 s, and before the player's retry (30 s after the error) could report
        # again and show the window anew.
        wait_for(lambda: time.monotonic() - shown_at > AUTO_HIDE_S + 4, AUTO_HIDE_S + 15,
                 "the window's 20 s to pass", interval=0.25)
        if not error_window(desk):
            raise TestFailure("the error window hid although the listener clicked into it")
        print("clicked into, the error window stays open past 20 s")
        restart_icecast(studio)

        calls = len(page_calls(studio))
        click_in(desk, window, HELP_PAGE)
        call = wait_for(lambda: page_calls(studio)[calls:], 30, "the opener page's call")[0]
        address = (call.get("args") or [""])[0]
        if call.get("function") != "LoginOpen" or "/Help/ErrorHelp.asp?ERRNO=" not in address:
            raise TestFailure(f"the help page button asked the opener page {call}")
        print(f"the help page button opened {address} through the opener page")

        click_in(desk, window, CLOSE)
        wait_for(lambda: not error_window(desk), 15, "the error window to close on 닫기")
        print("닫기 closed the error window")
        exit_through_tray(desk, player)


if __name__ == "__main__":
    desktop.run_test(main)
