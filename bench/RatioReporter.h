// The closing ratios of the benchmarks that run ours beside a peer in one
// program: each benchmark's real time per iteration, the median when it is
// repeated.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace benchratio
{
// Keeps each benchmark's real time per iteration for the closing ratios.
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
