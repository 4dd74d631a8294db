# zeqpack's command line as a user meets it: usage errors, outputs that
# would damage an input or a file that is not an archive, missing and
# unreadable inputs, modules that are not ours, a full disk and signals.
# Every failure names what is wrong, exits with its code, and leaves no
# output (and no temporary file) behind.
source "$E2E_LIB"
[ -x "$ZEQPACK" ] && [ -x "$ZEQSFX" ] || skip "programs not built"

new_scratch zeqpack_cli
cd "$T"
mkdir -p app/bin empty
printf 'echo hi\n' > app/bin/run.sh
seq 1 20000 > app/data.txt
echo precious > precious.txt
printf 'just text\n' > text-module
"$ZEQPACK" a -q -sfx "$ZEQSFX" installer app > /dev/null || fail "packing an installer failed"

# Files whose bytes must come through every case unchanged.
guarded=(app/bin/run.sh app/data.txt precious.txt installer)
sums_before=$(md5sum "${guarded[@]}")

# check NAME CODE PATTERN -- COMMAND...: the command exits with CODE and,
# unless PATTERN is empty, its output has a line matching PATTERN.
check() {
  local name=$1 want=$2 pattern=$3
  shift 4
  local rc=0
  "$@" > "$T/$name.log" 2>&1 < /dev/null || rc=$?
  [ "$rc" -eq "$want" ] || fail "$name: exit code $rc, expected $want; output: $(tail -3 "$T/$name.log")"
  if [ -n "$pattern" ] && ! grep -Eq -- "$pattern" "$T/$name.log"; then
    fail "$name: no line matching '$pattern' in: $(tail -3 "$T/$name.log")"
  fi
}

# No output and no temporary file of it in its folder.
no_output() {
  local out=$1 dir
  dir=$(dirname "$out")
  [ ! -e "$out" ] || fail "$out was left behind"
  local left
  left=$(find "$dir" -maxdepth 1 -name ".$(basename "$out").tmp*")
  [ -z "$left" ] || fail "temporary file left behind: $left"
}

# --- Usage errors and help (exit 7, one line naming the problem) ----------
Z=$ZEQPACK
check no-command 7 'no command given' -- "$Z"
check unknown-command 7 'unknown command: q' -- "$Z" q out.zeq app
check unknown-switch 7 'unknown switch for a: -Z' -- "$Z" a -Z out.zeq app
check switch-of-other-command 7 'unknown switch for l: -s' -- "$Z" l -s installer
check sfx-without-module 7 '-sfx needs a module file' -- "$Z" a out.zeq -sfx
check bad-level 7 'levels are -m0 to -m5' -- "$Z" a -m9 out.zeq app
check bad-method 7 '-mc= takes' -- "$Z" a -mc=zip out.zeq app
check bad-filter 7 '-mf= takes' -- "$Z" a -mf=rgb:7 out.zeq app
check bad-order 7 '-mo= takes' -- "$Z" a -mo=1 out.zeq app
check bad-memory 7 '-mm= takes' -- "$Z" a -mm=0 out.zeq app
check no-archive 7 'no archive named' -- "$Z" t
check nothing-to-add 7 'nothing to add' -- "$Z" a out.zeq
check d-without-folder 7 '-d needs a folder' -- "$Z" x installer -d
no_output out.zeq
for h in help -h -? --help; do
  check "help$h" 0 '^Usage: zeqpack' -- "$Z" "$h"
done
check help-after-command 0 '^Usage: zeqpack' -- "$Z" a -h
check version 0 '^zeqpack [0-9]' -- "$Z" --version
[ "$(wc -l < "$T/unknown-switch.log")" -eq 1 ] || fail "a usage error takes more than one line"

# --- Outputs that would damage an input or another file --------------------
check output-is-input 7 'will not write app/bin/run.sh: it lies inside the input folder app/bin' \
  -- "$Z" a -sfx "$ZEQSFX" app/bin/run.sh app/bin
check output-is-named-input 7 'will not write precious.txt: it is one of the inputs' \
  -- "$Z" a -y precious.txt precious.txt app
check output-inside-input 7 'will not write app/new.zeq: it lies inside the input folder app' \
  -- "$Z" a app/new.zeq app/.
no_output app/new.zeq
check output-is-module 7 'it is the -sfx module' -- "$Z" a -y -sfx installer installer app
check existing-non-archive 9 'will not replace precious.txt: it exists and is not a Zeq archive' \
  -- "$Z" a precious.txt app
[ "$(md5sum "${guarded[@]}")" = "$sums_before" ] || fail "a refused command changed an input"
cp precious.txt replaceable.txt
check existing-non-archive-forced 0 'entries written' -- "$Z" a -y replaceable.txt app
check forced-result-tests-ok 0 '^All OK' -- "$Z" t replaceable.txt
cp installer old-installer
check existing-archive-replaced 0 'entries written' -- "$Z" a -sfx "$ZEQSFX" old-installer app/bin

# --- Inputs --------------------------------------------------------------
check missing-input 6 'cannot find app/nope: No such file or directory' \
  -- "$Z" a out.zeq app app/nope
no_output out.zeq
# Reading a file without permission fails for root too once root has given
# up the capabilities that bypass permissions; setpriv does that.
mkdir locked
cp app/data.txt locked/secret
chmod 000 locked/secret
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --bounding-set=-dac_override,-dac_read_search)
fi
if [ ${#as_user[@]} -gt 0 ] && ! command -v setpriv > /dev/null; then
  echo "NOTE: unreadable-input not checked: running as root without setpriv"
elif "${as_user[@]}" cat locked/secret > /dev/null 2>&1; then
  echo "NOTE: unreadable-input not checked: locked/secret can be read all the same"
else
  check unreadable-input 6 'cannot open locked/secret: Permission denied' \
    -- "${as_user[@]}" "$Z" a locked/out.zeq locked/secret
  no_output locked/out.zeq
fi
mkdir odd
printf x > 'odd/back\slash.txt'
printf y > odd/plain.txt
check backslash-name 1 "skipped odd/back.slash.txt: its name holds '.'" -- "$Z" a odd.zeq odd
check backslash-rest-packed 0 'Testing odd.plain.txt' -- "$Z" t odd.zeq

# --- Modules ---------------------------------------------------------------
check module-missing 6 'cannot open nope-module: No such file or directory' \
  -- "$Z" a -sfx nope-module out.zeq app
check module-bad 2 'text-module is not an installer module of zeqpack' \
  -- "$Z" a -sfx text-module out.zeq app
check module-not-ours 2 'is not an installer module of zeqpack' \
  -- "$Z" a -sfx "$(type -P true)" out.zeq app
check module-is-archiver 2 'is not an installer module of zeqpack' \
  -- "$Z" a -sfx "$Z" out.zeq app
check module-is-installer 2 'installer is an installer already' \
  -- "$Z" a -sfx installer out.zeq app
no_output out.zeq

# --- Test command: what it says ---------------------------------------------
check test-ok 0 '^Testing app.data.txt' -- "$Z" t installer
grep -q '^All OK' "$T/test-ok.log" || fail "t on a sound archive did not end with All OK"
grep -q 'Extracting' "$T/test-ok.log" && fail "t speaks of extracting"
cp installer damaged
offset=$(grep -abo 'data.txt' damaged | head -1 | cut -d: -f1)
printf '\xff\xff\xff' | dd of=damaged bs=1 seek=$((offset + 400)) conv=notrunc status=none
check test-damaged 3 '^1 error \(exit code 3\):' -- "$Z" t damaged
grep -q '^  CRC failed in app.data.txt' "$T/test-damaged.log" || fail "the summary does not name the file"
"$Z" a -q empty.zeq empty/. > /dev/null
check test-empty-archive 0 'holds no files' -- "$Z" t empty.zeq
check test-no-match 1 'No files match' -- "$Z" t installer nothing-like-this
check test-missing-archive 6 'cannot open nope.zeq: No such file or directory' -- "$Z" t nope.zeq
check list-missing-archive 6 'cannot open nope.zeq: No such file or directory' -- "$Z" l nope.zeq

# --- -tn keeps odd seconds ------------------------------------------------------
mkdir times
printf t > times/odd.txt
touch -d '2021-03-04 05:06:07' times/odd.txt
"$Z" a -q -tn times.zeq times/odd.txt > /dev/null || fail "-tn packing failed"
"$Z" x -q -d times-out times.zeq > /dev/null || fail "-tn extraction failed"
[ "$(stat -c %Y times-out/odd.txt)" = "$(stat -c %Y times/odd.txt)" ] ||
  fail "-tn lost the odd second: $(stat -c %y times-out/odd.txt)"

# --- Disk full on a small tmpfs (exit 5, nothing left) -------------------
mkdir small
if mount -t tmpfs -o size=1m tmpfs small 2> /dev/null; then
  at_exit 'umount "$T/small" 2> /dev/null || true'
  head -c 3000000 /dev/urandom > big.bin
  check disk-full 5 'cannot write small/full.zeq: No space left on device' \
    -- "$Z" a -m0 small/full.zeq big.bin
  no_output small/full.zeq
  [ -z "$(ls -A small)" ] || fail "the full disk keeps: $(ls -A small)"
  check disk-full-installer 5 'No space left on device' \
    -- "$Z" a -m0 -sfx "$ZEQSFX" small/setup big.bin
  no_output small/setup
  umount small
else
  echo "NOTE: disk-full not checked: mounting a tmpfs was refused"
fi

# --- Signals during a large pack (no output left) ---------------------------
head -c 24000000 /dev/urandom > large.bin
set -m # background jobs keep SIGINT (without job control bash ignores it for them)
for sig in INT TERM; do
  "$Z" a -q "signal-$sig.zeq" large.bin > "$T/signal-$sig.log" 2>&1 &
  pid=$!
  started=
  for _ in $(seq 1 200); do
    if compgen -G ".signal-$sig.zeq.tmp*" > /dev/null; then
      started=1
      break
    fi
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.05
  done
  [ -n "$started" ] || fail "SIG$sig: the pack never started writing"
  kill -"$sig" "$pid"
  rc=0
  wait "$pid" || rc=$?
  want=$((128 + $(kill -l "$sig")))
  [ "$rc" -eq "$want" ] || fail "SIG$sig: exit status $rc, expected $want (ended by the signal)"
  no_output "signal-$sig.zeq"
done
set +m

[ "$(md5sum "${guarded[@]}")" = "$sums_before" ] || fail "an input was changed"
echo "PASS"
