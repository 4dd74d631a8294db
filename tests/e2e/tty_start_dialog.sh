# The terminal installer: the start dialog's states under tmux, runs without
# a terminal, silent runs, a damaged entry and Ctrl-C during the work.
source "$E2E_LIB"
[ -x "$ZEQSFX" ] || skip "no zeqsfx"
[ -x "$ZEQPACK" ] || skip "no zeqpack"
command -v tmux >/dev/null || skip "no tmux"

new_scratch tty_start_dialog
cd "$T"
mkdir -p src/sub
printf 'zeq-e2e-payload\n' > src/a.txt
head -c 200000 /dev/urandom > src/sub/b.bin
"$ZEQPACK" a -m0 -sfx "$ZEQSFX" setup.bin src/. >/dev/null
chmod +x setup.bin

same_tree() { expect_same_tree src "$1"; }

# --- without a terminal: no one presses Install ---
mkdir none && cd none
set +e; timeout 20 ../setup.bin </dev/null >out.txt 2>err.txt; rc=$?; set -e
cd ..
expect_code 255 $rc "no terminal, not silent"
[ ! -e none/a.txt ] || fail "no terminal: files were extracted"

# --- silent: everything, no output ---
mkdir silent && cd silent
set +e; timeout 20 ../setup.bin /s </dev/null >out.txt 2>err.txt; rc=$?; set -e
cd ..
expect_code 0 $rc "silent run"
[ ! -s silent/out.txt ] || fail "silent run printed: $(cat silent/out.txt)"
rm silent/out.txt silent/err.txt
same_tree silent

# --- interactive under tmux ---
session=zeq_e2e_$$
start() {  # folder, arguments...
  local dir=$1; shift
  tmux_run "$dir" "'$T/setup.bin' $*"
}

start "$T/cancel"
wait_for "[Enter] Install" 10
pane > "$ART/start_dialog.txt"
pane | grep -qF "== Ombrel self-extracting archive ==" || fail "no caption"
pane | grep -qF " Press Enter to start extraction." || fail "no default instructions"
pane | grep -q "<b>\|<li>" && fail "instructions still hold tags"
pane | grep -qF "Destination folder: $T/cancel" || fail "destination is not the current folder"
tmux send-keys -t "$session" c Enter
wait_for "EXIT=255" 10
[ ! -e cancel/a.txt ] || fail "Cancel extracted files"

start "$T/ctrlc"
wait_for "[Enter] Install" 10
tmux send-keys -t "$session" C-c
wait_for "EXIT=255" 10
[ -z "$(ls -A ctrlc)" ] || fail "Ctrl-C at the start dialog left files: $(ls -A ctrlc)"

start "$T/install"
wait_for "[Enter] Install" 10
tmux send-keys -t "$session" Enter
wait_for "EXIT=0" 20
pane | grep -qF "Extracting a.txt" || fail "no log line"
same_tree install

start "$T/browse"
wait_for "[Enter] Install" 10
tmux send-keys -t "$session" b Enter
wait_for "Select destination folder [" 10
tmux send-keys -t "$session" "$T/browse/new/deeper" Enter
wait_for "Destination folder: $T/browse/new/deeper" 10
tmux send-keys -t "$session" Enter
wait_for "EXIT=0" 20
same_tree browse/new/deeper

# --- a damaged entry: CRC failure, Close, the report, exit 3 ---
cp setup.bin damaged.bin
offset=$(grep -obUa 'zeq-e2e-payload' damaged.bin | tail -1 | cut -d: -f1)
[ -n "$offset" ] || fail "stored data not found"
printf 'J' | dd of=damaged.bin bs=1 seek="$offset" conv=notrunc 2>/dev/null
mkdir broken && cd broken
set +e; timeout 20 ../damaged.bin /s </dev/null >out.txt 2>err.txt; rc=$?; set -e
cd ..
expect_code 3 $rc "damaged entry, silent"
grep -qF "CRC failed in a.txt" broken/err.txt || fail "no CRC line: $(cat broken/err.txt)"
grep -qF "Some installation files are corrupt." broken/err.txt || fail "no report"

mkdir -p broken2
tmux kill-session -t "$session" 2>/dev/null || true
tmux new-session -d -s "$session" -x 150 -y 50 \
  "cd '$T/broken2' && '$T/damaged.bin'; echo EXIT=\$?; sleep 60"
wait_for "[Enter] Install" 10
tmux send-keys -t "$session" Enter
wait_for "[Enter] Close" 20
pane > "$ART/damaged.txt"
pane | grep -qF "Some installation files are corrupt." || fail "no report on the terminal"
tmux send-keys -t "$session" Enter
wait_for "EXIT=3" 10

# --- Ctrl-C once a long extraction is under way (the output exists and has
# grown: its size is set in advance, its blocks tell what was written): 255
# and no partial file ---
mkdir big
head -c 400000000 /dev/zero > big/huge.bin
"$ZEQPACK" a -m0 -sfx "$ZEQSFX" bigsetup.bin big/. >/dev/null
rm -rf big
chmod +x bigsetup.bin
mkdir stop && cd stop
note_log "$T/stop/err.txt"
../bigsetup.bin /s </dev/null >out.txt 2>err.txt &
pid=$!
grown() { [ "$(allocated_kib huge.bin || echo 0)" -ge 4096 ]; }
wait_until 60 grown || fail "the extraction never got under way (huge.bin did not grow)"
kill -0 $pid 2>/dev/null || fail "the extraction ended before Ctrl-C"
[ "$(allocated_kib huge.bin)" -lt 390000 ] || fail "huge.bin was complete before Ctrl-C"
kill -INT $pid
set +e; wait $pid; rc=$?; set -e
cd ..
rm -f bigsetup.bin
expect_code 255 $rc "Ctrl-C during extraction"
[ ! -e stop/huge.bin ] || fail "a partial file was left behind ($(stat -c %s stop/huge.bin) bytes)"
echo "PASS"
