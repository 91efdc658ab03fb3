#!/usr/bin/env python3
"""Whole-process timings of the command-line tool against `qrencode`.

Runs both programs as a user would, each run a fresh process writing a real
file, the two alternating so that a busy machine slows both alike, and
prints the median wall time of each, the ratio, and the peak memory of one
more run of each (measured by GNU time):

  small   a version-40 PNG at one pixel a module (2953 bytes, level L):
          korvane-cli -s 1 -c 1 -o F TEXT   qrencode -l L -8 -s 1 -o F TEXT
          once to a new file each run, once replacing the file of the run
          before (we then wait for the new file to reach the disk before it
          takes the old one's place; qrencode writes over the old file)
          target: ours / qrencode <= 1
  large   the largest picture, dot size 100 with a quiet zone of 100 (and
          our corner line of 100), 37,900 pixels a side against qrencode's
          37,700 (it has no corner line):
          korvane-cli -s 100 -c 100 -q 100 -o F TEXT
          qrencode -l L -8 -s 100 -m 100 -o F TEXT
          target: ours / qrencode <= 1.5, our peak memory < 64 MiB
  formats the largest picture in every format we write (no peer):
          target: peak memory < 64 MiB each

Usage:
  bench/process.py BUILD_DIR/cli/korvane-cli [--runs 21] [--large-runs 3]
                   [--no-large] [--no-formats] [--keep DIR]

Files go to a temporary folder (or DIR) and are removed afterwards unless
--keep is given. Exits 1 when a program fails, 0 otherwise, whether or not
the targets are met.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# 2953 bytes of lower-case text: byte mode, the most a version-40 symbol
# holds at level L.
TEXT = ("the quick brown fox jumps over the lazy dog " * 70)[:2953]

GNU_TIME = "/usr/bin/time"
MIB = 1024 * 1024
MEMORY_TARGET = 64 * MIB
SMALL_TARGET = 1.0
LARGE_TARGET = 1.5


def run_once(command, fresh=None):
    """Wall seconds of one run of command; the file fresh is removed first."""
    if fresh is not None and os.path.exists(fresh):
        os.remove(fresh)
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit("%s failed (exit %d): %s" % (" ".join(command[:-1]), result.returncode,
                                              result.stderr.decode(errors="replace").strip()))
    return elapsed


def peak_memory(command):
    """Peak resident bytes of one run of command, as GNU time reports it."""
    with tempfile.NamedTemporaryFile(mode="r", suffix=".rss") as report:
        run_once([GNU_TIME, "-f", "%M", "-o", report.name] + command)
        return int(report.read().split()[-1]) * 1024  # KiB


# A smoke run (--smoke) gives no verdicts: see bench/ratios.py.
SMOKE = False


def compare(name, ours, peer, runs, target, new_files):
    """Alternating runs of the two commands; each writes the file after -o."""
    times = {"ours": [], "qrencode": []}
    for _ in range(runs):
        for who, command in (("ours", ours), ("qrencode", peer)):
            target_file = command[command.index("-o") + 1]
            times[who].append(run_once(command, target_file if new_files else None))
    ours_median = statistics.median(times["ours"])
    peer_median = statistics.median(times["qrencode"])
    ratio = ours_median / peer_median
    verdict = "-" if SMOKE else "met" if ratio <= target else "MISSED"
    ours_peak = peak_memory(ours)
    print("%-16s  %9.1f  %13.1f  %5.2f  %8.1f  %12.1f  %s (<= %.2f)" % (
        name, ours_median * 1e3, peer_median * 1e3, ratio, ours_peak / MIB, peak_memory(peer) / MIB, verdict,
        target))
    return ours_peak


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("cli", help="the korvane-cli binary")
    parser.add_argument("--runs", type=int, default=21, help="runs of each program, small picture")
    parser.add_argument("--large-runs", type=int, default=3, help="runs of each program, largest picture")
    parser.add_argument("--no-large", action="store_true", help="skip the largest PNG against qrencode")
    parser.add_argument("--no-formats", action="store_true", help="skip the largest picture in every format")
    parser.add_argument("--keep", metavar="DIR", help="write the pictures to DIR and keep them")
    parser.add_argument("--smoke", action="store_true", help="only see that it runs: no verdicts")
    args = parser.parse_args()
    global SMOKE
    SMOKE = args.smoke

    qrencode = shutil.which("qrencode")
    if qrencode is None or not os.access(GNU_TIME, os.X_OK):
        sys.exit("qrencode and GNU time are needed (scripts/install-deps.sh installs them)")
    cli = os.path.abspath(args.cli)
    folder = args.keep or tempfile.mkdtemp(prefix="korvane-process-")
    os.makedirs(folder, exist_ok=True)
    path = lambda name: os.path.join(folder, name)
    try:
        print("Median wall time of whole processes, milliseconds; peak memory, MiB\n")
        print("case              ours (ms)  qrencode (ms)  ratio  ours MiB  qrencode MiB  target")
        print("----------------  ---------  -------------  -----  --------  ------------  ------")
        small = ([cli, "-s", "1", "-c", "1", "-o", path("small.png"), TEXT],
                 [qrencode, "-l", "L", "-8", "-s", "1", "-o", path("small-qrencode.png"), TEXT])
        compare("small, new file", *small, args.runs, SMALL_TARGET, new_files=True)
        compare("small, replacing", *small, args.runs, SMALL_TARGET, new_files=False)
        if not args.no_large:
            peak = compare("large, new file",
                           [cli, "-s", "100", "-c", "100", "-q", "100", "-o", path("large.png"), TEXT],
                           [qrencode, "-l", "L", "-8", "-s", "100", "-m", "100", "-o", path("large-qrencode.png"),
                            TEXT],
                           args.large_runs, LARGE_TARGET, new_files=True)
            if peak >= MEMORY_TARGET and not SMOKE:
                print("large PNG: peak memory %.1f MiB, MISSED (< 64 MiB)" % (peak / MIB))
        if not args.no_formats:
            print("\nthe largest picture (37,900 px square) in every format, one run each, new files\n")
            print("format  time (s)  peak MiB  file MB  target")
            print("------  --------  --------  -------  ------")
            for extension in ("bmp", "emf", "jpg", "png", "svg"):
                target = path("large." + extension)
                command = [cli, "-s", "100", "-c", "100", "-q", "100", "-o", target, TEXT]
                elapsed = run_once(command, target)
                size = os.path.getsize(target)
                peak = peak_memory(command)
                verdict = "-" if SMOKE else "met" if peak < MEMORY_TARGET else "MISSED"
                print("%-6s  %8.2f  %8.1f  %7.1f  %s (< 64 MiB)" % (extension, elapsed, peak / MIB, size / 1e6,
                                                                    verdict))
                if not args.keep:
                    os.remove(target)
    finally:
        if not args.keep:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
