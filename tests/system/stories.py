#!/usr/bin/env python3
"""End to end: stories and notes. A listener logs on in the full layout with "ADMIN" on, types
a story holding the form's reserved characters into the story box and sends it; the studio
records the body decoded exactly as typed and its answer's message shows in the box. A
personal note for the logged-on id, sent on the stream through the studio, slides the notice
window in at the bottom right of the screen with its sound, heard on the sound server while
the stream is muted, and the tray icon blinks. With "KivoMsg" 0 a note shows nothing and
sounds nothing.

Screenshots go to $TIVEL_SCREENSHOT_DIR when it is set."""

import json
import os
import pathlib

import desktop
from desktop import TestFailure, wait_for
from first_playable import MUTE, SOURCE, Player, run_in_folder, tray_icon
from onair import Picture, entries, ink, near, requests_of, rest_pointer, web_server
from pages import close_ending_popup, exit_through_tray

SHOTS = os.environ.get("TIVEL_SCREENSHOT_DIR")

# The built-in skin in player window pixels (left, top, right, bottom), full layout.
STORY_BOX = (36, 193, 200, 272)  # element Editbox, control 1020
SEND = (75, 286)  # element EditSend (50, 278, 101, 294), control 1016

# Every reserved character of a form body, and a character outside ASCII.
STORY = "a&sID=x+y=z#%한"
ANSWER_MSG = "사연이 전달되었습니다. 감사합니다."
NOTE = "시험 쪽지입니다"
NOTE_PREFIX = "Kivo 개인 쪽지"
SETTINGS = "[SETTING]\nShowType=2\nADMIN=1\nPlayercx=200\nPlayercy=40\n"
TRAY_HALF = 8  # the tray icon's pixels around its centre
KEY_GREEN = near((0, 255, 0), 60)  # the built-in backgrounds' key colour


def stories(studio):
    path = studio.folder / "Stories.log"
    if not path.exists():
        return []
    return [json.loads(line) for line in path.read_text().splitlines() if line.strip()]


def shot(player, name, window):
    if SHOTS:
        rest_pointer(player)
        player.desk.screenshot(pathlib.Path(SHOTS) / name, window)


def other_windows(player):
    """The player's visible windows other than its main window."""
    return [w for w in player.visible_windows() if w != player.window]


def tray_look(desk, work):
    x, y = tray_icon(desk)
    picture = desktop.Picture(desk.screenshot(work / "screen.ppm"))
    return tuple(picture.pixels((x - TRAY_HALF, y - TRAY_HALF, x + TRAY_HALF, y + TRAY_HALF)))


def send_note(studio, text):
    # Field 4 (programme id) left empty: the note is for whatever programme is on.
    studio.run("send", "quentamfm", "0002", f"VEXA\x0b{text}\x0b시험 보낸이\x0b\x0bdemo")


def mute(player):
    # Muted, not stopped: notes come on the stream, which must go on playing.
    player.click(MUTE)
    wait_for(lambda: desktop.level(player.fresh_audio(0.5)) < 1.0, 15, "silence after mute")


def main():
    run_in_folder("tivel-stories-", run)


def run(work):
    with desktop.session(SOURCE, work) as (desk, studio, sound):
        first = work / "a"
        first.mkdir()
        player = Player(desk, first, studio, sound, SETTINGS)
        player.log_on()
        player.wait_channel("Vexa")
        check_story(player, studio)
        check_notice(player, studio)
        check_notice_page(player, studio)
        exit_through_tray(desk, player)
        # The exit opens the ending popup in the middle of the screen, where the next log-on
        # window appears: it goes first.
        close_ending_popup(desk, studio)

        quiet = work / "b"
        quiet.mkdir()
        player = Player(desk, quiet, studio, sound, SETTINGS + "KivoMsg=0\n")
        player.log_on()
        player.wait_channel("Vexa")
        check_no_notice(player, studio)
        exit_through_tray(desk, player)


def check_story(player, studio):
    left, top, right, bottom = STORY_BOX
    player.click(((left + right) // 2, (top + bottom) // 2))
    # In the diagnostic mode the box holds the programme's details; a listener replaces them.
    player.desk.key("ctrl+a")
    # xdotool types a character the keyboard map lacks by remapping a spare key for it; a
    # busy client may read that key before the new map, so such characters go slowly.
    split = next((i for i, ch in enumerate(STORY) if ord(ch) > 127), len(STORY))
    player.desk.type_text(STORY[:split])
    player.desk.xdotool("type", "--delay", "400", STORY[split:])
    player.click(SEND)
    recorded = wait_for(lambda: stories(studio), 30, "the studio to record the story")
    if len(recorded) != 1 or "refused" in recorded[0]:
        raise TestFailure(f"the studio recorded {recorded}")
    story = recorded[0]
    if story["TEXT"] != STORY or not story["sPrgID"]:
        raise TestFailure(f"the studio received TEXT {story['TEXT']!r} for programme "
                          f"{story['sPrgID']!r}, not {STORY!r}")
    print(f"the story {STORY!r} reached the studio unchanged: {story}")

    wait_for(lambda: any(e.startswith("admin.. 방명록 쓰기 결과 : OK") and ANSWER_MSG in e
                         for e in entries(player)), 30, "the answer in the log")
    wait_for(lambda: Picture(player).count(STORY_BOX, ink) >= 40, 30,
             "the answer's message in the story box")
    shot(player, "story-answer.png", player.window)
    print(f"the answer's message {ANSWER_MSG!r} shows in the story box")


def settled(player, window):
    """The window's geometry once it stopped sliding."""
    def still():
        first = player.desk.geometry(window)
        player.fresh_audio(0.3)
        return first if player.desk.geometry(window) == first else None
    return wait_for(still, 30, "the notice to stop sliding")


def check_notice(player, studio):
    desk = player.desk
    mute(player)
    # The playing icon alternates its pictures; collect them before the note.
    playing = set()
    for _ in range(8):
        playing.add(tray_look(desk, player.work))
        player.fresh_audio(0.5)
    before = set(other_windows(player))
    send_note(studio, NOTE)
    wait_for(lambda: any(e.startswith(NOTE_PREFIX) and NOTE in e for e in entries(player)), 60,
             "the personal note in the log")

    notice = wait_for(lambda: [w for w in other_windows(player) if w not in before], 30,
                      "the notice window")[0]
    # Heard while the stream is muted: only the notice's own sound plays.
    wait_for(lambda: desktop.level(player.fresh_audio(0.3)) > 100, 20, "the notice's sound")
    print("the notice's sound is heard on the sound server")

    # It slides up and settles at the bottom right of the screen.
    x, y, width, height = settled(player, notice)
    right_gap = desk.width - (x + width)
    bottom_gap = desk.height - (y + height)
    if not (0 <= right_gap <= 20 and 0 <= bottom_gap <= 40 and width >= 100 and height >= 60):
        raise TestFailure(f"the notice stands at {(x, y, width, height)} on a "
                          f"{desk.width} x {desk.height} screen")
    print(f"the notice settled at {(x, y, width, height)}: {right_gap} px from the right, "
          f"{bottom_gap} px from the bottom")
    # The rounded region cuts the background's key colour away at the corners.
    screen = desktop.Picture(desk.screenshot(player.work / "screen.ppm"))
    keyed = [(px - x, py - y) for py in range(y, y + height) for px in range(x, x + width)
             if KEY_GREEN(screen.pixel((px, py)))]
    if keyed:
        raise TestFailure(f"the key colour shows in the notice window at {keyed[:12]}")
    shot(player, "notice.png", "root")

    # It slides down by itself and uncovers the tray, where the note's alert goes on blinking.
    wait_for(lambda: notice not in player.visible_windows(), 30, "the notice to slide away")
    print("the notice slides away by itself")
    wait_for(lambda: tray_look(desk, player.work) not in playing, 20,
             "the tray icon to show the note's alert")
    print("the tray icon blinks with the note's alert picture")


def check_notice_page(player, studio):
    """A "0004" notice page: the window opens the broadcaster's address in its pane."""
    before = set(other_windows(player))
    address = f"{web_server(studio)}/Notice/KivoNotice.aspx?n=7"
    studio.run("send", "quentamfm", "0004", f"VEXA\x0b{address}\x0b공지\x0b")
    wait_for(lambda: any("n=7" in r["query"]
                         for r in requests_of(studio, "/Notice/KivoNotice.aspx")), 60,
             "the notice page to be asked for")
    notice = wait_for(lambda: [w for w in other_windows(player) if w not in before], 30,
                      "the notice window")[0]
    print("a \"0004\" notice opens the broadcaster's page in the notice window")
    # It stands over the tray; a click on it closes it.
    x, y, width, height = settled(player, notice)
    shot(player, "notice-page.png", "root")
    player.desk.click(x + width // 2, y + height - 20)
    wait_for(lambda: notice not in player.visible_windows(), 30, "the notice to close on a click")
    print("a click closes the notice")


def check_no_notice(player, studio):
    mute(player)
    before = set(other_windows(player))
    send_note(studio, NOTE)
    wait_for(lambda: any(e.startswith(NOTE_PREFIX) and NOTE in e for e in entries(player)), 60,
             "the personal note in the log")
    # A shown notice would be up and sounding within this time.
    for _ in range(6):
        if desktop.level(player.fresh_audio(0.5)) >= 1.0:
            raise TestFailure("a note sounded with \"KivoMsg\" 0")
        if set(other_windows(player)) - before:
            raise TestFailure("a note showed a window with \"KivoMsg\" 0")
    print("with \"KivoMsg\" 0 the note shows nothing and sounds nothing")


if __name__ == "__main__":
    desktop.run_test(main)
