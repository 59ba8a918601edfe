#!/usr/bin/env python3
"""End to end: the settings dialog from the tray menu. A listener turns rewind on in the
general page and rewinds at once, without editing any file; chooses another skin and then
cancels (nothing changes); chooses the dark skin "Midnight" and an opacity of 150 with OK (the
player takes the skin's look and the opacity, and the settings file keeps both); and reserves
a Tolo programme that starts in under two minutes on the studio's clock, after which the player
switches from Vexa to Tolo at its start.

Screenshots go to $TIVEL_SCREENSHOT_DIR when it is set."""

import datetime
import os
import pathlib
import subprocess
import time

import desktop
import rewind
from desktop import TestFailure, wait_for
from first_playable import SOURCE, read_ini, run_in_folder
from onair import set_studio_clock
from pages import close_ending_popup, exit_through_tray

SHOTS = os.environ.get("TIVEL_SCREENSHOT_DIR")

DIALOG_TITLE = "환경설정"
DIALOG_SIZE = (348, 418)
OK, CANCEL = (178, 394), (238, 394)
PAGE = (15, 73)  # every page's place in the dialog
REWIND_CHECK = (PAGE[0] + 34, PAGE[1] + 180)  # the "사용" check under "> 되감기 기능"
COMBO = (PAGE[0] + 90, PAGE[1] + 47)
SLIDER = (PAGE[0] + 30, PAGE[1] + 119)  # the opacity track's left end, its middle row
TOLO_LIST_FIRST_ROW = (PAGE[0] + 200, PAGE[1] + 40)

# Tray menu items counted from the bottom while the player plays in the normal layout:
# 프로그램 종료, 숨기기, 로그오프, (로그온 off), 쪽지함, 이용안내, 홈페이지, 키보별 모드,
# (기본형 모드 off), 환경설정, 예약변경, 스킨변경.
GENERAL_ITEM, RESERVATIONS_ITEM, SKIN_ITEM = 8, 9, 10

# The reserved programme: Tolo's fourth of the day, "생활 경제" at 09:00 (studio grid).
RESERVED_ROW, RESERVED_START = 3, datetime.time(9, 0)
LEAD_BEFORE_START_S = 100


class SettingsPlayer(rewind.RewindPlayer):
    def open_settings(self, ups, name):
        self.tray_item(ups)
        dialog = wait_for(lambda: self.desk.find_window(DIALOG_TITLE), 15, "the settings dialog")
        # The start page shows 100 ms after the dialog.
        time.sleep(0.5)
        self.dialog = dialog
        if SHOTS:
            x, y, _, _ = self.desk.geometry(dialog)
            shot_region(self.desk, pathlib.Path(SHOTS) / name, (x, y, *DIALOG_SIZE))
        return dialog

    def dialog_click(self, point):
        x, y, _, _ = self.desk.geometry(self.dialog)
        self.desk.click(x + point[0], y + point[1])

    def close_dialog(self, button):
        self.dialog_click(button)
        wait_for(lambda: self.desk.find_window(DIALOG_TITLE) is None, 15, "the dialog to close")

    def settings(self):
        return read_ini(self.config / "Tivel.INI")


def shot_region(desk, path, region):
    x, y, w, h = region
    subprocess.run(["import", "-display", desk.display, "-window", "root", "-crop",
                    f"{w}x{h}+{x}+{y}", "+repage", str(path)],
                   check=True, timeout=30, capture_output=True)


def rewind_from_the_general_page(player):
    player.open_settings(GENERAL_ITEM, "settings-general.png")
    player.dialog_click(REWIND_CHECK)
    player.close_dialog(OK)
    if player.settings().get(("SETTING", "ONUSEREC")) != "1":
        raise TestFailure("OK with rewind checked did not store OnUseRec=1")
    print("general page: rewind on, stored at once")
    player.wait_channel("Vexa")
    # The channel restarted with the plug-in on; once 11 s are on record the panel opens.
    def panel():
        player.click(rewind.REWIND)
        time.sleep(1)
        return player.panel_shown()
    wait_for(panel, 60, "the rewind panel", interval=4)
    print("rewind works after turning it on in the settings")
    player.click(rewind.LIVE)
    wait_for(lambda: not player.panel_shown(), 30, "the panel to close on Live")


def choose_midnight(player):
    player.dialog_click(COMBO)
    time.sleep(0.5)
    player.desk.key("Down")
    player.desk.key("Return")


def skins(player, desk):
    before = player.settings()
    player.open_settings(SKIN_ITEM, "settings-skin-waiting.png")
    time.sleep(1)
    choose_midnight(player)
    player.close_dialog(CANCEL)
    after = player.settings()
    for key in (("DYNAMIC_IMAGE", "SELECTSKINSET"), ("DYNAMIC_IMAGE", "NTRANS")):
        if after.get(key) != before.get(key):
            raise TestFailure(f"Cancel changed {key}: {before.get(key)} -> {after.get(key)}")
    print("skin page: Cancel after choosing Midnight leaves the skin and opacity")

    player.open_settings(SKIN_ITEM, "settings-skin.png")
    time.sleep(1)
    choose_midnight(player)
    # The thumb stands at the stored 235; a press on it keeps the value and takes the keys.
    x0, y0 = SLIDER
    player.dialog_click((x0 + 2 + (235 - 30) * 96 // 225, y0))
    desk.key("Home")
    for _ in range(12):
        desk.key("Next")  # Page Down: 10 more each, 30 + 120 = 150
    time.sleep(0.5)
    if SHOTS:
        x, y, _, _ = desk.geometry(player.dialog)
        shot_region(desk, pathlib.Path(SHOTS) / "settings-skin.png", (x, y, *DIALOG_SIZE))
    player.close_dialog(OK)
    ini = player.settings()
    chosen = ini.get(("DYNAMIC_IMAGE", "SELECTSKINSET"), "")
    path = ini.get(("DYNAMIC_IMAGE", chosen.upper()), "")
    if not path.endswith("Midnight/QuentaPlayerSkin.ini") or ini.get(
            ("DYNAMIC_IMAGE", "NTRANS")) != "150":
        raise TestFailure(f"after OK the settings hold skin {chosen} ({path}) and "
                          f"opacity {ini.get(('DYNAMIC_IMAGE', 'NTRANS'))}")
    opacity = window_opacity(desk, player.window)
    if opacity is None or abs(opacity - 150 / 255) > 0.01:
        raise TestFailure(f"the player's window opacity is {opacity}, not 150/255")
    time.sleep(1)
    if SHOTS:
        # From the screen, not the window: only the composed picture shows the opacity.
        x, y, w, h = desk.geometry(player.window)
        shot_region(desk, pathlib.Path(SHOTS) / "player-midnight.png", (x, y, w, h))
    print(f"skin page: Midnight and opacity 150 applied and stored ({path})")


def window_opacity(desk, window):
    """The opacity the window asks the compositor for (1.0 when it asks nothing)."""
    out = subprocess.run(["xprop", "-display", desk.display, "-id", window,
                          "_NET_WM_WINDOW_OPACITY"], capture_output=True, text=True).stdout
    if "=" not in out:
        return 1.0
    return int(out.split("=", 1)[1].strip()) / 0xFFFFFFFF


def reservation(desk, work, studio, sound):
    # The studio's clock is set so that the programme starts LEAD_BEFORE_START_S from now.
    start = datetime.datetime.combine(datetime.date.today(), RESERVED_START)
    set_studio_clock(studio, start - datetime.timedelta(seconds=LEAD_BEFORE_START_S))
    player = SettingsPlayer(desk, work, studio, sound, "[SETTING]\nADMIN=1\n")
    player.log_on()
    player.wait_channel("Vexa")
    player.open_settings(RESERVATIONS_ITEM, "settings-reservations.png")
    player.dialog_click(TOLO_LIST_FIRST_ROW)
    for _ in range(RESERVED_ROW):
        desk.key("Down")
    desk.key("Left", "Left", "space")
    time.sleep(0.5)
    if SHOTS:
        x, y, _, _ = desk.geometry(player.dialog)
        shot_region(desk, pathlib.Path(SHOTS) / "settings-reservations.png",
                    (x, y, *DIALOG_SIZE))
    player.close_dialog(OK)
    if player.settings().get(("RESV_1", "TLS03")) != "1":
        raise TestFailure("the reservation of TLS03 was not stored")
    print("reservation page: Tolo's 09:00 programme reserved and stored")
    wait_for(lambda: "재생, 채널 : 1" in player.log_text(), LEAD_BEFORE_START_S + 60,
             "the reservation to fire")
    player.wait_channel("Tolo")
    print("the reserved programme's start switched the player to Tolo")
    exit_through_tray(desk, player)


def run(work):
    with desktop.session(SOURCE, work) as (desk, studio, sound):
        desk.start(["xcompmgr"])
        first = work / "first"
        first.mkdir()
        player = SettingsPlayer(desk, first, studio, sound, "[SETTING]\nADMIN=1\n")
        player.log_on()
        player.wait_channel("Vexa")
        rewind_from_the_general_page(player)
        skins(player, desk)
        exit_through_tray(desk, player)
        close_ending_popup(desk, studio)

        second = work / "second"
        second.mkdir()
        reservation(desk, second, studio, sound)


def main():
    run_in_folder("tivel-settings-", run)


if __name__ == "__main__":
    desktop.run_test(main)
