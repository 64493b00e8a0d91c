#!/usr/bin/env bash
# The test command: installs what is missing, then builds and runs the whole suite three
# times: a plain build, one with AddressSanitizer + UBSan, one with ThreadSanitizer.
# ORVELLO_TEST_CONFIGS="plain asan" limits the run to some of them; the benchmarks run once,
# briefly, after the plain build (ORVELLO_SKIP_BENCH=1 leaves them out).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/packages.sh

JOBS=$(nproc)
CONFIGS=${ORVELLO_TEST_CONFIGS:-"plain asan tsan"}
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy

total_pass=0
total_fail=0
status=0
for cfg in $CONFIGS; do
  case $cfg in
    plain) dir=build;      opts=() ;;
    asan)  dir=build-asan; opts=(-DORVELLO_SANITIZE=address -DCMAKE_BUILD_TYPE=Debug) ;;
    tsan)  dir=build-tsan; opts=(-DORVELLO_SANITIZE=thread -DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    *) echo "unknown configuration $cfg" >&2; exit 2 ;;
  esac
  echo "=== $cfg build ($dir) ==="
  cmake -S . -B "$dir" -G Ninja "${opts[@]}" >/dev/null
  cmake --build "$dir" -j "$JOBS"
  log="$dir/ctest.log"
  # The tests leave their scratch folders behind for a look after a failure;
  # a new run starts without the last run's, which take gigabytes.
  rm -rf "$dir/testtmp"
  mkdir -p "$dir/testtmp"
  if ctest --test-dir "$dir" --output-on-failure -j "$JOBS" 2>&1 | tee "$log"; then :; else status=1; fi
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [ -n "$line" ]; then
    n_total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
    n_fail=$(sed -E 's/.*tests passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
    total_pass=$((total_pass + n_total - n_fail))
    total_fail=$((total_fail + n_fail))
  else
    status=1
  fi
done
# Each benchmark once, briefly, on the plain build: they must build and run, their
# figures are printed and never compared (speed targets are not timed tests).
if [[ " $CONFIGS " == *" plain "* ]] && [ "${ORVELLO_SKIP_BENCH:-0}" != 1 ]; then
  echo "=== benchmarks (brief) ==="
  if ! ORVELLO_BENCH_BUILD=build bash tools/bench.sh; then
    echo "a benchmark failed to run"
    status=1
  fi
fi
echo "all configurations: $total_pass passed, $total_fail failed"
exit $status
