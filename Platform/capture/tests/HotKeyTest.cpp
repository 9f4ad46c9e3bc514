// The capture's hot key on an X11 server of the test's own (Xvfb, on the
// display it picks and names through -displayfd): a program of the X11
// platform (capture_hotkey_child) grabs Ctrl+Shift+P and says so; the key
// pressed by xdotool (through the server's test extension, as a keyboard
// does) starts its capture: the whole 800 x 600 screen, red where its red
// window is. A second program cannot take the key the first holds.
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace hot_key_test
{
namespace
{
// How long a step may take before the test gives up (the server's start,
// the child's start on a loaded machine); a guard against a hang, never a wait.
constexpr int kHangGuardMs = 60000;

constexpr int kAboveFixedNumbers = 10;

// A started program with its standard output on a pipe, read a line at a time.
class Started
{
public:
    Started(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, int extraFd = -1,
            int extraAs = -1)
    {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        pid = ::fork();
        if (pid == 0)
        {
            // The extra descriptor may have any number, standard output's
            // or the one asked for among them: a copy above them first
            // (without the close-on-exec mark), then both put in place.
            const int extra = extraFd >= 0 ? ::fcntl(extraFd, F_DUPFD, kAboveFixedNumbers) : -1;
            ::dup2(out[1], 1);
            if (extra >= 0)
            {
                ::dup2(extra, extraAs);
                ::close(extra);
            }
            for (const std::string& variable : environment)
                ::putenv(const_cast<char*>(variable.c_str()));
            std::vector<char*> argv;
            for (const std::string& a : arguments)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        output = out[0];
    }
    ~Started()
    {
        if (pid > 0)
        {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        if (output >= 0)
            ::close(output);
    }
    // The next line of its output (without its end); empty at its end or
    // when none came within the guard.
    std::string Line()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangGuardMs);
        while (true)
        {
            if (const size_t end = buffered.find('\n'); end != std::string::npos)
            {
                std::string line = buffered.substr(0, end);
                buffered.erase(0, end + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
            pollfd p{output, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, int(left)) <= 0)
                return {};
            char chunk[256];
            const ssize_t got = ::read(output, chunk, sizeof chunk);
            if (got <= 0)
                return {};
            buffered.append(chunk, size_t(got));
        }
    }
    // Its exit status once it ended by itself.
    int Wait()
    {
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid = -1;
    int output = -1;
    std::string buffered;
};
} // namespace

TEST(AHotKeyCapture, startsWhenItsKeyIsPressedOnAnX11Server)
{
    lumiotest::TempFolder folder("hotkey"); // the child's runtime folder
    // The server writes its display's number to descriptor 3 once it takes clients.
    int displayPipe[2];
    ASSERT_EQ(::pipe2(displayPipe, O_CLOEXEC), 0);
    // The read end stays open while the server runs: it writes the number
    // and its line end apart, and a closed reader would make the second
    // write fail and end the server.
    struct ReadEnd
    {
        int fd;
        ~ReadEnd() { ::close(fd); }
    } readEnd{displayPipe[0]};
    Started server({"Xvfb", "-displayfd", "3", "-screen", "0", "800x600x24", "-nolisten", "tcp"}, {}, displayPipe[1],
                   3);
    ::close(displayPipe[1]);
    std::string number;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangGuardMs);
    while (number.find('\n') == std::string::npos)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        pollfd p{readEnd.fd, POLLIN, 0};
        ASSERT_GT(::poll(&p, 1, int(std::max<long long>(left, 0))), 0) << "Xvfb did not start";
        char text[32] = {};
        const ssize_t n = ::read(readEnd.fd, text, sizeof text - 1);
        ASSERT_GT(n, 0) << "Xvfb ended before it named its display";
        number.append(text, std::size_t(n));
    }
    number.erase(number.find('\n'));
    while (!number.empty() && number.back() == ' ')
        number.pop_back();
    ASSERT_FALSE(number.empty());
    const std::string display = "DISPLAY=:" + number;
    const std::vector<std::string> environment = {display, "QT_QPA_PLATFORM=xcb",
                                                  "XDG_RUNTIME_DIR=" + folder.path};

    Started child({LUMIO_HOTKEY_CHILD}, environment);
    ASSERT_EQ(child.Line(), "armed");
    // Another program cannot take the key while the first holds it.
    {
        Started second({LUMIO_HOTKEY_CHILD}, environment);
        EXPECT_EQ(second.Line(), "refused");
        EXPECT_EQ(second.Wait(), 1);
    }
    ASSERT_EQ(std::system((display + " xdotool key ctrl+shift+p").c_str()), 0);
    EXPECT_EQ(child.Line(), "captured 800 600 FF0000");
    EXPECT_EQ(child.Wait(), 0);
}
} // namespace hot_key_test
