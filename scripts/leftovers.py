#!/usr/bin/env python3
"""Runs a command and fails when it leaves a process or a file behind.

    python3 scripts/leftovers.py [--list] -- COMMAND [ARG...]

The script makes itself a child subreaper (prctl PR_SET_CHILD_SUBREAPER):
every process that COMMAND starts and that outlives its parent, a daemon
that detached itself included (a tmux server, a cupsd started in the
background), becomes the script's child instead of init's. When COMMAND
has ended, every process still below the script is a leftover: the script
names each (process id and command line), ends them (SIGTERM, then SIGKILL
after five seconds) and exits with 3.

COMMAND also gets a temporary folder of its own (TMPDIR, and TMUX_TMPDIR
for tmux's sockets), made here: whatever is still in it when COMMAND has
ended (a socket of a tmux server, a test's folder) is a leftover as well,
named and removed, and the exit status is 3. Otherwise the script exits
with COMMAND's exit status. Only processes that COMMAND started and files
in its own folder are looked at, so other work on the machine does not
count.

--list only names the leftovers and leaves them running (and the folder
in place).
"""
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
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


def run_reaping(argv):
    """Runs argv to its end and returns its exit status (as subprocess
    gives it), reaping on the way every orphan handed to this process: a
    zombie that nobody collects would stay in its process group, and a test
    that waits until a group is empty would wait in vain."""
    proc = subprocess.Popen(argv)
    while True:
        try:
            pid, status = os.waitpid(-1, 0)
        except InterruptedError:
            continue
        if pid == proc.pid:
            proc.returncode = os.waitstatus_to_exitcode(status)
            return proc.returncode


def files_left(folder):
    """Every file and folder left below folder, relative to it."""
    out = []
    for top, dirs, files in os.walk(folder):
        for name in sorted(dirs + files):
            out.append(os.path.relpath(os.path.join(top, name), folder))
    return sorted(out)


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
    tmp = tempfile.mkdtemp(prefix="zolma-leftovers-")
    os.environ["TMPDIR"] = tmp
    os.environ["TMUX_TMPDIR"] = tmp
    rc = run_reaping(argv)
    me = os.getpid()
    # A server told to end by COMMAND's last step may still be on its way
    # out: what ends within two seconds is no leftover.
    end = time.monotonic() + 2
    while True:
        reap()
        left = below(me)
        if not left or time.monotonic() >= end:
            break
        time.sleep(0.05)
    if not left:
        files = files_left(tmp)
        if files:
            print(f"leftovers: {len(files)} file(s) left in the temporary folder ({tmp}) "
                  f"after: {' '.join(argv)}", file=sys.stderr)
            for f in files[:50]:
                print(f"leftovers:   {f}", file=sys.stderr)
            if not list_only:
                shutil.rmtree(tmp, ignore_errors=True)
            return 3
        os.rmdir(tmp)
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
    shutil.rmtree(tmp, ignore_errors=True)
    return 3


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
