#!/usr/bin/env python3
"""Every speed ratio of Korvane against its peers, in one run.

Given a build folder, runs in turn (each with its contenders interleaved):

  process    whole processes, `korvane-cli` against `qrencode`, same text,
             level L, each run a fresh process writing a new PNG file (or
             SVG, or the terminal's half blocks to standard output); CPU
             time (user + system) and peak memory of each child from wait4:
               small   a 20-byte URL at one pixel a module (PNG, SVG, terminal)
               v40     2953 bytes (version 40) at one pixel a module
               png4    the 20-byte URL and version 40 at 4 px a module (the
                       default), PNG
               large   -s 100 -q 100 against -s 100 -m 100
             targets: ours / qrencode <= 1.0 in time for the small cases
             and png4, <= 0.85 for the others, <= 1.2 in peak memory (GNU time, the
             median of 7 more runs each), our PNG no larger than qrencode's (ours is 2
             pixels wider and higher: the corner line)
  encoder    the encoder in process against libqrencode and qrcodegen
             (bench/korvane_bench, Google Benchmark, repetitions randomly
             interleaved): ours / libqrencode <= 0.07 at version 40 and
             <= 0.2 at versions 1 to 8; Micro QR M2 to M4 against
             libqrencode's QRcode_encodeStringMQR (the same version
             checked): <= 1.0
  keystroke  the real window offscreen (bench/korvane_window_bench): one
             keystroke into a memo of 1500 ASCII or 1475 Cyrillic letters,
             the event loop run until idle, against one libqrencode encode
             of the same text in the same process: <= 0.5
  sizes      the files of the same symbols (the same text, level L, quiet
             zone 4, no corner line, the peers given our mask where they
             take one) at dot sizes 1 to 32, against the smallest of the
             peers that write the format: PNG against `qrencode`, zint and
             segno, SVG against segno (with a white background, as ours),
             EMF against zint: ours / smallest <= 1 everywhere. The
             encoders' data bits may differ, so the modules can differ
             beyond the mask; the versions are the same.
  window     the window's start to its first frame: app/korvane against a
             minimal Qt window of the same widgets
             (bench/korvane_minimal_window), interleaved, under Xvfb
             (bench/window_start.py): <= 1.3. Skipped without a display
             server (no Xvfb and no DISPLAY).
  batch      `korvane-cli --batch` of 10,000 lines of 20 to 100 bytes to PNG
             files with one and with two workers, against `qrencode` run
             once per line: >= 50 x the throughput, and >= 1.8 x from one
             worker to two; one worker against `zint --batch` at the same
             scale and quiet zone (4 pixels a module, quiet zone 4, level
             L; zint's --scale=2), CPU a line, interleaved runs: <= 0.5;
             peak memory of the two at 10^3 to 10^6 lines (--batch-memory-
             lines): <= 1.2 x zint's; --verify's CPU a line against a line
             without it (PNG at 4 and at 2 pixels a module; at 1 zbar
             misses some of the lines, exit 4): <= 1.5.
             Skipped when korvane-cli has no --batch.

Usage:
  bench/ratios.py BUILD_DIR [--repetitions 9] [--runs 21] [--large-runs 3]
                  [--only process,encoder,keystroke,sizes,window,batch] [--real]

Medians throughout; ratios are of medians taken in the same run. At the end
every ratio that has a target is listed again in one table, with the load
average at the start and the end of the run. Exits 1
when a program or benchmark failed, 0 otherwise, whether or not the targets
are met. bench/process.py has more whole-process cases (replacing a file,
every picture format).
"""

import argparse
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import window_start

TO_MICROSECONDS = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}

URL20 = "https://korvane.org/"
TEXT2953 = ("the quick brown fox jumps over the lazy dog " * 70)[:2953]

PEAK_RUNS = 7
SMALL_PROCESS_TIME_TARGET = 1.0
PROCESS_TIME_TARGET = 0.85
PNG4_TIME_TARGET = 1.0  # PNG at the default 4 px a module, the 20-byte URL and version 40
PROCESS_MEMORY_TARGET = 1.2
VERSION40_TARGET = 0.07
SMALL_VERSION_TARGET = 0.2  # versions 1 to 8
MICRO_TARGET = 1.0  # Micro QR M2 to M4 against libqrencode
KEYSTROKE_TARGET = 0.5
BATCH_TARGET = 50.0
BATCH_SCALING_TARGET = 1.8
BATCH_LINES = 10000
BATCH_ZINT_TARGET = 0.5       # CPU a line, one worker, against zint --batch
BATCH_MEMORY_TARGET = 1.2     # peak memory against zint --batch's
VERIFY_TARGET = 1.5           # CPU a line with --verify against without it
BATCH_RUNS = 3                # interleaved runs of each batch against zint

failures = []
summary = []  # (what, ratio, verdict) of every ratio with a target, in the order measured
# A smoke run (--smoke) only shows that every section runs: its one run of
# each command on a busy machine says nothing about the targets, so no
# verdict is given.
SMOKE = False


def verdict(ratio, target, at_most=True, what=None):
    """The verdict on ratio; with what, the ratio is also kept for the
    summary at the end of the run."""
    if SMOKE:
        text = "-"
    else:
        met = ratio <= target if at_most else ratio >= target
        text = ("met" if met else "MISSED") + (" (<= %.2f)" if at_most else " (>= %.2f)") % target
    if what:
        summary.append((what, "%.3f" % ratio, text))
    return text


def load_average():
    try:
        return "%.2f" % os.getloadavg()[0]
    except OSError:
        return "?"


def print_summary(load_before):
    """Every ratio of the run in one table, with the load it ran under: a
    ratio of times taken while other processes held the processors is not
    the machine's."""
    if not summary:
        return
    print("Every ratio of this run (load average %s at the start, %s at the end)\n" % (load_before, load_average()))
    print_table([("ratio", "value", "target")] + summary)


def print_table(rows):
    widths = [max(len(row[i]) for row in rows) for i in range(len(rows[0]))]
    for index, row in enumerate(rows):
        print("  ".join(cell.ljust(widths[i]) if i == 0 else cell.rjust(widths[i])
                        for i, cell in enumerate(row)).rstrip())
        if index == 0:
            print("  ".join("-" * width for width in widths))
    print()


# Whole processes ------------------------------------------------------------

def run_measured(command):
    """(CPU seconds, wall seconds, peak bytes) of one run of command, its
    output discarded; the CPU time is the child's own (wait4)."""
    start = time.perf_counter()
    pid = os.posix_spawn(command[0], command, os.environ, file_actions=[
        (os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
        (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
        (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])
    _, status, usage = os.wait4(pid, 0)  # the peak here would count this process's memory
    wall = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        raise RuntimeError("%s failed (exit %d): %s" % (os.path.basename(command[0]), code, " ".join(command[1:-1])))
    return usage.ru_utime + usage.ru_stime, wall, usage.ru_maxrss * 1024


GNU_TIME = "/usr/bin/time"


def peak_memory(command):
    """Peak resident bytes of one run of command, as GNU time reports it.
    (wait4's own figure would count the memory of this Python process,
    which the child shares until it starts the program.)"""
    with tempfile.NamedTemporaryFile(mode="r", suffix=".rss") as report:
        run_measured([GNU_TIME, "-f", "%M", "-o", report.name] + command)
        return int(report.read().split()[-1]) * 1024  # KiB


def process_section(cli, qrencode, runs, large_runs, folder, use_wall):
    print("Whole processes, korvane-cli against qrencode: median %s, ms; peak memory, MiB; file, bytes\n"
          % ("wall time" if use_wall else "CPU time (user + system)"))
    cases = [
        ("small: 20-byte URL, 1 px", URL20, ["-s", "1"], ["-s", "1"], runs, "png"),
        ("small: 20-byte URL, SVG", URL20, ["-s", "1"], ["-s", "1", "-t", "SVG"], runs, "svg"),
        ("small: 20-byte URL, terminal", URL20, ["-t", "utf8"], ["-t", "UTF8"], runs, None),
        ("v40: 2953 bytes, 1 px", TEXT2953, ["-s", "1"], ["-s", "1"], runs, "png"),
        # The tool's default dot size: the PNG writer's own coding (v40) and
        # its zlib ways (the 20-byte URL).
        ("png4: 20-byte URL, 4 px", URL20, ["-s", "4"], ["-s", "4"], runs, "png"),
        ("png4: v40, 4 px", TEXT2953, ["-s", "4"], ["-s", "4"], runs, "png"),
        ("large: -s 100 -q 100 / -m 100", TEXT2953, ["-s", "100", "-q", "100"], ["-s", "100", "-m", "100"],
         large_runs, "png"),
    ]
    rows = [("case", "ours", "qrencode", "ratio", "time target", "ours MiB", "qrencode MiB", "ratio",
             "memory target", "ours file", "qrencode file", "file")]
    for name, text, ours_options, peer_options, count, kind in cases:
        ours_file = os.path.join(folder, "ours." + (kind or "txt"))
        peer_file = os.path.join(folder, "qrencode." + (kind or "txt"))
        if kind:
            ours = [cli] + ours_options + ["-o", ours_file, "--", text]
            peer = [qrencode, "-l", "L", "-8"] + peer_options + ["-o", peer_file, text]
        else:  # to standard output, which is discarded
            ours = [cli] + ours_options + ["--", text]
            peer = [qrencode, "-l", "L", "-8"] + peer_options + [text]
        times = {"ours": [], "peer": []}
        for _ in range(count):
            for who, command, target in (("ours", ours, ours_file), ("peer", peer, peer_file)):
                if os.path.exists(target):
                    os.remove(target)
                cpu, wall, _ = run_measured(command)
                times[who].append(wall if use_wall else cpu)
        ours_time, peer_time = statistics.median(times["ours"]), statistics.median(times["peer"])
        # The peak moves by a tenth from run to run (where the libraries
        # land decides how many pages the kernel maps around each fault):
        # the median of a few runs of each, interleaved.
        peaks = {"ours": [], "peer": []}
        for _ in range(1 if SMOKE else PEAK_RUNS):
            for who, command, target in (("ours", ours, ours_file), ("peer", peer, peer_file)):
                if os.path.exists(target):
                    os.remove(target)
                peaks[who].append(peak_memory(command))
        ours_peak, peer_peak = statistics.median(peaks["ours"]), statistics.median(peaks["peer"])
        ours_size = os.path.getsize(ours_file) if kind else 0
        peer_size = os.path.getsize(peer_file) if kind else 0
        rows.append((name, "%.1f" % (ours_time * 1e3), "%.1f" % (peer_time * 1e3), "%.2f" % (ours_time / peer_time),
                     verdict(ours_time / peer_time,
                             SMALL_PROCESS_TIME_TARGET if name.startswith("small")
                             else PNG4_TIME_TARGET if name.startswith("png4") else PROCESS_TIME_TARGET,
                             what="process time, " + name),
                     "%.1f" % (ours_peak / 2**20), "%.1f" % (peer_peak / 2**20), "%.2f" % (ours_peak / peer_peak),
                     verdict(ours_peak / peer_peak, PROCESS_MEMORY_TARGET, what="peak memory, " + name),
                     str(ours_size) if kind else "-", str(peer_size) if kind else "-",
                     ("-" if SMOKE else "met" if ours_size <= peer_size else "MISSED") if kind else ""))
    print_table(rows)


# Google Benchmark ------------------------------------------------------------

def run_benchmarks(binary, pattern, repetitions, extra_env=None):
    command = [binary, "--benchmark_filter=" + pattern, "--benchmark_format=json",
               "--benchmark_repetitions=%d" % repetitions, "--benchmark_enable_random_interleaving=true",
               "--benchmark_report_aggregates_only=true"]
    print("running:", " ".join(command), file=sys.stderr)
    env = dict(os.environ, **(extra_env or {}))
    result = subprocess.run(command, stdout=subprocess.PIPE, check=False, env=env)
    if result.returncode != 0:
        failures.append("%s exited with %d" % (binary, result.returncode))
        return {}
    return json.loads(result.stdout)


def medians(report, time_key):
    """{run name: entry} for the medians, and {run name: message} for errors."""
    found, errors = {}, {}
    for entry in report.get("benchmarks", []):
        name = entry.get("run_name", entry["name"])
        if entry.get("error_occurred"):
            errors[name] = entry.get("error_message", "error")
            continue
        if entry.get("run_type") == "aggregate" and entry.get("aggregate_name") != "median":
            continue
        entry = dict(entry)
        entry["us"] = entry[time_key] * TO_MICROSECONDS[entry.get("time_unit", "ns")]
        found[name] = entry
    for name, message in errors.items():
        failures.append("%s: %s" % (name, message))
    return found, errors


def flag(entry, key):
    value = entry.get(key)
    return "?" if value is None else ("yes" if value >= 0.5 else "no")


def encoder_section(binary, repetitions, time_key):
    peers = ("Ours", "Libqrencode", "Qrcodegen")
    found, errors = medians(run_benchmarks(binary, "^(Ours|Libqrencode|Qrcodegen)/", repetitions), time_key)
    print("The encoder in process: median CPU time, us a symbol\n")
    payloads = []
    for name in list(found) + list(errors):
        group, _, payload = name.partition("/")
        if group in peers and payload not in payloads:
            payloads.append(payload)
    rows = [("payload", "version", "ours", "libqrencode", "qrcodegen", "ours/libqrencode", "ours/qrcodegen",
             "same symbol (lqr/qcg)", "target")]
    for payload in payloads:
        entries = [found.get(peer + "/" + payload) for peer in peers]
        if any(entry is None for entry in entries):
            rows.append((payload, "-", "-", "-", "-", "-", "-", "-", "ERROR"))
            continue
        ours, lqr, qcg = (entry["us"] for entry in entries)
        version = int(entries[0].get("version", 0))
        if version == 40:
            target = verdict(ours / lqr, VERSION40_TARGET, what="encoder / libqrencode, " + payload)
        elif 1 <= version <= 8:
            target = verdict(ours / lqr, SMALL_VERSION_TARGET, what="encoder / libqrencode, " + payload)
        else:
            target = ""
        same = flag(entries[0], "same_as_libqrencode") + "/" + flag(entries[0], "same_as_qrcodegen")
        rows.append((payload, str(version), "%.1f" % ours, "%.1f" % lqr, "%.1f" % qcg, "%.3f" % (ours / lqr),
                     "%.3f" % (ours / qcg), same, target))
    print_table(rows)

    found, errors = medians(run_benchmarks(binary, "^(OursMicro|LibqrencodeMicro)/", repetitions), time_key)
    print("Micro QR in process: median CPU time, us a symbol\n")
    rows = [("payload", "version", "ours", "libqrencode", "ours/libqrencode", "same symbol", "target")]
    for payload in sorted({name.partition("/")[2] for name in list(found) + list(errors)}):
        ours, lqr = found.get("OursMicro/" + payload), found.get("LibqrencodeMicro/" + payload)
        if ours is None or lqr is None:
            rows.append((payload, "-", "-", "-", "-", "-", "ERROR"))
            continue
        ratio = ours["us"] / lqr["us"]
        rows.append((payload, "M%d" % int(ours.get("version", 0)), "%.2f" % ours["us"], "%.2f" % lqr["us"],
                     "%.3f" % ratio, flag(ours, "same_as_libqrencode"),
                     verdict(ratio, MICRO_TARGET, what="Micro QR / libqrencode, " + payload)))
    print_table(rows)


def keystroke_section(binary, repetitions, time_key):
    found, _ = medians(run_benchmarks(binary, "^(BM_WindowTyping|BM_LibqrencodeOfMemo)/",
                                      repetitions, {"QT_QPA_PLATFORM": "offscreen"}), time_key)
    print("One keystroke in the real window (offscreen) against one libqrencode encode, and with the readability "
          "mark against without it: median, us\n")
    rows = [("memo", "keystroke", "no mark", "mark / none", "libqrencode", "ratio", "paints a key", "target")]
    for arg, label in (("0", "1500 ASCII"), ("1", "1475 Cyrillic")):
        ours = found.get("BM_WindowTyping/%s/1" % arg)
        before = found.get("BM_WindowTyping/%s/0" % arg)
        peer = found.get("BM_LibqrencodeOfMemo/" + arg)
        if ours is None or peer is None or before is None:
            rows.append((label, "-", "-", "-", "-", "-", "-", "ERROR or no libqrencode"))
            continue
        ratio = ours["us"] / peer["us"]
        rows.append((label, "%.1f" % ours["us"], "%.1f" % before["us"], "%.3f" % (ours["us"] / before["us"]),
                     "%.1f" % peer["us"], "%.2f" % ratio, "%.1f" % ours.get("paints_per_key", 0),
                     verdict(ratio, KEYSTROKE_TARGET, what="keystroke / libqrencode, " + label)))
    print_table(rows)


# File sizes ------------------------------------------------------------------

SIZE_TEXTS = (("HELLO WORLD", "HELLO WORLD"), ("20-byte URL", URL20), ("2953 bytes", TEXT2953))
PHYS_BYTES = 21  # our PNG's resolution chunk, which segno and zint do not write
SIZE_SCALES = (1, 2, 3, 4, 8, 10, 32)
FORMAT_PEERS = {"png": ("qrencode", "zint", "segno"), "svg": ("segno",), "emf": ("zint",), "pdf": ("segno",),
                "eps": ("segno",)}


def segno_python():
    """A Python that can import segno (Debian's python3-segno goes with the
    system's python3), or None."""
    for python in (sys.executable, "/usr/bin/python3"):
        if os.path.exists(python) and subprocess.run([python, "-c", "import segno.cli"], stdout=subprocess.DEVNULL,
                                                     stderr=subprocess.DEVNULL, check=False).returncode == 0:
            return python
    return None


def our_mask(cli, text):
    """The mask our symbol of text has, read from its format information."""
    rows = subprocess.run([cli, "-t", "txt", "-q", "0", "--", text], stdout=subprocess.PIPE, check=True,
                          text=True).stdout.split()
    bits = rows[8][:5]  # row 8, columns 0 to 4: level and mask, masked with 10101
    return (int(bits.replace("#", "1").replace(".", "0"), 2) ^ 0b10101) & 0b111


SEGNO_MATRIX = """import segno, sys
q = segno.make(sys.argv[1], error="L", boost_error=False, micro=False, mask=int(sys.argv[2]))
print("\\n".join("".join("#" if b else "." for b in row) for row in q.matrix))"""


def same_as_segno(cli, python, text, mask):
    """Whether segno's symbol of text at our mask has our modules."""
    if python is None:
        return "?"
    ours = subprocess.run([cli, "-t", "txt", "-q", "0", "--", text], stdout=subprocess.PIPE, check=True,
                          text=True).stdout.split()
    theirs = subprocess.run([python, "-c", SEGNO_MATRIX, text, str(mask)], stdout=subprocess.PIPE, check=True,
                            text=True).stdout.split()
    return "yes" if ours == theirs else "no"


def sizes_section(cli, folder):
    qrencode, zint, python = shutil.which("qrencode"), shutil.which("zint"), segno_python()
    print("Files of the same symbol: bytes; ratio ours / the smallest peer of the format. \"same\": segno's")
    print("symbol at our mask has our modules (where not, the encoders' data bits differ and so do the runs).")
    print("PNG: ours keeps a %d-byte pHYs chunk (the resolution), which segno and zint do not write;" % PHYS_BYTES)
    print("\"less pHYs\" is the ratio without it.\n")
    rows = [("text", "same", "px", "format", "ours", "qrencode", "zint", "segno", "ratio", "less pHYs", "target")]
    for label, text in SIZE_TEXTS:
        mask = our_mask(cli, text)
        same = same_as_segno(cli, python, text, mask)
        for scale in SIZE_SCALES:
            for fmt, peers in FORMAT_PEERS.items():
                ours_file = os.path.join(folder, "ours." + fmt)
                subprocess.run([cli, "-l", "L", "-q", "4", "-c", "0", "-s", str(scale), "-o", ours_file, "--", text],
                               check=True)
                commands = {
                    "qrencode": qrencode and [qrencode, "-l", "L", "-8", "-m", "4", "-s", str(scale), "-t", fmt.upper(),
                                              "-o", "%s", text],
                    "zint": zint and [zint, "-b", "58", "--secure=1", "--quietzones", "--mask=%d" % mask,
                                      "--scale=%g" % (scale / 2 if fmt == "png" else scale), "-o", "%s", "-d", text],
                    "segno": python and [python, "-m", "segno.cli", "--no-error-boost", "-e", "L", "--no-micro",
                                         "--pattern", str(mask), "--border", "4", "--scale", str(scale),
                                         "--light", "white", "-o", "%s", text],
                }
                sizes = {}
                for peer in ("qrencode", "zint", "segno"):
                    command = commands[peer]
                    if peer not in peers or not command:
                        continue
                    peer_file = os.path.join(folder, "%s.%s" % (peer, fmt))
                    result = subprocess.run([peer_file if arg == "%s" else arg for arg in command],
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
                    if result.returncode == 0 and os.path.exists(peer_file):
                        sizes[peer] = os.path.getsize(peer_file)
                        os.remove(peer_file)
                ours = os.path.getsize(ours_file)
                smallest = min(sizes.values()) if sizes else None
                less = "%.3f" % ((ours - PHYS_BYTES) / smallest) if smallest and fmt == "png" else ""
                rows.append((label, same, str(scale), fmt, str(ours)) +
                            tuple(str(sizes[peer]) if peer in sizes else "-" for peer in ("qrencode", "zint", "segno")) +
                            (("%.3f" % (ours / smallest), less, verdict(ours / smallest, 1.0, what="%s size / smallest peer, %s, %d px" % (fmt.upper(), label, scale))) if smallest
                             else ("-", "", "no peer")))
    print_table(rows)


# The window's start -----------------------------------------------------------

def window_section(build, runs):
    try:
        result = window_start.measure(build, runs)
    except window_start.Skipped as reason:
        print("Window start: skipped, %s\n" % reason)
        return
    print("The window's start to its first frame (Xvfb): median ms over %d interleaved runs, and the quartiles; "
          "CPU ms of a whole run\n" % runs)
    rows, ratio = window_start.table(result)
    print_table(rows)
    print("target: %s\n" % verdict(ratio, window_start.WINDOW_START_TARGET, what="window start / minimal Qt window"))


# Batches ---------------------------------------------------------------------

def batch_lines(count, seed=17):
    """count lines of 20 to 100 printable bytes (no "-": qrencode takes a
    text starting with it as an option), the same for a seed."""
    generator = random.Random(seed)
    alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,:/"
    return ["".join(generator.choice(alphabet) for _ in range(generator.randint(20, 100))) for _ in range(count)]


def batch_section(cli, qrencode, folder, peer_lines, memory_lines):
    help_text = subprocess.run([cli, "--help"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               check=False).stdout.decode(errors="replace")
    if "--batch" not in help_text:
        print("Batches: skipped, this korvane-cli has no --batch\n")
        return
    lines = batch_lines(BATCH_LINES)
    source = os.path.join(folder, "lines.txt")
    with open(source, "w", encoding="utf-8") as file:
        file.write("\n".join(lines) + "\n")

    def ours_command(workers, out, options=(), path=source, name="label-{n}.png"):
        return [cli, "--batch", path, "-j", str(workers), "-o", os.path.join(out, name)] + list(options)

    def ours(workers, verify=False, options=()):
        out = os.path.join(folder, "ours-%d" % workers)
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)
        cpu, wall, _ = run_measured(ours_command(workers, out, list(options) + (["--verify"] if verify else [])))
        shutil.rmtree(out, ignore_errors=True)
        # Lines a second (throughput is wall time), and the CPU time the
        # workers took: two workers that take no more CPU than one scale to
        # two free processors, whatever else the machine is doing.
        return BATCH_LINES / wall, cpu

    def peer():
        out = os.path.join(folder, "qrencode")
        os.makedirs(out, exist_ok=True)
        start = time.perf_counter()
        for index, line in enumerate(lines[:peer_lines]):
            run_measured([qrencode, "-l", "L", "-8", "-o", os.path.join(out, "%05d.png" % index), line])
        elapsed = time.perf_counter() - start
        shutil.rmtree(out, ignore_errors=True)
        return peer_lines / elapsed

    (one, one_cpu), peer_rate, (two, two_cpu) = ours(1), peer(), ours(2)
    # --verify against the same batch without it, interleaved, at the
    # default 4 pixels a module and at 2.
    verify_rows = []
    for scale in ("4", "2"):
        plain, checked = [], []
        for _ in range(1 if SMOKE else BATCH_RUNS):
            plain.append(ours(1, options=["-s", scale])[1])
            checked.append(ours(1, verify=True, options=["-s", scale])[1])
        plain_cpu, checked_cpu = statistics.median(plain), statistics.median(checked)
        verify_rows.append(("korvane-cli --batch -j 1 -s %s --verify / without" % scale, "",
                            "%.2f / %.2f" % (checked_cpu, plain_cpu), "%.2f" % (checked_cpu / plain_cpu),
                            verdict(checked_cpu / plain_cpu, VERIFY_TARGET,
                                    what="--verify / without, CPU a line, %s px" % scale)))
    print("Batches of %d lines to PNG files: lines a second (wall time); CPU seconds (user + system)\n"
          % BATCH_LINES)
    rows = [("contender", "lines/s", "CPU s", "ratio", "target"),
            ("qrencode once per line (%d lines)" % peer_lines, "%.0f" % peer_rate, "", "", ""),
            ("korvane-cli --batch -j 1", "%.0f" % one, "%.2f" % one_cpu, "%.1f" % (one / peer_rate), ""),
            ("korvane-cli --batch -j 2", "%.0f" % two, "%.2f" % two_cpu, "%.1f" % (two / peer_rate),
             verdict(two / peer_rate, BATCH_TARGET, at_most=False, what="batch -j 2 / qrencode once a line")),
            ("two workers / one", "", "%.2f" % (two_cpu / one_cpu), "%.2f" % (two / one),
             verdict(two / one, BATCH_SCALING_TARGET, at_most=False, what="batch two workers / one"))] + verify_rows
    print_table(rows)
    zint_section(cli, folder, source, ours_command, memory_lines)


def zint_command(zint, path, out, name="~~~~~~~.png"):
    """zint's batch of the lines at path: level L, 4 pixels a module (its
    --scale counts half modules in PNG), the quiet zone of 4 modules."""
    return [zint, "-b", "58", "--secure=1", "--batch", "--scale=2", "--quietzones", "-o", os.path.join(out, name),
            "-i", path]


def zint_section(cli, folder, source, ours_command, memory_lines):
    zint = shutil.which("zint")
    if zint is None:
        print("Batches against zint: skipped, no zint (scripts/install-deps.sh installs it)\n")
        return
    options = ["-l", "L", "-s", "4", "-q", "4", "-c", "0"]  # zint draws no corner line
    cpu = {"ours": [], "zint": []}
    for _ in range(1 if SMOKE else BATCH_RUNS):
        for who in ("ours", "zint"):
            out = os.path.join(folder, who)
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
            command = ours_command(1, out, options) if who == "ours" else zint_command(zint, source, out)
            cpu[who].append(run_measured(command)[0] / BATCH_LINES)
            shutil.rmtree(out, ignore_errors=True)
    ours_line, zint_line = statistics.median(cpu["ours"]), statistics.median(cpu["zint"])
    print("One worker against zint --batch, %d lines to PNG at 4 px a module, quiet zone 4: CPU a line, ms "
          "(median of %d interleaved runs)\n" % (BATCH_LINES, len(cpu["ours"])))
    print_table([("contender", "CPU ms a line", "ratio", "target"),
                 ("zint --batch --scale=2 --quietzones", "%.3f" % (zint_line * 1e3), "", ""),
                 ("korvane-cli --batch -j 1 -s 4 -q 4", "%.3f" % (ours_line * 1e3), "%.2f" % (ours_line / zint_line),
                  verdict(ours_line / zint_line, BATCH_ZINT_TARGET, what="batch -j 1 / zint --batch, CPU a line"))])

    # Peak memory: each run of its own lines file, both writing every
    # picture to a file of its own.
    rows = [("lines", "ours MiB", "zint MiB", "ratio", "target")]
    for count in memory_lines:
        path = os.path.join(folder, "lines-%d.txt" % count)
        with open(path, "w", encoding="utf-8") as file:
            for line in batch_lines(count):
                file.write(line + "\n")
        peaks = {}
        for who in ("ours", "zint"):
            out = os.path.join(folder, who)
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
            command = (ours_command(1, out, options, path=path) if who == "ours"
                       else zint_command(zint, path, out, "~" * len(str(count)) + ".png"))
            peaks[who] = peak_memory(command)
            shutil.rmtree(out, ignore_errors=True)
        os.remove(path)
        ratio = peaks["ours"] / peaks["zint"]
        rows.append(("%d" % count, "%.1f" % (peaks["ours"] / 2**20), "%.1f" % (peaks["zint"] / 2**20), "%.2f" % ratio,
                     verdict(ratio, BATCH_MEMORY_TARGET, what="batch peak memory / zint's, %d lines" % count)))
    print("Peak memory of a batch from a regular file, one worker, against zint --batch\n")
    print_table(rows)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="the build folder (with bench/ and cli/)")
    parser.add_argument("--repetitions", type=int, default=9, help="repetitions of each benchmark")
    parser.add_argument("--runs", type=int, default=21, help="runs of each program, small pictures")
    parser.add_argument("--large-runs", type=int, default=3, help="runs of each program, the large picture")
    parser.add_argument("--batch-peer-lines", type=int, default=1000,
                        help="lines qrencode is run on, one process each (its throughput is per line)")
    parser.add_argument("--window-runs", type=int, default=21, help="runs of each window, its start")
    parser.add_argument("--batch-memory-lines", default="1000,10000,100000,1000000",
                        help="line counts of the batches whose peak memory is measured (each a file of its own)")
    parser.add_argument("--only", default="process,encoder,keystroke,sizes,window,batch", help="sections to run")
    parser.add_argument("--real", action="store_true", help="wall time instead of CPU time")
    parser.add_argument("--smoke", action="store_true", help="only see that every section runs: no verdicts")
    args = parser.parse_args()
    global SMOKE
    SMOKE = args.smoke
    sections = set(args.only.split(","))
    time_key = "real_time" if args.real else "cpu_time"
    cli = os.path.abspath(os.path.join(args.build, "cli", "korvane-cli"))
    bench = os.path.join(args.build, "bench", "korvane_bench")
    window_bench = os.path.join(args.build, "bench", "korvane_window_bench")
    qrencode = shutil.which("qrencode")

    folder = tempfile.mkdtemp(prefix="korvane-ratios-")
    load_before = load_average()
    try:
        for section in ("process", "batch"):
            if section in sections and qrencode is None:
                print("%s: skipped, no qrencode (scripts/install-deps.sh installs it)\n" % section)
                sections.discard(section)
        try:
            if "process" in sections:
                process_section(cli, qrencode, args.runs, args.large_runs, folder, args.real)
            if "encoder" in sections:
                encoder_section(bench, args.repetitions, time_key)
            if "keystroke" in sections:
                if os.path.exists(window_bench):
                    keystroke_section(window_bench, args.repetitions, time_key)
                else:
                    print("Keystroke: skipped, no %s (the window is not built)\n" % window_bench)
            if "sizes" in sections:
                sizes_section(cli, folder)
            if "window" in sections:
                window_section(os.path.abspath(args.build), 3 if SMOKE else args.window_runs)
            if "batch" in sections:
                batch_section(cli, qrencode, folder, args.batch_peer_lines,
                              # A smoke run sees that the rows work, on a thousand lines.
                              [min(int(count), 1000) if SMOKE else int(count)
                               for count in args.batch_memory_lines.split(",") if count][:1 if SMOKE else None])
        except RuntimeError as error:
            failures.append(str(error))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print_summary(load_before)
    for failure in failures:
        print("error:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
