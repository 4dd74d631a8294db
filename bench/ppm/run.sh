#!/usr/bin/env bash
# PPM blocks against bzip2 on a text corpus from the machine's documentation
# and headers: decoding speed at order 6 with 16 MB, and the compressed size
# at the encoder's default settings against bzip2 -9. One run, same data.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
tool=$build/bench/ppm/ppm_tool
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# About 48 MB of text: plain documentation files and headers, in a fixed order.
text_corpus 48000000 "$work/corpus"
size=$(stat -c %s "$work/corpus")

"$tool" c 6 16 "$work/corpus" "$work/o6.ppm"
bzip2 -9 -c "$work/corpus" > "$work/corpus.bz2"

ppm_s=$(cpu_seconds /dev/null "$tool" d "$work/o6.ppm" "$work/o6.out")
bz_s=$(cpu_seconds "$work/bz.out" bzip2 -d -c "$work/corpus.bz2")
cmp -s "$work/o6.out" "$work/corpus" || { echo "ppm: round trip differs"; exit 1; }

read -r defaults default_mb < <("$tool" defaults)
"$tool" c "$defaults" "$default_mb" "$work/corpus" "$work/def.ppm"
ppm_bytes=$(stat -c %s "$work/def.ppm")
bz_bytes=$(stat -c %s "$work/corpus.bz2")
o6_bytes=$(stat -c %s "$work/o6.ppm")

awk -v size="$size" -v ppm="$ppm_s" -v bzs="$bz_s" -v o6="$o6_bytes" -v def="$ppm_bytes" \
  -v bz="$bz_bytes" -v order="$defaults" -v mb="$default_mb" 'BEGIN {
  printf "corpus: %d bytes\n", size
  printf "decode order 6 / 16 MB: %.2f s CPU (%.1f MB/s); bzip2 -d: %.2f s CPU (%.1f MB/s); speed ratio %.2fx (goal >= 0.5)\n",
    ppm, size / ppm / 1e6, bzs, size / bzs / 1e6, bzs / ppm
  printf "size order 6 / 16 MB: %d bytes, %.3f of bzip2 -9\n", o6, o6 / bz
  printf "size at defaults (order %s, %s MB): %d bytes; bzip2 -9: %d bytes; ratio %.3f (goal <= 0.85)\n",
    order, mb, def, bz, def / bz
}'
