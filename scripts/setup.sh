#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build, test and benchmark zeq-sfx.
# Safe to run again: packages already present are left alone.
set -euo pipefail

packages=(
  cmake ninja-build ccache g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine wine64 xvfb xdotool imagemagick tmux desktop-file-utils attr
  g++-multilib qemu-user googletest
  zlib1g-dev libssl-dev libdeflate-tools gzip bzip2 xz-utils zstd openssl gnuplot-nox
)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
