# HTML texts of the start and the license dialog under Wine and Xvfb, where
# the browser control cannot be had (its engine is not installed, and the
# tests' Wine environment leaves the control out): both texts appear as plain
# text in the dialogs' own text controls, tags gone, paragraphs kept, and no
# host window is left over them. Screenshots and the controls' texts go to
# the artifacts folder.
source "$E2E_LIB"
require_dialog_tools Xvfb xdotool import
window_text_exe="$(dirname "$ZEQSFX_EXE")/window_text.exe"
[ -f "$window_text_exe" ] || skip "no window_text.exe beside the module"

new_scratch dialog_html_text_wine
cd "$T"
start_wine_display

mkdir -p src
printf 'zeq-html-payload\n' > src/a.txt
printf '%s\r\n' 'Title=Tools setup' 'Text' '{' \
  '<html><body><p><b>Welcome</b></p><p>This installs <b>the tools</b> &amp; their help.</p>' \
  '<ul><li>fast</li><li>small</li></ul></body></html>' '}' \
  'License=Terms of use' '{' '<p>You may <i>use</i> the tools.</p><p>You may not sell them.</p>' \
  '}' > script.txt
"$ZEQPACK" a -m3 -c script.txt -sfx "$ZEQSFX_EXE" setup.exe src/. > pack.log || fail "zeqpack a"

# The text of control $2 in the controls read last as $1: no tag, no entity,
# no host window left.
expect_plain() {  # name, control id
  local text
  text=$(awk -F'\t' -v id="$2" '$1 == id { print $3 }' "$ART/$1.txt")
  grep -q '[<>]\|&amp;' <<< "$text" && fail "$1: the text still holds markup: $text"
  grep -q 'ZeqHtmlClassName' "$ART/$1.txt" && fail "$1: a host window is left over the text"
  return 0
}

# The license, Accept, the start dialog, Cancel: in folder $1, the shots and
# readings named after it.
run_flow() {  # name
  local name=$1 w rc
  mkdir "$name"
  note_log "$T/$name.log"
  (cd "$name" && exec timeout 240 /usr/lib/wine/wine64 "$T/setup.exe") > "$name.log" 2>&1 &
  app_pid=$!

  w=$(find_window "Terms of use" 120) || fail "$name: no license dialog"
  wait_for_text "$name-license" "Terms of use" 101 "You may use the tools." 30
  shot "$name-license"
  expect_plain "$name-license" 101
  # The paragraphs stay apart.
  grep -qF 'You may use the tools.\n\nYou may not sell them.' "$ART/$name-license.txt" ||
    fail "$name: the license text lost its paragraphs: $(cat "$ART/$name-license.txt")"
  click_until_gone "$w" 241 214  # Accept

  w=$(find_window "Tools setup" 60) || fail "$name: no start dialog after the license"
  wait_for_text "$name-start" "Tools setup" 103 "This installs the tools their help." 30
  shot "$name-start"
  expect_plain "$name-start" 103
  grep -qF 'Welcome' "$ART/$name-start.txt" ||
    fail "$name: the heading is missing: $(cat "$ART/$name-start.txt")"
  click_until_gone "$w" 308 214  # Cancel
  set +e; wait "$app_pid"; rc=$?; set -e
  app_pid=
  expect_code 255 "$rc" "$name: Cancel after the license"
  [ -z "$(ls -A "$name")" ] || fail "$name: Cancel left files"
}

# No browser control: the plain text at once.
run_flow html_text
# On request (ZEQ_E2E_BROWSER=1), once more with the control but without its
# engine: each text waits 10 s for a document that never comes, then falls
# back the same way (about 40 s more).
if [ "${ZEQ_E2E_BROWSER:-0}" = 1 ]; then
  WINEDLLOVERRIDES="mshtml=d" run_flow html_text_no_engine
fi
echo PASS
