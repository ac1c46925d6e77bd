# Shared by the terminal tests (sourced, not run): one tmux server per
# case, on a socket of its own, ended together with every process in its
# panes when the case ends, whether it passed or failed; and the fixed day
# the program runs on.
#
#   source tests/app/tmux_case.sh
#   tmux_new_socket             # a fresh socket name in $sock (the old server ended)
#   tmux -L "$sock" new-session -d -s NAME "..."   # the pane's script begins
#                                                 # with the line of tmux_pane_guard
#   tmux_in_own_shell case_fn   # runs case_fn in a subshell that ends its server;
#                               # its status in $tmux_rc
#
# A case runs in a subshell (so that `set -e` ends the case, not the
# script), which is why the socket a case starts cannot be left for the
# script to clean up: the subshell's own EXIT trap ends it. Ending a server
# hangs up its panes; whatever still runs in a pane's process group after
# that (the program, a shell waiting after it) is killed. A pane that
# starts with tmux_pane_guard also ends itself when the test script is
# killed before it could clean up.
#
# ZOLMA_TEST_TIME fixes the clock of the program (a build with the test
# hooks reads it; a release build does not): 10.12.2026 12:00 UTC, a day
# after every date of the sample data set, so that the kilometres, stations
# and texts shown do not depend on the day the test runs. A pane gets it
# from the environment of the tmux server, which is this script's.
export ZOLMA_TEST_TIME=1796904000

sock=""

# Ends the server on $sock and every process of its panes; waits until
# they are gone (killing what a hang-up did not end within ten seconds).
tmux_stop() {
  [ -n "$sock" ] || return 0
  local groups g i
  groups=$(tmux -L "$sock" list-panes -a -F '#{pane_pid}' 2>/dev/null || true)
  tmux -L "$sock" kill-server 2>/dev/null || true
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

# A line for the top of a pane's script: should the test script itself end
# without its clean-up (killed by a test timeout), it kills everything in
# the pane's process group, so that the pane and then its server end too.
tmux_pane_guard() {
  echo "( while kill -0 $$ 2>/dev/null; do sleep 1; done; kill -KILL 0 ) </dev/null >/dev/null 2>&1 &"
}

# Ends the server of the case before and names a fresh socket in $sock.
tmux_new_socket() {
  tmux_stop
  sock="zolma-test-$$-${BASHPID}-$RANDOM"
}

# Runs a command (a case function) in a subshell with `set -e` whose exit,
# passed or failed, ends the tmux server it started; its exit status goes
# into $tmux_rc. Call it as a plain command, not in a condition (`if`,
# `||`): there bash would ignore the subshell's `set -e`.
tmux_in_own_shell() {
  set +e
  (
    trap tmux_stop EXIT
    set -e
    "$@"
  )
  tmux_rc=$?
  set -e
}
