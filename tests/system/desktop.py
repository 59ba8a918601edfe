"""A private X desktop for end-to-end tests: Xvfb, a system tray, xdotool and screenshots,
plus the studio and the audio the player recorded. Standard library only."""

import array
import contextlib
import math
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time


class TestFailure(AssertionError):
    pass


def run_test(main):
    """Runs one end-to-end test and prints the closing line CTest's log shows."""
    try:
        main()
    except TestFailure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        print("0 passed, 1 failed")
        sys.exit(1)
    print("1 passed, 0 failed")


def wait_for(condition, timeout, what, interval=0.1):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TestFailure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


class Desktop(contextlib.ExitStack):
    """Xvfb on a free display with a tray host; every process started here ends with it."""

    def __init__(self, width=1024, height=768):
        super().__init__()
        self.width, self.height = width, height
        self.procs = []
        self.display = None

    def __enter__(self):
        super().__enter__()
        self.callback(self._end_all)
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
             f"{self.width}x{self.height}x24", "-nolisten", "tcp"],
            pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        self.procs.append(xvfb)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise TestFailure("Xvfb did not start")
        self.display = f":{number}"
        self.env = dict(os.environ, DISPLAY=self.display)
        return self

    def start(self, args, env=None, **kw):
        proc = subprocess.Popen(args, env=env or self.env, stdout=kw.pop("stdout", subprocess.DEVNULL),
                                stderr=kw.pop("stderr", subprocess.DEVNULL), **kw)
        self.procs.append(proc)
        return proc

    def start_tray(self):
        """Starts trayer and waits for its panel. Now and then trayer starts without ever
        showing its panel, or ends at once; it is then started again, up to three times."""
        said = []
        for _ in range(3):
            output = tempfile.TemporaryFile()
            tray = self.start(["trayer", "--edge", "bottom", "--align", "right", "--widthtype",
                               "request", "--height", "24", "--SetDockType", "true",
                               "--transparent", "false", "--tint", "0xdddddd"],
                              stdout=output, stderr=subprocess.STDOUT)
            try:
                wait_for(lambda: self.find_window("panel", visible=False) or
                         tray.poll() is not None, 30, "the tray")
            except TestFailure:
                pass
            if self.find_window("panel", visible=False):
                output.close()
                return
            if tray.poll() is None:
                tray.kill()
            tray.wait()
            output.seek(0)
            said.append(f"exit {tray.returncode}: "
                        f"{output.read().decode(errors='replace').strip()[-300:] or 'nothing said'}")
            output.close()
        raise TestFailure("the tray did not start: " + "; ".join(said))

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True,
                                text=True, timeout=20)
        if check and result.returncode != 0:
            raise TestFailure(f"xdotool {' '.join(map(str, args))}: {result.stderr.strip()}")
        return result.stdout.strip()

    def find_window(self, name, by="name", visible=True):
        args = ["search"] + (["--onlyvisible"] if visible else []) + [f"--{by}", f"^{name}$"]
        out = self.xdotool(*args, check=False)
        return out.split()[0] if out else None

    def geometry(self, window):
        out = self.xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def pointer(self):
        out = self.xdotool("getmouselocation", "--shell")
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return int(values["X"]), int(values["Y"])

    def move(self, x, y):
        # A synchronous move waits for the pointer to move, up to 15 s when it already
        # stands there.
        if self.pointer() != (x, y):
            self.xdotool("mousemove", "--sync", x, y)

    def click(self, x, y, button=1):
        self.move(x, y)
        self.xdotool("click", button)

    def type_text(self, text):
        self.xdotool("type", "--delay", "30", text)

    def key(self, *keys):
        self.xdotool("key", *keys)

    def screenshot(self, path, window="root"):
        subprocess.run(["import", "-display", self.display, "-window", window, str(path)],
                       check=True, timeout=30, capture_output=True)
        return path

    def pixel(self, window, point, path):
        """The colour of a window's pixel, from a screenshot kept at `path` (a .ppm)."""
        return Picture(self.screenshot(path, window)).pixel(point)

    def _end_all(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
        for proc in reversed(self.procs):
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()


class Picture:
    """A screenshot in the PPM form `import` writes for a .ppm path."""

    def __init__(self, path):
        data = pathlib.Path(path).read_bytes()
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        self.width = int(header.group(1))
        self.size = 1 if int(header.group(3)) < 256 else 2  # bytes per sample, high byte first
        self.data = data[header.end():]

    def pixel(self, point):
        at = 3 * self.size * (point[1] * self.width + point[0])
        return tuple(self.data[at + i * self.size] for i in range(3))

    def pixels(self, rect):
        """The pixels of (left, top, right, bottom), row by row."""
        left, top, right, bottom = rect
        return [self.pixel((x, y)) for y in range(top, bottom) for x in range(left, right)]


class Studio:
    """The local broadcaster, started in its own folder and stopped afterwards."""

    def __init__(self, source_dir, folder, *options):
        self.command = pathlib.Path(source_dir) / "tools" / "studio" / "studio"
        self.folder = pathlib.Path(folder)
        self.options = list(options)

    def __enter__(self):
        subprocess.run([str(self.command), "start", "--dir", str(self.folder), *self.options],
                       check=True, timeout=120, capture_output=True)
        return self

    def __exit__(self, *exc):
        subprocess.run([str(self.command), "stop", "--dir", str(self.folder)], timeout=60,
                       capture_output=True)

    def run(self, *args):
        subprocess.run([str(self.command), *args[:1], "--dir", str(self.folder), *args[1:]],
                       check=True, timeout=60, capture_output=True)

    @property
    def broadcaster_ini(self):
        return self.folder / "broadcaster.ini"

    def media_address(self, stream):
        """The plain http address of a channel (the player's mms:// rolls over to it)."""
        for line in self.broadcaster_ini.read_text().splitlines():
            if line.startswith("MediaServer="):
                return "http://" + line.split("://", 1)[1].strip() + "/" + stream
        raise TestFailure("the studio wrote no media server")


# A Unix socket's address holds 108 bytes with its final NUL; leave room.
SOCKET_PATH_MAX = 100


class SoundServer(contextlib.ExitStack):
    """A private PulseAudio with one null sink, the desktop's sound server as the player finds
    it, and a recording of what that sink plays (mono 16-bit samples at RAW_RATE, no header),
    which is what a listener would hear. Silence is recorded too, so the file grows at the
    pace of the clock whatever plays."""

    SINK = "tivel_out"

    def __init__(self, folder):
        super().__init__()
        self.folder = pathlib.Path(folder)
        self.socket = self.folder / "native"
        self.recording = self.folder / "heard.raw"

    def __enter__(self):
        super().__enter__()
        self.folder.mkdir(mode=0o700, parents=True, exist_ok=True)
        if len(str(self.socket)) > SOCKET_PATH_MAX:
            # A deep test folder makes a socket path longer than a socket address holds; the
            # socket then lives in a short private folder of its own.
            short = pathlib.Path(tempfile.mkdtemp(prefix="tivel-snd-", dir="/tmp"))
            self.callback(shutil.rmtree, short, ignore_errors=True)
            self.socket = short / "native"
        home = self.folder / "home"
        home.mkdir(exist_ok=True)
        self.env = dict(os.environ, XDG_RUNTIME_DIR=str(self.folder), HOME=str(home),
                        PULSE_SERVER=f"unix:{self.socket}",
                        PULSE_COOKIE=str(self.folder / "cookie"))
        self._start(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                     "--use-pid-file=no", "--disable-shm=yes",
                     f"--load=module-null-sink sink_name={self.SINK}",
                     f"--load=module-native-protocol-unix socket={self.socket} "
                     "auth-anonymous=1"], self.folder / "pulseaudio.log")
        wait_for(lambda: self._pactl("info"), 20, "the sound server")
        if not self._pactl("set-default-sink", self.SINK):
            raise TestFailure("the sound server refused its default sink")
        self._start(["parec", "-d", f"{self.SINK}.monitor", "--format=s16le", "--channels=1",
                     f"--rate={RAW_RATE}", "--latency-msec=20"], self.folder / "parec.log",
                    stdout=open(self.recording, "wb"))
        wait_for(lambda: self.recording.exists() and self.recording.stat().st_size > RAW_RATE,
                 20, "the recording of the sound server to run")
        return self

    def client_env(self, env):
        """`env` for a program that plays through this server with its default output."""
        env = {k: v for k, v in env.items() if k != "TIVEL_AUDIO_SINK"}
        env.update(PULSE_SERVER=self.env["PULSE_SERVER"], PULSE_COOKIE=self.env["PULSE_COOKIE"])
        return env

    def _pactl(self, *args):
        result = subprocess.run(["pactl", *args], env=self.env, capture_output=True, timeout=20)
        return result.returncode == 0

    def _start(self, args, log, stdout=None):
        with open(log, "wb") as errors:
            proc = subprocess.Popen(args, env=self.env, stdout=stdout or errors, stderr=errors)
        if stdout:
            stdout.close()

        def end():
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        self.callback(end)
        return proc


@contextlib.contextmanager
def session(source_dir, folder, *studio_options):
    """A desktop with a tray, the studio and a sound server, all kept in `folder`."""
    folder = pathlib.Path(folder)
    with Desktop() as desk, Studio(source_dir, folder / "studio", *studio_options) as studio, \
            SoundServer(folder / "sound") as sound:
        desk.start_tray()
        yield desk, studio, sound


# What GLib prints for a g_warning or g_critical, with or without a log domain:
# "(tivel:123): GLib-GObject-WARNING **: …", "** (tivel:123): CRITICAL **: …".
GLIB_COMPLAINT = re.compile(rb"\b(?:CRITICAL|WARNING) \*\*")


def check_no_glib_complaints(log, what="the player"):
    """Fails when a program's output holds a GLib or GStreamer CRITICAL or WARNING."""
    lines = [line for line in pathlib.Path(log).read_bytes().splitlines()
             if GLIB_COMPLAINT.search(line)]
    if lines:
        shown = b"\n".join(lines[:5]).decode(errors="replace")
        raise TestFailure(f"{what} printed {len(lines)} GLib warnings or criticals:\n{shown}")


# The studio's channel tones: BASE_HZ[channel] + 20 * (moment % 160).
CHANNEL_BASE_HZ = {"Vexa": 400, "Tolo": 4000, "Duna": 7600}
RAW_RATE = 44100


def raw_sink(path):
    """A recording audio output: mono 16-bit samples at 44100 Hz, no header."""
    return (f"audioconvert ! audioresample ! audio/x-raw,format=S16LE,channels=1,"
            f"rate={RAW_RATE} ! filesink location={path} sync=true")


def samples(path, seconds):
    """The last `seconds` of a raw recording."""
    data = array.array("h")
    raw = pathlib.Path(path).read_bytes()
    raw = raw[: len(raw) // 2 * 2]
    data.frombytes(raw)
    return data[-int(seconds * RAW_RATE):]


def level(values):
    if not values:
        return 0.0
    return math.sqrt(sum(v * v for v in values) / len(values))


def dominant_hz(values):
    """The frequency of a pure tone, from its rising zero crossings."""
    crossings = [i for i in range(1, len(values)) if values[i - 1] < 0 <= values[i]]
    if len(crossings) < 3:
        return 0.0
    return (len(crossings) - 1) * RAW_RATE / (crossings[-1] - crossings[0])


def channel_of(hz):
    for name, base in CHANNEL_BASE_HZ.items():
        if base - 10 <= hz <= base + 20 * 159 + 10:
            return name
    return None
