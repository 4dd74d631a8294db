#!/usr/bin/env bash
# Runs a command with an X display: the present one, or a private Xvfb server
# on a display number the server picks itself (-displayfd), stopped after.
set -euo pipefail
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
command -v Xvfb >/dev/null || { echo "no display and no Xvfb" >&2; exit 1; }
number=$(mktemp)
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$number" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -f "$number"' EXIT
for _ in $(seq 200); do
  [ -s "$number" ] && break
  kill -0 "$server" 2>/dev/null || { echo "Xvfb ended at its start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$number" ] || { echo "Xvfb gave no display number" >&2; exit 1; }
DISPLAY=:$(head -n 1 "$number")
export DISPLAY
"$@"
