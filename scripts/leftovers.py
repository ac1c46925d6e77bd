#!/usr/bin/env python3
"""Runs a command and fails when it leaves a process behind.

    python3 scripts/leftovers.py [--list] -- COMMAND [ARG...]

The script makes itself a child subreaper (prctl PR_SET_CHILD_SUBREAPER):
every process that COMMAND starts and that outlives its parent, a daemon
that detached itself included (a tmux server, a cupsd started in the
background), becomes the script's child instead of init's. When COMMAND
has ended, every process still below the script is a leftover: the script
names each (process id and command line), ends them (SIGTERM, then SIGKILL
after five seconds) and exits with 3. Otherwise it exits with COMMAND's
exit status. Only processes that COMMAND started are looked at, so other
work on the machine does not count.

--list only names the leftovers and leaves them running.
"""
import ctypes
import os
import signal
import subprocess
import sys
import time

PR_SET_CHILD_SUBREAPER = 36


def children_of(pid):
    """The process ids whose parent is pid."""
    out = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat", "rb") as f:
                stat = f.read()
        except OSError:
            continue
        # The command name in parentheses may hold blanks: the fields after
        # its closing parenthesis are the state, then the parent's id.
        fields = stat[stat.rfind(b")") + 2 :].split()
        if len(fields) > 1 and int(fields[1]) == pid:
            out.append(int(name))
    return out


def below(pid):
    """Every process below pid, depth first."""
    out = []
    for c in children_of(pid):
        out.append(c)
        out.extend(below(c))
    return out


def command_line(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            text = f.read().replace(b"\0", b" ").strip()
        return text.decode("utf-8", "replace") or "?"
    except OSError:
        return "?"


def reap():
    """Collects the ended children that were handed to this process."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def main(argv):
    list_only = False
    if argv and argv[0] == "--list":
        list_only = True
        argv = argv[1:]
    if argv and argv[0] == "--":
        argv = argv[1:]
    if not argv:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        print("leftovers: cannot become a child subreaper: "
              + os.strerror(ctypes.get_errno()), file=sys.stderr)
        return 2
    rc = subprocess.call(argv)
    reap()
    me = os.getpid()
    left = [p for p in below(me) if os.path.exists(f"/proc/{p}")]
    # Zombies already reaped above; what remains runs.
    if not left:
        return rc if rc >= 0 else 128 - rc
    print(f"leftovers: {len(left)} process(es) still running after: {' '.join(argv)}",
          file=sys.stderr)
    for p in left:
        print(f"leftovers:   {p} {command_line(p)}", file=sys.stderr)
    if list_only:
        return 3
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for p in below(me):
            try:
                os.kill(p, sig)
            except ProcessLookupError:
                pass
        end = time.monotonic() + 5
        while time.monotonic() < end:
            reap()
            if not below(me):
                break
            time.sleep(0.1)
        if not below(me):
            break
    reap()
    return 3


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
