#!/usr/bin/env bash
# Builds and runs every test, with warnings as errors, in independent stages
# that run at the same time (each builds one configuration once):
#   native   gcc RelWithDebInfo: every test, then the HTML reference
#   asan     gcc Debug under AddressSanitizer + UndefinedBehaviorSanitizer
#   tsan     gcc Debug under ThreadSanitizer: the concurrency tests, the
#            threaded fuzz target's corpus
#   release  gcc Release: builds clean, the unit tests
#   clang    clang (ASan + UBSan): every test, the fuzz corpora, bounded
#            fuzzing campaigns (KMC_FUZZ_SECONDS, 60; the threaded target
#            KMC_FUZZ_THREADS_SECONDS, 10)
#   win32    the Windows DLL (MinGW), its tests under Wine
#   lint     clang-format and clang-tidy (scripts/lint.sh)
# Each stage writes <build>/logs/<stage>.log; a failed stage's log ends the
# output, then a summary of every stage with its time, and the total.
# Installs what it needs.
#   KMC_BUILD_ROOT  where to build (build/)   KMC_JOBS  parallel jobs (nproc)
#   KMC_STAGES      the stages to run (all), e.g. "native lint"
#   KMC_LOAD        the load above which a build starts no second job (KMC_JOBS)
# To add a stage: write a function stage_<name> and list it in ALL_STAGES.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${KMC_BUILD_ROOT:-$root/build}
jobs=${KMC_JOBS:-$(nproc)}
load=${KMC_LOAD:-$jobs}
ALL_STAGES="native asan tsan release clang win32 lint"
stages=${KMC_STAGES:-$ALL_STAGES}
"$root/scripts/deps.sh" native windows
mkdir -p "$out/logs"

configure() {  # dir, extra cmake arguments...
  local dir=$1; shift
  cmake -S "$root" -B "$out/$dir" -G Ninja -DKMC_WARNINGS_AS_ERRORS=ON "$@"
}
# Builds running side by side share the machine: ninja starts no new job
# while the load is above the job count.
build() {  # dir, extra cmake --build arguments...
  local dir=$1; shift
  cmake --build "$out/$dir" -j "$jobs" "$@" -- -l "$load"
}
run_tests() {  # dir, extra ctest arguments...
  local dir=$1; shift
  ctest --test-dir "$out/$dir" --output-on-failure -j "$jobs" "$@"
}

stage_native() {
  configure native -DCMAKE_BUILD_TYPE=RelWithDebInfo
  build native
  run_tests native
  build native --target docs  # the HTML reference; a warning fails
}

# The demo test builds a tree of its own without sanitizers: the native
# stage runs it.
stage_asan() {
  configure asan -DCMAKE_BUILD_TYPE=Debug -DKMC_SANITIZE=address,undefined \
    -DKMC_BUILD_BENCHMARKS=OFF
  build asan
  run_tests asan -E '^demo$'
}

stage_tsan() {
  configure tsan -DCMAKE_BUILD_TYPE=Debug -DKMC_SANITIZE=thread -DKMC_BUILD_BENCHMARKS=OFF
  build tsan
  run_tests tsan -L concurrency
}

stage_release() {
  configure release -DCMAKE_BUILD_TYPE=Release
  build release
  run_tests release -L unit
}

stage_clang() {
  configure clang -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKMC_SANITIZE=address,undefined -DKMC_BUILD_FUZZER=ON \
    -DKMC_BUILD_BENCHMARKS=OFF -DKMC_FUZZ_SECONDS="${KMC_FUZZ_SECONDS:-60}" \
    -DKMC_FUZZ_THREADS_SECONDS="${KMC_FUZZ_THREADS_SECONDS:-10}"
  build clang
  run_tests clang -E '^demo$'
}

stage_win32() {
  configure win32 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release
  build win32
  # In parallel: the test of the real port-access layer spends most of its
  # time creating a prefix of its own. A hung Wine test fails after 300 s.
  run_tests win32 --timeout 300
}

# clang-tidy needs only the compile commands of a configured tree.
stage_lint() {
  configure lint -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKMC_BUILD_TESTS=OFF
  build lint --target kmc2615_console_reference  # a generated source that the console includes
  KMC_JOBS=$jobs "$root/scripts/lint.sh" "$out/lint"
}

start=$(date +%s)
declare -A stage_of
for s in $stages; do
  declare -F "stage_$s" >/dev/null || { echo "no stage $s (stages: $ALL_STAGES)"; exit 2; }
  (
    # The stage runs in a subshell of its own whose status nothing tests,
    # so that its first failing command ends it.
    set +e
    t0=$(date +%s)
    (set -euo pipefail; "stage_$s") >"$out/logs/$s.log" 2>&1
    status=$?
    echo "$status $(($(date +%s) - t0))" >"$out/logs/$s.result"
    exit "$status"
  ) &
  stage_of[$!]=$s
  echo "== $s started (log: $out/logs/$s.log)"
done

# Each stage as it ends.
failed=""
for _ in $stages; do
  done_pid=""
  status=0
  wait -n -p done_pid || status=$?
  s=${stage_of[$done_pid]}
  elapsed=$(($(date +%s) - start))
  if [ "$status" -eq 0 ]; then
    printf '== %s passed (at %d:%02d)\n' "$s" $((elapsed / 60)) $((elapsed % 60))
  else
    failed="$failed $s"
    printf '== %s FAILED (at %d:%02d)\n' "$s" $((elapsed / 60)) $((elapsed % 60))
  fi
done

for s in $failed; do
  echo
  echo "==================== $s: last 150 lines of $out/logs/$s.log"
  tail -n 150 "$out/logs/$s.log"
done

echo
echo "== summary (KMC_JOBS=$jobs)"
for s in $stages; do
  read -r status seconds <"$out/logs/$s.result"
  result=passed
  [ "$status" -eq 0 ] || result="FAILED ($status)"
  printf '   %-8s %-12s %4d:%02d\n' "$s" "$result" $((seconds / 60)) $((seconds % 60))
done
total=$(($(date +%s) - start))
printf '   %-8s %-12s %4d:%02d\n' total "" $((total / 60)) $((total % 60))
[ -z "$failed" ] || { echo "== failed:$failed"; exit 1; }
echo "== all tests passed"
