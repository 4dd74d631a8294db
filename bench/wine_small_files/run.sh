#!/usr/bin/env bash
# Many small files under Wine: 628 documentation files of this machine
# (about 4 MB) extracted by the x86_64 Windows module, with /s and through
# the start dialog (a script starting it at once), against the floor: a
# minimal Win32 program (floor.cpp, built here with MinGW) that creates,
# writes, sets times and attributes and closes the same files. Whole
# processes, each into an empty folder, the three in turn; prints the
# medians and the ratios /s : floor and dialog : /s (goals 1.5 and 1.5).
# Stored entries, so that the figures are the file system's cost, not the
# decoder's.
# Usage: run.sh ZEQSFX_EXE ZEQPACK WORKDIR [ROUNDS]
set -euo pipefail
exe=$1 zeqpack=$2 work=$3 rounds=${4:-5}
here=$(cd "$(dirname "$0")" && pwd)
wine=/usr/lib/wine/wine64
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$work/wineprefix}

rm -rf "$work/src" "$work/out"
mkdir -p "$work/src" "$work/out"
work=$(cd "$work" && pwd)
x86_64-w64-mingw32-g++ -O2 -std=c++20 -static -o "$work/floor.exe" "$here/floor.cpp"

# The tree: the first 628 files under 100 KB, in name order.
find /usr/share/doc -type f ! -name '*.gz' -size -100k -readable 2>/dev/null | LC_ALL=C sort |
  awk 'NR <= 628' > "$work/list"
xargs -d '\n' -a "$work/list" cp --parents -t "$work/src"
files=$(find "$work/src" -type f | wc -l)
bytes=$(du -sb --apparent-size "$work/src" | cut -f1)
echo "tree: $files files, $bytes bytes"

# The floor's input: its list (Windows file times, archive attribute) and
# the contents in the same order.
(cd "$work/src" && find . -type f | LC_ALL=C sort | sed 's|^\./||') > "$work/names"
: > "$work/floor.data"
while IFS= read -r f; do
  printf '%s %s 32 %s\r\n' "$(stat -c %s "$work/src/$f")" \
    "$(( ($(stat -c %Y "$work/src/$f") + 11644473600) * 10000000 ))" "${f//\//\\}"
  cat "$work/src/$f" >> "$work/floor.data"
done < "$work/names" > "$work/floor.list"

"$zeqpack" a -m0 -sfx "$exe" "$work/setup.exe" "$work/src/." > /dev/null
printf 'Silent=2\r\n' > "$work/script.txt"
"$zeqpack" a -m0 -c "$work/script.txt" -sfx "$exe" "$work/dialog.exe" "$work/src/." > /dev/null

xvfb_pid=
cleanup() {
  "${wine%64}server" -k 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
exec 5< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
xvfb_pid=$!
read -r -t 30 number <&5 || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"
[ -f "$WINEPREFIX/system.reg" ] || timeout 300 "$wine" wineboot --init > /dev/null 2>&1 || true
# One server for all runs, so that no run pays for its start.
"${wine%64}server" -p

# Runs one of the three into an empty folder; prints its wall seconds.
run() {  # name
  local dir="$work/out/$1" t0 t1
  rm -rf "$dir"
  mkdir -p "$dir"
  t0=$(date +%s.%N)
  case $1 in
    floor) (cd "$dir" && "$wine" "$work/floor.exe" "$work/floor.list" "$work/floor.data") ;;
    silent) (cd "$dir" && "$wine" "$work/setup.exe" /s) ;;
    dialog) (cd "$dir" && "$wine" "$work/dialog.exe") ;;
  esac > /dev/null 2>&1 || { echo "$1 failed" >&2; exit 1; }
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f\n", b - a }'
}

for name in floor silent dialog; do
  run "$name" > /dev/null  # warm-up
  diff -rq "$work/src" "$work/out/$name" > /dev/null || { echo "$name: tree differs" >&2; exit 1; }
done
declare -A times
for ((i = 0; i < rounds; i++)); do
  for name in floor silent dialog; do times[$name]+="$(run "$name") "; done
done
median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
f=$(median <<< "${times[floor]}") s=$(median <<< "${times[silent]}") d=$(median <<< "${times[dialog]}")
echo "floor ${times[floor]}"
echo "/s    ${times[silent]}"
echo "dialog ${times[dialog]}"
awk -v f="$f" -v s="$s" -v d="$d" 'BEGIN {
  printf "median wall seconds: floor %.3f, /s %.3f, dialog %.3f\n", f, s, d
  printf "ratios: /s : floor %.2f (goal <= 1.5), dialog : /s %.2f (goal <= 1.5)\n", s / f, d / s }'
