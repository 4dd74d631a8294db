# Installers made by zeqpack from files and folders that carry user extended
# attributes: zeqsfx /s gives them back as the same attributes (they travel
# as alternate data streams), also encrypted; a damaged stream gives exit 3
# without a line and leaves its file intact. Skipped where the test folder's
# file system keeps no user attributes.
source "$E2E_LIB"
[ -x "$ZEQSFX" ] && [ -x "$ZEQPACK" ] || skip "programs not built"
command -v setfattr > /dev/null && command -v getfattr > /dev/null ||
  skip "setfattr and getfattr are missing (Debian package attr)"

new_scratch streams_linux
touch "$T/probe"
setfattr -n user.probe -v 1 "$T/probe" 2> /dev/null ||
  skip "the file system of $T ($(stat -f -c %T "$T")) keeps no user extended attributes"

# Every user attribute of every entry below DIR, in a stable order, values in hex.
dump_attributes() {
  (cd "$1" && find . -mindepth 1 | LC_ALL=C sort | while read -r f; do
    echo "== $f"
    getfattr -h -d -m '^user\.' -e hex "$f" 2> /dev/null | grep -v '^#' | LC_ALL=C sort || true
  done)
}

expect_same_attributes() {
  dump_attributes "$1" > "$T/attrs-want.txt"
  dump_attributes "$2" > "$T/attrs-got-$3.txt"
  diff "$T/attrs-want.txt" "$T/attrs-got-$3.txt" > "$ART/attrs-$3.diff" ||
    fail "$3: the attributes differ (see $ART/attrs-$3.diff)"
}

# run_setup_in NAME SETUP [INPUT]: runs the installer silently in $T/run-NAME
# with INPUT on its standard input; sets rc.
run_setup_in() {
  local name=$1 setup=$2 input=${3:-}
  mkdir "$T/run-$name"
  note_log "$T/run-$name.log"
  rc=0
  (cd "$T/run-$name" && printf '%s' "$input" | setsid "$setup" /s > "$T/run-$name.log" 2>&1) ||
    rc=$?
}

tree=$T/tree
mkdir -p "$tree/docs/sub"
printf 'read me\n' > "$tree/readme.txt"
printf '<p>page</p>\n' > "$tree/docs/page.html"
printf 'locked\n' > "$tree/docs/locked.txt"
printf 'plain\n' > "$tree/docs/no-attributes.txt"
setfattr -n user.comment -v 'a note' "$tree/readme.txt"
setfattr -n user.xdg.origin.url -v 'https://example.org/page' "$tree/docs/page.html"
setfattr -n user.binary -v 0x00ff10fe00 "$tree/docs/page.html"
setfattr -n user.empty "$tree/docs/page.html"
setfattr -n 'user.café' -v 'non-ASCII name' "$tree/readme.txt"
# Compressible: packed at -m3 (one inode keeps only a few KiB of them).
setfattr -n user.large -v "$(printf 'line %d of the attribute\n' {1..100})" "$tree/readme.txt"
setfattr -n user.folder -v 'folder note' "$tree/docs/sub"
setfattr -n user.locked -v 'on a read-only file' "$tree/docs/locked.txt"
chmod 444 "$tree/docs/locked.txt"

# Plain, compressed, solid.
for variant in "stored|-m0" "lz|-m3" "solid|-m3 -s"; do
  IFS='|' read -r name switches <<< "$variant"
  pack_installer "$name" "$switches" "$tree" "$ZEQSFX" "$T/setup-$name"
  run_setup_in "$name" "$T/setup-$name" < /dev/null
  expect_code 0 "$rc" "$name"
  expect_same_tree "$tree" "$T/run-$name"
  expect_same_attributes "$tree" "$T/run-$name" "$name"
  [ "$(stat -c %a "$T/run-$name/docs/locked.txt")" = 444 ] || fail "$name: locked.txt lost its mode"
done

# The listing names the streams after their file.
"$ZEQPACK" l "$T/setup-lz" > "$T/list.log" || fail "zeqpack l failed"
grep -A3 'readme.txt$' "$T/list.log" | grep -q '^+S .* :comment$' || fail "l shows no stream :comment"
grep -q '^+S .* :café$' "$T/list.log" || fail "l shows no stream :café"
grep -A1 'docs/sub$' "$T/list.log" | grep -q ':folder$' || fail "l shows no stream of the folder"

# A damaged stream: its check fails (exit 3, no line: the report has no
# text); the file itself, the other streams and the later files are intact.
mkdir -p "$T/damaged/tree"
printf 'first\n' > "$T/damaged/tree/a.txt"
printf 'second\n' > "$T/damaged/tree/b.txt"
setfattr -n user.ok -v 'kept' "$T/damaged/tree/a.txt"
setfattr -n user.spoilt -v 'STREAM-MARKER-0123456789' "$T/damaged/tree/a.txt"
setfattr -n user.later -v 'kept too' "$T/damaged/tree/b.txt"
pack_installer damaged "-m0" "$T/damaged/tree" "$ZEQSFX" "$T/setup-damaged"
at=$(grep -obUa 'STREAM-MARKER' "$T/setup-damaged" | cut -d: -f1)
[ -n "$at" ] && [ "$(wc -l <<< "$at")" -eq 1 ] || fail "the stream's data is not found once"
printf 'X' | dd of="$T/setup-damaged" bs=1 seek="$at" conv=notrunc status=none
run_setup_in damaged "$T/setup-damaged" < /dev/null
expect_code 3 "$rc" "damaged stream"
! grep -q 'CRC failed' "$T/run-damaged.log" || fail "the damaged stream was reported as a file"
cmp -s "$T/damaged/tree/a.txt" "$T/run-damaged/a.txt" || fail "a.txt was not kept intact"
cmp -s "$T/damaged/tree/b.txt" "$T/run-damaged/b.txt" || fail "b.txt was not extracted"
[ "$(getfattr --absolute-names --only-values -n user.ok "$T/run-damaged/a.txt")" = kept ] || fail "user.ok is missing"
[ "$(getfattr --absolute-names --only-values -n user.later "$T/run-damaged/b.txt")" = 'kept too' ] ||
  fail "user.later is missing"
! getfattr --absolute-names -n user.spoilt "$T/run-damaged/a.txt" > /dev/null 2>&1 || fail "the damaged stream was set"

# Encrypted files: their streams are encrypted with them (the values are not
# readable in the installer) and come back with the password; encrypted
# headers hide the comment as well.
for variant in "enc|-m3 -p" "enc-headers|-m3 -p -hp"; do
  IFS='|' read -r name switches <<< "$variant"
  note_log "$T/pack-$name.log"
  printf 'stream secret\n' | "$ZEQPACK" a $switches -sfx "$ZEQSFX" "$T/setup-$name" "$tree/." \
    > "$T/pack-$name.log" 2>&1 || fail "zeqpack a $switches failed"
  ! grep -aq 'non-ASCII name\|example.org' "$T/setup-$name" || fail "$name: a stream is readable"
  run_setup_in "$name" "$T/setup-$name" $'stream secret\n'
  expect_code 0 "$rc" "$name with the right password"
  expect_same_tree "$tree" "$T/run-$name"
  expect_same_attributes "$tree" "$T/run-$name" "$name"
done
run_setup_in enc-wrong "$T/setup-enc" $'not it\n'
expect_code 3 "$rc" "a wrong password"
[ -z "$(find "$T/run-enc-wrong" -type f -size +0)" ] || fail "a file that failed its check was left"

# An attribute whose name no stream may have is left out with a note (exit
# 1); the others are stored.
mkdir -p "$T/odd"
printf 'x\n' > "$T/odd/x.txt"
setfattr -n 'user.a:b' -v 'colon' "$T/odd/x.txt"
setfattr -n user.fine -v 'fine' "$T/odd/x.txt"
rc=0
"$ZEQPACK" a -q "$T/odd.zeq" "$T/odd/." > "$T/pack-odd.log" 2>&1 || rc=$?
expect_code 1 "$rc" "zeqpack a with an attribute that cannot be a stream"
grep -q 'left out the extended attribute user.a:b' "$T/pack-odd.log" || fail "no note for user.a:b"
"$ZEQPACK" l "$T/odd.zeq" | grep -q ':fine$' || fail "user.fine was not stored"
echo "PASS"
