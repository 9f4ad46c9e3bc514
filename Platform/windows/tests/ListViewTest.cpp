// The list-view control: items and sub-items, the extended style, one focused
// item, the page and its scrolling in each view, clicks, and a rendered report.

#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/SystemMetrics.h"

#include "Support.h"

#include <filesystem>

namespace list_view_test {

using namespace support;
using namespace win::test;

namespace
{
struct Change
{
    int item;
    UINT newState;
    UINT oldState;
};

class AListView : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        parent = MakeControlParent(40, 40, 400, 400);
        OnNotify(parent, [this](NMHDR* hdr, LRESULT&) {
            codes.push_back(hdr->code);
            if (hdr->code == LVN_ITEMCHANGED)
            {
                auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
                changes.push_back(Change{nm->iItem, nm->uNewState, nm->uOldState});
            }
            return false;
        });
    }
    HWND List(DWORD style, int w = 300, int h = 200)
    {
        return CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | style, 10, 10, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(5)), nullptr, nullptr);
    }
    static int Add(HWND lv, int at, const std::u16string& text, LPARAM data = 0)
    {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = at;
        item.pszText = const_cast<LPWSTR>(text.c_str());
        item.lParam = data;
        return static_cast<int>(SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    }
    static void Fill(HWND lv, int count)
    {
        for (int i = 0; i < count; ++i)
            Add(lv, i, u"Item " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)), i);
    }
    static std::u16string Text(HWND lv, int item, int sub = 0)
    {
        WCHAR buffer[64] = {};
        LVITEMW io{};
        io.iSubItem = sub;
        io.pszText = buffer;
        io.cchTextMax = 64;
        SendMessageW(lv, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&io));
        return buffer;
    }
    static void SetState(HWND lv, int item, UINT state, UINT mask)
    {
        LVITEMW st{};
        st.state = state;
        st.stateMask = mask;
        SendMessageW(lv, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&st));
    }
    static int Focused(HWND lv)
    {
        return static_cast<int>(SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    }
    static RECT ItemRect(HWND lv, int item)
    {
        RECT r{LVIR_BOUNDS, 0, 0, 0};
        SendMessageW(lv, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    // Sizes a report view so that exactly `rows` rows fit below its column band.
    static void FitRows(HWND lv, int rows)
    {
        RECT first = ItemRect(lv, 0);
        int h = first.bottom - first.top;
        SetWindowPos(lv, nullptr, 0, 0, 300, first.top + rows * h + h / 2, SWP_NOMOVE | SWP_NOZORDER);
    }
    HWND parent = nullptr;
    std::vector<UINT> codes;
    std::vector<Change> changes;
};

TEST_F(AListView, keepsItemsSubItemsAndValuesInInsertionOrder)
{
    HWND lv = List(LVS_REPORT);
    EXPECT_EQ(Add(lv, 0, u"second", 2), 0);
    EXPECT_EQ(Add(lv, 0, u"first", 1), 0);
    EXPECT_EQ(Add(lv, 99, u"last", 3), 2); // past the end appends
    EXPECT_EQ(SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0), 3);
    LVITEMW sub{};
    sub.iSubItem = 2;
    sub.pszText = const_cast<LPWSTR>(u"size");
    EXPECT_TRUE(SendMessageW(lv, LVM_SETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&sub)));
    EXPECT_EQ(Text(lv, 0), u"first");
    EXPECT_EQ(Text(lv, 1), u"second");
    EXPECT_EQ(Text(lv, 1, 2), u"size");
    EXPECT_EQ(Text(lv, 1, 1), u""); // a sub-item never set is empty
    LVITEMW get{};
    get.mask = LVIF_PARAM;
    get.iItem = 2;
    ASSERT_TRUE(SendMessageW(lv, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get)));
    EXPECT_EQ(get.lParam, 3);
    // Items that are not there are refused.
    get.iItem = 3;
    EXPECT_FALSE(SendMessageW(lv, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get)));
    EXPECT_FALSE(SendMessageW(lv, LVM_DELETEITEM, 7, 0));
    EXPECT_EQ(SendMessageW(lv, LVM_INSERTITEMW, 0, 0), -1);
    EXPECT_TRUE(SendMessageW(lv, LVM_DELETEITEM, 0, 0));
    EXPECT_EQ(Text(lv, 0), u"second");
}

TEST_F(AListView, changesOnlyTheExtendedStyleBitsItsMaskNames)
{
    HWND lv = List(LVS_REPORT);
    struct Case
    {
        DWORD before, mask, bits, after;
    };
    const Case cases[] = {
        {LVS_EX_GRIDLINES, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT},
        {LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT, LVS_EX_GRIDLINES, 0, LVS_EX_FULLROWSELECT},
        {LVS_EX_GRIDLINES, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES | LVS_EX_INFOTIP, LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES},
        {LVS_EX_GRIDLINES, 0, LVS_EX_INFOTIP, LVS_EX_INFOTIP}, // no mask: every bit
    };
    for (const auto& c : cases)
    {
        SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, c.before);
        LRESULT old = SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, c.mask, c.bits);
        EXPECT_EQ(static_cast<DWORD>(old), c.before);
        EXPECT_EQ(static_cast<DWORD>(SendMessageW(lv, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)), c.after);
    }
}

TEST_F(AListView, givesTheFocusToOneItemAtATimeAndTellsTheParentOfEachChange)
{
    HWND lv = List(LVS_REPORT);
    Fill(lv, 5);
    EXPECT_EQ(Focused(lv), -1);
    SetState(lv, 1, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    changes.clear();
    SetState(lv, 3, LVIS_FOCUSED, LVIS_FOCUSED);
    EXPECT_EQ(Focused(lv), 3);
    EXPECT_EQ(SendMessageW(lv, LVM_GETITEMSTATE, 1, LVIS_FOCUSED | LVIS_SELECTED), LVIS_SELECTED);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].item, 1);
    EXPECT_EQ(changes[0].oldState, static_cast<UINT>(LVIS_FOCUSED | LVIS_SELECTED));
    EXPECT_EQ(changes[0].newState, static_cast<UINT>(LVIS_SELECTED));
    EXPECT_EQ(changes[1].item, 3);
    EXPECT_EQ(changes[1].newState, static_cast<UINT>(LVIS_FOCUSED));
    // Selecting every item at once leaves the focus where it is.
    SetState(lv, -1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(SendMessageW(lv, LVM_GETSELECTEDCOUNT, 0, 0), 5);
    EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, 2, LVNI_SELECTED), 3);
    EXPECT_EQ(Focused(lv), 3);
}

TEST_F(AListView, scrollsTheLeastThatBringsAnItemIntoTheReportPage)
{
    HWND lv = List(LVS_REPORT);
    LVCOLUMNW col{LVCF_TEXT | LVCF_WIDTH, 0, 120, const_cast<LPWSTR>(u"Name")};
    SendMessageW(lv, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
    Fill(lv, 100);
    FitRows(lv, 20);
    EXPECT_EQ(SendMessageW(lv, LVM_GETCOUNTPERPAGE, 0, 0), 20);
    EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 0);
    struct Case
    {
        int ensure, top;
    };
    const Case cases[] = {{10, 0}, {19, 0}, {20, 1}, {99, 80}, {85, 80}, {79, 79}, {0, 0}};
    for (const auto& c : cases)
    {
        EXPECT_TRUE(SendMessageW(lv, LVM_ENSUREVISIBLE, static_cast<WPARAM>(c.ensure), FALSE));
        EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), c.top) << "ensuring " << c.ensure;
    }
    EXPECT_FALSE(SendMessageW(lv, LVM_ENSUREVISIBLE, 100, FALSE));
    // Deleting from the end pulls the page back so that it stays full.
    SendMessageW(lv, LVM_ENSUREVISIBLE, 99, FALSE);
    for (int i = 99; i >= 90; --i)
        SendMessageW(lv, LVM_DELETEITEM, static_cast<WPARAM>(i), 0);
    EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 70);
    for (int i = 90; i < 100; ++i)
        Add(lv, i, u"again");
    // The rows follow the scrolling: the top item sits under the column band.
    SendMessageW(lv, LVM_ENSUREVISIBLE, 99, FALSE);
    RECT top = ItemRect(lv, 80), first = ItemRect(lv, 0);
    EXPECT_EQ(top.top, ItemRect(lv, 99).top - 19 * (top.bottom - top.top));
    EXPECT_LT(first.bottom, 0);
}

TEST_F(AListView, countsEveryItemOnThePageOfTheIconViews)
{
    for (DWORD view : {static_cast<DWORD>(LVS_ICON), static_cast<DWORD>(LVS_SMALLICON)})
    {
        HWND lv = List(view, 200, 100);
        Fill(lv, 60);
        EXPECT_EQ(SendMessageW(lv, LVM_GETCOUNTPERPAGE, 0, 0), 60);
        EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 0);
        // Cells run left to right, then down.
        RECT a = ItemRect(lv, 0), b = ItemRect(lv, 1);
        EXPECT_EQ(a.right, b.left);
        EXPECT_EQ(a.top, b.top);
        DestroyWindow(lv);
    }
    HWND list = List(LVS_LIST, 300, 100);
    Fill(list, 60);
    RECT a = ItemRect(list, 0), b = ItemRect(list, 1);
    EXPECT_EQ(a.bottom, b.top); // the list view fills columns first
    EXPECT_EQ(SendMessageW(list, LVM_GETVIEW, 0, 0), LV_VIEW_LIST);
    EXPECT_EQ(SendMessageW(list, LVM_SETVIEW, LV_VIEW_DETAILS, 0), 1);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(list, GWL_STYLE)) & LVS_TYPEMASK, static_cast<DWORD>(LVS_REPORT));
    EXPECT_EQ(SendMessageW(list, LVM_SETVIEW, 9, 0), -1);
}

TEST_F(AListView, takesItsIconCellFromTheSpacingAndRunsColumnsFirstWhenAlignedLeft)
{
    HWND lv = List(LVS_ICON, 300, 200);
    Fill(lv, 10);
    const LRESULT before = SendMessageW(lv, LVM_GETITEMSPACING, 0, 0);
    // The answer is the cell that was in use.
    EXPECT_EQ(SendMessageW(lv, LVM_SETICONSPACING, 0, MAKELPARAM(90, 120)), before);
    EXPECT_EQ(SendMessageW(lv, LVM_GETITEMSPACING, 0, 0), MAKELONG(90, 120));
    RECT a = ItemRect(lv, 0), b = ItemRect(lv, 1), d = ItemRect(lv, 3);
    EXPECT_EQ(a.right - a.left, 90);
    EXPECT_EQ(a.bottom - a.top, 120);
    EXPECT_EQ(b.left, a.right); // three cells of 90 in 300: the fourth starts the next row
    EXPECT_EQ(d.top, a.bottom);
    EXPECT_EQ(d.left, a.left);

    // Aligned left in a view one and a half cells high: one row of cells.
    SetWindowLongW(lv, GWL_STYLE, static_cast<LONG>(GetWindowLongW(lv, GWL_STYLE) | LVS_ALIGNLEFT));
    SetWindowPos(lv, nullptr, 0, 0, 300, 170, SWP_NOMOVE | SWP_NOZORDER);
    for (int i = 1; i < 10; ++i)
    {
        RECT r = ItemRect(lv, i), previous = ItemRect(lv, i - 1);
        EXPECT_EQ(r.top, previous.top) << i;
        EXPECT_EQ(r.left, previous.right) << i;
    }
    // Two cells high: down the column first.
    SetWindowPos(lv, nullptr, 0, 0, 300, 250, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(ItemRect(lv, 1).top, ItemRect(lv, 0).bottom);
    EXPECT_EQ(ItemRect(lv, 2).left, ItemRect(lv, 0).right);

    // -1 goes back to the default cell.
    SendMessageW(lv, LVM_SETICONSPACING, 0, MAKELPARAM(-1, -1));
    EXPECT_EQ(SendMessageW(lv, LVM_GETITEMSPACING, 0, 0), before);
    DestroyWindow(lv);
}

// An icon view of 73 x 73 pictures (each one grey), placed by the owner on
// a grid of 76 x 96 as a thumbnail picker places them.
class AnIconViewPlacedByItsOwner : public AListView
{
protected:
    static constexpr int kSide = 73, kStepX = 76, kStepY = 96;
    static constexpr COLORREF kPicture = RGB(90, 140, 60);
    void TearDown() override
    {
        if (images)
            ImageList_Destroy(images);
        AListView::TearDown();
    }
    HWND Thumbnails(int count, DWORD style = 0, int width = 240, int height = 200)
    {
        HWND lv = List(LVS_ICON | LVS_SINGLESEL | LVS_SHOWSELALWAYS | style, width, height);
        images = ImageList_Create(kSide, kSide, ILC_COLOR24, 0, 1);
        ImageList_SetImageCount(images, static_cast<UINT>(count));
        BITMAPINFO bi{};
        bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kSide, -kSide, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP picture = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        const int stride = (kSide * 3 + 3) / 4 * 4;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
            {
                BYTE* px = static_cast<BYTE*>(bits) + y * stride + x * 3;
                px[0] = GetBValue(kPicture), px[1] = GetGValue(kPicture), px[2] = GetRValue(kPicture);
            }
        for (int i = 0; i < count; ++i)
            ImageList_Replace(images, i, picture, nullptr);
        DeleteObject(picture);
        SendMessageW(lv, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
        for (int i = 0; i < count; ++i)
        {
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_IMAGE;
            item.iItem = i;
            std::u16string text = u"pic" + std::u16string(1, static_cast<char16_t>(u'0' + i));
            item.pszText = text.data();
            item.iImage = i;
            SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
            POINT at{(i % 3) * kStepX, (i / 3) * kStepY};
            EXPECT_TRUE(SendMessageW(lv, LVM_SETITEMPOSITION32, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&at)));
        }
        return lv;
    }
    static POINT Position(HWND lv, int item)
    {
        POINT p{-1, -1};
        SendMessageW(lv, LVM_GETITEMPOSITION, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&p));
        return p;
    }
    static int Hit(HWND lv, int x, int y)
    {
        LVHITTESTINFO info{};
        info.pt = POINT{x, y};
        return static_cast<int>(SendMessageW(lv, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    }
    HIMAGELIST images = nullptr;
};

TEST_F(AnIconViewPlacedByItsOwner, showsItemsWhereTheyArePlacedAndScrollsThemByPixels)
{
    HWND lv = Thumbnails(9);
    // Where the owner put them: the third at x 152, the fourth at (0, 96).
    EXPECT_EQ(ItemRect(lv, 2).left, 2 * kStepX);
    EXPECT_EQ(ItemRect(lv, 2).top, 0);
    EXPECT_EQ(ItemRect(lv, 3).left, 0);
    EXPECT_EQ(ItemRect(lv, 3).top, kStepY);
    EXPECT_EQ(Position(lv, 3).x, 0);
    EXPECT_EQ(Position(lv, 3).y, kStepY);
    // Cells overlap where the places are closer than the cells are wide: the later one is hit.
    EXPECT_EQ(Hit(lv, kStepX + 4, 30), 1);
    EXPECT_EQ(Hit(lv, kStepX + 30, kStepY + 30), 4);
    EXPECT_EQ(Hit(lv, 239, 2), -1); // right of the third cell, nothing there

    // LVM_SCROLL moves by the pixels asked for, not by rows.
    EXPECT_TRUE(SendMessageW(lv, LVM_SCROLL, 0, kStepY));
    EXPECT_EQ(ItemRect(lv, 3).top, 0);
    EXPECT_EQ(Position(lv, 3).y, kStepY); // the place itself stays
    EXPECT_EQ(Hit(lv, kStepX + 30, 30), 4);
    // ... and no further than the last cell's bottom at the view's bottom.
    SendMessageW(lv, LVM_SCROLL, 0, 5000);
    EXPECT_EQ(ItemRect(lv, 8).bottom, 200);
    SendMessageW(lv, LVM_SCROLL, 0, -5000);
    EXPECT_EQ(ItemRect(lv, 0).top, 0);

    // A click picks the item under it; the arrows go to the nearest item their way.
    RECT fifth = ItemRect(lv, 4);
    Click(ScreenPoint(lv, fifth.left + 36, fifth.top + 36));
    PumpUntilIdle();
    EXPECT_EQ(Focused(lv), 4);
    const std::pair<int, int> moves[] = {{VK_RIGHT, 5}, {VK_DOWN, 8}, {VK_LEFT, 7}, {VK_UP, 4}, {VK_UP, 1}, {VK_UP, 1}};
    for (const auto& [key, expected] : moves)
    {
        KeyDown(key);
        KeyUp(key);
        PumpUntilIdle();
        EXPECT_EQ(Focused(lv), expected) << key;
    }
    // Bringing the last item into view scrolls the least that shows it.
    EXPECT_TRUE(SendMessageW(lv, LVM_ENSUREVISIBLE, 8, FALSE));
    EXPECT_EQ(ItemRect(lv, 8).bottom, 200);

    // Auto-arrange keeps the rows and ignores the places.
    SetWindowLongW(lv, GWL_STYLE, static_cast<LONG>(GetWindowLongW(lv, GWL_STYLE) | LVS_AUTOARRANGE));
    const LRESULT cell = SendMessageW(lv, LVM_GETITEMSPACING, 0, 0);
    EXPECT_EQ(ItemRect(lv, 1).left, LOWORD(cell));
    SetWindowLongW(lv, GWL_STYLE, static_cast<LONG>(GetWindowLongW(lv, GWL_STYLE) & ~LVS_AUTOARRANGE));
    EXPECT_EQ(ItemRect(lv, 1).left, kStepX);

    // Emptied, the list lays its new items out in rows again; a report view ignores places.
    SendMessageW(lv, LVM_DELETEALLITEMS, 0, 0);
    Fill(lv, 3);
    EXPECT_EQ(ItemRect(lv, 1).left, LOWORD(cell));
    POINT far{500, 500};
    EXPECT_FALSE(SendMessageW(lv, LVM_SETITEMPOSITION32, 7, reinterpret_cast<LPARAM>(&far))); // no such item
    SendMessageW(lv, LVM_SETITEMPOSITION, 0, MAKELPARAM(30, 40));
    EXPECT_EQ(Position(lv, 0).x, 30);
    EXPECT_EQ(Position(lv, 0).y, 40);
    SendMessageW(lv, LVM_SETVIEW, LV_VIEW_DETAILS, 0);
    EXPECT_EQ(ItemRect(lv, 0).left, 0);
}

TEST_F(AnIconViewPlacedByItsOwner, framesASelectedPictureWithBorderSelectInsteadOfHighlightingIt)
{
    HWND lv = Thumbnails(3);
    SetFocus(lv);
    SetState(lv, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    const RECT cell = ItemRect(lv, 1);
    const LRESULT spacing = SendMessageW(lv, LVM_GETITEMSPACING, 0, 0);
    const int iconX = cell.left + (LOWORD(spacing) - kSide) / 2, iconY = cell.top + 4;
    const int labelY = iconY + kSide + 6;
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    auto labelHighlit = [&](const Image& image) {
        int n = 0;
        for (int x = cell.left + 4; x < cell.left + 70; ++x)
            n += image.At(x, labelY) == highlight;
        return n;
    };

    // The plain look: the picture blended with the selection colour, the label filled with it.
    Image plain = RenderWindow(lv);
    EXPECT_NE(plain.At(iconX + 36, iconY + 36), kPicture);
    EXPECT_GT(labelHighlit(plain), 20);
    EXPECT_NE(plain.At(iconX - 1, iconY + 36), highlight);

    SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_BORDERSELECT, LVS_EX_BORDERSELECT);
    Image framed = RenderWindow(lv);
    SavePng(framed, lumiotest::ArtifactPath("listview-borderselect.png"));
    EXPECT_EQ(framed.At(iconX + 36, iconY + 36), kPicture); // the picture as it is
    EXPECT_EQ(labelHighlit(framed), 0);                      // the label unfilled
    for (const POINT p : {POINT{iconX - 1, iconY + 36}, POINT{iconX + kSide, iconY + 36}, POINT{iconX + 36, iconY - 1},
                          POINT{iconX + 36, iconY + kSide + 1}})
        EXPECT_EQ(framed.At(p.x, p.y), highlight) << p.x << "," << p.y; // the frame round it
    EXPECT_NE(framed.At(iconX - 3, iconY + 36), highlight);             // two pixels wide
    // The unselected neighbour has no frame.
    const RECT first = ItemRect(lv, 0);
    EXPECT_NE(framed.At(first.left + (LOWORD(spacing) - kSide) / 2 - 1, first.top + 40), highlight);
}

TEST_F(AListView, selectsAndFocusesTheClickedItemAlone)
{
    HWND lv = List(LVS_REPORT | LVS_SHOWSELALWAYS);
    LVCOLUMNW col{LVCF_TEXT | LVCF_WIDTH, 0, 200, const_cast<LPWSTR>(u"Name")};
    SendMessageW(lv, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
    Fill(lv, 6);
    SetState(lv, 0, LVIS_SELECTED, LVIS_SELECTED);
    RECT r = ItemRect(lv, 4);
    Click(ScreenPoint(lv, 20, (r.top + r.bottom) / 2));
    PumpUntilIdle();
    EXPECT_EQ(Focused(lv), 4);
    EXPECT_EQ(SendMessageW(lv, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 4);
    EXPECT_EQ(GetFocus(), lv);
    EXPECT_NE(std::find(codes.begin(), codes.end(), NM_CLICK), codes.end());
    // Down moves focus and selection to the next item.
    KeyDown(VK_DOWN);
    KeyUp(VK_DOWN);
    PumpUntilIdle();
    EXPECT_EQ(Focused(lv), 5);
    EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 5);
    // A click below the last item picks nothing.
    Click(ScreenPoint(lv, 20, 190));
    PumpUntilIdle();
    EXPECT_EQ(Focused(lv), 5);
}

TEST_F(AListView, drawsTheColumnBandTheRowsAndTheSelection)
{
    HWND lv = List(LVS_REPORT | LVS_SHOWSELALWAYS, 300, 160);
    SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    const char16_t* titles[] = {u"Name", u"Size", u"Date"};
    for (int i = 0; i < 3; ++i)
    {
        LVCOLUMNW col{LVCF_TEXT | LVCF_WIDTH, 0, i == 0 ? 130 : 80, const_cast<LPWSTR>(titles[i])};
        SendMessageW(lv, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&col));
    }
    const char16_t* names[] = {u"beach.jpg", u"harbour.png", u"mountain.tif", u"garden.jpg"};
    for (int i = 0; i < 4; ++i)
    {
        Add(lv, i, names[i]);
        LVITEMW sub{};
        sub.iSubItem = 1;
        sub.pszText = const_cast<LPWSTR>(u"1.2 MB");
        SendMessageW(lv, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&sub));
    }
    SetFocus(lv);
    SetState(lv, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    Image image = RenderWindow(lv);
    SavePng(image, lumiotest::ArtifactPath("listview.png"));
    RECT band = ItemRect(lv, 0);
    RECT sel = ItemRect(lv, 1);
    EXPECT_EQ(image.At(200, band.top / 2), GetSysColor(COLOR_3DFACE));       // the column band
    EXPECT_EQ(image.At(280, (sel.top + sel.bottom) / 2), GetSysColor(COLOR_HIGHLIGHT)); // the full row
    EXPECT_EQ(image.At(280, ItemRect(lv, 2).top + 3), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(image.At(150, 150), GetSysColor(COLOR_WINDOW)); // below the rows
    // Text is drawn in each row's first cell.
    int dark = 0;
    for (int x = 4; x < 120; ++x)
        for (int y = band.top; y < band.bottom; ++y)
            dark += image.At(x, y) == RGB(0, 0, 0) || GetRValue(image.At(x, y)) < 100;
    EXPECT_GT(dark, 10);
}
} // namespace

namespace
{
TEST_F(AListView, keepsOneSelectedItemWithSingleSelectionOnly)
{
    struct Case
    {
        DWORD style;
        LRESULT selectedAfter;
    };
    const Case cases[] = {{LVS_REPORT | LVS_SINGLESEL, 1}, {LVS_REPORT, 2}};
    for (const auto& c : cases)
    {
        HWND lv = List(c.style);
        Fill(lv, 4);
        SetState(lv, 0, LVIS_SELECTED, LVIS_SELECTED);
        SetState(lv, 2, LVIS_SELECTED, LVIS_SELECTED);
        EXPECT_EQ(SendMessageW(lv, LVM_GETSELECTEDCOUNT, 0, 0), c.selectedAfter);
        EXPECT_EQ(SendMessageW(lv, LVM_GETITEMSTATE, 2, LVIS_SELECTED), LVIS_SELECTED);
        DestroyWindow(lv);
    }
}
} // namespace

namespace
{
// A report view of three columns and four rows, each row's cells "r.c".
class AReportView : public AListView
{
protected:
    HWND Report(DWORD style = 0)
    {
        HWND lv = List(LVS_REPORT | style, 300, 160);
        const int widths[] = {100, 80, 60};
        for (int i = 0; i < 3; ++i)
        {
            LVCOLUMNW col{LVCF_TEXT | LVCF_WIDTH, 0, widths[i], const_cast<LPWSTR>(u"Heading")};
            SendMessageW(lv, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&col));
        }
        for (int r = 0; r < 4; ++r)
        {
            Add(lv, r, std::u16string(1, static_cast<char16_t>(u'0' + r)) + u".0");
            for (int c = 1; c < 3; ++c)
            {
                std::u16string text = std::u16string(1, static_cast<char16_t>(u'0' + r)) + u"." +
                                      std::u16string(1, static_cast<char16_t>(u'0' + c));
                LVITEMW sub{};
                sub.iSubItem = c;
                sub.pszText = const_cast<LPWSTR>(text.c_str());
                SendMessageW(lv, LVM_SETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&sub));
            }
        }
        return lv;
    }
    static RECT SubItemRect(HWND lv, int item, int sub, int part = LVIR_BOUNDS)
    {
        RECT r{part, sub, 0, 0};
        if (!SendMessageW(lv, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r)))
            return RECT{-1, -1, -1, -1};
        return r;
    }
};
} // namespace

TEST_F(AReportView, keepsItsHeaderChildInStepWithTheColumns)
{
    HWND lv = Report();
    auto header = reinterpret_cast<HWND>(SendMessageW(lv, LVM_GETHEADER, 0, 0));
    ASSERT_TRUE(IsWindow(header));
    EXPECT_EQ(GetParent(header), lv);
    EXPECT_TRUE(IsWindowVisible(header));
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 3);
    RECT hr{};
    GetWindowRect(header, &hr);
    EXPECT_EQ(hr.bottom - hr.top, ItemRect(lv, 0).top) << "the rows start below the header";

    SendMessageW(lv, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(120, 0));
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    SendMessageW(header, HDM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.cxy, 120);
    // A width set on the header (as a dragged divider does) is the column's.
    item.cxy = 70;
    SendMessageW(header, HDM_SETITEMW, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(SendMessageW(lv, LVM_GETCOLUMNWIDTH, 1, 0), 70);
    SendMessageW(lv, LVM_DELETECOLUMN, 2, 0);
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 2);

    // Other views hide it; so does the no-header style.
    SendMessageW(lv, LVM_SETVIEW, LV_VIEW_LIST, 0);
    EXPECT_FALSE(IsWindowVisible(header));
    SendMessageW(lv, LVM_SETVIEW, LV_VIEW_DETAILS, 0);
    EXPECT_TRUE(IsWindowVisible(header));
    HWND bare = List(LVS_REPORT | LVS_NOCOLUMNHEADER);
    EXPECT_FALSE(IsWindowVisible(reinterpret_cast<HWND>(SendMessageW(bare, LVM_GETHEADER, 0, 0))));
}

TEST_F(AReportView, tellsTheParentOfAClickOnAHeading)
{
    HWND lv = Report();
    int clicked = -2;
    OnNotify(parent, [&](NMHDR* hdr, LRESULT&) {
        if (hdr->code == LVN_COLUMNCLICK)
            clicked = reinterpret_cast<NMLISTVIEW*>(hdr)->iSubItem;
        return false;
    });
    auto header = reinterpret_cast<HWND>(SendMessageW(lv, LVM_GETHEADER, 0, 0));
    Click(ScreenPoint(header, 140, 5));
    PumpUntilIdle();
    EXPECT_EQ(clicked, 1);
}

TEST_F(AReportView, measuresAndHitTestsCells)
{
    HWND lv = Report();
    const RECT row = ItemRect(lv, 2);
    const RECT c1 = SubItemRect(lv, 2, 1);
    EXPECT_EQ(c1.left, 100);
    EXPECT_EQ(c1.right, 180);
    EXPECT_EQ(c1.top, row.top);
    EXPECT_EQ(c1.bottom, row.bottom);
    const RECT c0 = SubItemRect(lv, 2, 0);
    EXPECT_EQ(c0.left, 0);
    EXPECT_EQ(c0.right, 240) << "column 0's bounds are the row's";
    EXPECT_EQ(SubItemRect(lv, 2, 3).left, -1) << "no such column";
    EXPECT_EQ(SubItemRect(lv, 9, 1).left, -1) << "no such row";

    struct Case
    {
        POINT at;
        int item, sub;
        UINT flags;
    };
    const int y = (row.top + row.bottom) / 2;
    for (const Case& c : {Case{{150, y}, 2, 1, LVHT_ONITEMLABEL}, Case{{230, y}, 2, 2, LVHT_ONITEMLABEL},
                          Case{{20, y}, 2, 0, LVHT_ONITEMLABEL}, Case{{260, y}, -1, 0, LVHT_NOWHERE},
                          Case{{150, 150}, -1, 0, LVHT_NOWHERE}})
    {
        LVHITTESTINFO info{};
        info.pt = c.at;
        EXPECT_EQ(SendMessageW(lv, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&info)), c.item) << c.at.x;
        EXPECT_EQ(info.iItem, c.item);
        EXPECT_EQ(info.iSubItem, c.sub) << c.at.x;
        EXPECT_EQ(info.flags, c.flags) << c.at.x;
    }
}

TEST_F(AReportView, letsTheParentDrawCellsThroughCustomDraw)
{
    HWND lv = Report();
    std::vector<std::pair<DWORD, int>> stages; // stage, item * 10 + sub-item
    OnNotify(parent, [&](NMHDR* hdr, LRESULT& result) {
        if (hdr->code != NM_CUSTOMDRAW)
            return false;
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(hdr);
        stages.emplace_back(cd->nmcd.dwDrawStage, static_cast<int>(cd->nmcd.dwItemSpec) * 10 + cd->iSubItem);
        switch (cd->nmcd.dwDrawStage)
        {
        case CDDS_PREPAINT: result = CDRF_NOTIFYITEMDRAW; break;
        case CDDS_ITEMPREPAINT: result = CDRF_NOTIFYSUBITEMDRAW; break;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
            // Cell (1, 1) is painted green by the parent; the rest by default.
            if (cd->nmcd.dwItemSpec == 1 && cd->iSubItem == 1)
            {
                HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
                FillRect(cd->nmcd.hdc, &cd->nmcd.rc, green);
                DeleteObject(green);
                result = CDRF_SKIPDEFAULT;
            }
            else if (cd->nmcd.dwItemSpec == 3 && cd->iSubItem == 2)
            {
                cd->clrTextBk = RGB(250, 240, 0);
                result = CDRF_DODEFAULT;
            }
            break;
        default: break;
        }
        return true;
    });
    Image image = RenderWindow(lv);
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(stages.front().first, static_cast<DWORD>(CDDS_PREPAINT));
    const auto has = [&](DWORD stage, int spec) {
        return std::find(stages.begin(), stages.end(), std::make_pair(stage, spec)) != stages.end();
    };
    EXPECT_TRUE(has(CDDS_ITEMPREPAINT, 30));
    EXPECT_TRUE(has(CDDS_ITEMPREPAINT | CDDS_SUBITEM, 32));
    EXPECT_FALSE(has(CDDS_POSTPAINT, 0)) << "not asked for";
    const RECT green = SubItemRect(lv, 1, 1);
    EXPECT_EQ(image.At(green.left + 30, (green.top + green.bottom) / 2), RGB(0, 200, 0));
    const RECT yellow = SubItemRect(lv, 3, 2);
    EXPECT_EQ(image.At(yellow.right - 3, yellow.top + 1), RGB(250, 240, 0)) << "the handler's background colour";
    const RECT plain = SubItemRect(lv, 0, 1);
    EXPECT_EQ(image.At(plain.right - 3, plain.top + 1), GetSysColor(COLOR_WINDOW));
}

TEST_F(AReportView, drawsAnItemInTheTextColourItsItemStageGave)
{
    HWND lv = Report();
    OnNotify(parent, [&](NMHDR* hdr, LRESULT& result) {
        if (hdr->code != NM_CUSTOMDRAW)
            return false;
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(hdr);
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
            result = CDRF_NOTIFYITEMDRAW;
        else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && cd->nmcd.dwItemSpec == 2)
            cd->clrText = RGB(220, 0, 0);
        return true;
    });
    Image image = RenderWindow(lv);
    const auto reds = [&](int item) {
        const RECT row = ItemRect(lv, item);
        int n = 0;
        for (int y = row.top; y < row.bottom; ++y)
            for (int x = row.left; x < row.right; ++x)
            {
                const COLORREF c = image.At(x, y);
                n += GetRValue(c) > 150 && GetGValue(c) < 80 && GetBValue(c) < 80 ? 1 : 0;
            }
        return n;
    };
    EXPECT_GT(reds(2), 5) << "every cell of the item in its colour";
    EXPECT_EQ(reds(1), 0);
    EXPECT_EQ(reds(3), 0) << "the next item starts from the default again";
}

TEST_F(AListView, drawsAnItemInTheFontItsItemStageSelectedWithNewFont)
{
    HWND lv = List(LVS_REPORT | LVS_NOCOLUMNHEADER);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = 200;
    SendMessageW(lv, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    for (int i = 0; i < 3; ++i)
        Add(lv, i, u"The same words", i);
    LOGFONTW description{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof description, &description);
    description.lfWeight = FW_BOLD;
    HFONT bold = CreateFontIndirectW(&description);
    OnNotify(parent, [&](NMHDR* hdr, LRESULT& result) {
        if (hdr->code != NM_CUSTOMDRAW)
            return false;
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(hdr);
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
            result = CDRF_NOTIFYITEMDRAW;
        else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && cd->nmcd.dwItemSpec == 1)
        {
            SelectObject(cd->nmcd.hdc, bold);
            result = CDRF_NEWFONT;
        }
        return true;
    });
    Image image = RenderWindow(lv);
    const auto ink = [&](int item) {
        const RECT row = ItemRect(lv, item);
        int n = 0;
        for (int y = row.top; y < row.bottom; ++y)
            for (int x = row.left; x < row.right; ++x)
            {
                const COLORREF c = image.At(x, y);
                n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 300 ? 1 : 0;
            }
        return n;
    };
    EXPECT_GT(ink(0), 20);
    EXPECT_GT(ink(1), ink(0) + ink(0) / 10) << "the bold words take more ink";
    EXPECT_EQ(ink(2), ink(0)) << "the next item starts from the list's font again";
    DeleteObject(bold);
}

TEST_F(AListView, flipsTickBoxesByClickAndSpaceAndTellsTheParent)
{
    HWND lv = List(LVS_REPORT | LVS_NOCOLUMNHEADER);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = 200;
    SendMessageW(lv, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    Fill(lv, 3);
    const RECT plainLabel = [&] {
        RECT r{LVIR_LABEL, 0, 0, 0};
        SendMessageW(lv, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
        return r;
    }();
    SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    auto tick = [&](int item) {
        return (SendMessageW(lv, LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_STATEIMAGEMASK)) >> 12;
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tick(i), 1) << "every item starts unticked";
    RECT label{LVIR_LABEL, 0, 0, 0};
    SendMessageW(lv, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&label));
    EXPECT_EQ(label.left, plainLabel.left + 18) << "the label moves right of the box";

    // A click on the box flips it; a click on the label only selects.
    const RECT row = ItemRect(lv, 1);
    changes.clear();
    Click(ScreenPoint(lv, row.left + 4 + 6, (row.top + row.bottom) / 2));
    PumpUntilIdle();
    EXPECT_EQ(tick(1), 2);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().item, 1);
    EXPECT_EQ(changes.back().newState & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
    Click(ScreenPoint(lv, label.right - 10, (row.top + row.bottom) / 2));
    PumpUntilIdle();
    EXPECT_EQ(tick(1), 2);

    // Space flips the focus item; the parent hears of every key first.
    codes.clear();
    KeyDown(VK_SPACE);
    PumpUntilIdle();
    EXPECT_EQ(tick(1), 1);
    EXPECT_NE(std::find(codes.begin(), codes.end(), LVN_KEYDOWN), codes.end());
    const Image image = RenderWindow(lv);
    SendMessageW(lv, LVM_SETTEXTBKCOLOR, 0, RGB(1, 2, 3));
    EXPECT_EQ(SendMessageW(lv, LVM_GETTEXTBKCOLOR, 0, 0), static_cast<LRESULT>(RGB(1, 2, 3)));
    EXPECT_GT(image.width, 0);
}


// A list of state pictures (LVSIL_STATE) shows the item's state picture in
// place of the tick box, and a click or Space steps to the next state, after
// the last back to the first.
TEST_F(AListView, showsTheStatePicturesAndStepsThroughThemWithClicksAndSpace)
{
    HWND lv = List(LVS_REPORT | LVS_NOCOLUMNHEADER);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = 200;
    SendMessageW(lv, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    Fill(lv, 2);
    SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    const COLORREF colours[4] = {RGB(9, 9, 9), RGB(200, 0, 0), RGB(0, 160, 0), RGB(0, 0, 220)};
    HIMAGELIST states = ImageList_Create(16, 16, ILC_COLOR24, 4, 1);
    for (COLORREF c : colours)
    {
        HBITMAP picture = SolidPicture(c);
        ImageList_Add(states, picture, nullptr);
        DeleteObject(picture);
    }
    SendMessageW(lv, LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(states));
    auto state = [&](int item) {
        return (SendMessageW(lv, LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_STATEIMAGEMASK)) >> 12;
    };
    auto shows = [&](COLORREF colour) {
        const Image image = RenderWindow(lv);
        int n = 0;
        const RECT row = ItemRect(lv, 1);
        for (int y = row.top; y < row.bottom && y < image.height; ++y)
            for (int x = 0; x < 30 && x < image.width; ++x)
                n += image.At(x, y) == colour;
        return n;
    };
    EXPECT_EQ(state(1), 1);
    EXPECT_GT(shows(colours[1]), 100);
    const RECT row = ItemRect(lv, 1);
    const POINT box = ScreenPoint(lv, row.left + 4 + 6, (row.top + row.bottom) / 2);
    Click(box);
    PumpUntilIdle();
    EXPECT_EQ(state(1), 2);
    EXPECT_GT(shows(colours[2]), 100);
    KeyDown(VK_SPACE); // the focus item, clicked
    PumpUntilIdle();
    EXPECT_EQ(state(1), 3);
    EXPECT_GT(shows(colours[3]), 100);
    KeyDown(VK_SPACE); // after the last picture: the first again
    PumpUntilIdle();
    EXPECT_EQ(state(1), 1);
    EXPECT_EQ(shows(colours[0]), 0) << "picture 0 is no state";
    DestroyWindow(lv);
    ImageList_Destroy(states);
}

// Auto-sizing: as wide as the column's widest text plus the cell's margins,
// the heading counted only when asked; a tick box widens the first column.
TEST_F(AReportView, sizesAColumnToItsTextsAndOptionallyItsHeading)
{
    HWND lv = Report();
    LVITEMW sub{};
    sub.iSubItem = 1;
    const std::u16string longText = u"a much longer text than the others";
    sub.pszText = const_cast<LPWSTR>(longText.c_str());
    SendMessageW(lv, LVM_SETITEMTEXTW, 2, reinterpret_cast<LPARAM>(&sub));
    HDC hdc = GetDC(lv);
    HGDIOBJ old = SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT)); // the list's without one of its own
    auto extent = [&](const std::u16string& t) {
        SIZE size{};
        GetTextExtentPoint32W(hdc, t.c_str(), static_cast<int>(t.size()), &size);
        return static_cast<int>(size.cx);
    };
    const int longW = extent(longText), shortW = extent(u"0.2"), headingW = extent(u"Heading");
    SelectObject(hdc, old);
    ReleaseDC(lv, hdc);
    ASSERT_GT(longW, headingW);
    ASSERT_GT(headingW, shortW);

    EXPECT_TRUE(SendMessageW(lv, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(LVSCW_AUTOSIZE, 0)));
    EXPECT_EQ(SendMessageW(lv, LVM_GETCOLUMNWIDTH, 1, 0), longW + 8);
    SendMessageW(lv, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(LVSCW_AUTOSIZE, 0));
    const int texts = static_cast<int>(SendMessageW(lv, LVM_GETCOLUMNWIDTH, 2, 0));
    EXPECT_EQ(texts, shortW + 8);
    SendMessageW(lv, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));
    EXPECT_EQ(SendMessageW(lv, LVM_GETCOLUMNWIDTH, 2, 0), headingW + 12);
    // The header follows.
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    SendMessageW(reinterpret_cast<HWND>(SendMessageW(lv, LVM_GETHEADER, 0, 0)), HDM_GETITEMW, 1,
                 reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.cxy, longW + 8);

    SendMessageW(lv, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(LVSCW_AUTOSIZE, 0));
    const int plain = static_cast<int>(SendMessageW(lv, LVM_GETCOLUMNWIDTH, 0, 0));
    SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    SendMessageW(lv, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(LVSCW_AUTOSIZE, 0));
    EXPECT_GT(SendMessageW(lv, LVM_GETCOLUMNWIDTH, 0, 0), plain + 13);
}

// Sorting by the caller's comparison of the items' values: equal items keep
// their order, states move with their items, the sort value reaches the
// comparison.
TEST_F(AListView, sortsItsItemsByTheCallersComparisonKeepingEqualOnesInOrder)
{
    HWND lv = List(LVS_REPORT);
    const std::pair<const char16_t*, LPARAM> rows[] = {{u"c", 3}, {u"a1", 1}, {u"b", 2}, {u"a2", 1}};
    for (int i = 0; i < 4; ++i)
        Add(lv, i, rows[i].first, rows[i].second);
    SetState(lv, 2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED); // "b"
    static LPARAM seen = 0;
    auto ascending = [](LPARAM a, LPARAM b, LPARAM data) {
        seen = data;
        return a < b ? -1 : a > b ? 1 : 0;
    };
    EXPECT_TRUE(SendMessageW(lv, LVM_SORTITEMS, 77, reinterpret_cast<LPARAM>(+ascending)));
    EXPECT_EQ(seen, 77);
    std::vector<std::u16string> order;
    for (int i = 0; i < 4; ++i)
        order.push_back(Text(lv, i));
    EXPECT_EQ(order, (std::vector<std::u16string>{u"a1", u"a2", u"b", u"c"}));
    EXPECT_EQ(Focused(lv), 2);
    EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
    EXPECT_FALSE(SendMessageW(lv, LVM_SORTITEMS, 0, 0));
}

// A selected row of a full-row list keeps its tick box: the selection is
// filled below the box, whose frame and tick are drawn over it.
TEST_F(AListView, drawsTheTickBoxOverAFullRowSelection)
{
    HWND lv = List(LVS_REPORT | LVS_SHOWSELALWAYS, 300, 160);
    SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    LVCOLUMNW col{LVCF_TEXT | LVCF_WIDTH, 0, 200, const_cast<LPWSTR>(u"Name")};
    SendMessageW(lv, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
    Add(lv, 0, u"first");
    Add(lv, 1, u"second");
    SetState(lv, 0, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK);
    SetFocus(lv);
    SetState(lv, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    const Image image = RenderWindow(lv);
    const RECT row = ItemRect(lv, 0);
    const int midY = (row.top + row.bottom) / 2;
    EXPECT_EQ(image.At(150, midY), GetSysColor(COLOR_HIGHLIGHT)); // the full row is selected
    // Within the box's place (the cell's first 4 to 17 pixels) something other than the selection is drawn.
    int other = 0;
    for (int x = row.left + 4; x < row.left + 17; ++x)
        for (int y = row.top; y < row.bottom; ++y)
            other += image.At(x, y) != GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_GT(other, 20);
}

} // namespace list_view_test
