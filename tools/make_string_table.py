#!/usr/bin/env python3
"""Builds the C++ string tables from resources/strings/<language>/*.txt, and the names of their
ids from resources/strings/names.txt.

Each line of a table file is "<id> <text>": a decimal id, one blank, and the text to the end of
the line. In the text, \\n, \\t, \\r and \\\\ stand for a line end, a tab, a carriage return and a
backslash, and a text may end in blanks (they are kept). Blank lines and lines starting with '#'
are skipped. An id given twice in one language is an error.

Each line of names.txt is "<id> <name>", the name a constant's (k and a capital). Every id of
the English table has one name, and every language has a text for every named id: the sources
name their texts only through the StringId enumeration made from it, so a text that a table
lacks does not build.

Usage: make_string_table.py <strings folder> <table source> <id header>
"""
import pathlib
import re
import sys

ENGLISH = 1033
NAME = re.compile(r"k[A-Z][A-Za-z0-9]*")


def unescape(text, where):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\":
            if i + 1 >= len(text):
                sys.exit(f"{where}: a backslash ends the text")
            n = text[i + 1]
            if n not in "ntr\\":
                sys.exit(f"{where}: unknown escape \\{n}")
            out.append({"n": "\n", "t": "\t", "r": "\r", "\\": "\\"}[n])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read_language(folder):
    table = {}
    for path in sorted(folder.glob("*.txt")):
        for number, line in enumerate(path.read_text(encoding="utf-8").split("\n"), 1):
            where = f"{path}:{number}"
            if not line.strip() or line.startswith("#"):
                continue
            head, sep, text = line.partition(" ")
            if not sep or not head.isdigit():
                sys.exit(f"{where}: expected '<id> <text>'")
            key = int(head)
            if key in table:
                sys.exit(f"{where}: string {key} is already defined")
            table[key] = unescape(text, where)
    return table


def read_names(path):
    names, seen = {}, {}
    for number, line in enumerate(path.read_text(encoding="utf-8").split("\n"), 1):
        where = f"{path}:{number}"
        if not line.strip() or line.startswith("#"):
            continue
        parts = line.split()
        if len(parts) != 2 or not parts[0].isdigit() or not NAME.fullmatch(parts[1]):
            sys.exit(f"{where}: expected '<id> <name>', the name a constant's (kName)")
        key, name = int(parts[0]), parts[1]
        if key in names:
            sys.exit(f"{where}: string {key} is already named {names[key]}")
        if name in seen:
            sys.exit(f"{where}: {name} already names string {seen[name]}")
        names[key], seen[name] = name, key
    return names


def check(tables, names):
    english = tables[ENGLISH]
    for key in sorted(set(english) - set(names)):
        sys.exit(f"string {key} of the English table has no name in names.txt")
    for key in sorted(names):
        for lang in sorted(tables):
            if key not in tables[lang]:
                sys.exit(f"string {key} ({names[key]}) has no text in language {lang}")
    for lang in sorted(tables):
        for key in sorted(set(tables[lang]) - set(english)):
            sys.exit(f"string {key} of language {lang} is not in the English table")


def id_header(names):
    lines = ["// Made by tools/make_string_table.py from resources/strings/names.txt; do not edit.",
             "#pragma once", "", "#include <cstdint>", "",
             "// The ids of the string tables by name: strings::Load and Resources::String take only",
             "// these, and every one has a text in each language.",
             "enum class StringId : uint32_t {"]
    for key in sorted(names):
        lines.append(f"    {names[key]} = {key},")
    lines.append("};")
    return "\n".join(lines) + "\n"


def write_if_changed(path, text):
    if not path.exists() or path.read_text() != text:
        path.write_text(text)


def c_literal(text):
    data = text.encode("utf-8")
    out = []
    for b in data:
        ch = chr(b)
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif 32 <= b < 127 and ch != "?":
            out.append(ch)
        else:
            out.append(f"\\{b:03o}")
    return '"' + "".join(out) + '"'


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: make_string_table.py <strings folder> <table source> <id header>")
    source, output, header = (pathlib.Path(a) for a in sys.argv[1:4])
    languages = sorted(int(p.name) for p in source.iterdir() if p.is_dir() and p.name.isdigit())
    tables = {lang: read_language(source / str(lang)) for lang in languages}
    if ENGLISH not in tables:
        sys.exit(f"{source}: no English table ({ENGLISH})")
    names = read_names(source / "names.txt")
    check(tables, names)
    lines = ["// Made by tools/make_string_table.py from resources/strings; do not edit.",
             '#include "platform/StringTableData.h"', "", "namespace strings::data {", ""]
    for lang in languages:
        table = tables[lang]
        lines.append(f"static const Entry kTable{lang}[] = {{")
        for key in sorted(table):
            lines.append(f"    {{{key}, {c_literal(table[key])}}},")
        lines.append("    {0, nullptr}};")
        lines.append("")
    lines.append("const Table kTables[] = {")
    for lang in languages:
        lines.append(f"    {{{lang}, kTable{lang}, sizeof(kTable{lang}) / sizeof(Entry) - 1}},")
    lines.append("};")
    lines.append(f"const std::size_t kTableCount = {len(languages)};")
    lines.append("")
    lines.append("}  // namespace strings::data")
    write_if_changed(output, "\n".join(lines) + "\n")
    write_if_changed(header, id_header(names))


if __name__ == "__main__":
    main()
