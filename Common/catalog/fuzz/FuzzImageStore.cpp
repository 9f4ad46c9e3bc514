// libFuzzer target over the image store reader and its block file: any
// directory file opens or is refused, is walked without leaving the file,
// and is never changed by reading it.
#include "Fuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!catalogfuzz::FuzzStoreOnce(data, size).unchanged)
        std::abort();
    return 0;
}
