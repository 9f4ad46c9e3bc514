#include "Common/foundation/CeXDib.h"

#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace ce_x_dib_test {

namespace
{
TEST(ASmallDib, laysOutRowsAndPaletteByBitCount)
{
    struct Case
    {
        DWORD width, height;
        WORD bits;
        LONG line;
        WORD colors;
    };
    const Case cases[] = {{10, 4, 8, 12, 256}, {10, 4, 24, 32, 0}, {10, 4, 1, 4, 2}, {9, 3, 4, 8, 16}, {3, 2, 32, 12, 0}};
    for (const auto& c : cases)
    {
        CCeXDib dib;
        ASSERT_NE(dib.Create(c.width, c.height, c.bits), nullptr);
        EXPECT_EQ(dib.GetLineWidth(), c.line) << c.bits;
        EXPECT_EQ(dib.GetNumColors(), c.colors) << c.bits;
        EXPECT_EQ(dib.GetPaletteSize(), 4u * c.colors);
        EXPECT_EQ(dib.GetSize(), 40u + 4u * c.colors + static_cast<DWORD>(c.line) * c.height);
        EXPECT_EQ(dib.GetWidth(), c.width);
        EXPECT_EQ(dib.GetHeight(), c.height);
    }
}

TEST(ASmallDib, withoutPaletteIgnoresPaletteChanges)
{
    CCeXDib dib;
    dib.Create(4, 4, 24);
    dib.Clear(0x5A);
    dib.SetPaletteIndex(0, 1, 2, 3);
    dib.SetGrayPalette();
    dib.SetPixelIndex(0, 0, 9);
    for (LONG i = 0; i < dib.GetLineWidth() * 4; ++i)
        ASSERT_EQ(dib.GetBits()[i], 0x5A);
}

TEST(ASmallDib, blendsItsPaletteTowardsAColourAtMostFully)
{
    struct Case
    {
        DWORD percent;
        BYTE red, green, blue;
    };
    // Entry 100 of a grey ramp blended towards (255, 0, 50).
    const Case cases[] = {{0, 100, 100, 100}, {50, 177, 50, 75}, {100, 255, 0, 50}, {150, 255, 0, 50}};
    for (const auto& c : cases)
    {
        CCeXDib dib;
        dib.Create(2, 2, 8);
        dib.SetGrayPalette();
        dib.BlendPalette(RGB(255, 0, 50), c.percent);
        const auto* palette = reinterpret_cast<const RGBQUAD*>(dib.GetBits() - dib.GetPaletteSize());
        EXPECT_EQ(palette[100].rgbRed, c.red) << c.percent;
        EXPECT_EQ(palette[100].rgbGreen, c.green) << c.percent;
        EXPECT_EQ(palette[100].rgbBlue, c.blue) << c.percent;
        EXPECT_EQ(palette[100].rgbReserved, 0);
    }
}

TEST(ASmallDib, countsPixelRowsFromTheTop)
{
    CCeXDib dib;
    dib.Create(5, 3, 8);
    dib.SetPixelIndex(0, 0, 7);
    dib.SetPixelIndex(4, 2, 8);
    dib.SetPixelIndex(5, 0, 9); // outside: ignored
    dib.SetPixelIndex(0, 3, 9);
    const LPBYTE bits = dib.GetBits();
    EXPECT_EQ(bits[2 * dib.GetLineWidth()], 7); // first byte of the last stored row
    EXPECT_EQ(bits[4], 8);
    EXPECT_EQ(std::count(bits, bits + dib.GetLineWidth() * 3, 9), 0);
}

TEST(ASmallDib, drawsItsPaletteColoursAndReusesItsSection)
{
    win::test::InitGui();
    CCeXDib dib;
    dib.Create(3, 2, 8);
    dib.SetPaletteIndex(1, 255, 0, 0);
    dib.SetPaletteIndex(2, 0, 0, 255);
    dib.Clear(1);
    dib.SetPixelIndex(2, 1, 2);

    HDC screen = GetDC(nullptr);
    HDC target = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, 8, 8);
    HGDIOBJ old = SelectObject(target, canvas);
    PatBlt(target, 0, 0, 8, 8, WHITENESS);
    dib.Draw(target, 2, 3);
    EXPECT_EQ(GetPixel(target, 2, 3), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(target, 4, 4), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(target, 1, 3), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(target, 5, 3), RGB(255, 255, 255));

    const std::size_t objects = win::LiveGdiObjectCount();
    dib.SetPixelIndex(0, 0, 2);
    dib.Draw(target, 2, 3);
    EXPECT_EQ(win::LiveGdiObjectCount(), objects);
    EXPECT_EQ(GetPixel(target, 2, 3), RGB(0, 0, 255));

    SelectObject(target, old);
    DeleteObject(canvas);
    DeleteDC(target);
    ReleaseDC(nullptr, screen);
}

TEST(ASmallDib, writesABmpFileOfHeaderPaletteAndPixels)
{
    CCeXDib dib;
    dib.Create(3, 2, 8);
    dib.SetGrayPalette();
    dib.SetPixelIndex(1, 0, 200);
    const auto path = std::filesystem::temp_directory_path() / ("lumio-xdib-" + std::to_string(::getpid()) + ".bmp");
    const std::u16string name = path.u16string();
    ASSERT_EQ(dib.WriteBMP(name.c_str()), 1u);
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    ASSERT_EQ(file.size(), 14u + dib.GetSize());
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    DWORD size, offset;
    std::memcpy(&size, &file[2], 4);
    std::memcpy(&offset, &file[10], 4);
    EXPECT_EQ(size, file.size());
    EXPECT_EQ(offset, 14u + 40u + 1024u);
    EXPECT_EQ(file[offset + dib.GetLineWidth() + 1], 200);
    EXPECT_EQ(std::memcmp(&file[offset], dib.GetBits(), dib.GetLineWidth() * 2), 0);

    EXPECT_EQ(dib.WriteBMP(u""), 0u);
    EXPECT_EQ(dib.WriteBMP(u"/nonexistent-folder/x.bmp"), 0u);
    CCeXDib empty;
    EXPECT_EQ(empty.WriteBMP(name.c_str()), 0u);
}

TEST(ASmallDib, clonesAnotherBlockByteForByte)
{
    CCeXDib a;
    a.Create(7, 3, 8);
    a.SetGrayPalette();
    a.SetPixelIndex(6, 2, 33);
    CCeXDib b;
    b.Create(1, 1, 24);
    b.Clone(&a);
    ASSERT_EQ(b.GetSize(), a.GetSize());
    EXPECT_EQ(std::memcmp(b.GetBits() - 1064, a.GetBits() - 1064, a.GetSize()), 0);
    EXPECT_EQ(CCeXDib::RGB2RGBQUAD(RGB(1, 2, 3)).rgbBlue, 3);
    EXPECT_EQ(CCeXDib::RGB2RGBQUAD(RGB(1, 2, 3)).rgbRed, 1);
}
} // namespace

} // namespace ce_x_dib_test
