"""Listeners' stories and song requests, the programme memo board and the note box.

    POST /UserNote/RegisterKivoMemoInfo.aspx?tm=...
        the story form (application/x-www-form-urlencoded, UTF-8) with the fields sKey, sID,
        sPW, sPrgID, TEXT and sHUrl, each exactly once and in that order. A good body is
        recorded, decoded, as one JSON object per line in DIR/Stories.log and answered with a
        small HTML page whose text is "OK" + "$" + items ("key|value", separated by "$").
        A body that is not such a form is recorded in DIR/Stories.log as {"refused": reason}
        and answered "ERR <reason>".
    GET /Player/KivoMemoLinker.aspx?ProgCode=<id>&tm=...
        the programme's memo board (an HTML page naming the programme code)
    GET /UserNote/RetrieveUserNoteList.aspx[?tm=...]
        the listener's note box (an HTML page)
    GET /Notice/KivoNotice.aspx?n=<number>
        a notice page for the notice window (a "0004" command's address): a heading and the
        notice's number, sized for the window's inner pane

Switches on the story path (`studio switch --dir DIR /UserNote/RegisterKivoMemoInfo.aspx M`)
choose the answer of a good body; the general ones (garbage, empty, slow, ...) apply as well:
    normal        OK$RETURN|1$MSG|사연이 전달되었습니다. 감사합니다.
    return-1      OK$RETURN|1
    return-0      OK$RETURN|0
    popup         OK$RETURN|1$POPUP|<studio>/Player/KivoMemoLinker.aspx?ProgCode=<sPrgID>
    popup-once    OK$RETURN|1$POPUP_ONCE|<studio>/UserNote/RetrieveUserNoteList.aspx
    unsafe-popup  OK$RETURN|1$POPUP|file:///etc/passwd
    unknown-key   OK$RETURN VALUE : 1/사연 잘 받았습니다
    not-ok        ERR 사연을 저장하지 못했습니다
"""

import html
import json
import re
import urllib.parse

from webtypes import Reply

FIELDS = ("sKey", "sID", "sPW", "sPrgID", "TEXT", "sHUrl")
THANKS = "사연이 전달되었습니다. 감사합니다."
ANSWERS = {
    "normal": "OK$RETURN|1$MSG|" + THANKS,
    "return-1": "OK$RETURN|1",
    "return-0": "OK$RETURN|0",
    "popup": "OK$RETURN|1$POPUP|{base}/Player/KivoMemoLinker.aspx?ProgCode={programme}",
    "popup-once": "OK$RETURN|1$POPUP_ONCE|{base}/UserNote/RetrieveUserNoteList.aspx",
    "unsafe-popup": "OK$RETURN|1$POPUP|file:///etc/passwd",
    "unknown-key": "OK$RETURN VALUE : 1/사연 잘 받았습니다",
    "not-ok": "ERR 사연을 저장하지 못했습니다",
}
MODES = tuple(mode for mode in ANSWERS if mode != "normal")
# What a form-encoded body may hold raw; everything else arrives percent-encoded.
FORM_BYTES = re.compile(rb"^[A-Za-z0-9\-._~%&=+]*$")


def read_story_form(body):
    """The form's fields decoded, or a reason why the body is not the story form."""
    if not FORM_BYTES.match(body):
        return None, "raw bytes that must be percent-encoded"
    try:
        pairs = urllib.parse.parse_qsl(body.decode("ascii"), keep_blank_values=True,
                                       strict_parsing=True, encoding="utf-8", errors="strict")
    except (ValueError, UnicodeError) as error:
        return None, "not a form: " + str(error)
    names = tuple(name for name, _ in pairs)
    if names != FIELDS:
        return None, "fields " + ",".join(names) + " instead of " + ",".join(FIELDS)
    return dict(pairs), None


def _page(title, text):
    return Reply("<!DOCTYPE html><html><head><meta charset='utf-8'><title>" + html.escape(title)
                 + "</title></head><body>" + html.escape(text) + "</body></html>",
                 "text/html; charset=utf-8")


def register_story(studio, request):
    form, reason = read_story_form(request["body"])
    if form is None:
        studio.append("Stories.log", json.dumps({"refused": reason}, ensure_ascii=False))
        return _page("story", "ERR " + reason)
    studio.append("Stories.log", json.dumps(form, ensure_ascii=False))
    mode = studio.mode_for(request["path"])
    answer = ANSWERS.get(mode, ANSWERS["normal"])
    base = "http://" + request["headers"].get("host", "127.0.0.1")
    return _page("story", answer.format(base=base,
                                        programme=urllib.parse.quote(form["sPrgID"], safe="")))


def memo_board(studio, request):
    values = [v for k, v in request["query"].items() if k.lower() == "progcode"]
    programme = values[0][0] if values else ""
    return _page("memo board", "Memo board of programme " + programme)


def note_list(studio, request):
    return _page("note box", "Your notes: none waiting")


def notice_page(studio, request):
    number = request["query"].get("n", [""])[0]
    return Reply("""<!DOCTYPE html><html><head><meta charset='utf-8'><title>notice</title>
<style>html,body{margin:0;padding:0;overflow:hidden;font-family:'NanumGothic',sans-serif;}</style>
</head><body><div style="height:100vh;box-sizing:border-box;padding:10px 12px;
 background:linear-gradient(#fbf8ff,#ebe2fb);color:#4a2f86;">
 <div style="font-weight:bold;font-size:13px;">키보 공지</div>
 <div id="notice" style="margin-top:8px;font-size:12px;line-height:1.5;">오늘 밤 열 시,
 스튜디오 라이브 공개방송이 있습니다. (공지 """ + html.escape(number) + """)</div>
</div></body></html>""", "text/html; charset=utf-8")


ROUTES = {
    "/notice/kivonotice.aspx": notice_page,
    "/usernote/registerkivomemoinfo.aspx": register_story,
    "/player/kivomemolinker.aspx": memo_board,
    "/usernote/retrieveusernotelist.aspx": note_list,
}
