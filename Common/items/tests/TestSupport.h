// Shared helpers of the item tests: a scratch folder, wide/narrow text and a
// shell command, the same as the metadata tests' (some item tests use both),
// and a peer tool's run.
#pragma once

#include "Common/metadata/tests/FileHelpers.h"

#include <cstdio>
#include <sys/wait.h>
#include <string>

namespace itemstest
{
// A peer tool's standard output (its errors dropped) and its exit status.
struct PeerRun
{
    std::string output;
    int status = -1;
};
inline PeerRun RunPeer(const std::string& command)
{
    PeerRun run;
    if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r"))
    {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            run.output += buffer;
        const int status = ::pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}
// A text quoted for the shell as one word.
inline std::string ShellQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}
} // namespace itemstest
using namespace itemstest;
