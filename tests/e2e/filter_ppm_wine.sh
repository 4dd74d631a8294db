# Installers with filtered executables, sound and picture and PPM-coded
# texts (-m4, and solid at the default level): zeqsfx.exe /s under Wine extracts each bit for bit.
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
  pack_installer "$name" "$switches" "$T/tree" "$ZEQSFX_EXE" "$T/setup-$name.exe"
  run_installer_silently "$name" "$T/setup-$name.exe"
  same_tree "$T/tree" "$T/run-$name"
done
echo "PASS"
