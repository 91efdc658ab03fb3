#!/usr/bin/env python3
"""Runs the command blocks of README.md against the built korvane-cli.

    readme_commands.py README.md KORVANE_CLI

The rule, which README.md states too: every block of shell commands that
calls korvane-cli runs, in the order of the file, in one fresh folder that
holds small input files made here (the names the examples use), so that the
output of one example is there for the next. Not run are the blocks that
build, test, install, package or start the window (they begin with
./scripts/, cmake, dpkg-buildpackage or sudo) and code in C++ or CMake. A
block that is neither fails the test, and so does a command in a run block
that is not the tool or one of the few helpers (mkdir, head, seq, printf,
xargs).

Each command must exit 0, or what its comment says ("# exit 4: ..."). A
comment naming a picture size ("116 x 116 pixels"), an SVG attribute
(width="..."), a line of --info ("segments: ...") or a file (badge-0001.png)
is checked against what the command made. Commands run through bash with
pipefail, with nothing of the caller's environment but PATH (the tool's
folder first) and the sanitizers' options: "build/cli/korvane-cli" stands
for the built tool.
"""

import os
import re
import shlex
import struct
import subprocess
import sys
import tempfile

EXCEPTED = ("./scripts/", "cmake ", "cd build", "dpkg-buildpackage", "sudo ")
CODE = ("find_package(", "target_link_libraries(", "#include")
HELPERS = ("mkdir", "head", "seq", "printf", "xargs")
TOOL = "korvane-cli"
BUILT = "build/cli/korvane-cli"


def blocks(readme):
    """The indented blocks of the file: lists of (line number, text)."""
    found, current, blank_before = [], [], True
    for number, line in enumerate(readme.split("\n"), 1):
        if line.startswith("    ") and (current or blank_before):
            current.append((number, line[4:]))
        elif not line.strip() and current:
            current.append((number, ""))
        elif current:
            found.append([entry for entry in current if entry[1].strip()])
            current = []
        blank_before = not line.strip()
    if current:
        found.append([entry for entry in current if entry[1].strip()])
    return found


def commands(block):
    """The block's commands: (line number, command, comment), continuation
    lines joined and a comment on a line of its own given to the command
    before it."""
    result = []
    pending = None
    for number, text in block:
        match = re.match(r"^(.*?)\s{2,}#\s*(.*)$", text) or re.match(r"^()\s*#\s*(.*)$", text)
        code, comment = (match.group(1), match.group(2)) if match else (text, "")
        code = code.strip()
        if pending is not None:
            pending[1] += " " + code.rstrip("\\").strip()
            if comment:
                pending[2] = comment
            if not code.endswith("\\"):
                result.append(tuple(pending))
                pending = None
            continue
        if not code:
            if comment and result:
                result[-1] = (result[-1][0], result[-1][1], comment)
            continue
        entry = [number, code.rstrip("\\").strip(), comment]
        if code.endswith("\\"):
            pending = entry
        else:
            result.append(tuple(entry))
    if pending is not None:
        result.append(tuple(pending))
    return result


def programs(command):
    """The first word of each part of a pipeline."""
    return [shlex.split(part)[0] for part in command.split("|") if part.strip()]


def png_size(path):
    with open(path, "rb") as picture:
        head = picture.read(24)
    return struct.unpack(">II", head[16:24])


def output_file(command):
    words = shlex.split(command)
    return words[words.index("-o") + 1] if "-o" in words else None


def make_inputs(folder, tool, env):
    """The input files the examples read, small, made here."""

    def write(name, data):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data.encode() if isinstance(data, str) else data)

    write("message.txt", "A message from a file, Привет\n")
    write("key.bin", bytes(range(256))[::7])
    write("tickets.txt", "".join(f"A-{1027 + i}\n" for i in range(3)))
    write("long.txt", "".join(f"Line {i}: a long text for several symbols, Привет, мир.\n" for i in range(120)))
    # 1,000 lines: the examples' badge-0001.png.
    write("names.txt", "".join(f"Guest {i}\n" for i in range(1, 1001)))
    write("guests.csv", "text,table,name\nWelcome Anna,7,Anna\nWelcome Boris,7,Boris\nWelcome Vera,8,Vera\n")
    # As a Russian spreadsheet exports it: ";" between fields, Windows-1251.
    write("гости.csv", "имя;текст\r\nАнна;\"Привет; Анна\"\r\nБорис;Привет, Борис\r\n".encode("cp1251"))
    write("items.txt", "".join(f"Item {i}\n" for i in range(1, 31)))
    write("rooms.csv", "name,wifi\n" + "".join(f"Room {i},WIFI:T:WPA;S:Room{i};P:pass{i};;\n" for i in range(1, 5)))
    subprocess.run([tool, "-o", "photo.jpg", "-s", "8", "A photo of a symbol"], cwd=folder, env=env, check=True)
    os.mkdir(os.path.join(folder, "scans"))
    for number, text in enumerate(["A scan", "Two lines\nin one symbol"], 1):
        subprocess.run([tool, "-o", f"scans/scan-{number}.png", text], cwd=folder, env=env, check=True)


def check(command, comment, status, out, folder):
    """What the command's comment promises; the failures found."""
    failures = []
    match = re.match(r"exit (\d+)", comment)
    wanted = int(match.group(1)) if match else 0
    if status != wanted:
        failures.append(f"exit status {status}, not {wanted}")
        return failures
    target = output_file(command)
    size = re.search(r"(\d+) x (\d+) pixels", comment)
    if size and target:
        got = png_size(os.path.join(folder, target))
        if got != (int(size.group(1)), int(size.group(2))):
            failures.append(f"{target} is {got[0]} x {got[1]} pixels")
    attribute = re.search(r'(\w+="[^"]*")', comment)
    if attribute and target:
        with open(os.path.join(folder, target), encoding="utf-8") as svg:
            if attribute.group(1) not in svg.read():
                failures.append(f"{target} has no {attribute.group(1)}")
    info = re.match(r"(\w+: .*)$", comment)
    if info and info.group(1) not in out:
        failures.append(f"no '{info.group(1)}' in its output")
    for name in re.findall(r"\b[\w-]+\.(?:png|svg|pdf)\b", comment):
        if not os.path.exists(os.path.join(folder, name)):
            failures.append(f"no {name}")
    return failures


def main():
    readme_path, tool = sys.argv[1], os.path.realpath(sys.argv[2])
    with open(readme_path, encoding="utf-8") as readme_file:
        readme = readme_file.read()
    env = {"PATH": os.path.dirname(tool) + os.pathsep + "/usr/bin:/bin"}
    # A sanitizer build's tool keeps its options (the leak suppressions).
    env.update({name: value for name, value in os.environ.items() if name.endswith("SAN_OPTIONS")})
    failures, ran, excepted = [], 0, 0
    with tempfile.TemporaryDirectory(prefix="korvane-readme-") as folder:
        env["HOME"] = folder
        make_inputs(folder, tool, env)
        for block in blocks(readme):
            first = block[0][1].strip()
            if first.startswith(EXCEPTED) or first.startswith(CODE):
                excepted += 1
                continue
            listed = commands(block)
            if not any(p in (TOOL, BUILT) for _, c, _ in listed for p in programs(c)):
                failures.append(f"README.md:{block[0][0]}: a block neither run nor excepted: {first}")
                continue
            for number, command, comment in listed:
                strangers = [p for p in programs(command) if p not in (TOOL, BUILT) + HELPERS]
                if strangers:
                    failures.append(f"README.md:{number}: {' '.join(strangers)} is not run by this test: {command}")
                    continue
                run = subprocess.run(["bash", "-o", "pipefail", "-c", command.replace(BUILT, tool)], cwd=folder,
                                     env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
                ran += 1
                out = run.stdout.decode("utf-8", "replace")
                for failure in check(command, comment, run.returncode, out, folder):
                    failures.append(f"README.md:{number}: {command}: {failure}\n  {run.stderr.decode(errors='replace')}")
    for failure in failures:
        print("FAILED:", failure)
    print(f"{ran} commands run, {excepted} blocks excepted by the rule")
    return 1 if failures or ran == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
