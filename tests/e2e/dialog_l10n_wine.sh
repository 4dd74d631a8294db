# Translated installers under Wine and Xvfb: a German installer (its block
# made by zeqpack from translations/de.txt) shows its license dialog, start
# dialog, log lines, error box and replace prompt in German and its start
# dialog 120 % wide; a right-to-left block mirrors the dialog; an installer
# without a block stays English. Texts are read back from the windows by window_text.exe;
# screenshots and the texts go to the artifacts folder.
source "$E2E_LIB"
require_dialog_tools Xvfb xdotool import
[ -f "$(dirname "$ZEQSFX_EXE")/window_text.exe" ] || skip "no window_text.exe beside the module"
german="$(dirname "$E2E_LIB")/../../translations/de.txt"
[ -f "$german" ] || fail "no German translation at $german"

new_scratch dialog_l10n_wine
cd "$T"
start_wine_display

width_of() { eval "$(xdotool getwindowgeometry --shell "$1")"; echo "$WIDTH"; }
window_shown() { xdotool search --onlyvisible --name "^$2\$" 2>/dev/null | grep -qx "$1"; }
window_gone() { ! window_shown "$1" "$2"; }
# Presses the key in window $1 until it has gone (a key may arrive before
# the window has the focus), waiting long enough between two presses that a
# second one never reaches the window behind it.
press_until_gone() {  # window, caption, key
  for _ in $(seq 1 5); do
    window_shown "$1" "$2" || return 0
    xdotool windowfocus "$1" 2>/dev/null || true
    xdotool key --window "$1" "$3" 2>/dev/null || true
    wait_until 10 window_gone "$1" "$2" && return 0
  done
  fail "the window \"$2\" does not close"
}
press_return_until_gone() { press_until_gone "$1" "$2" Return; }

mkdir -p src
printf 'zeq-e2e-payload\n' > src/a.txt
printf 'second file\n' > src/b.txt
printf 'License\n{\nDiese Lizenz gilt.\n}\n' > license.txt
"$ZEQPACK" a -q -m0 -c license.txt -msg "$german" -sfx "$ZEQSFX_EXE" de.exe src/. ||
  fail "zeqpack -msg failed"
"$ZEQPACK" a -q -m0 -sfx "$ZEQSFX_EXE" en.exe src/. >/dev/null
"$ZEQPACK" a -q -m0 -msg "$german" -sfx "$ZEQSFX_EXE" de-replace.exe src/. ||
  fail "zeqpack -msg failed"
# The block sits between the module and the archive; zeqpack still finds
# the archive behind it.
"$ZEQPACK" t de.exe > test-de.log || fail "zeqpack t of the German installer"
# The second file's stored data damaged: the run reports it and stays open.
offset=$(grep -obUa 'second file' de.exe | tail -1 | cut -d: -f1)
printf 'X' | dd of=de.exe bs=1 seek="$offset" conv=notrunc 2>/dev/null
printf '# right to left\n50a17ae8="RTL"\n' > rtl.txt
"$ZEQPACK" a -q -m0 -msg rtl.txt -sfx "$ZEQSFX_EXE" rtl.exe src/. || fail "zeqpack -msg (RTL)"

english_caption="Ombrel self-extracting archive"
german_caption="Ombrel selbstentpackendes Archiv"

# --- the English installer: its start dialog's width to compare with ---
launch en en.exe
w=$(find_window "$english_caption" 60) || fail "no English start dialog"
wait_for_text en_start "$english_caption" 1 "Install" 30
english_width=$(width_of "$w")
grep -q $'\trtl' "$ART/en_start.txt" && fail "the English dialog is mirrored"
press_return_until_gone "$w" "$english_caption"
finish
expect_code 0 $rc "English installer"

# --- the German installer: license, start dialog, log, error box ---
launch de de.exe
w=$(find_window "Lizenz" 60) || fail "no license dialog captioned Lizenz"
wait_for_text de_license "Lizenz" 1 "Annehmen" 30
shot de_license
grep -qF $'2\tButton\tAblehnen' "$ART/de_license.txt" || fail "Decline does not read Ablehnen"
grep -qF 'Diese Lizenz gilt.' "$ART/de_license.txt" || fail "the license text is missing"
press_return_until_gone "$w" "Lizenz"

w=$(find_window "$german_caption" 60) || fail "no German start dialog"
wait_for_text de_start "$german_caption" 1 "Installieren" 30
shot de_start
for line in $'2\tButton\tAbbrechen' $'102\tButton\t&Durchsuchen...' $'Static\t&Zielordner' \
  $'Static\tInstallationsfortschritt'; do
  grep -qF -- "$line" "$ART/de_start.txt" || fail "the start dialog lacks \"$line\""
done
grep -qF 'Klicken Sie auf Installieren' "$ART/de_start.txt" ||
  fail "the instructions are not German"
german_width=$(width_of "$w")
# 120 % of the client area plus the same frame: between 115 and 125 %.
(( german_width * 100 >= english_width * 115 && german_width * 100 <= english_width * 125 )) ||
  fail "the German dialog is $german_width wide, the English one $english_width (not 120 %)"
# Install, once: the report box comes up over the dialog, which stays.
xdotool windowfocus "$w" 2>/dev/null || true
xdotool key --window "$w" Return
box=$(find_window "Fehler" 60) || fail "no error box captioned Fehler"
shot de_error_box
controls de_error_box "Fehler" > /dev/null
grep -qF 'Einige Installationsdateien sind beschädigt' "$ART/de_error_box.txt" ||
  fail "the error box text is not German"
press_return_until_gone "$box" "Fehler"
wait_for_text de_close "$german_caption" 1 "Schließen" 30
shot de_close
de_log=$(control_text de_log "$german_caption" 103)
for line in "Entpacke a.txt" "CRC-Fehler in b.txt"; do
  grep -qF -- "$line" <<< "$de_log" || fail "the log lacks \"$line\": $de_log"
done
w=$(find_window "$german_caption" 10) || fail "the German dialog went away"
press_return_until_gone "$w" "$german_caption"
finish
expect_code 3 $rc "German installer with a damaged file"
cmp -s src/a.txt de/a.txt || fail "a.txt not extracted by the German installer"

# --- the German replace prompt over two existing files: Ja replaces, Nein keeps ---
mkdir -p de-replace
printf 'old a\n' > de-replace/a.txt
printf 'old b\n' > de-replace/b.txt
prompt="Ersetzen der Datei bestätigen"
launch de-replace de-replace.exe /s
w=$(find_window "$prompt" 60) || fail "no replace prompt captioned \"$prompt\""
wait_for_text de_replace "$prompt" 101 a.txt 30
shot de_replace
for line in $'Static\tDie folgende Datei ist bereits vorhanden' $'Static\tMöchten Sie die vorhandene Datei' \
  $'Static\tdurch diese ersetzen?' $'104\tStatic\t6 Bytes' $'105\tStatic\t16 Bytes' \
  $'106\tStatic\tgeändert am ' $'107\tStatic\tgeändert am ' $'108\tButton\t&Ja' \
  $'111\tButton\tJa, &alle' $'110\tButton\t&Umbenennen' $'109\tButton\t&Nein' \
  $'112\tButton\tNein, &keine' $'113\tButton\tA&bbrechen'; do
  grep -qF -- "$line" "$ART/de_replace.txt" || fail "the replace prompt lacks \"$line\""
done
# The German mnemonics answer: J(a) for a.txt, N(ein) for b.txt.
press_until_gone "$w" "$prompt" j
w=$(find_window "$prompt" 60) || fail "no replace prompt for b.txt"
wait_for_text de_replace_b "$prompt" 101 b.txt 30
press_until_gone "$w" "$prompt" n
finish
expect_code 0 $rc "German installer over existing files"
cmp -s src/a.txt de-replace/a.txt || fail "Ja did not replace a.txt"
[ "$(cat de-replace/b.txt)" = "old b" ] || fail "Nein did not keep b.txt"

# --- right to left: the dialog is mirrored, its texts stay English ---
launch rtl rtl.exe
w=$(find_window "$english_caption" 60) || fail "no start dialog for the RTL block"
wait_for_text rtl_start "$english_caption" 1 "Install" 30
shot rtl_start
grep -q $'^0\t(caption)\t.*\trtl$' "$ART/rtl_start.txt" || fail "the dialog is not mirrored"
press_return_until_gone "$w" "$english_caption"
finish
expect_code 0 $rc "RTL installer"
cmp -s src/b.txt rtl/b.txt || fail "b.txt not extracted by the RTL installer"
echo PASS
