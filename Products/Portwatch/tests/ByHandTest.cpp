// The built Portwatch used by hand: started as a child, driven only by real
// input (the input harness, through the child's test hooks): a right click
// on its notification icon opens its menu at the icon, on the screen; the
// menu's Options opens the options dialog on the screen, whose choices take
// clicks; the menu's Exit asks its question on the screen (not above and
// left of it), and Enter on the question ends the program. The watcher has
// no text field or drop-down of its own: the typing and the drop-down of
// the other programs' end-to-end tests have no counterpart here.
#include "PortwatchTestSupport.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestChildProcess.h"
#include "Products/Portwatch/NotifyWnd.h"

using namespace portwatchtest;
namespace input = win::test::input;

namespace
{
constexpr DWORD kHangGuardMs = 60000;
constexpr UINT kIconId = 0;
constexpr int kAskEachTime = 1032;

using Info = input::RemoteWindowInfo;

class ByHand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpProcess();
        ::setenv("LUMIO_TEST_HOOKS", "1", 1);
    }
    void TearDown() override
    {
        win::test::EndProgram(pid);
        ::unsetenv("LUMIO_TEST_HOOKS");
    }
    std::vector<Info> Windows(const std::function<bool(const Info&)>& pick)
    {
        return input::ShownRemoteWindows(tray, pick);
    }
    Info WaitForWindow(const std::function<bool(const Info&)>& pick)
    {
        return input::WaitForRemoteWindow(tray, pick, kHangGuardMs);
    }
    static void ExpectOnScreen(const Info& w) { EXPECT_TRUE(input::LiesOnWorkArea(w)) << N(w.text); }
    // The tray menu, opened by a right click on the icon; checked to lie at the icon.
    Info OpenMenu()
    {
        EXPECT_TRUE(input::ClickNotifyIcon(tray, kIconId, win::NotifyClick::Context));
        const Info menu = WaitForWindow([](const Info& w) { return w.className == u"#32768"; });
        EXPECT_NE(menu.hwnd, nullptr);
        RECT monitor{}, work{};
        EXPECT_TRUE(input::RemoteMonitor(menu.hwnd, &monitor, &work));
        EXPECT_GE(menu.rect.left, monitor.left);
        EXPECT_GE(menu.rect.top, monitor.top);
        EXPECT_LE(menu.rect.right, monitor.right);
        EXPECT_LE(menu.rect.bottom, monitor.bottom);
        // The icon sits at the bottom right: the menu opens beside it, not at the top left.
        EXPECT_GT(menu.rect.right, (monitor.left + monitor.right) / 2);
        EXPECT_GT(menu.rect.bottom, (monitor.top + monitor.bottom) / 2);
        return menu;
    }
    static POINT Middle(const RECT& r) { return POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2}; }
    pid_t pid = -1;
    HWND tray = nullptr;
};
} // namespace

TEST_F(ByHand, itsMenuOpensAtTheIconAndItsDialogsAndQuestionOnTheScreen)
{
    pid = win::test::SpawnProgram(LUMIO_BINARY_DIR "/bin/Portwatch", {});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(win::test::PumpUntil([&] { return (tray = FindWindowW(PORTWATCH_WINDOW_CLASS, nullptr)) != nullptr; },
                                     kHangGuardMs));
    // Options, by its mnemonic in the menu. (The start's introduction is a
    // balloon of the notification area, which answers as a modern one; on an
    // older shell it would be a dialog of its own: the options are told from
    // it by their caption.)
    Info menu = OpenMenu();
    input::TypeKeys(menu.hwnd, u"o");
    const Info options = WaitForWindow(
        [](const Info& w) { return !w.parent && w.className == u"#32770" && w.text == u"Options"; });
    ASSERT_NE(options.hwnd, nullptr);
    ExpectOnScreen(options);
    EXPECT_TRUE(options.style & WS_CAPTION);
    const Info ask = WaitForWindow([&](const Info& w) { return w.parent == options.hwnd && w.id == kAskEachTime; });
    ASSERT_NE(ask.hwnd, nullptr);
    input::MouseClick(ask.hwnd, POINT{6, (ask.rect.bottom - ask.rect.top) / 2});
    EXPECT_TRUE(win::test::PumpUntil([&] { return SendMessageW(ask.hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED; },
                                     kHangGuardMs));
    const Info cancel = WaitForWindow([&](const Info& w) { return w.parent == options.hwnd && w.id == IDCANCEL; });
    ASSERT_NE(cancel.hwnd, nullptr);
    input::MouseClick(cancel.hwnd, Middle(cancel.rect));
    EXPECT_TRUE(win::test::PumpUntil([&] { return Windows([&](const Info& w) { return w.hwnd == options.hwnd; }).empty(); },
                                     kHangGuardMs));

    // Exit asks first, centred on the screen.
    menu = OpenMenu();
    input::TypeKeys(menu.hwnd, u"x");
    const Info question = WaitForWindow([](const Info& w) { return w.className == u"LumioMessageBox"; });
    ASSERT_NE(question.hwnd, nullptr);
    ExpectOnScreen(question);
    RECT monitor{}, work{};
    ASSERT_TRUE(input::RemoteMonitor(question.hwnd, &monitor, &work));
    EXPECT_LE(std::abs((question.rect.left + question.rect.right) - (work.left + work.right)), 2);
    EXPECT_LE(std::abs((question.rect.top + question.rect.bottom) - (work.top + work.bottom)), 2);
    input::KeyClick(question.hwnd, VK_RETURN);
    EXPECT_NE(win::test::WaitForProgram(pid, kHangGuardMs), -1) << "Yes ends the watcher";
    pid = -1;
}
