#!/usr/bin/env python3
"""Encoding index 8 over a corpus of texts of mixed kinds.

    bench/segments_corpus.py KORVANE_CLI [--count N] [--seed S]

Makes N texts (default 2400) from a fixed seed, in nine kinds: English
words with digit runs, URLs with long numbers, upper-case codes, digits
alone, Cyrillic with digits, Japanese with Latin and digits, ISO-8859-1
accents with digits, emoji with text, serial numbers. Each text gets one of
the levels L, M, Q, H in turn. korvane-cli writes every symbol with -e 8
(one --batch run a level); zbarimg reads them all back, and the qrencode
program gives its version for each text. Prints the counts and exits 1 when
zbar read a symbol back differently, or when an ASCII text took a larger
version than qrencode's.
"""

import argparse
import os
import random
import struct
import subprocess
import sys
import tempfile

WORDS = "order invoice item total paid ship to from the track code ref box lot batch".split()
CYRILLIC = "счёт заказ товар сумма оплата доставка код номер партия ящик".split()
JAPANESE = ["東京", "日本", "注文", "番号", "合計", "発送", "漢字", "かな", "カタカナ", "電話", "住所"]
LATIN1 = ["café", "über", "straße", "garçon", "señor", "naïve", "smörgås", "déjà", "½", "±5°"]
EMOJI = ["😀", "🚀", "✓", "★", "→"]
ALNUM = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 $%*+-./:"


def digits(r, low, high):
    return "".join(r.choice("0123456789") for _ in range(r.randint(low, high)))


def make_text(r, kind):
    n = r.randint(1, 12)
    if kind == 0:
        return " ".join(r.choice(WORDS) + (" " + digits(r, 1, 30) if r.random() < 0.5 else "") for _ in range(n))
    if kind == 1:
        return f"https://example.org/{r.choice(WORDS)}?id={digits(r, 5, 60)}&p={r.choice(WORDS)}"
    if kind == 2:
        return "".join(r.choice(ALNUM) for _ in range(r.randint(1, 120))) + r.choice(["", "abc", "x1"])
    if kind == 3:
        return digits(r, 1, 400)
    if kind == 4:
        return " ".join(r.choice(CYRILLIC) + " " + digits(r, 1, 20) for _ in range(n))
    if kind == 5:
        return "".join(r.choice(JAPANESE) + (r.choice(WORDS) if r.random() < 0.3 else "") +
                       (digits(r, 1, 12) if r.random() < 0.4 else "") for _ in range(n))
    if kind == 6:
        return " ".join(r.choice(LATIN1) + " " + digits(r, 1, 15) for _ in range(n))
    if kind == 7:
        return " ".join(r.choice(EMOJI) + r.choice(WORDS) + digits(r, 0, 10) for _ in range(n))
    return f"SN: {r.choice(ALNUM[:26])}{r.choice(ALNUM[:26])}-{digits(r, 6, 20)} {r.choice(WORDS)}"


def qrencode_version(text, level):
    out = subprocess.run(["qrencode", "-l", level, "-m", "0", "-t", "ASCII", "-o", "-", "--", text],
                         capture_output=True, check=False)
    if out.returncode != 0:
        return 0
    return (out.stdout.count(b"\n") - 17) // 4


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("--count", type=int, default=2400)
    parser.add_argument("--seed", type=int, default=20261216)
    args = parser.parse_args()
    r = random.Random(args.seed)
    texts = [make_text(r, i % 9) for i in range(args.count)]
    levels = "LMQH"
    misread = larger_ascii = 0
    tally = {"smaller": 0, "same": 0, "larger": 0}
    non_ascii_larger = 0
    with tempfile.TemporaryDirectory() as work:
        for li, level in enumerate(levels):
            chosen = [(i, t) for i, t in enumerate(texts) if i % 4 == li]
            batch = os.path.join(work, f"{level}.txt")
            with open(batch, "w", encoding="utf-8") as f:
                f.write("".join(t + "\n" for _, t in chosen))
            subprocess.run([args.cli, "-e", "8", "-l", level, "-s", "2", "-c", "0", "-q", "4", "-j", "2",
                            "--batch", batch, "-o", os.path.join(work, f"{level}-{{n}}.png")], check=True)
            pad = len(str(len(chosen)))
            files = [os.path.join(work, f"{level}-{str(k + 1).zfill(pad)}.png") for k in range(len(chosen))]
            for (i, text), path in zip(chosen, files):
                read = subprocess.run(["zbarimg", "-q", "--raw", path], capture_output=True, check=False).stdout
                if read.decode("utf-8", "replace") != text + "\n":
                    misread += 1
                    print(f"zbar read back {read!r} for {text!r}", file=sys.stderr)
                with open(path, "rb") as png:
                    width = struct.unpack(">I", png.read(24)[16:20])[0]  # IHDR
                ours = (width // 2 - 8 - 17) // 4
                theirs = qrencode_version(text, level)
                key = "smaller" if ours < theirs else "same" if ours == theirs else "larger"
                tally[key] += 1
                if ours > theirs:
                    if text.isascii():
                        larger_ascii += 1
                        print(f"version {ours} against qrencode's {theirs}: {text!r}", file=sys.stderr)
                    else:
                        non_ascii_larger += 1
    print(f"texts: {len(texts)}; zbar misread: {misread}")
    print(f"index 8 against qrencode: smaller {tally['smaller']}, same {tally['same']}, larger {tally['larger']} "
          f"(ASCII {larger_ascii}, others {non_ascii_larger}: the ECI designator qrencode leaves out)")
    return 1 if misread or larger_ascii else 0


if __name__ == "__main__":
    sys.exit(main())
