#!/usr/bin/env python3
"""End to end: time-shift when things go wrong around it.

- Icecast is killed while the listener rewinds and started again: the player comes back to
  the live tone, and at its exit the ring file is gone.
- The ring's folder fills up (a 1 MiB tmpfs, mounted for the test when it runs as root): the
  ring stops, and the live audio plays on past the moment the folder filled.
- The ring's folder takes no new file (a tmpfs without free inodes, root only): there is no
  ring, and the live audio plays.

The ring's folder is the player's $TMPDIR."""

import contextlib
import os
import subprocess
import tempfile
import pathlib
import time

import desktop
import first_playable
import recovery
from desktop import TestFailure, wait_for
from pages import close_ending_popup, exit_through_tray
from rewind import LIVE, REWIND, STEP_S, STEPS, RewindPlayer, near

RING_PREFIX = ".Kivo"
SETTINGS = "[SETTING]\nOnUseRec=1\nADMIN=1\n"
# Moments (seconds) a stalled sound server may put the live tone behind.
STALL_SLACK = 8


def ring_files(folder):
    return [p for p in folder.iterdir() if p.name.startswith(RING_PREFIX)]


def live_moment():
    return int(time.time() // STEP_S) % STEPS


def open_rewind_panel(player):
    """Clicks rewind until the panel opens (11 s must be on record first)."""
    def opened():
        player.click(REWIND)
        try:
            return wait_for(player.panel_shown, 3, "the rewind panel")
        except TestFailure:
            player.fresh_audio(1.0)
            return False
    wait_for(opened, 90, "the rewind panel to open")


def start_player(desk, work, studio, sound, tmp):
    player = RewindPlayer(desk, work, studio, sound, SETTINGS, env={"TMPDIR": str(tmp)})
    player.log_on()
    player.wait_channel("Vexa")
    return player


def end_player(desk, studio, player, tmp):
    exit_through_tray(desk, player)
    close_ending_popup(desk, studio)
    left = ring_files(tmp)
    if left:
        raise TestFailure(f"ring files left after the exit: {[p.name for p in left]}")


def lag_of(player):
    """How far the heard live tone trails the studio clock, in moments."""
    return (live_moment() - player.moment()) % STEPS


def check_live_for(player, lag, seconds, when):
    """The live tone (trailing the studio clock by `lag`) plays on for `seconds`. On a loaded
    machine the sound server may stall for a few seconds and the tone then trails live a little
    more; silence, or a tone that stops moving, falls behind by more than STALL_SLACK."""
    heard = []
    start = time.monotonic()
    while time.monotonic() - start < seconds:
        live = live_moment()
        moment = player.moment()  # fails on silence or another channel's tone
        heard.append(((live - lag) % STEPS, moment))
        behind = (live - moment + STEPS // 2) % STEPS - STEPS // 2
        if not lag - 3 <= behind <= lag + STALL_SLACK:
            raise TestFailure(f"the live tone stopped {when}: (expected, heard) moments "
                              f"{heard[-6:]}")


def check_icecast_killed_while_rewinding(desk, work, studio, sound):
    tmp = work / "tmp"
    tmp.mkdir()
    player = start_player(desk, work, studio, sound, tmp)
    lag = lag_of(player)
    open_rewind_panel(player)
    if not ring_files(tmp):
        raise TestFailure("no ring file while rewinding")
    # Back in the past: what is heard trails live by more than the usual lag.
    wait_for(lambda: (live_moment() - player.moment()) % STEPS > lag + 2, 15,
             "the audio to jump back")
    print("rewinding: the audio plays from the ring")

    os.kill(recovery.icecast_pid(studio), 9)
    recovery.restart_icecast(studio)
    since = time.monotonic()
    recovery.heard_again(player, since, "after Icecast came back")
    wait_for(lambda: near(player.moment(), (live_moment() - lag) % STEPS, 3), 60,
             "the live tone")
    print(f"Icecast killed while rewinding and started again: live again after "
          f"{time.monotonic() - since:.0f} s")
    player.click(LIVE)  # the panel may still be open; Live closes it
    end_player(desk, studio, player, tmp)
    print("the ring file is gone after the exit")


@contextlib.contextmanager
def tmpfs(folder, options):
    """A tmpfs on `folder` while the block runs; False where mounting is refused."""
    folder.mkdir()
    result = subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tivel-test", str(folder)],
                            capture_output=True, text=True, timeout=30)
    if result.returncode != 0:
        print(f"no tmpfs ({result.stderr.strip()}): the case is left out")
        yield False
        return
    try:
        yield True
    finally:
        subprocess.run(["umount", "-l", str(folder)], capture_output=True, timeout=30)


def check_full_folder(desk, work, studio, sound):
    tmp = work / "full"
    with tmpfs(tmp, "size=1m,mode=0700") as mounted:
        if not mounted:
            return
        player = start_player(desk, work, studio, sound, tmp)
        lag = lag_of(player)

        wait_for(lambda: ring_files(tmp), 30, "the ring file")
        # The ring stops when a write finds the folder full, and its file goes at once, so
        # the folder's fullest moment is caught on the way.
        peak = [0]

        def stopped():
            info = os.statvfs(tmp)
            peak[0] = max(peak[0], (info.f_blocks - info.f_bfree) * info.f_frsize)
            return not ring_files(tmp)
        wait_for(stopped, 90, "the ring to stop", interval=0.02)
        filled = time.monotonic()
        if peak[0] < 512 * 1024:
            raise TestFailure(f"the ring stopped with only {peak[0]} bytes in its folder")
        # Live audio goes on well past the moment the folder filled.
        check_live_for(player, lag, 15, "after the ring's folder filled")
        print("the ring's folder filled: the ring stopped and the live tone plays on")
        end_player(desk, studio, player, tmp)


def check_folder_without_room_for_files(desk, work, studio, sound):
    tmp = work / "no-files"
    # Room for the folder itself and nothing more.
    with tmpfs(tmp, "size=1m,nr_inodes=1,mode=0700") as mounted:
        if not mounted:
            return
        player = start_player(desk, work, studio, sound, tmp)
        lag = lag_of(player)
        if ring_files(tmp):
            raise TestFailure("a ring file was made in a folder without room for one: "
                              + ", ".join(p.name for p in tmp.iterdir()))
        check_live_for(player, lag, 10, "without a ring")
        print("the ring's folder takes no new file: no ring, and the live tone plays")
        end_player(desk, studio, player, tmp)


def main():
    with tempfile.TemporaryDirectory(prefix="tivel-ts-") as folder:
        work = pathlib.Path(folder)
        with desktop.session(first_playable.SOURCE, work / "studio") as (desk, studio, sound):
            cases = [("icecast", check_icecast_killed_while_rewinding)]
            if os.geteuid() == 0:
                cases += [("full", check_full_folder),
                          ("no-files", check_folder_without_room_for_files)]
            else:
                print("not root: no tmpfs can be mounted, the full-folder cases are left out")
            only = os.environ.get("FAULTS_ONLY")
            for name, check in cases:
                if only and name != only:
                    continue
                case = work / name
                case.mkdir()
                try:
                    check(desk, case, studio, sound)
                except TestFailure:
                    for path in case.rglob("Tivel_*.Log"):
                        print("".join(path.read_text(errors="replace").splitlines(True)[-40:]))
                    raise


if __name__ == "__main__":
    desktop.run_test(main)
