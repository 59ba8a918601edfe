#!/usr/bin/env python3
"""Writes 237.wav, the notice window's chime: two short sine notes (E6 then A6) with soft
attack and decay, 22050 Hz mono 16-bit, about 0.35 s. Standard library only, so the same
bytes come out on every machine. Run it after changing the notes and commit the file."""

import math
import os
import struct
import wave

RATE = 22050
NOTES = ((1318.51, 0.0, 0.16), (1760.0, 0.12, 0.23))  # frequency, start s, length s
LENGTH = 0.36
PEAK = 0.35


def sample(t):
    value = 0.0
    for freq, start, length in NOTES:
        u = t - start
        if 0.0 <= u < length:
            attack = min(1.0, u / 0.008)
            decay = math.exp(-u * 14.0) * min(1.0, (length - u) / 0.02)
            value += math.sin(2.0 * math.pi * freq * u) * attack * decay
    return value * PEAK


def main():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "237.wav")
    frames = bytearray()
    for i in range(int(RATE * LENGTH)):
        v = max(-1.0, min(1.0, sample(i / RATE)))
        frames += struct.pack("<h", int(round(v * 32767)))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))


if __name__ == "__main__":
    main()
