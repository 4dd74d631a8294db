# The Linux installer as a Linux user expects it: modes and links of a tree
# packed by zeqpack, the installer's own options, the summary line in a
# terminal, and SIGTERM/SIGHUP during a large file.
source "$E2E_LIB"
new_scratch unix_entries_linux
cd "$T"

mode() { stat -c %a "$1"; }

# --- the tree ---
mkdir -p tree/bin tree/data tree/priv tree/lib
printf '#!/bin/sh\necho ran\n' > tree/bin/run.sh; chmod 755 tree/bin/run.sh
echo plain > tree/data/plain.txt;  chmod 644 tree/data/plain.txt
echo secret > tree/priv/secret;    chmod 600 tree/priv/secret
chmod 700 tree/priv
echo library > tree/lib/libfoo.so.1
ln -s libfoo.so.1 tree/lib/libfoo.so
ln -s ../data/plain.txt tree/lib/plain-link
ln -s data tree/docs
ln -s /etc/passwd tree/passwd
ln -s ../outside tree/outside
chmod 750 tree/data
"$ZEQPACK" a -sfx "$ZEQSFX" setup tree/. > pack.log || fail "zeqpack a"
"$ZEQPACK" t setup > test.log || fail "zeqpack t: $(cat test.log)"

# --- modes under two umasks; links inside made, escaping ones skipped ---
for mask in 022 077; do
  d=run-$mask
  mkdir "$d"
  rc=0
  (umask $mask && cd "$d" && ../setup /s > out.txt 2> err.txt) || rc=$?
  expect_code 1 $rc "umask $mask: escaping links give a warning"
  m=$((8#$mask))
  for f in bin/run.sh:755 data/plain.txt:644 priv/secret:600 priv:700 data:750 lib:755; do
    want=$(printf '%o' $(( 8#${f#*:} & ~m )))
    [ "$(mode "$d/${f%:*}")" = "$want" ] || fail "umask $mask: ${f%:*} is $(mode "$d/${f%:*}"), expected $want"
  done
  [ "$(readlink "$d/lib/libfoo.so")" = libfoo.so.1 ] || fail "umask $mask: libfoo.so"
  [ "$(readlink "$d/lib/plain-link")" = ../data/plain.txt ] || fail "umask $mask: plain-link"
  [ "$(readlink "$d/docs")" = data ] || fail "umask $mask: docs"
  [ "$(cat "$d/lib/plain-link")" = plain ] || fail "umask $mask: plain-link does not lead to the file"
  [ ! -e "$d/passwd" ] && [ ! -L "$d/passwd" ] || fail "umask $mask: link to /etc/passwd made"
  [ ! -L "$d/outside" ] || fail "umask $mask: link to ../outside made"
  grep -qxF "Skipping the link passwd: its target /etc/passwd lies outside the destination" "$d/err.txt" ||
    fail "umask $mask: no line for passwd: $(cat "$d/err.txt")"
  grep -qxF "Skipping the link outside: its target ../outside lies outside the destination" "$d/err.txt" ||
    fail "umask $mask: no line for outside"
  [ "$("$d/bin/run.sh")" = ran ] || fail "umask $mask: run.sh does not run"
done
[ ! -e outside ] || fail "something was written outside the destination"

# --- the options, as a table: arguments | exit code | text on the output ---
mkdir opts && cd opts
while IFS='|' read -r args code text; do
  rc=0
  # shellcheck disable=SC2086 # the arguments are words
  ../setup $args < /dev/null > out.txt 2> err.txt || rc=$?
  expect_code "$code" $rc "setup $args"
  [ -z "$text" ] || grep -qF -- "$text" out.txt err.txt || fail "setup $args: no \"$text\" in $(cat out.txt err.txt)"
done <<'TABLE'
--help|0|--target DIR     install into DIR
--list|0|lrwxrwxrwx            4
--list|0|-rwxr-xr-x           19
--check|0|All OK
--target|7|--target needs a folder
--overwrite --skip-existing|7|exclude each other
|255|Nothing was installed: there is no terminal to confirm on
--target new/deeper /s|1|
TABLE
[ "$(cat new/deeper/data/plain.txt)" = plain ] || fail "--target did not install into new/deeper"
[ -z "$(ls -A . | grep -v -e out.txt -e err.txt -e new)" ] || fail "options wrote elsewhere: $(ls)"
# --overwrite replaces, --skip-existing keeps, without asking.
echo changed > new/deeper/data/plain.txt
../setup --target new/deeper --skip-existing /s < /dev/null > /dev/null 2>&1 || true
[ "$(cat new/deeper/data/plain.txt)" = changed ] || fail "--skip-existing replaced a file"
../setup --target new/deeper --overwrite /s < /dev/null > /dev/null 2>&1 || true
[ "$(cat new/deeper/data/plain.txt)" = plain ] || fail "--overwrite kept a file"
# "-s" after a switch keeps its meaning behind the options.
rc=0; ../setup --target s2 /x -s < /dev/null > out.txt 2> err.txt || rc=$?
expect_code 1 $rc "--target with /x -s"
[ -f s2/data/plain.txt ] || fail "/x -s did not run silently"
# --check finds damage, as extraction would: the file's last byte changed.
cp ../setup damaged
offset=$(grep -obUa 'library' damaged | tail -1 | cut -d: -f1)
printf 'L' | dd of=damaged bs=1 seek="$offset" conv=notrunc status=none
rc=0; ./damaged --check > out.txt 2> err.txt || rc=$?
expect_code 3 $rc "--check of a damaged installer"
grep -qF "CRC failed in lib/libfoo.so.1" err.txt || fail "--check: no CRC line: $(cat err.txt)"
cd ..

# --- damaged data: a header that claims more than its data; a cut archive ---
mkdir one && printf 'twelve bytes' > one/a.txt
"$ZEQPACK" a -m0 -sfx "$ZEQSFX" long one/. > /dev/null
grow_first_entry long
"$ZEQPACK" a -m0 -sfx "$ZEQSFX" cut one/. > /dev/null
truncate -s -7 cut  # the end block
while IFS='|' read -r setup code line kept; do
  mkdir "x-$setup"
  rc=0; (cd "x-$setup" && "../$setup" /s > ../x-$setup.log 2>&1) || rc=$?
  expect_code "$code" $rc "$setup: extraction"
  grep -qxF "$line" "x-$setup.log" || fail "$setup: no \"$line\" in $(cat "x-$setup.log")"
  if [ "$kept" = yes ]; then
    cmp -s one/a.txt "x-$setup/a.txt" || fail "$setup: a.txt is not whole"
  else
    [ ! -e "x-$setup/a.txt" ] || fail "$setup: a.txt left ($(stat -c %s "x-$setup/a.txt") bytes)"
  fi
  rc=0; "$ZEQPACK" t "$setup" > "t-$setup.log" 2>&1 || rc=$?
  expect_code "$code" $rc "$setup: zeqpack t"
  rc=0; "./$setup" --check > "c-$setup.log" 2>&1 || rc=$?
  expect_code "$code" $rc "$setup: --check"
done <<'TABLE'
long|3|CRC failed in a.txt|no
cut|1|Unexpected end of archive|yes
TABLE

# --- the terminal: wording and the summary line ---
plain=tree-plain
mkdir -p $plain/sub; echo one > $plain/a.txt; echo two > $plain/sub/b.txt
"$ZEQPACK" a -sfx "$ZEQSFX" setup-plain $plain/. > /dev/null
session=zeq_unix_$$
tmux_run "$T/tty" "'$T/setup-plain' --target '$T/tty/into'"
wait_for "[Enter] Install" 10
pane | grep -qF "Press Enter to start extraction." || fail "instructions speak of buttons"
pane | grep -qF "Destination folder: $T/tty/into" || fail "--target is not the destination"
tmux send-keys -t "$session" Enter
wait_for "EXIT=0" 20
pane > "$E2E_ARTIFACTS/unix_entries_summary.txt"
pane | grep -qF "Extracting sub/b.txt" || fail "names not shown with '/'"
pane | grep -qE "^Installed 2 files \(8 bytes\) into $T/tty/into in [0-9]+\.[0-9] s$" ||
  fail "no summary line"
pane | grep -qiE "windows|button" && fail "Windows wording on the terminal"
tmux kill-session -t "$session"

# --- SIGTERM and SIGHUP during a 400 MB file; a second signal ---
mkdir big
head -c 400000000 /dev/zero > big/huge.bin
"$ZEQPACK" a -m0 -sfx "$ZEQSFX" bigsetup big/. > /dev/null
rm -rf big
# Waits until the output has data written into it (its reserved size is
# there from the start; its blocks are not) while the installer runs.
wait_for_growth() {
  local pid=$1
  for _ in $(seq 1 2000); do
    kill -0 "$pid" 2>/dev/null || fail "the installer ended before the signal"
    if [ -e huge.bin ] && [ "$(stat -c %b huge.bin)" -gt 0 ]; then return 0; fi
    sleep 0.005
  done
  fail "the output never grew"
}
for sig in TERM HUP; do
  mkdir "stop-$sig" && cd "stop-$sig"
  if [ $sig = TERM ]; then
    # timeout passes the TERM it is sent on to the installer.
    timeout -s TERM 600 ../bigsetup /s < /dev/null > out.txt 2> err.txt &
  else
    ../bigsetup /s < /dev/null > out.txt 2> err.txt &
  fi
  pid=$!
  wait_for_growth $pid
  kill -$sig $pid
  set +e; wait $pid; rc=$?; set -e
  expect_code 255 $rc "SIG$sig during extraction"
  [ ! -e huge.bin ] || fail "SIG$sig left huge.bin ($(stat -c '%s bytes, %b blocks' huge.bin))"
  # A second run completes the installation.
  rc=0; ../bigsetup /s < /dev/null > out.txt 2> err.txt || rc=$?
  expect_code 0 $rc "run after SIG$sig"
  [ "$(stat -c %s huge.bin)" = 400000000 ] || fail "re-run after SIG$sig: wrong size"
  [ -z "$(tr -d '\0' < huge.bin | head -c 1)" ] || fail "re-run after SIG$sig: wrong data"
  rm huge.bin
  cd ..
done
# Two signals at once (the process stopped while they arrive): the second
# ends the run at once, and the unfinished output still goes.
mkdir stop-twice && cd stop-twice
../bigsetup /s < /dev/null > out.txt 2> err.txt &
pid=$!
wait_for_growth $pid
kill -STOP $pid
kill -TERM $pid
kill -HUP $pid
kill -CONT $pid
set +e; wait $pid; rc=$?; set -e
expect_code 255 $rc "two signals"
[ ! -e huge.bin ] || fail "two signals left huge.bin"
cd ..
rm -f bigsetup
echo PASS
