#!/usr/bin/env python3
"""End to end: the broadcaster's web services failing under a listener. For each fault mode of
the studio's switches (`silent`, `slow`, `truncated`, `garbage`, `empty`, `error` = HTTP 500)
one player walks through the phases that talk to the web:

1. log-on with "/player/CheckID.asp" switched: an answer that is no answer (nothing, cut off,
   an error status, no reply until the time-out) fails without a message and leaves the log-on
   window open; an unexpected text shows the generic failure message and is reported; a slow
   answer still logs on;
2. log-on again with "/player/CheckID_Log.asp", the schedules, "/SomItem.asp",
   "/SomList.aspx", the opener page and the side advertisement switched: the player logs on
   and plays the stored channel with whatever display it can make of what arrived
   ("마지막 선곡 데이터 없음" when the last commands did not come, no programme when no
   schedule did);
3. a story posted with "/UserNote/RegisterKivoMemoInfo.aspx" switched: the box shows
   "전송이 실패되었습니다." and the failure is reported, unless the answer, however slow,
   arrives whole.

Last, a listener gives up on a log-on whose check hangs and exits through the tray menu: the
menu opens beside the waiting log-on window and the player ends without waiting for the check.

The failure reports ("/player/ErrorLog/ErrorLog.asp") answer in the same mode, but for
`silent`, where each report would hold the player for its 30 s time-out.

After each phase the player still runs and its settings file is the one written before the
start or a valid rewrite of it; at the end it exits through the tray with status 1 and has
printed no GLib or GStreamer warning. While a silent request hangs, the window it belongs to
still follows a drag. The schedules are not made silent or slow here: six answers in a row
would hold the start-up for minutes; the UI thread's stalls during those are measured by
bench/web's web_logon_bench instead."""

import random
import subprocess
import sys
import urllib.parse

import desktop
from desktop import TestFailure, wait_for
from first_playable import SOURCE, Player, read_ini, run_in_folder
# Before onair, which puts the studio's folder (with a stories module of its own) on the path.
from stories import SEND, STORY_BOX, stories  # isort: skip
from onair import Picture, entries, ink, requests_of  # isort: skip
from pages import close_ending_popup, exit_through_tray

CHECK = "/player/CheckID.asp"
LOG = "/player/CheckID_Log.asp"
SCHEDULE = "/player/schedule.asp"
SOM_ITEM = "/SomItem.asp"
SOM_LIST = "/SomList.aspx"
STORY = "/UserNote/RegisterKivoMemoInfo.aspx"
ERROR_LOG = "/player/ErrorLog/ErrorLog.asp"
# The pages the player window loads at its start: the hidden opener page and the side
# advertisement.
PAGES = ("/player/winopener.html", "/player/kivoStarAd.asp")

SETTINGS = "[SETTING]\nShowType=2\nADMIN=1\nPlayercx=300\nPlayercy=120\n"
# Places in the windows' own pixels whose press drags the window: the log-on window's title
# band right of its texts, the player's title strip clear of its buttons.
LOGIN_GRIP = (250, 12)
PLAYER_GRIP = (140, 6)
LOGIN_ID, LOGIN_PASSWORD = (150, 72), (150, 101)

NO_DATA = "마지막 선곡 데이터 없음"
FAILED = "전송이 실패되었습니다."
ANSWER_PREFIX = "admin.. 방명록 쓰기 결과 : "
GENERIC_FAILURE = "FFFF0001"
STORY_FAILURE = "FFFF0010"


class Mode:
    """A switch mode and what the player makes of it in each phase."""

    def __init__(self, name, logs_on, message, no_data, schedule, story_fails=True):
        self.name = name
        self.logs_on = logs_on  # the log-on check still succeeds
        self.message = message  # the check shows the generic failure message
        self.no_data = no_data  # the last commands read as nothing arrived
        self.schedule = schedule  # the schedules are switched too
        self.story_fails = story_fails


MODES = (
    # Every silent request ends by its time-out: 30 s for the log-on's and the last commands',
    # 6 s for the story's answer.
    Mode("silent", logs_on=False, message=False, no_data=True, schedule=False),
    Mode("slow", logs_on=True, message=False, no_data=False, schedule=False, story_fails=False),
    Mode("truncated", logs_on=False, message=False, no_data=False, schedule=True),
    Mode("garbage", logs_on=False, message=True, no_data=False, schedule=True),
    Mode("empty", logs_on=False, message=False, no_data=True, schedule=True),
    Mode("error", logs_on=False, message=False, no_data=True, schedule=True),
)


def main():
    run_in_folder("tivel-faults-", run)


def run(work):
    with desktop.session(SOURCE, work) as (desk, studio, sound):
        # The web server remembers a now-playing command of every channel, so that a cut or
        # slow answer of the last commands has something to cut.
        for channel in ("Vexa", "Tolo", "Duna"):
            subprocess.run([sys.executable, str(SOURCE / "tools" / "studio" / "onair_items.py"),
                            "record-now", "--dir", str(studio.folder), channel],
                           check=True, timeout=60, capture_output=True)
        # By hand, modes may be named on the command line.
        names = sys.argv[1:] or [mode.name for mode in MODES] + ["exit"]
        for mode in MODES:
            if mode.name in names:
                run_mode(desk, studio, sound, work / mode.name, mode)
        if "exit" in names:
            exit_while_check_hangs(desk, studio, sound, work / "exit")


def garbage_begins_with_zero(request):
    """Whether the studio's `garbage` answer to this request begins with a zero byte (its
    bytes come from a generator seeded with the request's target)."""
    target = request["path"] + ("?" + request["query"] if request["query"] else "")
    return random.Random(target).getrandbits(8) == 0


def start_log_on(desk, studio):
    """Types the demo account into the log-on window and confirms; returns the window once
    the studio was asked."""
    login = wait_for(lambda: desk.find_window("Kivo Login"), 60, "the log-on window")
    x, y, _, _ = desk.geometry(login)
    desk.click(x + LOGIN_ID[0], y + LOGIN_ID[1])
    desk.type_text("demo")
    desk.click(x + LOGIN_PASSWORD[0], y + LOGIN_PASSWORD[1])
    desk.type_text("demo")
    desk.key("Return")
    wait_for(lambda: requests_of(studio, CHECK), 30, "the log-on check to be asked")
    return login


def switch(studio, paths, mode):
    for path in paths:
        studio.run("switch", path, mode)


class Session:
    """One player through the phases with one fault mode."""

    def __init__(self, desk, studio, sound, folder, mode):
        self.desk, self.studio, self.mode = desk, studio, mode
        folder.mkdir()
        self.player = Player(desk, folder, studio, sound, SETTINGS)
        self.settings = self.player.config / "Tivel.INI"
        self.written = self.settings.read_bytes()

    def alive(self, phase):
        code = self.player.proc.poll()
        if code is not None:
            raise TestFailure(f"{self.mode.name}, {phase}: tivel ended with {code}")

    def check_settings(self, phase):
        """The file is the one written before the start, or a whole settings file keeping
        its values."""
        data = self.settings.read_bytes()
        if data == self.written:
            return "unchanged"
        try:
            text = data.decode("utf-8")
        except UnicodeDecodeError as error:
            raise TestFailure(f"{self.mode.name}, {phase}: Tivel.INI is not UTF-8: {error}")
        for line in text.splitlines():
            line = line.strip()
            if line and not (line.startswith("[") and line.endswith("]")) and "=" not in line \
                    and not line.startswith(";"):
                raise TestFailure(f"{self.mode.name}, {phase}: Tivel.INI holds {line!r}")
        values = read_ini(self.settings)
        for key, value in ((("SETTING", "ADMIN"), "1"), (("SETTING", "SHOWTYPE"), "2")):
            if values.get(key) != value:
                raise TestFailure(f"{self.mode.name}, {phase}: Tivel.INI lost {key} = {value}: "
                                  f"{text!r}")
        return "validly rewritten"

    def after(self, phase):
        self.alive(phase)
        print(f"{self.mode.name}, {phase}: the player runs, Tivel.INI "
              f"{self.check_settings(phase)}")

    def follows_drag(self, window, grip, pending, what):
        """The window moves when dragged while `pending()` says the request still hangs."""
        x, y, _, _ = self.desk.geometry(window)
        self.desk.move(x + grip[0], y + grip[1])
        self.desk.xdotool("mousedown", 1)
        self.desk.move(x + grip[0] + 60, y + grip[1] + 40)
        self.desk.xdotool("mouseup", 1)
        wait_for(lambda: self.desk.geometry(window)[:2] != (x, y), 20, f"{what} to follow a drag")
        if not pending():
            raise TestFailure(f"{self.mode.name}: the request had ended before {what} moved, so "
                              "nothing shows it answers while the request hangs")
        print(f"{self.mode.name}: {what} follows a drag while the request hangs")

    def log_entry(self, test, what, timeout=60):
        return wait_for(lambda: next((e for e in entries(self.player) if test(e)), None),
                        timeout, what)

    def logging_on(self):
        """Phase 1 (and with a slow answer, phase 2): the first log-on."""
        mode, desk, studio = self.mode, self.desk, self.studio
        login = start_log_on(desk, studio)
        if mode.name == "silent":
            self.follows_drag(login, LOGIN_GRIP,
                              lambda: not any(e.startswith("LOGIN:") for e in entries(self.player)),
                              "the log-on window")
        if mode.logs_on:
            return
        if mode.name == "garbage" and garbage_begins_with_zero(requests_of(studio, CHECK)[0]):
            # Bytes that read as no text end the check at once, without a log line or message.
            print(f"{mode.name}, log-on: the random answer began with a zero byte; no text")
            answer = None
        else:
            # Every failed check logs its answer; nothing arrived reads as an empty one.
            answer = self.log_entry(lambda e: e.startswith("LOGIN:"),
                                    "the failed check in the log")
        box = desk.find_window("Kivo")
        if answer is None:
            if box:
                raise TestFailure(f"{mode.name}: a message shows for an answer without text")
        elif mode.message:
            box = wait_for(lambda: desk.find_window("Kivo"), 30, "the failure message")
            bx, by, bw, bh = desk.geometry(box)
            desk.click(bx + bw // 2, by + bh // 3)
            desk.key("Return")
            wait_for(lambda: desk.find_window("Kivo") is None, 20, "the message to close")
            # Random bytes that happen to begin with a failure letter get that letter's own
            # message and no report.
            if answer[len("LOGIN:"):][:1] in ("C", "N", "W", "D", "P"):
                print(f"{mode.name}, log-on: the answer began with a failure letter; its "
                      "message shows")
            else:
                report = wait_for(lambda: [r for r in requests_of(studio, ERROR_LOG)
                                           if f"ERRNO={GENERIC_FAILURE}" in r["query"]], 30,
                                  "the report of the unexpected answer")[0]
                if urllib.parse.parse_qs(report["query"]).get("UID") != ["demo"]:
                    raise TestFailure(f"{mode.name}: the report names another id: {report}")
                print(f"{mode.name}, log-on: the generic failure message shows and the answer "
                      "is reported")
        else:
            if answer != "LOGIN:":
                raise TestFailure(f"{mode.name}: the check read {answer!r}, not nothing")
            if box:
                raise TestFailure(f"{mode.name}: a message shows for a check that got no answer")
            print(f"{mode.name}, log-on: no answer, no message; the log-on window stays")
        if desk.find_window("Kivo Login") != login:
            raise TestFailure(f"{mode.name}: the log-on window did not stay open")
        self.after("failed log-on")

        # Again, with the check answering. A message left open would take this key instead.
        switch(studio, (CHECK,), "normal")
        checks = len(requests_of(studio, CHECK))
        x, y, _, _ = desk.geometry(login)
        desk.click(x + LOGIN_PASSWORD[0], y + LOGIN_PASSWORD[1])
        desk.key("Return")
        wait_for(lambda: len(requests_of(studio, CHECK)) > checks, 30, "the second check")

    def playing(self):
        """Phase 2: logged on, the stored channel plays whatever the other services gave."""
        mode, player = self.mode, self.player
        if mode.name == "silent":
            # The last commands' request hangs for its 30 s while the player window is up.
            self.log_entry(lambda e: e == "StartTivel Call", "the player to start", 90)
            window = wait_for(lambda: self.desk.find_window("Kivo"), 60, "the player window")
            wait_for(lambda: requests_of(self.studio, SOM_ITEM), 60, "the last commands' request")
            self.follows_drag(window, PLAYER_GRIP,
                              lambda: not any(e == NO_DATA or e.startswith(" body : ")
                                              for e in entries(player)),
                              "the player window")
        player.window = wait_for(lambda: self.desk.find_window("Kivo"), 90, "the player window")
        player.wait_channel("Vexa")
        reply = self.log_entry(lambda e: e == NO_DATA or e.startswith(" body : "),
                               "the last commands' outcome", 90)
        if mode.no_data and reply != NO_DATA:
            raise TestFailure(f"{mode.name}: the last commands read {reply[:80]!r}")
        for path in (LOG, SOM_ITEM, SOM_LIST) + PAGES + ((SCHEDULE,) if mode.schedule else ()):
            wait_for(lambda: requests_of(self.studio, path), 60, f"a request of {path}")
        if mode.schedule and mode.name != "truncated":
            # Nothing usable came: no programme is on air, by the display's own reckoning.
            self.log_entry(lambda e: e == "DisplayData = ", "the display without a programme")
        shown = "nothing remembered" if reply == NO_DATA else f"{len(reply) - 8} bytes replayed"
        print(f"{mode.name}, on air: logged on, Vexa plays ({shown})")
        self.after("playing")

    def story(self):
        """Phase 3: a story posted to a failing story service."""
        mode, player, studio = self.mode, self.player, self.studio
        switch(studio, (STORY,), mode.name)
        left, top, right, bottom = STORY_BOX
        player.click(((left + right) // 2, (top + bottom) // 2))
        player.desk.key("ctrl+a")
        text = f"fault test {mode.name}"
        player.desk.type_text(text)
        player.click(SEND)
        wait_for(lambda: any(s.get("TEXT") == text for s in stories(studio)), 30,
                 "the studio to record the story")
        if mode.name == "silent":
            self.follows_drag(player.window, PLAYER_GRIP,
                              lambda: not any(e.startswith(ANSWER_PREFIX)
                                              for e in entries(player)),
                              "the player window")
        answer = self.log_entry(lambda e: e.startswith(ANSWER_PREFIX), "the story's answer", 60)
        answer = answer[len(ANSWER_PREFIX):]
        if not mode.story_fails:
            if not answer.startswith("OK"):
                raise TestFailure(f"{mode.name}: the story's answer read {answer!r}")
            print(f"{mode.name}, story: the whole answer arrived: {answer!r}")
        else:
            if answer.startswith("OK"):
                raise TestFailure(f"{mode.name}: a failed post read as {answer!r}")
            report = wait_for(lambda: [r for r in requests_of(studio, ERROR_LOG)
                                       if f"ERRNO={STORY_FAILURE}" in r["query"]], 30,
                              "the report of the failed post")[0]
            err = urllib.parse.parse_qs(report["query"]).get("ERR")
            if err != [FAILED]:
                raise TestFailure(f"{mode.name}: the failure was reported as {err}, not {FAILED}")
            print(f"{mode.name}, story: {FAILED!r} is reported")
        wait_for(lambda: Picture(player).count(STORY_BOX, ink) >= 40, 30,
                 "the answer's text in the story box")
        switch(studio, (STORY,), "normal")
        self.after("story")


def exit_while_check_hangs(desk, studio, sound, folder):
    """The listener gives up on a log-on that hangs and exits through the tray: the player
    ends then, not when the check's time-out would have ended the wait."""
    switch(studio, (CHECK,), "silent")
    try:
        session = Session(desk, studio, sound, folder, MODES[0])
        start_log_on(desk, studio)
        exit_through_tray(desk, session.player)
        if any(e.startswith("LOGIN:") for e in entries(session.player)):
            raise TestFailure("the exit waited for the hanging check to end")
        print(f"exit while the check hangs: the player ended at once; Tivel.INI "
              f"{session.check_settings('exit during the log-on')}")
        close_ending_popup(desk, studio)
    finally:
        switch(studio, (CHECK,), "normal")


def run_mode(desk, studio, sound, folder, mode):
    # Everything the player asks for before its window plays answers in this mode, the
    # log-on check too; the check is made to answer once its failure was seen.
    switched = (CHECK, LOG, SOM_ITEM, SOM_LIST) + PAGES
    if mode.schedule:
        switched += (SCHEDULE,)
    if mode.name != "silent":
        switched += (ERROR_LOG,)
    switch(studio, switched, mode.name)
    session = Session(desk, studio, sound, folder, mode)
    try:
        session.logging_on()
        session.playing()
        switch(studio, (LOG, SOM_ITEM, SOM_LIST, SCHEDULE) + PAGES, "normal")
        session.story()
        exit_through_tray(desk, session.player)
        print(f"{mode.name}: Tivel.INI after the exit {session.check_settings('exit')}")
        close_ending_popup(desk, studio)
    finally:
        switch(studio, ("*",), "normal")
        for path in (CHECK, LOG, SOM_ITEM, SOM_LIST, SCHEDULE, STORY, ERROR_LOG) + PAGES:
            switch(studio, (path,), "normal")
        if session.player.proc.poll() is None:
            session.player.proc.terminate()
            try:
                session.player.proc.wait(timeout=20)
            except subprocess.TimeoutExpired:
                session.player.proc.kill()
    # The studio logs stay; the next mode counts from what is there now.
    (studio.folder / "requests.log").rename(studio.folder / f"requests-{mode.name}.log")
    stories_log = studio.folder / "Stories.log"
    if stories_log.exists():
        stories_log.rename(studio.folder / f"Stories-{mode.name}.log")


if __name__ == "__main__":
    desktop.run_test(main)
