// libFuzzer target over the ".search" reader (scripts/fuzz-savedsearch.sh).
#include "Products/Lumio/browse/search/fuzz/SavedSearchFuzzEntry.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    savedsearchfuzz::ReadWriteRead(data, size);
    return 0;
}
