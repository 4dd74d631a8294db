#!/usr/bin/env bash
# PPM decoding through the LZ decoder (the path extraction takes) against
# bzip2 -d: order 6 with 16 MB on a text corpus of the machine's documentation
# and headers, whole process, CPU seconds, one run each.
# Usage: lz_path.sh [build-dir] [megabytes]
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
mb=${2:-24}
tool=$build/bench/filter/mixed_tool
[ -x "$tool" ] || { echo "no $tool: build the mixed_tool target" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

text_corpus $((mb * 1000000)) "$work/corpus"
size=$(stat -c %s "$work/corpus")

"$tool" ppm 6 16 "$work/corpus" "$work/o6"
bzip2 -9 -c "$work/corpus" > "$work/corpus.bz2"
ppm_s=$(cpu_seconds /dev/null "$tool" d "$work/o6" "$work/o6.out")
bz_s=$(cpu_seconds "$work/bz.out" bzip2 -d -c "$work/corpus.bz2")
cmp -s "$work/o6.out" "$work/corpus" || { echo "ppm: round trip differs"; exit 1; }

awk -v size="$size" -v ppm="$ppm_s" -v bzs="$bz_s" -v o6="$(stat -c %s "$work/o6")" \
  -v bz="$(stat -c %s "$work/corpus.bz2")" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" 'BEGIN {
  printf "corpus: %d bytes (load %s)\n", size, load
  printf "LZ-stream PPM decode, order 6 / 16 MB: %.2f s CPU (%.1f MB/s), %d bytes\n", ppm, size / ppm / 1e6, o6
  printf "bzip2 -d: %.2f s CPU (%.1f MB/s), %d bytes\n", bzs, size / bzs / 1e6, bz
  printf "speed ratio %.2fx (goal >= 0.5)\n", bzs / ppm
}'
