#include "Common/ui/XListCtrl.h"

#include "Platform/windows/ImageList.h"
#include "UiTestSupport.h"

#include <utility>


namespace x_list_ctrl_test {

namespace
{
struct Report
{
    UINT message;
    WPARAM row;
    LPARAM column;
};

// Keeps the list's messages and notifications.
class CListParent : public CWnd
{
public:
    std::vector<Report> reports;
    std::vector<UINT> codes;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == XListCtrlCheckboxClickedMessage() || message == XListCtrlComboSelectionMessage())
            reports.push_back({message, wParam, lParam});
        if (message == WM_NOTIFY)
            codes.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Counts what a drop-down tells its list control.
class CDropRecorder : public CWnd
{
public:
    std::vector<UINT> messages;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == XComboListEscapeMessage() || message == XComboListReturnMessage() ||
            message == XComboListKeyDownMessage() || message == XComboListButtonUpMessage())
            messages.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

constexpr int kBox = 13;

// The header's check pictures: 0 unused, 1 an empty box, 2 a box with a cross.
HIMAGELIST MakeCheckImages()
{
    uitest::Canvas canvas(3 * kBox, kBox, RGB(255, 255, 255));
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    for (int i = 1; i < 3; ++i)
    {
        RECT frame{i * kBox, 0, i * kBox + kBox, kBox};
        FrameRect(canvas.dc, &frame, black);
        if (i == 2)
        {
            RECT mark{i * kBox + 3, 3, i * kBox + kBox - 3, kBox - 3};
            FillRect(canvas.dc, &mark, black);
        }
    }
    DeleteObject(black);
    HIMAGELIST list = ImageList_Create(kBox, kBox, ILC_COLOR32, 3, 0);
    SelectObject(canvas.dc, canvas.old);
    ImageList_Add(list, canvas.bitmap, nullptr);
    canvas.old = SelectObject(canvas.dc, canvas.bitmap);
    return list;
}

class ReportList : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 40, 40, 500, 400, nullptr, nullptr));
    }
    void TearDown() override
    {
        list.reset();
        parent.DestroyWindow();
        if (images)
            ImageList_Destroy(images);
        UiTest::TearDown();
    }
    CXListCtrl& Make(int columns = 2, DWORD style = LVS_SINGLESEL | LVS_SHOWSELALWAYS)
    {
        list = std::make_unique<CXListCtrl>();
        EXPECT_TRUE(list->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | style, CRect(10, 10, 410, 260), &parent, 1001));
        list->SetExtendedStyle(LVS_EX_FULLROWSELECT);
        const char16_t* titles[] = {u"Operation", u"Value", u"Third", u"Fourth"};
        for (int c = 0; c < columns; ++c)
            list->InsertColumn(c, titles[c], LVCFMT_LEFT, c == 0 ? 160 : 80);
        win::test::PumpUntilIdle();
        return *list;
    }
    void Rows(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            std::u16string text = std::u16string(1, static_cast<char16_t>(u'1' + i)) + u". Step";
            ASSERT_EQ(list->InsertRow(i, text.c_str()), i);
        }
    }
    CRect Cell(int row, int column)
    {
        CRect r;
        EXPECT_TRUE(list->GetCellRect(row, column, LVIR_BOUNDS, r));
        return r;
    }
    void ClickAt(CPoint p)
    {
        win::test::Click(win::test::ScreenPoint(list->m_hWnd, p.x, p.y));
        uitest::PumpAsProgram();
    }
    // The check box of a cell with text: 9 pixels in.
    void ClickBox(int row, int column)
    {
        const CRect r = Cell(row, column);
        ClickAt(CPoint(r.left + 9 + 4, (r.top + r.bottom) / 2));
    }
    win::test::Image Render()
    {
        list->Invalidate(TRUE);
        win::test::PumpUntilIdle();
        return win::test::RenderWindow(list->m_hWnd);
    }
    CListParent parent;
    std::unique_ptr<CXListCtrl> list;
    HIMAGELIST images = nullptr;
};
} // namespace

TEST_F(ReportList, checksLocksAndHeaderStates)
{
    Make();
    Rows(4);
    images = MakeCheckImages();
    list->GetHeaderCtrl()->SendMessage(HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
    for (int r = 0; r < 3; ++r)
        ASSERT_TRUE(list->SetCellCheck(r, 0, 0));
    ASSERT_TRUE(list->LockCellCheck(3, 0));
    ASSERT_TRUE(list->SetHeaderCheck(0, CXListCtrl::kHeaderUnchecked));
    EXPECT_EQ(list->SetCellCheck(3, 0, 0), TRUE);
    EXPECT_EQ(list->GetCellCheck(3, 0), 1) << "a locked cell stays checked";
    Render();

    struct Step
    {
        int row;
        int check;  // the cell's state after the click
        int header; // the column's header check after it
        bool reported;
    };
    const Step steps[] = {
        {0, 1, 1, true}, {1, 1, 1, true}, {2, 1, 2, true}, // the last unchecked one checks the header
        {1, 0, 1, true},                                    // unchecking any one unchecks it
        {3, 1, 1, true},                                    // locked: stays, still reported
    };
    for (const Step& s : steps)
    {
        parent.reports.clear();
        ClickBox(s.row, 0);
        EXPECT_EQ(list->GetCellCheck(s.row, 0), s.check) << s.row;
        EXPECT_EQ(list->GetHeaderCheck(0), s.header) << s.row;
        ASSERT_EQ(parent.reports.size(), s.reported ? 1u : 0u) << s.row;
        EXPECT_EQ(parent.reports[0].message, XListCtrlCheckboxClickedMessage());
        EXPECT_EQ(parent.reports[0].row, static_cast<WPARAM>(s.row));
        EXPECT_EQ(parent.reports[0].column, 0);
    }
    EXPECT_EQ(list->CountCheckedCells(0), 3);

    // A disabled row: nothing changes, nothing is selected.
    list->SelectRow(0);
    ASSERT_TRUE(list->SetRowEnabled(2, FALSE));
    parent.reports.clear();
    ClickBox(2, 0);
    EXPECT_EQ(list->GetCellCheck(2, 0), 1);
    EXPECT_TRUE(parent.reports.empty());
    EXPECT_EQ(list->GetFirstSelected(), 0);

    // The locked tick is grey, a normal one black; the disabled row's grey too.
    win::test::Image img = Render();
    const auto tickColours = [&](int row) {
        const CRect box = Cell(row, 0);
        std::vector<COLORREF> seen;
        for (int y = box.top + 2; y < box.bottom - 2; ++y)
            for (int x = box.left + 11; x < box.left + 9 + box.Height() - 3; ++x)
                seen.push_back(img.At(x, y));
        return seen;
    };
    const auto has = [](const std::vector<COLORREF>& v, COLORREF c) { return std::find(v.begin(), v.end(), c) != v.end(); };
    EXPECT_TRUE(has(tickColours(0), RGB(0, 0, 0)));
    EXPECT_FALSE(has(tickColours(3), RGB(0, 0, 0)));
    EXPECT_TRUE(has(tickColours(3), GetSysColor(COLOR_GRAYTEXT)));
    EXPECT_TRUE(has(tickColours(2), GetSysColor(COLOR_GRAYTEXT)));

    // A click on the heading flips it and every check with it; the locked one stays.
    CRect heading;
    list->GetHeaderCtrl()->GetItemRect(0, &heading);
    ASSERT_EQ(list->GetHeaderCheck(0), 1);
    win::test::Click(win::test::ScreenPoint(list->GetHeaderCtrl()->m_hWnd, 40, heading.Height() / 2));
    uitest::PumpAsProgram();
    EXPECT_EQ(list->GetHeaderCheck(0), 2);
    EXPECT_EQ(list->CountCheckedCells(0), 4);
    // Elsewhere on the heading, so that the two clicks are not a double click.
    win::test::Click(win::test::ScreenPoint(list->GetHeaderCtrl()->m_hWnd, 110, heading.Height() / 2));
    uitest::PumpAsProgram();
    EXPECT_EQ(list->GetHeaderCheck(0), 1);
    EXPECT_EQ(list->CountCheckedCells(0), 1);
    EXPECT_EQ(list->GetCellCheck(3, 0), 1);
    win::test::SavePng(Render(), uitest::PngPath("report-list-checks"));
}

TEST_F(ReportList, refusesCellsOutsideItsRowsAndColumns)
{
    Make();
    Rows(2);
    EXPECT_EQ(list->GetCellCheck(5, 0), -1);
    EXPECT_EQ(list->GetCellCheck(0, 2), -1);
    EXPECT_FALSE(list->SetCellCheck(-1, 0, 1));
    EXPECT_EQ(list->GetCellText(0, 7), CString());
    EXPECT_FALSE(list->SetCellText(3, 0, u"x"));
    EXPECT_EQ(list->GetHeaderCheck(4), -1);
    EXPECT_FALSE(list->SetCellCombo(0, 1, TRUE, nullptr, 0));
    EXPECT_FALSE(list->DeleteRow(2));

    // A column added after the rows: its text goes to the list, its records do not exist.
    list->InsertColumn(2, u"Late", LVCFMT_LEFT, 60);
    EXPECT_EQ(list->GetColumnCount(), 3);
    EXPECT_TRUE(list->SetCellText(0, 2, u"text"));
    EXPECT_EQ(list->GetCellText(0, 2), CString(u"text"));
    EXPECT_FALSE(list->SetCellCheck(0, 2, 1));
    EXPECT_FALSE(list->SetCellBold(1, 2, TRUE));
    ASSERT_EQ(list->InsertRow(2, u"3. Later"), 2);
    EXPECT_TRUE(list->SetCellCheck(2, 2, 1)) << "a row inserted now has three";

    EXPECT_TRUE(list->SetRowData(1, 77));
    EXPECT_EQ(list->GetRowData(1), 77u);
    EXPECT_TRUE(list->DeleteRow(0));
    EXPECT_EQ(list->GetRowData(0), 77u) << "the rows moved up with their records";
    EXPECT_TRUE(list->DeleteAllRows());
    EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(ReportList, drawsProgressCellsWithTheirText)
{
    Make();
    Rows(2);
    ASSERT_TRUE(list->SetCellProgress(0, 1));
    ASSERT_TRUE(list->SetCellProgress(1, 1));
    ASSERT_TRUE(list->SetCellProgressPercent(1, 1, 50));
    win::test::Image img = Render();
    const COLORREF track = RGB(224, 224, 224), bar = GetSysColor(COLOR_HIGHLIGHT);
    // Row 0 at 0 %: the track and no text.
    const CRect empty = Cell(0, 1);
    int dark = 0;
    for (int y = empty.top + 2; y < empty.bottom - 2; ++y)
        for (int x = empty.left + 3; x < empty.right - 4; ++x)
            dark += GetRValue(img.At(x, y)) < 100;
    EXPECT_EQ(dark, 0) << "no text at 0 %";
    EXPECT_EQ(img.At(empty.left + 10, empty.top + 4), track);
    // Row 1 at 50 %: the bar over the left half, "50%" across the middle.
    const CRect half = Cell(1, 1);
    EXPECT_EQ(img.At(half.left + 5, half.top + 3), bar);
    EXPECT_EQ(img.At(half.right - 6, half.top + 3), track);
    const int middle = half.left + 2 + (half.Width() - 3 - 2) / 2;
    int white = 0, black = 0;
    for (int y = half.top + 2; y < half.bottom - 1; ++y)
    {
        for (int x = half.left + 2; x < middle; ++x)
            white += img.At(x, y) == RGB(255, 255, 255) || GetGValue(img.At(x, y)) > GetGValue(bar) + 60;
        for (int x = middle; x < half.right - 3; ++x)
            black += GetRValue(img.At(x, y)) < 100;
    }
    EXPECT_GT(white, 3) << "the text over the bar in the background colour";
    EXPECT_GT(black, 3) << "the rest in the text colour";
    ASSERT_TRUE(list->ClearCellProgress(1, 1));
    win::test::SavePng(uitest::Row({img, Render()}), uitest::PngPath("report-list-progress"));
}

TEST_F(ReportList, asksForTheTipOfACellUnderItsToolId)
{
    Make(4);
    Rows(3);
    ASSERT_TRUE(list->SetCellText(2, 3, u"sharper"));
    ASSERT_TRUE(list->SetCellTip(2, 3, u"Sharpen more"));
    const CRect cell = Cell(2, 3);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    EXPECT_EQ(list->OnToolHitTest(cell.CenterPoint(), &tool), 2004);
    EXPECT_EQ(tool.uId, 2004u);
    EXPECT_EQ(tool.hwnd, list->m_hWnd);
    EXPECT_EQ(tool.lpszText, LPSTR_TEXTCALLBACKW);
    EXPECT_EQ(list->OnToolHitTest(CPoint(cell.left + 5, 230), &tool), -1) << "below the rows";

    win::test::MouseMove(win::test::ScreenPoint(list->m_hWnd, cell.CenterPoint().x, cell.CenterPoint().y));
    win::test::PumpUntilIdle();
    NMTTDISPINFOW request{};
    request.hdr.idFrom = 2004;
    request.hdr.code = TTN_NEEDTEXTW;
    list->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&request));
    EXPECT_EQ(std::u16string(request.szText), u"Sharpen more");
    NMTTDISPINFOW none{};
    none.hdr.code = TTN_NEEDTEXTW;
    list->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&none));
    EXPECT_EQ(none.szText[0], 0) << "no tool, no text";

    // With tips on, resting on the cell shows its tip.
    ASSERT_TRUE(list->EnableToolTips(TRUE));
    win::test::UseTestClock();
    win::test::MouseMove(win::test::ScreenPoint(list->m_hWnd, cell.CenterPoint().x + 1, cell.CenterPoint().y));
    win::test::PumpUntilIdle();
    win::test::AdvanceClock(2000);
    win::test::PumpUntilIdle();
    HWND tip = list->GetToolTipWindow();
    ASSERT_TRUE(tip);
    EXPECT_TRUE(IsWindowVisible(tip));
    WCHAR shown[80] = {};
    TTTOOLINFOW current{};
    current.cbSize = sizeof current;
    current.lpszText = shown;
    SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&current));
    EXPECT_EQ(current.uId, 2004u);
    list->EnableToolTips(FALSE);
    EXPECT_FALSE(IsWindow(tip));
}

TEST_F(ReportList, saysSoWhenEmpty)
{
    Make();
    win::test::Image img = Render();
    CRect heading;
    list->GetHeaderCtrl()->GetItemRect(0, &heading);
    // The dark pixels below the header (whose captions are blue).
    RECT ink{img.width, img.height, 0, 0};
    for (int y = heading.bottom; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
        {
            const COLORREF c = img.At(x, y);
            if (GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128)
            {
                ink.left = std::min<LONG>(ink.left, x);
                ink.top = std::min<LONG>(ink.top, y);
                ink.right = std::max<LONG>(ink.right, x + 1);
            }
        }
    ASSERT_LT(ink.top, img.height);
    EXPECT_GE(ink.top, heading.bottom + 10);
    EXPECT_LE(ink.top, heading.bottom + 14);
    EXPECT_LT(std::abs((ink.left + ink.right) / 2 - img.width / 2), 8) << "centred";
    win::test::SavePng(img, uitest::PngPath("report-list-empty"));
}

TEST_F(ReportList, keepsTheSelectionOnClicksBelowTheRows)
{
    Make();
    Rows(3);
    list->SetKeepSelection(TRUE);
    for (int r = 0; r < 3; ++r)
        list->SetCellCheck(r, 0, 0);
    list->SelectRow(1);
    Render();
    parent.reports.clear();
    ClickAt(CPoint(40, 220));
    EXPECT_EQ(list->GetFirstSelected(), 1);
    EXPECT_EQ(list->GetNextItem(-1, LVNI_FOCUSED), 1);
    EXPECT_EQ(list->GetCellCheck(1, 0), 0) << "its check box is not toggled";
    EXPECT_TRUE(parent.reports.empty());

    parent.codes.clear();
    const CRect row0 = Cell(0, 1);
    win::test::Click(win::test::ScreenPoint(list->m_hWnd, row0.left + 20, row0.top + 3));
    win::test::Click(win::test::ScreenPoint(list->m_hWnd, row0.left + 20, row0.top + 3));
    uitest::PumpAsProgram();
    EXPECT_EQ(std::count(parent.codes.begin(), parent.codes.end(), static_cast<UINT>(NM_DBLCLK)), 0)
        << "double-clicks are swallowed";

    // Without keep-selection a click below the rows is the list view's.
    list->SetKeepSelection(FALSE);
    list->SelectRow(2);
    ClickAt(CPoint(40, 220));
    EXPECT_EQ(list->GetFirstSelected(), 2) << "the list view keeps it too";
}

TEST_F(ReportList, dropDownCellsOpenTheirListAndCommitOrRestore)
{
    Make();
    Rows(3);
    static const CString choices[] = {u"Auto", u"Bicubic", u"Bilinear", u"Box", u"Cubic", u"Lanczos", u"Nearest"};
    ASSERT_TRUE(list->SetCellCombo(1, 1, TRUE, choices, 7, /*rows=*/4, /*initial=*/2));
    EXPECT_EQ(list->GetCellText(1, 1), CString(u"Bilinear"));
    EXPECT_TRUE(list->SetCellCombo(0, 1, TRUE, choices, 7, 4, 12)) << "an initial index outside is 0";
    EXPECT_EQ(list->GetCellText(0, 1), CString(u"Auto"));
    list->SelectRow(1);
    win::test::Image closed = Render();
    win::test::UseTestClock();

    const CRect cell = Cell(1, 1);
    const auto open = [&] {
        ClickAt(CPoint(cell.right - 6, (cell.top + cell.bottom) / 2));
        ASSERT_TRUE(list->GetDropList());
        // The list control's button timer hands the focus back to the list.
        win::test::AdvanceClock(110);
        uitest::PumpAsProgram();
    };
    const auto tick = [&](int ms) {
        win::test::AdvanceClock(static_cast<std::uint64_t>(ms));
        uitest::PumpAsProgram();
    };
    const auto key = [&](int vk) {
        win::test::KeyDown(vk);
        win::test::KeyUp(vk);
        uitest::PumpAsProgram();
    };
    open();
    CXComboList* drop = list->GetDropList();
    const int itemHeight = drop->m_ListBox.GetItemHeight(0);
    CRect window;
    drop->GetWindowRect(&window);
    // The list rows are (cell height - 2) x 4, cut to whole entries.
    const int rows = ((cell.Height() + 1 - 2) * 4) / itemHeight;
    EXPECT_EQ(window.Height(), rows * itemHeight + 4);
    EXPECT_EQ(drop->m_ListBox.GetCurSel(), 2) << "the cell's text is chosen";
    win::test::Image opened = win::test::RenderWindow(drop->m_hWnd);

    EXPECT_EQ(GetFocus(), drop->m_ListBox.m_hWnd) << "the list has the focus";
    key(VK_DOWN);
    EXPECT_EQ(drop->m_ListBox.GetCurSel(), 3);
    tick(60);
    EXPECT_EQ(list->GetCellText(1, 1), CString(u"Box")) << "the choice shows in the cell";
    key(VK_DOWN);
    tick(60);
    EXPECT_EQ(list->GetCellText(1, 1), CString(u"Cubic"));
    key(VK_ESCAPE);
    EXPECT_EQ(list->GetCellText(1, 1), CString(u"Bilinear")) << "Escape restores";
    tick(60);
    EXPECT_FALSE(list->GetDropList());
    EXPECT_TRUE(parent.reports.empty());

    tick(1000); // the next press is not a double click
    open();
    key(VK_DOWN);
    key(VK_RETURN);
    tick(60);
    EXPECT_FALSE(list->GetDropList());
    EXPECT_EQ(list->GetCellText(1, 1), CString(u"Box"));
    ASSERT_EQ(parent.reports.size(), 1u);
    EXPECT_EQ(parent.reports[0].message, XListCtrlComboSelectionMessage());
    EXPECT_EQ(parent.reports[0].row, 1u);
    EXPECT_EQ(parent.reports[0].column, 1);
    win::test::SavePng(uitest::Column({closed, opened}), uitest::PngPath("report-list-drop-down"));
}

TEST_F(ReportList, theDropDownFitsWholeRowsAndMovesByLetters)
{
    CDropRecorder owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    CXComboList drop(&owner);
    ASSERT_TRUE(drop.CreateEx(0, nullptr, u"", WS_POPUP | WS_BORDER, 100, 100, 120, 200, owner.m_hWnd, nullptr));
    // The first two losses of focus pass; the third cancels.
    drop.SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_TRUE(owner.messages.empty());
    drop.SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_TRUE(owner.messages.empty());
    drop.SendMessage(WM_KILLFOCUS, 0, 0);
    ASSERT_EQ(owner.messages.size(), 1u);
    EXPECT_EQ(owner.messages.back(), XComboListEscapeMessage());
    owner.messages.clear();

    for (LPCWSTR s : {u"Auto", u"Bicubic", u"Bilinear", u"Box", u"Cubic", u"Lanczos", u"Nearest"})
        drop.m_ListBox.AddString(s);
    const int itemHeight = drop.m_ListBox.GetItemHeight(0);
    drop.SetWindowPos(nullptr, 100, 100, 120, 4 * itemHeight + 3, SWP_NOZORDER);
    drop.m_ListBox.SetCurSel(0);
    drop.ActivateDropList(11);
    CRect window;
    drop.GetWindowRect(&window);
    EXPECT_EQ(window.Height(), 4 * itemHeight + 4) << "four whole rows and 4 pixels";
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    drop.m_wndSBVert.GetScrollInfo(&info, SIF_ALL);
    EXPECT_EQ(info.nPage, 4u);
    EXPECT_EQ(info.nMax, 7);

    // Letters: the next entry after the current one that begins with it.
    const auto press = [&](WPARAM vk) {
        MSG msg{drop.m_ListBox.m_hWnd, WM_KEYDOWN, vk, 0, 0, {}};
        if (!drop.PreTranslateMessage(&msg))
        {
            drop.m_ListBox.SendMessage(WM_KEYDOWN, vk, 0);
            if (vk >= 'A' && vk <= 'Z')
                drop.m_ListBox.SendMessage(WM_CHAR, vk, 0);
        }
    };
    press('B');
    EXPECT_EQ(drop.m_ListBox.GetCurSel(), 1);
    EXPECT_EQ(drop.m_wndSBVert.GetScrollPos(), 1);
    press('B');
    EXPECT_EQ(drop.m_ListBox.GetCurSel(), 2);
    drop.m_ListBox.SetCurSel(6);
    owner.messages.clear();
    press('B');
    EXPECT_TRUE(owner.messages.empty()) << "none after the current: no action";
    press(VK_HOME);
    EXPECT_EQ(drop.m_wndSBVert.GetScrollPos(), 0);
    press(VK_END);
    EXPECT_EQ(drop.m_wndSBVert.GetScrollPos(), 7 - 4 + 1) << "the bar's own limit: the last page";
    ASSERT_EQ(owner.messages.size(), 2u);
    EXPECT_EQ(owner.messages[0], XComboListKeyDownMessage());

    drop.DestroyWindow();
    owner.DestroyWindow();
}

} // namespace x_list_ctrl_test
