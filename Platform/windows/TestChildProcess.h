// Starting a built program from a test and waiting for it while the test's
// own windows keep answering (a started program may send to them).
#pragma once

#include "Platform/windows/TestHarness.h"

#include <csignal>
#include <cstdlib>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace win::test
{
// The program at `path` with the arguments, in this environment; -1 when it
// cannot be started.
inline pid_t SpawnProgram(const std::string& path, const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (auto& a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    // The child gets the standard streams only: a program outliving a killed
    // test must not keep the runner's pipes or a lock it holds.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? pid : -1;
}

// Kills the program when it still runs, and reaps it.
inline void EndProgram(pid_t pid)
{
    if (pid <= 0 || ::waitpid(pid, nullptr, WNOHANG) != 0)
        return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// The exit status, pumping meanwhile; -1 when it did not end within the limit
// (it is then killed) or ended by a signal (its number in `signal`).
inline int WaitForProgram(pid_t pid, DWORD limitMs, int* signal = nullptr)
{
    int status = 0;
    const bool ended = PumpUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, limitMs);
    if (!ended)
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    if (signal)
        *signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An environment variable set for the programs a test starts while the
// object lives, then as it was.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const char* value) : name(name)
    {
        if (const char* was = std::getenv(name))
            old = was;
        ::setenv(name, value, 1);
    }
    ~ScopedEnvironment() { old ? (void)::setenv(name, old->c_str(), 1) : (void)::unsetenv(name); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name;
    std::optional<std::string> old;
};

// Whether the program still runs (it is not reaped).
inline bool ProgramRunning(pid_t pid)
{
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == 0;
}
} // namespace win::test
