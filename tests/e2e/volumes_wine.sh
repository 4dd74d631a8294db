# Installers with the Windows module cut into volumes by "zeqpack a -v"
# (stored, LZ, solid, PPM), named setup.part1.exe, setup.part2.zeq, ...:
# zeqsfx.exe /s under Wine extracts each bit for bit. (Runs that end in
# errors show the dialog: dialog_next_volume.sh drives those.)
source "$E2E_LIB"
source "$(dirname "$0")/lz_tree.bash"
source "$(dirname "$0")/volumes_tree.bash"
[ -x "$ZEQPACK" ] || skip "zeqpack not built"
prepare_silent_wine

new_scratch volumes_wine
make_volume_tree "$T/tree"

for switches in "${VOLUME_VARIANTS[@]}"; do
  name=$(variant_name "$switches")
  pack_volumes "$name" "$switches" "$T/tree" "$ZEQSFX_EXE" "$T/$name/setup.exe"
  [ "$(basename "$(volume "$name" 1)")" = setup.part1.exe ] || fail "$name: first volume"
  [ "$(basename "$(volume "$name" 2)")" = setup.part2.zeq ] || fail "$name: second volume"
  run_installer_silently "$name" "$(volume "$name" 1)"
  diff -r "$T/tree" "$T/run-$name" > /dev/null || fail "$name: extracted tree differs"
done

echo "PASS"
