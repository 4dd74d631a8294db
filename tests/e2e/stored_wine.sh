# zeqsfx.exe /s under Wine, built by "zeqpack a -sfx" (the exe's bytes, then
# the archive), extracts the tree into the current folder; compared from the
# Linux side.
source "$E2E_LIB"
source "$(dirname "$0")/stored_tree.bash"
[ -x "$ZEQPACK" ] || skip "zeqpack not built"
prepare_silent_wine

new_scratch stored_wine
make_tree "$T/tree"
"$ZEQPACK" a -sfx "$ZEQSFX_EXE" "$T/setup.exe" "$T/tree/." > "$T/pack.log" || fail "zeqpack a failed"

mkdir "$T/run"
rc=0
(cd "$T/run" && "${display_run[@]}" bash -c 'source "$E2E_LIB"; run_wine "$0" /s' "$T/setup.exe" \
  > "$T/run.log" 2>&1) || rc=$?
expect_code 0 "$rc" "zeqsfx.exe /s"
compare_trees "$T/tree" "$T/run" windows
echo "PASS"
