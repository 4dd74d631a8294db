# Installers with filtered executables, sound and picture and PPM-coded
# texts (default options and solid): zeqsfx.exe /s under Wine extracts each bit for bit.
source "$E2E_LIB"
source "$(dirname "$0")/filter_ppm_tree.bash"
[ -x "$ZEQPACK" ] || skip "zeqpack not built"
prepare_silent_wine

command -v python3 >/dev/null || skip "no python3"
new_scratch filter_ppm_wine
make_filter_ppm_tree "$T/tree"

for switches in "${FILTER_PPM_VARIANTS[@]}"; do
  name=${switches:-default}
  name=${name#-}
  # shellcheck disable=SC2086 # the switches are words
  "$ZEQPACK" a $switches -sfx "$ZEQSFX_EXE" "$T/setup-$name.exe" "$T/tree/." > "$T/pack-$name.log" ||
    fail "zeqpack a $switches failed"
  mkdir "$T/run-$name"
  rc=0
  (cd "$T/run-$name" &&
    "${display_run[@]}" bash -c 'source "$E2E_LIB"; run_wine "$0" /s' "$T/setup-$name.exe" \
      > "$T/run-$name.log" 2>&1) || rc=$?
  expect_code 0 "$rc" "zeqsfx.exe /s ($name)"
  same_tree "$T/tree" "$T/run-$name"
done
echo "PASS"
