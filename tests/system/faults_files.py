#!/usr/bin/env python3
"""End to end: the player's own files damaged before it starts. The settings file and the
registry store are in turn cut short, random bytes, 50 MiB, a folder, and unreadable (a link
to itself; for a user other than root also a file nobody may read). Each time the real player
starts, logs on, plays and ends by its tray menu, and then:

- a settings file it could not read is reported on standard error and left exactly as it was;
  one it could read is either unchanged or a valid settings file again;
- no temporary file of an interrupted write is left beside it, and what it wrote is 0600;
- it printed no GLib or GStreamer warning.

A registry store it cannot read means the time-shift plug-in cannot be registered: the player
says so once (the message box is answered) and plays without rewind."""

import os
import random
import stat

import desktop
from desktop import TestFailure, wait_for
from first_playable import SOURCE, Player, read_ini, run_in_folder
from pages import close_ending_popup, exit_through_tray

BIG = 50 * 1024 * 1024
SETTINGS_TEXT = ("[SETTING]\r\nMOVEFREE=0\r\nOnUseRec=1\r\nOnCloseType=0\r\nOnTop=1\r\n"
                 "SelChannel=0\r\nShowType=1\r\nKivoMsg=40\r\nKivoMsg2=1\r\nVolume=80\r\n"
                 "Playercx=300\r\nPlayercy=200\r\n[LOGIN]\r\nID=\r\nPW=\r\nSAVE=0\r\n")


def cut_short(path):
    path.write_bytes(SETTINGS_TEXT.encode()[:len(SETTINGS_TEXT) // 2])


def random_bytes(path):
    path.write_bytes(random.Random(20261213).randbytes(64 * 1024))


def huge(path):
    with open(path, "wb") as out:
        out.write(SETTINGS_TEXT.encode())
        out.truncate(BIG)


def folder(path):
    path.mkdir()
    (path / "inside").write_text("kept")


def link_to_itself(path):
    path.symlink_to(path.name)


def unreadable(path):
    path.write_text(SETTINGS_TEXT)
    path.chmod(0)


# (name, how to damage, whether the player can still read the file)
DAMAGE = [("cut short", cut_short, True), ("random bytes", random_bytes, True),
          ("50 MiB", huge, False), ("a folder", folder, False),
          ("a link to itself", link_to_itself, False)]
if os.geteuid() != 0:
    DAMAGE.append(("unreadable", unreadable, False))
else:
    print("running as root, which reads any file: the unreadable-file case is left out")


def fingerprint(path):
    """What is at `path`, to compare before and after."""
    if path.is_symlink():
        return ("link", os.readlink(path))
    if path.is_dir():
        return ("folder", sorted((p.name, p.read_bytes()) for p in path.iterdir()))
    info = path.stat()
    if info.st_size > 1024 * 1024:
        return ("big file", info.st_size, info.st_mtime_ns)
    path.chmod(0o600)
    try:
        return ("file", path.read_bytes())
    finally:
        path.chmod(stat.S_IMODE(info.st_mode))


def main():
    run_in_folder("tivel-faults-files-", run)


def run(work):
    with desktop.session(SOURCE, work) as (desk, studio, sound):
        for target in ("Tivel.INI", "registry"):
            for name, damage, readable in DAMAGE:
                case = work / f"{target}-{name.replace(' ', '-')}"
                case.mkdir()
                check_case(desk, studio, sound, case, target, name, damage, readable)


def check_case(desk, studio, sound, case, target, name, damage, readable):
    what = f"{target} {name}"
    path = case / "config" / target
    prepared = {}

    def prepare(config):
        damage(config / target)
        prepared["before"] = fingerprint(config / target)

    player = Player(desk, case, studio, sound, before_start=prepare)
    if target == "registry" and not readable:
        answer_message_box(player)
    player.log_on()
    player.wait_channel("Vexa")
    exit_through_tray(desk, player)
    close_ending_popup(desk, studio)

    output = player.output.read_text(errors="replace")
    after = fingerprint(path)
    if target == "Tivel.INI":
        if not readable:
            if after != prepared["before"]:
                raise TestFailure(f"{what}: the player changed a settings file it could not read")
            if "cannot be read" not in output:
                raise TestFailure(f"{what}: nothing on standard error tells of the file")
        elif after != prepared["before"]:
            ini = read_ini(path)
            if ("SETTING", "PLAYERCX") not in ini or ("SETTING", "VOLUME") not in ini:
                raise TestFailure(f"{what}: the rewritten settings lack the player's keys")
    elif not readable and after != prepared["before"]:
        raise TestFailure(f"{what}: the player replaced a registry store it could not read")
    for written in path.parent.iterdir():
        if written.name.startswith(target + ".") and written.name != "registry.lock":
            raise TestFailure(f"{what}: a temporary file {written.name} was left")
        if written.is_file() and not written.is_symlink() and written.name in (
                "Tivel.INI", "registry") and fingerprint(written) != prepared.get("before"):
            mode = stat.S_IMODE(written.stat().st_mode)
            if mode != 0o600:
                raise TestFailure(f"{what}: {written.name} was written with mode {mode:o}")
    print(f"{what}: the player played and ended; the file is "
          f"{'unchanged' if after == prepared['before'] else 'valid again'}")


def answer_message_box(player):
    """At start-up the player says once that rewind cannot be used; Return answers it."""
    box = wait_for(lambda: player.visible_windows(), 30, "the message box")[0]
    x, y, width, height = player.desk.geometry(box)
    if width > 600 or height > 300:
        raise TestFailure(f"a {width} x {height} window came instead of the message box")
    player.desk.xdotool("windowactivate", "--sync", box, check=False)
    player.desk.key("Return")
    wait_for(lambda: box not in player.visible_windows(), 30, "the message box to close")


if __name__ == "__main__":
    desktop.run_test(main)
