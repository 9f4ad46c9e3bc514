// The browser's list's commands and the frame's notifications: new
// folders, added, deleted and replaced entries, a new view or a search
// and its results.
#include "AdvancedListFixture.h"

#include "Platform/windows/Clipboard.h"
#include "Products/Lumio/app/FileOperationOptions.h"

#include <cstdio>

namespace advanced_list_command_test {

using namespace browsetest;

namespace
{
// A host whose view shows one folder (or none) and which refills the list
// when it is told of added entries, as the frame does.
class OneFolderHost : public browsetest::HostBrowserFake
{
public:
    using HostBrowserFake::HostBrowserFake;
    int GetSingleFilterFolder(DirEntryRefCountPtr* out) override
    {
        if (shown.IsNull() || !out)
            return 0;
        *out = shown;
        return 1;
    }
    void EntriesAdded(DirEntryRefCountPtr in, CDirRefTable added, int option) override
    {
        calls.push_back("entries added");
        told.push_back({in.IsNull() ? -1 : in->GetUniqueID(), added.GetCount(), option});
        if (refill)
            refill();
    }
    struct Told
    {
        LONG folderId;
        int count;
        int option;
        bool operator==(const Told&) const = default;
    };
    // The entries of the view filter: what the folder lists now.
    void GetFilterEntries(CDirRefTable* out, int) override
    {
        if (out && listing)
            *out = listing();
    }
    // The paste's start: the cut state ends, with what the folder held then.
    void ClearStatusMessage(int flag, DWORD ignored) override
    {
        calls.push_back("cut state cleared " + std::to_string(flag) + " " + std::to_string(ignored));
        if (onCutStateCleared)
            onCutStateCleared();
    }
    DirEntryRefCountPtr shown;
    std::function<void()> refill;
    std::function<void()> onCutStateCleared;
    std::vector<std::string> calls; // in order
    std::function<CDirRefTable()> listing;
    std::vector<Told> told;
};

class NewFolders : public AdvancedList
{
protected:
    // The folder's sub-folders and pictures, as the browser lists them.
    CDirRefTable ListAll()
    {
        const ExtensionSet jpegs{u".jpg"};
        CDirRefTable out;
        BrowseFolderWithMessage(&dm, W(folder.path).c_str(), out, nullptr, /*foldersAndExtensionsOnly=*/1,
                                /*recurse=*/0, /*includeArchives=*/0, /*quiet=*/1, /*imagesOnly=*/0, /*keepAll=*/0,
                                /*keepShortcutImages=*/1, &jpegs);
        out.SortByPath();
        return out;
    }
    void OpenWithHost()
    {
        store->GetFileListOptions().Lock()->flStyle = CFileListControllerBase::kStyleList;
        frame = std::make_unique<OneFolderHost>(store.get());
        frame->dataManager = &dm;
        controller = std::make_unique<TestController>(FileListControllerOptions{
            .host = frame.get(), .options = store.get(), .thumbnailCache = &cache, .dataManager = &dm});
        ASSERT_TRUE(controller->CreateListWindow(CWnd::FromHandle(host), 100, CRect(0, 0, 600, 400)));
        frame->refill = [this] { controller->SetGroupedEntries(ListAll(), kNoGrouping, -1); };
        frame->refill();
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        AdvancedList::TearDown();
        frame.reset();
    }
    std::unique_ptr<OneFolderHost> frame;
};

TEST_F(NewFolders, areMadeUniqueInTheShownFolderAndRenamedAtOnce)
{
    MakeFolder({{"a", {}}});
    OpenWithHost();
    EXPECT_FALSE(controller->NewFolder()) << "the view shows no single folder";
    EXPECT_FALSE(std::filesystem::exists(folder.Path("New Folder")));
    EXPECT_TRUE(frame->told.empty());

    frame->shown = dm.GetDirEntry(W(folder.path).c_str());
    ASSERT_FALSE(frame->shown.IsNull());
    for (const std::string name : {"New Folder", "New Folder (2)"})
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(controller->NewFolder());
        EXPECT_TRUE(std::filesystem::is_directory(folder.Path(name)));
        ASSERT_TRUE(win::test::PumpUntil([&] { return List().GetEditor() != nullptr; }));
        WCHAR text[MAX_PATH] = {};
        GetWindowTextW(List().GetEditor(), text, MAX_PATH);
        EXPECT_EQ(N(text), name) << "its label is being edited";
        ASSERT_EQ(Selected().size(), 1u);
        CWideString selected;
        int group = -1, item = -1;
        ASSERT_TRUE(List().GetRowItem(Selected().front(), group, item));
        controller->GetEntryText(group, item, selected);
        EXPECT_EQ(N(selected), name);
        SendMessageW(List().GetEditor(), WM_KEYDOWN, VK_ESCAPE, 0);
        win::test::PumpUntilIdle();
        EXPECT_EQ(List().GetEditor(), nullptr);
    }
    const OneFolderHost::Told once{frame->shown->GetUniqueID(), 1, 1};
    EXPECT_EQ(frame->told, (std::vector<OneFolderHost::Told>{once, once}));
}

// Entries added to a folder the view shows refill the list from the view;
// the selection stays unless the notification hands it to the new entries.
TEST_F(NewFolders, entriesAddedToTheShownFolderRefillTheListAndTakeTheSelectionOnlyWhenAsked)
{
    MakeFolder({{"a", {}}, {"b", {}}});
    OpenWithHost();
    frame->listing = [this] { return ListAll(); };
    ClickRow(1);
    ASSERT_EQ(Bare(Rows()), (std::vector<std::string>{"a", "b"}));
    std::error_code error;
    std::filesystem::create_hard_link(folder.Path("a.jpg"), folder.Path("c.jpg"), error);
    ASSERT_FALSE(error);
    const DirEntryRefCountPtr shownFolder = dm.GetDirEntry(W(folder.path).c_str());
    const DirEntryRefCountPtr added = dm.GetDirEntry(W(folder.Path("c.jpg")).c_str(), shownFolder);
    ASSERT_FALSE(added.IsNull());
    auto tell = [&](int option) {
        DirEntriesAddedUT update;
        update.kind = kUpdateEntriesAdded;
        update.folder = shownFolder;
        update.entries.Add(added);
        update.option = option;
        EXPECT_EQ(controller->Update(nullptr, &update), 1);
        win::test::PumpUntilIdle();
    };
    tell(/*option=*/0);
    EXPECT_EQ(Bare(Rows()), (std::vector<std::string>{"a", "b"})) << "the view shows no such folder";

    frame->shown = shownFolder;
    tell(/*option=*/0);
    ASSERT_EQ(Bare(Rows()), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Selected(), (std::vector<int>{1})) << "the selection stays";
    EXPECT_EQ(List().GetFocusRow(), 1);

    tell(/*option=*/1);
    EXPECT_EQ(Bare(Rows()), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Selected(), (std::vector<int>{2})) << "the new entry takes the selection";
    EXPECT_EQ(List().GetFocusRow(), 2);
}
} // namespace

namespace
{
DirEntryRefCountPtr EntryOf(const CDirRefTable& entries, LONG id)
{
    for (int i = 0; i < entries.GetCount(); ++i)
        if (entries.GetAt(i)->GetUniqueID() == id)
            return entries.GetAt(i);
    return DirEntryRefCountPtr();
}

// The search results of message 0x8008 (a piece) or 0x8009 (the final ones).
int TellResults(CFileListController& controller, int kind, CDirRefTable results)
{
    SearchResultsUT update;
    update.kind = kind;
    update.results = &results;
    return controller.Update(nullptr, &update);
}
} // namespace

// Deleted entries (14) and entries replaced by a file operation (18) leave
// the list; the focus goes to the next that stays; entries the list does
// not show change nothing.
TEST_F(AdvancedList, deletedAndReplacedEntriesLeaveTheListWithTheFocusOnTheNextThatStays)
{
    MakeFolder({{"a", {}}, {"b", {}}, {"c", {}}, {"d", {}}});
    Open(CFileListControllerBase::kStyleList, kNoGrouping);
    ClickRow(1);
    DirEntriesDeletedUT deleted;
    deleted.kind = kUpdateEntriesDeleted;
    deleted.entries.Add(EntryOf(entries, IdOf("b")));
    EXPECT_EQ(controller->Update(nullptr, &deleted), 1);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Bare(Rows()), (std::vector<std::string>{"a", "c", "d"}));
    ASSERT_FALSE(controller->GetFocusedEntry().IsNull());
    EXPECT_EQ(controller->GetFocusedEntry()->GetUniqueID(), IdOf("c"));

    ClickRow(0);
    EXPECT_EQ(controller->Update(nullptr, &deleted), 1) << "b is gone already";
    win::test::PumpUntilIdle();
    EXPECT_EQ(Bare(Rows()), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(Selected(), (std::vector<int>{0}));

    const int summaries = controller->GetSelectionSummaryCount();
    CDirEntryPathMap replaced;
    replaced.Add(EntryOf(entries, IdOf("d")));
    DirEntriesReplacedUT update;
    update.kind = kUpdateEntriesReplaced;
    update.entries = &replaced;
    EXPECT_EQ(controller->Update(nullptr, &update), 1);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Bare(Rows()), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(Selected(), (std::vector<int>{0})) << "the selection stays on what stays";
    EXPECT_GT(controller->GetSelectionSummaryCount(), summaries);
}

// A new view or a search starting empties the list and shows the busy bar,
// 100 x 10 pixels, centred, 30 pixels below the top, running on timer 690;
// a search that ends without results stops it.
TEST_F(AdvancedList, aNewViewOrASearchEmptiesTheListAndShowsTheBusyBarUntilTheSearchEnds)
{
    MakeFolder({{"a", {"sea"}}, {"b", {"sun"}}});
    Open(CFileListControllerBase::kStyleThumbnails);
    win::test::UseTestClock();
    const int kinds[] = {kUpdateFoldersUpdated,        kUpdateHistoryInvoked, kUpdateCalendarSelection,
                         kUpdateCatalogContentChanged, kUpdateFilterCleared,  kUpdateCategoriesUpdated,
                         kUpdateCategoriesUpdated + 1, kUpdateSearchUpdated,  kUpdateSimpleSearch,
                         kUpdateBrowseSpecial};
    for (const int kind : kinds)
    {
        SCOPED_TRACE(kind);
        controller->SetGroupedEntries(entries, kKeywords, -1);
        win::test::PumpUntilIdle();
        ASSERT_EQ(Rows().size(), 4u);
        UpdateType update;
        update.kind = kind;
        EXPECT_EQ(controller->Update(nullptr, &update), 0);
        win::test::PumpUntilIdle();
        EXPECT_TRUE(Rows().empty());
        EXPECT_EQ(controller->GetItemCount(1), 0);
        CEZSnakeCtrl* bar = List().GetBusyBar();
        ASSERT_NE(bar, nullptr);
        RECT where{};
        ::GetWindowRect(bar->m_hWnd, &where);
        POINT corner{where.left, where.top};
        ::ScreenToClient(List().m_hWnd, &corner);
        EXPECT_EQ(corner.x, (600 - CAdvancedFileListCtrl::kBusyWidth) / 2);
        EXPECT_EQ(corner.y, CAdvancedFileListCtrl::kBusyTop);
        EXPECT_EQ(where.right - where.left, CAdvancedFileListCtrl::kBusyWidth);
        EXPECT_EQ(where.bottom - where.top, CAdvancedFileListCtrl::kBusyHeight);
        const int start = bar->GetPos();
        win::test::AdvanceClock(3 * CAdvancedFileListCtrl::kBusyTickMs);
        win::test::PumpUntilIdle();
        EXPECT_NE(bar->GetPos(), start) << "the bar runs";

        UpdateType ended;
        ended.kind = kUpdateRestoreChanged; // the search ended without results
        EXPECT_EQ(controller->Update(nullptr, &ended), 0);
        EXPECT_EQ(List().GetBusyBar(), nullptr);
    }
}

// Results in three pieces, then the final ones: each entry shows once per
// group, the first piece ends the busy bar; final results with no piece
// before them still replace what the list showed.
TEST_F(AdvancedList, searchResultsInThreePiecesThenTheFinalOnesShowEachEntryOncePerGroup)
{
    MakeFolder({{"a", {"sea"}}, {"b", {"sea", "sun"}}, {"c", {"sun"}}, {"d", {"sky"}}});
    Open(CFileListControllerBase::kStyleThumbnails);
    UpdateType start;
    start.kind = kUpdateSimpleSearch;
    EXPECT_EQ(controller->Update(nullptr, &start), 0);
    ASSERT_NE(List().GetBusyBar(), nullptr);
    for (const char* name : {"a", "b", "c"})
    {
        SCOPED_TRACE(name);
        CDirRefTable piece;
        piece.Add(EntryOf(entries, IdOf(name)));
        EXPECT_EQ(TellResults(*controller, kUpdatePartialResults, piece), 0);
        EXPECT_EQ(List().GetBusyBar(), nullptr);
        EXPECT_TRUE(controller->AreResultsArriving());
    }
    win::test::PumpUntilIdle();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"[sea]", "a.jpg", "b.jpg", "[sun]", "b.jpg", "c.jpg"}));
    CDirRefTable last;
    last.Add(EntryOf(entries, IdOf("d")));
    EXPECT_EQ(TellResults(*controller, kUpdateFinalResults, last), 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"[sea]", "a.jpg", "b.jpg", "[sky]", "d.jpg", "[sun]", "b.jpg", "c.jpg"}));
    EXPECT_FALSE(controller->AreResultsArriving());
    EXPECT_TRUE(controller->AreResultsComplete());
    EXPECT_EQ(controller->GetTotalEntriesSize(), 4 * std::filesystem::file_size(folder.Path("a.jpg")));

    CDirRefTable alone;
    alone.Add(EntryOf(entries, IdOf("c")));
    EXPECT_EQ(TellResults(*controller, kUpdateFinalResults, alone), 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"[sun]", "c.jpg"}));
}

namespace
{
// What ImageMagick's identify says of a file ("JPEG 40x30"); empty when it cannot read it.
std::string Identify(const std::string& path)
{
    const std::string command = "/usr/bin/identify -format '%m %wx%h' '" + path + "' 2>/dev/null";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        ::pclose(pipe);
    }
    return out;
}

class Pasting : public NewFolders
{
protected:
    void PutFiles(const std::vector<std::string>& paths)
    {
        std::vector<std::u16string> wide;
        for (const std::string& p : paths)
            wide.push_back(W(p));
        ASSERT_TRUE(OpenClipboard(host));
        EmptyClipboard();
        ASSERT_NE(SetClipboardData(CF_HDROP, win::MakeFileListBlock(wide)), nullptr);
        CloseClipboard();
    }
    ScratchFolder elsewhere;
};

// Files and folders on the clipboard are copied into the shown folder by
// the engine; a taken name is made unique with the separator (the stored
// answer to a name already there: numbered names), names differing in case
// are not taken.
TEST_F(Pasting, copiesTheClipboardsFilesIntoTheShownFolderUnderFreeNames)
{
    MakeFolder({{"a", {}}, {"B", {}}});
    OpenWithHost();
    frame->shown = dm.GetDirEntry(W(folder.path).c_str());
    ASSERT_TRUE(MakePicture("-size 40x30 xc:'rgb(20,200,40)'", elsewhere.Path("a.jpg")));
    ASSERT_TRUE(MakePicture("-size 40x30 xc:'rgb(20,200,40)'", elsewhere.Path("b.jpg")));
    std::filesystem::create_directories(elsewhere.Path("trip"));
    ASSERT_TRUE(MakePicture("-size 20x10 xc:'rgb(200,20,40)'", elsewhere.Path("trip/c.jpg")));
    store->GetFileOperationOptions().Lock()->renameSeparator = u'-';
    store->GetMoveCopyOptions().Lock()->collideAction = 1;
    PutFiles({elsewhere.Path("a.jpg"), elsewhere.Path("b.jpg"), elsewhere.Path("trip")});
    bool copiedBeforeTheStart = true;
    frame->onCutStateCleared = [&] { copiedBeforeTheStart = std::filesystem::exists(folder.Path("a-2.jpg")); };
    EXPECT_EQ(controller->Paste(), 3) << "the folder on the clipboard goes too";
    EXPECT_EQ(std::system(("cmp -s '" + folder.Path("trip/c.jpg") + "' '" + elsewhere.Path("trip/c.jpg") + "'").c_str()), 0)
        << "with what it holds";
    EXPECT_TRUE(std::filesystem::exists(elsewhere.Path("a.jpg"))) << "a paste copies";
    EXPECT_EQ(frame->calls, (std::vector<std::string>{"cut state cleared 1 0", "entries added"}))
        << "the frame hears of the paste's start first";
    EXPECT_FALSE(copiedBeforeTheStart);
    EXPECT_TRUE(std::filesystem::exists(folder.Path("a-2.jpg")));
    EXPECT_TRUE(std::filesystem::exists(folder.Path("b.jpg"))) << "B.jpg does not take b.jpg";
    EXPECT_EQ(Identify(folder.Path("a-2.jpg")), "JPEG 40x30");
    ASSERT_EQ(frame->told.size(), 1u);
    EXPECT_EQ(frame->told[0].count, 3);
    EXPECT_EQ(frame->told[0].folderId, frame->shown->GetUniqueID());
    EXPECT_EQ(Bare(Rows()), (std::vector<std::string>{"a-2", "a", "b", "B", "trip"}));
}

// A picture on the desktop's clipboard (no files) is saved as a JPEG file
// under text 963, the next one beside it under a free name.
TEST_F(Pasting, savesAPictureFromTheClipboardAsAJpegFileInTheShownFolder)
{
    MakeFolder({{"a", {}}});
    OpenWithHost();
    frame->shown = dm.GetDirEntry(W(folder.path).c_str());
    win::test::Image picture;
    picture.width = 40;
    picture.height = 30;
    picture.argb.assign(40 * 30, 0xFF1040E0u);
    ASSERT_TRUE(OpenClipboard(host)); // no files left from before
    EmptyClipboard();
    CloseClipboard();
    win::test::PutDesktopClipboardImage(picture);
    EXPECT_EQ(controller->Paste(), 1);
    EXPECT_EQ(Identify(folder.Path("Pasted picture.jpg")), "JPEG 40x30");
    EXPECT_EQ(controller->Paste(), 1);
    EXPECT_EQ(Identify(folder.Path("Pasted picture_2.jpg")), "JPEG 40x30");
    EXPECT_EQ(frame->calls, (std::vector<std::string>{"cut state cleared 1 0", "entries added",
                                                      "cut state cleared 1 0", "entries added"}));
    ASSERT_EQ(frame->told.size(), 2u);
    EXPECT_EQ(frame->told[1].count, 1);
    EXPECT_EQ(Bare(Rows()), (std::vector<std::string>{"a", "Pasted picture", "Pasted picture_2"}));
}

TEST_F(Pasting, pastesNothingWithoutASingleShownFolder)
{
    MakeFolder({{"a", {}}});
    OpenWithHost();
    ASSERT_TRUE(MakePicture("-size 40x30 xc:'rgb(20,200,40)'", elsewhere.Path("c.jpg")));
    PutFiles({elsewhere.Path("c.jpg")});
    EXPECT_EQ(controller->Paste(), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("c.jpg")));
    EXPECT_TRUE(frame->told.empty());
    EXPECT_TRUE(frame->calls.empty()) << "no paste begins without a target";
}
} // namespace

} // namespace advanced_list_command_test
