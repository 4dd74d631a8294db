# One installer of each kind beyond plain data, small enough to run under an
# emulator: encrypted files and headers (both key derivations, a password
# over 32 characters), a set of volumes, and a script with actions. Each is
# run silently through run_setup, so the 32-bit tree runs the same checks
# with its own module: trees compared, exit codes exact.
source "$E2E_LIB"
source "$(dirname "$0")/encrypted_tree.bash"
source "$(dirname "$0")/volumes_tree.bash"
[ -x "$ZEQSFX" ] && [ -x "$ZEQPACK" ] || skip "programs not built"

new_scratch kinds_linux
make_secret_tree "$T/tree"

# run_piped NAME SETUP INPUT: runs the installer silently in $T/run-NAME
# with INPUT (a line, or nothing when empty) on its standard input; sets rc.
run_piped() {
  local name=$1 setup=$2 input=$3
  mkdir "$T/run-$name"
  note_log "$T/run-$name.log"
  rc=0
  if [ -n "$input" ]; then
    (cd "$T/run-$name" && printf '%s\n' "$input" | setsid bash -c 'source "$E2E_LIB"; run_setup "$@"' _ "$setup" /s \
      > "$T/run-$name.log" 2>&1) || rc=$?
  else
    (cd "$T/run-$name" && setsid bash -c 'source "$E2E_LIB"; run_setup "$@"' _ "$setup" /s < /dev/null \
      > "$T/run-$name.log" 2>&1) || rc=$?
  fi
}

# --- encryption: headers with the older derivation and a long password,
# files with the newer one; the right password, a wrong one, none at all.
pack_encrypted headers29-long "-m3 -hp -ev29" "$LONG_SECRET" "$ZEQSFX" "$T/setup-headers"
pack_encrypted solid36 "-m3 -s" "$SECRET" "$ZEQSFX" "$T/setup-files"
run_piped headers "$T/setup-headers" "$LONG_SECRET"
expect_code 0 "$rc" "encrypted headers, right password"
compare_trees "$T/tree" "$T/run-headers"
run_piped files "$T/setup-files" "$SECRET"
expect_code 0 "$rc" "encrypted files, right password"
compare_trees "$T/tree" "$T/run-files"
run_piped wrong "$T/setup-files" "not it"
expect_code 3 "$rc" "encrypted files, wrong password"
grep -q 'CRC failed in the encrypted file .* (wrong password ?)' "$T/run-wrong.log" ||
  fail "no wrong-password line"
[ -z "$(find "$T/run-wrong" -type f -size +0)" ] || fail "a file that failed its check was left"
run_piped cancelled "$T/setup-headers" ""
expect_code 255 "$rc" "encrypted headers, no password"

# --- volumes: a solid set extracts from its first volume; a missing middle
# volume is reported once with exit 1.
make_volume_tree "$T/vtree"
pack_volumes solid "-s" "$T/vtree" "$ZEQSFX" "$T/vol/setup"
run_piped volumes "$(volume solid 1)" ""
expect_code 0 "$rc" "volume set"
diff -r "$T/vtree" "$T/run-volumes" > /dev/null || fail "volume set: extracted tree differs"
rm "$(volume solid 2)"
run_piped missing "$(volume solid 1)" ""
expect_code 1 "$rc" "missing middle volume"
[ "$(grep -c 'The required volume is absent' "$T/run-missing.log")" -eq 1 ] ||
  fail "the absent volume is not reported exactly once"

# --- a script: destination, a delete, a setup program with the switches.
mkdir -p "$T/stree" "$T/dest"
echo payload > "$T/stree/payload.txt"
printf 'printf "%%s|" "$@" > setup.marker\n' > "$T/stree/setup.sh"
echo stale > "$T/dest/old.bak"
cat > "$T/script.txt" << SCRIPT
Path=$T/dest
Silent=1
Overwrite=1
Delete=*.bak
Setup=sh setup.sh /S
SCRIPT
"$ZEQPACK" a -c "$T/script.txt" -sfx "$ZEQSFX" "$T/setup-script" "$T/stree/." > "$T/pack-script.log" ||
  fail "zeqpack a -c failed"
run_piped script "$T/setup-script" ""
expect_code 0 "$rc" "installer with a script"
[ "$(cat "$T/dest/payload.txt")" = payload ] || fail "script: payload not in the destination"
[ ! -e "$T/dest/old.bak" ] || fail "script: *.bak not deleted"
[ "$(cat "$T/dest/setup.marker" 2>/dev/null)" = "/S|/s|" ] ||
  fail "script: setup program saw '$(cat "$T/dest/setup.marker" 2>/dev/null)'"
echo "PASS"
