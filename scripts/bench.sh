#!/usr/bin/env bash
# Builds the native library in Release and runs the overhead benchmark:
# what the library adds to the port accesses of set_speed, pmove,
# get_command_pos and set_limit_mode, on a backend that does nothing and on
# one that waits 0.5 us per access; then the simulator benchmark (register
# accesses, drives, a four-axis program, kmc2615_initial on the simulated
# card), and the paths benchmark (interpolated paths simulated per second of
# processor time). Arguments go to every program (for example
# --benchmark_filter=discard). Installs what it needs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${KMC_BUILD_ROOT:-$root/build}/bench
jobs=${KMC_JOBS:-$(nproc)}
"$root/scripts/deps.sh" native
mkdir -p "$(dirname "$out")"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKMC_BUILD_TESTS=OFF \
  -DKMC_BUILD_BENCHMARKS=ON >"$out.configure.log" 2>&1 || { cat "$out.configure.log"; exit 1; }
cmake --build "$out" -j "$jobs" --target kmc2615_overhead_bench kmc2615_sim_bench \
  kmc2615_sim_paths_bench
"$out/bench/kmc2615_overhead_bench" --benchmark_report_aggregates_only=true "$@"
"$out/bench/kmc2615_sim_bench" --benchmark_report_aggregates_only=true "$@"
"$out/bench/kmc2615_sim_paths_bench" --benchmark_report_aggregates_only=true "$@"
