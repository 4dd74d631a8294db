#!/usr/bin/env bash
# Builds everything, makes a demo installer from a small tree and runs it
# silently into a scratch folder, then shows what it extracted.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/build.sh

demo="$root/build/demo"
rm -rf "$demo"
mkdir -p "$demo/payload/docs" "$demo/payload/empty folder" "$demo/run"
cp README.md "$demo/payload/docs/"
printf 'Hello from the demo installer.\n' > "$demo/payload/hello.txt"
printf 'Ünïcødé ✓ 文字\n' > "$demo/payload/Ünïcødé ✓ 文字.txt"
: > "$demo/payload/empty.txt"

zeqpack="$root/build/tools/zeqpack/zeqpack"
module="$root/build/src/ui/tty/zeqsfx"
"$zeqpack" a -sfx "$module" "$demo/setup" -C "$demo/payload" .
echo "== installer: $demo/setup ($(stat -c %s "$demo/setup") bytes)"
"$zeqpack" l "$demo/setup"

echo "== running: setup /s (in $demo/run)"
(cd "$demo/run" && "$demo/setup" /s)
echo "== exit code $?; extracted tree:"
(cd "$demo/run" && find . | sort)
diff -r "$demo/payload" "$demo/run" && echo "== identical to the payload"
