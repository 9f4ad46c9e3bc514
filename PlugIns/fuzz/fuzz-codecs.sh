#!/usr/bin/env bash
# A longer libFuzzer run over the standard plug-in's decoders and metadata
# readers, by hand (CI runs the same sequence briefly in ctest -L codecs).
#   PlugIns/fuzz/fuzz-codecs.sh [format] [seconds]     format: jpeg png tiff gif webp bmp, metadata
#                                                       (the metadata readers alone), or hostmetadata
#                                                       (the readers into the host's tables, maker notes,
#                                                       display texts and XMP packets), or zip (the zip
#                                                       archive plug-in); default jpeg,
#                                                       seconds default 300
# Builds with clang, AddressSanitizer and UBSan in build-fuzz/, seeds the
# corpus from the one kept in the tree (PlugIns/fuzz/corpus/<format>) and the
# picture fixtures on this machine, leaves crashes in build-fuzz/, and after
# a run that found none minimises what it found into the kept corpus again
# (the inputs under 8 KiB that add coverage; the codecs tests replay them).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="$root/build-fuzz"
format="${1:-jpeg}"
seconds="${2:-300}"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DLUMIO_BUILD_TESTS=OFF -DLUMIO_BUILD_BENCH=OFF >/dev/null
target="vorstd_fuzz_$format"
[ "$format" = zip ] && target=amzip_fuzz
cmake --build "$build" -j3 --target "$target"

corpus="$build/vorstd-corpus-$format"
kept="$root/PlugIns/fuzz/corpus/$format"
mkdir -p "$corpus" "$kept"
cp -n "$kept"/* "$corpus/" 2>/dev/null || true
case "$format" in
  jpeg) pattern='*.jp*g' ;;
  png) pattern='*.png' ;;
  tiff) pattern='*.tif*' ;;
  gif) pattern='*.gif' ;;
  webp) pattern='*.webp' ;;
  bmp) pattern='*.bmp' ;;
  metadata|hostmetadata) pattern='*.[jpgtw][pinie]*' ;;
  zip) pattern='*.zip' ;;
  *) echo "unknown format $format" >&2; exit 2 ;;
esac
# Small fixtures only: the fuzzer mutates better from short inputs.
for d in /usr/share/gocode/src/github.com/rwcarlsen/goexif/exif /usr/libexec/installed-tests/gdk-pixbuf \
         /usr/share/libjxl-testdata /usr/share/checkit_tiff "$root/PlugIns/tests/data"; do
  [ -d "$d" ] && find "$d" -iname "$pattern" -size -200k -exec cp -n {} "$corpus/" \; 2>/dev/null || true
done

# XMP packets: a bare one with own properties, and a picture that holds one.
if [ "$format" = hostmetadata ]; then
  cat > "$corpus/own-packet.xmp" <<'XMP'
<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" xmlns:lumio="http://ns.vorsystems.com/lumio/1.0/" xmlns:dc="http://purl.org/dc/elements/1.1/" lumio:caption="Evening" lumio:rating="3" lumio:datetime="2009-07-15T10:30:00.000+02:00"><lumio:dpp><rdf:Alt><rdf:li xml:lang="x-default">settings</rdf:li></rdf:Alt></lumio:dpp><lumio:keywords><rdf:Bag><rdf:li>pier</rdf:li><rdf:li/></rdf:Bag></lumio:keywords><dc:subject><rdf:Bag><rdf:li>gull</rdf:li></rdf:Bag></dc:subject></rdf:Description></rdf:RDF></x:xmpmeta>
XMP
  if [ ! -f "$corpus/xmp.jpg" ]; then
    convert -size 16x16 xc:gray "$corpus/xmp.jpg" &&
      exiftool -q -overwrite_original '-XMP-dc:Description=Harbour' -XMP-dc:Subject=pier \
        '-XMP-photoshop:DateCreated=2009:07:15 10:30:00+02:00' "$corpus/xmp.jpg" || true
  fi
fi

# Zips: stored, deflated, ZipCrypto and a folder, made from small fixtures.
if [ "$format" = zip ]; then
  seed=$(mktemp -d) && mkdir -p "$seed/a/b" && echo notes > "$seed/a/notes.txt" && head -c 3000 /dev/urandom > "$seed/a/b/noise.bin"
  (cd "$seed" && zip -q -r "$corpus/deflated.zip" . && zip -q -0 -r "$corpus/stored.zip" . &&
     zip -q -P secret -r "$corpus/crypto.zip" .) || true
  rm -rf "$seed"
fi

cd "$build"
"$build/bin/$target" -max_total_time="$seconds" -max_len=262144 -timeout=10 -rss_limit_mb=2048 "$corpus"
"$root/scripts/fuzz-keep.sh" "$build/bin/$target" "$corpus" "$kept"
