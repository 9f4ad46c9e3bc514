// The engine's system errors are the system's error codes, which the
// progress window turns into the system's text: a copy past the file-size
// limit reports ERROR_DISK_FULL, not the C library's EFBIG (27, which as a
// system code names another error).
#include "EngineFixture.h"

#include "Platform/win32/Format.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace system_error_test
{
using namespace fileopstest;

class TheEnginesSystemErrors : public TheEngine
{
};

TEST_F(TheEnginesSystemErrors, areSystemErrorCodesTheProgressWindowCanTell)
{
    scratch.File("big.jpg", std::string(256 * 1024, 'x'));
    scratch.Folder("out");
    const pid_t child = ::fork();
    if (child == 0)
    {
        // Writes past 64 KB fail (EFBIG) instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto op = Request(CFileOperation::kCopy, {"big.jpg"});
        DWORD reported = 0;
        op->callback = [&](FileOperationProgress& record) {
            if (record.reason != FileOperationProgress::kError)
                return 1;
            reported = record.systemError;
            return int(CFileOperation::kAnswerRefuse);
        };
        Run(*op, "out");
        ::_exit(int(reported & 0xFF) == int(reported) ? int(reported) : 255);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const DWORD code = DWORD(WEXITSTATUS(status));
    EXPECT_EQ(code, DWORD(ERROR_DISK_FULL));
    EXPECT_NE(code, DWORD(EFBIG));
    WCHAR text[512] = {};
    EXPECT_GT(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, 512,
                             nullptr),
              0u)
        << "the window has the system's text for it";
    EXPECT_FALSE(fs::exists(scratch.Path("out/big.jpg")));
}
} // namespace system_error_test
