#!/usr/bin/env python3
"""Channel switch against gst-play-1.0: the whole-process time from pressing a channel button in
the real `tivel` until the new channel's first audio buffer reaches the audio output, against
gst-play-1.0 started on the same stream, from its process start to its first buffer. Prints
medians and their ratio; asserts nothing.

    python3 bench/player/channel_switch_bench.py [--bin build/default/bin] [--presses 10]

`tivel` runs under Xvfb against the local studio, from a private copy of the program folder with
its plug-ins enrolled in private settings: it logs on once (demo/demo), then the
channel buttons are pressed in turn (Tolo, Vexa, Duna, ...) so that each press is a real switch,
with a few seconds of steady playing before each press. gst-play-1.0 then plays, one fresh
process per run, the same mounts in the same order.

How the first buffer is seen: both programs play into the same output,
"filesink sync=true buffer-mode=unbuffered location=<file>", a regular file this script polls
(stat every half millisecond). With sync=true a buffer is written when the clock says it
would be heard, and unbuffered mode makes that write visible at once. `tivel` builds a new
pipeline for every channel after tearing the old one down, and filesink opens its file
truncated, so a switch shows as the size dropping (to 0) and then growing: the first
observation of a non-empty file after the drop is the new channel's first buffer. For
gst-play-1.0 the file does not exist before the process starts. A click is timed from just
before `xdotool click` runs (the pointer is already on the button), a gst-play run from just
before its process is started; both therefore include the start of one small helper process.

gst-play-1.0 pauses a stream until its buffering reaches 100 %, which on these live mounts takes
about 3 s after the first buffer has arrived. So its time to the sink's preroll ("Prerolled." on
its output: the first buffer has reached the sink and is held there) is printed as well.
"""

from __future__ import annotations

import argparse
import json
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = pathlib.Path(__file__).resolve().parent
SOURCE = HERE.parent.parent
sys.path.insert(0, str(SOURCE / "tests" / "system"))
import desktop  # noqa: E402
from desktop import wait_for  # noqa: E402

# Channel buttons of the built-in skin (centres inside the player window) and their mounts.
BUTTONS = {
    "Tolo": ((38, 134), "quentasfm"),
    "Vexa": ((87, 134), "quentamfm"),
    "Duna": ((132, 134), "quentaDUNA"),
}
ORDER = ("Tolo", "Vexa", "Duna")  # after log-on the stored channel, Vexa, plays
LOGIN_FIELDS = ((117, 64), (117, 93))
POLL_S = 0.0005
FIRST_BUFFER_TIMEOUT_S = 30


def sink(path: pathlib.Path) -> str:
    return f'filesink sync=true buffer-mode=unbuffered location="{path}"'


def size(path: pathlib.Path) -> int:
    try:
        return path.stat().st_size
    except FileNotFoundError:
        return 0


def first_buffer_after_switch(path: pathlib.Path, before: int) -> float:
    """The moment the file, truncated by a new pipeline, first holds audio again; `before` is
    its size just before the press (the new pipeline may open it before the first look)."""
    last = before
    truncated = False
    deadline = time.monotonic() + FIRST_BUFFER_TIMEOUT_S
    while time.monotonic() < deadline:
        now_size = size(path)
        now = time.monotonic()
        if now_size < last:
            truncated = True
        if truncated and now_size > 0:
            return now
        last = now_size
        time.sleep(POLL_S)
    raise desktop.TestFailure("no audio from the new channel")


def first_buffer(path: pathlib.Path) -> float:
    deadline = time.monotonic() + FIRST_BUFFER_TIMEOUT_S
    while time.monotonic() < deadline:
        if size(path) > 0:
            return time.monotonic()
        time.sleep(POLL_S)
    raise desktop.TestFailure("no audio")


def private_env(base: dict, work: pathlib.Path) -> dict:
    """Private settings, state and caches; the GStreamer registry lands in the cache."""
    run = work / "run"
    run.mkdir(mode=0o700, exist_ok=True)
    env = dict(base,
               TIVEL_CONFIG_DIR=str(work / "config"),
               XDG_STATE_HOME=str(work / "state"),
               XDG_CONFIG_HOME=str(work / "xdg-config"),
               XDG_CACHE_HOME=str(work / "cache"),
               XDG_RUNTIME_DIR=str(run),
               HOME=str(work / "home"),
               QT_QPA_PLATFORM="xcb",
               no_proxy="127.0.0.1,localhost")
    env.pop("TIVEL_PROGRAM_DIR", None)
    (work / "config").mkdir(exist_ok=True)
    return env


def log_on(desk: desktop.Desktop) -> str:
    login = wait_for(lambda: desk.find_window("Kivo Login"), 90, "the log-on window")
    x, y, _, _ = desk.geometry(login)
    for (fx, fy), text in zip(LOGIN_FIELDS, ("demo", "demo")):
        desk.click(x + fx, y + fy)
        desk.type_text(text)
    desk.key("Return")
    return wait_for(lambda: desk.find_window("Kivo"), 60, "the player window")


def tivel_switches(desk, bin_dir, env, audio, presses, settle):
    # Without an enrolment the player repairs it itself, without waiting, and sometimes stops
    # at a notice before the log-on window; enrolled beforehand, every run starts alike.
    for library in ("libgateway.so", "libspoolax.so"):
        subprocess.run([str(bin_dir / "regsvr"), "/s", str(bin_dir / library)], env=env,
                       check=True, timeout=30)
    log = audio.with_suffix(".log")
    # "/start", as the companion launcher starts it: a companion found stale is fetched but
    # does not take over, so the process measured is the one started here.
    proc = desk.start([str(bin_dir / "tivel"), "/start"], env=dict(env, TIVEL_AUDIO_SINK=sink(audio)),
                      stderr=open(log, "wb"))
    try:
        window = log_on(desk)
    except desktop.TestFailure:
        print(f"tivel (status {proc.poll()}) said:\n{log.read_text(errors='replace')[-3000:]}")
        for window in desk.xdotool("search", "--onlyvisible", "--name", ".", check=False).split():
            print("window:", desk.xdotool("getwindowname", window, check=False))
        desk.screenshot(audio.parent.parent / "switch-bench-failure.png")
        raise
    wait_for(lambda: size(audio) > 0, 30, "the stored channel to play")
    wx, wy, _, _ = desk.geometry(window)
    times, mounts = [], []
    for n in range(presses):
        name = ORDER[n % len(ORDER)]
        (bx, by), mount = BUTTONS[name]
        time.sleep(settle)  # steady playing of the previous channel
        desk.xdotool("mousemove", "--sync", wx + bx, wy + by)
        before = size(audio)
        pressed = time.monotonic()
        desk.xdotool("click", 1)
        times.append(first_buffer_after_switch(audio, before) - pressed)
        mounts.append(mount)
        print(f"  tivel    {name:5} {times[-1]:.3f} s", flush=True)
    proc.terminate()
    proc.wait(timeout=30)
    return times, mounts


def gst_play_run(env, address, audio):
    """Seconds from process start to the first buffer written, and to "Prerolled." (the first
    buffer held by the sink while gst-play waits for its buffering to reach 100 %)."""
    if audio.exists():
        audio.unlink()
    prerolled = []
    started = time.monotonic()
    proc = subprocess.Popen(["gst-play-1.0", "--no-interactive", f"--audiosink={sink(audio)}",
                             address], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)

    def watch():  # g_print flushes each line, so the text arrives when it is printed
        seen = b""
        while chunk := os.read(proc.stdout.fileno(), 4096):
            seen = (seen + chunk)[-64:]
            if not prerolled and b"Prerolled" in seen:
                prerolled.append(time.monotonic())

    reader = threading.Thread(target=watch)
    reader.start()
    try:
        written = first_buffer(audio) - started
    finally:
        proc.terminate()  # it does not end on SIGINT when not interactive
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        reader.join()
        proc.stdout.close()
    return written, (prerolled[0] - started) if prerolled else float("nan")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", type=pathlib.Path, default=SOURCE / "build" / "default" / "bin",
                        help="the program folder holding tivel")
    parser.add_argument("--presses", type=int, default=10)
    parser.add_argument("--settle", type=float, default=3.0,
                        help="seconds of playing before each press or run")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="tivel-switch-bench-") as folder:
        work = pathlib.Path(folder)
        # A private copy of the program folder: the companion fetched at start-up lands there,
        # not in a build folder other runs use.
        bin_dir = work / "bin"
        shutil.copytree(args.bin.resolve(), bin_dir, symlinks=True)
        with desktop.Desktop() as desk, desktop.Studio(SOURCE, work / "studio") as studio:
            desk.start_tray()
            env = private_env(desk.env, work)
            env["TIVEL_BROADCASTER"] = str(studio.broadcaster_ini)
            port = json.loads((studio.folder / "state").read_text())["media_port"]

            print(f"tivel (from {args.bin.resolve()}), press to first buffer:")
            tivel, mounts = tivel_switches(desk, bin_dir, env, work / "tivel.out",
                                           args.presses, args.settle)

            print("gst-play-1.0, process start to first buffer:")
            audio = work / "gst-play.out"
            gst_play_run(env, f"http://127.0.0.1:{port}/{mounts[0]}", audio)  # warm caches
            gst, preroll = [], []
            for mount in mounts:
                time.sleep(args.settle)
                written, held = gst_play_run(env, f"http://127.0.0.1:{port}/{mount}", audio)
                gst.append(written)
                preroll.append(held)
                print(f"  gst-play {mount:10} {written:.3f} s (prerolled at {held:.3f} s)",
                      flush=True)

    def runs(values):
        return " ".join(f"{v:.3f}" for v in values)

    print(f"time to first audio buffer, median of {args.presses} (s):")
    print(f"  tivel channel press  {statistics.median(tivel):.3f}   runs: {runs(tivel)}")
    print(f"  gst-play-1.0 start   {statistics.median(gst):.3f}   runs: {runs(gst)}")
    print(f"  ratio tivel/gst-play: {statistics.median(tivel) / statistics.median(gst):.2f}")
    print(f"gst-play-1.0 to its sink's preroll (first buffer held, not yet written), median "
          f"of {args.presses} (s):")
    print(f"  gst-play-1.0 start   {statistics.median(preroll):.3f}   runs: {runs(preroll)}")
    print(f"  ratio tivel/gst-play preroll: "
          f"{statistics.median(tivel) / statistics.median(preroll):.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
