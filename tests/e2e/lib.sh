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
