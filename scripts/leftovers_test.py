#!/usr/bin/env python3
"""The test of scripts/leftovers.py: what it passes, what it fails.

    python3 scripts/leftovers_test.py

Each case runs a small shell command under leftovers.py and looks at its
exit status and what it says: a command that leaves nothing gives its own
status; a process left running or a file left in the command's temporary
folder gives 3, named, and is ended or removed; an orphan that ends while
the command still runs is collected at once, so that a command waiting
for it to be gone goes on (an uncollected zombie would keep it waiting
until the case's limit).
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
LEFTOVERS = os.path.join(HERE, "leftovers.py")
LIMIT = 60  # seconds a case may take; only a broken leftovers.py reaches it

CASES = [
    # (what, shell command, exit status, text in the output or None)
    ("a clean command gives its status", "exit 7", 7, None),
    ("a command ended by a signal gives 128 + N", "kill -TERM $$", 143, None),
    ("a temporary folder of its own, removed when empty",
     'case "$TMPDIR" in */zolma-leftovers-*) d=$(mktemp -d); rmdir "$d";; *) exit 9;; esac; '
     '[ "$TMUX_TMPDIR" = "$TMPDIR" ]', 0, None),
    ("a file left in the temporary folder fails and is named",
     'mktemp "$TMPDIR/vergessen-XXXX" >/dev/null', 3, "vergessen-"),
    ("a process left running fails and is named",
     "setsid sleep 300 </dev/null >/dev/null 2>&1 &", 3, "sleep 300"),
    ("an orphan that ends is collected while the command waits for it",
     "( sleep 0.2 & echo $! >\"$TMPDIR/pid\" ) ; pid=$(cat \"$TMPDIR/pid\"); rm \"$TMPDIR/pid\"; "
     "while kill -0 \"$pid\" 2>/dev/null; do sleep 0.05; done", 0, None),
]


def main():
    failures = 0
    for what, command, want_rc, want_text in CASES:
        with tempfile.TemporaryDirectory(prefix="zolma-leftovers-test-") as outer:
            env = dict(os.environ, TMPDIR=outer)
            try:
                run = subprocess.run([sys.executable, LEFTOVERS, "--", "bash", "-c", command],
                                     capture_output=True, text=True, env=env, timeout=LIMIT)
                rc, out = run.returncode, run.stdout + run.stderr
            except subprocess.TimeoutExpired:
                rc, out = None, f"still running after {LIMIT} s"
            left = os.listdir(outer)
        ok = rc == want_rc and (want_text is None or want_text in out) and not left
        print(("ok    " if ok else "FAIL  ") + what)
        if not ok:
            failures += 1
            print(f"      exit {rc} (wanted {want_rc}), left in TMPDIR: {left}\n      {out.strip()}")
    if failures:
        print(f"{failures} case(s) failed")
        return 1
    print("all cases passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
