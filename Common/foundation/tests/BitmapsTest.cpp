#include "Common/foundation/Bitmaps.h"

#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include "Platform/win32/GlobalMemory.h"
#include "Platform/win32/Utf.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace bitmaps_test {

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
TEST(ABitmapAsAPackedDib, holdsHeaderColourTableAndBottomUpRowsInOneMovableBlock)
{
    win::test::InitGui();
    BYTE* pixels = nullptr;
    HBITMAP source = MakeSection(3, 2, 24, &pixels); // rows of 9 bytes padded to 12
    for (int i = 0; i < 24; ++i)
        pixels[i] = static_cast<BYTE>(10 + i);
    HGLOBAL block = BitmapToDIB(source, nullptr);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 40u + 24u);
    auto* memory = static_cast<const BYTE*>(GlobalLock(block));
    BITMAPINFOHEADER header{};
    std::memcpy(&header, memory, sizeof header);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, 3);
    EXPECT_EQ(header.biHeight, 2); // bottom-up
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(header.biSizeImage, 24u);
    // The block's first row is the section's bottom row.
    for (int x = 0; x < 9; ++x)
    {
        EXPECT_EQ(memory[40 + x], pixels[12 + x]) << x;
        EXPECT_EQ(memory[40 + 12 + x], pixels[x]) << x;
    }
    GlobalUnlock(block);
    GlobalFree(block);

    // A monochrome bitmap brings its two-colour table.
    const BYTE mono[] = {0x80, 0, 0x00, 0};
    HBITMAP bw = CreateBitmap(2, 2, 1, 1, mono);
    HGLOBAL packed = BitmapToDIB(bw, nullptr);
    ASSERT_NE(packed, nullptr);
    auto* m = static_cast<const BYTE*>(GlobalLock(packed));
    EXPECT_EQ(GetDibColorCount(m), 2u);
    EXPECT_EQ(GlobalSize(packed), 40u + 8u + 8u);
    const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(m + 40);
    EXPECT_EQ(table[1].rgbRed, 255);
    EXPECT_EQ(m[48 + 4] & 0x80, 0x80); // the top row (stored last) starts with a set bit
    GlobalUnlock(packed);
    GlobalFree(packed);

    EXPECT_EQ(BitmapToDIB(nullptr, nullptr), nullptr);
    DeleteObject(bw);
    DeleteObject(source);
}

TEST(IconsOfFiles, comeLargeOrSmallAndThePlainFileIconIsAskedOnce)
{
    win::test::InitGui();
    namespace fs = std::filesystem;
    fs::path ico = fs::temp_directory_path() / ("lumio-foundation-" + std::to_string(::getpid()) + ".ico");
    ASSERT_EQ(std::system(("/usr/bin/convert -size 32x32 xc:'#2040c0' -define icon:auto-resize=32,16 " + ico.string())
                              .c_str()),
              0);
    std::u16string file = win32::Utf8ToUtf16(ico.string());
    for (BOOL large : {TRUE, FALSE})
    {
        HICON icon = ExtractIconFromFile(file.c_str(), 0, large);
        ASSERT_NE(icon, nullptr);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bm{};
        GetObjectW(info.hbmMask, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, large ? 32 : 16);
        DeleteObject(info.hbmMask);
        DeleteObject(info.hbmColor);
        DestroyIcon(icon);
    }
    EXPECT_EQ(ExtractIconFromFile(file.c_str(), 1, TRUE), nullptr);
    EXPECT_EQ(ExtractIconFromFile(u"/no/such.ico", 0, TRUE), nullptr);
    fs::remove(ico);

    int generic = GetGenericFileIconIndex();
    EXPECT_EQ(GetGenericFileIconIndex(), generic);
    EXPECT_EQ(win::SystemIconName(generic), u"application-x-generic");
    HIMAGELIST small = GetSystemImageList(TRUE);
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(small, &cx, &cy));
    EXPECT_EQ(cx, 16);
    EXPECT_GT(ImageList_GetImageCount(small), generic);
    EXPECT_NE(GetSystemImageList(FALSE), small);
}
} // namespace

} // namespace bitmaps_test
