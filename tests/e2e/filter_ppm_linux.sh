# Installers whose executables, sound and picture go through filters and
# whose texts go through PPM (-m4, and solid at the default level, where only sound and
# picture are filtered): zeqsfx /s extracts them bit for bit, zeqpack t passes.
source "$E2E_LIB"
source "$(dirname "$0")/filter_ppm_tree.bash"
[ -x "$ZEQSFX" ] && [ -x "$ZEQPACK" ] || skip "programs not built"
command -v python3 >/dev/null || skip "no python3"

new_scratch filter_ppm_linux
make_filter_ppm_tree "$T/tree"

for switches in "${FILTER_PPM_VARIANTS[@]}"; do
  name=${switches:-default}
  name=${name#-}
  pack_installer "$name" "$switches" "$T/tree" "$ZEQSFX" "$T/setup-$name"
  # Solid streams keep executables and text on LZ, which reaches across files.
  [ "$switches" = -s ] || grep -Eq '^Adding bin.bash .* x86' "$T/pack-$name.log" ||
    fail "$name: bash not filtered"
  grep -Eq '^Adding media.tone\.wav .* (audio|delta):4' "$T/pack-$name.log" ||
    fail "$name: tone.wav not filtered"
  grep -Eq '^Adding media.pic\.bmp .* (rgb:900|delta:3)' "$T/pack-$name.log" ||
    fail "$name: pic.bmp not filtered"
  [ "$switches" = -s ] || grep -Eq '^Adding doc.doc0\.txt .* ppm' "$T/pack-$name.log" ||
    fail "$name: text not coded with PPM"
  "$ZEQPACK" l "$T/setup-$name" > "$T/list-$name.log" || fail "zeqpack l ($name) failed"
  grep -Eq ' m[34]\+? +bin.bash$' "$T/list-$name.log" || fail "$name: bash not listed as m3/m4"

  run_installer_silently "$name" "$T/setup-$name"
  same_tree "$T/tree" "$T/run-$name"
  expect_archive_tests_ok "$name" "$T/setup-$name"
done
echo "PASS"
