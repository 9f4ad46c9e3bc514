// The window kit's context-menu manager over the program's menus: a menu of
// the language library by name, its pop-up shown, the command returned or
// sent to the owner.
#include "ShellTestSupport.h"

#include "Platform/dock/Workspace.h"
#include "Platform/windows/Menu.h"

namespace context_menu_manager_test {

using namespace shelltest;

namespace
{
constexpr UINT kTrayMenu = 403;

class ContextMenus : public ShellTest
{
};

// A window that keeps the commands it is sent.
std::vector<WPARAM> commands;
LRESULT Keep(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        commands.push_back(wParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(ContextMenus, aNamedMenuShowsAndItsCommandComesBackOrGoesToTheOwner)
{
    CBCGPWorkspace& workspace = App();
    ASSERT_TRUE(workspace.InitContextMenuManager());
    CBCGPContextMenuManager* menus = GetContextMenuManager();
    ASSERT_NE(menus, nullptr);
    ASSERT_TRUE(menus->AddMenu(u"Tray", kTrayMenu));
    HMENU popup = menus->GetMenuByName(u"Tray");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup, menus->GetMenuById(kTrayMenu));
    ASSERT_GT(GetMenuItemCount(popup), 0);
    const UINT first = GetMenuItemID(popup, 0);
    EXPECT_EQ(menus->GetMenuByName(u"Other"), nullptr);

    int shown = 0;
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& request) {
        ++shown;
        return request.menu == popup ? static_cast<int>(first) : 0;
    });
    WNDCLASSW wc{};
    wc.lpfnWndProc = Keep;
    wc.lpszClassName = u"ContextMenuOwner";
    RegisterClassW(&wc);
    HWND owner = CreateWindowExW(0, u"ContextMenuOwner", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    commands.clear();
    EXPECT_EQ(menus->TrackPopupMenu(popup, 10, 10, owner, /*ownMessage=*/TRUE), first);
    EXPECT_TRUE(commands.empty()) << "returned, not sent";
    EXPECT_EQ(menus->TrackPopupMenu(popup, 10, 10, owner), 0u);
    EXPECT_EQ(commands, std::vector<WPARAM>{MAKEWPARAM(first, 0)});
    EXPECT_EQ(shown, 2);
    win::SetPopupMenuAnswerer(nullptr);
    DestroyWindow(owner);
}
} // namespace

} // namespace context_menu_manager_test
