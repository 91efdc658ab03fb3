#!/usr/bin/env python3
"""Checks the include graph of the sources: no file includes itself through
others (no include circle), and no folder includes a header of a folder
above it or beside it. The folders and what each may include:

    qrcode            nothing of ours
    encoders          qrcode
    libkorvane        qrcode, encoders
    render/files      nothing of ours
    render/drawing    qrcode
    render/writers    render/drawing, render/files, qrcode
    readback          the render rooms, encoders, qrcode
    cli, app          everything above but each other and libkorvane

The tests, benchmarks and fuzzers may include any folder; their files count
for the circles only.

    check_includes.py <source root>
"""

import os
import re
import sys

LIBRARIES = ["qrcode", "encoders", "render/files", "render/drawing", "render/writers", "readback"]
ALLOWED = {
    "qrcode": set(),
    "encoders": {"qrcode"},
    "libkorvane": {"qrcode", "encoders"},
    "render/files": set(),
    "render/drawing": {"qrcode"},
    "render/writers": {"render/drawing", "render/files", "qrcode"},
    "readback": {"render/files", "render/drawing", "render/writers", "encoders", "qrcode"},
    "cli": set(LIBRARIES),
    "app": set(LIBRARIES),
}
OTHERS = ["tests", "bench", "fuzz"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def folder_of(path):
    """The checked folder a file (relative to the root) belongs to, if any."""
    for folder in sorted(ALLOWED, key=len, reverse=True):
        if path.startswith(folder + "/"):
            return folder
    return None


def sources(root):
    for top in list(ALLOWED) + OTHERS:
        base = os.path.join(root, top)
        if not os.path.isdir(base):
            continue
        for folder, _, names in os.walk(base):
            for name in names:
                if name.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(folder, name), root)


def resolve(root, including, name):
    """The file an include names: beside the including file, from the root
    ("render/drawing/Canvas.h"), or from tests/ ("support/Zbar.h"); None for
    a header that is not ours (generated, or a library's)."""
    for candidate in (os.path.join(os.path.dirname(including), name), name, os.path.join("tests", name)):
        candidate = os.path.normpath(candidate)
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    graph = {}
    problems = []
    for path in sorted(set(sources(root))):
        with open(os.path.join(root, path), encoding="utf-8") as text:
            names = INCLUDE.findall(text.read())
        graph[path] = []
        for name in names:
            target = resolve(root, path, name)
            if target is None:
                continue
            graph[path].append(target)
            source, goal = folder_of(path), folder_of(target)
            if source is None or goal is None or source == goal:
                continue
            if goal not in ALLOWED[source]:
                problems.append(f"{path}: includes {name} of {goal}/, which {source}/ may not use")

    # Circles: a depth-first walk, a file met again while it is still open
    # closes one.
    state = {}
    stack = []

    def walk(path):
        state[path] = "open"
        stack.append(path)
        for target in graph.get(path, []):
            if state.get(target) == "open":
                circle = stack[stack.index(target):] + [target]
                problems.append("include circle: " + " -> ".join(circle))
            elif target not in state:
                walk(target)
        stack.pop()
        state[path] = "done"

    sys.setrecursionlimit(10000)
    for path in graph:
        if path not in state:
            walk(path)

    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 1
    print(f"includes: {len(graph)} files, no circle, every folder includes only the folders below it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
