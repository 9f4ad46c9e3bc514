// The quick-search box: its history in the browser options (one entry per
// text, most recent first, ten kept), the prompt, the command items at the
// end of its list, its keys, the host's timer, and its colours.
#include "BrowseTestSupport.h"
#include "HostBrowserFake.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/browse/QuickSearch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace quick_search_test {

using namespace browsetest;

namespace
{
class AQuickSearchBox : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
        EnsureColorSchemeTable();
    }
    void SetUp() override
    {
        ASSERT_NE(ProgramTexts::Module(), nullptr);
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        host = std::make_unique<HostBrowserFake>(store.get());
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"bar", WS_POPUP | WS_VISIBLE, 0, 0, 300, 60, nullptr, nullptr));
    }
    void TearDown() override
    {
        box.reset();
        parent.DestroyWindow();
        host.reset();
        win::test::UseRealClock();
    }
    void Open(std::vector<CString> history = {})
    {
        store->GetBrowserOptions().Lock()->SetSimpleSearchHistory(&history);
        QuickSearchOptions options;
        options.host = host.get();
        options.runQuickSearch = [this](const CString& text) { searches.push_back(text); };
        options.showQuickSearchOptions = [this] { ++optionsShown; };
        box = std::make_unique<CQuickSearch>(options);
        ASSERT_TRUE(box->Create(&parent, 300));
        win::test::PumpUntilIdle();
    }
    std::vector<CString> Stored() { return store->GetBrowserOptions().Lock()->GetSimpleSearchHistory(); }
    CString EditText()
    {
        CString text;
        box->GetCombo().GetWindowText(text);
        return text;
    }
    // Words typed into the field and Enter pressed.
    void Search(const CString& words)
    {
        box->GetCombo().SetWindowText(words.GetString());
        box->SendMessage(CQuickSearch::kRunSearchMessage);
    }
    // An item of the list chosen, as the control tells its parent.
    void Choose(int index)
    {
        box->GetCombo().SetCurSel(index);
        box->SendMessage(WM_COMMAND, MAKEWPARAM(CQuickSearch::kComboId, CBN_SELENDOK),
                         reinterpret_cast<LPARAM>(box->GetCombo().GetSafeHwnd()));
    }
    // A key as the message loop offers it to the box before translation.
    BOOL Key(WPARAM vk)
    {
        MSG msg{};
        msg.hwnd = ::GetFocus();
        msg.message = WM_KEYDOWN;
        msg.wParam = vk;
        return box->PreTranslateMessage(&msg);
    }
    static CString Text(UINT id)
    {
        WCHAR buffer[256] = {};
        LoadStringW(AfxGetResourceHandle(), id, buffer, 256);
        return CString(buffer);
    }

    ProgramTexts programTexts;
    PrivateRegistry registry;
    std::unique_ptr<COptions> store;
    std::unique_ptr<HostBrowserFake> host;
    CWnd parent;
    std::unique_ptr<CQuickSearch> box;
    std::vector<CString> searches;
    int optionsShown = 0;
};
} // namespace

TEST_F(AQuickSearchBox, showsThePromptAndTheThreeCommandItemsWithoutHistory)
{
    Open();
    EXPECT_TRUE(box->IsPromptShown());
    EXPECT_FALSE(Text(CQuickSearch::kPromptText).IsEmpty());
    EXPECT_EQ(EditText(), Text(CQuickSearch::kPromptText));
    ASSERT_EQ(box->GetCombo().GetCount(), 3);
    CString item;
    box->GetCombo().GetLBText(0, item);
    EXPECT_EQ(item, CString(CQuickSearch::kSeparatorText));
    box->GetCombo().GetLBText(1, item);
    EXPECT_EQ(item, Text(CQuickSearch::kOptionsItemText));
    box->GetCombo().GetLBText(2, item);
    EXPECT_EQ(item, Text(CQuickSearch::kClearItemText));
    std::vector<CString> history{CString(u"x")};
    int index = 7;
    box->GetState(history, index);
    EXPECT_TRUE(history.empty());
    EXPECT_EQ(index, -1);
}

TEST_F(AQuickSearchBox, listsTheStoredHistoryMostRecentFirstWithTheFirstSelected)
{
    Open({CString(u"beach"), CString(u"snow")});
    EXPECT_FALSE(box->IsPromptShown());
    EXPECT_EQ(box->GetHistoryCount(), 2);
    EXPECT_EQ(box->GetCombo().GetCurSel(), 0);
    EXPECT_EQ(EditText(), CString(u"beach"));
    std::vector<CString> history;
    int index = -1;
    box->GetState(history, index);
    EXPECT_EQ(history, (std::vector<CString>{CString(u"beach"), CString(u"snow")}));
    EXPECT_EQ(index, 0);
    // The state goes back in as it came out.
    box->SetState({CString(u"river")}, 0);
    EXPECT_EQ(box->GetHistoryCount(), 1);
    EXPECT_EQ(EditText(), CString(u"river"));
}

TEST_F(AQuickSearchBox, keepsOneEntryForWordsSearchedTwiceAtTheTop)
{
    Open();
    Search(u"cat");
    Search(u"dog");
    Search(u"cat");
    EXPECT_EQ(searches, (std::vector<CString>{CString(u"cat"), CString(u"dog"), CString(u"cat")}));
    EXPECT_EQ(Stored(), (std::vector<CString>{CString(u"cat"), CString(u"dog")}));
    EXPECT_EQ(box->GetHistoryCount(), 2);
    EXPECT_FALSE(box->IsPromptShown());
    EXPECT_EQ(box->GetCombo().GetCurSel(), 0);
}

TEST_F(AQuickSearchBox, dropsTheOldestSearchFromTheStoredHistoryAtTheEleventh)
{
    Open();
    for (int i = 0; i <= CQuickSearch::kHistoryLimit; ++i)
        Search(CString((u"word" + std::u16string(1, char16_t(u'a' + i))).c_str()));
    const std::vector<CString> stored = Stored();
    ASSERT_EQ(stored.size(), 10u);
    EXPECT_EQ(stored.front(), CString(u"wordk"));
    EXPECT_EQ(stored.back(), CString(u"wordb")); // "worda" is gone
}

TEST_F(AQuickSearchBox, emptiesTheHistoryAndShowsThePromptWhenClearIsChosen)
{
    Open({CString(u"beach"), CString(u"snow")});
    Choose(box->GetCombo().GetCount() - 1);
    EXPECT_TRUE(box->IsPromptShown());
    EXPECT_EQ(box->GetHistoryCount(), 0);
    EXPECT_EQ(box->GetCombo().GetCount(), 3);
    EXPECT_TRUE(Stored().empty());
    EXPECT_TRUE(searches.empty());
}

TEST_F(AQuickSearchBox, opensTheOptionsOrSearchesAChosenEntry)
{
    Open({CString(u"beach"), CString(u"snow")});
    Choose(box->GetCombo().GetCount() - 2); // the options item
    EXPECT_EQ(optionsShown, 1);
    EXPECT_EQ(box->GetCombo().GetCurSel(), 0);
    EXPECT_TRUE(searches.empty());
    Choose(box->GetCombo().GetCount() - 3); // the separator: nothing chosen
    EXPECT_EQ(box->GetCombo().GetCurSel(), -1);
    EXPECT_TRUE(searches.empty());
    Choose(1); // "snow" runs and moves to the top
    EXPECT_EQ(searches, (std::vector<CString>{CString(u"snow")}));
    EXPECT_EQ(Stored(), (std::vector<CString>{CString(u"snow"), CString(u"beach")}));
}

TEST_F(AQuickSearchBox, runsNoSearchForAnEmptyFieldButStillSetsTheHostsTimer)
{
    win::test::UseTestClock();
    Open();
    Search(u"");
    EXPECT_TRUE(searches.empty());
    EXPECT_TRUE(Stored().empty());
    win::test::AdvanceClock(CQuickSearch::kHostTimerMs + 10);
    win::test::PumpUntilIdle();
    EXPECT_EQ(host->timersFired[CQuickSearch::kHostTimer], 1);
    // The prompt is not a search either.
    box->SendMessage(CQuickSearch::kRunSearchMessage);
    EXPECT_TRUE(searches.empty());
}

TEST_F(AQuickSearchBox, answersTabEnterAndEscapeWhileTheFocusIsInside)
{
    Open({CString(u"beach")});
    box->GetCombo().SetFocus();
    win::test::PumpUntilIdle();
    ASSERT_TRUE(box->HasFocusWithin());
    EXPECT_TRUE(Key(VK_TAB));
    EXPECT_EQ(host->paneMoves, (std::vector<int>{1}));
    // Enter posts the search; the search runs when the message arrives.
    box->GetCombo().SetWindowText(u"forest");
    EXPECT_TRUE(Key(VK_RETURN));
    EXPECT_TRUE(searches.empty());
    win::test::PumpUntilIdle();
    EXPECT_EQ(searches, (std::vector<CString>{CString(u"forest")}));
    // Escape brings the most recent entry back.
    box->GetCombo().SetWindowText(u"half typed");
    EXPECT_TRUE(Key(VK_ESCAPE));
    EXPECT_EQ(EditText(), CString(u"forest"));
    // F4 opens the list, and again closes it.
    box->GetCombo().SetFocus();
    EXPECT_TRUE(Key(VK_F4));
    EXPECT_TRUE(box->GetCombo().GetDroppedState());
    EXPECT_TRUE(Key(VK_F4));
    EXPECT_FALSE(box->GetCombo().GetDroppedState());
}

TEST_F(AQuickSearchBox, selectsTheMostRecentEntryWhenTheFocusLeavesWithACommandItemChosen)
{
    Open({CString(u"beach"), CString(u"snow")});
    box->GetCombo().SetCurSel(box->GetCombo().GetCount() - 3);
    box->GetCombo().SetWindowText(u"sep");
    parent.SetFocus();
    box->SendMessage(CQuickSearch::kLeftBoxMessage);
    EXPECT_EQ(box->GetCombo().GetCurSel(), 0);
    EXPECT_EQ(EditText(), CString(u"beach"));
}

TEST_F(AQuickSearchBox, paintsItselfInTheSchemeColours)
{
    Open();
    box->MoveWindow(0, 0, 200, 24);
    const win::test::Image shot = win::test::RenderWindow(box->GetCombo().GetSafeHwnd());
    if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
        win::test::SavePng(shot, std::string(keep) + "/quick-search.png");
    ASSERT_GT(shot.width, 20);
    // Without the focus, the flat look: inside the control's one-pixel
    // border the frame, then the background.
    parent.SetFocus();
    const COLORREF frame = box->GetCombo().IsHot() ? GetSchemeColor<121>() : GetSchemeColor<154>();
    EXPECT_EQ(shot.At(1, 1), frame);
    EXPECT_EQ(shot.At(shot.width - 2, shot.height / 2), frame);
    EXPECT_EQ(shot.At(2, 2), GetSchemeColor<152>());
}

} // namespace quick_search_test
