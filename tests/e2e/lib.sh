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

# Runs a Linux installer; through $ZEQSFX_RUNNER (words: an emulator and its
# options) when the module is built for another architecture.
run_setup() {
  # shellcheck disable=SC2086 # the runner is words
  ${ZEQSFX_RUNNER:-} "$@"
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

# Packs tree $3 with the switches $2 (words) and module $4 into installer $5;
# the archiver's report goes to $T/pack-$1.log.
pack_installer() {
  local name=$1 switches=$2 tree=$3 module=$4 setup=$5
  # shellcheck disable=SC2086 # the switches are words
  "$ZEQPACK" a $switches -sfx "$module" "$setup" "$tree/." > "$T/pack-$name.log" ||
    fail "zeqpack a $switches failed"
}

# Runs installer $2 with /s in a new folder $T/run-$1 (under Wine when it is
# a .exe, after prepare_silent_wine) and expects exit code 0.
run_installer_silently() {
  local name=$1 setup=$2 rc=0
  mkdir "$T/run-$name"
  if [[ $setup == *.exe ]]; then
    (cd "$T/run-$name" &&
      "${display_run[@]}" bash -c 'source "$E2E_LIB"; run_wine "$0" /s' "$setup" \
        > "$T/run-$name.log" 2>&1) || rc=$?
    expect_code 0 "$rc" "zeqsfx.exe /s ($name)"
  else
    (cd "$T/run-$name" && run_setup "$setup" /s > "$T/run-$name.log" 2>&1) || rc=$?
    expect_code 0 "$rc" "zeqsfx /s ($name)"
  fi
}

# zeqpack t passes archive $2 and says so.
expect_archive_tests_ok() {
  local name=$1 archive=$2
  "$ZEQPACK" t "$archive" > "$T/test-$name.log" || fail "zeqpack t ($name) failed"
  grep -q '^All OK' "$T/test-$name.log" || fail "zeqpack t ($name) did not say All OK"
}
