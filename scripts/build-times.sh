#!/usr/bin/env bash
# Prints the cold build and test time of the current tree: a fresh build
# folder at the default preset, no compiler cache, N parallel jobs, then the
# default test set with ctest on as many jobs.
#
# For each run: the machine's load (uptime) before and after; the build's
# wall time with its -j and its processor time (user + system of every
# compiler and linker), in total and per 1,000 lines of C and C++ (sources
# and headers tracked by git); the test run's wall time, processor time and
# the sum of the per-test times ctest reports. Processor time barely depends
# on -j or on what else the machine runs, wall time does: compare processor
# times, and pin the jobs to cores of their own (taskset -c 0-3 ... -j4).
#
#   scripts/build-times.sh [-j jobs] [-r runs] [-n] [-k] [-u] [-- cmake arguments...]
#     -j jobs   parallel compile jobs and ctest jobs (default 2)
#     -r runs   how many cold builds in a row (default 1)
#     -n        build only, no tests
#     -k        keep the build folder after the last run
#     -u        time every compile and link step (scripts/time-step.sh as the
#               launcher) and print the processor time per kind of target,
#               the 30 slowest units, links and tests
#   Cmake arguments after "--" go to the configure step, e.g.
#   scripts/build-times.sh -j2 -- -DLUMIO_UNITY=OFF
#
# The build folder is build-times/ in the source tree. Beside it, for each
# run: build-times-<run>.ninja_log (ninja's log), build-times-<run>.tests
# (seconds and name of every test, slowest first) and with -u
# build-times-<run>.steps ("user sys wall kind output" of every step).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" # the presets are read from the working folder
jobs=2 runs=1 tests=1 keep=0 steps=0
while getopts "j:r:nku" opt; do
  case $opt in
    j) jobs=$OPTARG ;;
    r) runs=$OPTARG ;;
    n) tests=0 ;;
    k) keep=1 ;;
    u) steps=1 ;;
    *) sed -n '14,23p' "${BASH_SOURCE[0]}"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ "${1:-}" = "--" ] && shift

build="$root/build-times"
export CCACHE_DISABLE=1
seconds() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  lines=$(cd "$root" && git ls-files -z '*.cpp' '*.c' '*.h' | xargs -0 cat | wc -l)
else
  lines=$(find "$root" -path "$root/build*" -prune -o -type f \( -name '*.cpp' -o -name '*.c' -o -name '*.h' \) \
            -print0 | xargs -0 cat | wc -l)
fi
echo "tree: $root, $lines lines of C and C++; $(nproc --all) processors, this job on $(taskset -pc $$ | sed 's/.*: //')"

launcher=()
if [ "$steps" = 1 ]; then
  t="$root/scripts/time-step.sh"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER="$t;compile" -DCMAKE_C_COMPILER_LAUNCHER="$t;compile"
            -DCMAKE_CXX_LINKER_LAUNCHER="$t;link" -DCMAKE_C_LINKER_LAUNCHER="$t;link")
else
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER= -DCMAKE_C_COMPILER_LAUNCHER=)
fi

# The kind of target a step's output belongs to, from its CMakeFiles/<target>.dir.
# (head closing its pipe early is no failure here.)
summarise_steps() {
  set +o pipefail
  awk '
    function kind(out, t) {
      if (match(out, /CMakeFiles\/[^\/]+\.dir\//)) t = substr(out, RSTART + 11, RLENGTH - 16); else t = out
      if (out ~ /cmake_pch\.hxx\.gch$/) return "precompiled headers"
      if (t ~ /^bench_/) return "benchmarks"
      if (t ~ /testplugin|^lumio_(vorstd|sensor|negfile|amzip)$/) return "plug-ins"
      if (t ~ /_tests$|_fake|_peer|_child|_client|_testing$/) return "test programs"
      if (t ~ /^lumio_/) return "libraries"
      return "programs and shared libraries"
    }
    { cpu = $1 + $2
      if ($4 == "link") { k = "links" } else { k = kind($5) }
      sum[k] += cpu; n[k]++; total += cpu }
    END { for (k in sum) printf "%.3f|   %-30s %7.0f s  %5.1f %%  %5d steps\n", sum[k], k, sum[k], 100 * sum[k] / total, n[k] }
  ' "$1" | sort -t'|' -rn -k1,1 | cut -d'|' -f2-
  echo "   slowest units (user+sys s, wall s):"
  awk '$4 == "compile" { printf "    %7.1f %7.1f  %s\n", $1 + $2, $3, $5 }' "$1" | sort -rn | head -30
  echo "   slowest links (user+sys s, wall s):"
  awk '$4 == "link" { printf "    %7.1f %7.1f  %s\n", $1 + $2, $3, $5 }' "$1" | sort -rn | head -30
  awk '$4 == "link" { s += $1 + $2; w += $3; n++ } END { printf "   links: %d, %.0f s processor, %.0f s wall in all\n", n, s, w }' "$1"
}

for run in $(seq 1 "$runs"); do
  rm -rf "$build"
  echo "run $run"
  echo "  before: $(uptime)"
  t0=$(seconds)
  cmake --preset default -B "$build" "${launcher[@]}" "$@" >/dev/null
  t1=$(seconds)
  steplog="$root/build-times-$run.steps"
  rm -f "$steplog"
  [ "$steps" = 1 ] && export LUMIO_STEP_LOG="$steplog"
  /usr/bin/time -o "$build.cpu" -f "%U %S" cmake --build "$build" -j"$jobs" >"$build.log" 2>&1 ||
    { tail -40 "$build.log"; exit 1; }
  unset LUMIO_STEP_LOG
  t2=$(seconds)
  # time heads its figures with a line of its own when the command failed.
  read -r user sys < <(tail -1 "$build.cpu")
  count=$(grep -c -v '^#' "$build/.ninja_log" || true)
  cp "$build/.ninja_log" "$root/build-times-$run.ninja_log"
  echo "  configure: $(elapsed "$t0" "$t1") s wall"
  awk -v u="$user" -v s="$sys" -v l="$lines" -v w="$(elapsed "$t1" "$t2")" -v j="$jobs" -v n="$count" 'BEGIN {
    printf "  build: %.1f s wall on -j%s; processor %.0f s (user %.0f, sys %.0f), %.2f s per 1,000 lines; %d steps\n",
           w, j, u + s, u, s, 1000 * (u + s) / l, n }'
  if [ "$steps" = 1 ]; then summarise_steps "$steplog"; fi
  if [ "$tests" = 1 ]; then
    result=passed
    /usr/bin/time -o "$build-tests.cpu" -f "%U %S" \
      ctest --test-dir "$build" -j"$jobs" --timeout 600 >"$build-tests.log" 2>&1 || result=FAILED
    t3=$(seconds)
    read -r tuser tsys < <(tail -1 "$build-tests.cpu")
    # "  12/4491 Test   #7: win32.AFile.x ........   Passed    0.03 sec"
    sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\2 \1/p' "$build-tests.log" |
      sort -rn >"$root/build-times-$run.tests"
    # CTest runs a suite or a single case as one test: the GoogleTest cases in all.
    cases=$(for p in "$build"/bin/*_tests; do
              QT_QPA_PLATFORM=offscreen "$p" --gtest_list_tests 2>/dev/null | grep -c '^  ' || true
            done | awk '{ s += $1 } END { print s + 0 }')
    awk -v u="$tuser" -v s="$tsys" -v w="$(elapsed "$t2" "$t3")" -v j="$jobs" -v r="$result" -v c="$cases" '
      { sum += $1; n++ } END {
      printf "  tests: %.1f s wall on -j%s; processor %.0f s (user %.0f, sys %.0f); summed test time %.1f s over %d tests (%d GoogleTest cases), %s\n",
             w, j, u + s, u, s, sum, n, c, r }' "$root/build-times-$run.tests"
    [ "$result" = passed ] || sed -n '/tests failed out of/,/^$/p' "$build-tests.log"
    if [ "$steps" = 1 ]; then
      echo "   slowest tests (s):"
      sed -n '1,30s/^/    /p' "$root/build-times-$run.tests"
    fi
  fi
  echo "  after: $(uptime)"
done
[ "$keep" = 1 ] || rm -rf "$build"
