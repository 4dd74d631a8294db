#!/usr/bin/env bash
# Extraction at the default level against gzip -d, on the three corpora of
# bench/levels (48 MB of text, 48 MB of ELF programs and libraries, the mixed
# 100 MB corpus of ../corpus.sh): "setup /s" of the Linux module into a new
# empty folder against "gzip -dc" of gzip -9's file writing a new file.
# Whole processes, CPU time (user + system) from /usr/bin/time, the two in
# turn ROUNDS times; prints the medians and the median of the per-pair
# ratios gzip / setup (above 1: the installer extracts faster).
#
# Usage: [ROUNDS=7] [CORPORA="text exe mixed"] default_vs_gzip.sh [build-dir] [work-dir]
# Corpora and installers are kept in work-dir and made again only when
# missing; the installers are rebuilt when the module is newer.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
work=${2:-/tmp/zeq-bench-extract}
rounds=${ROUNDS:-7}
corpora=${CORPORA:-text exe mixed}
zeqpack=$build/tools/zeqpack/zeqpack
zeqsfx=$build/src/ui/tty/zeqsfx
for p in "$zeqpack" "$zeqsfx"; do [ -x "$p" ] || { echo "not built: $p" >&2; exit 1; }; done
# shellcheck source=../lib.sh
source "$here/../lib.sh"
mkdir -p "$work"
work=$(cd "$work" && pwd)
runs=$work/runs


echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg); $rounds pairs per corpus"
printf '%-6s %11s %11s %9s %9s %10s\n' corpus setup gzip-9 "setup s" "gzip s" "vs gzip"
for corpus in $corpora; do
  src=$work/$corpus.bin
  if [ ! -s "$src" ]; then
    case $corpus in
      text) text_corpus 50331648 "$src" ;;
      exe) exe_corpus 50331648 "$src" ;;
      mixed) sh "$here/../corpus.sh" "$src" 100 > /dev/null ;;
      *) echo "unknown corpus $corpus" >&2; exit 2 ;;
    esac
  fi
  [ -s "$src.gz" ] || gzip -9 -c "$src" > "$src.gz"
  setup=$work/setup-$corpus
  if [ ! -x "$setup" ] || [ "$zeqsfx" -nt "$setup" ] || [ "$src" -nt "$setup" ]; then
    rm -f "$setup"
    "$zeqpack" a -sfx "$zeqsfx" "$setup" "$src" > /dev/null
  fi
  rm -rf "$runs"
  mkdir -p "$runs/check"
  (cd "$runs/check" && "$setup" /s < /dev/null > /dev/null)
  cmp -s "$runs/check/$corpus.bin" "$src" || { echo "$corpus: extracted file differs" >&2; exit 1; }
  rm -rf "$runs/check"
  ts=() tg=() ratios=()
  for i in $(seq "$rounds"); do
    mkdir "$runs/s$i"
    t=$(cd "$runs/s$i" && cpu_seconds /dev/null "$setup" /s < /dev/null)
    g=$(cpu_seconds "$runs/g$i" gzip -dc "$src.gz")
    ts+=("$t")
    tg+=("$g")
    ratios+=("$(awk -v g="$g" -v t="$t" 'BEGIN { print (t > 0 ? g / t : 0) }')")
    # Keep the disk's write-back of earlier rounds out of the later ones.
    rm -rf "$runs/s$i" "$runs/g$i"
  done
  rm -rf "$runs"
  printf '%-6s %11d %11d %9s %9s %9.2fx\n' "$corpus" \
    $(($(stat -c %s "$setup") - $(stat -c %s "$zeqsfx"))) "$(stat -c %s "$src.gz")" \
    "$(printf '%s\n' "${ts[@]}" | median)" "$(printf '%s\n' "${tg[@]}" | median)" \
    "$(printf '%s\n' "${ratios[@]}" | median)"
done
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
