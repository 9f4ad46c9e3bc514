// The report the probe command plug-in (tests/plugins/command_probe.c)
// writes: its lines "key value" by key.
#pragma once

#include <fstream>
#include <map>
#include <string>

namespace shelltest
{
inline std::map<std::string, std::string> ReadProbeReport(const std::string& path)
{
    std::map<std::string, std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        const size_t gap = line.find(' ');
        out[line.substr(0, gap)] = gap == std::string::npos ? "" : line.substr(gap + 1);
    }
    return out;
}
} // namespace shelltest
