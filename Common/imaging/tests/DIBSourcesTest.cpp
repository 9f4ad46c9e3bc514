// Pictures laid over a GDI DIB section and over a packed DIB in a global block.
#include "Common/imaging/DIB.h"
#include "Common/imaging/DIBFactory.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/windows/Gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <cstring>

namespace dib_sources_test {

namespace
{
struct InfoWithTable
{
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[256];
};

// The colours drawn into the test pictures; also the 8-bit pictures' table.
const COLORREF kColours[] = {RGB(0, 0, 0),     RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255),
                             RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255), RGB(200, 100, 50)};
constexpr int kColourCount = sizeof kColours / sizeof kColours[0];

COLORREF ColourAt(int x, int y)
{
    return kColours[(x * 3 + y * 5) % kColourCount];
}

// Blue, green, red of stored row `row`, column x, read straight from the bytes.
COLORREF StoredColour(const CDIB& picture, int x, int row)
{
    const BYTE* line = picture.GetScanLine(row);
    switch (picture.GetBitCount())
    {
    case 8:
    {
        RGBQUAD q = picture.GetPalette()[line[x]];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    case 24: return RGB(line[x * 3 + 2], line[x * 3 + 1], line[x * 3]);
    case 32: return RGB(line[x * 4 + 2], line[x * 4 + 1], line[x * 4]);
    default: ADD_FAILURE() << "depth " << picture.GetBitCount(); return 0;
    }
}

class ADIBSection : public ::testing::Test
{
protected:
    void SetUp() override { factory->ClearFailure(); }
    void TearDown() override { factory->ClearFailure(); }
    CDIBFactoryLock factory;
};

struct SectionCase
{
    WORD bits;
    bool topDown;
};

class ADIBSectionOfEveryLayout : public ADIBSection, public ::testing::WithParamInterface<SectionCase>
{
};
} // namespace

TEST_P(ADIBSectionOfEveryLayout, becomesAPictureOverTheSamePixels)
{
    const SectionCase c = GetParam();
    const int width = 7, height = 5;
    InfoWithTable info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, c.topDown ? -height : height, 1, c.bits, BI_RGB,
                                      0, 0, 0, 0, 0};
    if (c.bits == 8)
        for (int i = 0; i < kColourCount; ++i)
            info.bmiColors[i] = RGBQUAD{GetBValue(kColours[i]), GetGValue(kColours[i]), GetRValue(kColours[i]), 0};
    void* memory = nullptr;
    const std::size_t objectsBefore = win::LiveGdiObjectCount();
    HBITMAP section =
        CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &memory, nullptr, 0);
    ASSERT_NE(section, nullptr);

    // Known pixels, drawn through a memory DC.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, section);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            SetPixelV(dc, x, y, ColourAt(x, y));
    SelectObject(dc, old);
    DeleteDC(dc);

    {
        CDIBPtr picture = factory->CreateFromBitmap(section);
        ASSERT_FALSE(picture.IsNull());
        EXPECT_FALSE(factory->HasFailed());
        EXPECT_EQ(picture->GetBitmapHandle(), section);
        EXPECT_EQ(picture->GetBits(), memory);
        EXPECT_EQ(picture->GetWidth(), width);
        EXPECT_EQ(picture->GetHeight(), height);
        EXPECT_EQ(picture->GetBitCount(), c.bits);
        EXPECT_EQ(picture->GetInfoHeader()->biHeight, c.topDown ? -height : height);
        EXPECT_EQ(picture->GetPixelFormat(), c.bits == 8 ? PF_PAL8 : c.bits == 24 ? PF_RGB24 : PF_RGBA32);
        if (c.bits == 8)
        {
            ASSERT_GE(picture->GetNumColors(), kColourCount);
            for (int i = 0; i < kColourCount; ++i)
                EXPECT_EQ(RGB(picture->GetPalette()[i].rgbRed, picture->GetPalette()[i].rgbGreen,
                              picture->GetPalette()[i].rgbBlue),
                          kColours[i])
                    << i;
        }
        // Rows are read in stored order: a bottom-up section stores the
        // bottom row first, a top-down one the top row.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const int row = c.topDown ? y : height - 1 - y;
                EXPECT_EQ(StoredColour(*picture, x, row), ColourAt(x, y)) << x << "," << y;
                if (c.bits != 32)
                {
                    // Pixel access counts rows from the top in both layouts.
                    BYTE bgr[3] = {1, 2, 3};
                    picture->GetPixelColor(x, y, bgr);
                    EXPECT_EQ(RGB(bgr[2], bgr[1], bgr[0]), ColourAt(x, y)) << x << "," << y;
                }
            }
        if (c.bits == 24)
        {
            picture->SetPixel24(2, 1, 0x123456);
            EXPECT_EQ(StoredColour(*picture, 2, c.topDown ? 1 : height - 2), RGB(0x12, 0x34, 0x56));
        }
    }
    // The picture owned the section: it went with the last reference.
    EXPECT_EQ(win::LiveGdiObjectCount(), objectsBefore);
    EXPECT_EQ(GetObjectType(section), 0u);
}

INSTANTIATE_TEST_SUITE_P(BottomUpAndTopDown, ADIBSectionOfEveryLayout,
                         ::testing::Values(SectionCase{8, false}, SectionCase{8, true}, SectionCase{24, false},
                                           SectionCase{24, true}, SectionCase{32, false}, SectionCase{32, true}));

TEST_F(ADIBSection, staysWithTheCallerWhenThePictureLetsGoOfIt)
{
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* memory = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    ASSERT_NE(section, nullptr);
    {
        CDIBPtr picture = factory->CreateFromBitmap(section);
        ASSERT_FALSE(picture.IsNull());
        picture->ReleaseOwnership();
    }
    EXPECT_EQ(GetObjectType(section), static_cast<DWORD>(OBJ_BITMAP));
    EXPECT_TRUE(DeleteObject(section));
}

TEST_F(ADIBSection, thatIsNotOneIsRefusedAndLeftAlone)
{
    const BYTE mono[2 * 2] = {};
    HBITMAP device = CreateBitmap(8, 2, 1, 1, mono);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(factory->CreateFromBitmap(device).IsNull());
    EXPECT_TRUE(factory->HasFailed());
    EXPECT_EQ(GetObjectType(device), static_cast<DWORD>(OBJ_BITMAP));
    EXPECT_TRUE(DeleteObject(device));

    factory->ClearFailure();
    EXPECT_TRUE(factory->CreateFromBitmap(nullptr).IsNull());
    EXPECT_TRUE(factory->HasFailed());
}

namespace
{
// A packed 8-bit DIB: header, `colours` table entries, rows of indices
// (index at column x, stored row r = (x + 2 r) % colours).
HGLOBAL MakePackedDib(int width, int height, int colours)
{
    const DWORD stride = (static_cast<DWORD>(width) * 8 + 31) / 32 * 4;
    const SIZE_T size = sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD) + stride * height;
    HGLOBAL block = GlobalAlloc(GHND, size);
    auto* start = static_cast<BYTE*>(GlobalLock(block));
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(start);
    *header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 8, BI_RGB, 0, 0, 0,
                               static_cast<DWORD>(colours), 0};
    auto* table = reinterpret_cast<RGBQUAD*>(start + sizeof(BITMAPINFOHEADER));
    for (int i = 0; i < colours; ++i)
        table[i] = RGBQUAD{GetBValue(kColours[i]), GetGValue(kColours[i]), GetRValue(kColours[i]), 0};
    BYTE* bits = start + sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD);
    for (int r = 0; r < height; ++r)
        for (int x = 0; x < width; ++x)
            bits[r * stride + x] = static_cast<BYTE>((x + 2 * r) % colours);
    GlobalUnlock(block);
    return block;
}

using APackedDIB = ADIBSection;
} // namespace

TEST_F(APackedDIB, withAPaletteRoundTripsThroughADIBSection)
{
    const int width = 6, height = 3, colours = 5;
    HGLOBAL block = MakePackedDib(width, height, colours);
    ASSERT_NE(block, nullptr);
    CDIBPtr picture = factory->CreateFromGlobal(block);
    ASSERT_FALSE(picture.IsNull());
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 1u); // locked while the picture lives

    auto* start = static_cast<BYTE*>(GlobalLock(block));
    GlobalUnlock(block);
    EXPECT_EQ(reinterpret_cast<BYTE*>(picture->GetInfoHeader()), start);
    EXPECT_EQ(picture->GetBits(), start + 40 + colours * 4);
    EXPECT_EQ(picture->GetNumColors(), colours);
    EXPECT_EQ(picture->GetPixelFormat(), PF_PAL8);
    for (int r = 0; r < height; ++r)
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(StoredColour(*picture, x, r), kColours[(x + 2 * r) % colours]) << x << "," << r;

    // Drawn through GDI into a 24-bit section and taken back: the same colours.
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* memory = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    ASSERT_NE(section, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, section);
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, picture->GetBits(),
                                reinterpret_cast<const BITMAPINFO*>(picture->GetInfoHeader()), DIB_RGB_COLORS),
              height);
    SelectObject(dc, old);
    DeleteDC(dc);
    CDIBPtr back = factory->CreateFromBitmap(section);
    ASSERT_FALSE(back.IsNull());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            BYTE a[3] = {}, b[3] = {9, 9, 9};
            picture->GetPixelColor(x, y, a);
            back->GetPixelColor(x, y, b);
            EXPECT_EQ(std::memcmp(a, b, 3), 0) << x << "," << y;
        }

    picture.Release(); // the picture owned the block
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GlobalFlags(block), GMEM_INVALID_HANDLE);
}

TEST_F(APackedDIB, isUnlockedButKeptWhenThePictureLetsGoOfIt)
{
    HGLOBAL block = MakePackedDib(4, 2, 3);
    {
        CDIBPtr picture = factory->CreateFromGlobal(block);
        ASSERT_FALSE(picture.IsNull());
        picture->ReleaseOwnership();
    }
    EXPECT_EQ(GlobalFlags(block), 0u);
    EXPECT_GT(GlobalSize(block), 0u);
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST_F(APackedDIB, ofSixtyFourBitsSkipsEightBytesPerTableEntry)
{
    const SIZE_T size = 40 + 2 * 8 + 8 * 1 * 1;
    HGLOBAL block = GlobalAlloc(GHND, size);
    auto* start = static_cast<BYTE*>(GlobalLock(block));
    *reinterpret_cast<BITMAPINFOHEADER*>(start) = BITMAPINFOHEADER{40, 1, 1, 1, 64, BI_RGB16, 0, 0, 0, 2, 0};
    GlobalUnlock(block);
    CDIBPtr picture = factory->CreateFromGlobal(block);
    ASSERT_FALSE(picture.IsNull());
    EXPECT_EQ(picture->GetBits(), start + 40 + 16);
    EXPECT_EQ(picture->GetPixelFormat(), PF_RGB48);
}

namespace
{
struct BadHeader
{
    const char* what;
    BITMAPINFOHEADER header;
    SIZE_T blockSize; // 0: exactly what a sound header of this shape needs
};

class APackedDIBWithABadHeader : public ADIBSection, public ::testing::WithParamInterface<BadHeader>
{
};
} // namespace

TEST_P(APackedDIBWithABadHeader, isRefusedAndLeftUnlocked)
{
    const BadHeader c = GetParam();
    const SIZE_T size = c.blockSize ? c.blockSize : 40 + 256 * 4 + 64 * 64 * 4;
    HGLOBAL block = GlobalAlloc(GHND, size);
    ASSERT_NE(block, nullptr);
    auto* start = static_cast<BYTE*>(GlobalLock(block));
    std::memcpy(start, &c.header, std::min<SIZE_T>(size, sizeof c.header));
    GlobalUnlock(block);

    EXPECT_TRUE(factory->CreateFromGlobal(block).IsNull()) << c.what;
    EXPECT_TRUE(factory->HasFailed()) << c.what;
    EXPECT_EQ(GlobalFlags(block), 0u) << c.what;
    EXPECT_EQ(GlobalSize(block), size) << c.what;
    EXPECT_EQ(GlobalFree(block), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, APackedDIBWithABadHeader,
    ::testing::Values(
        BadHeader{"core header", {12, 4, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0}, 0},
        BadHeader{"pixels past the block", {40, 64, 64, 1, 32, BI_RGB, 0, 0, 0, 0, 0}, 40 + 64 * 64 * 4 - 1},
        BadHeader{"table past the block", {40, 1, 1, 1, 8, BI_RGB, 0, 0, 0, 0, 0}, 40 + 255 * 4},
        BadHeader{"block shorter than a header", {40, 1, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0}, 39},
        BadHeader{"two planes", {40, 4, 4, 2, 24, BI_RGB, 0, 0, 0, 0, 0}, 0},
        BadHeader{"seven bits", {40, 4, 4, 1, 7, BI_RGB, 0, 0, 0, 0, 0}, 0},
        BadHeader{"bit-field masks", {40, 4, 4, 1, 32, 3, 0, 0, 0, 0, 0}, 0},
        BadHeader{"run-length coded", {40, 4, 4, 1, 8, 1, 0, 0, 0, 0, 0}, 0},
        BadHeader{"no width", {40, 0, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0}, 0},
        BadHeader{"no height", {40, 4, 0, 1, 24, BI_RGB, 0, 0, 0, 0, 0}, 0},
        BadHeader{"huge height", {40, 4, std::numeric_limits<LONG>::min(), 1, 24, BI_RGB, 0, 0, 0, 0, 0}, 0},
        BadHeader{"long header before a table", {124, 4, 4, 1, 8, BI_RGB, 0, 0, 0, 0, 0}, 0},
        BadHeader{"header longer than the block", {0x7FFFFFFF, 1, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0}, 0}));

TEST_F(APackedDIB, behindABadHandleIsRefused)
{
    HGLOBAL gone = MakePackedDib(2, 2, 2);
    GlobalFree(gone);
    EXPECT_TRUE(factory->CreateFromGlobal(gone).IsNull());
    EXPECT_TRUE(factory->HasFailed());
    factory->ClearFailure();
    EXPECT_TRUE(factory->CreateFromGlobal(nullptr).IsNull());
    EXPECT_TRUE(factory->HasFailed());
}

TEST_F(APackedDIB, handedOverTwiceGivesTheOnePicture)
{
    HGLOBAL block = MakePackedDib(4, 2, 3);
    CDIBPtr first = factory->CreateFromGlobal(block);
    CDIBPtr second = factory->CreateFromGlobal(block);
    ASSERT_FALSE(first.IsNull());
    EXPECT_EQ(first, second);
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 1u); // the refused twin let go of its lock
    first.Release();
    EXPECT_GT(GlobalSize(block), 0u);
    second.Release();
    EXPECT_EQ(GlobalFlags(block), GMEM_INVALID_HANDLE);
}

TEST_F(APackedDIB, withALongerHeaderAndNoTableFindsItsPixelsAfterTheHeader)
{
    const DWORD headerSize = 124;
    HGLOBAL block = GlobalAlloc(GHND, headerSize + 2 * 2 * 4);
    auto* start = static_cast<BYTE*>(GlobalLock(block));
    *reinterpret_cast<BITMAPINFOHEADER*>(start) = BITMAPINFOHEADER{headerSize, 2, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    start[headerSize + 2] = 0x7F; // red of the first stored pixel
    GlobalUnlock(block);
    CDIBPtr picture = factory->CreateFromGlobal(block);
    ASSERT_FALSE(picture.IsNull());
    EXPECT_EQ(picture->GetBits(), start + headerSize);
    EXPECT_EQ(picture->GetScanLine(0)[2], 0x7F);
}

TEST_F(ADIBSection, handedOverTwiceGivesTheOnePicture)
{
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 3, 3, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* memory = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    ASSERT_NE(section, nullptr);
    CDIBPtr first = factory->CreateFromBitmap(section);
    CDIBPtr second = factory->CreateFromBitmap(section);
    ASSERT_FALSE(first.IsNull());
    EXPECT_EQ(first, second);
    first.Release();
    EXPECT_EQ(GetObjectType(section), static_cast<DWORD>(OBJ_BITMAP));
    second.Release();
    EXPECT_EQ(GetObjectType(section), 0u);
}

} // namespace dib_sources_test
