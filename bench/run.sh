#!/usr/bin/env bash
# Runs every benchmark (build first: scripts/build.sh). Each prints its
# figures as ratios against its peers, measured on the same data in one run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
echo "== module sizes"
bash bench/sizes.sh
echo "== CRC-32 against zlib"
build/bench/crc/crc_bench 1024
for script in bench/*/run.sh; do
  echo "== ${script%/run.sh}"
  bash "$script"
done
echo "== bench/filter (executables with and without the x86 filter)"
bash bench/filter/archive_x86.sh build/tools/zeqpack/zeqpack
echo "== bench/extract (stored extraction against cp -r)"
bash bench/extract/extract_vs_cp.sh build/src/ui/tty/zeqsfx build/tools/zeqpack/zeqpack build/bench-extract-work
