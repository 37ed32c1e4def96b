#!/usr/bin/python3
"""tools/make_string_table.py run on small string trees: the names of the ids become the StringId
header, and a tree whose names and tables disagree stops the build with the reason."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, "..", "..", "..", "tools", "make_string_table.py")
# Only a hang reaches it.
RUN_BOUND_S = 60

GOOD_NAMES = "# The greetings\n1 kHello\n2 kGoodbye\n"
GOOD_TABLES = {
    "1033": "1 Hello\n2 Goodbye %s\n",
    "1036": "1 Bonjour\n2 Au revoir %s\n",
    "3082": "1 Hola\n2 Adiós %s\n",
}


class MakeStringTable(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="string-ids-")
        self.addCleanup(shutil.rmtree, self.root)
        self.strings = os.path.join(self.root, "strings")
        self.source = os.path.join(self.root, "StringTableData.cpp")
        self.header = os.path.join(self.root, "StringId.h")

    def lay_out(self, names, tables):
        for language, text in tables.items():
            os.makedirs(os.path.join(self.strings, language))
            with open(os.path.join(self.strings, language, "all.txt"), "w", encoding="utf-8") as f:
                f.write(text)
        with open(os.path.join(self.strings, "names.txt"), "w", encoding="utf-8") as f:
            f.write(names)

    def run_tool(self):
        return subprocess.run([sys.executable, TOOL, self.strings, self.source, self.header],
                              capture_output=True, text=True, timeout=RUN_BOUND_S, check=False)

    def test_names_become_the_enumeration_beside_the_tables(self):
        self.lay_out(GOOD_NAMES, GOOD_TABLES)
        result = self.run_tool()
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.header, encoding="utf-8") as f:
            header = f.read()
        self.assertIn("enum class StringId : uint32_t {", header)
        self.assertIn("    kHello = 1,\n    kGoodbye = 2,\n", header)
        with open(self.source, encoding="utf-8") as f:
            source = f.read()
        self.assertIn('{2, "Au revoir %s"}', source)

    def test_a_tree_whose_names_and_tables_disagree_stops_the_build(self):
        cases = [
            ("an English text without a name", "1 kHello\n", GOOD_TABLES,
             "string 2 of the English table has no name"),
            ("a named id that a language lacks", GOOD_NAMES,
             dict(GOOD_TABLES, **{"3082": "1 Hola\n"}),
             "string 2 (kGoodbye) has no text in language 3082"),
            ("a name without a text anywhere", GOOD_NAMES + "3 kMissing\n", GOOD_TABLES,
             "string 3 (kMissing) has no text in language 1033"),
            ("a translation of no English text", GOOD_NAMES,
             dict(GOOD_TABLES, **{"1036": "1 Bonjour\n2 Au revoir %s\n9 Orphelin\n"}),
             "string 9 of language 1036 is not in the English table"),
            ("one id named twice", GOOD_NAMES + "1 kGreeting\n", GOOD_TABLES,
             "string 1 is already named kHello"),
            ("one name for two ids", "1 kHello\n2 kHello\n", GOOD_TABLES,
             "kHello already names string 1"),
            ("a name that is no constant's", "1 kHello\n2 goodbye\n", GOOD_TABLES,
             "expected '<id> <name>'"),
        ]
        for label, names, tables, reason in cases:
            with self.subTest(label):
                shutil.rmtree(self.root)
                os.makedirs(self.root)
                self.lay_out(names, tables)
                result = self.run_tool()
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(reason, result.stderr)
                self.assertFalse(os.path.exists(self.header))
                self.assertFalse(os.path.exists(self.source))


if __name__ == "__main__":
    unittest.main()
