"""The studio's web pages for the player's page windows: the opener page, the side
advertisement, the player link page, the ending popup's page, and test pages that send page
commands and record the calls the program makes into them.

Pages record what happens to them by posting to "/_studio/record" (synchronously, so a
record is written before the page's function returns); the studio appends each record as one
JSON object per line to DIR/PageCalls.log: {"page": ..., "function": ..., "args": [...]}.
"""

import html
import json

from webtypes import Reply

# Every page shares this script: record(page, function, args) posts one record.
RECORD_SCRIPT = """<script>
function record(page, fn, args) {
  var x = new XMLHttpRequest();
  x.open('POST', '/_studio/record', false);
  x.setRequestHeader('Content-Type', 'application/json');
  x.send(JSON.stringify({page: page, 'function': fn, args: Array.prototype.slice.call(args)}));
}
</script>"""

PAGE_STYLE = ("<style>html,body{margin:0;padding:0;overflow:hidden;"
              "font-family:'NanumGothic',sans-serif;}</style>")


def page(title, body, head=""):
    return Reply("<!DOCTYPE html><html><head><meta charset='utf-8'><title>" + html.escape(title)
                 + "</title>" + PAGE_STYLE + RECORD_SCRIPT + head + "</head><body>" + body
                 + "</body></html>", "text/html; charset=utf-8")


def record(studio, request):
    try:
        entry = json.loads(request["body"].decode("utf-8"))
    except (UnicodeError, ValueError):
        return Reply("ERR not JSON", status=400)
    studio.append("PageCalls.log", json.dumps(entry, ensure_ascii=False))
    return Reply("OK")


# The opener: the player asks it to open an address in a browser window.
def win_opener(studio, request):
    return page("opener", "", """<script>
function LoginOpen(url) { record('winopener', 'LoginOpen', arguments); window.open(url, '_blank'); }
function LoginOpenPopup(url) {
  record('winopener', 'LoginOpenPopup', arguments);
  window.open(url, '_blank', 'width=400,height=300');
}
</script>""")


def side_ad(studio, request):
    return page("kivo star", """
<div style="width:100%;height:100vh;box-sizing:border-box;border:1px solid #b9a6e0;
 background:linear-gradient(#f6f0fe,#e4d8fa);color:#4a2f86;text-align:center;">
 <div style="padding-top:34px;font-size:15px;font-weight:bold;">키보 스타</div>
 <div style="margin:14px 8px;font-size:12px;line-height:1.5;">이번 주의 목소리<br>
 오후 네 시<br>스튜디오 라이브</div>
 <div style="margin:18px auto;width:64px;height:64px;border-radius:32px;background:#8f6ad8;
 color:white;line-height:64px;font-size:26px;">★</div>
 <a href="http://127.0.0.1/player/star.html" target="_blank"
 style="font-size:12px;color:#6b45c8;">자세히 보기</a></div>""")


def player_link(studio, request):
    kind = request["query"].get("type", [""])[0]
    return page("player link", "<h3>키보 새 버전 안내</h3><p>type " + html.escape(kind) + "</p>")


def ending_popup(studio, request):
    return page("ending", """
<div onmousedown="location.href='EVENT:DRAG'" id="bar"
 style="height:40px;background:#8f6ad8;color:white;line-height:40px;padding-left:12px;
 font-weight:bold;cursor:move;">오늘도 키보와 함께해 주셔서 고맙습니다</div>
<div style="height:260px;background:linear-gradient(#fbf8ff,#ebe2fb);color:#4a2f86;
 text-align:center;">
 <div style="padding-top:70px;font-size:22px;">내일 아침 7시</div>
 <div style="margin-top:10px;font-size:14px;">새 프로그램 「아침의 창」이 시작됩니다</div>
</div>""")


# Test pages. "/test/pages/commands.html" lists a link for every page command and functions
# that record their calls; "?go=ADDRESS" makes the page navigate there by script once it has
# loaded (the address percent-encoded), "?n=K" only changes the address.
COMMAND_LINKS = ("EVENT:DRAG", "event:drag", "EVENT:HOME:goHome", "EVENT:HOMEPAGE:x",
                 "EVENT:home:x", "EVENT:", "EVENT:VIEWRADIO", "EVENT:VIEWRADIO_ON",
                 "EVENT:VIEWRADIO_OFF", "EVENT:VIEWRADIO_BBSON", "EVENT:MUSICTAB",
                 "EVENT:EDITTAB", "EVENT:EXIT", "EVENT:PRGID:showProgram")


def test_commands(studio, request):
    go = request["query"].get("go", [""])[0]
    links = "".join(
        f"<a id='c{i}' href='{html.escape(a)}' onmousedown=\"{'location.href=this.href' if 'DRAG' in a.upper() else ''}\" "
        f"style='display:block;height:18px'>{html.escape(a)}</a>"
        for i, a in enumerate(COMMAND_LINKS))
    functions = "".join(
        f"function {name}() {{ record('commands', '{name}', arguments); }}\n"
        for name in ("goHome", "x", "showProgram", "f", "echo", "mark", "PlayStatus",
                     "fChangeChannel"))
    head = ("<script>" + functions +
            "function fails() { throw new Error('page error'); }\n"
            "var notAFunction = 5;\n"
            "window.addEventListener('load', function () {\n"
            "  var go = " + json.dumps(go) + ";\n"
            "  if (go) setTimeout(function () { location.href = go; }, 0);\n"
            "});\n</script>")
    return page("commands", links, head)


def test_loop(studio, request):
    """A page that navigates to itself again and again."""
    n = int(request["query"].get("n", ["0"])[0] or 0)
    return page("loop", f"<p>round {n}</p>",
                f"<script>setTimeout(function () {{ location.href = '/test/pages/loop.html?n={n + 1}'; }}, 20);</script>")


ROUTES = {
    "/_studio/record": record,
    "/player/winopener.html": win_opener,
    "/player/kivostarad.asp": side_ad,
    "/player/playerlink.asp": player_link,
    "/defaultad/kivo_endingpopup.htm": ending_popup,
    "/test/pages/commands.html": test_commands,
    "/test/pages/loop.html": test_loop,
}
