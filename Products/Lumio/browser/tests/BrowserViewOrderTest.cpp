// The View menu's order of the list, in this process on a real folder of
// pictures with their dates taken: Group By sets the field (the date taken by day, month or
// year) and the groups' order, once (the same item again does nothing),
// only "none" while the list style shows no groups; Arrange By fills itself
// with the list's columns, a new column sorting ascending and the current
// one keeping its direction; the filmstrip hides a shown preview pane and
// leaving it shows the pane again only when it showed before; a reset of
// the layout ends with the list out of its groups.
#include "FrameTestSupport.h"

#include "Common/items/AssetRecord.h"
#include "Common/items/DirEntry.h"
#include "Common/items/GroupTable.h"
#include "Common/metadata/MetadataValue.h"
#include "Platform/dock/PopupMenu.h"
#include "Platform/mfc/CmdTarget.h"
#include "Platform/windows/Menu.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/browse/AdvancedFileListCtrl.h"
#include "Products/Lumio/browser/BrowserPopupMenus.h"
#include "Products/Lumio/browser/BrowserViewCommands.h"
#include "Products/Lumio/browse/ViewOrderCommands.h"

namespace browser_view_order_test
{
using namespace shelltest;

// Taken on 3 August 2006, 1 January 2007 and 2 June 2008.
const char* const kPictures[] = {"beach.jpg", "snow.jpg", "garden.jpg"};
constexpr UINT kListStyle = 2011, kThumbnails = 2009, kDetails = 2012, kFilmstrip = 2014;
constexpr UINT kAscending = 2401, kDescending = 2402, kArrangeByFirst = 2621;
constexpr UINT kPreviewPane = 2006;

class BrowserViewOrder : public browsertest::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        fs::create_directories(Path("pics"));
        // Pictures made by ImageMagick, each given the date taken of its name by exiftool.
        const char* const taken[] = {"2006:08:03 16:29:38", "2007:01:01 12:00:00", "2008:06:02 10:03:57"};
        fs::create_directories(Path("pics/trips"));
        for (size_t i = 0; i < std::size(kPictures); ++i)
        {
            const std::string path = Path("pics/") + kPictures[i];
            ASSERT_EQ(std::system(("/usr/bin/convert -size 64x48 xc:'rgb(" + std::to_string(60 * i) +
                                   ",90,200)' -quality 92 '" + path + "'")
                                      .c_str()),
                      0);
            ASSERT_EQ(std::system(("/usr/bin/exiftool -q -overwrite_original '-DateTimeOriginal=" + std::string(taken[i]) +
                                   "' '" + path + "'")
                                      .c_str()),
                      0);
        }
        // A catalog of the test's own: the pictures' fields as the program reads them.
        ASSERT_NE(App().OpenDataManager(W(root + "/catalog"), 0), nullptr);
    }
    static void Send(CBrowserFrame& frame, UINT command)
    {
        SendMessageW(frame.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
        win::test::PumpUntilIdle();
    }
    static CFileListController& Controller(CBrowserFrame& frame)
    {
        auto* list = static_cast<CAdvancedFileListCtrl*>(
            CWnd::FromHandlePermanent(frame.GetFolderView()->GetListWindow()));
        EXPECT_NE(list, nullptr);
        return *list->GetController();
    }
    // The list's groups by name, in their order.
    static std::vector<std::string> Groups(CBrowserFrame& frame)
    {
        std::vector<std::string> names;
        CGroupTable& groups = Controller(frame).GetGroups();
        if (!groups.IsGrouped())
            return names;
        for (int i = 0; i < groups.GetGroupCount(); ++i)
        {
            CWideString name;
            groups.GetGroupName(i, name);
            names.push_back(N(name.GetText() ? name.GetText() : u""));
        }
        return names;
    }
    // The commands' states as the menus would show them: "-" disabled, "*" checked.
    static std::string States(CBrowserFrame& frame, std::initializer_list<UINT> ids)
    {
        HMENU menu = CreatePopupMenu();
        for (const UINT id : ids)
            AppendMenuW(menu, MF_STRING, id, u"x");
        AfxUpdateMenuCommands(frame.GetFolderView()->GetCommandStates(), menu);
        std::string out;
        for (const UINT id : ids)
        {
            const UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
            out += (out.empty() ? "" : " ") + std::to_string(id) + ((state & MF_GRAYED) ? "-" : "") +
                   ((state & MF_CHECKED) ? "*" : "");
        }
        DestroyMenu(menu);
        return out;
    }
    std::vector<std::string> Grouped()
    {
        std::vector<std::string> lines;
        for (const std::string& line : Journal())
            if (line.rfind("browser list grouped", 0) == 0)
                lines.push_back(line);
        return lines;
    }
};

TEST_F(BrowserViewOrder, groupsByTheChosenFieldOnceInTheChosenOrder)
{
    const auto made = Make();
    CBrowserFrame& frame = *made;
    frame.Navigate(W(Path("pics")));
    win::test::PumpUntilIdle();
    Send(frame, kThumbnails);
    Journal();
    struct Case
    {
        const char* what;
        UINT command;
        std::vector<std::string> journal;
        int field, groupById;
        std::vector<std::string> groups;
    };
    const Case cases[] = {
        {"by name", 12151, {"browser list grouped 4 0"}, 4, 0, {}},
        {"the same again: nothing", 12151, {}, 4, 0, {}},
        {"by year", 12157, {"browser list grouped 76 3"}, 76, 3, {}},
        {"by month", 12156, {"browser list grouped 76 2"}, 76, 2, {}},
        {"by day", 12155, {"browser list grouped 76 1"}, 76, 1, {}},
        {"by name again", 12151, {"browser list grouped 4 0"}, 4, 0, {}},
        {"descending", 12172, {"browser list grouped 4 0 descending"}, 4, 0, {}},
        {"ascending", 12171, {"browser list grouped 4 0"}, 4, 0, {}},
        {"none", 12170, {"browser list grouped -1 0"}, -1, 0, {}},
        {"none again (any of 12164 to 12170): nothing", 12166, {}, -1, 0, {}},
    };
    // By name: the folder's group, then one group a first letter (B, G, S), in the order asked.
    std::vector<std::string> ascending;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Send(frame, c.command);
        EXPECT_EQ(Grouped(), c.journal);
        int32_t field = -2;
        int byId = -2;
        {
            auto held = store.GetFileListOptions().Lock();
            held->GetGroupingFieldTag(field);
            byId = held->groupById;
        }
        EXPECT_EQ(field, c.field);
        EXPECT_EQ(byId, c.groupById);
        EXPECT_EQ(Controller(frame).GetGroups().IsGrouped() != 0, c.field != -1);
        if (c.command == 12151 && ascending.empty())
        {
            ascending = Groups(frame);
            EXPECT_EQ(ascending, (std::vector<std::string>{"Other", "B", "G", "S"}));
        }
        // Descending turns the named groups round; the folder's stays in front.
        if (c.command == 12172)
        {
            std::vector<std::string> descending{ascending.front()};
            descending.insert(descending.end(), ascending.rbegin(), ascending.rend() - 1);
            EXPECT_EQ(Groups(frame), descending);
        }
        if (c.command == 12171)
            EXPECT_EQ(Groups(frame), ascending);
    }
    // The radio follows the grouping; the list style leaves only "none".
    Send(frame, 12155);
    EXPECT_EQ(States(frame, {12155, 12156, 12157, 12158, 12170, 12171, 12172}),
              "12155* 12156 12157 12158 12170 12171* 12172");
    Send(frame, kListStyle);
    EXPECT_EQ(States(frame, {12155, 12158, 12170}), "12155- 12158- 12170*");
    // Back to details: the grouping the list style put off comes back.
    Send(frame, kDetails);
    EXPECT_EQ(States(frame, {12155, 12158, 12170}), "12155* 12158 12170");
    DestroyWindow(frame.GetSafeHwnd());
}

// Reset the Layout (2107) and its second item (21781) with the list in
// groups end with grouping off: the option, the list's groups and the Group
// By radio all say none; a reset of an ungrouped list groups nothing anew.
TEST_F(BrowserViewOrder, resetTheLayoutEndsWithTheListOutOfItsGroups)
{
    const auto made = Make();
    CBrowserFrame& frame = *made;
    frame.Navigate(W(Path("pics")));
    win::test::PumpUntilIdle();
    Send(frame, kDetails);
    for (const UINT reset : {2107u, 21781u})
    {
        SCOPED_TRACE(reset);
        Send(frame, 12155); // by the day taken
        ASSERT_TRUE(Controller(frame).GetGroups().IsGrouped());
        Journal();
        Send(frame, reset);
        EXPECT_EQ(Grouped(), (std::vector<std::string>{"browser list grouped -1 0"}));
        int32_t field = -2;
        store.GetFileListOptions().Lock()->GetGroupingFieldTag(field);
        EXPECT_EQ(field, -1);
        EXPECT_FALSE(Controller(frame).GetGroups().IsGrouped());
        EXPECT_EQ(States(frame, {12155, 12170}), "12155 12170*");
        Send(frame, reset);
        EXPECT_EQ(Grouped(), std::vector<std::string>{});
    }
    DestroyWindow(frame.GetSafeHwnd());
}

TEST_F(BrowserViewOrder, arrangesByAColumnOfTheListANewOneAscending)
{
    const auto made = Make();
    CBrowserFrame& frame = *made;
    frame.Navigate(W(Path("pics")));
    win::test::PumpUntilIdle();
    int columns = 0;
    std::vector<int32_t> tags;
    {
        auto held = store.GetFileListOptions().Lock();
        columns = held->GetColumnCount();
        for (int i = 0; i < columns; ++i)
        {
            int32_t tag = -1;
            held->GetColumnTag(i, tag);
            tags.push_back(tag);
        }
    }
    ASSERT_GE(columns, 2);
    // The menu: one item a column, titled as the column, before the directions.
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, kArrangeByFirst, u" ");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kAscending, u"Ascending");
    AppendMenuW(menu, MF_STRING, kDescending, u"Descending");
    {
        CBCGPPopupMenu popup(menu);
        frame.GetPopupMenus()->OnShowPopupMenu(&popup);
    }
    ASSERT_EQ(GetMenuItemCount(menu), columns + 3);
    const std::vector<std::u16string> titles = frame.ColumnTitles();
    for (int i = 0; i < columns; ++i)
    {
        EXPECT_EQ(GetMenuItemID(menu, i), kArrangeByFirst + static_cast<UINT>(i));
        WCHAR text[128] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
        EXPECT_EQ(std::u16string(text), titles[static_cast<size_t>(i)]);
        EXPECT_FALSE(titles[static_cast<size_t>(i)].empty()) << i;
    }
    EXPECT_EQ(GetMenuItemID(menu, columns + 2), kDescending);
    DestroyMenu(menu);

    struct Case
    {
        const char* what;
        UINT command;
        int32_t sortField;
        int reverse;
        std::string states;
    };
    const std::string second = std::to_string(kArrangeByFirst + 1), first = std::to_string(kArrangeByFirst);
    const Case cases[] = {
        {"the first column", kArrangeByFirst, tags[0], 0, first + "* " + second + " 2401* 2402"},
        {"descending", kDescending, tags[0], 1, first + "* " + second + " 2401 2402*"},
        {"the same column again keeps it descending", kArrangeByFirst, tags[0], 1, first + "* " + second + " 2401 2402*"},
        {"another column starts ascending", kArrangeByFirst + 1, tags[1], 0, first + " " + second + "* 2401* 2402"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Send(frame, c.command);
        int32_t sortField = -2;
        int reverse = -1;
        {
            auto held = store.GetFileListOptions().Lock();
            held->GetSortFieldTag(sortField);
            reverse = held->sortReverse;
        }
        EXPECT_EQ(sortField, c.sortField);
        EXPECT_EQ(reverse, c.reverse);
        EXPECT_EQ(States(frame, {kArrangeByFirst, kArrangeByFirst + 1, kAscending, kDescending}), c.states);
    }
    // Past the last column: nothing to arrange by.
    EXPECT_EQ(States(frame, {kArrangeByFirst + static_cast<UINT>(columns)}),
              std::to_string(kArrangeByFirst + columns) + "-");
    DestroyWindow(frame.GetSafeHwnd());
}

// Arrange By > Other Field (2422) as a table of what the picker gives:
// nothing (cancelled) and a column of the list (refused with 1052) change
// nothing; the date taken, no column, becomes the picked field and the sort
// field, and is then offered after the columns once, checked (2423); a
// column takes the sort back and 2423 unchecked, 2423 the picked field again.
TEST_F(BrowserViewOrder, sortsByAFieldPickedWithOtherFieldOfferedAfterTheColumns)
{
    constexpr UINT kPickField = 2422, kPickedField = 2423, kDateTakenByDay = 12155;
    const auto made = Make();
    CBrowserFrame& frame = *made;
    frame.Navigate(W(Path("pics")));
    win::test::PumpUntilIdle();
    int dateTaken = -1, byId = 0;
    ASSERT_TRUE(browse::GroupingOfCommand(kDateTakenByDay, dateTaken, byId));
    std::vector<int32_t> tags;
    {
        auto held = store.GetFileListOptions().Lock();
        for (int i = 0; i < held->GetColumnCount(); ++i)
        {
            int32_t tag = -1;
            held->GetColumnTag(i, tag);
            tags.push_back(tag);
        }
    }
    ASSERT_GE(tags.size(), 2u);
    ASSERT_EQ(std::count(tags.begin(), tags.end(), dateTaken), 0) << "the date taken is no column";
    int answer = -1;
    SetSortFieldPicker([&](HWND) { return answer; });
    int32_t before = -2;
    store.GetFileListOptions().Lock()->GetSortFieldTag(before);
    struct Case
    {
        const char* what;
        int picked;
        int32_t sortField;
        bool userField;
        size_t boxes;
        std::string states;
    };
    const std::string picked = std::to_string(kPickedField);
    const Case cases[] = {
        {"cancelled", -1, before, false, 0, picked + "-"},
        {"a column", tags[1], before, false, 1, picked + "-"},
        {"the date taken", dateTaken, dateTaken, true, 1, picked + "*"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        answer = c.picked;
        Send(frame, kPickField);
        int32_t sortField = -2, user = -2;
        bool userSet = false;
        {
            auto held = store.GetFileListOptions().Lock();
            held->GetSortFieldTag(sortField);
            userSet = held->GetUserSortFieldTag(user);
        }
        EXPECT_EQ(sortField, c.sortField);
        EXPECT_EQ(userSet, c.userField);
        if (c.userField)
            EXPECT_EQ(user, dateTaken);
        EXPECT_EQ(boxes.size(), c.boxes);
        EXPECT_EQ(States(frame, {kPickedField}), c.states);
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(N(boxes[0].text), N(LoadAppString(1052).GetString()));

    // The menu: the columns, then the picked field once, before the rest.
    const size_t columns = tags.size();
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, kArrangeByFirst, u" ");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kPickField, u"Other Field...");
    for (int opening = 0; opening < 2; ++opening)
    {
        CBCGPPopupMenu popup(menu);
        frame.GetPopupMenus()->OnShowPopupMenu(&popup);
    }
    ASSERT_EQ(GetMenuItemCount(menu), int(columns) + 3);
    EXPECT_EQ(GetMenuItemID(menu, int(columns)), kPickedField);
    WCHAR text[128] = {};
    GetMenuStringW(menu, UINT(columns), text, 128, MF_BYPOSITION);
    EXPECT_EQ(std::u16string(text), frame.UserSortFieldTitle());
    EXPECT_FALSE(frame.UserSortFieldTitle().empty());
    EXPECT_EQ(GetMenuItemID(menu, int(columns) + 2), kPickField);
    DestroyMenu(menu);

    // A column sorts by itself again; 2423 by the picked field.
    Send(frame, kArrangeByFirst);
    int32_t sortField = -2;
    store.GetFileListOptions().Lock()->GetSortFieldTag(sortField);
    EXPECT_EQ(sortField, tags[0]);
    EXPECT_EQ(States(frame, {kPickedField}), picked);
    Send(frame, kPickedField);
    store.GetFileListOptions().Lock()->GetSortFieldTag(sortField);
    EXPECT_EQ(sortField, dateTaken);
    EXPECT_EQ(States(frame, {kPickedField}), picked + "*");
    SetSortFieldPicker(nullptr);
    DestroyWindow(frame.GetSafeHwnd());
}

TEST_F(BrowserViewOrder, theFilmstripHidesAShownPreviewPaneAndLeavingItShowsItOnlyIfItShowed)
{
    const auto made = Make();
    CBrowserFrame& frame = *made;
    frame.Navigate(W(Path("pics")));
    win::test::PumpUntilIdle();
    CLumioDockingControlBar* preview = frame.GetPane(kPreviewPane);
    ASSERT_NE(preview, nullptr);
    struct Case
    {
        const char* what;
        bool shownBefore;
        UINT leaveBy;
    };
    for (const Case& c : {Case{"shown, left for details", true, kDetails}, Case{"hidden, left for the list", false, kListStyle},
                          Case{"shown, left for thumbnails", true, kThumbnails}})
    {
        SCOPED_TRACE(c.what);
        preview->ShowControlBar(c.shownBefore ? TRUE : FALSE, /*delay=*/FALSE, /*activate=*/FALSE);
        win::test::PumpUntilIdle();
        ASSERT_EQ(frame.IsPaneVisible(kPreviewPane) != 0, c.shownBefore);
        Send(frame, kFilmstrip);
        EXPECT_FALSE(frame.IsPaneVisible(kPreviewPane)) << "the filmstrip shows no preview pane";
        EXPECT_EQ(store.GetFileListOptions().Lock()->previewVisible, c.shownBefore ? 1 : 0);
        EXPECT_EQ(store.GetFileListOptions().Lock()->filmstripMode, 1);
        // Another style again: the filmstrip again does not note the pane twice.
        Send(frame, c.leaveBy);
        EXPECT_EQ(frame.IsPaneVisible(kPreviewPane) != 0, c.shownBefore);
        EXPECT_EQ(store.GetFileListOptions().Lock()->filmstripMode, 0);
    }
    DestroyWindow(frame.GetSafeHwnd());
}
} // namespace browser_view_order_test
