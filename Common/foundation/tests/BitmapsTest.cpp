#include "Common/foundation/Bitmaps.h"

#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// A top-down DIB section of the given depth with its pixel pointer.
HBITMAP MakeSection(int width, int height, WORD bits, BYTE** pixels)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bits;
    void* p = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    *pixels = static_cast<BYTE*>(p);
    return bitmap;
}

class AlphaOfASection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        bitmap = MakeSection(3, 2, 32, &pixels);
        ASSERT_NE(bitmap, nullptr);
    }
    void TearDown() override { DeleteObject(bitmap); }
    void Put(int i, BYTE b, BYTE g, BYTE r, BYTE a)
    {
        const BYTE px[4] = {b, g, r, a};
        std::memcpy(pixels + 4 * i, px, 4);
    }
    std::vector<BYTE> Pixel(int i) { return std::vector<BYTE>(pixels + 4 * i, pixels + 4 * i + 4); }
    HBITMAP bitmap = nullptr;
    BYTE* pixels = nullptr;
};

TEST_F(AlphaOfASection, isSetOnEveryPixelAndFoundWhenAnyIsNonZero)
{
    std::memset(pixels, 0, 24);
    EXPECT_FALSE(HasAlphaChannel(bitmap));
    Put(5, 1, 2, 3, 1);
    EXPECT_TRUE(HasAlphaChannel(bitmap));
    ASSERT_TRUE(SetAlphaChannel(bitmap, 0x80));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Pixel(i)[3], 0x80) << i;
    EXPECT_EQ(Pixel(5), (std::vector<BYTE>{1, 2, 3, 0x80}));
}

TEST_F(AlphaOfASection, premultipliesColoursByAlpha)
{
    Put(0, 50, 100, 200, 128);
    Put(1, 255, 255, 255, 255);
    Put(2, 10, 20, 30, 0);
    ASSERT_TRUE(PremultiplyAlpha(bitmap, false));
    EXPECT_EQ(Pixel(0), (std::vector<BYTE>{25, 50, 100, 128}));
    EXPECT_EQ(Pixel(1), (std::vector<BYTE>{255, 255, 255, 255}));
    EXPECT_EQ(Pixel(2), (std::vector<BYTE>{0, 0, 0, 0}));
}

TEST_F(AlphaOfASection, withAKeyMakesTheFirstPixelsColourTransparentEverywhere)
{
    for (int i = 0; i < 6; ++i)
        Put(i, 255, 0, 255, 0); // magenta key, no alpha
    Put(2, 10, 20, 30, 0);
    Put(4, 0, 200, 0, 7);
    ASSERT_TRUE(PremultiplyAlpha(bitmap, true));
    for (int i : {0, 1, 3, 5})
        EXPECT_EQ(Pixel(i), (std::vector<BYTE>{255, 0, 255, 0})) << i;
    EXPECT_EQ(Pixel(2), (std::vector<BYTE>{10, 20, 30, 255}));
    EXPECT_EQ(Pixel(4), (std::vector<BYTE>{0, 200, 0, 255}));

    // The premultiplied, keyed bitmap makes an icon that blends over a background.
    HBITMAP mask = CreateBitmap(3, 2, 1, 1, nullptr);
    ICONINFO ii{TRUE, 0, 0, mask, bitmap};
    HICON icon = CreateIconIndirect(&ii);
    ASSERT_NE(icon, nullptr);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, 3, 2);
    HGDIOBJ old = SelectObject(dc, canvas);
    HBRUSH grey = CreateSolidBrush(RGB(90, 90, 90));
    RECT all{0, 0, 3, 2};
    FillRect(dc, &all, grey);
    DrawIconEx(dc, 0, 0, icon, 3, 2, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(90, 90, 90));
    EXPECT_EQ(GetPixel(dc, 2, 0), RGB(30, 20, 10));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 200, 0));
    SelectObject(dc, old);
    DeleteObject(grey);
    DeleteObject(canvas);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    DestroyIcon(icon);
    DeleteObject(mask);
}

TEST(TheAlphaRoutines, refuseBitmapsThatAreNotThirtyTwoBitSections)
{
    win::test::InitGui();
    BYTE* pixels = nullptr;
    HBITMAP section24 = MakeSection(2, 2, 24, &pixels);
    HDC screen = GetDC(nullptr);
    HBITMAP device = CreateCompatibleBitmap(screen, 2, 2);
    ReleaseDC(nullptr, screen);
    for (HBITMAP b : {section24, device, static_cast<HBITMAP>(nullptr)})
    {
        EXPECT_FALSE(SetAlphaChannel(b, 1));
        EXPECT_FALSE(HasAlphaChannel(b));
        EXPECT_FALSE(PremultiplyAlpha(b, true));
    }
    DeleteObject(section24);
    DeleteObject(device);
}

TEST(BlendingTowardsWhite, lightensEachChannelForFactorsUpToOne)
{
    struct Case
    {
        COLORREF in;
        double factor;
        COLORREF out;
    };
    const Case cases[] = {
        {RGB(255, 128, 0), 0.5, RGB(255, 192, 128)},
        {RGB(255, 128, 0), 0.0, RGB(255, 128, 0)},
        {RGB(255, 128, 0), 1.5, RGB(255, 128, 0)},
        {RGB(255, 128, 0), -0.5, RGB(255, 128, 0)},
        {RGB(0, 0, 0), 1.0, RGB(255, 255, 255)},
        {RGB(10, 20, 30), 0.25, RGB(71, 79, 86)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BlendTowardsWhite(c.in, c.factor), c.out) << c.factor;
}

TEST(ADibHeader, namesItsColourTable)
{
    struct Case
    {
        DWORD size;
        WORD bits;
        DWORD used;
        DWORD count;
        DWORD bytes;
    };
    const Case cases[] = {
        {40, 8, 16, 16, 64}, {40, 24, 0, 0, 0},   {40, 8, 0, 256, 1024}, {40, 4, 0, 16, 64},
        {40, 1, 0, 2, 8},    {12, 8, 0, 256, 768}, {12, 1, 0, 2, 6},     {12, 24, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        BYTE header[40] = {};
        std::memcpy(header, &c.size, 4);
        std::memcpy(header + (c.size == 12 ? 10 : 14), &c.bits, 2);
        if (c.size == 40)
            std::memcpy(header + 32, &c.used, 4);
        EXPECT_EQ(GetDibColorCount(header), c.count) << c.size << " " << c.bits;
        EXPECT_EQ(GetDibColorTableSize(header), c.bytes) << c.size << " " << c.bits;
    }
}

TEST(CopyingABitmapRect, keepsThatPartsPixels)
{
    win::test::InitGui();
    BYTE* pixels = nullptr;
    HBITMAP source = MakeSection(4, 4, 32, &pixels);
    for (int i = 0; i < 16; ++i)
    {
        const BYTE px[4] = {static_cast<BYTE>(i * 10), 0, static_cast<BYTE>(i), 0};
        std::memcpy(pixels + 4 * i, px, 4);
    }
    HBITMAP copy = CopyBitmapRect(source, 1, 2, 2, 2);
    ASSERT_NE(copy, nullptr);
    auto image = win::test::ReadBitmap(copy);
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
        {
            const int i = (y + 2) * 4 + x + 1;
            EXPECT_EQ(image.At(x, y), RGB(i, 0, i * 10)) << x << "," << y;
        }
    EXPECT_EQ(CopyBitmapRect(nullptr, 0, 0, 2, 2), nullptr);
    EXPECT_EQ(CopyBitmapRect(source, 0, 0, 0, 2), nullptr);
    DeleteObject(copy);
    DeleteObject(source);
}

TEST(TheScreenBitDepth, reportsAThirtyTwoBitScreenAsTwentyFour)
{
    win::test::InitGui();
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(GetScreenBitDepth(), 24);
}
} // namespace
