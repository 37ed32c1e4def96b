#!/usr/bin/python3
"""tools/check-sizes.py run on small trees of sources written here, each with a function or a file
just over or at its limit beside what a brace scanner could take for one."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "..", "..", "tools", "check-sizes.py")
sys.path.insert(0, os.path.join(HERE, ".."))
from treerun import run_on_tree  # noqa: E402


def statements(count):
    """`count` lines of a function's body."""
    return "".join(f"    total += {n};\n" for n in range(count))


def function(name, lines, head="int {name}(int total)"):
    """A function of exactly `lines` lines, from its name's line to its closing brace."""
    return head.format(name=name) + " {\n" + statements(lines - 3) + "    return total;\n}\n"


def run_check(files):
    """The check's exit code and findings on a tree of `files` ({path: text})."""
    done = run_on_tree(CHECK, files)
    findings = [line for line in done.stdout.splitlines() if not line.startswith("check-sizes:")]
    return done.returncode, findings, done.stderr


class FunctionLengths(unittest.TestCase):
    CASES = [
        # (what, source, findings)
        ("at the limit", function("Fits", 120), []),
        ("one line over", "\n" + function("Long", 121),
         ["a/f.cpp:2: Long is 121 lines (at most 120)"]),
        ("qualified, after a short one",
         function("Short", 5) + function("Pane::Draw", 130, "void {name}(int total) const"),
         ["a/f.cpp:6: Pane::Draw is 130 lines (at most 120)"]),
        ("a constructor whose members take braces: the body is what follows them",
         "Pane::Pane(Host& host)\n    : host_{host}, timers_(host), slots_{Slot{1}, Slot{2}} {\n"
         + statements(119) + "}\n" + function("Pane::Next", 4),
         ["a/f.cpp:1: Pane::Pane is 122 lines (at most 120)"]),
        ("braces in strings, raw strings, characters and comments",
         "int Text(int total) {\n    const char* a = \"{{\";\n    char b = '{';\n"
         "    auto c = R\"x({ \" })x\";\n    // {\n    /* { */\n" + statements(114) + "}\n"
         + function("After", 10),
         ["a/f.cpp:1: Text is 121 lines (at most 120)"]),
        ("lambdas count with the function they stand in",
         "int Outer(int total) {\n    auto step = [&](int n) {\n" + statements(117)
         + "    };\n    return step(total);\n}\n",
         ["a/f.cpp:1: Outer is 122 lines (at most 120)"]),
        ("tables, enums and initializers are data",
         "struct Row { int a; int b; };\nconst Row kRows[] = {\n"
         + "".join(f"    {{{n}, {n}}},\n" for n in range(200)) + "};\nenum class Key : int {\n"
         + "".join(f"    K{n},\n" for n in range(200)) + "};\n"
         + "std::vector<int> kList{\n" + "".join(f"    {n},\n" for n in range(200)) + "};\n"
         + "const auto kStep = [](int total) {\n" + statements(200) + "    return total;\n};\n",
         []),
        ("a class's inline members in a namespace, past access sections and template heads",
         "namespace halyx::dial {\nclass Keys : public Base {\n    Q_OBJECT\npublic:\n"
         "    explicit Keys(QWidget* parent = nullptr) : Base{parent} {}\n"
         "private slots:\n    template <typename T = int, typename U = std::vector<T>>\n"
         + function("Take", 125, "    T {name}(int total)") + "};\n}  // namespace halyx::dial\n",
         ["a/f.cpp:8: Take is 125 lines (at most 120)"]),
        ("operators and destructors", function("Pane::operator==", 121, "bool {name}(int total)")
         + function("Pane::~Pane", 121, "{name}(int total)"),
         ["a/f.cpp:1: Pane::operator== is 121 lines (at most 120)",
          "a/f.cpp:122: Pane::~Pane is 121 lines (at most 120)"]),
        ("preprocessor lines are not code",
         "#define OPEN {\n#if 0\n#endif\n" + function("Guarded", 121),
         ["a/f.cpp:4: Guarded is 121 lines (at most 120)"]),
    ]

    def test_functions_over_the_limit_are_found_and_nothing_else(self):
        for what, source, expected in self.CASES:
            with self.subTest(what):
                code, findings, errors = run_check({"a/f.cpp": source})
                self.assertEqual(findings, expected, errors)
                self.assertEqual(code, 1 if expected else 0, errors)

    def test_unpaired_braces_are_unreadable_not_passed(self):
        for what, source in [("never closed", "int F() {\n    if (x) {\n}\n"),
                             ("closed twice", "int F() {\n}\n}\n")]:
            with self.subTest(what):
                code, findings, _ = run_check({"a/f.cpp": source})
                self.assertEqual(code, 2)
                self.assertTrue(findings and findings[-1].startswith("a/f.cpp: cannot be read"),
                                findings)


class SourceLengths(unittest.TestCase):
    def test_a_product_source_holds_at_most_a_thousand_lines(self):
        at_limit = "int kValue = 0;\n" * 1000
        over = at_limit + "int kMore = 0;\n"
        long_function = function("Long", 121)
        code, findings, errors = run_check({
            "dialer/Fits.cpp": at_limit, "history/Over.h": over,
            # The tests, benchmarks and tools are not the product's.
            "tests/dialer/LongTest.cpp": over + long_function, "bench/Long.cpp": over,
            "tools/demo/Long.c": long_function,
        })
        self.assertEqual(findings, ["history/Over.h: 1001 lines (at most 1000)"], errors)
        self.assertEqual(code, 1)


if __name__ == "__main__":
    unittest.main()
