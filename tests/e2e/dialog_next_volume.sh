# Volume sets under Wine and Xvfb. The last volume was moved: "Next volume
# is required" appears, the test types the new path with xdotool and presses
# OK, and the extraction finishes. A missing middle volume: Cancel in the
# dialog, the error box, exit 1, the files before it whole and no partial
# file. A damaged part: exit 3 and no partial file. Screenshots go to
# $E2E_ARTIFACTS.
source "$E2E_LIB"
source "$(dirname "$0")/lz_tree.bash"
source "$(dirname "$0")/volumes_tree.bash"
require_dialog_tools Xvfb xdotool import

new_scratch dialog_next_volume
cd "$T"
start_wine_display

make_volume_tree "$T/tree"
pack_volumes set -m0 "$T/tree" "$ZEQSFX_EXE" "$T/set/setup.exe"
last=$(basename "$(tail -1 "$T/volumes-set")")
mkdir -p "$T/moved"

title="Next volume is required"
# The dialog with the focus in the path field (Tab from Browse selects it).
wait_dialog() {
  w=$(timeout 120 xdotool search --sync --onlyvisible --name "^$title\$" | head -1) ||
    fail "no next-volume dialog"
  timeout 30 xdotool windowactivate --sync "$w" 2>/dev/null || xdotool windowfocus "$w"
}

# --- OK with the moved volume's new path ---
mv "$T/set/$last" "$T/moved/$last"
launch run-ok set/setup.part1.exe /s
wait_dialog
import -window root "$E2E_ARTIFACTS/dialog_next_volume.png"
xdotool key --window "$w" Tab
xdotool type --window "$w" --delay 20 "Z:${T//\//\\}\\moved\\$last"
import -window root "$E2E_ARTIFACTS/dialog_next_volume_typed.png"
xdotool key --window "$w" Return
finish
expect_code 0 "$rc" "extraction after the dialog"
diff -r "$T/tree" "$T/run-ok" > /dev/null || fail "tree after the dialog differs"

# After errors: the summary box, then Close; the log is kept as a picture.
close_after_errors() {  # picture name
  local box d
  box=$(timeout 120 xdotool search --sync --onlyvisible --name '^Error$' | head -1) ||
    fail "no error box"
  for _ in $(seq 1 20); do
    xdotool getwindowgeometry "$box" > /dev/null 2>&1 || break
    xdotool windowfocus "$box" 2> /dev/null || true
    xdotool key --window "$box" Return 2> /dev/null || true
    sleep 0.5
  done
  d=$(timeout 30 xdotool search --sync --onlyvisible --name '^Ombrel self-extracting archive$' |
    head -1) || fail "no start dialog after the errors"
  import -window root "$E2E_ARTIFACTS/dialog_next_volume_$1.png"
  for _ in $(seq 1 20); do
    kill -0 "$app_pid" 2> /dev/null || break
    xdotool windowfocus "$d" 2> /dev/null || true
    xdotool key --window "$d" Return 2> /dev/null || true
    sleep 0.5
  done
}

# --- a missing middle volume: Cancel, the volume is absent ---
mv "$T/moved/$last" "$T/set/$last"
second=$(basename "$(sed -n 2p "$T/volumes-set")")
mv "$T/set/$second" "$T/moved/$second"
launch run-cancel set/setup.part1.exe /s
wait_dialog
xdotool key --window "$w" Escape
close_after_errors absent
finish
expect_code 1 "$rc" "Cancel in the next-volume dialog"
expect_cut_short absent "$T/run-cancel"
mv "$T/moved/$second" "$T/set/$second"

# --- a damaged part: the packed-data CRC and the entry's CRC fail ---
part2="$T/set/$second"
printf '\x5a\xa5\x5a' | dd of="$part2" bs=1 seek=$(( $(stat -c %s "$part2") / 2 )) conv=notrunc status=none
launch run-damaged set/setup.part1.exe /s
close_after_errors damaged
finish
expect_code 3 "$rc" "damaged part"
expect_cut_short damaged "$T/run-damaged"
echo "PASS"
