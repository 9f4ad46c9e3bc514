// The tab control and the header control: their items, the notifications a
// click, a key or a drag sends, and the parent's right to refuse a change.

#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/HeaderFormats.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/SystemMetrics.h"

#include "Support.h"

#include <set>

namespace tab_header_test {

using namespace support;
using namespace win::test;

namespace
{
// What the parent was told: code, item (the header's) and width when given.
struct Told
{
    UINT code;
    int item;
    int width;
};

class TabsAndHeaders : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        UseTestClock();
        parent = MakeControlParent(50, 50, 500, 300);
        OnNotify(parent, [this](NMHDR* hdr, LRESULT& result) {
            Told t{hdr->code, -1, -1};
            if ((hdr->code >= HDN_TRACKW && hdr->code <= HDN_ITEMCHANGINGW) || hdr->code == HDN_BEGINDRAG ||
                hdr->code == HDN_ENDDRAG)
            {
                auto* nm = reinterpret_cast<NMHEADERW*>(hdr);
                t.item = nm->iItem;
                if (nm->pitem && (nm->pitem->mask & HDI_WIDTH))
                    t.width = nm->pitem->cxy;
                if (nm->pitem && (nm->pitem->mask & HDI_ORDER))
                    t.width = nm->pitem->iOrder; // the drop position, for HDN_ENDDRAG
            }
            told.push_back(t);
            result = refuse.count(hdr->code) ? TRUE : FALSE;
            return true;
        });
    }
    HWND Child(LPCWSTR cls, DWORD style, int id, int x, int y, int w, int h)
    {
        return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    std::vector<UINT> Codes() const
    {
        std::vector<UINT> out;
        for (const auto& t : told)
            if (t.code != NM_SETFOCUS && t.code != NM_KILLFOCUS && t.code != TCN_KEYDOWN)
                out.push_back(t.code);
        return out;
    }
    static void AddTab(HWND tab, int at, const char16_t* text, LPARAM data)
    {
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = const_cast<LPWSTR>(text);
        item.lParam = data;
        SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item));
    }
    static std::u16string TabText(HWND tab, int at, LPARAM* data = nullptr)
    {
        WCHAR buffer[64] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = buffer;
        item.cchTextMax = 64;
        if (!SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item)))
            return u"<none>";
        if (data)
            *data = item.lParam;
        return buffer;
    }
    void ClickTab(HWND tab, int at)
    {
        RECT r{};
        ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&r)));
        Click(ScreenPoint(tab, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
        PumpUntilIdle();
    }
    static void AddColumn(HWND header, int at, const char16_t* text, int width)
    {
        HDITEMW item{};
        item.mask = HDI_TEXT | HDI_WIDTH;
        item.pszText = const_cast<LPWSTR>(text);
        item.cxy = width;
        SendMessageW(header, HDM_INSERTITEMW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item));
    }
    static int Width(HWND header, int at)
    {
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item));
        return item.cxy;
    }
    HWND parent = nullptr;
    std::vector<Told> told;
    std::set<UINT> refuse;
};

// ---- tab control -------------------------------------------------------------------------------

TEST_F(TabsAndHeaders, aTabControlKeepsItsItemsInOrderAndItsCurrentTabOnTheSameItem)
{
    HWND tab = Child(WC_TABCONTROLW, 0, 1, 10, 10, 400, 200);
    AddTab(tab, 0, u"General", 10);
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0); // the first tab becomes current
    AddTab(tab, 1, u"Display", 20);
    AddTab(tab, 0, u"Files", 30); // before the current one, which moves along
    EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1);
    const std::u16string texts[] = {u"Files", u"General", u"Display"};
    const LPARAM data[] = {30, 10, 20};
    for (int i = 0; i < 3; ++i)
    {
        LPARAM d = 0;
        EXPECT_EQ(TabText(tab, i, &d), texts[i]);
        EXPECT_EQ(d, data[i]);
    }
    // The tabs lie side by side, left to right.
    RECT a{}, b{};
    SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&a));
    SendMessageW(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a.right, b.left);
    EXPECT_EQ(a.top, b.top);
    // Out-of-range requests fail; deleting the current tab leaves none current.
    EXPECT_EQ(SendMessageW(tab, TCM_SETCURSEL, 3, 0), -1);
    EXPECT_EQ(TabText(tab, 3), u"<none>");
    EXPECT_FALSE(SendMessageW(tab, TCM_DELETEITEM, 7, 0));
    EXPECT_TRUE(SendMessageW(tab, TCM_DELETEITEM, 1, 0));
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), -1);
    EXPECT_EQ(TabText(tab, 1), u"Display");
    // Set by message, the current tab changes without a word to the parent.
    EXPECT_EQ(SendMessageW(tab, TCM_SETCURSEL, 1, 0), -1);
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(Codes().empty());
}

TEST_F(TabsAndHeaders, aClickOrAnArrowKeyChangesTheTabUnlessTheParentRefuses)
{
    HWND tab = Child(WC_TABCONTROLW, WS_TABSTOP, 2, 10, 10, 400, 200);
    for (int i = 0; i < 3; ++i)
        AddTab(tab, i, i == 0 ? u"One" : i == 1 ? u"Two" : u"Three", i);
    ClickTab(tab, 2);
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Codes(), (std::vector<UINT>{NM_CLICK, TCN_SELCHANGING, TCN_SELCHANGE}));
    EXPECT_EQ(GetFocus(), tab);

    told.clear();
    KeyDown(VK_LEFT);
    KeyUp(VK_LEFT);
    PumpUntilIdle();
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Codes(), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));

    refuse.insert(TCN_SELCHANGING);
    told.clear();
    ClickTab(tab, 0);
    KeyDown(VK_RIGHT);
    KeyUp(VK_RIGHT);
    PumpUntilIdle();
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Codes(), (std::vector<UINT>{NM_CLICK, TCN_SELCHANGING, TCN_SELCHANGING}));
}

TEST_F(TabsAndHeaders, aTabControlsPageAreaLiesBelowTheTabsAndAdjustsBothWays)
{
    for (DWORD style : {0ul, static_cast<unsigned long>(TCS_BOTTOM)})
    {
        HWND tab = Child(WC_TABCONTROLW, style, 3, 10, 10, 300, 200);
        AddTab(tab, 0, u"Page", 0);
        RECT item{};
        SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
        RECT page{0, 0, 300, 200};
        SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
        if (style & TCS_BOTTOM)
            EXPECT_LE(page.bottom, item.top);
        else
            EXPECT_GE(page.top, item.bottom);
        EXPECT_GT(page.bottom, page.top);
        RECT back = page;
        SendMessageW(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&back));
        EXPECT_EQ(back.left, 0);
        EXPECT_EQ(back.top, 0);
        EXPECT_EQ(back.right, 300);
        EXPECT_EQ(back.bottom, 200);
        DestroyWindow(tab);
    }
}

// ---- header control ------------------------------------------------------------------------------

TEST_F(TabsAndHeaders, aHeaderLaysOutItsColumnsInDisplayOrderAndFindsWhatIsUnderAPoint)
{
    HWND header = Child(WC_HEADERW, HDS_BUTTONS, 4, 0, 0, 400, 24);
    AddColumn(header, 0, u"Name", 120);
    AddColumn(header, 1, u"Folder", 200);
    AddColumn(header, 2, u"Size", 60);
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 3);
    int order[3] = {2, 0, 1};
    ASSERT_TRUE(SendMessageW(header, HDM_SETORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
    struct Case
    {
        int item;
        int left, right;
    };
    const Case rects[] = {{2, 0, 60}, {0, 60, 180}, {1, 180, 380}};
    for (const auto& c : rects)
    {
        RECT r{};
        ASSERT_TRUE(SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(c.item), reinterpret_cast<LPARAM>(&r)));
        EXPECT_EQ(r.left, c.left) << c.item;
        EXPECT_EQ(r.right, c.right) << c.item;
    }
    EXPECT_EQ(SendMessageW(header, HDM_ORDERTOINDEX, 0, 0), 2);
    struct Hit
    {
        int x, y;
        int item;
        UINT flags;
    };
    const Hit hits[] = {{30, 10, 2, HHT_ONHEADER}, {100, 10, 0, HHT_ONHEADER}, {181, 10, 0, HHT_ONDIVIDER},
                        {390, 10, -1, HHT_NOWHERE}, {100, 40, -1, HHT_BELOW}, {-5, 10, -1, HHT_TOLEFT}};
    for (const auto& h : hits)
    {
        HDHITTESTINFO info{{h.x, h.y}, 0, 0};
        EXPECT_EQ(SendMessageW(header, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)), h.item) << h.x;
        EXPECT_EQ(info.flags, h.flags) << h.x;
    }
    // Order arrays that are no permutation of the items are refused.
    int twice[3] = {0, 0, 1};
    EXPECT_FALSE(SendMessageW(header, HDM_SETORDERARRAY, 3, reinterpret_cast<LPARAM>(twice)));
    EXPECT_FALSE(SendMessageW(header, HDM_SETORDERARRAY, 2, reinterpret_cast<LPARAM>(order)));
    int now[3] = {};
    ASSERT_TRUE(SendMessageW(header, HDM_GETORDERARRAY, 3, reinterpret_cast<LPARAM>(now)));
    EXPECT_EQ(std::vector<int>(now, now + 3), (std::vector<int>{2, 0, 1}));
    // Deleting an item renumbers the ones after it.
    ASSERT_TRUE(SendMessageW(header, HDM_DELETEITEM, 0, 0));
    ASSERT_TRUE(SendMessageW(header, HDM_GETORDERARRAY, 2, reinterpret_cast<LPARAM>(now)));
    EXPECT_EQ(std::vector<int>(now, now + 2), (std::vector<int>{1, 0}));
}

TEST_F(TabsAndHeaders, draggingADividerTracksAndChangesTheWidthWhenTheParentAgrees)
{
    HWND header = Child(WC_HEADERW, 0, 5, 0, 0, 400, 24);
    AddColumn(header, 0, u"Name", 100);
    AddColumn(header, 1, u"Folder", 100);
    told.clear();
    MouseDown(ScreenPoint(header, 100, 10));
    PumpUntilIdle();
    MouseMove(ScreenPoint(header, 130, 10));
    PumpUntilIdle();
    MouseUp(ScreenPoint(header, 140, 10));
    PumpUntilIdle();
    EXPECT_EQ(Width(header, 0), 130);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front().code, HDN_BEGINTRACKW);
    EXPECT_EQ(told.front().width, 100);
    std::vector<UINT> codes = Codes();
    EXPECT_EQ(codes, (std::vector<UINT>{HDN_BEGINTRACKW, HDN_TRACKW, HDN_ENDTRACKW, HDN_ITEMCHANGINGW, HDN_ITEMCHANGEDW}));
    EXPECT_EQ(told[1].width, 130);
    EXPECT_EQ(told.back().item, 0);

    // Refused at the start, nothing moves; refused at the change, the width stays.
    for (UINT refused : {HDN_BEGINTRACKW, HDN_ITEMCHANGINGW})
    {
        refuse = {refused};
        told.clear();
        MouseDown(ScreenPoint(header, 130, 10));
        PumpUntilIdle();
        MouseMove(ScreenPoint(header, 180, 10));
        PumpUntilIdle();
        MouseUp(ScreenPoint(header, 180, 10));
        PumpUntilIdle();
        EXPECT_EQ(Width(header, 0), 130) << refused;
        bool changed = false;
        for (const auto& t : told)
            changed |= t.code == HDN_ITEMCHANGEDW;
        EXPECT_FALSE(changed);
        UseTestClock(2000000 + refused); // no double click between rounds
    }
}

TEST_F(TabsAndHeaders, aButtonHeaderReportsClicksReleasedOnTheSameItemOnly)
{
    HWND header = Child(WC_HEADERW, HDS_BUTTONS, 6, 0, 0, 400, 24);
    AddColumn(header, 0, u"Name", 100);
    AddColumn(header, 1, u"Date", 100);
    told.clear();
    Click(ScreenPoint(header, 150, 10));
    PumpUntilIdle();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].code, HDN_ITEMCLICKW);
    EXPECT_EQ(told[0].item, 1);
    told.clear();
    UseTestClock(5000000);
    MouseDown(ScreenPoint(header, 50, 10));
    PumpUntilIdle();
    MouseUp(ScreenPoint(header, 150, 10));
    PumpUntilIdle();
    EXPECT_TRUE(told.empty());
}

TEST_F(TabsAndHeaders, settingAHeaderItemAsksTheParentFirst)
{
    HWND header = Child(WC_HEADERW, 0, 7, 0, 0, 400, 24);
    AddColumn(header, 0, u"Name", 100);
    told.clear();
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    item.cxy = 150;
    EXPECT_TRUE(SendMessageW(header, HDM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(Width(header, 0), 150);
    EXPECT_EQ(Codes(), (std::vector<UINT>{HDN_ITEMCHANGINGW, HDN_ITEMCHANGEDW}));
    refuse = {HDN_ITEMCHANGINGW};
    item.cxy = 20;
    EXPECT_FALSE(SendMessageW(header, HDM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(Width(header, 0), 150);
    EXPECT_FALSE(SendMessageW(header, HDM_SETITEMW, 5, reinterpret_cast<LPARAM>(&item)));

    // Layout: the header takes its height from the top of the area; hidden it takes none.
    RECT area{0, 0, 400, 300};
    WINDOWPOS pos{};
    HDLAYOUT layout{&area, &pos};
    ASSERT_TRUE(SendMessageW(header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout)));
    EXPECT_GT(pos.cy, 0);
    EXPECT_EQ(area.top, pos.cy);
    EXPECT_EQ(pos.cx, 400);
    SetWindowLongW(header, GWL_STYLE, GetWindowLongW(header, GWL_STYLE) | HDS_HIDDEN);
    RECT again{0, 0, 400, 300};
    layout.prc = &again;
    SendMessageW(header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
    EXPECT_EQ(again.top, 0);
}

TEST_F(TabsAndHeaders, theCurrentTabAndTheHeaderTextsAreDrawn)
{
    HWND tab = Child(WC_TABCONTROLW, 0, 8, 0, 0, 300, 120);
    AddTab(tab, 0, u"General", 0);
    AddTab(tab, 1, u"Display", 0);
    Image img = RenderWindow(tab);
    RECT first{}, second{};
    SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    SendMessageW(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    // Text pixels inside each tab; the current one rises above the other.
    auto dark = [&](const RECT& r) {
        int n = 0;
        for (int y = r.top + 2; y < r.bottom - 2; ++y)
            for (int x = r.left + 3; x < r.right - 3; ++x)
                n += img.At(x, y) == GetSysColor(COLOR_BTNTEXT);
        return n;
    };
    EXPECT_GT(dark(first), 10);
    EXPECT_GT(dark(second), 10);
    EXPECT_EQ(img.At(first.left + 10, first.top - 1), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_NE(img.At(second.left + 10, second.top - 1), GetSysColor(COLOR_BTNHIGHLIGHT));
}
TEST_F(TabsAndHeaders, aDraggedColumnMovesWhereItIsDroppedUnlessTheParentRefuses)
{
    HWND header = Child(WC_HEADERW, HDS_BUTTONS | HDS_DRAGDROP, 9, 0, 0, 400, 24);
    AddColumn(header, 0, u"Name", 100);
    AddColumn(header, 1, u"Date", 100);
    AddColumn(header, 2, u"Size", 100);
    auto order = [&] {
        int o[3] = {};
        SendMessageW(header, HDM_GETORDERARRAY, 3, reinterpret_cast<LPARAM>(o));
        return std::vector<int>(o, o + 3);
    };
    std::uint64_t clock = 7000000;
    auto drag = [&](int from, int to) {
        told.clear();
        UseTestClock(clock += 10000); // never a double click
        MouseDown(ScreenPoint(header, from, 10));
        PumpUntilIdle();
        MouseMove(ScreenPoint(header, (from + to) / 2, 10));
        PumpUntilIdle();
        MouseMove(ScreenPoint(header, to, 10));
        PumpUntilIdle();
        MouseUp(ScreenPoint(header, to, 10));
        PumpUntilIdle();
    };
    struct Case
    {
        UINT refused;
        int from, to;
        std::vector<UINT> codes;
        std::vector<int> order;
    };
    const Case cases[] = {
        {0, 50, 250, {HDN_BEGINDRAG, HDN_ENDDRAG}, {1, 2, 0}},         // Name to the end
        {HDN_ENDDRAG, 50, 250, {HDN_BEGINDRAG, HDN_ENDDRAG}, {1, 2, 0}}, // refused at the drop
        {HDN_BEGINDRAG, 50, 250, {HDN_BEGINDRAG}, {1, 2, 0}},          // refused at the start
        {0, 150, 150, {HDN_ITEMCLICKW}, {1, 2, 0}},                    // no move: a click on Size
        {0, 250, 20, {HDN_BEGINDRAG, HDN_ENDDRAG}, {0, 1, 2}},         // Name back to the front
    };
    for (const auto& c : cases)
    {
        refuse.clear();
        if (c.refused)
            refuse.insert(c.refused);
        drag(c.from, c.to);
        EXPECT_EQ(Codes(), c.codes) << c.from << " to " << c.to;
        EXPECT_EQ(order(), c.order) << c.from << " to " << c.to;
    }
    // The drop position handed over is the display position under the pointer.
    refuse.clear();
    drag(50, 150);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1].item, 0);
    EXPECT_EQ(told[1].width, 1);
}
} // namespace

TEST_F(TabsAndHeaders, aHeadingDrawsItsImageBeforeOrAfterItsTextWhenItsFormatAsks)
{
    constexpr COLORREF kRed = RGB(220, 0, 0), kBlue = RGB(0, 0, 220);
    HWND header = Child(WC_HEADERW, 0, 9, 0, 0, 480, 24);
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 1);
    for (COLORREF c : {kRed, kBlue})
    {
        HBITMAP picture = SolidPicture(c);
        ASSERT_GE(ImageList_AddMasked(images, picture, RGB(255, 0, 255)), 0);
        DeleteObject(picture);
    }
    EXPECT_EQ(SendMessageW(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images)), 0);
    struct Case
    {
        const char16_t* text;
        int fmt;
        int image;
        COLORREF colour; // the picture expected; 0: none
        bool onRight;
    };
    const Case cases[] = {
        {u"Name", HDF_STRING | HDF_IMAGE, 0, kRed, false},
        {u"Size", HDF_STRING | HDF_IMAGE | HDF_BITMAP_ON_RIGHT, 1, kBlue, true},
        {u"Type", HDF_STRING | HDF_RIGHT | HDF_IMAGE | HDF_BITMAP_ON_RIGHT, 0, kRed, true},
        {u"Date", HDF_STRING, 1, 0, false},                // no HDF_IMAGE: no picture
        {u"Attr", HDF_STRING | HDF_IMAGE, 5, 0, false},    // no such picture
    };
    int at = 0;
    for (const Case& c : cases)
    {
        HDITEMW item{};
        item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT | HDI_IMAGE;
        item.pszText = const_cast<LPWSTR>(c.text);
        item.cxy = 96;
        item.fmt = c.fmt;
        item.iImage = c.image;
        SendMessageW(header, HDM_INSERTITEMW, static_cast<WPARAM>(at++), reinterpret_cast<LPARAM>(&item));
    }
    Image img = RenderWindow(header);
    SavePng(img, lumiotest::ArtifactPath("header-images.png"));
    auto count = [&](const RECT& r, COLORREF colour) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += img.At(x, y) == colour;
        return n;
    };
    for (int i = 0; i < at; ++i)
    {
        const Case& c = cases[i];
        RECT r{};
        ASSERT_TRUE(SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)));
        const int mid = (r.left + r.right) / 2;
        const RECT left{r.left, r.top, mid, r.bottom}, right{mid, r.top, r.right, r.bottom};
        if (!c.colour)
        {
            EXPECT_EQ(count(r, kRed) + count(r, kBlue), 0) << i;
            continue;
        }
        // The whole picture, in its half of the heading, centred in the height.
        EXPECT_EQ(count(c.onRight ? right : left, c.colour), 16 * 16) << i;
        EXPECT_EQ(count(c.onRight ? left : right, c.colour), 0) << i;
        const int top = (r.top + r.bottom - 16) / 2;
        const int x = c.onRight ? r.right - 6 - 8 : r.left + 6 + 8;
        EXPECT_EQ(img.At(x, top), c.colour) << i;
        EXPECT_EQ(img.At(x, top + 15), c.colour) << i;
        EXPECT_NE(img.At(x, top - 1), c.colour) << i;
        EXPECT_NE(img.At(x, top + 16), c.colour) << i;
    }
    // The text gives way to a picture on its left: "Name" starts after it.
    RECT first{};
    SendMessageW(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    int textLeft = -1;
    for (int x = first.left + 1; x < first.right && textLeft < 0; ++x)
        for (int y = first.top + 2; y < first.bottom - 2; ++y)
            if (img.At(x, y) == GetSysColor(COLOR_BTNTEXT))
            {
                textLeft = x;
                break;
            }
    EXPECT_GE(textLeft, first.left + 6 + 16 + 4);
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageW(header, HDM_GETIMAGELIST, 0, 0)), images);
    SendMessageW(header, HDM_SETIMAGELIST, 0, 0);
    ImageList_Destroy(images);
}

} // namespace tab_header_test
