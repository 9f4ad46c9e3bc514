// The built LumioGL12 started as a child with a registry and runtime folder
// of its own, and a stand-in main program (glance_fake_main, as "Lumio12")
// in a temporary installation folder: which command lines it shows, which it
// hands to the main program or to a running viewer, and its exit codes.
#include "GlanceTestSupport.h"

#include "Platform/win32/Sync.h"
#include "Platform/win32/Time.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/RemoteWindows.h"
#include "Products/Glance/GlanceApp.h"
#include "Products/Glance/PView.h"
#include "Products/Glance/Win.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace start_test {

using namespace glancetest;

namespace
{
constexpr int kHangGuardMs = 60000;

struct Result
{
    int exit = -1;
    std::string record; // what the stand-in main program wrote; "" when it was not started
};

// Reads a child's output to its end; pumps this thread's windows meanwhile.
std::string ReadToEnd(int fd, const std::function<void()>& pump)
{
    std::string out;
    for (;;)
    {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, pump ? 10 : kHangGuardMs);
        if (pump)
            pump();
        if (ready < 0)
            break;
        if (ready == 0)
        {
            if (!pump)
                break;
            continue;
        }
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

class Start : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpProcess();
        // Under the build folder, so that the program is hard-linked, not copied.
        root = std::string(LUMIO_BINARY_DIR) + "/glance-start-XXXXXX";
        ASSERT_NE(::mkdtemp(root.data()), nullptr);
        for (const char* folder : {"inst", "full/1033", "full/PlugIns", "nolang/PlugIns", "noplugin/1033", "reg",
                                   "pictures"})
            fs::create_directories(root + "/" + folder);
        const std::string bin = std::string(LUMIO_BINARY_DIR) + "/bin/";
        for (const char* folder : {"full", "nolang", "noplugin"})
            fs::create_hard_link(bin + "LumioGL12", root + "/" + folder + "/LumioGL12");
        fs::create_hard_link(bin + "glance_fake_main", root + "/inst/Lumio12");
        for (const char* folder : {"full", "noplugin"})
            fs::copy_file(bin + "1033/LumioGL12.lrs", root + "/" + folder + "/1033/LumioGL12.lrs");
        for (const char* folder : {"full", "nolang"})
            fs::create_symlink(bin + "PlugIns/IDE_VorStd.lpx", root + "/" + folder + "/PlugIns/IDE_VorStd.lpx");
        fs::copy_file(Flower("flower_small.q85_420_non_interleaved.jpg"), root + "/pictures/photo.jpg");
        fs::copy_file(Flower("flower_small.q85_420_non_interleaved.jpg"), root + "/pictures/document.pdf");
        // The child's registry is this test's for the while; the runtime
        // folder (named objects, window sockets) is the test program's.
        savedRegistry = std::getenv("LUMIO_REGISTRY_DIR");
        ::setenv("LUMIO_REGISTRY_DIR", (root + "/reg").c_str(), 1);
        win32::CloseRegistryHives();
        SetInstallDir(root + "/inst/");
    }
    void TearDown() override
    {
        win32::CloseRegistryHives();
        ::setenv("LUMIO_REGISTRY_DIR", savedRegistry.c_str(), 1);
        std::error_code e;
        fs::remove_all(root, e);
    }
    static void SetValue(HKEY root, const WCHAR* key, const WCHAR* name, DWORD type, const void* data, DWORD size)
    {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), ERROR_SUCCESS);
        RegSetValueExW(k, name, 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(k);
    }
    void SetInstallDir(const std::string& folder)
    {
        const std::u16string w = W(folder);
        SetValue(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vor Systems\\Lumio\\120", u"InstallDir", REG_SZ, w.c_str(),
                 static_cast<DWORD>((w.size() + 1) * 2));
    }
    void UseGlance(DWORD on)
    {
        SetValue(HKEY_CURRENT_USER, u"SOFTWARE\\Vor Systems\\Lumio\\120", u"UseGlance", REG_DWORD, &on, 4);
    }
    bool SettingsWritten()
    {
        HKEY k = nullptr;
        win32::CloseRegistryHives();
        const bool there =
            RegOpenKeyExW(HKEY_CURRENT_USER, GLANCE_SETTINGS_KEY, 0, KEY_READ, &k) == ERROR_SUCCESS &&
            RegQueryValueExW(k, u"AutoFitWindow", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        if (k)
            RegCloseKey(k);
        return there;
    }
    // Runs the viewer of a program folder with the arguments; its output (and
    // the stand-in's, which inherits it) is read to the end.
    Result Run(const std::string& folder, std::vector<std::string> args, const std::function<void()>& pump = {})
    {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclosefrom_np(&actions, 3); // nothing else of the runner's
        posix_spawn_file_actions_addchdir_np(&actions, (root + "/pictures").c_str());
        const std::string program = root + "/" + folder + "/LumioGL12";
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        EXPECT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        Result r;
        r.record = ReadToEnd(fds[0], pump);
        ::close(fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        win32::CloseRegistryHives(); // what the children wrote
        return r;
    }
    std::string Picture(const char* name) { return root + "/pictures/" + name; }
    std::string root;
    std::string savedRegistry;
};

// The stand-in main program holding its instance mutex until released.
class RunningMainProgram
{
public:
    explicit RunningMainProgram(const std::string& program)
    {
        int in[2], out[2];
        EXPECT_EQ(::pipe(in), 0);
        EXPECT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclosefrom_np(&actions, 3); // nothing else of the runner's
        std::string p = program, hold = "--hold";
        char* argv[] = {p.data(), hold.data(), nullptr};
        EXPECT_EQ(::posix_spawn(&pid, p.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        release = in[1];
        char line[16] = {};
        pollfd pf{out[0], POLLIN, 0};
        EXPECT_GT(::poll(&pf, 1, kHangGuardMs), 0);
        EXPECT_GT(::read(out[0], line, sizeof line - 1), 0); // "holding"
        ::close(out[0]);
    }
    ~RunningMainProgram()
    {
        ::close(release);
        ::waitpid(pid, nullptr, 0);
    }

private:
    pid_t pid = -1;
    int release = -1;
};

// The first viewer's frame as a second viewer finds it.
class FirstViewerFrame : public CWin
{
public:
    FirstViewerFrame() { CreateEx(0, GLANCE_FRAME_CLASS, u"Lumio Glance", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr); }
    LRESULT WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == GLM_OPENREQUEST)
            ticks.push_back(static_cast<DWORD>(wParam));
        return CWin::WndProc(window, msg, wParam, lParam);
    }
    std::vector<DWORD> ticks;
};
} // namespace

TEST_F(Start, decidesWhoShowsWhatAndEndsWithItsCode)
{
    const std::string photo = Picture("photo.jpg");
    const std::string longPath = root + "/pictures/" + std::string(280, 'n') + ".jpg";
    struct Case
    {
        const char* what;
        std::function<void()> before;
        std::vector<std::string> args;
        int exit;
        std::string record; // the main program's arguments and hand-over state, "" when not started
        bool settingsWritten;
    } cases[] = {
        {"a picture to show", nullptr, {photo}, 1, "", true},
        {"a picture with UseGlance 0", [&] { UseGlance(0); }, {photo}, 0,
         "arg=" + photo + "\ncwd=" + root + "/inst\nxch=1 values=0 keys=0\nsemaphore=1\n", false},
        {"a switch for the main program", nullptr, {"/si", "photo.jpg"}, 0,
         "arg=/si\narg=" + photo + "\ncwd=" + root + "/inst\nxch=1 values=0 keys=0\nsemaphore=1\n", false},
        {"no argument", nullptr, {}, 0, "cwd=" + root + "/inst\nxch=1 values=0 keys=0\nsemaphore=1\n", false},
        {"a PDF", nullptr, {Picture("document.pdf")}, 0,
         "arg=" + Picture("document.pdf") + "\ncwd=" + root + "/inst\nxch=1 values=0 keys=0\nsemaphore=1\n", true},
        {"a path of 300 characters", nullptr, {longPath}, 0,
         "arg=" + longPath + "\ncwd=" + root + "/inst\nxch=1 values=0 keys=0\nsemaphore=1\n", false},
        {"no InstallDir", [&] {
             UseGlance(0);
             RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vor Systems\\Lumio");
         },
         {photo}, 3, "", false},
        {"an InstallDir without its final '/'", [&] {
             UseGlance(0);
             SetInstallDir(root + "/inst");
         },
         {photo}, 2, "", false},
    };
    for (const auto& c : cases)
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Vor Systems");
        SetInstallDir(root + "/inst/");
        // A request queue the main program had: emptied before it is started.
        SetValue(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120\\XCH", u"12345", REG_SZ, u"old", 8);
        if (c.before)
            c.before();
        win32::CloseRegistryHives();
        // The test holds the semaphore meanwhile, so its count outlives the viewer's handle.
        HANDLE s = CreateSemaphoreW(nullptr, 0, 1, u"Lumio120-AllowWrite");
        // A viewer that shows its picture is closed as a user does: Escape.
        bool closed = false;
        Result r = Run("full", c.args, [&closed] {
            if (HWND frame = closed ? nullptr : FindWindowW(GLANCE_FRAME_CLASS, nullptr))
                closed = PostMessageW(frame, WM_KEYDOWN, VK_ESCAPE, 0) != FALSE;
        });
        EXPECT_EQ(closed, c.exit == 1) << c.what;
        EXPECT_EQ(r.exit, c.exit) << c.what;
        EXPECT_EQ(r.record, c.record) << c.what;
        EXPECT_EQ(SettingsWritten(), c.settingsWritten) << c.what;
        // The count the viewer released is taken back for the next case.
        while (WaitForSingleObject(s, 0) == WAIT_OBJECT_0)
        {
        }
        CloseHandle(s);
    }
}

TEST_F(Start, handsEverythingToARunningMainProgram)
{
    RunningMainProgram main(root + "/inst/Lumio12");
    HANDLE s = CreateSemaphoreW(nullptr, 0, 1, u"Lumio120-AllowWrite"); // as the running main program holds it
    const std::string photo = Picture("photo.jpg");
    Result r = Run("full", {photo});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.record, "arg=" + photo + "\ncwd=" + root + "/inst\nxch=1 values=0 keys=0\nsemaphore=1\n");
    EXPECT_FALSE(SettingsWritten()) << "no viewer was started";
    CloseHandle(s);
}

TEST_F(Start, endsWithOneWithoutItsLanguageAndThreeWithoutTheStandardDecoder)
{
    const std::string photo = Picture("photo.jpg");
    Result noLanguage = Run("nolang", {photo});
    EXPECT_EQ(noLanguage.exit, 1);
    EXPECT_EQ(noLanguage.record, "");
    EXPECT_FALSE(SettingsWritten()) << "it ended before the options";
    Result noDecoder = Run("noplugin", {photo});
    EXPECT_EQ(noDecoder.exit, 3);
    EXPECT_EQ(noDecoder.record, "");
    EXPECT_FALSE(SettingsWritten());
}

TEST_F(Start, aSecondViewerHandsItsPictureToTheFirst)
{
    CApp app(nullptr);
    HANDLE first = CreateMutexW(nullptr, FALSE, GLANCE_MUTEX);
    FirstViewerFrame frame;
    const std::string photo = Picture("photo.jpg");
    Result r = Run("full", {photo}, [] { win::test::PumpUntilIdle(); });
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.record, "");
    ASSERT_TRUE(win::test::PumpUntil([&] { return !frame.ticks.empty(); }));
    EXPECT_EQ(N(TakeOpenRequest(frame.ticks[0])), "\"" + photo + "\"");
    EXPECT_EQ(N(TakeOpenRequest(frame.ticks[0])), "") << "the request was taken and deleted";
    CloseHandle(first);
}

TEST_F(Start, aSecondViewerWaitsForAFirstViewerThatHasNoFrameYet)
{
    CApp app(nullptr);
    HANDLE first = CreateMutexW(nullptr, FALSE, GLANCE_MUTEX);
    // A window of this process, so that the second viewer can ask for its list.
    CWin other;
    other.CreateEx(0, u"GlanceOtherWindow", u"other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr);
    const int before = win::AnsweredWindowLists();
    std::unique_ptr<FirstViewerFrame> frame;
    const std::string photo = Picture("photo.jpg");
    // The frame appears once the second viewer has looked twenty times (about 2 s).
    Result r = Run("full", {photo}, [&] {
        win::test::PumpUntilIdle();
        if (!frame && win::AnsweredWindowLists() - before >= 20)
            frame = std::make_unique<FirstViewerFrame>();
    });
    EXPECT_EQ(r.exit, 0);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(win::test::PumpUntil([&] { return !frame->ticks.empty(); }));
    EXPECT_EQ(N(TakeOpenRequest(frame->ticks[0])), "\"" + photo + "\"");
    CloseHandle(first);
}

namespace
{
using Decoded = PpmPicture;

// Whether the picture appears byte for byte somewhere in the shot.
bool Contains(const win::test::Image& shot, const Decoded& picture)
{
    if (picture.rgb.empty())
        return false;
    auto at = [&](int x, int y) {
        const uint8_t* p = &picture.rgb[(std::size_t(y) * picture.width + x) * 3];
        return RGB(p[0], p[1], p[2]);
    };
    for (int oy = 0; oy + picture.height <= shot.height; ++oy)
        for (int ox = 0; ox + picture.width <= shot.width; ++ox)
        {
            if (shot.At(ox, oy) != at(0, 0))
                continue;
            bool same = true;
            for (int y = 0; y < picture.height && same; ++y)
                for (int x = 0; x < picture.width && same; ++x)
                    same = shot.At(ox + x, oy + y) == at(x, y);
            if (same)
                return true;
        }
    return false;
}
} // namespace

TEST_F(Start, showsThePicturesItIsToldToPageToByAnotherProgram)
{
    // Three crops of the flower, written by cjpeg.
    const std::string folder = root + "/paging";
    fs::create_directories(folder);
    for (int i = 1; i <= 3; ++i)
    {
        const std::string command = "/usr/bin/convert '" + Flower("flower.png.im_q85_420.jpg") + "' -crop 400x300+" +
                                    std::to_string(100 * i) + "+" + std::to_string(80 * i) +
                                    " +repage ppm:- | cjpeg -quality 90 > '" + folder + "/img" + std::to_string(i) +
                                    ".jpg'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    auto expected = [&](int i) { return ReadPpm("djpeg -ppm '" + folder + "/img" + std::to_string(i) + ".jpg'"); };
    const std::string shotFile = root + "/shot.png";
    auto shows = [&](HWND frame, int i) {
        return win::RenderRemoteWindow(frame, shotFile) && Contains(win::test::LoadPng(shotFile), expected(i));
    };
    ::setenv("LUMIO_TEST_HOOKS", "1", 1);
    // What the other program does, step by step, while the viewer runs:
    // Page Down, Space, End, Space (to the first again), Backspace (to the last), Home.
    struct Step
    {
        UINT key;
        int shows;
    };
    const Step steps[] = {{VK_NEXT, 2}, {VK_SPACE, 3}, {VK_END, 3}, {VK_SPACE, 1}, {VK_BACK, 3}, {VK_HOME, 1}};
    std::size_t posted = 0; // keys posted so far
    std::vector<int> seen;
    HWND frame = nullptr;
    bool done = false;
    const DWORD started = GetTickCount();
    Result r = Run("full", {folder + "/img1.jpg"}, [&] {
        if (!frame)
            frame = FindWindowW(GLANCE_FRAME_CLASS, nullptr);
        if (!frame || done)
            return;
        const int wanted = posted == 0 ? 1 : steps[posted - 1].shows;
        if (GetTickCount() - started > 60000)
            done = true; // it never showed what it should: closed below
        else if (!shows(frame, wanted))
            return;
        else
            seen.push_back(wanted);
        if (!done && posted < std::size(steps))
            PostMessageW(frame, WM_KEYDOWN, steps[posted++].key, 0);
        else
        {
            PostMessageW(frame, WM_KEYDOWN, VK_ESCAPE, 0);
            done = true;
        }
    });
    ::unsetenv("LUMIO_TEST_HOOKS");
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 3, 1, 3, 1}));
}

TEST_F(Start, handsTheShownPictureToTheMainProgramOnEnterAndEndsOnceItRuns)
{
    const std::string photo = Picture("photo.jpg");
    // The stand-in comes up and holds the main program's instance until the
    // viewer has ended (a hang guard of a minute).
    ::setenv("GLANCE_FAKE_HOLD_MS", "60000", 1);
    bool pressed = false;
    Result r = Run("full", {photo}, [&pressed] {
        if (HWND frame = pressed ? nullptr : FindWindowW(GLANCE_FRAME_CLASS, nullptr))
            pressed = PostMessageW(frame, WM_KEYDOWN, VK_RETURN, 0) != FALSE;
    });
    ::unsetenv("GLANCE_FAKE_HOLD_MS");
    EXPECT_TRUE(pressed);
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.record.rfind("arg=/si\narg=" + photo + "\ncwd=" + root + "/inst\n", 0), 0u) << r.record;
    EXPECT_NE(r.record.find("\nheld until the viewer ended\n"), std::string::npos) << r.record;
}

} // namespace start_test
