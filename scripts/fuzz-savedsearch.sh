#!/usr/bin/env bash
# A longer libFuzzer run over the ".search" reader, by hand (ctest -L search
# runs the same entry over mutated files briefly).
#   scripts/fuzz-savedsearch.sh [seconds]      default 300
# Builds with clang, AddressSanitizer and UBSan in build-fuzz/, seeds the
# corpus with a saved search of every record kind, and leaves crashes in
# build-fuzz/.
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
cmake --build "$build" -j4 --target search_fuzz

corpus="$build/search-corpus"
mkdir -p "$corpus"
le32() { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }
# The header and options; a word list; a criterion of each value type.
{
  printf 'SRCH'; le32 65536; le32 8
  le32 1; le32 12; le32 93; le32 1; le32 3
  le32 3; le32 10; printf 's\0e\0a\0\0\0\0\0'
  le32 6; le32 12; le32 3; le32 1; le32 0
  le32 6; le32 20; le32 5; le32 8; le32 1; printf 'r\0e\0d\0\0\0'
  le32 6; le32 28; le32 76; le32 6; le32 2; printf '\xd8\x07\x03\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00'
  le32 6; le32 20; le32 30; le32 3; le32 3; le32 4294967293; le32 1
  le32 6; le32 16; le32 21; le32 1; le32 4; le32 3
  le32 6; le32 20; le32 40; le32 5; le32 5; printf '\x00\x00\x00\x00\x00\x00\xf8\x3f'
} >"$corpus/every-record"
cd "$build"
"$build/bin/search_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 "$corpus"
