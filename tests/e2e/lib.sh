# Shared helpers for the end-to-end scripts (sourced, not run).
set -euo pipefail

# Wine offers to download its browser engine, and waits for an answer, when
# a program asks for the web browser control. The installers show their texts
# as plain text without the control; left out altogether, it fails at once
# (with the control but without the engine each text waits 10 s for a
# document). The Windows unit tests run the control without the engine.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mshtml,ieframe,shdocvw=d"}

skip() { echo "SKIP: $*"; exit 77; }

# The log of the program run last (note_log): fail shows its tail.
LAST_LOG=
note_log() { LAST_LOG=$1; }

# Commands run when the script ends, pass or fail (at_exit adds one).
EXIT_COMMANDS=()
at_exit() { EXIT_COMMANDS+=("$1"); }
run_exit_commands() {
  local c
  for c in "${EXIT_COMMANDS[@]}"; do eval "$c" || true; done
}
trap run_exit_commands EXIT

# Each script has a tmux server of its own: with one shared server, a
# script's last session ending stops the server under another script's
# new session ("server exited unexpectedly"). A -L given by a script wins.
E2E_TMUX_SOCKET="zeq-e2e-$$"
tmux() { command tmux -L "$E2E_TMUX_SOCKET" "$@"; }
at_exit 'command tmux -L "$E2E_TMUX_SOCKET" kill-server 2>/dev/null'

fail() {
  echo "FAIL: $*" >&2
  # Without a noted log, the newest log of the scratch folder.
  [ -n "$LAST_LOG" ] || LAST_LOG=$(ls -t "${T:-/nonexistent}"/*.log 2>/dev/null | head -1 || true)
  if [ -n "$LAST_LOG" ] && [ -f "$LAST_LOG" ]; then
    echo "--- last lines of $LAST_LOG:" >&2
    tail -n 25 "$LAST_LOG" >&2
    echo "---" >&2
  fi
  keep_logs
  [ -z "${ART:-}" ] || echo "artifacts kept in $ART (scratch folder $T)" >&2
  exit 1
}

# A fresh scratch folder for this test, $T, and its artifacts folder, $ART,
# where the run logs are copied when the script ends.
new_scratch() {
  T="$E2E_WORK/$1"
  ART="$E2E_ARTIFACTS/$1"
  rm -rf "$T" "$ART"
  mkdir -p "$T" "$ART"
  at_exit keep_logs
}

# Copies the logs and captured outputs of the scratch folder (two levels
# deep, small files only) into $ART, keeping their relative paths.
keep_logs() {
  [ -n "${T:-}" ] && [ -d "$T" ] && [ -n "${ART:-}" ] || return 0
  (cd "$T" && find . -maxdepth 2 -type f \( -name '*.log' -o -name 'out.txt' -o -name 'err.txt' \) \
    -size -2M -print0 | xargs -0 -r cp --parents -t "$ART") 2>/dev/null || true
}

# expect_same_tree SOURCE COPY: the same files bit for bit; the differences
# are kept in $ART.
expect_same_tree() {
  local report
  report="$ART/diff-$(echo "${2#"$T"/}" | tr '/' '_').txt"
  diff -r "$1" "$2" > "$report" 2>&1 || fail "$2 differs from $1 (see $report)"
  rm -f "$report"
}

have_wine() {
  [ -n "${ZEQSFX_EXE:-}" ] && [ -f "$ZEQSFX_EXE" ] && [ -x /usr/lib/wine/wine64 ]
}

# Runs a Windows program under wine64 in the current folder, no window expected.
# The exit code of the program is the function's status.
run_wine() {
  WINEDEBUG=-all timeout 300 /usr/lib/wine/wine64 "$@"
}

# Runs a Linux installer; through $ZEQSFX_RUNNER (words: an emulator and its
# options) when the module is built for another architecture.
run_setup() {
  # shellcheck disable=SC2086 # the runner is words
  ${ZEQSFX_RUNNER:-} "$@"
}

expect_code() {
  local want=$1 got=$2 what=$3
  [ "$got" -eq "$want" ] || fail "$what: exit code $got, expected $want"
}

# Waits up to $1 seconds for the command (the rest) to succeed, polling.
wait_until() {
  local seconds=$1 i
  shift
  for ((i = 0; i < seconds * 20; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# Blocks allocated to file $1 (its size may be set in advance: the blocks
# tell how much has been written).
allocated_kib() { du -k "$1" 2>/dev/null | cut -f1; }

# The scripts that drive windows: skip without the Windows module, Wine,
# zeqpack or the X tools named.
require_dialog_tools() {
  have_wine || skip "no Windows module or no wine64"
  [ -x "$ZEQPACK" ] || skip "no zeqpack"
  local tool
  for tool in "$@"; do command -v "$tool" >/dev/null || skip "no $tool"; done
}

# After new_scratch: a display of the script's own (unless DISPLAY is set)
# and a ready Wine prefix. When the script ends, the program whose id is in
# $app_pid and the display are stopped.
start_wine_display() {
  export WINEDEBUG=-all
  export WINEPREFIX=${WINEPREFIX:-$E2E_WORK/wineprefix}
  app_pid=
  at_exit '[ -z "${app_pid:-}" ] || kill "$app_pid" 2>/dev/null'
  if [ -z "${DISPLAY:-}" ]; then
    # The server picks a free display and writes its number once it is ready.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$T/xvfb.display" 2> "$T/xvfb.log" &
    at_exit "kill $! 2>/dev/null"
    wait_until 30 test -s "$T/xvfb.display" || fail "Xvfb did not start"
    export DISPLAY=":$(head -1 "$T/xvfb.display")"
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    timeout 300 /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
  fi
}

# Driving the dialogs (after start_wine_display). Windows are found by their
# exact caption, points given in dialog units of the 347 x 224 templates.

# A picture of the whole display, kept as $ART/NAME.png.
shot() { import -window root "$ART/$1.png" 2>/dev/null || true; }

# launch FOLDER PROGRAM ARGUMENTS...: starts PROGRAM (a path under $T unless
# absolute) under Wine in FOLDER, made if missing; its output goes to
# $T/<folder>.log. finish waits for it and leaves its exit code in $rc.
launch() {
  local dir=$1 prog=$2 log
  shift 2
  [[ $prog == /* ]] || prog="$T/$prog"
  log="$T/$(basename "$dir").log"
  mkdir -p "$dir"
  note_log "$log"
  (cd "$dir" && exec timeout 300 /usr/lib/wine/wine64 "$prog" "$@") > "$log" 2>&1 &
  app_pid=$!
}
finish() {
  set +e; wait "$app_pid"; rc=$?; set -e
  app_pid=
}

# find_window CAPTION SECONDS: the id of the shown window of that caption, once
# it has a geometry; fails after SECONDS.
find_window() {
  local w i
  for ((i = 0; i < $2 * 10; i++)); do
    w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    if [ -n "$w" ] && xdotool getwindowgeometry "$w" >/dev/null 2>&1; then
      echo "$w"
      return 0
    fi
    sleep 0.1
  done
  return 1
}
click_du() {  # window, x, y
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $(( X + $2 * WIDTH / 347 )) $(( Y + $3 * HEIGHT / 224 )) click 1
}
# Clicks until the window closes (a click can land before the button takes it).
click_until_gone() {  # window, x, y
  for _ in $(seq 1 20); do
    xdotool getwindowgeometry "$1" >/dev/null 2>&1 || return 0
    click_du "$1" "$2" "$3" 2>/dev/null || true
    sleep 0.5
  done
  fail "the window does not close"
}

# The controls of the window captioned CAPTION as window_text.exe (beside the
# module) reads them, one "id<TAB>class<TAB>text" line each, kept as
# $ART/NAME.txt.
controls() {  # name, caption
  timeout 60 /usr/lib/wine/wine64 "$(dirname "$ZEQSFX_EXE")/window_text.exe" "$2" 2>/dev/null |
    tr -d '\r' > "$ART/$1.txt" || true
  cat "$ART/$1.txt"
}
control_text() {  # name, caption, id
  controls "$1" "$2" | awk -F'\t' -v id="$3" '$1 == id { print $3; exit }'
}
wait_for_text() {  # name, caption, id, text, seconds
  local i
  for ((i = 0; i < $5; i++)); do
    control_text "$1" "$2" "$3" | grep -qF -- "$4" && return 0
    sleep 1
  done
  fail "$1: control $3 of \"$2\" never showed \"$4\" (last read: $ART/$1.txt)"
}

# Terminal runs under tmux, in the script's own server, in the session named
# by $session. tmux_run FOLDER COMMAND [COLUMNS ROWS] runs the shell line
# COMMAND in FOLDER (made if missing) and leaves "EXIT=<code>" on the screen.
tmux_run() {
  mkdir -p "$1"
  tmux kill-session -t "$session" 2>/dev/null || true
  # A server can go down under its first client ("server exited
  # unexpectedly", seen under load): the session is asked for again.
  local try
  for try in 1 2 3; do
    tmux new-session -d -s "$session" -x "${3:-150}" -y "${4:-50}" \
      "cd '$1' && $2; echo EXIT=\$?; sleep 60" && return 0
    sleep 0.5
  done
  fail "tmux could not start the session $session"
}
pane() { tmux capture-pane -p -t "$session"; }
# wait_for TEXT SECONDS: until the screen shows TEXT; if it never does, the
# screen is kept as $ART/last_pane.txt.
wait_for() {
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    pane | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  pane > "$ART/last_pane.txt"
  fail "timed out waiting for: $1"
}

# Wine for a silent run: it builds no window unless it must show a box (a
# damaged archive, a prompt), which needs a display; display_run prefixes
# the command with xvfb-run when there is none.
prepare_silent_wine() {
  have_wine || skip "no zeqsfx.exe or no wine64"
  export WINEDEBUG=-all
  export WINEPREFIX=${WINEPREFIX:-$E2E_WORK/wineprefix}
  display_run=()
  if [ -z "${DISPLAY:-}" ]; then
    command -v xvfb-run >/dev/null || skip "no display and no xvfb-run"
    display_run=(xvfb-run -a)
  fi
}

# Packs tree $3 with the switches $2 (words) and module $4 into installer $5;
# the archiver's report goes to $T/pack-$1.log.
pack_installer() {
  local name=$1 switches=$2 tree=$3 module=$4 setup=$5
  # shellcheck disable=SC2086 # the switches are words
  note_log "$T/pack-$name.log"
  "$ZEQPACK" a $switches -sfx "$module" "$setup" "$tree/." > "$T/pack-$name.log" ||
    fail "zeqpack a $switches failed"
}

# Runs installer $2 with /s in a new folder $T/run-$1 (under Wine when it is
# a .exe, after prepare_silent_wine) and expects exit code 0.
run_installer_silently() {
  local name=$1 setup=$2 rc=0
  mkdir "$T/run-$name"
  note_log "$T/run-$name.log"
  if [[ $setup == *.exe ]]; then
    (cd "$T/run-$name" &&
      "${display_run[@]}" bash -c 'source "$E2E_LIB"; run_wine "$0" /s' "$setup" \
        > "$T/run-$name.log" 2>&1) || rc=$?
    expect_code 0 "$rc" "zeqsfx.exe /s ($name)"
  else
    (cd "$T/run-$name" && run_setup "$setup" /s > "$T/run-$name.log" 2>&1) || rc=$?
    expect_code 0 "$rc" "zeqsfx /s ($name)"
  fi
}

# zeqpack t passes archive $2 and says so.
expect_archive_tests_ok() {
  local name=$1 archive=$2
  note_log "$T/test-$name.log"
  "$ZEQPACK" t "$archive" > "$T/test-$name.log" || fail "zeqpack t ($name) failed"
  grep -q '^All OK' "$T/test-$name.log" || fail "zeqpack t ($name) did not say All OK"
}

# Makes the first entry of installer $1 claim 1000 bytes more than its data
# gives, with the header check recomputed as anyone can: the low 16 bits of
# the CRC-32 of the header from its third byte (gzip's trailer holds it).
grow_first_entry() {
  local f=$1 marker main header size crc unpacked
  le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }
  marker=$(grep -obUaP 'Zeq!\x1a\x07\x00' "$f" | tail -1 | cut -d: -f1)
  main=$(od -An -tu2 -j $((marker + 12)) -N2 "$f" | tr -d ' ')
  header=$((marker + 7 + main))
  size=$(od -An -tu2 -j $((header + 5)) -N2 "$f" | tr -d ' ')
  unpacked=$(od -An -tu4 -j $((header + 11)) -N4 "$f" | tr -d ' ')
  { le16 $(((unpacked + 1000) & 65535)); le16 $(((unpacked + 1000) >> 16)); } |
    dd of="$f" bs=1 seek=$((header + 11)) conv=notrunc status=none
  crc=$(dd if="$f" bs=1 skip=$((header + 2)) count=$((size - 2)) status=none | gzip -c |
    tail -c8 | od -An -tu4 -N4 | tr -d ' ')
  le16 $((crc & 65535)) | dd of="$f" bs=1 seek="$header" conv=notrunc status=none
}
