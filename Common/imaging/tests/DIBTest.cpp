#include "Common/imaging/DIB.h"
#include "Common/imaging/DIBFactory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace dib_test {

namespace
{

// A header block with a table of `entries` entries, from the DIB allocator.
BITMAPINFOHEADER* MakeHeaderBlock(int bits, DWORD compression, DWORD clrUsed, const std::vector<RGBQUAD>& table)
{
    SIZE_T bytes = DIB_HEADER_SIZE + sizeof(RGBQUAD) * 256;
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(AllocDIBMemory(bytes));
    std::memset(h, 0, bytes);
    h->biSize = DIB_HEADER_SIZE;
    h->biWidth = 3;
    h->biHeight = 2;
    h->biPlanes = 1;
    h->biBitCount = static_cast<WORD>(bits);
    h->biCompression = compression;
    h->biClrUsed = clrUsed;
    if (!table.empty())
        std::memcpy(DIBColorTable(h), table.data(), sizeof(RGBQUAD) * table.size());
    return h;
}

std::vector<RGBQUAD> GreyTable(int n, bool reversed)
{
    std::vector<RGBQUAD> t;
    for (int i = 0; i < n; ++i)
    {
        BYTE v = static_cast<BYTE>((reversed ? n - 1 - i : i) * 255 / (n > 1 ? n - 1 : 1));
        t.push_back(RGBQUAD{v, v, v, 0});
    }
    return t;
}

} // namespace

TEST(APixelFormatCode, followsTheHeaderRulesInOrder)
{
    auto coloured = GreyTable(256, true);
    coloured[77].rgbRed = 1;
    auto twoColour = std::vector<RGBQUAD>{{0, 0, 255, 0}, {255, 255, 255, 0}};
    struct Case
    {
        const char* what;
        int bits;
        DWORD compression;
        DWORD clrUsed;
        std::vector<RGBQUAD> table;
        int expected;
    };
    const Case cases[] = {
        {"1-bit black and white", 1, BI_RGB, 0, GreyTable(2, false), PF_GREY1},
        {"1-bit with a red entry", 1, BI_RGB, 0, twoColour, PF_PAL1},
        {"4-bit neutral", 4, BI_RGB, 0, GreyTable(16, false), PF_GREY4},
        {"8-bit neutral in any order", 8, BI_RGB, 0, GreyTable(256, true), PF_GREY8},
        {"8-bit with one coloured entry", 8, BI_RGB, 0, coloured, PF_PAL8},
        {"8-bit short neutral table", 8, BI_RGB, 2, GreyTable(2, false), PF_GREY8},
        {"16-bit", 16, BI_RGB, 0, {}, PF_RGB555},
        {"16-bit grey marker", 16, BI_GREY16, 0, {}, PF_GREY16},
        {"grey marker wins over any depth", 24, BI_GREY16, 0, {}, PF_GREY16},
        {"24-bit", 24, BI_RGB, 0, {}, PF_RGB24},
        {"32-bit", 32, BI_RGB, 0, {}, PF_RGBA32},
        {"64-bit", 64, BI_RGB16, 0, {}, PF_RGB48},
        {"48-bit header", 48, BI_RGB16, 0, {}, PF_NONE},
        {"2-bit header", 2, BI_RGB, 0, GreyTable(4, false), PF_NONE},
    };
    for (const auto& c : cases)
    {
        BITMAPINFOHEADER* h = MakeHeaderBlock(c.bits, c.compression, c.clrUsed, c.table);
        EXPECT_EQ(PixelFormatFromHeader(h), c.expected) << c.what;
        FreeDIBMemory(h);
    }
    EXPECT_EQ(PixelFormatFromHeader(nullptr), PF_NONE);
}

TEST(AColourTableLength, capsTheUsedCountAndDefaultsByDepth)
{
    struct Case
    {
        int bits;
        DWORD clrUsed;
        int expected;
    };
    const Case cases[] = {{8, 300, 256}, {8, 0, 256}, {8, 12, 12}, {4, 0, 16}, {1, 0, 2}, {24, 0, 0}, {24, 5, 5}};
    for (const auto& c : cases)
    {
        BITMAPINFOHEADER* h = MakeHeaderBlock(c.bits, BI_RGB, c.clrUsed, {});
        EXPECT_EQ(DIBNumColors(h), c.expected) << c.bits << " bits, biClrUsed " << c.clrUsed;
        FreeDIBMemory(h);
    }
}

TEST(ANewPicture, getsAGreyRampWhenNoTableIsGiven)
{
    struct Case
    {
        int bits;
        int entries;
        int step;
    };
    for (const Case& c : {Case{8, 256, 1}, Case{4, 16, 17}, Case{1, 2, 255}})
    {
        CDIB picture(5, 3, c.bits, 0, nullptr, nullptr, FALSE);
        ASSERT_EQ(picture.GetNumColors(), c.entries);
        for (int i = 0; i < c.entries; ++i)
        {
            const RGBQUAD& e = picture.GetPalette()[i];
            EXPECT_EQ(e.rgbBlue, i * c.step);
            EXPECT_EQ(e.rgbGreen, i * c.step);
            EXPECT_EQ(e.rgbRed, i * c.step);
            EXPECT_EQ(e.rgbReserved, 0);
        }
        EXPECT_TRUE(picture.IsGreyscale());
        EXPECT_EQ(picture.GetPixelFormat(), PF_KIND_GREY + c.bits);
    }
}

TEST(ANewPicture, carriesTheShapeInAPlainHeader)
{
    struct Case
    {
        LONG width, height;
        int bits;
        BOOL grey16;
        DWORD stride;
        DWORD compression;
        int code;
    };
    const Case cases[] = {
        {3, 2, 24, FALSE, 12, BI_RGB, PF_RGB24},     {4, 2, 24, FALSE, 12, BI_RGB, PF_RGB24},
        {5, 7, 1, FALSE, 4, BI_RGB, PF_GREY1},       {33, 1, 1, FALSE, 8, BI_RGB, PF_GREY1},
        {3, 3, 16, TRUE, 8, BI_GREY16, PF_GREY16},  {3, 3, 64, TRUE, 24, BI_RGB16, PF_RGB48},
        {3, 3, 48, FALSE, 20, BI_RGB16, PF_NONE},    {-3, -2, 32, FALSE, 12, BI_RGB, PF_RGBA32},
    };
    for (const auto& c : cases)
    {
        CDIB picture(c.width, c.height, c.bits, 0, nullptr, nullptr, c.grey16);
        const BITMAPINFOHEADER* h = picture.GetInfoHeader();
        EXPECT_EQ(h->biSize, 40u);
        EXPECT_EQ(h->biPlanes, 1);
        EXPECT_EQ(h->biWidth, c.width);
        EXPECT_EQ(h->biHeight, c.height);
        EXPECT_EQ(h->biSizeImage, 0u);
        EXPECT_EQ(h->biCompression, c.compression) << c.bits;
        EXPECT_EQ(picture.GetWidth(), c.width < 0 ? -c.width : c.width);
        EXPECT_EQ(picture.GetHeight(), c.height < 0 ? -c.height : c.height);
        EXPECT_EQ(picture.GetStride(), c.stride) << c.width << "x" << c.bits;
        EXPECT_EQ(picture.GetImageSize(), c.stride * static_cast<DWORD>(picture.GetHeight()));
        EXPECT_EQ(picture.GetPixelFormat(), c.code);
        EXPECT_EQ(picture.IsHighBitDepth(), c.code == PF_RGB48 || c.code == PF_GREY16);
    }
}

TEST(AnEmptyPicture, answersZeroAndNull)
{
    CDIB empty;
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_EQ(empty.GetHeight(), 0);
    EXPECT_EQ(empty.GetBitCount(), 0);
    EXPECT_EQ(empty.GetStride(), 0u);
    EXPECT_EQ(empty.GetPalette(), nullptr);
    EXPECT_EQ(empty.GetScanLine(0), nullptr);
    EXPECT_EQ(empty.GetPixelFormat(), PF_NONE);
    EXPECT_FALSE(empty.IsGreyscale());
    RECT* none = nullptr;
    empty.GetRect(none); // does nothing for a null pointer
}

TEST(APixelRead, countsRowsFromTheTopAndGivesBlackOutside)
{
    CDIB picture(4, 3, 24, 0, nullptr, nullptr, FALSE);
    std::memset(picture.GetBits(), 0x11, picture.GetImageSize());
    picture.SetPixel24(0, 0, 0x00332211); // top-left: stored in the last row
    picture.SetPixel24(3, 2, 0x00665544); // bottom-right: stored in row 0
    EXPECT_EQ(picture.GetScanLine(2)[0], 0x11);
    EXPECT_EQ(picture.GetScanLine(2)[2], 0x33);
    EXPECT_EQ(picture.GetScanLine(0)[9], 0x44);
    EXPECT_EQ(picture.GetScanLine(3), nullptr);
    EXPECT_EQ(picture.GetScanLine(-1), nullptr);
    BYTE bgr[3];
    picture.GetPixelColor(0, 0, bgr);
    EXPECT_EQ(bgr[0], 0x11);
    EXPECT_EQ(bgr[2], 0x33);
    struct Outside
    {
        int x, y;
    };
    for (Outside o : {Outside{-1, 0}, Outside{4, 0}, Outside{0, -1}, Outside{0, 3}})
    {
        bgr[0] = bgr[1] = bgr[2] = 0x7F;
        picture.GetPixelColor(o.x, o.y, bgr);
        EXPECT_EQ(bgr[0] | bgr[1] | bgr[2], 0) << o.x << "," << o.y;
        EXPECT_FALSE(picture.IsInside(o.x, o.y));
    }
}

TEST(APixelRead, decodesEveryStoredDepth)
{
    const RGBQUAD palette[16] = {{0, 0, 0, 0}, {10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}};
    struct Case
    {
        int bits;
        BOOL grey16;
        std::vector<BYTE> topRow; // stored bytes of the picture's only row
        int x;
        BYTE b, g, r;
    };
    const Case cases[] = {
        {1, FALSE, {0x40, 0, 0, 0}, 1, 10, 20, 30},
        {4, FALSE, {0x23, 0, 0, 0}, 0, 40, 50, 60},
        {4, FALSE, {0x23, 0, 0, 0}, 1, 70, 80, 90},
        {8, FALSE, {0, 3, 0, 0}, 1, 70, 80, 90},
        {16, FALSE, {0, 0, 0x41, 0x7C}, 1, 8, 16, 248}, // 0x7C41: red 31, green 2, blue 1
        {24, FALSE, {0, 0, 0, 1, 2, 3, 0, 0}, 1, 1, 2, 3},
        {64, FALSE, {0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0xAA, 0x02, 0xBB, 0x03, 0xCC, 0, 0}, 1, 0xCC, 0xBB, 0xAA},
    };
    for (const auto& c : cases)
    {
        CDIB picture(2, 1, c.bits, c.bits <= 8 ? 16 : 0, c.bits <= 8 ? palette : nullptr, nullptr, c.grey16);
        std::memset(picture.GetBits(), 0, picture.GetImageSize());
        std::memcpy(picture.GetBits(), c.topRow.data(), std::min<size_t>(c.topRow.size(), picture.GetImageSize()));
        BYTE bgr[3] = {1, 1, 1};
        picture.GetPixelColor(c.x, 0, bgr);
        EXPECT_EQ(bgr[0], c.b) << c.bits;
        EXPECT_EQ(bgr[1], c.g) << c.bits;
        EXPECT_EQ(bgr[2], c.r) << c.bits;
    }
}

TEST(AHandle, comparesEmptyAsNullAndSharesOneBlock)
{
    CDIBPtr empty;
    EXPECT_TRUE(empty.IsNull());
    EXPECT_TRUE(empty == static_cast<CDIB*>(nullptr));
    EXPECT_EQ(empty.GetSafeDIB(), nullptr);

    CDIB* raw = new CDIB(2, 2, 24, 0, nullptr, nullptr, FALSE);
    CDIBPtr a(raw);
    EXPECT_TRUE(empty != raw);
    EXPECT_TRUE(a == raw);
    EXPECT_EQ(a.GetRefCount(), 1);
    CDIBPtr b = a;
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.GetRefCount(), 2);
    a = b; // another handle of the same block
    a = a; // itself
    EXPECT_EQ(a.GetRefCount(), 2);
    b.Release();
    EXPECT_TRUE(b.IsNull());
    EXPECT_EQ(a.GetRefCount(), 1);
    a.Attach(nullptr); // last reference: the picture goes
    EXPECT_TRUE(a.IsNull());
}

TEST(ABandView, neverFreesItsParentsPixels)
{
    CDIBPtr parent(new CDIB(4, 4, 8, 0, nullptr, nullptr, FALSE));
    std::memset(parent->GetBits(), 0x5A, parent->GetImageSize());
    CDIBPtr view(new CDIB(4, 2, 8, 0, nullptr, FALSE, parent, 8));
    EXPECT_EQ(view->GetBits(), parent->GetBits() + 8);
    EXPECT_EQ(parent.GetRefCount(), 2);
    parent.Release(); // the view keeps it alive
    EXPECT_EQ(view->GetParent().GetRefCount(), 1);
    EXPECT_EQ(view->GetScanLine(0)[0], 0x5A);
    view.Release();
}

} // namespace dib_test
