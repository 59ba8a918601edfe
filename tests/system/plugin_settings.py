#!/usr/bin/env python3
"""End to end: the time-shift plug-in's settings page.

plugin-settings, the media player's DSP plug-in list: with the component libraries
registered by regsvr, it lists the time-shift plug-in by its enrolled name; the listener
opens its settings (Enter on the list); a length of 2001 is refused with the page's message
and nothing is stored; 600 and 1 with Enter for OK close the frame and the registry store
holds "DelayTime" 600 and "Mode" 1; Escape then leaves.

The player: while Vexa plays with time-shift on, Ctrl+P on the player window opens the same
frame on the plug-in object in the audio path; 600 with OK makes that running plug-in's ring
600 s long at once (its ring file grows to 600 s of CD audio) and Vexa plays on.

The frame's screenshot goes to $TIVEL_SCREENSHOT_DIR/property-page.png when it is set."""

import os
import pathlib
import re
import subprocess

import desktop
from desktop import TestFailure, wait_for
from first_playable import SOURCE, Player, run_in_folder
from pages import exit_through_tray

PROGRAM_DIR = pathlib.Path(os.environ["TIVEL_PROGRAM_DIR"])
SHOTS = os.environ.get("TIVEL_SCREENSHOT_DIR")
LIST_TITLE = "DSP plug-ins"
FRAME_TITLE = "Spoolax Plugin Properties"
MESSAGE_TITLE = "plugin-settings"
SETTINGS_KEY = r"[Software\Spoolax\DSP Plugin]"
CD_SECOND = 176400  # bytes of a second of 44.1 kHz 16-bit stereo


def stored(config):
    """The dword values under the plug-in's key in the user's registry store."""
    path = config / "registry"
    if not path.exists():
        return {}
    values, inside = {}, False
    for line in path.read_text().splitlines():
        if line.startswith("["):
            inside = line.lower() == SETTINGS_KEY.lower()
        elif inside and (m := re.match(r'"(\w+)"=dword:([0-9a-fA-F]{8})$', line)):
            values[m.group(1)] = int(m.group(2), 16)
    return values


def named(desk, title):
    """A visible window whose name is `title` as the desktop reads it back. (A window Qt
    names after the program, for an empty caption, escapes xdotool's name search.)"""
    for window in desk.xdotool("search", "--onlyvisible", "--name", ".*").split():
        if desk.xdotool("getwindowname", window, check=False) == title:
            return window
    return None


def ring_bytes(folder):
    """The size of the player's ring file(s) in its temporary folder."""
    return sum(p.stat().st_size for p in folder.glob(".Kivo*"))


def from_the_player(work):
    tmp = work / "tmp"
    tmp.mkdir()
    with desktop.session(SOURCE, work) as (desk, studio, sound):
        player = Player(desk, work, studio, sound, "[SETTING]\nOnUseRec=1\nADMIN=1\n",
                        env={"TMPDIR": str(tmp)})
        player.log_on()
        player.wait_channel("Vexa")
        wait_for(lambda: ring_bytes(tmp) == 300 * CD_SECOND, 30, "the 300 s ring")
        print("Vexa plays with time-shift on, into a 300 s ring")

        desk.xdotool("windowfocus", "--sync", player.window)
        desk.key("ctrl+p")
        frame = wait_for(lambda: desk.find_window(FRAME_TITLE), 30, "the frame from Ctrl+P")
        desk.xdotool("windowfocus", "--sync", frame)
        desk.key("ctrl+a")
        desk.type_text("600")
        desk.key("Return")
        wait_for(lambda: desk.find_window(FRAME_TITLE) is None, 30, "the frame to close on OK")
        wait_for(lambda: ring_bytes(tmp) == 600 * CD_SECOND, 30, "the running ring at 600 s")
        if stored(player.config).get("DelayTime") != 600:
            raise TestFailure(f"OK from the player stored {stored(player.config)}")
        player.wait_channel("Vexa")
        print("Ctrl+P: 600 s reaches the running plug-in at once; Vexa plays on")
        exit_through_tray(desk, player)


def from_plugin_settings(work):
    config = work / "config"
    config.mkdir()
    with desktop.Desktop() as desk:
        env = dict(desk.env, HOME=str(work), XDG_CONFIG_HOME=str(work / "xdg-config"),
                   XDG_CACHE_HOME=str(work / "cache"), XDG_DATA_HOME=str(work / "data"),
                   XDG_RUNTIME_DIR=str(work), TIVEL_CONFIG_DIR=str(config),
                   TIVEL_MACHINE_REGISTRY=str(work / "no-machine-registry"),
                   QT_QPA_PLATFORM="xcb")
        for library in ("libgateway.so", "libspoolax.so"):
            subprocess.run([PROGRAM_DIR / "regsvr", "/s", PROGRAM_DIR / library], env=env,
                           check=True, timeout=60)
        log = work / "plugin-settings.log"
        with open(log, "wb") as out:
            proc = desk.start([PROGRAM_DIR / "plugin-settings"], env=env, stdout=out, stderr=out)
        listing = wait_for(lambda: desk.find_window(LIST_TITLE), 30, "the plug-in list")
        if SHOTS:
            desk.screenshot(pathlib.Path(SHOTS) / "plugin-settings.png", listing)
        # The first plug-in is chosen; Enter presses Properties.
        desk.xdotool("windowfocus", "--sync", listing)
        desk.key("Return")
        frame = wait_for(lambda: desk.find_window(FRAME_TITLE), 30, "the settings frame")
        desk.xdotool("windowfocus", "--sync", frame)

        # Too long a ring: the page's message, nothing stored, the frame stays.
        desk.key("ctrl+a")
        desk.type_text("2001")
        desk.key("Return")
        # The message box has an empty caption: the desktop names it after the program.
        message = wait_for(lambda: named(desk, MESSAGE_TITLE), 30, "the page's message")
        desk.xdotool("windowfocus", "--sync", message)
        desk.key("Return")
        wait_for(lambda: named(desk, MESSAGE_TITLE) is None, 30, "the message to close")
        if desk.find_window(FRAME_TITLE) is None:
            raise TestFailure("the frame closed although the page refused 2001")
        if stored(config):
            raise TestFailure(f"a refused apply stored {stored(config)}")
        print("2001 s is refused with the page's message; nothing is stored")

        desk.xdotool("windowfocus", "--sync", frame)
        desk.key("ctrl+a")
        desk.type_text("600")
        desk.key("Tab", "ctrl+a")
        desk.type_text("1")
        if SHOTS:
            desk.screenshot(pathlib.Path(SHOTS) / "property-page.png", frame)
        desk.key("Return")
        wait_for(lambda: desk.find_window(FRAME_TITLE) is None, 30, "the frame to close on OK")
        values = stored(config)
        if values != {"DelayTime": 600, "Mode": 1}:
            raise TestFailure(f"OK stored {values}, not DelayTime 600 and Mode 1")
        print("OK with 600 and 1 stores both values and closes the frame")

        desk.xdotool("windowfocus", "--sync", listing)
        desk.key("Escape")
        wait_for(lambda: proc.poll() is not None, 30, "plugin-settings to end")
        if proc.returncode != 0:
            raise TestFailure(f"plugin-settings ended with {proc.returncode}")
    desktop.check_no_glib_complaints(log, "plugin-settings")


def run(work):
    (work / "list").mkdir()
    from_plugin_settings(work / "list")
    (work / "player").mkdir()
    from_the_player(work / "player")


def main():
    run_in_folder("plugin-settings-", run)


if __name__ == "__main__":
    desktop.run_test(main)
