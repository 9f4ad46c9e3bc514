// The filter bar of a real browser whose view filter is installed: the
// filter answers whether the keyboard focus is in the bar's path box or its
// quick-search box (the boxes' combo boxes and their edit fields, not the
// bar itself, its button or the list), and while it is the browser leaves
// its own keys (Backspace for Up) to the box; a system colour change gives
// the bar's button the colours of the scheme chosen since.
#include "BrowseTestSupport.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/ViewFilter.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browse/ViewFilterCtrl.h"
#include "Products/Lumio/browse/search/ViewFilter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace view_filter_bar_test
{
using namespace browsetest;

// The browser's command for Backspace in its list: Up.
constexpr WPARAM kBackspace = VK_BACK;

// The innermost first child of a window (a combo box's edit field).
HWND InnermostChild(HWND window)
{
    HWND inner = window;
    while (HWND child = GetWindow(inner, GW_CHILD))
        inner = child;
    return inner;
}

TEST(TheFilterBarOfABrowser, keepsTheKeysOfItsBoxesAndTakesTheSchemeColoursAtASystemColourChange)
{
    InitProcess();
    win::test::InitGui();
    EnsureColorSchemeTable();
    ProgramTexts texts;
    PrivateRegistry registry;
    ScratchFolder pictures;
    std::filesystem::create_directories(pictures.Path("trip/day1"));
    COptions store{CString(kProductKeyPath)};
    InstallFolderListView();
    InstallViewFilter();
    const int scheme = GetCurrentColorScheme();
    {
        CBrowser browser(&store);
        ASSERT_TRUE(browser.Create());
        ShowWindow(browser.GetSafeHwnd(), SW_SHOW);
        MoveWindow(browser.GetSafeHwnd(), 0, 0, 800, 500, TRUE);
        browser.Navigate(W(pictures.Path("trip/day1")));
        win::test::PumpUntilIdle();
        IViewFilterScope* filter = browser.GetViewFilterScope();
        ASSERT_NE(filter, nullptr);
        HWND barWindow = CFolderListView::FindPathBar(browser.GetSafeHwnd());
        HWND listWindow = CFolderListView::FindListWindow(browser.GetSafeHwnd());
        ASSERT_NE(barWindow, nullptr);
        ASSERT_NE(listWindow, nullptr);
        auto* bar = static_cast<CViewFilterCtrl*>(CWnd::FromHandlePermanent(barWindow));
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(bar->GetQuickSearch(), nullptr); // "ShowSimpleSearch" is on by default
        ASSERT_TRUE(bar->ShowFullScreenButton(TRUE));
        HWND pathCombo = bar->GetPathBox()->GetComboBox()->GetSafeHwnd();
        HWND searchCombo = bar->GetQuickSearch()->GetCombo().GetSafeHwnd();
        ASSERT_NE(pathCombo, nullptr);
        ASSERT_NE(searchCombo, nullptr);
        struct Case
        {
            const char* what;
            HWND focus;
            BOOL inBox;
        };
        const Case cases[] = {
            {"the path box's edit field", InnermostChild(pathCombo), TRUE},
            {"the quick search's edit field", InnermostChild(searchCombo), TRUE},
            {"the bar's button", bar->GetButton().GetSafeHwnd(), FALSE},
            {"the bar", barWindow, FALSE},
            {"the list", listWindow, FALSE},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            ASSERT_NE(c.focus, nullptr);
            ::SetFocus(c.focus);
            ASSERT_EQ(::GetFocus(), c.focus);
            EXPECT_EQ(filter->IsFilterBarActive(), c.inBox);
            // Backspace: the box's own while the focus is in it; elsewhere not
            // an edit field's, so the browser's (its accelerator, Up).
            MSG msg{};
            msg.hwnd = c.focus;
            msg.message = WM_KEYDOWN;
            msg.wParam = kBackspace;
            const std::u16string before = browser.GetCurrentFolder();
            EXPECT_EQ(browser.TranslateKeys(&msg), c.inBox ? FALSE : TRUE);
            win::test::PumpUntilIdle();
            if (!c.inBox)
            {
                EXPECT_NE(browser.GetCurrentFolder(), before) << "the browser went up";
                browser.Navigate(W(pictures.Path("trip/day1")));
                win::test::PumpUntilIdle();
            }
            EXPECT_EQ(browser.GetCurrentFolder(), W(pictures.Path("trip/day1")));
        }

        // Another scheme, then the system's colour change: the button takes
        // its face, text, shadow and highlight from the scheme now in use.
        const int other = scheme == 2 ? 1 : 2;
        SelectColorScheme(other);
        ASSERT_EQ(GetCurrentColorScheme(), other);
        ASSERT_NE(GetSchemeColor<134>(), bar->GetButton().m_borderColor) << "the schemes differ in the shadow";
        bar->SendMessage(WM_SYSCOLORCHANGE);
        win::test::PumpUntilIdle();
        EXPECT_EQ(bar->GetButton().m_borderColor, GetSchemeColor<134>());
        const win::test::Image button = win::test::RenderWindow(bar->GetButton().GetSafeHwnd());
        ASSERT_GT(button.width, 4);
        EXPECT_EQ(button.At(2, button.height / 2), GetSchemeColor<135>()) << "the flat face";
        if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
            win::test::SavePng(win::test::RenderWindow(barWindow), std::string(keep) + "/filter-bar-recoloured.png");
        DestroyWindow(browser.GetSafeHwnd());
    }
    SelectColorScheme(scheme);
    SetBrowserFolderViewMaker(nullptr);
}
} // namespace view_filter_bar_test
