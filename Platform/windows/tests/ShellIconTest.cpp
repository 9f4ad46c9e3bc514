// Notification-area icons: the records the layer keeps, and the calls it refuses.
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/ShellIcon.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

namespace shell_icon_test {

namespace
{
NOTIFYICONDATAW Record(HWND owner, UINT id)
{
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = owner;
    data.uID = id;
    data.uFlags = NIF_MESSAGE | NIF_TIP;
    data.uCallbackMessage = WM_APP + 5;
    data.szTip[0] = u'T';
    return data;
}
} // namespace

TEST(ShellIcons, areAddedChangedAndDeletedOncePerWindowAndId)
{
    win::test::InitGui();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"ShellIconOwner";
    RegisterClassW(&wc);
    HWND owner = CreateWindowExW(0, u"ShellIconOwner", u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    NOTIFYICONDATAW data = Record(owner, 7);
    EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &data));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &data));
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data)) << "an icon is there once";
    NOTIFYICONDATAW other = Record(owner, 8);
    EXPECT_TRUE(Shell_NotifyIconW(NIM_ADD, &other));

    NOTIFYICONDATAW change{};
    change.hWnd = owner;
    change.uID = 7;
    change.uFlags = NIF_ICON;
    change.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &change));
    NOTIFYICONDATAW kept{};
    ASSERT_TRUE(win::GetNotifyIcon(owner, 7, &kept));
    EXPECT_NE(kept.hIcon, nullptr);
    EXPECT_NE(kept.hIcon, change.hIcon) << "the layer keeps its own copy";
    EXPECT_EQ(kept.uCallbackMessage, static_cast<UINT>(WM_APP + 5));
    EXPECT_EQ(kept.szTip[0], u'T');
    EXPECT_EQ(kept.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_TIP | NIF_ICON));

    EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
    EXPECT_FALSE(win::GetNotifyIcon(owner, 7, nullptr));
    EXPECT_TRUE(win::GetNotifyIcon(owner, 8, nullptr));
    EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &other));
    EXPECT_FALSE(Shell_NotifyIconW(99, &data));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, nullptr));
    DestroyWindow(owner);
}

namespace
{
// The callback messages waiting for the window, in order.
std::vector<LPARAM> Callbacks(HWND owner, UINT message)
{
    std::vector<LPARAM> seen;
    MSG msg;
    while (PeekMessageW(&msg, owner, 0, 0, PM_REMOVE))
    {
        if (msg.message == message)
            seen.push_back(msg.lParam);
    }
    return seen;
}

struct AreaDoubleGuard
{
    explicit AreaDoubleGuard(bool available) { win::InstallNotificationAreaDouble(available); }
    ~AreaDoubleGuard() { win::RemoveNotificationAreaDouble(); }
};

HWND MakeOwner()
{
    win::test::InitGui();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"ShellIconOwner2";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"ShellIconOwner2", u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}
} // namespace

TEST(ShellIcons, clicksArriveAsTheBehaviourVersionAsks)
{
    AreaDoubleGuard area(true);
    HWND owner = MakeOwner();
    ASSERT_NE(owner, nullptr);
    NOTIFYICONDATAW data = Record(owner, 3);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    EXPECT_EQ(win::GetNotifyIconVersion(owner, 3), 0);
    const UINT callback = WM_APP + 5;

    struct Case
    {
        win::NotifyClick click;
        std::vector<LPARAM> version0, version3;
    } cases[] = {
        {win::NotifyClick::Left, {WM_LBUTTONDOWN, WM_LBUTTONUP}, {NIN_SELECT}},
        {win::NotifyClick::Double, {WM_LBUTTONDBLCLK}, {WM_LBUTTONDBLCLK}},
        {win::NotifyClick::Context, {WM_RBUTTONDOWN, WM_RBUTTONUP}, {WM_CONTEXTMENU}},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(win::ClickNotifyIcon(owner, 3, c.click));
        EXPECT_EQ(Callbacks(owner, callback), c.version0);
    }
    data.uVersion = NOTIFYICON_VERSION;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_SETVERSION, &data));
    EXPECT_EQ(win::GetNotifyIconVersion(owner, 3), 3);
    for (const Case& c : cases)
    {
        ASSERT_TRUE(win::ClickNotifyIcon(owner, 3, c.click));
        EXPECT_EQ(Callbacks(owner, callback), c.version3);
    }
    data.uVersion = 9;
    EXPECT_FALSE(Shell_NotifyIconW(NIM_SETVERSION, &data)) << "no such version";
    win::SetNotificationAreaModern(false);
    data.uVersion = NOTIFYICON_VERSION;
    EXPECT_FALSE(Shell_NotifyIconW(NIM_SETVERSION, &data)) << "an older area";
    data.uVersion = 0;
    EXPECT_TRUE(Shell_NotifyIconW(NIM_SETVERSION, &data));
    EXPECT_EQ(win::GetNotifyIconVersion(owner, 3), 0);
    EXPECT_FALSE(win::ClickNotifyIcon(owner, 4, win::NotifyClick::Left));
    Shell_NotifyIconW(NIM_DELETE, &data);
    DestroyWindow(owner);
}

TEST(ShellIcons, balloonsAreKeptAndTheirClickReachesModernIconsOnly)
{
    AreaDoubleGuard area(true);
    HWND owner = MakeOwner();
    NOTIFYICONDATAW data = Record(owner, 1);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    EXPECT_FALSE(win::ClickNotifyBalloon(owner, 1)) << "none shown yet";
    NOTIFYICONDATAW balloon{};
    balloon.hWnd = owner;
    balloon.uID = 1;
    balloon.uFlags = NIF_INFO;
    std::u16string text = u"单击此处";
    std::copy(text.begin(), text.end(), balloon.szInfo);
    balloon.szInfoTitle[0] = u'P';
    balloon.dwInfoFlags = NIIF_INFO;
    balloon.uTimeout = 30;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &balloon));
    win::NotifyBalloon shown;
    ASSERT_TRUE(win::GetNotifyBalloon(owner, 1, &shown));
    EXPECT_EQ(shown.text, text);
    EXPECT_EQ(shown.title, u"P");
    EXPECT_EQ(shown.infoFlags, static_cast<DWORD>(NIIF_INFO));
    EXPECT_EQ(shown.timeout, 30u);
    EXPECT_EQ(shown.shown, 1);

    ASSERT_TRUE(win::ClickNotifyBalloon(owner, 1));
    EXPECT_TRUE(Callbacks(owner, WM_APP + 5).empty()) << "version 0 hears nothing of balloons";
    data.uVersion = NOTIFYICON_VERSION;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_SETVERSION, &data));
    ASSERT_TRUE(win::ClickNotifyBalloon(owner, 1));
    EXPECT_EQ(Callbacks(owner, WM_APP + 5), std::vector<LPARAM>{NIN_BALLOONUSERCLICK});

    EXPECT_FALSE(win::NotifyIconHasFocus(owner, 1));
    ASSERT_TRUE(Shell_NotifyIconW(NIM_SETFOCUS, &data));
    EXPECT_TRUE(win::NotifyIconHasFocus(owner, 1));
    Shell_NotifyIconW(NIM_DELETE, &data);
    DestroyWindow(owner);
}

TEST(ShellIcons, noAreaRefusesIconsAndAnAppearingOneIsAnnounced)
{
    AreaDoubleGuard area(false);
    HWND owner = MakeOwner();
    NOTIFYICONDATAW data = Record(owner, 2);
    EXPECT_FALSE(win::IsNotificationAreaShown());
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));
    EXPECT_FALSE(win::GetNotifyIcon(owner, 2, nullptr));
    Callbacks(owner, 0);
    win::SetNotificationAreaAvailable(true);
    EXPECT_TRUE(win::IsNotificationAreaShown());
    const UINT created = RegisterWindowMessageW(u"TaskbarCreated");
    EXPECT_EQ(Callbacks(owner, created).size(), 1u);
    EXPECT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    Shell_NotifyIconW(NIM_DELETE, &data);
    DestroyWindow(owner);
}

} // namespace shell_icon_test
