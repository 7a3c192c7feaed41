#!/usr/bin/env bash
# Checks formatting (clang-format) and runs clang-tidy on the library and the
# simulator sources, against the compile commands of a native build, and
# pyflakes on the Python code.
# Usage: scripts/lint.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/native}
cd "$root"
mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'sim/*.cpp' 'sim/*.h' 'include/*.h' \
  'tests/*.cpp' 'tests/*.h' 'tests/*.c' 'tools/*.cpp' 'tools/*.h' 'tools/*.c' 'bench/*.cpp' \
  'examples/*.c' 'examples/*.h')
clang-format --dry-run --Werror "${files[@]}"
# The Python package and scripts: unused imports, undefined names.
mapfile -t python < <(git ls-files 'bindings/python/*.py' 'examples/*.py')
/usr/bin/python3 -m pyflakes "${python[@]}"
mapfile -t sources < <(git ls-files 'src/*.cpp' 'sim/*.cpp' 'tools/*.cpp' | grep -v -e win32 -e windows -e /tests/)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
printf '%s\n' "${sources[@]}" |
  xargs -P "${KMC_JOBS:-$(nproc)}" -n 2 clang-tidy --quiet -p "$build" >"$log" 2>&1 || status=$?
grep -v -e '^[0-9]* warnings\? generated' -e '^Suppressed ' -e '^Use -header-filter' "$log" || true
[ "$status" -eq 0 ] || { echo "lint: clang-tidy found problems"; exit 1; }
echo "lint: clean"
