# Compressed installers (default level and -m5, solid and not) built by
# "zeqpack a -sfx" from a real tree: zeqsfx /s extracts each bit for bit,
# zeqpack t passes it, and damaged packed data fails its CRC with exit 3.
source "$E2E_LIB"
source "$(dirname "$0")/lz_tree.bash"
[ -x "$ZEQSFX" ] && [ -x "$ZEQPACK" ] || skip "programs not built"

new_scratch lz_linux
make_lz_tree "$T/tree"

for switches in "${LZ_VARIANTS[@]}"; do
  name=$(variant_name "$switches")
  pack_installer "$name" "$switches" "$T/tree" "$ZEQSFX" "$T/setup-$name"
  "$ZEQPACK" l "$T/setup-$name" > "$T/list-$name.log" || fail "zeqpack l ($name) failed"
  want_method=m3
  case "$switches" in *-m5*) want_method=m5 ;; esac
  grep -Eq " $want_method\+? +big/headers\.txt\$" "$T/list-$name.log" ||
    fail "$name: headers.txt not listed with method $want_method"
  case "$switches" in
    *-s*) grep -q '^Solid archive' "$T/list-$name.log" || fail "$name: not listed as solid"
      grep -q " $want_method+ " "$T/list-$name.log" || fail "$name: no solid entry listed" ;;
    *) ! grep -q '^Solid archive' "$T/list-$name.log" || fail "$name: listed as solid" ;;
  esac

  run_installer_silently "$name" "$T/setup-$name"
  compare_trees "$T/tree" "$T/run-$name"
  expect_archive_tests_ok "$name" "$T/setup-$name"
done

# The compressed stream shrinks the tree well below its size.
tree_size=$(du -sb "$T/tree" | cut -f1)
for name in default m5s; do
  [ -e "$T/setup-$name" ] || continue
  size=$(stat -c %s "$T/setup-$name")
  [ "$size" -lt $((tree_size * 3 / 4)) ] || fail "$name: installer of $size bytes for $tree_size bytes"
done

# Damage in the compressed data of the big text: its CRC fails, the file is
# not left behind, exit code 3; in the solid installer as well.
for name in default s; do
  offset=$(grep -abo 'headers.txt' "$T/setup-$name" | head -1 | cut -d: -f1)
  [ -n "$offset" ] || fail "entry not found in the installer"
  cp "$T/setup-$name" "$T/damaged-$name"
  printf '\x5a\xa5\x5a' | dd of="$T/damaged-$name" bs=1 seek=$((offset + 5000)) conv=notrunc status=none
  mkdir "$T/broken-$name"
  rc=0
  (cd "$T/broken-$name" && run_setup "$T/damaged-$name" /s > "$T/broken-$name.log" 2>&1) || rc=$?
  expect_code 3 "$rc" "damaged installer ($name)"
  [ ! -e "$T/broken-$name/big/headers.txt" ] || fail "$name: a file that failed its CRC was left behind"
  grep -q 'CRC failed in big.headers.txt' "$T/broken-$name.log" || fail "$name: no CRC error line"
done
echo "PASS"
