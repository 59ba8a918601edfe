#!/usr/bin/env python3
"""End to end: rewinding live radio. With "OnUseRec" on, the listener plays Vexa, finds the
rewind button refusing while less than 11 s are on record, plays on for 70 s, opens the
rewind panel (the audio jumps back to the oldest recorded point), drags its slider to about
20 s (the tone heard is the one the studio sent about 20 s after that point) and returns to
live with the Live button. A second run with "OnUseRec" off gets the message box instead.

The studio's tones tell the moment the audio left the studio (one step every 2 s), so each
check compares moments. Screenshots go to $TIVEL_SCREENSHOT_DIR when it is set;
$REWIND_PLAY_SECONDS plays longer before rewinding (300 for the full five minutes)."""

import os
import pathlib
import re
import tempfile
import time

import desktop
import first_playable
from desktop import TestFailure, wait_for

SHOTS = os.environ.get("TIVEL_SCREENSHOT_DIR")
PLAY_SECONDS = int(os.environ.get("REWIND_PLAY_SECONDS", "70"))

# The built-in skin, in player window pixels: the rewind button, and inside the rewind panel
# (placed at 13,44) the Live button and the slider's track (thumb 9 px wide).
REWIND = (19, 29)
PANEL = (13, 44)
LIVE = (PANEL[0] + 98, PANEL[1] + 63)
TRACK_LEFT, TRACK_WIDTH, TRACK_Y, THUMB = PANEL[0] + 12, 125, PANEL[1] + 43, 9
PANEL_TITLE = (PANEL[0] + 120, PANEL[1] + 6)  # the panel's purple title bar
STEP_S, STEPS, HZ_STEP = 2, 160, 20


class RewindPlayer(first_playable.Player):
    def moment(self):
        """The studio moment (mod 160) of the Vexa tone heard now."""
        hz = desktop.dominant_hz(self.fresh_audio(0.5))
        if desktop.channel_of(hz) != "Vexa":
            raise TestFailure(f"{hz:.0f} Hz is not Vexa's tone")
        return round((hz - desktop.CHANNEL_BASE_HZ["Vexa"]) / HZ_STEP) % STEPS

    def pixel(self, point):
        """The colour of a player window pixel, from a screenshot."""
        return self.desk.pixel(self.window, point, self.work / "window.ppm")

    def panel_shown(self):
        r, g, b = self.pixel(PANEL_TITLE)
        return b > 150 and r > 90 and g < r  # the title bar's violet


def moments_apart(later, earlier):
    return (later - earlier) % STEPS


def near(value, expected, tolerance):
    return abs(((value - expected + STEPS // 2) % STEPS) - STEPS // 2) <= tolerance


def with_time_shift(desk, work, studio, sound):
    player = RewindPlayer(desk, work, studio, sound, "[SETTING]\nOnUseRec=1\nADMIN=1\n")
    player.log_on()
    player.wait_channel("Vexa")
    print("Vexa plays with time-shift on")

    # A script command the studio sends inside the stream reaches the player through the
    # desktop's own audio output.
    param = "VEXA\x0b사연이 도착했습니다\x0b신청곡"
    studio.run("send", "quentamfm", "0002", param)
    wait_for(lambda: f"OnScriptCommand!! 0002 {param}" in player.log_text(), 30,
             "the studio's script command in the player's log")
    print("the studio's script command is raised by the player")

    player.click(REWIND)
    refusal = re.compile(r"10초 이상의 스트림이 저장되어있지 않습니다\.  (-?\d+), (-?\d+), (-?\d+)")
    refused = wait_for(lambda: refusal.search(player.log_text()), 30,
                       "the refusal with less than 11 s on record")
    refused_at = time.monotonic()
    on_record = int(refused[3]) - int(refused[1])
    if player.panel_shown():
        raise TestFailure("the rewind panel opened with less than 11 s on record")
    print(f"rewind with {on_record} s on record: refused, logged, no panel")

    # Play on until the plug-in holds PLAY_SECONDS: the span on record is what this is about.
    remaining = refused_at + PLAY_SECONDS - on_record - time.monotonic()
    if remaining > 0:
        time.sleep(remaining)
    live = player.moment()
    lag = moments_apart(int(time.time() // STEP_S) % STEPS, live)
    player.click(REWIND)
    wait_for(player.panel_shown, 30, "the rewind panel")
    if SHOTS:
        name = "rewind-5m00.png" if PLAY_SECONDS >= 300 else "rewind-1m10.png"
        desk.screenshot(pathlib.Path(SHOTS) / name, player.window)
    shown = re.search(r"RecDlg (-?\d+) (-?\d+) (\S+)", player.log_text())
    if not shown:
        raise TestFailure("the panel's range and label were not logged")
    lower, upper, label = int(shown[1]), int(shown[2]), shown[3]
    span = upper - lower
    expected_label = "5:00" if span > 300 else f"{span:02d}s" if span <= 60 else \
        f"{span // 60}:{span % 60:02d}"
    # The span is what was played since recording began, which the refusal's numbers said.
    if label != expected_label or not min(PLAY_SECONDS, 300) - 3 <= span <= PLAY_SECONDS + 5:
        raise TestFailure(f"the panel shows {label} for {lower}..{upper} s on record")
    print(f"rewind panel: {label} on record ({lower}..{upper} s)")
    # The plug-in now plays from the oldest recorded point, and the label is what can be
    # rewound: what is heard now was sent `span` seconds before the live edge heard now.
    def jumped():
        # Two readings that agree: a window across the jump mixes two tones into a third.
        now, again = player.moment(), player.moment()
        live_now = (int(time.time() // STEP_S) - lag) % STEPS
        return (again, live_now) if near(again, now, 1) and moments_apart(live, again) > 3 \
            else None

    oldest, live_now = wait_for(jumped, 30, "the audio jumping back")
    behind = moments_apart(live_now, oldest) * STEP_S
    print(f"rewind: live moment {live_now}, now moment {oldest}: {behind} s behind live, "
          f"{span} s on the label")
    if not near(oldest, (live_now - span // STEP_S) % STEPS, 1):
        raise TestFailure(f"the oldest point heard is {behind} s behind live, the label says "
                          f"{span} s")

    # Drag the slider to about 20 s (a press away from the thumb moves it there).
    target = TRACK_LEFT + THUMB // 2 + round((20 - lower) * (TRACK_WIDTH - THUMB) / span)
    x, y, _, _ = desk.geometry(player.window)
    desk.move(x + target, y + TRACK_Y)
    desk.xdotool("mousedown", 1)
    desk.move(x + target + 1, y + TRACK_Y)
    desk.move(x + target, y + TRACK_Y)
    desk.xdotool("mouseup", 1)
    if span < 300:
        expected = (oldest + (20 - lower) // STEP_S) % STEPS
        heard = []
        try:
            wait_for(lambda: near(heard.append(player.moment()) or heard[-1], expected, 2), 10,
                     f"the tone sent about 20 s after the oldest point (moment {expected})")
        except TestFailure as failure:
            raise TestFailure(f"{failure}; heard moments {heard[-5:]}") from None
        print(f"slider at about 20 s: moment {player.moment()}, expected about {expected}")
    else:
        # A full ring keeps recording live audio over its oldest part, so the oldest point
        # heard at the jump has moved on: only a ring still filling has a fixed start.
        print(f"slider at about 20 s: moment {player.moment()} (the ring is full)")

    player.click(LIVE)
    wait_for(lambda: near(player.moment(), (int(time.time() // STEP_S) - lag) % STEPS, 2), 15,
             "the live tone")
    wait_for(lambda: not player.panel_shown(), 30, "the panel to go")
    print("Live button: the live tone returns and the panel goes")


def without_time_shift(desk, work, studio, sound):
    player = RewindPlayer(desk, work, studio, sound, "[SETTING]\nOnUseRec=0\nADMIN=1\n")
    player.log_on()
    player.wait_channel("Vexa")
    player.click(REWIND)
    wait_for(lambda: len(desk.xdotool("search", "--onlyvisible", "--name", "^Kivo$",
                                      check=False).split()) >= 2, 30, "the message box")
    print("rewind with OnUseRec 0: the message box asks to switch it on")


def main():
    with tempfile.TemporaryDirectory(prefix="tivel-rewind-") as folder:
        work = pathlib.Path(folder)
        with desktop.session(first_playable.SOURCE, work / "on") as (desk, studio, sound):
            try:
                with_time_shift(desk, work / "on", studio, sound)
            except TestFailure:
                # The player's own account of what happened.
                for path in (work / "on" / "state").rglob("Tivel_*.Log"):
                    print("".join(path.read_text(errors="replace").splitlines(True)[-40:]))
                raise
        with desktop.session(first_playable.SOURCE, work / "off") as (desk, studio, sound):
            without_time_shift(desk, work / "off", studio, sound)


if __name__ == "__main__":
    desktop.run_test(main)
