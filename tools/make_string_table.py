#!/usr/bin/env python3
"""Builds the C++ string tables from resources/strings/<language>/*.txt.

Each line of a table file is "<id> <text>": a decimal id, one blank, and the text to the end of
the line. In the text, \\n, \\t, \\r and \\\\ stand for a line end, a tab, a carriage return and a
backslash, and a text may end in blanks (they are kept). Blank lines and lines starting with '#'
are skipped. An id given twice in one language is an error.
"""
import pathlib
import sys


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
    source, output = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    languages = sorted(int(p.name) for p in source.iterdir() if p.is_dir() and p.name.isdigit())
    lines = ["// Made by tools/make_string_table.py from resources/strings; do not edit.",
             '#include "platform/StringTableData.h"', "", "namespace strings::data {", ""]
    for lang in languages:
        table = read_language(source / str(lang))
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
    text = "\n".join(lines) + "\n"
    if not output.exists() or output.read_text() != text:
        output.write_text(text)


if __name__ == "__main__":
    main()
