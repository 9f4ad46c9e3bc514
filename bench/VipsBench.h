// Shared pieces of the benchmarks that run beside libvips in one process.
#pragma once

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

// Keeps each benchmark's real time per iteration (the median when repeated)
// for the closing ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                samples[name].push_back(run.GetAdjustedRealTime());
        }
    }
    double Time(const std::string& name) const
    {
        if (auto m = medians.find(name); m != medians.end())
            return m->second;
        auto s = samples.find(name);
        if (s == samples.end() || s->second.empty())
            return -1;
        std::vector<double> sorted = s->second;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }

private:
    std::map<std::string, double> medians;
    std::map<std::string, std::vector<double>> samples;
};

} // namespace vipsbench
