#!/usr/bin/env python3
"""Writes the small decoder fixtures of this folder (run once; the results are committed).

One 5 x 4 picture in four colours, stored in every format and variant the skin loader
reads. JPEG and TIFF come from ImageMagick's `convert`; everything else is written here.
"""
import struct
import subprocess
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
RED, KEY, PURPLE, WHITE = (255, 0, 0), (0, 255, 0), (86, 24, 160), (255, 255, 255)
PALETTE = [RED, KEY, PURPLE, WHITE]
# Indices into PALETTE, rows top-down.
ROWS = [[0, 1, 2, 3, 0],
        [1, 1, 2, 2, 3],
        [3, 2, 1, 0, 1],
        [2, 3, 0, 1, 2]]
W, H = 5, 4


def png(rows, path):
    raw = b"".join(b"\0" + bytes(c for i in r for c in PALETTE[i]) for r in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    path.write_bytes(data)
    return data


def dib_rows(bits, topdown, palette_index=True):
    out = b""
    order = ROWS if topdown else list(reversed(ROWS))
    for r in order:
        if bits == 24:
            row = b"".join(bytes(reversed(PALETTE[i])) for i in r)
        elif bits == 32:
            row = b"".join(bytes(reversed(PALETTE[i])) + b"\0" for i in r)
        elif bits == 8:
            row = bytes(r)
        elif bits == 4:
            row = bytes((r[i] << 4) | (r[i + 1] if i + 1 < len(r) else 0) for i in range(0, len(r), 2))
        row += b"\0" * (-len(row) % 4)
        out += row
    return out


def bmp(bits, path, topdown=False, compression=0, pixels=None):
    palette = b"".join(bytes(reversed(c)) + b"\0" for c in PALETTE) if bits <= 8 else b""
    if bits <= 8:
        palette += b"\0" * (4 * (1 << bits) - len(palette))
    pixels = pixels if pixels is not None else dib_rows(bits, topdown)
    height = -H if topdown else H
    info = struct.pack("<IiiHHIIiiII", 40, W, height, 1, bits, compression, len(pixels), 2835, 2835, 0, 0)
    offset = 14 + len(info) + len(palette)
    head = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    path.write_bytes(head + info + palette + pixels)


def rle8():
    out = b""
    for r in reversed(ROWS):
        out += bytes([1, r[0]]) + bytes([0, 3]) + bytes(r[1:4]) + b"\0" + bytes([1, r[4]]) + b"\0\0"
    return out + b"\0\1"


def rle4():
    out = b""
    for r in reversed(ROWS):
        # A literal run of five nibbles (three bytes, padded to four).
        out += bytes([0, 5, r[0] << 4 | r[1], r[2] << 4 | r[3], r[4] << 4, 0]) + b"\0\0"
    return out + b"\0\1"


def lzw(indices, min_size):
    clear, end = 1 << min_size, (1 << min_size) + 1
    table = {(i,): i for i in range(clear)}
    size, nxt = min_size + 1, end + 1
    bits, nbits, out = 0, 0, bytearray()

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 255)
            bits >>= 8
            nbits -= 8

    emit(clear)
    w = ()
    for k in indices:
        wk = w + (k,)
        if wk in table:
            w = wk
            continue
        emit(table[w])
        if nxt < 4096:
            table[wk] = nxt
            nxt += 1
            if nxt == (1 << size) + 1 and size < 12:
                size += 1
        w = (k,)
    emit(table[w])
    emit(end)
    if nbits:
        out.append(bits & 255)
    return bytes(out)


def gif(path, transparent=None, interlaced=False):
    order = [0, 2, 1, 3] if interlaced else [0, 1, 2, 3]
    indices = [i for y in order for i in ROWS[y]]
    data = b"GIF89a" + struct.pack("<HHBBB", W, H, 0x81, 0, 0)
    data += b"".join(bytes(c) for c in PALETTE)
    if transparent is not None:
        data += b"\x21\xf9\x04\x01\0\0" + bytes([transparent]) + b"\0"
    data += b"\x2c" + struct.pack("<HHHHB", 0, 0, W, H, 0x40 if interlaced else 0)
    stream = lzw(indices, 2)
    data += b"\x02" + b"".join(bytes([len(stream[i:i + 255])]) + stream[i:i + 255]
                               for i in range(0, len(stream), 255)) + b"\0;"
    path.write_bytes(data)


def ico(path, png_entry=None):
    # Entry 1: a 2 x 2 8-bit icon; entry 2: the 5 x 4 picture, 24-bit, whose AND mask clears
    # the top-left pixel. The larger one must be chosen.
    def dib(width, height, bits, rows_bytes, mask_rows):
        palette = b"".join(bytes(reversed(c)) + b"\0" for c in PALETTE) + b"\0" * 4 * 252 if bits == 8 else b""
        info = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bits, 0, 0, 0, 0, 0, 0)
        return info + palette + rows_bytes + mask_rows

    small = dib(2, 2, 8, (b"\2\2\0\0") * 2, b"\0\0\0\0" * 2)
    mask = b"".join((b"\x80" if y == 0 else b"\0") + b"\0\0\0" for y in reversed(range(H)))
    big = png_entry if png_entry else dib(W, H, 24, dib_rows(24, False), mask)
    entries = [(2, 2, 8, small), (W, H, 24 if not png_entry else 32, big)]
    head = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    body = b""
    for w, h, bits, blob in entries:
        head += struct.pack("<BBBBHHII", w, h, 0, 0, 1, bits, len(blob), offset + len(body))
        body += blob
    path.write_bytes(head + body)


def main():
    png_bytes = png(ROWS, HERE / "picture.png")
    bmp(24, HERE / "picture-24.bmp")
    bmp(32, HERE / "picture-32-topdown.bmp", topdown=True)
    bmp(8, HERE / "picture-8.bmp")
    bmp(4, HERE / "picture-4.bmp")
    bmp(8, HERE / "picture-rle8.bmp", compression=1, pixels=rle8())
    bmp(4, HERE / "picture-rle4.bmp", compression=2, pixels=rle4())
    gif(HERE / "picture.gif")
    gif(HERE / "picture-interlaced.gif", interlaced=True)
    gif(HERE / "picture-key-transparent.gif", transparent=1)
    ico(HERE / "picture.ico")
    ico(HERE / "picture-png.ico", png_entry=png_bytes)
    subprocess.run(["convert", str(HERE / "picture.png"), "-quality", "100", str(HERE / "picture.jpg")], check=True)
    subprocess.run(["convert", str(HERE / "picture.png"), "-compress", "lzw", str(HERE / "picture.tif")], check=True)


if __name__ == "__main__":
    main()
