#!/usr/bin/env python3
"""The test of scripts/check_release_hooks.py.

    python3 scripts/check_release_hooks_test.py CXX_COMPILER

1. The hooks read from this tree hold the names of several kinds of
   declaration inside a ZOLMA_TEST_HOOKS block (functions of every layer,
   a namespace's function, a variable, a type), among them the 50 km
   list's two, which a hand list once missed.
2. In a scratch copy of the tree, engine/ebfuenfzig.cpp compiled as the
   release build compiles it (without ZOLMA_TEST_HOOKS) holds no hook: the
   check passes on it. With a hook planted outside the switch (declared
   in the header's hooks block, defined in the source outside it) the
   same compile holds the hook, and the check fails naming it.
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TREE = os.path.dirname(HERE)
CHECK = os.path.join(HERE, "check_release_hooks.py")
PLANTED = "EbGepflanzterTestHaken"

failures = []


def expect(ok, what):
    print(("ok    " if ok else "FAIL  ") + what)
    if not ok:
        failures.append(what)


def check(*args):
    run = subprocess.run([sys.executable, CHECK, *args], capture_output=True, text=True)
    return run.returncode, run.stdout + run.stderr


def main(argv):
    if len(argv) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    cxx = argv[0]

    rc, out = check("--list")
    names = set(out.split())
    expect(rc == 0, "--list reads the tree")
    for name in ("EbFuenfzigKmWegTest", "EbFuenfzigKmBeobachterTest", "UtFaultFailAllocAfter",
                 "MonoTestSetClock", "ZolmaTestSetEngine", "prstate::logCall",
                 "zolmanet::g_failWriteOf", "PrCall", "EbListenWeg"):
        expect(name in names, f"the hooks read from the tree hold {name}")
    expect("EbFuenfzigKmListe" not in names and "MonoNowMs" not in names,
           "functions declared outside a hooks block are no hooks")

    with tempfile.TemporaryDirectory(prefix="zolma-hooks-test-") as scratch:
        copy = os.path.join(scratch, "tree")
        shutil.copytree(TREE, copy, symlinks=True,
                        ignore=shutil.ignore_patterns(".git", "build", "build-*"))
        obj = os.path.join(scratch, "ebfuenfzig.o")

        def compile_release():
            run = subprocess.run([cxx, "-std=c++20", "-O0", "-I", copy, "-c", "-o", obj,
                                  os.path.join(copy, "engine", "ebfuenfzig.cpp")],
                                 capture_output=True, text=True)
            if run.returncode != 0:
                print(run.stderr)
            return run.returncode == 0

        expect(compile_release(), "the copy's ebfuenfzig.cpp compiles without the hooks")
        rc, out = check("--source", copy, scratch, obj)
        expect(rc == 0, "the check passes on it: " + out.strip().splitlines()[-1])

        header = os.path.join(copy, "engine", "ebfuenfzig.h")
        with open(header) as f:
            text = f.read()
        hook_if = "#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS\n"
        expect(hook_if in text, "ebfuenfzig.h has a hooks block to plant into")
        with open(header, "w") as f:
            f.write(text.replace(hook_if, hook_if + f"void {PLANTED}();\n", 1))
        with open(os.path.join(copy, "engine", "ebfuenfzig.cpp"), "a") as f:
            f.write(f"\nvoid {PLANTED}() {{}}\n")
        rc, out = check("--source", copy, "--list")
        expect(PLANTED in out.split(), "the planted hook is read from the copy")
        expect(compile_release(), "the planted copy compiles without the hooks")
        rc, out = check("--source", copy, scratch, obj)
        expect(rc == 1 and f"holds the test hook {PLANTED}" in out,
               "the check fails on the planted hook, naming it")

        rc, out = check("--source", copy, os.path.join(scratch, "none"))
        expect(rc == 77, "no release build: the skip code 77")

    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
