#!/usr/bin/env python3
"""Checks that the release build's programs hold no test hook.

    python3 scripts/check_release_hooks.py [--source DIR] [--list] RELEASE_DIR [FILE...]

The test hooks are read from the sources, not kept by hand: every name
declared at namespace scope inside a block `#if defined(ZOLMA_TEST_HOOKS)
&& ZOLMA_TEST_HOOKS` (its #if branch; a name that its #else branch declares
too is the release build's stand-in, no hook) of the program's
sources (DIR, by default this tree, without tests/, fuzz/ and build
folders): functions, variables and constants, each with the namespaces
around it. The programs zolma, zolmanet and netgen of RELEASE_DIR (or the
files given, relative to it or absolute) are listed with `nm -C`; a hook's
name in that list as a whole word is a leak.

Exit status 0 when no hook is found, 1 when one is (each named with the
symbols that hold it), 77 (CTest's skip code) when RELEASE_DIR holds no
release build. --list prints the names found in the sources and ends.
"""
import os
import re
import subprocess
import sys

PROGRAMS = ["app/zolma", "tools/zolmanet/zolmanet", "tools/netgen/netgen"]
SKIP_DIRS = {"tests", "fuzz", ".git"}
SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp")
HOOKS_IF = re.compile(r"^\s*#\s*if\s+defined\(ZOLMA_TEST_HOOKS\)\s*&&\s*ZOLMA_TEST_HOOKS\s*$")
DIRECTIVE = re.compile(r"^\s*#\s*(\w+)")
# A name, qualified or not (std::string, prstate::fmt, ~Name).
QUALIFIED = re.compile(r"(?:[A-Za-z_]\w*::)*~?[A-Za-z_]\w*")
# A type of its own: its name shows in the symbols that use it.
TYPE = re.compile(r"^\s*(?:enum\s+class|enum|struct|class|union)\s+([A-Za-z_]\w*)\s*(?::[^:]|$)")
# A pointer to a function: void (*name)(...).
FN_POINTER = re.compile(r"\(\s*\*\s*([A-Za-z_]\w*)\s*\)")
# Statements that declare no symbol of their own.
NO_SYMBOL = re.compile(r"^\s*(using|typedef|template|friend|static_assert|extern\s+template)\b")


def source_files(root):
    for top, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs
                         if d not in SKIP_DIRS and not d.startswith("build")
                         and not os.path.exists(os.path.join(top, d, "CMakeCache.txt")))
        for name in sorted(files):
            if name.endswith(SUFFIXES):
                yield os.path.join(top, name)


def strip_comments_and_strings(text):
    """The text with comments and the insides of literals blanked, lines kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def hook_lines(lines):
    """For each line: "hook" in the #if branch of a hooks block, "twin" in
    its #else branch (what a build without the hooks has instead), else
    None."""
    kinds = []
    stack = []  # per open #if: "hook", "twin" or None
    for line in lines:
        m = DIRECTIVE.match(line)
        word = m.group(1) if m else ""
        if word in ("if", "ifdef", "ifndef"):
            stack.append("hook" if HOOKS_IF.match(line) else None)
        elif word in ("else", "elif") and stack:
            stack[-1] = "twin" if stack[-1] == "hook" else None
        elif word == "endif" and stack:
            stack.pop()
        if m:
            kinds.append(None)
        elif "hook" in stack:
            kinds.append("hook")
        elif "twin" in stack:
            kinds.append("twin")
        else:
            kinds.append(None)
    return kinds


def declared_name(statement):
    """The name a namespace-scope declaration declares, or None."""
    s = " ".join(statement.split())
    if not s or NO_SYMBOL.match(s) or "operator" in s:
        return None
    m = TYPE.match(s)
    if m:
        return m.group(1)
    m = FN_POINTER.search(s)
    if m:
        return m.group(1)
    paren = s.find("(")
    head = s[:paren] if paren >= 0 else re.split(r"[=\[{;]", s, 1)[0]
    while True:  # template arguments away, innermost first
        bare = re.sub(r"<[^<>]*>", " ", head)
        if bare == head:
            break
        head = bare
    names = QUALIFIED.findall(head)
    if len(names) < 2:  # a type and a name at least
        return None
    return names[-1]


def hooks_of_file(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = strip_comments_and_strings(f.read())
    lines = text.split("\n")
    kinds = hook_lines(lines)
    names = {"hook": [], "twin": []}
    scopes = []  # per open brace: a namespace's name, "(anonymous namespace)", or None
    statement = ""
    for line, kind in zip(lines, kinds):
        if DIRECTIVE.match(line):
            continue
        for c in line + "\n":
            at_namespace = all(s is not None for s in scopes)
            if c == "{":
                m = re.search(r"\bnamespace\s*([\w:]*)\s*$", statement)
                if m:
                    scopes.append(m.group(1) or "(anonymous namespace)")
                elif re.search(r'\bextern\s*"*\s*$', statement):
                    scopes.append("")
                else:
                    if at_namespace and kind:
                        name = declared_name(statement)
                        if name:
                            names[kind].append("::".join([s for s in scopes if s] + [name]))
                    scopes.append(None)
                statement = ""
            elif c == "}":
                if scopes:
                    scopes.pop()
                statement = ""
            elif c == ";":
                if at_namespace and kind:
                    name = declared_name(statement)
                    if name:
                        names[kind].append("::".join([s for s in scopes if s] + [name]))
                statement = ""
            elif at_namespace:
                statement += c
    return names


def hook_names(root):
    """The hooks of the tree: declared in a hooks block and not also in the
    #else branch of one (a stand-in that the release build keeps)."""
    hooks, twins = set(), set()
    for path in source_files(root):
        found = hooks_of_file(path)
        hooks.update(found["hook"])
        twins.update(found["twin"])
    return sorted(hooks - twins)


def main(argv):
    src = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    list_only = False
    args = []
    i = 0
    while i < len(argv):
        if argv[i] == "--source" and i + 1 < len(argv):
            src = argv[i + 1]
            i += 2
        elif argv[i] == "--list":
            list_only = True
            i += 1
        else:
            args.append(argv[i])
            i += 1
    names = hook_names(src)
    if list_only:
        print("\n".join(names))
        return 0
    if not args:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    if not names:
        print(f"no test hook declared in {src}: the sources cannot be read as expected")
        return 1
    folder = args[0]
    files = [os.path.join(folder, p) for p in (args[1:] or PROGRAMS)]
    for p in files:
        if not os.path.isfile(p):
            print(f"no release build in {folder} ({p} missing): build the preset \"release\" first")
            return 77
    # One pattern for every name, longest first, so that a qualified name
    # is found as itself.
    names_first = sorted(names, key=len, reverse=True)
    pattern = re.compile(r"(?<!\w)(" + "|".join(re.escape(n) for n in names_first) + r")(?!\w)")
    found = False
    for p in files:
        run = subprocess.run(["nm", "-C", p], capture_output=True, text=True)
        symbols = run.stdout.splitlines()
        if run.returncode != 0 or not symbols:
            print(f"{p}: nm lists no symbols ({run.stderr.strip() or 'exit ' + str(run.returncode)})")
            found = True
            continue
        hits = {}
        for symbol in symbols:
            for name in set(pattern.findall(symbol)):
                hits.setdefault(name, []).append(symbol)
        for name in sorted(hits):
            print(f"{p} holds the test hook {name}:")
            for h in hits[name][:10]:
                print(f"    {h}")
            found = True
    if found:
        print(f"test hooks found in {folder} (the {len(names)} hooks declared in {src})")
        return 1
    print(f"none of the {len(names)} test hooks in {' '.join(files)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
