"""The player's error reports and the broadcaster's help pages.

    GET /player/ErrorLog/ErrorLog.asp?ERRNO=..&ID=..&UID=..&...&tm=..
        an error report. Every request is appended as it came to DIR/ErrorLog.log
        ("METHOD target[ body]") and, decoded, to DIR/ErrorReports.log as one JSON object per
        line: {"keys": [the query's keys in order], "values": {key: decoded value}}, or
        {"refused": reason} when the query does not decode (bad percent-escape, not UTF-8).
        The answer is plain text, chosen by the switch on this path:
            normal        OK
            message       OK<three sentences>|<studio>/Help/ErrorHelp.asp?ERRNO=<ERRNO>
            message-only  OK<three sentences>
            not-ok        ERR 오류 기록을 저장하지 못했습니다.
            no-address    OK<three sentences>|
            unsafe-address OK<three sentences>|file:///etc/passwd
            big           OK followed by 1 MiB of text
        and the general switches (silent, slow, ...) apply as everywhere.
    GET /  and  GET /Help/ErrorHelp.asp?ERRNO=<code>
        the help site's front page and the help page of one error
"""

import html
import json
import urllib.parse

from webtypes import Reply

MESSAGE = ("방송 서버와의 연결이 끊어졌습니다. 잠시 후 다시 연결합니다. "
           "계속되면 도움말 페이지를 확인하세요.")
ANSWERS = {
    "normal": "OK",
    "message": "OK" + MESSAGE + "|{base}/Help/ErrorHelp.asp?ERRNO={errno}",
    "message-only": "OK" + MESSAGE,
    "not-ok": "ERR 오류 기록을 저장하지 못했습니다.",
    "no-address": "OK" + MESSAGE + "|",
    "unsafe-address": "OK" + MESSAGE + "|file:///etc/passwd",
    "big": "OK" + ("가나다라마바사 " * 65536)[: 1 << 20],
}
MODES = tuple(mode for mode in ANSWERS if mode != "normal")


def decode_report(query):
    """The query's keys in order and their decoded values, or a reason it does not decode."""
    try:
        pairs = urllib.parse.parse_qsl(query, keep_blank_values=True, strict_parsing=bool(query),
                                       encoding="utf-8", errors="strict")
    except (ValueError, UnicodeError) as error:
        return None, "not a query: " + str(error)
    return {"keys": [name for name, _ in pairs], "values": dict(pairs)}, None


def error_log(studio, request):
    line = request["method"] + " " + request["target"]
    if request["body"]:
        line += " " + request["body"].decode("latin-1")
    studio.append("ErrorLog.log", line)
    query = urllib.parse.urlsplit(request["target"]).query
    report, reason = decode_report(query)
    studio.append("ErrorReports.log",
                  json.dumps(report if report is not None else {"refused": reason},
                             ensure_ascii=False))
    mode = studio.mode_for(request["path"])
    answer = ANSWERS.get(mode, ANSWERS["normal"])
    base = "http://" + request["headers"].get("host", "127.0.0.1")
    errno = report["values"].get("ERRNO", "") if report else ""
    return Reply(answer.format(base=base, errno=urllib.parse.quote(errno, safe="")),
                 "text/plain; charset=utf-8")


def _page(title, text):
    return Reply("<!DOCTYPE html><html><head><meta charset='utf-8'><title>" + html.escape(title)
                 + "</title></head><body><h1>" + html.escape(title) + "</h1><p>"
                 + html.escape(text) + "</p></body></html>", "text/html; charset=utf-8")


def help_site(studio, request):
    return _page("Quenta 고객센터", "무엇을 도와드릴까요?")


def error_help(studio, request):
    errno = request["query"].get("ERRNO", [""])[0]
    return _page("오류 " + errno, "이 오류는 방송 서버와의 연결이 끊어졌을 때 생깁니다.")


ROUTES = {
    "/": help_site,
    "/player/errorlog/errorlog.asp": error_log,
    "/help/errorhelp.asp": error_help,
}
