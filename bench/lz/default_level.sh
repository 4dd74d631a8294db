#!/usr/bin/env bash
# The default level (`zeqpack a`) against gzip on the three corpora of
# bench/levels (text, executables, mixed): the installer's archive size
# against `gzip -9`, compression speed against `gzip -6`, and extraction
# (`setup /s` into an empty folder) against `gzip -dc` writing the same file.
# Times are CPU seconds (user + system) of whole processes, taken by
# farm-bench in alternating pairs (medians of ROUNDS pairs), so that a
# shared machine's load falls on both sides alike; the load average is
# printed with the figures.
#
# Usage: [ROUNDS=5] [CORPORA="text exe mixed"] default_level.sh [build-dir] [work-dir]
# Needs gzip and farm-bench; build zeqpack and zeqsfx first.
set -euo pipefail
here=$(cd "$(dirname "$0")/../levels" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
work=${2:-$(mktemp -d)}
mkdir -p "$work"
work=$(cd "$work" && pwd)
rounds=${ROUNDS:-5}
corpora=${CORPORA:-text exe mixed}
zeqpack=$build/tools/zeqpack/zeqpack
zeqsfx=$build/src/ui/tty/zeqsfx
for p in "$zeqpack" "$zeqsfx"; do [ -x "$p" ] || { echo "not built: $p" >&2; exit 1; }; done
for t in gzip farm-bench; do command -v "$t" > /dev/null || { echo "missing $t" >&2; exit 1; }; done
# shellcheck source=../lib.sh
source "$here/../lib.sh"
# shellcheck source=../levels/corpora.sh
source "$here/corpora.sh"

# Median A/B CPU ratio of a farm-bench run.
ratio() { awk '$1 == "A/B" && $2 == "cpu" { print $4 }'; }

# Helpers run as whole processes: each starts from a clean output.
cat > "$work/pack.sh" << 'EOF'
#!/bin/sh
rm -f "$2"
exec "$1" a -sfx "$3" "$2" "$4" > /dev/null
EOF
cat > "$work/setup.sh" << 'EOF'
#!/bin/sh
rm -rf "$2"
mkdir "$2"
cd "$2" && exec "$1" /s < /dev/null > /dev/null
EOF
chmod +x "$work/pack.sh" "$work/setup.sh"

printf '%-6s %12s %12s %9s %14s %14s\n' corpus archive "gzip -9" size/gz9 "pack vs gz-6" "unpack vs gz-d"
for corpus in $corpora; do
  src=$work/$corpus.bin
  make_corpus "$corpus" "$src"
  "$work/pack.sh" "$zeqpack" "$work/setup" "$zeqsfx" "$src"
  (cd "$work" && rm -rf run && mkdir run && cd run && ./../setup /s < /dev/null > /dev/null)
  cmp -s "$work/run/$(basename "$src")" "$src" || { echo "$corpus: extracted file differs" >&2; exit 1; }
  archive=$(("$(stat -c %s "$work/setup")" - "$(stat -c %s "$zeqsfx")"))
  gzip -9 -c "$src" > "$work/$corpus.gz"
  gz9=$(stat -c %s "$work/$corpus.gz")
  pack=$(farm-bench -n "$rounds" --timeout 3000 \
    --vs "sh -c 'exec gzip -6 -c $src > /dev/null'" -- \
    "$work/pack.sh" "$zeqpack" "$work/setup.p" "$zeqsfx" "$src" 2>&1 | ratio)
  unpack=$(farm-bench -n "$rounds" --timeout 3000 \
    --vs "sh -c 'exec gzip -dc $work/$corpus.gz > $work/out'" -- \
    "$work/setup.sh" "$work/setup" "$work/run" 2>&1 | ratio)
  # Speed ratios: above 1 zeqpack is faster.
  awk -v c="$corpus" -v a="$archive" -v g="$gz9" -v p="$pack" -v u="$unpack" 'BEGIN {
    printf "%-6s %12d %12d %9.3f %13.2fx %13.2fx\n", c, a, g, a / g, 1 / p, 1 / u }'
done
echo "load: $(uptime | sed 's/.*load average: //')"
