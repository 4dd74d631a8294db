#!/usr/bin/env bash
# Filtered against plain LZ on x86-64 executables and libraries of this
# machine: packed size at the default level, and whole-process decoding time
# (CPU seconds) of the same data, one run each.
# Usage: x86_lz.sh [build-dir] [megabytes]
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
mb=${2:-24}
tool=$build/bench/filter/mixed_tool
[ -x "$tool" ] || { echo "no $tool: build the mixed_tool target" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

exe_corpus $((mb * 1000000)) "$work/corpus"
size=$(stat -c %s "$work/corpus")

level=3
"$tool" lz $level "$work/corpus" "$work/plain"
"$tool" x86 $level "$work/corpus" "$work/x86"
plain_s=$(cpu_seconds /dev/null "$tool" d "$work/plain" "$work/plain.out")
x86_s=$(cpu_seconds /dev/null "$tool" d "$work/x86" "$work/x86.out")
cmp -s "$work/plain.out" "$work/corpus" || { echo "plain: round trip differs"; exit 1; }
cmp -s "$work/x86.out" "$work/corpus" || { echo "x86: round trip differs"; exit 1; }
plain_b=$(stat -c %s "$work/plain")
x86_b=$(stat -c %s "$work/x86")

awk -v size="$size" -v pb="$plain_b" -v xb="$x86_b" -v ps="$plain_s" -v xs="$x86_s" \
  -v load="$(cut -d' ' -f1-3 /proc/loadavg)" 'BEGIN {
  printf "corpus: %d bytes of x86-64 executables and libraries (load %s)\n", size, load
  printf "level 3 plain: %d bytes, decode %.2f s CPU (%.1f MB/s)\n", pb, ps, size / ps / 1e6
  printf "level 3 x86 filter: %d bytes, decode %.2f s CPU (%.1f MB/s)\n", xb, xs, size / xs / 1e6
  printf "size filtered / plain: %.3f (goal <= 0.95)\n", xb / pb
  printf "decode speed filtered / plain: %.2f (goal >= 0.8)\n", ps / xs
}'
