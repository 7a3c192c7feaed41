#!/usr/bin/env bash
# The main job on the simulated card: installs what the build needs, builds
# the native libraries, examples and tools (not the tests), and runs
# examples/demo.kmc in kmc2615-console on libkmc2615sim.so, faster than real
# time. It writes demo.svg into the build folder and tells where.
#   KMC_BUILD_ROOT  where to build (build/), KMC_JOBS  parallel jobs,
#   KMC_DEMO_RATE   virtual seconds per second of the demo (5)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${KMC_BUILD_ROOT:-$root/build}/demo
jobs=${KMC_JOBS:-$(nproc)}
rate=${KMC_DEMO_RATE:-5}
"$root/scripts/deps.sh" native

mkdir -p "$out"
echo "== building into $out"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKMC_BUILD_TESTS=OFF -DKMC_BUILD_BENCHMARKS=OFF -DKMC_BUILD_EXAMPLES=ON \
  >"$out/configure.log" 2>&1 || { cat "$out/configure.log"; exit 1; }
cmake --build "$out" -j "$jobs" >"$out/build.log" 2>&1 ||
  { cat "$out/build.log"; exit 1; }

echo "== examples/demo.kmc on the simulated card, $rate times as fast as real time"
cd "$out"
exec "$out/tools/console/kmc2615-console" --rate "$rate" "$root/examples/demo.kmc"
