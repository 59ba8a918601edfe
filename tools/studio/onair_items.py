"""What is on air, as the broadcaster's web server remembers it: the last now-playing command
("0001") sent on each channel, and the music of a programme.

    /SomItem.asp[?tm=...]          the last "0001" command of each channel that has one, one
                                   line each in channel order (Vexa, Tolo, Duna): "0001", a
                                   blank, the parameter's bytes as sent, CR LF; an empty body
                                   while none was sent
    /SomList.aspx?sPrgID=<id>      an HTML page (UTF-8) with the programme's name and its
                                   music: what went on air with that programme id (newest
                                   first), then the programme's playlist

`channels.send` records every command it put on air (`record`); so do
    python3 onair_items.py record --dir DIR <channel> <type> <param>
    python3 onair_items.py record-now --dir DIR <channel> [--turn N]
the first any command, the second the now-playing command the channel's schedule sends at the
studio's clock now; they stand for the broadcaster's own database when no channel runs. The
records live in DIR/onair-items.json, written whole under a lock, so the channel processes and
the web server may use it at once.

The programmes, their names and playlists are those of the studio's schedule grid
(onair_schedule.py), the same "/player/schedule.asp" answers; a programme id the grid does
not know still lists what went on air with it.
"""

import argparse
import fcntl
import html
import json
import os
import pathlib
import sys
import time

import channels
import onair_schedule

from webtypes import Reply

RECORDS = "onair-items.json"
NOW_PLAYING = "0001"
# The music a programme page lists of what went on air, newest first.
HISTORY_LENGTH = 50

def channel_code(channel):
    """The channel code of a channel given as stream name, mount, code, alias or index."""
    name = channels._channel_name(channel)
    return next(code for stream, code, _ in channels.CHANNELS if stream == name)


def _fields(param):
    """The parameter's fields as the player reads them: empty fields become a blank."""
    return param.replace(b"\x0b\x0b", b"\x0b \x0b").split(b"\x0b")


def _load(path):
    try:
        return json.loads(path.read_text(encoding="utf-8"))
    except (OSError, ValueError):
        return {}


def record(workdir, channel, command_type, param):
    """Remembers a command sent on a channel. Only now-playing commands count, and only those
    that fit on one answer line."""
    raw = param if isinstance(param, bytes) else param.encode("utf-8", "surrogateescape")
    if command_type != NOW_PLAYING or b"\r" in raw or b"\n" in raw:
        return
    code = channel_code(channel)
    fields = _fields(raw)
    programme = fields[3].strip().decode("utf-8", "replace") if len(fields) > 3 else ""
    music = fields[2].strip().decode("utf-8", "replace") if len(fields) > 2 else ""
    workdir = pathlib.Path(workdir)
    path = workdir / RECORDS
    with open(workdir / (RECORDS + ".lock"), "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        records = _load(path)
        # Bytes travel as Latin-1 text so that every byte comes back as sent.
        records.setdefault("last", {})[code] = {"time": time.time(), "param": raw.decode("latin-1")}
        if programme and music:
            history = records.setdefault("history", {}).setdefault(programme, [])
            history.insert(0, {"time": time.time(), "music": music})
            del history[HISTORY_LENGTH:]
        tmp = path.with_name(path.name + ".tmp")
        tmp.write_text(json.dumps(records, ensure_ascii=False, indent=1), encoding="utf-8")
        os.replace(tmp, path)


def som_item_text(workdir):
    """The body of /SomItem.asp."""
    last = _load(pathlib.Path(workdir) / RECORDS).get("last", {})
    lines = [NOW_PLAYING.encode() + b" " + last[code]["param"].encode("latin-1")
             for _, code, _ in channels.CHANNELS if code in last]
    return b"".join(line + b"\r\n" for line in lines)


def _table(rows):
    cells = ("".join(f"<td>{html.escape(cell)}</td>" for cell in row) for row in rows)
    return "<table>" + "".join(f"<tr>{row}</tr>" for row in cells) + "</table>"


def som_list_page(workdir, programme_id):
    """The body of /SomList.aspx for a programme."""
    day = onair_schedule.broadcast_day(onair_schedule.studio_now(workdir))
    programme = onair_schedule.find_programme(programme_id, day) if programme_id else None
    name = programme.name if programme else ""
    playlist = onair_schedule.programme_playlist(programme_id) if programme else ()
    history = _load(pathlib.Path(workdir) / RECORDS).get("history", {}).get(programme_id, [])
    title = name or programme_id or "선곡표"
    body = f"<h1>{html.escape(title)}</h1>"
    if history:
        # On the studio's clock, which may run ahead of the machine's.
        lead = onair_schedule.clock_lead(workdir)
        body += "<h2>지금까지 방송된 곡</h2>" + _table(
            (time.strftime("%H:%M", time.localtime(item["time"] + lead)), item["music"])
            for item in history)
    if playlist:
        body += "<h2>선곡표</h2>" + _table(
            (str(number), music, artist) for number, (music, artist) in enumerate(playlist, 1))
    if not history and not playlist:
        body += "<p>선곡 정보가 없습니다.</p>"
    return ("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
            f"<title>{html.escape(title)}</title>"
            # Sized for the player's music-list pane (184 x 106): no scroll bars there, so the
            # list is compact and scrolls with the wheel.
            "<style>html,body{height:100%;margin:0}body{font:11px/1.25 sans-serif;"
            "padding:2px 4px;box-sizing:border-box;overflow-y:auto}"
            "h1{font-size:12px;margin:0 0 2px}h2{font-size:11px;margin:3px 0 1px;color:#6b45c8}"
            "table{border-collapse:collapse;width:100%}td{padding:0 3px}"
            "</style></head><body>" + body + "</body></html>").encode("utf-8")


# --- web routes (joined to webservices.ROUTES) -----------------------------------------

def _reply(*args, **kwargs):
    return Reply(*args, **kwargs)


def som_item(studio, request):
    return _reply(som_item_text(studio.workdir), "text/plain; charset=utf-8")


def som_list(studio, request):
    # The broadcaster's pages read their parameters without regard to case.
    values = [v for k, v in request["query"].items() if k.lower() == "sprgid"]
    programme_id = values[0][0].strip() if values else ""
    return _reply(som_list_page(studio.workdir, programme_id), "text/html; charset=utf-8")


ROUTES = {
    "/somitem.asp": som_item,
    "/somlist.aspx": som_list,
}


def main(argv):
    parser = argparse.ArgumentParser(description="The on-air items the web server remembers.")
    commands = parser.add_subparsers(dest="command", required=True)
    p = commands.add_parser("record", help="remember a command as if it went on air")
    p.add_argument("--dir", required=True, type=pathlib.Path)
    p.add_argument("channel")
    p.add_argument("type")
    p.add_argument("param")
    p = commands.add_parser("record-now", help="remember the now-playing command the channel's "
                            "schedule sends now, as if it went on air")
    p.add_argument("--dir", required=True, type=pathlib.Path)
    p.add_argument("channel")
    p.add_argument("--turn", type=int, default=0, help="the schedule's round (chooses the music)")
    args = parser.parse_args(argv)
    try:
        workdir = args.dir.resolve()
        if args.command == "record":
            record(workdir, args.channel, args.type, os.fsencode(args.param))
        else:
            now = onair_schedule.studio_now(workdir)
            record(workdir, args.channel, NOW_PLAYING,
                   channels.now_playing_param(args.channel, now, args.turn))
    except (ValueError, OSError) as error:
        print(f"onair_items: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
