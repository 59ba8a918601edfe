#!/usr/bin/env python3
"""End to end: a listener logs on, plays every channel of the studio, stops, mutes, changes the
volume and the layout, hides the player to the tray, brings it back, and exits through the
tray menu. The real `tivel` runs under Xvfb with a real tray host; the audio it plays is
recorded and identified by the studio's channel tones.

Screenshots go to $TIVEL_SCREENSHOT_DIR when it is set."""

import json
import os
import pathlib
import subprocess
import tempfile
import urllib.error
import urllib.request

import desktop
from desktop import TestFailure, wait_for

BIN = pathlib.Path(os.environ["TIVEL_PROGRAM_DIR"])
SOURCE = pathlib.Path(os.environ["TIVEL_SOURCE_DIR"])
SHOTS = os.environ.get("TIVEL_SCREENSHOT_DIR")

# Centres of the built-in skin's controls in the player window (normal layout unless named).
TOLO, VEXA, DUNA = (38, 134), (87, 134), (132, 134)
PLAY, STOP, MUTE = (37, 29), (54, 29), (126, 28)
VOLUME_TRACK = (138, 225, 27)  # left, right, y
LAYOUT_TOGGLE, HIDE = (217, 4), (229, 4)
LAYOUT_TOGGLE_COMPACT = (68, 27)


def read_ini(path):
    values = {}
    section = None
    for line in pathlib.Path(path).read_text(errors="replace").splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1].upper()
        elif "=" in line and section:
            key, value = line.split("=", 1)
            values[(section, key.strip().upper())] = value.strip()
    return values


class Player:
    """The real player on the desktop, heard through the sound server with its default
    output."""

    def __init__(self, desk, work, studio, sound, settings=None, program=None,
                 before_start=None, env=None):
        self.desk, self.work = desk, work
        self.audio = sound.recording
        self.config = work / "config"
        self.config.mkdir()
        if settings:
            (self.config / "Tivel.INI").write_text(settings)
        if before_start:
            before_start(self.config)
        run = work / "run"
        run.mkdir(mode=0o700)
        self.env = dict(desk.env,
                        TIVEL_BROADCASTER=str(studio.broadcaster_ini),
                        TIVEL_CONFIG_DIR=str(self.config),
                        XDG_STATE_HOME=str(work / "state"),
                        XDG_CONFIG_HOME=str(work / "xdg-config"),
                        XDG_CACHE_HOME=str(work / "cache"),
                        XDG_RUNTIME_DIR=str(run),
                        HOME=str(work / "home"),
                        QT_QPA_PLATFORM="xcb")
        self.env = sound.client_env(dict(self.env, **(env or {})))
        self.env.pop("TIVEL_PROGRAM_DIR", None)
        # Nothing is registered: the player's first start repairs that itself.
        self.output = work / "tivel.log"
        self.proc = desk.start([str(program or BIN / "tivel")], env=self.env,
                               stderr=open(self.output, "wb"))
        self.window = None

    def visible_windows(self):
        return self.desk.xdotool("search", "--onlyvisible", "--pid", self.proc.pid,
                                 check=False).split()

    def log_on(self, shot=None):
        login = wait_for(lambda: self.desk.find_window("Kivo Login"), 30, "the log-on window")
        if shot:
            self.shot(shot)
        x, y, _, _ = self.desk.geometry(login)
        self.desk.click(x + 150, y + 72)
        self.desk.type_text("demo")
        self.desk.click(x + 150, y + 101)
        self.desk.type_text("demo")
        self.desk.key("Return")
        self.window = wait_for(lambda: self.desk.find_window("Kivo"), 30, "the player window")

    def log_text(self):
        """The diagnostic log (written with "ADMIN" on)."""
        return "".join(p.read_text(errors="replace")
                       for p in (self.work / "state").rglob("Tivel_*.Log"))

    def check_output(self):
        desktop.check_no_glib_complaints(self.output)

    def tray_item(self, ups, shot=None):
        """Chooses the tray menu's item `ups` places from the bottom. Keys pressed before the
        menu took the keyboard are lost, so the choice is made again while the menu stays."""
        shown = set(self.visible_windows())
        for attempt in range(3):
            self.desk.click(*tray_icon(self.desk), button=3)
            menu = wait_for(lambda: set(self.visible_windows()) - shown, 30, "the tray menu")
            if shot:
                self.shot(shot)
            for _ in range(ups):
                self.desk.key("Up")
            self.desk.key("Return")
            try:
                wait_for(lambda: not menu & set(self.visible_windows()), 30,
                         "the tray menu to close")
                return
            except TestFailure:
                print(f"the tray menu took no choice (try {attempt + 1}); again")
                self.desk.key("Escape")
                wait_for(lambda: not menu & set(self.visible_windows()), 30,
                         "the tray menu to close on Escape")
        raise TestFailure("the tray menu never took a choice")

    def wait_exit(self, timeout=60):
        """Waits for the player to end; on a time-out shows what it was doing."""
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.shot("exit-timeout.png")
            tail = self.output.read_text(errors="replace").splitlines()[-40:]
            raise TestFailure("the player did not end; its output ends with:\n"
                              + "\n".join(tail)) from None

    def shot(self, name):
        if SHOTS:
            self.desk.screenshot(pathlib.Path(SHOTS) / name)

    def click(self, point, button=1):
        x, y, _, _ = self.desk.geometry(self.window)
        self.desk.click(x + point[0], y + point[1], button)

    def audio_bytes(self):
        return self.audio.stat().st_size if self.audio.exists() else 0

    def fresh_audio(self, seconds):
        """Waits until the recording holds `seconds` of audio newer than now."""
        start = self.audio_bytes()
        need = int(seconds * desktop.RAW_RATE * 2)
        wait_for(lambda: self.audio_bytes() >= need and
                 (self.audio_bytes() - start >= need or self.audio_bytes() < start),
                 20, f"{seconds} s of new audio")
        return desktop.samples(self.audio, seconds)

    def heard_channel(self):
        values = self.fresh_audio(1.0)
        if desktop.level(values) < 100:
            return None  # silence has no tone
        return desktop.channel_of(desktop.dominant_hz(values))

    def wait_channel(self, name):
        # A new channel restarts the recording; allow for its start, and for one retry of a
        # stream that broke off at its start (the player tries again after 30 s).
        wait_for(lambda: self.heard_channel() == name, 45, f"the tone of {name}")


def run_in_folder(prefix, run):
    """Runs `run(work)` in a fresh folder; on a failure prints the end of every diagnostic log
    the players wrote there."""
    with tempfile.TemporaryDirectory(prefix=prefix) as folder:
        work = pathlib.Path(folder)
        try:
            run(work)
        except TestFailure:
            for pattern in ("Tivel_*.Log", "tivel.log"):
                for path in work.rglob(pattern):
                    print(f"---- the end of {path.relative_to(work)}")
                    print("".join(path.read_text(errors="replace").splitlines(True)[-60:]))
            raise


POPUP_HOUR_S = 3600  # the player shows no ending popup while the machine is younger


def uptime_seconds():
    return float(pathlib.Path("/proc/uptime").read_text().split()[0])


def popup_due_at_hiding():
    """Whether hiding the player now brings the ending popup (the first hiding of a run does
    once the machine is an hour old). Close to that hour the player's reading and ours may fall
    on either side of it, so this first waits until the hour is surely past."""
    if POPUP_HOUR_S - 300 < uptime_seconds() < POPUP_HOUR_S + 60:
        wait_for(lambda: uptime_seconds() > POPUP_HOUR_S + 60, 600,
                 "the machine's first hour to pass")
    return uptime_seconds() > POPUP_HOUR_S


def requested(studio, path):
    log = studio.folder / "requests.log"
    return log.exists() and any(json.loads(line)["path"].lower() == path.lower()
                                for line in log.read_text().splitlines())


def close_ending_popup(desk, studio):
    """Waits for the ending popup with the studio's page and closes it by its close area."""
    popup = wait_for(lambda: desk.find_window("Kivo Web"), 60, "the ending popup")
    wait_for(lambda: requested(studio, "/defaultad/kivo_endingpopup.htm"), 30, "its page")
    px, py, pw, _ = desk.geometry(popup)
    desk.click(px + pw - 23, py + 13)
    wait_for(lambda: desk.find_window("Kivo Web") is None, 30, "the ending popup to close")


def tray_icon(desk):
    """Where the player's icon sits in the tray (the only icon, at its right end)."""
    tx, ty, tw, th = desk.geometry(desk.find_window("panel", visible=False))
    return tx + tw - th // 2, ty + th // 2


def check_stream_tokens(studio):
    """The media server let the player in with its token and refuses a malformed one."""
    decisions = [json.loads(line) for line in
                 (studio.folder / "StreamAuth.log").read_text().splitlines()]
    if not decisions or not all(d["accepted"] for d in decisions):
        raise TestFailure(f"the player's stream requests were not all accepted: {decisions}")
    for query in ("", "?bm90IGEgdG9rZW4=E"):
        try:
            urllib.request.urlopen(studio.media_address("quentamfm") + query, timeout=5).close()
            raise TestFailure(f"a stream request with the token {query!r} was let in")
        except urllib.error.HTTPError as error:
            if error.code != 401:
                raise TestFailure(f"a malformed token got HTTP {error.code}, not 401")
    print("stream tokens: the player's are accepted, malformed ones refused")


def main():
    with tempfile.TemporaryDirectory(prefix="tivel-system-") as folder:
        run(pathlib.Path(folder))


def run(work):
    with desktop.session(SOURCE, work, "--stream-auth") as (desk, studio, sound):
        player = Player(desk, work, studio, sound)

        player.log_on(shot="login.png")
        player.wait_channel("Vexa")
        print("logged on; the stored channel (Vexa) plays")
        check_stream_tokens(studio)
        player.shot("player-normal-short.png")

        for button, name in ((TOLO, "Tolo"), (DUNA, "Duna"), (VEXA, "Vexa")):
            player.click(button)
            player.wait_channel(name)
            print(f"{name} button: {name} heard")

        player.click(STOP)
        wait_for(lambda: desktop.level(player.fresh_audio(0.5)) < 1.0, 30, "silence after stop")
        # The silence stays: nothing plays on behind the stopped player.
        if desktop.level(player.fresh_audio(1.5)) >= 1.0:
            raise TestFailure("sound is heard again after stop")
        print("stop: the sound stops")

        player.click(PLAY)
        player.wait_channel("Vexa")
        loud = desktop.level(player.fresh_audio(0.5))
        player.click(MUTE)
        wait_for(lambda: desktop.level(player.fresh_audio(0.3)) < loud * 0.02, 30, "silence")
        player.click(MUTE)
        wait_for(lambda: desktop.level(player.fresh_audio(0.3)) > loud * 0.5, 30, "sound again")
        print(f"mute silences and unmute restores (level {loud:.0f})")

        left, right, track_y = VOLUME_TRACK
        player.click((left + (right - left) // 10, track_y))
        wait_for(lambda: desktop.level(player.fresh_audio(0.3)) < loud * 0.5, 30, "a lower level")
        player.click((left + (right - left) * 9 // 10, track_y))
        wait_for(lambda: desktop.level(player.fresh_audio(0.3)) > loud * 1.2, 30, "a higher level")
        print("the volume slider changes the level")

        _, _, width, height = desk.geometry(player.window)
        player.click(LAYOUT_TOGGLE)
        wait_for(lambda: desk.geometry(player.window)[2:] != (width, height), 30, "compact size")
        player.shot("player-compact.png")
        player.click(LAYOUT_TOGGLE_COMPACT)
        wait_for(lambda: desk.geometry(player.window)[2:] == (width, height), 30, "normal size")
        print("the layout toggle switches to compact and back")

        # Log off through the tray menu, then log on again from the tray icon.
        icon = tray_icon(desk)
        player.tray_item(3)  # from the bottom: 프로그램 종료, 숨기기, 로그오프
        wait_for(lambda: desk.find_window("Kivo") is None, 30, "the player to go at log-off")
        wait_for(lambda: desktop.level(player.fresh_audio(0.5)) < 1.0, 30, "silence after log-off")
        desk.click(*icon)
        player.log_on()
        player.wait_channel("Vexa")
        print("log-off ends the player; logging on from the tray icon shows it playing again")

        # Move the window by its background (the title strip, clear of its buttons) so its
        # position is worth saving.
        x, y, _, _ = desk.geometry(player.window)
        desk.move(x + 140, y + 6)
        desk.xdotool("mousedown", 1)
        desk.move(x + 240, y + 106)
        desk.xdotool("mouseup", 1)
        moved = wait_for(lambda: (lambda g: g[:2] if g[:2] != (x, y) else None)(
            desk.geometry(player.window)), 30, "the window to move")
        print(f"dragged to {moved}")

        popup_expected = popup_due_at_hiding()
        player.click(HIDE)
        wait_for(lambda: desk.find_window("Kivo") is None, 30, "the player to hide")
        if popup_expected:
            # It would stand over the desktop for the rest of the test.
            close_ending_popup(desk, studio)
        player.shot("tray-only.png")
        desk.click(*icon)
        wait_for(lambda: desk.find_window("Kivo"), 30, "the player to come back")
        print("hide leaves the tray icon; a left click brings the player back")

        player.tray_item(1, shot="tray-menu.png")  # the last item: 프로그램 종료
        code = player.wait_exit()
        if code != 1:
            raise TestFailure(f"tivel ended with {code}, not 1")
        ini = read_ini(player.config / "Tivel.INI")
        saved = (int(ini[("SETTING", "PLAYERCX")]), int(ini[("SETTING", "PLAYERCY")]))
        if saved != moved:
            raise TestFailure(f"saved position {saved}, window was at {moved}")
        volume = int(ini[("SETTING", "VOLUME")])
        if not 80 <= volume <= 100:
            raise TestFailure(f"saved volume {volume}")
        print(f"exit item: status 1, Tivel.INI holds position {saved} and volume {volume}")
        player.check_output()
        print("no GLib or GStreamer warning in the player's output")


if __name__ == "__main__":
    desktop.run_test(main)
