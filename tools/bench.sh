#!/usr/bin/env bash
# Builds the benchmarks and runs each of them once, briefly; figures are
# printed, nothing is compared. It reuses the plain build of tools/test.sh
# (build/, optimised with debug information) unless ORVELLO_BENCH_BUILD names
# another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${ORVELLO_BENCH_BUILD:-build}
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" -G Ninja >/dev/null
fi
cmake --build "$dir" -j "${ORVELLO_BENCH_JOBS:-$(nproc)}"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export ORVELLO_BENCH_BRIEF=1
status=0
for b in "$dir"/bench/bin/*; do
  [ -x "$b" ] && [ -f "$b" ] || continue
  echo "=== $(basename "$b") ==="
  "$b" || status=1
done
exit $status
