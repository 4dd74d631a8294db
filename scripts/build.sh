#!/usr/bin/env bash
# Builds everything: the native tree (zeqsfx, zeqpack, tests, benchmarks) and
# the two Windows modules (x86_64 and i686).
# Usage: scripts/build.sh [--no-setup] [--sanitize]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

setup=1
sanitize=0
for arg in "$@"; do
  case "$arg" in
    --no-setup) setup=0 ;;
    --sanitize) sanitize=1 ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done
[ "$setup" -eq 0 ] || bash scripts/setup.sh

jobs=${ZEQ_JOBS:-$(nproc)}
# The trees share most sources: a compiler cache makes the second and later
# trees (and rebuilds) cheap.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$root"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

for arch in x86_64 i686; do
  dir=build-win-$arch
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-$arch.cmake" >/dev/null
  ninja -C "$dir" -j "$jobs" zeqsfx zeq_window_text
done

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  -DZEQ_WIN64_EXE="$root/build-win-x86_64/src/ui/win32/zeqsfx.exe" >/dev/null
ninja -C build -j "$jobs"

if [ "$sanitize" -eq 1 ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEQ_SANITIZE=ON "${launcher[@]}" >/dev/null
  ninja -C build-asan -j "$jobs"
fi
