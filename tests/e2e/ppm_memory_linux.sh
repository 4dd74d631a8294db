# A PPM installer whose model takes the largest size (256 MB) beside the
# 4 MB window: in an address space too small for both (a 32-bit process
# whose space is taken, here shrunk on purpose) the module ends with "Not
# enough memory", exit code 8, and leaves no partial file; with the room it
# needs it extracts the file.
source "$E2E_LIB"
[ -x "$ZEQSFX" ] && [ -x "$ZEQPACK" ] || skip "programs not built"

new_scratch ppm_memory_linux
mkdir "$T/tree"
for _ in 1 2 3 4 5 6 7 8; do cat /usr/share/common-licenses/GPL-3; done > "$T/tree/text.txt" ||
  fail "no license text to pack"
pack_installer big "-mc=ppm -mm=256" "$T/tree" "$ZEQSFX" "$T/setup"
grep -Eq '^Adding text\.txt .* ppm' "$T/pack-big.log" || fail "text not coded with PPM"

# run_limited MB NAME: runs the installer in $T/NAME with an address space of
# MB megabytes: the emulator's reserved guest space for a module of another
# architecture, the process's own limit otherwise.
run_limited() {
  local mb=$1 name=$2 rc=0
  mkdir "$T/$name"
  if [[ ${ZEQSFX_RUNNER:-} == *qemu-* ]]; then
    (cd "$T/$name" && ZEQSFX_RUNNER="$ZEQSFX_RUNNER -R $((mb << 20))" run_setup "$T/setup" /s \
      < /dev/null > "$T/$name.log" 2>&1) || rc=$?
  else
    (cd "$T/$name" && ulimit -v $((mb << 10)) && run_setup "$T/setup" /s \
      < /dev/null > "$T/$name.log" 2>&1) || rc=$?
  fi
  return "$rc"
}

rc=0
run_limited 200 small || rc=$?
expect_code 8 "$rc" "256 MB model in 200 MB of address space"
grep -q 'Not enough memory' "$T/small.log" || fail "no \"Not enough memory\" line (see $T/small.log)"
[ ! -e "$T/small/text.txt" ] || fail "a partial file was left behind"

rc=0
run_limited 1024 roomy || rc=$?
expect_code 0 "$rc" "256 MB model in 1 GB of address space"
cmp -s "$T/tree/text.txt" "$T/roomy/text.txt" || fail "the text differs after extraction"
echo "PASS"
