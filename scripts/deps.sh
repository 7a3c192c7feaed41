#!/usr/bin/env bash
# Installs what the builds need on a fresh Debian machine, when it is missing.
# Usage: scripts/deps.sh [native] [windows]
set -euo pipefail
want_native=0 want_windows=0
for a in "$@"; do
  case "$a" in
    native) want_native=1 ;;
    windows) want_windows=1 ;;
  esac
done
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
missing=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
if [ "$want_native" = 1 ]; then
  for p in cmake ninja-build g++ googletest libgtest-dev libgmock-dev libbenchmark-dev pkg-config \
    libedit-dev libncurses-dev tmux clang-format clang-tidy git doxygen clang libclang-rt-dev \
    mono-mcs mono-runtime libboost1.81-dev nlohmann-json3-dev \
    chromium chromium-driver python3-selenium python3-requests \
    python3 python3-pytest python3-pyflakes python3-venv python3-setuptools-whl python3-wheel-whl; do
    have_pkg "$p" || missing+=("$p")
  done
fi
if [ "$want_windows" = 1 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
  fi
  for p in g++-mingw-w64-i686 wine wine32:i386 clang lld llvm libboost1.81-dev nlohmann-json3-dev; do
    have_pkg "$p" || missing+=("$p")
  done
fi
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi
