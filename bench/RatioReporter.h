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

} // namespace benchratio
