#!/usr/bin/env python3
"""End to end: what is on air. A listener logs on in the full layout with "ADMIN" on; the
player shows the programme the studio's schedule has on air and the music name the studio
remembered ("/SomItem.asp"); a now-playing command sent on the stream changes the music name
of the channel it names and of no other; a command of a programme not on air is not shown as
the listener's music; a channel change switches the channel logo, the channel buttons, the
logo page and the programme; the music-list tab shows the studio's list of the programme; a
click on the programme name opens the programme's home page through the opener page.

Each check reads the player's diagnostic log and looks at the window's pixels. The studio's
clock is set to 10:30 of today, so each channel is in the middle of a programme for the
whole run and the player takes the clock's lead from the schedule.

Screenshots go to $TIVEL_SCREENSHOT_DIR when it is set."""

import datetime
import json
import os
import pathlib
import re
import subprocess
import sys
import urllib.request

import desktop
from desktop import TestFailure, wait_for
from first_playable import LAYOUT_TOGGLE, SOURCE, TOLO, Player, read_ini, run_in_folder
from pages import exit_through_tray, page_calls

sys.path.insert(0, str(SOURCE / "tools" / "studio"))
import onair_schedule  # noqa: E402  (the studio's own grid tells what is on air)

SHOTS = os.environ.get("TIVEL_SCREENSHOT_DIR")

# The built-in skin in player window pixels (left, top, right, bottom), full layout.
PROGRAMME_LINE = (26, 70, 146, 84)  # element Program
MUSIC_LINE = (26, 84, 146, 98)  # element Music
LOGO_PAGE = (164, 40, 237, 147)  # element imgWEB
CHANNEL_LOGO = (21, 49, 61, 59)  # 40 x 10 at the programme area's (13, 44) + (8, 5)
BUTTONS = {"Tolo": (13, 126, 64, 143), "Vexa": (67, 126, 107, 143)}  # elements TOLO, VEXA
MUSIC_TAB = (135, 167)  # element MusicTab (105, 160, 166, 175)
# The music list pane (element MusicWeb) starts at (26, 192); left of the story box (x 36 on)
# only the list's heading writes into these pixels.
MUSIC_LIST_HEADING = (28, 194, 36, 212)
OFF_WINDOW = (1000, 10)  # where the pointer rests so no button shows its hover look

# The logo page's channel colour (resources/Logo/Logo.html).
LOGO_TINT = {"Vexa": (0x91, 0x56, 0xCE), "Tolo": (0xC4, 0x40, 0x8E)}
CHANNELS = ("Vexa", "Tolo", "Duna")
CODES = ("VEXA", "TOLO", "RDUNA")
STREAMS = {"Vexa": "quentamfm", "Tolo": "quentasfm"}

STUDIO_TIME = datetime.time(10, 30)
LOG_ENTRY = re.compile(r"(?m)^\d{4}\.\d\d\.\d\d \d\d:\d\d:\d\d -?\d+ ")


# ---- the diagnostic log ------------------------------------------------------------------

def entries(player):
    """The diagnostic log's entries without their time fields; an entry may span lines."""
    return [entry.rstrip("\r\n") for entry in LOG_ENTRY.split(player.log_text())[1:]]


def index_of(log, match, start=0):
    """The index of the first entry from `start` on that `match` accepts, or None."""
    return next((i for i in range(start, len(log)) if match(log[i])), None)


def music_line(name):
    return f"m_CtlMusicName.Scroll =  {name}"


def programme_line(name):
    return f"m_CtlProgramName.Scroll =  {name}"


def wait_entry(player, text, what, start=0, timeout=60):
    """Waits for an entry equal to `text` at or after index `start`; returns its index."""
    def found():
        index = index_of(entries(player), lambda e: e == text, start)
        return None if index is None else (index,)
    return wait_for(found, timeout, what)[0]


COMMAND = "OnScriptCommand!! 0001 "


def command_fields(entry):
    """The parameter fields of a logged now-playing command."""
    return entry[len(COMMAND):].split("\x0b")


# ---- the picture -------------------------------------------------------------------------

class Picture(desktop.Picture):
    """The player window now."""

    def __init__(self, player):
        super().__init__(player.desk.screenshot(player.work / "window.ppm", player.window))

    def crop(self, rect):
        return tuple(self.pixels(rect))

    def count(self, rect, test):
        return sum(1 for pixel in self.pixels(rect) if test(pixel))


def near(colour, tolerance):
    return lambda p: all(abs(a - b) <= tolerance for a, b in zip(p, colour))


def ink(pixel):
    """A pixel of text on the lines' lavender or on a white page."""
    return sum(pixel) < 450


def line_still_with_text(player, rect):
    """The line shows text that stands still across two pictures."""
    first, second = Picture(player), Picture(player)
    return first.count(rect, ink) >= 20 and first.crop(rect) == second.crop(rect)


def line_moving_with_text(player, rect):
    first, second = Picture(player), Picture(player)
    return second.count(rect, ink) >= 10 and first.crop(rect) != second.crop(rect)


def logo_page_shows(player, channel):
    """The logo page draws the channel's disc in its colour, and no other channel's."""
    picture = Picture(player)
    counts = {name: picture.count(LOGO_PAGE, near(tint, 24)) for name, tint in LOGO_TINT.items()}
    return counts[channel] >= 150 and all(n < 40 for name, n in counts.items() if name != channel)


def rest_pointer(player):
    player.desk.move(*OFF_WINDOW)


def channel_look(player):
    """The pixels a channel change must change: the programme area's logo and the buttons."""
    rest_pointer(player)
    picture = Picture(player)
    return {"logo": picture.crop(CHANNEL_LOGO),
            **{name: picture.crop(rect) for name, rect in BUTTONS.items()}}


def screenshot(player, name):
    if SHOTS:
        rest_pointer(player)
        player.desk.screenshot(pathlib.Path(SHOTS) / name, player.window)


# ---- the studio --------------------------------------------------------------------------

def web_server(studio):
    return read_ini(studio.broadcaster_ini)[("BROADCASTER", "WEBSERVER")]


def set_studio_clock(studio, when):
    lead = round((when - datetime.datetime.now()).total_seconds())
    with urllib.request.urlopen(f"{web_server(studio)}/_studio/clock?ahead={lead}",
                                timeout=10) as reply:
        reply.read()


def requests_of(studio, path):
    log = studio.folder / "requests.log"
    if not log.exists():
        return []
    return [entry for entry in map(json.loads, log.read_text().splitlines())
            if entry["path"].lower() == path.lower()]


def send(studio, channel, param):
    studio.run("send", STREAMS[channel], "0001", param)


# ---- the test ----------------------------------------------------------------------------

def main():
    run_in_folder("tivel-onair-", run)


def run(work):
    with desktop.session(SOURCE, work) as (desk, studio, sound):
        studio_now = datetime.datetime.combine(datetime.date.today(), STUDIO_TIME)
        set_studio_clock(studio, studio_now)
        on_air = {name: onair_schedule.programme_on_air(n, studio_now)
                  for n, name in enumerate(CHANNELS)}
        later = studio_now + datetime.timedelta(minutes=20)
        if any(onair_schedule.programme_on_air(n, later) != on_air[name]
               for n, name in enumerate(CHANNELS)):
            raise TestFailure(f"a programme ends within 20 minutes of {STUDIO_TIME}: choose "
                              "another studio time")
        # The broadcaster's web server remembers a now-playing command of every channel.
        for name in CHANNELS:
            subprocess.run([sys.executable, str(SOURCE / "tools" / "studio" / "onair_items.py"),
                            "record-now", "--dir", str(studio.folder), name],
                           check=True, timeout=60, capture_output=True)

        player = Player(desk, work, studio, sound,
                        "[SETTING]\nShowType=2\nADMIN=1\nPlayercx=420\nPlayercy=180\n")
        player.log_on()
        vexa, tolo = on_air["Vexa"], on_air["Tolo"]
        wait_entry(player, f"DisplayData = {vexa.name}{vexa.id}", "the programme on air")
        check_replay(player, studio, on_air)
        wait_for(lambda: line_still_with_text(player, PROGRAMME_LINE), 30,
                 "the programme name standing on its line")
        wait_for(lambda: line_moving_with_text(player, MUSIC_LINE), 30,
                 "the music name running along its line")
        wait_for(lambda: logo_page_shows(player, "Vexa"), 60, "the logo page of Vexa")
        player.wait_channel("Vexa")
        print(f"log-on: programme {vexa.id} {vexa.name!r} on its line, the remembered music "
              "name runs below it, the logo page shows Vexa")

        # A now-playing command changes the music name of the channels it names.
        send(studio, "Vexa", f"VEXA\x0b시험곡 벡사 - 시험 (10:31)\x0b시험곡 벡사\x0b{vexa.id}")
        wait_entry(player, music_line("시험곡 벡사"), "Vexa's new music name")
        send(studio, "Vexa", "TOLO\x0b시험곡 톨로 - 시험 (10:31)\x0b시험곡 톨로")
        sent = wait_entry(player, "SetDisplayData 시험곡 톨로", "the command naming Tolo")
        log = entries(player)
        shown = [e for e in log[:sent] if e.startswith("m_CtlMusicName.Scroll")]
        if music_line("시험곡 톨로") in shown:
            raise TestFailure("Tolo's music name was shown while Vexa plays")
        print(f"a command naming Vexa changes its music name; one naming Tolo leaves it: "
              f"{shown[-1]!r}")

        # A command of a programme that is not on air is not the listener's music name; the
        # diagnostic mode shows it marked.
        foreign = next(p for p in onair_schedule.programme_grid(0, studio_now.date())
                       if p.id != vexa.id and not p.news)
        start = len(entries(player))
        send(studio, "Vexa", f"VEXA\x0b남의 곡 - 시험 (10:32)\x0b남의 곡\x0b{foreign.id}")
        wait_entry(player, f"SetDisplayData Cancel!!! {vexa.id}!={foreign.id}",
                   "the foreign command to be cancelled", start)
        log = entries(player)
        if music_line("남의 곡") in log:
            raise TestFailure("the foreign command's music name was shown as the listener's")
        if music_line("남의 곡  [AdminLOG]") not in log[start:]:
            raise TestFailure("the diagnostic mode did not show the foreign name marked")
        print(f"a command of {foreign.id}, not on air, is cancelled (shown only marked)")

        # A channel change switches the logo, the buttons, the logo page and the programme.
        before = channel_look(player)
        programme_before = Picture(player).crop(PROGRAMME_LINE)
        start = len(entries(player))
        player.click(TOLO)
        changed = wait_entry(player, f"DisplayData = {tolo.name}{tolo.id}",
                             "Tolo's programme", start)
        log = entries(player)
        first = index_of(log, lambda e: e.startswith("m_CtlMusicName.Scroll"), changed)
        if first is None or log[first] != music_line("시험곡 톨로"):
            shown = "no music name" if first is None else repr(log[first])
            raise TestFailure(f"Tolo shows {shown}, not the name its command gave it")
        if programme_line(tolo.name) not in log[changed:]:
            raise TestFailure("Tolo's programme name was not laid out")
        player.wait_channel("Tolo")
        wait_for(lambda: logo_page_shows(player, "Tolo"), 30, "the logo page of Tolo")
        after = channel_look(player)
        unchanged = [part for part in before if before[part] == after[part]]
        if unchanged:
            raise TestFailure(f"the channel change left {unchanged} as they were")
        wait_for(lambda: line_still_with_text(player, PROGRAMME_LINE)
                 and Picture(player).crop(PROGRAMME_LINE) != programme_before, 30,
                 "Tolo's programme name on the programme line")
        wait_for(lambda: any(f"sPrgID={tolo.id}" in r["query"]
                             for r in requests_of(studio, "/SomList.aspx")), 30,
                 "the music list of Tolo's programme")
        print(f"Tolo: {tolo.id} {tolo.name!r}, its music name, logo, buttons and logo page")

        # The music-list tab shows the studio's list of the programme in the lower pane.
        if Picture(player).count(MUSIC_LIST_HEADING, ink):
            raise TestFailure("the music list shows before its tab is chosen")
        player.click(MUSIC_TAB)
        wait_for(lambda: Picture(player).count(MUSIC_LIST_HEADING, ink) >= 5, 30,
                 "the music list's heading in the lower pane")
        print("the music-list tab shows the studio's list")
        screenshot(player, "player-onair-full.png")

        # A click on the programme name opens its home page through the opener page.
        calls = len(page_calls(studio))
        left, top, right, bottom = PROGRAMME_LINE
        player.click(((left + right) // 2, (top + bottom) // 2))
        call = wait_for(lambda: page_calls(studio)[calls:], 30, "the opener page's call")[0]
        home = f"{web_server(studio)}/program/home.asp?sPrgID={tolo.id}"
        if call["function"] != "LoginOpen" or call["args"][:1] != [home]:
            raise TestFailure(f"the opener page was called with {call}, not LoginOpen({home})")
        print(f"a click on the programme name opens {home} through the opener page")

        _, _, width, height = desk.geometry(player.window)
        player.click(LAYOUT_TOGGLE)
        wait_for(lambda: desk.geometry(player.window)[2:] != (width, height), 30, "compact size")
        screenshot(player, "player-onair-compact.png")

        exit_through_tray(desk, player)


def check_replay(player, studio, on_air):
    """At start-up the player asks for the last now-playing commands and runs them: each
    names its channel's programme on air and a piece of its playlist, and Vexa's music name
    is the one shown."""
    wait_for(lambda: requests_of(studio, "/SomItem.asp"), 30, "the request for the last commands")

    def replayed():
        log = entries(player)
        asked = index_of(log, lambda e: "LASTSCRIPTCOMMAND_WEB : " in e)
        body = index_of(log, lambda e: e.startswith(" body : "), asked or 0)
        if asked is None or body is None:
            return None
        commands = [i for i in range(body, len(log)) if log[i].startswith(COMMAND)]
        return (log, commands[:3]) if len(commands) >= 3 else None

    log, commands = wait_for(replayed, 30, "the last commands to be run")
    for index, name, code in zip(commands, CHANNELS, CODES):
        parts = command_fields(log[index])
        programme = on_air[name]
        playlist = [music for music, _ in onair_schedule.programme_playlist(programme.id)]
        if parts[0] != code or parts[3] != programme.id or parts[2] not in playlist:
            raise TestFailure(f"{name}'s remembered command was {parts}")
    vexa_music = command_fields(log[commands[0]])[2]
    shown = index_of(log, lambda e: e == music_line(vexa_music), commands[0])
    if shown is None or programme_line(on_air["Vexa"].name) not in log[shown:]:
        raise TestFailure(f"the remembered music name {vexa_music!r} was not shown")
    print(f"the remembered commands of the three channels ran; Vexa shows {vexa_music!r}")


if __name__ == "__main__":
    desktop.run_test(main)
