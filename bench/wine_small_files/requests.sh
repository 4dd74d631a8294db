#!/usr/bin/env bash
# Counts the Wine server requests of one run each of the floor, the /s run
# and the dialog run that run.sh prepared in WORKDIR (and of the earlier
# module's when it was given): under Wine every round
# trip to the server costs, the more so on a loaded machine, and unlike the
# times the counts hardly move between runs. A server of its own traces
# every request (wineserver -f -d1); a warm-up run of each comes first.
# Usage: requests.sh WORKDIR
set -euo pipefail
# shellcheck source=../lib.sh
source "$(dirname "$0")/../lib.sh"
work=$(cd "$1" && pwd)
wine=/usr/lib/wine/wine64
server=${wine%64}server
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$work/wineprefix}
[ -f "$work/setup.exe" ] || { echo "run run.sh with $work first" >&2; exit 1; }

xvfb_pid= server_pid=
cleanup() {
  "$server" -k 2>/dev/null || true
  [ -z "$server_pid" ] || wait "$server_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
start_xvfb
"$server" -k 2>/dev/null || true
"$server" -f -p -d1 2> "$work/trace" &
server_pid=$!
sleep 1

start() {  # name folder
  rm -rf "$2"
  mkdir -p "$2"
  case $1 in
    floor) (cd "$2" && "$wine" "$work/floor.exe" "$work/floor.list" "$work/floor.data") ;;
    silent*) (cd "$2" && "$wine" "$work/setup${1#silent}.exe" /s) ;;
    dialog*) (cd "$2" && "$wine" "$work/dialog${1#dialog}.exe") ;;
  esac > /dev/null 2>&1
}
# Request lines of the trace ("0038: create_file( ... )"), not replies.
requests() { grep -cE '^[0-9a-f]+: [a-z_0-9]+\( ' "$work/trace" || true; }

names=(floor silent dialog)
[ ! -f "$work/setup-before.exe" ] || names+=(silent-before dialog-before)
for name in "${names[@]}"; do
  start "$name" "$work/out/$name"
  # The desktop and the other processes a run may start settle first.
  sleep 3
  before=$(requests)
  start "$name" "$work/out/$name"
  sleep 3
  echo "$name $(($(requests) - before)) requests"
done
