#!/usr/bin/env bash
# Builds the libFuzzer targets (clang; every library with coverage, ASan and
# UBSan, tree build-fuzz) and runs them.
#
#   scripts/fuzz.sh --ci            each target for ZEQ_FUZZ_SECONDS (20) on its
#                                   seeds, two at a time (the test command's step)
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#                                   the campaign: each target for SECONDS (600)
#                                   on the kept corpus ($ZEQ_FUZZ_CORPUS, default
#                                   /work/fuzz-corpus), one at a time; its
#                                   figures are appended to docs/FUZZING.md
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
dir=build-fuzz
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$root"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DZEQ_FUZZ=ON -DZEQ_FUZZ_SECONDS="${ZEQ_FUZZ_SECONDS:-20}" \
  "${launcher[@]}" >/dev/null
all_targets=$(cd tests/fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')

if [ "${1:-}" = "--ci" ]; then
  ninja -C "$dir" -j "${ZEQ_JOBS:-$(nproc)}" $all_targets
  rm -rf "$dir/tests/fuzz/runs"
  ctest --test-dir "$dir" --output-on-failure -j 2 -L fuzz
  exit
fi

seconds=${1:-600}
shift || true
targets=${*:-$all_targets}
ninja -C "$dir" -j "${ZEQ_JOBS:-$(nproc)}" $targets
corpus_root=${ZEQ_FUZZ_CORPUS:-/work/fuzz-corpus}
ledger=docs/FUZZING.md
status=0
for t in $targets; do
  work="$corpus_root/$t"
  mkdir -p "$work/corpus"
  echo "== $t ($seconds s, corpus $work/corpus)"
  finding=none
  TIMEFORMAT='%3U %3S'
  { time bash tests/fuzz/run_target.sh "$dir/tests/fuzz/$t" "$seconds" "$work" \
    "$dir/tests/fuzz/seeds/$t" >"$work/figures.txt" 2>&1 || finding="see $work/run.log"; } 2>"$work/cpu.txt"
  out=$(cat "$work/figures.txt")
  echo "$out"
  cpu=$(awk '{printf "%d", $1 + $2}' "$work/cpu.txt")
  # A run cut short (a finding, a signal) may lack some figures: its line
  # is still written, with "?" where one is missing.
  figure() { echo "$out" | grep -oE "$1" | tail -n1 | grep -oE '[0-9]+$' || true; }
  cov=$(figure 'cov: [0-9]+')
  ft=$(figure 'ft: [0-9]+')
  units=$(figure 'corp: [0-9]+')
  execs=$(figure '^stat::number_of_executed_units: *[0-9]+')
  rate=$(figure '^stat::average_exec_per_sec: *[0-9]+')
  printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$(date -u +%Y-%m-%d)" "$t" \
    "$cpu" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "${units:-?}" "$finding" >>"$ledger"
  [ "$finding" = none ] || status=1
done
exit $status
