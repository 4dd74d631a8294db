# The actions of an installer's script under Wine: Presetup waited for,
# Delete (never through a link), shell links in the prefix's Desktop and
# Start-menu folders, the remembered destination in HKEY_CURRENT_USER, Setup
# with the command line's switches and "sfxname", TempMode's folder removed.
# The prefix is this test's own, its user folders real folders inside it,
# so nothing reaches the real home.
source "$E2E_LIB"
have_wine || skip "no zeqsfx.exe or no wine64"
[ -x "$ZEQPACK" ] || skip "no zeqpack"
command -v x86_64-w64-mingw32-gcc > /dev/null || skip "no MinGW compiler for the helper program"

new_scratch actions_wine
export WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export WINEPREFIX="$E2E_WORK/actions-wineprefix" HOME="$E2E_WORK/actions-winehome"
mkdir -p "$HOME"
display_run=()
if [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run > /dev/null || skip "no display and no xvfb-run"
  display_run=(xvfb-run -a)
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  run_wine wineboot --init > "$T/wineboot.log" 2>&1 || fail "wineboot failed"
  /usr/lib/wine/wineserver -w
  # Wine links the user's folders to the home folder: make them its own.
  for link in "$WINEPREFIX"/drive_c/users/*/*; do
    if [ -L "$link" ]; then rm "$link" && mkdir "$link"; fi
  done
fi
user_dir="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}"
[ -d "$user_dir/Desktop" ] && [ ! -L "$user_dir/Desktop" ] || fail "no Desktop folder in the prefix"
start_menu="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
rm -rf "$WINEPREFIX/drive_c/zeqdest" "$user_dir/Desktop/Tool.lnk" "$start_menu/Tools" \
  "$start_menu/StartUp/tool.exe.lnk" "$user_dir/AppData/Local/Temp"/ZeqSFX*
run_wine reg delete 'HKCU\Software\Ombrel SFX' /f > /dev/null 2>&1 || true

x86_64-w64-mingw32-gcc -O2 -s -o "$T/helper.exe" "$(dirname "$0")/actions_helper.c" ||
  fail "helper does not build"
mkdir -p "$T/tree" "$T/markers" "$T/outside"
echo payload > "$T/tree/payload.txt"
cp "$T/helper.exe" "$T/tree/setup.exe"
cp "$T/helper.exe" "$T/tree/tool.exe"
echo precious > "$T/outside/precious.txt"
markers=$(run_wine winepath -w "$T/markers" 2> /dev/null | tr -d '\r')
export HELPER_MARKERS="$markers"

printf '%s\r\n' 'Path=C:\zeqdest' SavePath Presetup=pre.exe 'Delete=*.bak' Delete=old \
  'Shortcut=D, tool.exe -x, , Starts the tool, Tool' 'Shortcut=P, tool.exe, Tools, , Tool' \
  'Shortcut=T, tool.exe' 'Setup=setup.exe /S' > "$T/script.txt"
"$ZEQPACK" a -c "$T/script.txt" -sfx "$ZEQSFX_EXE" "$T/setup.exe" "$T/tree/." > "$T/pack.log" ||
  fail "zeqpack a failed"

d="$WINEPREFIX/drive_c/zeqdest"
mkdir -p "$d/old/deep"
cp "$T/helper.exe" "$d/pre.exe"
echo 1 > "$d/a.bak"
echo keep > "$d/keep.txt"
echo x > "$d/old/deep/f.txt"
ln -s "$T/outside" "$d/old/link"

rc=0
start=$(date +%s%N)
(cd "$T" && "${display_run[@]}" bash -c 'source "$E2E_LIB"; run_wine "$0" /s /x' "$T/setup.exe" \
  > "$T/run.log" 2>&1) || rc=$?
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
expect_code 0 "$rc" "zeqsfx.exe with actions"
sfx=$(run_wine winepath -w "$T/setup.exe" 2> /dev/null | tr -d '\r')
pre=$(cat "$T/markers/pre.marker" 2> /dev/null) || fail "Presetup did not run"
[ "$pre" = "before|$sfx|C:\\zeqdest|/s|/x|" ] || fail "Presetup: $pre"
# Setup is not waited for: it writes its marker a second after it started.
for _ in $(seq 1 100); do [ -s "$T/markers/setup.marker" ] && break; sleep 0.1; done
setup=$(cat "$T/markers/setup.marker" 2> /dev/null) || fail "Setup did not run"
[ "$setup" = "late|$sfx|C:\\zeqdest|/S|/s|/x|" ] || fail "Setup: $setup"
# Presetup sleeps a second and was waited for; Setup (an .exe) was not.
[ "$elapsed_ms" -ge 1000 ] || fail "the run took only $elapsed_ms ms"
[ ! -e "$d/a.bak" ] && [ -e "$d/keep.txt" ] || fail "Delete=*.bak"
[ ! -e "$d/old" ] && [ ! -L "$d/old" ] || fail "Delete=old"
[ "$(cat "$T/outside/precious.txt" 2> /dev/null)" = precious ] || fail "Delete went through a link"
[ -f "$user_dir/Desktop/Tool.lnk" ] || fail "no Desktop shortcut"
[ -f "$start_menu/Tools/Tool.lnk" ] || fail "no Start-menu shortcut"
[ -f "$start_menu/StartUp/tool.exe.lnk" ] || fail "no Startup shortcut"
strings -el -n 2 "$user_dir/Desktop/Tool.lnk" > "$T/link.txt"
grep -qx 'Starts the tool' "$T/link.txt" || fail "no description in the link"
grep -qx -- '-x' "$T/link.txt" || fail "no arguments in the link"
grep -qxF 'C:\zeqdest' "$T/link.txt" || fail "no working folder in the link"
run_wine reg query 'HKCU\Software\Ombrel SFX' > "$T/reg.txt" 2>&1 || fail "no registry key"
tr -d '\r' < "$T/reg.txt" | grep -q 'C%%zeqdest[[:space:]]*REG_SZ[[:space:]]*C:\\zeqdest$' ||
  fail "registry value: $(cat "$T/reg.txt")"

# TempMode: extracted into ZeqSFX<n> of the temporary folder, Setup run
# there and waited for, the folder gone at the end.
printf '%s\r\n' TempMode 'Setup=setup.exe' > "$T/temp.txt"
"$ZEQPACK" a -c "$T/temp.txt" -sfx "$ZEQSFX_EXE" "$T/temp-setup.exe" "$T/tree/." > "$T/pack2.log" ||
  fail "zeqpack a (TempMode) failed"
rm -f "$T/markers/setup.marker"
rc=0
(cd "$T" && "${display_run[@]}" bash -c 'source "$E2E_LIB"; run_wine "$0" /s' "$T/temp-setup.exe" \
  > "$T/temp.log" 2>&1) || rc=$?
expect_code 0 "$rc" "zeqsfx.exe TempMode"
setup=$(cat "$T/markers/setup.marker" 2> /dev/null) || fail "TempMode Setup did not run"
case "$setup" in late*'\Temp\ZeqSFX'[0-9]*) ;; *) fail "TempMode Setup: $setup" ;; esac
left=$(ls -d "$user_dir/AppData/Local/Temp"/ZeqSFX* 2> /dev/null || true)
[ -z "$left" ] || fail "TempMode folder left behind: $left"
echo "PASS"
