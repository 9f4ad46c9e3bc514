#include "Common/ui/AlphaBitmap.h"

#include "Common/foundation/tests/LanguageModule.h"
#include "Common/imaging/DIBFactory.h"
#include "UiTestSupport.h"

namespace alpha_bitmap_test {

namespace
{
// A 32-bit DIB section of pixels given as (b, g, r, a) in rows from the top.
HBITMAP Section(int width, int height, const std::vector<std::array<BYTE, 4>>& pixels, bool topDown = false)
{
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, topDown ? -height : height, 1, 32, BI_RGB, 0, 0, 0,
                                    0, 0};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int row = topDown ? y : height - 1 - y;
            std::memcpy(static_cast<BYTE*>(bits) + (row * width + x) * 4, pixels[y * width + x].data(), 4);
        }
    return bmp;
}

std::array<BYTE, 4> PixelOf(HBITMAP bitmap, int x, int y)
{
    DIBSECTION ds{};
    GetObjectW(bitmap, sizeof ds, &ds);
    const int row = ds.dsBmih.biHeight < 0 ? y : ds.dsBm.bmHeight - 1 - y;
    std::array<BYTE, 4> p{};
    std::memcpy(p.data(), static_cast<BYTE*>(ds.dsBm.bmBits) + (row * ds.dsBm.bmWidth + x) * 4, 4);
    return p;
}

std::string IconSource()
{
    const std::string data = LUMIO_TEST_DATA;
    return "icon 700 \"" + data + "/alpha16.png\" \"" + data + "/alpha32.png\"\nicon 701 \"" + data + "/alpha32.png\"\n";
}

class AlphaBitmaps : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        CreateDIBFactory();
    }
};

using Px = std::array<BYTE, 4>;
} // namespace

TEST_F(AlphaBitmaps, convertEachLookAndPremultiply)
{
    const Px warm{200, 100, 50, 128}, grey{128, 128, 128, 255}, clear{0, 0, 0, 0}, opaque{200, 100, 50, 255};
    HBITMAP source = Section(4, 1, {warm, grey, clear, opaque});
    struct Case
    {
        int look;
        Px warm, grey, clear, opaque;
    } cases[] = {
        {kAlphaLookAsIs, {100, 50, 25, 128}, {128, 128, 128, 255}, {0, 0, 0, 0}, {200, 100, 50, 255}},
        {kAlphaLookGrey, {78, 78, 78, 128}, {180, 180, 180, 255}, {0, 0, 0, 0}, {156, 156, 156, 255}},
        {kAlphaLookDark, {90, 34, 13, 128}, {97, 97, 97, 255}, {0, 0, 0, 0}, {181, 68, 26, 255}},
    };
    for (const auto& c : cases)
    {
        HBITMAP out = ConvertAlphaBitmap(source, 0, 0, 0, 0, c.look);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(PixelOf(out, 0, 0), c.warm) << c.look;
        EXPECT_EQ(PixelOf(out, 1, 0), c.grey) << c.look;
        EXPECT_EQ(PixelOf(out, 2, 0), c.clear) << c.look;
        EXPECT_EQ(PixelOf(out, 3, 0), c.opaque) << c.look;
        DeleteObject(out);
    }
    DeleteObject(source);
}

TEST_F(AlphaBitmaps, convertARegionAndRefuseOneThatLeavesTheBitmap)
{
    HBITMAP source = Section(3, 2, {{1, 0, 0, 255}, {2, 0, 0, 255}, {3, 0, 0, 255}, {4, 0, 0, 255}, {5, 0, 0, 255},
                                    {6, 0, 0, 255}},
                             /*topDown=*/true);
    HBITMAP part = ConvertAlphaBitmap(source, 1, 1, 2, 1, kAlphaLookAsIs);
    ASSERT_NE(part, nullptr);
    DIBSECTION ds{};
    GetObjectW(part, sizeof ds, &ds);
    EXPECT_EQ(ds.dsBm.bmWidth, 2);
    EXPECT_GT(ds.dsBmih.biHeight, 0) << "bottom-up";
    EXPECT_EQ(PixelOf(part, 0, 0)[0], 5);
    EXPECT_EQ(PixelOf(part, 1, 0)[0], 6);
    DeleteObject(part);
    struct Case
    {
        int x, y, w, h;
    } outside[] = {{2, 0, 2, 1}, {0, 1, 0, 2}, {-1, 0, 1, 1}, {0, 2, 1, 1}};
    for (const auto& c : outside)
        EXPECT_EQ(ConvertAlphaBitmap(source, c.x, c.y, c.w, c.h, kAlphaLookAsIs), nullptr) << c.x << "," << c.y;
    uitest::Canvas canvas(4, 4);
    EXPECT_FALSE(DrawAlphaBitmap(canvas.dc, 2, 0, 2, 1, 0, 0, source, kAlphaLookAsIs, false, 255));
    CDIBPair pair;
    EXPECT_EQ(pair.SplitAlphaBitmap(source, 0, 1, 3, 2), 0);
    // Not a 32-bit section: refused.
    HBITMAP plain = CreateBitmap(3, 3, 1, 1, nullptr);
    EXPECT_EQ(ConvertAlphaBitmap(plain, 0, 0, 0, 0, kAlphaLookAsIs), nullptr);
    DeleteObject(plain);
    DeleteObject(source);
}

TEST_F(AlphaBitmaps, blendOntoADcAndTurnTransparentPixelsBlackInIconStyle)
{
    HBITMAP source = Section(3, 1, {{0, 0, 255, 255}, {0, 0, 255, 128}, {0, 0, 0, 0}});
    struct Case
    {
        bool iconStyle;
        COLORREF transparentPixel;
    } cases[] = {{false, RGB(255, 255, 255)}, {true, RGB(0, 0, 0)}};
    for (const auto& c : cases)
    {
        uitest::Canvas canvas(5, 1);
        ASSERT_TRUE(DrawAlphaImage(canvas.dc, 0, 0, 0, 0, 1, 0, source, kAlphaLookAsIs, c.iconStyle));
        EXPECT_EQ(canvas.At(0, 0), RGB(255, 255, 255));
        EXPECT_EQ(canvas.At(1, 0), RGB(255, 0, 0));
        EXPECT_EQ(GetRValue(canvas.At(2, 0)), 255);
        EXPECT_NEAR(GetGValue(canvas.At(2, 0)), 127, 1);
        EXPECT_EQ(canvas.At(3, 0), c.transparentPixel);
    }
    // A constant alpha of half over black halves an opaque pixel.
    uitest::Canvas black(3, 1, RGB(0, 0, 0));
    ASSERT_TRUE(DrawAlphaBitmap(black.dc, 0, 0, 1, 1, 0, 0, source, kAlphaLookAsIs, false, 128));
    EXPECT_NEAR(GetRValue(black.At(0, 0)), 128, 1);
    DeleteObject(source);
}

TEST_F(AlphaBitmaps, takeIconPicturesOnlyAtTheirExactSize)
{
    LanguageModule icons(IconSource());
    struct Case
    {
        UINT id;
        int size;
        bool found;
    } cases[] = {{700, 16, true}, {700, 32, true}, {701, 32, true}, {701, 16, false}, {700, 24, false}, {702, 16, false}};
    for (const auto& c : cases)
    {
        HBITMAP b = LoadIconResourceBitmap(icons.module, c.id, c.size, c.size, false);
        EXPECT_EQ(b != nullptr, c.found) << c.id << " " << c.size;
        DeleteObject(b);
    }
    HBITMAP straight = LoadIconResourceBitmap(icons.module, 700, 16, 16, false);
    HBITMAP premultiplied = LoadIconResourceBitmap(icons.module, 700, 16, 16, true);
    EXPECT_EQ(PixelOf(straight, 5, 8), (Px{0, 120, 240, 128}));
    EXPECT_EQ(PixelOf(premultiplied, 5, 8), (Px{0, 60, 120, 128}));
    EXPECT_EQ(PixelOf(premultiplied, 0, 0), (Px{0, 0, 0, 0}));
    HBITMAP mask = nullptr;
    HBITMAP withMask = LoadIconResourceBitmaps(icons.module, 700, 16, 16, &mask);
    EXPECT_NE(mask, nullptr);
    DeleteObject(withMask);
    DeleteObject(mask);
    DeleteObject(straight);
    DeleteObject(premultiplied);
}

TEST_F(AlphaBitmaps, makeAnIconOverABrushThatKeepsItsTransparentBorder)
{
    LanguageModule icons(IconSource());
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    HICON icon = CreateAlphaIcon(icons.module, 700, 16, 16, green);
    ASSERT_NE(icon, nullptr);
    uitest::Canvas canvas(16, 16, RGB(0, 0, 255));
    DrawIconEx(canvas.dc, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 255)) << "the border stays transparent";
    EXPECT_EQ(canvas.At(5, 5), RGB(240, 120, 0));
    // The half-transparent row lies over the brush.
    EXPECT_EQ(canvas.At(5, 8), RGB(120 + 0, 60 + 127, 0));
    EXPECT_EQ(CreateAlphaIcon(icons.module, 701, 16, 16, green), nullptr);
    DestroyIcon(icon);
    DeleteObject(green);
}

TEST_F(AlphaBitmaps, letAStaticShowAnAlphaIconAndRepaintOnlyForANewLook)
{
    LanguageModule icons(IconSource());
    HWND parent = MakeParent(20, 20, 100, 60);
    HWND image = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 10, 5, 32, 32, parent, nullptr,
                                 icons.module, nullptr);
    ASSERT_TRUE(AttachAlphaIcon(image, 701, 32, 32));
    EXPECT_FALSE(AttachAlphaIcon(image, 701, 16, 16));
    InvalidateRect(image, nullptr, TRUE);
    auto shown = win::test::RenderWindow(image);
    EXPECT_EQ(shown.At(16, 16), RGB(128, 128, 128));
    win::test::PumpUntilIdle();
    RECT update{};
    SendMessageW(image, WM_SETALPHALOOK, 0, kAlphaLookAsIs);
    EXPECT_FALSE(GetUpdateRect(parent, &update, FALSE)) << "the same look repaints nothing";
    SendMessageW(image, WM_SETALPHALOOK, 0, kAlphaLookGrey);
    ASSERT_TRUE(GetUpdateRect(parent, &update, FALSE));
    EXPECT_EQ(update.left, 10);
    EXPECT_EQ(update.top, 5);
    EXPECT_EQ(update.right, 42);
    EXPECT_EQ(update.bottom, 37);
    InvalidateRect(image, nullptr, TRUE);
    EXPECT_EQ(win::test::RenderWindow(image).At(16, 16), RGB(180, 180, 180));
    DestroyWindow(image);
}

TEST_F(AlphaBitmaps, splitIntoAColourAndAnAlphaPicture)
{
    // Bottom-up: memory row 0 is the lowest row of the picture.
    HBITMAP source = Section(2, 2, {{10, 20, 30, 40}, {50, 60, 70, 80}, {90, 100, 110, 120}, {130, 140, 150, 160}});
    CDIBPair pair;
    ASSERT_EQ(pair.SplitAlphaBitmap(source, 1, 0, 1, 0), 1);
    CDIB* color = pair.GetFirst().GetDIB();
    CDIB* alpha = pair.GetSecond().GetDIB();
    ASSERT_EQ(color->GetWidth(), 1);
    ASSERT_EQ(color->GetHeight(), 2);
    const BYTE* c = color->GetBits();
    const BYTE* a = alpha->GetBits();
    const DWORD stride = color->GetStride();
    // Memory row 0 of the source is its bottom row (130, 140, 150, 160 at x = 1).
    EXPECT_EQ(c[0], 130);
    EXPECT_EQ(c[1], 140);
    EXPECT_EQ(c[2], 150);
    EXPECT_EQ(a[0], 160);
    EXPECT_EQ(a[2], 160);
    EXPECT_EQ(c[stride], 50);
    EXPECT_EQ(a[stride + 1], 80);
    DeleteObject(source);
}

TEST_F(AlphaBitmaps, readAndWriteWindowTexts)
{
    HWND parent = MakeParent(0, 0, 50, 50);
    HWND edit = CreateWindowExW(0, u"Edit", u"  spaced out \t", WS_CHILD | ES_READONLY, 0, 0, 40, 20, parent, nullptr,
                                nullptr, nullptr);
    EXPECT_EQ(std::u16string(GetWindowTextString(edit).GetString()), u"  spaced out \t");
    EXPECT_EQ(std::u16string(GetTrimmedWindowText(edit).GetString()), u"spaced out");
    SetWindowTextString(edit, CString(u"new"));
    EXPECT_EQ(std::u16string(GetWindowTextString(edit).GetString()), u"new");
    EXPECT_TRUE(IsReadOnly(edit));
    SendMessageW(edit, EM_SETREADONLY, FALSE, 0);
    EXPECT_FALSE(IsReadOnly(edit));
    DestroyWindow(edit);
}

} // namespace alpha_bitmap_test
