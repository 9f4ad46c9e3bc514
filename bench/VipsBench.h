// Shared pieces of the benchmarks that run beside libvips in one process.
#pragma once

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace vipsbench
{

// Ends the benchmark with libvips' own error text.
[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, what, vips_error_buffer());
    std::exit(1);
}

// Writes a libvips pipeline's result to memory, as our routines do.
inline void Materialise(VipsImage* out)
{
    size_t size = 0;
    void* memory = vips_image_write_to_memory(out, &size);
    if (!memory)
        Fail("write to memory");
    benchmark::DoNotOptimize(memory);
    g_free(memory);
    g_object_unref(out);
}

using RatioReporter = benchratio::RatioReporter;

} // namespace vipsbench
