# The terminal installer with a German message block (made by zeqpack from
# translations/de.txt): the license and start questions, the log lines, the
# summary, the error report and the no-terminal note in German, under tmux.
source "$E2E_LIB"
[ -x "$ZEQSFX" ] || skip "no zeqsfx"
[ -x "$ZEQPACK" ] || skip "no zeqpack"
command -v tmux >/dev/null || skip "no tmux"
german="$(dirname "$E2E_LIB")/../../translations/de.txt"
[ -f "$german" ] || fail "no German translation at $german"

new_scratch tty_l10n
cd "$T"
mkdir -p src
printf 'zeq-e2e-payload\n' > src/a.txt
printf 'second file\n' > src/b.txt
printf 'License\n{\nDiese Lizenz gilt.\n}\n' > license.txt
"$ZEQPACK" a -q -m0 -c license.txt -msg "$german" -sfx "$ZEQSFX" setup.bin src/. ||
  fail "zeqpack -msg failed"
"$ZEQPACK" a -q -m0 -msg "$german" -sfx "$ZEQSFX" plain.bin src/. || fail "zeqpack -msg failed"
cp plain.bin damaged.bin
offset=$(grep -obUa 'second file' damaged.bin | tail -1 | cut -d: -f1)
printf 'X' | dd of=damaged.bin bs=1 seek="$offset" conv=notrunc 2>/dev/null

# --- without a terminal: the note is German, nothing is installed ---
mkdir none
set +e; (cd none && timeout 20 ../plain.bin </dev/null >out.txt 2>err.txt); rc=$?; set -e
expect_code 255 $rc "no terminal"
grep -qF "Nichts wurde installiert" none/err.txt || fail "the no-terminal note is not German"

session=zeq_e2e_l10n_$$
pane() { tmux capture-pane -p -t "$session"; }
wait_for() {  # text, seconds
  for _ in $(seq 1 $(( $2 * 10 ))); do
    pane | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  pane > "$ART/last_pane.txt"
  fail "timed out waiting for: $1"
}
start() {  # folder, program
  mkdir -p "$1"
  tmux kill-session -t "$session" 2>/dev/null || true
  tmux new-session -d -s "$session" -x 150 -y 50 "cd '$1' && '$T/$2'; echo EXIT=\$?; sleep 60"
}
at_exit 'tmux kill-session -t "$session" 2>/dev/null || true'

# --- license, start question, log and summary ---
start "$T/install" setup.bin
wait_for "[a] Annehmen   [d] Ablehnen:" 10
pane > "$ART/license.txt"
pane | grep -qF "== Lizenz ==" || fail "the license heading is not German"
tmux send-keys -t "$session" a Enter
wait_for "[Enter] Installieren" 10
pane > "$ART/start.txt"
for text in "== Ombrel selbstentpackendes Archiv ==" "Zielordner: $T/install" \
  "[b] Durchsuchen...   [c] Abbrechen:" "Eingabetaste, um das Entpacken zu beginnen"; do
  pane | grep -qF -- "$text" || fail "the start question lacks \"$text\""
done
tmux send-keys -t "$session" Enter
wait_for "EXIT=0" 20
pane > "$ART/installed.txt"
pane | grep -qF "Entpacke a.txt" || fail "the log line is not German"
pane | grep -qF "2 Dateien (" || fail "the summary is not German"
expect_same_tree src install

# --- a damaged entry: the error line and the report in German ---
start "$T/damaged" damaged.bin
wait_for "[Enter] Installieren" 10
tmux send-keys -t "$session" Enter
wait_for "[Enter] Schließen:" 20
pane > "$ART/damaged.txt"
pane | grep -qF "CRC-Fehler in b.txt" || fail "the error line is not German"
pane | grep -qF "Fehler: Einige Installationsdateien sind beschädigt." ||
  fail "the report is not German"
tmux send-keys -t "$session" Enter
wait_for "EXIT=3" 10
echo PASS
