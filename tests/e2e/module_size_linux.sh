# The module finds its archive by searching the first 524,272 bytes of its
# own file, and a message block sits between the module and the archive: a
# module that grows toward that limit leaves no room for translations and,
# past it, makes installers that cannot find their archive. Checks each
# module built in this tree and says how much room is left.
source "$E2E_LIB"
[ -x "$ZEQSFX" ] || skip "module not built"

search_limit=524272
# A complete translation's block, with room to spare (the German one is under 4 KiB).
block_room=16384
for module in "$ZEQSFX" ${ZEQSFX_EXE:+"$ZEQSFX_EXE"}; do
  [ -f "$module" ] || continue
  size=$(stat -c %s "$module")
  room=$((search_limit - size))
  echo "$(basename "$module"): $size bytes, $room bytes left for a message block and the marker"
  [ "$room" -ge "$block_room" ] ||
    fail "$module: $size bytes leaves $room bytes before the end of the marker search (want $block_room)"
done
echo "PASS"
