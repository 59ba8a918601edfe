"""The studio's web services: the broadcaster's web, login, player, update, ad and help
servers in one HTTP server bound to 127.0.0.1.

Run by the `studio` entry as its own process:
    python3 webservices.py --dir DIR [--port N]
It writes DIR/web.port once it listens, records every request in DIR/requests.log (one JSON
object per line) and serves the endpoints of ROUTES. Paths match without regard to case, as
the broadcaster's servers do.

Test switches (`studio switch --dir DIR <path> <mode>`, or "*" for every path) change how an
endpoint answers:
    normal     as usual
    slow       headers at once, then the body in 64-byte pieces every 0.5 s
    silent     the request is read and nothing is ever answered (the connection stays open
               until the client leaves or 120 s pass)
    truncated  the full Content-Length is announced, half the body is sent, the connection
               closes
    garbage    200 with pseudo-random bytes instead of the body (same length, at least 1024)
    empty      200 with an empty body
    error      HTTP 500 with a short page ("studio switched to error") in place of the answer
"""

import argparse
import base64
import binascii
import hashlib
import json
import os
import pathlib
import random
import signal
import socket
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import animations
import errorlog
import onair_items
import onair_schedule
import pages
import stories
from webtypes import Reply

MODES = ("normal", "slow", "silent", "truncated", "garbage", "empty", "error")
# Answers the login service can be told to give (see the login section below).
LOGIN_MODES = ("S", "$", "C", "N", "W", "D", "P", "text", "big", "items", "unsafe-items", "plain",
               "animation")

# Korean sample text for the charset endpoint; "똠" exists in CP949 but not in EUC-KR.
KOREAN_TEXT = "안녕하세요, 티벨 라디오입니다.\n오늘의 노래: 봄날\n"
CP949_ONLY_TEXT = "똠방각하\n"




class Studio:
    """State shared by the request threads: the work folder, switches and logs."""

    def __init__(self, workdir: pathlib.Path):
        self.workdir = workdir
        self.switches = {}
        self.lock = threading.Lock()

    def mode_for(self, path):
        with self.lock:
            return self.switches.get(path.lower(), self.switches.get("*", "normal"))

    def set_switch(self, path, mode):
        with self.lock:
            if mode == "normal":
                self.switches.pop(path.lower(), None)
            else:
                self.switches[path.lower()] = mode

    def append(self, name, line):
        with self.lock:
            with open(self.workdir / name, "a", encoding="utf-8") as f:
                f.write(line + "\n")


# --- endpoints -------------------------------------------------------------------------

def program_folder():
    """The build's program folder whose companion the update server hands out."""
    env = os.environ.get("TIVEL_PROGRAM_DIR")
    if env:
        return pathlib.Path(env)
    root = pathlib.Path(__file__).resolve().parents[2]
    candidates = sorted(root.glob("build/*/bin/tivelplayer2"), key=lambda p: p.stat().st_mtime)
    return candidates[-1].parent if candidates else root / "build" / "default" / "bin"


def companion_download(studio, request):
    path = program_folder() / "tivelplayer2"
    try:
        data = path.read_bytes()
    except OSError:
        return Reply("not built", status=404)
    return Reply(data, "application/octet-stream")


def ping(studio, request):
    return Reply("pong")


def switch(studio, request):
    query = request["query"]
    endpoint = query.get("endpoint", [""])[0]
    mode = query.get("mode", [""])[0]
    known = MODES + LOGIN_MODES + onair_schedule.MODES + stories.MODES + errorlog.MODES
    if not endpoint or mode not in known:
        return Reply("ERR unknown mode", status=400)
    studio.set_switch(endpoint, mode)
    return Reply("OK")


def test_text(studio, request):
    """/test/text?bytes=N[&nul=K]: N bytes of numbered lines, a zero byte at K if given."""
    query = request["query"]
    size = int(query.get("bytes", ["2500"])[0])
    lines = []
    total = 0
    number = 0
    while total < size:
        line = f"line {number:05d} of the studio's sample text\n"
        lines.append(line)
        total += len(line)
        number += 1
    data = bytearray("".join(lines)[:size].encode("ascii"))
    if "nul" in query:
        data[int(query["nul"][0])] = 0
    return Reply(bytes(data))


def test_korean(studio, request):
    """/test/korean?charset=euc-kr|cp949|utf-8|none: Korean text in that charset."""
    charset = request["query"].get("charset", ["euc-kr"])[0]
    text = KOREAN_TEXT + (CP949_ONLY_TEXT if charset == "cp949" else "")
    encoding = {"euc-kr": "euc_kr", "cp949": "cp949", "utf-8": "utf-8", "none": "utf-8"}[charset]
    content_type = "text/plain" if charset == "none" else "text/plain; charset=" + charset.upper()
    return Reply(text.encode(encoding), content_type)


def test_echo(studio, request):
    """/test/echo: the request as plain text."""
    headers = request["headers"]
    text = "METHOD " + request["method"] + "\n"
    text += "CONTENT-TYPE " + headers.get("content-type", "") + "\n"
    text += "USER-AGENT " + headers.get("user-agent", "") + "\n"
    text += "BODY " + request["body"].decode("latin-1")
    return Reply(text.encode("latin-1"))


def test_html(studio, request):
    """/test/html[?charset=euc-kr]: a page whose rendered text the tests know."""
    charset = request["query"].get("charset", ["utf-8"])[0]
    page = ("<html><head><title>Reply</title><style>p { color: red; }</style>"
            "<script>var x = '<b>no</b>';</script></head>\n"
            "<body>\n  <p>OK   saved &amp; sent</p>"
            "<div>Tom &lt;3 &quot;Jerry&quot; &#54000;&#xD2F0;</div>첫째<br>둘째"
            "<table><tr><td>a</td><td>b</td></tr></table></body></html>")
    encoding = "euc_kr" if charset == "euc-kr" else "utf-8"
    return Reply(page.encode(encoding), "text/html; charset=" + charset.upper())


def test_status(studio, request):
    code = int(request["query"].get("code", ["500"])[0])
    return Reply(f"status {code}", status=code)


# --- login service and stream token check -----------------------------------------------
#
# CheckID.asp answers, when not switched: "S" for the demo account ("demo"/"demo"), "$" when
# the posted sID2/sPW2 already equal sID/sPW, "C" when the values do not unscramble with the
# sent sKey, "N" for an unknown ID, "P" for a wrong password. Switches (on its path): "S",
# "$", "C", "N", "W", "D", "P" answer that letter; "text" an unexpected text; "big" 1 MB of
# text without any separator.
# CheckID_Log.asp answers member text 1, a vertical tab, member text 2; switched "items" it
# adds a vertical tab and the items "SWF:<movie>", "URL:<address>" and one without a prefix;
# "unsafe-items" adds "URL:" items whose addresses are no web addresses, then one that is;
# "plain" answers text without any vertical tab; "animation" adds a vertical tab and the item
# "SWF:<this server>/player/swf/star.gif" (the studio's own animation, see animations.py).

LOGIN_PROGRAM_KEY = b"RZK_wQnT"
LOGIN_CHECK_TEXT = "Tivel QuentaPlayer"
DEMO_ID = "demo"
DEMO_PASSWORD = "demo"
MEMBER_TEXT_1 = "demo-member"
MEMBER_TEXT_2 = "standard"
LOGIN_ITEMS = ("SWF:welcome.swf", "URL:http://127.0.0.1/player/welcome.html", "NOTE:ignored")
UNSAFE_LOGIN_ITEMS = ("URL:file:///etc/passwd", "URL:javascript:alert(document.cookie)",
                      "URL:tivel://exit", "URL:https://127.0.0.1/player/welcome.html")


def _mask_pass(data, key):
    out = bytearray(data)
    for j, x in enumerate(out):
        k = key[j % len(key)]
        if x != k:
            out[j] = x ^ k
    return bytes(out)


def _md5_hex(data):
    return hashlib.md5(data).hexdigest().encode("ascii")


def scramble(text, computer_key):
    data = _mask_pass(text.encode("utf-8"), _md5_hex(LOGIN_PROGRAM_KEY))
    data = _mask_pass(data, _md5_hex(computer_key.encode("utf-8")))
    return base64.b64encode(data).decode("ascii")


def unscramble(scrambled, computer_key):
    """The plain text, or None when the value is not Base64 or not text."""
    try:
        data = base64.b64decode(scrambled.encode("ascii"), validate=True)
        data = _mask_pass(data, _md5_hex(computer_key.encode("utf-8")))
        return _mask_pass(data, _md5_hex(LOGIN_PROGRAM_KEY)).decode("utf-8")
    except (ValueError, UnicodeError, binascii.Error):
        return None


def _first(query, name):
    return query.get(name, [""])[0]


def login_check(studio, request):
    mode = studio.mode_for(request["path"])
    if mode in ("S", "$", "C", "N", "W", "D", "P"):
        return Reply(mode)
    if mode == "text":
        return Reply("Microsoft OLE DB Provider error '80004005' & the member table is locked")
    if mode == "big":
        return Reply(b"x" * (1024 * 1024))
    query = request["query"]
    key = _first(query, "sKey")
    member_id = unscramble(_first(query, "sID"), key)
    password = unscramble(_first(query, "sPW"), key)
    if not key or member_id is None or password is None:
        return Reply("C")
    if member_id.strip() != DEMO_ID:
        return Reply("N")
    if password != DEMO_PASSWORD:
        return Reply("P")
    if _first(query, "sID2") == _first(query, "sID") and _first(query, "sPW2") == _first(query, "sPW"):
        return Reply("$")
    return Reply("S")


def login_log(studio, request):
    query = request["query"]
    key = _first(query, "sKey")
    studio.append("Login.log", json.dumps({
        "PRG": _first(query, "PRG"), "sKey": key, "Type": _first(query, "Type"),
        "id": unscramble(_first(query, "sID"), key)}))
    mode = studio.mode_for(request["path"])
    if mode == "plain":
        return Reply("welcome back, listener")
    text = MEMBER_TEXT_1 + "\x0b" + MEMBER_TEXT_2
    if mode == "items":
        text += "\x0b" + "\r\n".join(LOGIN_ITEMS)
    elif mode == "unsafe-items":
        text += "\x0b" + "\r\n".join(UNSAFE_LOGIN_ITEMS)
    elif mode == "animation":
        host = request["headers"].get("host", "127.0.0.1")
        text += "\x0bSWF:http://" + host + animations.PREFIX + "star.gif"
    return Reply(text)


def member_page(studio, request):
    kind = _first(request["query"], "type") or "1"
    return Reply(f"<html><body><h1>Member service {kind}</h1></body></html>", "text/html")


# The stream access token: "?" + Base64 of (length, 0x01, text XOR key table) + "E", where the
# text is "KIVO" 0x0B user 0x0B key-1 0x0B key-2 0x0B minutes.
STREAM_KEY_TABLE = bytes(((i * 73 + 41) % 256) ^ 0x5A for i in range(256))


def decode_stream_token(token):
    """The token's fields (user, key-1, key-2, minutes), or None when it is malformed."""
    if token.startswith("?"):
        token = token[1:]
    if len(token) < 2 or not token.endswith("E"):
        return None
    # A "+" that went through form decoding comes back as a blank.
    text = urllib.parse.unquote(token[:-1]).replace(" ", "+")
    try:
        record = base64.b64decode(text.encode("ascii"), validate=True)
    except (ValueError, binascii.Error):
        return None
    if len(record) < 2 or record[1] != 0x01 or record[0] != len(record) - 2:
        return None
    plain = bytes(b ^ STREAM_KEY_TABLE[i] for i, b in enumerate(record[2:]))
    fields = plain.split(b"\x0b")
    if len(fields) != 5 or fields[0] != b"KIVO" or not fields[1]:
        return None
    if fields[4] and not fields[4].isdigit():
        return None
    try:
        return tuple(f.decode("utf-8") for f in fields[1:])
    except UnicodeError:
        return None


def stream_auth(studio, request):
    """Icecast's URL authentication (listener_add): the mount with its query is posted as
    "mount"; a GET with ?mount=... works the same for a quick check by hand."""
    form = urllib.parse.parse_qs(request["body"].decode("latin-1"), keep_blank_values=True)
    mount = _first(form, "mount") or _first(request["query"], "mount")
    _, _, token = mount.partition("?")
    fields = decode_stream_token(token)
    studio.append("StreamAuth.log", json.dumps({"mount": mount, "accepted": fields is not None}))
    if fields is None:
        return Reply("refused", headers={"icecast-auth-message": "malformed stream token"})
    return Reply("accepted", headers={"icecast-auth-user": "1"})


ROUTES = {
    "/player/checkid.asp": login_check,
    "/player/checkid_log.asp": login_log,
    "/player/memcheck.asp": member_page,
    "/player/streamauth.asp": stream_auth,
    "/player/update/tivelplayer2.exe": companion_download,
    "/_studio/ping": ping,
    "/_studio/switch": switch,
    "/test/text": test_text,
    "/test/korean": test_korean,
    "/test/echo": test_echo,
    "/test/html": test_html,
    "/test/status": test_status,
    **pages.ROUTES,
}
ROUTES.update(onair_schedule.routes(Reply))
ROUTES.update(onair_items.ROUTES)
ROUTES.update(stories.ROUTES)
ROUTES.update(animations.ROUTES)
ROUTES.update(errorlog.ROUTES)


# --- the server ------------------------------------------------------------------------

class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "TivelStudio/1.0"

    def log_message(self, format, *args):  # requests go to requests.log instead
        pass

    def handle_request(self):
        studio = self.server.studio
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        target = urllib.parse.urlsplit(self.path)
        request = {
            "method": self.command,
            "target": self.path,
            "path": target.path,
            "query": urllib.parse.parse_qs(target.query, keep_blank_values=True),
            "headers": {k.lower(): v for k, v in self.headers.items()},
            "body": body,
        }
        studio.append("requests.log", json.dumps({
            "time": time.time(), "method": self.command, "path": target.path,
            "query": target.query, "user_agent": self.headers.get("User-Agent", ""),
            "content_type": self.headers.get("Content-Type", ""),
            "body": body.decode("latin-1")}))

        route = ROUTES.get(target.path.lower())
        reply = route(studio, request) if route else Reply("not found", status=404)
        mode = "normal" if target.path.lower().startswith("/_studio/") else studio.mode_for(target.path)
        self.answer(reply, mode)

    do_GET = do_POST = do_HEAD = handle_request

    def answer(self, reply, mode):
        body = reply.body
        if mode == "silent":
            self.close_connection = True
            self.connection.settimeout(120)
            try:
                while self.connection.recv(4096):
                    pass
            except OSError:
                pass
            return
        if mode == "empty":
            body = b""
        elif mode == "error":
            reply = Reply("studio switched to error", status=500)
            body = reply.body
        elif mode == "garbage":
            rng = random.Random(self.path)
            body = bytes(rng.getrandbits(8) for _ in range(max(len(body), 1024)))
        status = 200 if mode in ("garbage", "empty") else reply.status
        self.send_response(status)
        content_type = "application/octet-stream" if mode == "garbage" else reply.content_type
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-cache")
        for key, value in reply.headers.items():
            self.send_header(key, value)
        if mode == "truncated":
            self.send_header("Connection", "close")
        self.end_headers()
        if self.command == "HEAD":
            return
        try:
            if mode == "truncated":
                self.wfile.write(body[: len(body) // 2])
                self.wfile.flush()
                self.close_connection = True
                self.connection.shutdown(socket.SHUT_RDWR)
            elif mode == "slow":
                self.wfile.flush()
                for start in range(0, len(body), 64):
                    self.wfile.write(body[start:start + 64])
                    self.wfile.flush()
                    time.sleep(0.5)
            else:
                self.wfile.write(body)
        except OSError:
            self.close_connection = True


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True, type=pathlib.Path)
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()

    server = Server(("127.0.0.1", args.port), Handler)
    server.studio = Studio(args.dir)
    signal.signal(signal.SIGTERM, lambda *_: threading.Thread(target=server.shutdown).start())
    port_file = args.dir / "web.port"
    tmp = args.dir / "web.port.tmp"
    tmp.write_text(str(server.server_address[1]))
    os.replace(tmp, port_file)
    try:
        server.serve_forever(poll_interval=0.2)
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
