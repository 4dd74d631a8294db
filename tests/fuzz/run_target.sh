#!/usr/bin/env bash
# Runs one fuzz target for a fixed time on its seeds (the built ones, the
# checked-in ones and its dictionary), new inputs going into WORK/corpus and
# a finding into WORK/. Prints libFuzzer's final figures; fails on a finding.
# Usage: run_target.sh BINARY SECONDS WORK BUILT_SEEDS [MORE_CORPUS_FOLDERS...]
set -euo pipefail
binary=$1 seconds=$2 work=$3 built=$4
shift 4
here=$(cd "$(dirname "$0")" && pwd)
name=$(basename "$binary")
mkdir -p "$work/corpus"
corpora=("$work/corpus" "$@")
[ ! -d "$built" ] || corpora+=("$built")
[ ! -d "$here/seeds/$name" ] || corpora+=("$here/seeds/$name")
options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1
  -artifact_prefix="$work/")
[ ! -f "$here/dict/$name.dict" ] || options+=(-dict="$here/dict/$name.dict")
log="$work/run.log"
set +e
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} "$binary" "${options[@]}" "${corpora[@]}" >"$log" 2>&1
rc=$?
set -e
# The last status line has the coverage; the final stats the executions.
grep -E '^#[0-9]+' "$log" | tail -n 1 || true
grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" || true
if [ "$rc" -ne 0 ]; then
  echo "FINDING in $name (exit $rc); log: $log" >&2
  grep -E '^(==[0-9]+==|SUMMARY|artifact_prefix|Test unit written)' "$log" | head -n 20 >&2 || true
  exit 1
fi
