# HTML texts of the start and the license dialog under Wine and Xvfb, where
# the browser control cannot be had (its engine is not installed, and the
# tests' Wine environment leaves the control out): both texts appear as plain
# text in the dialogs' own text controls, tags gone, paragraphs kept, and no
# host window is left over them. Screenshots and the controls' texts go to
# the artifacts folder.
source "$E2E_LIB"
have_wine || skip "no Windows module or no wine64"
[ -x "$ZEQPACK" ] || skip "no zeqpack"
for tool in Xvfb xdotool import; do command -v $tool >/dev/null || skip "no $tool"; done
window_text_exe="$(dirname "$ZEQSFX_EXE")/window_text.exe"
[ -f "$window_text_exe" ] || skip "no window_text.exe beside the module"

new_scratch dialog_html_text_wine
cd "$T"
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$E2E_WORK/wineprefix}

xvfb_pid=
app_pid=
cleanup() {
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
}
at_exit cleanup
if [ -z "${DISPLAY:-}" ]; then
  # The server picks a free display and writes its number once it is ready.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> xvfb.display 2> xvfb.log &
  xvfb_pid=$!
  wait_until 30 test -s xvfb.display || fail "Xvfb did not start"
  export DISPLAY=":$(head -1 xvfb.display)"
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  timeout 300 /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
fi

mkdir -p src
printf 'zeq-html-payload\n' > src/a.txt
printf '%s\r\n' 'Title=Tools setup' 'Text' '{' \
  '<html><body><p><b>Welcome</b></p><p>This installs <b>the tools</b> &amp; their help.</p>' \
  '<ul><li>fast</li><li>small</li></ul></body></html>' '}' \
  'License=Terms of use' '{' '<p>You may <i>use</i> the tools.</p><p>You may not sell them.</p>' \
  '}' > script.txt
"$ZEQPACK" a -m3 -c script.txt -sfx "$ZEQSFX_EXE" setup.exe src/. > pack.log || fail "zeqpack a"

shot() { import -window root "$ART/$1.png" 2>/dev/null || true; }
# The controls of the window with caption $2, as window_text.exe reads them:
# "id<TAB>class<TAB>text" per control; kept as $ART/$1.txt.
controls() {  # name, caption
  timeout 60 /usr/lib/wine/wine64 "$window_text_exe" "$2" 2>/dev/null | tr -d '\r' \
    > "$ART/$1.txt" || true
  cat "$ART/$1.txt"
}
find_window() {  # caption, seconds -> window id
  local w
  w=$(timeout "$2" xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -1) || true
  [ -n "$w" ] && xdotool getwindowgeometry "$w" >/dev/null 2>&1 || return 1
  echo "$w"
}
click_du() {  # window, x, y in dialog units of the 347 x 224 templates
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $(( X + $2 * WIDTH / 347 )) $(( Y + $3 * HEIGHT / 224 )) click 1
}
click_until_gone() {  # window, x, y
  for _ in $(seq 1 20); do
    xdotool getwindowgeometry "$1" >/dev/null 2>&1 || return 0
    click_du "$1" "$2" "$3" 2>/dev/null || true
    sleep 0.5
  done
  fail "the window does not close"
}
# Waits until control $3 of the window captioned $2 holds $4; fails after $5 s.
wait_for_text() {  # name, caption, control id, text, seconds
  local i
  for ((i = 0; i < $5; i++)); do
    controls "$1" "$2" | awk -F'\t' -v id="$3" '$1 == id { print $3 }' | grep -qF -- "$4" &&
      return 0
    sleep 1
  done
  fail "$1: control $3 never showed \"$4\" (last read: $ART/$1.txt)"
}
# The text of control $2 in the controls read last as $1: no tag, no entity,
# no host window left.
expect_plain() {  # name, control id
  local text
  text=$(awk -F'\t' -v id="$2" '$1 == id { print $3 }' "$ART/$1.txt")
  grep -q '[<>]\|&amp;' <<< "$text" && fail "$1: the text still holds markup: $text"
  grep -q 'ZeqHtmlClassName' "$ART/$1.txt" && fail "$1: a host window is left over the text"
  return 0
}

mkdir run
note_log "$T/run.log"
(cd run && exec timeout 180 /usr/lib/wine/wine64 "$T/setup.exe") > run.log 2>&1 &
app_pid=$!

w=$(find_window "Terms of use" 60) || fail "no license dialog"
wait_for_text license "Terms of use" 101 "You may use the tools." 30
shot license_html_text
expect_plain license 101
# The paragraphs stay apart.
grep -qF 'You may use the tools.\n\nYou may not sell them.' "$ART/license.txt" ||
  fail "the license text lost its paragraphs: $(cat "$ART/license.txt")"
click_until_gone "$w" 241 214  # Accept

w=$(find_window "Tools setup" 60) || fail "no start dialog after the license"
wait_for_text start "Tools setup" 103 "This installs the tools their help." 30
shot start_html_text
expect_plain start 103
grep -qF 'Welcome' "$ART/start.txt" || fail "the heading is missing: $(cat "$ART/start.txt")"
click_until_gone "$w" 308 214  # Cancel
set +e; wait "$app_pid"; rc=$?; set -e
app_pid=
expect_code 255 "$rc" "Cancel after the license"
[ -z "$(ls -A run)" ] || fail "Cancel left files"
echo PASS
