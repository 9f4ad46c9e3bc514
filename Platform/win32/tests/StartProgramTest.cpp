// The programs a test starts end with the test process that started them,
// even when it is gone without its tear-down (killed by a time-out).
#include "Platform/win32/tests/StartProgram.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/pidfd.h>
#include <sys/wait.h>
#include <thread>

namespace start_program_test {

namespace fs = std::filesystem;

namespace
{
constexpr const char* kSleep = "/bin/sleep";
// Bounds a hang only: each wait ends on what it waits for.
constexpr auto kHangGuard = std::chrono::seconds(60);

// Whether the process runs `program` (its exec done) before the guard ran out.
bool RunsProgram(pid_t pid, const char* program)
{
    const fs::path image = "/proc/" + std::to_string(pid) + "/exe";
    const auto end = std::chrono::steady_clock::now() + kHangGuard;
    std::error_code e;
    while (!fs::equivalent(fs::read_symlink(image, e), program, e))
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Whether the process ended before the guard ran out, seen through its
// process descriptor (one already gone has none).
bool Ends(pid_t pid)
{
    const int ended = ::pidfd_open(pid, 0);
    if (ended < 0)
        return errno == ESRCH;
    pollfd end{ended, POLLIN, 0};
    int n = 0;
    do
        n = ::poll(&end, 1, static_cast<int>(std::chrono::milliseconds(kHangGuard).count()));
    while (n < 0 && errno == EINTR);
    ::close(ended);
    return n == 1;
}

TEST(AStartedProgram, writesBothStreamsToItsFileInItsFolder)
{
    const lumiotest::TempFolder folder("start");
    const lumiotest::ProgramStart start{.program = "/bin/sh",
                                        .args = {"-c", "pwd; echo out; echo err >&2"},
                                        .output = folder.Path("output.txt"),
                                        .folder = folder.path};
    for (const bool again : {false, true})
    {
        lumiotest::ProgramStart second = start;
        second.keepOutput = again;
        const pid_t pid = lumiotest::StartProgram(second);
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::ifstream in(folder.Path("output.txt"));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string once = fs::canonical(folder.path).string() + "\nout\nerr\n";
    EXPECT_EQ(text, once + once) << "a second start keeping the output adds to it";
}

TEST(AStartedProgram, thatCannotRunEndsWithTheShellsCode)
{
    const lumiotest::TempFolder folder("start");
    const pid_t pid = lumiotest::StartProgram({.program = folder.Path("missing"), .output = folder.Path("out.txt")});
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == lumiotest::kStartFailed);
}

TEST(AStartedProgram, endsWithTheProcessThatStartedItThoughItTearsNothingDown)
{
    const lumiotest::TempFolder folder("start");
    int link[2];
    ASSERT_EQ(::pipe(link), 0);
    const pid_t runner = ::fork();
    ASSERT_GE(runner, 0);
    if (runner == 0)
    {
        // A test process that starts a long program, sees it run and is gone.
        ::close(link[0]);
        const pid_t program = lumiotest::StartProgram({.program = kSleep, .args = {"600"}, .output = folder.Path("out.txt")});
        const pid_t told = program > 0 && RunsProgram(program, kSleep) ? program : -1;
        (void)!::write(link[1], &told, sizeof told);
        ::_exit(0);
    }
    ::close(link[1]);
    pid_t program = -1;
    ASSERT_EQ(::read(link[0], &program, sizeof program), static_cast<ssize_t>(sizeof program));
    ::close(link[0]);
    ASSERT_GT(program, 0) << "the program did not start";
    ASSERT_EQ(::waitpid(runner, nullptr, 0), runner);

    const bool ended = Ends(program);
    EXPECT_TRUE(ended) << "the program outlived the process that started it";
    if (!ended)
        ::kill(program, SIGKILL);
}
} // namespace
} // namespace start_program_test
