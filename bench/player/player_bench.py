#!/usr/bin/env python3
"""Whole-process time to first audio and CPU while playing: MediaPlayer (tivel_play_probe)
against gst-play-1.0 on the same studio channel. Prints medians and ratios; asserts nothing.

    python3 bench/player/player_bench.py --probe build/default/bin/tivel_play_probe \
        [--runs 7] [--cpu-runs 3] [--seconds 60] [--channel quentamfm]

Time to first audio: from just before the process is started until its audio output writes
its first byte, for both programs through the same output ("filesink sync=true" into a named
pipe that this script reads). CPU: user + system time of each process over `--seconds` of
playing into "fakesink sync=true", both programs playing at the same time, with the peak
resident size. The studio's channels are started in a temporary folder and stopped at the
end.
"""

from __future__ import annotations

import argparse
import os
import pathlib
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent.parent / "tools" / "studio"))
import channels  # noqa: E402


# A private settings folder: no DSP plug-in registered elsewhere joins the measurement.
PRIVATE_ENV: dict = {}


def command(program: str, probe: str, address: str, sink: str, seconds: float) -> tuple:
    if program == "tivel":
        return [probe, address, str(seconds)], {"TIVEL_AUDIO_SINK": sink, **PRIVATE_ENV}
    return ["gst-play-1.0", "-q", "--no-interactive", f"--audiosink={sink}", address], {}


def first_audio(program: str, probe: str, address: str, folder: pathlib.Path) -> float:
    fifo = folder / f"{program}.fifo"
    if fifo.exists():
        fifo.unlink()
    os.mkfifo(fifo)
    args, env = command(program, probe, address,
                        f'filesink sync=true buffer-mode=unbuffered location="{fifo}"', 30)
    started = time.monotonic()
    process = subprocess.Popen(args, env={**os.environ, **env}, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        with open(fifo, "rb", buffering=0) as pipe:
            if not pipe.read(1):
                raise RuntimeError(f"{program} wrote no audio")
            elapsed = time.monotonic() - started
    finally:
        process.kill()
        process.wait()
        fifo.unlink()
    return elapsed


def cpu_pair(probe: str, address: str, seconds: float) -> dict:
    processes = {}
    for program in ("tivel", "gst-play"):
        args, env = command(program, probe, address, "fakesink sync=true", seconds)
        processes[program] = subprocess.Popen(args, env={**os.environ, **env},
                                              stdout=subprocess.DEVNULL,
                                              stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + seconds
    results = {}
    # gst-play plays until stopped; the probe ends by itself after `seconds`.
    while time.monotonic() < deadline:
        time.sleep(0.2)
    for program, process in processes.items():
        if program == "gst-play" and process.poll() is None:
            process.terminate()  # it does not end on SIGINT when not interactive
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = status
        results[program] = (usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024)
    return results


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--cpu-runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--channel", default="quentamfm")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="tivel-bench-") as work:
        folder = pathlib.Path(work)
        (folder / "config").mkdir()
        PRIVATE_ENV["TIVEL_CONFIG_DIR"] = str(folder / "config")
        port = channels.start(folder)
        try:
            address = f"http://127.0.0.1:{port}/{args.channel}"
            for program in ("tivel", "gst-play"):  # warm the plug-in registry and caches
                first_audio(program, args.probe, address, folder)
            ttfa = {"tivel": [], "gst-play": []}
            for _ in range(args.runs):
                for program in ttfa:
                    ttfa[program].append(first_audio(program, args.probe, address, folder))
            cpu = {"tivel": [], "gst-play": []}
            rss = {"tivel": [], "gst-play": []}
            for _ in range(args.cpu_runs):
                for program, (seconds, peak) in cpu_pair(args.probe, address,
                                                         args.seconds).items():
                    cpu[program].append(100.0 * seconds / args.seconds)
                    rss[program].append(peak)
        finally:
            channels.stop(folder)

    def median(values):
        return statistics.median(values)

    print(f"time to first audio, median of {args.runs} (s):")
    for program, values in ttfa.items():
        print(f"  {program:9} {median(values):.3f}   runs: "
              + " ".join(f"{v:.3f}" for v in values))
    print(f"  ratio tivel/gst-play: {median(ttfa['tivel']) / median(ttfa['gst-play']):.2f}")
    print(f"CPU while playing {args.seconds:.0f} s, median of {args.cpu_runs} (% of one core):")
    for program, values in cpu.items():
        print(f"  {program:9} {median(values):.2f}   peak RSS {median(rss[program]):.0f} MB")
    print(f"  ratio tivel/gst-play: {median(cpu['tivel']) / median(cpu['gst-play']):.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
