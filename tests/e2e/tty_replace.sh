# The terminal installer over files that exist, under tmux: the replace
# question with the sizes and dates of both files in the user's locale
# (thousands grouped in an English locale), and each answer's effect on the
# files; without a terminal nothing waits and the files are kept.
source "$E2E_LIB"
[ -x "$ZEQSFX" ] || skip "no zeqsfx"
[ -x "$ZEQPACK" ] || skip "no zeqpack"
command -v tmux >/dev/null || skip "no tmux"

new_scratch tty_replace
cd "$T"
mkdir src
head -c 1000000 /dev/zero > src/a.txt
for f in b c d e; do printf 'new %s\n' $f > src/$f.txt; done
printf 'fresh\n' > src/f.txt
"$ZEQPACK" a -m0 -sfx "$ZEQSFX" setup.bin src/. >/dev/null
chmod +x setup.bin

# An English locale of our own (a small 8-bit one builds in a second or two);
# without it the C locale stands and sizes are not grouped.
locale_env="LC_ALL=C"
grouped="1000000 bytes"
mkdir -p "$T/locale"
if command -v localedef >/dev/null && localedef -i en_US -f ISO-8859-1 "$T/locale/en_US" 2>/dev/null ||
  [ -f "$T/locale/en_US/LC_NUMERIC" ]; then
  locale_env="LOCPATH=$T/locale LC_ALL=en_US"
  grouped="1,000,000 bytes"
fi

existing() {  # folder: every archived name but f.txt already there
  mkdir -p "$1"
  for f in a b c d e; do printf 'old %s\n' $f > "$1/$f.txt"; done
  touch -d '2024-02-03 04:05:00' "$1/a.txt"
}

session=zeq_replace_$$
pane() { tmux capture-pane -p -J -S -200 -t "$session"; }
# Waits until the question about $1 is the last thing on the screen.
wait_question() {  # file
  for _ in $(seq 1 100); do
    local last
    last=$(pane | grep -A1 -F "The following file already exists" | tail -1) || true
    if [ "$last" = "  $1" ] && pane | grep -v '^$' | tail -1 | grep -q 'Cancel: $'; then
      return 0
    fi
    sleep 0.1
  done
  pane > "$ART/last_pane.txt"
  fail "no question about $1"
}
start() {  # folder, arguments...
  local dir=$1; shift
  tmux_run "$T/$dir" "env $locale_env '$T/setup.bin' $*"
}

# --- Yes, No, Rename and Yes to All ---
existing run1
start run1 /s
wait_question a.txt
pane > "$ART/replace_question.txt"
pane | grep -qxF "  6 bytes" || fail "no size of the existing file"
pane | grep -qxF "  $grouped" || fail "the new size is not \"$grouped\""
if [ "$grouped" = "1,000,000 bytes" ]; then
  pane | grep -qxF "  modified on 02/03/2024 04:05 AM" || fail "the existing date is not in the locale's form"
fi
tmux send-keys -t "$session" y Enter
wait_question b.txt
tmux send-keys -t "$session" n Enter
wait_question c.txt
tmux send-keys -t "$session" r Enter
wait_for "New name (an empty line goes back): " 10
tmux send-keys -t "$session" 'bad?name' Enter
wait_for '"bad?name" is not a valid file name' 10
tmux send-keys -t "$session" c2.txt Enter
wait_question d.txt
tmux send-keys -t "$session" a Enter
wait_for "EXIT=0" 20
pane > "$ART/replace_answers.txt"
cmp -s src/a.txt run1/a.txt || fail "Yes did not replace a.txt"
[ "$(cat run1/b.txt)" = "old b" ] || fail "No did not keep b.txt"
[ "$(cat run1/c.txt)" = "old c" ] || fail "Rename changed c.txt"
cmp -s src/c.txt run1/c2.txt || fail "Rename did not write c2.txt"
cmp -s src/d.txt run1/d.txt || fail "Yes to All did not replace d.txt"
cmp -s src/e.txt run1/e.txt || fail "Yes to All asked for e.txt or did not replace it"
pane | grep -qF "  e.txt" && fail "Yes to All asked again"

# --- No to All at the start dialog's run: the log names the kept files ---
existing run2
start run2
wait_for "[Enter] Install" 10
tmux send-keys -t "$session" Enter
wait_question a.txt
tmux send-keys -t "$session" l Enter
wait_for "EXIT=0" 20
pane > "$ART/replace_no_to_all.txt"
for f in a b c d e; do
  [ "$(cat run2/$f.txt)" = "old $f" ] || fail "run2/$f.txt was replaced"
  pane | grep -qxF "Keeping the existing $f.txt" || fail "the log does not name $f.txt as kept"
done
cmp -s src/f.txt run2/f.txt || fail "f.txt not extracted"

# --- Cancel: 255, nothing replaced ---
existing run3
start run3 /s
wait_question a.txt
tmux send-keys -t "$session" c Enter
# The stopped run shows its log with Close, as after any fatal end.
wait_for "[Enter] Close" 20
tmux send-keys -t "$session" Enter
wait_for "EXIT=255" 20
for f in a b c d e; do [ "$(cat run3/$f.txt)" = "old $f" ] || fail "run3/$f.txt was replaced"; done

# --- no terminal: never waits, the files are kept ---
existing run4
set +e
(cd run4 && timeout 20 "$T/setup.bin" /s </dev/null >out.txt 2>err.txt)
rc=$?
set -e
[ "$rc" -ne 124 ] || fail "the run without a terminal waited"
expect_code 0 "$rc" "no terminal"
for f in a b c d e; do [ "$(cat run4/$f.txt)" = "old $f" ] || fail "run4/$f.txt was replaced"; done
cmp -s src/f.txt run4/f.txt || fail "f.txt not extracted without a terminal"
echo PASS
