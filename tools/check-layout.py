#!/usr/bin/python3
"""Finds where the product's folders leave the map the README's Layout table draws.

Each row of the table names a folder (`folder/`, a subfolder with a row of its own is a folder of
its own) and, in its last column, the folders it builds on. Found:
  - a quoted include of a product source from another folder that is neither named in the row of
    the source's folder nor reached through the rows of those it names ("everything above": any
    folder of a higher row);
  - a row that names a folder standing below it, unless that folder's row names it back (the two
    use each other, and say so in both rows);
  - a product source in a folder no row names, and a row whose folder does not exist;
  - a folder holding more than 80 sources of its own (its subfolders' not counted): past that it
    holds more than one job;
  - a quoted include that is neither a path from the top of the tree nor a file beside the source.

Usage: tools/check-layout.py [ROOT]   (default: the tree this script sits in)

The sources are the ones git knows below ROOT (tracked, or new and not ignored) when ROOT is the
top of a git work tree, else every C++ file below it; those of tests/, bench/, tools/, fuzz/ and
cmake/ build on whatever they test and are not checked. An include of a file that is not in the
tree (one the build writes) is checked by the folder its path names. Prints each finding as
`file:line: ...` or `README.md: ...` and exits 1 when there is one, 2 when the README has no
Layout table.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from treesources import tree_sources  # noqa: E402

MAX_SOURCES = 80
NOT_PRODUCT = ("tests", "bench", "tools", "fuzz", "cmake", "build")
EXTENSIONS = (".cpp", ".h", ".c")
ROW = re.compile(r"^\|\s*`([^`|]+)/`\s*\|.*\|([^|]*)\|\s*$")
FOLDER = re.compile(r"`([^`]+)/`")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_rows(root):
    """The table's folders from the top down, each with the folders its row names."""
    with open(os.path.join(root, "README.md"), encoding="utf-8") as stream:
        text = stream.read()
    if "\n## Layout" not in text:
        return None
    section = text.split("\n## Layout", 1)[1].split("\n## ", 1)[0]
    rows = []
    for line in section.splitlines():
        match = ROW.match(line)
        if match:
            builds_on = match.group(2)
            names = FOLDER.findall(builds_on)
            rows.append((match.group(1), names, "everything above" in builds_on))
    return rows


class Map:
    def __init__(self, rows):
        self.order = [folder for folder, _, _ in rows]
        self.names = {folder: names for folder, names, _ in rows}
        self.above_all = {folder for folder, _, everything in rows if everything}

    def owner(self, directory):
        """The folder of the table that holds directory: the longest that contains it."""
        best = None
        for folder in self.order:
            if directory == folder or directory.startswith(folder + "/"):
                if best is None or len(folder) > len(best):
                    best = folder
        return best

    def reached(self, folder):
        """The folders folder's row names, with what theirs name, and so on."""
        seen, todo = set(), [folder]
        while todo:
            for name in self.names.get(todo.pop(), ()):
                if name not in seen:
                    seen.add(name)
                    todo.append(name)
        return seen

    def allows(self, folder, used):
        if folder in self.above_all:
            return self.order.index(used) < self.order.index(folder)
        return used in self.reached(folder)


def check_rows(root, table):
    findings = []
    for folder in table.order:
        if not os.path.isdir(os.path.join(root, folder)):
            findings.append(f"README.md: the row of {folder}/ names a folder that does not exist")
        for name in table.names[folder]:
            if name not in table.names:
                findings.append(f"README.md: {folder}/'s row names {name}/, which has no row")
            elif (table.order.index(name) > table.order.index(folder)
                  and folder not in table.names[name]):
                findings.append(f"README.md: {folder}/'s row names {name}/, which stands below it")
    return findings


def check_sources(root, table):
    findings = []
    counts = {}
    for path in tree_sources(root, EXTENSIONS, NOT_PRODUCT):
        directory = os.path.dirname(path)
        folder = table.owner(directory)
        if folder is None:
            findings.append(f"{path}: its folder {directory or '.'}/ has no row in the README")
            continue
        counts[directory] = counts.get(directory, 0) + 1
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as stream:
            lines = stream.read().splitlines()
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            included = match.group(1)
            beside = os.path.normpath(os.path.join(directory, included))
            if not os.path.exists(os.path.join(root, included)) and (
                    os.path.exists(os.path.join(root, beside))):
                included = beside
            used = table.owner(os.path.dirname(included))
            if used is None:
                findings.append(f'{path}:{number}: "{match.group(1)}" is neither a path from the '
                                "top of the tree nor a file beside it")
            elif used != folder and not table.allows(folder, used):
                findings.append(f'{path}:{number}: includes "{match.group(1)}", but {used}/ is '
                                f"not what {folder}/ builds on")
    for directory, count in sorted(counts.items()):
        if count > MAX_SOURCES:
            findings.append(f"{directory}/: {count} sources (at most {MAX_SOURCES})")
    return findings


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    rows = read_rows(root)
    if not rows:
        print("check-layout: README.md has no Layout table", file=sys.stderr)
        return 2
    table = Map(rows)
    findings = check_rows(root, table) + check_sources(root, table)
    for finding in findings:
        print(finding)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
