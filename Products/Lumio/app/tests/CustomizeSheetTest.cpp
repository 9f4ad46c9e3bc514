// The customisation sheet of a browser: its Toolbars page lists the
// browser's tool bar (not the menu bar), hides and shows it, resets its
// buttons; its end hands the browser's category shortcuts to the other
// browsers; the kit is in customisation mode while it is open.
#include "ShellTestSupport.h"

#include "Platform/dock/ToolbarCustomize.h"
#include "Platform/dock/VisualManager.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Toolbar.h"
#include "Products/Lumio/app/LumioToolBar.h"

namespace customize_sheet_test {

using namespace shelltest;

namespace
{
constexpr UINT kCustomize = 2016;

class CustomizeSheet : public ShellTest
{
protected:
    static std::vector<ACCEL> Entries(HACCEL table)
    {
        std::vector<ACCEL> entries(static_cast<size_t>(CopyAcceleratorTableW(table, nullptr, 0)));
        CopyAcceleratorTableW(table, entries.data(), static_cast<int>(entries.size()));
        return entries;
    }
    // "<key>:<command>" of each entry, in order.
    static std::vector<std::string> Keys(HACCEL table)
    {
        std::vector<std::string> keys;
        for (const ACCEL& entry : Entries(table))
            keys.push_back(std::to_string(entry.key) + ":" + std::to_string(entry.cmd));
        return keys;
    }
    static CBCGPToolbarCustomize* OpenSheet(CBrowser* browser)
    {
        SendMessageW(browser->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(kCustomize, 0), 0);
        HWND sheet = FindWindowW(nullptr, u"Customize");
        return sheet ? dynamic_cast<CBCGPToolbarCustomize*>(CWnd::FromHandlePermanent(sheet)) : nullptr;
    }
};

TEST_F(CustomizeSheet, theToolbarsPageShowsHidesAndResetsTheBrowsersToolBar)
{
    CBrowser* browser = App().CreateBrowser(u"", TRUE);
    ASSERT_NE(browser, nullptr);
    CBCGPToolbarCustomize* sheet = OpenSheet(browser);
    ASSERT_NE(sheet, nullptr);
    // The program's idle time frees the temporary window objects (the
    // browser's was handed to the sheet): the sheet keeps its frame by the
    // window's handle.
    CWnd::DeleteTempMap();
    EXPECT_EQ(sheet->GetFrameWindow(), browser->GetSafeHwnd());
    EXPECT_EQ(GetWindow(sheet->m_hWnd, GW_OWNER), browser->GetSafeHwnd());
    EXPECT_TRUE(CBCGPVisualManager::IsCustomizeMode());
    ASSERT_EQ(sheet->GetListedBars().size(), 1u) << "the tool bar, not the menu bar";
    EXPECT_EQ(sheet->GetListedBars()[0], browser->GetLumioToolBar());
    HWND list = GetDlgItem(sheet->m_hWnd, CBCGPToolbarCustomize::kToolbarList);
    ASSERT_NE(list, nullptr);
    WCHAR name[64] = {};
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = name;
    item.cchTextMax = 64;
    SendMessageW(list, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(N(name), "Standard") << "under the bar's window text";
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2)) << "ticked";
    win::test::PumpUntilIdle();
    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/app-pictures";
    fs::create_directories(dir);
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(sheet->m_hWnd), dir + "/customize-toolbars.png"));

    // Untick: the bar goes and the client area grows up into its room.
    const RECT before = browser->GetViewRect();
    LVITEMW untick{};
    untick.stateMask = LVIS_STATEIMAGEMASK;
    untick.state = INDEXTOSTATEIMAGEMASK(1);
    SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&untick));
    EXPECT_FALSE(IsWindowVisible(browser->GetToolBar()));
    EXPECT_LT(browser->GetViewRect().top, before.top);
    sheet->ShowBar(0, TRUE);
    EXPECT_TRUE(IsWindowVisible(browser->GetToolBar()));
    EXPECT_EQ(browser->GetViewRect().top, before.top);

    // Reset brings the default buttons back, with their labels.
    CLumioToolBar* bar = browser->GetLumioToolBar();
    bar->RemoveAllButtons();
    ASSERT_EQ(SendMessageW(bar->m_hWnd, TB_BUTTONCOUNT, 0, 0), 0);
    sheet->SelectBar(0);
    HWND reset = GetDlgItem(sheet->m_hWnd, CBCGPToolbarCustomize::kReset);
    ASSERT_TRUE(IsWindowEnabled(reset));
    SendMessageW(sheet->m_hWnd, WM_COMMAND, MAKEWPARAM(CBCGPToolbarCustomize::kReset, BN_CLICKED),
                 reinterpret_cast<LPARAM>(reset));
    EXPECT_EQ(SendMessageW(bar->m_hWnd, TB_BUTTONCOUNT, 0, 0), 4);
    EXPECT_EQ(bar->GetButton(0)->m_strText, CString(u"Back"));

    const HWND sheetWindow = sheet->m_hWnd;
    SendMessageW(sheetWindow, WM_COMMAND, MAKEWPARAM(CBCGPToolbarCustomize::kClose, BN_CLICKED), 0);
    EXPECT_FALSE(IsWindow(sheetWindow));
    EXPECT_FALSE(CBCGPVisualManager::IsCustomizeMode());
}

TEST_F(CustomizeSheet, itsEndHandsTheCategoryShortcutsToTheOtherBrowsersOnly)
{
    CBrowser* first = App().CreateBrowser(u"", TRUE);
    CBrowser* second = App().CreateBrowser(u"", TRUE);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The first browser's table: its own keys and two category shortcuts.
    std::vector<ACCEL> mine = Entries(first->GetAccelerators());
    ASSERT_EQ(mine.size(), 14u) << "accelerators 2";
    mine.push_back(ACCEL{FVIRTKEY | FCONTROL, '1', 8003});
    mine.push_back(ACCEL{FVIRTKEY | FCONTROL, '2', 9500});
    first->SetAccelerators(mine.data(), static_cast<int>(mine.size()));
    // The second has a key of its own and a stale category shortcut.
    std::vector<ACCEL> theirs{ACCEL{FVIRTKEY, VK_F5, 2224}, ACCEL{FVIRTKEY | FCONTROL, '7', 8001},
                              ACCEL{FVIRTKEY, VK_F2, 9501}};
    second->SetAccelerators(theirs.data(), static_cast<int>(theirs.size()));

    CBCGPToolbarCustomize* sheet = OpenSheet(first);
    ASSERT_NE(sheet, nullptr);
    CWnd::DeleteTempMap(); // as the program's idle time does before the sheet ends
    EXPECT_EQ(Keys(second->GetAccelerators()), (std::vector<std::string>{"116:2224", "55:8001", "113:9501"}))
        << "nothing moves while the sheet is open";
    SendMessageW(sheet->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(Keys(second->GetAccelerators()), (std::vector<std::string>{"116:2224", "113:9501", "49:8003", "50:9500"}))
        << "its keys outside 8000-9500 in order, then the first browser's category keys";
    EXPECT_EQ(Entries(first->GetAccelerators()).size(), mine.size()) << "the first keeps its own";
}
} // namespace

} // namespace customize_sheet_test
