#!/usr/bin/env bash
# Extracting an installer cut into volumes against the same installer in one
# piece: whole processes timed by farm-bench, the two in turn, the ratio
# taken pair by pair. Stored data (the volume switch, not the decoder, is
# what differs). Goal: the volume set at least 0.95x the speed of one piece,
# that is a time ratio A/B of at most 1.05.
# The outputs go to memory (/dev/shm when it has room) so that the disk's
# write-back, which differs from run to run, does not drown the difference.
# Usage: run.sh [ZEQSFX] [ZEQPACK] [WORKDIR] [MIB] [VOLUME_MIB]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
zeqsfx=${1:-$root/build/src/ui/tty/zeqsfx}
zeqpack=${2:-$root/build/tools/zeqpack/zeqpack}
work=${3:-$root/build/bench-volumes-work}
mib=${4:-1024}
volume_mib=${5:-100}
command -v farm-bench > /dev/null || { echo "farm-bench not found" >&2; exit 1; }

out=$work
free_kib=$(df -k --output=avail /dev/shm 2> /dev/null | tail -1 || echo 0)
if [ "${free_kib:-0}" -gt $((mib * 1024 * 3)) ]; then out=$(mktemp -d /dev/shm/bench-volumes.XXXXXX); fi
trap 'rm -rf "$work"; [ "$out" = "$work" ] || rm -rf "$out"' EXIT
rm -rf "$work"
mkdir -p "$work/src/data" "$work/set" "$work/whole"
# Eight large files and a few hundred small ones.
for i in 1 2 3 4 5 6 7 8; do
  head -c $((mib * 1024 * 1024 / 8 - 4 * 1024 * 1024)) /dev/urandom > "$work/src/data/part$i.bin"
done
for i in $(seq 1 256); do head -c 16384 /dev/urandom > "$work/src/data/small$i.bin"; done
bytes=$(du -sb "$work/src" | cut -f1)

"$zeqpack" a -m0 -sfx "$zeqsfx" "$work/whole/setup" "$work/src/." > /dev/null
"$zeqpack" a -m0 -v "${volume_mib}m" -sfx "$zeqsfx" "$work/set/setup" "$work/src/." > "$work/pack.log"
echo "tree: $bytes bytes; $(grep -o '[0-9]* volumes' "$work/pack.log") of ${volume_mib} MiB"
cat "$work/whole/setup" "$work/set/"* > /dev/null

extract() {  # folder with the installer, first volume name
  echo "sh -c 'rm -rf $out/out-$1 && mkdir $out/out-$1 && cd $out/out-$1 && exec $work/$1/$2 /s'"
}
# Checked once outside the timing.
eval "$(extract set setup.part1)" && diff -rq "$work/src" "$out/out-set" > /dev/null ||
  { echo "the volume set extracts wrong" >&2; exit 1; }
eval "$(extract whole setup)" && diff -rq "$work/src" "$out/out-whole" > /dev/null ||
  { echo "the installer extracts wrong" >&2; exit 1; }

echo "A = volume set, B = one piece; outputs in $out"
eval "farm-bench -n 7 --warmup 1 --timeout 900 --vs \"$(extract whole setup)\" -- $(extract set setup.part1)"
