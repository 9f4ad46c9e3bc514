#!/usr/bin/env bash
# Runs the default test suite several times in a row on a loaded machine, to
# find tests that wait on time instead of an event or share state between
# runs: each run is `ctest --preset default -j <2 x nproc>` with
# `stress --cpu <nproc / 2>` beside it (package stress, scripts/packages/load.txt).
#   scripts/test-under-load.sh [runs] [extra ctest arguments]   default 4 runs
# Prints each run's result and the load; stops at the first red run and
# leaves its log in build/Testing/under-load-<run>.log.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${1:-4}
shift || true
cores=$(nproc)
log="$root/build/Testing"
mkdir -p "$log"
cd "$root"
for run in $(seq 1 "$runs"); do
  stress --cpu $((cores > 1 ? cores / 2 : 1)) > /dev/null 2>&1 &
  load=$!
  echo "run $run start $(date +%T) load $(cut -d' ' -f1-3 /proc/loadavg)"
  status=0
  ctest --preset default -j $((cores * 2)) "$@" > "$log/under-load-$run.log" 2>&1 || status=$?
  kill "$load" 2> /dev/null || true
  wait "$load" 2> /dev/null || true
  echo "run $run end $(date +%T) load $(cut -d' ' -f1-3 /proc/loadavg): $(grep -E 'tests passed' "$log/under-load-$run.log" || echo 'no summary')"
  [ "$status" -eq 0 ] || { grep -A40 'The following tests FAILED' "$log/under-load-$run.log" || true; exit "$status"; }
done
