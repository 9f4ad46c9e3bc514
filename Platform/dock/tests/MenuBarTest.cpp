// The kit's menu bar: one button per top-level popup of the menu it loads
// (after the program's hook has pruned it), a press on a button opens the
// popup below it, and the command chosen goes to the frame.
#include "Platform/dock/MenuBar.h"

#include "DockTestSupport.h"

#include "Platform/windows/InputHarness.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace menu_bar_test {

using namespace win::test;

namespace
{
using docktest::CFrame;
using docktest::PicturePath;

constexpr UINT kOpen = 101, kExit = 102, kAbout = 201;

// A bar whose hook drops the popup named "Hidden".
class PruningBar : public CBCGPMenuBar
{
public:
    int loads = 0;

protected:
    void OnLoadMenu(HMENU menu) override
    {
        ++loads;
        for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i)
        {
            WCHAR text[64] = {};
            GetMenuStringW(menu, static_cast<UINT>(i), text, 63, MF_BYPOSITION);
            if (std::u16string(text) == u"Hidden")
                DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
        }
    }
};

HMENU MakeMenu()
{
    HMENU menu = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, kOpen, u"&Open");
    AppendMenuW(file, MF_STRING, kExit, u"E&xit");
    HMENU hidden = CreatePopupMenu();
    AppendMenuW(hidden, MF_STRING, 301, u"Nothing");
    HMENU help = CreatePopupMenu();
    AppendMenuW(help, MF_STRING, kAbout, u"&About");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(hidden), u"Hidden");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(help), u"&Help");
    return menu;
}

class MenuBar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGui();
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 30, 30, 400, 120, nullptr, nullptr));
        ASSERT_TRUE(bar.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, 0xE806));
        bar.MoveWindow(0, 0, 400, 26);
    }
    void TearDown() override
    {
        win::SetPopupMenuAnswerer(nullptr);
        bar.DestroyWindow();
        frame.DestroyWindow();
        PumpUntilIdle();
    }
    std::vector<std::u16string> Texts()
    {
        std::vector<std::u16string> texts;
        for (int i = 0; i < bar.GetCount(); ++i)
            texts.emplace_back(bar.GetButton(i)->m_strText.GetString());
        return texts;
    }
    CFrame frame;
    PruningBar bar;
};

TEST_F(MenuBar, showsTheTopLevelPopupsLeftAfterTheHook)
{
    EXPECT_FALSE(bar.CreateFromMenu(nullptr));
    EXPECT_EQ(bar.loads, 0);
    ASSERT_TRUE(bar.CreateFromMenu(MakeMenu()));
    EXPECT_EQ(bar.loads, 1);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"&File", u"&Help"}));
    EXPECT_EQ(GetMenuItemCount(bar.GetMenu()), 2);
    EXPECT_EQ(bar.GetButton(1)->m_nID, CBCGPMenuBar::kFirstPopupCommand + 1);
    EXPECT_GT(bar.GetMenuBarHeight(), 10);
    bar.SetMenuBarHeight(31);
    EXPECT_EQ(bar.GetMenuBarHeight(), 31);
    // A second menu replaces the first.
    ASSERT_TRUE(bar.CreateFromMenu(MakeMenu()));
    EXPECT_EQ(bar.GetCount(), 2);
    PumpUntilIdle();
    SavePng(RenderWindow(frame.m_hWnd), PicturePath("menu-bar"));
}

TEST_F(MenuBar, aPressOpensThePopupBelowItsButtonAndTheChoiceGoesToTheFrame)
{
    ASSERT_TRUE(bar.CreateFromMenu(MakeMenu()));
    RECT help{};
    ASSERT_TRUE(bar.GetItemRect(1, &help));
    std::vector<int> counts;
    POINT shownAt{};
    HWND owner = nullptr;
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& request) {
        counts.push_back(GetMenuItemCount(request.menu));
        owner = request.owner;
        RECT popup{};
        GetWindowRect(request.popup, &popup);
        shownAt = POINT{popup.left, popup.top};
        return static_cast<int>(kAbout);
    });
    Click(ScreenPoint(bar.m_hWnd, help.left + 3, help.top + 3));
    PumpUntilIdle();
    ASSERT_EQ(counts, std::vector<int>{1}) << "Help's popup";
    EXPECT_EQ(owner, frame.m_hWnd);
    const POINT below = ScreenPoint(bar.m_hWnd, help.left, help.bottom);
    EXPECT_EQ(shownAt.x, below.x);
    EXPECT_EQ(shownAt.y, below.y);
    EXPECT_EQ(frame.commands, std::vector<WPARAM>{MAKEWPARAM(kAbout, 0)}) << "only the chosen command";

    // A cancelled popup sends nothing; the button is no longer pressed.
    win::SetPopupMenuAnswerer([](const win::PopupMenuRequest&) { return 0; });
    EXPECT_EQ(bar.OpenPopup(0), 0u);
    EXPECT_EQ(frame.commands.size(), 1u);
    EXPECT_FALSE(bar.IsButtonPressed(static_cast<int>(CBCGPMenuBar::kFirstPopupCommand)));
    EXPECT_EQ(bar.OpenPopup(5), 0u) << "no such popup";
}

// The keyboard, as the window system hands it to the frame (WM_SYSCOMMAND
// SC_KEYMENU) and as keys reach the bar while it holds the focus.
class MenuBarKeys : public MenuBar
{
protected:
    void SetUp() override
    {
        MenuBar::SetUp();
        ASSERT_TRUE(bar.CreateFromMenu(MakeMenu()));
        frame.keyMenu = [this](WCHAR ch) { bar.OnKeyMenu(ch); };
        edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 10, 40, 200, 24, frame.m_hWnd, nullptr, nullptr,
                               nullptr);
        ASSERT_NE(edit, nullptr);
        SetFocus(edit);
        win::SetPopupMenuAnswerer([this](const win::PopupMenuRequest& request) {
            opened.push_back(GetMenuItemCount(request.menu));
            focusWhileOpen = GetFocus();
            return answer;
        });
    }
    void TearDown() override
    {
        frame.keyMenu = nullptr;
        MenuBar::TearDown();
    }
    void Press(int key)
    {
        KeyDown(key);
        KeyUp(key);
        PumpUntilIdle();
    }
    void AltWith(int key)
    {
        KeyDown(VK_MENU);
        KeyDown(key);
        KeyUp(key);
        KeyUp(VK_MENU);
        PumpUntilIdle();
    }
    // The commands the frame received (the edit's notifications left out).
    std::vector<WPARAM> MenuCommands() const
    {
        std::vector<WPARAM> out;
        for (WPARAM w : frame.commands)
            if (HIWORD(w) == 0)
                out.push_back(w);
        return out;
    }
    HWND edit = nullptr;
    std::vector<int> opened; // the item counts of the popups shown
    HWND focusWhileOpen = nullptr;
    int answer = 0;
};

TEST_F(MenuBarKeys, altWithAMnemonicOpensItsPopupAndTheChoiceRuns)
{
    answer = static_cast<int>(kOpen);
    AltWith('F');
    EXPECT_EQ(opened, std::vector<int>{2}) << "File: Open and Exit";
    EXPECT_EQ(MenuCommands(), std::vector<WPARAM>{MAKEWPARAM(kOpen, 0)});
    answer = static_cast<int>(kAbout);
    AltWith('H');
    EXPECT_EQ(opened, (std::vector<int>{2, 1})) << "then Help";
    EXPECT_EQ(MenuCommands().back(), MAKEWPARAM(kAbout, 0));
    // A character no top-level popup has, and the pruned popup's, open nothing.
    EXPECT_FALSE(bar.OnKeyMenu(u'x'));
    EXPECT_FALSE(bar.OnKeyMenu(u'N'));
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(bar.FindMnemonic(u'f'), 0);
    EXPECT_EQ(bar.FindMnemonic(u'h'), 1);
    EXPECT_EQ(GetFocus(), edit) << "the focus stays where it was";
}

// The same by a person's keys and pointer (Qt's own events through the window
// layer): Alt+F and F10 then Enter open File, a click on Help opens Help, and
// each choice runs.
TEST_F(MenuBarKeys, byRealInputAltWithALetterF10AndAClickOpenTheirPopups)
{
    namespace input = win::test::input;
    answer = static_cast<int>(kOpen);
    input::KeyClick(edit, 'F', input::kAlt);
    PumpUntilIdle();
    EXPECT_EQ(opened, std::vector<int>{2}) << "Alt+F: File";
    EXPECT_EQ(MenuCommands(), std::vector<WPARAM>{MAKEWPARAM(kOpen, 0)});
    EXPECT_EQ(GetFocus(), edit);
    answer = static_cast<int>(kExit);
    input::KeyClick(edit, VK_F10);
    input::KeyClick(GetFocus(), VK_RETURN);
    PumpUntilIdle();
    EXPECT_EQ(opened, (std::vector<int>{2, 2})) << "F10, then Enter on the first popup";
    EXPECT_EQ(MenuCommands().back(), MAKEWPARAM(kExit, 0));
    answer = static_cast<int>(kAbout);
    RECT help{};
    ASSERT_TRUE(bar.GetItemRect(1, &help));
    input::MouseClick(bar.m_hWnd, POINT{help.left + 3, help.top + 3});
    PumpUntilIdle();
    EXPECT_EQ(opened, (std::vector<int>{2, 2, 1})) << "a click on Help";
    EXPECT_EQ(MenuCommands().back(), MAKEWPARAM(kAbout, 0));
}

TEST_F(MenuBarKeys, altAloneEntersKeyboardModeWhereArrowsMoveAndEnterOpens)
{
    Press(VK_MENU);
    ASSERT_TRUE(bar.IsInKeyboardMode());
    EXPECT_EQ(GetFocus(), bar.m_hWnd);
    EXPECT_EQ(bar.GetHotIndex(), 0);
    SavePng(RenderWindow(frame.m_hWnd), PicturePath("menu-bar-keyboard"));
    Press(VK_RIGHT);
    EXPECT_EQ(bar.GetHotIndex(), 1);
    Press(VK_RIGHT);
    EXPECT_EQ(bar.GetHotIndex(), 0) << "Right wraps round";
    Press(VK_LEFT);
    EXPECT_EQ(bar.GetHotIndex(), 1) << "and Left too";
    answer = static_cast<int>(kAbout);
    Press(VK_RETURN);
    EXPECT_EQ(opened, std::vector<int>{1}) << "Enter opens the hot popup, Help";
    EXPECT_EQ(MenuCommands(), std::vector<WPARAM>{MAKEWPARAM(kAbout, 0)});
    EXPECT_FALSE(bar.IsInKeyboardMode());
    EXPECT_EQ(GetFocus(), edit) << "the focus went back before the popup opened";
    EXPECT_EQ(focusWhileOpen, edit);
    EXPECT_EQ(SendMessageW(bar.m_hWnd, TB_GETHOTITEM, 0, 0), -1);
}

TEST_F(MenuBarKeys, escapeAltOrTheFocusLeavingEndTheModeAndACharacterOpensItsPopup)
{
    enum Leave
    {
        kEscape,
        kAltAgain,
        kFocusLeaves,
    };
    for (Leave how : {kEscape, kAltAgain, kFocusLeaves})
    {
        SCOPED_TRACE(how);
        Press(VK_MENU);
        ASSERT_TRUE(bar.IsInKeyboardMode());
        if (how == kEscape)
            Press(VK_ESCAPE);
        else if (how == kAltAgain)
            Press(VK_MENU);
        else
        {
            SetFocus(edit);
            PumpUntilIdle();
        }
        EXPECT_FALSE(bar.IsInKeyboardMode());
        EXPECT_EQ(GetFocus(), edit);
        EXPECT_EQ(SendMessageW(bar.m_hWnd, TB_GETHOTITEM, 0, 0), -1);
    }
    EXPECT_TRUE(opened.empty());
    // In keyboard mode a plain character opens its popup; Down opens the hot one.
    Press(VK_MENU);
    answer = 0;
    Press('H');
    EXPECT_EQ(opened, std::vector<int>{1});
    EXPECT_FALSE(bar.IsInKeyboardMode());
    Press(VK_MENU);
    Press(VK_DOWN);
    EXPECT_EQ(opened, (std::vector<int>{1, 2}));
    EXPECT_TRUE(MenuCommands().empty()) << "cancelled popups run nothing";
    // F10 alone also enters the mode.
    Press(VK_F10);
    EXPECT_TRUE(bar.IsInKeyboardMode());
}
// Left and Right while a popup is open move to the neighbouring popup; Right
// on an item with a sub-menu opens the sub-menu instead.
TEST_F(MenuBar, leftAndRightMoveBetweenOpenPopups)
{
    HMENU menu = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, kOpen, u"&Open");
    HMENU recent = CreatePopupMenu();
    AppendMenuW(recent, MF_STRING, 401, u"one");
    AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), u"&Recent");
    HMENU edit = CreatePopupMenu();
    AppendMenuW(edit, MF_STRING, 501, u"&Copy");
    AppendMenuW(edit, MF_STRING, 502, u"&Paste");
    AppendMenuW(edit, MF_STRING, 503, u"&Delete");
    HMENU help = CreatePopupMenu();
    AppendMenuW(help, MF_STRING, kAbout, u"&About");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), u"&Edit");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(help), u"&Help");
    ASSERT_TRUE(bar.CreateFromMenu(menu));

    struct Case
    {
        const char* what;
        std::vector<std::vector<int>> keys; // queued in each popup shown, in turn
        std::vector<int> opened;            // the item counts of the popups shown
    };
    const Case cases[] = {
        {"Right goes to the next popup", {{VK_RIGHT}, {}}, {2, 3}},
        {"Left from the first wraps to the last", {{VK_LEFT}, {}}, {2, 1}},
        {"Right, Right, Left", {{VK_RIGHT}, {VK_RIGHT}, {VK_LEFT}, {}}, {2, 3, 1, 3}},
        {"Right on a sub-menu item opens it", {{VK_DOWN, VK_DOWN, VK_RIGHT}}, {2}},
        {"Right in the sub-menu goes on to the next popup", {{VK_DOWN, VK_DOWN, VK_RIGHT, VK_RIGHT}, {}}, {2, 3}},
    };
    for (const Case& c : cases)
    {
        std::vector<int> opened;
        size_t shown = 0;
        win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& request) {
            if (request.menu != file && request.menu != edit && request.menu != help)
                return win::kPopupMenuRunLoop; // a sub-menu runs on the keys left
            opened.push_back(GetMenuItemCount(request.menu));
            if (shown >= c.keys.size() || c.keys[shown].empty())
            {
                ++shown;
                return 0;
            }
            for (int key : c.keys[shown])
            {
                KeyDown(key);
                KeyUp(key);
            }
            ++shown;
            return win::kPopupMenuRunLoop;
        });
        frame.commands.clear();
        EXPECT_EQ(bar.OpenPopup(0), 0u) << c.what;
        EXPECT_EQ(opened, c.opened) << c.what;
        EXPECT_TRUE(frame.commands.empty()) << c.what;
        EXPECT_EQ(SendMessageW(bar.m_hWnd, TB_ISBUTTONPRESSED, CBCGPMenuBar::kFirstPopupCommand + 2, 0), 0)
            << c.what << ": no button stays pressed";
        PumpUntilIdle();
    }
    // A choice in the popup reached with Right runs.
    size_t shown = 0;
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest&) {
        if (shown++ == 0)
        {
            KeyDown(VK_RIGHT);
            KeyUp(VK_RIGHT);
            return win::kPopupMenuRunLoop;
        }
        return 502;
    });
    EXPECT_EQ(bar.OpenPopup(0), 502u);
    EXPECT_EQ(frame.commands, std::vector<WPARAM>{MAKEWPARAM(502, 0)});
}
} // namespace

} // namespace menu_bar_test
