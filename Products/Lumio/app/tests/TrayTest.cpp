// The tray window in this process: the icon's record, its callback, the
// menu (rendered to test-artifacts/tray-menu.png) and the commands, and the
// icon coming back when a notification area appears.
#include "ShellTestSupport.h"

#include "Platform/windows/Menu.h"
#include "Platform/windows/ShellIcon.h"
#include "Products/Lumio/app/GlobalOptions.h"
#include "Products/Lumio/app/ShellMessages.h"
#include "Products/Lumio/app/TrayWnd.h"

namespace tray_test {

using namespace shelltest;

namespace
{
class Tray : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(App().CreateTrayWindow());
        tray = App().GetTrayWindow();
        Journal();
    }
    void TearDown() override
    {
        win::SetPopupMenuAnswerer(nullptr);
        ShellTest::TearDown();
    }
    void Click(LPARAM mouse, WPARAM id = kTrayIconId)
    {
        SendMessageW(tray, WM_LUMIO_TRAYICON, id, mouse);
        win::test::PumpUntilIdle();
    }
    HWND tray = nullptr;
};

std::string MenuText(HMENU menu, int position)
{
    WCHAR text[128] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), text, 128, MF_BYPOSITION);
    return N(text);
}
} // namespace

TEST_F(Tray, isAHiddenWindowWithItsTitle)
{
    WCHAR title[32] = {};
    GetWindowTextW(tray, title, 32);
    EXPECT_EQ(N(title), "Lumio-Tray");
    EXPECT_FALSE(IsWindowVisible(tray));
    EXPECT_EQ(SendMessageW(tray, WM_USER, 0, 0), 0);
}

TEST_F(Tray, theIconsRecordIsKeptWithOrWithoutANotificationArea)
{
    ASSERT_TRUE(App().GetTray()->AddTrayIcon());
    NOTIFYICONDATAW icon{};
    ASSERT_TRUE(win::GetNotifyIcon(tray, kTrayIconId, &icon));
    EXPECT_EQ(icon.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(icon.uCallbackMessage, WM_LUMIO_TRAYICON);
    EXPECT_NE(icon.hIcon, nullptr);
    EXPECT_EQ(N(icon.szTip), "Lumio");
    App().GetTray()->RemoveTrayIcon();
    EXPECT_FALSE(win::GetNotifyIcon(tray, kTrayIconId, nullptr));
    // The option decides.
    App().GetGlobalOptions().showTrayIcon = 1;
    App().UpdateTrayIcon();
    EXPECT_TRUE(win::GetNotifyIcon(tray, kTrayIconId, nullptr));
    App().GetGlobalOptions().showTrayIcon = 0;
    App().UpdateTrayIcon();
    EXPECT_FALSE(win::GetNotifyIcon(tray, kTrayIconId, nullptr));
}

TEST_F(Tray, theIconComesBackWhenANotificationAreaAppears)
{
    ASSERT_TRUE(App().GetTray()->AddTrayIcon());
    // The old area went, and the icon with it.
    NOTIFYICONDATAW gone{};
    gone.hWnd = tray;
    gone.uID = kTrayIconId;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &gone));
    win::AnnounceTaskbarCreated();
    win::test::PumpUntilIdle();
    EXPECT_TRUE(win::GetNotifyIcon(tray, kTrayIconId, nullptr));
    // Without an icon before, none comes.
    App().GetTray()->RemoveTrayIcon();
    win::AnnounceTaskbarCreated();
    win::test::PumpUntilIdle();
    EXPECT_FALSE(win::GetNotifyIcon(tray, kTrayIconId, nullptr));
}

// The desktop's panel may come after the program: an icon asked for while
// there is no notification area shows once one appears.
TEST_F(Tray, anIconAskedForBeforeTheNotificationAreaExistsComesWithIt)
{
    win::InstallNotificationAreaDouble(false);
    App().GetGlobalOptions().showTrayIcon = 1;
    App().UpdateTrayIcon();
    EXPECT_FALSE(win::GetNotifyIcon(tray, kTrayIconId, nullptr));
    win::SetNotificationAreaAvailable(true);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(win::GetNotifyIcon(tray, kTrayIconId, nullptr));
    win::RemoveNotificationAreaDouble();
}

TEST_F(Tray, aClickBringsTheFramesForwardAndADoubleClickOpensABrowser)
{
    Put("a.jpg");
    CBrowser* browser = App().CreateBrowser(W(Path("")), TRUE);
    ASSERT_NE(browser, nullptr);
    Viewer* viewer = App().OpenViewer(TRUE);
    ASSERT_NE(viewer, nullptr);
    ShowWindow(browser->GetSafeHwnd(), SW_MINIMIZE);
    SetForegroundWindow(tray);
    Journal();
    Click(WM_LBUTTONDOWN);
    EXPECT_FALSE(IsIconic(browser->GetSafeHwnd()));
    EXPECT_EQ(GetForegroundWindow(), viewer->GetSafeHwnd()) << "the viewers come after the browsers";
    EXPECT_TRUE(Journal().empty());

    Click(WM_LBUTTONDBLCLK);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"browser new", "browser folder "}));
    EXPECT_EQ(App().GetBrowserCount(), 2);
    // Another icon's clicks are not the tray's.
    Click(WM_LBUTTONDBLCLK, 7);
    EXPECT_EQ(App().GetBrowserCount(), 2);
}

TEST_F(Tray, theMenuOffersBrowseViewerAboutAndExit)
{
    std::vector<std::string> items;
    bool aboutIsDefault = false;
    std::string png = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/tray-menu.png";
    fs::create_directories(fs::path(png).parent_path());
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& request) {
        for (int i = 0; i < GetMenuItemCount(request.menu); ++i)
            if (GetMenuItemID(request.menu, i) != 0)
                items.push_back(MenuText(request.menu, i));
        aboutIsDefault = (GetMenuState(request.menu, TRAY_ABOUT, MF_BYCOMMAND) & MF_DEFAULT) != 0;
        EXPECT_EQ(GetMenuState(request.menu, TRAY_SCREENCAPTURE, MF_BYCOMMAND), static_cast<UINT>(-1));
        const auto picture = win::test::RenderWindow(request.popup);
        EXPECT_GT(picture.width, 0);
        EXPECT_TRUE(win::test::SavePng(picture, png));
        return static_cast<int>(TRAY_NEWVIEWER);
    });
    Click(WM_RBUTTONDOWN);
    EXPECT_EQ(items, (std::vector<std::string>{"&Browse", "New &Viewer", "&About Lumio...", "E&xit"}));
    EXPECT_TRUE(aboutIsDefault);
    EXPECT_EQ(Journal(), std::vector<std::string>{"viewer new"});

    // About, then exit: every frame closes, then the tray window.
    win::SetPopupMenuAnswerer([](const win::PopupMenuRequest&) { return static_cast<int>(TRAY_ABOUT); });
    boxes.clear();
    Click(WM_RBUTTONDOWN);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, tray);
    win::SetPopupMenuAnswerer([](const win::PopupMenuRequest&) { return static_cast<int>(TRAY_EXIT); });
    Click(WM_RBUTTONDOWN);
    EXPECT_EQ(App().GetFrameRegistry().GetGroupCount(), 0);
    EXPECT_FALSE(IsWindow(tray));
}

TEST_F(Tray, anExitAFrameRefusesLeavesTheProgramRunning)
{
    CBrowser* browser = App().CreateBrowser(u"", TRUE);
    ASSERT_NE(browser, nullptr);
    browser->SetRefuseClose(true);
    SendMessageW(tray, WM_COMMAND, TRAY_EXIT, 0);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(IsWindow(tray));
    EXPECT_TRUE(IsWindow(browser->GetSafeHwnd()));
    browser->SetRefuseClose(false);
}

// A window held disabled under a modal one (a wizard owned by the tray
// window, a question over a browser) refuses the exit: no frame closes, the
// tray window stays and the modal window comes to the front. Once it is
// gone, Exit ends as usual.
TEST_F(Tray, anExitWhileAModalWindowHoldsAWindowIsRefusedAndBringsThatWindowForward)
{
    struct Case
    {
        const char* what;
        bool overTheTray; // else over the browser
    };
    for (const Case& c : {Case{"a wizard owned by the tray window", true}, Case{"a question over the browser", false}})
    {
        SCOPED_TRACE(c.what);
        if (!IsWindow(tray))
        {
            ASSERT_TRUE(App().CreateTrayWindow());
            tray = App().GetTrayWindow();
        }
        CBrowser* browser = App().CreateBrowser(u"", TRUE);
        ASSERT_NE(browser, nullptr);
        Viewer* viewer = App().OpenViewer(TRUE);
        ASSERT_NE(viewer, nullptr);
        const HWND owner = c.overTheTray ? tray : browser->GetSafeHwnd();
        // As a modal loop leaves it: the owner disabled, the window shown over it.
        const HWND modal = CreateWindowExW(0, u"Static", u"modal", WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 200, 100,
                                           owner, nullptr, nullptr, nullptr);
        ASSERT_NE(modal, nullptr);
        ASSERT_EQ(GetWindow(modal, GW_OWNER), owner);
        EnableWindow(owner, FALSE);
        SetForegroundWindow(viewer->GetSafeHwnd());
        Journal();

        SendMessageW(tray, WM_COMMAND, TRAY_EXIT, 0);
        win::test::PumpUntilIdle();
        EXPECT_EQ(Journal(), std::vector<std::string>{"tray exit refused"});
        EXPECT_TRUE(IsWindow(tray));
        EXPECT_TRUE(IsWindow(browser->GetSafeHwnd()));
        EXPECT_TRUE(IsWindow(viewer->GetSafeHwnd()));
        EXPECT_EQ(GetForegroundWindow(), modal);

        // The modal window ends: Exit closes every frame and the tray window.
        EnableWindow(owner, TRUE);
        DestroyWindow(modal);
        SendMessageW(tray, WM_COMMAND, TRAY_EXIT, 0);
        win::test::PumpUntilIdle();
        EXPECT_EQ(App().GetFrameRegistry().GetGroupCount(), 0);
        EXPECT_FALSE(IsWindow(tray));
    }
}

} // namespace tray_test
