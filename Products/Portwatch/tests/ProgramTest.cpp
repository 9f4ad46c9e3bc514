// The program itself, started as the desktop starts it: one instance per
// log-on, "-autorun", "uninstall" in either form and any case, and the
// autostart entry it writes.

#include "PortwatchTestSupport.h"

#include "Platform/shellbridge/Shellbridge.h"
#include "Platform/win32/Sync.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/ShellIcon.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/TestChildProcess.h"
#include "Platform/windows/Window.h"
#include "Products/Portwatch/NotifyWnd.h"
#include "Products/Portwatch/PortwatchApp.h"

#include <optional>
#include <sys/wait.h>

namespace program_test {


using namespace portwatchtest;
namespace input = win::test::input;

namespace
{
constexpr UINT kTrayIconId = 0; // the watcher's one notification icon

std::string ProgramPath() { return LUMIO_BINARY_DIR "/bin/Portwatch"; }

pid_t Spawn(const std::vector<std::string>& arguments) { return win::test::SpawnProgram(ProgramPath(), arguments); }

// The exit status, or -1 when it did not end within the limit (then it is killed).
int WaitFor(pid_t pid, int limitMs = 20000) { return win::test::WaitForProgram(pid, static_cast<DWORD>(limitMs)); }

bool Running(pid_t pid) { return win::test::ProgramRunning(pid); }

class Program : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpProcess();
        entry = shellbridge::AutostartEntryPath(u"Port Watcher");
        oldEntry = shellbridge::AutostartEntryPath(u"Lens Watcher");
        shellbridge::DeleteAutostartEntry(u"Port Watcher");
    }
    void TearDown() override
    {
        if (first > 0 && Running(first))
        {
            ::kill(first, SIGKILL);
            ::waitpid(first, nullptr, 0);
        }
    }
    // Starts the first instance and waits until its tray window answers.
    void StartFirst(std::vector<std::string> arguments = {})
    {
        first = Spawn(arguments);
        ASSERT_GT(first, 0);
        ASSERT_TRUE(win::test::PumpUntil([] { return FindWindowW(PORTWATCH_WINDOW_CLASS, nullptr) != nullptr; }, 20000))
            << "the tray window did not come up";
    }
    std::string entry, oldEntry;
    pid_t first = -1;
};
} // namespace

TEST_F(Program, firstStartWritesTheAutostartEntryThatPassesTheValidator)
{
    StartFirst();
    ASSERT_TRUE(win::test::PumpUntil([&] { return fs::exists(entry); }, 10000));
    const std::string text = ReadText(entry);
    EXPECT_NE(text.find("Exec=\"" + ProgramPath() + "\" \"-autorun\"\n"), std::string::npos) << text;
    const std::string check = "desktop-file-validate '" + entry + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(check.c_str()), 0);

    // A second start hands over and ends; so does one at log-on.
    const pid_t second = Spawn({});
    EXPECT_NE(WaitFor(second), -1) << "the second start ended";
    const pid_t third = Spawn({"-autorun"});
    EXPECT_NE(WaitFor(third), -1);
    EXPECT_TRUE(Running(first));

    // WM_CLOSE from outside ends the first.
    HWND tray = FindWindowW(PORTWATCH_WINDOW_CLASS, nullptr);
    ASSERT_NE(tray, nullptr);
    PostMessageW(tray, WM_CLOSE, 0, 0);
    EXPECT_NE(WaitFor(first), -1);
}

TEST_F(Program, uninstallInAnyFormClosesTheRunningOneAndRemovesBothEntries)
{
    for (const char* form : {"uninstall", "-UNINSTALL", "/UnInstall"})
    {
        SCOPED_TRACE(form);
        StartFirst({"-autorun"});
        ASSERT_TRUE(win::test::PumpUntil([&] { return fs::exists(entry); }, 10000));
        ASSERT_TRUE(shellbridge::WriteAutostartEntry({u"Lens Watcher", W(ProgramPath()), {}, u""}));
        const pid_t remover = Spawn({form});
        if (std::string(form) == "uninstall")
        {
            // Without a mark it is no switch: a plain second start.
            EXPECT_NE(WaitFor(remover), -1);
            EXPECT_TRUE(Running(first));
            ::kill(first, SIGKILL);
            ::waitpid(first, nullptr, 0);
            shellbridge::DeleteAutostartEntry(u"Lens Watcher");
            shellbridge::DeleteAutostartEntry(u"Port Watcher");
            continue;
        }
        EXPECT_NE(WaitFor(remover), -1);
        EXPECT_NE(WaitFor(first), -1) << "the running one closed";
        EXPECT_FALSE(fs::exists(entry));
        EXPECT_FALSE(fs::exists(oldEntry));
    }
}

TEST_F(Program, uninstallWithNothingRunningStillRemovesTheEntries)
{
    ASSERT_TRUE(shellbridge::WriteAutostartEntry({u"Port Watcher", W(ProgramPath()), {u"-autorun"}, u""}));
    const pid_t remover = Spawn({"/uninstall"});
    EXPECT_NE(WaitFor(remover), -1);
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_EQ(FindWindowW(PORTWATCH_WINDOW_CLASS, nullptr), nullptr);
}

TEST_F(Program, aSecondStartShowsTheIntroductionOfTheFirstButOneAtLogOnDoesNot)
{
    // This process is the first: it holds the lock and has the tray window.
    HANDLE lock = CreateMutexW(nullptr, FALSE, PORTWATCH_MUTEX);
    ASSERT_NE(lock, nullptr);
    ASSERT_EQ(WaitForSingleObject(lock, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    win::SetNotificationAreaModern(true);
    DeviceManager manager;
    DeviceManagerOptions options;
    options.source = std::make_unique<devices::ReplaySource>(std::vector<devices::DeviceRecord>{},
                                                             std::vector<devices::DeviceRecord>{});
    options.roots = [] { return std::vector<std::u16string>{}; };
    auto* tray = new CNotifyWnd(&manager);
    ASSERT_TRUE(manager.Init(tray, std::move(options)));
    ASSERT_TRUE(tray->CreateTrayWindow());
    const HWND window = tray->GetSafeHwnd();
    auto shown = [&] {
        win::NotifyBalloon balloon;
        return win::GetNotifyBalloon(window, 0, &balloon) ? balloon.shown : 0;
    };
    EXPECT_EQ(shown(), 0);

    // At log-on the second start ends quietly.
    const pid_t atLogOn = Spawn({"-autorun"});
    EXPECT_NE(WaitFor(atLogOn), -1);
    EXPECT_EQ(shown(), 0);
    // Started by hand it shows the first one's introduction, then ends.
    const pid_t byHand = Spawn({});
    EXPECT_NE(WaitFor(byHand), -1);
    EXPECT_EQ(shown(), 1);
    win::NotifyBalloon balloon;
    ASSERT_TRUE(win::GetNotifyBalloon(window, 0, &balloon));
    EXPECT_EQ(balloon.text, LoadWatcherString(IDS_INTRODUCTION_BALLOON));

    tray->DestroyWindow();
    manager.Shutdown();
    ReleaseMutex(lock);
    CloseHandle(lock);
    // The destroyed tray window's quit message stays out of the next test.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
    }
}

namespace
{
std::u16string ControlText(HWND dialog, int id)
{
    WCHAR text[512] = {};
    GetWindowTextW(win::GetRemoteDlgItem(dialog, id), text, 512);
    return text;
}


std::string Artifact(const char* name)
{
    const std::string folder = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/portwatch";
    fs::create_directories(folder);
    return folder + "/" + name;
}
} // namespace

// An installation in English (no language chosen) shows the watcher's texts
// in English, as the other programs of the installation have them: its
// menu, opened by a right click on its icon, and the options, the help box
// and the exit question its items open, each picked by its letter.
TEST_F(Program, speaksEnglishWhereNoOtherLanguageIsChosen)
{
    const win::test::ScopedEnvironment hooks("LUMIO_TEST_HOOKS", "1");
    StartFirst({"-autorun"});
    HWND tray = FindWindowW(PORTWATCH_WINDOW_CLASS, nullptr);
    ASSERT_NE(tray, nullptr);
    // The menu at the icon, and one of its items by its letter.
    auto pick = [&](char16_t letter, const char* png) {
        EXPECT_TRUE(input::ClickNotifyIcon(tray, kTrayIconId, win::NotifyClick::Context));
        const input::RemoteWindowInfo menu = input::WaitForRemoteWindow(
            tray, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, 20000);
        if (!menu.hwnd)
            return false;
        if (png)
            EXPECT_TRUE(win::RenderRemoteWindow(menu.hwnd, Artifact(png)));
        return input::TypeKeys(menu.hwnd, std::u16string(1, letter));
    };
    // Options, on top.
    ASSERT_TRUE(pick(u'o', "menu-1033.png")) << "the menu opens";
    HWND options = nullptr;
    ASSERT_TRUE(win::test::PumpUntil([&] { return (options = FindWindowW(nullptr, u"Options")) != nullptr; }, 20000))
        << "no English options dialog";
    EXPECT_EQ(ControlText(options, 1032), u"&Ask what to do every time");
    EXPECT_EQ(ControlText(options, 1018), u"&Detect CD-ROM and DVD-ROM drives");
    EXPECT_EQ(ControlText(options, IDOK), u"OK");
    EXPECT_TRUE(win::RenderRemoteWindow(options, Artifact("options-1033.png")));
    HWND cancel = win::GetRemoteDlgItem(options, IDCANCEL);
    RECT r{};
    ASSERT_TRUE(win::GetRemoteWindowRect(cancel, &r));
    ASSERT_TRUE(input::MouseClick(cancel, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2}));
    ASSERT_TRUE(win::test::PumpUntil([&] { return !IsWindow(options); }, 20000));
    // Help, with no help file beside the program: said in a box.
    ASSERT_TRUE(pick(u'h', nullptr));
    HWND help = nullptr;
    ASSERT_TRUE(win::test::PumpUntil([&] { return (help = FindWindowW(u"LumioMessageBox", u"Help")) != nullptr; },
                                     20000))
        << "nothing said the help file is missing";
    ASSERT_TRUE(input::KeyClick(help, VK_RETURN));
    ASSERT_TRUE(win::test::PumpUntil([&] { return !IsWindow(help); }, 20000));
    // The exit question: English, and "No" keeps the watcher.
    // The question box once it shows: a handle found before then has no widget to take keys yet.
    auto shownQuestion = [&] {
        return input::WaitForRemoteWindow(
                   tray,
                   [](const input::RemoteWindowInfo& w) {
                       return w.className == u"LumioMessageBox" && w.text == u"Lumio Portwatch" && w.enabled;
                   },
                   20000)
            .hwnd;
    };
    ASSERT_TRUE(pick(u'x', nullptr));
    HWND question = shownQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(win::RenderRemoteWindow(question, Artifact("exit-question-1033.png")));
    // Yes has the focus: the arrow moves it to No, Enter presses it.
    ASSERT_TRUE(input::KeyClick(question, VK_RIGHT));
    ASSERT_TRUE(input::KeyClick(question, VK_RETURN));
    ASSERT_TRUE(win::test::PumpUntil([&] { return !IsWindow(question); }, 20000));
    EXPECT_TRUE(Running(first));
    // Exit again, and Yes: the watcher ends.
    ASSERT_TRUE(pick(u'x', nullptr));
    question = shownQuestion();
    ASSERT_NE(question, nullptr);
    // Yes ends the watcher, which may go before it answers the key: its end is the answer.
    input::KeyClick(question, VK_RETURN);
    EXPECT_NE(WaitFor(first), -1) << "Yes ends the watcher";
}

// The English resources hold every text, menu and dialog the Chinese ones do.
TEST(EnglishResources, holdTheWatchersTextsMenuAndDialogs)
{
    SetUpProcess();
    HINSTANCE english = win::LoadResourceModule(std::string(LUMIO_BINARY_DIR) + "/bin/1033/Portwatch.lrs");
    HINSTANCE chinese = win::LoadResourceModule(std::string(LUMIO_BINARY_DIR) + "/bin/2052/Portwatch.lrs");
    ASSERT_NE(english, nullptr);
    ASSERT_NE(chinese, nullptr);
    for (UINT id : {114u, 115u, 116u, 117u, 118u, 119u, 125u, 128u, 129u, 149u, 150u, 151u, 6500u, 6507u, 57344u})
    {
        WCHAR a[1024] = {}, b[1024] = {};
        EXPECT_GT(LoadStringW(english, id, a, 1024), 0) << id;
        EXPECT_GT(LoadStringW(chinese, id, b, 1024), 0) << id;
        for (const WCHAR* c = a; *c; ++c)
            EXPECT_LT(*c, 0x2000) << "text " << id << " is not English";
    }
    HMENU menu = LoadMenuW(english, MAKEINTRESOURCEW(147));
    ASSERT_NE(menu, nullptr);
    WCHAR item[64] = {};
    GetMenuStringW(GetSubMenu(menu, 0), ID_EXIT, item, 64, MF_BYCOMMAND);
    EXPECT_EQ(std::u16string(item), u"E&xit");
    DestroyMenu(menu);
    win::FreeResourceModule(english);
    win::FreeResourceModule(chinese);
}

// On a desktop without a notification area the watcher cannot live: it says
// why in a box, and ends once the box is closed.
TEST_F(Program, withoutANotificationAreaItSaysWhyAndEnds)
{
    const win::test::ScopedEnvironment hooks("LUMIO_TEST_HOOKS", "1");
    pid_t lone = -1;
    {
        // A desktop platform with no panel and no session bus to ask for one.
        const win::test::ScopedEnvironment platform("QT_QPA_PLATFORM", "minimal:enable_fonts");
        const win::test::ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        lone = Spawn({"-autorun"});
    }
    ASSERT_GT(lone, 0);
    HWND box = nullptr;
    const bool said = win::test::PumpUntil(
        [&] { return (box = FindWindowW(u"LumioMessageBox", u"Lumio Portwatch")) != nullptr || !Running(lone); },
        20000);
    ASSERT_TRUE(said);
    ASSERT_NE(box, nullptr) << "it ended without a word";
    EXPECT_EQ(FindWindowW(PORTWATCH_WINDOW_CLASS, nullptr), nullptr);
    win::RenderRemoteWindow(box, Artifact("no-notification-area.png"));
    PostMessageW(box, WM_CLOSE, 0, 0);
    EXPECT_NE(WaitFor(lone), -1) << "it ended after the box";
}

} // namespace program_test
