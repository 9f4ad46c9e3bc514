// The browser's list: grouping, selection, focus, the fetch thread's walk,
// the details header, the six styles, renaming, reordering, the size strip
// and the tips.
#include "AdvancedListFixture.h"
#include "Products/Lumio/app/ThumbnailInfoTips.h"

#include "Platform/windows/DragDrop.h"
#include "Products/Lumio/browse/DropTargetHandler.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace advanced_list_test {

using namespace browsetest;

namespace
{
// Four files give seven rows: two header rows plus five item rows, because b has both keywords and
// is shown once under each. Selection belongs to the entry and not to the row, so a click on one
// of its rows has to mark the other as well.
TEST_F(AdvancedList, groupsByKeywordWithOneHeaderPerGroupAndSelectsAnEntryInBothOfItsRows)
{
    MakeFolder({{"a", {"sea"}}, {"b", {"sea", "sun"}}, {"c", {"sun"}}, {"d", {"sun"}}});
    Open(CFileListControllerBase::kStyleThumbnails);
    // Row numbers count the headers: [sea] is 0, a 1, b 2, [sun] 3, b 4, c 5 and d 6. The row
    // numbers in the rest of the test rest on this order.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"[sea]", "a.jpg", "b.jpg", "[sun]", "b.jpg", "c.jpg", "d.jpg"}));
    EXPECT_EQ(List().m_groupCount, 2);
    EXPECT_EQ(controller->GetRowsOfId(IdOf("b")), (CSortedIntArray{2, 4}));
    // Two items under "sea" and three under "sun" make 5: b counts twice here, and the two headers
    // are not counted.
    EXPECT_EQ(controller->GetItemCount(1), 5);

    ClickRow(4); // b.jpg under "sun"
    EXPECT_EQ(Selected(), (std::vector<int>{2, 4}));
    // Both headers count b as selected in their own group, though a single row was clicked. The
    // count has to be kept per group and updated in the group that was not clicked too.
    EXPECT_EQ(List().m_rows[0].selectedCount, 1);
    EXPECT_EQ(List().m_rows[3].selectedCount, 1);
    // The table gathers entries and not rows, so the two selected rows 2 and 4 come out as one
    // entry. Code that acts on the selection would otherwise handle b twice.
    CDirRefTable chosen;
    EXPECT_EQ(controller->GetSelectedEntries(chosen), 1) << "an entry in two groups is one selected entry";
    EXPECT_GE(controller->GetSelectionSummaryCount(), 1);

    ClickRow(2, MK_CONTROL); // Ctrl deselects it, in both rows
    EXPECT_TRUE(Selected().empty());
}

// Groups come in the order of their names, not of the files: "sky" holds the third file but stands
// between "sea" and "sun". The refill has to carry three things over: which groups are collapsed,
// what is selected and which row has the focus.
TEST_F(AdvancedList, keepsCollapsedGroupsAndTheSelectionAcrossARefill)
{
    MakeFolder({{"a", {"sea"}}, {"b", {"sun"}}, {"c", {"sky"}}, {"d", {"sun"}}});
    Open(CFileListControllerBase::kStyleDetails);
    ASSERT_EQ(Rows(), (std::vector<std::string>{"[sea]", "a.jpg", "[sky]", "c.jpg", "[sun]", "b.jpg", "d.jpg"}));
    // Collapsing hides c but keeps its row in the numbering: c stays row 3, [sun] row 4 and d row
    // 6. That is why the click below and the checks after the refill can use the same numbers as
    // before.
    List().ToggleGroup(2); // "sky" collapsed
    ClickRow(6);
    ASSERT_EQ(Selected(), (std::vector<int>{6}));

    controller->RefreshList();
    // The refill is checked once the message queue has run empty, so that work it posted to the
    // list is done before the rows are read.
    win::test::PumpUntilIdle();
    EXPECT_EQ(List().m_rows[0].expanded, 1);
    EXPECT_EQ(List().m_rows[2].expanded, 0);
    EXPECT_EQ(List().m_rows[4].expanded, 1);
    EXPECT_TRUE(List().GetRememberedCollapsedGroups().empty()) << "forgotten after the refill";
    EXPECT_EQ(Selected(), (std::vector<int>{6}));
    EXPECT_EQ(List().GetFocusRow(), 6);
}

// The cases share one open list. Each one fills it again, focuses an item by a click, removes
// entries and then reads where the focus went.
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
        // Put the four entries back, since the case before took some out of the controller. The
        // fixture's own table is the source, and the removals below are made through a separate
        // table.
        controller->SetGroupedEntries(entries, kKeywords, -1);
        win::test::PumpUntilIdle();
        // The names have one keyword each, so the entry has exactly one row here and the first is
        // the right one.
        const int row = controller->GetRowsOfId(IdOf(c.focusBefore)).front();
        ClickRow(row);
        CDirRefTable gone;
        // Entries are picked by their unique ID, and the table handed to the controller holds the
        // entries themselves. The case with four names empties the list in one call.
        for (const std::string& name : c.deleted)
            for (int i = 0; i < entries.GetCount(); ++i)
                if (entries.GetAt(i)->GetUniqueID() == IdOf(name))
                    gone.Add(entries.GetAt(i));
        controller->RemoveEntries(gone);
        win::test::PumpUntilIdle();
        DirEntryRefCountPtr focus = controller->GetFocusedEntry();
        // No focused entry comes back as a null pointer, which is turned into an empty string to
        // compare with the case. The null check has to come before the name is asked for.
        EXPECT_EQ(focus.IsNull() ? "" : N(focus->GetDisplayName()), c.focusAfter);
        // The counts left are 3, 3 and 0 for the three cases.
        EXPECT_EQ(controller->GetItemCount(1), 4 - static_cast<int>(c.deleted.size()));
        if (!c.focusAfter.empty())
        {
            // The row that inherits the focus also becomes the one selected row, so a following
            // key press or command has something to act on. With an empty list there is no such
            // row, hence the condition.
            EXPECT_EQ(Selected(), (std::vector<int>{List().GetFocusRow()}));
        }
    }
}

// Rows are [one] 0, a 1, b 2, [two] 3, b 4 and c 5. Selecting by rating goes by entry, so the
// unrated b must be marked in both groups.
TEST_F(AdvancedList, selectsUnratedItemsInEveryRowThatShowsThem)
{
    MakeFolder({{"a", {"one"}}, {"b", {"one", "two"}}, {"c", {"two"}}});
    Open(CFileListControllerBase::kStyleList);
    // The rating is set on the asset after the list was filled, so the selection has to work from
    // the value the asset has at the time of the call. The other two entries stay unrated.
    for (int i = 0; i < entries.GetCount(); ++i)
        if (entries.GetAt(i)->GetUniqueID() == IdOf("c"))
            entries.GetAt(i)->GetAsset()->SetRecordNumber(TagRating, 3);
    controller->SelectByRating(CFileListControllerBase::kUnrated);
    win::test::PumpUntilIdle();
    // [one] a b [two] b c: a and both rows of b.
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 4}));
    // A second call replaces the selection and does not add to it: rows 1, 2 and 4 are dropped and
    // row 5, the entry c, is left.
    controller->SelectByRating(3);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Selected(), (std::vector<int>{5}));
}

// The catalog is asked once per entry (an entry in two groups once) and
// every row of each entry it names is selected, the first focused.
TEST_F(AdvancedList, selectsTheEntriesTheCatalogPutsInTheCategoriesInEveryRow)
{
    MakeFolder({{"a", {"x"}}, {"b", {"x", "y"}}, {"c", {"y"}}, {"d", {"z"}}});
    Open(CFileListControllerBase::kStyleDetails);
    // Rows: [x] a b [y] b c [z] d.
    std::vector<LONG> asked;
    // These keep what the controller passed to the search, so that the category IDs and the mode
    // can be checked to arrive unchanged.
    std::vector<INT64> askedCategories;
    int askedMode = -1;
    // Plays the catalog's part. It has to give one answer per entry, in the order of the table it
    // was handed, since the caller matches them by position. TRUE says that the answers can be
    // used.
    controller->categorySearch = [&](const CDirRefTable& e, const std::vector<INT64>& ids, int mode,
                                     std::vector<int>& answers) {
        // Both lists are emptied at the start, so after several searches they describe the latest
        // one.
        asked.clear();
        answers.clear();
        for (int i = 0; i < e.GetCount(); ++i)
        {
            asked.push_back(e.GetAt(i)->GetUniqueID());
            // The comparison becomes 1 or 0: b and d are in the categories, a and c are not.
            answers.push_back(e.GetAt(i)->GetUniqueID() == IdOf("b") || e.GetAt(i)->GetUniqueID() == IdOf("d"));
        }
        askedCategories = ids;
        askedMode = mode;
        return TRUE;
    };
    // A selection made beforehand shows that the search result takes its place: row 1 must be
    // missing from the rows checked below.
    ClickRow(1); // a, to be unselected
    controller->SelectByCategories({7, 9}, 1);
    win::test::PumpUntilIdle();
    // Comparing sets leaves the order of the question open, while the size checked next catches an
    // entry asked twice, which b with its two rows could cause.
    EXPECT_EQ(std::set<LONG>(asked.begin(), asked.end()),
              (std::set<LONG>{IdOf("a"), IdOf("b"), IdOf("c"), IdOf("d")}));
    EXPECT_EQ(asked.size(), 4u) << "each entry once";
    EXPECT_EQ(askedCategories, (std::vector<INT64>{7, 9}));
    EXPECT_EQ(askedMode, 1);
    // With [x] at 0, [y] at 3 and [z] at 6, the entry b has rows 2 and 4 and d has row 7. The
    // first of them takes the focus.
    EXPECT_EQ(Selected(), (std::vector<int>{2, 4, 7}));
    EXPECT_EQ(List().GetFocusRow(), 2);

    // No categories, or no answer: the selection stays.
    asked.clear();
    // An empty category list must return before the search is called, so the record of asked
    // entries stays empty.
    controller->SelectByCategories({}, 1);
    EXPECT_TRUE(asked.empty());
    // FALSE means that there is no answer. It must not be read as "nothing matches", which would
    // clear the selection.
    controller->categorySearch = [](const CDirRefTable&, const std::vector<INT64>&, int, std::vector<int>&) {
        return FALSE;
    };
    controller->SelectByCategories({7}, 1);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 4, 7}));
    // Without a catalog the data manager gives no answer either.
    controller->categorySearch = nullptr;
    controller->SelectByCategories({7}, 1);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 4, 7}));
}

// The letters typed so far form one search text. It grows with each character and is dropped after
// a pause, which decides whether a letter continues the search or starts a new one.
TEST_F(AdvancedList, typeAheadFindsTheNextNameAndForgetsAfterAPause)
{
    MakeFolder({{"apple", {}}, {"banana", {}}, {"berry", {}}, {"cherry", {}}});
    Open(CFileListControllerBase::kStyleList, kNoGrouping);
    // Time now stands still until the test moves it, so the pause cannot run out between the two
    // letters on a slow machine.
    win::test::UseTestClock();
    SendMessageW(List().m_hWnd, WM_CHAR, u'b', 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Selected(), (std::vector<int>{1}));
    // The text is now "be". Row 1, banana, no longer matches, so the search goes on from there to
    // berry in row 2.
    SendMessageW(List().m_hWnd, WM_CHAR, u'e', 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Selected(), (std::vector<int>{2})) << "\"be\" from the current row on";
    // Exactly the pause is enough for the text to be forgotten. Without that, the next letter
    // would make "beA", which matches no name here.
    win::test::AdvanceClock(CAdvancedFileListCtrl::kTypeAheadMs);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(List().GetTypeAheadText().empty());
    // The search starts from row 2, passes cherry, runs off the end and goes on at the top, where
    // the capital letter matches apple in row 0.
    SendMessageW(List().m_hWnd, WM_CHAR, u'A', 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Selected(), (std::vector<int>{0})) << "a new search wraps to the top, without case";
}

// A cache that records what it is asked for stands in for the real one. The order of the requests
// shows the walk: the visible items first, then those around them, without stopping at the borders
// of a group.
TEST_F(AdvancedList, handsTheVisibleRunsToTheFetchThreadWhichCrossesGroupsOnBothSides)
{
    // Three groups: 4, 16 and 16 pictures.
    std::vector<std::pair<std::string, std::vector<std::string>>> pictures;
    for (int i = 0; i < 36; ++i)
    {
        char name[16];
        // The leading zero makes the order of the names the order of the numbers: p02 comes before
        // p10.
        std::snprintf(name, sizeof name, "p%02d", i);
        // Numbers 0 to 3 go to g1, 4 to 19 to g2 and 20 to 35 to g3. The groups are large enough
        // for the view to stay inside the middle one.
        pictures.push_back({name, {i < 4 ? "g1" : i < 20 ? "g2" : "g3"}});
    }
    MakeFolder(pictures);
    RecordingCache recording;
    Open(CFileListControllerBase::kStyleThumbnails, kKeywords, &recording);
    // Scroll into the middle of the second group.
    const int target = controller->GetRowsOfId(IdOf("p12")).front();
    // Wait until the walk from opening the list has begun, then forget its requests. Some of that
    // walk may still come in later, so what is recorded next need not begin with the new view.
    recording.WaitAsked(1);
    recording.Clear();
    List().ScrollToRow(target, TRUE, FALSE);
    win::test::PumpUntilIdle();
    // The rows are read after the queue is idle, when the scroll has taken effect. Both ends are
    // inclusive, as the loop below shows.
    const int first = List().GetFirstVisibleRow(), last = List().GetLastVisibleRow();
    std::vector<LONG> visible;
    // Header rows have no item and are skipped, so the list holds item IDs from top to bottom as
    // the fetch should ask for them.
    for (int r = first; r <= last; ++r)
    {
        int group = -1, item = -1;
        if (List().GetRowItem(r, group, item))
            visible.push_back(controller->GetEntryId(group, item));
    }
    ASSERT_FALSE(visible.empty());
    // Waits for as many requests as there are pictures, enough for a walk that goes through the
    // three groups.
    std::vector<LONG> asked = recording.WaitAsked(36);
    ASSERT_GE(asked.size(), visible.size());
    // The newest walk starts with the visible items in row order.
    auto start = std::search(asked.begin(), asked.end(), visible.begin(), visible.end());
    ASSERT_NE(start, asked.end());
    std::set<std::string> groupsAsked;
    // What follows the visible run is the look-ahead in both directions. Each ID is turned back
    // into its picture's keyword, so that the groups it reached can be checked.
    for (auto it = start + static_cast<long>(visible.size()); it != asked.end(); ++it)
        for (const auto& [name, words] : pictures)
            if (IdOf(name) == *it)
                groupsAsked.insert(words.front());
    EXPECT_TRUE(groupsAsked.count("g1")) << "behind, across into the first group";
    EXPECT_TRUE(groupsAsked.count("g3")) << "ahead, across into the third group";

    CVisibleRangeArray ranges;
    ASSERT_TRUE(controller->GetVisibleRanges(ranges, 0));
    ASSERT_FALSE(ranges.IsEmpty());
    // Ranges count items without the headers, while the list counts rows. If the first visible row
    // is a header, the range starts with the row after it, and that row is converted to its item
    // position.
    EXPECT_EQ(ranges.GetAt(0).first, List().PositionOfRow(first < 0 ? 0 : (List().m_rows[first].kind == kRowGroup ? first + 1 : first)));
    // Taking the ranges uses them up: a second call without a new scroll returns FALSE, so the
    // same view is not handed out twice.
    EXPECT_FALSE(controller->GetVisibleRanges(ranges, 0)) << "taken once";
}

// The arrow is checked against the direction the controller reports. The column order is set on
// one window and read from its successor.
TEST_F(AdvancedList, detailsHeaderShowsTheSortArrowAndKeepsTheColumnOrderAcrossRecreation)
{
    MakeFolder({{"a", {}}, {"bb", {}}, {"a-much-longer-file-name", {}}});
    Open(CFileListControllerBase::kStyleDetails, kNoGrouping);
    CHeaderCtrl& header = List().GetHeaderCtrl();
    ASSERT_GE(header.GetItemCount(), 2);
    // Which way the first sort goes is left open. The test reads the direction afterwards and
    // expects the matching arrow.
    controller->SortByColumn(0);
    HDITEMW hd{};
    hd.mask = HDI_FORMAT | HDI_IMAGE;
    ASSERT_TRUE(header.GetItem(0, &hd));
    EXPECT_TRUE(hd.fmt & HDF_IMAGE);
    const BOOL reverse = controller->IsSortReverse();
    EXPECT_EQ(hd.iImage, reverse ? CFileListController::kSortDescending : CFileListController::kSortAscending);
    // Sorting by the same column again turns the direction round, so the image has to change to
    // the other arrow.
    controller->SortByColumn(0);
    ASSERT_TRUE(header.GetItem(0, &hd));
    EXPECT_EQ(hd.iImage, reverse ? CFileListController::kSortAscending : CFileListController::kSortDescending);
    // Start from a cleared structure, so that the format read for the second column cannot still
    // hold the image flag of the first.
    hd = HDITEMW{};
    hd.mask = HDI_FORMAT;
    ASSERT_TRUE(header.GetItem(1, &hd));
    EXPECT_FALSE(hd.fmt & HDF_IMAGE) << "other columns show none";

    // Autosize: at least the widest name.
    List().AutoSizeColumn(0);
    CRect item;
    ASSERT_TRUE(header.GetItemRect(0, &item));
    // The width is only a lower bound: margins the list adds beside the text may make the column
    // wider than the longest name.
    CClientDC dc(&List());
    SIZE extent{};
    const std::u16string longest = u"a-much-longer-file-name.jpg";
    GetTextExtentPoint32W(dc.m_hDC, longest.c_str(), static_cast<int>(longest.size()), &extent);
    EXPECT_GE(item.Width(), extent.cx);

    // The order survives the window's re-creation.
    const int count = header.GetItemCount();
    std::vector<int> order(static_cast<size_t>(count));
    // Reverses the columns: with four of them the order becomes 3, 2, 1, 0. It differs from the
    // default order, so a window that came up with the default would be noticed.
    for (int i = 0; i < count; ++i)
        order[static_cast<size_t>(i)] = count - 1 - i;
    List().SetColumnOrder(count, order.data());
    // The same controller creates its list window anew. The old header control cannot supply the
    // order, so it has to come from state kept outside it.
    ASSERT_TRUE(controller->CreateListWindow(CWnd::FromHandle(host), 100, CRect(0, 0, 600, 400)));
    std::vector<int> after;
    List().GetColumnOrder(after);
    EXPECT_EQ(after, order);
}

// Sizes are rounded up to whole kilobytes, so a file that has at least one byte shows at least 1
// KB. The same text has to appear in the column and in the information tip.
TEST_F(AdvancedList, theSizeColumnShowsKilobytesRoundedUpWithItsUnit)
{
    MakeFolder({{"a", {}}});
    // 1 byte over 2 KB: 3 KB.
    const std::string big = folder.Path("big.jpg");
    std::filesystem::copy_file(folder.Path("a.jpg"), big);
    // 2049 bytes is the first size past 2 KB: (2049 + 1023) / 1024 = 3, where rounding to the
    // nearest would give 2. The content no longer matters, as the length alone is checked.
    std::filesystem::resize_file(big, 2 * 1024 + 1);
    Open(CFileListControllerBase::kStyleDetails, kNoGrouping);
    int sizeColumn = -1;
    // The column is found by its tag, because its place depends on the options. The lock on the
    // options lasts for the one statement, as the temporary is gone at its end.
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
    // Adding 1023 before the division rounds up: 1024 bytes give 2047 / 1024 = 1, and 1025 bytes
    // give 2048 / 1024 = 2.
    const std::map<std::string, std::string> expected{
        {"a.jpg", std::to_string((bytes + 1023) / 1024) + " KB"}, {"big.jpg", "3 KB"}};
    for (int item = 0; item < controller->GetItemCount(1); ++item)
    {
        CWideString name, text;
        // The name is read first and picks the expected text, so the check does not depend on the
        // order of the items.
        ASSERT_TRUE(controller->GetEntryText(0, item, name));
        ASSERT_TRUE(controller->GetGroupItemColumnText(0, item, sizeColumn, text));
        // Looking up a name that is not in the map throws, so a file that does not belong in the
        // list fails the test too.
        EXPECT_EQ(N(text), expected.at(N(name))) << N(name);
        // The information tip's line reads the same.
        ASSERT_TRUE(controller->GetFieldText(item, TagFileSizeText, text));
        EXPECT_EQ(N(text), expected.at(N(name))) << N(name);
    }
}

TEST_F(AdvancedList, detailsCellsOfARightAlignedColumnEndTenPixelsShortAndTheGridStaysInsideExpandedGroups)
{
    MakeFolder({{"a", {"one"}}, {"b", {"one"}}, {"c", {"two"}}, {"d", {"three"}}});
    // Set before the list is opened, so that the window is drawn with the grid from its first
    // paint.
    store->GetFileListOptions().Lock()->showGrid = 1;
    Open(CFileListControllerBase::kStyleDetails);
    // [one] a b [three] d [two] c, "three" collapsed.
    ASSERT_EQ(Rows(), (std::vector<std::string>{"[one]", "a.jpg", "b.jpg", "[three]", "d.jpg", "[two]", "c.jpg"}));
    // Row 3 is the header of "three". Its item d is hidden but keeps row 4, so c is still row 6
    // further down.
    List().ToggleGroup(3);
    int right = -1;
    // Takes the first right-aligned column, so the test goes on working if the columns are put in
    // another order.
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
    // Finds the rightmost pixel that differs from the list's background. The margins leave the
    // grid out: its horizontal line lies on the row's last pixel line and its vertical line on the
    // column's last pixel, and either would pass for text.
    for (int y = row.top + 2; y < row.bottom - 2; ++y)
        for (int x = column.left + 1; x < column.right - 2; ++x)
            if (image.At(x, y) != GetSchemeColor<6>())
                inkRight = std::max(inkRight, x);
    ASSERT_GE(inkRight, 0) << "the size is drawn";
    EXPECT_LE(inkRight, column.right - CAdvancedFileListCtrl::kCellTextInset);
    // Three pixels of play allow for a last letter that does not fill its cell. In a column ending
    // at 200 with an inset of 10, the last ink may lie from 187 to 190.
    EXPECT_GE(inkRight, column.right - CAdvancedFileListCtrl::kCellTextInset - 3);

    // The grid: the first column's right edge inside the expanded groups'
    // rows only.
    CRect first;
    ASSERT_TRUE(List().GetHeaderCtrl().GetItemRect(0, &first));
    // The right edge of a rectangle is exclusive, so the column's last pixel, which carries the
    // grid line, is one to its left.
    const int x = first.right - 1;
    CRect inOne, header, inTwo, last;
    List().GetRowRect(1, inOne, TRUE);
    List().GetRowRect(3, header, TRUE);
    List().GetRowRect(6, inTwo, TRUE);
    // Rows 1 and 6 belong to the two expanded groups, so the line must show in both, with the
    // collapsed group between them.
    EXPECT_EQ(image.At(x, inOne.CenterPoint().y), GetSchemeColor<20>());
    EXPECT_EQ(image.At(x, inTwo.CenterPoint().y), GetSchemeColor<20>());
    EXPECT_NE(image.At(x, header.CenterPoint().y), GetSchemeColor<20>()) << "not over a group header";
    EXPECT_NE(image.At(x, inTwo.bottom + 20), GetSchemeColor<20>()) << "not below the last row";
    // A horizontal line under each item row, none across the header rows.
    EXPECT_EQ(image.At(first.right + 30, inOne.bottom - 1), GetSchemeColor<20>());
}

// Opens the list once in each style and checks pixels: the picture's colour where thumbnails are
// awaited, and the header's fill in each style. The source pictures have one flat colour, so a
// single pixel is enough.
TEST_F(AdvancedList, rendersTheSixStylesWithGroupHeadersAndThePictures)
{
    MakeFolder({{"a", {"sea"}}, {"b", {"sea", "sun"}}, {"c", {"sun"}}}, "rgb(30,160,60)");
    for (int style = 0; style <= 5; ++style)
    {
        SCOPED_TRACE(style);
        Open(style);
        // Other styles are judged by their first rendering. These two are rendered again until the
        // picture has come.
        const bool pictures =
            style == CFileListControllerBase::kStyleThumbnails || style == CFileListControllerBase::kStyleTiles;
        // Thumbnails come from the fetch thread: wait until the first one is painted.
        const CPoint centre = List().GetPictureCentre(1);
        // Compression and scaling may shift the colour a little, so 12 steps either way pass: red
        // 18 to 42, green 148 to 172, blue 48 to 72.
        auto green = [&](const win::test::Image& image) {
            const COLORREF c = image.At(centre.x, centre.y);
            return std::abs(GetRValue(c) - 30) <= 12 && std::abs(GetGValue(c) - 160) <= 12 &&
                   std::abs(GetBValue(c) - 60) <= 12;
        };
        win::test::Image image;
        // Renders anew on each attempt and keeps the last image, so the picture saved and the
        // header checked below are from the rendering that satisfied the condition.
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
        // Take this style's list down before the next one is opened on the same host.
        controller.reset();
    }
}

// A press on the label of an item that is already selected starts a wait, and the editor opens
// when it runs out. The wait differs by style: 700 ms in the list, 50 ms with thumbnails.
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
        // The first click only selects. It must not count as the one that starts a rename, which
        // is why the label is pressed a second time below.
        ClickRow(0);
        ASSERT_EQ(Selected(), (std::vector<int>{0}));
        const CPoint label = List().GetLabelRect(0).CenterPoint();
        const LPARAM at = MAKELPARAM(label.x, label.y);
        SendMessageW(List().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(List().m_hWnd, WM_LBUTTONUP, 0, at);
        // One millisecond short of the delay, 699 or 49, there must be no editor yet. The single
        // millisecond added afterwards has to open it.
        win::test::AdvanceClock(c.delay - 1);
        win::test::PumpUntilIdle();
        EXPECT_EQ(List().GetEditor(), nullptr) << "not before the delay";
        win::test::AdvanceClock(1);
        win::test::PumpUntilIdle();
        ASSERT_NE(List().GetEditor(), nullptr);
        // The label may hide the extension; the file keeps it either way.
        const std::string shown = N(controller->GetItemLabel(0));
        const bool hidesExtension = shown == "a";
        // The second case goes on with the file the first one renamed: a becomes b, then b becomes
        // d. As b sorts before c, the file to rename is in row 0 both times.
        const std::string from = c.style == CFileListControllerBase::kStyleList ? "a" : "b";
        const std::string to = c.style == CFileListControllerBase::kStyleList ? "b" : "d";
        ASSERT_TRUE(shown == from || shown == from + ".jpg") << shown;
        SetWindowTextW(List().GetEditor(), W(hidesExtension ? to : to + ".jpg").c_str());
        // Enter in the editor takes the name over. The checks below look at the disk as well,
        // where the new name must exist and the old one must be gone.
        SendMessageW(List().GetEditor(), WM_KEYDOWN, VK_RETURN, 0);
        win::test::PumpUntilIdle();
        EXPECT_EQ(List().GetEditor(), nullptr);
        EXPECT_TRUE(std::filesystem::exists(folder.Path(to + ".jpg")));
        EXPECT_FALSE(std::filesystem::exists(folder.Path(from + ".jpg")));
        controller.reset();
        // The next case opens its list on the real clock and turns the test clock on again after
        // that.
        win::test::UseRealClock();
    }
}

// Moving a selection of separate rows brings them together at the target in their old order. The
// target place is counted in the list as it was before the move.
TEST_F(AdvancedList, movingRowsTwoAndFiveToPlaceSixKeepsTheirOrderAndMakesItTheEntriesOwn)
{
    MakeFolder({{"p0", {}}, {"p1", {}}, {"p2", {}}, {"p3", {}}, {"p4", {}}, {"p5", {}}, {"p6", {}}, {"p7", {}}});
    Open(CFileListControllerBase::kStyleList, kNoGrouping);
    ASSERT_EQ(Bare(Rows()), (std::vector<std::string>{"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7"}));
    ClickRow(2);
    // Ctrl adds the second row to the selection, so there is a gap between the moved items.
    ClickRow(5, MK_CONTROL);
    ASSERT_EQ(Selected(), (std::vector<int>{2, 5}));
    // Without p2 and p5 the list is p0, p1, p3, p4, p6, p7, and place 4 in it is just before p6.
    // That is also where place 6 was in the full list.
    ASSERT_TRUE(controller->MoveSelectionTo(6));
    // Both taken out before place 6 lower it by 2: they go in at place 4.
    EXPECT_EQ(Bare(Rows()), (std::vector<std::string>{"p0", "p1", "p3", "p4", "p2", "p5", "p6", "p7"}));
    EXPECT_EQ(Selected(), (std::vector<int>{4, 5})) << "the moved items stay selected";
    // The new order is stored in the entries as positions counted from 1: p0 has 1, the moved p2
    // has 5 and p7 has 8. Items that were not moved are numbered too.
    for (int i = 0; i < controller->GetItemCount(1); ++i)
        EXPECT_EQ(controller->GetEntryAt(0, i)->GetAsset()->GetCustomPosition(), i + 1) << i;
}

// A drop within 25 pixels of the press both ways counts as no move. Past that, an ungrouped list
// is reordered and a grouped one refuses the drop.
TEST_F(AdvancedList, draggingAnItemPastTheDeadZoneReordersAnUngroupedListOnly)
{
    MakeFolder({{"p0", {"sea"}}, {"p1", {"sea"}}, {"p2", {"sea"}}, {"p3", {"sea"}}});
    const std::vector<std::string> before{"p0", "p1", "p2", "p3"};
    // Presses the item of a row and moves 10 pixels (a drag starts past 5);
    // the drag then passes over the points as Qt delivers a drag to the
    // list, and drops at the last one. The effect of the drop.
    auto dragFrom = [&](int row, const std::vector<POINT>& moves) {
        CRect item;
        List().GetRowRect(row, item, TRUE);
        const CPoint press = item.CenterPoint();
        DWORD effect = DROPEFFECT_NONE;
        // The answerer stands in for the system's drag loop: it is called when the list starts its
        // drag, and what it returns is the effect the list gets back.
        win::DragAnswerer previous = win::SetDragAnswerer([&](const win::DragOffer& offer) {
            EXPECT_TRUE(controller->IsDraggingHere());
            // All points but the last are passed over and the last one takes the drop. There must
            // be at least one point, and writing the condition as i + 1 keeps the unsigned count
            // from wrapping.
            for (size_t i = 0; i + 1 < moves.size(); ++i)
                win::test::DragDataOverFromDesktop(List().m_hWnd, moves[i], offer.data, MK_LBUTTON,
                                                   offer.allowedEffects);
            effect = win::test::DropDataFromDesktop(List().m_hWnd, moves.back(), offer.data, MK_LBUTTON,
                                                    offer.allowedEffects);
            return effect;
        });
        SendMessageW(List().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
        // Messages sent this way are handled before the call returns, so the whole drag, with its
        // drop, is over when the next line puts the former answerer back.
        SendMessageW(List().m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press.x + 10, press.y));
        win::SetDragAnswerer(previous);
        win::test::PumpUntilIdle();
        // If no drag began, the effect is still DROPEFFECT_NONE, so the cases that expect a real
        // drop would fail.
        return effect;
    };
    auto drag = [&](const std::vector<POINT>& moves) { return dragFrom(0, moves); };
    {
        SCOPED_TRACE("ungrouped list: 20 pixels right and down reach the next row, inside the dead zone");
        Open(CFileListControllerBase::kStyleList, kNoGrouping);
        CRect first;
        List().GetRowRect(0, first, TRUE);
        const CPoint press = first.CenterPoint();
        CRect second;
        List().GetRowRect(1, second, TRUE);
        // Makes sure that the point is on row 1. Otherwise the missing reorder could come from
        // dropping the item on itself and would say nothing about the dead zone.
        ASSERT_LT(second.top, press.y + 20) << "the move ends on another row";
        EXPECT_EQ(drag({POINT{press.x + 20, press.y + 20}}), static_cast<DWORD>(DROPEFFECT_NONE));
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
        EXPECT_EQ(drag({POINT{press.x + 20, press.y + 20}}), static_cast<DWORD>(DROPEFFECT_NONE));
        EXPECT_EQ(Bare(Rows()), before);
        EXPECT_EQ(controller->GetInsertRow(), -1);
        // On the right half of item 2: after it.
        EXPECT_EQ(drag({POINT{third.CenterPoint().x, third.CenterPoint().y},
                        POINT{third.right - 4, third.CenterPoint().y}}),
                  static_cast<DWORD>(DROPEFFECT_MOVE));
        // Item p0 leaves place 0 and goes in after p2, which gives p1, p2, p0, p3.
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
        // Row 0 is the header, so the drag starts from row 1. The drop goes to the right half of
        // the last item, which would be a valid insertion place in an ungrouped list.
        EXPECT_EQ(dragFrom(1, {POINT{last.right - 4, last.CenterPoint().y}}), static_cast<DWORD>(DROPEFFECT_NONE))
            << "nothing takes the files";
        EXPECT_EQ(Rows(), grouped) << "no order of the user's in a grouped list";
        EXPECT_EQ(controller->GetInsertRow(), -1);
    }
}

namespace
{
// The list's own drag of the item of a row, begun with the button of
// `keyState` (a press, then 10 pixels: a drag starts past 5); `during`
// plays the drag's part in Qt's drag loop and answers with the effect the
// drop took. The offer the drag made.
win::DragOffer DragRow(CAdvancedFileListCtrl& list, int row, DWORD keyState,
                       const std::function<DWORD(const win::DragOffer&)>& during)
{
    CRect item;
    list.GetRowRect(row, item, TRUE);
    // The press is in the middle of the item, so a move of 10 pixels to the right goes past the
    // distance at which a drag starts.
    const CPoint press = item.CenterPoint();
    win::DragOffer made;
    // Captures locals by reference, which works because the drag runs inside the second message
    // below and the former answerer is back before the function returns.
    win::DragAnswerer previous = win::SetDragAnswerer([&](const win::DragOffer& offer) {
        // Keep a copy of the offer for checks after the drag. It stays empty if the list never
        // starts one.
        made = offer;
        return during(offer);
    });
    // The key state names the button, and it must match the press message, so both are derived
    // from the same value.
    const bool right = (keyState & MK_RBUTTON) != 0;
    SendMessageW(list.m_hWnd, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, keyState, MAKELPARAM(press.x, press.y));
    SendMessageW(list.m_hWnd, WM_MOUSEMOVE, keyState, MAKELPARAM(press.x + 10, press.y));
    win::SetDragAnswerer(previous);
    win::test::PumpUntilIdle();
    return made;
}

// The commands of a popup menu and its default one; the menu's answer.
struct MenuSeen
{
    std::vector<UINT> commands;
    // 0 means that the menu marked no default item. The loop that fills this skips items with the
    // ID 0, so the two cannot be confused.
    UINT defaultCommand = 0;
};
win::PopupMenuAnswerer AnswerMenus(std::vector<MenuSeen>& seen, const UINT& choice)
{
    // The choice is held by reference, so a test can change its answer between two drops without
    // installing the answerer again. Both arguments must live until the former answerer, which is
    // returned, has been put back.
    return win::SetPopupMenuAnswerer([&seen, &choice](const win::PopupMenuRequest& r) {
        MenuSeen m;
        // Separators report the ID 0 and submenus -1. Leaving them out keeps the list to the
        // commands a user can choose.
        for (int i = 0; i < GetMenuItemCount(r.menu); ++i)
            if (const UINT id = GetMenuItemID(r.menu, i); id != 0 && id != static_cast<UINT>(-1))
            {
                m.commands.push_back(id);
                MENUITEMINFOW info{};
                info.cbSize = sizeof(info);
                info.fMask = MIIM_STATE;
                // The item is asked for by its position, as i counts positions and not command
                // IDs.
                if (GetMenuItemInfoW(r.menu, static_cast<UINT>(i), /*byPosition=*/TRUE, &info) &&
                    (info.fState & MFS_DEFAULT))
                    m.defaultCommand = id;
            }
        seen.push_back(m);
        // The returned number is taken as the command chosen in the menu, so the test decides here
        // without a window being shown.
        return static_cast<int>(choice);
    });
}
} // namespace

// One drag has two possible ends: inside the list it reorders, outside it hands over files. The
// list cannot know which it will be when the drag starts, so the offer has to carry both.
TEST_F(AdvancedList, oneDragOfTheSelectionReordersWhenDroppedInsideAndOffersItsFilesWhenItLeaves)
{
    MakeFolder({{"p0", {}}, {"p1", {}}, {"p2", {}}, {"p3", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    const std::vector<std::string> before{"p0", "p1", "p2", "p3"};
    CRect third;
    List().GetRowRect(2, third, TRUE);
    const POINT afterThird{third.right - 4, third.CenterPoint().y};
    {
        SCOPED_TRACE("over the list, then out of it to another program that copies the file");
        // The drag first passes over the list, which shows an insertion place, and then leaves.
        // Returning the copy effect plays the other program that took the file.
        const win::DragOffer offer = DragRow(List(), 0, MK_LBUTTON, [&](const win::DragOffer& o) {
            EXPECT_EQ(win::test::DragDataOverFromDesktop(List().m_hWnd, afterThird, o.data, MK_LBUTTON,
                                                         o.allowedEffects),
                      static_cast<DWORD>(DROPEFFECT_MOVE));
            // Near the right edge of item 2 the place is "after row 2". Leaving the list has to
            // clear it, or the mark would stay on screen during the rest of the drag.
            EXPECT_EQ(controller->GetInsertRow(), 2);
            EXPECT_EQ(controller->GetInsertSide(), CFileListController::kInsertAfter);
            win::test::DragLeaveFromDesktop(List().m_hWnd);
            EXPECT_EQ(controller->GetInsertRow(), -1) << "out of the list, no insertion place";
            return static_cast<DWORD>(DROPEFFECT_COPY);
        });
        EXPECT_EQ(offer.source, List().m_hWnd);
        // The three effects are offered together, so that the receiving program can choose among
        // copying, moving and linking.
        EXPECT_EQ(offer.allowedEffects, static_cast<DWORD>(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK));
        EXPECT_NE(std::find(offer.formats.begin(), offer.formats.end(), "text/uri-list"), offer.formats.end());
        // The program's own readers find the entries' own paths beside the files.
        EXPECT_NE(std::find(offer.formats.begin(), offer.formats.end(),
                            "application/x-qt-windows-mime;value=\"LumioDragDropFormat\""),
                  offer.formats.end());
        EXPECT_EQ(offer.data.files, std::vector<std::u16string>{W(folder.Path("p0.jpg"))});
        EXPECT_EQ(Bare(Rows()), before);
        // The effect of a drop outside is noted once. The copy left the list's order as it was.
        EXPECT_EQ(controller->draggedOut, std::vector<DWORD>{DROPEFFECT_COPY});
    }
    {
        SCOPED_TRACE("the same drag dropped inside");
        // The same press and the same kind of offer, but the drop now lands in the list itself, so
        // p0 goes behind p2.
        DragRow(List(), 0, MK_LBUTTON, [&](const win::DragOffer& o) {
            return win::test::DropDataFromDesktop(List().m_hWnd, afterThird, o.data, MK_LBUTTON, o.allowedEffects);
        });
        EXPECT_EQ(Bare(Rows()), (std::vector<std::string>{"p1", "p2", "p0", "p3"}));
        // The record still holds just the copy from the first part: a drop inside must not be
        // reported as files given to another program.
        EXPECT_EQ(controller->draggedOut, std::vector<DWORD>{DROPEFFECT_COPY}) << "no other program took it";
    }
}

// With the right button the drop asks first. Nothing is moved until the menu has answered, and
// cancelling leaves the list as if there had been no drag.
TEST_F(AdvancedList, aRightButtonDropOfTheListsOwnDragOnAnInsertionPlaceMovesOrCancels)
{
    MakeFolder({{"p0", {}}, {"p1", {}}, {"p2", {}}, {"p3", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    using C = CFileListController;
    std::vector<MenuSeen> seen;
    UINT choice = C::kDropMenuCancel;
    win::PopupMenuAnswerer previous = AnswerMenus(seen, choice);
    CRect third;
    List().GetRowRect(2, third, TRUE);
    const POINT afterThird{third.right - 4, third.CenterPoint().y};
    DWORD effect = DROPEFFECT_NONE;
    // Drops behind p2 with the right button held and keeps the effect, which is both returned to
    // the drag and checked by the test.
    auto dropAfterThird = [&](const win::DragOffer& o) {
        effect = win::test::DropDataFromDesktop(List().m_hWnd, afterThird, o.data, MK_RBUTTON, o.allowedEffects);
        return effect;
    };
    {
        SCOPED_TRACE("the list's own drag on an insertion place: move or cancel");
        const win::DragOffer offer = DragRow(List(), 0, MK_RBUTTON, dropAfterThird);
        EXPECT_EQ(offer.allowedEffects, static_cast<DWORD>(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK))
            << "the right button drags what the left one does";
        EXPECT_EQ(offer.data.files, std::vector<std::u16string>{W(folder.Path("p0.jpg"))});
        ASSERT_EQ(seen.size(), 1u);
        // Between two items of the same list there is nothing to copy, so the menu has Move and
        // Cancel, with Move as the default.
        EXPECT_EQ(seen[0].commands, (std::vector<UINT>{C::kDropMenuMove, C::kDropMenuCancel}));
        EXPECT_EQ(seen[0].defaultCommand, static_cast<UINT>(C::kDropMenuMove));
        EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE)) << "cancelled";
        EXPECT_EQ(Bare(Rows()), (std::vector<std::string>{"p0", "p1", "p2", "p3"}));
        // The insertion mark has to go after a cancelled drop too.
        EXPECT_EQ(controller->GetInsertRow(), -1);
        // The answerer reads this variable when a menu opens, so the next drop is answered with
        // Move without further setup.
        choice = C::kDropMenuMove;
        DragRow(List(), 0, MK_RBUTTON, dropAfterThird);
        EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_MOVE));
        EXPECT_EQ(Bare(Rows()), (std::vector<std::string>{"p1", "p2", "p0", "p3"}));
    }
    win::SetPopupMenuAnswerer(previous);
}

// Where the rating lands decides what is rated: an item of the selection stands for the whole
// selection, while one outside it stands for itself.
TEST_F(AdvancedList, aRatingDroppedOnASelectedItemRatesTheSelectionAndOnAnotherOnlyThatItem)
{
    MakeFolder({{"a", {}}, {"b", {}}, {"c", {}}, {"d", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    ClickRow(0);
    ClickRow(1, MK_CONTROL);
    ASSERT_EQ(Selected(), (std::vector<int>{0, 1}));
    auto id = [&](int item) { return controller->GetEntryAt(0, item)->GetUniqueID(); };
    // Item 1 is selected together with item 0, so both get 3. Item 3 is not selected, so it alone
    // gets 4, and the selection is left out.
    ASSERT_TRUE(controller->DropRating(List().GetPictureCentre(1), 3));
    ASSERT_TRUE(controller->DropRating(List().GetPictureCentre(3), 4));
    // Empty space: no target.
    CRect client;
    // The four small cells do not reach the lower right corner, so a point 2 pixels inside it
    // meets no item.
    List().GetClientRect(&client);
    EXPECT_FALSE(controller->DropRating(POINT{client.right - 2, client.bottom - 2}, 5));
    using Rated = std::vector<std::pair<int, std::set<LONG>>>;
    // Two records, one per successful drop. The IDs are compared as sets, so their order is open,
    // and the failed drop must not have left a third record.
    EXPECT_EQ(controller->ratings, (Rated{{3, {id(0), id(1)}}, {4, {id(3)}}}));
    // Ratings outside 0 to 5 change nothing.
    CDirRefTable all;
    for (int i = 0; i < 4; ++i)
        all.Add(controller->GetEntryAt(0, i));
    EXPECT_EQ(controller->SetRating(6, all), 0);
    EXPECT_EQ(controller->SetRating(-1, all), 0);
}

// Two paths change the size, the wheel over the list and the strip's own controls, and both end in
// the same callback. It reports FALSE for the live change and TRUE for the commit once the size
// has rested.
TEST_F(AdvancedList, theSizeStripResizesLiveCommitsHalfASecondLaterAndCtrlWithTheWheelStepsItByTwenty)
{
    MakeFolder({{"a", {}}, {"b", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    std::vector<BOOL> changes;
    // Notes the kind of change and passes it on to the controller, which lays out the list.
    CThumbSizeCtrl strip(ThumbSizeCtrlOptions{.options = store.get(), .onSizeChanged = [&](BOOL committed) {
                                                  changes.push_back(committed);
                                                  controller->OnThumbSizeChanged(committed);
                                              }});
    // Placed right below the list, from y 400 to 422, and as wide as it asks to be.
    ASSERT_TRUE(strip.Create(CWnd::FromHandle(host), CRect(0, 400, strip.GetPreferredWidth(), 422)));
    // The controller now knows the strip by its address, so Ctrl with the wheel can reach it. The
    // link has to be cut before the strip goes, as done at the end of the test.
    controller->SetThumbSizeControl(&strip);
    auto width = [&] { return int(store->GetThumbnailOptions().Lock()->width); };
    auto cellWidth = [&] {
        CRect r;
        List().GetRowRect(0, r, TRUE);
        return r.Width();
    };
    const int before = width(), cellBefore = cellWidth();
    // The slider starts at the stored width, so the steps below can be counted from either.
    ASSERT_EQ(strip.GetSlider().GetPos(), before);
    win::test::UseTestClock();

    // Ctrl with the wheel away from the user: 20 larger, live at once.
    SendMessageW(List().m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WHEEL_DELTA), 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(width(), before + CBaseThumbSizeCtrl::kZoomStep);
    EXPECT_GT(cellWidth(), cellBefore) << "the cells are laid out again";
    // A single live report so far. The commit must wait, so that a run of wheel steps ends in one
    // commit.
    EXPECT_EQ(changes, (std::vector<BOOL>{FALSE}));
    int32_t w = 0, h = 0;
    // The size text gives width and height as the options compute them, not the slider's position
    // alone.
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
    // One step up and one down cancel out, so the width is back where it started.
    EXPECT_EQ(width(), before);
    const CPoint smaller = strip.GetSmallerButtonRect().CenterPoint();
    SendMessageW(strip.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(smaller.x, smaller.y));
    win::test::PumpUntilIdle();
    // The strip's button moves by its own, smaller step of 1, for a fine choice that the wheel
    // cannot make.
    EXPECT_EQ(width(), before - CBaseThumbSizeCtrl::kButtonStep);
    // Without Ctrl the wheel scrolls and leaves the size.
    SendMessageW(List().m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(width(), before - CBaseThumbSizeCtrl::kButtonStep);

    // At the largest size a further step changes nothing.
    const int largest = store->GetThumbnailOptions().Lock()->maxDisplayThumbSize;
    // Adding the largest size to a width above 0 goes past the limit, so the result has to be cut
    // to the limit.
    strip.StepLarger(largest);
    win::test::PumpUntilIdle();
    EXPECT_EQ(width(), largest);
    const size_t seen = changes.size();
    strip.StepLarger(CBaseThumbSizeCtrl::kZoomStep);
    win::test::PumpUntilIdle();
    // When the limit leaves the size as it is, the callback must not run at all. Otherwise the
    // list would be laid out and committed again for nothing.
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
    // Counts the pixels of the text area that differ from the corner pixel, which is taken as the
    // background. The comparison adds 1 or 0.
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < CBaseThumbSizeCtrl::kTextAreaWidth; ++x)
            ink += shown.At(x, y) != shown.At(0, 0);
    EXPECT_GT(ink, 0) << "the size text is drawn";
    // No further move comes, so after this time the text must go. The second rendering checks that
    // it is gone from the screen too, and not just from the state.
    win::test::AdvanceClock(CBaseThumbSizeCtrl::kHoverMs);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(strip.IsSizeTextShown());
    const win::test::Image hidden = win::test::RenderWindow(strip.m_hWnd);
    int left = 0;
    for (int y = 0; y < hidden.height; ++y)
        for (int x = 0; x < CBaseThumbSizeCtrl::kTextAreaWidth; ++x)
            left += hidden.At(x, y) != hidden.At(0, 0);
    EXPECT_EQ(left, 0);
    // The controller must let go of the strip first, because the strip is a local that ends with
    // the test while the controller belongs to the fixture.
    controller->SetThumbSizeControl(nullptr);
    strip.DestroyWindow();
}

// A header has two parts, the button and the caption, and one of them lights up at a time. The
// test compares renderings at two fixed points, one in each part.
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
    // The middle of the drawn button: the header's inset, one pixel for its frame, the button's
    // offset and half its size.
    const CPoint onButton(header.left + CAdvancedFileListCtrl::kHeaderInsetX + 1 +
                              CAdvancedFileListCtrl::kHeaderButtonLeft + CAdvancedFileListCtrl::kHeaderButtonSize / 2,
                          y);
    auto move = [&](CPoint at) {
        SendMessageW(List().m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
        win::test::PumpUntilIdle();
        return win::test::RenderWindow(List().m_hWnd);
    };
    // The three channels must all rise, so a mere change of hue does not pass as brighter.
    auto brighter = [](COLORREF hot, COLORREF plain) {
        return GetRValue(hot) > GetRValue(plain) && GetGValue(hot) > GetGValue(plain) &&
               GetBValue(hot) > GetBValue(plain);
    };
    CRect item;
    List().GetRowRect(1, item, TRUE);
    // The reference picture is taken with the pointer on an item, so that no header is lit in it.
    const win::test::Image plain = move(item.CenterPoint());
    EXPECT_EQ(List().GetHotHeader(), -1);

    const win::test::Image onCaption = move(CPoint(header.CenterPoint().x, y));
    SaveRender(onCaption, "advanced-list-hot-header");
    EXPECT_EQ(List().GetHotHeader(), 0);
    EXPECT_FALSE(List().IsHotButton());
    // With the pointer on the caption, the caption's point is lighter and the button's point has
    // exactly its plain colour. Further down, with the pointer on the button, it is the other way
    // round.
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
    // The hot header is given as a row number: the second header is row 2, though it is group 1.
    // Moving there has to repaint the first header in its plain colour.
    EXPECT_EQ(List().GetHotHeader(), 2);
    EXPECT_EQ(onSecond.At(caption.x, caption.y), plain.At(caption.x, caption.y)) << "the first is plain again";
    // The move runs first and the rendering after it is compared with the plain one, so the second
    // header has to lose its light when the pointer goes to an item.
    EXPECT_EQ(move(item.CenterPoint()).At(second.right - 20, second.CenterPoint().y),
              plain.At(second.right - 20, second.CenterPoint().y));
    EXPECT_EQ(List().GetHotHeader(), -1);
    move(CPoint(second.CenterPoint()));
    // No move message comes when the pointer goes out of the window, so the leave message has to
    // clear the hot header by itself.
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
    // The caption lights up under the pointer, but a click on it does not toggle the group.
    click(CPoint(header.right - 8, y));
    EXPECT_EQ(List().m_rows[0].expanded, 1);
    click(onButton);
    EXPECT_EQ(List().m_rows[0].expanded, 0);
}

// What a click hits in the details depends on two options. Without full-row selection the other
// columns count as empty space, and with click-to-rename so do the first pixels of the name
// column.
TEST_F(AdvancedList, inDetailsTheFirstFourPixelsOfTheNameColumnAndWithoutFullRowSelectTheOtherColumnsHitNothing)
{
    MakeFolder({{"a", {}}, {"b", {}}});
    // At 10 pixels a click selects whichever the full-row setting. At 2 pixels it depends on
    // click-to-rename, and in the second column on full-row selection.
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
            // The block ends the lock before the list is opened, which has to read these options
            // itself.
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
        // A negative value stands for the middle of the second column. Other values are added to
        // the first column's left edge.
        const int x = c.at < 0 ? second.CenterPoint().x : first.left + c.at;
        const LPARAM point = MAKELPARAM(x, row.CenterPoint().y);
        SendMessageW(List().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, point);
        SendMessageW(List().m_hWnd, WM_LBUTTONUP, 0, point);
        win::test::PumpUntilIdle();
        // Row 1 is clicked and not row 0, so a selection that came from opening the list could not
        // pass for the click's work.
        EXPECT_EQ(Selected(), c.selects ? std::vector<int>{1} : std::vector<int>{});
        controller.reset();
    }
}

// The first click of a double click looks just like the slow click that starts a rename. The
// double click that follows has to call the waiting rename off.
TEST_F(AdvancedList, aDoubleClickOpensInsteadOfRenaming)
{
    MakeFolder({{"a", {}}, {"c", {}}});
    Open(CFileListControllerBase::kStyleList, kNoGrouping);
    win::test::UseTestClock();
    ClickRow(0);
    const CPoint label = List().GetLabelRect(0).CenterPoint();
    const LPARAM at = MAKELPARAM(label.x, label.y);
    // The messages come in the order Windows sends them: the second press arrives as a
    // double-click message in place of a second button-down.
    SendMessageW(List().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(List().m_hWnd, WM_LBUTTONUP, 0, at);
    SendMessageW(List().m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(List().m_hWnd, WM_LBUTTONUP, 0, at);
    // The full rename delay passes. Had the wait survived the double click, the editor would open
    // now over the item that was just opened.
    win::test::AdvanceClock(CAdvancedFileListCtrl::kRenameMs);
    win::test::PumpUntilIdle();
    EXPECT_EQ(List().GetEditor(), nullptr);
    EXPECT_EQ(controller->opened, 1);
    // F2 opens the editor on the focused item; Escape leaves the name.
    SendMessageW(List().m_hWnd, WM_KEYDOWN, VK_F2, 0);
    ASSERT_NE(List().GetEditor(), nullptr);
    SetWindowTextW(List().GetEditor(), u"zzz.jpg");
    // Escape throws the typed name away. The file on disk must still have its old name after the
    // editor has closed.
    SendMessageW(List().GetEditor(), WM_KEYDOWN, VK_ESCAPE, 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(List().GetEditor(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(folder.Path("a.jpg")));
}

// The tip follows the item under the resting pointer, and for an entry in two groups either row
// leads to it. The option is read again while the list is open.
TEST_F(AdvancedList, restingOnAnItemShowsItsInformationTipUnlessTheOptionsTurnItOff)
{
    MakeFolder({{"a", {"one"}}, {"b", {"one", "two"}}, {"c", {"two"}}});
    store->GetFileListOptions().Lock()->showTipThumbs = 0; // the text tip
    Open(CFileListControllerBase::kStyleThumbnails);
    {
        CMetadataHandler* handler = dm.GetMetadataHandler();
        CTilesInfoTable lines;
        // One line with the file's name is enough to tell from the tip's text which item it
        // belongs to.
        lines.Add(new CTilesInfo(handler->GetTagGroup(TagName), TagName, 1));
        store->GetFileListOptions().Lock()->SetInfoTipsLines(lines);
    }
    HWND tip = List().GetInfoTipWindow();
    ASSERT_NE(tip, nullptr);
    win::test::UseTestClock();
    auto restOn = [&](int row) {
        CRect r;
        List().GetRowRect(row, r, TRUE);
        // The pointer moves in screen coordinates, so the row's point is converted first. 20
        // pixels below the row's top is well inside the cell.
        win::test::MouseMove(win::test::ScreenPoint(List().m_hWnd, r.CenterPoint().x, r.top + 20));
        win::test::PumpUntilIdle();
        // The tip waits for the double-click time, and one millisecond more makes sure that the
        // wait is over.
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
    // The item is counted without headers: a is 0, b 1, b again 2 and c 3. Row 4 is therefore item
    // 2.
    EXPECT_EQ(List().GetInfoTipItem(), 2);
    restOn(5);
    ASSERT_TRUE(IsWindowVisible(tip));
    EXPECT_NE(shown().find("c.jpg"), std::string::npos) << shown();

    // Changed while the list is open, so the option must be looked at when the pointer rests and
    // not just when the window is made.
    store->GetFileListOptions().Lock()->showInfoTips = 0;
    restOn(1);
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_EQ(List().GetInfoTipItem(), -1);
    // Take the pointer off the list, so that no wait is left running when the test ends.
    win::test::MouseMove(POINT{0, 0});
    win::test::PumpUntilIdle();
}

// With "ShowTipThumbs" on (the default) the tip shows the item's picture
// beside its text; after the wheel scrolled the list under the resting
// pointer, the next tip is the item's now under it.
TEST_F(AdvancedList, restingOnAnItemShowsItsPictureInTheTipAndFollowsTheWheel)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> many;
    // Forty items, more than the window holds, so that the wheel has something to scroll. The zero
    // before single digits keeps p02 before p10.
    for (int i = 0; i < 40; ++i)
        many.push_back({"p" + std::string(i < 10 ? "0" : "") + std::to_string(i), {}});
    MakeFolder(many, "rgb(30,160,60)");
    {
        CMetadataHandler* handler = dm.GetMetadataHandler();
        CTilesInfoTable lines;
        lines.Add(new CTilesInfo(handler->GetTagGroup(TagName), TagName, 1));
        store->GetFileListOptions().Lock()->SetInfoTipsLines(lines);
    }
    Open(CFileListControllerBase::kStyleThumbnails, /*groupField=*/-1);
    win::test::UseTestClock();
    CRect r;
    List().GetRowRect(0, r, TRUE);
    // One fixed point on the screen for the whole test. The list moves under it, the pointer does
    // not.
    const POINT rest = win::test::ScreenPoint(List().m_hWnd, r.CenterPoint().x, r.top + 20);
    auto restHere = [&] {
        win::test::MouseMove(rest);
        win::test::PumpUntilIdle();
        win::test::AdvanceClock(GetDoubleClickTime() + 1);
        win::test::PumpUntilIdle();
    };
    restHere();
    CThumbnailInfoTips* tips = controller->GetInfoTips();
    ASSERT_NE(tips, nullptr);
    ASSERT_TRUE(IsWindowVisible(tips->GetSafeHwnd()));
    EXPECT_EQ(tips->GetKind(), CThumbnailInfoTips::kPreviewTip);
    ASSERT_NE(tips->GetPreview(), nullptr);
    // The 64 x 48 picture itself, green.
    BITMAP bm{};
    // Asks the bitmap for its dimensions. The function returns the number of bytes written, so a
    // full structure shows that the handle is a valid bitmap.
    ASSERT_EQ(GetObjectW(tips->GetPreview(), sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 64);
    EXPECT_EQ(bm.bmHeight, 48);
    const std::string first = N(CWideString(tips->GetText().GetString()));
    EXPECT_NE(first.find("p00.jpg"), std::string::npos) << first;
    SaveRender(win::test::RenderWindow(tips->GetSafeHwnd()), "advanced-list-picture-tip");

    // The wheel moves other items under the pointer: the tip goes, and
    // resting again shows the item now there.
    const int before = List().GetFirstVisibleRow();
    // Three notches towards the user. As an unsigned word, -360 is 65176. Unlike the other mouse
    // messages, the wheel message carries screen coordinates.
    SendMessageW(List().m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA * 3)), MAKELPARAM(rest.x, rest.y));
    win::test::PumpUntilIdle();
    // Without this the checks below would prove nothing, since the same item could still lie under
    // the pointer.
    ASSERT_GT(List().GetFirstVisibleRow(), before);
    EXPECT_FALSE(IsWindowVisible(tips->GetSafeHwnd()));
    CPoint client(rest);
    // The hit test takes client coordinates, so the screen point is converted. It gives the row
    // now under the pointer, from which the expected name is read.
    List().ScreenToClient(&client);
    int row = -1, kind = 0, part = 0;
    List().HitTest(client, row, kind, part, FALSE);
    const std::string under = Rows()[size_t(row)];
    ASSERT_NE(under, "p00.jpg");
    win::test::AdvanceClock(GetDoubleClickTime() + 1);
    win::test::PumpUntilIdle();
    // Rests on the same point as before. The tip must have looked up the item anew and not have
    // kept the one it found before the scroll.
    restHere();
    ASSERT_TRUE(IsWindowVisible(tips->GetSafeHwnd()));
    const std::string next = N(CWideString(tips->GetText().GetString()));
    EXPECT_NE(next.find(under), std::string::npos) << next << " under the pointer: " << under;
    win::test::MouseMove(POINT{0, 0});
    win::test::PumpUntilIdle();
}

// A collapsed header hides its items, so its tip tells how many there are. An expanded one shows
// them and has no tip.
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
    // Take the pointer away and bring it back, so that resting on the same header counts as a new
    // arrival with its own wait.
    win::test::MouseMove(POINT{0, 0});
    win::test::PumpUntilIdle();
    restOn(0);
    EXPECT_EQ(List().GetGroupTipRow(), 0);
    ASSERT_TRUE(IsWindowVisible(tip));
    // The name and the count stand on separate lines. One item takes the singular, as the text for
    // row 3 below shows.
    EXPECT_EQ(shown(), "one\n2 items");
    SaveRender(win::test::RenderWindow(tip), "advanced-list-group-tip");
    // The text can be asked for by row without a tip on screen, and also for a group that is still
    // expanded.
    EXPECT_EQ(N(CWideString(List().GetGroupTipText(3).c_str())), "two\n1 item");
    win::test::MouseMove(POINT{0, 0});
    win::test::PumpUntilIdle();
}

// The message is drawn near the top of the list, below the header bar, so ink is looked for in one
// band and its absence in another.
TEST_F(AdvancedList, anEmptyListShowsItsMessage)
{
    MakeFolder({});
    Open(CFileListControllerBase::kStyleDetails, kNoGrouping);
    EXPECT_EQ(List().m_rowCount, 0);
    // Invalidates and paints at once, so the rendering shows the finished message.
    List().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    const win::test::Image image = win::test::RenderWindow(List().m_hWnd);
    SaveRender(image, "advanced-list-empty");
    // Text pixels (the list's text colour differs from its background)
    // appear in the band below the header, none far below it.
    auto inkIn = [&](int top, int bottom) {
        // Counts pixels that are not the background across 600 pixels, the width of the list. Ink
        // proves that something is drawn, not what it says.
        int ink = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 600; ++x)
                ink += image.At(x, y) != GetSchemeColor<6>();
        return ink;
    };
    EXPECT_GT(inkIn(CGroupingListCtrl::kHeaderBarHeight + 10, CGroupingListCtrl::kHeaderBarHeight + 40), 0);
    // Down to the client area's bottom: below it the frame holds the
    // horizontal bar of the columns, which are wider than the list.
    CRect client;
    List().GetClientRect(&client);
    EXPECT_EQ(inkIn(200, client.bottom), 0);
}
// With thumbnails the name follows the picture in the first column, which
// keeps a default column's width for it; the stored width is left alone,
// and a wider one is kept.
TEST_F(AdvancedList, theNameColumnWithThumbnailsLeavesRoomForTheNameBesideThePicture)
{
    MakeFolder({{"a", {}}, {"b", {}}});
    // The cases share one set of options, so the one that stores a width of 500 comes last. It
    // would otherwise change the default the others rely on.
    const struct
    {
        int style;
        int stored; // 0: the default
        bool widened;
    } cases[] = {{CFileListControllerBase::kStyleDetails, 0, false},
                 {CFileListControllerBase::kStyleDetailsWithThumbnails, 0, true},
                 {CFileListControllerBase::kStyleDetailsWithThumbnails, 500, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("style " + std::to_string(c.style) + ", stored " + std::to_string(c.stored));
        if (c.stored)
            store->GetFileListOptions().Lock()->SetColumnWidth(0, c.stored);
        Open(c.style, kNoGrouping);
        // The controller gives the stored width and the header the one on screen. The test
        // compares the two, as they may differ in the style with thumbnails.
        const int stored = controller->GetColumnWidth(0);
        CRect first;
        ASSERT_TRUE(List().GetHeaderCtrl().GetItemRect(0, &first));
        // A default column is too narrow for picture and name together, so it grows by at least
        // half a default column's width. At 500 there is room already.
        if (c.widened)
            EXPECT_GE(first.Width(), stored + CFileListOptions::kDefaultColumnWidth / 2) << "room beside the picture";
        else
            EXPECT_EQ(first.Width(), stored);
        // The extra room belongs to the display. If it were stored, the column would stay too wide
        // in the style without pictures.
        EXPECT_EQ(controller->GetColumnWidth(0), stored) << "what is stored stays";
        if (c.widened)
            SaveRender(win::test::RenderWindow(List().m_hWnd), "advanced-list-style-5-names");
        controller.reset();
    }
}
} // namespace

namespace
{
// A host that shows one folder and notes its folder watch going off and on,
// each time with whether the dropped file had arrived yet.
class WatchRecordingHost : public HostBrowserFake
{
public:
    using HostBrowserFake::HostBrowserFake;
    // Returns how many folders are shown, 0 or 1, along with the folder. A test without a folder
    // leaves the pointer null and so takes away the target for files.
    int GetSingleFilterFolder(DirEntryRefCountPtr* out) override
    {
        *out = shown;
        return shown.IsNull() ? 0 : 1;
    }
    // The entry is made at the moment of the call, so it tells whether the watch went off before
    // the file came and on again after it.
    void StopWatchingFolders() override { log.push_back(std::string("stop, ") + Arrived()); }
    void StartWatchingFolders() override { log.push_back(std::string("start, ") + Arrived()); }
    std::string Arrived() const { return std::filesystem::exists(expected) ? "there" : "not there"; }

    DirEntryRefCountPtr shown;
    // The full path of the file whose arrival is noted. A test has to set it before the drop.
    std::string expected;
    std::vector<std::string> log;
};

// Puts the recording host in the place of the fixture's own browser for the drop tests that
// follow.
class AdvancedListDrop : public AdvancedList
{
protected:
    void SetUp() override
    {
        // The base has to run first, because the host is built on the store it sets up. The
        // pointer is set after that, before a test opens its list.
        AdvancedList::SetUp();
        watcher = std::make_unique<WatchRecordingHost>(store.get());
        hostBrowser = watcher.get();
    }
    void TearDown() override
    {
        // The base is taken down first, while the host its pointer leads to is still alive.
        AdvancedList::TearDown();
        watcher.reset();
    }
    std::unique_ptr<WatchRecordingHost> watcher;
};
} // namespace

// The menu is built from what the target takes and what the source allows. The test walks through
// one file with both effects offered, with a copy alone, and then a rating.
TEST_F(AdvancedListDrop, aRightButtonDropOfFilesOrARatingAsksThroughTheDropMenuWhatTheTargetTakes)
{
    MakeFolder({{"p0", {}}, {"p1", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    // Empty space in the list stands for the folder shown, so this makes the folder the target of
    // a drop there.
    watcher->shown = dm.GetDirEntry(W(folder.path).c_str());
    ASSERT_FALSE(watcher->shown.IsNull());
    using C = CFileListController;
    std::vector<MenuSeen> seen;
    UINT choice = C::kDropMenuCancel;
    win::PopupMenuAnswerer previous = AnswerMenus(seen, choice);
    ScratchFolder elsewhere;
    // Another folder stands for another program's file. It lies outside the folder shown, so a
    // move can be told by the file leaving one and appearing in the other.
    std::filesystem::copy_file(folder.Path("p1.jpg"), elsewhere.Path("x.jpg"));
    win::DragData files;
    files.files = {W(elsewhere.Path("x.jpg"))};
    CRect client;
    List().GetClientRect(&client);
    const POINT empty{client.right - 4, client.bottom - 4};
    {
        SCOPED_TRACE("another program's file from the same volume into the folder shown: move by default, "
                     "moved, or cancelled");
        seen.clear();
        choice = C::kDropMenuCancel;
        // Cancelling reports no effect to the source, which must then leave its file alone.
        EXPECT_EQ(win::test::DropDataFromDesktop(List().m_hWnd, empty, files, MK_RBUTTON),
                  static_cast<DWORD>(DROPEFFECT_NONE));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].commands, (std::vector<UINT>{C::kDropMenuMove, C::kDropMenuCopy, C::kDropMenuCancel}));
        EXPECT_EQ(seen[0].defaultCommand, static_cast<UINT>(C::kDropMenuMove));
        EXPECT_FALSE(std::filesystem::exists(folder.Path("x.jpg")));
        // Only a copy offered: no move.
        EXPECT_EQ(win::test::DropDataFromDesktop(List().m_hWnd, empty, files, MK_RBUTTON, DROPEFFECT_COPY),
                  static_cast<DWORD>(DROPEFFECT_NONE));
        // The source allows just a copy, so Move disappears from the menu instead of being offered
        // and then failing.
        EXPECT_EQ(seen.back().commands, (std::vector<UINT>{C::kDropMenuCopy, C::kDropMenuCancel}));
        choice = C::kDropMenuMove;
        // A move has two halves, and both are checked on disk: the file is in the folder shown and
        // gone from where it was.
        EXPECT_EQ(win::test::DropDataFromDesktop(List().m_hWnd, empty, files, MK_RBUTTON),
                  static_cast<DWORD>(DROPEFFECT_MOVE));
        EXPECT_TRUE(std::filesystem::exists(folder.Path("x.jpg")));
        EXPECT_FALSE(std::filesystem::exists(elsewhere.Path("x.jpg")));
    }
    {
        SCOPED_TRACE("a rating: move or cancel");
        seen.clear();
        controller->ratings.clear();
        win::DragData rating;
        // The rating travels as four bytes with the lowest first, so these stand for 4. The length
        // is given because the text would otherwise end at the first zero byte.
        rating.Set(C::kRatingDropFormat, std::string("\x04\0\0\0", 4));
        choice = C::kDropMenuCancel;
        const CPoint onFirst = List().GetPictureCentre(0);
        EXPECT_EQ(win::test::DropDataFromDesktop(List().m_hWnd, POINT{onFirst.x, onFirst.y}, rating, MK_RBUTTON),
                  static_cast<DWORD>(DROPEFFECT_NONE));
        // The rating must not be set before the menu has answered.
        EXPECT_TRUE(controller->ratings.empty());
        choice = C::kDropMenuMove;
        EXPECT_EQ(win::test::DropDataFromDesktop(List().m_hWnd, POINT{onFirst.x, onFirst.y}, rating, MK_RBUTTON),
                  static_cast<DWORD>(DROPEFFECT_MOVE));
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].commands, (std::vector<UINT>{C::kDropMenuMove, C::kDropMenuCancel}));
        ASSERT_EQ(controller->ratings.size(), 1u);
        EXPECT_EQ(controller->ratings[0].first, 4);
    }
    win::SetPopupMenuAnswerer(previous);
}

// The host's watch goes off before the drop changes anything and on again when it is done, and
// feedback comes last. The log keeps the three in one sequence.
TEST_F(AdvancedListDrop, theHostWatchesNoFoldersWhileADropIsCarriedOutAndASuccessfulDropGivesItsFeedback)
{
    MakeFolder({{"a", {}}, {"b", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    watcher->shown = dm.GetDirEntry(W(folder.path).c_str());
    ASSERT_FALSE(watcher->shown.IsNull());
    // Writes to the same log as the watch, so the order of the feedback against stop and start can
    // be checked.
    controller->onDropFeedback = [&](int kind) { watcher->log.push_back("feedback " + std::to_string(kind)); };
    ScratchFolder elsewhere;
    std::filesystem::copy_file(folder.Path("a.jpg"), elsewhere.Path("x.jpg"));
    watcher->expected = folder.Path("x.jpg");
    CRect client;
    List().GetClientRect(&client);
    const POINT empty{client.right - 10, client.bottom - 10};
    using Log = std::vector<std::string>;

    // Files from another program, into the folder shown.
    EXPECT_EQ(win::test::DropFromDesktop(List().m_hWnd, empty, {W(elsewhere.Path("x.jpg"))}),
              static_cast<DWORD>(DROPEFFECT_COPY));
    win::test::PumpUntilIdle();
    // The file is not there when the watch stops and is there when it starts again, so its arrival
    // falls wholly between the two.
    EXPECT_EQ(watcher->log, (Log{"stop, not there", "start, there", "feedback 0"}));

    // Nothing there to copy: no request is run, the watch stays on, no feedback.
    watcher->log.clear();
    // The source file does not exist, so 0 comes back before the watch is touched. A stop without
    // work to do would show up in the log.
    EXPECT_EQ(controller->DropFiles({W(elsewhere.Path("gone.jpg"))}, empty, CFileListController::kDropCopy), 0);
    EXPECT_EQ(watcher->log, Log{});
    EXPECT_FALSE(std::filesystem::exists(folder.Path("gone.jpg")));

    // A rating and categories dropped on an item.
    watcher->log.clear();
    // The file from the first drop is still in place, so "there" in these lines says nothing new.
    // What counts is the order and the kind of feedback: 0 for files, 2 for a rating, 1 for
    // categories.
    ASSERT_TRUE(controller->DropRating(List().GetPictureCentre(0), 3));
    EXPECT_EQ(watcher->log, (Log{"stop, there", "start, there", "feedback 2"}));
    watcher->log.clear();
    // An empty set of categories still counts as a drop and goes through the same steps.
    ASSERT_TRUE(controller->DropCategories(List().GetPictureCentre(0), {}));
    EXPECT_EQ(watcher->log, (Log{"stop, there", "start, there", "feedback 1"}));
    // No item under the point: no drop at all.
    watcher->log.clear();
    // Without an item the drop ends before the watch is stopped, so the log stays empty.
    EXPECT_FALSE(controller->DropRating(empty, 3));
    EXPECT_TRUE(watcher->log.empty());
}

// The target depends on what is dragged: files go into a folder, a rating goes onto an item.
// Asking for the target can also light its row, and this mark has to follow the pointer.
TEST_F(AdvancedListDrop, theDropTargetOfFilesIsAFolderItemOrTheFolderShownAndOfARatingTheItemUnderThePoint)
{
    MakeFolder({{"a", {}}, {"b", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    watcher->shown = dm.GetDirEntry(W(folder.path).c_str());
    CRect client;
    List().GetClientRect(&client);
    const POINT empty{client.right - 10, client.bottom - 10};
    const CPoint onPicture = List().GetPictureCentre(0);
    using Base = CFileListController;
    // Files: a picture is no target; the folder shown takes them, nothing lit.
    EXPECT_EQ(controller->GetDropTarget(POINT{onPicture.x, onPicture.y}, TRUE, Base::kDropWhatFiles).GetSafe(),
              watcher->shown.GetSafe());
    EXPECT_EQ(List().GetHotRow(), -1);
    // A rating: the picture, lit when asked; empty space clears it.
    const DirEntryRefCountPtr rated =
        controller->GetDropTarget(POINT{onPicture.x, onPicture.y}, TRUE, Base::kDropWhatRating);
    EXPECT_EQ(rated.GetSafe(), controller->GetEntryAt(0, 0).GetSafe());
    // Checked first, since the next line uses it as an index.
    ASSERT_GE(List().GetHotRow(), 0);
    EXPECT_NE(List().m_rows[List().GetHotRow()].state & GLIS_DROPHILITED, 0);
    // Asking without lighting still clears the row lit before. Otherwise the mark would stay
    // behind when the drag moves on to empty space.
    EXPECT_TRUE(controller->GetDropTarget(empty, FALSE, Base::kDropWhatRating).IsNull());
    EXPECT_EQ(List().GetHotRow(), -1);
    // No folder shown: files have no target either.
    watcher->shown = DirEntryRefCountPtr();
    // The host reports 0 folders now, so empty space has nothing to stand for.
    EXPECT_TRUE(controller->GetDropTarget(empty, TRUE, Base::kDropWhatFiles).IsNull());
}

// Files dropped on a program in the list: it is started once per file with
// that file as its one argument (names with quotes, spaces and shell signs
// arrive whole) in its own folder, and the files stay where they were. The
// program takes only a copy, whatever the keys; with the right button the
// menu offers Send To in place of Copy Here, as its default item.
TEST_F(AdvancedListDrop, filesDroppedOnAProgramStartItOncePerFileWithThatFile)
{
    MakeFolder({{"p0", {}}, {"p1", {}}});
    ScratchFolder tools, elsewhere;
    const std::string record = tools.Path("starts.txt"), program = tools.Path("record starts");
    // A script that appends one line per start: its folder, the number of its arguments and the
    // first of them. The stream is a temporary, so the file is written and closed at the end of
    // the statement.
    std::ofstream(program) << "#!/bin/sh\nprintf '%s|%s|%s\\n' \"$PWD\" \"$#\" \"$1\" >> '" << record << "'\n";
    // The owner's rights include running the file, without which the script could not be started.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const std::vector<std::string> names{"it's \"one\".jpg", "two & $HOME `x`.jpg"};
    win::DragData files;
    for (const std::string& name : names)
    {
        std::filesystem::copy_file(folder.Path("p0.jpg"), elsewhere.Path(name));
        files.files.push_back(W(elsewhere.Path(name)));
    }
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    watcher->shown = dm.GetDirEntry(W(folder.path).c_str());
    // The program as the list shows it beside the pictures.
    const DirEntryRefCountPtr tool = dm.GetDirEntry(W(program).c_str());
    ASSERT_FALSE(tool.IsNull());
    ASSERT_TRUE(CMyDropTargetHandler::IsProgramTarget(tool));
    EXPECT_FALSE(CMyDropTargetHandler::IsProgramTarget(entries.GetAt(0))) << "a picture is no program";
    // The program is added to a copy of the table, so the fixture's entries stay just the
    // pictures.
    CDirRefTable shown = entries;
    shown.Add(tool);
    controller->SetGroupedEntries(shown, kNoGrouping, -1);
    win::test::PumpUntilIdle();
    int at = -1;
    // The program's place depends on the sorting, so it is looked up by its full path.
    for (int i = 0; i < List().GetShownItemCount(); ++i)
        if (N(controller->GetItemPath(i)) == program)
            at = i;
    ASSERT_GE(at, 0);
    const CPoint centre = List().GetPictureCentre(at);
    const POINT onProgram{centre.x, centre.y};
    // The starts run side by side: their lines in any order.
    const auto starts = [&] {
        std::vector<std::string> lines;
        // Reads the record from the start on each call, so the waits below see new lines as the
        // programs write them. Sorting makes up for starts that finish in varying order.
        std::ifstream in(record);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    std::vector<std::string> expected;
    // The 1 between the bars proves that a name with spaces or quotes arrived as a single
    // argument.
    for (const std::string& name : names)
        expected.push_back(tools.path + "|1|" + elsewhere.Path(name));
    std::sort(expected.begin(), expected.end());

    // Shift would ask for a move and Ctrl with Shift for a link, but starting a program leaves the
    // files where they are, so the answer is a copy for each.
    for (const DWORD keys : {DWORD(0), DWORD(MK_SHIFT), DWORD(MK_CONTROL | MK_SHIFT)})
        EXPECT_EQ(win::test::DragDataOverFromDesktop(List().m_hWnd, onProgram, files, MK_LBUTTON | keys,
                                                     DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK),
                  static_cast<DWORD>(DROPEFFECT_COPY))
            << keys;
    win::test::DragLeaveFromDesktop(List().m_hWnd);
    EXPECT_EQ(win::test::DropDataFromDesktop(List().m_hWnd, onProgram, files, MK_LBUTTON | MK_SHIFT),
              static_cast<DWORD>(DROPEFFECT_COPY));
    // The drop returns while the programs may still be running, so the test waits until both lines
    // are there.
    ASSERT_TRUE(win::test::PumpUntil([&] { return starts().size() >= names.size(); }, 30000));
    EXPECT_EQ(starts(), expected);
    for (const std::string& name : names)
        EXPECT_TRUE(std::filesystem::exists(elsewhere.Path(name))) << name;
    EXPECT_FALSE(std::filesystem::exists(folder.Path(names[0]))) << "nothing went into the folder shown";

    // The right button: Send To, the default, starts it again per file.
    std::vector<MenuSeen> seen;
    UINT choice = CFileListController::kDropMenuSendTo;
    const win::PopupMenuAnswerer previous = AnswerMenus(seen, choice);
    EXPECT_EQ(win::test::DropDataFromDesktop(List().m_hWnd, onProgram, files, MK_RBUTTON),
              static_cast<DWORD>(DROPEFFECT_COPY));
    win::SetPopupMenuAnswerer(previous);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].commands,
              (std::vector<UINT>{CFileListController::kDropMenuSendTo, CFileListController::kDropMenuCancel}));
    EXPECT_EQ(seen[0].defaultCommand, static_cast<UINT>(CFileListController::kDropMenuSendTo));
    // The record was not cleared, so two starts from the first drop and two from this one make
    // four lines.
    ASSERT_TRUE(win::test::PumpUntil([&] { return starts().size() >= 2 * names.size(); }, 30000));
    EXPECT_EQ(starts().size(), 2 * names.size());
}

// A drag resting near the list's bottom edge scrolls the list down, one
// row at a time (each step waited for as the list's first row changing).
TEST_F(AdvancedListDrop, aDragRestingNearTheBottomEdgeScrollsTheListDownRowByRow)
{
    // Forty pictures overfill the window, so there are rows below to scroll to.
    std::vector<std::pair<std::string, std::vector<std::string>>> pictures;
    for (int i = 0; i < 40; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "p%02d", i);
        pictures.push_back({name, {}});
    }
    MakeFolder(pictures);
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    watcher->shown = dm.GetDirEntry(W(folder.path).c_str());
    ScratchFolder elsewhere;
    std::filesystem::copy_file(folder.Path("p00.jpg"), elsewhere.Path("x.jpg"));
    win::DragData files;
    files.files = {W(elsewhere.Path("x.jpg"))};
    CRect client;
    List().GetClientRect(&client);
    ASSERT_EQ(List().GetFirstVisibleRow(), 0);
    // 8 pixels from the bottom: within the border that starts scrolling.
    win::test::DragDataOverFromDesktop(List().m_hWnd, POINT{client.Width() / 2, client.bottom - 8}, files);
    // Reaching the second row shows that the scroll repeats and was not a single step.
    ASSERT_TRUE(win::test::PumpUntil([&] { return List().GetFirstVisibleRow() >= 2; }, 30000))
        << List().GetFirstVisibleRow();
    // Leaving ends the drag without a drop, so the file must not have been copied into the folder
    // shown.
    win::test::DragLeaveFromDesktop(List().m_hWnd);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("x.jpg"))) << "scrolling drops nothing";
}

// After each paint the list tells a watcher the rows on screen and whether
// every picture on them shows: not while the thumbnails are missing (their
// type icons drawn), and once they all arrived.
TEST_F(AdvancedList, tellsAfterEachPaintWhetherThePicturesOnScreenShow)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> pictures;
    for (int i = 0; i < 30; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "p%02d", i);
        // The keyword plays no part here: both lists are opened without grouping, so there are 30
        // rows and no header.
        pictures.push_back({name, {"g"}});
    }
    MakeFolder(pictures);
    std::vector<CAdvancedFileListCtrl::PaintedScreen> screens;
    // Has to run after each Open, as the callback sits on the list window that is current. Old
    // reports are dropped first, then a paint is forced at once so that one arrives.
    const auto watch = [&] {
        screens.clear();
        List().onPainted = [&](const CAdvancedFileListCtrl::PaintedScreen& s) { screens.push_back(s); };
        InvalidateRect(List().m_hWnd, nullptr, TRUE);
        UpdateWindow(List().m_hWnd);
    };
    // Thumbnails that never come.
    RecordingCache recording;
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping, &recording);
    // Wait until the list has asked for a thumbnail, so that the paint is judged while its
    // pictures are on order and not before.
    recording.WaitAsked(1);
    watch();
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens.back().first, 0);
    EXPECT_GT(screens.back().last, 0);
    // The window does not hold the 30 pictures, so the last row on screen is below 29, while the
    // row count reported next is that of the whole list.
    EXPECT_LT(screens.back().last, 29);
    EXPECT_EQ(screens.back().rows, 30);
    EXPECT_FALSE(screens.back().picturesShown);
    // Ends the list that uses the recording cache before the next one is opened with real
    // thumbnails.
    controller.reset();

    // The real thumbnails: told once they show.
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    watch();
    // The first paints may still report missing pictures. Later ones follow as thumbnails arrive,
    // and the wait ends with the first report that they all show.
    ASSERT_TRUE(win::test::PumpUntil([&] { return !screens.empty() && screens.back().picturesShown; }, 60000));
    EXPECT_EQ(screens.back().rows, 30);
    EXPECT_EQ(screens.back().first, 0);
}

} // namespace advanced_list_test
