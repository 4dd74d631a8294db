# The Windows start dialog under Wine and Xvfb, driven with xdotool: its
# states (caption, bitmap, text, destination: read back from the window's
# controls by window_text.exe), Install, Cancel, silent runs, a damaged entry
# (the log's lines), an existing file, a destination that cannot be entered
# and Cancel once a long extraction is under way. Screenshots and the
# controls' texts go to the artifacts folder.
source "$E2E_LIB"
require_dialog_tools Xvfb xdotool import
window_text_exe="$(dirname "$ZEQSFX_EXE")/window_text.exe"
[ -f "$window_text_exe" ] || skip "no window_text.exe beside the module"

new_scratch dialog_start_dialog
cd "$T"
start_wine_display

mkdir -p src/sub
printf 'zeq-e2e-payload\n' > src/a.txt
head -c 100000 /dev/urandom > src/sub/b.bin
"$ZEQPACK" a -m0 -sfx "$ZEQSFX_EXE" setup.exe src/. >/dev/null
cp "$ZEQSFX_EXE" bare.exe

caption="Ombrel self-extracting archive"
same_tree() { expect_same_tree src "$1"; }

kLog=103 kDestination=101 kBitmap=105 kInstall=1

install_button() { click_du "$1" 241 214; }
cancel_button() { click_du "$1" 308 214; }
# Presses Return in a message box until it is gone: on a loaded machine a
# single key press can arrive before the box has the focus. The box's window
# may linger unmapped, and a Return sent after it would press the dialog's
# default button: only a box still shown gets one, then time to go away.
box_shown() { xdotool search --onlyvisible --name "^Error\$" 2>/dev/null | grep -qx "$1"; }
box_gone() { ! box_shown "$1"; }
dismiss_box() {  # box window
  for _ in $(seq 1 10); do
    box_shown "$1" || return 0
    xdotool windowfocus "$1" 2>/dev/null || true
    xdotool key --window "$1" Return 2>/dev/null || true
    wait_until 3 box_gone "$1" && return 0
  done
  fail "the message box does not close"
}
# Clicks Close until the program has ended (same reason).
close_until_exit() {  # window
  for _ in $(seq 1 20); do
    kill -0 "$app_pid" 2>/dev/null || return 0
    install_button "$1" 2>/dev/null || true
    sleep 0.5
  done
}

# --- the module alone: no archive, the log shows why; Cancel gives 255 ---
launch bare bare.exe
w=$(find_window "$caption" 60) || fail "no start dialog for the bare module"
wait_for_text bare_module "$caption" $kLog "The archive is either in unknown format or damaged" 60
shot bare_module
cancel_button "$w"
finish
expect_code 255 $rc "bare module, Cancel"

# --- an installer: default instructions, destination; Cancel ---
launch cancel setup.exe
w=$(find_window "$caption" 60) || fail "no start dialog"
wait_for_text installer_start "$caption" $kLog "Press Install button to start extraction." 60
shot installer_start
[ "$(xdotool getwindowname "$w")" = "$caption" ] || fail "caption"
start_controls=$(cat "$ART/installer_start.txt")
grep -qF "use browse button to select the destination folder" <<< "${start_controls,,}" ||
  fail "the instructions lack the Browse line"
grep -q '<b>\|<li>' <<< "$(awk -F'\t' '$1 == 103' <<< "$start_controls")" &&
  fail "the instructions still hold tags"
awk -F'\t' '$1 == 105 && $4 == "bitmap"' <<< "$start_controls" | grep -q . ||
  fail "the side panel holds no bitmap"
destination=$(awk -F'\t' '$1 == 101 { print $3 }' <<< "$start_controls")
[[ ${destination,,} == *'\cancel' || ${destination,,} == *'\cancel\' ]] ||
  fail "destination field reads \"$destination\", not the current folder"
[ "$(awk -F'\t' '$1 == 1 { print $3 }' <<< "$start_controls")" = "Install" ] ||
  fail "the first button does not read Install"
cancel_button "$w"
finish
expect_code 255 $rc "Cancel before Install"
[ -z "$(ls -A cancel)" ] || fail "Cancel left files"

# --- Install extracts into the current folder ---
launch install setup.exe
w=$(find_window "$caption" 60) || fail "no start dialog"
wait_for_text install_start "$caption" $kLog "Press Install button" 60
install_button "$w"
finish
expect_code 0 $rc "Install"
same_tree install

# --- silent: runs to the end without anyone; the dialog is never drawn
# (Wine maps the ended dialog's window for an instant, unpainted) ---
launch silent setup.exe /s
finish
expect_code 0 $rc "silent run"
[ -z "$(xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null || true)" ] ||
  fail "a silent run left its dialog open"
same_tree silent

# --- a damaged entry: the report box, Close, exit 3 ---
cp setup.exe damaged.exe
offset=$(grep -obUa 'zeq-e2e-payload' damaged.exe | tail -1 | cut -d: -f1)
[ -n "$offset" ] || fail "stored data not found"
printf 'J' | dd of=damaged.exe bs=1 seek="$offset" conv=notrunc 2>/dev/null
launch broken damaged.exe
w=$(find_window "$caption" 60) || fail "no start dialog"
wait_for_text damaged_start "$caption" $kLog "Press Install button" 60
install_button "$w"
box=$(find_window "Error" 30) || fail "no report box"
shot damaged_report
dismiss_box "$box"
# The log shows the work and the failure; the first button reads Close.
wait_for_text damaged_close "$caption" $kInstall "Close" 30
shot damaged_close
damaged_log=$(control_text damaged_log "$caption" $kLog)
for line in "Extracting a.txt" "CRC failed in a.txt" "Extracting sub\\b.bin"; do
  grep -qF -- "$line" <<< "$damaged_log" || fail "the log lacks \"$line\": $damaged_log"
done
close_until_exit "$w"
finish
expect_code 3 $rc "damaged entry"
[ ! -e broken/a.txt ] || fail "the entry that failed its CRC was left behind"
cmp -s src/sub/b.bin broken/sub/b.bin || fail "the entry after the damaged one is missing"

# --- an existing file: No in the replace prompt leaves it as it is and the
# rest is extracted ---
mkdir -p existing
printf 'mine\n' > existing/a.txt
launch existing setup.exe
w=$(find_window "$caption" 60) || fail "no start dialog"
wait_for_text existing_start "$caption" $kLog "Press Install button" 60
install_button "$w"
p=$(find_window "Confirm file replace" 60) || fail "no replace prompt for the existing file"
for _ in $(seq 1 10); do
  xdotool windowfocus "$p" 2>/dev/null || true
  xdotool key --window "$p" n 2>/dev/null || true
  wait_until 3 bash -c "! xdotool search --onlyvisible --name '^Confirm file replace\$' | grep -qx $p" && break
done
finish
expect_code 0 $rc "Install over an existing file"
[ "$(cat existing/a.txt)" = mine ] || fail "the existing a.txt was replaced"
cmp -s src/sub/b.bin existing/sub/b.bin || fail "sub/b.bin not extracted beside the existing file"

# --- a destination that cannot be entered: one box, exit 1, nothing written ---
# A plain file stands where a folder of the destination must go. (The name
# is typed lower-case and without a colon: xdotool under Xvfb loses shifts.)
mkdir -p blocked
printf 'x' > blocked/afile
launch blocked setup.exe
w=$(find_window "$caption" 60) || fail "no start dialog"
wait_for_text blocked_start "$caption" $kLog "Press Install button" 60
click_du "$w" 170 162  # the destination field
xdotool key --window "$w" End shift+Home
xdotool type --window "$w" --delay 20 'afile\sub'
wait_for_text blocked_typed "$caption" $kDestination 'afile\sub' 30
install_button "$w"
box=$(find_window "Error" 30) || fail "no box for the destination"
shot destination_not_accessible
dismiss_box "$box"
finish
expect_code 1 $rc "destination that cannot be entered"
[ "$(ls -A blocked)" = afile ] || fail "files written although the destination failed"

# --- Cancel once a long extraction is under way (the first file exists and
# has grown; its size is set in advance, its blocks tell what was written):
# 255, no partial file. The PPM-coded random text after it takes seconds to
# decode, so the click lands before the end however fast the machine ---
mkdir big
head -c 100000000 /dev/zero > big/huge.bin
head -c 3000000 /dev/urandom | base64 -w 76 > big/z-tail.txt
"$ZEQPACK" a -mc=ppm -sfx "$ZEQSFX_EXE" bigsetup.exe big/. >/dev/null
rm -rf big
launch stop bigsetup.exe
w=$(find_window "$caption" 60) || fail "no start dialog"
wait_for_text stop_start "$caption" $kLog "Press Install button" 60
install_button "$w"
grown() { [ "$(allocated_kib stop/huge.bin || echo 0)" -ge 4096 ]; }
wait_until 120 grown || fail "the extraction never got under way (huge.bin did not grow)"
kill -0 "$app_pid" 2>/dev/null || fail "the extraction ended before Cancel"
cancel_button "$w"
shot cancelled_extraction
finish
rm -f bigsetup.exe
expect_code 255 $rc "Cancel during extraction"
[ ! -e stop/z-tail.txt ] || fail "the last file was left behind"
if [ -e stop/huge.bin ]; then
  cmp -s stop/huge.bin <(head -c 100000000 /dev/zero) || fail "a partial file was left behind"
fi
echo PASS
