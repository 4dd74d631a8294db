#!/usr/bin/env bash
# Runs every test: builds all targets (native, both Windows modules, the
# 32-bit Linux tree, the Windows unit tests and a sanitizer build), then the
# unit tests, the sanitizer unit tests, the end-to-end tests on Linux and
# under Wine, the 32-bit tests under qemu-i386 and the Windows unit tests
# under Wine, and short runs of the fuzz targets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/build.sh --sanitize

# One Wine prefix for the whole run: its first start takes a while.
export WINEDEBUG=-all
# Never Wine's offer to download its browser engine (it waits for an answer).
# The prefix registers the browser control, which the Windows unit tests run
# without the engine; the end-to-end runs leave it out (lib.sh), so that the
# installers fall back to plain text at once.
export WINEDLLOVERRIDES="mshtml=d"
export WINEPREFIX="$root/build/wineprefix"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  timeout 300 /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
fi

status=0
ctest --test-dir build --output-on-failure -j "${ZEQ_JOBS:-$(nproc)}" || status=1
# Under the sanitizers the unit tests only: the end-to-end tests check the
# release programs.
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "${ZEQ_JOBS:-$(nproc)}" -LE e2e || status=1
# The 32-bit core under qemu-i386: its unit tests and the silent Linux runs.
ctest --test-dir build-i686 --output-on-failure -j "${ZEQ_JOBS:-$(nproc)}" || status=1
# The Windows code's unit tests under Wine, all on one display: Wine binds a
# prefix's session to the display of its first program, so a test with a
# display of its own beside one without (or after it, while the session
# lingers) cannot create windows. No earlier session is left to join.
/usr/lib/wine/wineserver -k 2>/dev/null || true
/usr/lib/wine/wineserver -w 2>/dev/null || true
bash tests/support/with_display.sh \
  ctest --test-dir build-win-tests --output-on-failure -j "${ZEQ_JOBS:-$(nproc)}" || status=1
# The fuzz targets (a clang tree of their own), each a short run on its seeds.
bash scripts/fuzz.sh --ci || status=1
exit $status
