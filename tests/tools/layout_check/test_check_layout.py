#!/usr/bin/python3
"""tools/check-layout.py run on small trees written here: a README whose Layout table draws a few
floors (a subfolder with a row of its own, a pair that uses each other, a row for everything above,
the tests' row) and the sources that keep to it or leave it."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "..", "..", "tools", "check-layout.py")
sys.path.insert(0, os.path.join(HERE, ".."))
from treerun import run_on_tree  # noqa: E402

ROWS = [
    ("base", "—"),
    ("low", "`base/`"),
    ("low/sub", "`low/`"),
    ("mid", "`low/sub/`"),
    ("top", "`mid/` `side/`"),
    ("side", "`top/`"),
    ("app", "everything above"),
    ("tests", "what they test"),
]


def readme(rows):
    table = "".join(f"| `{folder}/` | what it holds | {builds_on} |\n" for folder, builds_on in rows)
    return ("# Tree\n\n## Layout\n\n| folder | what | builds on |\n|---|---|---|\n" + table
            + "\nEach folder builds on those above it.\n\n## Threads\n\n| `late/` | no | — |\n")


def includes(*paths):
    return "#pragma once\n\n" + "".join(f'#include "{path}"\n' for path in paths)


# Every folder uses what its row allows: directly, through the rows it names, the pair both ways,
# the top floor anything above it, the tests anything at all.
TREE = {
    "base/A.h": includes(),
    "low/B.h": includes("base/A.h"),
    "low/sub/C.h": includes("low/B.h"),
    "mid/D.h": includes("low/sub/C.h", "base/A.h"),
    "mid/D.cpp": includes("mid/D.h") + "// #include \"top/E.h\" is a comment\n",
    "top/E.h": includes("mid/D.h", "side/F.h", "low/B.h"),
    "side/F.h": includes("top/E.h"),
    "app/main.cpp": includes("top/E.h", "side/F.h", "base/A.h"),
    "tests/T.cpp": includes("app/main.cpp", "nowhere/X.h"),
}


def run_check(files, rows=ROWS):
    """The check's exit code and findings on a tree of `files` ({path: text}) beside the base
    tree's, under a README of `rows`."""
    done = run_on_tree(CHECK, {**TREE, **files, "README.md": readme(rows)})
    return done.returncode, done.stdout.splitlines(), done.stderr


class Includes(unittest.TestCase):
    CASES = [
        # (what, files, findings)
        ("the tree as its table draws it", {}, []),
        ("a folder reaching up to one above it", {"low/B.cpp": includes("mid/D.h")},
         ['low/B.cpp:3: includes "mid/D.h", but mid/ is not what low/ builds on']),
        ("a folder reaching sideways to one its rows never name",
         {"mid/G.cpp": includes("base/A.h", "side/F.h")},
         ['mid/G.cpp:4: includes "side/F.h", but side/ is not what mid/ builds on']),
        ("a folder reaching into its subfolder, which stands above it",
         {"low/B.h": includes("base/A.h", "low/sub/C.h")},
         ['low/B.h:4: includes "low/sub/C.h", but low/sub/ is not what low/ builds on']),
        ("the top floor reaching nowhere but above", {"app/main.cpp": includes("tests/T.cpp")},
         ['app/main.cpp:3: includes "tests/T.cpp", but tests/ is not what app/ builds on']),
        ("a file the build writes, checked by its folder",
         {"mid/G.cpp": includes("low/Made.h", "top/Made.h")},
         ['mid/G.cpp:4: includes "top/Made.h", but top/ is not what mid/ builds on']),
        ("a file beside the source, and one that is nowhere",
         {"mid/G.cpp": includes("D.h", "Nowhere.h")},
         ['mid/G.cpp:4: "Nowhere.h" is neither a path from the top of the tree nor a file beside '
          "it"]),
        ("a source in a folder without a row", {"extra/X.cpp": includes("base/A.h")},
         ["extra/X.cpp: its folder extra/ has no row in the README"]),
    ]

    def test_includes(self):
        for what, files, findings in self.CASES:
            with self.subTest(what):
                code, found, errors = run_check(files)
                self.assertEqual(found, findings, errors)
                self.assertEqual(code, 1 if findings else 0, errors)


class Rows(unittest.TestCase):
    CASES = [
        ("a row naming a folder below it that does not name it back",
         [("mid", "`low/sub/` `side/`")],
         ["README.md: mid/'s row names side/, which stands below it"]),
        ("a row naming a folder without a row", [("mid", "`low/sub/` `gone/`")],
         ["README.md: mid/'s row names gone/, which has no row"]),
        ("a row whose folder does not exist", [("empty", "`base/`")],
         ["README.md: the row of empty/ names a folder that does not exist"]),
    ]

    def test_rows(self):
        for what, changed, findings in self.CASES:
            with self.subTest(what):
                rows = [(folder, dict(changed).get(folder, builds_on)) for folder, builds_on in ROWS]
                rows += [row for row in changed if row[0] not in dict(ROWS)]
                code, found, errors = run_check({}, rows)
                self.assertEqual(found, findings, errors)
                self.assertEqual(code, 1, errors)

    def test_without_a_layout_table(self):
        done = run_on_tree(CHECK, {"README.md": "# Tree\n\nNo map.\n"})
        self.assertEqual(done.returncode, 2)
        self.assertIn("no Layout table", done.stderr)


class Sizes(unittest.TestCase):
    def test_sources_of_a_folder_counted_without_its_subfolders(self):
        for what, count, findings in [
            ("at the limit", 80, []),
            ("one over", 81, ["low/: 81 sources (at most 80)"]),
        ]:
            with self.subTest(what):
                # low/ holds B.h and the rest; low/sub/'s own sources do not count for low/.
                files = {f"low/L{n}.cpp": includes("low/B.h") for n in range(count - 1)}
                files.update({f"low/sub/S{n}.cpp": includes("low/sub/C.h") for n in range(10)})
                code, found, errors = run_check(files)
                self.assertEqual(found, findings, errors)
                self.assertEqual(code, 1 if findings else 0, errors)


if __name__ == "__main__":
    unittest.main()
