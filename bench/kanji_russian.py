#!/usr/bin/env python3
"""What keeping Kanji segments to Japanese text costs Russian texts.

    bench/kanji_russian.py KORVANE_CLI [--count N] [--seed S]

Makes N Russian texts (default 800) from a fixed seed, in four kinds:
sentences with punctuation, addresses with numbers, long words alone, short
labels with a code. korvane-cli encodes each with -e 8 at every level, once
with the default --kanji japanese (Cyrillic in UTF-8 byte segments, 16 bits
a letter, after ECI 26) and once with --kanji all (Cyrillic in Kanji
segments, 13 bits a letter), and the versions are compared. Counts only, no
timing.
"""

import argparse
import random
import subprocess
import sys

WORDS = ("счёт заказ товар сумма оплата доставка номер партия склад получатель отправитель адрес улица дом "
         "квартира город область телефон договор поставка накладная количество стоимость итого").split()
LONG = ("достопримечательности высокопроизводительный электроэнергетика взаимодействие "
        "железнодорожный переосвидетельствование благотворительность").split()
CITIES = ["Москва", "Санкт-Петербург", "Новосибирск", "Екатеринбург", "Казань", "Самара"]


def make_text(r, kind):
    if kind == 0:
        words = [r.choice(WORDS) for _ in range(r.randint(3, 40))]
        words[0] = words[0].capitalize()
        return " ".join(words) + r.choice([".", "!", "?", ", итого " + str(r.randint(1, 99999)) + " руб."])
    if kind == 1:
        return (f"{r.randint(100000, 999999)}, г. {r.choice(CITIES)}, ул. {r.choice(WORDS).capitalize()}, "
                f"д. {r.randint(1, 200)}, кв. {r.randint(1, 500)}; тел. +7 {r.randint(900, 999)} "
                f"{r.randint(1000000, 9999999)}")
    if kind == 2:
        return " ".join(r.choice(LONG) for _ in range(r.randint(1, 12)))
    return f"{r.choice(WORDS).capitalize()} №{r.randint(1, 9999)}-{r.choice('АБВГДЕ')}"


def version(cli, text, level, kanji):
    out = subprocess.run([cli, "-e", "8", "--kanji", kanji, "-l", level, "--info", "--", text],
                         capture_output=True, text=True, check=False)
    if out.returncode != 0:
        return 0
    return int(out.stdout.split("\n", 1)[0].split()[1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("--count", type=int, default=800)
    parser.add_argument("--seed", type=int, default=20261218)
    args = parser.parse_args()
    r = random.Random(args.seed)
    texts = [make_text(r, i % 4) for i in range(args.count)]
    print(f"{len(texts)} Russian texts, {sum(map(len, texts)) / len(texts):.0f} characters on average")
    print("level  same  +1 version  +2 or more  refused  (--kanji japanese against all)")
    for level in "LMQH":
        same = one = more = refused = 0
        for text in texts:
            ours, theirs = version(args.cli, text, level, "japanese"), version(args.cli, text, level, "all")
            if ours == 0:
                refused += 1
            elif ours == theirs:
                same += 1
            elif ours == theirs + 1:
                one += 1
            else:
                more += 1
        print(f"{level:5}  {same:4}  {one:10}  {more:10}  {refused:7}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
