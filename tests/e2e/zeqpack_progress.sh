# zeqpack's progress line: drawn on a terminal (run in tmux) for a, t and x
# on a large input, with percent, sizes, speed and time left; absent when
# the output goes to a pipe or a file, and with -q.
source "$E2E_LIB"
[ -x "$ZEQPACK" ] || skip "zeqpack not built"
command -v tmux > /dev/null || skip "no tmux"

new_scratch zeqpack_progress
cd "$T"
# Text coded with PPM: slow enough per byte for the line to be seen.
seq 1 600000 > big.txt
socket="zeqpack-progress-$$"
export TERM=${TERM:-xterm}
at_exit 'tmux -L "$socket" kill-server 2> /dev/null || true'

# Runs zeqpack with the words given in a tmux pane and waits, reading the
# pane, for a progress line; the pane is kept in $T/pane-NAME.txt.
expect_progress() {
  local name=$1
  shift
  tmux -L "$socket" new-session -d -s "$name" -x 160 -y 12 \
    "cd '$T' && '$ZEQPACK' $* > '$T/$name.out'; echo \"DONE \$?\"; sleep 120"
  local seen= done=
  for _ in $(seq 1 1200); do
    tmux -L "$socket" capture-pane -p -t "$name" > "$T/pane-$name.txt"
    if grep -Eq '^ *[0-9]+%  [0-9.]+ [KMG]?i?B / [0-9.]+ [KMG]?i?B  ([0-9.]+ [KMG]?i?B|- B)/s  [-0-9:]+ left' \
      "$T/pane-$name.txt"; then
      cp "$T/pane-$name.txt" "$T/progress-$name.txt"
      seen=1
    fi
    if grep -q '^DONE' "$T/pane-$name.txt"; then
      done=1
      break
    fi
    sleep 0.1
  done
  [ -n "$done" ] || fail "$name: zeqpack did not finish in the pane: $(cat "$T/pane-$name.txt")"
  grep -q '^DONE 0' "$T/pane-$name.txt" || fail "$name: zeqpack failed: $(cat "$T/pane-$name.txt")"
  [ -n "$seen" ] || fail "$name: no progress line was seen on the terminal"
  # The line is erased at the end: the pane keeps no trace of it.
  ! grep -q ' left' "$T/pane-$name.txt" || fail "$name: the progress line stayed on the screen"
  tmux -L "$socket" kill-session -t "$name"
}

expect_progress add a -mc=ppm big.zeq big.txt
expect_progress test t big.zeq
expect_progress extract x -o+ -d out big.zeq
cmp big.txt out/big.txt || fail "extracted file differs"

# Not on a pipe or in a file: the same commands leave no carriage return,
# no escape sequence and no progress text there.
"$ZEQPACK" a -mc=ppm piped.zeq big.txt 2>&1 | cat > piped-add.log
"$ZEQPACK" t piped.zeq 2>&1 | cat > piped-test.log
"$ZEQPACK" a -y -mc=ppm file.zeq big.txt > file-add.log 2>&1
for log in piped-add.log piped-test.log file-add.log; do
  if grep -q $'\r\|\e\| left' "$log"; then fail "progress output in $log"; fi
done
grep -q '^All OK' piped-test.log || fail "t through a pipe did not say All OK"

# -q on a terminal: the pane shows the summary only.
tmux -L "$socket" new-session -d -s quiet -x 160 -y 12 \
  "cd '$T' && '$ZEQPACK' a -q -mc=ppm quiet.zeq big.txt; echo \"DONE \$?\"; sleep 120"
for _ in $(seq 1 1200); do
  tmux -L "$socket" capture-pane -p -t quiet > "$T/pane-quiet.txt"
  if grep -q ' left\|Adding' "$T/pane-quiet.txt"; then fail "-q still shows progress or file lines"; fi
  grep -q '^DONE' "$T/pane-quiet.txt" && break
  sleep 0.1
done
grep -q '^DONE 0' "$T/pane-quiet.txt" || fail "-q: zeqpack did not finish well: $(cat "$T/pane-quiet.txt")"
cp "$T"/progress-*.txt "$E2E_ARTIFACTS/" 2> /dev/null || true
echo "PASS"
