// The search pane's window by messages: the Search button and the quick
// box's default button (Enter) hand one request to the browser's observers (a running
// search ended first), with the words the box holds; the buttons' states
// while searching and after the end (kinds 21, 33, 34); Stop; Reset after
// its question, Yes clearing the boxes and No keeping them; the scope
// (everywhere, or the basic search's folders and categories taken from the
// browser's view filter; nothing listed asks 1339); the boxes' histories;
// the saved-search bar (Save As through the name dialog, choosing a name
// loads it, Save, delete, the question before searching with changes, the
// notices of the others). Rendered.
#include "BrowseTestSupport.h"
#include "TestCatalog.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/PropertiesOptions.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/search/SavedSearchWnd.h"
#include "Products/Lumio/browse/search/SearchPane.h"
#include "Products/Lumio/browse/search/SearchRequest.h"
#include "Products/Lumio/browse/search/ViewFilter.h"
#include "Products/Lumio/browse/tests/HostBrowserFake.h"
#include "Products/Lumio/browse/search/SearchAdvancedDlg.h"
#include "Products/Lumio/browse/search/SearchCriteria.h"
#include "Products/Lumio/browse/search/SearchPreScanDlg.h"
#include "Products/Lumio/browse/BaseCategoryTreeCtrl.h"
#include "Products/Lumio/browse/CategoryTreeChooserDlg.h"
#include "Common/ui/SnakeCtrl.h"
#include "Common/ui/TaskWnd.h"
#include "Common/catalog/AssetRec.h"
#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataManager.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/HostCallbacks.h"
#include "Products/Lumio/properties/MultiplePropertyPickerDialog.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/foundation/TextConvert.h"
#include "Common/ui/TaskWnd.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/win32/Utf.h"

#include <filesystem>
#include <functional>

namespace searchpanetest
{
// What the browser's observers heard: the kinds in order, the words of each search.
class Listener : public Observer
{
public:
    int Update(Observable*, UpdateType* what) override
    {
        kinds.push_back(what->kind);
        if (what->kind == kUpdateSavedSearch)
        {
            const auto* notice = static_cast<SavedSearchUT*>(what);
            savedNotices.push_back(std::to_string(notice->action) + " " +
                                   win32::Utf16ToUtf8(notice->name.GetString()));
        }
        if (what->kind == kUpdateSearchUpdated)
        {
            const auto* request = static_cast<SearchUpdatedUT*>(what);
            words.push_back(request->words);
            optionBits.push_back(request->optionBits);
            std::vector<std::u16string> listed;
            for (const CCategory& category : request->categories)
                listed.push_back(std::u16string(u"category ") + category.GetName().GetString());
            for (int i = 0; i < request->folders.GetCount(); ++i)
                listed.push_back(std::u16string(u"folder ") + request->folders.GetAt(i)->GetDisplayPath().GetText());
            scopes.push_back(listed);
            std::vector<std::string> given;
            for (const CDBQueryPhraseRec& phrase : request->phrases)
                given.push_back(phrase.column + " " + std::to_string(phrase.oper) + " " +
                                win32::Utf16ToUtf8(phrase.values.GetString()));
            phrases.push_back(given);
        }
        return 0;
    }
    std::vector<std::vector<std::string>> phrases; // "column operator values" of each search
    std::vector<int> kinds;
    std::vector<std::vector<std::u16string>> words;
    std::vector<WORD> optionBits;
    std::vector<std::vector<std::u16string>> scopes; // the categories and folders of each search
    std::vector<std::string> savedNotices;           // kind 48: "action name"
};

// Answers the name dialog once it shows: the posted message is handled by
// the dialog's own message loop, after the dialog was made.
class NameDialogAnswerer : public CWnd
{
public:
    static constexpr UINT kAnswer = WM_APP + 7;
    std::u16string name;
    std::u16string caption; // of the dialog answered
    void AnswerNextDialog(const std::u16string& typed)
    {
        name = typed;
        ::PostMessageW(m_hWnd, kAnswer, 0, 0);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kAnswer)
            return CWnd::WindowProc(message, wParam, lParam);
        HWND dialog = ::GetActiveWindow();
        char16_t text[64] = {};
        ::GetWindowTextW(dialog, text, 64);
        caption = text;
        ::SetDlgItemTextW(dialog, CSavedSearchNameDlg::kNameEdit, name.c_str());
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return 0;
    }
};

// The browser with a view filter whose scope the basic search takes.
class HostWithFilter : public browsetest::HostBrowserFake
{
public:
    using HostBrowserFake::HostBrowserFake;
    CViewFilter* GetViewFilter() override { return filter; }
    CBrowseAndScanManager* GetBrowseAndScanManager() override { return manager; }
    // The file list's selected entries, asked for as the browser frame
    // answers them.
    void GetEntries(int source, CDirRefTable* out, int) override
    {
        if (out && source == CBrowser::kEntriesSelected)
            *out = selection;
    }
    CViewFilter* filter = nullptr;
    CBrowseAndScanManager* manager = nullptr; // the pre-scan's
    CDirRefTable selection;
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
        host = std::make_unique<HostWithFilter>(store.get());
        host->dataManager = browsetest::GetTestCatalogManager(*catalog);
        host->Attach(&heard);
        filter = std::make_unique<CViewFilter>();
        filter->Init(ViewFilterInit{.browser = host.get(),
                                    .listWindow = host->GetHostWindow(),
                                    .quiet = TRUE,
                                    .sendRequest = [](const CBrowseParam&) {}});
        filter->SetPersistFolders(false);
        host->filter = filter.get();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"pane", WS_POPUP | WS_VISIBLE, 0, 0, 260, 400, nullptr, nullptr));
        pane = std::make_unique<CSearchMainWnd>(host.get());
        ASSERT_TRUE(pane->Create(&parent, 1));
        pane->MoveWindow(0, 0, 260, 400);
        ASSERT_TRUE(answerer.CreateEx(0, nullptr, u"answerer", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        win::SetMessageBoxAnswerer(nullptr);
        pane.reset();
        if (parent.GetSafeHwnd())
            parent.DestroyWindow();
        if (answerer.GetSafeHwnd())
            answerer.DestroyWindow();
        if (host)
            host->filter = nullptr;
        filter.reset();
        if (host)
            host->Detach(&heard);
        host.reset();
        store.reset();
        catalog.reset();
        registry.reset();
    }
    HWND Quick(int id) { return ::GetDlgItem(pane->GetQuickSearch()->GetSafeHwnd(), id); }
    HWND Button(int id) { return ::GetDlgItem(pane->GetButtons()->GetSafeHwnd(), id); }
    HWND Basic(int id) { return ::GetDlgItem(pane->GetBasicSearch()->GetSafeHwnd(), id); }
    CSavedSearchWnd* Bar() { return pane->GetSavedSearchBar(); }
    HWND BarItem(int id) { return ::GetDlgItem(Bar()->GetSafeHwnd(), id); }
    void BarCommand(UINT id, int code = BN_CLICKED)
    {
        ::SendMessageW(Bar()->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, code), LPARAM(BarItem(int(id))));
        win::test::PumpUntilIdle();
    }
    // Chooses the saved search as a user does in the list (its selection change).
    void Choose(const std::u16string& name)
    {
        ::SendMessageW(BarItem(CSavedSearchWnd::kNames), CB_SELECTSTRING, WPARAM(-1), LPARAM(name.c_str()));
        BarCommand(CSavedSearchWnd::kNames, CBN_SELCHANGE);
    }
    std::vector<std::u16string> Names()
    {
        std::vector<std::u16string> names;
        HWND box = BarItem(CSavedSearchWnd::kNames);
        for (int i = 0; i < int(::SendMessageW(box, CB_GETCOUNT, 0, 0)); ++i)
        {
            char16_t name[130] = {};
            ::SendMessageW(box, CB_GETLBTEXT, i, LPARAM(name));
            names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::u16string SavedPath(const std::u16string& name) { return Bar()->GetFolder().PathOf(name); }
    void Click(HWND button)
    {
        ::SendMessageW(button, BM_CLICK, 0, 0);
        win::test::PumpUntilIdle();
    }
    int SearchType() { return store->GetSearchOptions().Lock()->searchType; }
    // Types the words and clicks Search; whether a search was heard. Its
    // results then arrive (kind 34), as the view filter reports them.
    bool Search(const char16_t* text)
    {
        const size_t before = heard.words.size();
        ::SetWindowTextW(Quick(CSearchQuickDlg::kText), text);
        Click(Button(CSearchControlButtonsDlg::kSearch));
        if (heard.words.size() != before + 1)
            return false;
        EXPECT_FALSE(IsWindowEnabled(Button(CSearchControlButtonsDlg::kSearch)));
        UpdateType results;
        results.kind = kUpdateFinalResults;
        host->Notify(&results);
        return true;
    }

    browsetest::ProgramTexts texts; // the templates and the question
    browsetest::ScratchFolder folder;
    std::unique_ptr<browsetest::PrivateRegistry> registry;
    browsetest::TestCatalogPtr catalog;
    std::unique_ptr<COptions> store;
    std::unique_ptr<HostWithFilter> host;
    std::unique_ptr<CViewFilter> filter;
    Listener heard;
    CWnd parent;
    NameDialogAnswerer answerer;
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

TEST_F(SearchPane, aPaneNarrowerThanItsTemplatesKeepsTheBarsAndButtonsInside)
{
    // The frame's right-hand pane is narrower than the templates at the
    // program's font: the saved-search bar and the button strip follow its width.
    constexpr int kNarrow = 215;
    pane->MoveWindow(0, 0, kNarrow, 400);
    win::test::PumpUntilIdle();
    RECT client{};
    ::GetClientRect(pane->GetSafeHwnd(), &client);
    ::MapWindowPoints(pane->GetSafeHwnd(), nullptr, reinterpret_cast<POINT*>(&client), 2);
    auto rectOf = [](HWND control)
    {
        RECT r{};
        ::GetWindowRect(control, &r);
        return r;
    };
    const RECT names = rectOf(BarItem(CSavedSearchWnd::kNames)), save = rectOf(BarItem(CSavedSearchWnd::kMenuButton)),
               remove = rectOf(BarItem(CSavedSearchWnd::kDeleteButton));
    EXPECT_LE(remove.right, client.right) << "the delete button";
    EXPECT_LE(save.right, remove.left) << "Save beside it";
    EXPECT_LE(names.right, save.left) << "the list before them";
    EXPECT_GT(names.right - names.left, 0);
    const RECT search = rectOf(Button(CSearchControlButtonsDlg::kSearch)),
               stop = rectOf(Button(CSearchControlButtonsDlg::kStop)),
               reset = rectOf(Button(CSearchControlButtonsDlg::kReset));
    // Side by side, none over another (a click on one reaches that one), each
    // wide enough for its word.
    EXPECT_LE(reset.right, client.right) << "Reset";
    EXPECT_GE(search.left, client.left);
    EXPECT_LE(search.right, stop.left);
    EXPECT_LE(stop.right, reset.left);
    for (const RECT& button : {search, stop, reset})
        EXPECT_GE(button.right - button.left, 60);
    EXPECT_EQ(stop.right - stop.left, reset.right - reset.left);
    parent.MoveWindow(0, 0, kNarrow, 400);
    win::test::PumpUntilIdle();
    const win::test::Image shot = win::test::RenderWindow(parent.GetSafeHwnd());
    EXPECT_TRUE(win::test::SavePng(shot, std::string(LUMIO_BINARY_DIR) + "/test-artifacts/search-pane-narrow.png"));
    // Wider again, everything returns to its template's place.
    pane->MoveWindow(0, 0, 260, 400);
    win::test::PumpUntilIdle();
    EXPECT_GT(rectOf(Button(CSearchControlButtonsDlg::kReset)).right, reset.right);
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

// Scope 1 keeps a search to the basic search's lists, which the button
// beside the scope fills from what the browser's view filter shows. With
// both lists empty Search asks 1339: No leaves the pane idle and sends
// nothing, Yes searches everywhere (0x200), stores "SearchType" 0 and hides
// the basic search.
TEST_F(SearchPane, aSearchKeptToTheBasicListsAsksToSearchEverywhereWhenTheyAreEmpty)
{
    ASSERT_NE(pane->GetBasicSearch(), nullptr);
    EXPECT_FALSE(pane->GetBasicSearch()->IsWindowVisible()) << "scope 0 at first: the basic search hidden";
    EXPECT_FALSE(IsWindowEnabled(Quick(CSearchQuickDlg::kTakeBrowserSelection)));
    Click(Quick(CSearchQuickDlg::kScopeRestricted));
    EXPECT_EQ(SearchType(), 1);
    EXPECT_TRUE(pane->GetBasicSearch()->IsWindowVisible());
    EXPECT_TRUE(IsWindowEnabled(Quick(CSearchQuickDlg::kTakeBrowserSelection)));

    struct Case
    {
        int answer;
        bool searched;
        int searchTypeAfter;
    };
    for (const Case c : {Case{IDNO, false, 1}, Case{IDYES, true, 0}})
    {
        SCOPED_TRACE(c.answer);
        std::vector<std::u16string> asked;
        win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
            asked.push_back(box.text);
            return c.answer;
        });
        heard.kinds.clear();
        EXPECT_EQ(Search(u"harbour"), c.searched);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NE(asked[0].find(u"none are listed"), std::u16string::npos) << win32::Utf16ToUtf8(asked[0]);
        EXPECT_EQ(SearchType(), c.searchTypeAfter);
        EXPECT_EQ(pane->GetBasicSearch()->IsWindowVisible() != FALSE, c.searchTypeAfter == 1);
        if (c.searched)
        {
            EXPECT_EQ(heard.optionBits.back() & SearchUpdatedUT::kNotRestricted, SearchUpdatedUT::kNotRestricted);
            EXPECT_EQ(heard.words.back(), std::vector<std::u16string>{u"harbour"}) << "the words once";
        }
        else
        {
            EXPECT_EQ(heard.kinds, std::vector<int>{kUpdateRestoreChanged}) << "only the running search ended";
            EXPECT_TRUE(IsWindowEnabled(Button(CSearchControlButtonsDlg::kSearch)));
            EXPECT_FALSE(IsWindowEnabled(Button(CSearchControlButtonsDlg::kStop)));
        }
    }
}

// A search kept to a folder whose fast choice is off scans the folder into
// the catalog first (the pre-scan's window shows it and ends with the
// scan): the pictures of a folder the catalog did not hold are then in it,
// and the search goes to the browser. With the fast choice on, or kept to
// categories only, nothing is scanned.
TEST_F(SearchPane, aSearchKeptToAFolderWithTheFastChoiceOffScansItIntoTheCatalogFirst)
{
    CDataManager* data = host->dataManager;
    ASSERT_NE(data, nullptr);
    // The scan reports to the dialog through the program's posts.
    const FolderHostCallbacks posts = MakeFolderHostCallbacks();
    SetFolderHostCallbacks(&posts);
    struct Unset
    {
        ~Unset() { SetFolderHostCallbacks(nullptr); }
    } unset;
    CBrowseAndScanManager scans(data);
    host->manager = &scans;
    std::filesystem::create_directories(folder.Path("later"));
    ASSERT_TRUE(browsetest::MakePicture("-size 64x48 xc:'rgb(20,90,200)' -quality 90", folder.Path("later/sea.jpg")));
    ASSERT_TRUE(browsetest::MakePicture("-size 64x48 xc:'rgb(200,90,20)' -quality 90", folder.Path("later/sun.jpg")));
    const DirEntryRefCountPtr later = data->GetDirEntry(browsetest::W(folder.Path("later")).c_str());
    ASSERT_FALSE(later.IsNull());
    const auto catalogued = [&] {
        std::vector<std::string> names;
        INT64 id = 0;
        if (!later->GetCatalogFolderID(&id, FALSE) || id == 0)
            return names;
        CollectionClass<CDBAssetRec> records;
        const DWORD mask[2] = {ASSET_NAME, 0};
        auto* catalogData = dynamic_cast<CCatalogDataManager*>(data);
        if (catalogData && catalogData->GetCatalogAccess()->GetFolderAssets(id, mask, CDBIDVector(), &records))
            for (const CDBAssetRec* r : records.Items())
                names.push_back(win32::Utf16ToUtf8(r->NAME.GetString()));
        std::sort(names.begin(), names.end());
        return names;
    };
    ASSERT_TRUE(catalogued().empty()) << "the catalog does not hold the folder's pictures yet";

    Click(Quick(CSearchQuickDlg::kScopeRestricted));
    CSearchBasicDlg* basic = pane->GetBasicSearch();
    struct Case
    {
        const char* what;
        bool fast, folder;
        bool scanned;
    };
    for (const Case c : {Case{"fast choice on", true, true, false}, Case{"categories only", false, false, false},
                         Case{"a folder, the fast choice off", false, true, true}})
    {
        SCOPED_TRACE(c.what);
        basic->Clear();
        if (c.folder)
            ASSERT_GE(basic->AddFolder(later, /*warn=*/false), 0);
        else
        {
            const CCategory sea(CString(u"Sea"), 0, browsetest::MakeTestCategory(*catalog, u"Sea"), 0);
            ASSERT_GE(basic->AddCategory(sea, /*warn=*/false), 0);
        }
        basic->SetFlags(c.fast ? basic->GetFlags() | kBasicFastSearch : basic->GetFlags() & ~kBasicFastSearch);
        TakeFrameJournal();
        const size_t searches = heard.words.size();
        Click(Button(CSearchControlButtonsDlg::kSearch));
        EXPECT_EQ(heard.words.size(), searches + 1) << "the search goes on";
        UpdateType results; // as the view filter ends it
        results.kind = kUpdateFinalResults;
        host->Notify(&results);
        std::vector<std::string> journal;
        for (const std::u16string& line : TakeFrameJournal())
            if (line.rfind(u"search pre-scan", 0) == 0)
                journal.push_back(win32::Utf16ToUtf8(line));
        if (!c.scanned)
        {
            EXPECT_TRUE(journal.empty()) << journal.front();
            EXPECT_TRUE(catalogued().empty());
            continue;
        }
        ASSERT_GE(journal.size(), 3u);
        EXPECT_EQ(journal.front(), "search pre-scan 1 folders");
        EXPECT_EQ(journal[1], "search pre-scan shows " + folder.Path("later")) << "the folder of the files scanned, once";
        EXPECT_EQ(journal.back(), "search pre-scan done");
        EXPECT_EQ(catalogued(), (std::vector<std::string>{"sea.jpg", "sun.jpg"}));
    }
    scans.CancelAllAndWait();
    host->manager = nullptr;
}

// The folder shown by the pre-scan: a long path fitted into the display
// with the ellipsis in its middle, its file name kept; the same folder
// again leaves the display alone.
TEST_F(SearchPane, thePreScanShowsTheFolderBeingScannedShortenedInItsMiddle)
{
    CDataManager* data = host->dataManager;
    std::string deep = "later";
    for (int i = 0; i < 4; ++i)
        deep += "/a folder with a rather long name " + std::to_string(i); // within 259 characters
    std::filesystem::create_directories(folder.Path(deep));
    ASSERT_TRUE(browsetest::MakePicture("-size 64x48 xc:'rgb(20,90,200)'", folder.Path(deep + "/sea.jpg")));
    // Made without its modal loop, so that the scan's messages come now.
    SearchUpdatedUT request;
    CSearchPreScanDlg dialog(host.get(), 0, &request, pane.get());
    ASSERT_TRUE(dialog.Create(CSearchPreScanDlg::kTemplate, pane.get()));
    HWND display = ::GetDlgItem(dialog.GetSafeHwnd(), CSearchPreScanDlg::kFolderDisplay);
    ASSERT_NE(display, nullptr);
    const auto scanned = [&] {
        const DirEntryRefCountPtr entry = data->GetDirEntry(browsetest::W(folder.Path(deep + "/sea.jpg")).c_str());
        ::SendMessageW(dialog.GetSafeHwnd(), WM_LUMIO_ENTRY_HANDLE_DONE, 0, LPARAM(new DirEntryRefCountPtr(entry)));
        char16_t text[512] = {};
        ::GetWindowTextW(display, text, 512);
        return std::u16string(text);
    };
    const std::u16string first = scanned();
    ::SetWindowTextW(display, u"kept");
    const std::u16string again = scanned();
    ::SetWindowTextW(display, first.c_str());
    dialog.GetSnake()->StepIt();
    const std::string artifacts = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/";
    std::filesystem::create_directories(artifacts);
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(dialog.GetSafeHwnd()), artifacts + "search-pre-scan.png"));
    dialog.DestroyWindow();
    const std::u16string full = browsetest::W(folder.Path(deep));
    EXPECT_LT(first.size(), full.size());
    EXPECT_NE(first.find(u"..."), std::u16string::npos) << win32::Utf16ToUtf8(first);
    EXPECT_EQ(first.substr(first.size() - 10), full.substr(full.size() - 10)) << "its last folder's name ends it";
    EXPECT_EQ(first.substr(0, 5), full.substr(0, 5)) << "its start stays";
    EXPECT_EQ(again, u"kept") << "the same folder again changes nothing";
    EXPECT_EQ(win32::Utf16ToUtf8(dialog.GetLastFolder()), folder.Path(deep));
}

TEST_F(SearchPane, theBasicSearchTakesTheBrowsersFoldersAndCategoriesAndKeepsTheSearchToThem)
{
    for (const char* name : {"Alps", "Beach"})
        std::filesystem::create_directories(folder.Path(name));
    CDataManager* data = host->dataManager;
    CDirRefTable folders;
    for (const char* name : {"Alps", "Beach", "Alps"}) // the second Alps is listed once
        folders.Add(data->GetDirEntry(browsetest::W(folder.Path(name)).c_str()));
    const CCategory coast(CString(u"Coast"), 0, browsetest::MakeTestCategory(*catalog, u"Coast"), 0);
    filter->ReplaceFolders(folders);
    filter->ReplaceCategories({&coast});

    struct Case
    {
        DWORD mode; // what the view filter shows
        std::vector<std::u16string> listed;
        const char16_t* categoryLabel;
        const char16_t* folderLabel;
    };
    const std::u16string alps = browsetest::W(folder.Path("Alps")), beach = browsetest::W(folder.Path("Beach"));
    const Case cases[] = {
        {CViewFilter::kModeFolders, {u"folder " + alps, u"folder " + beach}, u"Categories (0):", u"Folders (2):"},
        {CViewFilter::kModeOrganize, {u"category Coast"}, u"Categories (1):", u"Folders (0):"},
        {CViewFilter::kModeFolders | CViewFilter::kModeOrganize,
         {u"category Coast", u"folder " + alps, u"folder " + beach},
         u"Categories (1):",
         u"Folders (2):"},
    };
    Click(Quick(CSearchQuickDlg::kScopeRestricted));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        filter->SetMode(c.mode);
        Click(Quick(CSearchQuickDlg::kTakeBrowserSelection));
        EXPECT_EQ(pane->GetBasicSearch()->Text(CSearchBasicDlg::kCategoryLabel), c.categoryLabel);
        EXPECT_EQ(pane->GetBasicSearch()->Text(CSearchBasicDlg::kFolderLabel), c.folderLabel);
        int asked = 0;
        win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest&) { return ++asked, IDNO; });
        ASSERT_TRUE(Search(u"snow"));
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(heard.scopes.back(), c.listed);
        EXPECT_EQ(heard.optionBits.back() & SearchUpdatedUT::kNotRestricted, 0) << "kept to the lists";
    }

    // Remove takes the selected folder out; the row after it is selected.
    ::SendMessageW(Basic(CSearchBasicDlg::kFolderList), LB_SETSEL, TRUE, 0);
    Click(Basic(CSearchBasicDlg::kRemoveFolder));
    EXPECT_EQ(pane->GetBasicSearch()->Text(CSearchBasicDlg::kFolderLabel), u"Folders (1):");
    EXPECT_EQ(::SendMessageW(Basic(CSearchBasicDlg::kFolderList), LB_GETSEL, 0, 0), 1);
    ASSERT_TRUE(Search(u"snow"));
    EXPECT_EQ(heard.scopes.back(), (std::vector<std::u16string>{u"category Coast", u"folder " + beach}));

    const std::string artifacts = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/";
    std::filesystem::create_directories(artifacts);
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(parent.GetSafeHwnd()), artifacts + "search-pane-basic.png"));
}

// The browser's search command (2035) makes a new search each time: the
// words, the lists and the criteria of the last one go. From the folder
// tree it is kept to the tree's folder and from the category tree to its
// category (scope 1, "Look in" shown and open, the advanced search
// closed); from the calendar the advanced search opens with scope 0; from
// the file list "Look in" holds the list's selected folders, not its files.
TEST_F(SearchPane, theBrowsersSearchCommandStartsANewSearchKeptToWhatThePaneInFrontHasChosen)
{
    for (const char* name : {"Alps", "Beach"})
        std::filesystem::create_directories(folder.Path(name));
    ASSERT_TRUE(browsetest::MakePicture("-size 32x24 xc:'rgb(20,90,200)'", folder.Path("sea.jpg")));
    CDataManager* data = host->dataManager;
    const DirEntryRefCountPtr alps = data->GetDirEntry(browsetest::W(folder.Path("Alps")).c_str());
    const DirEntryRefCountPtr beach = data->GetDirEntry(browsetest::W(folder.Path("Beach")).c_str());
    const DirEntryRefCountPtr sea = data->GetDirEntry(browsetest::W(folder.Path("sea.jpg")).c_str());
    const CCategory coast(CString(u"Coast"), 0, browsetest::MakeTestCategory(*catalog, u"Coast"), 0);
    CTaskWnd* tasks = pane->GetTaskPane();
    const int basicGroup = pane->GetGroup(1), advancedGroup = pane->GetGroup(2);
    // What the last search left behind: words, a criterion, a folder.
    const auto leaveALastSearch = [&] {
        ::SetWindowTextW(Quick(CSearchQuickDlg::kText), u"snow");
        CMetadataHandler* handler = data->GetMetadataHandler();
        ASSERT_GE(pane->GetAdvancedSearch()->Add(data, handler->GetTagField(CSearchProperty::kTagRating), false, nullptr),
                  0);
        pane->GetBasicSearch()->AddFolder(beach, /*warn=*/false);
        tasks->SetGroupExpanded(advancedGroup, TRUE);
    };
    struct Case
    {
        const char* from;
        std::function<void()> command;
        int scope;
        const char16_t* categories;
        const char16_t* folders;
        bool basicOpen, advancedOpen;
    };
    host->selection.Add(alps);
    host->selection.Add(sea);
    const Case cases[] = {
        {"the folder tree", [&] { pane->SearchInFolder(alps); }, 1, u"Categories (0):", u"Folders (1):", true, false},
        {"the category tree", [&] { pane->SearchInCategory(coast); }, 1, u"Categories (1):", u"Folders (0):", true,
         false},
        {"the calendar", [&] { pane->PrepareSearch(CSearchMainWnd::kPrepareAdvanced); }, 0, u"Categories (0):",
         u"Folders (0):", false, true},
        {"the file list", [&] { pane->PrepareSearch(CSearchMainWnd::kPrepareSelectedFolders); }, 1,
         u"Categories (0):", u"Folders (1):", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.from);
        ASSERT_NO_FATAL_FAILURE(leaveALastSearch());
        c.command();
        win::test::PumpUntilIdle();
        EXPECT_EQ(pane->GetQuickSearch()->Text(CSearchQuickDlg::kText), u"");
        EXPECT_EQ(pane->GetAdvancedSearch()->GetCount(), 0u) << "the criteria go";
        EXPECT_EQ(SearchType(), c.scope);
        EXPECT_EQ(pane->GetQuickSearch()->GetScope(), c.scope);
        EXPECT_EQ(pane->GetBasicSearch()->Text(CSearchBasicDlg::kCategoryLabel), c.categories);
        EXPECT_EQ(pane->GetBasicSearch()->Text(CSearchBasicDlg::kFolderLabel), c.folders);
        EXPECT_EQ(tasks->IsItemVisible(basicGroup) != FALSE, c.scope == 1) << "\"Look in\" shows with scope 1 only";
        if (c.basicOpen)
            EXPECT_TRUE(tasks->IsGroupExpanded(basicGroup));
        // The file list's command leaves the advanced search as it was (open).
        EXPECT_EQ(tasks->IsGroupExpanded(advancedGroup) != FALSE, c.advancedOpen);
    }
    // The folder kept to is the tree's: a search names it alone.
    pane->SearchInFolder(alps);
    win::test::PumpUntilIdle();
    ASSERT_TRUE(Search(u"snow"));
    EXPECT_EQ(heard.scopes.back(), (std::vector<std::u16string>{u"folder " + browsetest::W(folder.Path("Alps"))}));
}

// Each search puts its words and its file name at the top of their
// histories (REG_BINARY in the product key, 100 kept); a word typed again
// in other letters is listed once, as last typed; a new pane's boxes list
// the stored entries.
// Clicks the option button open and the tick box of each of `rows` in its
// list, then Escape (which keeps the ticks); the button's choices then
// hold them.
void ToggleChoices(CChoiceWindowBtn& button, const std::vector<int>& rows)
{
    win::test::Click(win::test::ScreenPoint(button.GetSafeHwnd(), 6, 6));
    win::test::PumpUntilIdle();
    CChoiceWindow* popup = button.GetChoiceWindow();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->IsWindowVisible()) << "a click opens the list";
    CListCtrl& list = *button.GetChoiceList();
    ASSERT_EQ(list.GetItemCount(), button.GetChoiceCount());
    for (int row : rows)
    {
        CRect at;
        ASSERT_TRUE(list.GetItemRect(row, &at, LVIR_BOUNDS));
        win::test::Click(win::test::ScreenPoint(list.m_hWnd, at.left + 10, at.CenterPoint().y));
        win::test::PumpUntilIdle();
    }
    win::test::KeyDown(VK_ESCAPE);
    win::test::KeyUp(VK_ESCAPE);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(popup->IsWindowVisible());
}

std::vector<std::u16string> ChoiceTexts(const CChoiceWindowBtn& button)
{
    std::vector<std::u16string> texts;
    for (int i = 0; i < button.GetChoiceCount(); ++i)
        texts.push_back(button.GetChoiceText(i).GetString());
    return texts;
}

std::vector<int> Ticks(const CChoiceWindowBtn& button)
{
    std::vector<int> ticks;
    for (int i = 0; i < button.GetChoiceCount(); ++i)
        ticks.push_back(button.GetCheck(i) ? 1 : 0);
    return ticks;
}

std::u16string ProgramText(UINT id)
{
    WCHAR text[256] = {};
    ::LoadStringW(AfxGetResourceHandle(), id, text, 256);
    return text;
}

// The quick and basic searches' option buttons (icon 339) list their ticks
// in the program's texts, start from the stored flags, and what the user
// ticks in them is what the search asks: every word or any, whole words,
// the fields, category and folder names, pictures only; sub-folders and
// sub-categories; the fast choice (off: the folders are scanned first). The
// pane's end stores them.
TEST_F(SearchPane, theOptionButtonsTicksAreTheFlagsTheSearchAsksWith)
{
    CSearchQuickDlg* quick = pane->GetQuickSearch();
    CSearchBasicDlg* basic = pane->GetBasicSearch();
    CChoiceWindowBtn& where = quick->GetScopeChoices();
    CChoiceWindowBtn& pictures = quick->GetPictureChoice();
    ASSERT_NE(where.GetSafeHwnd(), nullptr);
    ASSERT_NE(pictures.GetSafeHwnd(), nullptr);
    EXPECT_EQ(ChoiceTexts(where), (std::vector<std::u16string>{ProgramText(1213), ProgramText(1214), ProgramText(1215),
                                                               ProgramText(1217), ProgramText(1216), ProgramText(1218),
                                                               ProgramText(1379)}));
    EXPECT_EQ(ChoiceTexts(where)[3], u"In keywords") << "entry 4 is text 1217";
    EXPECT_EQ(ChoiceTexts(pictures), std::vector<std::u16string>{u"Pictures only"});
    EXPECT_EQ(ChoiceTexts(basic->GetFolderOptions()),
              (std::vector<std::u16string>{u"Include sub-folders", u"Fast search (only what the catalog holds)"}));
    EXPECT_EQ(ChoiceTexts(basic->GetCategoryOptions()), std::vector<std::u16string>{u"Include sub-categories"});
    // The stored 93 (0x5D): every word, captions, keywords, notes, pictures only.
    EXPECT_EQ(Ticks(where), (std::vector<int>{1, 0, 1, 1, 1, 0, 0}));
    EXPECT_EQ(Ticks(pictures), std::vector<int>{1});
    EXPECT_EQ(quick->GetFlags(), uint32_t(kQuickDefault));
    EXPECT_EQ(Ticks(basic->GetFolderOptions()), (std::vector<int>{1, 1}));
    EXPECT_EQ(Ticks(basic->GetCategoryOptions()), std::vector<int>{1});
    EXPECT_TRUE(::IsWindowEnabled(where.GetSafeHwnd()));
    {
        const win::test::Image shot = win::test::RenderWindow(where.GetSafeHwnd());
        int dark = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
            {
                const COLORREF p = shot.At(x, y);
                dark += GetRValue(p) < 100 && GetGValue(p) < 100 && GetBValue(p) < 100;
            }
        EXPECT_GT(dark, 20) << "the button shows its icon's lines";
    }

    // Whole words and folder names ticked, every word and pictures only unticked.
    ASSERT_NO_FATAL_FAILURE(ToggleChoices(where, {0, 1, 6}));
    ASSERT_NO_FATAL_FAILURE(ToggleChoices(pictures, {0}));
    EXPECT_EQ(Ticks(where), (std::vector<int>{0, 1, 1, 1, 1, 0, 1}));
    EXPECT_EQ(quick->GetFlags(), uint32_t(kQuickEntry2 | kQuickGroup19 | kQuickGroup22 | kQuickGroup20 | kQuickNames));
    EXPECT_TRUE(quick->HasChanges());
    ASSERT_TRUE(Search(u"harbour"));
    const WORD bits = heard.optionBits.back();
    EXPECT_EQ(bits & SearchUpdatedUT::kScopeEntry1, 0) << "any of the words";
    EXPECT_NE(bits & SearchUpdatedUT::kScopeEntry2, 0) << "whole words";
    EXPECT_EQ(bits & SearchUpdatedUT::kWordsInNames, SearchUpdatedUT::kWordsInNames) << "folder names";
    EXPECT_EQ(bits & 0x20, 0) << "not category names";
    EXPECT_TRUE(heard.phrases.back().empty()) << "no pictures-only phrase";
    EXPECT_EQ(store->GetSearchOptions().Lock()->quickFlags, int32_t(quick->GetFlags())) << "stored by the search";

    // Sub-folders and the fast choice unticked: the request has no 0x1.
    Click(Quick(CSearchQuickDlg::kScopeRestricted));
    const CCategory sea(CString(u"Sea"), 0, browsetest::MakeTestCategory(*catalog, u"Sea"), 0);
    ASSERT_GE(basic->AddCategory(sea, /*warn=*/false), 0);
    // The other two groups closed, so that the basic one shows whole above the buttons.
    CTaskWnd* tasks = pane->GetTaskPane();
    const auto openOnly = [&](int group) {
        for (int g = 0; g < 3; ++g)
            tasks->SetGroupExpanded(pane->GetGroup(g), g == group);
        win::test::PumpUntilIdle();
    };
    openOnly(1);
    ASSERT_NO_FATAL_FAILURE(ToggleChoices(basic->GetFolderOptions(), {0, 1}));
    ASSERT_NO_FATAL_FAILURE(ToggleChoices(basic->GetCategoryOptions(), {}));
    EXPECT_EQ(basic->GetFlags(), uint32_t(kBasicCategoryEntry));
    ASSERT_TRUE(Search(u"harbour"));
    EXPECT_EQ(heard.optionBits.back() & (SearchUpdatedUT::kSubFolders | SearchUpdatedUT::kSubCategories),
              SearchUpdatedUT::kSubCategories);

    // A reset ticks 125 (category names too); the basic search's Clear all three.
    answerer.AnswerNextDialog(u"");
    win::SetMessageBoxAnswerer([](const win::MessageBoxRequest&) { return IDYES; });
    ::SendMessageW(pane->GetSafeHwnd(), CSearchMainWnd::kCommandMessage, CSearchMainWnd::kResetCommand, 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Ticks(where), (std::vector<int>{1, 0, 1, 1, 1, 1, 0}));
    EXPECT_EQ(Ticks(pictures), std::vector<int>{1});
    EXPECT_EQ(quick->GetFlags(), uint32_t(kQuickReset));
    EXPECT_FALSE(quick->HasChanges());
    EXPECT_EQ(Ticks(basic->GetFolderOptions()), (std::vector<int>{1, 1}));

    // The end of the pane stores the quick flags and the fast choice as they stand.
    openOnly(1);
    ASSERT_NO_FATAL_FAILURE(ToggleChoices(basic->GetFolderOptions(), {1}));
    openOnly(0);
    ASSERT_NO_FATAL_FAILURE(ToggleChoices(where, {5}));
    pane.reset();
    EXPECT_EQ(store->GetSearchOptions().Lock()->quickFlags, int32_t(kQuickDefault));
    EXPECT_EQ(store->GetSearchOptions().Lock()->fastDBSearch, 0);
}

// Runs its answer inside the next modal loop: the posted message is taken
// by the chooser's own loop, once the chooser is made.
class CategoryChooserAnswerer : public CWnd
{
public:
    static constexpr UINT kAnswer = WM_APP + 73;
    std::function<void(CCategoryTreeChooserDlg&)> answer;
    bool found = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kAnswer)
            return CWnd::WindowProc(message, wParam, lParam);
        if (auto* chooser = dynamic_cast<CCategoryTreeChooserDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow())))
        {
            found = true;
            answer(*chooser);
        }
        return 0;
    }
};

// The basic search's Add (3779) opens the category chooser (227) on the
// catalog's categories, all open; OK is off on the heading and on once a
// category is clicked; the category clicked becomes a row (a second time:
// 1236, one row), Cancel adds nothing.
TEST_F(SearchPane, theCategoryChoosersPickBecomesARowOfTheBasicSearch)
{
    const INT64 travel = browsetest::MakeTestCategory(*catalog, u"Travel");
    ASSERT_GT(travel, 0);
    Click(Quick(CSearchQuickDlg::kScopeRestricted));
    CSearchBasicDlg* basic = pane->GetBasicSearch();
    HWND add = Basic(CSearchBasicDlg::kAddCategory);
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(::IsWindowVisible(add));
    std::vector<std::u16string> warned;
    win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
        warned.push_back(box.text);
        return IDOK;
    });
    CategoryChooserAnswerer answerer;
    ASSERT_TRUE(answerer.CreateEx(0, nullptr, u"chooser answerer", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
    const auto pick = [&](int button) {
        bool headingOff = false, categoryOn = false;
        answerer.found = false;
        answerer.answer = [&](CCategoryTreeChooserDlg& chooser) {
            HWND ok = ::GetDlgItem(chooser.GetSafeHwnd(), IDOK);
            CBaseCategoryTreeCtrl* tree = chooser.GetTree();
            HTREEITEM heading = tree ? tree->GetCategoriesHeading() : nullptr;
            // Travel, below Places: the whole tree is open.
            HTREEITEM item = nullptr;
            std::function<void(HTREEITEM)> find = [&](HTREEITEM below) {
                for (HTREEITEM c = tree->GetChildItem(below); c && !item; c = tree->GetNextSiblingItem(c))
                    if (std::u16string(tree->GetItemLabel(c).GetString()) == u"Travel")
                        item = c;
                    else
                        find(c);
            };
            if (heading)
                find(heading);
            if (!item || !(tree->GetItemState(tree->GetParentItem(item), TVIS_EXPANDED) & TVIS_EXPANDED))
            {
                ADD_FAILURE() << "no Travel shown in the chooser";
                chooser.EndDialog(IDCANCEL);
                return;
            }
            CRect label;
            tree->GetItemRect(heading, &label, TRUE);
            win::test::Click(win::test::ScreenPoint(tree->GetSafeHwnd(), label.left + 4, label.CenterPoint().y));
            win::test::PumpUntilIdle();
            headingOff = !::IsWindowEnabled(ok);
            tree->GetItemRect(item, &label, TRUE);
            win::test::Click(win::test::ScreenPoint(tree->GetSafeHwnd(), label.left + 4, label.CenterPoint().y));
            categoryOn = win::test::PumpUntil([&] { return ::IsWindowEnabled(ok) != FALSE; });
            const std::string artifacts = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/";
            std::filesystem::create_directories(artifacts);
            win::test::SavePng(win::test::RenderWindow(chooser.GetSafeHwnd()), artifacts + "category-chooser.png");
            ::SendMessageW(chooser.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(chooser.GetSafeHwnd(), button)));
        };
        answerer.PostMessage(CategoryChooserAnswerer::kAnswer);
        Click(add);
        EXPECT_TRUE(answerer.found) << "the chooser opened";
        EXPECT_TRUE(headingOff) << "OK is off on the heading";
        EXPECT_TRUE(categoryOn) << "OK is on once the category is clicked";
    };
    pick(IDCANCEL);
    EXPECT_TRUE(basic->GetLists().GetCategories().empty());
    EXPECT_EQ(basic->Text(CSearchBasicDlg::kCategoryLabel), u"Categories (0):");
    pick(IDOK);
    ASSERT_EQ(basic->GetLists().GetCategories().size(), 1u);
    EXPECT_EQ(basic->GetLists().GetCategories()[0].GetID(), travel);
    EXPECT_EQ(basic->Text(CSearchBasicDlg::kCategoryLabel), u"Categories (1):");
    EXPECT_TRUE(basic->HasChanges());
    EXPECT_TRUE(warned.empty());
    pick(IDOK);
    EXPECT_EQ(basic->GetLists().GetCategories().size(), 1u) << "listed once";
    EXPECT_EQ(warned, std::vector<std::u16string>{ProgramText(1236)});
    answerer.DestroyWindow();
}

TEST_F(SearchPane, theBoxesRememberTheLastHundredSearchesMostRecentFirst)
{
    ASSERT_TRUE(Search(u"cat"));
    ::SetWindowTextW(Quick(CSearchQuickDlg::kFileName), u"IMG_0042.jpg");
    ASSERT_TRUE(Search(u"dog"));
    ASSERT_TRUE(Search(u"Cat"));
    EXPECT_EQ(ReadSearchHistory(CSearchQuickDlg::kTextHistory), (std::vector<std::u16string>{u"Cat", u"dog"}));
    EXPECT_EQ(ReadSearchHistory(CSearchQuickDlg::kFileNameHistory), std::vector<std::u16string>{u"IMG_0042.jpg"});

    ::SetWindowTextW(Quick(CSearchQuickDlg::kFileName), u"");
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(Search(win32::Utf8ToUtf16("word" + std::to_string(i)).c_str()));
    const std::vector<std::u16string> stored = ReadSearchHistory(CSearchQuickDlg::kTextHistory);
    ASSERT_EQ(stored.size(), kSearchHistoryLimit);
    EXPECT_EQ(stored.front(), u"word99");
    EXPECT_EQ(stored.back(), u"word0") << "Cat and dog pushed out";
    EXPECT_EQ(::SendMessageW(Quick(CSearchQuickDlg::kText), CB_GETCOUNT, 0, 0), 102) << "the box keeps them all";

    // A new pane lists what is stored, in order.
    pane.reset();
    pane = std::make_unique<CSearchMainWnd>(host.get());
    ASSERT_TRUE(pane->Create(&parent, 1));
    EXPECT_EQ(::SendMessageW(Quick(CSearchQuickDlg::kText), CB_GETCOUNT, 0, 0), 100);
    char16_t first[32] = {};
    ::SendMessageW(Quick(CSearchQuickDlg::kText), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
    EXPECT_EQ(std::u16string(first), u"word99");
    EXPECT_EQ(::SendMessageW(Quick(CSearchQuickDlg::kFileName), CB_GETCOUNT, 0, 0), 1);
}

// Save As asks a name (trimmed), writes the pane's searches under it, lists
// and chooses it and tells the browser (kind 48, action 1); after a reset
// choosing it in the list brings the words, the file name and the scope
// back; Save then writes the chosen one without asking.
TEST_F(SearchPane, theSavedSearchBarSavesThePanesSearchUnderANameAndChoosingItLoadsItBack)
{
    ASSERT_NE(Bar(), nullptr);
    EXPECT_FALSE(IsWindowEnabled(BarItem(CSavedSearchWnd::kNames))) << "no saved searches yet";
    ::SetWindowTextW(Quick(CSearchQuickDlg::kText), u"harbour  dawn");
    ::SetWindowTextW(Quick(CSearchQuickDlg::kFileName), u"IMG_0042.jpg");
    answerer.AnswerNextDialog(u"  Coast walks ");
    BarCommand(CSavedSearchWnd::kSaveAsCommand);
    EXPECT_EQ(answerer.caption, u"Save Search As");
    EXPECT_EQ(Bar()->SelectedName(), u"Coast walks");
    EXPECT_TRUE(IsWindowEnabled(BarItem(CSavedSearchWnd::kNames)));
    EXPECT_EQ(heard.savedNotices, std::vector<std::string>{"1 Coast walks"});
    SavedSearch written;
    ASSERT_TRUE(ReadSavedSearchFile(SavedPath(u"Coast walks"), written));
    EXPECT_EQ(written.words, (std::vector<std::u16string>{u"harbour", u"dawn"}));
    EXPECT_EQ(written.fileName, u"IMG_0042.jpg");
    EXPECT_EQ(written.scope, 0u);

    // Reset empties the boxes and chooses nothing; choosing the name loads it.
    win::SetMessageBoxAnswerer([](const win::MessageBoxRequest&) { return IDYES; });
    Click(Button(CSearchControlButtonsDlg::kReset));
    EXPECT_EQ(pane->GetQuickSearch()->Text(CSearchQuickDlg::kText), u"");
    EXPECT_EQ(Bar()->SelectedName(), u"");
    Choose(u"Coast walks");
    EXPECT_EQ(pane->GetQuickSearch()->Text(CSearchQuickDlg::kText), u"harbour dawn");
    EXPECT_EQ(pane->GetQuickSearch()->Text(CSearchQuickDlg::kFileName), u"IMG_0042.jpg");
    EXPECT_FALSE(pane->GetQuickSearch()->HasChanges()) << "as loaded";
    ASSERT_TRUE(Search(u"harbour dawn"));
    EXPECT_EQ(heard.words.back(), (std::vector<std::u16string>{u"harbour", u"dawn"}));

    // Save with a name chosen writes it without a dialog.
    ::SetWindowTextW(Quick(CSearchQuickDlg::kText), u"shell");
    BarCommand(CSavedSearchWnd::kSaveCommand);
    ASSERT_TRUE(ReadSavedSearchFile(SavedPath(u"Coast walks"), written));
    EXPECT_EQ(written.words, std::vector<std::u16string>{u"shell"});
    EXPECT_EQ(heard.savedNotices.size(), 1u) << "no second creation";

    const std::string artifacts = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/";
    std::filesystem::create_directories(artifacts);
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(parent.GetSafeHwnd()), artifacts + "search-pane-saved.png"));
}

// A saved search chosen and then changed: Search first asks whether to save
// it (21566), and saves on Yes; with nothing chosen, a changed search asks
// nothing before it runs.
TEST_F(SearchPane, searchingAChangedSavedSearchAsksToSaveItFirst)
{
    ::SetWindowTextW(Quick(CSearchQuickDlg::kText), u"snow");
    answerer.AnswerNextDialog(u"Winter");
    BarCommand(CSavedSearchWnd::kSaveAsCommand);
    ASSERT_EQ(Bar()->SelectedName(), u"Winter");
    struct Case
    {
        int answer;
        const char16_t* saved; // the words in the file after the search
    };
    for (const Case c : {Case{IDNO, u"snow"}, Case{IDYES, u"glacier"}})
    {
        SCOPED_TRACE(c.answer);
        std::vector<std::u16string> asked;
        win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
            asked.push_back(box.text);
            return c.answer;
        });
        ::SetWindowTextW(Quick(CSearchQuickDlg::kText), u"glacier");
        ::SendMessageW(pane->GetQuickSearch()->GetSafeHwnd(), WM_COMMAND,
                       MAKEWPARAM(CSearchQuickDlg::kText, CBN_EDITCHANGE), LPARAM(Quick(CSearchQuickDlg::kText)));
        ASSERT_TRUE(Search(u"glacier")) << "the search runs after the question";
        EXPECT_EQ(asked, std::vector<std::u16string>{u"The saved search has changed. Save it before searching?"});
        SavedSearch written;
        ASSERT_TRUE(ReadSavedSearchFile(SavedPath(u"Winter"), written));
        EXPECT_EQ(written.words, std::vector<std::u16string>{c.saved});
    }
    // Nothing chosen: no question.
    ::SendMessageW(BarItem(CSavedSearchWnd::kNames), CB_SETCURSEL, WPARAM(-1), 0);
    int asked = 0;
    win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest&) { return ++asked, IDYES; });
    ASSERT_TRUE(Search(u"ice"));
    EXPECT_EQ(asked, 0);
}

// Delete asks (21419) and tells the browser (action 3); the list follows
// when the notice comes back, keeping another chosen name and choosing
// nothing when the chosen one went. Renames (2) and opens (4) told by
// others are followed too.
TEST_F(SearchPane, theBarFollowsSavedSearchesDeletedRenamedAndOpened)
{
    for (const char16_t* name : {u"Alps", u"Beach", u"City"})
    {
        ::SetWindowTextW(Quick(CSearchQuickDlg::kText), name);
        answerer.AnswerNextDialog(name);
        BarCommand(CSavedSearchWnd::kSaveAsCommand);
    }
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Alps", u"Beach", u"City"}));
    win::SetMessageBoxAnswerer([](const win::MessageBoxRequest&) { return IDYES; });
    Choose(u"Beach");
    heard.savedNotices.clear();
    BarCommand(CSavedSearchWnd::kDeleteButton);
    EXPECT_EQ(heard.savedNotices, std::vector<std::string>{"3 Beach"});
    EXPECT_FALSE(std::filesystem::exists(win32::Utf16ToUtf8(SavedPath(u"Beach"))));
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Alps", u"City"}));
    EXPECT_EQ(Bar()->SelectedName(), u"") << "the deleted one was chosen";

    // Another deleted elsewhere: the chosen one stays chosen.
    Choose(u"City");
    std::filesystem::remove(win32::Utf16ToUtf8(SavedPath(u"Alps")));
    SavedSearchUT deleted;
    deleted.action = SavedSearchUT::kDeleted;
    deleted.name = CString(u"Alps");
    host->Notify(&deleted);
    EXPECT_EQ(Names(), std::vector<std::u16string>{u"City"});
    EXPECT_EQ(Bar()->SelectedName(), u"City");

    // Renamed elsewhere: the chosen one under its new name.
    Bar()->GetFolder().Rename(u"City", u"Town");
    SavedSearchUT renamed;
    renamed.action = SavedSearchUT::kRenamed;
    renamed.name = CString(u"City");
    renamed.newName = CString(u"Town");
    host->Notify(&renamed);
    EXPECT_EQ(Bar()->SelectedName(), u"Town");

    // Opened from elsewhere: loaded and chosen.
    Click(Button(CSearchControlButtonsDlg::kReset));
    EXPECT_EQ(Bar()->SelectedName(), u"");
    SavedSearchUT open;
    open.action = SavedSearchUT::kOpen;
    open.name = CString(u"Town");
    host->Notify(&open);
    EXPECT_EQ(Bar()->SelectedName(), u"Town");
    EXPECT_EQ(pane->GetQuickSearch()->Text(CSearchQuickDlg::kText), u"City");
}

// Runs each step in the next dialog that becomes the active window (the
// picker, a picker opened again; message boxes are answered elsewhere): a
// timer of the driver looks for it while the modal loops run.
class WhileModal : public CWnd
{
public:
    static constexpr UINT_PTR kLook = 12;
    std::vector<std::function<void(HWND)>> steps;
    bool answered = false; // set by a step that closed its dialog
    HWND last = nullptr;   // the dialog the last step was run in
    void Next(std::function<void(HWND)> then)
    {
        steps.push_back(std::move(then));
        ::SetTimer(m_hWnd, kLook, /*ms=*/5, nullptr);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_TIMER || wParam != kLook)
            return CWnd::WindowProc(message, wParam, lParam);
        HWND shown = ::GetActiveWindow();
        if (steps.empty())
            ::KillTimer(m_hWnd, kLook);
        if (steps.empty() || !shown || shown == last || !dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(shown)))
            return 0;
        auto step = std::move(steps.front());
        steps.erase(steps.begin());
        last = shown;
        answered = false;
        step(shown);
        // A step that failed closes the dialog rather than leave it waiting.
        if (!answered && ::IsWindow(shown))
        {
            steps.clear();
            ::SendMessageW(shown, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
        return 0;
    }
};

class AdvancedSearch : public SearchPane
{
protected:
    void SetUp() override
    {
        // The field names come from the metadata library's texts, as in the program.
        SetStringResourceLoader(&LoadStringW);
        SelectColorScheme(kColorSchemeLight);
        SearchPane::SetUp();
        parent.MoveWindow(0, 0, 330, 560);
        pane->MoveWindow(0, 0, 330, 560);
        ASSERT_TRUE(driver.CreateEx(0, nullptr, u"driver", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
        handler = host->dataManager->GetMetadataHandler();
        ASSERT_NE(handler, nullptr);

        ASSERT_NE(pane->GetAdvancedDialog(), nullptr);
    }
    void TearDown() override
    {
        if (driver.GetSafeHwnd())
            driver.DestroyWindow();
        SearchPane::TearDown();
        SetStringResourceLoader(nullptr);
    }
    CSearchAdvancedDlg& Dialog() { return *pane->GetAdvancedDialog(); }
    CSearchAdvancedListView& List() { return Dialog().GetList(); }
    std::u16string FieldName(int tag) { return handler->GetTagField(static_cast<METADATA_TAG>(tag))->GetDisplayName().GetText(); }
    // In the picker that shows: the field's box ticked by a click, then OK
    // (or Cancel when no tag is given).
    void PickInNextPicker(int tag)
    {
        driver.Next([this, tag](HWND d) {
            auto* picker = dynamic_cast<CMultiplePropertyPickerDialog*>(CWnd::FromHandlePermanent(d));
            ASSERT_NE(picker, nullptr) << "the property picker shows";
            char16_t title[128] = {};
            ::GetWindowTextW(d, title, 128);
            pickerTitles.push_back(title);
            if (tag < 0)
            {
                driver.answered = true;
                ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                return;
            }
            CTreeCtrl& tree = picker->GetTree();
            HTREEITEM found = nullptr;
            for (HTREEITEM item = tree.GetRootItem(); item && !found; item = GetNextTreeItemPreorder(tree, item))
                if (!tree.GetChildItem(item) && std::u16string(tree.GetItemText(item).GetString()) == FieldName(tag))
                    found = item;
            ASSERT_NE(found, nullptr) << "the field is offered";
            tree.EnsureVisible(found);
            CRect label;
            ASSERT_TRUE(tree.GetItemRect(found, &label, TRUE));
            ASSERT_TRUE(win::test::input::MouseClick(
                tree.GetSafeHwnd(),
                POINT{label.left - CMultiplePropertyPickerDialogTree::kStateImageWidth / 2, (label.top + label.bottom) / 2}));
            win::test::PumpUntilIdle();
            EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d, IDOK))) << "the field was ticked";
            driver.answered = true;
            ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(::GetDlgItem(d, IDOK)));
        });
    }
    void ClickAdd()
    {
        ::SendMessageW(Dialog().GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(CSearchAdvancedDlg::kAdd, BN_CLICKED),
                       LPARAM(::GetDlgItem(Dialog().GetSafeHwnd(), CSearchAdvancedDlg::kAdd)));
        win::test::PumpUntilIdle();
    }
    // A click at the middle of an area of a row, as the user makes it.
    void ClickRowArea(int row, RECT SearchCriterionRow::*area)
    {
        List().UpdateWindow();
        const SearchCriterionRow* r = List().GetRow(row);
        ASSERT_NE(r, nullptr);
        const RECT& at = r->*area;
        ASSERT_LT(at.left, at.right) << "the area was drawn";
        ASSERT_TRUE(win::test::input::MouseClick(List().GetSafeHwnd(), POINT{(at.left + at.right) / 2, (at.top + at.bottom) / 2}));
        win::test::PumpUntilIdle();
    }
    std::string RowText(int row) { return win32::Utf16ToUtf8(List().GetItemText(row, 0).GetString()); }
    std::string Column(int tag)
    {
        return std::to_string(DWORD(static_cast<UINT64>(handler->GetTagField(static_cast<METADATA_TAG>(tag))->GetQueryId()) & 0xFFFFFFFFu));
    }
    WhileModal driver;
    CMetadataHandler* handler = nullptr;
    std::vector<std::u16string> pickerTitles;
    static constexpr int kRating = 21;
};

TEST_F(AdvancedSearch, thePaneStacksItsThreeSearchesAsGroupsAndShowsTheBasicOneOnlyWithScopeOne)
{
    CTaskWnd* tasks = pane->GetTaskPane();
    ASSERT_NE(tasks, nullptr);
    const UINT titles[3] = {1237, 1238, 1239};
    for (int which = 0; which < 3; ++which)
    {
        WCHAR text[64] = {};
        ::LoadStringW(AfxGetResourceHandle(), titles[which], text, 64);
        EXPECT_EQ(std::u16string(tasks->GetGroupCaption(pane->GetGroup(which)).GetString()), text);
        EXPECT_TRUE(tasks->IsGroupExpanded(pane->GetGroup(which))) << "\"SearchPaneFlags\" 7 opens all three";
    }
    EXPECT_EQ(tasks->GetItemWindow(tasks->GetFirstChild(pane->GetGroup(2))), &Dialog());
    EXPECT_FALSE(tasks->IsItemVisible(pane->GetGroup(1))) << "scope 0 hides the basic search";
    Click(Quick(CSearchQuickDlg::kScopeRestricted));
    EXPECT_TRUE(tasks->IsItemVisible(pane->GetGroup(1)));
    EXPECT_TRUE(tasks->IsGroupExpanded(pane->GetGroup(1)));
    // Rendered open between the quick and the advanced searches, with a
    // folder and a category listed.
    ASSERT_GE(pane->GetBasicSearch()->AddFolder(host->dataManager->GetDirEntry(browsetest::W(folder.path).c_str()),
                                                /*warn=*/false),
              0);
    ASSERT_GE(pane->GetBasicSearch()->AddCategory(
                  CCategory(CString(u"Coast"), 0, browsetest::MakeTestCategory(*catalog, u"Coast"), 0), /*warn=*/false),
              0);
    pane->MoveWindow(0, 0, 260, 620);
    win::test::PumpUntilIdle();
    const win::test::Image open = win::test::RenderWindow(pane->GetSafeHwnd());
    EXPECT_TRUE(win::test::SavePng(open, std::string(LUMIO_BINARY_DIR) + "/test-artifacts/search-pane-basic-open.png"));
    RECT basicRect{}, quickRect{}, advancedRect{};
    ::GetWindowRect(pane->GetBasicSearch()->GetSafeHwnd(), &basicRect);
    ::GetWindowRect(pane->GetQuickSearch()->GetSafeHwnd(), &quickRect);
    ::GetWindowRect(Dialog().GetSafeHwnd(), &advancedRect);
    EXPECT_TRUE(pane->GetBasicSearch()->IsWindowVisible());
    EXPECT_GE(basicRect.top, quickRect.bottom) << "below the quick search";
    EXPECT_LE(basicRect.bottom, advancedRect.top) << "above the advanced search";
    EXPECT_EQ(pane->GetBasicSearch()->Text(CSearchBasicDlg::kFolderLabel), u"Folders (1):");
    pane->MoveWindow(0, 0, 260, 400);
    Click(Quick(CSearchQuickDlg::kScopeAnywhere));
    EXPECT_FALSE(tasks->IsItemVisible(pane->GetGroup(1)));
    // A search stores the open groups.
    tasks->SetGroupExpanded(pane->GetGroup(2), FALSE);
    ASSERT_TRUE(Search(u"harbour"));
    EXPECT_EQ(store->GetSearchOptions().Lock()->paneFlags, 3);
}

TEST_F(AdvancedSearch, pickedFieldsBecomeCriteriaOnceEditedInPlaceAndGoWithTheSearchAsPhrases)
{
    // Add: the picker (title 1338), the rating ticked.
    PickInNextPicker(kRating);
    ClickAdd();
    WCHAR title[128] = {};
    ::LoadStringW(AfxGetResourceHandle(), CSearchAdvancedDlg::kTextPickerTitle, title, 128);
    ASSERT_EQ(pickerTitles, std::vector<std::u16string>{title});
    ASSERT_EQ(List().GetItemCount(), 1);
    ASSERT_EQ(pane->GetAdvancedSearch()->GetCount(), 1u);
    EXPECT_TRUE(Dialog().HasChanges());

    // The same field again: 1236, and the picker once more (it was the last picked), then Cancel.
    std::vector<std::u16string> told;
    win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
        told.push_back(box.text);
        return IDOK;
    });
    PickInNextPicker(kRating);
    PickInNextPicker(-1);
    ClickAdd();
    WCHAR listed[256] = {};
    ::LoadStringW(AfxGetResourceHandle(), CAdvancedSearchCriteria::kTextAlreadyListed, listed, 256);
    EXPECT_EQ(told, std::vector<std::u16string>{listed});
    EXPECT_EQ(pickerTitles.size(), 3u);
    EXPECT_EQ(List().GetItemCount(), 1);

    // The operator: a click drops its combo (one row per operator, at most 6 high).
    CSearchProperty* rating = pane->GetAdvancedSearch()->GetAt(0);
    ClickRowArea(0, &SearchCriterionRow::oper);
    CComboBox& operators = List().GetOperatorCombo();
    ASSERT_TRUE(operators.IsWindowVisible());
    EXPECT_EQ(operators.GetCount(), int(rating->GetOperators().size()));
    int atLeast = -1;
    for (int i = 0; i < operators.GetCount(); ++i)
        if (operators.GetItemData(i) == DWORD_PTR(QPO_AT_LEAST))
            atLeast = i;
    ASSERT_GE(atLeast, 0);
    operators.SetCurSel(atLeast);
    ::SendMessageW(List().GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(CSearchAdvancedListView::kOperatorCombo, CBN_SELCHANGE),
                   LPARAM(operators.GetSafeHwnd()));
    win::test::PumpUntilIdle();
    EXPECT_FALSE(operators.IsWindowVisible());
    EXPECT_EQ(rating->GetOperator(), QPO_AT_LEAST);
    EXPECT_TRUE(List().GetEdited());

    // The value: an edit over it; Enter takes 3; Escape drops a 5; letters are refused (1371).
    ClickRowArea(0, &SearchCriterionRow::first);
    CEdit& edit = List().GetEdit(CSearchAdvancedListView::kFirstEdit);
    ASSERT_TRUE(edit.IsWindowVisible());
    EXPECT_EQ(::GetFocus(), edit.GetSafeHwnd());
    ::SetWindowTextW(edit.GetSafeHwnd(), u"3");
    ASSERT_TRUE(win::test::input::KeyClick(edit.GetSafeHwnd(), VK_RETURN));
    win::test::PumpUntilIdle();
    EXPECT_FALSE(edit.IsWindowVisible());
    EXPECT_EQ(static_cast<CIntSearchProperty*>(rating)->low, 3);
    ClickRowArea(0, &SearchCriterionRow::first);
    ::SetWindowTextW(edit.GetSafeHwnd(), u"5");
    ASSERT_TRUE(win::test::input::KeyClick(edit.GetSafeHwnd(), VK_ESCAPE));
    win::test::PumpUntilIdle();
    EXPECT_FALSE(edit.IsWindowVisible());
    EXPECT_EQ(static_cast<CIntSearchProperty*>(rating)->low, 3) << "Escape keeps the value";
    told.clear();
    ClickRowArea(0, &SearchCriterionRow::first);
    ::SetWindowTextW(edit.GetSafeHwnd(), u"abc");
    ASSERT_TRUE(win::test::input::KeyClick(edit.GetSafeHwnd(), VK_RETURN));
    win::test::PumpUntilIdle();
    WCHAR notANumber[256] = {};
    ::LoadStringW(AfxGetResourceHandle(), CSearchProperty::kTextNotANumber, notANumber, 256);
    EXPECT_EQ(told, std::vector<std::u16string>{notANumber});
    EXPECT_EQ(static_cast<CIntSearchProperty*>(rating)->low, 3);
    win::SetMessageBoxAnswerer(nullptr);
    // The row's sentence: name, operator, value.
    List().UpdateWindow();
    WCHAR operatorText[64] = {};
    ::LoadStringW(AfxGetResourceHandle(), CSearchProperty::kTextOperatorBase + QPO_AT_LEAST, operatorText, 64);
    EXPECT_EQ(RowText(0), win32::Utf16ToUtf8(FieldName(kRating) + u" " + operatorText + u" 3"));

    // The search carries the criterion's phrase.
    ASSERT_TRUE(Search(u""));
    ASSERT_EQ(heard.phrases.size(), 1u);
    // After the quick search's pictures-only phrase.
    ASSERT_EQ(heard.phrases.back().size(), 2u);
    EXPECT_EQ(heard.phrases.back()[0], "AssetTypeID 1 0");
    EXPECT_EQ(heard.phrases.back()[1], Column(kRating) + " 6 3");

    // Saved under a name and loaded back: the same criterion, no changes.
    answerer.AnswerNextDialog(u"rated three");
    BarCommand(CSavedSearchWnd::kSaveAsCommand);
    EXPECT_FALSE(Dialog().HasChanges());
    win::SetMessageBoxAnswerer([](const win::MessageBoxRequest&) { return IDYES; });
    Click(Button(CSearchControlButtonsDlg::kReset));
    win::SetMessageBoxAnswerer(nullptr);
    EXPECT_EQ(List().GetItemCount(), 0) << "Reset empties the criteria";
    Choose(u"rated three");
    ASSERT_EQ(List().GetItemCount(), 1);
    EXPECT_EQ(pane->GetAdvancedSearch()->GetAt(0)->GetOperator(), QPO_AT_LEAST);
    EXPECT_FALSE(Dialog().HasChanges());

    // Remove takes the selected row out.
    List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(Dialog().GetSafeHwnd(), CSearchAdvancedDlg::kRemove)));
    win::test::PumpUntilIdle();
    const std::string png = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/search-pane-groups.png";
    std::filesystem::create_directories(std::filesystem::path(png).parent_path());
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(parent.GetSafeHwnd()), png));
    ::SendMessageW(Dialog().GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(CSearchAdvancedDlg::kRemove, BN_CLICKED),
                   LPARAM(::GetDlgItem(Dialog().GetSafeHwnd(), CSearchAdvancedDlg::kRemove)));
    win::test::PumpUntilIdle();
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_TRUE(Dialog().HasChanges());
}

TEST_F(AdvancedSearch, aStateSavedFromOnePaneIsPutBackIntoAnother)
{
    PickInNextPicker(kRating);
    ClickAdd();
    ASSERT_EQ(List().GetItemCount(), 1);
    static_cast<CIntSearchProperty*>(pane->GetAdvancedSearch()->GetAt(0))->low = 4;
    ::SetWindowTextW(Quick(CSearchQuickDlg::kText), u"harbour boats");
    ::SendMessageW(pane->GetQuickSearch()->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(CSearchQuickDlg::kText, CBN_EDITCHANGE),
                   LPARAM(Quick(CSearchQuickDlg::kText)));
    pane->GetTaskPane()->SetGroupExpanded(pane->GetGroup(0), FALSE);
    SearchPaneState state;
    pane->SaveState(state);
    EXPECT_EQ(state.openGroups, 6u);
    EXPECT_TRUE(state.hasQuick);
    EXPECT_TRUE(state.hasAdvanced);

    CSearchMainWnd other(host.get());
    ASSERT_TRUE(other.Create(&parent, 2));
    other.RestoreState(state);
    win::test::PumpUntilIdle();
    EXPECT_EQ(other.GetQuickSearch()->Text(CSearchQuickDlg::kText), u"harbour boats");
    ASSERT_EQ(other.GetAdvancedSearch()->GetCount(), 1u);
    EXPECT_EQ(static_cast<CIntSearchProperty*>(other.GetAdvancedSearch()->GetAt(0))->low, 4);
    EXPECT_EQ(other.GetAdvancedDialog()->GetList().GetItemCount(), 1);
    EXPECT_FALSE(other.GetTaskPane()->IsGroupExpanded(other.GetGroup(0)));
    EXPECT_TRUE(other.GetTaskPane()->IsGroupExpanded(other.GetGroup(2)));
    EXPECT_EQ(store->GetSearchOptions().Lock()->paneFlags, 6);
}
// The search pane's bar (pane 2007): its window is made when the pane
// first shows; a state handed to it before then is kept and applied at
// that moment (the open groups, the words, the criteria), and the bar's
// state is the window's from then on.
TEST_F(AdvancedSearch, aStateGivenToTheBarBeforeItsFirstShowingIsAppliedWhenItShows)
{
    PickInNextPicker(kRating);
    ClickAdd();
    ASSERT_EQ(List().GetItemCount(), 1);
    static_cast<CIntSearchProperty*>(pane->GetAdvancedSearch()->GetAt(0))->low = 2;
    ::SetWindowTextW(Quick(CSearchQuickDlg::kText), u"old harbour");
    ::SendMessageW(pane->GetQuickSearch()->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(CSearchQuickDlg::kText, CBN_EDITCHANGE),
                   LPARAM(Quick(CSearchQuickDlg::kText)));
    pane->GetTaskPane()->SetGroupExpanded(pane->GetGroup(2), FALSE);
    auto state = std::make_shared<SearchPaneState>();
    pane->SaveState(*state);

    CSearchBar bar(host.get());
    ASSERT_TRUE(bar.Create(u"Search", &parent, CRect(0, 0, 250, 380), CSearchBar::kPaneId, WS_CHILD));
    EXPECT_EQ(bar.GetPaneWindow(), nullptr) << "no window before the first showing";
    EXPECT_EQ(bar.GetState(), nullptr) << "nor a state of its own";
    bar.SetState(state);
    bar.SetState(state); // the same state again changes nothing
    win::test::PumpUntilIdle();
    ASSERT_EQ(bar.GetPaneWindow(), nullptr);

    bar.ShowWindow(SW_SHOW);
    bar.MoveWindow(0, 0, 250, 390);
    win::test::PumpUntilIdle();
    CSearchMainWnd* shown = bar.GetPaneWindow();
    ASSERT_NE(shown, nullptr) << "made at the first showing";
    EXPECT_EQ(shown->GetQuickSearch()->Text(CSearchQuickDlg::kText), u"old harbour");
    ASSERT_EQ(shown->GetAdvancedSearch()->GetCount(), 1u);
    EXPECT_EQ(static_cast<CIntSearchProperty*>(shown->GetAdvancedSearch()->GetAt(0))->low, 2);
    EXPECT_EQ(shown->GetAdvancedDialog()->GetList().GetItemCount(), 1);
    EXPECT_TRUE(shown->GetTaskPane()->IsGroupExpanded(shown->GetGroup(0)));
    EXPECT_FALSE(shown->GetTaskPane()->IsGroupExpanded(shown->GetGroup(2)));
    EXPECT_EQ(shown->OpenGroups(), state->openGroups);

    // From now on the bar answers the window's state and gives it a new one at once.
    const std::shared_ptr<SearchPaneState> now = bar.GetState();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->openGroups, state->openGroups);
    auto other = std::make_shared<SearchPaneState>(*state);
    other->openGroups = 7;
    bar.SetState(other);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(shown->GetTaskPane()->IsGroupExpanded(shown->GetGroup(2)));
    bar.DestroyWindow();
}
} // namespace searchpanetest
