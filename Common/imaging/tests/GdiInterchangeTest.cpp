// Clipboard bitmaps from other programs (well and badly formed), the round
// trip through the desktop's clipboard, DIB sections and packed DIBs, icon
// pictures by size and alpha drawing in its three looks.

#include "Common/imaging/GdiInterchange.h"

#include "Common/foundation/tests/LanguageModule.h"
#include "Common/imaging/DIBFactory.h"
#include "FilterTestImages.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/TestHarness.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace gdi_interchange_test {

using namespace testimages;

namespace
{
// A packed DIB as another program would put it on the clipboard.
struct Packed
{
    BITMAPINFOHEADER header{};
    std::vector<BYTE> afterHeader; // masks, table and rows
    SIZE_T cut = 0;                // bytes left off the end

    HGLOBAL Block() const
    {
        const SIZE_T size = sizeof header + afterHeader.size() - cut;
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
        auto* p = static_cast<BYTE*>(GlobalLock(block));
        std::vector<BYTE> all(sizeof header + afterHeader.size());
        std::memcpy(all.data(), &header, sizeof header);
        std::memcpy(all.data() + sizeof header, afterHeader.data(), afterHeader.size());
        std::memcpy(p, all.data(), size);
        GlobalUnlock(block);
        return block;
    }
};

BITMAPINFOHEADER Header(int width, int height, int bits, DWORD compression = BI_RGB, DWORD used = 0)
{
    return BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, static_cast<WORD>(bits), compression, 0, 0, 0,
                            used, 0};
}

void Put(const Packed& packed)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    ASSERT_NE(SetClipboardData(CF_DIB, packed.Block()), nullptr);
    CloseClipboard();
}

class ClipboardImages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        CreateDIBFactory();
    }
    void TearDown() override
    {
        if (OpenClipboard(nullptr))
        {
            EmptyClipboard();
            CloseClipboard();
        }
    }
};

// 8-bit rows of a 3 x 2 picture: indices 0..5, padded to 4 bytes.
std::vector<BYTE> IndexRows()
{
    return {0, 1, 2, 0, 3, 4, 5, 0};
}
} // namespace

TEST_F(ClipboardImages, takeAnEightBitTableOfTheLengthTheBlockStates)
{
    Packed p;
    p.header = Header(3, 2, 8, BI_RGB, 16);
    for (int i = 0; i < 16; ++i)
        p.afterHeader.insert(p.afterHeader.end(), {BYTE(i * 10), BYTE(i * 5), BYTE(255 - i), 0});
    const std::vector<BYTE> rows = IndexRows();
    p.afterHeader.insert(p.afterHeader.end(), rows.begin(), rows.end());
    Put(p);
    EXPECT_TRUE(IsClipboardImageAvailable());
    CDIBPtr picture = GetClipboardImage();
    ASSERT_FALSE(picture.IsNull());
    EXPECT_EQ(picture->GetBitCount(), 8);
    EXPECT_EQ(picture->GetWidth(), 3);
    EXPECT_EQ(picture->GetHeight(), 2);
    EXPECT_EQ(picture->GetNumColors(), 16);
    // The pixels are read after the 16 entries, not after 256.
    EXPECT_EQ(picture->GetScanLine(0)[2], 2);
    EXPECT_EQ(picture->GetScanLine(1)[0], 3);
    EXPECT_EQ(picture->GetPalette()[15].rgbBlue, 150);
    // The picture's header block has room for a whole 256-entry table, black after the 16.
    const RGBQUAD* table = DIBColorTable(picture->GetInfoHeader());
    EXPECT_EQ(table[255].rgbBlue + table[255].rgbGreen + table[255].rgbRed, 0);
}

TEST_F(ClipboardImages, turnSixteenBitFieldsIntoFiveFiveFive)
{
    Packed p;
    p.header = Header(2, 1, 16, BI_BITFIELDS);
    for (DWORD mask : {0xF800u, 0x07E0u, 0x001Fu})
        for (int i = 0; i < 4; ++i)
            p.afterHeader.push_back(BYTE(mask >> (8 * i)));
    // Pure red, and a green of 0b101011 (43 of 63) with blue 0b00111.
    const WORD pixels[2] = {0xF800, WORD(43 << 5 | 7)};
    for (WORD w : pixels)
        p.afterHeader.insert(p.afterHeader.end(), {BYTE(w), BYTE(w >> 8)});
    Put(p);
    CDIBPtr picture = GetClipboardImage();
    ASSERT_FALSE(picture.IsNull());
    EXPECT_EQ(picture->GetBitCount(), 16);
    EXPECT_EQ(picture->GetInfoHeader()->biCompression, DWORD(BI_RGB));
    const BYTE* row = picture->GetScanLine(0);
    const unsigned first = row[0] | row[1] << 8, second = row[2] | row[3] << 8;
    EXPECT_EQ(first, 31u << 10);
    EXPECT_EQ((second >> 5) & 31, 43u >> 1) << "green keeps the top 5 of its 6 bits";
    EXPECT_EQ(second & 31, 7u);
    EXPECT_EQ(second >> 10, 0u);
}

TEST_F(ClipboardImages, dropTheAlphaOfThirtyTwoBitPixelsAndStoreRowsBottomUp)
{
    for (bool topDown : {false, true})
    {
        Packed p;
        p.header = Header(2, 2, 32, BI_RGB);
        if (topDown)
            p.header.biHeight = -2;
        // Memory rows: first (1, 2, 3, 99) (4, 5, 6, 99), then (7, 8, 9, 99) (10, 11, 12, 99).
        for (int i = 1; i <= 12; i += 3)
            p.afterHeader.insert(p.afterHeader.end(), {BYTE(i), BYTE(i + 1), BYTE(i + 2), 99});
        Put(p);
        CDIBPtr picture = GetClipboardImage();
        ASSERT_FALSE(picture.IsNull()) << topDown;
        EXPECT_EQ(picture->GetBitCount(), 24);
        EXPECT_GT(picture->GetInfoHeader()->biHeight, 0);
        BYTE bgr[3];
        picture->GetPixelColor(1, 0, bgr); // top right
        const BYTE expected = topDown ? 4 : 10;
        EXPECT_EQ(bgr[0], expected) << topDown;
        EXPECT_EQ(bgr[2], expected + 2);
    }
}

TEST_F(ClipboardImages, refuseBlocksThatAreNotPictures)
{
    struct Case
    {
        const char* what;
        Packed packed;
    };
    std::vector<Case> cases;
    {
        Packed p;
        p.header = Header(3, 2, 8, BI_RGB, 16);
        p.afterHeader.resize(16 * 4 + 8);
        p.cut = 1;
        cases.push_back({"a row byte short", p});
    }
    {
        Packed p;
        p.header = Header(3, 2, 8, BI_RGB, 300);
        p.afterHeader.resize(300 * 4 + 8);
        cases.push_back({"more entries than 8 bits have", p});
    }
    {
        Packed p;
        p.header = Header(100, 100, 24);
        p.afterHeader.resize(16);
        cases.push_back({"a header that claims more rows", p});
    }
    {
        Packed p;
        p.header = Header(2, 2, 12);
        p.afterHeader.resize(64);
        cases.push_back({"a depth without a rule", p});
    }
    {
        Packed p;
        p.header = Header(2, 2, 24, 1 /* run-length encoded */);
        p.afterHeader.resize(64);
        cases.push_back({"a compressed picture", p});
    }
    {
        Packed p;
        p.header = Header(2, 2, 24);
        p.header.biSize = 4000;
        p.afterHeader.resize(64);
        cases.push_back({"a header longer than the block", p});
    }
    {
        Packed p;
        p.header = Header(2, 1, 16, BI_BITFIELDS);
        p.afterHeader.resize(8);
        cases.push_back({"masks without room for the rows", p});
    }
    for (const Case& c : cases)
    {
        Put(c.packed);
        EXPECT_TRUE(GetClipboardImage().IsNull()) << c.what;
        EXPECT_EQ(GetOpenClipboardWindow(), nullptr) << c.what << ": the clipboard is closed again";
    }
}

TEST_F(ClipboardImages, travelThroughTheDesktopsClipboardBothWays)
{
    // Ours, read back through Qt's clipboard as another program reads it.
    CDIBPtr picture = MakePicture(5, 3, 24);
    HGLOBAL block = picture->CreateGlobalCopy();
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_DIB, block);
    CloseClipboard();
    win::test::Image desktop = win::test::DesktopClipboardImage();
    ASSERT_EQ(desktop.width, 5);
    ASSERT_EQ(desktop.height, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
        {
            BYTE bgr[3];
            picture->GetPixelColor(x, y, bgr);
            EXPECT_EQ(desktop.At(x, y), RGB(bgr[2], bgr[1], bgr[0])) << x << "," << y;
        }
    // Another program's picture, taken from the desktop as a bitmap.
    win::test::Image theirs;
    theirs.width = 2;
    theirs.height = 2;
    theirs.argb = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u};
    win::test::PutDesktopClipboardImage(theirs);
    EXPECT_TRUE(IsClipboardImageAvailable());
    CDIBPtr taken = GetClipboardImage();
    ASSERT_FALSE(taken.IsNull());
    EXPECT_EQ(taken->GetBitCount(), 24);
    BYTE bgr[3];
    taken->GetPixelColor(1, 1, bgr);
    EXPECT_EQ(RGB(bgr[2], bgr[1], bgr[0]), RGB(0xA0, 0xB0, 0xC0));
    taken->GetPixelColor(1, 0, bgr);
    EXPECT_EQ(RGB(bgr[2], bgr[1], bgr[0]), RGB(0x40, 0x50, 0x60));
}

TEST_F(ClipboardImages, sectionsAndPackedBlocksKeepTablesAndRows)
{
    CDIBPtr picture = MakePicture(7, 5, 8);
    picture->GetPalette()[3] = RGBQUAD{1, 2, 3, 0};
    for (BOOL topDown : {FALSE, TRUE})
    {
        HBITMAP section = picture->CreateHBITMAP(topDown);
        ASSERT_NE(section, nullptr);
        DIBSECTION ds{};
        ASSERT_EQ(GetObjectW(section, sizeof ds, &ds), int(sizeof ds));
        EXPECT_EQ(ds.dsBmih.biHeight < 0, topDown == TRUE);
        HGLOBAL packed = DIBSectionToGlobal(section);
        ASSERT_NE(packed, nullptr);
        CDIBFactoryLock factory;
        CDIBPtr back = factory->CreateFromGlobal(packed);
        ASSERT_FALSE(back.IsNull());
        EXPECT_EQ(back->GetPalette()[3].rgbRed, 3);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
            {
                BYTE a[3], b[3];
                picture->GetPixelColor(x, y, a);
                back->GetPixelColor(x, y, b);
                ASSERT_EQ(std::memcmp(a, b, 3), 0) << topDown << " " << x << "," << y;
            }
        DeleteObject(section);
    }
    EXPECT_EQ(DIBSectionToGlobal(nullptr), nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP device = CreateCompatibleBitmap(dc, 4, 4);
    EXPECT_EQ(DIBSectionToGlobal(device), nullptr) << "a device bitmap is no DIB section";
    DeleteObject(device);
    DeleteDC(dc);
}

TEST(IconBitmaps, comeOnlyInTheirOwnSizes)
{
    win::test::InitGui();
    TempFolder folder;
    const std::string small = folder.File("i16.png"), large = folder.File("i32.png");
    ASSERT_EQ(RunPeer("/usr/bin/convert -size 16x16 xc:'rgba(200,100,50,0.5)' png32:" + small), 0);
    ASSERT_EQ(RunPeer("/usr/bin/convert -size 32x32 xc:'rgba(10,20,30,1)' png32:" + large), 0);
    LanguageModule icons("icon 700 \"" + small + "\" \"" + large + "\"\nicon 701 \"" + large + "\"\n");
    struct Case
    {
        UINT id;
        int size;
        bool found;
    } cases[] = {{700, 16, true}, {700, 32, true}, {700, 24, false}, {701, 16, false}, {702, 16, false}};
    for (const Case& c : cases)
    {
        HBITMAP b = LoadIconBitmap(icons.module, MAKEINTRESOURCEW(c.id), c.size, c.size);
        EXPECT_EQ(b != nullptr, c.found) << c.id << " at " << c.size;
        if (!b)
            continue;
        DIBSECTION ds{};
        ASSERT_EQ(GetObjectW(b, sizeof ds, &ds), int(sizeof ds));
        EXPECT_EQ(ds.dsBmih.biBitCount, 32);
        EXPECT_EQ(ds.dsBm.bmWidth, c.size);
        DeleteObject(b);
    }
}

TEST(AlphaBitmaps, blendInEachLookFiveDevicePixelsFurtherOn)
{
    win::test::InitGui();
    // One pixel (b, g, r, a) = (200, 100, 50, 128) over white.
    BITMAPINFO bi{};
    bi.bmiHeader = Header(1, 1, 32);
    void* memory = nullptr;
    HBITMAP source = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &memory, nullptr, 0);
    const BYTE pixel[4] = {200, 100, 50, 128};
    std::memcpy(memory, pixel, 4);
    auto over = [](int c) { return MulDiv(c, 128, 255) + 255 * 127 / 255; };
    const int grey = int(255.0 * std::pow((0.587 * 100 + 0.299 * 50 + 0.114 * 200) / 255.0, 0.5));
    struct Case
    {
        int effect;
        std::array<int, 3> bgr;
    } cases[] = {
        {kAlphaEffectAsIs, {over(200), over(100), over(50)}},
        {kAlphaEffectLightGrey, {over(grey), over(grey), over(grey)}},
        {kAlphaEffectDarker,
         {over(int(255 * std::pow(200 / 255.0, 1.4))), over(int(255 * std::pow(100 / 255.0, 1.4))),
          over(int(255 * std::pow(50 / 255.0, 1.4)))}},
    };
    for (const Case& c : cases)
    {
        BITMAPINFO target{};
        target.bmiHeader = Header(8, 8, 32);
        target.bmiHeader.biHeight = -8;
        void* bits = nullptr;
        HBITMAP canvas = CreateDIBSection(nullptr, &target, DIB_RGB_COLORS, &bits, nullptr, 0);
        std::memset(bits, 255, 8 * 8 * 4);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, canvas);
        ASSERT_TRUE(DrawAlphaBitmap(dc, 0, 0, 0, 0, 1, 2, source, c.effect)) << c.effect;
        const BYTE* at = static_cast<BYTE*>(bits) + 4 * (7 * 8 + 6); // (1 + 5, 2 + 5)
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(at[i], c.bgr[size_t(i)], 1) << c.effect << " channel " << i;
        EXPECT_EQ(static_cast<BYTE*>(bits)[4 * (2 * 8 + 1)], 255) << "the point itself stays white";
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(canvas);
    }
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_FALSE(DrawAlphaBitmap(dc, 1, 0, 1, 1, 0, 0, source, kAlphaEffectAsIs)) << "outside the bitmap";
    DeleteDC(dc);
    DeleteObject(source);
}

} // namespace gdi_interchange_test
