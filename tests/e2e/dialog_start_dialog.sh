# The Windows start dialog under Wine and Xvfb, driven with xdotool: its
# states (caption, bitmap, text, destination), Install, Cancel, silent runs,
# a damaged entry, a destination that cannot be entered and Cancel during a
# long extraction. Screenshots go to
# $E2E_ARTIFACTS.
source "$E2E_LIB"
have_wine || skip "no Windows module or no wine64"
[ -x "$ZEQPACK" ] || skip "no zeqpack"
for tool in Xvfb xdotool import; do command -v $tool >/dev/null || skip "no $tool"; done

new_scratch dialog_start_dialog
cd "$T"
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$E2E_WORK/wineprefix}

xvfb_pid=
cleanup() {
  [ -z "${app_pid:-}" ] || kill "$app_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  display=":$(( 90 + $$ % 100 ))"
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=$display
  for _ in $(seq 1 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  timeout 300 /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
fi

mkdir -p src/sub
printf 'zeq-e2e-payload\n' > src/a.txt
head -c 100000 /dev/urandom > src/sub/b.bin
"$ZEQPACK" a -m0 -sfx "$ZEQSFX_EXE" setup.exe src/. >/dev/null
cp "$ZEQSFX_EXE" bare.exe

caption="Ombrel self-extracting archive"
same_tree() { diff -r src "$1" >/dev/null || fail "$1 differs from the source"; }
shot() { import -window root "$E2E_ARTIFACTS/dialog_$1.png"; }

# Starts a program in a folder; app_pid is the Wine process.
launch() {  # folder, program, arguments...
  local dir=$1 prog=$2; shift 2
  mkdir -p "$dir"
  (cd "$dir" && exec timeout 180 /usr/lib/wine/wine64 "$T/$prog" "$@") &
  app_pid=$!
}
finish() {  # waits for the program; its exit code in rc
  set +e; wait "$app_pid"; rc=$?; set -e
  app_pid=
}
find_window() {  # name, seconds -> window id on stdout
  for _ in $(seq 1 $(( $2 * 10 ))); do
    local w
    w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    if [ -n "$w" ] && xdotool getwindowgeometry "$w" >/dev/null 2>&1; then
      echo "$w"
      return 0
    fi
    sleep 0.1
  done
  return 1
}
# Clicks at a point given in the dialog's units (347 x 224 in the template).
click_du() {  # window, x, y
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $(( X + $2 * WIDTH / 347 )) $(( Y + $3 * HEIGHT / 224 )) click 1
}
install_button() { click_du "$1" 241 214; }
cancel_button() { click_du "$1" 308 214; }
# Presses Return in a message box until it is gone: on a loaded machine a
# single key press can arrive before the box has the focus.
dismiss_box() {  # box window
  for _ in $(seq 1 20); do
    xdotool getwindowgeometry "$1" >/dev/null 2>&1 || return 0
    xdotool windowfocus "$1" 2>/dev/null || true
    xdotool key --window "$1" Return 2>/dev/null || true
    sleep 0.5
  done
  fail "the message box does not close"
}
# Clicks Close until the program has ended (same reason).
close_until_exit() {  # window
  for _ in $(seq 1 20); do
    kill -0 "$app_pid" 2>/dev/null || return 0
    install_button "$1" 2>/dev/null || true
    sleep 0.5
  done
}

# --- the module alone: no archive, the log shows why; Cancel gives 255 ---
launch bare bare.exe
w=$(find_window "$caption" 60) || fail "no start dialog for the bare module"
sleep 1
shot bare_module
cancel_button "$w"
finish
expect_code 255 $rc "bare module, Cancel"

# --- an installer: default instructions, destination; Cancel ---
launch cancel setup.exe
w=$(find_window "$caption" 60) || fail "no start dialog"
sleep 1
shot installer_start
[ "$(xdotool getwindowname "$w")" = "$caption" ] || fail "caption"
cancel_button "$w"
finish
expect_code 255 $rc "Cancel before Install"
[ -z "$(ls -A cancel)" ] || fail "Cancel left files"

# --- Install extracts into the current folder ---
launch install setup.exe
w=$(find_window "$caption" 60) || fail "no start dialog"
sleep 1
install_button "$w"
finish
expect_code 0 $rc "Install"
same_tree install

# --- silent: runs to the end without anyone; the dialog is never drawn
# (Wine maps the ended dialog's window for an instant, unpainted) ---
launch silent setup.exe /s
finish
expect_code 0 $rc "silent run"
[ -z "$(xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null || true)" ] ||
  fail "a silent run left its dialog open"
same_tree silent

# --- a damaged entry: the report box, Close, exit 3 ---
cp setup.exe damaged.exe
offset=$(grep -obUa 'zeq-e2e-payload' damaged.exe | tail -1 | cut -d: -f1)
[ -n "$offset" ] || fail "stored data not found"
printf 'J' | dd of=damaged.exe bs=1 seek="$offset" conv=notrunc 2>/dev/null
launch broken damaged.exe
w=$(find_window "$caption" 60) || fail "no start dialog"
sleep 1
install_button "$w"
box=$(find_window "Error" 30) || fail "no report box"
sleep 1
shot damaged_report
dismiss_box "$box"
sleep 1
shot damaged_close
close_until_exit "$w"  # the button now reads "Close"
finish
expect_code 3 $rc "damaged entry"

# --- a destination that cannot be entered: one box, exit 1, nothing written ---
# A plain file stands where a folder of the destination must go. (The name
# is typed lower-case and without a colon: xdotool under Xvfb loses shifts.)
mkdir -p blocked
printf 'x' > blocked/afile
launch blocked setup.exe
w=$(find_window "$caption" 60) || fail "no start dialog"
sleep 1
click_du "$w" 170 162  # the destination field
xdotool key --window "$w" End shift+Home
xdotool type --window "$w" --delay 20 'afile\sub'
sleep 0.5
install_button "$w"
box=$(find_window "Error" 30) || fail "no box for the destination"
sleep 1
shot destination_not_accessible
dismiss_box "$box"
finish
expect_code 1 $rc "destination that cannot be entered"
[ "$(ls -A blocked)" = afile ] || fail "files written although the destination failed"

# --- Cancel during a long extraction: 255, no partial file ---
mkdir big
head -c 400000000 /dev/zero > big/huge.bin
"$ZEQPACK" a -m0 -sfx "$ZEQSFX_EXE" bigsetup.exe big/. >/dev/null
rm -rf big
launch stop bigsetup.exe
w=$(find_window "$caption" 60) || fail "no start dialog"
sleep 1
install_button "$w"
for _ in $(seq 1 100); do [ -e stop/huge.bin ] && break; sleep 0.02; done
shot long_extraction
cancel_button "$w"
finish
rm -f bigsetup.exe
expect_code 255 $rc "Cancel during extraction"
[ ! -e stop/huge.bin ] || fail "a partial file was left behind"
echo PASS
