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
