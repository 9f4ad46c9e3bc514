#include "GdiSupport.h"

#include "Platform/windows/SystemMetrics.h"
#include "Platform/win32/Utf.h"

namespace draw_test {

using namespace support;

namespace
{
class Draw : public GdiTest
{
};

const COLORREF White = RGB(255, 255, 255), Black = RGB(0, 0, 0), Red = RGB(255, 0, 0), Blue = RGB(0, 0, 255);

HFONT TestFont(int height = -14, int weight = FW_NORMAL)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    std::u16string face = u"Tahoma";
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    return CreateFontIndirectW(&lf);
}
} // namespace

TEST_F(Draw, lineLeavesOutItsEndPoint)
{
    struct Case
    {
        int x0, y0, x1, y1;
        int pixels;
    };
    for (Case c : {Case{1, 1, 6, 1, 5}, Case{1, 1, 1, 6, 5}, Case{1, 1, 6, 6, 5}, Case{6, 6, 1, 1, 5}})
    {
        Canvas cv(8, 8);
        MoveToEx(cv.dc, c.x0, c.y0, nullptr);
        LineTo(cv.dc, c.x1, c.y1);
        EXPECT_EQ(cv.CountOf(Black), c.pixels) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
        EXPECT_EQ(cv.At(c.x0, c.y0), Black);
        EXPECT_EQ(cv.At(c.x1, c.y1), White);
        POINT cur;
        GetCurrentPositionEx(cv.dc, &cur);
        EXPECT_EQ(cur.x, c.x1);
    }
}

TEST_F(Draw, rectangleExcludesItsRightAndBottomEdges)
{
    Canvas cv(10, 10);
    HBRUSH red = CreateSolidBrush(Red);
    HGDIOBJ oldBrush = SelectObject(cv.dc, red);
    Rectangle(cv.dc, 2, 2, 7, 6);
    EXPECT_EQ(cv.Ink(White).left, 2);
    EXPECT_EQ(cv.Ink(White).right, 7);
    EXPECT_EQ(cv.Ink(White).bottom, 6);
    EXPECT_EQ(cv.At(2, 2), Black); // the pen outline
    EXPECT_EQ(cv.At(6, 5), Black);
    EXPECT_EQ(cv.At(3, 3), Red); // the brush inside
    EXPECT_EQ(cv.At(5, 4), Red);
    // Without a pen the filled area is one pixel smaller.
    cv.Fill(White);
    HGDIOBJ oldPen = SelectObject(cv.dc, GetStockObject(NULL_PEN));
    Rectangle(cv.dc, 2, 2, 7, 6);
    RECT ink = cv.Ink(White);
    EXPECT_EQ(ink.right, 6);
    EXPECT_EQ(ink.bottom, 5);
    EXPECT_EQ(cv.At(2, 2), Red);
    SelectObject(cv.dc, oldPen);
    SelectObject(cv.dc, oldBrush);
    DeleteObject(red);
}

TEST_F(Draw, filledShapesStayInsideTheirRectangle)
{
    struct Case
    {
        const char* name;
        std::function<void(HDC)> draw;
    };
    const Case cases[] = {
        {"Ellipse", [](HDC dc) { Ellipse(dc, 3, 4, 23, 18); }},
        {"RoundRect", [](HDC dc) { RoundRect(dc, 3, 4, 23, 18, 6, 6); }},
        {"Polygon",
         [](HDC dc) {
             POINT pts[] = {{3, 4}, {22, 4}, {12, 17}};
             Polygon(dc, pts, 3);
         }},
        {"Pie", [](HDC dc) { Pie(dc, 3, 4, 23, 18, 23, 11, 13, 4); }},
    };
    for (const auto& c : cases)
    {
        Canvas cv(30, 24);
        HBRUSH red = CreateSolidBrush(Red);
        HGDIOBJ old = SelectObject(cv.dc, red);
        c.draw(cv.dc);
        SelectObject(cv.dc, old);
        DeleteObject(red);
        RECT ink = cv.Ink(White);
        EXPECT_GE(ink.left, 3) << c.name;
        EXPECT_GE(ink.top, 4) << c.name;
        EXPECT_LE(ink.right, 23) << c.name;
        EXPECT_LE(ink.bottom, 18) << c.name;
        EXPECT_GT(cv.CountOf(Red), 10) << c.name;
        EXPECT_GT(cv.CountOf(Black), 10) << c.name;
    }
}

TEST_F(Draw, fillRectAcceptsSystemColourNumbers)
{
    Canvas cv(4, 4);
    RECT r{0, 0, 4, 4};
    FillRect(cv.dc, &r, reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_HIGHLIGHT + 1)));
    EXPECT_EQ(cv.At(3, 3), GetSysColor(COLOR_HIGHLIGHT));
    RECT frame{0, 0, 4, 4};
    HBRUSH blue = CreateSolidBrush(Blue);
    FrameRect(cv.dc, &frame, blue);
    DeleteObject(blue);
    EXPECT_EQ(cv.At(0, 0), Blue);
    EXPECT_EQ(cv.At(3, 3), Blue);
    EXPECT_EQ(cv.At(1, 1), GetSysColor(COLOR_HIGHLIGHT));
    InvertRect(cv.dc, &frame);
    EXPECT_EQ(cv.At(0, 0), RGB(255, 255, 0));
}

TEST_F(Draw, hatchGapsFollowTheBackgroundMode)
{
    struct Case
    {
        int mode;
        COLORREF gap;
    };
    for (Case c : {Case{OPAQUE, Blue}, Case{TRANSPARENT, White}})
    {
        Canvas cv(16, 16);
        HBRUSH hatch = CreateHatchBrush(HS_CROSS, Red);
        SetBkColor(cv.dc, Blue);
        SetBkMode(cv.dc, c.mode);
        HGDIOBJ oldBrush = SelectObject(cv.dc, hatch);
        HGDIOBJ oldPen = SelectObject(cv.dc, GetStockObject(NULL_PEN));
        Rectangle(cv.dc, 0, 0, 17, 17);
        SelectObject(cv.dc, oldPen);
        SelectObject(cv.dc, oldBrush);
        DeleteObject(hatch);
        int red = cv.CountOf(Red), gaps = cv.CountOf(c.gap);
        EXPECT_EQ(red, 4 * 15) << c.mode; // one line each way per 8 pixels
        EXPECT_EQ(red + gaps, 256) << c.mode;
    }
}

TEST_F(Draw, monochromePatternBrushTakesTextAndBackgroundColours)
{
    // A 2x2 checker: 1 bits at (0,0) and (1,1).
    const WORD rows[2] = {0x80, 0x40};
    HBITMAP pattern = CreateBitmap(2, 2, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(pattern);
    DeleteObject(pattern);
    Canvas cv(4, 2);
    SetTextColor(cv.dc, Red);
    SetBkColor(cv.dc, Blue);
    RECT r{0, 0, 4, 2};
    FillRect(cv.dc, &r, brush);
    DeleteObject(brush);
    EXPECT_EQ(cv.At(0, 0), Blue); // 1 bit: background colour
    EXPECT_EQ(cv.At(1, 0), Red);  // 0 bit: text colour
    EXPECT_EQ(cv.At(1, 1), Blue);
    EXPECT_EQ(cv.At(2, 0), Blue);
}

TEST_F(Draw, clipRegionAndViewportOriginApply)
{
    Canvas cv(20, 20);
    HRGN clip = CreateRectRgn(5, 5, 10, 10);
    EXPECT_EQ(SelectClipRgn(cv.dc, clip), SIMPLEREGION);
    DeleteObject(clip); // the DC keeps its own copy
    RECT all{0, 0, 20, 20};
    HBRUSH red = CreateSolidBrush(Red);
    FillRect(cv.dc, &all, red);
    RECT ink = cv.Ink(White);
    EXPECT_EQ(ink.left, 5);
    EXPECT_EQ(ink.right, 10);
    EXPECT_EQ(cv.CountOf(Red), 25);
    RECT box;
    EXPECT_EQ(GetClipBox(cv.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 5);
    SelectClipRgn(cv.dc, nullptr);

    cv.Fill(White);
    int saved = SaveDC(cv.dc);
    SetViewportOrgEx(cv.dc, 10, 10, nullptr);
    RECT r{0, 0, 2, 2};
    FillRect(cv.dc, &r, red);
    EXPECT_EQ(cv.At(10, 10), Red);
    EXPECT_EQ(cv.At(0, 0), White);
    POINT p{0, 0};
    LPtoDP(cv.dc, &p, 1);
    EXPECT_EQ(p.x, 10);
    ExcludeClipRect(cv.dc, 0, 0, 20, 20);
    EXPECT_EQ(GetPixel(cv.dc, 0, 0), CLR_INVALID); // outside the clip
    RestoreDC(cv.dc, saved);
    POINT org;
    GetViewportOrgEx(cv.dc, &org);
    EXPECT_EQ(org.x, 0);
    EXPECT_EQ(GetPixel(cv.dc, 10, 10), Red);
    DeleteObject(red);
}

TEST_F(Draw, extentsAreReadBackAsSetInTheScalableModes)
{
    Canvas cv(40, 40);
    SIZE window{}, viewport{};
    ASSERT_TRUE(GetWindowExtEx(cv.dc, &window));
    ASSERT_TRUE(GetViewportExtEx(cv.dc, &viewport));
    EXPECT_EQ(window.cx, 1) << "MM_TEXT";
    EXPECT_EQ(viewport.cx, 1);
    SetMapMode(cv.dc, MM_ANISOTROPIC);
    SetWindowExtEx(cv.dc, 100, 50, nullptr);
    SetViewportExtEx(cv.dc, 200, -100, nullptr);
    GetWindowExtEx(cv.dc, &window);
    GetViewportExtEx(cv.dc, &viewport);
    EXPECT_EQ(window.cx, 100);
    EXPECT_EQ(window.cy, 50);
    EXPECT_EQ(viewport.cx, 200);
    EXPECT_EQ(viewport.cy, -100);
    EXPECT_FALSE(GetWindowExtEx(nullptr, &window));
}

TEST_F(Draw, regionsCombineAsSets)
{
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 0, 15, 10), out = CreateRectRgn(0, 0, 0, 0);
    struct Case
    {
        int mode;
        int type;
        RECT box;
    };
    for (Case c : {Case{RGN_AND, SIMPLEREGION, {5, 0, 10, 10}}, Case{RGN_OR, SIMPLEREGION, {0, 0, 15, 10}},
                   Case{RGN_DIFF, SIMPLEREGION, {0, 0, 5, 10}}, Case{RGN_XOR, COMPLEXREGION, {0, 0, 15, 10}}})
    {
        EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.type) << c.mode;
        RECT box;
        GetRgnBox(out, &box);
        EXPECT_TRUE(EqualRect(&box, &c.box)) << c.mode;
    }
    EXPECT_FALSE(PtInRegion(out, 7, 5)); // the XOR leaves out the overlap
    EXPECT_TRUE(PtInRegion(out, 2, 5));
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(out);
}

TEST_F(Draw, selectedObjectIsNotDeletedUnderTheDc)
{
    Canvas cv(4, 4);
    HBRUSH red = CreateSolidBrush(Red);
    HGDIOBJ old = SelectObject(cv.dc, red);
    EXPECT_FALSE(DeleteObject(red));
    RECT r{0, 0, 4, 4};
    PatBlt(cv.dc, 0, 0, 4, 4, PATCOPY);
    EXPECT_EQ(cv.At(1, 1), Red);
    SelectObject(cv.dc, old); // released now that nothing holds it
    EXPECT_EQ(GetObjectType(red), 0u);
    (void)r;
}

TEST_F(Draw, focusRectangleInvertsEveryOtherPixelAndComesOffAgain)
{
    Canvas cv(10, 6, RGB(10, 20, 30));
    RECT r{1, 1, 9, 5};
    DrawFocusRect(cv.dc, &r);
    EXPECT_EQ(cv.CountOf(RGB(10, 20, 30)), 60 - 10); // half of the 20 frame pixels
    EXPECT_NE(cv.At(1, 1), cv.At(2, 1)); // dotted
    EXPECT_EQ(cv.At(4, 3), RGB(10, 20, 30)); // inside untouched
    DrawFocusRect(cv.dc, &r);
    EXPECT_EQ(cv.CountOf(RGB(10, 20, 30)), 60);
}

TEST_F(Draw, edgesUseTheThreeDimensionalColours)
{
    Canvas cv(10, 10);
    RECT r{0, 0, 10, 10};
    DrawEdge(cv.dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.right, 8);
    EXPECT_EQ(cv.At(0, 5), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(cv.At(9, 5), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(cv.At(1, 5), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(cv.At(8, 5), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(cv.At(5, 5), White);
}

TEST_F(Draw, textExtentMatchesTheDrawnText)
{
    Canvas cv(200, 40);
    HFONT font = TestFont();
    HGDIOBJ old = SelectObject(cv.dc, font);
    SIZE size;
    ASSERT_TRUE(GetTextExtentPoint32W(cv.dc, u"Lumio", 5, &size));
    TEXTMETRICW tm;
    GetTextMetricsW(cv.dc, &tm);
    EXPECT_EQ(size.cy, tm.tmHeight);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    SetBkMode(cv.dc, TRANSPARENT);
    TextOutW(cv.dc, 10, 5, u"Lumio", 5);
    RECT ink = cv.Ink(White);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 10 + size.cx + 1);
    EXPECT_GT(ink.right, 10 + size.cx / 2);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.bottom, 5 + tm.tmHeight);
    // Opaque mode paints the text cell in the background colour.
    cv.Fill(White);
    SetBkMode(cv.dc, OPAQUE);
    SetBkColor(cv.dc, Blue);
    TextOutW(cv.dc, 10, 5, u"Lumio", 5);
    RECT cell = cv.Ink(White);
    EXPECT_EQ(cell.left, 10);
    EXPECT_EQ(cell.top, 5);
    EXPECT_EQ(cell.right, 10 + size.cx);
    EXPECT_EQ(cell.bottom, 5 + size.cy);
    // Right-aligned on the baseline ends at x.
    cv.Fill(White);
    SetTextAlign(cv.dc, TA_RIGHT | TA_BASELINE);
    TextOutW(cv.dc, 150, 30, u"Lumio", 5);
    cell = cv.Ink(White);
    EXPECT_EQ(cell.right, 150);
    EXPECT_EQ(cell.top, 30 - tm.tmAscent);
    SelectObject(cv.dc, old);
    DeleteObject(font);
}

TEST_F(Draw, drawTextCalcRectAgreesWithWhatItDraws)
{
    struct Case
    {
        const char16_t* text;
        UINT format;
        int width;
        int lines;
    };
    const Case cases[] = {
        {u"Single line of text", DT_SINGLELINE, 300, 1},
        {u"Words that wrap onto several lines in a narrow box", DT_WORDBREAK, 120, 0},
        // Chinese has no blanks: lines break between ideographs.
        {u"它在后台运行，并且在任务栏通知区域显示如下所示的相机图标。", DT_WORDBREAK, 120, 0},
        {u"First line\nSecond, longer line\nThird", 0, 300, 3},
        {u"Centred\nlines", DT_CENTER, 200, 2},
    };
    HFONT font = TestFont();
    for (const auto& c : cases)
    {
        Canvas cv(320, 200);
        HGDIOBJ old = SelectObject(cv.dc, font);
        TEXTMETRICW tm;
        GetTextMetricsW(cv.dc, &tm);
        RECT calc{10, 10, 10 + c.width, 10};
        int height = DrawTextW(cv.dc, c.text, -1, &calc, c.format | DT_CALCRECT);
        EXPECT_EQ(cv.Ink(White).right, 0) << "DT_CALCRECT draws nothing";
        EXPECT_EQ(height, calc.bottom - calc.top);
        EXPECT_EQ(height % tm.tmHeight, 0);
        if (c.lines)
            EXPECT_EQ(height / tm.tmHeight, c.lines);
        else
            EXPECT_GT(height / tm.tmHeight, 1);
        EXPECT_LE(calc.right - calc.left, c.width);
        RECT draw = calc;
        if (c.format & DT_CENTER)
            draw.right = 10 + c.width;
        SetBkMode(cv.dc, TRANSPARENT);
        EXPECT_EQ(DrawTextW(cv.dc, c.text, -1, &draw, c.format | DT_NOCLIP), height);
        RECT ink = cv.Ink(White);
        RECT bound = c.format & DT_CENTER ? draw : calc;
        EXPECT_GE(ink.left, bound.left - 1); // a glyph may overhang its advance by a pixel
        EXPECT_LE(ink.right, bound.right + 1);
        EXPECT_GE(ink.top, calc.top);
        EXPECT_LE(ink.bottom, calc.bottom);
        EXPECT_GT(ink.bottom, calc.bottom - tm.tmHeight); // the last line is there
        SelectObject(cv.dc, old);
    }
    DeleteObject(font);
}

TEST_F(Draw, drawTextPlacesSingleLinesInTheRectangle)
{
    HFONT font = TestFont();
    struct Case
    {
        UINT format;
        bool right, bottom, centreH, centreV;
    };
    for (Case c : {Case{DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, true, true, false, false},
                   Case{DT_SINGLELINE | DT_CENTER | DT_VCENTER, false, false, true, true}})
    {
        Canvas cv(200, 100);
        HGDIOBJ old = SelectObject(cv.dc, font);
        SIZE size;
        GetTextExtentPoint32W(cv.dc, u"Mid", 3, &size);
        SetBkColor(cv.dc, Blue); // opaque: the cell shows where the text went
        RECT r{0, 0, 200, 100};
        DrawTextW(cv.dc, u"Mid", -1, &r, c.format);
        RECT cell = cv.Ink(White);
        if (c.right)
        {
            EXPECT_EQ(cell.right, 200);
        }
        if (c.bottom)
        {
            EXPECT_EQ(cell.bottom, 100);
        }
        if (c.centreH)
        {
            EXPECT_EQ(cell.left, (200 - size.cx) / 2);
        }
        if (c.centreV)
        {
            EXPECT_EQ(cell.top, (100 - size.cy) / 2);
        }
        SelectObject(cv.dc, old);
    }
    DeleteObject(font);
}

TEST_F(Draw, drawTextEllipsesAndPrefixes)
{
    HFONT font = TestFont();
    Canvas cv(300, 60);
    HGDIOBJ old = SelectObject(cv.dc, font);
    SetBkMode(cv.dc, TRANSPARENT);
    // Too long for 80 pixels: cut with "..." and kept inside even without clipping.
    for (UINT ellipsis : {static_cast<UINT>(DT_END_ELLIPSIS), static_cast<UINT>(DT_PATH_ELLIPSIS),
                          static_cast<UINT>(DT_WORD_ELLIPSIS)})
    {
        cv.Fill(White);
        RECT r{0, 0, 80, 20};
        DrawTextW(cv.dc, u"/home/user/Pictures/Holiday/IMG_0001.JPG", -1, &r, DT_SINGLELINE | DT_NOCLIP | ellipsis);
        EXPECT_LE(cv.Ink(White).right, 80) << ellipsis;
        EXPECT_GT(cv.Ink(White).right, 40) << ellipsis;
    }
    // DT_MODIFYSTRING writes the shortened path back: its start and its
    // file name, "..." between, as wide as what was drawn.
    {
        const std::u16string path = u"/home/user/Pictures/Holiday/IMG_0001.JPG";
        std::vector<char16_t> buffer(path.begin(), path.end());
        buffer.resize(path.size() + 5, 0);
        cv.Fill(White);
        RECT r{0, 0, 120, 20};
        DrawTextExW(cv.dc, buffer.data(), int(path.size()), &r,
                    DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING, nullptr);
        const std::u16string shown(buffer.data());
        EXPECT_LT(shown.size(), path.size());
        EXPECT_NE(shown.find(u"..."), std::u16string::npos) << win32::Utf16ToUtf8(shown);
        EXPECT_EQ(shown.substr(shown.size() - 12), u"IMG_0001.JPG") << win32::Utf16ToUtf8(shown);
        SIZE drawn{};
        GetTextExtentPoint32W(cv.dc, shown.c_str(), int(shown.size()), &drawn);
        EXPECT_LE(drawn.cx, 120);
        // Without the flag, or when the text fits, the buffer stays as it is.
        std::vector<char16_t> kept(path.begin(), path.end());
        kept.resize(path.size() + 5, 0);
        DrawTextExW(cv.dc, kept.data(), int(path.size()), &r, DT_SINGLELINE | DT_PATH_ELLIPSIS, nullptr);
        EXPECT_EQ(std::u16string(kept.data()), path);
        RECT wide{0, 0, 2000, 20};
        DrawTextExW(cv.dc, kept.data(), int(path.size()), &wide, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING,
                    nullptr);
        EXPECT_EQ(std::u16string(kept.data()), path);
    }
    // "&File" underlines the F and draws no '&'; DT_NOPREFIX draws the '&'.
    SIZE amp, f;
    GetTextExtentPoint32W(cv.dc, u"&", 1, &amp);
    GetTextExtentPoint32W(cv.dc, u"F", 1, &f);
    TEXTMETRICW tm;
    GetTextMetricsW(cv.dc, &tm);
    cv.Fill(White);
    RECT r{0, 0, 300, 60};
    DrawTextW(cv.dc, u"&File", -1, &r, DT_SINGLELINE);
    RECT prefixed = cv.Ink(White);
    int underlineRow = tm.tmAscent + 1;
    bool underlined = false;
    for (int y = tm.tmAscent + 1; y < tm.tmHeight && !underlined; ++y)
    {
        int run = 0;
        for (int x = 0; x < f.cx; ++x)
            run += cv.At(x, y) != White;
        if (run >= f.cx - 2)
        {
            underlined = true;
            underlineRow = y;
        }
    }
    EXPECT_TRUE(underlined);
    for (int x = f.cx + 2; x < 300; ++x)
        EXPECT_EQ(cv.At(x, underlineRow), White) << x; // only the F
    cv.Fill(White);
    DrawTextW(cv.dc, u"&File", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
    RECT plain = cv.Ink(White);
    EXPECT_GT(plain.right - prefixed.right, amp.cx / 2);
    cv.Fill(White);
    RECT calc{0, 0, 0, 0};
    DrawTextW(cv.dc, u"A&&B", -1, &calc, DT_SINGLELINE | DT_CALCRECT);
    SIZE ab;
    GetTextExtentPoint32W(cv.dc, u"A&B", 3, &ab);
    EXPECT_EQ(calc.right, ab.cx);
    SelectObject(cv.dc, old);
    DeleteObject(font);
}

// Lines are shaped once and drawn again from their kept glyphs: the first and
// the later draws of a line put the same pixels where TextOutW, which shapes
// every time, does, in each font and script; a font or width of its own gets
// lines of its own.
TEST_F(Draw, drawTextDrawsLinesAgainAsTextOutDoes)
{
    struct Face
    {
        const char16_t* name;
        int height, weight;
        bool italic;
    };
    const Face faces[] = {{u"Tahoma", -14, FW_NORMAL, false}, {u"Tahoma", -14, FW_BOLD, true},
                          {u"Courier New", -12, FW_NORMAL, false}, {u"Times New Roman", -20, FW_NORMAL, false}};
    const char16_t* texts[] = {u"Item 42", u"\u00c5ngstr\u00f6m fa\u00e7ade", u"\u6f22\u5b57\u3068\u304b\u306a",
                               u"Hello \u05e9\u05dc\u05d5\u05dd world", u"\u0627\u0644\u0639\u0631\u0628\u064a\u0629",
                               u"office affluent", u"a\u0301e\u0300"};
    for (const Face& face : faces)
    {
        LOGFONTW lf{};
        lf.lfHeight = face.height;
        lf.lfWeight = face.weight;
        lf.lfItalic = face.italic;
        std::u16string name = face.name;
        std::copy(name.begin(), name.end(), lf.lfFaceName);
        HFONT font = CreateFontIndirectW(&lf);
        for (const char16_t* text : texts)
        {
            const int length = int(std::char_traits<char16_t>::length(text));
            Canvas shaped(300, 40), first(300, 40), again(300, 40);
            for (Canvas* cv : {&shaped, &first, &again})
            {
                SelectObject(cv->dc, font);
                SetBkMode(cv->dc, TRANSPARENT);
                SetTextColor(cv->dc, Blue);
            }
            TextOutW(shaped.dc, 7, 5, text, length);
            RECT r{7, 5, 295, 35};
            DrawTextW(first.dc, text, length, &r, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
            DrawTextW(again.dc, text, length, &r, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
            ASSERT_GT(shaped.CountOf(White), 0);
            ASSERT_LT(shaped.CountOf(White), shaped.w * shaped.h) << "nothing drawn";
            int firstOff = 0, againOff = 0;
            for (int y = 0; y < shaped.h; ++y)
                for (int x = 0; x < shaped.w; ++x)
                {
                    firstOff += first.Raw(x, y) != shaped.Raw(x, y);
                    againOff += again.Raw(x, y) != shaped.Raw(x, y);
                }
            EXPECT_EQ(firstOff, 0) << std::string(name.begin(), name.end()) << " " << face.weight << " text " << int(text[0]);
            EXPECT_EQ(againOff, 0) << std::string(name.begin(), name.end()) << " " << face.weight << " text " << int(text[0]);
            for (Canvas* cv : {&shaped, &first, &again})
                SelectObject(cv->dc, cv->old);
        }
        DeleteObject(font);
    }
    // A line cut to fit is cut again the same way, and at another width anew.
    HFONT font = TestFont();
    const char16_t* path = u"/home/user/Pictures/Holiday/IMG_0001.JPG";
    std::vector<RECT> inks;
    for (int width : {80, 80, 140, 80})
    {
        Canvas cv(300, 30);
        HGDIOBJ old = SelectObject(cv.dc, font);
        SetBkMode(cv.dc, TRANSPARENT);
        RECT r{0, 0, width, 20};
        DrawTextW(cv.dc, path, -1, &r, DT_SINGLELINE | DT_NOCLIP | DT_END_ELLIPSIS);
        inks.push_back(cv.Ink(White));
        EXPECT_LE(inks.back().right, width);
        SelectObject(cv.dc, old);
    }
    EXPECT_EQ(inks[1].right, inks[0].right);
    EXPECT_EQ(inks[3].right, inks[0].right);
    EXPECT_GT(inks[2].right, inks[0].right + 30);
    DeleteObject(font);
}

TEST_F(Draw, fontHeightsFollowTheSignConvention)
{
    Canvas cv(10, 10);
    HFONT em = TestFont(-20), cell = TestFont(20);
    TEXTMETRICW a, b;
    HGDIOBJ old = SelectObject(cv.dc, em);
    GetTextMetricsW(cv.dc, &a);
    SelectObject(cv.dc, cell);
    GetTextMetricsW(cv.dc, &b);
    SelectObject(cv.dc, old);
    EXPECT_GT(a.tmHeight, 20); // character height 20: the cell is taller
    EXPECT_EQ(a.tmInternalLeading, a.tmHeight - 20);
    EXPECT_LE(std::abs(b.tmHeight - 20), 1); // cell height 20
    LOGFONTW lf{};
    EXPECT_EQ(GetObjectW(em, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -20);
    WCHAR face[LF_FACESIZE];
    SelectObject(cv.dc, em);
    GetTextFaceW(cv.dc, LF_FACESIZE, face);
    EXPECT_EQ(std::u16string(face), u"DejaVu Sans");
    SelectObject(cv.dc, old);
    DeleteObject(em);
    DeleteObject(cell);
}

TEST_F(Draw, disabledStateEmbossesWithHighlightAndShadow)
{
    Canvas cv(80, 30, RGB(200, 200, 200));
    HFONT font = TestFont(-16, FW_BOLD);
    HGDIOBJ old = SelectObject(cv.dc, font);
    EXPECT_TRUE(DrawStateW(cv.dc, nullptr, nullptr, reinterpret_cast<LPARAM>(u"Off"), 0, 5, 5, 0, 0,
                           DST_TEXT | DSS_DISABLED));
    EXPECT_GT(cv.CountOf(GetSysColor(COLOR_3DHILIGHT)), 0);
    EXPECT_GT(cv.CountOf(GetSysColor(COLOR_3DSHADOW)), 0);
    EXPECT_EQ(cv.CountOf(Black), 0); // nothing in the normal text colour
    cv.Fill(RGB(200, 200, 200));
    DrawStateW(cv.dc, nullptr, nullptr, reinterpret_cast<LPARAM>(u"On"), 0, 5, 5, 0, 0, DST_TEXT | DSS_NORMAL);
    EXPECT_GT(cv.Ink(RGB(200, 200, 200)).right, 5);
    SelectObject(cv.dc, old);
    DeleteObject(font);
}

TEST_F(Draw, frameControlsDrawTheirStates)
{
    struct Case
    {
        UINT type, state;
        int x, y;
        COLORREF expected;
    };
    // Raised and sunken push buttons; a check box's inside and its mark.
    const Case cases[] = {
        {DFC_BUTTON, DFCS_BUTTONPUSH, 0, 0, GetSysColor(COLOR_3DLIGHT)},
        {DFC_BUTTON, DFCS_BUTTONPUSH, 19, 19, GetSysColor(COLOR_3DDKSHADOW)},
        {DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED, 0, 0, GetSysColor(COLOR_BTNSHADOW)},
        {DFC_BUTTON, DFCS_BUTTONPUSH, 10, 10, GetSysColor(COLOR_BTNFACE)},
        {DFC_BUTTON, DFCS_BUTTONCHECK, 3, 3, GetSysColor(COLOR_WINDOW)},
    };
    for (const auto& c : cases)
    {
        Canvas cv(20, 20, RGB(1, 2, 3));
        RECT r{0, 0, 20, 20};
        EXPECT_TRUE(DrawFrameControl(cv.dc, &r, c.type, c.state));
        EXPECT_EQ(cv.At(c.x, c.y), c.expected) << std::hex << c.state;
    }
    Canvas checked(20, 20);
    RECT r{0, 0, 20, 20};
    DrawFrameControl(checked.dc, &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    EXPECT_GT(checked.CountOf(GetSysColor(COLOR_BTNTEXT)), 5);
    EXPECT_FALSE(DrawFrameControl(checked.dc, &r, 99, 0));
}

} // namespace draw_test

namespace draw_test {
TEST_F(Draw, geometricPensHaveRoundEndsAndPaintADabForAZeroLengthLine)
{
    LOGBRUSH red{BS_SOLID, Red, 0};
    EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC, 9, nullptr, 0, nullptr), nullptr) << "no brush";
    struct Case
    {
        DWORD cap;
        int x1;            // the line runs from (10, 10) to (x1, 10)
        int least, most;   // red pixels
        bool pastTheEnd;   // (x1 + 3, 10) is painted
    };
    for (const Case c : {Case{PS_ENDCAP_ROUND, 20, 130, 160, true}, Case{PS_ENDCAP_FLAT, 20, 85, 95, false},
                         Case{PS_ENDCAP_ROUND, 10, 55, 75, true}, Case{PS_ENDCAP_FLAT, 10, 0, 0, false},
                         Case{PS_ENDCAP_SQUARE, 10, 81, 81, true}})
    {
        Canvas cv(32, 24);
        HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | c.cap | PS_JOIN_ROUND, 9, &red, 0, nullptr);
        ASSERT_NE(pen, nullptr);
        HGDIOBJ old = SelectObject(cv.dc, pen);
        MoveToEx(cv.dc, 10, 10, nullptr);
        LineTo(cv.dc, c.x1, 10);
        SelectObject(cv.dc, old);
        DeleteObject(pen);
        const int n = cv.CountOf(Red);
        EXPECT_GE(n, c.least) << c.cap << " to " << c.x1;
        EXPECT_LE(n, c.most) << c.cap << " to " << c.x1;
        EXPECT_EQ(cv.At(c.x1 + 3, 10) == Red, c.pastTheEnd) << c.cap << " to " << c.x1;
        EXPECT_EQ(cv.At(c.x1 + 6, 10), White) << "nothing beyond half the width";
    }
}
} // namespace draw_test
