# Compressed installers (default level and -m5, solid and not) with the
# Windows module: zeqsfx.exe /s under Wine extracts each bit for bit.
source "$E2E_LIB"
source "$(dirname "$0")/lz_tree.bash"
[ -x "$ZEQPACK" ] || skip "zeqpack not built"
prepare_silent_wine

new_scratch lz_wine
make_lz_tree "$T/tree"

for switches in "${LZ_VARIANTS[@]}"; do
  name=$(variant_name "$switches")
  # shellcheck disable=SC2086 # the switches are words
  "$ZEQPACK" a $switches -sfx "$ZEQSFX_EXE" "$T/setup-$name.exe" "$T/tree/." > "$T/pack-$name.log" ||
    fail "zeqpack a $switches failed"
  mkdir "$T/run-$name"
  rc=0
  (cd "$T/run-$name" &&
    "${display_run[@]}" bash -c 'source "$E2E_LIB"; run_wine "$0" /s' "$T/setup-$name.exe" \
      > "$T/run-$name.log" 2>&1) || rc=$?
  expect_code 0 "$rc" "zeqsfx.exe /s ($name)"
  compare_trees "$T/tree" "$T/run-$name"
done
echo "PASS"
