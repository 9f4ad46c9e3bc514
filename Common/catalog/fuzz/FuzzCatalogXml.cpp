// libFuzzer target over the catalog XML document's reader: every document
// it reads must write, read and write again to the same text.
#include "Fuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!catalogfuzz::FuzzXmlOnce(data, size).stable)
        std::abort();
    return 0;
}
