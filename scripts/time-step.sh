#!/usr/bin/env bash
# A compiler and linker launcher that records each build step's processor
# time: runs the command and appends "user sys wall kind output" to the file
# $LUMIO_STEP_LOG (kind: compile or link, from the launcher's first argument).
# scripts/build-times.sh -u sets it up; by hand:
#   cmake -B b -DCMAKE_CXX_COMPILER_LAUNCHER="$PWD/scripts/time-step.sh;compile" \
#              -DCMAKE_CXX_LINKER_LAUNCHER="$PWD/scripts/time-step.sh;link"
set -u
kind=$1
shift
out=-
prev=
for a in "$@"; do
  if [ "$prev" = -o ]; then out=$a; fi
  prev=$a
done
if [ -z "${LUMIO_STEP_LOG:-}" ]; then exec "$@"; fi
times=$(mktemp)
/usr/bin/time -q -f '%U %S %e' -o "$times" "$@"
rc=$?
# One short line per step: appends of this size are not interleaved.
printf '%s %s %s\n' "$(tail -1 "$times")" "$kind" "$out" >>"$LUMIO_STEP_LOG"
rm -f "$times"
exit $rc
