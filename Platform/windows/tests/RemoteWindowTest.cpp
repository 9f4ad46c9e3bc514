// Windows of another process: a peer program started by the test, found,
// posted and sent to over the user's sockets, and gone when it is killed.
#include "Platform/windows/Controls.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"

#include "Platform/win32/Utf.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// These tests drive a second program through window handles, as a caller in another process would.
// The fixture points XDG_RUNTIME_DIR at a fresh folder, StartPeer spawns the peer with its
// standard output on a pipe and waits for "ready", and a test then finds the window with
// FindWindowW and calls on the handle. What reached the peer is read back as text through Line(),
// so lines have to be taken in the order the peer prints them. SetUp must run before StartPeer,
// because the child gets a copy of the environment as it stands at that moment. Tests that need a
// second peer call TearDown and SetUp in between.
extern char** environ;

namespace remote_window_test {

namespace
{
// Only guards against a hang: every wait below ends on the peer's output.
constexpr int kHangGuardMs = 30000;

// Owns one peer process, the read end of its output pipe and the runtime folder; TearDown releases
// all three.
class AnotherProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The peers' sockets live under this folder, so a new one for each SetUp keeps peers of
        // other tests from being found by class name.
        runtime = lumiotest::MakeTempFolder("remote");
        ASSERT_FALSE(runtime.empty());
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    void TearDown() override
    {
        // The guard matters: pid is -1 until a peer has been started, and kill(-1) would signal
        // every process this user may signal. The wait reaps the child before its folder is
        // removed.
        if (pid > 0)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (out >= 0)
            ::close(out);
        std::system(("rm -rf '" + runtime + "'").c_str());
    }
    // Starts the peer with a window of that class and title; its test hooks on
    // when asked; with an edit box in it when asked.
    void StartPeer(const char* className, const char* title, bool hooks = false, bool edit = false)
    {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the write end of the pipe. The parent closes its own
        // copy of that end after the spawn; otherwise a dead peer would never give end of file and
        // Line() would wait out the whole guard.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::string program = std::string(LUMIO_BINARY_DIR) + "/bin/windows_peer";
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        env.push_back(hooks ? "LUMIO_TEST_HOOKS=1" : "LUMIO_TEST_HOOKS=0");
        std::vector<char*> envp;
        // The pointers are taken only once env is complete: another push_back could move the
        // strings and leave envp dangling.
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        char editWord[] = "edit";
        // Without the edit box the fourth entry is null and ends the argument list there, so the
        // peer sees just the class and the title.
        char* argv[] = {program.data(), const_cast<char*>(className), const_cast<char*>(title),
                        edit ? editWord : nullptr, nullptr};
        ASSERT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out = fds[0];
        // The tests look for the window right after StartPeer without polling, so this line is
        // what makes sure the peer is up by then.
        ASSERT_EQ(Line(), "ready");
    }
    // The peer's next line of output.
    std::string Line()
    {
        std::string line;
        char c;
        while (true)
        {
            // Reads a single byte at a time, so nothing past the newline is consumed and the next
            // call starts on the next line. A timeout, end of file and a read error all return the
            // marker with the partial text, which equals no expected line and shows up in the
            // failed comparison.
            pollfd p{out, POLLIN, 0};
            if (::poll(&p, 1, kHangGuardMs) <= 0 || ::read(out, &c, 1) != 1)
                return "<no line: " + line + ">";
            if (c == '\n')
                return line;
            line += c;
        }
    }
    // The peer's top window shown, and its edit box (id 100) from the
    // peer's list of windows; null when either is missing.
    HWND ShownEdit(HWND& top)
    {
        top = FindWindowW(u"LumioPeer", nullptr);
        if (!top)
            return nullptr;
        ShowWindow(top, SW_SHOW);
        // ShowWindow makes the peer print this line; it is taken here so that a later Line() does
        // not get it.
        if (Line() != "shown 1")
            return nullptr;
        for (const auto& w : win::test::input::ListRemoteWindows(top))
            if (w.className == u"Edit" && w.id == 100)
                return w.hwnd;
        return nullptr;
    }
    std::string runtime;
    // -1 means there is no child to kill; a test that reaps the peer itself must set it back.
    pid_t pid = -1;
    int out = -1;
};

std::string N(const WCHAR* s) { return win32::Utf16ToUtf8(s); }
} // namespace

TEST_F(AnotherProcess, hasItsWindowFoundByClassAndTitle)
{
    StartPeer("LumioPeer", "Peer One");
    // A null class or title matches anything, so each row shows which of the two decides.
    struct Case
    {
        const char16_t* className;
        const char16_t* title;
        bool found;
    } cases[] = {
        {u"LumioPeer", u"Peer One", true},
        {u"LUMIOPEER", nullptr, true}, // classes without regard to case
        {nullptr, u"Peer One", true},
        {u"LumioPeer", u"peer one", false}, // titles exactly
        {u"OtherClass", nullptr, false},
    };
    HWND first = nullptr;
    for (const auto& c : cases)
    {
        HWND h = FindWindowW(c.className, c.title);
        EXPECT_EQ(h != nullptr, c.found) << (c.className ? N(c.className) : "") << " / " << (c.title ? N(c.title) : "");
        if (!h)
            continue;
        EXPECT_TRUE(win::IsRemoteWindow(h));
        if (!first)
            first = h;
        EXPECT_EQ(h, first) << "one handle per window";
    }
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(IsWindow(first));
    WCHAR text[64] = {};
    EXPECT_EQ(GetWindowTextW(first, text, 64), 8);
    EXPECT_EQ(N(text), "Peer One");
    // Room for five characters holds four and the terminator: "Peer One" is cut to "Peer" and 4 is
    // returned.
    EXPECT_EQ(GetWindowTextW(first, text, 5), 4);
    EXPECT_EQ(N(text), "Peer");
    EXPECT_EQ(SendMessageW(first, WM_GETTEXTLENGTH, 0, 0), 8);
    EXPECT_EQ(GetClassNameW(first, text, 64), 9);
    EXPECT_EQ(N(text), "LumioPeer");
    DWORD process = 0;
    GetWindowThreadProcessId(first, &process);
    // The process id reported for the window is the peer's Unix pid.
    EXPECT_EQ(process, static_cast<DWORD>(pid));
    // Calls that do not cross refuse the handle as they refuse a bad one.
    RECT r;
    EXPECT_FALSE(GetWindowRect(first, &r));
}

TEST_F(AnotherProcess, takesPostsAndAnswersSendsWithNumbers)
{
    StartPeer("LumioPeer", "Peer Two");
    HWND h = FindWindowW(u"LumioPeer", nullptr);
    ASSERT_NE(h, nullptr);
    // 0x468 is 1128 in decimal, which is how the peer prints it; WM_USER is 1024, hence 1025 and
    // 1026 below.
    EXPECT_TRUE(PostMessageW(h, 0x468, 123456789, 0));
    EXPECT_EQ(Line(), "got 1128 123456789 0");
    EXPECT_TRUE(PostMessageW(h, WM_USER + 1, 1, -2));
    EXPECT_TRUE(PostMessageW(h, WM_USER + 2, 3, 4));
    EXPECT_EQ(Line(), "got 1025 1 -2");
    EXPECT_EQ(Line(), "got 1026 3 4"); // in the order posted
    // The peer answers this message with the sum of both parameters: 40 + 2 here, 1000 + 337
    // below.
    EXPECT_EQ(SendMessageW(h, WM_USER + 5, 40, 2), 42);
    DWORD_PTR result = 0;
    EXPECT_TRUE(SendMessageTimeoutW(h, WM_USER + 5, 1000, 337, SMTO_NORMAL, kHangGuardMs, &result));
    EXPECT_EQ(result, 1337u);
    // Messages that carry pointers do not cross.
    SetLastError(0);
    EXPECT_FALSE(PostMessageW(h, WM_SETTEXT, 0, 0x1234));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(SendMessageW(h, 0x0024 /* WM_GETMINMAXINFO */, 0, 0x1234), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // ShowWindow returns whether the window was visible before, not whether the call worked: false
    // for the first show, true for the hide after it.
    EXPECT_FALSE(ShowWindow(h, SW_SHOW)) << "was hidden";
    EXPECT_EQ(Line(), "shown 1");
    EXPECT_TRUE(ShowWindow(h, SW_HIDE));
    EXPECT_EQ(Line(), "shown 0");
    EXPECT_TRUE(SetForegroundWindow(h));
}

TEST_F(AnotherProcess, isGoneWhenItIsKilled)
{
    StartPeer("LumioPeer", "Peer Three");
    HWND h = FindWindowW(u"LumioPeer", nullptr);
    ASSERT_NE(h, nullptr);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // The path needs the pid, so it is built before pid is cleared. Clearing it keeps TearDown
    // from signalling a number that, once reaped, the system may give to another process.
    const std::string socket = runtime + "/windows/" + std::to_string(pid) + ".sock";
    pid = -1;
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(PostMessageW(h, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(SendMessageW(h, WM_USER + 5, 1, 1), 0);
    EXPECT_EQ(FindWindowW(u"LumioPeer", nullptr), nullptr);
    struct stat st;
    // SIGKILL leaves the peer no chance to remove its socket file, so its absence shows that the
    // calls above did.
    EXPECT_NE(::stat(socket.c_str(), &st), 0) << "the dead process's socket was cleared away";
}

TEST_F(AnotherProcess, endingWhileASendWaitsFailsTheSend)
{
    StartPeer("LumioPeer", "Peer Four");
    HWND h = FindWindowW(u"LumioPeer", nullptr);
    ASSERT_NE(h, nullptr);
    // Starts at 99 so that the zero below proves the failed send wrote the result.
    DWORD_PTR result = 99;
    EXPECT_FALSE(SendMessageTimeoutW(h, WM_USER + 9, 0, 0, SMTO_NORMAL, 0, &result));
    EXPECT_EQ(result, 0u);
    // pid stays set here: the ended child is not reaped yet, so its number cannot be reused and
    // TearDown can still signal and reap it.
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(AnotherProcess, rendersItsWindowOnlyWithTestHooks)
{
    StartPeer("LumioPeer", "Peer Five", true);
    HWND h = FindWindowW(u"LumioPeer", nullptr);
    ASSERT_NE(h, nullptr);
    ShowWindow(h, SW_SHOW);
    const std::string png = runtime + "/peer.png";
    ASSERT_TRUE(win::RenderRemoteWindow(h, png));
    win::test::Image image = win::test::LoadPng(png);
    ASSERT_EQ(image.width, 120);
    ASSERT_EQ(image.height, 80);
    EXPECT_EQ(image.At(60, 40), RGB(255, 0, 0));
    // The first peer and its folder must go first, or the search by class could find the old
    // window instead of the new one.
    TearDown();
    SetUp();
    StartPeer("LumioPeer", "Peer Six", false);
    h = FindWindowW(u"LumioPeer", nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(win::RenderRemoteWindow(h, runtime + "/refused.png"));
}

TEST_F(AnotherProcess, answersOnlyItsOwnUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    StartPeer("LumioPeer", "Peer Seven");
    // The folder is the user's alone, and the peer checks who asks.
    struct stat st;
    ASSERT_EQ(::stat((runtime + "/windows").c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The modes are then opened up on purpose: with folders and socket open to all, file
    // permissions no longer stop the other user and only the peer's own check can.
    const std::string socket = runtime + "/windows/" + std::to_string(pid) + ".sock";
    ::chmod(runtime.c_str(), 0755);
    ::chmod((runtime + "/windows").c_str(), 0755);
    ::chmod(socket.c_str(), 0666);
    pid_t other = ::fork();
    // The child leaves by _exit on every path, so it never runs the fixture's TearDown, which
    // would kill the peer. Its code tells what happened: 10 the user could not be changed, 11 no
    // connection, 12 a reply came, 0 none.
    if (other == 0)
    {
        if (::setuid(65534) != 0)
            ::_exit(10);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ::_exit(11);
        const char request[] = "LIST\n";
        // The peer may already have hung up on the stranger: no SIGPIPE for that.
        (void)!::send(fd, request, sizeof request - 1, MSG_NOSIGNAL);
        char reply[16];
        ::_exit(::read(fd, reply, sizeof reply) > 0 ? 12 : 0); // no reply for a stranger
    }
    int status = 0;
    ::waitpid(other, &status, 0);
    // The exit code means something only if the child ended normally, so this is checked first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(AnotherProcess, takesRealKeysAndClicksFromTheInputHarnessOnlyWithTestHooks)
{
    StartPeer("LumioPeer", "Peer Typing", true, true);
    HWND top = FindWindowW(u"LumioPeer", nullptr);
    ASSERT_NE(top, nullptr);
    ShowWindow(top, SW_SHOW);
    ASSERT_EQ(Line(), "shown 1");
    const auto windows = win::test::input::ListRemoteWindows(top);
    HWND edit = nullptr;
    for (const auto& w : windows)
        if (w.className == u"Edit" && w.id == 100)
        {
            edit = w.hwnd;
            EXPECT_EQ(w.parent, top);
            EXPECT_TRUE(w.visible);
        }
    ASSERT_NE(edit, nullptr) << windows.size() << " windows listed";
    HWND focus = nullptr;
    ASSERT_TRUE(win::test::input::RemoteFocus(top, &focus, nullptr));
    // The edit box has the focus before any click is sent.
    EXPECT_EQ(focus, edit);
    ASSERT_TRUE(win::test::input::MouseClick(edit, POINT{5, 5}));
    ASSERT_TRUE(win::test::input::TypeKeys(edit, u"Renamed_one (2)!.JPG"));
    ASSERT_TRUE(win::test::input::Compose(edit, u"中"));
    // The other process handles the keys on its own loop: wait for the text.
    WCHAR text[64] = {};
    // The buffer lives outside the lambda so that a failure prints the text last read.
    EXPECT_TRUE(win::test::PumpUntil([&] {
        GetWindowTextW(edit, text, 64);
        return std::u16string(text) == u"Renamed_one (2)!.JPG中";
    })) << N(text);
    RECT monitor{}, work{};
    EXPECT_TRUE(win::test::input::RemoteMonitor(top, &monitor, &work));
    EXPECT_GT(monitor.right, monitor.left);
    TearDown();
    SetUp();
    StartPeer("LumioPeer", "Peer Untyped", false, true);
    top = FindWindowW(u"LumioPeer", nullptr);
    ASSERT_NE(top, nullptr);
    // Without the hooks the window is still found by class, but the harness gets an empty list and
    // its key is refused.
    EXPECT_TRUE(win::test::input::ListRemoteWindows(top).empty());
    EXPECT_FALSE(win::test::input::KeyClick(top, 'A'));
}

// An edit box's selection set from the test process: what is typed next
// replaces it. Its packed answer crosses; out-pointers into this process
// do not.
TEST_F(AnotherProcess, takesAnEditsSelectionAndTypingReplacesIt)
{
    StartPeer("LumioPeer", "Peer Selecting", true, true);
    HWND top = nullptr;
    const HWND edit = ShownEdit(top);
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(win::test::input::MouseClick(edit, POINT{5, 5}));
    ASSERT_TRUE(win::test::input::TypeKeys(edit, u"Renamed"));
    WCHAR text[64] = {};
    ASSERT_TRUE(win::test::PumpUntil([&] {
        GetWindowTextW(edit, text, 64);
        return std::u16string(text) == u"Renamed";
    })) << N(text);
    SetLastError(0);
    // Selects characters 2 up to but not including 5, the "nam" of "Renamed"; typing X over it
    // leaves "ReXed".
    SendMessageW(edit, EM_SETSEL, 2, 5);
    EXPECT_EQ(GetLastError(), 0u);
    // With both parameters zero the answer is packed in the return value: start in the low word,
    // end in the high word.
    EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELRESULT(2, 5));
    ASSERT_TRUE(win::test::input::TypeKeys(edit, u"X"));
    EXPECT_TRUE(win::test::PumpUntil([&] {
        GetWindowTextW(edit, text, 64);
        return std::u16string(text) == u"ReXed";
    })) << N(text);
    // All of it, from the end back (-1 ends at the text's end).
    SendMessageW(edit, EM_SETSEL, 0, static_cast<LPARAM>(-1));
    EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELRESULT(0, 5));
    DWORD start = 0, end = 0;
    SetLastError(0);
    // The same message as before, now refused only because its parameters are pointers into this
    // process.
    EXPECT_EQ(SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end)), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

} // namespace remote_window_test
