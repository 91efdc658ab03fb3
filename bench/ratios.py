#!/usr/bin/env python3
"""Our encoder against libqrencode and qrcodegen, in one table.

Runs the benchmark binary on the peer and keystroke benchmarks with
repetitions, takes the median of each, and prints per payload our time,
each peer's and the ratios, then the keystroke times, each with the target
we aim at and whether it is met:

  - ours / libqrencode <= 0.33 for every version-40 payload,
  - ours / libqrencode <= 0.5 for the 20-byte URL,
  - one keystroke (re-encode and preview paint) <= 1 ms.

Usage:
  bench/ratios.py BUILD_DIR/bench/korvane_bench [--repetitions 5] [--real]
                  [-- extra benchmark flags]
  bench/ratios.py --json saved.json     (output of an earlier run)

Times are CPU time by default, which a busy machine disturbs less than
wall time; --real takes wall time. Exits 1 when a benchmark reported an
error (such as the encoders disagreeing on the version), 0 otherwise,
whether or not the targets are met.
"""

import argparse
import json
import subprocess
import sys

PEERS = ("Ours", "Libqrencode", "Qrcodegen")
FILTER = "^(Ours|Libqrencode|Qrcodegen|Keystroke|PreviewPaint)/"

VERSION40_TARGET = 0.33
URL_PAYLOAD = "Url20"
URL_TARGET = 0.5
KEYSTROKE_TARGET_US = 1000.0


def run_benchmarks(binary, repetitions, extra):
    command = [
        binary,
        "--benchmark_filter=" + FILTER,
        "--benchmark_format=json",
        "--benchmark_repetitions=%d" % repetitions,
        "--benchmark_report_aggregates_only=true",
    ] + extra
    print("running:", " ".join(command), file=sys.stderr)
    result = subprocess.run(command, stdout=subprocess.PIPE, check=False)
    if result.returncode != 0:
        sys.exit("benchmark binary failed with exit code %d" % result.returncode)
    return json.loads(result.stdout)


TO_MICROSECONDS = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}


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
    return found, errors


def verdict(ratio, target):
    return ("met" if ratio <= target else "MISSED") + " (<= %.2f)" % target


def print_table(rows):
    widths = [max(len(row[i]) for row in rows) for i in range(len(rows[0]))]
    for index, row in enumerate(rows):
        print("  ".join(cell.ljust(widths[i]) if i == 0 else cell.rjust(widths[i])
                        for i, cell in enumerate(row)).rstrip())
        if index == 0:
            print("  ".join("-" * width for width in widths))


def flag(entry, key):
    value = entry.get(key)
    return "?" if value is None else ("yes" if value >= 0.5 else "no")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary", nargs="?", help="the korvane_bench executable")
    parser.add_argument("--json", help="read this saved JSON report instead of running")
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--real", action="store_true", help="wall time instead of CPU time")
    parser.add_argument("extra", nargs="*", help="further flags for the benchmark binary")
    args = parser.parse_args()
    if args.json:
        with open(args.json, encoding="utf-8") as file:
            report = json.load(file)
    elif args.binary:
        report = run_benchmarks(args.binary, args.repetitions, args.extra)
    else:
        parser.error("give the benchmark binary or --json")

    time_key = "real_time" if args.real else "cpu_time"
    found, errors = medians(report, time_key)
    print("Medians of %s, microseconds per symbol" % ("wall time" if args.real else "CPU time"))
    print()

    payloads = []
    for name in list(found) + list(errors):
        group, _, payload = name.partition("/")
        if group in PEERS and payload not in payloads:
            payloads.append(payload)

    rows = [("payload", "version", "ours us", "libqrencode us", "qrcodegen us",
             "ours/libqrencode", "ours/qrcodegen", "same symbol (lqr/qcg)", "target")]
    for payload in payloads:
        entries = [found.get(peer + "/" + payload) for peer in PEERS]
        if any(entry is None for entry in entries):
            message = next((errors[peer + "/" + payload] for peer in PEERS
                            if peer + "/" + payload in errors), "missing")
            rows.append((payload, "-", "-", "-", "-", "-", "-", "-", "ERROR: " + message))
            continue
        ours, lqr, qcg = (entry["us"] for entry in entries)
        version = int(entries[0].get("version", 0))
        to_lqr, to_qcg = ours / lqr, ours / qcg
        if version == 40:
            target = verdict(to_lqr, VERSION40_TARGET)
        elif payload == URL_PAYLOAD:
            target = verdict(to_lqr, URL_TARGET)
        else:
            target = ""
        same = flag(entries[0], "same_as_libqrencode") + "/" + flag(entries[0], "same_as_qrcodegen")
        rows.append((payload, str(version), "%.1f" % ours, "%.1f" % lqr, "%.1f" % qcg,
                     "%.2f" % to_lqr, "%.2f" % to_qcg, same, target))
    print_table(rows)

    keystrokes = [name for name in found if name.startswith(("Keystroke/", "PreviewPaint/"))]
    if keystrokes:
        print()
        rows = [("keystroke", "version", "us", "target")]
        for name in keystrokes:
            entry = found[name]
            target = ""
            if name.startswith("Keystroke/"):
                target = ("met" if entry["us"] <= KEYSTROKE_TARGET_US else "MISSED") + \
                    " (<= %.0f us)" % KEYSTROKE_TARGET_US
            rows.append((name, str(int(entry.get("version", 0))), "%.1f" % entry["us"], target))
        print_table(rows)

    for name, message in errors.items():
        print("error in %s: %s" % (name, message), file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
