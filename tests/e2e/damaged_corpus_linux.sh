# The damaged-archive regression corpus (small reproducers made by the
# writer): the release module, the ASan+UBSan module and `zeqpack t` give
# every case its expected exit code, and the sanitizers report nothing.
source "$E2E_LIB"
[ -x "$ZEQSFX" ] && [ -x "$ZEQPACK" ] && [ -x "${DAMAGED_CORPUS:-}" ] || skip "programs not built"

new_scratch damaged_corpus_linux
cd "$T"
mkdir cases
"$DAMAGED_CORPUS" cases || fail "the corpus could not be written"
asan=
if [ -x "${ZEQSFX_ASAN:-}" ]; then
  asan=$ZEQSFX_ASAN
else
  echo "note: no sanitizer module at '${ZEQSFX_ASAN:-}' (scripts/build.sh --sanitize builds it); release and zeqpack only"
fi
# A sanitizer report ends the run with 86, which no reader gives otherwise.
export ASAN_OPTIONS=detect_leaks=0:exitcode=86 UBSAN_OPTIONS=print_stacktrace=1:exitcode=86

while read -r name want; do
  [ "$(stat -c %s "cases/$name.zeq")" -lt 2048 ] || fail "$name: a reproducer should stay small"
  cat "$ZEQSFX" "cases/$name.zeq" > "$name.setup"
  chmod +x "$name.setup"
  mkdir "$name.release" "$name.asan"
  note_log "$T/$name.release.log"
  set +e
  (cd "$name.release" && exec "../$name.setup" /s) < /dev/null > "$name.release.log" 2>&1
  got_release=$?
  got_asan=$want
  if [ -n "$asan" ]; then
    (cd "$name.asan" && ZEQSFX_MODULE_FILE="$T/$name.setup" exec "$asan" /s) < /dev/null \
      > "$name.asan.log" 2>&1
    got_asan=$?
  fi
  "$ZEQPACK" t "cases/$name.zeq" < /dev/null > "$name.test.log" 2>&1
  got_test=$?
  set -e
  shown_asan=$got_asan
  [ -n "$asan" ] || shown_asan="(none)"
  echo "$name: expected $want, release $got_release, asan $shown_asan, zeqpack t $got_test"
  expect_code "$want" "$got_release" "$name (release module)"
  note_log "$T/$name.asan.log"
  ! grep -qE 'ERROR: AddressSanitizer|runtime error:' "$name.asan.log" 2>/dev/null ||
    fail "$name: the sanitizers reported"
  expect_code "$want" "$got_asan" "$name (ASan+UBSan module)"
  note_log "$T/$name.test.log"
  expect_code "$want" "$got_test" "$name (zeqpack t)"
  # Damaged data leaves no output behind.
  if [ "$want" -eq 3 ]; then
    [ -z "$(find "$name.release" -name "[abes].txt")" ] || fail "$name: a damaged output was left"
  fi
done < cases/expected.txt
