#!/usr/bin/env bash
# Extracting a stored tree of about 1 GB with "installer /s" against
# "cp -r" of the same tree: whole processes, same disk, one run each, warm
# page cache for both. Prints the times and cp's time / installer's time
# (1.0 = as fast as cp; the goal is at least 0.8).
# Usage: extract_vs_cp.sh ZEQSFX ZEQPACK WORKDIR [MIB]
set -euo pipefail
zeqsfx=$1 zeqpack=$2 work=$3 mib=${4:-1024}

rm -rf "$work"
mkdir -p "$work/src"
# Files already on the machine: libraries, programs, documentation.
limit=$((mib * 1024 * 1024))
find /usr/lib /usr/bin /usr/share -xdev -type f -size +0 -readable -printf '%s %p\n' 2>/dev/null |
  LC_ALL=C sort -k2 | awk -v limit="$limit" '
    { total += $1; if (total > limit) exit; sub(/^[0-9]+ /, ""); print }' > "$work/list" || true
xargs -d '\n' -a "$work/list" cp --parents -t "$work/src" 2>/dev/null || true
bytes=$(du -sb "$work/src" | cut -f1)
files=$(find "$work/src" -type f | wc -l)
echo "tree: $files files, $bytes bytes"

"$zeqpack" a -m0 -sfx "$zeqsfx" "$work/setup" "$work/src/." > /dev/null
chmod +x "$work/setup"
# Warm the cache for both readers.
cat "$work/setup" > /dev/null
find "$work/src" -type f -exec cat {} + > /dev/null

now() { date +%s.%N; }
# Three rounds, the two programs in turn; writes are synced inside the timing.
# The disk's write-back makes single rounds noisy, so the median ratio counts.
ratios=()
for round in 1 2 3; do
  rm -rf "$work/sfx" "$work/cp"
  sync
  mkdir "$work/sfx"
  t0=$(now)
  (cd "$work/sfx" && "$work/setup" /s > /dev/null)
  sync
  t1=$(now)
  cp -r "$work/src" "$work/cp"
  sync
  t2=$(now)
  diff -rq "$work/src" "$work/sfx" > /dev/null || { echo "extracted tree differs" >&2; exit 1; }
  r=$(awk -v a="$t0" -v b="$t1" -v c="$t2" -v bytes="$bytes" 'BEGIN {
    sfx = b - a; cp = c - b;
    printf "round: installer /s %.3f s (%.0f MB/s), cp -r %.3f s (%.0f MB/s), ratio %.2f\n",
      sfx, bytes / sfx / 1e6, cp, bytes / cp / 1e6, cp / sfx > "/dev/stderr";
    printf "%.4f", cp / sfx }')
  ratios+=("$r")
done
printf '%s\n' "${ratios[@]}" | sort -n | awk 'NR == 2 { printf "ratio cp/installer, median of 3: %.2f (goal >= 0.8)\n", $1 }'
rm -rf "$work"
