// libFuzzer target over the table, memo and expression readers and the
// writers. The first byte chooses (0 tables, 1 expressions, 2 writes
// against a model, whose mismatch is reported as a crash); the rest is
// the input.
#include "Fuzz.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    switch (data[0] % 3)
    {
    case 1: xbase::FuzzExpressionOnce(data + 1, size - 1); break;
    case 2:
        if (const xbase::FuzzOutcome outcome = xbase::FuzzWritesOnce(data + 1, size - 1); outcome.mismatches)
        {
            std::fprintf(stderr, "the engine differs from the model: %s\n", outcome.firstMismatch.c_str());
            std::abort();
        }
        break;
    default: xbase::FuzzTableOnce(data + 1, size - 1); break;
    }
    return 0;
}
