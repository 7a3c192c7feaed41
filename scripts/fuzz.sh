#!/usr/bin/env bash
# A longer fuzzing campaign than the test command's minute: every fuzz target
# for MINUTES (10), side by side, one worker each (two processes):
#   programs  kmc2615_fuzzer under AddressSanitizer + UndefinedBehaviorSanitizer
#   threads   kmc2615_thread_fuzzer under ThreadSanitizer
# Each starts from the repository's corpus and regressions and goes on past
# a failing input. Afterwards the inputs that add coverage are merged into
# tests/fuzz/corpus/ and tests/fuzz/threads-corpus/ (commit them), and every
# failing input is minimised into <build>/fuzz-campaign/findings/, named
# after the target and what libFuzzer called it. A real finding becomes a
# regression by hand: copy it into the target's regressions folder, named
# after what it found.
# Usage: scripts/fuzz.sh [MINUTES]
#   KMC_BUILD_ROOT  where to build (build/)   KMC_JOBS  build jobs (4)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-10}
if ! [[ "$minutes" =~ ^[0-9]+$ ]] || [ "$minutes" -lt 1 ]; then
  echo "usage: scripts/fuzz.sh [MINUTES]" >&2
  exit 2
fi
out=${KMC_BUILD_ROOT:-$root/build}
jobs=${KMC_JOBS:-4}
fuzz=$root/tests/fuzz
campaign=$out/fuzz-campaign
findings=$campaign/findings
"$root/scripts/deps.sh" native

configure() {  # dir, extra cmake arguments...
  local dir=$1; shift
  cmake -S "$root" -B "$out/$dir" -G Ninja -DKMC_WARNINGS_AS_ERRORS=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKMC_BUILD_BENCHMARKS=OFF "$@" >/dev/null
}
configure fuzz-asan -DKMC_SANITIZE=address,undefined -DKMC_BUILD_FUZZER=ON
# Coverage for libFuzzer in everything the threaded target links.
configure fuzz-tsan -DKMC_SANITIZE=thread -DKMC_BUILD_THREAD_FUZZER=ON \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
cmake --build "$out/fuzz-asan" -j "$jobs" --target kmc2615_fuzzer
cmake --build "$out/fuzz-tsan" -j "$jobs" --target kmc2615_thread_fuzzer
export TSAN_OPTIONS="suppressions=$fuzz/threads-tsan.supp"

rm -rf "$campaign"
mkdir -p "$findings"

# One target's campaign: fuzz, merge what adds coverage, minimise what failed.
run_campaign() {  # name, fuzzer, corpus folder, regressions folder
  local name=$1 fuzzer=$2 corpus=$3 regressions=$4
  local work=$campaign/$name
  mkdir -p "$work/corpus" "$work/artifacts"
  ls "$corpus" | wc -l >"$work/corpus-before"
  KMC_FUZZ_TALLY=$work/tally "$fuzzer" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 \
    -ignore_ooms=1 -max_total_time=$((minutes * 60)) -timeout=20 -rss_limit_mb=2048 \
    -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
    "$work/corpus" "$corpus" "$regressions" >"$work/fuzz.log" 2>&1 || true
  "$fuzzer" -merge=1 "$corpus" "$work/corpus" >"$work/merge.log" 2>&1
  local found
  for found in "$work"/artifacts/*; do
    [ -f "$found" ] || continue
    "$fuzzer" -minimize_crash=1 -runs=5000 -timeout=20 \
      -exact_artifact_path="$findings/$name-$(basename "$found")" "$found" \
      >>"$work/minimise.log" 2>&1 || cp "$found" "$findings/$name-$(basename "$found")"
  done
}

echo "== fuzzing for $minutes minute(s); logs in $campaign/*/fuzz.log"
run_campaign programs "$out/fuzz-asan/tests/fuzz/kmc2615_fuzzer" "$fuzz/corpus" "$fuzz/regressions" &
run_campaign threads "$out/fuzz-tsan/tests/fuzz/kmc2615_thread_fuzzer" "$fuzz/threads-corpus" \
  "$fuzz/threads-regressions" &
wait

status=0
printf '%-9s %12s %14s %9s %9s %8s %9s\n' target programs calls coverage features corpus findings
for name in programs threads; do
  work=$campaign/$name
  corpus=$fuzz/corpus
  [ "$name" = threads ] && corpus=$fuzz/threads-corpus
  read -r programs calls < <(awk '{p += $1; c += $2} END {print p + 0, c + 0}' "$work/tally" 2>/dev/null ||
    echo 0 0)
  last=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$work/fuzz.log" | tail -n 1 || true)
  coverage=$(echo "$last" | awk '{print $2}')
  features=$(echo "$last" | awk '{print $4}')
  grown=$(($(ls "$corpus" | wc -l) - $(cat "$work/corpus-before")))
  found=$(find "$findings" -name "$name-*" | wc -l)
  printf '%-9s %12s %14s %9s %9s %8s %9s\n' "$name" "$programs" "$calls" "${coverage:-?}" \
    "${features:-?}" "+$grown" "$found"
  [ "$found" -eq 0 ] || status=1
done
if [ "$status" -ne 0 ]; then
  echo "== findings (minimised) in $findings:"
  ls -1 "$findings"
  echo "   KMC_FUZZ_PRINT=1 <fuzzer> <finding> prints the program and what failed"
fi
exit "$status"
