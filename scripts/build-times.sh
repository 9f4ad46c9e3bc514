#!/usr/bin/env bash
# Prints the cold build time of the current tree: a fresh build folder, no
# compiler cache (CCACHE_DISABLE=1), N parallel jobs, then the default test
# set with ctest on as many jobs. Times are seconds: wall-clock for each step,
# and the processor time the build took (user + system), which a busy shared
# machine changes far less than the wall-clock figure. The machine's load is
# printed before and after each run.
#
#   scripts/build-times.sh [-j jobs] [-r runs] [-n] [-k] [-- cmake arguments...]
#     -j jobs   parallel compile jobs and ctest jobs (default 2)
#     -r runs   how many cold builds in a row (default 1)
#     -n        build only, no tests
#     -k        keep the build folder and its .ninja_log after the last run
#   Cmake arguments after "--" go to the configure step, e.g.
#   scripts/build-times.sh -j2 -- -DLUMIO_UNITY=OFF
#
# The build folder is build-times/ in the source tree; its .ninja_log of each
# run is copied to build-times-<run>.ninja_log beside it for a closer look
# (the longest steps: sort -k1,1n -k2,2n the log and subtract).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=2 runs=1 tests=1 keep=0
while getopts "j:r:nk" opt; do
  case $opt in
    j) jobs=$OPTARG ;;
    r) runs=$OPTARG ;;
    n) tests=0 ;;
    k) keep=1 ;;
    *) sed -n '2,17p' "${BASH_SOURCE[0]}"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ "${1:-}" = "--" ] && shift

build="$root/build-times"
export CCACHE_DISABLE=1
seconds() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

printf '%-4s %-10s %-10s %-10s %-16s %-6s %s\n' run configure build "build cpu" tests steps \
  "load before -> after"
for run in $(seq 1 "$runs"); do
  rm -rf "$build"
  load_before=$(cut -d' ' -f1-3 /proc/loadavg)
  t0=$(seconds)
  cmake --preset default -B "$build" "$@" >/dev/null
  t1=$(seconds)
  /usr/bin/time -o "$build.cpu" -f "%U %S" cmake --build "$build" -j"$jobs" >"$build.log" 2>&1 ||
    { tail -40 "$build.log"; exit 1; }
  t2=$(seconds)
  cpu=$(awk '{ printf "%.0f", $1 + $2 }' "$build.cpu")
  steps=$(grep -c -v '^#' "$build/.ninja_log" || true)
  cp "$build/.ninja_log" "$root/build-times-$run.ninja_log"
  test_time=-
  if [ "$tests" = 1 ]; then
    result=passed
    ctest --test-dir "$build" -j"$jobs" --timeout 600 >"$build-tests.log" 2>&1 || result=FAILED
    t3=$(seconds)
    test_time="$(elapsed "$t2" "$t3") $result"
    [ "$result" = passed ] || sed -n '/tests failed out of/,/^$/p' "$build-tests.log"
  fi
  load_after=$(cut -d' ' -f1-3 /proc/loadavg)
  printf '%-4s %-10s %-10s %-10s %-16s %-6s %s -> %s\n' "$run" "$(elapsed "$t0" "$t1")" \
    "$(elapsed "$t1" "$t2")" "$cpu" "$test_time" "$steps" "$load_before" "$load_after"
done
[ "$keep" = 1 ] || rm -rf "$build"
