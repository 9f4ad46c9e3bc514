// The program itself, started as the desktop starts it: one instance per
// log-on, "-autorun", "uninstall" in either form and any case, and the
// autostart entry it writes.

#include "PortwatchTestSupport.h"

#include "Platform/shellbridge/Shellbridge.h"
#include "Platform/win32/Sync.h"
#include "Platform/windows/ShellIcon.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/TestChildProcess.h"
#include "Platform/windows/Window.h"
#include "Products/Portwatch/NotifyWnd.h"
#include "Products/Portwatch/PortwatchApp.h"

#include <sys/wait.h>


using namespace portwatchtest;

namespace
{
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
