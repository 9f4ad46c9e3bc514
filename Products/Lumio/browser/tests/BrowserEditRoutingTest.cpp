// The Edit and File commands of the browse mode's frame, in this process,
// offscreen, on a folder of camera JPEGs, by the pane holding the focus: the
// tree panes, the baskets and the calendar (panes of the test that write
// down what they are sent) take the commands on their own selection; the
// list deletes (to the desktop's trash), renames one picture in place and
// hands three to the batch rename tool, makes a new folder; an area without
// the command does nothing. The folder watch is off while a paste, delete or
// new folder runs and on again after every one of them, a question answered
// No included.
#include "FrameTestSupport.h"

#include "Common/items/DataManager.h"
#include "Common/items/SelectionProperties.h"
#include "Products/Lumio/browse/MoveCopyExtractDlg.h"
#include "Platform/windows/Menu.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browser/BrowserBatchTools.h"
#include "Products/Lumio/browser/BrowserEditCommands.h"

#include <functional>

namespace browser_edit_routing_test
{
using namespace shelltest;
using F = CBrowserFrame;
using E = CBrowserEditCommands;

const char* const kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
const char* const kPictures[] = {"f1-exif.jpg", "f2-exif.jpg", "f3-exif.jpg"};
constexpr UINT kSelectAll = 2037;

// Whether the frame's watch of the pictures' folder runs, as a pane or a
// box sees it while the command is under way.
std::function<bool()>& Watching()
{
    static std::function<bool()> watching;
    return watching;
}

// A pane that writes down the commands sent to it and whether the folder
// watch ran as each came; its summary allows everything for one entry.
class RecordingPane : public CLumioDockingControlBar
{
public:
    RecordingPane()
    {
        own.Set(/*canDelete=*/TRUE, /*canMove=*/TRUE, /*canCopy=*/TRUE, /*canRename=*/TRUE, /*anyFile=*/TRUE,
                /*anyFolder=*/TRUE, /*allPictures=*/FALSE);
        own.count = 1;
    }
    CSelectionProperties* GetSelectionProperties() override { return &own; }
    CDirRefTable GetSelectedEntries() override { return chosen; }
    CSelectionProperties own;
    CDirRefTable chosen;
    std::vector<std::pair<UINT, bool>> got;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && lParam == 0)
            got.emplace_back(LOWORD(wParam), Watching() && Watching()());
        return CLumioDockingControlBar::WindowProc(message, wParam, lParam);
    }
};
std::unique_ptr<CLumioDockingControlBar> MakeRecordingPane(CBrowser&, UINT)
{
    return std::make_unique<RecordingPane>();
}
constexpr UINT kRecordedPanes[] = {F::kFolders, F::kCategories, F::kFavourites,
                                   F::kCalendar, F::kImageBasket, F::kBurnBasket};

// The batch tool asked for, with how many files.
struct BatchAsked
{
    UINT command = 0;
    int files = -1;
};
BatchAsked& Asked()
{
    static BatchAsked asked;
    return asked;
}
void RecordBatchTool(CBrowserFrame&, browser::BatchToolRun& run)
{
    Asked() = {run.command, run.files.GetCount()};
}

// Counts update 47 as the frame's observers hear it.
class BeforeFileCommand : public Observer
{
public:
    int Update(Observable*, UpdateType* what) override
    {
        heard += what && what->kind == E::kUpdateBeforeFileCommand ? 1 : 0;
        return 0;
    }
    int heard = 0;
};

class BrowserEditRouting : public browsertest::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        for (UINT pane : kRecordedPanes)
            SetBrowserPaneMaker(pane, &MakeRecordingPane);
        browser::SetBatchToolRunner(&RecordBatchTool);
        fs::create_directories(Path("pics"));
        for (const char* name : kPictures)
            fs::copy_file(std::string(kSamples) + name, Path("pics/") + name);
    }
    void TearDown() override
    {
        browser::SetBatchToolRunner(nullptr);
        for (UINT pane : kRecordedPanes)
            SetBrowserPaneMaker(pane, nullptr);
        Watching() = nullptr;
        FrameTest::TearDown();
    }
    static bool Enabled(CBrowserFrame& frame, UINT id)
    {
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, id, u"x");
        SendMessageW(frame.GetSafeHwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
        const bool on = !(GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED);
        DestroyMenu(menu);
        return on;
    }
    // The keyboard focus in an area: the list, or a control inside a pane.
    static void Focus(CBrowserFrame& frame, int area)
    {
        if (area == F::kFocusList)
        {
            SetFocus(frame.GetFolderView()->GetListWindow());
            win::test::PumpUntilIdle();
            return;
        }
        UINT id = 0;
        switch (area)
        {
        case F::kFocusFolders: id = F::kFolders; break;
        case F::kFocusCategories: id = F::kCategories; break;
        case F::kFocusFavourites: id = F::kFavourites; break;
        case F::kFocusCalendar: id = F::kCalendar; break;
        case F::kFocusImageBasket: id = F::kImageBasket; break;
        case F::kFocusBurnBasket: id = F::kBurnBasket; break;
        default: id = F::kSearch; break;
        }
        CLumioDockingControlBar* pane = frame.GetPane(id);
        ASSERT_NE(pane, nullptr) << id;
        pane->ShowControlBar(TRUE, /*delay=*/FALSE, /*activate=*/FALSE);
        HWND inside = GetDlgItem(pane->GetSafeHwnd(), 4242);
        if (!inside)
            inside = CreateWindowExW(0, u"Button", u"x", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 4, 30, 60, 20,
                                     pane->GetSafeHwnd(), reinterpret_cast<HMENU>(4242), nullptr, nullptr);
        SetFocus(inside);
        win::test::PumpUntilIdle();
    }
};

// Who carries each command in each area, what it did, and the watch on
// again after it.
TEST_F(BrowserEditRouting, handsEachCommandToThePaneInFrontWithTheWatchSuspended)
{
    auto frame = Make();
    frame->Navigate(W(Path("pics")));
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->GetFolderView()->GetShownEntries().GetCount() == 3; }));
    const std::u16string folder = W(Path("pics"));
    Watching() = [&] { return frame->IsWatchingFolder(folder); };
    ASSERT_TRUE(win::test::PumpUntil([&] { return Watching()(); })) << "the folder shown is watched";
    BeforeFileCommand observer;
    frame->Attach(&observer);
    // Every question answered No; the watch state written down as it shows.
    std::vector<bool> watchedAtQuestion;
    const win::MessageBoxAnswerer earlier = win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest&) {
        watchedAtQuestion.push_back(Watching()());
        return IDNO;
    });
    const auto pane = [&](UINT id) { return dynamic_cast<RecordingPane*>(frame->GetPane(id)); };
    for (UINT id : kRecordedPanes)
        ASSERT_NE(pane(id), nullptr) << id;

    struct Case
    {
        int area;
        int selected; // pictures selected in the list (3: all)
        UINT command;
        UINT paneGot;       // the pane that is sent the command (0: none)
        bool watchedInPane; // the watch as it came there
        bool enabled;
        bool heard47;
    };
    const Case cases[] = {
        {F::kFocusFolders, 1, E::ID_EDIT_DELETE, F::kFolders, false, true, true},
        {F::kFocusFolders, 1, E::ID_EDIT_PASTE1, F::kFolders, false, true, false},
        {F::kFocusFolders, 1, E::ID_FILE_NEW_FOLDER, F::kFolders, false, true, false},
        {F::kFocusFolders, 1, E::ID_EDIT_RENAME, F::kFolders, true, true, true},
        {F::kFocusFolders, 1, E::ID_EDIT_CUT1, F::kFolders, true, true, false},
        {F::kFocusFavourites, 1, E::ID_EDIT_COPY1, F::kFavourites, true, true, false},
        {F::kFocusFavourites, 1, E::ID_EDIT_DELETE, F::kFavourites, false, true, true},
        {F::kFocusCategories, 1, E::ID_EDIT_RENAME, F::kCategories, true, true, true},
        {F::kFocusCategories, 1, E::ID_EDIT_PASTE1, F::kCategories, false, true, false},
        // A category tree makes no folders; the list behind it neither.
        {F::kFocusCategories, 1, E::ID_FILE_NEW_FOLDER, 0, false, false, false},
        {F::kFocusBurnBasket, 1, E::ID_EDIT_CUT1, F::kBurnBasket, true, true, false},
        {F::kFocusBurnBasket, 1, E::ID_EDIT_DELETE, F::kBurnBasket, false, true, true},
        {F::kFocusImageBasket, 1, E::ID_EDIT_DELETE, F::kImageBasket, false, true, true},
        {F::kFocusImageBasket, 1, E::ID_EDIT_CUT1, 0, false, false, false},
        {F::kFocusImageBasket, 1, E::ID_EDIT_PASTE1, 0, false, false, false},
        {F::kFocusCalendar, 1, E::ID_EDIT_RENAME, F::kCalendar, true, true, true},
        {F::kFocusCalendar, 1, E::ID_EDIT_DELETE, 0, false, false, false},
        // The search pane has none of them.
        {F::kFocusSearch, 1, E::ID_EDIT_DELETE, 0, false, false, false},
        {F::kFocusSearch, 1, E::ID_EDIT_RENAME, 0, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "area " << c.area << " command " << c.command);
        frame->GetFolderView()->SelectPath(W(Path("pics/f1-exif.jpg")));
        ASSERT_TRUE(win::test::PumpUntil([&] { return frame->GetFolderView()->GetSelectionProperties()->GetCount() == 1; }));
        Focus(*frame, c.area);
        ASSERT_EQ(frame->GetCurrentFocusArea(), c.area);
        for (UINT id : kRecordedPanes)
            pane(id)->got.clear();
        observer.heard = 0;
        EXPECT_EQ(Enabled(*frame, c.command), c.enabled);
        SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, c.command, 0);
        win::test::PumpUntilIdle();
        for (UINT id : kRecordedPanes)
        {
            const auto& got = pane(id)->got;
            if (id != c.paneGot)
                EXPECT_TRUE(got.empty()) << "pane " << id << " was sent " << got.front().first;
            else
            {
                ASSERT_EQ(got.size(), 1u) << "pane " << id;
                EXPECT_EQ(got[0].first, c.command);
                EXPECT_EQ(got[0].second, c.watchedInPane);
            }
        }
        EXPECT_EQ(observer.heard, c.heard47 ? 1 : 0);
        EXPECT_TRUE(Watching()()) << "watched again after it";
        // The list behind the pane was left alone.
        for (const char* name : kPictures)
            EXPECT_TRUE(fs::exists(Path("pics/") + name)) << name;
        EXPECT_FALSE(fs::exists(Path("pics/New Folder")));
    }
    EXPECT_TRUE(watchedAtQuestion.empty()) << "no question asked for a pane";

    // The list in front: Rename of one picture opens its label's editor; of
    // three, the batch rename tool gets the three.
    auto* view = dynamic_cast<CFolderListView*>(frame->GetFolderView());
    ASSERT_NE(view, nullptr);
    Focus(*frame, F::kFocusList);
    frame->GetFolderView()->SelectPath(W(Path("pics/f2-exif.jpg")));
    ASSERT_TRUE(win::test::PumpUntil([&] { return view->GetSelectionProperties()->GetCount() == 1; }));
    EXPECT_TRUE(Enabled(*frame, E::ID_EDIT_RENAME));
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, E::ID_EDIT_RENAME, 0);
    win::test::PumpUntilIdle();
    EXPECT_NE(view->GetList().GetEditor(), nullptr) << "renamed in place";
    EXPECT_EQ(Asked().command, 0u);
    view->GetList().EndRename(/*commit=*/FALSE);
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, kSelectAll, 0);
    ASSERT_TRUE(win::test::PumpUntil([&] { return view->GetSelectionProperties()->GetCount() == 3; }));
    EXPECT_TRUE(Enabled(*frame, E::ID_EDIT_RENAME)) << "several go to the batch rename tool";
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, E::ID_EDIT_RENAME, 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Asked().command, UINT(E::ID_TOOLS_BATCHRENAME));
    EXPECT_EQ(Asked().files, 3);
    EXPECT_EQ(view->GetList().GetEditor(), nullptr);
    EXPECT_TRUE(Watching()());

    // Delete, the question answered No: the watch was off while it was
    // asked and runs again; the three stay.
    observer.heard = 0;
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, E::ID_EDIT_DELETE, 0);
    win::test::PumpUntilIdle();
    ASSERT_EQ(watchedAtQuestion.size(), 1u) << "the delete asked";
    EXPECT_FALSE(watchedAtQuestion[0]);
    EXPECT_EQ(observer.heard, 1);
    EXPECT_TRUE(Watching()());
    for (const char* name : kPictures)
        EXPECT_TRUE(fs::exists(Path("pics/") + name)) << name;

    // Deleted without asking: into the desktop's trash, the watch on again.
    store.GetFileOperationOptions().Lock()->confirmDelete = 0;
    frame->GetFolderView()->SelectPath(W(Path("pics/f3-exif.jpg")));
    ASSERT_TRUE(win::test::PumpUntil([&] { return view->GetSelectionProperties()->GetCount() == 1; }));
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, E::ID_EDIT_DELETE, 0);
    ASSERT_TRUE(win::test::PumpUntil([&] { return !fs::exists(Path("pics/f3-exif.jpg")); }));
    EXPECT_TRUE(fs::exists(root + "/data/Trash/files/f3-exif.jpg")) << "in the trash";
    EXPECT_TRUE(Watching()());

    // New Folder from the list: made in the folder shown, the watch on again.
    EXPECT_TRUE(Enabled(*frame, E::ID_FILE_NEW_FOLDER));
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, E::ID_FILE_NEW_FOLDER, 0);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(fs::is_directory(Path("pics/New Folder")));
    EXPECT_TRUE(Watching()());
    EXPECT_EQ(watchedAtQuestion.size(), 1u);

    win::SetMessageBoxAnswerer(earlier);
    frame->Detach(&observer);
}

// Copy, Move and Extract to Folder on real files, from the list and from the
// folder pane in front (its chosen folder goes, not the list's selection):
// the destination typed into the dialog, the files there byte for byte, a
// move's sources gone, Cancel doing nothing, a source gone from the disk
// told with text 973; the watch on again after each.
TEST_F(BrowserEditRouting, copiesMovesAndExtractsWhatThePaneInFrontChose)
{
    fs::create_directories(Path("pics/album"));
    fs::copy_file(std::string(kSamples) + "f4-exif.jpg", Path("pics/album/inside.jpg"));
    ASSERT_EQ(std::system(("cd '" + Path("pics") + "' && zip -q pack.zip f1-exif.jpg f2-exif.jpg").c_str()), 0);
    fs::create_directories(Path("to"));
    auto frame = Make();
    frame->Navigate(W(Path("pics")));
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->GetFolderView()->GetShownEntries().GetCount() == 5; }));
    const std::u16string folder = W(Path("pics"));
    Watching() = [&] { return frame->IsWatchingFolder(folder); };
    ASSERT_TRUE(win::test::PumpUntil([&] { return Watching()(); }));
    std::vector<std::string> said;
    const win::MessageBoxAnswerer earlier = win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
        said.push_back(N(box.text));
        return IDABORT;
    });
    auto* folders = dynamic_cast<RecordingPane*>(frame->GetPane(F::kFolders));
    ASSERT_NE(folders, nullptr);
    // The folder as the list holds it, chosen in the folder pane.
    const CDirRefTable shown = frame->GetFolderView()->GetShownEntries();
    for (int i = 0; i < shown.GetCount(); ++i)
        if (const CWideString path = shown.GetAt(i)->GetPath(FALSE); path.GetText() && N(path.GetText()) == Path("pics/album"))
            folders->chosen.Add(shown.GetAt(i));
    ASSERT_EQ(folders->chosen.GetCount(), 1);
    LaterStep later;
    const auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    struct Case
    {
        const char* what;
        int area;
        const char* selected; // in the list
        UINT command;
        const char* to;       // the destination typed (null: Cancel)
        std::vector<std::pair<std::string, std::string>> arrived; // destination file, its original
        std::vector<std::string> gone;
        bool removeFirst;     // the selected file gone from the disk before it runs
        bool failed;          // text 973 said
    };
    const std::string sample = std::string(kSamples);
    const Case cases[] = {
        {"copy from the list", F::kFocusList, "f1-exif.jpg", E::ID_EDIT_COPYTOFOLDER, "to",
         {{"to/f1-exif.jpg", sample + "f1-exif.jpg"}}, {}, false, false},
        {"move from the list", F::kFocusList, "f2-exif.jpg", E::ID_EDIT_MOVETOFOLDER, "to/moved",
         {{"to/moved/f2-exif.jpg", sample + "f2-exif.jpg"}}, {"pics/f2-exif.jpg"}, false, false},
        {"the folder pane's folder, not the list's picture", F::kFocusFolders, "f3-exif.jpg",
         E::ID_EDIT_COPYTOFOLDER, "to", {{"to/album/inside.jpg", sample + "f4-exif.jpg"}}, {}, false, false},
        {"extract from the list", F::kFocusList, "pack.zip", E::ID_EDIT_EXTRACTTOFOLDER, "to/unpacked",
         {{"to/unpacked/f1-exif.jpg", sample + "f1-exif.jpg"}, {"to/unpacked/f2-exif.jpg", sample + "f2-exif.jpg"}},
         {}, false, false},
        {"cancelled", F::kFocusList, "f3-exif.jpg", E::ID_EDIT_COPYTOFOLDER, nullptr, {}, {}, false, false},
        {"a source gone from the disk", F::kFocusList, "f3-exif.jpg", E::ID_EDIT_MOVETOFOLDER, "to/late", {}, {},
         true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.to && std::string(c.to) != "to")
            fs::create_directories(Path(c.to));
        frame->GetFolderView()->SelectPath(W(Path("pics/") + c.selected));
        ASSERT_TRUE(win::test::PumpUntil([&] { return frame->GetFolderView()->GetSelectionProperties()->GetCount() == 1; }));
        Focus(*frame, c.area);
        ASSERT_EQ(frame->GetCurrentFocusArea(), c.area);
        EXPECT_TRUE(Enabled(*frame, c.command));
        if (c.removeFirst)
            fs::remove(Path("pics/") + c.selected);
        said.clear();
        bool dialogShown = false, watchedInDialog = true;
        later.Post([&] {
            const HWND dialog = ::GetActiveWindow();
            dialogShown = ::GetDlgItem(dialog, CMoveCopyExtractFilesToDlg::kDestinationCombo) != nullptr;
            watchedInDialog = Watching()();
            if (c.to)
                ::SetDlgItemTextW(dialog, CMoveCopyExtractFilesToDlg::kDestinationCombo, W(Path(c.to)).c_str());
            ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(c.to ? IDOK : IDCANCEL, BN_CLICKED), 0);
        });
        SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, c.command, 0);
        win::test::PumpUntilIdle();
        EXPECT_TRUE(dialogShown);
        EXPECT_TRUE(watchedInDialog) << "watched while the destination is asked";
        for (const auto& [to, original] : c.arrived)
        {
            EXPECT_TRUE(fs::exists(Path(to))) << to;
            EXPECT_EQ(bytes(Path(to)), bytes(original)) << to;
        }
        for (const std::string& gone : c.gone)
            EXPECT_FALSE(fs::exists(Path(gone))) << gone;
        const std::string failure = N(LoadAppString(E::kTextToFolderFailed).GetString());
        const size_t cut = failure.find("%s");
        const bool told = std::any_of(said.begin(), said.end(), [&](const std::string& text) {
            return text.find(failure.substr(0, cut)) == 0 && text.find(Path(c.to ? c.to : "")) != std::string::npos;
        });
        EXPECT_EQ(told, c.failed) << (said.empty() ? "" : said.back());
        EXPECT_TRUE(Watching()()) << "watched again after it";
    }
    // The list's picture behind the folder pane stayed where it was; nothing
    // came of the cancelled copy.
    EXPECT_FALSE(fs::exists(Path("to/f3-exif.jpg")));
    EXPECT_TRUE(fs::exists(Path("pics/album/inside.jpg"))) << "copied, not moved";
    win::SetMessageBoxAnswerer(earlier);
}
} // namespace browser_edit_routing_test
