#!/usr/bin/env python3
"""End to end: the broadcaster's pages around the player. After the log-on the side
advertisement stands beside the player, follows it when it moves, hides and shows with it and
stays closed once the listener closed it; an address the player opens goes through the
broadcaster's opener page, which the studio records.

Screenshots go to $TIVEL_SCREENSHOT_DIR when it is set."""

import json
import os
import pathlib
import tempfile

import desktop
from desktop import TestFailure, wait_for
from first_playable import (Player, close_ending_popup, popup_due_at_hiding, requested,
                            tray_icon)

SOURCE = pathlib.Path(os.environ["TIVEL_SOURCE_DIR"])
SHOTS = os.environ.get("TIVEL_SCREENSHOT_DIR")

AD_WIDTH, AD_GAP = 132, 7
AD_CLOSE = (AD_WIDTH - 9, 9)  # the close control in the advertisement's title strip
NOTE_BOX_PATH = "/UserNote/RetrieveUserNoteList.aspx"


def page_calls(studio):
    path = studio.folder / "PageCalls.log"
    if not path.exists():
        return []
    return [json.loads(line) for line in path.read_text().splitlines() if line.strip()]


def exit_through_tray(desk, player):
    """Ends the player with the tray menu's exit item and checks how it ended."""
    player.tray_item(1)  # 프로그램 종료
    code = player.wait_exit()
    if code != 1:
        raise TestFailure(f"tivel ended with {code}, not 1")
    player.check_output()
    print("no GLib or GStreamer warning in the player's output")


def main():
    with tempfile.TemporaryDirectory(prefix="tivel-system-") as folder:
        run(pathlib.Path(folder))


def run(work):
    with desktop.session(SOURCE, work) as (desk, studio, sound):
        player = Player(desk, work, studio, sound,
                        "[SETTING]\nADMIN=1\nPlayercx=420\nPlayercy=180\n")
        player.log_on()

        ad = wait_for(lambda: desk.find_window("Kivo Star"), 30, "the side advertisement")
        wait_for(lambda: requested(studio, "/player/kivoStarAd.asp"), 30, "the advertisement page")
        wait_for(lambda: requested(studio, "/player/winopener.html"), 30, "the opener page")

        def beside():
            px, py, _, _ = desk.geometry(player.window)
            ax, ay, aw, _ = desk.geometry(ad)
            return aw == AD_WIDTH and (ax, ay) == (px - AD_WIDTH - AD_GAP, py)

        wait_for(beside, 30, "the advertisement beside the player")
        print("the side advertisement stands beside the player")
        player.wait_channel("Vexa")
        if SHOTS:
            desk.screenshot(pathlib.Path(SHOTS) / "player-side-ad.png")

        desk.xdotool("windowmove", player.window, 560, 260)
        wait_for(lambda: desk.geometry(player.window)[:2] == (560, 260), 30, "the player to move")
        wait_for(beside, 30, "the advertisement to follow the player")
        print("moving the player moves the advertisement with it")

        popup_expected = popup_due_at_hiding()
        player.tray_item(2)  # from the bottom: 프로그램 종료, 숨기기
        wait_for(lambda: desk.find_window("Kivo") is None, 30, "the player to hide")
        wait_for(lambda: desk.find_window("Kivo Star") is None, 30, "the advertisement to hide")
        if popup_expected:
            close_ending_popup(desk, studio)
            print("the first hiding shows the ending popup")
        desk.click(*tray_icon(desk))
        wait_for(lambda: desk.find_window("Kivo"), 30, "the player to come back")
        wait_for(lambda: desk.find_window("Kivo Star"), 30, "the advertisement to come back")
        wait_for(beside, 30, "the advertisement beside the player again")
        print("the advertisement hides and shows with the player")

        # The note box opens through the opener page: its LoginOpen records the address.
        before = len(page_calls(studio))
        player.tray_item(4)  # 프로그램 종료, 숨기기, 로그오프, (로그온 is off), 쪽지함
        call = wait_for(lambda: page_calls(studio)[before:], 30, "the opener page's call")[0]
        if call["function"] != "LoginOpen" or not call["args"][0].endswith(NOTE_BOX_PATH):
            raise TestFailure(f"the opener page was called with {call}")
        print(f"opening an address goes through the opener page: {call['args'][0]}")

        ax, ay, _, _ = desk.geometry(ad)
        desk.click(ax + AD_CLOSE[0], ay + AD_CLOSE[1])
        wait_for(lambda: desk.find_window("Kivo Star") is None, 30, "the advertisement to close")
        player.tray_item(2)
        wait_for(lambda: desk.find_window("Kivo") is None, 30, "the player to hide")
        desk.click(*tray_icon(desk))
        wait_for(lambda: desk.find_window("Kivo"), 30, "the player to come back")
        desk.xdotool("windowmove", player.window, 500, 200)
        wait_for(lambda: desk.geometry(player.window)[:2] == (500, 200), 30, "the player to move")
        if desk.find_window("Kivo Star"):
            raise TestFailure("the closed advertisement came back")
        print("a closed advertisement stays closed")
        if desk.find_window("Kivo Web"):
            raise TestFailure("the second hiding within the hour showed the ending popup again")

        exit_through_tray(desk, player)


if __name__ == "__main__":
    desktop.run_test(main)
