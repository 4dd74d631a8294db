#!/bin/sh
# Whole-process benchmark of the archiver and the installer on one corpus
# (about 100 MB of files from this machine, as one file): zeqpack a at the
# default and best levels, zeqpack t and zeqsfx /s on the default-level
# archive, against gzip, libdeflate and bzip2 on the same bytes. One run
# each; CPU time (user + system) of each process, and the load average, as
# the machine may be shared.
# Usage: run.sh [build-dir] [corpus-file]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
zeqpack=$build/tools/zeqpack/zeqpack
zeqsfx=$build/src/ui/tty/zeqsfx
for p in "$zeqpack" "$zeqsfx"; do
  [ -x "$p" ] || { echo "no $p: build zeqpack and zeqsfx" >&2; exit 1; }
done
for p in gzip bzip2 libdeflate-gunzip; do
  command -v "$p" > /dev/null || { echo "no $p installed" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/in"
if [ -n "${2:-}" ]; then
  # The archiver does not follow links: a hard link, or a copy.
  ln "$2" "$work/in/corpus" 2> /dev/null || cp "$2" "$work/in/corpus"
else
  "$here/../corpus.sh" "$work/in/corpus" 100 > /dev/null
fi
corpus=$work/in/corpus

# cpu command...: runs the command (its output discarded) and prints its CPU
# seconds.
cpu() {
  /usr/bin/time -f '%U %S' -o "$work/t" "$@" > /dev/null
  awk '{ printf "%.3f", $1 + $2 }' "$work/t"
}
size() { wc -c < "$1" | tr -d ' '; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

load_start=$(load)
t_gz6=$(cpu sh -c "gzip -6 -c '$corpus' > '$work/g6.gz'")
t_gz9=$(cpu sh -c "gzip -9 -c '$corpus' > '$work/g9.gz'")
t_bz9=$(cpu sh -c "bzip2 -9 -c '$corpus' > '$work/b9.bz2'")
t_zd=$(cpu "$zeqpack" a "$work/default.zeq" "$work/in/corpus")
t_zb=$(cpu "$zeqpack" a -m5 "$work/best.zeq" "$work/in/corpus")
"$zeqpack" a -sfx "$zeqsfx" "$work/setup" "$work/in/corpus" > /dev/null

t_gzd=$(cpu gzip -d -c "$work/g9.gz")
t_ldd=$(cpu libdeflate-gunzip -c "$work/g9.gz")
t_zt=$(cpu "$zeqpack" t "$work/default.zeq")
t_zbt=$(cpu "$zeqpack" t "$work/best.zeq")
# Extraction to disk: the installer against gzip -d writing the same file.
mkdir "$work/sfx" "$work/gz"
t_sfx=$(cpu sh -c "cd '$work/sfx' && '$work/setup' /s")
t_gzf=$(cpu sh -c "gzip -d -c '$work/g9.gz' > '$work/gz/corpus'")
cmp -s "$work/sfx/corpus" "$corpus" || { echo "installer extraction differs from the corpus" >&2; exit 1; }
rm -rf "$work/sfx" "$work/gz"
load_end=$(load)

n=$(size "$corpus")
echo "corpus: $n bytes; load average $load_start at start, $load_end at end"
printf '%-36s %11s %8s\n' "" "bytes" "cpu s"
printf '%-36s %11s %8s\n' "gzip -6" "$(size "$work/g6.gz")" "$t_gz6"
printf '%-36s %11s %8s\n' "gzip -9" "$(size "$work/g9.gz")" "$t_gz9"
printf '%-36s %11s %8s\n' "bzip2 -9" "$(size "$work/b9.bz2")" "$t_bz9"
printf '%-36s %11s %8s\n' "zeqpack a (default level)" "$(size "$work/default.zeq")" "$t_zd"
printf '%-36s %11s %8s\n' "zeqpack a -m5" "$(size "$work/best.zeq")" "$t_zb"
printf '%-36s %11s %8s\n' "gzip -d" "" "$t_gzd"
printf '%-36s %11s %8s\n' "libdeflate-gunzip" "" "$t_ldd"
printf '%-36s %11s %8s\n' "zeqpack t (default level)" "" "$t_zt"
printf '%-36s %11s %8s\n' "zeqpack t (-m5)" "" "$t_zbt"
printf '%-36s %11s %8s\n' "gzip -d to a file" "" "$t_gzf"
printf '%-36s %11s %8s\n' "zeqsfx /s (default level)" "" "$t_sfx"
echo
echo "decode speed: zeqpack t vs gzip -d            $(ratio "$t_gzd" "$t_zt")  (goal >= 2)"
echo "decode speed: zeqpack t vs libdeflate-gunzip  $(ratio "$t_ldd" "$t_zt")  (goal >= 0.6)"
echo "extraction: zeqsfx /s vs gzip -d to a file    $(ratio "$t_gzf" "$t_sfx")"
echo "size default vs gzip -9                       $(ratio "$(size "$work/default.zeq")" "$(size "$work/g9.gz")")  (goal <= 0.75)"
echo "size -m5 vs gzip -9                           $(ratio "$(size "$work/best.zeq")" "$(size "$work/g9.gz")")  (goal <= 0.65)"
echo "size -m5 vs bzip2 -9                          $(ratio "$(size "$work/best.zeq")" "$(size "$work/b9.bz2")")  (goal <= 1.0)"
echo "compress speed default vs gzip -6             $(ratio "$t_gz6" "$t_zd")  (goal >= 0.5)"
