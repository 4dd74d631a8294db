#!/bin/sh
# Whole-process comparison of the LZ codec with gzip, libdeflate and bzip2 on
# one corpus, one run each, CPU time (user + system) of each process; every
# level is compressed and checked. The load average is printed with the
# figures: on a shared machine CPU times grow with the load. The default
# level's compression speed against gzip -6 is also taken from ROUNDS pairs of
# runs side by side (default 5): on a shared machine a single run can land in
# a slow spell, so the ratio of the fastest runs of each (the least disturbed)
# is printed, and the median of the pairs with their range.
# Usage: [ROUNDS=n] run.sh [build-dir] [corpus-file] [levels]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
tool=$build/bench/lz/zeq_lz
[ -x "$tool" ] || { echo "no $tool: build the zeq_lz target" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
corpus=${2:-$work/corpus}
levels=${3:-1 2 3 4 5}
[ -f "$corpus" ] || "$here/../corpus.sh" "$corpus" 100

# cpu command...: prints the CPU seconds of the command (output discarded).
cpu() {
  /usr/bin/time -f '%U %S' -o "$work/t" "$@" > /dev/null
  awk '{ printf "%.3f", $1 + $2 }' "$work/t"
}
size() { wc -c < "$1" | tr -d ' '; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

t_gz6c=$(cpu sh -c "gzip -6 -c '$corpus' > '$work/g6.gz'")
t_gz9c=$(cpu sh -c "gzip -9 -c '$corpus' > '$work/g9.gz'")
t_bz9c=$(cpu sh -c "bzip2 -9 -c '$corpus' > '$work/b9.bz2'")
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for l in $levels; do
  eval "t_z$l=\$(cpu \"\$tool\" c -$l \"\$corpus\" \"\$work/z$l\")"
  "$tool" d "$work/z$l" "$work/out"
  cmp -s "$work/out" "$corpus" || { echo "level $l round trip FAILED" >&2; exit 1; }
  rm -f "$work/out"
done
[ -f "$work/z3" ] && [ -f "$work/z5" ] || { echo "levels must include 3 and 5" >&2; exit 1; }
# Default level against gzip -6, in pairs side by side.
pairs=""
g_best=""
z_best=""
least() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }
for _ in $(seq "${ROUNDS:-5}"); do
  g=$(cpu gzip -6 -c "$corpus")
  z=$(cpu "$tool" c -3 "$corpus" "$work/z3")
  pairs="$pairs $(ratio "$g" "$z")"
  g_best=$(least "$g" "$g_best")
  z_best=$(least "$z" "$z_best")
done
pair_stats=$(echo "$pairs" | tr ' ' '\n' | grep . | sort -n |
  awk '{ v[NR] = $1 } END { printf "%s (%d pairs, %s .. %s)", v[int((NR + 1) / 2)], NR, v[1], v[NR] }')
t_gzd=$(cpu gzip -d -c "$work/g9.gz")
t_ldd=$(cpu libdeflate-gunzip -c "$work/g9.gz")
t_zdd=$(cpu "$tool" d "$work/z3" /dev/null)

n=$(size "$corpus")
echo "corpus: $n bytes"
printf '%-34s %10s %8s\n' "" "bytes" "cpu s"
printf '%-34s %10s %8s\n' "gzip -6" "$(size "$work/g6.gz")" "$t_gz6c"
printf '%-34s %10s %8s\n' "gzip -9" "$(size "$work/g9.gz")" "$t_gz9c"
printf '%-34s %10s %8s\n' "bzip2 -9" "$(size "$work/b9.bz2")" "$t_bz9c"
for l in $levels; do
  eval "t=\$t_z$l"
  printf '%-34s %10s %8s   size vs gzip -9 %s, speed vs gzip -6 %s\n' "zeq lz level $l" \
    "$(size "$work/z$l")" "$t" "$(ratio "$(size "$work/z$l")" "$(size "$work/g9.gz")")" \
    "$(ratio "$t_gz6c" "$t")"
done
echo "load average before: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "decode speed vs gzip -d            $(ratio "$t_gzd" "$t_zdd")  (goal >= 2)"
echo "decode speed vs libdeflate-gunzip  $(ratio "$t_ldd" "$t_zdd")  (goal >= 0.6)"
echo "size default vs gzip -9            $(ratio "$(size "$work/z3")" "$(size "$work/g9.gz")")  (goal <= 0.75)"
echo "size best vs gzip -9               $(ratio "$(size "$work/z5")" "$(size "$work/g9.gz")")  (goal <= 0.65)"
echo "size best vs bzip2 -9              $(ratio "$(size "$work/z5")" "$(size "$work/b9.bz2")")  (goal <= 1.0)"
echo "compress speed default vs gzip -6  $(ratio "$t_gz6c" "$t_z3")  (goal >= 0.5)"
echo "  the same, fastest of each          $(ratio "$g_best" "$z_best")  ($g_best s against $z_best s)"
echo "  the same, median of pairs         $pair_stats"
