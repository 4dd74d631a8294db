#!/usr/bin/env bash
# Builds everything: the native tree (zeqsfx, zeqpack, tests, benchmarks),
# the two Windows modules (x86_64 and i686), the 32-bit Linux tree and the
# Windows unit tests.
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

# The core for 32-bit x86 Linux, run through qemu-i386 by the tests, and the
# unit tests of the Windows code, run under Wine.
cmake -S . -B build-i686 -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-linux-i686.cmake" \
  -DZEQ_HOST_ZEQPACK="$root/build/tools/zeqpack/zeqpack" >/dev/null
ninja -C build-i686 -j "$jobs"
cmake -S . -B build-win-tests -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-x86_64-tests.cmake" -DZEQ_WIN_TESTS=ON \
  -DZEQ_WINEPREFIX="$root/build/wineprefix" >/dev/null
ninja -C build-win-tests -j "$jobs"

if [ "$sanitize" -eq 1 ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEQ_SANITIZE=ON "${launcher[@]}" >/dev/null
  ninja -C build-asan -j "$jobs"
fi
