#!/usr/bin/env bash
# PPM decoding speed against bzip2 -d on the 48 MB text corpus: order 6 with
# 16 MB, and the order and memory the best level (-m5) gives text. CPU
# seconds of whole processes, in alternating pairs; the medians and the
# median of the pairwise ratios (PPM / bzip2: the goal is 1.0 or less).
# Usage: decode_vs_bzip2.sh [build-dir] [runs]
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
tool=$build/bench/ppm/ppm_tool
[ -x "$tool" ] || { echo "no $tool: build the ppm_tool target" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

text_corpus $((48 << 20)) "$work/corpus"
size=$(stat -c %s "$work/corpus")
bzip2 -9 -c "$work/corpus" > "$work/corpus.bz2"
echo "corpus: $size bytes; bzip2 -9: $(stat -c %s "$work/corpus.bz2") bytes (load $(cut -d' ' -f1-3 /proc/loadavg))"

read -r best_order best_mb < <("$tool" best)
for cfg in "6 16" "$best_order $best_mb"; do
  read -r order mb <<< "$cfg"
  "$tool" c "$order" "$mb" "$work/corpus" "$work/o.ppm"
  "$tool" d "$work/o.ppm" "$work/o.out"
  cmp -s "$work/o.out" "$work/corpus" || { echo "order $order: round trip differs"; exit 1; }
  read -r ppm_s bz_s ratio < <(paired_cpu "'$tool' d '$work/o.ppm' '$work/o.out'" \
    "bzip2 -dc '$work/corpus.bz2'" "$runs")
  awk -v o="$order" -v mb="$mb" -v s="$size" -v p="$ppm_s" -v b="$bz_s" -v r="$ratio" \
    -v n="$(stat -c %s "$work/o.ppm")" 'BEGIN {
    printf "order %d / %d MB: %d bytes; decode %.2f s CPU (%.1f MB/s), bzip2 -d %.2f s (%.1f MB/s); time ratio %.2f (goal <= 1.0)\n",
      o, mb, n, p, s / p / 1e6, b, s / b / 1e6, r }'
done
