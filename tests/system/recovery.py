#!/usr/bin/env python3
"""End to end: the media server goes away while a listener plays, again and again. Each of
five rounds freezes Icecast for 15 s (connections stay open but nothing flows) and lets it run
on, then kills it and starts it again on the same port. After each return the channel's tone
must be heard within 45 s: the player either plays or reports the failure that leads to its
next retry, never stays silent. The time from the server's return to the tone is printed.

The real `tivel` runs under Xvfb with its default output on a private sound server."""

import json
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import time

import desktop
import first_playable
from desktop import TestFailure, wait_for

ROUNDS = int(os.environ.get("RECOVERY_ROUNDS", "5"))
FREEZE_S = 15
BACK_WITHIN_S = 45


def icecast_pid(studio):
    state = json.loads((studio.folder / "channels" / "state.json").read_text())
    return int(state["icecast_pid"])


def restart_icecast(studio):
    """Starts Icecast again on its port; the studio's source clients reconnect by themselves."""
    done = subprocess.run([sys.executable,
                           str(first_playable.SOURCE / "tools" / "studio" / "channels.py"),
                           "start", "--dir", str(studio.folder)], timeout=180,
                          capture_output=True, text=True)
    if done.returncode != 0:
        raise TestFailure(f"Icecast did not start again: {done.stderr.strip()}")


def heard_again(player, since, what):
    """Waits for the tone of the channel playing before, and returns the seconds it took."""
    try:
        wait_for(lambda: player.heard_channel() == "Vexa", BACK_WITHIN_S, f"Vexa {what}")
    except TestFailure:
        tail = "".join(player.log_text().splitlines(True)[-30:])
        raise TestFailure(f"no Vexa tone within {BACK_WITHIN_S} s {what}; the player's log "
                          f"ends:\n{tail}") from None
    return time.monotonic() - since


def main():
    with tempfile.TemporaryDirectory(prefix="tivel-recovery-") as folder:
        work = pathlib.Path(folder)
        # As in the demo: Icecast asks the studio's listener check about every connection.
        with desktop.session(first_playable.SOURCE, work, "--stream-auth") as \
                (desk, studio, sound):
            (work / "player").mkdir()
            player = first_playable.Player(desk, work / "player", studio, sound,
                                           "[SETTING]\nADMIN=1\n")
            player.log_on()
            player.wait_channel("Vexa")
            print("Vexa plays")

            timings = []
            for round_number in range(1, ROUNDS + 1):
                pid = icecast_pid(studio)
                os.kill(pid, signal.SIGSTOP)
                try:
                    wait_for(lambda: player.heard_channel() is None, FREEZE_S, "silence")
                    deadline = time.monotonic() + FREEZE_S
                    while time.monotonic() < deadline:
                        player.fresh_audio(0.5)  # the freeze lasts its 15 s, heard or not
                finally:
                    os.kill(pid, signal.SIGCONT)
                frozen = heard_again(player, time.monotonic(), "after the freeze")

                os.kill(icecast_pid(studio), signal.SIGKILL)
                wait_for(lambda: player.heard_channel() is None, 15, "silence after the kill")
                restart_icecast(studio)
                killed = heard_again(player, time.monotonic(), "after the restart")
                timings.append((frozen, killed))
                print(f"round {round_number}: heard {frozen:.1f} s after the freeze ended, "
                      f"{killed:.1f} s after the restart")

            player.check_output()
            print("no GLib or GStreamer warning in the player's output")
            worst = max(max(pair) for pair in timings)
            print(f"server back -> tone heard: longest {worst:.1f} s of {BACK_WITHIN_S} s")


if __name__ == "__main__":
    desktop.run_test(main)
