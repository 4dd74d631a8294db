# The Windows password prompt under Wine and Xvfb, driven with xdotool:
# installers with encrypted files and headers (every variant of the Linux
# test) run silently, the prompt appears once, the password is typed into
# it and the tree comes out bit for bit. A wrong password fails the files'
# checks (exit 3, nothing left) and Cancel ends with 255. Screenshots of the
# prompt go to $E2E_ARTIFACTS.
source "$E2E_LIB"
source "$(dirname "$0")/encrypted_tree.bash"
require_dialog_tools Xvfb xdotool import

new_scratch dialog_password_wine
cd "$T"
start_wine_display

make_secret_tree "$T/tree"
prompt_caption="Enter password"

# The prompt's window once it is mapped and has the focus for typing.
prompt_window() {
  local w
  w=$(xdotool search --sync --onlyvisible --name "^$prompt_caption\$" 2>/dev/null | head -1) ||
    return 1
  xdotool windowfocus --sync "$w" 2>/dev/null || true
  echo "$w"
}
# answer_prompt NAME TEXT: types TEXT and presses Return (the default OK).
answer_prompt() {
  local w
  w=$(timeout 120 bash -c "$(declare -f prompt_window); prompt_caption='$prompt_caption'; prompt_window") ||
    fail "$1: no password prompt"
  # Wine maps the window a moment before it takes keys: the field is
  # emptied and typed again until the prompt goes.
  for attempt in 1 2 3 4 5; do
    xdotool windowfocus --sync "$w" 2>/dev/null || true
    [ "$attempt" -gt 1 ] || import -window root "$E2E_ARTIFACTS/password_$1.png"
    xdotool key --window "$w" End shift+Home BackSpace 2>/dev/null || true
    xdotool type --window "$w" --delay 15 "$2" 2>/dev/null || true
    xdotool key --window "$w" Return 2>/dev/null || true
    for _ in $(seq 1 50); do
      xdotool getwindowname "$w" >/dev/null 2>&1 || return 0
      [ -n "$(xdotool search --onlyvisible --name "^$prompt_caption\$" 2>/dev/null || true)" ] || return 0
      sleep 0.2
    done
  done
  fail "$1: the prompt did not take the password"
}
# After errors even a silent run shows its dialog with the summary box:
# the box is dismissed and Close pressed until the program ends.
close_after_errors() {  # name
  local box w
  box=
  for _ in $(seq 1 600); do
    box=$(xdotool search --onlyvisible --name '^Error$' 2>/dev/null | head -1 || true)
    [ -z "$box" ] || break
    sleep 0.2
  done
  [ -n "$box" ] || fail "$1: no summary box"
  import -window root "$E2E_ARTIFACTS/password_$1_summary.png"
  for _ in $(seq 1 20); do
    xdotool getwindowgeometry "$box" >/dev/null 2>&1 || break
    xdotool windowfocus "$box" 2>/dev/null || true
    xdotool key --window "$box" Return 2>/dev/null || true
    sleep 0.5
  done
  w=$(xdotool search --onlyvisible --name '^Ombrel self-extracting archive$' 2>/dev/null | head -1) ||
    fail "$1: no start dialog after the errors"
  for _ in $(seq 1 20); do
    kill -0 "$app_pid" 2>/dev/null || return 0
    eval "$(xdotool getwindowgeometry --shell "$w")"
    # Close sits where Install was (241,214 of 347x224 dialog units).
    xdotool mousemove $((X + 241 * WIDTH / 347)) $((Y + 214 * HEIGHT / 224)) click 1 2>/dev/null || true
    sleep 0.5
  done
}
prompt_gone() { ! xdotool getwindowname "$1" >/dev/null 2>&1 || [ "$(prompt_count)" -eq 0 ]; }
prompt_count() {
  xdotool search --onlyvisible --name "^$prompt_caption\$" 2>/dev/null | wc -l
}

for variant in "${ENCRYPTED_VARIANTS[@]}"; do
  IFS='|' read -r name switches password <<< "$variant"
  pack_encrypted "$name" "$switches" "$password" "$ZEQSFX_EXE" "$T/setup-$name.exe"
  launch "run-$name" "$T/setup-$name.exe" /s
  answer_prompt "$name" "$password"
  finish
  expect_code 0 "$rc" "$name with the typed password"
  compare_trees "$T/tree" "$T/run-$name" windows
done

# A wrong password: asked once, every file fails its check, none is left.
launch wrong "$T/setup-lz36.exe" /s
answer_prompt wrong "not it"
close_after_errors wrong
finish
expect_code 3 "$rc" "wrong file password"
[ -z "$(find wrong -type f -size +0)" ] || fail "a file that failed its check was left"

# A wrong header password: the archive is closed at the first header.
launch wrong-headers "$T/setup-headers36.exe" /s
answer_prompt wrong_headers "not it"
close_after_errors wrong_headers
finish
expect_code 3 "$rc" "wrong header password"
[ -z "$(find wrong-headers -mindepth 1)" ] || fail "something was extracted"

# Cancel in the prompt: 255, no file.
for name in lz36 headers36; do
  launch "cancel-$name" "$T/setup-$name.exe" /s
  w=$(timeout 120 bash -c "$(declare -f prompt_window); prompt_caption='$prompt_caption'; prompt_window") ||
    fail "cancel-$name: no password prompt"
  # Escape until the prompt goes: Wine maps it a moment before it takes keys.
  for _ in $(seq 1 25); do
    xdotool windowfocus "$w" 2>/dev/null || true
    xdotool key --window "$w" Escape 2>/dev/null || true
    wait_until 1 prompt_gone "$w" && break
  done
  # A cancelled file prompt counts as an error line, so the dialog comes up
  # with the summary box; a cancelled header prompt ends at once.
  for _ in $(seq 1 600); do
    kill -0 "$app_pid" 2>/dev/null || break
    if [ -n "$(xdotool search --onlyvisible --name '^Error$' 2>/dev/null || true)" ]; then
      close_after_errors "cancel_$name"
      break
    fi
    sleep 0.2
  done
  finish
  expect_code 255 "$rc" "Cancel in the prompt ($name)"
  [ -z "$(find "cancel-$name" -type f -size +0)" ] || fail "cancel-$name: a file was extracted"
done
[ "$(prompt_count)" -eq 0 ] || fail "a prompt was left open"
echo PASS
