// LumioShow, the screen saver, as a user meets it: its switches; started
// offscreen under its installed name on the list the creator writes, it
// shows the first picture full screen and ends at the first key; under
// Xvfb a real XScreenSaver with the "~/.xscreensaver" the creator writes
// starts it on `xscreensaver-command -activate`, and it shows the pictures
// in XScreenSaver's window. Renders go to build/test-artifacts/show-*.png.
#include "Products/Lumio/slideshow/show/ScreenSaverShow.h"

#include "Products/Lumio/app/tests/ShellTestSupport.h"
#include "Products/Lumio/slideshow/creator/NimboData.h"
#include "Platform/win32/tests/ExiftoolSession.h"

#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/TestHarness.h"

#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace show_test
{
using namespace shelltest;
namespace input = win::test::input;

TEST(ShowArguments, readTheScreenSaverSwitches)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> args;
        const char* window;
        bool known, embedded;
        std::uintptr_t id;
    };
    const Case cases[] = {
        {"nothing: full screen", {}, nullptr, true, false, 0},
        {"-s: full screen", {"-s"}, "123", true, false, 0},
        {"-root in XScreenSaver's window", {"-root"}, "0x60000b", true, true, 0x60000b},
        {"-root, decimal", {"-root"}, "6291467", true, true, 6291467},
        {"--root, as XScreenSaver writes it", {"--root"}, "0x600008", true, true, 0x600008},
        {"-root without a window: full screen", {"-root"}, nullptr, true, false, 0},
        {"-root with a window that is no number", {"-root"}, "x12", true, false, 0},
        {"-window-id", {"-window-id", "0x42"}, nullptr, true, true, 0x42},
        {"--window-id", {"--window-id", "66"}, nullptr, true, true, 66},
        {"-window-id without its id", {"-window-id"}, nullptr, false, false, 0},
        {"another switch", {"-c"}, nullptr, false, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const lumioshow::ShowArguments a = lumioshow::ParseShowArguments(c.args, c.window);
        EXPECT_EQ(a.known, c.known);
        EXPECT_EQ(a.embedded, c.embedded);
        EXPECT_EQ(a.window, c.id);
    }
}

class ScreenSaverProgram : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The installation: the main program with its texts and plug-ins,
        // LumioShow beside it under both screen-saver names.
        program = ProgramFolder("program");
        LinkInstalledPlugIns(program);
        folder = program.substr(0, program.find_last_of('/'));
        fs::create_hard_link(std::string(LUMIO_BINARY_DIR) + "/bin/LumioShow", folder + "/LumioShow");
        for (const char* name : {"D3DScreenSaver/Lumio.scr", "DSScreenSaver/LumioScreensaver.scr"})
        {
            const fs::path link = fs::path(folder) / name;
            fs::create_directories(link.parent_path());
            fs::create_symlink("../LumioShow", link);
        }
        // Two pictures, red and green, listed as the creator lists them.
        fs::create_directories(Path("pics"));
        for (const char* colour : {"red", "lime"})
            ASSERT_EQ(std::system(("/usr/bin/convert -size 320x240 xc:" + std::string(colour) + " '" +
                                   Path(std::string("pics/") + colour + ".png") + "'")
                                      .c_str()),
                      0);
        ASSERT_TRUE(nimbo::WriteList(nimbo::ListFilePath(), {{W(Path("pics/red.png")), u"", u""},
                                                            {W(Path("pics/lime.png")), u"", u""}}));
        SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"NimboDelay", 2);
    }
    std::string Artifact(const std::string& name) const
    {
        fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
        return std::string(LUMIO_BINARY_DIR) + "/test-artifacts/" + name;
    }
    // Red and green pixels of a picture.
    static std::pair<int, int> Colours(const win::test::Image& shot)
    {
        int red = 0, green = 0;
        for (int y = 0; y < shot.height; y += 2)
            for (int x = 0; x < shot.width; x += 2)
            {
                const COLORREF c = shot.At(x, y);
                red += GetRValue(c) > 200 && GetGValue(c) < 60;
                green += GetGValue(c) > 200 && GetRValue(c) < 60;
            }
        return {red, green};
    }
    std::string program, folder;
};

// Offscreen, under its installed name: the first picture full screen, the
// first key ends it.
TEST_F(ScreenSaverProgram, playsTheListFullScreenAndEndsAtTheFirstKey)
{
    Set("LUMIO_TEST_HOOKS", "1");
    const pid_t pid = Launch(folder + "/D3DScreenSaver/Lumio.scr", {"-s"});
    HWND shown = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (shown = FindWindowW(nullptr, u"Vor Slideshow")) != nullptr || !Running(pid); },
                        kProcessHangGuardMs))
        << Output(pid);
    ASSERT_NE(shown, nullptr) << Output(pid);
    input::RemoteWindowInfo show;
    for (const auto& w : input::ListRemoteWindows(shown))
        if (w.hwnd == shown)
            show = w;
    ASSERT_NE(show.hwnd, nullptr);
    // Full screen.
    RECT monitor{}, work{};
    ASSERT_TRUE(input::RemoteMonitor(shown, &monitor, &work));
    EXPECT_EQ(show.rect.right - show.rect.left, monitor.right - monitor.left);
    EXPECT_EQ(show.rect.bottom - show.rect.top, monitor.bottom - monitor.top);
    const std::string png = Artifact("show-offscreen.png");
    EXPECT_TRUE(WaitFor(
        [&] {
            if (!win::RenderRemoteWindow(show.hwnd, png))
                return false;
            const auto [red, green] = Colours(win::test::LoadPng(png));
            return red + green > 1000;
        },
        kProcessHangGuardMs))
        << "no picture shown";
    ASSERT_TRUE(input::KeyClick(show.hwnd, VK_SPACE));
    EXPECT_EQ(Wait(pid), lumioshow::kShowEnded);
}

// Fewer than two pictures listed: nothing to show.
TEST_F(ScreenSaverProgram, endsAtOnceWithFewerThanTwoPictures)
{
    ASSERT_TRUE(nimbo::WriteList(nimbo::ListFilePath(), {{W(Path("pics/red.png")), u"", u""}}));
    const pid_t pid = Launch(folder + "/DSScreenSaver/LumioScreensaver.scr", {"-s"});
    EXPECT_EQ(Wait(pid), lumioshow::kShowTooFew) << Output(pid);
}

// A real XScreenSaver on Xvfb, with the registration the creator writes,
// starts our program in its window on -activate.
TEST_F(ScreenSaverProgram, startsUnderXScreenSaverInItsWindowWhenActivated)
{
    // A display of its own: Xvfb picks a free one and writes its number to
    // its output (-displayfd 1) once it takes clients, so neither another
    // server's display nor a socket left behind by one can be taken for it.
    const pid_t xvfb = Launch("/usr/bin/Xvfb", {"-displayfd", "1", "-ac", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
    std::string name;
    ASSERT_TRUE(WaitFor(
        [&] {
            std::istringstream lines(Output(xvfb, std::string::npos));
            for (std::string line; std::getline(lines, line);)
                if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
                    name = ":" + line;
            return !name.empty() || !Running(xvfb);
        },
        kProcessHangGuardMs))
        << Output(xvfb);
    ASSERT_FALSE(name.empty()) << Output(xvfb);
    Set("DISPLAY", name);
    Set("QT_QPA_PLATFORM", "xcb");
    // Our program registered as the creator does, in XScreenSaver's file
    // without fading, splash or locking.
    const std::string config = root + "/home/.xscreensaver";
    {
        std::ofstream out(config);
        out << "timeout:\t0:30:00\nfade:\t\tFalse\nunfade:\t\tFalse\nlock:\t\tFalse\nsplash:\t\tFalse\n";
    }
    const std::u16string ours = nimbo::ScreenSaverProgram(W(folder), /*direct3D=*/true);
    ASSERT_TRUE(nimbo::InstallScreenSaver(W(config), ours));
    ASSERT_TRUE(nimbo::IsCurrentScreenSaver(W(config), ours));
    // XScreenSaver runs no screen savers as root: it runs as nobody then,
    // with the test's folders open to it.
    std::vector<std::string> daemon = {"/usr/bin/xscreensaver", "-no-splash", "-verbose"};
    std::vector<std::string> command = {"/usr/bin/xscreensaver-command", "-activate"};
    if (::geteuid() == 0)
    {
        const std::vector<std::string> asNobody = {"--reuid=65534", "--regid=65534", "--clear-groups"};
        daemon.insert(daemon.begin(), asNobody.begin(), asNobody.end());
        command.insert(command.begin(), asNobody.begin(), asNobody.end());
        // Only the folders it reads and writes (the installation's files are
        // links to the build's own, which stay as they are).
        for (const char* folder : {"reg", "data", "config", "runtime", "tmp", "home", "files"})
            ASSERT_EQ(std::system(("chmod -R a+rwX '" + root + "/" + folder + "'").c_str()), 0);
        ::chmod(root.c_str(), 0755);
    }
    const std::string runner = ::geteuid() == 0 ? "/usr/bin/setpriv" : "";
    const auto start = [&](std::vector<std::string> args) {
        if (runner.empty())
        {
            const std::string first = args.front();
            args.erase(args.begin());
            return Launch(first, args);
        }
        return Launch(runner, args);
    };
    // The daemon answers once it is up. One that ended by itself before it
    // answered is started once more (both runs' output is shown).
    pid_t saver = 0;
    bool activated = false;
    std::string earlier;
    for (int attempt = 0; attempt < 2 && !activated; ++attempt)
    {
        if (saver)
            earlier += "first daemon ended with " + std::to_string(Wait(saver)) + ":\n" + Output(saver) + "\n";
        saver = start(daemon);
        ASSERT_TRUE(WaitFor(
            [&] {
                if (!Running(saver))
                    return true;
                const pid_t ask = start(command);
                activated = Wait(ask) == 0;
                return activated;
            },
            kProcessHangGuardMs))
            << earlier << Output(saver);
    }
    ASSERT_TRUE(activated) << earlier << Output(saver);
    // The screen shows our pictures in XScreenSaver's window.
    const std::string png = Artifact("show-xscreensaver.png");
    int red = 0, green = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
            const pid_t grab = Launch("/usr/bin/import", {"-display", name, "-window", "root", png});
            if (Wait(grab) != 0)
                return false;
            std::tie(red, green) = Colours(win::test::LoadPng(png));
            return red + green > 10000;
        },
        kProcessHangGuardMs))
        << "the screen saver showed no picture (red " << red << ", green " << green << ")\n"
        << Output(saver);
    // Drawn inside the window XScreenSaver gave it ("... on window 0x600008"),
    // whose child our window now is.
    const std::string log = Output(saver, 1 << 20);
    const std::size_t on = log.find("Lumio.scr --root\" in pid");
    ASSERT_NE(on, std::string::npos) << log;
    const std::size_t at = log.find("on window ", on);
    ASSERT_NE(at, std::string::npos) << log;
    const std::string saverWindow = log.substr(at + 10, log.find_first_of(" \n", at + 10) - at - 10);
    const std::string tree = lumiotest::PeerOutput("/usr/bin/xwininfo -display " + name + " -children -id " + saverWindow);
    EXPECT_NE(tree.find("1 child:"), std::string::npos) << tree;
    // XScreenSaver ends, and our program with it.
    std::vector<std::string> exit = command;
    exit.back() = "-exit";
    EXPECT_EQ(Wait(start(exit)), 0);
    EXPECT_EQ(Wait(saver), 0) << Output(saver);
    ::kill(xvfb, SIGTERM);
    Wait(xvfb);
}
} // namespace show_test
