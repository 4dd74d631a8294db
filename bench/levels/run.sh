#!/usr/bin/env bash
# Size against extraction speed for every zeqpack level and the peers (gzip,
# libdeflate, bzip2, xz, zstd) on three corpora of this machine: text (48 MB
# of documentation and C headers), executables and libraries, and the mixed
# 100 MB corpus of bench/corpus.sh. Each corpus is one file; an installer of
# it is extracted with "setup /s" into an empty folder, each peer's
# decompressor writes the same file. Whole processes, timed by /usr/bin/time.
#
# Every round runs all extraction commands of a corpus once, one after the
# other, so that each level meets each peer in the same stretch of the
# machine's load; the ratios printed are medians of the per-round ratios of
# CPU time (user + system; on a shared machine wall time mostly measures the
# neighbours). Compression is timed once per tool, and the default level
# against gzip -6 in ROUNDS pairs side by side.
#
# Usage: [ROUNDS=5] [CORPORA="text exe mixed"] [LEVELS="1 2 3 4 5"]
#        run.sh [build-dir] [work-dir] [plot.png]
# Needs gzip, bzip2, xz-utils, zstd, libdeflate-tools and gnuplot (for the
# plot; without it the table is printed alone). Writes results.tsv and the
# plot (default: work-dir/speed-size.png).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
work=${2:-$(mktemp -d)}
mkdir -p "$work"
work=$(cd "$work" && pwd)
plot=${3:-$work/speed-size.png}
rounds=${ROUNDS:-5}
corpora=${CORPORA:-text exe mixed}
levels=${LEVELS:-1 2 3 4 5}
zeqpack=$build/tools/zeqpack/zeqpack
zeqsfx=$build/src/ui/tty/zeqsfx
for p in "$zeqpack" "$zeqsfx"; do [ -x "$p" ] || { echo "not built: $p" >&2; exit 1; }; done
for t in gzip bzip2 xz zstd libdeflate-gzip libdeflate-gunzip; do
  command -v "$t" > /dev/null || { echo "missing $t (see bench/levels/README.md)" >&2; exit 1; }
done
# shellcheck source=../lib.sh
source "$here/../lib.sh"

# The peers: name, compress command, decompress command (input file last,
# output on stdout), file suffix.
peers=(
  "gzip -9|gzip -9 -c|gzip -dc|gz"
  "libdeflate -12|libdeflate-gzip -12 -c|libdeflate-gunzip -c|ldgz"
  "bzip2 -9|bzip2 -9 -c|bzip2 -dc|bz2"
  "xz -9|xz -9 -c|xz -dc|xz"
  "zstd -19 --long=27|zstd -19 --long=27 -q -c|zstd -dc --long=27|zst"
)
# Against whose decompressors the levels' extraction is compared.
ref_names=("gzip -9" "libdeflate -12" "bzip2 -9" "xz -9" "zstd -19 --long=27")
ref_short=("gzip" "libdeflate" "bzip2" "xz" "zstd")

# shellcheck source=corpora.sh
source "$here/corpora.sh"

# tm OUTFILE CMD...: runs CMD with stdout to OUTFILE; prints "cpu wall".
tm() {
  local out=$1
  shift
  /usr/bin/time -f '%U %S %e' -o "$work/.t" "$@" > "$out"
  awk '{ printf "%.3f %.3f\n", $1 + $2, $3 }' "$work/.t"
}
size() { stat -c %s "$1"; }

results=$work/results.tsv
printf 'corpus\twhat\tbytes\tsize_vs_gzip9\tpack_cpu_s\tunpack_cpu_s\tunpack_wall_s\tunpack_MBps' > "$results"
for s in "${ref_short[@]}"; do printf '\tspeed_vs_%s' "$s" >> "$results"; done
printf '\n' >> "$results"

echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg); $rounds rounds"
for corpus in $corpora; do
  dir=$work/$corpus
  mkdir -p "$dir/src"
  make_corpus "$corpus" "$dir/src/$corpus.bin"
  src=$dir/src/$corpus.bin
  n=$(size "$src")
  echo
  echo "== $corpus: $n bytes"
  declare -A packed=() packcpu=() cmd=()
  names=()
  for p in "${peers[@]}"; do
    IFS='|' read -r name c d suf <<< "$p"
    f=$dir/peer.$suf
    # shellcheck disable=SC2086 # the commands are words
    packcpu[$name]=$(tm "$f" $c "$src" | cut -d' ' -f1)
    packed[$name]=$(size "$f")
    cmd[$name]="$d $f"
    names+=("$name")
  done
  for l in $levels; do
    name="zeqpack -m$l"
    rm -f "$dir/setup$l"
    packcpu[$name]=$(tm /dev/null "$zeqpack" a "-m$l" -sfx "$zeqsfx" "$dir/setup$l" "$src" |
      cut -d' ' -f1)
    # The archive alone, as the peers' files: the module is the same for all.
    packed[$name]=$(($(size "$dir/setup$l") - $(size "$zeqsfx")))
    cmd[$name]="SETUP $dir/setup$l"
    names+=("$name")
    rm -rf "$dir/run"
    mkdir "$dir/run"
    (cd "$dir/run" && "$dir/setup$l" /s < /dev/null > /dev/null)
    cmp -s "$dir/run/$corpus.bin" "$src" || { echo "level $l: extracted file differs" >&2; exit 1; }
  done
  # Extraction rounds.
  declare -A cpu=() wall=()
  for _ in $(seq "$rounds"); do
    for name in "${names[@]}"; do
      c=${cmd[$name]}
      if [[ $c == SETUP* ]]; then
        rm -rf "$dir/run"
        mkdir "$dir/run"
        t=$(cd "$dir/run" && tm /dev/null sh -c "exec ${c#SETUP } /s < /dev/null")
      else
        rm -f "$dir/out"
        # shellcheck disable=SC2086
        t=$(tm "$dir/out" $c)
      fi
      cpu[$name]="${cpu[$name]:-} ${t% *}"
      wall[$name]="${wall[$name]:-} ${t#* }"
    done
  done
  rm -rf "$dir/run" "$dir/out"
  # Per-round ratio of a peer's CPU time to a level's: above 1 the level
  # extracts faster.
  round_ratio() {
    paste <(tr ' ' '\n' <<< "${cpu[$1]}" | grep .) <(tr ' ' '\n' <<< "${cpu[$2]}" | grep .) |
      awk '{ if ($2 > 0) print $1 / $2 }' | median
  }
  g9=${packed["gzip -9"]}
  printf '%-20s %11s %6s %8s %8s %7s' "" bytes "/gz-9" "pack s" "unpack s" "MB/s"
  for s in "${ref_short[@]}"; do printf ' %10s' "vs $s"; done
  printf '\n'
  for name in "${names[@]}"; do
    # The lists start with a blank: its empty line must not count.
    c=$(tr ' ' '\n' <<< "${cpu[$name]}" | grep . | median)
    w=$(tr ' ' '\n' <<< "${wall[$name]}" | grep . | median)
    row=$(awk -v b="${packed[$name]}" -v g="$g9" -v n="$n" -v c="$c" -v w="$w" -v p="${packcpu[$name]}" \
      'BEGIN { printf "%d\t%.3f\t%.2f\t%.3f\t%.3f\t%.1f", b, b / g, p, c, w, (c > 0 ? n / c / 1e6 : 0) }')
    ratios=""
    for r in "${ref_names[@]}"; do ratios+=$'\t'$(round_ratio "$r" "$name"); done
    printf '%s\t%s\t%s%s\n' "$corpus" "$name" "$row" "$ratios" >> "$results"
    IFS=$'\t' read -r b sg p c w mb <<< "$row"
    printf '%-20s %11s %6s %8s %8s %7s' "$name" "$b" "$sg" "$p" "$c" "$mb"
    for x in $ratios; do printf ' %9.2fx' "$x"; done
    printf '\n'
  done
  # Compression: the default level against gzip -6, in pairs; CPU time, and
  # wall time, which zeqpack's threads shorten.
  pairs="" wallpairs=""
  for _ in $(seq "$rounds"); do
    read -r gc gw < <(tm /dev/null gzip -6 -c "$src")
    rm -f "$dir/setupd"
    read -r zc zw < <(tm /dev/null "$zeqpack" a -sfx "$zeqsfx" "$dir/setupd" "$src")
    pairs+=" $(awk -v g="$gc" -v z="$zc" 'BEGIN { print g / z }')"
    wallpairs+=" $(awk -v g="$gw" -v z="$zw" 'BEGIN { print g / z }')"
  done
  cpu_ratio=$(tr ' ' '\n' <<< "$pairs" | grep . | median)
  wall_ratio=$(tr ' ' '\n' <<< "$wallpairs" | grep . | median)
  echo "default level compression speed vs gzip -6 (median of $rounds pairs): CPU $cpu_ratio, wall $wall_ratio"
  printf '%s\tcompress default vs gzip -6 (CPU, wall)\t%s\t%s\n' "$corpus" "$cpu_ratio" "$wall_ratio" >> "$work/compress.tsv"
  rm -f "$dir"/setup* "$dir"/peer.*
  unset packed packcpu cmd cpu wall
done
echo
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "table: $results"
# The same as Markdown tables, one per corpus, for the report.
awk -F'\t' 'NR == 1 { next }
  $1 != c {
    c = $1
    printf "\n%s\n\n| what | bytes | size / gzip -9 | extraction MB/s (CPU) |", c
    printf " vs gzip -d | vs libdeflate | vs bzip2 -d | vs xz -d | vs zstd -d |\n"
    printf "|---|---:|---:|---:|---:|---:|---:|---:|---:|\n"
  }
  { printf "| `%s` | %\047d | %.3f | %.0f | %.2f× | %.2f× | %.2f× | %.2f× | %.2f× |\n",
      $2, $3, $4, $8, $9, $10, $11, $12, $13 }' "$results" > "$work/results.md"
echo "markdown: $work/results.md"

command -v gnuplot > /dev/null || { echo "no gnuplot: no plot"; exit 0; }
awk -F'\t' -v w="$work" 'NR > 1 { f = w "/plot-" $1 ".dat"; print "\"" $2 "\"", $8, $4 > f }' "$results"
ncorp=$(wc -w <<< "$corpora")
{
  echo "set terminal pngcairo size $((ncorp * 520)),520 font ',9'"
  echo "set output '$plot'"
  echo "set multiplot layout 1,$ncorp title 'Size against extraction speed (CPU time of the whole process)'"
  for corpus in $corpora; do
    echo "set title '$corpus'; set logscale x; set xlabel 'extraction, MB/s of output (log)'"
    echo "set ylabel 'size / gzip -9'; set grid; unset key"
    echo "plot '$work/plot-$corpus.dat' using 2:3 with points pt 7 ps 1.2, '' using 2:3:1 with labels left offset 0.6,0.5 rotate by 25 font ',8'"
  done
  echo "unset multiplot"
} | gnuplot
echo "plot: $plot"
