#!/usr/bin/env bash
# Archive-level effect of the x86 filter: the machine's executables (ELF
# files from /usr/bin, about 45 MB) packed by zeqpack at the default level
# with filters where they pay against plain LZ, whole process, same files,
# one run. Prints filtered size / plain size (goal <= 0.95).
# Usage: archive_x86.sh [ZEQPACK] [MB]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
zeqpack=${1:-$root/build/tools/zeqpack/zeqpack}
mb=${2:-45}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
limit=$((mb * 1024 * 1024))
total=0
for f in /usr/bin/*; do
  [ -f "$f" ] && [ ! -L "$f" ] || continue
  head -c 4 "$f" | grep -q $'\x7fELF' || continue
  size=$(stat -c %s "$f")
  total=$((total + size))
  [ "$total" -le "$limit" ] || break
  cp "$f" "$work/bin/"
done
echo "executables: $(ls "$work/bin" | wc -l) files, $(du -sb "$work/bin" | cut -f1) bytes; load $(cut -d' ' -f1-3 /proc/loadavg)"
"$zeqpack" a -mc=lz -mf=off "$work/plain.zeq" "$work/bin/." > /dev/null
"$zeqpack" a -mc=lz -mf=auto "$work/filtered.zeq" "$work/bin/." > /dev/null
plain=$(stat -c %s "$work/plain.zeq")
filtered=$(stat -c %s "$work/filtered.zeq")
# Decoding takes well under a second: the best of five runs each, in turn.
best() { sort -n | head -1; }
for i in 1 2 3 4 5; do
  t0=$(date +%s.%N); "$zeqpack" t "$work/plain.zeq" > /dev/null; t1=$(date +%s.%N)
  "$zeqpack" t "$work/filtered.zeq" > /dev/null; t2=$(date +%s.%N)
  echo "$t0 $t1 $t2"
done > "$work/times"
tp=$(awk '{ print $2 - $1 }' "$work/times" | best)
tf=$(awk '{ print $3 - $2 }' "$work/times" | best)
awk -v p="$plain" -v f="$filtered" -v tp="$tp" -v tf="$tf" 'BEGIN {
  printf "plain LZ %d bytes, filtered LZ %d bytes: size ratio %.3f (goal <= 0.95)\n", p, f, f / p;
  printf "test (decode), best of 5: plain %.3f s, filtered %.3f s: speed ratio %.2f (goal >= 0.8)\n",
    tp, tf, tp / tf }'
