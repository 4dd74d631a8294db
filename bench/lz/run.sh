#!/bin/sh
# Whole-process comparison of the LZ codec with gzip, libdeflate and bzip2 on
# one corpus, one run each, CPU time (user + system) of each process.
# Usage: run.sh [build-dir] [corpus-file]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
tool=$build/bench/lz/zeq_lz
[ -x "$tool" ] || { echo "no $tool: build the zeq_lz target" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
corpus=${2:-$work/corpus}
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
t_zd=$(cpu "$tool" c -3 "$corpus" "$work/z3")
t_zb=$(cpu "$tool" c -5 "$corpus" "$work/z5")
t_gzd=$(cpu gzip -d -c "$work/g9.gz")
t_ldd=$(cpu libdeflate-gunzip -c "$work/g9.gz")
t_zdd=$(cpu "$tool" d "$work/z3" /dev/null)
"$tool" d "$work/z3" "$work/out3"
cmp -s "$work/out3" "$corpus" || { echo "level 3 round trip FAILED" >&2; exit 1; }
"$tool" d "$work/z5" "$work/out5"
cmp -s "$work/out5" "$corpus" || { echo "level 5 round trip FAILED" >&2; exit 1; }

n=$(size "$corpus")
echo "corpus: $n bytes"
printf '%-34s %10s %8s\n' "" "bytes" "cpu s"
printf '%-34s %10s %8s\n' "gzip -6" "$(size "$work/g6.gz")" "$t_gz6c"
printf '%-34s %10s %8s\n' "gzip -9" "$(size "$work/g9.gz")" "$t_gz9c"
printf '%-34s %10s %8s\n' "bzip2 -9" "$(size "$work/b9.bz2")" "$t_bz9c"
printf '%-34s %10s %8s\n' "zeq lz level 3 (default)" "$(size "$work/z3")" "$t_zd"
printf '%-34s %10s %8s\n' "zeq lz level 5 (best)" "$(size "$work/z5")" "$t_zb"
echo
echo "decode speed vs gzip -d            $(ratio "$t_gzd" "$t_zdd")  (goal >= 2)"
echo "decode speed vs libdeflate-gunzip  $(ratio "$t_ldd" "$t_zdd")  (goal >= 0.6)"
echo "size default vs gzip -9            $(ratio "$(size "$work/z3")" "$(size "$work/g9.gz")")  (goal <= 0.75)"
echo "size best vs gzip -9               $(ratio "$(size "$work/z5")" "$(size "$work/g9.gz")")  (goal <= 0.65)"
echo "size best vs bzip2 -9              $(ratio "$(size "$work/z5")" "$(size "$work/b9.bz2")")  (goal <= 1.0)"
echo "compress speed default vs gzip -6  $(ratio "$t_gz6c" "$t_zd")  (goal >= 0.5)"
