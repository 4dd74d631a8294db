# zeqsfx.exe /s under Wine with an archive whose files carry "STM" (streams,
# from user extended attributes) and "ACL" sub-blocks (a security descriptor
# given with -acl): the run ends with 0, or 1 where the system refuses the
# descriptor; each stream reads back through Wine by its "file:stream" name.
# Wine 8 keeps no alternate data streams: it makes "file:stream" an ordinary
# file beside the file, so the stream code runs through its create call and
# the contents come back through the same name. A file keeps its times
# after its stream was written.
source "$E2E_LIB"
[ -x "$ZEQPACK" ] || skip "zeqpack not built"
prepare_silent_wine
command -v setfattr > /dev/null || skip "setfattr is missing (Debian package attr)"

new_scratch streams_wine
touch "$T/probe"
setfattr -n user.probe -v 1 "$T/probe" 2> /dev/null ||
  skip "the file system of $T ($(stat -f -c %T "$T")) keeps no user extended attributes"

tree=$T/tree
mkdir -p "$tree/docs"
printf 'contents\r\n' > "$tree/a.txt"
printf 'one character\r\n' > "$tree/b"
printf 'read-only\r\n' > "$tree/docs/c.txt"
setfattr -n user.note -v 'hello stream' "$tree/a.txt"
setfattr -n user.Zone.Identifier -v "$(printf '[ZoneTransfer]\r\nZoneId=3')" "$tree/a.txt"
setfattr -n user.short -v 'stream of a one-character name' "$tree/b"
setfattr -n user.kept -v 'beside a read-only file' "$tree/docs/c.txt"
chmod 444 "$tree/docs/c.txt"
touch -d '2021-03-04 05:06:08' "$tree/docs/c.txt"

# Owner S-1-5-32-544, group S-1-5-18, everyone full access; self-relative.
printf '%b' '\x01\x00\x04\x80\x14\x00\x00\x00\x24\x00\x00\x00\x00\x00\x00\x00\x30\x00\x00\x00' \
  '\x01\x02\x00\x00\x00\x00\x00\x05\x20\x00\x00\x00\x20\x02\x00\x00' \
  '\x01\x01\x00\x00\x00\x00\x00\x05\x12\x00\x00\x00' \
  '\x02\x00\x1c\x00\x01\x00\x00\x00' \
  '\x00\x00\x14\x00\xff\x01\x1f\x00\x01\x01\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00' \
  > "$T/descriptor.bin"

note_log "$T/pack.log"
"$ZEQPACK" a -m3 -acl "$T/descriptor.bin" -sfx "$ZEQSFX_EXE" "$T/setup.exe" "$tree/." \
  > "$T/pack.log" 2>&1 || fail "zeqpack a failed"
"$ZEQPACK" l "$T/setup.exe" > "$T/list.log" || fail "zeqpack l failed"
[ "$(grep -c '^+A ' "$T/list.log")" -ge 3 ] || fail "the descriptors are not listed"
[ "$(grep -c '^+S ' "$T/list.log")" -eq 4 ] || fail "the streams are not listed"

mkdir "$T/run"
rc=0
note_log "$T/run.log"
(cd "$T/run" && "${display_run[@]}" bash -c 'source "$E2E_LIB"; run_wine "$0" /s' "$T/setup.exe" \
  > "$T/run.log" 2>&1) || rc=$?
case $rc in
  0) echo "Wine applied the security descriptors (exit 0)" ;;
  1) echo "Wine refused the security descriptors (exit 1, Warning)" ;;
  *) fail "zeqsfx.exe /s: exit code $rc, expected 0 or 1" ;;
esac
for f in a.txt b docs/c.txt; do
  cmp -s "$tree/$f" "$T/run/$f" || fail "$f differs"
done

# Each stream copied by Wine into a plain file (one start of Wine for all);
# a one-character name takes ".\" before it, else "b:" would be a drive.
(cd "$T/run" && "${display_run[@]}" bash -c 'source "$E2E_LIB"; run_wine cmd /c "$0"' \
  'type a.txt:note > s1.out & type a.txt:Zone.Identifier > s2.out & type .\b:short > s3.out & type docs\c.txt:kept > s4.out' \
  > "$T/read.log" 2>&1) || fail "cmd /c type failed"
expect_stream() {
  [ "$(cat "$T/run/$1")" = "$2" ] || fail "$3 reads back wrong"
}
expect_stream s1.out 'hello stream' a.txt:note
expect_stream s2.out "$(printf '[ZoneTransfer]\r\nZoneId=3')" a.txt:Zone.Identifier
expect_stream s3.out 'stream of a one-character name' b:short
expect_stream s4.out 'beside a read-only file' 'docs\c.txt:kept'

# Writing the stream kept the file's times. (An entry made on Unix carries
# no Windows read-only bit: the unit tests under Wine cover that bit.)
[ "$(stat -c %Y "$T/run/docs/c.txt")" = "$(stat -c %Y "$tree/docs/c.txt")" ] ||
  fail "docs/c.txt lost its modification time"
echo "PASS"
