# Installers with encrypted files and headers, made by "zeqpack a -p": zeqsfx
# /s extracts them bit for bit with the password piped in; a wrong file
# password fails the files' checks (exit 3, nothing left), a wrong header
# password stops at the first header, and a missing or cancelled password
# never ends with exit 0.
source "$E2E_LIB"
source "$(dirname "$0")/encrypted_tree.bash"
[ -x "$ZEQSFX" ] && [ -x "$ZEQPACK" ] || skip "programs not built"

new_scratch encrypted_linux
make_secret_tree "$T/tree"

# run_with_input NAME SETUP INPUT...: runs the installer silently in a new
# folder $T/run-NAME with the rest of the arguments as its input command;
# sets rc.
run_with_input() {
  local name=$1 setup=$2
  shift 2
  mkdir "$T/run-$name"
  rc=0
  (cd "$T/run-$name" && "$@" | setsid "$setup" /s > "$T/run-$name.log" 2>&1) || rc=$?
}

for variant in "${ENCRYPTED_VARIANTS[@]}"; do
  IFS='|' read -r name switches password <<< "$variant"
  pack_encrypted "$name" "$switches" "$password" "$ZEQSFX" "$T/setup-$name"
  # Neither a name nor the data is readable in the installer.
  ! grep -aq 'numbers.txt' "$T/setup-$name" || [[ $switches != *-hp* ]] ||
    fail "$name: a name is readable despite encrypted headers"
  ! grep -aq '^39999$' "$T/setup-$name" || fail "$name: text readable in the installer"

  run_with_input "$name" "$T/setup-$name" printf '%s\n' "$password"
  expect_code 0 "$rc" "$name with the right password"
  compare_trees "$T/tree" "$T/run-$name"
  printf '%s\n' "$password" | "$ZEQPACK" t "$T/setup-$name" > "$T/test-$name.log" ||
    fail "zeqpack t ($name) failed"
  grep -q '^All OK' "$T/test-$name.log" || fail "zeqpack t ($name) did not say All OK"
done

# A wrong password for encrypted files: every file fails its check, none is
# left behind, exit 3.
run_with_input wrong-files "$T/setup-lz36" printf 'not it\n'
expect_code 3 "$rc" "wrong file password"
grep -q 'CRC failed in the encrypted file Папка.random.bin (wrong password ?)' \
  "$T/run-wrong-files.log" || fail "no wrong-password line for the files"
# Empty files have no data to check and are extracted.
[ -z "$(find "$T/run-wrong-files" -type f -size +0)" ] || fail "a file that failed its check was left"

# A wrong password for encrypted headers: the first header fails, nothing
# is extracted, exit 3.
run_with_input wrong-headers "$T/setup-headers36" printf 'not it\n'
expect_code 3 "$rc" "wrong header password"
grep -q "CRC failed in the encrypted file .*setup-headers36 (wrong password ?)" \
  "$T/run-wrong-headers.log" || fail "no wrong-password line for the headers"
[ -z "$(find "$T/run-wrong-headers" -mindepth 1)" ] || fail "something was extracted"

# The prompt cancelled (end of the piped input): Cancelled (255), for files
# and for headers alike; nothing extracted.
for name in lz36 headers36; do
  run_with_input "eof-$name" "$T/setup-$name" true
  expect_code 255 "$rc" "$name with the input ended"
  [ -z "$(find "$T/run-eof-$name" -type f -size +0)" ] || fail "$name: a file was extracted without a password"
done

# No terminal and no input to read (the input is not a pipe or file): no
# one can give the password. Encrypted files are skipped with a warning,
# never a clean exit; encrypted headers cannot even be read.
mkdir "$T/run-none-files" "$T/run-none-headers"
rc=0
(cd "$T/run-none-files" && setsid "$T/setup-lz36" /s < /dev/null > "$T/none-files.log" 2>&1) || rc=$?
expect_code 1 "$rc" "encrypted files with no password available"
grep -q 'Wrong password for' "$T/none-files.log" || fail "no line for the skipped file"
rc=0
(cd "$T/run-none-headers" && setsid "$T/setup-headers36" /s < /dev/null > "$T/none-headers.log" 2>&1) || rc=$?
expect_code 255 "$rc" "encrypted headers with no password available"

# Typed on a terminal (tmux): the prompt appears on the terminal, the
# answer is not echoed, and the tree comes out whole.
if command -v tmux >/dev/null; then
  socket="zeq-e2e-$$"
  tmux_cleanup() { tmux -L "$socket" kill-server 2>/dev/null || true; }
  at_exit tmux_cleanup
  mkdir "$T/run-typed"
  tmux -L "$socket" new-session -d -s typed -x 120 -y 30 \
    "cd '$T/run-typed' && '$T/setup-headers29-long' /s; echo \$? > '$T/typed-rc'; sleep 30"
  for _ in $(seq 1 600); do
    tmux -L "$socket" capture-pane -p -t typed | grep -q '^Password:' && break
    sleep 0.1
  done
  tmux -L "$socket" capture-pane -p -t typed | grep -q '^Password:' || fail "no prompt on the terminal"
  tmux -L "$socket" send-keys -t typed -l "$LONG_SECRET"
  tmux -L "$socket" send-keys -t typed Enter
  for _ in $(seq 1 1200); do [ -s "$T/typed-rc" ] && break; sleep 0.1; done
  tmux -L "$socket" capture-pane -p -t typed > "$T/typed-screen.txt"
  tmux_cleanup
  [ -s "$T/typed-rc" ] || fail "the typed run did not end"
  expect_code 0 "$(cat "$T/typed-rc")" "password typed on the terminal"
  ! grep -q "$LONG_SECRET" "$T/typed-screen.txt" || fail "the typed password was echoed"
  compare_trees "$T/tree" "$T/run-typed"
fi

# The password is not shown anywhere.
! grep -rq "$SECRET" "$T"/run-*.log "$T"/none-*.log || fail "the password appears in the output"
echo "PASS"
