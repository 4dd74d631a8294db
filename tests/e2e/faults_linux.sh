# Faults from the system during a whole silent run of zeqsfx: a write that
# fails (a file size limit, a full file system), and memory the system
# refuses (an address-space limit). Each ends with its exit code and message,
# removes the output it was writing, keeps the entries before it and starts
# none after it.
source "$E2E_LIB"
[ -x "$ZEQSFX" ] && [ -x "$ZEQPACK" ] || skip "programs not built"

new_scratch faults_linux
cd "$T"
mkdir src
printf 'first entry\n' > src/a.txt
head -c 3000000 /dev/urandom > src/big.bin
printf 'last entry\n' > src/z.txt
note_log "$T/pack.log"
"$ZEQPACK" a -m0 -sfx "$ZEQSFX" setup src/. > pack.log || fail "zeqpack a failed"
"$ZEQPACK" l setup > list.log || fail "zeqpack l failed"
# The entries in archive order: a.txt, big.bin, z.txt.
[ "$(grep -oE '(a\.txt|big\.bin|z\.txt)$' list.log | tr '\n' ' ')" = "a.txt big.bin z.txt " ] ||
  fail "unexpected entry order: $(cat list.log)"

# expect_write_failure FOLDER: the run in FOLDER failed while writing big.bin.
expect_write_failure() {
  local dir=$1
  grep -qF "Write error in the file big.bin. Probably the disk is full" "$dir.log" ||
    fail "$dir: no write error line"
  [ ! -e "$dir/big.bin" ] || fail "$dir: the partial big.bin was left behind"
  cmp -s src/a.txt "$dir/a.txt" || fail "$dir: a.txt, extracted before the failure, is not intact"
  [ ! -e "$dir/z.txt" ] || fail "$dir: z.txt was extracted after the write failure"
}

# --- a file size limit of 1 MiB (the signal it raises is ignored, so the
# write itself fails) ---
mkdir fsize
note_log "$T/fsize.log"
set +e
(cd fsize && ulimit -f 1024 && trap '' XFSZ && exec ../setup /s) < /dev/null > fsize.log 2>&1
rc=$?
set -e
expect_code 5 "$rc" "write failure (file size limit)"
expect_write_failure fsize

# --- a full file system: a 1 MiB tmpfs (needs the right to mount) ---
mkdir small
if mount -t tmpfs -o size=1m zeq-e2e-small small 2> mount.log; then
  at_exit "umount '$T/small'"
  note_log "$T/small.log"
  set +e
  (cd small && exec ../setup /s) < /dev/null > small.log 2>&1
  rc=$?
  set -e
  expect_code 5 "$rc" "write failure (full file system)"
  expect_write_failure small
else
  echo "note: no tmpfs could be mounted ($(cat mount.log)); the full file system case is left out"
fi

# --- an address-space limit that the 256 MB text model cannot fit in ---
mkdir text
awk 'BEGIN {
  srand(4)
  for (i = 0; i < 300; i++) {
    w = ""
    for (j = 2 + int(rand() * 7); j > 0; j--) w = w sprintf("%c", 97 + int(rand() * 26))
    words[i] = w
  }
  for (i = 0; i < 60000; i++) printf "%s ", words[int(rand() * 300)]
  print ""
}' > text/words.txt
printf 'first entry\n' > text/a.txt
note_log "$T/pack-ppm.log"
"$ZEQPACK" a -mc=ppm -mm=256 -sfx "$ZEQSFX" ppmsetup text/. > pack-ppm.log || fail "zeqpack a -mc=ppm failed"
grep -Eq '^Adding words\.txt .* ppm' pack-ppm.log || fail "words.txt not coded with PPM"
mkdir memory
note_log "$T/memory.log"
set +e
(cd memory && ulimit -v 131072 && exec ../ppmsetup /s) < /dev/null > memory.log 2>&1
rc=$?
set -e
expect_code 8 "$rc" "out of memory (256 MB model under a 128 MiB limit)"
grep -qx "Not enough memory" memory.log || fail "no 'Not enough memory' line"
[ ! -e memory/words.txt ] || fail "the unfinished words.txt was left behind"
# Without the limit the same installer extracts.
mkdir memory-ok
note_log "$T/memory-ok.log"
(cd memory-ok && ../ppmsetup /s) < /dev/null > memory-ok.log 2>&1 || fail "ppmsetup /s failed"
expect_same_tree text memory-ok
echo PASS
