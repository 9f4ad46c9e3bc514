// The controller's selection commands, information-tip text, needed data,
// default layouts and the insertion mark, on the dialog file list offscreen
// over folders of real JPEG pictures.
#include "DialogListFixture.h"

#include "Common/items/DataManager.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataTypes.h"
#include "Common/metadata/MetadataValue.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Time.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/TreeOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace selection_commands_test {

using namespace browsetest;

namespace
{
constexpr int kRatingTag = 21;
constexpr int kNameTag = 4;
constexpr int kSizeTag = 8;

std::u16string U(const CWideString& s) { return s.GetText() ? std::u16string(s.GetText()) : std::u16string(); }

// A controller that counts what the list asks it to open.
class OpeningController : public CFileListControllerBase
{
public:
    using CFileListControllerBase::CFileListControllerBase;
    // The fetch thread calls this object's virtual functions: it ends first.
    ~OpeningController() override { EndThumbnailFetcher(); }
    void OpenFocusedItem() override { opened.push_back(GetListWindow()->GetFocusIndex()); }
    std::vector<int> opened;
};

class ListCommands : public DialogFileList
{
protected:
    static void SetUpTestSuite()
    {
        DialogFileList::SetUpTestSuite();
        // The program's texts, as the program loads them.
        const std::string installed = LUMIO_INSTALLED_PLUGIN_DIR;
        const std::string bin = installed.substr(0, installed.find_last_of('/'));
        previousTexts = AfxGetResourceHandle();
        texts = win::LoadResourceModule(bin + "/1033/Lumio12.lrs");
        ASSERT_NE(texts, nullptr);
        AfxSetResourceHandle(texts);
    }
    static void TearDownTestSuite() { AfxSetResourceHandle(previousTexts); }

    std::vector<int> Selected() { return list->GetSelectedIndices(); }
    void SetRating(int item, int rating)
    {
        CMetadataHandler* handler = dm.GetMetadataHandler();
        DirEntryRefCountPtr entry = controller->GetEntry(item);
        entry->SetMetadataValue(kRatingTag, MetadataValue(rating, handler->GetTagField(kRatingTag)),
                                /*writeFlags=*/2, /*ownKind=*/0);
    }
    std::u16string Tip(int item, int size = 1000)
    {
        std::vector<WCHAR> buffer(size_t(size), u'#');
        const int n = controller->GetInfoTipText(item, buffer.data(), size);
        EXPECT_EQ(n, int(std::char_traits<char16_t>::length(buffer.data())));
        return std::u16string(buffer.data());
    }
    void SetTipTags(const std::vector<int>& tags)
    {
        CMetadataHandler* handler = dm.GetMetadataHandler();
        CTilesInfoTable lines;
        for (int tag : tags)
            lines.Add(new CTilesInfo(handler->GetTagGroup(tag), tag, 1));
        store->GetFileListOptions().Lock()->SetInfoTipsLines(lines);
    }
    std::u16string Label(int tag)
    {
        CWideString name;
        dm.GetMetadataHandler()->GetTagDisplayName(tag, name);
        return U(name);
    }

    static inline HINSTANCE texts = nullptr;
    static inline HINSTANCE previousTexts = nullptr;
};
} // namespace

TEST_F(ListCommands, selectionCommandsWorkOnTheWindowsSelection)
{
    ASSERT_TRUE(MakePictures(folder, "p", 6));
    Open(folder.path, CFileListControllerBase::kStyleThumbnails);
    ASSERT_EQ(list->GetItemCount(), 6);

    controller->SelectAll();
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(controller->GetSelectedCount(), 6);
    controller->SelectNone();
    EXPECT_TRUE(Selected().empty());
    list->SelectItem(1, true);
    list->SelectItem(4, true);
    controller->InvertSelection();
    EXPECT_EQ(Selected(), (std::vector<int>{0, 2, 3, 5}));

    CDirRefTable chosen;
    EXPECT_EQ(controller->GetSelectedEntries(chosen), 4);
    ASSERT_EQ(chosen.GetCount(), 4);
    EXPECT_EQ(chosen.GetAt(0)->GetUniqueID(), controller->GetEntry(0)->GetUniqueID());
    EXPECT_EQ(chosen.GetAt(3)->GetUniqueID(), controller->GetEntry(5)->GetUniqueID());

    controller->SelectFirst();
    EXPECT_EQ(Selected(), std::vector<int>{0});
    EXPECT_EQ(list->GetFocusedIndex(), 0);
    EXPECT_TRUE(controller->IsFocusOnFirstRow());
    controller->SelectPrevious(); // at the start: nothing changes
    EXPECT_EQ(list->GetFocusedIndex(), 0);
    EXPECT_EQ(Selected(), std::vector<int>{0});
    controller->SelectNext();
    EXPECT_EQ(list->GetFocusedIndex(), 1);
    EXPECT_EQ(Selected(), std::vector<int>{1});
    EXPECT_EQ(list->GetSelectionMark(), 1);

    list->SetFocusItem(5, false);
    list->SelectItem(3, true);
    EXPECT_TRUE(controller->IsFocusOnLastRow());
    controller->SelectNext(); // at the end: nothing changes
    EXPECT_EQ(list->GetFocusedIndex(), 5);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 3}));
    controller->SelectPrevious();
    EXPECT_EQ(list->GetFocusedIndex(), 4);
    EXPECT_EQ(Selected(), std::vector<int>{4});
    EXPECT_EQ(controller->GetFocusedEntry()->GetUniqueID(), controller->GetEntry(4)->GetUniqueID());

    controller->ClearFocus();
    EXPECT_EQ(list->GetFocusedIndex(), -1);
    EXPECT_TRUE(controller->GetFocusedEntry().IsNull());
    EXPECT_FALSE(controller->IsFocusOnFirstRow());
}

TEST_F(ListCommands, ctrlASelectsAllAndEnterOrADoubleClickOpensTheFocusedItem)
{
    ASSERT_TRUE(MakePictures(folder, "p", 4));
    OpeningController* opening = nullptr;
    makeController = [&](const FileListControllerOptions& o) {
        auto made = std::make_unique<OpeningController>(o);
        opening = made.get();
        return made;
    };
    Open(folder.path, CFileListControllerBase::kStyleThumbnails);
    ASSERT_NE(opening, nullptr);
    SetFocus(list->GetSafeHwnd());
    win::test::KeyDown(VK_CONTROL);
    win::test::PumpUntilIdle();
    Key('A');
    win::test::KeyUp(VK_CONTROL);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 3}));
    controller->SelectNone();
    Key('A'); // without Ctrl: no command
    EXPECT_TRUE(Selected().empty());

    list->SetFocusItem(2, true);
    Key(VK_RETURN);
    const RECT cell = list->GetItemRect(2);
    const LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    SendMessageW(list->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(list->GetSafeHwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    // A double click on empty space opens nothing.
    SendMessageW(list->GetSafeHwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(590, 390));
    EXPECT_EQ(opening->opened, (std::vector<int>{2, 2}));
}

TEST_F(ListCommands, selectingByRatingByIdsAndAgainAfterAReload)
{
    ASSERT_TRUE(MakePictures(folder, "p", 6));
    Open(folder.path, CFileListControllerBase::kStyleThumbnails);
    SetRating(1, 3);
    SetRating(3, 5);
    SetRating(4, 3);
    int check = 0;
    ASSERT_TRUE(controller->GetEntry(3)->GetRating(&check, 1));
    ASSERT_EQ(check, 5);

    struct Case
    {
        int rating;
        std::vector<int> selected;
    };
    const Case cases[] = {
        {CFileListControllerBase::kUnrated, {0, 2, 5}},
        {3, {1, 4}},
        {5, {3}},
        {1, {}},
    };
    for (const Case& c : cases)
    {
        list->SelectItem(0, true);
        controller->SelectByRating(c.rating);
        EXPECT_EQ(Selected(), c.selected) << "rating " << c.rating;
    }

    const LONG id2 = controller->GetEntry(2)->GetUniqueID(), id5 = controller->GetEntry(5)->GetUniqueID();
    controller->SelectEntriesById({id5, id2, 999999});
    EXPECT_EQ(Selected(), (std::vector<int>{2, 5}));
    EXPECT_EQ(list->GetFocusedIndex(), 5); // the first listed that was found
    controller->SelectEntriesById({id5, id2}, id2);
    EXPECT_EQ(list->GetFocusedIndex(), 2);
    EXPECT_EQ(list->GetSelectionMark(), 2);

    // The window reloads its items (which clears them); the same entries
    // are selected again.
    controller->ReselectEntries();
    EXPECT_EQ(Selected(), (std::vector<int>{2, 5}));

    // The same entries in another order: selecting by id follows the entries.
    CDirRefTable before;
    controller->GetSelectedEntries(before);
    CDirRefTable reversed;
    for (int i = entries.GetCount() - 1; i >= 0; --i)
        reversed.Add(entries.GetAt(i));
    controller->SetEntries(reversed);
    controller->ReloadItems();
    EXPECT_TRUE(Selected().empty());
    controller->SelectEntriesById({before.GetAt(0)->GetUniqueID(), before.GetAt(1)->GetUniqueID()});
    EXPECT_EQ(Selected(), (std::vector<int>{0, 3}));

    // The same picture: here only the entry itself, none being catalogued.
    controller->SelectMatching(controller->GetEntry(4));
    EXPECT_EQ(Selected(), std::vector<int>{4});
}

TEST_F(ListCommands, selectingByDateRangeUsesTheCalendarsDateField)
{
    ASSERT_TRUE(MakePictures(folder, "p", 4));
    Open(folder.path, CFileListControllerBase::kStyleThumbnails);
    const int dateTag = store->GetCalendarViewOptions().Lock()->tagName;
    CMetadataHandler* handler = dm.GetMetadataHandler();
    ASSERT_EQ(handler->GetTagDataType(dateTag), MetadataDateTime);
    auto day = [](WORD year, WORD month, WORD d) {
        SYSTEMTIME st{};
        st.wYear = year;
        st.wMonth = month;
        st.wDay = d;
        FILETIME ft{};
        SystemTimeToFileTime(&st, &ft);
        return ft;
    };
    const FILETIME days[] = {day(2020, 5, 1), day(2020, 5, 9), day(2020, 5, 10), day(2021, 1, 1)};
    for (int i = 0; i < 4; ++i)
        controller->GetEntry(i)->SetMetadataValue(dateTag, MetadataValue(days[i], handler->GetTagField(dateTag)),
                                                  /*writeFlags=*/2, /*ownKind=*/0);
    // Both ends are in the range.
    controller->SelectByDateRange(DateRange{day(2020, 5, 1), day(2020, 5, 10)});
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2}));
    controller->SelectByDateRange(DateRange{day(2020, 5, 2), day(2020, 12, 31)});
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2}));
}

TEST_F(ListCommands, infoTipLinesAreLabelledCutAt120AndFitTheBuffer)
{
    ASSERT_TRUE(MakePicture("-size 40x30 xc:green", folder.Path("a.jpg")));
    const std::string longName(130, 'n');
    ASSERT_TRUE(MakePicture("-size 40x30 xc:green", folder.Path(longName + ".jpg")));
    Open(folder.path, CFileListControllerBase::kStyleThumbnails);
    ASSERT_EQ(list->GetItemCount(), 2);
    const int shortItem = N(controller->GetItemPath(0)).ends_with("/a.jpg") ? 0 : 1;
    const int longItem = 1 - shortItem;

    SetTipTags({kNameTag, kSizeTag});
    const auto bytes = std::filesystem::file_size(folder.Path("a.jpg"));
    CWideString sizeText;
    ASSERT_TRUE(controller->GetFieldText(shortItem, kSizeTag, sizeText));
    EXPECT_NE(U(sizeText).find(W(std::to_string(bytes))), std::u16string::npos) << N(sizeText);
    const std::u16string expected =
        Label(kNameTag) + u": " + U(controller->GetItemLabel(shortItem)) + u"\n" + Label(kSizeTag) + u": " +
        U(sizeText) + u" bytes";
    EXPECT_EQ(Tip(shortItem), expected);

    // A line of 120 characters or more: its first 120 and "...".
    const std::u16string tip = Tip(longItem);
    const std::u16string first = tip.substr(0, tip.find(u'\n'));
    EXPECT_EQ(first.size(), 123u);
    EXPECT_TRUE(first.ends_with(u"..."));
    EXPECT_EQ(first.substr(0, 120), (Label(kNameTag) + u": " + U(controller->GetItemLabel(longItem))).substr(0, 120));

    // A small buffer: the text ends with a cut line and "...", 8 characters free.
    const int whole = int(expected.size());
    for (int size : {12, whole / 2 + 8, whole + 8})
    {
        const std::u16string small = Tip(shortItem, size);
        EXPECT_LE(int(small.size()), size - 8) << size;
        EXPECT_TRUE(small.ends_with(u"...")) << size;
        EXPECT_EQ(small.substr(0, small.size() - 3), expected.substr(0, small.size() - 3)) << size;
    }
    EXPECT_EQ(Tip(shortItem, 1), u"");
    // Past the list: nothing.
    EXPECT_EQ(Tip(7), u"");
}

TEST_F(ListCommands, defaultLayoutsAreBuiltOnceAndTheNeededDataFollowsTheStyle)
{
    ASSERT_TRUE(MakePictures(folder, "p", 2));
    Open(folder.path, CFileListControllerBase::kStyleThumbnails);
    CMetadataHandler* handler = dm.GetMetadataHandler();
    const auto tipTags = handler->GetTagsWithUsage(UsageThumbnailLinesC);
    const auto tileTags = handler->GetTagsWithUsage(UsageThumbnailLinesA);
    ASSERT_FALSE(tipTags.empty());
    {
        auto held = store->GetFileListOptions().Lock();
        EXPECT_EQ(held->GetInfoTipsItemCount(), int(tipTags.size()));
        EXPECT_EQ(held->GetTilesItemCount(), int(tileTags.size()));
        int32_t sortTag = 0;
        held->GetSortFieldTag(sortTag);
        EXPECT_EQ(sortTag, 4);
        ASSERT_GT(held->GetColumnCount(), 0);
        // Each column whose field prefers a position stands there.
        for (int i = 0; i < held->GetColumnCount(); ++i)
        {
            int32_t tag = 0;
            held->GetColumnTag(i, tag);
            const int order = handler->GetTagField(tag)->GetOrder();
            if (order < held->GetColumnCount() && order != i)
            {
                int32_t there = 0;
                held->GetColumnTag(order, there);
                EXPECT_EQ(handler->GetTagField(there)->GetOrder(), order) << "column " << i;
            }
        }
    }

    struct Case
    {
        int style;
        bool columns, tiles, thumbs;
        int ratings;
    };
    {
        auto thumbs = store->GetThumbnailOptions();
        thumbs.Lock()->SetOverlay(CThumbnailOptions::kRatingsOverlay, 1);
        thumbs.Lock()->SetOverlay(CThumbnailOptions::kTaggedOverlay, 1);
    }
    const Case cases[] = {
        {CFileListControllerBase::kStyleThumbnails, false, false, true, 1},
        {CFileListControllerBase::kStyleDetails, true, false, false, 0},
        {CFileListControllerBase::kStyleList, false, false, false, 0},
        {CFileListControllerBase::kStyleTiles, false, true, false, 1},
        {CFileListControllerBase::kStyleDetailsWithThumbnails, true, false, false, 0},
    };
    for (const Case& c : cases)
    {
        store->GetFileListOptions().Lock()->flStyle = c.style;
        NeededDataRecord needed;
        needed.metadata = 7;
        controller->GetNeededData(needed);
        EXPECT_EQ(needed.filled, 1) << c.style;
        EXPECT_EQ(needed.columnTags.size() > 0, c.columns) << c.style;
        EXPECT_EQ(needed.tileTags.size(), c.tiles ? tileTags.size() : 0u) << c.style;
        EXPECT_EQ(needed.thumbTags.empty(), true) << c.style; // no caption lines stored
        EXPECT_EQ(needed.infoTipTags.size(), tipTags.size()) << c.style;
        EXPECT_EQ(needed.ratings, c.ratings) << c.style;
        EXPECT_EQ(needed.tagged, c.style == CFileListControllerBase::kStyleThumbnails ? 1 : 0) << c.style;
        EXPECT_EQ(needed.metadata, 0) << c.style;
    }

    // A second controller over the same options keeps what the first built.
    CTilesInfoTable one;
    one.Add(new CTilesInfo(handler->GetTagGroup(kSizeTag), kSizeTag, 1));
    store->GetFileListOptions().Lock()->SetInfoTipsLines(one);
    CFileListControllerBase again(FileListControllerOptions{.options = store.get(), .dataManager = &dm});
    EXPECT_EQ(store->GetFileListOptions().Lock()->GetInfoTipsItemCount(), 1);
}

TEST_F(ListCommands, theInsertionMarkIsDrawnAtAnItemsEdgeAndErased)
{
    ASSERT_TRUE(MakePictures(folder, "p", 7));
    Open(folder.path, CFileListControllerBase::kStyleThumbnails);
    const COLORREF ink = GetSchemeColor<7>(), background = GetSchemeColor<6>();
    ASSERT_NE(ink, background);
    const RECT one = list->GetItemRect(1), last = list->GetItemRect(6);
    const int midY = (one.top + one.bottom) / 2;

    controller->DrawInsertMark(1, FALSE);
    win::test::Image image = win::test::RenderWindow(list->GetSafeHwnd());
    SaveRender(image, "filelist-insertmark");
    EXPECT_EQ(image.At(one.left, midY), ink);
    EXPECT_EQ(image.At(one.left + 1, midY), ink);
    EXPECT_EQ(image.At(one.left + 3, midY), background);
    // Ticks across both ends.
    EXPECT_EQ(image.At(one.left - 2, one.top), ink);
    EXPECT_EQ(image.At(one.left + 3, one.bottom - 1), ink);

    // The item count: after the last item, along its far edge.
    controller->DrawInsertMark(7, FALSE);
    image = win::test::RenderWindow(list->GetSafeHwnd());
    EXPECT_EQ(image.At(last.right - 1, (last.top + last.bottom) / 2), ink);
    EXPECT_EQ(image.At(one.left, midY), background); // the old mark is gone

    controller->DrawInsertMark(7, TRUE);
    image = win::test::RenderWindow(list->GetSafeHwnd());
    EXPECT_EQ(image.At(last.right - 1, (last.top + last.bottom) / 2), background);
    EXPECT_EQ(list->GetInsertMarkRect().right, 0);

    // One item a row: a line along the top of the item.
    store->GetFileListOptions().Lock()->flStyle = CFileListControllerBase::kStyleDetails;
    list->RebuildView();
    controller->DrawInsertMark(2, FALSE);
    const RECT row = list->GetItemRect(2);
    image = win::test::RenderWindow(list->GetSafeHwnd());
    SaveRender(image, "filelist-insertmark-details");
    EXPECT_EQ(image.At((row.left + row.right) / 2, row.top), ink);
    EXPECT_EQ(image.At((row.left + row.right) / 2, row.top + 1), ink);
    EXPECT_NE(image.At((row.left + row.right) / 2, row.top + 4), ink);
}

TEST(FileListDeletion, theFocusGoesToTheNextItemThatStaysElseTheOneBefore)
{
    struct Case
    {
        const char* what;
        int focus, count;
        std::vector<int> deleted;
        int newFocus;
    };
    const Case cases[] = {
        {"the focused item stays", 2, 5, {1, 3}, 2},
        {"the next one", 2, 5, {2}, 3},
        {"past a run of deleted ones", 1, 6, {1, 2, 3}, 4},
        {"the last of the list: the one before", 4, 5, {3, 4}, 2},
        {"all: none", 1, 3, {0, 1, 2}, -1},
        {"no focus", -1, 3, {0}, -1},
    };
    for (const Case& c : cases)
    {
        auto deleted = [&](int i) { return std::find(c.deleted.begin(), c.deleted.end(), i) != c.deleted.end(); };
        EXPECT_EQ(CFileListControllerBase::FocusAfterDeletion(c.focus, c.count, deleted), c.newFocus) << c.what;
    }
}

namespace
{
class ListDeletion : public ListCommands
{
protected:
    void SetUp() override
    {
        ListCommands::SetUp();
        win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            questions.push_back(r.text);
            return answer;
        });
    }
    void TearDown() override
    {
        win::SetMessageBoxAnswerer(nullptr);
        ListCommands::TearDown();
    }
    bool InTrash(const std::string& name)
    {
        return std::filesystem::exists(std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/files/" + name);
    }
    std::vector<std::u16string> questions;
    int answer = IDYES;
};
} // namespace

TEST_F(ListDeletion, deleteMovesTheSelectionToTheTrashAfterAskingAndTheFocusMovesOn)
{
    ASSERT_TRUE(MakePictures(folder, "p", 5));
    Open(folder.path, CFileListControllerBase::kStyleThumbnails);
    SetFocus(list->GetSafeHwnd());
    list->SetFocusItem(2, true);
    list->SelectItem(3, true);

    // No: nothing goes.
    answer = IDNO;
    Key(VK_DELETE);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(folder.Path("p002.jpg")));
    EXPECT_EQ(list->GetItemCount(), 5);

    answer = IDYES;
    Key(VK_DELETE);
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("p002.jpg")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("p003.jpg")));
    EXPECT_TRUE(InTrash("p002.jpg"));
    EXPECT_TRUE(InTrash("p003.jpg"));
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(N(controller->GetItemPath(2)), folder.Path("p004.jpg"));
    EXPECT_EQ(list->GetFocusedIndex(), 2); // p004, the next that stayed
    EXPECT_EQ(Selected(), std::vector<int>{2});

    // The last of the list: the focus goes back. Without asking, for good.
    store->GetFileOperationOptions().Lock()->confirmDelete = 0;
    win::test::KeyDown(VK_SHIFT);
    win::test::PumpUntilIdle();
    Key(VK_DELETE);
    win::test::KeyUp(VK_SHIFT);
    win::test::PumpUntilIdle();
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("p004.jpg")));
    EXPECT_FALSE(InTrash("p004.jpg"));
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetFocusedIndex(), 1);
    EXPECT_EQ(Selected(), std::vector<int>{1});

    // Everything: no focus is left.
    controller->SelectAll();
    Key(VK_DELETE);
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->GetFocusedIndex(), -1);
    EXPECT_TRUE(InTrash("p000.jpg"));
    EXPECT_TRUE(InTrash("p001.jpg"));
}

TEST_F(ListCommands, restingOnAnItemShowsItsInformationTipAndTheOptionsTurnItOff)
{
    ASSERT_TRUE(MakePictures(folder, "p", 4));
    Open(folder.path, CFileListControllerBase::kStyleThumbnails);
    SetTipTags({kNameTag, kSizeTag});
    HWND tip = list->GetInfoTipWindow();
    ASSERT_NE(tip, nullptr);
    win::test::UseTestClock();
    auto restOn = [&](int item) {
        const RECT r = list->GetItemRect(item);
        win::test::MouseMove(win::test::ScreenPoint(list->GetSafeHwnd(), (r.left + r.right) / 2, r.top + 20));
        win::test::PumpUntilIdle();
        win::test::AdvanceClock(GetDoubleClickTime() + 1);
        win::test::PumpUntilIdle();
    };
    auto shown = [&] {
        WCHAR text[CFileListCtrl::kInfoTipChars] = {};
        GetWindowTextW(tip, text, CFileListCtrl::kInfoTipChars);
        return std::u16string(text);
    };
    restOn(1);
    ASSERT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(shown(), Tip(1));
    EXPECT_NE(shown().find(U(controller->GetItemLabel(1))), std::u16string::npos);
    restOn(2);
    ASSERT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(shown(), Tip(2));

    // Off: no tip; with tips only under Shift, none without it.
    store->GetFileListOptions().Lock()->showInfoTips = 0;
    restOn(3);
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_EQ(list->GetInfoTipItem(), -1);
    store->GetFileListOptions().Lock()->showInfoTips = 1;
    store->GetFileListOptions().Lock()->showPopupsWithShift = 1;
    restOn(0);
    EXPECT_FALSE(IsWindowVisible(tip));
    win::test::MouseMove(POINT{0, 0});
    win::test::PumpUntilIdle();
}

} // namespace selection_commands_test
