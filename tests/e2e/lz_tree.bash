# Shared by the lz_* end-to-end scripts (sourced): the tree of stored_tree.bash
# plus what compression has to get right: text past the 4 MiB window, program
# binaries, a one-byte file, and the same text twice (found again in a solid
# stream).
source "$(dirname "${BASH_SOURCE[0]}")/stored_tree.bash"

make_lz_tree() {
  local dir=$1
  make_tree "$dir"
  mkdir -p "$dir/big" "$dir/bin" "$dir/again"
  # head ends the pipe early on purpose; the size is checked below.
  (find /usr/include -type f -name '*.h' -print0 2>/dev/null | LC_ALL=C sort -z |
    xargs -0 cat 2>/dev/null | head -c 6000000 > "$dir/big/headers.txt") || true
  [ "$(stat -c %s "$dir/big/headers.txt")" -gt 4194304 ] || skip "not enough headers in /usr/include"
  cp /usr/bin/bash /usr/bin/ls "$dir/bin/"
  head -c 400000 "$dir/big/headers.txt" > "$dir/again/copy.txt"
  printf '1' > "$dir/one-byte"
  touch -d '2010-10-10 10:10:10' "$dir/bin/bash" "$dir/one-byte"
}

# lz_variants: the switches of each installer built by the scripts.
LZ_VARIANTS=("" "-s" "-m5" "-m5 -s")
# An emulated module (the 32-bit build) takes the default level only.
[ -z "${ZEQSFX_RUNNER:-}" ] || LZ_VARIANTS=("" "-s")

# variant_name SWITCHES: a file-name form of the switches.
variant_name() {
  local v=${1:-default}
  v=${v// /}
  echo "${v//-/}"
}
