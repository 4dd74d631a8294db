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
  pack_installer "$name" "$switches" "$T/tree" "$ZEQSFX_EXE" "$T/setup-$name.exe"
  run_installer_silently "$name" "$T/setup-$name.exe"
  compare_trees "$T/tree" "$T/run-$name" windows
done
echo "PASS"
