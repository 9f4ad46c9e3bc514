#!/usr/bin/env bash
# Minimises a fuzz run's corpus into the one kept in the tree: the kept
# inputs and the run's inputs under a size (4 KiB unless given), merged by
# the fuzz target into the fewest that reach every edge any of them reaches
# (edges only, not hit counts: the kept corpus stays a few dozen KB).
#   scripts/fuzz-keep.sh <fuzz target> <run corpus> <kept corpus> [KiB]
set -euo pipefail
target=$1 run=$2 kept=$3 kib=${4:-4}
mkdir -p "$kept"
small=$(mktemp -d)
trap 'rm -rf "$small" "$kept.new"' EXIT
find "$run" "$kept" -maxdepth 1 -type f -size -"$((kib * 1024))"c -exec cp {} "$small/" \;
mkdir -p "$kept.new"
"$target" -merge=1 -use_counters=0 "$kept.new" "$small" >/dev/null 2>&1
rm -rf "$kept"
mv "$kept.new" "$kept"
echo "kept $(find "$kept" -type f | wc -l) inputs, $(cat "$kept"/* | wc -c) bytes, in $kept"
