#!/usr/bin/env bash
# Builds everything, makes a demo installer from a small tree and runs it
# silently into a scratch folder, then shows what it extracted.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/build.sh "$@"

demo="$root/build/demo"
rm -rf "$demo"
mkdir -p "$demo/payload/docs" "$demo/payload/empty folder" "$demo/run"
cp README.md "$demo/payload/docs/"
printf 'Hello from the demo installer.\n' > "$demo/payload/hello.txt"
printf 'Ünïcødé ✓ 文字\n' > "$demo/payload/Ünïcødé ✓ 文字.txt"
: > "$demo/payload/empty.txt"

# The installer's script: caption, text, license, and a subfolder of the
# folder it is started in. Started without /s it shows all of them.
cat > "$demo/script.txt" <<'SCRIPT'
Title=Zeq demo setup
Text=<p>This installs the <b>demo files</b> into the folder <i>Demo</i>.</p>
Path=.\Demo
License=Demo license
{
The demo files may be used for anything.
}
SCRIPT

zeqpack="$root/build/tools/zeqpack/zeqpack"
module="$root/build/src/ui/tty/zeqsfx"
"$zeqpack" a -c "$demo/script.txt" -sfx "$module" "$demo/setup" "$demo/payload/."
echo "== installer: $demo/setup ($(stat -c %s "$demo/setup") bytes)"
"$zeqpack" l "$demo/setup"

# /s: no dialog and no license question, so the demo runs unattended.
echo "== running: setup /s (in $demo/run; the script installs into Demo)"
status=0
(cd "$demo/run" && "$demo/setup" /s) || status=$?
echo "== exit code $status; extracted tree:"
(cd "$demo/run" && find . | sort)
diff -r "$demo/payload" "$demo/run/Demo" && echo "== identical to the payload"
echo "== (run $demo/setup in a terminal to see the title, text and license)"

# The Windows module under Wine, when it was built and Wine is there.
exe="$root/build-win-x86_64/src/ui/win32/zeqsfx.exe"
if [ -f "$exe" ] && [ -x /usr/lib/wine/wine64 ]; then
  "$zeqpack" a -c "$demo/script.txt" -sfx "$exe" "$demo/setup.exe" "$demo/payload/." > /dev/null
  mkdir -p "$demo/run-win"
  export WINEDEBUG=-all WINEPREFIX="$root/build/wineprefix"
  echo "== running under Wine: setup.exe /s (in $demo/run-win; the first start of Wine takes a while)"
  status=0
  (cd "$demo/run-win" && xvfb-run -a timeout 300 /usr/lib/wine/wine64 "$demo/setup.exe" /s 2>/dev/null) || status=$?
  echo "== exit code $status"
  diff -r "$demo/payload" "$demo/run-win/Demo" && echo "== identical to the payload"
fi
