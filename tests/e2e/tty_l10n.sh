# The terminal installer with a German message block (made by zeqpack from
# translations/de.txt): the license and start questions, the log lines, the
# summary, the error report, the replace question, the password prompt and
# the no-terminal note in German, under tmux. The questions are answered by
# the German letters the translation shows, not by the English ones.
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
printf 'geheim\n' | "$ZEQPACK" a -q -m0 -p -msg "$german" -sfx "$ZEQSFX" secret.bin src/. ||
  fail "zeqpack -p -msg failed"
cp plain.bin damaged.bin
offset=$(grep -obUa 'second file' damaged.bin | tail -1 | cut -d: -f1)
printf 'X' | dd of=damaged.bin bs=1 seek="$offset" conv=notrunc 2>/dev/null

# --- without a terminal: the note is German, nothing is installed ---
mkdir none
set +e; (cd none && timeout 20 ../plain.bin </dev/null >out.txt 2>err.txt); rc=$?; set -e
expect_code 255 $rc "no terminal"
grep -qF "Nichts wurde installiert" none/err.txt || fail "the no-terminal note is not German"

session=zeq_e2e_l10n_$$
# Runs program $2 of the scratch folder in folder $1.
start() { tmux_run "$1" "'$T/$2'"; }

# --- license, start question, log and summary ---
start "$T/install" setup.bin
wait_for "[a] Annehmen   [l] Ablehnen:" 10
pane > "$ART/license.txt"
pane | grep -qF "== Lizenz ==" || fail "the license heading is not German"
# The English "d" (Decline) is no answer here: the question comes again.
tmux send-keys -t "$session" d Enter
wait_until 10 eval '[ "$(pane | grep -cF "[l] Ablehnen:")" -ge 2 ]' || fail "d was taken as an answer"
tmux send-keys -t "$session" a Enter
wait_for "[Enter] Installieren" 10
pane > "$ART/start.txt"
for text in "== Ombrel selbstentpackendes Archiv ==" "Zielordner: $T/install" \
  "[d] Durchsuchen...   [a] Abbrechen:" "Eingabetaste, um das Entpacken zu beginnen" \
  "Geben Sie d und dann einen Pfad ein"; do
  pane | grep -qF -- "$text" || fail "the start question lacks \"$text\""
done
# "d" (Durchsuchen) asks for the folder; an empty line keeps it.
tmux send-keys -t "$session" d Enter
wait_for "Zielordner auswählen [$T/install]:" 10
tmux send-keys -t "$session" Enter
wait_until 10 eval '[ "$(pane | grep -cF "[a] Abbrechen:")" -ge 2 ]' || fail "no start question again"
tmux send-keys -t "$session" Enter
wait_for "EXIT=0" 20
pane > "$ART/installed.txt"
pane | grep -qF "Entpacke a.txt" || fail "the log line is not German"
pane | grep -qF "2 Datei(en) (" || fail "the summary is not German"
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

# --- the replace question over two files: the German letters answer ---
mkdir -p "$T/replace"
printf 'old a\n' > "$T/replace/a.txt"
printf 'old b\n' > "$T/replace/b.txt"
choices="[j] Ja  [a] Ja, alle  [u] Umbenennen  [n] Nein  [k] Nein, keine  [b] Abbrechen:"
start "$T/replace" plain.bin
wait_for "[Enter] Installieren" 10
tmux send-keys -t "$session" Enter
wait_for "$choices" 20
pane > "$ART/replace.txt"
for text in "Die folgende Datei ist bereits vorhanden" "Möchten Sie die vorhandene Datei" \
  "durch diese ersetzen?" "6 Bytes" "16 Bytes" "geändert am "; do
  pane | grep -qF -- "$text" || fail "the replace question lacks \"$text\""
done
# "y", English for Yes, is asked again; "j" replaces a.txt.
tmux send-keys -t "$session" y Enter
wait_until 10 eval '[ "$(pane | grep -cF "$choices")" -ge 2 ]' || fail "y was taken as an answer"
tmux send-keys -t "$session" j Enter
wait_until 10 eval '[ "$(pane | grep -cF "$choices")" -ge 3 ]' || fail "no question about b.txt"
pane | grep -qxF "  b.txt" || fail "the second question is not about b.txt"
# "k" (Nein, keine) keeps b.txt and any further one.
tmux send-keys -t "$session" k Enter
wait_for "EXIT=0" 20
pane > "$ART/replaced.txt"
pane | grep -qF "Vorhandene Datei b.txt bleibt erhalten" || fail "the kept file is not logged in German"
cmp -s src/a.txt replace/a.txt || fail "j did not replace a.txt"
[ "$(cat replace/b.txt)" = "old b" ] || fail "k did not keep b.txt"

# --- the password prompt, in German, takes the password ---
start "$T/secret" secret.bin
wait_for "[Enter] Installieren" 10
tmux send-keys -t "$session" Enter
wait_for "Passwort:" 20
pane > "$ART/password.txt"
pane | grep -qF "Passwort für die verschlüsselte Datei eingeben:" ||
  fail "the password question is not German"
tmux send-keys -t "$session" -l geheim
tmux send-keys -t "$session" Enter
wait_for "EXIT=0" 20
pane | grep -qF geheim && fail "the password was echoed"
expect_same_tree src secret
echo PASS
