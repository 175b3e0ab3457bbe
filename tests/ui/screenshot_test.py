#!/usr/bin/env python3
"""Runs an example under Xvfb, takes the screenshot of its form that the
window dump setting saves (grabbed from the X server) and compares its pixels
with a committed reference image.

    screenshot_test.py BASALT EXAMPLE.bas REFERENCE.png [ARGS...]
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib


def read_png(path):
    """Width, height and rows of (r, g, b) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + " is not a PNG file")
    at, chunks, header = 8, [], None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(path + ": only 8-bit RGB or RGBA PNG files are read here")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + predictor) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def main():
    basalt, example, reference = sys.argv[1:4]
    args = sys.argv[4:]
    with tempfile.TemporaryDirectory() as work:
        program = os.path.join(work, "program.bin")
        subprocess.run([basalt, "asm", example, "-o", program], check=True)
        env = dict(os.environ, BASALT_MODAL_CLOSE="1500", BASALT_WINDOW_DUMP=os.path.join(work, "dump"))
        env.pop("QT_QPA_PLATFORM", None)
        r = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 800x600x24", basalt, "run", program] + args,
                           env=env, capture_output=True, timeout=120)
        if r.returncode != 0:
            print("the example failed:", r.returncode, r.stderr.decode(errors="replace"))
            return 1
        shot = os.path.join(work, "dump", "form1.png")
        if not os.path.exists(shot):
            print("no screenshot was saved")
            return 1
        got, want = read_png(shot), read_png(reference)
        if got[:2] != want[:2]:
            print("size %dx%d, reference %dx%d" % (got[0], got[1], want[0], want[1]))
            return 1
        differing = sum(1 for a, b in zip(got[2], want[2]) for p, q in zip(a, b) if p != q)
        if differing:
            print("%d pixels differ from the reference" % differing)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
