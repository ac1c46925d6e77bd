#!/usr/bin/env python3
"""Checks that the repository paths the documentation names exist.

Reads README.md and every Markdown file below docs/ and looks at each word
of their text, code spans and code blocks (commands included), and at the
target of each Markdown link:

- a word whose first folder is a folder of the tree (`engine/eb.h`,
  `bash scripts/test.sh`, `tests/`) must name a file or folder of the tree.
  A placeholder in angle brackets (`engine/eb<name>.cpp`) and a `*` stand
  for any name, and at least one file must fit;
- a bare file name of a source kind in a code span (`netindex.h`,
  `check_includes.py`) must be the name of some file of the tree;
- a link to a local file must reach it from the linking file's folder, and
  a link with an anchor (`docs/testing.md#the-install-test`) must name a
  heading of the Markdown file it points at.

Paths of the installed system and of the build are not in the tree and are
skipped: absolute and home paths (/usr/..., ~/.cups/...), and paths that
begin with build/, druck/, share/, bin/, man1/ and the like (see SKIP).

Usage: check_doc_paths.py [ROOT]   (default: the folder above this script)
Prints one line per path that does not exist and exits 1 when any is found.
"""
import glob
import os
import re
import sys

# First folders of paths that exist only after a build or an install.
SKIP = {"build", "druck", "share", "bin", "lib", "usr", "etc", "run", "tmp", "var",
        "man1", "man5", "DEBIAN"}
# Folders of the tree that are no part of the sources.
IGNORED_DIRS = {".git", "build"}
# A bare file name with one of these endings is checked by its name alone.
SOURCE_ENDINGS = (".cpp", ".h", ".py", ".sh", ".cmake", ".md")
# Characters that may surround a path in a sentence or a table (a leading
# dot belongs to the name: .ci/run, .clang-format).
LEAD = "\"'`([{|"
TRAIL = "\"'`)]},;:.!?|"


def doc_files(root):
    files = [os.path.join(root, "README.md")]
    for folder, dirs, names in os.walk(os.path.join(root, "docs")):
        dirs.sort()
        files += [os.path.join(folder, n) for n in sorted(names) if n.endswith(".md")]
    return [f for f in files if os.path.isfile(f)]


def tree_names(root):
    """The file and folder names anywhere in the tree (for bare names)."""
    names = set()
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d not in IGNORED_DIRS]
        names.update(dirs)
        names.update(files)
    return names


def top_folders(root):
    return {d for d in os.listdir(root)
            if os.path.isdir(os.path.join(root, d)) and d not in IGNORED_DIRS}


def slug(heading):
    """The anchor GitHub gives a heading."""
    text = re.sub(r"`", "", heading.strip().lower())
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path):
    seen = {}
    result = set()
    in_fence = False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("```"):
                in_fence = not in_fence
                continue
            m = None if in_fence else re.match(r"#{1,6}\s+(.*?)\s*#*\s*$", line)
            if m:
                base = slug(m.group(1))
                n = seen.get(base, 0)
                seen[base] = n + 1
                result.add(base if n == 0 else "%s-%d" % (base, n))
    return result


def pattern_exists(root, path):
    """Whether a tree path exists; <...> and * stand for any name."""
    path = path.rstrip("/")
    if not path:
        return True
    if "<" in path or "*" in path:
        pattern = re.sub(r"<[^<>/]*>", "*", path)
        return bool(glob.glob(os.path.join(glob.escape(root), pattern)))
    return os.path.exists(os.path.join(root, path))


def split_text(text):
    """The document's words, each marked as in code (span or block) or not.

    Link targets are taken out and returned apart, so that a link's text
    and its target are not read as words."""
    links = []

    def take_link(m):
        links.append(m.group(2))
        return m.group(1)

    words = []
    in_fence = False
    prose = []
    for line in text.split("\n"):
        if line.lstrip().startswith("```"):
            in_fence = not in_fence
            prose.append("")
            continue
        if in_fence or line.startswith("    "):
            words += [(w, True) for w in line.split()]
            prose.append("")
        else:
            prose.append(line)
    body = "\n".join(prose)
    body = re.sub(r"(?<!\!)\[([^\]]*)\]\(([^)\s]+)\)", take_link, body)
    for i, part in enumerate(re.split(r"`+", body)):
        words += [(w, i % 2 == 1) for w in part.split()]
    return words, links


def clean(word):
    word = word.lstrip(LEAD).rstrip(TRAIL)
    if "=" in word:
        word = word.rsplit("=", 1)[1]
    return word.lstrip(LEAD).rstrip(TRAIL)


def check_file(root, doc, tops, names):
    faults = []
    rel_doc = os.path.relpath(doc, root)
    with open(doc, encoding="utf-8") as f:
        text = f.read()
    words, links = split_text(text)
    for raw, in_code in words:
        word = clean(raw)
        if not word or "://" in word or word.startswith(("/", "~", "-", "$")):
            continue
        first = word.split("/", 1)[0]
        if "/" in word:
            if first in SKIP or first not in tops:
                continue
            if not pattern_exists(root, word):
                faults.append("%s: %s does not exist" % (rel_doc, word))
        elif in_code and word.endswith(SOURCE_ENDINGS) and re.fullmatch(r"\w[\w.\-]*", word):
            if word not in names:
                faults.append("%s: no file of the tree is named %s" % (rel_doc, word))
    for target in links:
        if re.match(r"[a-z]+:", target):
            continue  # https:, mailto:
        path, _, anchor = target.partition("#")
        dest = os.path.normpath(os.path.join(os.path.dirname(doc), path)) if path else doc
        if not os.path.exists(dest):
            faults.append("%s: the link to %s leads nowhere" % (rel_doc, target))
        elif anchor and dest.endswith(".md") and anchor not in anchors(dest):
            faults.append("%s: the link to %s names no heading of %s"
                          % (rel_doc, target, os.path.relpath(dest, root)))
    return faults


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else
                           os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    tops = top_folders(root)
    names = tree_names(root)
    faults = []
    for doc in doc_files(root):
        faults += check_file(root, doc, tops, names)
    for fault in faults:
        print(fault)
    if faults:
        print("check_doc_paths: %d path(s) named in the documentation do not exist" % len(faults))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
