#!/usr/bin/env bash
# A longer libFuzzer run over the catalog's readers of outside files, by hand
# (CI runs the same entry points briefly in ctest -L catalog).
#   scripts/fuzz-catalog.sh [xml|imagestore] [seconds]   default: both, 300 s each
# Builds with clang, AddressSanitizer and UBSan in build-fuzz/, seeds the
# corpora from the ones kept in the tree (Common/catalog/fuzz/corpus/<target>)
# and the test fixtures' forms, leaves crashes in build-fuzz/, and after a
# run that found none minimises what it found into the kept corpus again
# (the catalog tests replay them).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-fuzz"
targets="${1:-xml imagestore}"
seconds="${2:-300}"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DLUMIO_BUILD_TESTS=OFF -DLUMIO_BUILD_BENCH=OFF >/dev/null
for target in $targets; do
  cmake --build "$build" -j"${FUZZ_JOBS:-4}" --target "catalog_fuzz_$target"
done

# Seeds: a catalog XML document (UTF-16LE) and an empty image store
# directory file written by the program's own block file.
corpus="$build/catalog-corpus"
mkdir -p "$corpus/xml" "$corpus/imagestore"
printf '<VORDB Version="1.7.0">\n<KeywordList>\n<Keyword>\n<Name>Sea &amp; Sun</Name>\n</Keyword></KeywordList>\n<AssetList/>\n</VORDB>' |
  iconv -f UTF-8 -t UTF-16LE >"$corpus/xml/seed.xml"
# Header (signature AC DC 00 00 00 01 DF 06, one slot, first page at 516,
# no free slots, append offset, user area 256 at 260), the user area, one
# page of 200 entries (slot 0 at 4532, 32 + 12 bytes), the directory block.
python3 - "$corpus/imagestore/seed.ddf" <<'PY'
import struct, sys
page = 516
first = page + 16 + 200 * 20
directory = struct.pack('<3i', 0, 0, -1)
header = struct.pack('<2I7i', 0x0000DCAC, 0x06DF0100, 1, page, -1, -1, first + 32 + len(directory), 256, 260)
header += b'\0' * (260 - len(header))
entries = struct.pack('<5i', first, 32 + len(directory), len(directory), -1, -1) + b'\0' * (199 * 20)
block = struct.pack('<i', 1) + b'\0' * 28 + directory
open(sys.argv[1], 'wb').write(header + b'\0' * 256 + struct.pack('<4i', 200, 0, 0, 0) + entries + block)
PY

cd "$build"
for target in $targets; do
  kept="$root/Common/catalog/fuzz/corpus/$target"
  mkdir -p "$kept"
  cp -n "$kept"/* "$corpus/$target/" 2>/dev/null || true
  "$build/bin/catalog_fuzz_$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 "$corpus/$target"
  "$root/scripts/fuzz-keep.sh" "$build/bin/catalog_fuzz_$target" "$corpus/$target" "$kept"
done
