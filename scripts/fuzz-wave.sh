#!/usr/bin/env bash
# A longer libFuzzer run over the WAV reader and the ADPCM decoder, by hand
# (ctest -L properties runs the same entry over mutated files briefly).
#   scripts/fuzz-wave.sh [seconds]      default 300
# Builds with clang, AddressSanitizer and UBSan in build-fuzz/, seeds the
# corpus with IMA and Microsoft ADPCM files that sox makes, and leaves
# crashes in build-fuzz/.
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
cmake --build "$build" -j4 --target wave_fuzz

corpus="$build/wave-corpus"
mkdir -p "$corpus"
for encoding in ima-adpcm ms-adpcm; do
  for channels in 1 2; do
    sox -n -r 8000 -c "$channels" -e "$encoding" "$corpus/$encoding-$channels.wav" synth 0.05 sine 440
  done
done
cd "$build"
"$build/bin/wave_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 "$corpus"
