#!/usr/bin/env python3
"""Test of the documentation's path check (check_doc_paths.py) on small trees.

Each case writes a tree into a temporary folder (a few source files, a
README.md and a docs/ page) and runs the check on it. The check must pass
on paths that exist, on placeholders that some file fits, and on paths of
the build and the installed system; and it must fail, naming the document
and the path, on a file that is gone, a bare source name no file has, a
link that leads nowhere and an anchor that names no heading.
"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_doc_paths.py")

GOOD_README = """# tool

Run `bash scripts/run.sh`; the engine's interface is `engine/eb.h`, a
module `engine/eb<name>.cpp`, its tests in `tests/engine/` (prose names
engine/ebinit.cpp too). The layout is in [docs/layout.md](docs/layout.md),
the tests in [the testing page](docs/layout.md#the-tests-files).

    cmake --build build/default && build/default/app/zolma
    cp -r /usr/share/zolma/beispiel ~/beispiel

Installed: `share/man/man1/zolma.1.gz`, `bin/zolma`; printouts in
`druck/KRV-20261210.pdf`; the writer's layout is in `tables.h`.
See [below](#tool) and <https://example.org/a/b>.
"""

GOOD_LAYOUT = """# Layout

## The tests' files

`tests/engine/engine_test.cpp`, back to the [README](../README.md#tool).
"""


class Tree:
    def __init__(self, folder):
        self.root = os.path.realpath(folder)

    def write(self, rel, text=""):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def check(self):
        run = subprocess.run([sys.executable, CHECK, self.root], capture_output=True, text=True)
        return run.returncode, run.stdout + run.stderr


class DocPathCheck(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.tree = Tree(self.tmp.name)
        t = self.tree
        for rel in ("scripts/run.sh", "engine/eb.h", "engine/ebinit.cpp",
                    "tests/engine/engine_test.cpp", "tools/dmwriter/tables.h"):
            t.write(rel)
        # a build folder holds files the check must not take for the tree's
        t.write("build/default/app/zolma")
        t.write("README.md", GOOD_README)
        t.write("docs/layout.md", GOOD_LAYOUT)

    def tearDown(self):
        self.tmp.cleanup()

    def test_paths_that_exist_pass(self):
        code, out = self.tree.check()
        self.assertEqual(code, 0, out)
        self.assertEqual(out, "")

    def test_a_file_that_is_gone_fails(self):
        os.remove(os.path.join(self.tree.root, "engine/eb.h"))
        code, out = self.tree.check()
        self.assertEqual(code, 1, out)
        self.assertIn("README.md: engine/eb.h does not exist", out)

    def test_a_path_in_prose_and_in_a_command_is_checked(self):
        os.remove(os.path.join(self.tree.root, "engine/ebinit.cpp"))
        os.remove(os.path.join(self.tree.root, "scripts/run.sh"))
        code, out = self.tree.check()
        self.assertEqual(code, 1, out)
        self.assertIn("README.md: engine/ebinit.cpp does not exist", out)
        self.assertIn("README.md: scripts/run.sh does not exist", out)

    def test_a_placeholder_that_no_file_fits_fails(self):
        os.remove(os.path.join(self.tree.root, "engine/ebinit.cpp"))
        code, out = self.tree.check()
        self.assertIn("README.md: engine/eb<name>.cpp does not exist", out)

    def test_a_bare_source_name_that_no_file_has_fails(self):
        os.remove(os.path.join(self.tree.root, "tools/dmwriter/tables.h"))
        code, out = self.tree.check()
        self.assertEqual(code, 1, out)
        self.assertIn("README.md: no file of the tree is named tables.h", out)

    def test_a_file_of_the_build_folder_does_not_count(self):
        self.tree.write("docs/layout.md", GOOD_LAYOUT + "\nThe writer: `tools/dmwriter/gone.h`.\n")
        self.tree.write("build/tools/dmwriter/gone.h")
        code, out = self.tree.check()
        self.assertEqual(code, 1, out)
        self.assertIn("docs/layout.md: tools/dmwriter/gone.h does not exist", out)

    def test_a_link_that_leads_nowhere_fails(self):
        os.remove(os.path.join(self.tree.root, "docs/layout.md"))
        code, out = self.tree.check()
        self.assertEqual(code, 1, out)
        self.assertIn("README.md: the link to docs/layout.md leads nowhere", out)

    def test_a_link_is_read_from_its_own_folder(self):
        self.tree.write("docs/layout.md", GOOD_LAYOUT + "\n[x](docs/layout.md)\n")
        code, out = self.tree.check()
        self.assertEqual(code, 1, out)
        self.assertIn("docs/layout.md: the link to docs/layout.md leads nowhere", out)

    def test_an_anchor_that_names_no_heading_fails(self):
        self.tree.write("docs/layout.md", GOOD_LAYOUT.replace("## The tests' files", "## Tests"))
        code, out = self.tree.check()
        self.assertEqual(code, 1, out)
        self.assertIn("README.md: the link to docs/layout.md#the-tests-files names no heading "
                      "of docs/layout.md", out)


if __name__ == "__main__":
    unittest.main()
