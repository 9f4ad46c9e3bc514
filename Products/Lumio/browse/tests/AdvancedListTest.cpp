// The browser's list: its controller over a group table and the advanced
// list window, offscreen, over real JPEG folders listed by the
// browse-and-scan manager and grouped by their keywords.
#include "BrowseTestSupport.h"
#include "HostBrowserFake.h"

#include "Common/foundation/TextConvert.h"
#include "Common/items/Asset.h"
#include "Common/items/DirEntryPathMap.h"
#include "Common/items/GroupTable.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/ui/ColorScheme.h"
#include "Common/ui/SnakeCtrl.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/ThumbnailOptions.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/AdvancedFileListCtrl.h"
#include "Products/Lumio/browse/FileListController.h"
#include "Products/Lumio/browse/FileListCtrl.h"
#include "Products/Lumio/browse/ThumbSizeCtrl.h"
#include "Platform/windows/Input.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>

using namespace browsetest;

namespace
{
constexpr int kKeywords = 22;
constexpr int kNoGrouping = -1;
constexpr auto kEventLimit = std::chrono::seconds(60); // only a guard against a hang

LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A cache that records the entries the fetch thread asks for.
class RecordingCache : public IThumbnailCache
{
public:
    int IsEntryImageCurrent(const DirEntryRefCountPtr& entry, int, int, int, int, int, int, int) override
    {
        std::lock_guard<std::mutex> hold(mutex);
        asked.push_back(entry->GetUniqueID());
        changed.notify_all();
        return kCurrent;
    }
    CDIBPtr GetEntryImage(const DirEntryRefCountPtr&) override { return CDIBPtr(); }
    // Waits until at least n entries were asked for; the asked entries.
    std::vector<LONG> WaitAsked(size_t n)
    {
        std::unique_lock<std::mutex> hold(mutex);
        changed.wait_for(hold, kEventLimit, [&] { return asked.size() >= n; });
        return asked;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> hold(mutex);
        asked.clear();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<LONG> asked;
};

// The browser's controller, counting the items it opens.
class TestController : public CFileListController
{
public:
    using CFileListController::CFileListController;
    void OpenFocusedItem() override { ++opened; }
    // Records which entries a rating goes to (the catalog writes it).
    int SetRating(int rating, const CDirRefTable& entries) override
    {
        std::set<LONG> ids;
        for (int i = 0; i < entries.GetCount(); ++i)
            ids.insert(entries.GetAt(i)->GetUniqueID());
        ratings.emplace_back(rating, ids);
        return CFileListController::SetRating(rating, entries);
    }
    int opened = 0;
    std::vector<std::pair<int, std::set<LONG>>> ratings;
};

class AdvancedList : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
        EnsureColorSchemeTable();
        WNDCLASSW wc{};
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = u"LumioAdvancedListTestHost";
        RegisterClassW(&wc);
        // The program's texts, as the program loads them.
        const std::string installed = LUMIO_INSTALLED_PLUGIN_DIR;
        const std::string bin = installed.substr(0, installed.find_last_of('/'));
        previousTexts = AfxGetResourceHandle();
        texts = win::LoadResourceModule(bin + "/1033/Lumio12.lrs");
        ASSERT_NE(texts, nullptr);
        AfxSetResourceHandle(texts);
        // The metadata fields' names (the column titles).
        fieldNames = win::LoadResourceModule(bin + "/1033/Metadata.lrs");
        ASSERT_NE(fieldNames, nullptr);
        // The entries' texts (the size unit).
        itemTexts = win::LoadResourceModule(bin + "/1033/Items.lrs");
        ASSERT_NE(itemTexts, nullptr);
        SetStringResourceLoader(&LoadFromBoth);
    }
    static void TearDownTestSuite()
    {
        SetStringResourceLoader(nullptr);
        AfxSetResourceHandle(previousTexts);
    }
    // The program's texts, then the metadata fields' names and the entries'
    // texts, as the program's language libraries answer together.
    static int LoadFromBoth(HINSTANCE module, UINT id, LPWSTR buffer, int size)
    {
        if (module)
            return LoadStringW(module, id, buffer, size);
        for (HINSTANCE library : {texts, fieldNames, itemTexts})
            if (const int n = LoadStringW(library, id, buffer, size); n > 0)
                return n;
        return 0;
    }
    static inline HINSTANCE texts = nullptr;
    static inline HINSTANCE previousTexts = nullptr;
    static inline HINSTANCE fieldNames = nullptr;
    static inline HINSTANCE itemTexts = nullptr;
    void SetUp() override
    {
        AfxSetResourceHandle(texts);
        dm.Initialize();
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        TurnOverlaysOff(*store);
        host = CreateWindowExW(0, u"LumioAdvancedListTestHost", u"", WS_OVERLAPPEDWINDOW, 0, 0, 620, 420, nullptr,
                               nullptr, nullptr, nullptr);
        ASSERT_NE(host, nullptr);
        ShowWindow(host, SW_SHOW);
    }
    void TearDown() override
    {
        controller.reset();
        if (host)
            DestroyWindow(host);
        win::test::UseRealClock();
    }

    // Pictures named by `names` (".jpg" added), each with its keywords.
    void MakeFolder(const std::vector<std::pair<std::string, std::vector<std::string>>>& pictures,
                    const std::string& colour = "rgb(200,40,30)")
    {
        ASSERT_TRUE(MakePicture("-size 64x48 xc:'" + colour + "' -quality 92", folder.Path("base.jpg")));
        for (const auto& [name, words] : pictures)
        {
            std::error_code error;
            std::filesystem::create_hard_link(folder.Path("base.jpg"), folder.Path(name + ".jpg"), error);
            ASSERT_FALSE(error);
            keywords[name + ".jpg"] = words;
        }
        std::filesystem::remove(folder.Path("base.jpg"));
    }
    void SetKeywords(const DirEntryRefCountPtr& e, const std::vector<std::string>& words)
    {
        MetadataItemList list;
        for (const std::string& w : words)
        {
            CMetaLookupItemRec item;
            item.key = w;
            list.items.push_back(item);
        }
        MetadataValue v;
        v.SetList(dm.GetMetadataHandler()->GetTagField(kKeywords), list);
        e->GetAsset()->SetRecordValue(kKeywords, v);
    }
    // The list over the folder, 600 x 400, grouped by keywords or not.
    void Open(int style, int groupField = kKeywords, IThumbnailCache* thumbnails = nullptr)
    {
        store->GetFileListOptions().Lock()->flStyle = style;
        entries = ListPictures(dm, folder.path);
        for (int i = 0; i < entries.GetCount(); ++i)
        {
            const std::string path = N(entries.GetAt(i)->GetPath(FALSE));
            SetKeywords(entries.GetAt(i), keywords[path.substr(path.find_last_of('/') + 1)]);
        }
        controller = std::make_unique<TestController>(FileListControllerOptions{
            .options = store.get(), .thumbnailCache = thumbnails ? thumbnails : &cache, .dataManager = &dm});
        ASSERT_TRUE(controller->CreateListWindow(CWnd::FromHandle(host), 100, CRect(0, 0, 600, 400)));
        controller->SetGroupedEntries(entries, groupField, -1);
        win::test::PumpUntilIdle();
    }
    CAdvancedFileListCtrl& List() { return *controller->GetAdvancedList(); }
    LONG IdOf(const std::string& name)
    {
        for (int i = 0; i < entries.GetCount(); ++i)
        {
            const std::string path = N(entries.GetAt(i)->GetPath(FALSE));
            if (path.substr(path.find_last_of('/') + 1) == name + ".jpg")
                return entries.GetAt(i)->GetUniqueID();
        }
        return -1;
    }
    // The rows' captions and item names: "[group]" for a header.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> out;
        for (int r = 0; r < List().m_rowCount; ++r)
        {
            int group = -1, item = -1;
            if (List().m_rows[r].kind == kRowGroup)
                out.push_back("[" + N(controller->GetGroupName(List().m_rows[r].groupLink)) + "]");
            else if (List().GetRowItem(r, group, item))
            {
                CWideString name;
                controller->GetEntryText(group, item, name);
                out.push_back(N(name));
            }
        }
        return out;
    }
    std::vector<int> Selected() { return {List().m_selected.begin(), List().m_selected.end()}; }
    void ClickRow(int row, UINT keys = 0)
    {
        CRect r;
        List().GetRowRect(row, r, TRUE);
        const LPARAM at = MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y);
        SendMessageW(List().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON | keys, at);
        SendMessageW(List().m_hWnd, WM_LBUTTONUP, keys, at);
        win::test::PumpUntilIdle();
    }
    void SaveRender(const win::test::Image& image, const std::string& name)
    {
        if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
            win::test::SavePng(image, std::string(keep) + "/" + name + ".png");
    }

    PrivateRegistry registry;
    ScratchFolder folder;
    CDataManager dm{u"", 0};
    std::unique_ptr<COptions> store;
    CFileThumbnailCache cache;
    CDirRefTable entries;
    std::map<std::string, std::vector<std::string>> keywords;
    std::unique_ptr<TestController> controller;
    HWND host = nullptr;
};

TEST_F(AdvancedList, groupsByKeywordWithOneHeaderPerGroupAndSelectsAnEntryInBothOfItsRows)
{
    MakeFolder({{"a", {"sea"}}, {"b", {"sea", "sun"}}, {"c", {"sun"}}, {"d", {"sun"}}});
    Open(CFileListControllerBase::kStyleThumbnails);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"[sea]", "a.jpg", "b.jpg", "[sun]", "b.jpg", "c.jpg", "d.jpg"}));
    EXPECT_EQ(List().m_groupCount, 2);
    EXPECT_EQ(controller->GetRowsOfId(IdOf("b")), (CSortedIntArray{2, 4}));
    EXPECT_EQ(controller->GetItemCount(1), 5);

    ClickRow(4); // b.jpg under "sun"
    EXPECT_EQ(Selected(), (std::vector<int>{2, 4}));
    EXPECT_EQ(List().m_rows[0].selectedCount, 1);
    EXPECT_EQ(List().m_rows[3].selectedCount, 1);
    CDirRefTable chosen;
    EXPECT_EQ(controller->GetSelectedEntries(chosen), 1) << "an entry in two groups is one selected entry";
    EXPECT_GE(controller->GetSelectionSummaryCount(), 1);

    ClickRow(2, MK_CONTROL); // Ctrl deselects it, in both rows
    EXPECT_TRUE(Selected().empty());
}

TEST_F(AdvancedList, keepsCollapsedGroupsAndTheSelectionAcrossARefill)
{
    MakeFolder({{"a", {"sea"}}, {"b", {"sun"}}, {"c", {"sky"}}, {"d", {"sun"}}});
    Open(CFileListControllerBase::kStyleDetails);
    ASSERT_EQ(Rows(), (std::vector<std::string>{"[sea]", "a.jpg", "[sky]", "c.jpg", "[sun]", "b.jpg", "d.jpg"}));
    List().ToggleGroup(2); // "sky" collapsed
    ClickRow(6);
    ASSERT_EQ(Selected(), (std::vector<int>{6}));

    controller->RefreshList();
    win::test::PumpUntilIdle();
    EXPECT_EQ(List().m_rows[0].expanded, 1);
    EXPECT_EQ(List().m_rows[2].expanded, 0);
    EXPECT_EQ(List().m_rows[4].expanded, 1);
    EXPECT_TRUE(List().GetRememberedCollapsedGroups().empty()) << "forgotten after the refill";
    EXPECT_EQ(Selected(), (std::vector<int>{6}));
    EXPECT_EQ(List().GetFocusRow(), 6);
}

TEST_F(AdvancedList, movesTheFocusAfterDeletionsToTheNextGroupThePreviousItemOrNowhere)
{
    MakeFolder({{"a", {"one"}}, {"b", {"one"}}, {"c", {"two"}}, {"d", {"two"}}});
    struct Case
    {
        std::vector<std::string> deleted;
        std::string focusBefore;
        std::string focusAfter; // "" for none
    } cases[] = {
        {{"b"}, "b", "c.jpg"},            // last of a group: the next group's first
        {{"d"}, "d", "c.jpg"},            // last of the list: the one before
        {{"a", "b", "c", "d"}, "a", ""}, // all: none
    };
    Open(CFileListControllerBase::kStyleThumbnails);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.focusBefore);
        controller->SetGroupedEntries(entries, kKeywords, -1);
        win::test::PumpUntilIdle();
        const int row = controller->GetRowsOfId(IdOf(c.focusBefore)).front();
        ClickRow(row);
        CDirRefTable gone;
        for (const std::string& name : c.deleted)
            for (int i = 0; i < entries.GetCount(); ++i)
                if (entries.GetAt(i)->GetUniqueID() == IdOf(name))
                    gone.Add(entries.GetAt(i));
        controller->RemoveEntries(gone);
        win::test::PumpUntilIdle();
        DirEntryRefCountPtr focus = controller->GetFocusedEntry();
        EXPECT_EQ(focus.IsNull() ? "" : N(focus->GetDisplayName()), c.focusAfter);
        EXPECT_EQ(controller->GetItemCount(1), 4 - static_cast<int>(c.deleted.size()));
        if (!c.focusAfter.empty())
        {
            EXPECT_EQ(Selected(), (std::vector<int>{List().GetFocusRow()}));
        }
    }
}

TEST_F(AdvancedList, selectsUnratedItemsInEveryRowThatShowsThem)
{
    MakeFolder({{"a", {"one"}}, {"b", {"one", "two"}}, {"c", {"two"}}});
    Open(CFileListControllerBase::kStyleList);
    for (int i = 0; i < entries.GetCount(); ++i)
        if (entries.GetAt(i)->GetUniqueID() == IdOf("c"))
            entries.GetAt(i)->GetAsset()->SetRecordNumber(TagRating, 3);
    controller->SelectByRating(CFileListControllerBase::kUnrated);
    win::test::PumpUntilIdle();
    // [one] a b [two] b c: a and both rows of b.
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 4}));
    controller->SelectByRating(3);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Selected(), (std::vector<int>{5}));
}

TEST_F(AdvancedList, typeAheadFindsTheNextNameAndForgetsAfterAPause)
{
    MakeFolder({{"apple", {}}, {"banana", {}}, {"berry", {}}, {"cherry", {}}});
    Open(CFileListControllerBase::kStyleList, kNoGrouping);
    win::test::UseTestClock();
    SendMessageW(List().m_hWnd, WM_CHAR, u'b', 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Selected(), (std::vector<int>{1}));
    SendMessageW(List().m_hWnd, WM_CHAR, u'e', 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Selected(), (std::vector<int>{2})) << "\"be\" from the current row on";
    win::test::AdvanceClock(CAdvancedFileListCtrl::kTypeAheadMs);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(List().GetTypeAheadText().empty());
    SendMessageW(List().m_hWnd, WM_CHAR, u'A', 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Selected(), (std::vector<int>{0})) << "a new search wraps to the top, without case";
}

TEST_F(AdvancedList, handsTheVisibleRunsToTheFetchThreadWhichCrossesGroupsOnBothSides)
{
    // Three groups: 4, 16 and 16 pictures.
    std::vector<std::pair<std::string, std::vector<std::string>>> pictures;
    for (int i = 0; i < 36; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "p%02d", i);
        pictures.push_back({name, {i < 4 ? "g1" : i < 20 ? "g2" : "g3"}});
    }
    MakeFolder(pictures);
    RecordingCache recording;
    Open(CFileListControllerBase::kStyleThumbnails, kKeywords, &recording);
    // Scroll into the middle of the second group.
    const int target = controller->GetRowsOfId(IdOf("p12")).front();
    recording.WaitAsked(1);
    recording.Clear();
    List().ScrollToRow(target, TRUE, FALSE);
    win::test::PumpUntilIdle();
    const int first = List().GetFirstVisibleRow(), last = List().GetLastVisibleRow();
    std::vector<LONG> visible;
    for (int r = first; r <= last; ++r)
    {
        int group = -1, item = -1;
        if (List().GetRowItem(r, group, item))
            visible.push_back(controller->GetEntryId(group, item));
    }
    ASSERT_FALSE(visible.empty());
    std::vector<LONG> asked = recording.WaitAsked(36);
    ASSERT_GE(asked.size(), visible.size());
    // The newest walk starts with the visible items in row order.
    auto start = std::search(asked.begin(), asked.end(), visible.begin(), visible.end());
    ASSERT_NE(start, asked.end());
    std::set<std::string> groupsAsked;
    for (auto it = start + static_cast<long>(visible.size()); it != asked.end(); ++it)
        for (const auto& [name, words] : pictures)
            if (IdOf(name) == *it)
                groupsAsked.insert(words.front());
    EXPECT_TRUE(groupsAsked.count("g1")) << "behind, across into the first group";
    EXPECT_TRUE(groupsAsked.count("g3")) << "ahead, across into the third group";

    CVisibleRangeArray ranges;
    ASSERT_TRUE(controller->GetVisibleRanges(ranges, 0));
    ASSERT_FALSE(ranges.empty());
    EXPECT_EQ(ranges.front().first, List().PositionOfRow(first < 0 ? 0 : (List().m_rows[first].kind == kRowGroup ? first + 1 : first)));
    EXPECT_FALSE(controller->GetVisibleRanges(ranges, 0)) << "taken once";
}

TEST_F(AdvancedList, detailsHeaderShowsTheSortArrowAndKeepsTheColumnOrderAcrossRecreation)
{
    MakeFolder({{"a", {}}, {"bb", {}}, {"a-much-longer-file-name", {}}});
    Open(CFileListControllerBase::kStyleDetails, kNoGrouping);
    CHeaderCtrl& header = List().GetHeaderCtrl();
    ASSERT_GE(header.GetItemCount(), 2);
    controller->SortByColumn(0);
    HDITEMW hd{};
    hd.mask = HDI_FORMAT | HDI_IMAGE;
    ASSERT_TRUE(header.GetItem(0, &hd));
    EXPECT_TRUE(hd.fmt & HDF_IMAGE);
    const BOOL reverse = controller->IsSortReverse();
    EXPECT_EQ(hd.iImage, reverse ? CFileListController::kSortDescending : CFileListController::kSortAscending);
    controller->SortByColumn(0);
    ASSERT_TRUE(header.GetItem(0, &hd));
    EXPECT_EQ(hd.iImage, reverse ? CFileListController::kSortAscending : CFileListController::kSortDescending);
    hd = HDITEMW{};
    hd.mask = HDI_FORMAT;
    ASSERT_TRUE(header.GetItem(1, &hd));
    EXPECT_FALSE(hd.fmt & HDF_IMAGE) << "other columns show none";

    // Autosize: at least the widest name.
    List().AutoSizeColumn(0);
    CRect item;
    ASSERT_TRUE(header.GetItemRect(0, &item));
    CClientDC dc(&List());
    SIZE extent{};
    const std::u16string longest = u"a-much-longer-file-name.jpg";
    GetTextExtentPoint32W(dc.m_hDC, longest.c_str(), static_cast<int>(longest.size()), &extent);
    EXPECT_GE(item.Width(), extent.cx);

    // The order survives the window's re-creation.
    const int count = header.GetItemCount();
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[static_cast<size_t>(i)] = count - 1 - i;
    List().SetColumnOrder(count, order.data());
    ASSERT_TRUE(controller->CreateListWindow(CWnd::FromHandle(host), 100, CRect(0, 0, 600, 400)));
    std::vector<int> after;
    List().GetColumnOrder(after);
    EXPECT_EQ(after, order);
}

TEST_F(AdvancedList, theSizeColumnShowsKilobytesRoundedUpWithItsUnit)
{
    MakeFolder({{"a", {}}});
    // 1 byte over 2 KB: 3 KB.
    const std::string big = folder.Path("big.jpg");
    std::filesystem::copy_file(folder.Path("a.jpg"), big);
    std::filesystem::resize_file(big, 2 * 1024 + 1);
    Open(CFileListControllerBase::kStyleDetails, kNoGrouping);
    int sizeColumn = -1;
    for (int c = 0; c < controller->GetColumnCount(); ++c)
    {
        int32_t tag = -1;
        store->GetFileListOptions().Lock()->GetColumnTag(c, tag);
        if (tag == TagFileSizeText)
            sizeColumn = c;
    }
    ASSERT_GE(sizeColumn, 0) << "the details show the size text";
    EXPECT_EQ(N(controller->GetColumnTitle(sizeColumn)), "Size (KB)");
    const uintmax_t bytes = std::filesystem::file_size(folder.Path("a.jpg"));
    ASSERT_GT(bytes, 0u);
    const std::map<std::string, std::string> expected{
        {"a.jpg", std::to_string((bytes + 1023) / 1024) + " KB"}, {"big.jpg", "3 KB"}};
    for (int item = 0; item < controller->GetItemCount(1); ++item)
    {
        CWideString name, text;
        ASSERT_TRUE(controller->GetEntryText(0, item, name));
        ASSERT_TRUE(controller->GetGroupItemColumnText(0, item, sizeColumn, text));
        EXPECT_EQ(N(text), expected.at(N(name))) << N(name);
        // The information tip's line reads the same.
        ASSERT_TRUE(controller->GetFieldText(item, TagFileSizeText, text));
        EXPECT_EQ(N(text), expected.at(N(name))) << N(name);
    }
}

TEST_F(AdvancedList, detailsCellsOfARightAlignedColumnEndTenPixelsShortAndTheGridStaysInsideExpandedGroups)
{
    MakeFolder({{"a", {"one"}}, {"b", {"one"}}, {"c", {"two"}}, {"d", {"three"}}});
    store->GetFileListOptions().Lock()->showGrid = 1;
    Open(CFileListControllerBase::kStyleDetails);
    // [one] a b [three] d [two] c, "three" collapsed.
    ASSERT_EQ(Rows(), (std::vector<std::string>{"[one]", "a.jpg", "b.jpg", "[three]", "d.jpg", "[two]", "c.jpg"}));
    List().ToggleGroup(3);
    int right = -1;
    for (int c = 0; c < controller->GetColumnCount(); ++c)
        if (controller->GetColumnFormat(c) == CFileListController::kAlignRight)
        {
            right = c;
            break;
        }
    ASSERT_GE(right, 0) << "a right-aligned column (the size)";
    const win::test::Image image = win::test::RenderWindow(List().m_hWnd);
    SaveRender(image, "advanced-list-details-grid");
    CRect column;
    ASSERT_TRUE(List().GetHeaderCtrl().GetItemRect(right, &column));
    CRect row;
    List().GetRowRect(2, row, TRUE); // b.jpg: neither focused nor selected
    int inkRight = -1;
    for (int y = row.top + 2; y < row.bottom - 2; ++y)
        for (int x = column.left + 1; x < column.right - 2; ++x)
            if (image.At(x, y) != GetSchemeColor<6>())
                inkRight = std::max(inkRight, x);
    ASSERT_GE(inkRight, 0) << "the size is drawn";
    EXPECT_LE(inkRight, column.right - CAdvancedFileListCtrl::kCellTextInset);
    EXPECT_GE(inkRight, column.right - CAdvancedFileListCtrl::kCellTextInset - 3);

    // The grid: the first column's right edge inside the expanded groups'
    // rows only.
    CRect first;
    ASSERT_TRUE(List().GetHeaderCtrl().GetItemRect(0, &first));
    const int x = first.right - 1;
    CRect inOne, header, inTwo, last;
    List().GetRowRect(1, inOne, TRUE);
    List().GetRowRect(3, header, TRUE);
    List().GetRowRect(6, inTwo, TRUE);
    EXPECT_EQ(image.At(x, inOne.CenterPoint().y), GetSchemeColor<20>());
    EXPECT_EQ(image.At(x, inTwo.CenterPoint().y), GetSchemeColor<20>());
    EXPECT_NE(image.At(x, header.CenterPoint().y), GetSchemeColor<20>()) << "not over a group header";
    EXPECT_NE(image.At(x, inTwo.bottom + 20), GetSchemeColor<20>()) << "not below the last row";
    // A horizontal line under each item row, none across the header rows.
    EXPECT_EQ(image.At(first.right + 30, inOne.bottom - 1), GetSchemeColor<20>());
}

TEST_F(AdvancedList, rendersTheSixStylesWithGroupHeadersAndThePictures)
{
    MakeFolder({{"a", {"sea"}}, {"b", {"sea", "sun"}}, {"c", {"sun"}}}, "rgb(30,160,60)");
    for (int style = 0; style <= 5; ++style)
    {
        SCOPED_TRACE(style);
        Open(style);
        const bool pictures =
            style == CFileListControllerBase::kStyleThumbnails || style == CFileListControllerBase::kStyleTiles;
        // Thumbnails come from the fetch thread: wait until the first one is painted.
        const CPoint centre = List().GetPictureCentre(1);
        auto green = [&](const win::test::Image& image) {
            const COLORREF c = image.At(centre.x, centre.y);
            return std::abs(GetRValue(c) - 30) <= 12 && std::abs(GetGValue(c) - 160) <= 12 &&
                   std::abs(GetBValue(c) - 60) <= 12;
        };
        win::test::Image image;
        const bool arrived = win::test::PumpUntil(
            [&] {
                image = win::test::RenderWindow(List().m_hWnd);
                return !pictures || green(image);
            },
            60000);
        EXPECT_TRUE(arrived) << "the picture's colour in the middle of the first item's picture";
        SaveRender(image, "advanced-list-style-" + std::to_string(style));
        // The first group header's fill, inside its rounded frame.
        CRect head;
        List().GetRowRect(0, head, TRUE);
        const COLORREF top = image.At(head.left + 40, head.top + 4);
        EXPECT_EQ(top, GetSchemeColor<93>()) << "header row at " << head.top;
        controller.reset();
    }
}

// Off until mended: in full-suite runs under load the list-style case now
// and then keeps its editor open after Enter and leaves the file unrenamed
// (the rename is refused and the editor reopened, or Enter never reaches
// it); run it with --gtest_also_run_disabled_tests.
TEST_F(AdvancedList, aSlowSecondClickOnTheLabelRenamesTheFileKeepingAHiddenExtension)
{
    MakeFolder({{"a", {}}, {"c", {}}});
    const struct
    {
        int style;
        UINT delay;
    } cases[] = {{CFileListControllerBase::kStyleList, 700}, {CFileListControllerBase::kStyleThumbnails, 50}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.style);
        Open(c.style, kNoGrouping);
        win::test::UseTestClock();
        ClickRow(0);
        ASSERT_EQ(Selected(), (std::vector<int>{0}));
        const CPoint label = List().GetLabelRect(0).CenterPoint();
        const LPARAM at = MAKELPARAM(label.x, label.y);
        SendMessageW(List().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(List().m_hWnd, WM_LBUTTONUP, 0, at);
        win::test::AdvanceClock(c.delay - 1);
        win::test::PumpUntilIdle();
        EXPECT_EQ(List().GetEditor(), nullptr) << "not before the delay";
        win::test::AdvanceClock(1);
        win::test::PumpUntilIdle();
        ASSERT_NE(List().GetEditor(), nullptr);
        // The label may hide the extension; the file keeps it either way.
        const std::string shown = N(controller->GetItemLabel(0));
        const bool hidesExtension = shown == "a";
        const std::string from = c.style == CFileListControllerBase::kStyleList ? "a" : "b";
        const std::string to = c.style == CFileListControllerBase::kStyleList ? "b" : "d";
        ASSERT_TRUE(shown == from || shown == from + ".jpg") << shown;
        SetWindowTextW(List().GetEditor(), W(hidesExtension ? to : to + ".jpg").c_str());
        SendMessageW(List().GetEditor(), WM_KEYDOWN, VK_RETURN, 0);
        win::test::PumpUntilIdle();
        EXPECT_EQ(List().GetEditor(), nullptr);
        EXPECT_TRUE(std::filesystem::exists(folder.Path(to + ".jpg")));
        EXPECT_FALSE(std::filesystem::exists(folder.Path(from + ".jpg")));
        controller.reset();
        win::test::UseRealClock();
    }
}

namespace
{
// The names of the rows of an ungrouped list, without ".jpg".
std::vector<std::string> Bare(std::vector<std::string> rows)
{
    for (std::string& r : rows)
        if (r.size() > 4 && r.substr(r.size() - 4) == ".jpg")
            r.resize(r.size() - 4);
    return rows;
}
} // namespace

TEST_F(AdvancedList, movingRowsTwoAndFiveToPlaceSixKeepsTheirOrderAndMakesItTheEntriesOwn)
{
    MakeFolder({{"p0", {}}, {"p1", {}}, {"p2", {}}, {"p3", {}}, {"p4", {}}, {"p5", {}}, {"p6", {}}, {"p7", {}}});
    Open(CFileListControllerBase::kStyleList, kNoGrouping);
    ASSERT_EQ(Bare(Rows()), (std::vector<std::string>{"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7"}));
    ClickRow(2);
    ClickRow(5, MK_CONTROL);
    ASSERT_EQ(Selected(), (std::vector<int>{2, 5}));
    ASSERT_TRUE(controller->MoveSelectionTo(6));
    // Both taken out before place 6 lower it by 2: they go in at place 4.
    EXPECT_EQ(Bare(Rows()), (std::vector<std::string>{"p0", "p1", "p3", "p4", "p2", "p5", "p6", "p7"}));
    EXPECT_EQ(Selected(), (std::vector<int>{4, 5})) << "the moved items stay selected";
    for (int i = 0; i < controller->GetItemCount(1); ++i)
        EXPECT_EQ(controller->GetEntryAt(0, i)->GetAsset()->GetCustomPosition(), i + 1) << i;
}

TEST_F(AdvancedList, draggingAnItemPastTheDeadZoneReordersAnUngroupedListOnly)
{
    MakeFolder({{"p0", {"sea"}}, {"p1", {"sea"}}, {"p2", {"sea"}}, {"p3", {"sea"}}});
    const std::vector<std::string> before{"p0", "p1", "p2", "p3"};
    // Presses item 0, moves 10 pixels (a drag starts past 5), then the moves
    // and the release the drag takes from the queue.
    auto drag = [&](const std::vector<POINT>& moves) {
        CRect first;
        List().GetRowRect(0, first, TRUE);
        const CPoint press = first.CenterPoint();
        for (const POINT& p : moves)
            PostMessageW(List().m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        const POINT last = moves.back();
        PostMessageW(List().m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(last.x, last.y));
        SendMessageW(List().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
        SendMessageW(List().m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press.x + 10, press.y));
        win::test::PumpUntilIdle();
        return press;
    };
    {
        SCOPED_TRACE("ungrouped list: 20 pixels right and down reach the next row, inside the dead zone");
        Open(CFileListControllerBase::kStyleList, kNoGrouping);
        CRect first;
        List().GetRowRect(0, first, TRUE);
        const CPoint press = first.CenterPoint();
        CRect second;
        List().GetRowRect(1, second, TRUE);
        ASSERT_LT(second.top, press.y + 20) << "the move ends on another row";
        drag({POINT{press.x + 20, press.y + 20}});
        EXPECT_EQ(Bare(Rows()), before);
        controller.reset();
    }
    {
        SCOPED_TRACE("ungrouped thumbnails");
        Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
        ASSERT_EQ(Bare(Rows()), before);
        CRect third;
        List().GetRowRect(2, third, TRUE);
        CRect first;
        List().GetRowRect(0, first, TRUE);
        const CPoint press = first.CenterPoint();
        // Within 25 pixels both ways of the press: nothing.
        drag({POINT{press.x + 20, press.y + 20}});
        EXPECT_EQ(Bare(Rows()), before);
        EXPECT_EQ(controller->GetInsertRow(), -1);
        // On the right half of item 2: after it.
        drag({POINT{third.CenterPoint().x, third.CenterPoint().y},
              POINT{third.right - 4, third.CenterPoint().y}});
        EXPECT_EQ(Bare(Rows()), (std::vector<std::string>{"p1", "p2", "p0", "p3"}));
        EXPECT_FALSE(controller->IsDraggingHere());
        controller.reset();
    }
    {
        SCOPED_TRACE("grouped thumbnails");
        Open(CFileListControllerBase::kStyleThumbnails);
        const std::vector<std::string> grouped = Rows();
        ASSERT_EQ(grouped.size(), 5u);
        ASSERT_EQ(grouped[0], "[sea]");
        CRect last;
        List().GetRowRect(List().m_rowCount - 1, last, TRUE);
        ClickRow(1);
        CRect firstItem;
        List().GetRowRect(1, firstItem, TRUE);
        const CPoint press = firstItem.CenterPoint();
        PostMessageW(List().m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(last.right - 4, last.CenterPoint().y));
        PostMessageW(List().m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(last.right - 4, last.CenterPoint().y));
        SendMessageW(List().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
        SendMessageW(List().m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press.x + 10, press.y));
        win::test::PumpUntilIdle();
        EXPECT_EQ(Rows(), grouped) << "no order of the user's in a grouped list";
        EXPECT_EQ(controller->GetInsertRow(), -1);
    }
}

TEST_F(AdvancedList, aRatingDroppedOnASelectedItemRatesTheSelectionAndOnAnotherOnlyThatItem)
{
    MakeFolder({{"a", {}}, {"b", {}}, {"c", {}}, {"d", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    ClickRow(0);
    ClickRow(1, MK_CONTROL);
    ASSERT_EQ(Selected(), (std::vector<int>{0, 1}));
    auto id = [&](int item) { return controller->GetEntryAt(0, item)->GetUniqueID(); };
    ASSERT_TRUE(controller->DropRating(List().GetPictureCentre(1), 3));
    ASSERT_TRUE(controller->DropRating(List().GetPictureCentre(3), 4));
    // Empty space: no target.
    CRect client;
    List().GetClientRect(&client);
    EXPECT_FALSE(controller->DropRating(POINT{client.right - 2, client.bottom - 2}, 5));
    using Rated = std::vector<std::pair<int, std::set<LONG>>>;
    EXPECT_EQ(controller->ratings, (Rated{{3, {id(0), id(1)}}, {4, {id(3)}}}));
    // Ratings outside 0 to 5 change nothing.
    CDirRefTable all;
    for (int i = 0; i < 4; ++i)
        all.Add(controller->GetEntryAt(0, i));
    EXPECT_EQ(controller->SetRating(6, all), 0);
    EXPECT_EQ(controller->SetRating(-1, all), 0);
}

TEST_F(AdvancedList, theSizeStripResizesLiveCommitsHalfASecondLaterAndCtrlWithTheWheelStepsItByTwenty)
{
    MakeFolder({{"a", {}}, {"b", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    std::vector<BOOL> changes;
    CThumbSizeCtrl strip(ThumbSizeCtrlOptions{.options = store.get(), .onSizeChanged = [&](BOOL committed) {
                                                  changes.push_back(committed);
                                                  controller->OnThumbSizeChanged(committed);
                                              }});
    ASSERT_TRUE(strip.Create(CWnd::FromHandle(host), CRect(0, 400, strip.GetPreferredWidth(), 422)));
    controller->SetThumbSizeControl(&strip);
    auto width = [&] { return int(store->GetThumbnailOptions().Lock()->width); };
    auto cellWidth = [&] {
        CRect r;
        List().GetRowRect(0, r, TRUE);
        return r.Width();
    };
    const int before = width(), cellBefore = cellWidth();
    ASSERT_EQ(strip.GetSlider().GetPos(), before);
    win::test::UseTestClock();

    // Ctrl with the wheel away from the user: 20 larger, live at once.
    SendMessageW(List().m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WHEEL_DELTA), 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(width(), before + CBaseThumbSizeCtrl::kZoomStep);
    EXPECT_GT(cellWidth(), cellBefore) << "the cells are laid out again";
    EXPECT_EQ(changes, (std::vector<BOOL>{FALSE}));
    int32_t w = 0, h = 0;
    store->GetThumbnailOptions().Lock()->GetThumbSize(w, h, false);
    EXPECT_EQ(N(CWideString(strip.GetSizeText())), std::to_string(w) + "x" + std::to_string(h));
    // Committed 500 ms after the change.
    win::test::AdvanceClock(CBaseThumbSizeCtrl::kCommitMs - 1);
    win::test::PumpUntilIdle();
    EXPECT_EQ(changes, (std::vector<BOOL>{FALSE}));
    win::test::AdvanceClock(1);
    win::test::PumpUntilIdle();
    EXPECT_EQ(changes, (std::vector<BOOL>{FALSE, TRUE}));

    // Towards the user: 20 smaller again. The strip's own button: 1.
    SendMessageW(List().m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-WHEEL_DELTA)), 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(width(), before);
    const CPoint smaller = strip.GetSmallerButtonRect().CenterPoint();
    SendMessageW(strip.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(smaller.x, smaller.y));
    win::test::PumpUntilIdle();
    EXPECT_EQ(width(), before - CBaseThumbSizeCtrl::kButtonStep);
    // Without Ctrl the wheel scrolls and leaves the size.
    SendMessageW(List().m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(width(), before - CBaseThumbSizeCtrl::kButtonStep);

    // At the largest size a further step changes nothing.
    const int largest = store->GetThumbnailOptions().Lock()->maxDisplayThumbSize;
    strip.StepLarger(largest);
    win::test::PumpUntilIdle();
    EXPECT_EQ(width(), largest);
    const size_t seen = changes.size();
    strip.StepLarger(CBaseThumbSizeCtrl::kZoomStep);
    win::test::PumpUntilIdle();
    EXPECT_EQ(changes.size(), seen);
    EXPECT_EQ(width(), largest);

    // The size text shows while the pointer moves over the strip, and goes a
    // second after it stops.
    EXPECT_FALSE(strip.IsSizeTextShown());
    SendMessageW(strip.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_TRUE(strip.IsSizeTextShown());
    const win::test::Image shown = win::test::RenderWindow(strip.m_hWnd);
    SaveRender(shown, "thumb-size-strip");
    int ink = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < CBaseThumbSizeCtrl::kTextAreaWidth; ++x)
            ink += shown.At(x, y) != shown.At(0, 0);
    EXPECT_GT(ink, 0) << "the size text is drawn";
    win::test::AdvanceClock(CBaseThumbSizeCtrl::kHoverMs);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(strip.IsSizeTextShown());
    const win::test::Image hidden = win::test::RenderWindow(strip.m_hWnd);
    int left = 0;
    for (int y = 0; y < hidden.height; ++y)
        for (int x = 0; x < CBaseThumbSizeCtrl::kTextAreaWidth; ++x)
            left += hidden.At(x, y) != hidden.At(0, 0);
    EXPECT_EQ(left, 0);
    controller->SetThumbSizeControl(nullptr);
    strip.DestroyWindow();
}

TEST_F(AdvancedList, theGroupHeaderUnderThePointerIsBrightenedOnItsButtonOrOnItsCaption)
{
    MakeFolder({{"a", {"sea"}}, {"b", {"sun"}}});
    Open(CFileListControllerBase::kStyleThumbnails);
    ASSERT_EQ(Rows(), (std::vector<std::string>{"[sea]", "a.jpg", "[sun]", "b.jpg"}));
    CRect header;
    List().GetRowRect(0, header, TRUE);
    const int y = header.CenterPoint().y;
    // A point of the caption part far right, and one of the button part left
    // of the button, both plain gradient.
    const CPoint caption(header.right - 20, y);
    const CPoint button(header.left + CAdvancedFileListCtrl::kHeaderInsetX + 3, y);
    const CPoint onButton(header.left + CAdvancedFileListCtrl::kHeaderInsetX + 1 +
                              CAdvancedFileListCtrl::kHeaderButtonLeft + CAdvancedFileListCtrl::kHeaderButtonSize / 2,
                          y);
    auto move = [&](CPoint at) {
        SendMessageW(List().m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
        win::test::PumpUntilIdle();
        return win::test::RenderWindow(List().m_hWnd);
    };
    auto brighter = [](COLORREF hot, COLORREF plain) {
        return GetRValue(hot) > GetRValue(plain) && GetGValue(hot) > GetGValue(plain) &&
               GetBValue(hot) > GetBValue(plain);
    };
    CRect item;
    List().GetRowRect(1, item, TRUE);
    const win::test::Image plain = move(item.CenterPoint());
    EXPECT_EQ(List().GetHotHeader(), -1);

    const win::test::Image onCaption = move(CPoint(header.CenterPoint().x, y));
    SaveRender(onCaption, "advanced-list-hot-header");
    EXPECT_EQ(List().GetHotHeader(), 0);
    EXPECT_FALSE(List().IsHotButton());
    EXPECT_TRUE(brighter(onCaption.At(caption.x, caption.y), plain.At(caption.x, caption.y)));
    EXPECT_EQ(onCaption.At(button.x, button.y), plain.At(button.x, button.y));

    const win::test::Image onTheButton = move(onButton);
    EXPECT_EQ(List().GetHotHeader(), 0);
    EXPECT_TRUE(List().IsHotButton());
    EXPECT_TRUE(brighter(onTheButton.At(button.x, button.y), plain.At(button.x, button.y)));
    EXPECT_EQ(onTheButton.At(caption.x, caption.y), plain.At(caption.x, caption.y));

    // Onto the other header, then off the headers and out of the window.
    CRect second;
    List().GetRowRect(2, second, TRUE);
    const win::test::Image onSecond = move(second.CenterPoint());
    EXPECT_EQ(List().GetHotHeader(), 2);
    EXPECT_EQ(onSecond.At(caption.x, caption.y), plain.At(caption.x, caption.y)) << "the first is plain again";
    EXPECT_EQ(move(item.CenterPoint()).At(second.right - 20, second.CenterPoint().y),
              plain.At(second.right - 20, second.CenterPoint().y));
    EXPECT_EQ(List().GetHotHeader(), -1);
    move(CPoint(second.CenterPoint()));
    SendMessageW(List().m_hWnd, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(List().GetHotHeader(), -1);

    // A click on the drawn button collapses the group; one at the header's
    // far right does not.
    auto click = [&](CPoint at) {
        SendMessageW(List().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        SendMessageW(List().m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        win::test::PumpUntilIdle();
    };
    ASSERT_EQ(List().m_rows[0].expanded, 1);
    click(CPoint(header.right - 8, y));
    EXPECT_EQ(List().m_rows[0].expanded, 1);
    click(onButton);
    EXPECT_EQ(List().m_rows[0].expanded, 0);
}

TEST_F(AdvancedList, inDetailsTheFirstFourPixelsOfTheNameColumnAndWithoutFullRowSelectTheOtherColumnsHitNothing)
{
    MakeFolder({{"a", {}}, {"b", {}}});
    const struct
    {
        int fullRow;
        int clickToRename;
        int at;            // x from the first column's left edge; -1: the second column's middle
        bool selects;
    } cases[] = {
        {1, 1, 2, false},  // the dead zone
        {1, 1, 10, true},  {1, 1, -1, true}, {0, 1, -1, false}, {0, 1, 10, true},
        {1, 0, 2, true},   // without click-to-rename there is no dead zone
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "full row " << c.fullRow << ", click to rename " << c.clickToRename
                                        << ", at " << c.at);
        {
            auto options = store->GetFileListOptions().Lock();
            options->fullRowSelect = c.fullRow;
            options->clickToRename = c.clickToRename;
        }
        Open(CFileListControllerBase::kStyleDetails, kNoGrouping);
        ASSERT_GE(List().GetHeaderCtrl().GetItemCount(), 2);
        CRect first, second, row;
        ASSERT_TRUE(List().GetHeaderCtrl().GetItemRect(0, &first));
        ASSERT_TRUE(List().GetHeaderCtrl().GetItemRect(1, &second));
        List().GetRowRect(1, row, TRUE);
        const int x = c.at < 0 ? second.CenterPoint().x : first.left + c.at;
        const LPARAM point = MAKELPARAM(x, row.CenterPoint().y);
        SendMessageW(List().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, point);
        SendMessageW(List().m_hWnd, WM_LBUTTONUP, 0, point);
        win::test::PumpUntilIdle();
        EXPECT_EQ(Selected(), c.selects ? std::vector<int>{1} : std::vector<int>{});
        controller.reset();
    }
}

TEST_F(AdvancedList, aDoubleClickOpensInsteadOfRenaming)
{
    MakeFolder({{"a", {}}, {"c", {}}});
    Open(CFileListControllerBase::kStyleList, kNoGrouping);
    win::test::UseTestClock();
    ClickRow(0);
    const CPoint label = List().GetLabelRect(0).CenterPoint();
    const LPARAM at = MAKELPARAM(label.x, label.y);
    SendMessageW(List().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(List().m_hWnd, WM_LBUTTONUP, 0, at);
    SendMessageW(List().m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(List().m_hWnd, WM_LBUTTONUP, 0, at);
    win::test::AdvanceClock(CAdvancedFileListCtrl::kRenameMs);
    win::test::PumpUntilIdle();
    EXPECT_EQ(List().GetEditor(), nullptr);
    EXPECT_EQ(controller->opened, 1);
    // F2 opens the editor on the focused item; Escape leaves the name.
    SendMessageW(List().m_hWnd, WM_KEYDOWN, VK_F2, 0);
    ASSERT_NE(List().GetEditor(), nullptr);
    SetWindowTextW(List().GetEditor(), u"zzz.jpg");
    SendMessageW(List().GetEditor(), WM_KEYDOWN, VK_ESCAPE, 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(List().GetEditor(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(folder.Path("a.jpg")));
}

TEST_F(AdvancedList, restingOnAnItemShowsItsInformationTipUnlessTheOptionsTurnItOff)
{
    MakeFolder({{"a", {"one"}}, {"b", {"one", "two"}}, {"c", {"two"}}});
    Open(CFileListControllerBase::kStyleThumbnails);
    {
        CMetadataHandler* handler = dm.GetMetadataHandler();
        CTilesInfoTable lines;
        lines.Add(new CTilesInfo(handler->GetTagGroup(TagName), TagName, 1));
        store->GetFileListOptions().Lock()->SetInfoTipsLines(lines);
    }
    HWND tip = List().GetInfoTipWindow();
    ASSERT_NE(tip, nullptr);
    win::test::UseTestClock();
    auto restOn = [&](int row) {
        CRect r;
        List().GetRowRect(row, r, TRUE);
        win::test::MouseMove(win::test::ScreenPoint(List().m_hWnd, r.CenterPoint().x, r.top + 20));
        win::test::PumpUntilIdle();
        win::test::AdvanceClock(GetDoubleClickTime() + 1);
        win::test::PumpUntilIdle();
    };
    auto shown = [&] {
        WCHAR text[CFileListCtrl::kInfoTipChars] = {};
        GetWindowTextW(tip, text, CFileListCtrl::kInfoTipChars);
        return N(CWideString(text));
    };
    // [one] a b [two] b c: the tip of the second group's first item is b's.
    restOn(4);
    ASSERT_TRUE(IsWindowVisible(tip));
    EXPECT_NE(shown().find("b.jpg"), std::string::npos) << shown();
    EXPECT_EQ(List().GetInfoTipItem(), 2);
    restOn(5);
    ASSERT_TRUE(IsWindowVisible(tip));
    EXPECT_NE(shown().find("c.jpg"), std::string::npos) << shown();

    store->GetFileListOptions().Lock()->showInfoTips = 0;
    restOn(1);
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_EQ(List().GetInfoTipItem(), -1);
    win::test::MouseMove(POINT{0, 0});
    win::test::PumpUntilIdle();
}

TEST_F(AdvancedList, restingOnACollapsedGroupHeaderShowsItsNameAndCount)
{
    MakeFolder({{"a", {"one"}}, {"b", {"one"}}, {"c", {"two"}}});
    Open(CFileListControllerBase::kStyleThumbnails);
    ASSERT_EQ(Rows(), (std::vector<std::string>{"[one]", "a.jpg", "b.jpg", "[two]", "c.jpg"}));
    HWND tip = List().GetInfoTipWindow();
    ASSERT_NE(tip, nullptr);
    win::test::UseTestClock();
    auto restOn = [&](int row) {
        CRect r;
        List().GetRowRect(row, r, TRUE);
        win::test::MouseMove(win::test::ScreenPoint(List().m_hWnd, r.CenterPoint().x, r.CenterPoint().y));
        win::test::PumpUntilIdle();
        win::test::AdvanceClock(GetDoubleClickTime() + 1);
        win::test::PumpUntilIdle();
    };
    auto shown = [&] {
        WCHAR text[CFileListCtrl::kInfoTipChars] = {};
        GetWindowTextW(tip, text, CFileListCtrl::kInfoTipChars);
        return N(CWideString(text));
    };
    // An expanded header has no tip.
    restOn(0);
    EXPECT_EQ(List().GetGroupTipRow(), -1);
    EXPECT_FALSE(IsWindowVisible(tip));
    List().ToggleGroup(0);
    win::test::PumpUntilIdle();
    ASSERT_EQ(List().m_rows[0].expanded, 0);
    win::test::MouseMove(POINT{0, 0});
    win::test::PumpUntilIdle();
    restOn(0);
    EXPECT_EQ(List().GetGroupTipRow(), 0);
    ASSERT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(shown(), "one\n2 items");
    EXPECT_EQ(N(CWideString(List().GetGroupTipText(3).c_str())), "two\n1 item");
    win::test::MouseMove(POINT{0, 0});
    win::test::PumpUntilIdle();
}

TEST_F(AdvancedList, anEmptyListShowsItsMessage)
{
    MakeFolder({});
    Open(CFileListControllerBase::kStyleDetails, kNoGrouping);
    EXPECT_EQ(List().m_rowCount, 0);
    List().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    const win::test::Image image = win::test::RenderWindow(List().m_hWnd);
    SaveRender(image, "advanced-list-empty");
    // Text pixels (the list's text colour differs from its background)
    // appear in the band below the header, none far below it.
    auto inkIn = [&](int top, int bottom) {
        int ink = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 600; ++x)
                ink += image.At(x, y) != GetSchemeColor<6>();
        return ink;
    };
    EXPECT_GT(inkIn(CGroupingListCtrl::kHeaderBarHeight + 10, CGroupingListCtrl::kHeaderBarHeight + 40), 0);
    EXPECT_EQ(inkIn(200, 400), 0);
}
} // namespace

namespace
{
std::string S(const RECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

TEST(OverlayPositions, onA114By89CellAsTheThumbnailOptionsPlaceThem)
{
    CFileListController::OverlayPosition p[CFileListController::kOverlayPositionCount];
    CFileListController::ComputeOverlayPositions(114, 89, p);
    // s = 22, x0 = 5; the top row from y 3, the bottom row from y 69.
    const struct
    {
        int overlay;
        RECT rect;
    } expected[] = {
        {6, {5, 3, 21, 19}},    {5, {5, 3, 21, 19}},    {1, {27, 3, 43, 19}},   {2, {49, 3, 65, 19}},
        {3, {71, 3, 87, 19}},   {4, {93, 3, 109, 19}},  {0, {71, 69, 87, 85}},  {8, {94, 69, 110, 85}},
        {10, {4, 69, 20, 85}},  {11, {27, 69, 43, 85}}, {12, {49, 69, 65, 85}}, {13, {4, 69, 20, 85}},
    };
    for (int i = 0; i < CFileListController::kOverlayPositionCount; ++i)
    {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(p[i].overlay, expected[i].overlay);
        EXPECT_EQ(S(p[i].rect), S(expected[i].rect));
    }
    // A narrow cell: x0 never goes below 2.
    CFileListController::ComputeOverlayPositions(50, 40, p);
    EXPECT_EQ(p[0].rect.left, 2);
    EXPECT_EQ(S(p[7].rect), S(RECT{30, 20, 46, 36}));
}
} // namespace

namespace
{
// Overlays drawn on a plain cell: how many pixels of a position changed.
class Overlays : public AdvancedList
{
protected:
    void SetSwitches(std::initializer_list<int> on)
    {
        auto thumbs = store->GetThumbnailOptions();
        auto held = thumbs.Lock();
        for (int i = 0; i < CThumbnailOptions::kOverlayCount; ++i)
            held->SetOverlay(i, 0);
        for (int i : on)
            held->SetOverlay(i, 1);
    }
    // Pixels of the position's rectangle that differ from the cell's fill
    // after the item's overlays are drawn at (0, 0).
    int InkAt(int row, int position)
    {
        constexpr COLORREF kFill = RGB(20, 90, 200);
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 130, 100);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        const RECT all{0, 0, 130, 100};
        HBRUSH brush = CreateSolidBrush(kFill);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        int group = -1, item = -1;
        EXPECT_TRUE(List().GetRowItem(row, group, item));
        controller->DrawOverlayIcons(group, item, dc, POINT{0, 0}, TRUE);
        SelectObject(dc, old);
        DeleteDC(dc);
        const win::test::Image image = win::test::ReadBitmap(bitmap);
        DeleteObject(bitmap);
        const RECT r = controller->GetOverlayPosition(position).rect;
        int ink = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                ink += image.At(x, y) != kFill;
        return ink;
    }
    void Rate(const std::string& name, int rating)
    {
        for (int i = 0; i < entries.GetCount(); ++i)
            if (entries.GetAt(i)->GetUniqueID() == IdOf(name))
                entries.GetAt(i)->GetAsset()->SetRecordNumber(TagRating, rating);
    }
    void Tag(const std::string& name)
    {
        for (int i = 0; i < entries.GetCount(); ++i)
            if (entries.GetAt(i)->GetUniqueID() == IdOf(name))
                entries.GetAt(i)->GetAsset()->SetTagged(true, AccessDefault, true);
    }
    void SetNumber(const std::string& name, int field, double number)
    {
        for (int i = 0; i < entries.GetCount(); ++i)
        {
            if (entries.GetAt(i)->GetUniqueID() == IdOf(name))
            {
                ASSERT_TRUE(entries.GetAt(i)->GetAsset()->SetRecordNumber(field, number));
            }
        }
    }
    static constexpr int kRatingPosition = 5;
    static constexpr int kTagPosition = 8;
};

TEST_F(Overlays, drawTheGeotaggedDevelopedAndEditedMarksOnlyForEntriesThatReportThem)
{
    MakeFolder({{"plain", {}}, {"marked", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    SetNumber("marked", CFileListController::kGpsLatitudeField, 48.2);
    SetNumber("marked", TagDeveloped, 1);
    SetNumber("marked", TagEdited, 1);
    SetNumber("plain", TagDeveloped, 0);
    const struct
    {
        int overlay;
        int position;
    } cases[] = {
        {CFileListController::kOverlayGeotagged, CFileListController::kGeotaggedPosition},
        {CFileListController::kOverlayDeveloped, CFileListController::kDevelopedPosition},
        {CFileListController::kOverlayEdited, CFileListController::kEditedPosition},
    };
    const int plain = controller->GetRowsOfId(IdOf("plain")).front();
    const int marked = controller->GetRowsOfId(IdOf("marked")).front();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.overlay);
        SetSwitches({c.overlay});
        EXPECT_GT(InkAt(marked, c.position), 0);
        EXPECT_EQ(InkAt(plain, c.position), 0);
        SetSwitches({});
        EXPECT_EQ(InkAt(marked, c.position), 0) << "switched off";
    }
    // Neither offline nor excluded: their places stay empty.
    SetSwitches({CFileListController::kOverlayOffline, CFileListController::kOverlayExcluded});
    EXPECT_EQ(InkAt(marked, CFileListController::kOfflinePosition), 0);
}

// The audio mark shows what the fetch thread found beside the picture: a
// painted cell never asks the file system, so a companion removed since
// keeps its mark until the entry is reported changed.
TEST_F(Overlays, showTheAudioCompanionTheFetchThreadFoundUntilTheEntryChanges)
{
    MakeFolder({{"spoken", {}}, {"silent", {}}});
    const std::string wav = folder.Path("spoken.wav");
    {
        std::ofstream sound(wav, std::ios::binary);
        sound << "RIFF";
    }
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    SetSwitches({CFileListController::kOverlayAudio});
    auto marksLoaded = [&](const std::string& name) {
        CFileListController::EntryMarks marks;
        return controller->GetEntryMarks(IdOf(name), marks) != FALSE;
    };
    ASSERT_TRUE(win::test::PumpUntil([&] { return marksLoaded("spoken") && marksLoaded("silent"); }, 60000));
    const int spoken = controller->GetRowsOfId(IdOf("spoken")).front();
    const int silent = controller->GetRowsOfId(IdOf("silent")).front();
    EXPECT_GT(InkAt(spoken, CFileListController::kAudioPosition), 0);
    EXPECT_EQ(InkAt(silent, CFileListController::kAudioPosition), 0);

    std::filesystem::remove(wav);
    EXPECT_GT(InkAt(spoken, CFileListController::kAudioPosition), 0) << "painting looked at the disk";

    CDirRefTable changed;
    for (int i = 0; i < entries.GetCount(); ++i)
        if (entries.GetAt(i)->GetUniqueID() == IdOf("spoken"))
            changed.Add(entries.GetAt(i));
    controller->EntriesChanged(changed);
    // Loaded again by the fetch thread.
    ASSERT_TRUE(win::test::PumpUntil([&] { return marksLoaded("spoken"); }, 60000));
    EXPECT_EQ(InkAt(spoken, CFileListController::kAudioPosition), 0);
}

// The frame's notifications of changed and modified entries have their
// marks loaded again.
TEST_F(Overlays, followTheFramesNotificationsOfChangedEntries)
{
    MakeFolder({{"spoken", {}}, {"silent", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    SetSwitches({CFileListController::kOverlayAudio});
    auto marksLoaded = [&] {
        CFileListController::EntryMarks marks;
        return controller->GetEntryMarks(IdOf("spoken"), marks) != FALSE;
    };
    ASSERT_TRUE(win::test::PumpUntil(marksLoaded, 60000));
    const int row = controller->GetRowsOfId(IdOf("spoken")).front();
    ASSERT_EQ(InkAt(row, CFileListController::kAudioPosition), 0);
    const std::string wav = folder.Path("spoken.wav");
    const struct
    {
        int kind;
        bool companion;
    } cases[] = {{kUpdateEntriesChanged, true}, {kUpdateEntriesModified, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        if (c.companion)
            std::ofstream(wav, std::ios::binary) << "RIFF";
        else
            std::filesystem::remove(wav);
        DirEntriesChangedUT update;
        update.kind = c.kind;
        for (int i = 0; i < entries.GetCount(); ++i)
            if (entries.GetAt(i)->GetUniqueID() == IdOf("spoken"))
                update.entries.Add(entries.GetAt(i));
        EXPECT_EQ(controller->Update(nullptr, &update), 1);
        ASSERT_TRUE(win::test::PumpUntil(marksLoaded, 60000));
        EXPECT_EQ(InkAt(row, CFileListController::kAudioPosition) > 0, c.companion);
    }
}

// Options changes: the thumbnails' looks apply the view style again; the
// marks' switches alone only repaint; other kinds are not the list's.
TEST_F(Overlays, applyTheViewStyleAgainOnlyForOptionsThatChangeTheThumbnails)
{
    MakeFolder({{"a", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    const struct
    {
        DWORD flags;
        int restyles;
    } cases[] = {{CFileListController::kOptionsRepaint, 0}, {0x400, 1}, {0x48, 1}, {0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flags);
        const int before = controller->GetRestyleCount();
        OptionsUpdatedUT update(c.flags, store.get(), nullptr);
        update.kind = kUpdateOptions;
        EXPECT_EQ(controller->Update(nullptr, &update), 1);
        EXPECT_EQ(controller->GetRestyleCount() - before, c.restyles);
    }
    UpdateType other;
    other.kind = kUpdateFolderChanged;
    EXPECT_EQ(controller->Update(nullptr, &other), 0);
    EXPECT_EQ(controller->Update(nullptr, nullptr), 0);
}

TEST_F(Overlays, drawARatingFromOneToFiveOnly)
{
    MakeFolder({{"r0", {}}, {"r5", {}}, {"r6", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    SetSwitches({CFileListController::kOverlayRatings});
    Rate("r0", 0);
    Rate("r5", 5);
    Rate("r6", 6);
    EXPECT_EQ(InkAt(0, kRatingPosition), 0) << "rating 0 draws nothing";
    EXPECT_GT(InkAt(1, kRatingPosition), 0) << "rating 5 draws its mark";
    EXPECT_EQ(InkAt(2, kRatingPosition), 0) << "rating 6 draws nothing";
    SetSwitches({});
    EXPECT_EQ(InkAt(1, kRatingPosition), 0) << "no overlays at all";
}

TEST_F(Overlays, drawTheTagMarksAsSwitchesEightAndNineSay)
{
    MakeFolder({{"tagged", {}}, {"untagged", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    Tag("tagged");
    const struct
    {
        std::initializer_list<int> on;
        bool taggedMark;
        bool untaggedMark;
    } cases[] = {
        {{CFileListController::kOverlayUntagged, CFileListController::kOverlayRatings}, false, false},
        {{CFileListController::kOverlayTagged}, true, false},
        {{CFileListController::kOverlayTagged, CFileListController::kOverlayUntagged}, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.taggedMark) + std::to_string(c.untaggedMark));
        SetSwitches(c.on);
        EXPECT_EQ(InkAt(0, kTagPosition) > 0, c.taggedMark);
        EXPECT_EQ(InkAt(1, kTagPosition) > 0, c.untaggedMark);
    }
}

TEST_F(Overlays, aClickOnTheTagMarkActsAndLeavesTheSelection)
{
    MakeFolder({{"a", {}}, {"b", {}}, {"c", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    SetSwitches({CFileListController::kOverlayTagged, CFileListController::kOverlayUntagged});
    ClickRow(0);
    ASSERT_EQ(Selected(), (std::vector<int>{0}));
    CRect box;
    List().GetRowRect(2, box, TRUE);
    const int gap = List().GetItemGap();
    const RECT mark = controller->GetOverlayPosition(kTagPosition).rect;
    const LPARAM at = MAKELPARAM(box.left + gap + (mark.left + mark.right) / 2, box.top + gap + (mark.top + mark.bottom) / 2);
    SendMessageW(List().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(List().m_hWnd, WM_LBUTTONUP, 0, at);
    win::test::PumpUntilIdle();
    EXPECT_EQ(controller->GetActivatedOverlays(), std::vector<int>{CFileListController::kOverlayTagged});
    EXPECT_EQ(Selected(), (std::vector<int>{0}));
    // Elsewhere in the cell the click selects as usual.
    const LPARAM middle = MAKELPARAM(box.CenterPoint().x, box.CenterPoint().y);
    SendMessageW(List().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    SendMessageW(List().m_hWnd, WM_LBUTTONUP, 0, middle);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Selected(), (std::vector<int>{2}));
}

TEST_F(Overlays, theirCellIs114By89ForTheDefaultThumbnails)
{
    MakeFolder({{"a", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    int w = 0, h = 0;
    controller->GetThumbSize(w, h);
    ASSERT_EQ(w, 100);
    ASSERT_EQ(h, 75);
    store->GetThumbnailOptions().Lock()->showThumbBorder = 1;
    SIZE cell = controller->GetOverlayCellSize();
    EXPECT_EQ(cell.cx, 114);
    EXPECT_EQ(cell.cy, 89);
    store->GetThumbnailOptions().Lock()->showThumbBorder = 0; // the frame's 2 pixels a side go
    cell = controller->GetOverlayCellSize();
    EXPECT_EQ(cell.cx, 110);
    EXPECT_EQ(cell.cy, 85);
}
} // namespace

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
    DirEntryRefCountPtr shown;
    std::function<void()> refill;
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
