#!/usr/bin/env bash
# Runs the program in a real terminal (tmux), one tmux server a case, and
# ends it from outside or starts it where it cannot run: the signals that
# end a program (SIGINT, SIGTERM, SIGHUP, SIGQUIT), also while a printout
# waits for a print service that does not answer and with the terminal
# closed; the fatal signals (SIGSEGV, SIGABRT); a terminal type without
# cursor addressing; no terminal at standard input or output. It also
# stops the program (Ctrl+Z, SIGTSTP) from a shell with job control and
# brings it back with fg, and makes one allocation fail after the main
# dialog is shown (the test hook ZOLMA_TEST_ALLOC_FAIL of the program). The shell in the terminal writes the exit
# status and the terminal's modes afterwards onto the screen as
# "ENDE=N STTY=..." (and into a file, for the case whose terminal is
# gone).
#
# Every check waits for what it looks for, with a limit of half a minute;
# nothing depends on how fast the machine is. Each case ends what it
# started (its tmux server, the program, the stub print server) on its
# way out, also when it fails.
# Usage: terminal_signals_test.sh ZOLMA_BINARY DATA_DIR
set -euo pipefail
export LC_ALL=C.UTF-8
zolma=$(realpath "$1")
data=$(realpath "$2")
session=zs
# The tmux servers, the screen and key helpers and the waits (one server a
# case, ended with every process of its panes), and the program's fixed day.
source "$(dirname "${BASH_SOURCE[0]}")/tmux_case.sh"
work=$(mktemp -d)
trap 'tmux_cleanup; rm -rf "$work"' EXIT

# ---- the helpers of one case (each case runs in a subshell of its own) ----
stub_pid=""
# Ends what the case started: the program (by the id it wrote), the tmux
# server and the stub print server.
end_case() {
  local pid
  if [ -s "$work/pid" ]; then
    pid=$(cat "$work/pid")
    kill -KILL "$pid" 2>/dev/null || true
  fi
  tmux_stop
  [ -z "$stub_pid" ] || { kill "$stub_pid" 2>/dev/null || true; wait "$stub_pid" 2>/dev/null || true; }
}
tmux_case_end=end_case

# Starts the program in a terminal of 80 x 24, in the folder given, with
# the terminal type given (xterm-256color) and the redirections given;
# CUPS_SERVER names the socket given (one that does not exist unless a
# case starts its stub there). The program's id goes to $work/pid; the
# shell then writes "ENDE=status STTY=modes" onto the screen and the
# status into $work/ende. The shell outlives a hang-up of its terminal (a
# trap with a command, which the program does not inherit) and then ends;
# otherwise it stays, as a sleep, until the case's tmux server goes. With
# "weiter" as the last argument the shell hands a hang-up on to the
# program, as an interactive shell does to its jobs.
# launch_env: further VAR=value words for the program's environment.
launch() {  # folder, terminal type, redirections, cups socket, [weiter]
  : >"$work/stderr"
  rm -f "$work/pid" "$work/ende"
  local run="env -u LC_ALL -u LC_CTYPE -u LC_MESSAGES LANG=C.UTF-8 TERM=$2 CUPS_SERVER='$4' ${launch_env:-} \
  sh -c 'echo \$\$ >\"$work/pid\"; exec \"\$0\"' '$zolma' $3 2>'$work/stderr'"
  if [ "${5:-}" = weiter ]; then
    cat >"$work/run.sh" <<RUN
trap 'kill -HUP \$kind 2>/dev/null' HUP
ulimit -c 0
cd '$1' || exit 1
$run </dev/tty &
kind=\$!
wait \$kind
ende=\$?
while kill -0 \$kind 2>/dev/null; do wait \$kind; ende=\$?; done
RUN
  else
    cat >"$work/run.sh" <<RUN
trap ':' HUP
ulimit -c 0
cd '$1' || exit 1
$run
ende=\$?
RUN
  fi
  cat >>"$work/run.sh" <<RUN
read -r stamp _ </proc/uptime
echo "\$stamp" >'$work/endstamp'
echo "\$ende" >'$work/ende'
echo "ENDE=\$ende STTY=\$(stty -a | tr ' ;' '\n\n' | grep -x -e -icanon -e icanon -e -echo -e echo -e -isig -e isig -e -icrnl -e icrnl | tr '\n' ' ')" || exit 0
exec sleep 600
RUN
  tmux_launch 80 24 <"$work/run.sh"
}
# The program has ended with the status given and left the terminal as it
# found it: its modes, the normal screen, the cursor shown, no mouse
# reporting.
ended_restored() {  # status
  wait_for "ENDE=$1 STTY=icrnl isig icanon echo$"
  [ "$(flag alternate_on)" = 0 ] || { echo "still on the alternate screen"; return 1; }
  [ "$(flag cursor_flag)" = 1 ] || { echo "the cursor stays hidden"; return 1; }
  [ "$(flag mouse_any_flag)$(flag mouse_button_flag)$(flag mouse_standard_flag)" = 000 ] ||
    { echo "the mouse is still reported"; return 1; }
}
on_stderr() {  # fixed text
  grep -qF -- "$1" "$work/stderr" && return 0
  echo "not on standard error: $1"; cat "$work/stderr"; return 1
}
one_line_on_stderr() {
  [ "$(wc -l <"$work/stderr")" -eq 1 ] || { echo "standard error:"; cat "$work/stderr"; return 1; }
}
# A copy of the data set in a folder of its own.
copy_data() {
  local d
  d=$(mktemp -d "$work/daten-XXXX")
  cp "$data"/DM* "$d"
  echo "$d"
}
# Nothing in druck/ but whole PDFs (no hidden temporary file), and as many
# as given.
whole_pdfs() {  # folder, count
  local f n=0
  for f in "$1"/druck/* "$1"/druck/.[!.]*; do
    [ -e "$f" ] || continue
    case "$f" in
      *.pdf) ;;
      *) echo "not a finished PDF in druck/: $f"; return 1 ;;
    esac
    [ "$(head -c 5 "$f")" = "%PDF-" ] && tail -c 32 "$f" | grep -q '%%EOF' ||
      { echo "not a whole PDF: $f"; return 1; }
    n=$((n + 1))
  done
  [ "$n" -eq "$2" ] || { echo "$n PDFs in druck/, not $2"; ls -la "$1/druck" 2>/dev/null; return 1; }
}
# A print service that takes connections and never answers, on a Unix
# socket.
stub_service() {  # socket
  rm -f "$1"
  python3 -c '
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(sys.argv[1]); s.listen(16)
held = []
while True:
    held.append(s.accept()[0])
' "$1" &
  stub_pid=$!
  wait_true test -S "$1"
}

# Seconds on the monotonic clock (since boot, in hundredths).
uptime() { local t _; read -r t _ </proc/uptime; echo "$t"; }
# The program ended within 0.2 s of the monotonic stamp given (its own
# stamp taken by its shell the moment it ended).
ended_within_a_fifth() {  # stamp
  local took
  wait_true test -s "$work/endstamp"
  took=$(awk -v a="$1" -v b="$(cat "$work/endstamp")" 'BEGIN { print b - a }')
  awk -v t="$took" 'BEGIN { exit !(t <= 0.2) }' || { echo "ended $took s after the signal"; return 1; }
}
# Starts the program over a copy of the data set (its folder in $d) with a
# print service that takes connections and never answers, prints the
# result page and waits until the status line says that it waits.
printing_into_silence() {
  d=$(copy_data)
  stub_service "$work/stumm.sock"
  # The print service's waits (15 s and more) run on a clock four times
  # as fast; the real clock's waits are shown by the print layer's tests.
  launch_env=ZOLMA_TEST_CLOCK_SPEED=4 launch "$d" xterm-256color "" "$work/stumm.sock"
  wait_for "Daten vom"
  keys 'Nürnberg Hbf' Enter 'Bamberg' Enter M-b
  wait_for "Nach: *Bamberg  *[0-9][0-9]* km"  # the distance, whatever the day
  keys M-d
  wait_for "Drucksystem antwortet nicht - noch [0-9]* s, dann Druck in Datei"
  rm -f "$work/endstamp"
}

# An interactive shell with job control (bash or dash) in a terminal of
# 80 x 24, in the data folder, with the program's environment; its prompt
# is "bereit> ", and its function `modes` writes the terminal's modes as
# "MODI=...". bash puts its own modes back after a job that stopped, dash
# does not: there the modes show what the program left.
job_shell() {  # shell
  cat >"$work/rc" <<RC
PS1='bereit> '
cd '$data' || exit 1
ulimit -c 0
unset LC_ALL LC_CTYPE LC_MESSAGES
export LANG=C.UTF-8 TERM=xterm-256color CUPS_SERVER='$work/kein-cups.sock'
modes() { echo "MODI=\$(stty -a | tr ' ;' '\n\n' | grep -x -e -icanon -e icanon -e -echo -e echo -e -isig -e isig -e -icrnl -e icrnl | tr '\n' ' ')"; }
RC
  tmux_launch 80 24 <<RUN
case '$1' in
  bash) exec bash --noprofile --rcfile '$work/rc' -i ;;
  *) ENV='$work/rc' exec '$1' -i ;;
esac
RUN
  wait_for '^bereit>$'
}
# The shell has the terminal as the program found it: the modes (as
# `modes` writes them), the normal screen, the cursor shown, no mouse
# reporting.
shell_has_the_terminal() {
  keys 'clear; modes' Enter
  wait_for "^MODI=icrnl isig icanon echo$"
  [ "$(flag alternate_on)" = 0 ] || { echo "still on the alternate screen"; return 1; }
  [ "$(flag cursor_flag)" = 1 ] || { echo "the cursor stays hidden"; return 1; }
  [ "$(flag mouse_any_flag)$(flag mouse_button_flag)$(flag mouse_standard_flag)" = 000 ] ||
    { echo "the mouse is still reported"; return 1; }
}

# ---- the cases ----------------------------------------------------------

# Each signal that ends a program ends it as Ctrl+C does: the terminal
# given back, then the program ended by that signal (the shell's 128 + N),
# with nothing on standard error; SIGHUP here with the terminal still open.
case_signals_end_it_with_the_terminal_restored() {
  local sig
  for sig in INT TERM HUP QUIT; do
    killed_while_typing "$sig"
    [ ! -s "$work/stderr" ] || { echo "standard error:"; cat "$work/stderr"; return 1; }
    end_case
  done
}
# The program, with a name typed, is sent the signal given: it ends by it
# (the shell's 128 + N) with the terminal restored.
killed_while_typing() {  # signal
  echo "-- SIG$1"
  launch "$data" xterm-256color "" "$work/kein-cups.sock"
  wait_for "Daten vom"
  wait_true test -s "$work/pid"
  keys 'Bamberg'
  wait_for "Bamberg"
  kill -"$1" "$(cat "$work/pid")"
  ended_restored $((128 + $(kill -l "$1")))
}

# A fatal signal, sent from outside as a crash would raise it: the program
# gives the terminal back as it found it and dies by that signal (the
# shell's 128 + N; core files are switched off in the pane).
case_fatal_signals_give_the_terminal_back() {
  local sig
  for sig in SEGV ABRT; do
    killed_while_typing "$sig"
    end_case
  done
}

# Ctrl+Z, and SIGTSTP from outside, stop the program with the terminal
# given back, in a shell with job control; fg brings the whole screen back
# with the dialog and the field as they were, and the program goes on.
# Sent on with bg, it stops again at the terminal (SIGTTOU) until fg.
case_ctrl_z_stops_and_fg_brings_the_screen_back() {
  local sh how
  for sh in bash dash; do
    job_shell "$sh"
    keys "sh -c 'echo \$\$ >$work/pid; exec $zolma' 2>$work/stderr" Enter
    wait_for "Daten vom"
    wait_true test -s "$work/pid"
    keys 'Bamberg'
    wait_for "Bamberg"
    for how in ctrl-z sigtstp bg; do
      echo "-- $sh, $how"
      if [ "$how" = sigtstp ]; then kill -TSTP "$(cat "$work/pid")"; else keys C-z; fi
      wait_for "Stopped"
      shell_has_the_terminal
      if [ "$how" = bg ]; then
        # Continued in the background, it stops again as soon as it
        # touches the terminal (SIGTTOU), and leaves the terminal alone.
        # The shell tells of the new stop at its next prompt.
        keys 'clear; bg' Enter
        wait_true eval 'keys Enter; on_screen "Stopped"'
        shell_has_the_terminal
      fi
      keys 'clear; fg' Enter
      wait_for "Daten vom"
      wait_for "Bamberg"
      [ "$(flag alternate_on)" = 1 ] || { echo "not on the alternate screen"; return 1; }
    done
    # The dialog goes on: the field still takes keys, and Esc Esc ends it.
    keys ' Hbf'
    wait_for "Bamberg Hbf"
    keys Escape Escape
    wait_for '^bereit>$'
    keys 'echo "ENDE=$?"' Enter
    wait_for "^ENDE=0"
    shell_has_the_terminal
    [ ! -s "$work/stderr" ] || { echo "standard error:"; cat "$work/stderr"; return 1; }
    end_case
  done
}

# One step of a session in which an allocation may fail: the keys given,
# then either what they show, or the box "Nicht genug Speicher" (true), or
# the end of the program (true).
mem_step() {  # pattern, keys...
  local want=$1
  shift
  keys "$@"
  wait_true step_done "$want"
  ! on_screen "Nicht genug Speicher" && ! test -s "$work/ende"
}
step_done() { on_screen "$1" || on_screen "Nicht genug Speicher" || test -s "$work/ende"; }

# The session of the memory cases, a step at a time: a station typed and
# taken with Enter, a second one, the distance computed with Alt+B, the
# system menu opened and closed (F10), and Shift held and let go (F3) as
# many times as given; false where a step met the box or the end.
mem_session() {  # times F3 is pressed twice
  local i
  mem_step "Erlangen" 'Erlangen' && mem_step "Abgang: *Erlangen" Enter &&
    mem_step "Bamberg" 'Bamberg' && mem_step "Ziel: *Bamberg" Enter &&
    mem_step "Nach: *Bamberg  *[0-9][0-9]* km" M-b &&
    mem_step "Pfeile=w" F10 && mem_step "Esc Esc=Ende" F10 || return 1
  for ((i = 0; i < $1; i++)); do
    mem_step "Umschalt gehalten" F3 && mem_step "^ Tab=Feld" F3 || return 1
  done
}

# Walks over the allocation that fails: one run of the function given for
# every n up to 40, then in steps growing by a third, with the program's
# test hook (the variable given) set to n, until a run no longer reaches
# n. The function gets n.
mem_walk() {  # hook variable, function for one run
  local n=1
  while :; do
    declare -gx "$1=$n"
    "$2" "$n"
    unset "$1"
    grep -q "Allokation $n nicht erreicht" "$work/stderr" && return 0
    end_case
    if [ "$n" -lt 40 ]; then n=$((n + 1)); else n=$((n * 4 / 3)); fi
  done
}

# One allocation fails after the main dialog is shown: the n-th counted
# from its first frame (ZOLMA_TEST_ALLOC_FAIL). Every run ends one of these
# ways, the terminal restored each time:
#   - the session as without a failure;
#   - the box "Nicht genug Speicher" over the dialog, which goes on after
#     it (Enter closes the box, Esc Esc then ends the program with 0);
#   - the support runtime's own end for a list without memory (exit status
#     153) with "nicht genug Speicher" on standard error.
# Never "Fehler bei der Initialisierung", a signal or a raw terminal.
case_memory_runs_out_after_the_main_dialog_is_shown() {
  runs=0 boxes=0 results=0 ends=0
  mem_walk ZOLMA_TEST_ALLOC_FAIL mem_dialog_run
  echo "$runs runs: $results without the box, $boxes with the box, $ends ended by the runtime"
  [ "$boxes" -gt 0 ] || { echo "no run met the box"; return 1; }
}
mem_dialog_run() {  # n
  launch "$data" xterm-256color "" "$work/kein-cups.sock"
  wait_for "Daten vom"
  if mem_session 1; then
    results=$((results + 1))
  elif on_screen "Nicht genug Speicher"; then
    boxes=$((boxes + 1))
    keys Enter
    wait_true eval '! on_screen "Nicht genug Speicher"'
    wait_for "Daten vom"
  fi
  if [ -s "$work/ende" ]; then
    ended_restored 153
    on_stderr "zolma: nicht genug Speicher"
    ends=$((ends + 1))
  else
    keys Escape Escape
    ended_restored 0
  fi
  runs=$((runs + 1))
  ! grep -q "Fehler bei der Initialisierung" "$work/stderr" ||
    { echo "run $1: a failed start-up"; cat "$work/stderr"; return 1; }
  ! grep -v -e "nicht genug Speicher" -e "nicht erreicht" "$work/stderr" ||
    { echo "run $1: more on standard error"; return 1; }
}

# One allocation fails while the program starts: the n-th counted from
# its start (ZOLMA_TEST_ALLOC_FAIL_START). A start-up that fails ends with
# status 1 (or the runtime's own 153) and names memory, after "Fehler bei
# der Initialisierung"; one that gets through shows the dialog (with the
# box "Nicht genug Speicher" where the failure fell into it), which Esc Esc
# ends. The terminal is restored every time.
case_memory_runs_out_at_start_up() {
  runs=0 failed=0
  mem_walk ZOLMA_TEST_ALLOC_FAIL_START mem_start_run
  echo "$runs runs, $failed failed start-ups"
  [ "$failed" -gt 0 ] || { echo "no start-up failed"; return 1; }
}
mem_start_run() {  # n
  local st
  launch "$data" xterm-256color "" "$work/kein-cups.sock"
  rm -f "$work/lief"
  wait_true mem_start_answered
  st=$(cat "$work/ende")
  case "$st" in
    0) ;;
    1 | 153) on_stderr "zolma: nicht genug Speicher" ;;
    *) echo "run $1 ended with $st"; cat "$work/stderr"; return 1 ;;
  esac
  if [ "$st" != 0 ] && [ ! -e "$work/lief" ]; then
    on_stderr "zolma: Fehler bei der Initialisierung"
    failed=$((failed + 1))
  elif grep -q "Fehler bei der Initialisierung" "$work/stderr"; then
    echo "run $1: the dialog ran, yet a failed start-up"; cat "$work/stderr"; return 1
  fi
  ended_restored "$st"
  runs=$((runs + 1))
}
# The program has ended, or is answered once: a message box (the failed
# start-up's, or "Nicht genug Speicher") with Enter, the main dialog with
# Esc Esc (noted in $work/lief: the start-up got through). True once it
# has ended.
mem_start_answered() {
  test -s "$work/ende" && return 0
  if on_screen "Enter=OK"; then
    keys Enter
    wait_true eval 'test -s "$work/ende" || ! on_screen "Enter=OK"'
  elif on_screen "Esc Esc=Ende"; then
    : >"$work/lief"
    keys Escape Escape
    wait_true eval 'test -s "$work/ende" || ! on_screen "Esc Esc=Ende"'
  fi
  return 1
}

# Drawing allocates nothing that grows with the frames drawn: the session
# with ten times as many frames (Shift held and let go, the terminal
# resized and back) counts as many allocations as with one.
case_frames_allocate_nothing() {
  local frames count=()
  for frames in 1 10; do
    ZOLMA_TEST_ALLOC_FAIL=999999999 launch "$data" xterm-256color "" "$work/kein-cups.sock"
    wait_for "Daten vom"
    mem_session "$frames"
    if [ "$frames" -gt 1 ]; then
      tmux -L "$sock" resize-window -t "$session" -x 100 -y 30
      wait_true eval '[ "$(flag window_width)" = 100 ]'
      mem_step "Umschalt gehalten" F3 && mem_step "^ Tab=Feld" F3
      tmux -L "$sock" resize-window -t "$session" -x 80 -y 24
      wait_true eval '[ "$(flag window_width)" = 80 ]'
      mem_step "Umschalt gehalten" F3 && mem_step "^ Tab=Feld" F3
    fi
    keys Escape Escape
    ended_restored 0
    count+=("$(sed -n 's/.*nicht erreicht (\([0-9]*\) gezaehlt).*/\1/p' "$work/stderr")")
    end_case
  done
  echo "allocations: ${count[0]} with one frame of each kind, ${count[1]} with ten"
  [ -n "${count[0]}" ] && [ "${count[0]}" = "${count[1]}" ] ||
    { echo "drawing more frames allocated more"; return 1; }
}

# A printout waits for a print service that does not answer: the status
# line says so; SIGTERM (and the others), or the terminal closed, then end
# the wait and the program at once: the page is not sent, nothing is left
# in druck/, and the program ends by the signal with the terminal
# restored.
case_signal_while_the_print_service_keeps_it_waiting() {
  local sig n t0
  for sig in TERM INT HUP QUIT; do
    echo "-- SIG$sig"
    printing_into_silence
    t0=$(uptime)
    kill -"$sig" "$(cat "$work/pid")"
    n=$(kill -l "$sig")
    ended_within_a_fifth "$t0"
    ended_restored $((128 + n))
    whole_pdfs "$d" 0
    end_case
  done
  echo "-- the terminal closed"
  printing_into_silence
  t0=$(uptime)
  tmux -L "$sock" kill-server
  ended_within_a_fifth "$t0"
  [ "$(cat "$work/ende")" = 129 ] || { echo "ended with $(cat "$work/ende"), not 129"; return 1; }
  whole_pdfs "$d" 0
}

# Without a signal, the wait runs out by itself: the page goes to the file
# printer and the status line says that the service cannot be reached.
case_print_service_that_never_answers() {
  printing_into_silence
  wait_for "Drucksystem nicht erreichbar - gedruckt: .*-[0-9]\{8\}-[0-9]\{6\}\.pdf"
  whole_pdfs "$d" 1
  keys Escape Escape
  ended_restored 0
}

# The terminal is closed (its tmux server killed): the program ends as by
# SIGHUP, without spinning and with nothing on standard error, both where
# the shell hands the hang-up on to it and where only its input ends.
case_closed_terminal_ends_it() {
  local how pid
  for how in weiter ""; do
    echo "-- ${how:-the input ends}"
    launch "$data" xterm-256color "" "$work/kein-cups.sock" "$how"
    wait_for "Daten vom"
    wait_true test -s "$work/pid"
    pid=$(cat "$work/pid")
    tmux -L "$sock" kill-server
    wait_true test -s "$work/ende"
    [ "$(cat "$work/ende")" = 129 ] || { echo "ended with $(cat "$work/ende"), not 129"; return 1; }
    ! kill -0 "$pid" 2>/dev/null || { echo "still running"; return 1; }
    [ ! -s "$work/stderr" ] || { echo "standard error:"; cat "$work/stderr"; return 1; }
    end_case
  done
}

# A terminal type without cursor addressing is refused as an unknown type
# is: one line naming the type and what it lacks, exit status 1, the
# terminal as it was.
case_dumb_terminal_is_refused() {
  launch "$data" dumb "" "$work/kein-cups.sock"
  wait_true test -s "$work/ende"
  [ "$(cat "$work/ende")" = 1 ] || { echo "ended with $(cat "$work/ende"), not 1"; return 1; }
  on_stderr 'zolma: Fehler bei der Initialisierung: der Terminaltyp "dumb" (TERM) kann keinen Bildschirm steuern: ihm fehlt die Cursor-Adressierung ("cup"'
  one_line_on_stderr
  [ "$(flag alternate_on)" = 0 ] || { echo "on the alternate screen"; return 1; }
}

# No terminal at standard input, or standard output into a file: refused
# in one line, exit status 1, the terminal as it was, and not one screen
# code in the file.
case_no_terminal_is_refused() {
  launch "$data" xterm-256color "</dev/null" "$work/kein-cups.sock"
  ended_restored 1
  on_stderr 'zolma: Fehler bei der Initialisierung: kein Terminal an der Standardeingabe'
  one_line_on_stderr
  end_case

  launch "$data" xterm-256color ">'$work/aus.txt'" "$work/kein-cups.sock"
  ended_restored 1
  on_stderr 'zolma: Fehler bei der Initialisierung: kein Terminal an der Standardausgabe'
  one_line_on_stderr
  [ ! -s "$work/aus.txt" ] || { echo "written into the file:"; od -c "$work/aus.txt" | head; return 1; }
}

tmux_run_cases "$0"
