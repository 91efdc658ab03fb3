#!/usr/bin/env python3
"""PNG file sizes of two builds of korvane-cli on one corpus: no file larger.

Writes the same pictures with a reference korvane-cli (a build from before a
change of the PNG writer) and with another, and compares the files' sizes:

  sizes    the texts and dot sizes of bench/ratios.py's size table (HELLO
           WORLD, the 20-byte URL, 2953 bytes; 1 to 32 px; -q 4 -c 0)
  batch    the first lines of bench/batch.py's corpus at 4 px (the default)
  grid     eleven texts of 5 to 2953 bytes at dot sizes 2 to 16, quiet
           zones 0, 2 and 4, with and without a corner line
  varied   random texts at random dot sizes, quiet zones 0 to 6, corner
           lines, colours with alphas and Micro QR (a fixed seed)

Every new file's pixels are compared with the reference file's (through
Python's zlib), and a file whose bytes changed is read back by zbarimg
(where its modules are 2 px or more, and not Micro QR).
Prints, for each set, the files that are larger, smaller and the same, and
the sum of the sizes; exits 1 when a file is larger or its pixels differ.

Usage:
  bench/png_sizes.py REFERENCE_CLI NEW_CLI [--batch-lines 300] [--varied 200]
"""

import argparse
import os
import random
import shutil
import string
import struct
import subprocess
import sys
import tempfile
import zlib

URL20 = "https://korvane.org/"
TEXT2953 = ("the quick brown fox jumps over the lazy dog " * 70)[:2953]
ALPHABET = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,:/"


def corpus(batch_lines, varied):
    """{set: [options and text]}."""
    sets = {"sizes": [], "batch": [], "grid": [], "varied": []}
    for text in ("HELLO WORLD", URL20, TEXT2953):
        for scale in (1, 2, 3, 4, 8, 10, 32):
            sets["sizes"].append(["-l", "L", "-q", "4", "-c", "0", "-s", str(scale), "--", text])
    rng = random.Random(20261215)  # bench/batch.py's lines
    batch_alphabet = string.ascii_letters + string.digits + " -_.,:/"
    for _ in range(batch_lines):
        line = "".join(rng.choice(batch_alphabet) for _ in range(rng.randint(20, 100)))
        sets["batch"].append(["-s", "4", "--", line])
    rng = random.Random(5)
    texts = ["HELLO WORLD", URL20, TEXT2953, "12345"]
    texts += ["".join(rng.choice(ALPHABET) for _ in range(n)) for n in (30, 80, 150, 300, 600, 1200, 2000)]
    for text in texts:
        for scale in (2, 3, 4, 5, 6, 8, 10, 12, 16):
            for quiet in (0, 2, 4):
                for corner in (0, 1):
                    sets["grid"].append(["-s", str(scale), "-q", str(quiet), "-c", str(corner), "--", text])
    for _ in range(varied):
        text = "".join(rng.choice(ALPHABET) for _ in range(rng.randint(1, 400)))
        options = ["-s", str(rng.choice([2, 3, 4, 4, 4, 5, 7])), "-q", str(rng.randint(0, 6)),
                   "-c", str(rng.choice([0, 0, 1, 3, 7]))]
        if rng.random() < 0.3:
            options += ["--fg", rng.choice(["123456", "FF0000", "00000080"]),
                        "--bg", rng.choice(["FFFFFF00", "EEEEEE"])]
        if rng.random() < 0.15 and len(text) < 20:
            options += ["--micro"]
        sets["varied"].append(options + ["--", text])
    return sets


def pixels(path):
    """The unfiltered rows of a PNG file (filters None and Up only, as the
    writer uses)."""
    data = open(path, "rb").read()
    at, idat, width, height, bits = 8, b"", 0, 0, 0
    while at < len(data):
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + size]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            bits = depth * (3 if colour == 2 else 1)
        elif kind == b"IDAT":
            idat += body
        at += 12 + size
    raw = zlib.decompress(idat)
    stride = (width * bits + 7) // 8 + 1
    rows, previous = [], bytes(stride - 1)
    for y in range(height):
        kind, row = raw[y * stride], bytearray(raw[y * stride + 1:(y + 1) * stride])
        if kind == 2:
            row = bytearray((a + b) & 255 for a, b in zip(row, previous))
        elif kind != 0:
            raise ValueError("%s: filter %d" % (path, kind))
        previous = bytes(row)
        rows.append(previous)
    return width, height, rows


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("reference")
    parser.add_argument("new")
    parser.add_argument("--batch-lines", type=int, default=300)
    parser.add_argument("--varied", type=int, default=200)
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="korvane-png-sizes-")
    failed = False
    try:
        for name, cases in corpus(args.batch_lines, args.varied).items():
            larger, smaller, same, before, after = [], 0, 0, 0, 0
            for index, case in enumerate(cases):
                split = case.index("--")
                files = []
                for who, cli in (("reference", args.reference), ("new", args.new)):
                    path = os.path.join(folder, "%s.png" % who)
                    subprocess.run([cli] + case[:split] + ["-o", path] + case[split:], check=True,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    files.append(path)
                old, new = (os.path.getsize(path) for path in files)
                before, after = before + old, after + new
                if pixels(files[0]) != pixels(files[1]):
                    print("%s %d: the pixels differ: %s" % (name, index, " ".join(case)[:120]))
                    failed = True
                scale = int(case[case.index("-s") + 1])
                changed = open(files[0], "rb").read() != open(files[1], "rb").read()
                if changed and scale >= 2 and "--micro" not in case:
                    read = subprocess.run(["zbarimg", "-q", "--raw", "-Sdisable", "-Sqrcode.enable", files[1]],
                                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                          check=False).stdout.decode(errors="replace")
                    if read[:-1] != case[split + 1]:
                        print("%s %d: zbar read %r: %s" % (name, index, read[:40], " ".join(case)[:120]))
                        failed = True
                if new > old:
                    larger.append((new - old, old, " ".join(case)[:100]))
                elif new < old:
                    smaller += 1
                else:
                    same += 1
            print("%-7s %4d files: %d larger, %d smaller, %d the same; %d -> %d bytes (%.3f)"
                  % (name, len(cases), len(larger), smaller, same, before, after, after / before))
            for extra, old, case in sorted(larger, reverse=True)[:5]:
                print("    +%d bytes of %d: %s" % (extra, old, case))
            failed = failed or bool(larger)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
