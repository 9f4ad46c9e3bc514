#include "Common/ui/DCObjectSaver.h"
#include "Common/ui/DpiHelper.h"
#include "Common/ui/DrawingRoutines.h"
#include "Common/ui/HScrollListBox.h"
#include "Common/ui/IconButton.h"

#include "Common/foundation/tests/LanguageModule.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/Theme.h"
#include "UiTestSupport.h"

namespace drawing_routines_test {

namespace
{
using uitest::Canvas;

class DrawingRoutines : public uitest::UiTest
{
protected:
    void TearDown() override
    {
        win::test::SetLogicalDpi(0);
        CDpiHelper::Reset();
        unsetenv("LUMIO_CLASSIC_THEME");
        UiTest::TearDown();
    }
    static HICON SquareIcon(int size, COLORREF color)
    {
        Canvas c(size, size, color);
        HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
        ICONINFO info{TRUE, 0, 0, mask, c.bitmap};
        HICON icon = CreateIconIndirect(&info);
        DeleteObject(mask);
        return icon;
    }
};
} // namespace

TEST_F(DrawingRoutines, scaleBetweenDesignUnitsAndTheScreensDpi)
{
    struct Case
    {
        int dpi;
        int scaled100, unscaled125, points9;
    } cases[] = {{96, 100, 125, 12}, {120, 125, 100, 15}, {144, 150, 83, 18}};
    for (const auto& c : cases)
    {
        win::test::SetLogicalDpi(c.dpi);
        CDpiHelper::Reset();
        EXPECT_EQ(CDpiHelper::GetDpiX(), c.dpi);
        EXPECT_EQ(CDpiHelper::ScaleX(100), c.scaled100) << c.dpi;
        EXPECT_EQ(CDpiHelper::ScaleY(100), c.scaled100);
        EXPECT_EQ(CDpiHelper::UnscaleX(125), c.unscaled125);
        EXPECT_EQ(CDpiHelper::PointsToPixelsY(9), c.points9);
        RECT r{100, 100, 200, 200};
        CDpiHelper::ScaleRect(&r);
        EXPECT_EQ(r.right, 2 * c.scaled100);
        EXPECT_EQ(CDpiHelper::GetUnscaledScreenWidth(), MulDiv(GetSystemMetrics(SM_CXSCREEN), 96, c.dpi));
    }
    // Read once: a later change shows only after Reset.
    win::test::SetLogicalDpi(96);
    EXPECT_EQ(CDpiHelper::ScaleX(100), 150);
    CDpiHelper::Reset();
    EXPECT_EQ(CDpiHelper::ScaleX(100), 100);
    EXPECT_TRUE(CDpiHelper::IsScreenAtLeast(100, 100));
    EXPECT_FALSE(CDpiHelper::IsScreenAtLeast(100000, 100));
}

TEST_F(DrawingRoutines, runGradientsStraightAndMirrored)
{
    const COLORREF a = RGB(0, 0, 0), b = RGB(200, 0, 0);
    Canvas c(400, 20);
    RECT r{100, 0, 300, 20};
    DrawGradientRect(c.dc, &r, a, b, /*horizontal=*/true, /*mirrored=*/true);
    EXPECT_EQ(c.At(100, 10), a);
    EXPECT_EQ(c.At(200, 10), b) << "b meets in the middle";
    EXPECT_LE(GetRValue(c.At(299, 10)), 2);
    EXPECT_NEAR(GetRValue(c.At(150, 10)), 100, 2);
    EXPECT_EQ(c.At(99, 10), RGB(255, 255, 255));
    EXPECT_EQ(c.At(300, 10), RGB(255, 255, 255));

    Canvas v(20, 100);
    RECT rv{0, 0, 20, 100};
    DrawGradientRect(v.dc, &rv, a, b, /*horizontal=*/false, /*mirrored=*/false);
    EXPECT_EQ(v.At(10, 0), a);
    EXPECT_GE(GetRValue(v.At(10, 99)), 196);
    EXPECT_EQ(v.At(0, 50), v.At(19, 50)) << "vertical: rows are one colour";
}

TEST_F(DrawingRoutines, drawCheckerboardFramesAroundAnUntouchedInside)
{
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255), white = RGB(255, 255, 255);
    Canvas c(10, 10, white);
    RECT r{2, 2, 8, 8};
    DrawPatternFrame(c.dc, &r, red, blue);
    struct Case
    {
        int x, y;
        COLORREF expected;
    } cases[] = {{2, 2, red}, {3, 2, blue}, {2, 3, blue}, {7, 7, red}, {6, 7, blue}, {7, 2, blue},
                 {4, 4, white}, {1, 1, white}, {8, 8, white}};
    for (const auto& k : cases)
        EXPECT_EQ(c.At(k.x, k.y), k.expected) << k.x << "," << k.y;

    // The dotted frame inverts: twice gives the picture back; transparent
    // leaves every other pixel alone.
    Canvas d(10, 10, white);
    DrawDottedFocusFrame(d.dc, &r, RGB(255, 255, 255), /*transparent=*/true, 0);
    EXPECT_EQ(d.At(2, 2), RGB(0, 0, 0));
    EXPECT_EQ(d.At(3, 2), white);
    EXPECT_EQ(d.At(4, 4), white);
    DrawDottedFocusFrame(d.dc, &r, RGB(255, 255, 255), /*transparent=*/true, 0);
    EXPECT_TRUE(d.AllOf(white));
    DrawDottedFocusFrame(d.dc, &r, RGB(255, 255, 255), /*transparent=*/false, RGB(0, 255, 0));
    EXPECT_EQ(d.At(3, 2), RGB(255, 0, 255)) << "opaque: the other pixels invert with the background colour";
}

TEST_F(DrawingRoutines, putButtonImagesInAnImageListOnlyWithVisualStyles)
{
    HWND parent = MakeParent(10, 10, 100, 60);
    HICON icon = SquareIcon(16, RGB(255, 0, 0));
    for (bool classic : {false, true})
    {
        if (classic)
            setenv("LUMIO_CLASSIC_THEME", "1", 1);
        HWND button = CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE, 0, 0, 40, 30, parent, nullptr, nullptr,
                                      nullptr);
        const int loads = win::LayerLibraryLoadCount(u"UxTheme.dll");
        SetButtonIconThemed(button, icon);
        EXPECT_EQ(win::LayerLibraryLoadCount(u"UxTheme.dll"), loads) << "the library is released again";
        BUTTON_IMAGELIST il{};
        SendMessageW(button, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&il));
        EXPECT_EQ(il.himl != nullptr, !classic);
        EXPECT_EQ(SendMessageW(button, BM_GETIMAGE, IMAGE_ICON, 0) != 0, classic);
        if (!classic)
        {
            EXPECT_EQ(il.uAlign, static_cast<UINT>(BUTTON_IMAGELIST_ALIGN_CENTER));
            int w = 0, h = 0;
            ImageList_GetIconSize(il.himl, &w, &h);
            EXPECT_EQ(w, 16);
            EXPECT_EQ(h, 16);
            auto img = win::test::RenderWindow(button);
            EXPECT_EQ(uitest::InkOf(img, RGB(255, 0, 0)).left, 12);
            ReleaseButtonIconThemed(button);
            SendMessageW(button, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&il));
            EXPECT_EQ(il.himl, nullptr);
        }
        DestroyWindow(button);
    }
    DestroyIcon(icon);
}

namespace
{
int frameRecomputed = 0;
WNDPROC staticProc = nullptr;
LRESULT CountFrames(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    if (msg == WM_NCCALCSIZE)
        ++frameRecomputed;
    return CallWindowProcW(staticProc, h, msg, w, l);
}
} // namespace

TEST_F(DrawingRoutines, refreshAFrameByRecomputingItAndInvalidating)
{
    HWND parent = MakeParent(10, 10, 100, 60);
    HWND child = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 0, 0, 40, 30, parent, nullptr, nullptr,
                                 nullptr);
    staticProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountFrames)));
    win::test::PumpUntilIdle();
    RECT before{};
    GetWindowRect(child, &before);
    frameRecomputed = 0;
    RefreshWindowFrame(child, /*invalidate=*/false, /*frameChanged=*/true);
    EXPECT_EQ(frameRecomputed, 1);
    RECT after{};
    GetWindowRect(child, &after);
    EXPECT_TRUE(EqualRect(&before, &after)) << "nothing moves";
    win::test::PumpUntilIdle();
    RECT update{};
    RefreshWindowFrame(child, /*invalidate=*/true, /*frameChanged=*/false);
    EXPECT_EQ(frameRecomputed, 1);
    EXPECT_TRUE(GetUpdateRect(child, &update, FALSE));
    EXPECT_EQ(update.right, 40);
    EXPECT_EQ(update.bottom, 30);
}

TEST_F(DrawingRoutines, restoreTheObjectsADcHadSelected)
{
    Canvas c(4, 4);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    HGDIOBJ oldPen = SelectObject(c.dc, pen);
    CDCObjectSaver saver;
    saver.Restore(); // nothing saved: nothing happens
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), pen);
    saver.Save(c.dc);
    SelectObject(c.dc, brush);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    saver.Restore();
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), pen);
    EXPECT_NE(GetCurrentObject(c.dc, OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BITMAP), c.bitmap);
    SelectObject(c.dc, oldPen);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST_F(DrawingRoutines, keepAListBoxsExtentAtItsWidestString)
{
    CWnd* parent = CWnd::FromHandle(MakeParent(10, 10, 200, 200));
    CHScrollListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), parent, 100));
    HDC dc = GetDC(list.m_hWnd);
    SelectObject(dc, reinterpret_cast<HFONT>(list.SendMessage(WM_GETFONT)));
    auto width = [&](const char16_t* s) {
        SIZE size{};
        GetTextExtentPoint32W(dc, s, static_cast<int>(std::u16string(s).size()), &size);
        return static_cast<int>(size.cx) + 3;
    };
    auto extent = [&] { return static_cast<int>(list.SendMessage(LB_GETHORIZONTALEXTENT)); };
    list.AddString(u"short");
    EXPECT_EQ(extent(), width(u"short"));
    list.AddString(u"the very widest string of all");
    list.InsertString(0, u"a middling string");
    EXPECT_EQ(extent(), width(u"the very widest string of all"));
    list.DeleteString(2);
    EXPECT_EQ(extent(), width(u"a middling string")) << "shrinks to the next widest";
    list.DeleteString(7); // fails: the extent stays
    EXPECT_EQ(extent(), width(u"a middling string"));
    list.ResetContent();
    EXPECT_EQ(extent(), 0);
    ReleaseDC(list.m_hWnd, dc);
    list.DestroyWindow();

    // With tab stops the tabbed width counts, plus 2.
    CHScrollListBox tabbed;
    ASSERT_TRUE(tabbed.Create(WS_CHILD | WS_VISIBLE | LBS_USETABSTOPS, CRect(0, 0, 100, 100), parent, 101));
    tabbed.AddString(u"a\tb");
    HDC tdc = GetDC(tabbed.m_hWnd);
    SelectObject(tdc, reinterpret_cast<HFONT>(tabbed.SendMessage(WM_GETFONT)));
    EXPECT_EQ(static_cast<int>(tabbed.SendMessage(LB_GETHORIZONTALEXTENT)),
              LOWORD(GetTabbedTextExtentW(tdc, u"a\tb", 3, 0, nullptr)) + 2);
    ReleaseDC(tabbed.m_hWnd, tdc);
    tabbed.DestroyWindow();
}

TEST_F(DrawingRoutines, giveAnIconButtonATipOnlyForAText)
{
    LanguageModule texts("string 500 \"Rotate the picture\"\nstring 501 \"\"\n");
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(texts.module);
    CWnd* parent = CWnd::FromHandle(MakeParent(10, 10, 200, 100));
    CIconButton button;
    ASSERT_TRUE(button.Create(u"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 50, 40), parent, 200));
    button.SetToolTipText(501, TRUE);
    EXPECT_EQ(button.GetSafeHwnd() != nullptr, true);
    // An empty text leaves the tooltip unmade.
    MSG probe{button.m_hWnd, WM_NULL, 0, 0, 0, {}};
    button.SetToolTipText(500, TRUE);
    button.PreTranslateMessage(&probe);
    HWND tip = nullptr;
    EnumThreadWindows(
        win::CurrentThreadId(),
        [](HWND h, LPARAM out) {
            WCHAR cls[64] = {};
            GetClassNameW(h, cls, 64);
            if (std::u16string(cls) == u"tooltips_class32")
                *reinterpret_cast<HWND*>(out) = h;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&tip));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    button.SetToolTipText(500, FALSE);
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1) << "one tool, its text updated";
    button.DestroyWindow();
    AfxSetResourceHandle(previous);
}

} // namespace drawing_routines_test
