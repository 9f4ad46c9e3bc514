// Notification-area icons: the records the layer keeps, and the calls it refuses.
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/ShellIcon.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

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
