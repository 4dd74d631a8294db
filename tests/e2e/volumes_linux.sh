# Installers cut into volumes by "zeqpack a -v" (stored, LZ, solid, PPM):
# zeqsfx /s extracts each from its first volume bit for bit, zeqpack l and t
# read the set; a missing middle volume stops with "The required volume is
# absent" once and exit 1; a damaged part gives the packed-data CRC line and
# the entry's CRC failure; the terminal prompt takes the path of a moved
# volume; old-style names work as well.
source "$E2E_LIB"
source "$(dirname "$0")/lz_tree.bash"
source "$(dirname "$0")/volumes_tree.bash"
[ -x "$ZEQSFX" ] && [ -x "$ZEQPACK" ] || skip "programs not built"

new_scratch volumes_linux
make_volume_tree "$T/tree"

for switches in "${VOLUME_VARIANTS[@]}"; do
  name=$(variant_name "$switches")
  pack_volumes "$name" "$switches" "$T/tree" "$ZEQSFX" "$T/$name/setup"
  first=$(volume "$name" 1)
  [ "$(basename "$first")" = setup.part1 ] || fail "$name: first volume $first"
  [ "$(basename "$(volume "$name" 2)")" = setup.part2 ] || fail "$name: second volume"
  "$ZEQPACK" l "$first" > "$T/list-$name.log" || fail "zeqpack l ($name) failed"
  [ "$(grep -c 'random\.bin$' "$T/list-$name.log")" -eq 1 ] || fail "$name: split entry not listed once"
  grep -q 'zz-last\.txt$' "$T/list-$name.log" || fail "$name: the last volume's entry not listed"
  expect_archive_tests_ok "$name" "$first"
  run_installer_silently "$name" "$first"
  diff -r "$T/tree" "$T/run-$name" > /dev/null || fail "$name: extracted tree differs"
done

# A missing middle volume, without a terminal: reported once, at once.
name=lz
cp -r "$T/default" "$T/missing"
rm "$T/missing/setup.part2"
mkdir "$T/run-missing"
rc=0
(cd "$T/run-missing" && timeout 60 "$T/missing/setup.part1" /s < /dev/null > "$T/run-missing.log" 2>&1) || rc=$?
expect_code 1 "$rc" "missing middle volume"
[ "$(grep -c 'The required volume is absent' "$T/run-missing.log")" -eq 1 ] ||
  fail "the absent volume is not reported exactly once"
expect_cut_short missing "$T/run-missing"

# A damaged part: the part's packed CRC and the entry's CRC both fail.
cp -r "$T/m0" "$T/damaged"
part2="$T/damaged/setup.part2"
printf '\x5a\xa5\x5a' | dd of="$part2" bs=1 seek=$(( $(stat -c %s "$part2") / 2 )) conv=notrunc status=none
mkdir "$T/run-damaged"
rc=0
(cd "$T/run-damaged" && "$T/damaged/setup.part1" /s < /dev/null > "$T/run-damaged.log" 2>&1) || rc=$?
expect_code 3 "$rc" "damaged part"
grep -q 'Packed data CRC failed in data.random\.bin' "$T/run-damaged.log" || fail "no packed-data CRC line"
grep -q '^CRC failed in data.random\.bin' "$T/run-damaged.log" || fail "no CRC line for the entry"
expect_cut_short damaged "$T/run-damaged"

# Old-style names: setup, setup.z00, setup.z01, ... (the size in KiB)
mkdir -p "$T/old"
"$ZEQPACK" a -vo -v $(( $(stat -c %s "$ZEQSFX") / 1024 + 64 ))k -sfx "$ZEQSFX" "$T/old/setup" "$T/tree/." \
  > "$T/pack-old.log" || fail "zeqpack -vo failed"
[ -f "$T/old/setup" ] && [ -f "$T/old/setup.z00" ] && [ -f "$T/old/setup.z01" ] ||
  fail "old-style names not made: $(ls "$T/old")"
run_installer_silently old "$T/old/setup"
diff -r "$T/tree" "$T/run-old" > /dev/null || fail "old-style set: extracted tree differs"

# The terminal prompt: the last volume was moved; its new path is typed.
if command -v tmux > /dev/null; then
  cp -r "$T/s" "$T/moved"
  last=$(ls "$T/moved" | sort -V | tail -1)
  mkdir "$T/elsewhere" "$T/run-prompt"
  mv "$T/moved/$last" "$T/elsewhere/$last"
  sock="vol$$"
  tmux -L "$sock" new-session -d -x 150 -y 40 \
    "cd '$T/run-prompt' && '$T/moved/setup.part1' /s; echo \"exit=\$?\" > '$T/prompt.rc'; sleep 30"
  at_exit 'tmux -L "$sock" kill-server 2>/dev/null || true'
  for _ in $(seq 1 300); do
    tmux -L "$sock" capture-pane -p | grep -q 'Type its path' && break
    sleep 0.1
  done
  tmux -L "$sock" capture-pane -p > "$E2E_ARTIFACTS/volumes_tty_prompt.txt"
  grep -q "$T/moved/$last" "$E2E_ARTIFACTS/volumes_tty_prompt.txt" ||
    fail "the prompt does not show the missing volume"
  tmux -L "$sock" send-keys "$T/elsewhere/$last" Enter
  for _ in $(seq 1 300); do [ -s "$T/prompt.rc" ] && break; sleep 0.1; done
  tmux -L "$sock" kill-server 2>/dev/null || true
  grep -q 'exit=0' "$T/prompt.rc" || fail "extraction after the prompt: $(cat "$T/prompt.rc" 2>/dev/null)"
  diff -r "$T/tree" "$T/run-prompt" > /dev/null || fail "tree after the prompt differs"
fi
echo "PASS"
