"""What is on air at the studio: the programme grid of the three channels, the studio's clock,
and the broadcaster's schedule service "/player/schedule.asp" built from them.

Other studio code imports the grid:
    programme_grid(channel, day, base_url="")   the programmes of one broadcast day
    programme_on_air(channel, when, base_url="")  the programme on air at a studio time
    find_programme(programme_id, day, base_url="")  a programme by its id (any case), or None
    programme_playlist(programme_id)            a programme's music: (music, artist) pairs
    studio_now(workdir)                         the studio's clock
A channel is its index (0 Vexa, 1 Tolo, 2 Duna) or its name in any case ("Vexa", "VEXA").
A broadcast day runs from 05:00 to 05:00 of the next day; programmes after midnight belong
to the day before and are written as hours 24 and up.

The studio's clock is the machine's clock plus a lead in seconds, kept in DIR/clock-lead (so
every studio process reads the same clock) and set with "/_studio/clock?ahead=SECONDS".

Test switches on "/player/schedule.asp" (`studio switch --dir DIR /player/schedule.asp MODE`):
    bad-header  the first line is not a date and time
    bad-line    the fourth programme line has a date of six digits, which ends the schedule
"""

import dataclasses
import datetime
import html
import math
import os
import pathlib
import zlib

CHANNEL_NAMES = ("Vexa", "Tolo", "Duna")
DAY_START_HOUR = 5
CLOCK_LEAD_FILE = "clock-lead"
MODES = ("bad-header", "bad-line")
BAD_HEADER = "Microsoft VBScript runtime error '800a000d' Type mismatch"
BAD_LINE_AFTER = 3
HOME_PATH = "/program/home.asp"
NEWS_HOME_PATH = "/radio_news/home.asp"


@dataclasses.dataclass(frozen=True)
class Programme:
    id: str
    name: str
    second_name: str
    home: str  # the programme's home page on the studio's web server
    start: datetime.datetime  # studio time
    written_start: str  # as the schedule writes it: "HH:MM:SS", hours 24 and up after midnight
    minutes: int
    visible: bool  # also offered as visible radio
    live: bool
    news: bool


# Per channel: programme id, start hour and minute of the broadcast day (24 and up after
# midnight), name, second name, visible radio, live, news. Each runs until the next one; the
# last until the day ends.
GRIDS = (
    (
        ("VXM01", 5, 0, "새벽을 여는 음악", "진행 한새벽", False, False, False),
        ("VXM02", 7, 0, "좋은 아침 벡사입니다", "진행 김아침", True, True, False),
        ("VXM03", 9, 0, "음악이 흐르는 오전", "진행 이수연", False, True, False),
        ("VXM04", 11, 0, "정오의 신청곡", "진행 박정오", True, True, False),
        ("VXN01", 13, 0, "벡사 뉴스 브리핑", "보도국", False, True, True),
        ("VXM05", 13, 30, "오후의 클래식", "진행 최고운", False, False, False),
        ("VXM06", 16, 0, "퇴근길 음악 여행", "진행 정다운", True, True, False),
        ("VXM07", 18, 0, "저녁 노을 음악회", "진행 윤노을", False, True, False),
        ("VXM08", 20, 0, "밤하늘 음악 편지", "진행 서하늘", True, True, False),
        ("VXM09", 22, 0, "재즈 라운지", "진행 강재훈", False, True, False),
        ("VXM10", 25, 0, "심야 음악실", "진행 한밤중", False, False, False),
    ),
    (
        ("TLS01", 5, 0, "새벽 시사 정보", "진행 오새벽", False, True, False),
        ("TLN01", 6, 0, "아침 종합 뉴스", "보도국", True, True, True),
        ("TLS02", 7, 0, "출근길 라디오", "진행 문출근", True, True, False),
        ("TLS03", 9, 0, "생활 경제", "진행 하경제", False, True, False),
        ("TLS04", 12, 0, "점심 시간 토크쇼", "진행 조점심", True, True, False),
        ("TLS05", 14, 0, "오후의 수다방", "진행 배수다", False, True, False),
        ("TLS06", 16, 0, "교통 정보와 함께", "진행 신교통", False, True, False),
        ("TLS07", 18, 0, "저녁 시사 토론", "진행 유토론", True, True, False),
        ("TLS08", 20, 0, "라디오 극장", "극본 홍연극", False, False, False),
        ("TLS09", 22, 0, "밤의 책 읽기", "진행 남책방", False, True, False),
        ("TLS10", 24, 0, "자정의 손님", "진행 백자정", True, True, False),
    ),
    (
        ("DNA01", 5, 0, "두나 새벽 노래", "진행 구새벽", False, False, False),
        ("DNA02", 8, 0, "아침 국악 산책", "진행 장가락", True, True, False),
        ("DNA03", 10, 0, "우리 가락 한마당", "진행 노한결", False, True, False),
        ("DNN01", 12, 0, "두나 정오 뉴스", "보도국", False, True, True),
        ("DNA04", 12, 30, "오후의 가요 무대", "진행 임가요", True, True, False),
        ("DNA05", 15, 0, "세계 음악 기행", "진행 현세계", False, True, False),
        ("DNA06", 18, 0, "저녁 가요 산책", "진행 도저녁", True, True, False),
        ("DNA07", 21, 0, "밤의 피아노", "진행 원건반", False, False, False),
        ("DNA08", 26, 0, "새벽 두 시의 음악", "진행 채새벽", False, False, False),
    ),
)
assert len(GRIDS) == len(CHANNEL_NAMES)

# Per channel, the music its programmes play: (music, artist). Each programme but the news
# plays PLAYLIST_LENGTH of them, picked by its id, so its playlist stays the same every day.
MUSIC = (
    (("새벽의 노래", "한결"), ("Blue Morning", "The Tides"), ("바람의 길", "소리숲"),
     ("Autumn Leaves", "Clara Ahn Trio"), ("햇살 한 줌", "이든"), ("Moonlight Waltz", "Seoul Strings"),
     ("너에게 가는 길", "하늘빛"), ("Take Five Again", "Blue Note Lab")),
    (("City Lights", "Neon Bay"), ("겨울 정원", "유하"), ("Long Road Home", "Mara Lee"),
     ("퇴근길", "도시의 밤"), ("Rainy Monday", "Kite Hill"), ("작은 방", "오월"),
     ("Morning Coffee", "Jun & Sol"), ("라디오를 켜면", "주파수")),
    (("별 헤는 밤", "윤슬"), ("Summer Rain", "Kite Hill"), ("아리랑 변주", "가람 국악단"),
     ("봄날은 간다", "한소리"), ("달빛 산조", "김가야"), ("강 건너 봄", "새길"),
     ("해금 연가", "이현"), ("옛 노래", "두나 합창단")),
)
assert len(MUSIC) == len(CHANNEL_NAMES)
PLAYLIST_LENGTH = 4
# Steps through a channel's music; coprime with its length, so no music repeats in a playlist.
PLAYLIST_STEP = 3
assert all(math.gcd(PLAYLIST_STEP, len(music)) == 1 for music in MUSIC)


def channel_index(channel):
    """The channel's index from an index or a name (any case); ValueError for others."""
    if isinstance(channel, int) and 0 <= channel < len(CHANNEL_NAMES):
        return channel
    names = [name.lower() for name in CHANNEL_NAMES]
    if isinstance(channel, str) and channel.lower() in names:
        return names.index(channel.lower())
    raise ValueError(f"no such channel: {channel!r}")


def programme_grid(channel, day, base_url=""):
    """The programmes of `channel` on the broadcast day `day` (a datetime.date), in order.
    Home addresses are `base_url` (e.g. "http://127.0.0.1:PORT") followed by the path."""
    rows = GRIDS[channel_index(channel)]
    midnight = datetime.datetime.combine(day, datetime.time())
    day_end = datetime.timedelta(hours=24 + DAY_START_HOUR)
    grid = []
    for n, (pid, hour, minute, name, second_name, visible, live, news) in enumerate(rows):
        offset = datetime.timedelta(hours=hour, minutes=minute)
        following = rows[n + 1] if n + 1 < len(rows) else None
        end = datetime.timedelta(hours=following[1], minutes=following[2]) if following else day_end
        home = f"{base_url}{NEWS_HOME_PATH if news else HOME_PATH}?sPrgID={pid}"
        grid.append(Programme(pid, name, second_name, home, midnight + offset,
                              f"{hour:02d}:{minute:02d}:00", (end - offset) // datetime.timedelta(minutes=1),
                              visible, live, news))
    return grid


def broadcast_day(when):
    """The broadcast day a studio time belongs to."""
    return (when - datetime.timedelta(hours=DAY_START_HOUR)).date()


def programme_on_air(channel, when, base_url=""):
    """The programme of `channel` on air at the studio time `when` (a datetime.datetime)."""
    grid = programme_grid(channel, broadcast_day(when), base_url)
    started = [programme for programme in grid if programme.start <= when]
    return started[-1] if started else grid[0]


def find_programme(programme_id, day, base_url=""):
    for channel in range(len(CHANNEL_NAMES)):
        for programme in programme_grid(channel, day, base_url):
            if programme.id.lower() == programme_id.lower():
                return programme
    return None


def programme_playlist(programme_id):
    """The music of a programme, as (music, artist) pairs; none for the news or an id the
    grid does not know."""
    for channel, rows in enumerate(GRIDS):
        for row in rows:
            pid, news = row[0], row[7]
            if pid.lower() != programme_id.lower():
                continue
            if news:
                return ()
            music = MUSIC[channel]
            first = zlib.crc32(pid.encode("ascii")) % len(music)
            return tuple(music[(first + PLAYLIST_STEP * n) % len(music)]
                         for n in range(PLAYLIST_LENGTH))
    return ()


# --- the studio's clock ------------------------------------------------------------------

def clock_lead(workdir):
    """The studio clock's lead over the machine's, in seconds (0 when none is set)."""
    try:
        return int((pathlib.Path(workdir) / CLOCK_LEAD_FILE).read_text(encoding="ascii"))
    except (OSError, ValueError):
        return 0


def set_clock_lead(workdir, seconds):
    path = pathlib.Path(workdir) / CLOCK_LEAD_FILE
    tmp = path.with_name(path.name + ".tmp")
    tmp.write_text(str(int(seconds)), encoding="ascii")
    os.replace(tmp, path)


def studio_now(workdir):
    """The studio's local date and time now, to the second."""
    now = datetime.datetime.now().replace(microsecond=0)
    return now + datetime.timedelta(seconds=clock_lead(workdir))


# --- the web endpoints -------------------------------------------------------------------

def schedule_text(channel, day, now, base_url="", mode="normal"):
    """The schedule service's answer: the studio's clock, then one tab-separated line per
    programme (number, date, start, name, second name, home address, visible radio ON/OFF,
    programme id, minutes, live ON/OFF), lines ending in CR LF."""
    lines = [BAD_HEADER if mode == "bad-header" else now.strftime("%Y-%m-%d %H:%M:%S")]
    for n, programme in enumerate(programme_grid(channel, day, base_url), 1):
        date = day.strftime("%y-%m-%d" if mode == "bad-line" and n == BAD_LINE_AFTER + 1
                            else "%Y-%m-%d")
        lines.append("\t".join((
            str(n), date, programme.written_start, programme.name, programme.second_name,
            programme.home, "ON" if programme.visible else "OFF", programme.id,
            str(programme.minutes), "ON" if programme.live else "OFF")))
    return "\r\n".join(lines) + "\r\n"


def _base_url(request):
    return "http://" + request["headers"].get("host", "127.0.0.1")


def routes(reply):
    """The endpoints of this module for the web services' route table; `reply(body,
    content_type)` makes an answer."""

    def schedule(studio, request):
        now = studio_now(studio.workdir)
        kind = request["query"].get("type", [""])[0]
        try:
            channel = channel_index(kind)
        except ValueError:
            # An unknown channel has no programmes; the answer still tells the clock.
            return reply(now.strftime("%Y-%m-%d %H:%M:%S") + "\r\n")
        text = schedule_text(channel, broadcast_day(now), now, _base_url(request),
                             studio.mode_for(request["path"]))
        # The broadcaster's services answer in EUC-KR, as the player expects of them.
        return reply(text.encode("euc_kr"), "text/plain; charset=EUC-KR")

    def programme_home(studio, request):
        programme_id = request["query"].get("sPrgID", [""])[0]
        day = broadcast_day(studio_now(studio.workdir))
        programme = find_programme(programme_id, day)
        if programme is None:
            return reply("no such programme", status=404)
        name = html.escape(programme.name)
        return reply(f"<html><head><meta charset=\"utf-8\"><title>{name}</title></head><body>"
                     f"<h1>{name}</h1><p>{html.escape(programme.second_name)}</p></body></html>",
                     "text/html; charset=utf-8")

    def clock(studio, request):
        ahead = request["query"].get("ahead")
        if ahead is not None:
            try:
                set_clock_lead(studio.workdir, int(ahead[0]))
            except ValueError:
                return reply("ERR ahead must be whole seconds", status=400)
        now = studio_now(studio.workdir)
        return reply(f"{now:%Y-%m-%d %H:%M:%S}\nahead {clock_lead(studio.workdir)}\n")

    return {
        "/player/schedule.asp": schedule,
        HOME_PATH: programme_home,
        NEWS_HOME_PATH: programme_home,
        "/_studio/clock": clock,
    }
