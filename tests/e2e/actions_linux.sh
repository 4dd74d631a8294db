# The work a script asks for around the extraction, on Linux: Presetup
# before it (waited for), Delete, desktop-entry shortcuts, Setup with the
# command line's switches and "sfxname", the remembered destination across
# two runs, and TempMode's private folder removed at the end. HOME, the XDG
# folders and TMPDIR point into the scratch folder.
source "$E2E_LIB"
[ -x "$ZEQSFX" ] && [ -x "$ZEQPACK" ] || skip "programs not built"

new_scratch actions_linux
export HOME="$T/home" TMPDIR="$T/tmp"
unset XDG_CONFIG_HOME XDG_DATA_HOME
mkdir -p "$HOME" "$TMPDIR" "$T/outside"
echo precious > "$T/outside/precious.txt"

# --- one installer with every action but TempMode, run silently ---
mkdir -p "$T/tree/bin"
echo payload > "$T/tree/payload.txt"
printf '#!/bin/sh\necho tool\n' > "$T/tree/bin/tool"
printf 'printf "%%s|" "$sfxname" "$@" > setup.marker\n' > "$T/tree/setup.sh"
cat > "$T/script.txt" <<SCRIPT
Path=$T/dest
SavePath
Presetup=pre.sh
Delete=*.bak
Delete=old
Shortcut=D, bin/tool -x, , Starts the tool, Tool
Shortcut=P, bin/tool, Tools, , Tool
Shortcut=T, bin/tool, , , Auto
Shortcut=P, bin/tool, , , Missing, , 
Setup=sh setup.sh /S
SCRIPT
"$ZEQPACK" a -c "$T/script.txt" -sfx "$ZEQSFX" "$T/setup" "$T/tree/." > "$T/pack.log" ||
  fail "zeqpack a failed"

# What an earlier version left in the destination.
mkdir -p "$T/dest/old/deep"
echo 1 > "$T/dest/a.bak"
echo 2 > "$T/dest/b.bak"
echo keep > "$T/dest/keep.txt"
echo x > "$T/dest/old/deep/f.txt"
ln -s "$T/outside" "$T/dest/old/link"
ln -s "$T/outside/precious.txt" "$T/dest/old/file-link"
# Presetup must have finished before the first file is extracted.
cat > "$T/dest/pre.sh" <<'PRE'
#!/bin/sh
sleep 1
if [ -e payload.txt ]; then state=late; else state=before; fi
printf '%s|%s|' "$state" "$sfxname" > presetup.marker
printf '%s|' "$@" >> presetup.marker
PRE
chmod +x "$T/dest/pre.sh"

rc=0
(cd "$T" && setsid "$T/setup" /s /x < /dev/null > "$T/run.log" 2>&1) || rc=$?
expect_code 0 "$rc" "installer with actions"
d="$T/dest"
[ "$(cat "$d/presetup.marker")" = "before|$T/setup|/s|/x|" ] ||
  fail "Presetup: $(cat "$d/presetup.marker")"
[ "$(cat "$d/setup.marker")" = "$T/setup|/S|/s|/x|" ] || fail "Setup: $(cat "$d/setup.marker")"
[ ! -e "$d/a.bak" ] && [ ! -e "$d/b.bak" ] || fail "*.bak not deleted"
[ -e "$d/keep.txt" ] || fail "Delete removed keep.txt"
[ ! -e "$d/old" ] && [ ! -L "$d/old" ] || fail "old not deleted"
[ "$(cat "$T/outside/precious.txt")" = precious ] || fail "Delete went through a link"
[ "$(cat "$d/payload.txt")" = payload ] || fail "payload not extracted"

desktop="$HOME/Desktop/Tool.desktop"
menu="$HOME/.local/share/applications/Tools/Tool.desktop"
auto="$HOME/.config/autostart/Auto.desktop"
for f in "$desktop" "$menu" "$auto"; do
  [ -f "$f" ] || fail "no shortcut $f"
  [ -x "$f" ] || fail "shortcut $f is not executable"
  grep -qx "Path=$d/bin" "$f" || fail "$f: wrong Path: $(cat "$f")"
  if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$f" > "$T/validate.log" 2>&1 || fail "$f: $(cat "$T/validate.log")"
  fi
done
grep -qx "Exec=$d/bin/tool -x" "$desktop" || fail "desktop Exec: $(cat "$desktop")"
grep -qx "Comment=Starts the tool" "$desktop" || fail "no Comment"
grep -qx "Exec=$d/bin/tool" "$menu" || fail "menu Exec: $(cat "$menu")"
grep -q "^%.*%dest=$d\$" "$HOME/.config/ombrel-sfx.conf" || fail "destination not remembered"

# --- the remembered destination: chosen in one run, offered by the next ---
if command -v tmux > /dev/null; then
  printf 'SavePath\nPath=%s\n' "$T/default" > "$T/save.txt"
  "$ZEQPACK" a -c "$T/save.txt" -sfx "$ZEQSFX" "$T/save-setup" "$T/tree/." > "$T/pack2.log" ||
    fail "zeqpack a (SavePath) failed"
  session=zeq_actions_$$
  start() { tmux_run "$T" "env HOME='$HOME' TMPDIR='$TMPDIR' '$T/save-setup'"; }
  start
  wait_for "Destination folder: $T/default" 10
  tmux send-keys -t "$session" b Enter
  wait_for "Select destination folder [" 10
  tmux send-keys -t "$session" "$T/chosen" Enter
  wait_for "Destination folder: $T/chosen" 10
  tmux send-keys -t "$session" Enter
  wait_for "EXIT=0" 20
  [ -e "$T/chosen/payload.txt" ] || fail "the chosen folder was not filled"
  start
  wait_for "Destination folder: $T/chosen" 10
  tmux send-keys -t "$session" c Enter
  wait_for "EXIT=255" 10
  tmux kill-session -t "$session" 2> /dev/null || true
fi

# --- TempMode: a private folder, Setup run there, gone at the end ---
printf 'pwd > "%s/tempmode.marker"\nstat -c %%a . >> "%s/tempmode.marker"\nls >> "%s/tempmode.marker"\n' \
  "$T" "$T" "$T" > "$T/tree/run.sh"
printf 'TempMode\nSetup=sh run.sh\n' > "$T/temp.txt"
"$ZEQPACK" a -c "$T/temp.txt" -sfx "$ZEQSFX" "$T/temp-setup" "$T/tree/." > "$T/pack3.log" ||
  fail "zeqpack a (TempMode) failed"
mkdir "$T/start"
rc=0
(cd "$T/start" && setsid "$T/temp-setup" /s < /dev/null > "$T/temp.log" 2>&1) || rc=$?
expect_code 0 "$rc" "TempMode installer"
folder=$(sed -n 1p "$T/tempmode.marker")
case "$folder" in "$TMPDIR"/ZeqSFX[0-9]*) ;; *) fail "TempMode folder: $folder" ;; esac
[ "$(sed -n 2p "$T/tempmode.marker")" = 700 ] || fail "TempMode folder is not private"
grep -qx payload.txt "$T/tempmode.marker" || fail "Setup did not run in the extracted files"
[ ! -e "$folder" ] || fail "TempMode folder left behind"
[ -z "$(ls -A "$TMPDIR")" ] || fail "left in TMPDIR: $(ls -A "$TMPDIR")"

# --- failures of actions are silent and change nothing about the result ---
printf 'Path=%s\nSavePath\nPresetup=missing-tool\nSetup=no-such-program /x\nShortcut=D, bin/tool\n' \
  "$T/quiet" > "$T/quiet.txt"
"$ZEQPACK" a -c "$T/quiet.txt" -sfx "$ZEQSFX" "$T/quiet-setup" "$T/tree/." > "$T/pack4.log" ||
  fail "zeqpack a (failures) failed"
echo in-the-way > "$T/blocker"
rc=0
(cd "$T" && HOME="$T/blocker" setsid "$T/quiet-setup" /s < /dev/null > "$T/quiet.log" 2>&1) || rc=$?
expect_code 0 "$rc" "installer whose actions fail"
[ -e "$T/quiet/payload.txt" ] || fail "failing actions stopped the extraction"
[ ! -s "$T/quiet.log" ] || fail "failing actions printed: $(cat "$T/quiet.log")"
echo "PASS"
