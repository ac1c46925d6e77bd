# Shared by the tests that run a program in a real terminal (sourced, not
# run): tests/app/terminal_test.sh, terminal_signals_test.sh and
# tests/install/install_test.sh. It owns the tmux servers of a test, the
# screen and key helpers, the waits, and the run of the cases.
#
#   session=NAME; source tests/app/tmux_case.sh
#   tmux_launch WIDTH HEIGHT <<RUN    # a fresh server (the old one ended), its
#   ...the pane's script...           # one pane running this script
#   RUN
#   screen / keys ... / flag NAME     # the pane's text, keys into it, a tmux flag
#   wait_for PATTERN / wait_gone PATTERN / wait_true COMMAND...
#   tmux_run_cases "$0"               # the script's case_* functions (ONLY=...)
#
# Every server of the test lives in a folder of its own (TMUX_TMPDIR, made
# here): nothing but this test's servers is ever touched, and the folder,
# with any socket a server left, is removed when the sourcing script ends
# (tmux_cleanup, which its EXIT trap must call).
#
# A case runs in a subshell (so that `set -e` ends the case, not the
# script), which is why the server a case starts cannot be left for the
# script to clean up: the subshell's own EXIT trap ends it. Ending a server
# hangs up its panes; whatever still runs in a pane's process group after
# that (the program, a shell waiting after it) is killed. Every pane starts
# with a guard that also ends it when the test script is killed before it
# could clean up.
#
# Nothing waits for a time and then asserts: every wait looks for what it
# wants, with a limit ($limit seconds) that only a broken program reaches.
#
# ZOLMA_TEST_TIME fixes the clock of the program (a build with the test
# hooks reads it; a release build does not): 10.12.2026 12:00 UTC, a day
# after every date of the sample data set, so that the kilometres, stations
# and texts shown do not depend on the day the test runs. A pane gets it
# from the environment of the tmux server, which is this script's.
export ZOLMA_TEST_TIME=1796904000

tmux_dir=$(mktemp -d "${TMPDIR:-/tmp}/zolma-tmux-XXXXXX")
export TMUX_TMPDIR=$tmux_dir
sock=""
limit=${limit:-30}  # seconds any wait may take

# Ends the server on $sock and every process of its panes; waits until
# they are gone (killing what a hang-up did not end within ten seconds).
tmux_stop() {
  [ -n "$sock" ] || return 0
  local groups g i
  groups=$(tmux -L "$sock" list-panes -a -F '#{pane_pid}' 2>/dev/null || true)
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -f "$tmux_dir/tmux-$(id -u)/$sock"
  sock=""
  # Each pane's first process leads its own session and process group.
  for g in $groups; do
    for ((i = 0; i < 100; i++)); do
      kill -0 -- "-$g" 2>/dev/null || break
      [ "$i" -ne 0 ] || kill -HUP -- "-$g" 2>/dev/null || true
      sleep 0.1
    done
    kill -KILL -- "-$g" 2>/dev/null || true
  done
  return 0
}

# The end of the sourcing script: its server ended, the servers' folder gone.
tmux_cleanup() {
  tmux_stop
  rm -rf "$tmux_dir"
}

# Starts a fresh server (ending the one before) with the session $session
# of WIDTH x HEIGHT, whose one pane runs the script read from standard
# input, behind a guard: should the test script end without its clean-up
# (killed by a test timeout), the guard kills everything in the pane's
# process group, so that the pane and then its server end too.
tmux_launch() {  # width height < pane script
  tmux_stop
  sock="zolma-test-${BASHPID}-$RANDOM"
  local pane="$tmux_dir/$sock.sh"
  {
    echo "( while kill -0 $$ 2>/dev/null; do sleep 1; done; kill -KILL 0 ) </dev/null >/dev/null 2>&1 &"
    cat
  } >"$pane"
  LANG=C.UTF-8 tmux -L "$sock" new-session -d -s "$session" -x "$1" -y "$2" "bash '$pane'"
}

screen() { tmux -L "$sock" capture-pane -t "$session" -p; }
keys() { tmux -L "$sock" send-keys -t "$session" "$@"; }
flag() { tmux -L "$sock" display -p -t "$session" "#{$1}"; }
on_screen() { grep -q -- "$1" <<<"$(screen)"; }
off_screen() { ! on_screen "$1"; }

wait_true() {  # command: succeeds within the limit
  local end=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -le "$end" ] || { echo "never true: $*"; screen 2>/dev/null || true; return 1; }
    sleep 0.1
  done
}
wait_for() { wait_true on_screen "$1"; }   # pattern: on the screen within the limit
wait_gone() { wait_true off_screen "$1"; }  # pattern: off the screen within the limit

# The command that ends what a case started; a test with more to end than
# its server (a stub service, the program itself) names its own.
tmux_case_end=tmux_stop

# Runs a command (a case function) in a subshell with `set -e` whose exit,
# passed or failed, runs $tmux_case_end; its exit status goes into
# $tmux_rc. Call it as a plain command, not in a condition (`if`, `||`):
# there bash would ignore the subshell's `set -e`.
tmux_in_own_shell() {
  set +e
  (
    trap '$tmux_case_end' EXIT
    set -e
    "$@"
  )
  tmux_rc=$?
  set -e
}

# The cases of a test script: its functions case_NAME, in the order the
# file defines them (CMake makes one CTest test of each, by the same rule).
tmux_cases() {  # script
  sed -n 's/^case_\([a-z0-9_]*\)().*/\1/p' "$1"
}

# Runs the cases of the script, or those that ONLY names ("name ..."), each
# in its own shell and with its own server; names the failed ones. Its
# status is 0 when every case passed.
tmux_run_cases() {  # script
  local all c failed=() cases=()
  all=$(tmux_cases "$1")
  if [ -n "${ONLY:-}" ]; then
    for c in $ONLY; do
      grep -qx -- "$c" <<<"$all" || { echo "no case $c in $1"; return 2; }
      cases+=("$c")
    done
  else
    read -r -d '' -a cases <<<"$all" || true
  fi
  for c in "${cases[@]}"; do
    echo "== $c"
    tmux_in_own_shell "case_$c"
    [ "$tmux_rc" -eq 0 ] || failed+=("$c")
  done
  tmux_stop
  if [ ${#failed[@]} -gt 0 ]; then
    echo "failed: ${failed[*]}"
    return 1
  fi
  echo "all ${#cases[@]} cases passed"
}
