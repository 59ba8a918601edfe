#!/usr/bin/env python3
"""End to end: the desktop's media controls. The real `tivel` runs under Xvfb with a private
session bus (a `dbus-daemon --session` of this test's own); the test drives it through MPRIS 2
with `gdbus`, as media keys and shell widgets do: the bus name and the root interface,
PlayPause stopping and playing (heard on the private sound server), Next and Previous moving
between the channels (their tones), the metadata naming the channel, the programme and the
music name a now-playing command sets, Volume changing the level, PropertiesChanged for each
change, Raise showing a player hidden to the tray, and Quit ending the player as the tray's
exit does."""

import os
import pathlib
import re
import subprocess

import desktop
from desktop import TestFailure, wait_for
from first_playable import HIDE, SOURCE, Player, read_ini, run_in_folder

BUS_NAME = "org.mpris.MediaPlayer2.tivel"
OBJECT = "/org/mpris/MediaPlayer2"
ROOT = "org.mpris.MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"
CHANNELS = ("Vexa", "Tolo", "Duna")
CODES = {"Vexa": "VEXA", "Tolo": "TOLO", "Duna": "RDUNA"}
STREAMS = {"Vexa": "quentamfm", "Tolo": "quentasfm", "Duna": "quentaDUNA"}


def start_session_bus(desk, folder):
    """A private session bus of the desktop's, listening on a socket in `folder`; returns
    its address once it answers."""
    folder.mkdir(mode=0o700, parents=True, exist_ok=True)
    printed = folder / "address"
    desk.start(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                f"--address=unix:path={folder / 'bus'}", "--print-address=1"],
               stdout=open(printed, "wb"))
    return wait_for(lambda: printed.exists() and printed.read_text().strip(), 20,
                    "the session bus")


class Mpris:
    """The player's MPRIS object, reached with gdbus over the private bus."""

    def __init__(self, env):
        self.env = env

    def _gdbus(self, *args, check=True):
        result = subprocess.run(["gdbus", "call", "--session", "--dest", BUS_NAME,
                                 "--object-path", OBJECT, *args], env=self.env,
                                capture_output=True, text=True, timeout=30)
        if check and result.returncode != 0:
            raise TestFailure(f"gdbus {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout.strip() if result.returncode == 0 else None

    def call(self, interface, method, *args):
        return self._gdbus("--method", f"{interface}.{method}", *args)

    def get(self, interface, name, check=True):
        """A property as gdbus prints its value, e.g. "'Playing'" or "0.5"."""
        out = self._gdbus("--method", "org.freedesktop.DBus.Properties.Get", interface, name,
                          check=check)
        if out is None:
            return None
        match = re.fullmatch(r"\(<(.*)>,\)", out, re.S)
        if not match:
            raise TestFailure(f"unexpected answer for {name}: {out}")
        return match.group(1)

    def set(self, interface, name, value):
        self._gdbus("--method", "org.freedesktop.DBus.Properties.Set", interface, name, value)

    def status(self):
        return self.get(PLAYER, "PlaybackStatus").strip("'")

    def metadata(self):
        """The metadata's text values: strings, the artist list's first name, object paths."""
        text = self.get(PLAYER, "Metadata")
        values = {}
        for key, value in re.findall(r"'([a-z]+:[A-Za-z]+)': <(.*?)>(?=, '[a-z]+:|\}$)", text):
            value = re.sub(r"^(objectpath |\[)", "", value).rstrip("]")
            values[key] = value.strip("'")
        return values


def wait_status(mpris, status):
    wait_for(lambda: mpris.status() == status, 20, f"PlaybackStatus {status}")


def wait_artist(mpris, name):
    wait_for(lambda: mpris.metadata().get("xesam:artist") == name, 20,
             f"the metadata to name {name}")


def main():
    run_in_folder("tivel-mpris-", run)


def run(work):
    with desktop.session(SOURCE, work) as (desk, studio, sound):
        address = start_session_bus(desk, work / "bus")
        desk.env["DBUS_SESSION_BUS_ADDRESS"] = address
        client_env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address)
        # Every signal the player sends on the bus, for the PropertiesChanged checks.
        signals = work / "signals.txt"
        desk.start(["gdbus", "monitor", "--session", "--dest", BUS_NAME], env=client_env,
                   stdout=open(signals, "wb"))

        player = Player(desk, work, studio, sound, "[SETTING]\nVolume=100\n")
        mpris = Mpris(client_env)
        wait_for(lambda: mpris.get(ROOT, "Identity", check=False) == "'Tivel'", 60,
                 "the player's name on the session bus")
        roots = {name: mpris.get(ROOT, name)
                 for name in ("DesktopEntry", "CanQuit", "CanRaise", "HasTrackList")}
        if roots != {"DesktopEntry": "'tivel'", "CanQuit": "true", "CanRaise": "true",
                     "HasTrackList": "false"}:
            raise TestFailure(f"root interface: {roots}")
        if mpris.get(PLAYER, "CanSeek") != "false" or mpris.get(PLAYER, "CanControl") != "true":
            raise TestFailure("the player interface offers seeking or no control")
        print(f"{BUS_NAME} on the bus before the log-on: Identity 'Tivel', {roots}")

        player.log_on()
        player.wait_channel("Vexa")
        wait_status(mpris, "Playing")
        wait_artist(mpris, "Vexa")
        meta = mpris.metadata()
        if meta.get("mpris:trackid") != "/tivel/channel/0":
            raise TestFailure(f"track id {meta.get('mpris:trackid')}")
        art = meta.get("mpris:artUrl", "")
        if not art.startswith("file://") or not pathlib.Path(art[len("file://"):]).is_file():
            raise TestFailure(f"the channel logo is no file: {art!r}")
        print(f"logged on: Vexa heard, Playing, metadata {meta}")

        mpris.call(PLAYER, "PlayPause")
        wait_status(mpris, "Stopped")
        wait_for(lambda: desktop.level(player.fresh_audio(0.5)) < 1.0, 30,
                 "silence after PlayPause")
        mpris.call(PLAYER, "PlayPause")
        wait_status(mpris, "Playing")
        player.wait_channel("Vexa")
        print("PlayPause stops (silence) and plays again (Vexa heard)")

        mpris.call(PLAYER, "Next")
        wait_artist(mpris, "Tolo")
        player.wait_channel("Tolo")
        mpris.call(PLAYER, "Previous")
        mpris.call(PLAYER, "Previous")
        wait_artist(mpris, "Duna")
        player.wait_channel("Duna")
        mpris.call(PLAYER, "Next")
        wait_artist(mpris, "Vexa")
        player.wait_channel("Vexa")
        print("Next and Previous move round the channels (Tolo, Duna, Vexa heard)")

        name = "시험곡 엠프리스"
        studio.run("send", STREAMS["Vexa"], "0001", f"VEXA\x0b{name} - 시험\x0b{name}")
        wait_for(lambda: mpris.metadata().get("xesam:title") == name, 60,
                 "the music name as the title")
        meta = mpris.metadata()
        if meta.get("xesam:artist") != "Vexa":
            raise TestFailure(f"metadata with the music name: {meta}")
        print(f"a now-playing command: title {name!r}, album {meta.get('xesam:album')!r}")

        loud = desktop.level(player.fresh_audio(0.5))
        mpris.set(PLAYER, "Volume", "<0.2>")
        if mpris.get(PLAYER, "Volume") != "0.20000000000000001":
            raise TestFailure(f"Volume reads {mpris.get(PLAYER, 'Volume')} after 0.2")
        wait_for(lambda: desktop.level(player.fresh_audio(0.3)) < loud * 0.5, 30,
                 "a lower level")
        mpris.set(PLAYER, "Volume", "<1.0>")
        wait_for(lambda: desktop.level(player.fresh_audio(0.3)) > loud * 0.8, 30,
                 "the level again")
        mpris.set(PLAYER, "Volume", "<0.6>")
        print(f"Volume 0.2 lowers the level, 1.0 restores it (level {loud:.0f})")

        # Raise brings back a player hidden to the tray.
        player.click(HIDE)
        wait_for(lambda: desk.find_window("Kivo") is None, 30, "the player to hide")
        mpris.call(ROOT, "Raise")
        wait_for(lambda: desk.find_window("Kivo"), 30, "the player to come back on Raise")
        print("Raise shows the player hidden to the tray")

        mpris.call(ROOT, "Quit")
        code = player.wait_exit()
        if code != 1:
            raise TestFailure(f"tivel ended with {code}, not 1 as the tray's exit")
        volume = read_ini(player.config / "Tivel.INI")[("SETTING", "VOLUME")]
        if volume != "60":
            raise TestFailure(f"saved volume {volume}, not the 60 set over the bus")
        print("Quit ends the player with status 1; the volume set over the bus is saved")

        monitor = signals.read_text(errors="replace")
        for expected in ("'PlaybackStatus': <'Stopped'>", "'PlaybackStatus': <'Playing'>",
                         "'Volume': <0.20000000000000001>", f"'xesam:title': <'{name}'>",
                         "'xesam:artist': <['Tolo']>"):
            if expected not in monitor:
                raise TestFailure(f"no PropertiesChanged with {expected}:\n{monitor[-3000:]}")
        print("PropertiesChanged told each change")
        player.check_output()
        print("no GLib or GStreamer warning in the player's output")


if __name__ == "__main__":
    desktop.run_test(main)
