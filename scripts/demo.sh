#!/usr/bin/env bash
# The main job on the simulated card: installs what the build needs, builds
# the native libraries, examples and tools (not the tests), and runs the
# example program against libkmc2615sim.so. The same program linked against
# libkmc2615.so (list_cards_hw) runs on the cards in the machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${KMC_BUILD_ROOT:-$root/build}/demo
jobs=${KMC_JOBS:-$(nproc)}
"$root/scripts/deps.sh" native

mkdir -p "$out"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKMC_BUILD_TESTS=OFF -DKMC_BUILD_BENCHMARKS=OFF -DKMC_BUILD_EXAMPLES=ON \
  >"$out/configure.log" 2>&1 || { cat "$out/configure.log"; exit 1; }
cmake --build "$out" -j "$jobs" >"$out/build.log" 2>&1 ||
  { cat "$out/build.log"; exit 1; }

echo "== list_cards on the simulated card (libkmc2615sim.so)"
"$out/examples/list_cards"
