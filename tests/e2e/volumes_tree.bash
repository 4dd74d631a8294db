# Shared by the volumes_* end-to-end scripts (sourced): a tree whose random
# file spans at least three volumes, installers cut by "zeqpack a -v", and
# the checks of a set.

# make_volume_tree DIR
make_volume_tree() {
  local dir=$1 n=0 pkg
  mkdir -p "$dir/doc" "$dir/data" "$dir/text"
  for pkg in /usr/share/doc/*/; do
    [ -d "$pkg" ] || continue
    cp -r "$pkg" "$dir/doc/" 2>/dev/null || true
    n=$((n + 1))
    [ "$n" -lt 8 ] || break
  done
  find "$dir" -type l -delete
  # Whole in the first volume, before the entry that the cuts hit.
  printf 'first\n' > "$dir/data/0-first.txt"
  head -c 700000 /dev/urandom > "$dir/data/random.bin"
  (find /usr/include -type f -name '*.h' -print0 2>/dev/null | LC_ALL=C sort -z |
    xargs -0 cat 2>/dev/null | head -c 400000 > "$dir/text/headers.txt") || true
  printf 'last\n' > "$dir/text/zz-last.txt"
  : > "$dir/empty.txt"
}

# The variants: stored, LZ, solid LZ, PPM.
VOLUME_VARIANTS=("-m0" "" "-s" "-mc=ppm")

# pack_volumes NAME SWITCHES TREE MODULE OUTPUT: cuts an installer into
# volumes of the module's size plus 64 KiB; the names in $T/volumes-NAME.
pack_volumes() {
  local name=$1 switches=$2 tree=$3 module=$4 out=$5 size
  size=$(( $(stat -c %s "$module") + 65536 ))
  mkdir -p "$(dirname "$out")"
  # shellcheck disable=SC2086 # the switches are words
  "$ZEQPACK" a $switches -v "$size" -sfx "$module" "$out" "$tree/." > "$T/pack-$name.log" ||
    fail "zeqpack a $switches -v $size failed"
  grep -o 'volumes:.*' "$T/pack-$name.log" | cut -d' ' -f2- | tr ' ' '\n' > "$T/volumes-$name"
  local count
  count=$(wc -l < "$T/volumes-$name")
  [ "$count" -ge 3 ] && [ "$count" -le 10 ] || fail "$name: $count volumes"
  local v spans=0
  while read -r v; do
    [ "$(stat -c %s "$v")" -le "$size" ] || fail "$name: $v is larger than $size bytes"
    if grep -q 'random\.bin' "$v"; then spans=$((spans + 1)); fi
  done < "$T/volumes-$name"
  [ "$spans" -ge 3 ] || fail "$name: random.bin spans $spans volumes"
}

# volume NAME N: the path of volume N (from 1) of set NAME.
volume() { sed -n "${2}p" "$T/volumes-$1"; }

# expect_cut_short NAME RUN: what was extracted before a missing or damaged
# volume is whole, and the entry it cut is not left behind.
expect_cut_short() {
  local name=$1 run=$2 f
  [ ! -e "$run/data/random.bin" ] || fail "$name: a partial random.bin was left"
  cmp -s "$T/tree/data/0-first.txt" "$run/data/0-first.txt" || fail "$name: 0-first.txt not extracted"
  while IFS= read -r f; do
    cmp -s "$T/tree/$f" "$run/$f" || fail "$name: $f differs"
  done < <(cd "$run" && find . -type f)
}
