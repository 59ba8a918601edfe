#!/usr/bin/env python3
"""The studio's live channels: an Icecast2 server on 127.0.0.1 with three MP3 mounts, a
source client feeding each mount, a sender of in-stream script commands and a schedule
that sends now-playing commands every minute.

The schedule's now-playing commands ("0001") name the programme on air by the studio's
schedule grid (onair_schedule.py) at the studio's clock, in field 4, so a player that took
its programme from "/player/schedule.asp" shows them; the music comes from that programme's
playlist (a news programme sends its own name).

Each channel plays a tone whose frequency steps every STEP_S seconds along its own
sequence, aligned to the wall clock, so a listener can tell from the sound alone which
channel it hears and which moment that was:

    moment  = floor(unix_time / STEP_S)            (when the audio left the studio)
    tone_hz = BASE_HZ[channel] + HZ_STEP * (moment % STEPS)

The plan is also written to DIR/channels/state.json ("tone_plan") for tests to read.

Script commands go out as the stream title, "SCRIPT <type> <param>" with the parameter
percent-encoded (UTF-8, every byte outside the unreserved set escaped), through Icecast's
admin metadata update.

Used by the studio entry (start/stop/send) and standalone:
    python3 channels.py start --dir DIR [--media-port N] [--listener-auth URL]
                                                             prints the media port
    python3 channels.py stop --dir DIR
    python3 channels.py send --dir DIR <channel> <type> <param>
    python3 channels.py title --dir DIR <channel> <text>     a plain now-playing title
Only the Python standard library is used; the server and the source clients are Debian's
icecast2 and gst-launch-1.0.
"""

from __future__ import annotations

import argparse
import array
import base64
import fcntl
import json
import math
import os
import pathlib
import secrets
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request

import onair_schedule

# Stream name, script-command channel code, ChannelIndex: the player's channel table.
CHANNELS = (
    ("quentamfm", "VEXA", 0),
    ("quentasfm", "TOLO", 1),
    ("quentaDUNA", "RDUNA", 2),
)

STEP_S = 2
STEPS = 160  # one cycle is 320 s, longer than the five minutes a listener can rewind
HZ_STEP = 20
BASE_HZ = (400, 4000, 7600)  # the channels' bands do not overlap
SAMPLE_RATE = 44100
AMPLITUDE = 0.3

# A title must stay on air for at least one ICY metadata interval (1 s at 128 kbit/s),
# or a listener never sees it; commands to one mount are spaced at least this far apart.
MIN_TITLE_GAP_S = 1.5
SCHEDULE_PERIOD_S = 60

# Generous: on a loaded machine each of the three encoders takes seconds to start.
START_TIMEOUT_S = 60
STOP_TIMEOUT_S = 5


def _channels_dir(workdir: pathlib.Path) -> pathlib.Path:
    return pathlib.Path(workdir) / "channels"


def _state_path(workdir: pathlib.Path) -> pathlib.Path:
    return _channels_dir(workdir) / "state.json"


def _load_state(workdir: pathlib.Path) -> dict:
    try:
        return json.loads(_state_path(workdir).read_text(encoding="utf-8"))
    except (OSError, ValueError):
        return {}


def _save_state(workdir: pathlib.Path, state: dict) -> None:
    path = _state_path(workdir)
    tmp = path.with_suffix(".tmp")
    tmp.write_text(json.dumps(state, ensure_ascii=False, indent=1), encoding="utf-8")
    os.replace(tmp, path)


def _alive(pid: int | None) -> bool:
    """True when the process runs (a zombie left to an absent parent counts as ended)."""
    if not pid:
        return False
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    try:
        stat = pathlib.Path(f"/proc/{pid}/stat").read_text()
        return stat[stat.rindex(")") + 2] != "Z"
    except (OSError, ValueError, IndexError):
        return False


def _end_group(pid: int | None) -> None:
    """Ends the process group led by pid (a process we started in its own session) and
    waits for it."""
    if not _alive(pid):
        return
    try:
        os.killpg(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    deadline = time.monotonic() + STOP_TIMEOUT_S
    while _alive(pid) and time.monotonic() < deadline:
        time.sleep(0.05)
    if _alive(pid):
        try:
            os.killpg(pid, signal.SIGKILL)
        except ProcessLookupError:
            return
        deadline = time.monotonic() + STOP_TIMEOUT_S
        while _alive(pid) and time.monotonic() < deadline:
            time.sleep(0.05)


def _free_port() -> int:
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _spawn(args: list[str], log: pathlib.Path) -> int:
    with open(log, "ab") as out:
        proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=out, stderr=out,
                                start_new_session=True, close_fds=True)
    return proc.pid


def _xml(text: str) -> str:
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def _icecast_config(port: int, log_dir: pathlib.Path, password: str,
                    listener_auth: str | None) -> str:
    share = pathlib.Path("/usr/share/icecast2")
    # With a checking address, Icecast asks it about every listener (the stream token check
    # of docs/protocols.md) and turns away those it refuses.
    auth = "" if not listener_auth else f"""
    <authentication type="url">
      <option name="listener_add" value="{_xml(listener_auth)}"/>
      <option name="auth_header" value="icecast-auth-user: 1"/>
    </authentication>"""
    mounts = "".join(
        f"""
  <mount type="normal">
    <mount-name>/{name}</mount-name>
    <charset>UTF-8</charset>
    <burst-size>0</burst-size>{auth}
  </mount>"""
        for name, _, _ in CHANNELS)
    # Icecast refuses to run as root unless it may drop to its own user.
    owner = ("\n  <changeowner><user>icecast2</user><group>icecast</group></changeowner>"
             if os.geteuid() == 0 else "")
    return f"""<icecast>
  <location>tivel studio</location>
  <admin>studio@localhost</admin>
  <hostname>127.0.0.1</hostname>
  <limits>
    <clients>100</clients>
    <sources>{len(CHANNELS) + 2}</sources>
    <queue-size>524288</queue-size>
    <client-timeout>30</client-timeout>
    <header-timeout>15</header-timeout>
    <source-timeout>10</source-timeout>
    <burst-on-connect>0</burst-on-connect>
    <burst-size>0</burst-size>
  </limits>
  <authentication>
    <source-password>{_xml(password)}</source-password>
    <relay-password>{_xml(password)}</relay-password>
    <admin-user>admin</admin-user>
    <admin-password>{_xml(password)}</admin-password>
  </authentication>
  <listen-socket>
    <port>{port}</port>
    <bind-address>127.0.0.1</bind-address>
  </listen-socket>{mounts}
  <fileserve>1</fileserve>
  <paths>
    <basedir>{_xml(str(share))}</basedir>
    <logdir>{_xml(str(log_dir))}</logdir>
    <webroot>{_xml(str(share / "web"))}</webroot>
    <adminroot>{_xml(str(share / "admin"))}</adminroot>
    <alias source="/" destination="/status.xsl"/>
  </paths>
  <logging>
    <accesslog>access.log</accesslog>
    <errorlog>error.log</errorlog>
    <loglevel>3</loglevel>
    <logsize>10000</logsize>
  </logging>
  <security>
    <chroot>0</chroot>{owner}
  </security>
</icecast>
"""


def _admin_get(state: dict, path_and_query: str, timeout: float = 5.0) -> str:
    url = f"http://127.0.0.1:{state['port']}{path_and_query}"
    auth = base64.b64encode(f"admin:{state['password']}".encode()).decode()
    request = urllib.request.Request(url, headers={"Authorization": "Basic " + auth})
    with urllib.request.urlopen(request, timeout=timeout) as reply:
        return reply.read().decode("utf-8", "replace")


def _wait_for(condition, timeout: float, what: str) -> None:
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise RuntimeError(f"timed out waiting for {what}")
        time.sleep(0.1)


def _port_answers(port: int) -> bool:
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=0.5):
            return True
    except OSError:
        return False


def _mounts_live(state: dict) -> bool:
    try:
        listing = _admin_get(state, "/admin/listmounts", timeout=2.0)
    except (OSError, urllib.error.URLError):
        return False
    return all(f"<source mount=\"/{name}\">" in listing for name, _, _ in CHANNELS)


def start(workdir: pathlib.Path, media_port: int | None = None,
          listener_auth: str | None = None) -> int:
    """Starts what is not running yet (Icecast, the three source clients, the schedule) and
    returns the media port once every mount is on air. Calling it again after Icecast was
    ended restarts Icecast on the same port (and with the same listener check); the source
    clients reconnect by themselves.

    listener_auth: the address of the stream token check ("http://127.0.0.1:PORT/player/
    StreamAuth.asp"); without it every listener is let in."""
    workdir = pathlib.Path(workdir).resolve()
    folder = _channels_dir(workdir)
    folder.mkdir(parents=True, exist_ok=True)
    state = _load_state(workdir)
    if media_port is None:
        media_port = state.get("port") or _free_port()
    if state.get("port") not in (None, media_port) and _alive(state.get("icecast_pid")):
        raise RuntimeError(f"channels already run on port {state['port']}")
    state["port"] = media_port
    if listener_auth is not None:
        state["listener_auth"] = listener_auth
    state.setdefault("password", secrets.token_hex(12))
    state["tone_plan"] = {"step_s": STEP_S, "steps": STEPS, "hz_step": HZ_STEP,
                          "base_hz": list(BASE_HZ), "sample_rate": SAMPLE_RATE,
                          "channels": [name for name, _, _ in CHANNELS]}
    state.setdefault("pids", {})

    if not _alive(state.get("icecast_pid")):
        # As root Icecast drops to its own user before opening its logs, so they go to a
        # folder of their own that this user can write (the work folder may be private).
        log_dir = state.get("icecast_log_dir")
        if not log_dir or not pathlib.Path(log_dir).is_dir():
            if os.geteuid() == 0:
                log_dir = tempfile.mkdtemp(prefix="tivel-icecast-")
                shutil.chown(log_dir, user="icecast2", group="icecast")
            else:
                log_dir = str(folder / "icecast-log")
                os.makedirs(log_dir, exist_ok=True)
            state["icecast_log_dir"] = log_dir
        config = folder / "icecast.xml"
        config.write_text(_icecast_config(media_port, pathlib.Path(log_dir), state["password"],
                                          state.get("listener_auth")),
                          encoding="utf-8")
        os.chmod(config, 0o600)
        icecast = shutil.which("icecast2") or "/usr/bin/icecast2"
        pid = _spawn([icecast, "-c", str(config)], folder / "icecast.out")
        state["icecast_pid"] = pid
        _save_state(workdir, state)
        try:
            _wait_for(lambda: _port_answers(media_port) or not _alive(pid), START_TIMEOUT_S,
                      "Icecast")
        except RuntimeError:
            stop(workdir)
            raise
        if not _alive(pid):
            stop(workdir)
            raise RuntimeError(f"Icecast did not start on port {media_port}: see "
                               f"{folder / 'icecast.out'} and {log_dir}/error.log")

    me = str(pathlib.Path(__file__).resolve())
    for name, _, index in CHANNELS:
        key = f"feed-{name}"
        if not _alive(state["pids"].get(key)):
            state["pids"][key] = _spawn(
                [sys.executable, me, "feed", "--dir", str(workdir), "--channel", str(index)],
                folder / f"{name}.log")
    if not _alive(state["pids"].get("schedule")):
        state["pids"]["schedule"] = _spawn(
            [sys.executable, me, "schedule", "--dir", str(workdir)], folder / "schedule.log")
    _save_state(workdir, state)
    try:
        _wait_for(lambda: _mounts_live(state), START_TIMEOUT_S, "the channels' mounts")
    except RuntimeError:
        stop(workdir)
        raise
    return media_port


def stop(workdir: pathlib.Path) -> None:
    """Ends every process start() began and waits for them."""
    workdir = pathlib.Path(workdir).resolve()
    state = _load_state(workdir)
    if not state:
        return
    for pid in state.get("pids", {}).values():
        _end_group(pid)
    _end_group(state.get("icecast_pid"))
    state["pids"] = {}
    state["icecast_pid"] = None
    log_dir = state.get("icecast_log_dir")
    if log_dir and os.geteuid() == 0 and pathlib.Path(log_dir).parent == pathlib.Path(
            tempfile.gettempdir()):
        shutil.rmtree(log_dir, ignore_errors=True)
        state["icecast_log_dir"] = None
    _save_state(workdir, state)


def _channel_name(channel) -> str:
    """A channel given as stream name, mount, channel code or ChannelIndex."""
    text = str(channel).strip().lstrip("/")
    for name, code, index in CHANNELS:
        if text.lower() in (name.lower(), code.lower(), str(index)):
            return name
    aliases = {"mfm": "quentamfm", "sfm": "quentasfm", "duna": "quentaDUNA"}
    if text.lower() in aliases:
        return aliases[text.lower()]
    raise ValueError(f"unknown channel {channel!r}")


def script_title(command_type: str, param: str | bytes) -> str:
    """The stream title that carries one script command."""
    if not command_type or any(c.isspace() for c in command_type):
        raise ValueError("a command type is one word")
    raw = param if isinstance(param, bytes) else param.encode("utf-8", "surrogateescape")
    return f"SCRIPT {command_type} {urllib.parse.quote(raw, safe='')}"


def send_title(workdir: pathlib.Path, channel, title: str) -> None:
    """Puts a title on air on one mount, at least MIN_TITLE_GAP_S after the previous one."""
    workdir = pathlib.Path(workdir).resolve()
    state = _load_state(workdir)
    if not state.get("port"):
        raise RuntimeError("the channels are not started")
    name = _channel_name(channel)
    folder = _channels_dir(workdir)
    with open(folder / f"{name}.sendlock", "a+") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        lock.seek(0)
        try:
            last = float(lock.read().strip() or 0)
        except ValueError:
            last = 0.0
        wait = last + MIN_TITLE_GAP_S - time.time()
        if wait > 0:
            time.sleep(wait)
        query = urllib.parse.urlencode({"mount": f"/{name}", "mode": "updinfo", "song": title},
                                       quote_via=urllib.parse.quote, safe="")
        answer = _admin_get(state, "/admin/metadata?" + query)
        if "successful" not in answer:
            raise RuntimeError(f"Icecast refused the title: {answer.strip()}")
        lock.seek(0)
        lock.truncate()
        lock.write(f"{time.time():.3f}")


def send(workdir: pathlib.Path, channel, type: str, param: str | bytes) -> None:  # noqa: A002
    """Sends one script command on a channel's stream."""
    send_title(workdir, channel, script_title(type, param))
    import onair_items  # the web server's memory of what went on air; it imports this module
    onair_items.record(pathlib.Path(workdir).resolve(), channel, type, param)


# ---- the source client of one channel ---------------------------------------------------

def _tone(hz: float, frames: int) -> bytes:
    """Interleaved stereo S16LE of a sine at hz (a multiple of HZ_STEP)."""
    # Every tone of the plan repeats exactly after SAMPLE_RATE / HZ_STEP frames, so one such
    # block is computed and repeated.
    period = SAMPLE_RATE // HZ_STEP
    step = 2.0 * math.pi * hz / SAMPLE_RATE
    peak = AMPLITUDE * 32767.0
    mono = array.array("h", (int(peak * math.sin(step * i)) for i in range(period)))
    stereo = array.array("h", bytes(4 * period))
    stereo[0::2] = mono
    stereo[1::2] = mono
    if sys.byteorder != "little":
        stereo.byteswap()
    block = stereo.tobytes()
    repeats = frames // period + 1
    return (block * repeats)[:4 * frames]


def _wav_header() -> bytes:
    # An endless WAV: the largest sizes, which wavparse streams as they come.
    block = 4
    return (b"RIFF" + (0xFFFFFFFF).to_bytes(4, "little") + b"WAVEfmt "
            + (16).to_bytes(4, "little") + (1).to_bytes(2, "little") + (2).to_bytes(2, "little")
            + SAMPLE_RATE.to_bytes(4, "little") + (SAMPLE_RATE * block).to_bytes(4, "little")
            + block.to_bytes(2, "little") + (16).to_bytes(2, "little")
            + b"data" + (0xFFFFFFFF - 36).to_bytes(4, "little"))


def _still_wanted(workdir: pathlib.Path) -> bool:
    """False once the work folder's state no longer lists this process (stopped, or the folder
    was removed), so a helper that lost its studio ends instead of running on."""
    return os.getpid() in _load_state(workdir).get("pids", {}).values()


def _feed(workdir: pathlib.Path, index: int) -> None:
    name = CHANNELS[index][0]
    running = True

    def on_term(_signum, _frame):
        nonlocal running
        running = False

    signal.signal(signal.SIGTERM, on_term)
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    first = True
    while running and (first or _still_wanted(workdir)):
        first = False
        state = _load_state(workdir)
        args = ["gst-launch-1.0", "-q", "fdsrc", "fd=0", "!", "wavparse", "ignore-length=true",
                "!", "audioconvert", "!", "lamemp3enc", "target=bitrate", "bitrate=128",
                "cbr=true", "!", "shout2send", "ip=127.0.0.1", f"port={state['port']}",
                f"password={state['password']}", f"mount=/{name}", "send-title-info=false",
                f"streamname={name}"]
        encoder = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=sys.stdout,
                                   stderr=sys.stderr)
        try:
            encoder.stdin.write(_wav_header())
            # Align the moments to the wall clock: the first segment is the rest of the
            # current moment, then whole moments follow at the pace the sink keeps.
            now = time.time()
            moment = int(now // STEP_S)
            frames = int(((moment + 1) * STEP_S - now) * SAMPLE_RATE)
            while running and encoder.poll() is None:
                hz = BASE_HZ[index] + HZ_STEP * (moment % STEPS)
                if frames > 0:
                    encoder.stdin.write(_tone(hz, frames))
                moment += 1
                if moment % 30 == 0 and not _still_wanted(workdir):
                    running = False
                frames = STEP_S * SAMPLE_RATE
        except (BrokenPipeError, OSError):
            pass
        finally:
            try:
                encoder.stdin.close()
            except OSError:
                pass
            if encoder.poll() is None:
                encoder.terminate()
            try:
                encoder.wait(timeout=STOP_TIMEOUT_S)
            except subprocess.TimeoutExpired:
                encoder.kill()
                encoder.wait()
        if running:
            # The server went away: try again until it is back.
            time.sleep(0.5)


def now_playing_param(channel, when, turn: int) -> str:
    """The parameter of the now-playing command the schedule sends on `channel` at the studio
    time `when` on its `turn`-th round: channel code, detail line, music name, programme id."""
    name = _channel_name(channel)
    code, index = next((code, index) for stream, code, index in CHANNELS if stream == name)
    programme = onair_schedule.programme_on_air(index, when)
    playlist = onair_schedule.programme_playlist(programme.id)
    if playlist:
        music, artist = playlist[turn % len(playlist)]
        detail = f"{music} - {artist} ({when:%H:%M})"
    else:
        music = programme.name
        detail = f"{programme.name} ({when:%H:%M})"
    return f"{code}\x0b{detail}\x0b{music}\x0b{programme.id}"


def _schedule(workdir: pathlib.Path) -> None:
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    turn = 0
    while True:
        time.sleep(SCHEDULE_PERIOD_S)
        if not _still_wanted(workdir):
            return
        turn += 1
        now = onair_schedule.studio_now(workdir)
        for name, _, _ in CHANNELS:
            try:
                send(workdir, name, "0001", now_playing_param(name, now, turn))
            except (OSError, RuntimeError, urllib.error.URLError) as error:
                print(f"schedule: {name}: {error}", file=sys.stderr, flush=True)


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(description="The studio's live channels.")
    commands = parser.add_subparsers(dest="command", required=True)
    p = commands.add_parser("start")
    p.add_argument("--dir", required=True, type=pathlib.Path)
    p.add_argument("--media-port", type=int)
    p.add_argument("--listener-auth", help="address of the stream token check")
    p = commands.add_parser("stop")
    p.add_argument("--dir", required=True, type=pathlib.Path)
    p = commands.add_parser("send")
    p.add_argument("--dir", required=True, type=pathlib.Path)
    p.add_argument("channel")
    p.add_argument("type")
    p.add_argument("param")
    p = commands.add_parser("title")
    p.add_argument("--dir", required=True, type=pathlib.Path)
    p.add_argument("channel")
    p.add_argument("text")
    p = commands.add_parser("feed")
    p.add_argument("--dir", required=True, type=pathlib.Path)
    p.add_argument("--channel", required=True, type=int)
    p = commands.add_parser("schedule")
    p.add_argument("--dir", required=True, type=pathlib.Path)
    args = parser.parse_args(argv)

    try:
        if args.command == "start":
            print(start(args.dir, args.media_port, args.listener_auth), flush=True)
        elif args.command == "stop":
            stop(args.dir)
        elif args.command == "send":
            # The parameter's bytes are sent as given (argv may carry any byte but NUL).
            send(args.dir, args.channel, args.type, os.fsencode(args.param))
        elif args.command == "title":
            if args.text.startswith("SCRIPT "):
                raise ValueError("a plain title must not look like a script command")
            send_title(args.dir, args.channel, args.text)
        elif args.command == "feed":
            _feed(args.dir.resolve(), args.channel)
        elif args.command == "schedule":
            _schedule(args.dir.resolve())
    except (RuntimeError, ValueError, OSError, urllib.error.URLError) as error:
        print(f"channels: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
