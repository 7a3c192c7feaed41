#!/usr/bin/env bash
# Checks formatting (clang-format) and runs clang-tidy on the library and the
# simulator sources, against the compile commands of a native build.
# Usage: scripts/lint.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/native}
cd "$root"
mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'sim/*.cpp' 'sim/*.h' 'include/*.h' \
  'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h' 'bench/*.cpp')
clang-format --dry-run --Werror "${files[@]}"
mapfile -t sources < <(git ls-files 'src/*.cpp' 'sim/*.cpp' | grep -v -e win32 -e windows)
clang-tidy --quiet -p "$build" "${sources[@]}"
echo "lint: clean"
