// The group dialog: one page and no tab strip, the last used tab across a
// restart (read back with sqlite3) and one beyond the pages, keeping only the
// active page, the full-height flag, presets saved before the next page
// loads its own, the calls that pass to the active page.
#include "PanelsTestSupport.h"

#include "Platform/win32/Utf.h"

#include <algorithm>

namespace group_dialog_test {
namespace
{
using namespace panelstest;

// The group owns its test pages while the base sheet is handed plain pointers to them. As a
// derived member, pages_ is destroyed before the CTabFilterSheet base, so the page objects are
// already gone when the base destructor runs.
class CTestGroup : public CTabFilterSheet
{
public:
    // Names run "Page A", "Page B" and so on by index; the preset test finds each page's registry
    // key by that name. Only page 0 takes firstFlags, every other page gets 71.
    explicit CTestGroup(int pageCount, UINT firstFlags = 71) : CTabFilterSheet(u"TestGroup")
    {
        for (int i = 0; i < pageCount; ++i)
        {
            pages_.push_back(std::make_unique<CTestPage>(u"Page " + std::u16string(1, char16_t(u'A' + i)),
                                                         i == 0 ? firstFlags : 71));
            AddPage(pages_.back().get());
        }
    }
    CTestPage& Page(int i) { return *pages_[size_t(i)]; }
    // Held by unique_ptr so that the addresses given to AddPage stay the same when the vector
    // grows.
    std::vector<std::unique_ptr<CTestPage>> pages_;
};

class TheGroupDialog : public PanelsTest
{
protected:
    // Tells the group its host through GetFilterInfo before the window is created, then shows it
    // and pumps until idle so that the tests see a settled window. A failed ASSERT leaves only
    // this helper, not the calling test.
    void Open(CTestGroup& group)
    {
        FilterInfo info;
        group.GetFilterInfo(&info, &filterHost);
        CWnd* window = nullptr;
        group.CreateFilterWindow(&host, &window, TRUE);
        ASSERT_EQ(window, &group);
        ASSERT_TRUE(group.m_hWnd);
        group.ShowWindow(SW_SHOW);
        win::test::PumpUntilIdle();
    }
    // The user picks tab `index`.
    void ChooseTab(CTestGroup& group, int index)
    {
        // TCM_SETCURSEL sends no notifications, so both are sent by hand in the order a click
        // gives: TCN_SELCHANGING while the old tab is still selected, then TCN_SELCHANGE once the
        // new one is.
        NMHDR header{group.GetPageTabs().m_hWnd, kGroupPageTabsId, UINT(TCN_SELCHANGING)};
        group.SendMessage(WM_NOTIFY, kGroupPageTabsId, reinterpret_cast<LPARAM>(&header));
        group.GetPageTabs().SetCurSel(index);
        header.code = UINT(TCN_SELCHANGE);
        group.SendMessage(WM_NOTIFY, kGroupPageTabsId, reinterpret_cast<LPARAM>(&header));
    }
    static std::u16string Title(CTabCtrl& tabs, int item)
    {
        WCHAR text[260] = {};
        TCITEMW tab{};
        tab.mask = TCIF_TEXT;
        tab.pszText = text;
        tab.cchTextMax = 260;
        tabs.GetItem(item, &tab);
        return text;
    }

    CRecordingFilterHost filterHost;
};

TEST_F(TheGroupDialog, withOnePageShowsNoTabStripAndThePageNameAsTitle)
{
    CTestGroup group(1);
    Open(group);
    EXPECT_FALSE(group.GetPageTabs().IsWindowVisible());
    EXPECT_TRUE(group.GetTitleTab().IsWindowVisible());
    EXPECT_EQ(Title(group.GetTitleTab(), 0), u"Page A");
    EXPECT_EQ(group.GetActivePage(), &group.Page(0));
    EXPECT_TRUE(group.Page(0).IsWindowVisible());
}

TEST_F(TheGroupDialog, showsEveryPageOnceAndKeepsOnlyTheLastsTool)
{
    CTestGroup group(3);
    Open(group);
    EXPECT_TRUE(group.GetPageTabs().IsWindowVisible());
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(group.Page(i).activations, 1) << i;
    // Opening visits each page in turn, so pages 0 and 1 are left once each; with nothing stored,
    // page 0 is then selected again, which gives the fourth "info".
    EXPECT_EQ(group.Page(0).deactivations, 1);
    EXPECT_EQ(group.Page(1).deactivations, 1);
    EXPECT_EQ(filterHost.Count("info"), 3 + 1) << "each page told its FilterInfo, then the selected one again";
    EXPECT_EQ(group.GetActivePage(), &group.Page(0)) << "no stored tab: the first";
}

TEST_F(TheGroupDialog, remembersTheLastUsedTabAcrossARestart)
{
    {
        // The inner scope destroys the first group before the registry is read and a second one
        // opened, which stands for the restart.
        CTestGroup group(3);
        Open(group);
        ChooseTab(group, 2);
        EXPECT_EQ(group.GetActivePage(), &group.Page(2));
        EXPECT_TRUE(group.Page(2).IsWindowVisible());
        EXPECT_FALSE(group.Page(0).IsWindowVisible());
        EXPECT_EQ(filterHost.Count("savebar"), 1);
        EXPECT_EQ(filterHost.Count("restorebar"), 1);
    }
    // The value is the zero-based tab index under the group's own name: the third tab is stored as
    // 2.
    EXPECT_EQ(Stored("Software\\Vor Systems\\Pixmend\\Version 1.0\\Last Used Tab"), "TestGroup|REG_DWORD|2\n");
    CTestGroup again(3);
    Open(again);
    EXPECT_EQ(again.GetActivePage(), &again.Page(2));
    EXPECT_EQ(again.GetPageTabs().GetCurSel(), 2);
}

TEST_F(TheGroupDialog, selectsTheFirstTabWhenTheStoredOneIsBeyondThePages)
{
    // Index 3 needs at least four pages, but the group below has two.
    CTabFilterSheet::WriteLastUsedTab(u"TestGroup", 3);
    CTestGroup fewer(2);
    Open(fewer);
    EXPECT_EQ(fewer.GetActivePage(), &fewer.Page(0));
    // The second argument is the page count: 3 is valid among 4 pages, but among 3 it falls back
    // to 0. Reading 3 here also shows that opening the smaller group did not overwrite the stored
    // value.
    EXPECT_EQ(CTabFilterSheet::ReadLastUsedTab(u"TestGroup", 4), 3);
    EXPECT_EQ(CTabFilterSheet::ReadLastUsedTab(u"TestGroup", 3), 0);
    EXPECT_EQ(CTabFilterSheet::ReadLastUsedTab(u"NoSuchGroup", 3), 0);
}

TEST_F(TheGroupDialog, keepsOnlyTheActivePageAsTabZero)
{
    CTestGroup group(4);
    Open(group);
    ChooseTab(group, 2);
    group.KeepOnlyActivePage();
    EXPECT_EQ(group.GetPageCount(), 1);
    EXPECT_EQ(group.GetPageTabs().GetItemCount(), 1);
    EXPECT_EQ(group.GetPageTabs().GetCurSel(), 0);
    // The kept page is the same object as before, but its tab index changes from 2 to 0, so an
    // index remembered from before the call no longer fits.
    EXPECT_EQ(group.GetActivePage(), &group.Page(2));
    EXPECT_TRUE(group.Page(2).IsWindowVisible());
    EXPECT_EQ(Title(group.GetPageTabs(), 0), u"Page C");
}

TEST_F(TheGroupDialog, fillsTheFrameHeightForAPageThatAsks)
{
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_CHILD | WS_VISIBLE, 0, 0, 300, 400, host.m_hWnd, nullptr));
    CTestGroup group(2, /*firstFlags=*/71 | kInfoFullHeight);
    FilterInfo info;
    group.GetFilterInfo(&info, &filterHost);
    CWnd* window = nullptr;
    group.CreateFilterWindow(&frame, &window, TRUE);
    RECT r{};
    group.GetWindowRect(&r);
    EXPECT_TRUE(group.IsFullHeight());
    EXPECT_EQ(r.right - r.left, 300);
    // The frame has no border, so its client area is the full 300 by 400: the group takes the
    // whole width and leaves kFullHeightMargin of the height.
    EXPECT_EQ(r.bottom - r.top, 400 - kFullHeightMargin);
    EXPECT_FALSE(group.GetTitleTab().IsWindowVisible());
    // The child goes before its parent; destroying the frame first would take the group's window
    // with it.
    group.DestroyWindow();
    frame.DestroyWindow();
}

TEST_F(TheGroupDialog, savesThePresetsOfThePageItLeavesBeforeTheNextLoadsItsOwn)
{
    CTestGroup group(2);
    Open(group);
    // Any question put through askUser is answered with IDYES, so the test never waits for a
    // person.
    group.Page(0).GetPresetStrip().askUser = [](const std::u16string&, const std::u16string&, UINT) { return IDYES; };
    group.Page(0).amount = 61;
    group.Page(0).GetPresetStrip().SaveAs(u"Kept");
    ChooseTab(group, 1);
    // The first page's list (its two built-in entries and the new one) is in the registry.
    const std::string stored = Stored("Software\\Vor Systems\\Pixmend\\Presets\\Page A");
    EXPECT_EQ(std::count(stored.begin(), stored.end(), '\n'), 3) << stored;
    // The leading newline ties the match to the start of a line, so a longer name ending in "Kept"
    // would not pass.
    EXPECT_NE(stored.find("\nKept|REG_BINARY|"), std::string::npos) << stored;
    // The second page found no key and offers its built-in presets.
    EXPECT_EQ(group.Page(1).GetPresetStrip().GetCount(), 2);
    // Emptying page B's list before leaving it shows that each page writes under its own key: page
    // A still gets its three entries back, and page B's key holds no values.
    group.Page(1).GetPresetStrip().ClearPresets();
    ChooseTab(group, 0);
    EXPECT_EQ(group.Page(0).GetPresetStrip().GetCount(), 3) << "its own again, from the registry";
    EXPECT_EQ(Stored("Software\\Vor Systems\\Pixmend\\Presets\\Page B"), "") << "an emptied list leaves an empty key";
}

TEST_F(TheGroupDialog, passesTheRecordsToTheActivePageAndNamesTheStepAfterIt)
{
    CTestGroup group(2);
    Open(group);
    ChooseTab(group, 1);
    group.Page(1).amount = 44;
    FilterRecord record;
    group.GetParameters(&record, 1);
    EXPECT_EQ(record.name, u"Page B");
    EXPECT_NE(record.parameters.find(u">44<"), std::u16string::npos);
    // The amount in the text, 3, differs from both the 44 set above and the default, so the checks
    // show which page received it.
    record.parameters = u"<?xml version=\"1.0\"?><command><name>TestPage</name><parameters><int id=\"Amount\">3</int>"
                        u"</parameters></command>";
    group.SetParameters(&record, 0);
    EXPECT_EQ(group.Page(1).amount, 3);
    EXPECT_EQ(group.Page(0).amount, kDefaultAmount);
    EXPECT_EQ(group.GetPageCount(), 2);
    // With no pages the window is still created, and the calls that would go to the active page
    // must cope with a null one by returning their defaults.
    CTestGroup empty(0);
    Open(empty);
    EXPECT_EQ(empty.GetActivePage(), nullptr);
    EXPECT_TRUE(empty.CanApply(0)) << "the bracketed default";
    EXPECT_EQ(empty.GetRenderMode(), kRenderModeNormal);
    empty.SelectPage(0); // nothing at the index: nothing happens
}
} // namespace
} // namespace group_dialog_test
