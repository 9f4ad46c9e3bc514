// libFuzzer target over the WAV reader and the ADPCM decoder
// (scripts/fuzz-wave.sh).
#include "Products/Lumio/properties/fuzz/WaveFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    wavefuzz::ReadAndDecode(data, size);
    return 0;
}
