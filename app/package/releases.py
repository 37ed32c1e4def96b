#!/usr/bin/env python3
"""Prints the AppStream release list of a Debian changelog, newest first, and fails when the
changelog's newest entry is not the version being built.

usage: releases.py CHANGELOG VERSION
"""
import email.utils
import re
import sys
from xml.sax.saxutils import escape

HEADER = re.compile(r"^\S+ \(([^)]+)\) [^;]+; .*$")
TRAILER = re.compile(r"^ -- .+ <.+>  (.+)$")


def entries(text):
    """(version, date, [item, ...]) of each entry; an item's continuation lines join it."""
    version, items = None, []
    for line in text.splitlines():
        header = HEADER.match(line)
        trailer = TRAILER.match(line)
        if header:
            version, items = header.group(1), []
        elif trailer and version is not None:
            date = email.utils.parsedate_to_datetime(trailer.group(1)).date().isoformat()
            yield version, date, items
            version = None
        elif line.startswith("  * "):
            items.append(line[4:].strip())
        elif line.startswith("    ") and items:
            items[-1] += " " + line.strip()


def main():
    changelog, version = sys.argv[1], sys.argv[2]
    with open(changelog, encoding="utf-8") as f:
        found = list(entries(f.read()))
    if not found or found[0][0] != version:
        newest = found[0][0] if found else "no entry"
        sys.exit(f"{changelog}: the newest entry is {newest}, the version built is {version}")
    for number, date, items in found:
        print(f'    <release version="{escape(number)}" date="{date}">')
        print("      <description>")
        print("        <ul>")
        for item in items:
            print(f"          <li>{escape(item)}</li>")
        print("        </ul>")
        print("      </description>")
        print("    </release>")


if __name__ == "__main__":
    main()
