#!/usr/bin/env bash
# Builds and runs every test: native, native under AddressSanitizer and
# UndefinedBehaviorSanitizer, the concurrency tests under ThreadSanitizer,
# the Windows DLL's tests under Wine, then checks formatting and runs
# clang-tidy. Installs what it needs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${KMC_BUILD_ROOT:-$root/build}
jobs=${KMC_JOBS:-$(nproc)}
"$root/scripts/deps.sh" native windows

configure() {  # dir, extra cmake arguments...
  local dir=$1; shift
  cmake -S "$root" -B "$out/$dir" -G Ninja "$@" >"$out/$dir.configure.log" 2>&1 ||
    { cat "$out/$dir.configure.log"; return 1; }
}
mkdir -p "$out"

echo "== native"
configure native -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$out/native" -j "$jobs"
ctest --test-dir "$out/native" --output-on-failure -j "$jobs"
cmake --build "$out/native" --target docs  # the HTML reference; a warning fails

echo "== native, AddressSanitizer + UndefinedBehaviorSanitizer"
configure asan -DCMAKE_BUILD_TYPE=Debug -DKMC_SANITIZE=address,undefined -DKMC_BUILD_BENCHMARKS=OFF
cmake --build "$out/asan" -j "$jobs"
ctest --test-dir "$out/asan" --output-on-failure -j "$jobs"

echo "== concurrency, ThreadSanitizer"
configure tsan -DCMAKE_BUILD_TYPE=Debug -DKMC_SANITIZE=thread -DKMC_BUILD_BENCHMARKS=OFF
cmake --build "$out/tsan" -j "$jobs"
ctest --test-dir "$out/tsan" --output-on-failure -L concurrency

echo "== Windows, under Wine"
configure win32 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release
cmake --build "$out/win32" -j "$jobs"
# In parallel: the test of the real port-access layer spends most of its
# time creating a prefix of its own. A hung Wine test fails after 300 s.
ctest --test-dir "$out/win32" --output-on-failure -j "$jobs" --timeout 300

echo "== formatting and clang-tidy"
"$root/scripts/lint.sh" "$out/native"

echo "== all tests passed"
