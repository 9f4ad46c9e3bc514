#!/usr/bin/env bash
# A longer libFuzzer run over the xBase engine's table, memo and expression
# readers and its writers against a model, by hand (CI runs the same entry
# points briefly in ctest -L xbase).
#   scripts/fuzz-xbase.sh [seconds]      default 300
# Builds with clang, AddressSanitizer and UBSan in build-fuzz/, seeds the
# corpus from the one kept in the tree (Platform/xbase/fuzz/corpus) and
# Platform/xbase/tests/data, leaves crashes in build-fuzz/, and after a run
# that found none minimises what it found into the kept corpus again (the
# xbase tests replay it).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-fuzz"
seconds="${1:-300}"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DLUMIO_BUILD_TESTS=OFF -DLUMIO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j4 --target xbase_fuzz

corpus="$build/xbase-corpus"
kept="$root/Platform/xbase/fuzz/corpus"
mkdir -p "$corpus" "$kept"
cp -n "$kept"/* "$corpus/" 2>/dev/null || true
data="$root/Platform/xbase/tests/data"
# Input form: one byte choosing the entry (0 tables, 1 expressions, 2 writes:
# a key width byte, a memo block size byte, then the changes), then
# for tables the data and memo files' lengths (4 bytes each, little-endian),
# the data file, the memo file and the compound index.
le32() { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }
for stem in "$data"/*.dbf; do
  stem=${stem%.dbf}
  name=$(basename "$stem")
  fpt=0
  [ -f "$stem.fpt" ] && fpt=$(stat -c %s "$stem.fpt")
  {
    printf '\x00'
    le32 "$(stat -c %s "$stem.dbf")"
    le32 "$fpt"
    cat "$stem.dbf"
    [ -f "$stem.fpt" ] && cat "$stem.fpt"
    [ -f "$stem.cdx" ] && cat "$stem.cdx"
  } >"$corpus/table-$name"
done
n=0
while IFS= read -r line; do
  n=$((n + 1))
  { printf '\x01'; printf '%s' "$line"; } >"$corpus/expr-$n"
done <"$data/expressions.txt"
# Writing rounds at the edge key widths and a few between, of random changes.
for width in 1 2 9 100 239 240; do
  { printf '\x02'; printf "\\x$(printf %02x $((width - 1)))"; printf '\x00'; head -c 3000 /dev/urandom; } \
    >"$corpus/writes-$width"
done

cd "$build"
"$build/bin/xbase_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 "$corpus"
# Inputs under 1 KiB only: the writing entry's inputs run slowly, and the
# xbase tests replay every kept one.
"$root/scripts/fuzz-keep.sh" "$build/bin/xbase_fuzz" "$corpus" "$kept" 1
