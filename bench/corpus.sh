#!/bin/sh
# Builds a benchmark corpus (about 100 MB by default) from files already on
# this machine: headers, documentation and shared libraries, as one tar-like
# concatenation. Never uses the network. Usage: corpus.sh output [megabytes]
set -eu
out=${1:?usage: corpus.sh output [megabytes]}
total_mb=${2:-100}

# Takes files (sorted, so the corpus is the same on every run) from a list
# until the budget in bytes is spent, appending them to the output.
take() {
  budget=$1
  xargs -0 -r stat -L -c '%s %n' 2>/dev/null | awk -v b="$budget" '
    { if (sum + $1 > b) exit; sum += $1; sub(/^[0-9]+ /, ""); print }' |
    while IFS= read -r f; do cat "$f"; done
}

headers=$((total_mb * 35 / 100 * 1048576))
docs=$((total_mb * 25 / 100 * 1048576))
libs=$((total_mb * 1048576 - headers - docs))

{
  find /usr/include -type f -print0 | sort -z | take "$headers"
  find /usr/share/doc /usr/share/man /usr/share/perl /usr/share/perl5 -type f \
    ! -name '*.gz' ! -name '*.bz2' ! -name '*.xz' -size +1k -print0 2>/dev/null |
    sort -z | take "$docs"
  find /usr/lib /usr/bin -type f \( -name '*.so*' -o -perm -u+x \) -size +16k -print0 2>/dev/null |
    sort -z | take "$libs"
} > "$out"
ls -l "$out" | awk '{printf "corpus: %s, %.1f MB\n", $NF, $5 / 1048576}'
