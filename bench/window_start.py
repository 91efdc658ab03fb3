#!/usr/bin/env python3
"""The window's start: the real program (app/korvane) against a minimal Qt
window of the same widgets (bench/korvane_minimal_window), from the moment
the process is started to its first frame on the screen.

    python3 bench/window_start.py BUILD_DIR [--runs 21] [--platform xcb|offscreen]

Both programs run with KORVANE_FIRST_FRAME set (app/FirstFrame.h): once the
first paint of the window has gone to the display they write the monotonic
clock's time and quit; the start is the time taken just before the process
is spawned. Runs are interleaved (one of each in turn, in a random order,
after one unmeasured run of each), each in a fresh home, configuration and
runtime folder: nothing kept from an earlier run, the window's defaults.
The programs run on a display server of this script's own, Xvfb, with
Qt's xcb platform (--platform offscreen: Qt's offscreen platform, without
any display server). Without Xvfb the display of DISPLAY is used; with
neither, the measurement is skipped.

Printed: the median and the quartiles of the time to the first frame, ms;
the median CPU time of a whole run (user + system, the start, the first
frame and quitting); the ratio of the medians, program / minimal window,
with its target (WINDOW_START_TARGET).
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

WINDOW_START_TARGET = 1.3


class Skipped(Exception):
    """No display server to run the windows on."""


class Display:
    """A display to show the windows on: Xvfb of our own, started here and
    ended on leaving, or the session's."""

    def __init__(self, platform):
        self.platform = platform
        self.server = None
        self.name = None

    def __enter__(self):
        if self.platform == "offscreen":
            return self
        xvfb = shutil.which("Xvfb")
        if xvfb is None:
            if not os.environ.get("DISPLAY"):
                raise Skipped("no Xvfb and no DISPLAY")
            self.name = os.environ["DISPLAY"]
            return self
        read, write = os.pipe()
        self.server = subprocess.Popen([xvfb, "-displayfd", str(write), "-nolisten", "tcp", "-screen", "0",
                                        "1280x1024x24"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as answer:
            number = answer.readline().strip()
        if not number:
            self.server.wait()
            raise Skipped("Xvfb did not start")
        self.name = ":" + number
        return self

    def __exit__(self, *_):
        if self.server is not None:
            self.server.terminate()
            self.server.wait()

    def environment(self, folder):
        """The environment of one run: a fresh home, configuration and
        runtime folder under folder, no session bus, the platform."""
        env = {key: value for key, value in os.environ.items()
               if key not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM")}
        for key, name in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_CACHE_HOME", "cache"),
                          ("XDG_RUNTIME_DIR", "runtime")):
            path = os.path.join(folder, name)
            os.makedirs(path, mode=0o700, exist_ok=True)
            env[key] = path
        env["KORVANE_FIRST_FRAME"] = "1"
        if self.platform == "offscreen":
            env["QT_QPA_PLATFORM"] = "offscreen"
        else:
            env["DISPLAY"] = self.name
            env["QT_QPA_PLATFORM"] = "xcb"
        return env


def first_frame(command, env):
    """(ms to the first frame, CPU ms of the whole run) of one run."""
    start = time.monotonic_ns()
    child = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL)
    output = child.stdout.read().decode(errors="replace")
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    frames = [line.split()[1] for line in output.splitlines() if line.startswith("first-frame ")]
    if child.returncode != 0 or not frames:
        raise RuntimeError("%s gave no first frame (exit %d)" % (os.path.basename(command[0]), child.returncode))
    return (int(frames[0]) - start) / 1e6, (usage.ru_utime + usage.ru_stime) * 1e3


def measure(build, runs, platform="xcb"):
    """{"program"/"minimal": (median ms, lower quartile, upper quartile,
    median CPU ms)} over runs interleaved runs of each."""
    programs = {"program": os.path.join(build, "app", "korvane"),
                "minimal": os.path.join(build, "bench", "korvane_minimal_window")}
    for path in programs.values():
        if not os.access(path, os.X_OK):
            raise Skipped("no %s (the window or the benchmarks are not built)" % path)
    times = {who: [] for who in programs}
    cpu = {who: [] for who in programs}
    order = random.Random(38)
    with Display(platform) as display, tempfile.TemporaryDirectory(prefix="korvane-window-start-") as scratch:
        for index in range(runs + 1):
            contenders = list(programs)
            order.shuffle(contenders)
            for who in contenders:
                folder = os.path.join(scratch, "%s-%d" % (who, index))
                wall, used = first_frame([programs[who]], display.environment(folder))
                shutil.rmtree(folder, ignore_errors=True)
                if index > 0:  # the first run of each only warms the caches
                    times[who].append(wall)
                    cpu[who].append(used)
    result = {}
    for who in programs:
        quartiles = statistics.quantiles(times[who], n=4) if len(times[who]) > 1 else times[who] * 3
        result[who] = (statistics.median(times[who]), quartiles[0], quartiles[2], statistics.median(cpu[who]))
    return result


def table(result):
    """The rows of a table of result (measure's), with a heading row, and
    the ratio of the medians."""
    rows = [("", "median", "q1", "q3", "CPU ms")]
    for who, label in (("program", "korvane"), ("minimal", "minimal Qt window")):
        median, low, high, cpu = result[who]
        rows.append((label, "%.1f" % median, "%.1f" % low, "%.1f" % high, "%.1f" % cpu))
    ratio = result["program"][0] / result["minimal"][0]
    rows.append(("korvane / minimal", "%.2f" % ratio, "", "", "%.2f" % (result["program"][3] / result["minimal"][3])))
    return rows, ratio


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="the build folder (with app/ and bench/)")
    parser.add_argument("--runs", type=int, default=21, help="measured runs of each program")
    parser.add_argument("--platform", choices=("xcb", "offscreen"), default="xcb")
    args = parser.parse_args()
    load = os.getloadavg()[0]
    try:
        result = measure(os.path.abspath(args.build), args.runs, args.platform)
    except Skipped as reason:
        print("window start: skipped, %s" % reason)
        return 0
    print("The window's start to its first frame (%s, %d runs each, load average %.2f at the start, %.2f at the "
          "end): ms\n" % (args.platform, args.runs, load, os.getloadavg()[0]))
    rows, ratio = table(result)
    for row in rows:
        print("%-18s %8s %8s %8s %8s" % row)
    print("\ntarget <= %.2f: %s" % (WINDOW_START_TARGET, "met" if ratio <= WINDOW_START_TARGET else "MISSED"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
