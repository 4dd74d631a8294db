#!/usr/bin/env bash
# The best level (-m5) against xz -9 on the 48 MB text corpus and the mixed
# corpus (bench/corpus.sh, 100 MB; xz -9 of a tar of the same file), and the
# installer's extraction (/s into an empty folder) against bzip2 -d and xz -d
# writing the same file: CPU seconds of whole processes in alternating pairs,
# medians of the pairwise ratios. Goals: size <= 0.90 of xz -9 on text, <= 1.0
# on the mixed corpus; extraction time <= 1.0 of bzip2 -d. The sizes of
# xz -9 of the file itself (no tar) are printed too. A corpus folder holding
# text.bin and mixed.bin is used instead of building the two corpora again.
# Usage: best_level.sh [build-dir] [runs] [mixed-megabytes] [corpus-folder]
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-3}
mixed_mb=${3:-100}
corpora=${4:-}
zeqpack=$build/tools/zeqpack/zeqpack
zeqsfx=$build/src/ui/tty/zeqsfx
for f in "$zeqpack" "$zeqsfx"; do [ -x "$f" ] || { echo "no $f: build zeqpack and zeqsfx" >&2; exit 1; }; done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "load $(cut -d' ' -f1-3 /proc/loadavg)"

one() {
  local name=$1 file=$2
  local dir=$work/$name.d
  mkdir -p "$dir/src"
  mv "$file" "$dir/src/data"
  local size
  size=$(stat -c %s "$dir/src/data")
  tar -C "$dir/src" -cf "$dir/data.tar" data
  xz -9 -T1 -c "$dir/data.tar" > "$dir/data.tar.xz"
  local raw_xz
  raw_xz=$(xz -9 -T1 -c "$dir/src/data" | wc -c)
  bzip2 -9 -c "$dir/src/data" > "$dir/data.bz2"
  local t0 t1
  t0=$(date +%s.%N)
  "$zeqpack" a -m5 -sfx "$zeqsfx" "$dir/setup" "$dir/src/." > /dev/null
  t1=$(date +%s.%N)
  chmod +x "$dir/setup"
  mkdir "$dir/out"
  (cd "$dir/out" && "$dir/setup" /s > /dev/null)
  cmp -s "$dir/out/data" "$dir/src/data" || { echo "$name: extracted data differs" >&2; exit 1; }
  local xz_size zeq_size
  xz_size=$(stat -c %s "$dir/data.tar.xz")
  # The installer is the module followed by the archive.
  zeq_size=$(($(stat -c %s "$dir/setup") - $(stat -c %s "$zeqsfx")))
  read -r s_sfx s_bz r_bz < <(paired_cpu "rm -rf '$dir/out' && mkdir '$dir/out' && cd '$dir/out' && '$dir/setup' /s" \
    "bzip2 -dc '$dir/data.bz2' > '$dir/bz.out'" "$runs")
  read -r s_sfx2 s_xz r_xz < <(paired_cpu "rm -rf '$dir/out' && mkdir '$dir/out' && cd '$dir/out' && '$dir/setup' /s" \
    "xz -dc '$dir/data.tar.xz' > '$dir/xz.out'" "$runs")
  awk -v n="$name" -v size="$size" -v z="$zeq_size" -v x="$xz_size" -v pack="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" \
    -v rx9="$raw_xz" -v ss="$s_sfx" -v sb="$s_bz" -v rb="$r_bz" -v ss2="$s_sfx2" -v sx="$s_xz" -v rx="$r_xz" 'BEGIN {
    printf "%s: %d bytes; -m5 archive %d bytes (%.1f s to pack), xz -9 of the tar %d bytes: size ratio %.3f\n", n, size, z, pack, x, z / x
    printf "  xz -9 of the file itself %d bytes: size ratio %.3f\n", rx9, z / rx9
    printf "  extraction %.2f s CPU against bzip2 -d %.2f s: time ratio %.2f (goal <= 1.0)\n", ss, sb, rb
    printf "  extraction %.2f s CPU against xz -d %.2f s: time ratio %.2f\n", ss2, sx, rx
  }'
}

if [ -n "$corpora" ]; then
  cp "$corpora/text.bin" "$work/text"
else
  text_corpus $((48 << 20)) "$work/text"
fi
one text "$work/text"
if [ -n "$corpora" ]; then
  cp "$corpora/mixed.bin" "$work/mixed"
else
  sh "$root/bench/corpus.sh" "$work/mixed" "$mixed_mb" > /dev/null
fi
one mixed "$work/mixed"
