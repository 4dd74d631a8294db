#!/usr/bin/env bash
# Sizes of the three modules. The archive marker must lie within the first
# 0x80000 - 16 bytes of an installer, so a module must stay well below that;
# the goal is 300 KB or less.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
limit=$((0x80000 - 16))
goal=$((300 * 1024))
for f in build/src/ui/tty/zeqsfx build-win-x86_64/src/ui/win32/zeqsfx.exe build-win-i686/src/ui/win32/zeqsfx.exe; do
  path="$root/$f"
  if [ ! -f "$path" ]; then
    echo "$f: not built"
    continue
  fi
  size=$(stat -c %s "$path")
  awk -v f="$f" -v s="$size" -v g="$goal" -v l="$limit" 'BEGIN {
    printf "%-45s %8d bytes  %.2f of the 300 KB goal  %.2f of the search limit\n", f, s, s / g, s / l }'
done
