// Peak resident memory beside the speed figures of the benchmarks that pair
// ours with a peer: each side's work is run once more, alone, in a fresh
// process, and what it adds to the process's resident memory at its peak is
// what is compared.
//
// A side of this program runs in a copy of the program started with
// --peak_side=NAME: the copy makes the program's own set-up, has the kernel
// set its high-water mark of resident memory back to what it holds
// (/proc/self/clear_refs, 5), runs the side's work once and reports how far
// the mark rose above the memory it held then. A peer tool is a process of
// its own: its peak (as /usr/bin/time reports it) less the peak of the same
// tool started without work. The sides take turns over a few rounds, and the median of each is
// the figure.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace benchpeak
{
// One side: its name and its work, run once; false when the work failed.
struct Side
{
    std::string name;
    std::function<bool()> work;
};

// A peer program: its command line, and one that starts it without work.
struct Tool
{
    std::vector<std::string> command;
    std::vector<std::string> idle;
};

constexpr const char* kSideFlag = "--peak_side=";

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when missing.
inline long StatusKiB(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return -1;
}

// The side named by --peak_side, when this process is such a copy; empty
// otherwise. The flag is taken out of the arguments.
inline std::string TakeSideFlag(int& argc, char** argv)
{
    std::string side;
    int kept = 0;
    for (int i = 0; i < argc; ++i)
    {
        if (std::strncmp(argv[i], kSideFlag, std::strlen(kSideFlag)) == 0)
            side = argv[i] + std::strlen(kSideFlag);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return side;
}

// In a copy made for a side, after the program's set-up: runs the side once
// and prints "peak <KiB>" (the rise of the high-water mark over the memory
// held before), or "failed". Answers the process's exit code.
inline int RunSide(const std::string& name, const std::vector<Side>& sides)
{
    for (const Side& s : sides)
    {
        if (s.name != name)
            continue;
        {
            std::ofstream reset("/proc/self/clear_refs");
            reset << "5";
            if (!reset.flush())
            {
                std::printf("failed: the high-water mark cannot be reset\n");
                return 1;
            }
        }
        const long before = StatusKiB("VmRSS");
        const bool ok = s.work();
        const long peak = StatusKiB("VmHWM");
        if (!ok || before < 0 || peak < 0)
        {
            std::printf("failed\n");
            return 1;
        }
        std::printf("peak %ld\n", std::max(0L, peak - before));
        return 0;
    }
    std::printf("failed: no side %s\n", name.c_str());
    return 1;
}

// Starts a program with its output into a pipe; answers wait4's peak
// resident memory in KiB (which counts this program's own high-water mark,
// see ToolOwnPeakKiB) and what it printed, or -1 when it failed.
inline long Spawn(const std::vector<std::string>& command, std::string& printed, bool quiet)
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    printed.clear();
    char buffer[4096];
    for (ssize_t n; started == 0 && (n = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;)
    {
        if (n > 0)
            printed.append(buffer, size_t(n));
        else if (errno != EINTR)
            break;
    }
    ::close(pipeFds[0]);
    if (started != 0)
        return -1;
    int status = 0;
    struct rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

// What a side of this program adds at its peak, in KiB; -1 when it failed.
// `arguments` are the program's own, passed on to the copy.
inline long SidePeakKiB(const std::vector<std::string>& arguments, const std::string& side)
{
    std::vector<std::string> command{"/proc/self/exe"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    command.push_back(kSideFlag + side);
    std::string printed;
    if (Spawn(command, printed, false) < 0)
        return -1;
    const size_t at = printed.rfind("peak ");
    return at == std::string::npos ? -1 : std::strtol(printed.c_str() + at + 5, nullptr, 10);
}

// A tool's own peak resident memory in KiB, or -1 when it failed. The tool
// runs below /usr/bin/time (time), which reports it: a child this program
// starts itself would be charged the high-water mark of this program's
// memory, which its start (vfork, then exec) counts as the child's.
inline long ToolOwnPeakKiB(const std::vector<std::string>& command)
{
    char report[] = "/tmp/lumio-bench-peak-XXXXXX";
    const int fd = ::mkstemp(report);
    if (fd < 0)
        return -1;
    ::close(fd);
    std::vector<std::string> timed{"/usr/bin/time", "-f", "%M", "-o", report};
    timed.insert(timed.end(), command.begin(), command.end());
    std::string printed;
    long peak = Spawn(timed, printed, true) < 0 ? -1 : 0;
    if (peak == 0)
    {
        std::ifstream in(report);
        if (!(in >> peak) || peak <= 0)
            peak = -1;
    }
    std::remove(report);
    return peak;
}

// What a tool adds at its peak over the same tool started without work, in
// KiB; -1 when it failed.
inline long ToolPeakKiB(const Tool& tool)
{
    const long busy = ToolOwnPeakKiB(tool.command);
    const long idle = ToolOwnPeakKiB(tool.idle);
    return busy < 0 || idle < 0 ? -1 : std::max(0L, busy - idle);
}

inline long Median(std::vector<long> values)
{
    if (values.empty() || *std::min_element(values.begin(), values.end()) < 0)
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One pair's peaks over `rounds` rounds, the sides taking turns with the
// order turning; each side measured by `measure` (a side of this program or
// a tool). Prints ours, the peer's and their ratio with the target.
inline void PrintPair(const char* what, int rounds, const std::function<long()>& ours,
                      const std::function<long()>& peer, double target)
{
    std::vector<long> a, b;
    for (int round = 0; round < rounds; ++round)
    {
        if (round % 2 == 0)
            a.push_back(ours()), b.push_back(peer());
        else
            b.push_back(peer()), a.push_back(ours());
    }
    const long mine = Median(a), theirs = Median(b);
    if (mine < 0 || theirs < 0)
    {
        std::printf("peak memory %s: a side failed\n", what);
        return;
    }
    std::printf("peak memory %s: %.1f MiB / %.1f MiB = %.3f (target at most %.1f; medians of %d rounds)\n", what,
                mine / 1024.0, theirs / 1024.0, theirs > 0 ? double(mine) / double(theirs) : 0.0, target, rounds);
}
} // namespace benchpeak
