// libFuzzer target over the table, memo and expression readers. The first
// byte chooses the reader; the rest is its input.
#include "Fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] & 1)
        xbase::FuzzExpressionOnce(data + 1, size - 1);
    else
        xbase::FuzzTableOnce(data + 1, size - 1);
    return 0;
}
