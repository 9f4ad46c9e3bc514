// Shared helpers of the item tests: a scratch folder, wide/narrow text and a
// shell command, the same as the metadata tests' (some item tests use both),
// and a peer tool's run.
#pragma once

#include "Common/metadata/tests/FileHelpers.h"
#include "Platform/win32/tests/ExiftoolSession.h"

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
    run.output = lumiotest::PeerOutput(command, &run.status);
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
