# Shared helpers for the end-to-end scripts (sourced, not run).
set -euo pipefail

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

# A fresh scratch folder for this test: $T.
new_scratch() {
  T="$E2E_WORK/$1"
  rm -rf "$T"
  mkdir -p "$T" "$E2E_ARTIFACTS"
}

have_wine() {
  [ -n "${ZEQSFX_EXE:-}" ] && [ -f "$ZEQSFX_EXE" ] && [ -x /usr/lib/wine/wine64 ]
}

# Runs a Windows program under wine64 in the current folder, no window expected.
# The exit code of the program is the function's status.
run_wine() {
  WINEDEBUG=-all timeout 300 /usr/lib/wine/wine64 "$@"
}

expect_code() {
  local want=$1 got=$2 what=$3
  [ "$got" -eq "$want" ] || fail "$what: exit code $got, expected $want"
}

# Wine for a silent run: the silent run still creates the start dialog (it
# just never shows it), so Wine needs a display; display_run prefixes the
# command with xvfb-run when there is none.
prepare_silent_wine() {
  have_wine || skip "no zeqsfx.exe or no wine64"
  export WINEDEBUG=-all
  export WINEPREFIX=${WINEPREFIX:-$E2E_WORK/wineprefix}
  display_run=()
  if [ -z "${DISPLAY:-}" ]; then
    command -v xvfb-run >/dev/null || skip "no display and no xvfb-run"
    display_run=(xvfb-run -a)
  fi
}
