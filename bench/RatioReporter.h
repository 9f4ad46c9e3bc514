// The closing ratios of the benchmarks that run ours beside a peer in one
// program: each benchmark's real time per iteration, the median when it is
// repeated.
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace benchratio
{
// Keeps each benchmark's real time per iteration for the closing ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter() : ConsoleReporter(ConsoleOptions()) {}

    // A reporter of our own does not get the library's reading of
    // --benchmark_color (Initialize has taken it out of argv by now), so it
    // is read again from the command line: "auto" or none colours a terminal
    // only, as the library's own reporter does.
    static OutputOptions ConsoleOptions()
    {
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string flag = "--benchmark_color=";
        std::string value = "auto";
        for (std::size_t at = 0; at < all.size(); at = all.find('\0', at) + 1)
        {
            if (all.compare(at, flag.size(), flag) == 0)
                value = all.substr(at + flag.size(), all.find('\0', at) - at - flag.size());
            if (all.find('\0', at) == std::string::npos)
                break;
        }
        bool colour;
        if (value == "true" || value == "yes" || value == "1")
            colour = true;
        else if (value == "false" || value == "no" || value == "0")
            colour = false;
        else
        {
            const char* term = std::getenv("TERM");
            colour = isatty(STDOUT_FILENO) && term && std::string(term) != "dumb";
        }
        return colour ? OO_ColorTabular : OO_Tabular;
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            {
                medians[name] = run.GetAdjustedRealTime();
                cpuMedians[name] = run.GetAdjustedCPUTime();
            }
            else if (run.run_type == Run::RT_Iteration)
            {
                samples[name].push_back(run.GetAdjustedRealTime());
                cpuSamples[name].push_back(run.GetAdjustedCPUTime());
            }
        }
    }
    // The real time of a benchmark, -1 when it did not run.
    double Time(const std::string& name) const { return Pick(medians, samples, name); }
    // Its processor time: of the whole process for benchmarks that measure
    // it (MeasureProcessCPUTime), which a busy machine changes far less.
    double CpuTime(const std::string& name) const { return Pick(cpuMedians, cpuSamples, name); }

private:
    using Samples = std::map<std::string, std::vector<double>>;
    static double Pick(const std::map<std::string, double>& kept, const Samples& all, const std::string& name)
    {
        if (auto m = kept.find(name); m != kept.end())
            return m->second;
        auto s = all.find(name);
        if (s == all.end() || s->second.empty())
            return -1;
        std::vector<double> sorted = s->second;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }

    std::map<std::string, double> medians, cpuMedians;
    Samples samples, cpuSamples;
};

} // namespace benchratio
