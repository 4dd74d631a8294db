# zeqsfx /s, built by "zeqpack a -sfx" from a real tree, extracts it bit for
# bit into the current folder, with file times and the read-only attribute.
source "$E2E_LIB"
source "$(dirname "$0")/stored_tree.bash"
[ -x "$ZEQSFX" ] && [ -x "$ZEQPACK" ] || skip "programs not built"

new_scratch stored_linux
make_tree "$T/tree"
"$ZEQPACK" a -sfx "$ZEQSFX" "$T/setup" "$T/tree/." > "$T/pack.log" || fail "zeqpack a failed"
chmod +x "$T/setup"

mkdir "$T/run"
rc=0
(cd "$T/run" && run_setup "$T/setup" /s > "$T/run.log" 2>&1) || rc=$?
expect_code 0 "$rc" "zeqsfx /s"
compare_trees "$T/tree" "$T/run"

# The archiver's own test and extraction see the same archive.
"$ZEQPACK" t "$T/setup" > "$T/test.log" || fail "zeqpack t failed"
"$ZEQPACK" x -d "$T/x" "$T/setup" > "$T/x.log" || fail "zeqpack x failed"
compare_trees "$T/tree" "$T/x"

# A second run over the finished tree skips every file (nothing can be
# asked without a terminal) and leaves them unchanged; the existing folders
# count as extracted, so this is no warning.
echo changed > "$T/run/empty.txt"
rc=0
(cd "$T/run" && run_setup "$T/setup" /s < /dev/null > "$T/again.log" 2>&1) || rc=$?
expect_code 0 "$rc" "second zeqsfx /s"
[ "$(cat "$T/run/empty.txt")" = changed ] || fail "an existing file was replaced without asking"
: > "$T/run/empty.txt"
touch -r "$T/tree/empty.txt" "$T/run/empty.txt"
compare_trees "$T/tree" "$T/run"

# A damaged copy: one flipped byte in the random file's data fails its CRC,
# that file is not left behind, and the exit code is 3.
offset=$(grep -abo 'random.bin' "$T/setup" | head -1 | cut -d: -f1)
[ -n "$offset" ] || fail "entry not found in the installer"
cp "$T/setup" "$T/damaged"
printf '\xff' | dd of="$T/damaged" bs=1 seek=$((offset + 1000)) conv=notrunc status=none
mkdir "$T/broken"
rc=0
(cd "$T/broken" && run_setup "$T/damaged" /s > "$T/broken.log" 2>&1) || rc=$?
expect_code 3 "$rc" "damaged installer"
[ ! -e "$T/broken/Папка/random.bin" ] || fail "a file that failed its CRC was left behind"
grep -q "CRC failed in Папка" "$T/broken.log" || fail "no CRC error line"
echo "PASS"
