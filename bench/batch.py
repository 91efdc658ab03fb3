#!/usr/bin/env python3
"""Batches: `korvane-cli --batch` against one `qrencode` process a line.

Makes 10,000 lines of 20 to 100 printable bytes (a fixed seed, so every run
has the same lines) and writes each as a PNG file at 4 pixels a module:

  ours      korvane-cli --batch LINES -o DIR/{n}.png -s 4  (all processors)
  ours -j1  the same with one worker
  ours -j2  the same with two workers
  qrencode  qrencode -l L -s 4 -o DIR/N.png -- LINE, once per line

and prints the wall time of each and the ratios:
  qrencode / ours    target >= 50
  -j1 / -j2          target >= 1.7 (needs two free processors)
Every file of our batch is then read back with zbarimg (many files per
call) and compared with its line.

Usage:
  bench/batch.py BUILD_DIR/cli/korvane-cli [--lines 10000] [--no-check]
                 [--keep DIR]

Exits 1 when a program fails or a file does not decode to its line.
"""

import argparse
import os
import random
import shutil
import string
import subprocess
import sys
import tempfile
import time

PEER_TARGET = 50.0
WORKERS_TARGET = 1.7
ALPHABET = string.ascii_letters + string.digits + " -_.,:/"


def make_lines(count):
    rng = random.Random(20261215)
    return ["".join(rng.choice(ALPHABET) for _ in range(rng.randint(20, 100))) for _ in range(count)]


def timed(command, **kwargs):
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False, **kwargs)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit(f"{command[0]} failed ({result.returncode}): {result.stderr.decode(errors='replace')[:500]}")
    return elapsed


def ours(cli, lines_file, folder, jobs=None):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    command = [cli, "--batch", lines_file, "-o", os.path.join(folder, "{n}.png"), "-s", "4"]
    if jobs is not None:
        command += ["-j", str(jobs)]
    return timed(command)


def peer(lines, folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    width = len(str(len(lines)))
    start = time.perf_counter()
    for number, line in enumerate(lines, 1):
        path = os.path.join(folder, f"{number:0{width}}.png")
        result = subprocess.run(["qrencode", "-l", "L", "-s", "4", "-o", path, "--", line],
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
        if result.returncode != 0:
            sys.exit(f"qrencode failed on line {number}: {result.stderr.decode(errors='replace')}")
    return time.perf_counter() - start


def check(lines, folder):
    """Number of files that do not decode to their line."""
    width = len(str(len(lines)))
    bad = 0
    chunk = 500
    for first in range(0, len(lines), chunk):
        paths = [os.path.join(folder, f"{n:0{width}}.png") for n in range(first + 1, min(first + chunk, len(lines)) + 1)]
        result = subprocess.run(["zbarimg", "-q", "--raw", "-Sdisable", "-Sqrcode.enable", *paths],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
        decoded = result.stdout.decode("utf-8", errors="replace").split("\n")[:-1]
        expected = lines[first:first + len(paths)]
        if decoded != expected:
            bad += sum(1 for a, b in zip(decoded, expected) if a != b) + abs(len(decoded) - len(expected))
    return bad


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("cli")
    parser.add_argument("--lines", type=int, default=10000)
    parser.add_argument("--no-check", action="store_true")
    parser.add_argument("--keep")
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)

    work = args.keep or tempfile.mkdtemp(prefix="korvane-batch-")
    os.makedirs(work, exist_ok=True)
    try:
        lines = make_lines(args.lines)
        lines_file = os.path.join(work, "lines.txt")
        with open(lines_file, "w", encoding="ascii") as f:
            f.write("\n".join(lines) + "\n")

        t_ours = ours(cli, lines_file, os.path.join(work, "ours"))
        bad = 0 if args.no_check else check(lines, os.path.join(work, "ours"))
        t_j1 = ours(cli, lines_file, os.path.join(work, "j1"), 1)
        t_j2 = ours(cli, lines_file, os.path.join(work, "j2"), 2)
        t_peer = peer(lines, os.path.join(work, "peer"))

        n = len(lines)
        print(f"{n} lines of 20-100 bytes to PNG files, 4 pixels a module, {os.cpu_count()} processors")
        print(f"  korvane-cli --batch        {t_ours:8.2f} s  {n / t_ours:9.0f} symbols/s")
        print(f"  korvane-cli --batch -j1    {t_j1:8.2f} s  {n / t_j1:9.0f} symbols/s")
        print(f"  korvane-cli --batch -j2    {t_j2:8.2f} s  {n / t_j2:9.0f} symbols/s")
        print(f"  qrencode once per line     {t_peer:8.2f} s  {n / t_peer:9.0f} symbols/s")
        ratio = t_peer / t_ours
        workers = t_j1 / t_j2
        print(f"  qrencode / ours            {ratio:8.1f}    target >= {PEER_TARGET:g}: {'met' if ratio >= PEER_TARGET else 'NOT met'}")
        print(f"  -j1 / -j2                  {workers:8.2f}    target >= {WORKERS_TARGET:g}: {'met' if workers >= WORKERS_TARGET else 'NOT met'}")
        if not args.no_check:
            print(f"  files read back by zbarimg: {n - bad} of {n} decode to their line")
        return 1 if bad else 0
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
