#!/usr/bin/env python3
"""Label sheets: a batch of lines on one PDF of A4 sheets, 3 x 8 labels a page.

Makes 1,000 lines (a fixed seed; Latin and Cyrillic, 20 to 60 characters),
writes them with

  korvane-cli --batch LINES --sheet A4 --grid 3x8 --caption --dpi 300 -o SHEET.pdf

and prints the best wall time of three runs and the file's size. Every page
is then drawn by pdftoppm at 300 dots an inch, every cell cut out and read
back by zbarimg (a call a cell), and compared with its line.

With --csv the batch is a CSV of rooms and their Wi-Fi networks instead
(names of 5 to 25 characters; SSIDs and passwords with the characters a
Wi-Fi text escapes), written with

  korvane-cli --batch LIST.csv --csv --sheet A4 --grid 3x8 --data-column wifi --caption-column name ...

every cell read back to its Wi-Fi text and every name found by pdftotext.

Usage:
  bench/sheet.py BUILD_DIR/cli/korvane-cli [--lines 1000] [--csv] [--no-check]

Exits 1 when a program fails or a cell does not decode to its line.
"""

import argparse
import csv
import math
import os
import random
import subprocess
import sys
import tempfile
import time

ALPHABET = "abcdefghijklmnopqrstuvwxyzабвгдеёжзийклмнопрстуфхцчшщъыьэюя0123456789 -.,/"
COLUMNS, ROWS, DPI = 3, 8, 300
CELL_WIDTH = 70 / 25.4 * DPI  # A4 is 210 x 297 mm: 70 x 37.125 mm a cell
CELL_HEIGHT = 37.125 / 25.4 * DPI


def make_lines(count):
    rng = random.Random(20261217)
    return ["".join(rng.choice(ALPHABET) for _ in range(rng.randint(20, 60))).strip() or "x" for _ in range(count)]


def wifi_escape(text):
    return "".join("\\" + c if c in '\\;,":' else c for c in text)


def make_records(count):
    """Rooms and their networks: (names, Wi-Fi texts)."""
    rng = random.Random(20261218)
    letters = "abcdefghijklmnopqrstuvwxyzабвгдежзиклмнопрстуфхцчшэюя0123456789"
    names, texts = [], []
    for i in range(count):
        word = "".join(rng.choice(letters) for _ in range(rng.randint(3, 18)))
        names.append(f"{word.capitalize()} {i + 1}")
        ssid = "".join(rng.choice(letters + " -_;,:") for _ in range(rng.randint(4, 24))).strip() or "net"
        password = "".join(rng.choice(letters + "!#;,") for _ in range(rng.randint(8, 24)))
        texts.append(f"WIFI:T:WPA;S:{wifi_escape(ssid)};P:{wifi_escape(password)};;")
    return names, texts


def read_pgm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    return int(fields[1]), int(fields[2]), data[at + 1:]


def write_cell(path, width, pixels, left, top, right, bottom):
    rows = [pixels[y * width + left:y * width + right] for y in range(top, bottom)]
    with open(path, "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (right - left, bottom - top))
        f.write(b"".join(rows))


def check(sheet, lines, folder):
    pages = math.ceil(len(lines) / (COLUMNS * ROWS))
    subprocess.run(["pdftoppm", "-r", str(DPI), "-gray", sheet, os.path.join(folder, "page")], check=True)
    cells = []
    for page in range(1, pages + 1):
        name = [n for n in os.listdir(folder) if n.startswith("page-") and int(n[5:-4]) == page][0]
        width, _, pixels = read_pgm(os.path.join(folder, name))
        for cell in range(COLUMNS * ROWS):
            index = (page - 1) * COLUMNS * ROWS + cell
            if index >= len(lines):
                break
            column, row = cell % COLUMNS, cell // COLUMNS
            path = os.path.join(folder, f"cell-{index + 1:05d}.pgm")
            write_cell(path, width, pixels, math.ceil(column * CELL_WIDTH), math.ceil(row * CELL_HEIGHT),
                       math.floor((column + 1) * CELL_WIDTH), math.floor((row + 1) * CELL_HEIGHT))
            cells.append(path)
    bad = 0
    for index, path in enumerate(cells):
        result = subprocess.run(["zbarimg", "-q", "--raw", path], capture_output=True, check=False)
        got = result.stdout.decode("utf-8", errors="replace").rstrip("\n")
        if got != lines[index]:
            bad += 1
            print(f"line {index + 1}: read {got!r}, expected {lines[index]!r}", file=sys.stderr)
    return bad


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cli")
    parser.add_argument("--lines", type=int, default=1000)
    parser.add_argument("--csv", action="store_true")
    parser.add_argument("--no-check", action="store_true")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        sheet = os.path.join(folder, "sheet.pdf")
        command = [args.cli, "--sheet", "A4", "--grid", f"{COLUMNS}x{ROWS}", "--dpi", str(DPI), "-o", sheet]
        if args.csv:
            names, lines = make_records(args.lines)
            batch = os.path.join(folder, "list.csv")
            with open(batch, "w", encoding="utf-8", newline="") as f:
                writer = csv.writer(f)
                writer.writerow(["name", "wifi"])
                writer.writerows(zip(names, lines))
            command += ["--batch", batch, "--csv", "--data-column", "wifi", "--caption-column", "name"]
        else:
            names, lines = None, make_lines(args.lines)
            batch = os.path.join(folder, "lines.txt")
            with open(batch, "w", encoding="utf-8") as f:
                f.write("\n".join(lines) + "\n")
            command += ["--batch", batch, "--caption"]
        best = math.inf
        for _ in range(3):
            start = time.perf_counter()
            result = subprocess.run(command, capture_output=True, check=False)
            best = min(best, time.perf_counter() - start)
            if result.returncode != 0:
                sys.exit(f"korvane-cli failed ({result.returncode}): {result.stderr.decode(errors='replace')[:500]}")
        size = os.path.getsize(sheet)
        pages = math.ceil(len(lines) / (COLUMNS * ROWS))
        print(f"{len(lines)} labels, {pages} pages: {best * 1000:.0f} ms, {size} bytes "
              f"({size / len(lines):.0f} bytes a label)")
        if args.no_check:
            return 0
        bad = check(sheet, lines, folder)
        print(f"read back: {len(lines) - bad} of {len(lines)} cells give their line")
        if names:
            text = subprocess.run(["pdftotext", sheet, "-"], capture_output=True, check=True).stdout.decode()
            found = {line.strip() for line in text.splitlines()}
            missing = [name for name in names if name not in found]
            for name in missing:
                print(f"caption {name!r} not found in the text of the sheet", file=sys.stderr)
            print(f"captions: {len(names) - len(missing)} of {len(names)} found by pdftotext")
            bad += len(missing)
        return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
