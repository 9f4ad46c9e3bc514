/*
 * Drives the grouping list control through a real window: layout per view mode, selection,
 * keyboard, band, drag, scrolling, navigation buttons, table of contents, animation and painting.
 * A subclass fills the row table by hand, paints items in flat colours and records the messages
 * the list sends itself. The fixture hosts that list in a pop-up parent, sends it input in screen
 * coordinates and pumps messages before a test reads the result. Expected rectangles and rows are
 * worked out from the window size, the cell size and the group sizes, so changing one of these in
 * a test means recomputing the numbers after it. Unless a test resizes it, the list is 400 x 300
 * and animation is off.
 */
#include "Common/ui/GroupingListCtrl.h"

#include "Common/foundation/tests/LanguageModule.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/CommonControls.h"
#include "UiTestSupport.h"

#include <cmath>

namespace grouping_list_ctrl_test {

using namespace win::test;

namespace
{
// Turns a rectangle into text so that a failed EXPECT_EQ prints both rectangles in readable form;
// the layout tests compare these strings rather than the RECTs.
std::string S(const RECT& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}
} // namespace

namespace
{
// The background, item and selected colours are far apart, so a single pixel read from a rendered
// image tells which of them was painted there.
constexpr COLORREF kBack = RGB(255, 255, 255);
constexpr COLORREF kItem = RGB(120, 170, 220);
constexpr COLORREF kSelected = RGB(30, 60, 160);
constexpr COLORREF kHighlight = RGB(0, 120, 215);

// A list as the derived lists fill it, drawing items in flat colours and
// keeping what it tells itself.
class CTestList : public CGroupingListCtrl
{
public:
    // The wParam and lParam of the selection notices, in the order they arrived. Tests clear it
    // before the action they care about and then look at the last entry.
    std::vector<std::pair<WPARAM, LPARAM>> selChanges;
    std::vector<int> hovers;
    // Counts begin-drag notices, so a test can tell that a small move started no drag and a larger
    // one started exactly one.
    int drags = 0;
    int rangeNotices = 0;
    // Asked at each range notice, as the file list asks (-1: none shows).
    bool askFirstOnNotice = false;
    // What GetFirstVisibleRow answered inside each range notice. The question is put while the
    // list is still reporting, which is the re-entrant case the zero-height test needs.
    std::vector<int> firstAtNotice;
    // The drag image asked for during the drag, as the shell would.
    SHDRAGIMAGE dragImage{};
    // The list's reply to the drag image request; the drag test expects 1 and only then reads
    // dragImage.
    LRESULT dragImageAnswer = 0;
    // The row the list held as pressed while the drag notice was being handled; -1 means no drag
    // has begun.
    int pressedDuringDrag = -1;

    // One group per size (grouping on), or n plain items.
    void Fill(const std::vector<int>& groups, bool grouping = true, const std::set<int>& collapsed = {})
    {
        DeleteAllItems();
        int items = 0;
        for (int n : groups)
            items += n;
        // These counts must agree with the rows written below, since the list works from them.
        // Fill({7, 3, 6}) gives 16 items, 3 groups and 19 rows; without grouping there are no
        // header rows, so the row count equals the item count.
        m_grouping = grouping;
        m_groupCount = grouping ? static_cast<int>(groups.size()) : 0;
        m_itemCount = items;
        m_rowCount = items + m_groupCount;
        m_rows.SetSize(m_rowCount);
        int row = 0;
        for (int g = 0; g < static_cast<int>(groups.size()); ++g)
        {
            // Remembers where this group starts, because its items must point back to that row
            // after the row counter has moved on.
            const int header = row;
            if (grouping)
            {
                Item_Tag& h = m_rows[row++];
                h = Item_Tag{};
                h.kind = kRowGroup;
                // groupLink means two things: in a header it is the group's ordinal, in an item it
                // is the row of its header. With sizes {7, 3, 6} the second header, row 8, holds
                // 1, while items 9 to 11 hold 8.
                h.groupLink = g;
                h.itemIndex = -1;
                h.shown = 1;
                h.itemCount = groups[g];
                h.groupOrdinal = g;
                // Only the header records that a group is collapsed. Its items are still written
                // as shown below; hiding them is left to the list, and the Home/End test checks
                // that they end up with shown at 0.
                h.expanded = collapsed.count(g) ? 0 : 1;
            }
            for (int k = 0; k < groups[g]; ++k)
            {
                Item_Tag& t = m_rows[row];
                t = Item_Tag{};
                t.kind = kRowItem;
                t.groupLink = grouping ? header : 0;
                // Counts from 0 inside each group when grouping is on; in a plain list it is the
                // row number itself.
                t.itemIndex = grouping ? k : row;
                t.shown = 1;
                ++row;
            }
        }
        CRect client;
        GetClientRect(&client);
        // With no items RecalcLayout reports FALSE, so the refresh after it would be skipped. The
        // bars and the visible range are brought up to date here instead, and no focus row is set.
        if (m_itemCount == 0)
        {
            UpdateScrollBars();
            UpdateVisibleRange(0, TRUE);
            RedrawClient();
            return;
        }
        SetFocusItem(0);
        // The bars and the visible range depend on the new row bounds, so they are refreshed after
        // the layout and only when it reports TRUE.
        if (RecalcLayout(client.Width(), client.Height(), FALSE))
        {
            UpdateScrollBars();
            UpdateVisibleRange(0, TRUE);
            RedrawClient();
        }
    }
    BOOL GetGroupCaption(int group, CString& text) override
    {
        text.Format(u"Group %d", group + 1);
        return TRUE;
    }
    // Headers keep the control's own drawing. Items become a flat rectangle drawn in from the cell
    // by the item gap, so a pixel inside the gap shows the background and one beyond it shows the
    // item's state.
    void DrawItem(CDC* dc, const CRect& rect, int row) override
    {
        if (m_rows[row].kind == kRowGroup)
        {
            CGroupingListCtrl::DrawItem(dc, rect, row);
            return;
        }
        CRect inner(rect);
        inner.DeflateRect(GetItemGap(), GetItemGap());
        dc->FillSolidRect(&inner, (m_rows[row].state & GLIS_SELECTED) ? kSelected : kItem);
    }
    // Sets the Ctrl state the list remembers from the press, so a test can call ClickGroupHeader
    // directly and get the Ctrl behaviour without sending keys.
    void SetCtrlAtPress(BOOL ctrl) { m_pressCtrl = ctrl; }

protected:
    // Notes the list's own notices and then passes every message on to the base class, so
    // recording does not change how the list handles them. The note is taken first, while the
    // state that led to the notice is still in place.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message)
        {
        case GLCM_SELCHANGED: selChanges.emplace_back(wParam, lParam); break;
        case GLCM_HOVERROW: hovers.push_back(static_cast<int>(wParam)); break;
        case GLCM_BEGINDRAG:
            ++drags;
            pressedDuringDrag = m_pressedRow;
            // Asks for the drag image from inside the notice, while the row is still pressed.
            // RegisterWindowMessageW gives the same number for the same string, so this reaches
            // the list's handler for the shell's message; SendMessage has filled dragImage by the
            // time it returns.
            dragImageAnswer = SendMessage(RegisterWindowMessageW(kShellGetDragImageMessage), 0,
                                          reinterpret_cast<LPARAM>(&dragImage));
            break;
        case GLCM_VISIBLERANGE:
            ++rangeNotices;
            if (askFirstOnNotice)
                firstAtNotice.push_back(GetFirstVisibleRow());
            break;
        default: break;
        }
        return CGroupingListCtrl::WindowProc(message, wParam, lParam);
    }
};

// Owns the parent window and the list and supplies the input and measuring helpers. A test that
// needs another size calls Resize, and one that needs columns or cell sizes sets them before Fill.
class GroupingList : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        previous = AfxGetResourceHandle();
        // MFC loads strings and other resources from this handle, so it has to point at the text
        // module before the list is created. The old handle is process-wide state and is put back
        // in TearDown.
        AfxSetResourceHandle(texts.module);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 100, 200, 600, 500, nullptr, nullptr));
        Make(400, 300);
    }
    void TearDown() override
    {
        // The list goes first, while its parent window still exists; destroying the parent would
        // also destroy the child window under the C++ object.
        list.reset();
        parent.DestroyWindow();
        AfxSetResourceHandle(previous);
        UiTest::TearDown();
    }
    void Make(int width, int height)
    {
        list = std::make_unique<CTestList>();
        ASSERT_TRUE(list->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), &parent, 500));
        list->SetColors(kBack, RGB(0, 0, 0), RGB(0, 0, 255), kHighlight);
        // With animation off, expanding or collapsing a group takes effect at once and tests can
        // check the rows straight away. The animation test turns it on for itself.
        list->SetAnimate(FALSE);
        PumpUntilIdle();
    }
    void Resize(int width, int height)
    {
        list->MoveWindow(0, 0, width, height);
        PumpUntilIdle();
    }
    // The stored layout rectangle, in content coordinates: row 18 in the first layout test ends at
    // 570 although the view is only 300 high. Use GetRowRect for a place in the window.
    CRect Bounds(int row) const { return CRect(list->m_rows[row].bounds); }
    std::vector<int> Selected() const { return std::vector<int>(list->m_selected.begin(), list->m_selected.end()); }
    // Takes client coordinates and returns screen coordinates, the form the mouse helpers are
    // given throughout these tests.
    POINT At(int x, int y) const { return ScreenPoint(list->m_hWnd, x, y); }
    // The client point at the middle of a row.
    POINT Middle(int row) const
    {
        CRect r;
        // The row has to be in view for a click on its middle to reach it; Middle does no
        // scrolling.
        list->GetRowRect(row, r, TRUE);
        return At(r.CenterPoint().x, r.CenterPoint().y);
    }
    void Press(int vk, std::initializer_list<int> modifiers = {})
    {
        // Modifiers go down before the key and come up after it, so the list sees them held for
        // the whole keystroke. The pump at the end lets the list handle the input before the test
        // reads its state.
        for (int m : modifiers)
            KeyDown(m);
        KeyDown(vk);
        KeyUp(vk);
        for (int m : modifiers)
            KeyUp(m);
        PumpUntilIdle();
    }
    void ClickWith(POINT p, std::initializer_list<int> modifiers = {})
    {
        for (int m : modifiers)
            KeyDown(m);
        Click(p);
        for (int m : modifiers)
            KeyUp(m);
        PumpUntilIdle();
    }
    // Header columns of the given widths, for modes 1 and 4.
    void AddColumns(std::initializer_list<int> widths)
    {
        int i = 0;
        for (int w : widths)
        {
            HDITEMW item{};
            item.mask = HDI_WIDTH | HDI_TEXT;
            item.cxy = w;
            // HDITEMW declares its text as writable because the same structure also serves to read
            // items back; inserting only reads it, so the cast is harmless here.
            item.pszText = const_cast<LPWSTR>(u"Column");
            list->GetHeaderCtrl().InsertItem(i++, &item);
        }
    }
    win::test::Image Render()
    {
        // Forces a full repaint and drains the queue before the capture, so the picture shows the
        // current state and not one left from an earlier mode.
        list->RedrawWindow();
        PumpUntilIdle();
        return RenderWindow(list->m_hWnd);
    }

    LanguageModule texts{uitest::ControlsSource()};
    HINSTANCE previous = nullptr;
    CWnd parent;
    // Declared after parent, so even without TearDown it would be destroyed before it.
    std::unique_ptr<CTestList> list;
    // Taken from the system rather than written as a number, so the expected widths beside a
    // vertical bar follow the machine's setting.
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
};
} // namespace

// ---- rows, layout ---------------------------------------------------------------------------------------

TEST_F(GroupingList, laysRowsOutInEachViewMode)
{
    AddColumns({150, 100});
    ASSERT_TRUE(list->SetItemSize(100, 80));
    // Row 0 is the first header with items 1 to 7, row 8 the second with 9 to 11, and row 12 the
    // third with 13 to 18. The cases below name these rows.
    list->Fill({7, 3, 6});
    // 400 x 300; the content of mode 0 (cells of 100 x 80) is taller than the view.
    struct Case
    {
        int mode;
        int row;
        CRect bounds;
    };
    const int w = 400 - bar;
    // Row 18 in mode 0 is the sixth item of its group: 5 % 3 puts it in column 2 at x = 200, and 5
    // / 3 puts it on the second line, at 410 + 80 = 490. In modes 2 and 5 a header takes a place
    // like an item, so the row number alone decides the position.
    const Case cases[] = {
        // three 100-pixel columns in the 400 pixels left of the bar
        {0, 0, CRect(0, 0, w, 30)},        {0, 1, CRect(0, 30, 100, 110)},     {0, 3, CRect(200, 30, 300, 110)},
        {0, 4, CRect(0, 110, 100, 190)},   {0, 8, CRect(0, 270, w, 300)},      {0, 9, CRect(0, 300, 100, 380)},
        {0, 13, CRect(0, 410, 100, 490)},  {0, 18, CRect(200, 490, 300, 570)},
        // report rows of the header's width under the 20-pixel column header
        {1, 0, CRect(0, 20, w, 50)},       {1, 1, CRect(0, 50, 250, 66)},      {1, 2, CRect(0, 66, 250, 82)},
        {1, 8, CRect(0, 162, w, 192)},
        // text columns of 18-pixel lines, 300 / 18 = 16 a column, cells 110 + 18 wide
        {2, 0, CRect(0, 0, 35 + 18, 18)},  {2, 15, CRect(0, 270, 53, 288)},    {2, 16, CRect(128, 0, 128 + 53, 18)},
        // icons: fixed 75 x 75, five a line in 383 pixels
        {3, 1, CRect(0, 30, 75, 105)},     {3, 5, CRect(300, 30, 375, 105)},   {3, 6, CRect(0, 105, 75, 180)},
        // tall report rows
        {4, 1, CRect(0, 50, 250, 130)},    {4, 2, CRect(0, 130, 250, 210)},
        // one strip
        {5, 0, CRect(0, 0, 100, 80)},      {5, 18, CRect(1800, 0, 1900, 80)},
        // cards
        {6, 0, CRect(0, 0, w, 30)},        {6, 1, CRect(0, 30, w, 90)},        {6, 2, CRect(0, 90, w, 150)},
    };
    for (const Case& c : cases)
    {
        list->SetViewMode(c.mode);
        PumpUntilIdle();
        EXPECT_EQ(S(Bounds(c.row)), S(c.bounds)) << "mode " << c.mode << " row " << c.row;
    }
    list->SetViewMode(0);
    // The terms are header and lines per group: 7 items in three columns need 3 lines of 80, 3
    // items need one, and 6 need two. The sum is 570, the bottom of row 18 above.
    EXPECT_EQ(list->GetContentHeight(), 30 + 240 + 30 + 80 + 30 + 160);
}

TEST_F(GroupingList, fillsColumnsInModesTwoAndFiveAndHidesTheVerticalBar)
{
    list->Fill({40}, false);
    list->SetViewMode(2);
    EXPECT_EQ(list->GetRowsPerColumn(), 16);
    EXPECT_FALSE(list->GetVertBar().IsWindowVisible());
    // With 16 lines a column, row 39 is 2 x 16 + 7, so it stands in the third column on the eighth
    // line.
    EXPECT_EQ(S(Bounds(39)), S(CRect(2 * 128, 7 * 18, 2 * 128 + 53, 8 * 18)));
    // A resize that keeps the lines a column lays nothing out again.
    list->m_rows[39].bounds = RECT{0, 0, 1, 1};
    // The false bounds set above are a marker: a new layout would overwrite them. 301 / 18 is
    // still 16, so they must survive this resize.
    Resize(400, 301);
    EXPECT_EQ(S(Bounds(39)), S(CRect(0, 0, 1, 1))) << "still 16 lines: no layout";
    // 11 lines a column make four columns, wider than the window: its own
    // horizontal bar shows in its frame and takes 17 pixels of the height,
    // which leaves 10 lines a column.
    Resize(400, 200);
    EXPECT_TRUE(list->GetStyle() & WS_HSCROLL);
    EXPECT_EQ(list->GetRowsPerColumn(), 10);
    // With 10 lines a column the same row is 3 x 10 + 9, the last line of the fourth column.
    EXPECT_EQ(S(Bounds(39)), S(CRect(3 * 128, 9 * 18, 3 * 128 + 53, 10 * 18)));

    list->SetViewMode(0);
    // The size is set in mode 0 because modes 1, 2 and 3 refuse one. Mode 5 then lays out its
    // strip with that same cell size, which gives 39 x 90 for the left edge of the last row.
    ASSERT_TRUE(list->SetItemSize(90, 60));
    list->SetViewMode(5);
    EXPECT_EQ(list->GetRowsPerColumn(), 1);
    EXPECT_EQ(S(Bounds(39)), S(CRect(39 * 90, 0, 40 * 90, 60)));
    EXPECT_FALSE(list->GetVertBar().IsWindowVisible());
    for (int id = 1; id <= 3; ++id)
        EXPECT_FALSE(list->GetNavButton(id)->IsWindowVisible());
}

TEST_F(GroupingList, laysCardsOutAgainOnEveryResizeAndStretchesHeaders)
{
    list->Fill({2, 1});
    list->SetViewMode(6);
    // Two headers of 30 and three cards of 60 make 240 pixels, less than the view, so no bar takes
    // width from the cards.
    EXPECT_EQ(Bounds(1).Width(), 400);
    Resize(500, 300);
    EXPECT_EQ(S(Bounds(1)), S(CRect(0, 30, 500, 90))) << "one column either way, laid out again";
    EXPECT_EQ(Bounds(0).right, 500);
    Resize(120, 300);
    EXPECT_EQ(Bounds(1).Width(), 150) << "cards are at least 150 wide";

    list->SetViewMode(0);
    Resize(400, 300);
    // Row 3 is the second header. It follows a header of 30 and one line of 75-pixel cells, so it
    // starts at 105.
    EXPECT_EQ(S(Bounds(3)), S(CRect(0, 105, 400, 135))) << "headers span the width without a bar";
    // Twenty items in five columns are 4 lines of 75, so the first group alone is 330 pixels high.
    list->Fill({20, 20}); // taller than the view: the bar comes and the headers stop at it
    EXPECT_TRUE(list->GetVertBar().IsWindowVisible());
    EXPECT_EQ(Bounds(0).right, 400 - bar);
}

TEST_F(GroupingList, refusesSizesItCannotDivideByAndKeepsTheGapInItsLimits)
{
    list->Fill({5});
    struct Case
    {
        // Zero and negative sizes are refused in the modes that take a size, and modes 1, 2 and 3
        // refuse even a valid one. A refused call must leave the old size in place.
        int mode, width, height;
        BOOL ok;
    } cases[] = {{0, 0, 50, FALSE}, {0, 50, 0, FALSE}, {4, 80, -1, FALSE}, {1, 50, 50, FALSE},
                 {2, 50, 50, FALSE}, {3, 50, 50, FALSE}, {4, 60, 40, TRUE},  {0, 60, 40, TRUE}};
    for (const auto& c : cases)
    {
        list->SetViewMode(c.mode);
        const CSize before = list->GetItemSize(0);
        EXPECT_EQ(list->SetItemSize(c.width, c.height), c.ok) << c.mode << " " << c.width << "x" << c.height;
        if (!c.ok)
        {
            EXPECT_EQ(list->GetItemSize(0), before);
        }
    }
    // The last case left the list in mode 0 with cells 40 high, and 200 / 40 is 5.
    EXPECT_EQ(list->LinesInHeight(200), 5);
    list->SetViewMode(0);
    // Gaps of 0 and of more than a small icon's width are ignored and the 10 stays; 1 is accepted.
    list->SetItemGap(0);
    EXPECT_EQ(list->GetItemGap(), 10);
    list->SetItemGap(GetSystemMetrics(SM_CXSMICON) + 1);
    EXPECT_EQ(list->GetItemGap(), 10);
    list->SetItemGap(1);
    EXPECT_EQ(list->GetItemGap(), 1);
    list->SetViewMode(3);
    // Mode 3 reports its own gap of 5 although 1 has just been set in mode 0.
    EXPECT_EQ(list->GetItemGap(), 5);
    // An unknown mode returns -1, while asking for the mode already in use returns that mode.
    EXPECT_EQ(list->SetViewMode(7), -1);
    EXPECT_EQ(list->SetViewMode(3), 3) << "the current mode: nothing changes";
}

TEST_F(GroupingList, anEmptyListLaysNothingOut)
{
    list->Fill({}, false);
    // Both layout calls report FALSE with no rows, even when the first is forced, and the visible
    // row stays at -1, the answer for no row.
    EXPECT_FALSE(list->RecalcLayout(400, 300, TRUE));
    EXPECT_FALSE(list->LayoutColumns(400, 300));
    EXPECT_EQ(list->GetContentHeight(), 0);
    EXPECT_EQ(list->GetFirstVisibleRow(), -1);
    list->UpdateVisibleRange(-1, TRUE);
    EXPECT_EQ(list->GetFirstVisibleRow(), -1);
}

// ---- selection ------------------------------------------------------------------------------------------

TEST_F(GroupingList, clicksWithCtrlAndShiftSelectAndNotify)
{
    // Row 0 heads items 1 to 6 and row 7 heads items 8 to 13.
    list->Fill({6, 6});
    list->SetFocus();
    // Five 75-pixel columns: rows 1..5 on the first line, 6 on the second.
    ClickWith(Middle(2));
    EXPECT_EQ(Selected(), std::vector<int>({2}));
    EXPECT_EQ(list->GetAnchorRow(), 2);
    ClickWith(Middle(5), {VK_SHIFT});
    EXPECT_EQ(Selected(), std::vector<int>({2, 3, 4, 5}));
    list->selChanges.clear();
    ClickWith(Middle(4), {VK_CONTROL});
    EXPECT_EQ(Selected(), std::vector<int>({2, 3, 5})) << "a Ctrl+click on a selected row deselects it on release";
    ASSERT_FALSE(list->selChanges.empty());
    // A single row that is deselected is named in wParam, with 0 in lParam.
    EXPECT_EQ(list->selChanges.back(), std::make_pair(WPARAM(4), LPARAM(0)));
    ClickWith(Middle(9), {VK_CONTROL});
    EXPECT_EQ(Selected(), std::vector<int>({2, 3, 5, 9}));
    // Here the last notice names no row: wParam is -1 and lParam is 1.
    EXPECT_EQ(list->selChanges.back(), std::make_pair(WPARAM(-1), LPARAM(1)));
    // Each header keeps the number of its selected items. Rows 2, 3 and 5 count for header 0, and
    // row 9 for header 7.
    EXPECT_EQ(list->m_rows[0].selectedCount, 3);
    EXPECT_EQ(list->m_rows[7].selectedCount, 1);
    // A plain press on a selected row keeps the selection for a drag; the release shrinks it.
    MouseDown(Middle(3));
    PumpUntilIdle();
    EXPECT_EQ(Selected().size(), 4u);
    MouseUp(Middle(3));
    PumpUntilIdle();
    EXPECT_EQ(Selected(), std::vector<int>({3}));
    // Ctrl+Shift adds the range from the anchor.
    ClickWith(Middle(9), {VK_CONTROL, VK_SHIFT});
    // The previous click left the anchor on row 3, so the range runs from 3 to 9 and passes over
    // header 7.
    EXPECT_EQ(Selected(), std::vector<int>({3, 4, 5, 6, 8, 9})) << "headers are never selected";
}

TEST_F(GroupingList, aHeaderClickSelectsItsGroupOrClearsIt)
{
    // Header 0 has items 1 to 3 and header 4 has items 5 and 6. Row 5 is selected first to show
    // whether a click on the other header keeps or drops it.
    list->Fill({3, 2});
    list->SelectItem(5, FALSE, FALSE);
    list->ClickGroupHeader(0);
    EXPECT_EQ(Selected(), std::vector<int>({1, 2, 3}));
    EXPECT_EQ(list->m_rows[0].selectedCount, 3);
    list->ClickGroupHeader(0);
    EXPECT_TRUE(Selected().empty()) << "all selected, no Ctrl: the whole selection goes";
    list->SelectItem(5, FALSE, FALSE);
    list->SetCtrlAtPress(TRUE);
    list->ClickGroupHeader(0);
    EXPECT_EQ(Selected(), std::vector<int>({1, 2, 3, 5}));
    list->ClickGroupHeader(0);
    EXPECT_EQ(Selected(), std::vector<int>({5})) << "with Ctrl only the group's items go";
    list->SelectItem(4, FALSE, FALSE);
    EXPECT_EQ(Selected(), std::vector<int>({5})) << "a header is never selected";
    // The second call moves the hot row on, so row 2 must lose its highlight. Row 4 is a header:
    // it becomes the hot row but does not get the highlight state.
    list->SetHotItem(2);
    list->SetHotItem(4);
    EXPECT_EQ(list->m_rows[2].state & GLIS_DROPHILITED, 0);
    EXPECT_EQ(list->m_rows[4].state & GLIS_DROPHILITED, 0);
    EXPECT_EQ(list->GetHotRow(), 4);
    int group, item;
    // The search starts after the given row, so -1 begins at the top and passing the last selected
    // row ends it with -1. Group and item are ordinals: row 5 is item 0 of group 1.
    EXPECT_EQ(list->GetNextSelectedItem(-1, group, item), 5);
    EXPECT_EQ(group, 1);
    EXPECT_EQ(item, 0);
    EXPECT_EQ(list->GetNextSelectedItem(5, group, item), -1);
}

// ---- keyboard -------------------------------------------------------------------------------------------

TEST_F(GroupingList, upAndDownKeepTheCaretColumnInARaggedGrid)
{
    // Five columns: group 1 has a full line and a line of 2; group 2 one line of 3.
    list->Fill({7, 3});
    list->SetFocus();
    ClickWith(Middle(4)); // column 3 (x = 225)
    // The list remembers the x of the clicked item, 225. Down from row 4 meets a line with only
    // rows 6 and 7 and takes the last, 7; then comes header 8, then 11, the end of a line of
    // three. Going up, the full first line has an item at 225 again, so focus returns to 4 and not
    // to 2.
    struct Step
    {
        int key;
        int focus;
    } steps[] = {{VK_DOWN, 7}, {VK_DOWN, 8}, {VK_DOWN, 11}, {VK_UP, 8}, {VK_UP, 7}, {VK_UP, 4}};
    for (const auto& s : steps)
    {
        Press(s.key);
        EXPECT_EQ(list->GetFocusRow(), s.focus) << "after key " << s.key;
    }
    EXPECT_EQ(Selected(), std::vector<int>({4})) << "back on the caret's column";
    Press(VK_DOWN);
    Press(VK_DOWN);
    EXPECT_EQ(list->GetFocusRow(), 8);
    EXPECT_EQ(Selected(), std::vector<int>({7})) << "moving onto a header selects nothing";
}

TEST_F(GroupingList, homeAndEndPassOverCollapsedGroups)
{
    // Only the middle group is open. The headers are rows 0, 4 and 7, and the reachable items are
    // 5 and 6.
    list->Fill({3, 2, 4}, true, {0, 2});
    list->SetFocus();
    list->SetFocusItem(5);
    Press(VK_END);
    EXPECT_EQ(list->GetFocusRow(), 6) << "the last group and its header are passed over";
    Press(VK_HOME);
    EXPECT_EQ(list->GetFocusRow(), 5) << "the first item of the first expanded group";
    list->Fill({3, 2}, true, {0, 1});
    list->SetFocusItem(0);
    Press(VK_HOME);
    EXPECT_EQ(list->GetFocusRow(), 0) << "every group collapsed: nothing";
    EXPECT_EQ(list->m_rows[1].shown, 0);
    // Right on a collapsed header expands it, Left collapses, Left again does nothing.
    Press(VK_RIGHT);
    EXPECT_EQ(list->m_rows[0].expanded, 1);
    EXPECT_EQ(list->m_rows[1].shown, 1);
    Press(VK_LEFT);
    EXPECT_EQ(list->m_rows[0].expanded, 0);
    Press(VK_LEFT);
    EXPECT_EQ(list->m_rows[0].expanded, 0);
}

// ---- the band -------------------------------------------------------------------------------------------

TEST_F(GroupingList, theBandSelectsInItsThreeModes)
{
    list->Fill({10}, false); // two lines of five, cells 75 with a gap of 10
    list->SetFocus();
    // Plays a whole band drag. The press must land in a gap or on empty space for a band to start;
    // keys stay down until after the release because the band works differently under Shift and
    // Ctrl.
    auto drag = [&](POINT from, POINT to, std::initializer_list<int> modifiers) {
        for (int m : modifiers)
            KeyDown(m);
        MouseDown(from);
        MouseMove(to);
        PumpUntilIdle();
        MouseUp(to);
        for (int m : modifiers)
            KeyUp(m);
        PumpUntilIdle();
    };
    // From the gap left of row 0 across rows 0..2 of the first line.
    drag(At(3, 3), At(200, 60), {});
    EXPECT_EQ(Selected(), std::vector<int>({0, 1, 2}));
    // Shift adds to what was selected.
    drag(At(230, 3), At(260, 60), {VK_SHIFT});
    EXPECT_EQ(Selected(), std::vector<int>({0, 1, 2, 3}));
    // Ctrl toggles against what was selected.
    drag(At(3, 80), At(140, 120), {VK_CONTROL});
    EXPECT_EQ(Selected(), std::vector<int>({0, 1, 2, 3, 5, 6}));
    // This band covers rows 0 and 5, which are both selected, so both are toggled off and the rest
    // stay.
    drag(At(3, 3), At(60, 120), {VK_CONTROL});
    EXPECT_EQ(Selected(), std::vector<int>({1, 2, 3, 6}));
    // Under 3 x 3 nothing changes; a click on empty space clears.
    MouseDown(At(380, 290));
    MouseMove(At(382, 292));
    PumpUntilIdle();
    EXPECT_EQ(Selected(), std::vector<int>({1, 2, 3, 6}));
    MouseUp(At(382, 292));
    PumpUntilIdle();
    EXPECT_EQ(Selected(), std::vector<int>({1, 2, 3, 6})) << "a 2 x 2 band decides nothing";
    Click(At(390, 295));
    PumpUntilIdle();
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(list->GetAnchorRow(), list->GetFocusRow());
}

TEST_F(GroupingList, theBandUnderShiftForgetsCoveredRowsWhileCtrlRestoresThem)
{
    list->Fill({10}, false);
    for (int ctrl = 0; ctrl < 2; ++ctrl)
    {
        list->ClearSelection();
        list->SelectItem(1, FALSE, FALSE);
        // Exactly one of the two keys is on in each pass: Shift in the first, Ctrl in the second.
        // The selection made just above is what the band starts from.
        list->BeginBand(CPoint(80, 3), ctrl, !ctrl);
        // The face of row 1 spans 85 to 140 across and 10 to 65 down, so this band covers it;
        // under either key a covered row that was selected drops out. The next band ends at y = 6,
        // above the face, and only Ctrl brings the row back.
        list->TrackBand(CPoint(130, 60));
        EXPECT_TRUE(Selected().empty()) << ctrl;
        list->TrackBand(CPoint(130, 6)); // a thin band above row 1's face
        EXPECT_EQ(Selected(), ctrl ? std::vector<int>({1}) : std::vector<int>()) << ctrl;
        list->EndBand();
    }
}

TEST_F(GroupingList, aDragStartsBeyondFivePixelsWithAnImageOfThePressedRow)
{
    list->Fill({10}, false);
    list->SelectItem(1, FALSE, FALSE);
    list->SetFocus();
    CRect row2;
    list->GetRowRect(2, row2, TRUE);
    const POINT press = At(row2.left + 30, row2.top + 40);
    MouseDown(press);
    PumpUntilIdle();
    // Earlier mouse input may already have left hover notices, so they are dropped to leave only
    // those of the next move.
    list->hovers.clear();
    MouseMove(POINT{press.x + 5, press.y - 5});
    PumpUntilIdle();
    EXPECT_EQ(list->drags, 0) << "five pixels are not a drag";
    EXPECT_EQ(list->hovers, std::vector<int>({2}));
    MouseMove(POINT{press.x + 6, press.y});
    PumpUntilIdle();
    MouseUp(POINT{press.x + 6, press.y});
    PumpUntilIdle();
    ASSERT_EQ(list->drags, 1);
    EXPECT_EQ(list->pressedDuringDrag, 2);
    ASSERT_EQ(list->dragImageAnswer, 1);
    const SHDRAGIMAGE& image = list->dragImage;
    EXPECT_EQ(image.sizeDragImage.cx, 75);
    EXPECT_EQ(image.sizeDragImage.cy, 75);
    // The offset is the press point measured from the row's corner, 30 and 40, and not where the
    // pointer was when the drag began.
    EXPECT_EQ(image.ptOffset.x, 30);
    EXPECT_EQ(image.ptOffset.y, 40);
    EXPECT_EQ(image.crColorKey, kBack);
    ASSERT_NE(image.hbmpDragImage, nullptr);
    const win::test::Image pixels = ReadBitmap(image.hbmpDragImage);
    // The face runs from 10 to 65 in the cell, so (60, 60) lies inside it and (2, 2) in the gap.
    // Row 2 appears selected because the press selected it, though row 1 was selected before.
    EXPECT_EQ(pixels.At(60, 60), kSelected) << "the pressed row, drawn by the list";
    EXPECT_EQ(pixels.At(2, 2), GetSysColor(COLOR_WINDOW)) << "on the class's background";
    EXPECT_NE(uitest::DarkInkOf(pixels).right, 0) << "with the count written over it";
    // The bitmap handed out for a drag image belongs to whoever asked for it, here the test.
    DeleteObject(image.hbmpDragImage);
}

TEST_F(GroupingList, theLineEndUnderAPointNamesTheRowToDropAfter)
{
    list->Fill({10}, false); // lines of five at 0 and 75
    // On the first line the answer is its last row, 4. On the last line it is 10, one past row 9,
    // so callers must accept a value equal to the row count.
    EXPECT_EQ(list->GetLineEndAt(CPoint(20, 30)), 4);
    EXPECT_EQ(list->GetLineEndAt(CPoint(20, 100)), 10) << "the last visible line";
    EXPECT_EQ(list->GetLineEndAt(CPoint(20, 250)), 10) << "below every line";
}

// ---- scrolling ------------------------------------------------------------------------------------------

TEST_F(GroupingList, smoothScrollingLandsExactlyOnTheTarget)
{
    list->Fill({400}, false); // 80 lines of 75
    std::vector<int> frames;
    // The hook receives the position of each frame, which makes the whole path checkable and not
    // only the place where it ends.
    list->onScrollFrame = [&](int p) { frames.push_back(p); };
    list->SmoothScrollTo(7);
    EXPECT_EQ(frames, std::vector<int>({7})) << "under 8 pixels: one frame";
    frames.clear();
    list->SmoothScrollTo(1007);
    ASSERT_GE(frames.size(), 5u);
    EXPECT_EQ(frames.back(), 1007);
    EXPECT_LE(frames.size(), 20u);
    // Steps grow to the middle and shrink after it.
    std::vector<int> steps;
    // Starts at 7, where the first scroll stopped, so the first difference is a true step.
    int last = 7;
    for (int f : frames)
    {
        steps.push_back(f - last);
        last = f;
    }
    // The speed starts at 10 and is raised to the power 1.3, about 19.95, which is cut to a step
    // of 19.
    EXPECT_EQ(steps[0], static_cast<int>(std::pow(10.0, 1.3)));
    EXPECT_GT(steps[1], steps[0]);
    EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end())) << "never backwards";
    EXPECT_EQ(list->GetVertPos(), 1007);
    frames.clear();
    list->SmoothScrollTo(0);
    EXPECT_EQ(frames.back(), 0);
    // Reading the frames from the back must give rising positions, which means the scroll up never
    // turned round.
    EXPECT_TRUE(std::is_sorted(frames.rbegin(), frames.rend()));
}

TEST_F(GroupingList, theWheelScrollsByLinesAndNotWithShift)
{
    list->Fill({400}, false);
    list->SetFocus();
    const POINT p = At(100, 100);
    Wheel(p, -120);
    PumpUntilIdle();
    EXPECT_EQ(list->GetVertPos(), 75) << "one line down";
    // The list's own handling of what the pointer sends: Shift, and a
    // fraction of a notch from a fine-grained wheel.
    const LPARAM where = MAKELPARAM(p.x, p.y);
    // The wheel message carries screen coordinates, so p can be used as it is. The cast to WORD
    // keeps the bits of the negative delta in the high word. The reply is TRUE although nothing
    // scrolls, so Shift with the wheel counts as handled.
    EXPECT_TRUE(list->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-120)), where));
    PumpUntilIdle();
    EXPECT_EQ(list->GetVertPos(), 75) << "Shift: nothing";
    list->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-30)), where);
    PumpUntilIdle();
    EXPECT_EQ(list->GetVertPos(), 150) << "a fraction of a notch is a step too";
    Wheel(p, 120);
    PumpUntilIdle();
    EXPECT_EQ(list->GetVertPos(), 75);
}

TEST_F(GroupingList, theVisibleRangeFollowsScrollsAndResizes)
{
    list->Fill({400}, false); // five a line
    EXPECT_EQ(list->GetFirstVisibleRow(), 0);
    EXPECT_EQ(list->GetLastVisibleRow(), 19) << "four lines meet 300 pixels";
    list->ScrollToRow(50, FALSE, FALSE);
    EXPECT_EQ(list->GetVertPos(), 750);
    EXPECT_EQ(list->GetFirstVisibleRow(), 50);
    EXPECT_EQ(list->GetLastVisibleRow(), 69);
    list->SendMessage(WM_VSCROLL, SB_LINEUP);
    EXPECT_EQ(list->GetVertPos(), 675);
    EXPECT_EQ(list->GetFirstVisibleRow(), 45);
    list->SendMessage(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(list->GetFirstVisibleRow(), 50);
    Resize(400, 160);
    // The view covers 750 to 910. The line from 900 to 975 is cut off but still counts as visible,
    // so the range is rows 50 to 64.
    EXPECT_EQ(list->GetLastVisibleRow() - list->GetFirstVisibleRow(), 14) << "three lines meet 160 pixels";
    // A row at the end can only come as far as the bottom.
    list->ScrollToRow(399, FALSE, FALSE);
    // 80 lines are 6000 pixels, so the furthest position is 5840, short of the top of row 399's
    // line.
    EXPECT_EQ(list->GetVertPos(), list->GetContentHeight() - 160);
    EXPECT_EQ(list->GetLastVisibleRow(), 399);
    EXPECT_TRUE(list->IsRowFullyVisible(399));
    EXPECT_FALSE(list->IsRowFullyVisible(0));
    // EnsureVisible answers whether it had to scroll, so the second call for the same row is
    // FALSE.
    EXPECT_TRUE(list->EnsureVisible(0, FALSE));
    EXPECT_EQ(list->GetVertPos(), 0);
    EXPECT_FALSE(list->EnsureVisible(0, FALSE)) << "already in view";
}

// A listener asking for the first visible row as the range is told: in a
// list 0 pixels high (a pane docked over all of it) no row shows, and the
// question is answered -1 instead of the range told again without end.
TEST_F(GroupingList, aListNoPixelsHighTellsItsEmptyRangeOnce)
{
    list->Fill({40}, false);
    // Turned on after Fill, so only the notices of the resizes below are kept.
    list->askFirstOnNotice = true;
    Resize(400, 160);
    ASSERT_FALSE(list->firstAtNotice.empty());
    EXPECT_EQ(list->firstAtNotice.back(), 0);
    list->firstAtNotice.clear();
    Resize(400, 0);
    ASSERT_FALSE(list->firstAtNotice.empty());
    EXPECT_EQ(list->firstAtNotice.back(), -1);
    EXPECT_LE(list->firstAtNotice.size(), 4u) << "told a few times, not without end";
    Resize(400, 160);
    EXPECT_EQ(list->GetFirstVisibleRow(), 0) << "rows show again once it has a height";
}

TEST_F(GroupingList, contentAsTallAsTheViewShowsTheBar)
{
    Resize(400, 300);
    list->Fill({20}, false); // 4 lines of 75 = 300
    EXPECT_TRUE(list->GetVertBar().IsWindowVisible());
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    list->GetVertBar().GetScrollInfo(&info);
    // A Windows scroll bar counts nMax as part of the range, so 0 to 300 is 301 units against a
    // page of 300. One unit is left to scroll, and the bar stays although the content just fits.
    EXPECT_EQ(info.nMax, 300);
    EXPECT_EQ(info.nPage, 300u);
}

// ---- navigation -----------------------------------------------------------------------------------------

TEST_F(GroupingList, navigationButtonsFollowTheVisibleGroups)
{
    list->Fill({12, 12, 12, 12}); // groups of 30 + 3 x 75 pixels
    for (int id = 1; id <= 3; ++id)
        EXPECT_TRUE(list->GetNavButton(id)->IsWindowVisible()) << id;
    CRect button;
    list->GetNavButton(3)->GetWindowRect(&button);
    list->ScreenToClient(&button);
    EXPECT_EQ(S(button), S(CRect(400 - bar, 300 - 19, 400, 300 - 19 + 20)));
    int first, firstState, last, lastState;
    list->GetVisibleGroups(first, firstState, last, lastState);
    EXPECT_EQ(first, 0);
    // Group 0 ends at 255 and lies wholly within the 300 pixels. Group 1 has its header from 255
    // to 285 and only part of its first line below that, which gives it state 1.
    EXPECT_EQ(firstState, 4) << "its header first and all of it in view";
    EXPECT_EQ(last, 1);
    EXPECT_EQ(lastState, 1) << "only its first line in view";
    // The previous button is off with the first header at the top, and the next button is off once
    // the last item is in view, as checked further down.
    EXPECT_FALSE(list->GetNavButtonActive(1));
    EXPECT_TRUE(list->GetNavButtonActive(3));
    // Next group brings group 2's header to the top.
    list->SendMessage(kGroupingDown);
    // Each group takes 13 rows, so the second header is row 13, and it lies 255 pixels down.
    EXPECT_EQ(list->GetFirstVisibleRow(), 13);
    EXPECT_EQ(list->GetVertPos(), 255);
    list->SendMessage(kGroupingUp);
    EXPECT_EQ(list->GetFirstVisibleRow(), 0);
    list->SendMessage(kGroupingUp);
    EXPECT_EQ(list->GetVertPos(), 0) << "at row 0 the previous-group button does nothing";
    list->ScrollToRow(list->m_rowCount - 1, FALSE, FALSE);
    list->GetVisibleGroups(first, firstState, last, lastState);
    EXPECT_EQ(last, 3);
    EXPECT_EQ(lastState, 4) << "the last item is in view";
    EXPECT_TRUE(list->GetNavButtonActive(1));
    EXPECT_FALSE(list->GetNavButtonActive(3));
    list->SendMessage(kGroupingDown);
    EXPECT_EQ(list->GetLastVisibleRow(), list->m_rowCount - 1) << "no group after the last";
    list->Fill({12}, false);
    for (int id = 1; id <= 3; ++id)
        EXPECT_FALSE(list->GetNavButton(id)->IsWindowVisible()) << "no grouping, no buttons";
}

TEST_F(GroupingList, toolTipsNameTheButtons)
{
    // Two groups of 255 pixels overflow the view, so the vertical bar and its buttons are showing.
    list->Fill({12, 12});
    struct Case
    {
        int button;
        INT_PTR id;
        std::u16string text;
    } cases[] = {{1, 1, u"Previous group"}, {2, 2, u"Table of contents"}, {3, 3, u"Next group"}};
    for (const auto& c : cases)
    {
        CRect r;
        list->GetNavButton(c.button)->GetWindowRect(&r);
        list->ScreenToClient(&r);
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        EXPECT_EQ(list->OnToolHitTest(r.CenterPoint(), &tool), c.id);
        EXPECT_EQ(std::u16string(tool.lpszText), c.text);
        // With this flag the tool's id is a window handle, so uId has to be the button's HWND and
        // not its number.
        EXPECT_TRUE(tool.uFlags & TTF_IDISHWND);
        EXPECT_EQ(tool.uId, reinterpret_cast<UINT_PTR>(list->GetNavButton(c.button)->m_hWnd));
    }
    EXPECT_EQ(list->OnToolHitTest(CPoint(50, 50), nullptr), -1);
    // Two groups of 105 pixels fit, so the buttons are hidden. Their rectangle can still be read,
    // and a point in it must no longer give a tip.
    list->Fill({2, 2});
    CRect r;
    list->GetNavButton(1)->GetWindowRect(&r);
    list->ScreenToClient(&r);
    EXPECT_EQ(list->OnToolHitTest(r.CenterPoint(), nullptr), -1) << "no bar, no tips";
}

TEST_F(GroupingList, theTableOfContentsIsSizedByItsGroupsAndOpensDownwardNearTheTop)
{
    // The height is 36 pixels a group, kept between 300 and 800: 5 groups would need 180 and get
    // 300, 12 get 432, and 30 would need 1080 and get 800.
    EXPECT_EQ(CGroupingListCtrl::TableOfContentsHeight(5), 300);
    EXPECT_EQ(CGroupingListCtrl::TableOfContentsHeight(12), 432);
    EXPECT_EQ(CGroupingListCtrl::TableOfContentsHeight(30), 800);
    for (int groups : {5, 12})
    {
        list->Fill(std::vector<int>(groups, 6));
        list->ShowTableOfContents();
        CRect toc, client;
        list->GetToc()->GetWindowRect(&toc);
        list->GetClientRect(&client);
        list->ClientToScreen(&client);
        // The upper limit is left out because 12 groups stay well below 800. Add it here if larger
        // counts join the loop.
        const int height = std::max(300, 36 * groups);
        EXPECT_EQ(S(toc), S(CRect(client.right - 200, client.bottom - height, client.right, client.bottom)))
            << groups;
        EXPECT_EQ(list->GetToc()->GetList()->GetCount(), groups);
        EXPECT_TRUE(list->GetToc()->IsWindowVisible());
    }
    // A list whose bottom is nearer the top of the screen than its bottom.
    parent.MoveWindow(100, 0, 600, 400);
    Resize(400, 250);
    list->Fill(std::vector<int>(30, 6));
    list->ShowTableOfContents();
    CRect toc, button;
    list->GetToc()->GetWindowRect(&toc);
    list->GetNavButton(1)->GetWindowRect(&button);
    EXPECT_EQ(toc.top, button.top) << "opens downward from the first button";
    // The full 800 pixels apply only where they fit; otherwise the pop-up is cut off at the bottom
    // of the virtual screen.
    EXPECT_EQ(toc.bottom, std::min<LONG>(toc.top + 800, GetSystemMetrics(SM_YVIRTUALSCREEN) +
                                                            GetSystemMetrics(SM_CYVIRTUALSCREEN)));
    // Picking a group scrolls to it and hides the pop-up.
    list->SendMessage(WM_TOC_ITEMCHOSEN, 7 * 4);
    // The message carries the row of a header, not a group number. A group is 1 + 6 rows, so the
    // fifth header is row 28.
    EXPECT_EQ(list->GetFirstVisibleRow(), 28);
    EXPECT_FALSE(list->GetToc()->IsWindowVisible());
}

// ---- animation ------------------------------------------------------------------------------------------

TEST_F(GroupingList, theGroupAnimationFollowsItsSpeedLawAndEnds)
{
    list->Fill({15, 15}); // group 1: 30 + 3 x 75 = 255 pixels
    list->SetAnimate(TRUE);
    // The animation needs DirectDraw, so the test stops here if it is not ready rather than
    // failing on missing frames.
    ASSERT_TRUE(list->IsDirectDrawReady());
    std::vector<std::pair<int, int>> frames;
    list->onAnimationFrame = [&](int offset, int second) { frames.emplace_back(offset, second); };
    list->ToggleGroup(0); // collapse at the top: the slide
    ASSERT_GE(frames.size(), 3u);
    const int area = 300 - 30;
    // The slide covers the height of the group's items or the room under its header, whichever is
    // less: 3 x 75 = 225 against 270.
    const int travel = std::min(225, area);
    EXPECT_EQ(frames.front().first, travel);
    // The speed law, replayed.
    double s = 1.0;
    int m = travel;
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        EXPECT_EQ(frames[i].first, m) << i;
        if (travel - m <= 0.75 * travel)
            s += std::pow(s, 1.1);
        else
            s = std::max(1.0, s - std::pow(s, 1 / 1.1));
        m -= std::max(1, static_cast<int>(s));
    }
    EXPECT_LT(m, 0) << "the last frame was the last one in range";
    EXPECT_EQ(list->m_rows[1].shown, 0);
    // With the first group closed the content is 30 + 30 + 225 = 285 pixels, which fits, so header
    // 16 spans the full 400.
    EXPECT_EQ(S(Bounds(16)), S(CRect(0, 30, 400, 60))) << "laid out collapsed after the frames; the bar went";

    frames.clear();
    list->ToggleGroup(0); // expand
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().first, 0);
    EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end()));

    // Collapsing the last group scrolled to the bottom plays the combined animation.
    frames.clear();
    list->ScrollToRow(list->m_rowCount - 1, FALSE, FALSE);
    // The combined animation needs a scrolled view. The open content is 510 pixels, so the bottom
    // is at 210; closing the last group leaves 285, and the view has to fall back to the top.
    ASSERT_GT(list->GetVertPos(), 0);
    list->ToggleGroup(16);
    ASSERT_FALSE(frames.empty());
    EXPECT_GT(frames.back().first + frames.back().second, 0);
    // The first offset of a frame is how far the view falls back, the second how far the rows
    // below rise.
    const auto [fall, rise] = frames.back();
    EXPECT_GT(fall, 0) << "the view falls back";
    EXPECT_GE(rise, 0);
    list->SetAnimate(FALSE);
    frames.clear();
    list->ToggleGroup(16);
    EXPECT_TRUE(frames.empty()) << "animate off: at once";
}

// ---- pictures -------------------------------------------------------------------------------------------

TEST_F(GroupingList, paintsRowsAndTheBand)
{
    // Only mode 1 of the modes drawn here takes its row width from these columns.
    AddColumns({150, 100});
    ASSERT_TRUE(list->SetItemSize(100, 80));
    list->Fill({6, 3, 5});
    list->SelectItem(2, FALSE, FALSE);
    list->InvalidateChangedRows();
    std::vector<win::test::Image> shots;
    for (int mode : {0, 1, 3, 6})
    {
        list->SetViewMode(mode);
        list->ScrollToRow(0, TRUE, FALSE);
        win::test::Image img = Render();
        CRect header, item;
        list->GetRowRect(0, header, TRUE);
        list->GetRowRect(1, item, TRUE);
        // The header's grey comes from the control's own drawing, which the test list keeps for
        // group rows.
        EXPECT_EQ(img.At(header.left + 3, header.top + 3), RGB(200, 200, 200)) << mode;
        const int gap = list->GetItemGap();
        EXPECT_EQ(img.At(item.left + gap + 2, item.top + gap + 2), kItem) << mode;
        // A mode without a gap fills the whole cell, so there is no background strip to probe.
        if (gap > 0)
        {
            EXPECT_EQ(img.At(item.left + gap - 1, item.top + gap - 1), kBack) << mode;
        }
        list->GetRowRect(2, item, TRUE);
        EXPECT_EQ(img.At(item.left + gap + 2, item.top + gap + 2), kSelected) << mode;
        shots.push_back(img);
    }
    // The band: the highlight at 50/255 over what lies under it, and a solid frame.
    list->SetViewMode(0);
    list->ScrollToRow(0, TRUE, FALSE);
    // The band starts at x = 5, inside the gap of the first column, so its left edge at (5, 100)
    // lies beside the items and its interior covers row 1.
    list->BeginBand(CPoint(5, 40), FALSE, FALSE);
    list->TrackBand(CPoint(250, 200));
    win::test::Image band = Render();
    shots.push_back(band);
    EXPECT_EQ(band.At(5, 100), kHighlight) << "the frame";
    const COLORREF inside = band.At(50, 70); // over row 1's face, selected by the band
    // Mixes one colour channel at 50 parts in 255. For blue that is (215 x 50 + 160 x 205) / 255 =
    // 170; the tolerance of 2 allows for different rounding when the list blends.
    auto blend = [](int under, int over) { return (over * 50 + under * 205) / 255; };
    EXPECT_NEAR(GetRValue(inside), blend(GetRValue(kSelected), GetRValue(kHighlight)), 2);
    EXPECT_NEAR(GetBValue(inside), blend(GetBValue(kSelected), GetBValue(kHighlight)), 2);
    list->EndBand();
    // The picture is for looking at; no check compares it, and the pixel tests above decide the
    // result.
    SavePng(uitest::Row(shots), uitest::PngPath("grouping-list-modes"));
}

} // namespace grouping_list_ctrl_test
