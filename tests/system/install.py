#!/usr/bin/env python3
"""End to end: the installed player. `cmake --install` lays the build out under a fresh
prefix (the program folder lib/tivel with bin/tivel a link into it, the desktop entry, icons
and metainfo, and the machine root of the registry store with the component libraries'
entries); the installed `tivel`, started through bin/tivel with a fresh settings folder and
the installation's machine root, logs on, plays, and rewinds with time-shift on, without
repairing any registration and without the "cannot rewind" message. Its windows carry the
class the desktop entry names."""

import os
import pathlib
import subprocess
import time

import desktop
from desktop import TestFailure, wait_for
from first_playable import SOURCE, run_in_folder
from pages import exit_through_tray
from rewind import LIVE, REWIND, STEP_S, STEPS, RewindPlayer, moments_apart

BUILD = pathlib.Path(os.environ["TIVEL_BUILD_DIR"])
PROGRAM_FILES = ("tivel", "libspoolax.so", "libgateway.so", "velumo", "tivelplayer2", "regsvr",
                 "plugin-settings",
                 "broadcaster.ini", "Logo/Logo.html", "SKIN/Midnight/QuentaPlayerSkin.ini")
SHARED_FILES = ("applications/tivel.desktop", "metainfo/tivel.metainfo.xml",
                "icons/hicolor/16x16/apps/tivel.png", "icons/hicolor/256x256/apps/tivel.png",
                "icons/hicolor/scalable/apps/tivel.svg")


def install(prefix):
    env = {k: v for k, v in os.environ.items() if k != "DESTDIR"}
    result = subprocess.run(["cmake", "--install", str(BUILD), "--prefix", str(prefix)], env=env,
                            capture_output=True, text=True, timeout=300)
    if result.returncode != 0:
        raise TestFailure(f"cmake --install failed:\n{result.stdout[-2000:]}{result.stderr}")
    folder = prefix / "lib" / "tivel"
    missing = [name for name in PROGRAM_FILES if not (folder / name).is_file()]
    missing += [name for name in SHARED_FILES if not (prefix / "share" / name).is_file()]
    if missing:
        raise TestFailure(f"not installed: {missing}")
    link = prefix / "bin" / "tivel"
    if not link.is_symlink() or os.readlink(link) != "../lib/tivel/tivel":
        raise TestFailure(f"bin/tivel is not the link ../lib/tivel/tivel")
    registry = prefix / "etc" / "tivel" / "registry"
    entries = registry.read_text()
    if entries.count('@="libspoolax.so"') != 2 or entries.count('@="libgateway.so"') != 1 \
            or '"Enabled"="true"' not in entries or str(prefix) in entries:
        raise TestFailure(f"the machine root holds:\n{entries}")
    print(f"installed under the prefix: the program folder, bin/tivel, the desktop's files, "
          f"and the machine root with the libraries named relative to the program folder")
    return link, registry


def window_class(desk, window):
    out = subprocess.run(["xprop", "-display", desk.display, "-id", window, "WM_CLASS"],
                         capture_output=True, text=True, timeout=20).stdout
    return out.split("=", 1)[-1].strip()


def main():
    run_in_folder("tivel-install-", run)


def run(work):
    program, registry = install(work / "prefix")
    with desktop.session(SOURCE, work) as (desk, studio, sound):
        desk.env["TIVEL_MACHINE_REGISTRY"] = str(registry)
        player = RewindPlayer(desk, work, studio, sound, "[SETTING]\nOnUseRec=1\nADMIN=1\n",
                              program=program)
        player.log_on()
        player.wait_channel("Vexa")
        wm_class = window_class(desk, player.window)
        if wm_class != '"tivel", "tivel"':
            raise TestFailure(f"the player window's class is {wm_class}")
        print(f"the installed player plays Vexa; its window class is {wm_class}")

        # The rewind button refuses until 11 s are on record; press it until the panel opens.
        def panel_opens():
            player.click(REWIND)
            try:
                return wait_for(player.panel_shown, 3, "the rewind panel")
            except TestFailure:
                return False
        live = player.moment()
        lag = moments_apart(int(time.time() // STEP_S) % STEPS, live)
        wait_for(panel_opens, 60, "the rewind panel to open")

        def behind_live():
            now, again = player.moment(), player.moment()
            live_now = (int(time.time() // STEP_S) - lag) % STEPS
            behind = moments_apart(live_now, again) * STEP_S
            return behind if abs(moments_apart(again, now)) <= 1 and 8 <= behind < 100 else None
        behind = wait_for(behind_live, 15, "the audio jumping back")
        print(f"rewind: the panel opens and the audio is {behind} s behind live")
        player.click(LIVE)
        wait_for(lambda: not player.panel_shown(), 30, "the panel to go at Live")

        user_registry = player.config / "registry"
        if user_registry.exists() and "CLSID" in user_registry.read_text():
            raise TestFailure("the player repaired the registration the installation made:\n"
                              + user_registry.read_text())
        kivo = desk.xdotool("search", "--onlyvisible", "--name", "^Kivo$", check=False).split()
        if len(kivo) != 1:
            raise TestFailure(f"{len(kivo)} windows named Kivo: a message box is up")
        print("no registration repaired, no message box")
        exit_through_tray(desk, player)


if __name__ == "__main__":
    desktop.run_test(main)
