#!/usr/bin/env bash
# Many small files under Wine: 628 documentation files of this machine
# (about 4 MB) extracted by the x86_64 Windows module, with /s and through
# the start dialog (a script starting it at once), against the floor: a
# minimal Win32 program (floor.cpp, built here with MinGW) that creates,
# writes, sets times and attributes and closes the same files. Whole
# processes, each into an empty folder, the three in turn; prints the
# medians and the ratios /s : floor and dialog : /s (goals 1.5 and 1.5), of
# wall seconds and of CPU seconds (user + sys of the run and of the Wine
# server and desktop, which do a share of every run's work; on a shared
# machine wall time says much about the neighbours).
# Stored entries, so that the figures are the file system's cost, not the
# decoder's.
# With BEFORE_EXE, an earlier module runs in the same rounds too ("/s
# before", "dialog before"), so that before and after meet the same load.
# With WINDOW_MANAGER=openbox the display has a window manager, as a user's
# desktop does: without one, Wine waits two seconds for the withdrawal of
# every shown window it destroys, which only a manager confirms.
# Usage: run.sh ZEQSFX_EXE ZEQPACK WORKDIR [ROUNDS] [BEFORE_EXE]
set -euo pipefail
exe=$1 zeqpack=$2 work=$3 rounds=${4:-5} before=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib.sh
source "$here/../lib.sh"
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

printf 'Silent=2\r\n' > "$work/script.txt"
make_installers() {  # module suffix
  rm -f "$work/setup$2.exe" "$work/dialog$2.exe"
  "$zeqpack" a -m0 -sfx "$1" "$work/setup$2.exe" "$work/src/." > /dev/null
  "$zeqpack" a -m0 -c "$work/script.txt" -sfx "$1" "$work/dialog$2.exe" "$work/src/." > /dev/null
}
make_installers "$exe" ""
names=(floor silent dialog)
if [ -n "$before" ]; then
  make_installers "$before" -before
  names+=(silent-before dialog-before)
fi

xvfb_pid= wm_pid=
cleanup() {
  "${wine%64}server" -k 2>/dev/null || true
  [ -z "$wm_pid" ] || kill "$wm_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
start_xvfb
if [ -n "${WINDOW_MANAGER:-}" ]; then
  # openbox runs its --startup command once it manages the screen.
  rm -f "$work/wm-ready"
  "$WINDOW_MANAGER" --startup "touch $work/wm-ready" > /dev/null 2>&1 &
  wm_pid=$!
  for ((i = 0; i < 300; i++)); do
    [ -f "$work/wm-ready" ] && break
    sleep 0.1
  done
  [ -f "$work/wm-ready" ] || { echo "$WINDOW_MANAGER did not start" >&2; exit 1; }
  echo "window manager: $WINDOW_MANAGER"
fi
[ -f "$WINEPREFIX/system.reg" ] || timeout 300 "$wine" wineboot --init > /dev/null 2>&1 || true
# One server for all runs, so that no run pays for its start.
"${wine%64}server" -p
# CPU seconds so far of the processes of this prefix that outlive a run: the
# server and the Wine processes it starts (the desktop among them).
prefix_cpu() {
  local hz
  hz=$(getconf CLK_TCK)
  grep -lzxF "WINEPREFIX=$WINEPREFIX" /proc/[0-9]*/environ 2>/dev/null | sed 's|/environ$|/stat|' |
    xargs -r cat 2>/dev/null | awk -v hz="$hz" '{ s += $14 + $15 } END { print s / hz + 0 }' || true
}

start() {  # name folder
  case $1 in
    floor) (cd "$2" && "$wine" "$work/floor.exe" "$work/floor.list" "$work/floor.data") ;;
    silent*) (cd "$2" && "$wine" "$work/setup${1#silent}.exe" /s) ;;
    dialog*) (cd "$2" && "$wine" "$work/dialog${1#dialog}.exe") ;;
  esac
}

# Runs one of the three into an empty folder; prints its wall seconds and
# its CPU seconds (the run's processes, the server and the other Wine
# processes).
run() {  # name
  local dir="$work/out/$1" t0 t1 s0 s1 cpu TIMEFORMAT='%3U %3S'
  rm -rf "$dir"
  mkdir -p "$dir"
  s0=$(prefix_cpu)
  t0=$(date +%s.%N)
  cpu=$({ time start "$1" "$dir" > /dev/null 2>&1; } 2>&1) || { echo "$1 failed" >&2; exit 1; }
  t1=$(date +%s.%N)
  s1=$(prefix_cpu)
  awk -v a="$t0" -v b="$t1" -v c="$cpu" -v s0="$s0" -v s1="$s1" 'BEGIN {
    split(c, u, " "); printf "%.3f %.3f\n", b - a, u[1] + u[2] + s1 - s0 }'
}

for name in "${names[@]}"; do
  run "$name" > /dev/null  # warm-up
  diff -rq "$work/src" "$work/out/$name" > /dev/null || { echo "$name: tree differs" >&2; exit 1; }
done
declare -A times cpus
for ((i = 0; i < rounds; i++)); do
  for name in "${names[@]}"; do
    read -r wall cpu < <(run "$name")
    [ -n "$cpu" ] || exit 1
    times[$name]+="$wall "
    cpus[$name]+="$cpu "
  done
done
# The median of a space-separated list.
list_median() { tr ' ' '\n' | grep . | median; }
report() {  # kind, then the three lists
  local f s d
  f=$(list_median <<< "$2") s=$(list_median <<< "$3") d=$(list_median <<< "$4")
  echo "$1 floor  $2"
  echo "$1 /s     $3"
  echo "$1 dialog $4"
  awk -v k="$1" -v f="$f" -v s="$s" -v d="$d" 'BEGIN {
    printf "median %s seconds: floor %.3f, /s %.3f, dialog %.3f\n", k, f, s, d
    printf "%s ratios: /s : floor %.2f (goal <= 1.5), dialog : /s %.2f (goal <= 1.5)\n", k, s / f, d / s }'
}
report wall "${times[floor]}" "${times[silent]}" "${times[dialog]}"
[ -z "$before" ] ||
  report "wall (before)" "${times[floor]}" "${times[silent-before]}" "${times[dialog-before]}"
report cpu "${cpus[floor]}" "${cpus[silent]}" "${cpus[dialog]}"
[ -z "$before" ] ||
  report "cpu (before)" "${cpus[floor]}" "${cpus[silent-before]}" "${cpus[dialog-before]}"
