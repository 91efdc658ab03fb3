#!/usr/bin/env python3
"""Writes cli/StartPath.ld: the functions of korvane-cli that its short runs
call, which the link puts side by side at the start of the program's code.

    python3 bench/start_path.py BUILD_DIR [--check]

BUILD_DIR holds a korvane-cli of the usual build (scripts/run.sh's or
scripts/test.sh's). Each run below is counted by valgrind's callgrind, and
every function of the program itself that ran is listed, with the other
names its code has (a constructor's or destructor's variants share it).
With --check nothing is written: the exit status is 1 when the list in the
tree differs from what the runs call now.

Why: a run of the tool for one small symbol is mostly the kernel mapping
pages in. The functions such a run calls are a few hundred of the program's
thousands; spread over 1.3 MB of code they cost a page fault, and 64 KiB of
resident memory (the kernel maps the pages around a fault too), every few
functions. Side by side they take about 180 KiB. A list that has fallen
behind the code is harmless: names it lacks keep their usual place, and
names the program no longer has match nothing.
"""

import collections
import os
import re
import subprocess
import sys
import tempfile

from ratios import TEXT2953

TEXT = "https://korvane.org/"
# The runs' arguments; {out} is a file in a scratch folder.
RUNS = [
    ["--", TEXT],                  # the text symbol on the terminal
    ["-t", "utf8", "--", TEXT],    # half blocks
    ["-o", "{out}.png", "--", TEXT],  # the default picture
    ["-s", "1", "-o", "{out}.png", "--", TEXT],
    ["-s", "1", "-o", "{out}.svg", "--", TEXT],
    ["-s", "1", "-o", "{out}.png", "--", TEXT2953],  # version 40
    ["-s", "100", "-o", "{out}.png", "--", TEXT],    # a picture compressed as it is drawn
]

HEADER = """\
/* The functions of korvane-cli that short runs call (a symbol on the
   terminal, in PNG or SVG, small and large), put side by side at the start
   of the program's code, so that a run reads them from a few pages. Made
   by bench/start_path.py from callgrind's counts; run it again after large
   changes. The rest of the layout is the linker's own (INSERT). */
SECTIONS
{
  .text.start_path :
  {
    *Scrt1.o(.text .text.*)
    *crtbeginS.o(.text .text.*)
    *libgcc.a:cpuinfo.o(.text .text.*)
"""
FOOTER = """\
  }
}
INSERT BEFORE .text;
"""

# callgrind's compressed names: "fn=(12) name" defines 12, "fn=(12)" reuses it.
FUNCTION = re.compile(r"^c?fn=\((\d+)\)(?: (.*))?$")


def functions_run(cli, args):
    """Mangled names of the functions that ran, the libraries' among them
    (valgrind does not always tell which object the code of the start path
    is in; code_names keeps the program's own)."""
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "callgrind.out")
        command = ["valgrind", "--tool=callgrind", "--demangle=no", "--callgrind-out-file=" + out, cli] + \
            [a.replace("{out}", os.path.join(folder, "picture")) for a in args]
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        names = {}
        with open(out) as report:
            for line in report:
                match = FUNCTION.match(line)
                if match and match.group(2):
                    names[match.group(1)] = match.group(2).strip().split("'")[0]  # 'N marks a recursion depth
        return set(names.values())


def code_names(cli):
    """{name: every name of the same address} for the program's functions."""
    by_address = collections.defaultdict(set)
    address_of = {}
    listing = subprocess.run(["nm", cli], check=True, stdout=subprocess.PIPE, text=True).stdout
    for line in listing.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] in "tTwW":
            by_address[parts[0]].add(parts[2])
            address_of[parts[2]] = parts[0]
    return {name: by_address[address] for name, address in address_of.items()}


# A constructor's or destructor's variants: complete (1), base (2), deleting
# (0) and the comdat group's name (5), whose section is named after it.
VARIANTS = re.compile(r"([CD])([0125])E")


def with_variants(name):
    match = VARIANTS.search(name)
    if not match:
        return {name}
    kinds = "125" if match.group(1) == "C" else "0125"
    return {name[:match.start(2)] + k + name[match.end(2):] for k in kinds}


def start_path(cli):
    names = set()
    for args in RUNS:
        names |= functions_run(cli, args)
    aliases = code_names(cli)
    listed = set()
    for name in names:
        for alias in aliases.get(name, ()):  # nothing for the libraries' functions
            listed |= with_variants(alias)
    return HEADER + "".join("    *(.text.%s)\n" % name for name in sorted(listed)) + FOOTER


def main():
    if len(sys.argv) < 2 or sys.argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if len(sys.argv) >= 2 else 2
    cli = os.path.join(sys.argv[1], "cli", "korvane-cli")
    target = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "cli", "StartPath.ld")
    script = start_path(cli)
    if "--check" in sys.argv[2:]:
        with open(target) as current:
            same = current.read() == script
        print("cli/StartPath.ld is %s" % ("up to date" if same else "behind the code: run bench/start_path.py"))
        return 0 if same else 1
    with open(target, "w") as out:
        out.write(script)
    print("wrote cli/StartPath.ld: %d names" % script.count("*(.text._"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
