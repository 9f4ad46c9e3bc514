// Starting a program from a test: its streams go to a file, it holds nothing
// else of the test runner's, and it is killed when the thread that started
// it ends. A test program killed by a time-out tears nothing down, and the
// programs it had started went on running, painting and taking their share
// of the machine long after.
#pragma once

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace lumiotest
{
// The exit code of a start that could not run its program (the shell's).
inline constexpr int kStartFailed = 127;

struct ProgramStart
{
    std::string program;           // the executable's path
    std::vector<std::string> args; // its arguments, after its own name
    std::string output;            // the file both its streams go to
    bool keepOutput = false;       // add to what the file holds instead of emptying it
    std::string folder;            // its working folder; empty: the test's
};

// The started program's process id, -1 when no process could be made; a
// program that cannot run ends at once with kStartFailed.
inline pid_t StartProgram(const ProgramStart& start)
{
    std::vector<std::string> args = start.args;
    args.insert(args.begin(), start.program);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int flags = O_WRONLY | O_CREAT | O_APPEND | (start.keepOutput ? 0 : O_TRUNC);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        // Only calls safe between fork and exec in a process with threads.
        const int out = ::open(start.output.c_str(), flags, 0600);
        if (out < 0 || ::dup2(out, 1) < 0 || ::dup2(1, 2) < 0 || ::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 ||
            ::getppid() != parent || (!start.folder.empty() && ::chdir(start.folder.c_str()) != 0))
            ::_exit(kStartFailed);
        ::close_range(3, ~0U, 0);
        ::execve(start.program.c_str(), argv.data(), environ);
        ::_exit(kStartFailed);
    }
    return pid;
}
} // namespace lumiotest
