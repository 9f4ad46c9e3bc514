// The search pane's window by messages: the Search button and the quick
// box's default button (Enter) hand one request to the browser's observers (a running
// search ended first), with the words the box holds; the buttons' states
// while searching and after the end (kinds 21, 33, 34); Stop; Reset after
// its question, Yes clearing the boxes and No keeping them. Rendered.
#include "BrowseTestSupport.h"
#include "TestCatalog.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/search/SearchPane.h"
#include "Products/Lumio/browse/search/SearchRequest.h"
#include "Products/Lumio/browse/tests/HostBrowserFake.h"

#include <filesystem>

namespace searchpanetest
{
// What the browser's observers heard: the kinds in order, the words of each search.
class Listener : public Observer
{
public:
    int Update(Observable*, UpdateType* what) override
    {
        kinds.push_back(what->kind);
        if (what->kind == kUpdateSearchUpdated)
            words.push_back(static_cast<SearchUpdatedUT*>(what)->words);
        return 0;
    }
    std::vector<int> kinds;
    std::vector<std::vector<std::u16string>> words;
};

class SearchPane : public ::testing::Test
{
protected:
    void SetUp() override
    {
        browsetest::InitProcess();
        win::test::InitGui();
        registry = std::make_unique<browsetest::PrivateRegistry>();
        std::string error;
        catalog = browsetest::MakeTestCatalog(folder.path, {"a"}, error);
        ASSERT_TRUE(catalog) << error;
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        host = std::make_unique<browsetest::HostBrowserFake>(store.get());
        host->dataManager = browsetest::GetTestCatalogManager(*catalog);
        host->Attach(&heard);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"pane", WS_POPUP | WS_VISIBLE, 0, 0, 260, 400, nullptr, nullptr));
        pane = std::make_unique<CSearchMainWnd>(host.get());
        ASSERT_TRUE(pane->Create(&parent, 1));
        pane->MoveWindow(0, 0, 260, 400);
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        win::SetMessageBoxAnswerer(nullptr);
        pane.reset();
        if (parent.GetSafeHwnd())
            parent.DestroyWindow();
        if (host)
            host->Detach(&heard);
        host.reset();
        store.reset();
        catalog.reset();
        registry.reset();
    }
    HWND Quick(int id) { return ::GetDlgItem(pane->GetQuickSearch()->GetSafeHwnd(), id); }
    HWND Button(int id) { return ::GetDlgItem(pane->GetButtons()->GetSafeHwnd(), id); }

    browsetest::ProgramTexts texts; // the templates and the question
    browsetest::ScratchFolder folder;
    std::unique_ptr<browsetest::PrivateRegistry> registry;
    browsetest::TestCatalogPtr catalog;
    std::unique_ptr<COptions> store;
    std::unique_ptr<browsetest::HostBrowserFake> host;
    Listener heard;
    CWnd parent;
    std::unique_ptr<CSearchMainWnd> pane;
};

TEST_F(SearchPane, searchAndTheDefaultButtonHandTheWordsToTheBrowsersObservers)
{
    ASSERT_NE(Quick(CSearchQuickDlg::kText), nullptr);
    ASSERT_NE(Button(CSearchControlButtonsDlg::kSearch), nullptr);
    EXPECT_TRUE(IsWindowEnabled(Button(CSearchControlButtonsDlg::kSearch)));
    EXPECT_FALSE(IsWindowEnabled(Button(CSearchControlButtonsDlg::kStop)));

    // The Search button.
    ::SetWindowTextW(Quick(CSearchQuickDlg::kText), u"  harbour  dawn ");
    ::SendMessageW(Button(CSearchControlButtonsDlg::kSearch), BM_CLICK, 0, 0);
    ASSERT_TRUE(win::test::PumpUntil([&] { return !heard.words.empty(); }));
    EXPECT_EQ(heard.kinds, (std::vector<int>{kUpdateRestoreChanged, kUpdateSearchUpdated}))
        << "the running search ends before the new one";
    EXPECT_EQ(heard.words[0], (std::vector<std::u16string>{u"harbour", u"dawn"}));
    EXPECT_FALSE(IsWindowEnabled(Button(CSearchControlButtonsDlg::kSearch)));
    EXPECT_TRUE(IsWindowEnabled(Button(CSearchControlButtonsDlg::kStop)));

    // Each of the ends makes Search usable again.
    for (const int kind : {kUpdateListingArrived, kUpdateRestoreChanged, kUpdateFinalResults})
    {
        SCOPED_TRACE(kind);
        pane->GetButtons()->SetSearching(true);
        UpdateType end;
        end.kind = kind;
        host->Notify(&end);
        EXPECT_TRUE(IsWindowEnabled(Button(CSearchControlButtonsDlg::kSearch)));
        EXPECT_FALSE(IsWindowEnabled(Button(CSearchControlButtonsDlg::kStop)));
    }

    // The default button (Enter in a box, as the dialog manager sends it), then Stop.
    heard.kinds.clear();
    ::SetWindowTextW(Quick(CSearchQuickDlg::kText), u"shell");
    ::SendMessageW(pane->GetQuickSearch()->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_TRUE(win::test::PumpUntil([&] { return heard.words.size() == 2; }));
    EXPECT_EQ(heard.words[1], std::vector<std::u16string>{u"shell"});
    heard.kinds.clear();
    ::SendMessageW(Button(CSearchControlButtonsDlg::kStop), BM_CLICK, 0, 0);
    ASSERT_TRUE(win::test::PumpUntil([&] { return !heard.kinds.empty(); }));
    EXPECT_EQ(heard.kinds, std::vector<int>{kUpdateRestoreChanged});
    EXPECT_TRUE(IsWindowEnabled(Button(CSearchControlButtonsDlg::kSearch)));

    const std::string artifacts = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/";
    std::filesystem::create_directories(artifacts);
    const win::test::Image shot = win::test::RenderWindow(parent.GetSafeHwnd());
    ASSERT_EQ(shot.width, 260);
    EXPECT_TRUE(win::test::SavePng(shot, artifacts + "search-pane-window.png"));
}

TEST_F(SearchPane, resetClearsTheBoxesOnlyWhenTheUserSaysYes)
{
    struct Case
    {
        int answer;
        const char16_t* left;
    };
    for (const Case c : {Case{IDNO, u"harbour"}, Case{IDYES, u""}})
    {
        SCOPED_TRACE(c.answer);
        std::vector<std::u16string> asked;
        win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
            asked.push_back(box.text);
            return c.answer;
        });
        ::SetWindowTextW(Quick(CSearchQuickDlg::kText), u"harbour");
        ::SendMessageW(Button(CSearchControlButtonsDlg::kReset), BM_CLICK, 0, 0);
        ASSERT_TRUE(win::test::PumpUntil([&] { return !asked.empty(); }));
        EXPECT_EQ(asked, std::vector<std::u16string>{u"Clear the search and start a new one?"});
        EXPECT_EQ(pane->GetQuickSearch()->Text(CSearchQuickDlg::kText), c.left);
    }
}
} // namespace searchpanetest
