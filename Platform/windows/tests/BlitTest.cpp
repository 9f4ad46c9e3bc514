/*
 * Draws small known pictures through GDI and compares what comes back with values worked out in
 * the test itself, either by formula or straight from the source bytes. Most tests take the same
 * path: make bitmaps, select them into memory DCs, draw, read back through GetPixel, GetDIBits or
 * the section's own memory, then select the old objects back and delete. The rest look at the
 * memory of DIB sections: its layout, its zero contents when new, that live sections never
 * overlap, and which headers are refused. Sections and bitmaps made for overwrite run beside
 * ordinary ones, because they must match in shape though not in starting contents.
 */
#include "GdiSupport.h"

#include "Platform/windows/DibSectionForOverwrite.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <thread>
#include <string>
#include <vector>

namespace blit_test {

using namespace support;

namespace
{
// Adds nothing to GdiTest; it only gives the tests below their suite name and the base fixture's
// set-up.
class Blit : public GdiTest
{
};

// Pairs a raster operation code with a formula for its result, so that GDI's answer is checked
// against plain bitwise arithmetic rather than against another GDI call.
struct RopCase
{
    const char* name;
    // Bits 16 to 23 of the code hold the operation's truth table, which is why tests can read an
    // expected byte straight out of it.
    DWORD rop;
    std::function<DWORD(DWORD p, DWORD s, DWORD d)> expected; // from the operation's definition
};

// Builds the table on the first call and keeps it for the rest of the run, so the returned
// reference stays valid.
const std::vector<RopCase>& Rops()
{
    // The formulas take whole 24-bit colours at once, as bitwise operations carry nothing from one
    // channel to the next. Those with a complement also set the top byte, so results must be
    // masked to 24 bits before they are compared.
    static const std::vector<RopCase> cases = {
        {"SRCCOPY", SRCCOPY, [](DWORD, DWORD s, DWORD) { return s; }},
        {"SRCPAINT", SRCPAINT, [](DWORD, DWORD s, DWORD d) { return s | d; }},
        {"SRCAND", SRCAND, [](DWORD, DWORD s, DWORD d) { return s & d; }},
        {"SRCINVERT", SRCINVERT, [](DWORD, DWORD s, DWORD d) { return s ^ d; }},
        {"SRCERASE", SRCERASE, [](DWORD, DWORD s, DWORD d) { return s & ~d; }},
        {"NOTSRCCOPY", NOTSRCCOPY, [](DWORD, DWORD s, DWORD) { return ~s; }},
        {"NOTSRCERASE", NOTSRCERASE, [](DWORD, DWORD s, DWORD d) { return ~(s | d); }},
        {"MERGECOPY", MERGECOPY, [](DWORD p, DWORD s, DWORD) { return p & s; }},
        {"MERGEPAINT", MERGEPAINT, [](DWORD, DWORD s, DWORD d) { return ~s | d; }},
        {"PATCOPY", PATCOPY, [](DWORD p, DWORD, DWORD) { return p; }},
        {"PATPAINT", PATPAINT, [](DWORD p, DWORD s, DWORD d) { return p | ~s | d; }},
        {"PATINVERT", PATINVERT, [](DWORD p, DWORD, DWORD d) { return p ^ d; }},
        {"DSTINVERT", DSTINVERT, [](DWORD, DWORD, DWORD d) { return ~d; }},
        {"BLACKNESS", BLACKNESS, [](DWORD, DWORD, DWORD) { return 0u; }},
        {"WHITENESS", WHITENESS, [](DWORD, DWORD, DWORD) { return 0xFFFFFFu; }},
    };
    return cases;
}

// Turns 0xRRGGBB into a COLORREF, which keeps red in its lowest byte: 0x123456 becomes 0x563412.
// Without the swap red and blue would change places between the triples and the raw pixels.
COLORREF Rgb(DWORD v) { return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }
} // namespace

TEST_F(Blit, everyRasterOperationGivesItsTruthTable)
{
    // Pattern 0xF0, source 0xCC, destination 0xAA in every channel give the
    // operation's own index byte; the other triples check ordinary colours.
    struct Triple
    {
        DWORD p, s, d;
    };
    // The first triple runs through all eight combinations of pattern, source and destination
    // bits. For SRCAND, 0xCC & 0xAA is 0x88, and 0x88 is also the index byte inside the SRCAND
    // code.
    const Triple triples[] = {{0xF0F0F0, 0xCCCCCC, 0xAAAAAA}, {0x123456, 0xABCDEF, 0x0F1E2D}, {0xFF0000, 0x00FF00, 0x0000FF}};
    for (const auto& c : Rops())
    {
        // Made anew for each operation, because the blit overwrites the destination it also reads.
        Canvas src(3, 1), dst(3, 1);
        for (int i = 0; i < 3; ++i)
        {
            src.Set(i, 0, Rgb(triples[i].s));
            dst.Set(i, 0, Rgb(triples[i].d));
        }
        // One solid brush per pixel: blit each column with its own pattern.
        for (int i = 0; i < 3; ++i)
        {
            HBRUSH brush = CreateSolidBrush(Rgb(triples[i].p));
            // The pattern operand comes from the brush selected into the destination DC, so the
            // brush goes there and not into the source.
            HGDIOBJ old = SelectObject(dst.dc, brush);
            ASSERT_TRUE(BitBlt(dst.dc, i, 0, 1, 1, src.dc, i, 0, c.rop)) << c.name;
            // The brush has to leave the DC before it is deleted, since GDI does not free an
            // object that is still selected.
            SelectObject(dst.dc, old);
            DeleteObject(brush);
        }
        // The masks drop the fourth byte, which is no colour and which the complementing formulas
        // fill with ones.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(dst.Raw(i, 0) & 0xFFFFFF, c.expected(triples[i].p, triples[i].s, triples[i].d) & 0xFFFFFF)
                << c.name << " pixel " << i;
        // Pixel 0 holds the truth-table triple, so its blue byte must equal the code's own index.
        // For MERGEPAINT, ~0xCC | 0xAA is 0x33 | 0xAA = 0xBB, and the code is 0x00BB0226.
        EXPECT_EQ(dst.Raw(0, 0) & 0xFF, (c.rop >> 16) & 0xFF) << c.name;
    }
}

TEST_F(Blit, ropsWorkTheSameOnDeviceBitmapsAndPatBlt)
{
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 2, 1); // a colour device bitmap (the screen's format)
    HGDIOBJ oldBmp = SelectObject(mem, bmp);
    // These five operations use no source, so PatBlt can carry them out with just the brush and
    // the destination.
    for (DWORD rop : {PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS})
    {
        // The destination is set again each round, because the operation before has changed it and
        // the index byte only comes out for 0xAA.
        SetPixel(mem, 0, 0, RGB(0xAA, 0xAA, 0xAA));
        HBRUSH brush = CreateSolidBrush(RGB(0xF0, 0xF0, 0xF0));
        HGDIOBJ old = SelectObject(mem, brush);
        EXPECT_TRUE(PatBlt(mem, 0, 0, 1, 1, rop));
        SelectObject(mem, old);
        DeleteObject(brush);
        // With pattern 0xF0 and destination 0xAA each channel must become the index byte:
        // PATINVERT gives 0xF0 ^ 0xAA = 0x5A. The exact comparison relies on a screen with eight
        // bits a channel, as a coarser format would round the greys.
        BYTE expected = static_cast<BYTE>(rop >> 16);
        EXPECT_EQ(GetPixel(mem, 0, 0), RGB(expected, expected, expected)) << std::hex << rop;
    }
    EXPECT_FALSE(PatBlt(mem, 0, 0, 1, 1, SRCCOPY)); // needs a source
    SelectObject(mem, oldBmp);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

TEST_F(Blit, freshMemoryDcMakesMonochromeCompatibleBitmaps)
{
    // A new memory DC starts with a one-pixel monochrome bitmap selected, and
    // CreateCompatibleBitmap takes its depth from that. A colour bitmap therefore has to be asked
    // for through the screen DC.
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateCompatibleBitmap(mem, 8, 8);
    BITMAP bm{};
    // GetObjectW returns the number of bytes it filled in, so a full BITMAP shows that the handle
    // is a real bitmap.
    ASSERT_EQ(GetObjectW(mono, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(bm.bmWidth, 8);
    DeleteObject(mono);
    DeleteDC(mem);
}

// A bitmap made for overwrite is made like a compatible one (its depth and
// size by the DC), and what is painted over all of it reads back the same.
TEST_F(Blit, bitmapsForOverwriteAreMadeAsCompatibleOnes)
{
    HDC screen = GetDC(nullptr);
    HDC fresh = CreateCompatibleDC(nullptr); // a monochrome one
    // The two DCs lead to the two outcomes: the screen gives its colour format, the fresh memory
    // DC one bit a pixel.
    for (HDC dc : {screen, fresh})
    {
        HBITMAP plain = CreateCompatibleBitmap(dc, 7, 3);
        HBITMAP over = win::CreateCompatibleBitmapForOverwrite(dc, 7, 3);
        ASSERT_NE(over, nullptr);
        // The ordinary bitmap is the yardstick for depth, so the test does not need to know the
        // screen's format.
        BITMAP a{}, b{};
        ASSERT_EQ(GetObjectW(plain, sizeof a, &a), static_cast<int>(sizeof a));
        ASSERT_EQ(GetObjectW(over, sizeof b, &b), static_cast<int>(sizeof b));
        EXPECT_EQ(b.bmBitsPixel, a.bmBitsPixel);
        EXPECT_EQ(b.bmWidth, 7);
        EXPECT_EQ(b.bmHeight, 3);
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, over);
        // One bit a pixel can only read back black or white, so the monochrome round paints white
        // instead of a mixed colour.
        const COLORREF colour = a.bmBitsPixel == 1 ? RGB(255, 255, 255) : RGB(12, 34, 56);
        RECT all{0, 0, 7, 3};
        SetBkColor(mem, colour);
        // With no text, ETO_OPAQUE just fills the rectangle with the background colour. It covers
        // the full 7 by 3 pixels, so nothing is read that was not painted first.
        ExtTextOutW(mem, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(GetPixel(mem, x, y), colour) << x << "," << y;
        SelectObject(mem, old);
        DeleteDC(mem);
        DeleteObject(over);
        DeleteObject(plain);
    }
    // A negative width must give null rather than a bitmap of some other size.
    EXPECT_EQ(win::CreateCompatibleBitmapForOverwrite(screen, -1, 3), nullptr);
    DeleteDC(fresh);
    ReleaseDC(nullptr, screen);
}

// Copies between 32-bit surfaces of every width around the four pixels a
// step they go by, from each start: each pixel lands where it belongs,
// opaque on a device bitmap, with its own alpha byte from a 32-bit DIB into
// another.
TEST_F(Blit, copiesBetween32BitSurfacesKeepEveryPixel)
{
    HDC screen = GetDC(nullptr);
    // Thirteen is three groups of four and one left over, so the widest copy from start 0 uses
    // both the grouped steps and the single ones.
    constexpr int kWidth = 13;
    // Each byte grows by its own step, so neighbours differ in every channel and in alpha: x = 0
    // gives 0x10203040, x = 1 gives 0x11233547. Up to x = 12 no byte overflows into the next.
    auto pixelAt = [](int x) { return DWORD(0x10203040u + 0x01030507u * DWORD(x)); };
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = kWidth;
    bi.bmiHeader.biHeight = -1;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* fromBits = nullptr;
    void* toBits = nullptr;
    HBITMAP from = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &fromBits, nullptr, 0);
    HBITMAP toDib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &toBits, nullptr, 0);
    HBITMAP toDevice = CreateCompatibleBitmap(screen, kWidth, 1);
    ASSERT_TRUE(from && toDib && toDevice);
    auto* in = static_cast<DWORD*>(fromBits);
    for (int x = 0; x < kWidth; ++x)
        in[x] = pixelAt(x);
    HDC src = CreateCompatibleDC(screen), dst = CreateCompatibleDC(screen);
    HGDIOBJ oldSrc = SelectObject(src, from);
    for (HBITMAP target : {toDib, toDevice})
    {
        const bool dib = target == toDib;
        HGDIOBJ oldDst = SelectObject(dst, target);
        // Starts 0 to 3 cover each position within a group of four, and the width then runs as far
        // as the row allows: start 3 ends with width 10. Source and destination use the same
        // start.
        for (int start = 0; start < 4; ++start)
            for (int width = 1; start + width <= kWidth; ++width)
            {
                // The whole row is repainted before each copy; otherwise pixels left by the
                // previous, wider copy could pass for copied ones or hide a write past the end.
                RECT all{0, 0, kWidth, 1};
                SetBkColor(dst, RGB(1, 2, 3));
                ExtTextOutW(dst, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
                ASSERT_TRUE(BitBlt(dst, start, 0, width, 1, src, start, 0, SRCCOPY));
                // GDI may hold drawing calls back in a batch, so they are flushed before the
                // section's memory is read directly.
                GdiFlush();
                for (int x = 0; x < kWidth; ++x)
                {
                    const bool copied = x >= start && x < start + width;
                    const COLORREF seen = GetPixel(dst, x, 0);
                    const DWORD p = pixelAt(x);
                    // Pixels outside the copied span must still show the fill, which catches a
                    // group of four written past either end.
                    const COLORREF expected = copied ? RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) : RGB(1, 2, 3);
                    EXPECT_EQ(seen, expected) << (dib ? "DIB" : "device") << " start " << start << " width " << width
                                              << " x " << x;
                    // Only the DIB has memory to look into here; GetPixel returns no alpha, so the
                    // fourth byte is read from the bits.
                    if (dib && copied)
                        EXPECT_EQ(static_cast<DWORD*>(toBits)[x], p) << "the alpha byte kept, x " << x;
                }
            }
        // The target leaves the DC at the end of its round, so both bitmaps are free to be deleted
        // below.
        SelectObject(dst, oldDst);
    }
    SelectObject(src, oldSrc);
    DeleteDC(src);
    DeleteDC(dst);
    DeleteObject(from);
    DeleteObject(toDib);
    DeleteObject(toDevice);
    ReleaseDC(nullptr, screen);
}

TEST_F(Blit, transparentCopyThroughAMonochromeMask)
{
    const COLORREF key = RGB(255, 0, 255), paint = RGB(10, 20, 30), under = RGB(200, 200, 200);
    // The image alternates key and paint, giving the mask 1, 0, 1, 0; the destination starts as
    // plain background, so a kept pixel is easy to tell from a painted one.
    Canvas image(4, 1), dst(4, 1, under);
    image.Set(0, 0, key);
    image.Set(1, 0, paint);
    image.Set(2, 0, key);
    image.Set(3, 0, paint);
    // The mask: white where the source has the key colour (the source DC's background colour).
    HDC maskDc = CreateCompatibleDC(nullptr);
    HBITMAP mask = CreateBitmap(4, 1, 1, 1, nullptr);
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    // Blitting colour to monochrome turns pixels equal to the source DC's background colour into 1
    // and the others into 0. The colour must be set before the blit, or the mask would be made for
    // another key.
    SetBkColor(image.dc, key);
    BitBlt(maskDc, 0, 0, 4, 1, image.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(maskDc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(maskDc, 1, 0), RGB(0, 0, 0));
    // Mono to colour: 1 bits take the destination's background, 0 bits its text colour.
    SetBkColor(dst.dc, RGB(255, 255, 255));
    SetTextColor(dst.dc, RGB(0, 0, 0));
    // ANDing with white keeps a pixel and with black clears it, so the destination becomes under,
    // black, under, black: holes where the paint will go.
    BitBlt(dst.dc, 0, 0, 4, 1, maskDc, 0, 0, SRCAND);
    // Black out the key in the image, then paint it over the hole.
    SetBkColor(image.dc, RGB(0, 0, 0));
    SetTextColor(image.dc, RGB(255, 255, 255));
    // With the colours set the other way round, mask 1 now counts as black. The key pixels are
    // cleared and the paint stays: black, paint, black, paint.
    BitBlt(image.dc, 0, 0, 4, 1, maskDc, 0, 0, SRCAND);
    // The usual colours come back for the second route: DSna computes destination AND NOT source,
    // so white mask pixels clear and black ones keep. On the image already cleared it changes
    // nothing, and both routes must agree.
    SetBkColor(image.dc, RGB(255, 255, 255));
    SetTextColor(image.dc, RGB(0, 0, 0));
    BitBlt(image.dc, 0, 0, 4, 1, maskDc, 0, 0, 0x00220326u); // DSna: keep the image where the mask is black
    // Each pixel now has black on one side, so OR simply joins them: under | 0 is under, and 0 |
    // paint is paint.
    BitBlt(dst.dc, 0, 0, 4, 1, image.dc, 0, 0, SRCPAINT);
    EXPECT_EQ(dst.At(0, 0), under);
    EXPECT_EQ(dst.At(1, 0), paint);
    EXPECT_EQ(dst.At(2, 0), under);
    EXPECT_EQ(dst.At(3, 0), paint);

    // The same with one call each.
    Canvas again(4, 1, under), image2(4, 1);
    // A second image is needed, because the first had its key pixels blacked out on the way.
    image2.Set(0, 0, key);
    image2.Set(1, 0, paint);
    image2.Set(2, 0, key);
    image2.Set(3, 0, paint);
    EXPECT_TRUE(TransparentBlt(again.dc, 0, 0, 4, 1, image2.dc, 0, 0, 4, 1, key));
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(again.At(x, 0), dst.At(x, 0)) << x;
    // Starts from the background again and uses the mask as made above. It holds 1 where the key
    // was, so the foreground operation has to be the one that leaves the destination alone.
    Canvas masked(4, 1, under);
    // MaskBlt: foreground (mask 1) keeps the destination, background (mask 0) copies the source.
    EXPECT_TRUE(MaskBlt(masked.dc, 0, 0, 4, 1, image2.dc, 0, 0, mask, 0, 0, MAKEROP4(0x00AA0029u, SRCCOPY)));
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(masked.At(x, 0), dst.At(x, 0)) << x;

    // The mask stays selected until every use of it is over, and only then leaves the DC to be
    // deleted.
    SelectObject(maskDc, oldMask);
    DeleteObject(mask);
    DeleteDC(maskDc);
}

TEST_F(Blit, stretchUsesNearestPixelsAndMirrorsNegativeSizes)
{
    Canvas src(2, 1), dst(4, 2);
    src.Set(0, 0, RGB(255, 0, 0));
    src.Set(1, 0, RGB(0, 0, 255));
    // COLORONCOLOR repeats or drops pixels without mixing them, so exact colours can be expected:
    // target column x takes source column x / 2, and both rows are the same.
    SetStretchBltMode(dst.dc, COLORONCOLOR);
    EXPECT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 2, src.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(dst.At(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(dst.At(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(dst.At(2, 0), RGB(0, 0, 255));
    EXPECT_EQ(dst.At(3, 1), RGB(0, 0, 255));
    // Width -4 from x = 3 runs leftwards over columns 3 to 0, so the source's red first pixel
    // lands on the right and blue on the left.
    EXPECT_TRUE(StretchBlt(dst.dc, 3, 0, -4, 2, src.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(dst.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(dst.At(3, 0), RGB(255, 0, 0));
}

// HALFTONE filters the colours; the pixels' fourth byte (0 in most
// pictures) must not darken them.
TEST_F(Blit, halftoneStretchBlendsNeighboursAndKeepsTheirColours)
{
    // Each source pixel spreads over four target columns, so the ends should stay pure and the
    // blend should show around the middle.
    Canvas src(2, 1), dst(8, 1);
    src.Set(0, 0, RGB(255, 0, 0));
    src.Set(1, 0, RGB(0, 0, 255));
    SetStretchBltMode(dst.dc, HALFTONE);
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 8, 1, src.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(dst.At(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(dst.At(7, 0), RGB(0, 0, 255));
    // Columns 3 and 4 lie on either side of the seam. The filter's exact weights are left open:
    // both colours must be clearly present, and red and blue must still add up to about 255, which
    // a darkened blend would not.
    for (int x = 3; x <= 4; ++x)
    {
        const COLORREF mid = dst.At(x, 0);
        EXPECT_EQ(GetGValue(mid), 0) << x;
        EXPECT_NEAR(GetRValue(mid) + GetBValue(mid), 255, 2) << x;
        EXPECT_GT(GetRValue(mid), 40) << x;
        EXPECT_GT(GetBValue(mid), 40) << x;
    }
    // Shrinking two pixels to one averages them: 255 / 2 is 127.5 for red and for blue, hence 128
    // with a tolerance of 2.
    Canvas shrunk(1, 1);
    SetStretchBltMode(shrunk.dc, HALFTONE);
    ASSERT_TRUE(StretchBlt(shrunk.dc, 0, 0, 1, 1, src.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_NEAR(GetRValue(shrunk.At(0, 0)), 128, 2);
    EXPECT_NEAR(GetBValue(shrunk.At(0, 0)), 128, 2);
}

TEST_F(Blit, bottomUp24BitDibDrawnOneToOneIsByteExact)
{
    const int w = 7, h = 5; // odd width: rows carry padding
    // DIB rows are padded to a multiple of four bytes, so seven pixels of three bytes take 24
    // bytes instead of 21.
    const DWORD stride = DibRowBytes(w, 24);
    std::vector<BYTE> bits(stride * h, 0);
    // Only the 21 colour bytes of a row are written; the three padding bytes stay 0 and are left
    // out of the comparisons, as they are no part of the picture.
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w * 3; ++x)
            bits[row * stride + x] = static_cast<BYTE>(row * 40 + x * 7 + 1);
    BITMAPINFO bi{};
    // A positive height means bottom-up rows. Source and target share this header, so equal pixels
    // sit at equal offsets and whole rows can be compared as bytes.
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* target = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &target, nullptr, 0);
    ASSERT_NE(target, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, section);
    struct Case
    {
        const char* name;
        // Returns the call's own result, the number of scan lines it set, which must equal the
        // full height.
        std::function<int()> draw;
    };
    const Case cases[] = {
        {"StretchDIBits", [&] { return StretchDIBits(dc, 0, 0, w, h, 0, 0, w, h, bits.data(), &bi, DIB_RGB_COLORS, SRCCOPY); }},
        {"SetDIBitsToDevice", [&] { return SetDIBitsToDevice(dc, 0, 0, w, h, 0, 0, 0, h, bits.data(), &bi, DIB_RGB_COLORS); }},
    };
    for (const auto& c : cases)
    {
        // Cleared before each call, so that the second one cannot pass on what the first one drew.
        std::memset(target, 0, stride * h);
        EXPECT_EQ(c.draw(), h) << c.name;
        for (int row = 0; row < h; ++row)
            EXPECT_EQ(std::memcmp(static_cast<BYTE*>(target) + row * stride, bits.data() + row * stride, w * 3), 0)
                << c.name << " row " << row;
    }
    // Read back through GetDIBits in the same layout.
    std::vector<BYTE> back(stride * h, 0xEE);
    // GetDIBits may write to the header it is given, so it gets a copy and the original stays as
    // it was.
    BITMAPINFO query = bi;
    EXPECT_EQ(GetDIBits(dc, section, 0, h, back.data(), &query, DIB_RGB_COLORS), h);
    for (int row = 0; row < h; ++row)
        EXPECT_EQ(std::memcmp(back.data() + row * stride, bits.data() + row * stride, w * 3), 0) << row;
    SelectObject(dc, old);
    DeleteObject(section);
    DeleteDC(dc);
}

// Every width from 1 to 40 (the row copy converts pixels in groups and
// finishes a row one by one), into a 32-bit DIB and into a device bitmap.
TEST_F(Blit, a24BitSectionBlitsIntoA32BitTargetPixelForPixelAtEveryWidth)
{
    const int h = 3;
    // Both targets go through the same widths; they differ only in how the result is read back.
    for (const bool device : {false, true})
        for (int w = 1; w <= 40; ++w)
        {
            BITMAPINFO bi{};
            bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
            void* bits = nullptr;
            HBITMAP source = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
            ASSERT_NE(bits, nullptr);
            const DWORD stride = DibRowBytes(w, 24);
            // The multiplier 37 is odd, so the byte pattern repeats only after 256 bytes, and
            // adding w makes a different one for each width. The padding is filled too, so a copy
            // that ran into it would show wrong colours.
            for (DWORD i = 0; i < stride * h; ++i)
                static_cast<BYTE*>(bits)[i] = static_cast<BYTE>(i * 37 + w);
            BITMAPINFO ti{};
            // The negative height makes the target top-down, unlike the source, so the blit has to
            // turn the rows over. The same header later tells GetDIBits which layout to return for
            // the device bitmap.
            ti.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
            void* targetBits = nullptr;
            HDC screen = GetDC(nullptr);
            // The device bitmap is made from the screen DC, since a fresh memory DC would give a
            // monochrome one.
            HBITMAP target = device ? CreateCompatibleBitmap(screen, w, h)
                                    : CreateDIBSection(nullptr, &ti, DIB_RGB_COLORS, &targetBits, nullptr, 0);
            ReleaseDC(nullptr, screen);
            ASSERT_NE(target, nullptr);
            HDC from = CreateCompatibleDC(nullptr);
            HDC to = CreateCompatibleDC(nullptr);
            HGDIOBJ oldFrom = SelectObject(from, source);
            HGDIOBJ oldTo = SelectObject(to, target);
            ASSERT_TRUE(BitBlt(to, 0, 0, w, h, from, 0, 0, SRCCOPY));
            // Filled with a marker, so a pixel the read-back skipped does not look like black.
            std::vector<DWORD> got(static_cast<size_t>(w) * h, 0xDEADBEEF);
            if (device)
                ASSERT_EQ(GetDIBits(to, target, 0, h, got.data(), &ti, DIB_RGB_COLORS), h);
            else
                std::memcpy(got.data(), targetBits, got.size() * 4);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const BYTE* p = static_cast<BYTE*>(bits) + (h - 1 - y) * stride + x * 3; // bottom-up rows
                    // The bytes lie in memory as blue, green, red, which this puts together as
                    // 0x00RRGGBB, the form a 32-bit DIB pixel has when read as a DWORD.
                    const DWORD colour = p[0] | (p[1] << 8) | (p[2] << 16);
                    // The fourth byte is masked off, as this test compares colours only.
                    ASSERT_EQ(got[static_cast<size_t>(y) * w + x] & 0xFFFFFFu, colour)
                        << (device ? "device" : "DIB") << " width " << w << " at " << x << "," << y;
                }
            SelectObject(from, oldFrom);
            SelectObject(to, oldTo);
            DeleteDC(from);
            DeleteDC(to);
            DeleteObject(source);
            DeleteObject(target);
        }
}

// A copy large enough to be shared among threads (runs of rows, in the top
// band of the clip; the lower block is copied on one), through a
// clip of two rectangles and to an offset: every pixel inside the clip is
// its source pixel, every other one keeps what it held.
TEST_F(Blit, aLargeCopyThroughAClipIsPixelExactInsideAndLeavesTheRestAlone)
{
    const int w = 1031, h = 517; // odd width, a row count no run size divides
    // The target leaves five columns free on each side of the copy and three rows above and below,
    // so writes beyond its edges can be seen.
    const int dx = 5, dy = 3, tw = w + 10, th = h + 6;
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP source = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bits, nullptr);
    const DWORD stride = DibRowBytes(w, 24);
    // The product alone repeats every 256 bytes; the shifted part adds one every 2048 bytes, so
    // rows taken from a distant place in the picture are more likely to show.
    for (DWORD i = 0; i < stride * h; ++i)
        static_cast<BYTE*>(bits)[i] = static_cast<BYTE>(i * 37 + (i >> 11));
    BITMAPINFO ti{};
    ti.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), tw, -th, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* targetBits = nullptr;
    HBITMAP target = CreateDIBSection(nullptr, &ti, DIB_RGB_COLORS, &targetBits, nullptr, 0);
    ASSERT_NE(targetBits, nullptr);
    // Its top byte is not 0 while a copied pixel's is expected to be, so comparing whole DWORDs
    // also tells a written pixel from one left alone.
    constexpr DWORD kUntouched = 0x5A123456u;
    auto* out = static_cast<DWORD*>(targetBits);
    std::fill(out, out + static_cast<size_t>(tw) * th, kUntouched);
    HDC from = CreateCompatibleDC(nullptr);
    HDC to = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFrom = SelectObject(from, source);
    HGDIOBJ oldTo = SelectObject(to, target);
    // Two clip rectangles: a band across the top and a block lower down.
    const RECT top{0, 0, tw, 400}, block{100, 420, 900, th - 20};
    // Between the two rectangles rows 400 to 419 belong to neither, so the copy must leave that
    // gap as it was.
    HRGN clip = CreateRectRgnIndirect(&top);
    HRGN second = CreateRectRgnIndirect(&block);
    CombineRgn(clip, clip, second, RGN_OR);
    // SelectClipRgn takes a copy of the region, so both region handles still belong to the test
    // and are deleted at the end.
    SelectClipRgn(to, clip);
    ASSERT_TRUE(BitBlt(to, dx, dy, w, h, from, 0, 0, SRCCOPY));
    // A pixel is expected to change only if it lies in the clip and also in the copied rectangle.
    // Point (100, 420) is in both, (50, 450) misses the clip, and (4, 10) is in the top band but
    // left of dx.
    auto inside = [&](int x, int y) {
        const bool clipped = (y < top.bottom) || (x >= block.left && x < block.right && y >= block.top && y < block.bottom);
        return clipped && x >= dx && x < dx + w && y >= dy && y < dy + h;
    };
    int wrong = 0;
    // Both loops stop after five wrong pixels, so one broken row does not print thousands of
    // failures.
    for (int y = 0; y < th && wrong < 5; ++y)
        for (int x = 0; x < tw && wrong < 5; ++x)
        {
            const DWORD got = out[static_cast<size_t>(y) * tw + x];
            DWORD want = kUntouched;
            if (inside(x, y))
            {
                // Takes the offset away and turns the rows over: target row 3 is the picture's top
                // row, stored last as row 516.
                const BYTE* p = static_cast<BYTE*>(bits) + (h - 1 - (y - dy)) * stride + (x - dx) * 3;
                want = p[0] | (p[1] << 8) | (p[2] << 16);
            }
            if (got != want)
            {
                ++wrong;
                ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << got << " instead of " << want;
            }
        }
    EXPECT_EQ(wrong, 0);
    SelectClipRgn(to, nullptr);
    DeleteObject(second);
    DeleteObject(clip);
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    DeleteObject(source);
    DeleteObject(target);
}

TEST_F(Blit, dibSectionBitsAreTheMemoryDrawnInto)
{
    struct Case
    {
        WORD bits;
        bool topDown;
    };
    // Each depth appears in both row orders, since the order changes where a row begins and the
    // depth how a pixel is packed within it.
    const Case cases[] = {{1, false}, {1, true}, {4, false}, {4, true}, {8, false}, {8, true},
                          {24, false}, {24, true}, {32, false}, {32, true}};
    for (const auto& c : cases)
    {
        const int w = 9, h = 4;
        // BITMAPINFO declares just one palette entry, so the header is laid over a buffer with
        // room for 256: 40 + 256 * 4 = 1064 bytes.
        std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
        auto* bi = reinterpret_cast<BITMAPINFO*>(block.data());
        bi->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, c.topDown ? -h : h, 1, c.bits, BI_RGB, 0, 0, 0, 0, 0};
        // Palette: black, white, red, then greys.
        RGBQUAD* pal = bi->bmiColors;
        pal[0] = RGBQUAD{0, 0, 0, 0};
        pal[1] = RGBQUAD{255, 255, 255, 0};
        // RGBQUAD lists blue, green, red, so this entry is red, not blue.
        pal[2] = RGBQUAD{0, 0, 255, 0};
        for (int i = 3; i < 256; ++i)
            pal[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
        void* bits = nullptr;
        HBITMAP section = CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(section, nullptr) << c.bits;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, section);
        // A one-bit section has just the first two entries, black and white, so it draws white;
        // the deeper ones can hold red.
        COLORREF ink = c.bits == 1 ? RGB(255, 255, 255) : RGB(255, 0, 0);
        HBRUSH brush = CreateSolidBrush(ink);
        RECT r{2, 1, 5, 2}; // row y = 1, pixels 2..4
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        const DWORD stride = DibRowBytes(w, c.bits);
        // Row 1 from the top is stored row 1 when top-down, but row h - 2 = 2 when bottom-up.
        const BYTE* row = static_cast<BYTE*>(bits) + (c.topDown ? 1 : h - 2) * stride;
        // Unpacks one pixel by depth, with the leftmost pixel in the highest bits. At x = 2, one
        // bit a pixel reads bit 5 of the first byte, and four bits a pixel read the high half of
        // the second byte.
        auto pixel = [&](int x) -> DWORD {
            switch (c.bits)
            {
            case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
            case 4: return (row[x / 2] >> ((x % 2) ? 0 : 4)) & 0xF;
            case 8: return row[x];
            case 24: return row[x * 3] | (row[x * 3 + 1] << 8) | (row[x * 3 + 2] << 16);
            default: return (row[x * 4] | (row[x * 4 + 1] << 8) | (row[x * 4 + 2] << 16));
            }
        };
        // Palette depths store an index, 1 for white and 2 for red, while true-colour depths store
        // the colour itself.
        DWORD expectedInk = c.bits == 1 ? 1u : c.bits <= 8 ? 2u : 0xFF0000u;
        // Pixels 1 and 5 lie just outside the rectangle, whose right edge is exclusive. They must
        // still hold the 0 the section was made with.
        EXPECT_EQ(pixel(1), 0u) << c.bits << (c.topDown ? " top-down" : " bottom-up");
        EXPECT_EQ(pixel(2), expectedInk) << c.bits << (c.topDown ? " top-down" : " bottom-up");
        EXPECT_EQ(pixel(4), expectedInk) << c.bits << (c.topDown ? " top-down" : " bottom-up");
        EXPECT_EQ(pixel(5), 0u) << c.bits << (c.topDown ? " top-down" : " bottom-up");
        // And the other way: memory written directly is what GetPixel sees at (0, 0).
        BYTE* first = static_cast<BYTE*>(bits) + (c.topDown ? 0 : (h - 1) * stride);
        // Writes the same ink into the top left pixel by hand: 0x80 sets the leftmost bit, and
        // 0x20 puts index 2 into the high half of the byte.
        if (c.bits == 1)
            first[0] = 0x80;
        else if (c.bits == 4)
            first[0] = 0x20;
        else if (c.bits == 8)
            first[0] = 2;
        else
        {
            first[0] = 0;
            first[1] = 0;
            first[2] = 255;
        }
        EXPECT_EQ(GetPixel(dc, 0, 0), ink) << c.bits;
        SelectObject(dc, old);
        DeleteObject(section);
        DeleteDC(dc);
    }
}

TEST_F(Blit, aNewDibSectionIsZeroEvenWhereAnEarlierOneOfItsSizeWasWrittenAndLetGo)
{
    // Small sections reuse the memory of sections let go; large ones do not.
    // Widths: a thumbnail (both row orders), a section of a page and less,
    // one of exactly the largest reused size, and one above it. The sections
    // written first are ordinary ones or ones for overwrite, whose bits are
    // not zeroed when made.
    struct Case
    {
        LONG w, h;
        WORD bits;
    };
    // The sizes run from 24 bytes (7x3 at eight bits) through 32,400 for the thumbnails and
    // 262,144 for 256x256 to 360,000 for the largest.
    const Case cases[] = {{120, 90, 24}, {120, -90, 24}, {7, 3, 8}, {256, 256, 32}, {300, 300, 32}};
    for (const bool forOverwrite : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + "x" + std::to_string(c.bits) +
                         (forOverwrite ? ", written first: sections for overwrite" : ""));
            // The header and a whole colour table: an 8-bit section reads 256 colours.
            std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
            BITMAPINFO& bi = *reinterpret_cast<BITMAPINFO*>(block.data());
            bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), c.w, c.h, 1, c.bits, BI_RGB, 0, 0, 0, 0, 0};
            // A negative height only states the row order, so the size is worked out from its
            // absolute value.
            const LONG rows = c.h < 0 ? -c.h : c.h;
            const size_t bytes = size_t(DibRowBytes(c.w, c.bits)) * size_t(rows);
            // Several live at once, each written all over, then all let go.
            std::vector<HBITMAP> sections;
            std::vector<BYTE*> memory;
            for (int i = 0; i < 5; ++i)
            {
                void* bits = nullptr;
                HBITMAP section = forOverwrite ? win::CreateDIBSectionForOverwrite(&bi, &bits)
                                               : CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
                ASSERT_NE(section, nullptr);
                ASSERT_NE(bits, nullptr);
                // Only ordinary sections are promised to start at zero, so those for overwrite are
                // not checked before they are filled.
                if (!forOverwrite)
                {
                    ASSERT_TRUE(std::all_of(static_cast<BYTE*>(bits), static_cast<BYTE*>(bits) + bytes,
                                            [](BYTE b) { return b == 0; }));
                }
                DIBSECTION ds{};
                ASSERT_EQ(GetObjectW(section, sizeof ds, &ds), static_cast<int>(sizeof ds));
                EXPECT_EQ(ds.dsBm.bmWidth, c.w);
                EXPECT_EQ(ds.dsBm.bmHeight, rows);
                EXPECT_EQ(ds.dsBm.bmBitsPixel, c.bits);
                EXPECT_EQ(ds.dsBm.bmWidthBytes, LONG(DibRowBytes(c.w, c.bits)));
                EXPECT_EQ(ds.dsBm.bmBits, bits);
                EXPECT_EQ(ds.dsBmih.biHeight, c.h) << "the row order asked";
                // Each section gets a non-zero byte of its own, so stale contents would show in
                // the second half and a stray write would change a neighbour's mark.
                std::fill_n(static_cast<BYTE*>(bits), bytes, BYTE(0xA5 + i));
                // Comparing with the earlier ones is enough, as each pair then meets once. Two
                // blocks are apart when one ends at or before the start of the other.
                for (BYTE* other : memory)
                    ASSERT_TRUE(static_cast<BYTE*>(bits) + bytes <= other || other + bytes <= static_cast<BYTE*>(bits))
                        << "two live sections overlap";
                sections.push_back(section);
                memory.push_back(static_cast<BYTE*>(bits));
            }
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(memory[size_t(i)][bytes - 1], BYTE(0xA5 + i)) << "each kept its own bytes";
            // All are let go before the second half begins, so their memory can be handed out
            // again there.
            for (HBITMAP section : sections)
                DeleteObject(section);
            // These are ordinary sections even when the first ones were for overwrite, so they
            // must read as zero whatever wrote to the memory before.
            for (int i = 0; i < 5; ++i)
            {
                void* bits = nullptr;
                HBITMAP section = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
                ASSERT_NE(section, nullptr);
                EXPECT_TRUE(std::all_of(static_cast<BYTE*>(bits), static_cast<BYTE*>(bits) + bytes,
                                        [](BYTE b) { return b == 0; }));
                DeleteObject(section);
            }
        }
}

TEST_F(Blit, aFillOfThousandsOfThumbnailSectionsGivesEachAZeroBlockOfItsOwn)
{
    // A file list's fill: 3,000 thumbnails of 32 KiB each kept at once, over
    // some two dozen of the pool's chunks, most of them made ahead while the
    // ones before were cut. Then all let go and the fill repeated, as the
    // reused blocks serve it.
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 120, 90, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // A row of 120 pixels takes 360 bytes and needs no padding, so a thumbnail is 360 * 90 =
    // 32,400 bytes, a little under 32 KiB.
    const size_t bytes = size_t(DibRowBytes(120, 24)) * 90;
    constexpr int kSections = 3000;
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<HBITMAP> sections;
        std::vector<BYTE*> memory;
        for (int i = 0; i < kSections; ++i)
        {
            void* bits = nullptr;
            HBITMAP section = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
            ASSERT_NE(section, nullptr) << i;
            auto* b = static_cast<BYTE*>(bits);
            ASSERT_TRUE(std::all_of(b, b + bytes, [](BYTE v) { return v == 0; })) << i;
            // The mark comes round again after 256 sections, so marks alone could miss two blocks
            // that overlap; the address check below does not depend on them.
            std::fill_n(b, bytes, BYTE(i * 7 + 1));
            sections.push_back(section);
            memory.push_back(b);
        }
        // Sorting a copy keeps the original in creation order, which the marks need. Once sorted,
        // only neighbours must be compared: 2,999 checks in place of some 4.5 million pairs.
        std::vector<BYTE*> sorted = memory;
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 1; i < sorted.size(); ++i)
            ASSERT_LE(sorted[i - 1] + bytes, sorted[i]) << "two live sections overlap";
        // Runs only after all sections are written, so a write that strayed into an earlier one is
        // found here.
        for (int i = 0; i < kSections; ++i)
        {
            const BYTE mark = BYTE(i * 7 + 1);
            ASSERT_TRUE(std::all_of(memory[size_t(i)], memory[size_t(i)] + bytes, [mark](BYTE v) { return v == mark; }))
                << "section " << i << " kept its own bytes";
        }
        for (HBITMAP section : sections)
            DeleteObject(section);
    }
}

TEST_F(Blit, dibSectionsMadeAndLetGoOnEightThreadsAtOnceNeverShareTheirBytes)
{
    // Decoders make sections on worker threads; each thread keeps a few of
    // its own, written with its own byte, and checks them before letting go.
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 120, 90, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    const size_t bytes = size_t(DibRowBytes(120, 24)) * 90;
    // Up to 8 * 4 = 32 sections live at once, and the threads make 8 * 200 * 4 = 6,400 in all.
    constexpr int kThreads = 8, kRounds = 200, kKept = 4;
    // The workers only count what goes wrong, and the main thread does the one check after joining
    // them. The counter is atomic because several may add to it at once.
    std::atomic<int> faults{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // The mark follows from t, which the lambda captures by value, since the loop goes on
            // changing the original while the threads start.
            const BYTE mark = BYTE(0x10 + t);
            for (int r = 0; r < kRounds; ++r)
            {
                HBITMAP sections[kKept] = {};
                BYTE* memory[kKept] = {};
                for (int k = 0; k < kKept; ++k)
                {
                    void* bits = nullptr;
                    sections[k] = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
                    // Without a section there is no memory to look at, so the thread counts the
                    // fault and ends.
                    if (!sections[k])
                    {
                        ++faults;
                        return;
                    }
                    memory[k] = static_cast<BYTE*>(bits);
                    if (!std::all_of(memory[k], memory[k] + bytes, [](BYTE b) { return b == 0; }))
                        ++faults;
                    std::fill_n(memory[k], bytes, mark);
                }
                // Checks only after all four are written, which leaves time for another thread, or
                // this one's later sections, to spoil the bytes.
                for (int k = 0; k < kKept; ++k)
                {
                    if (!std::all_of(memory[k], memory[k] + bytes, [mark](BYTE b) { return b == mark; }))
                        ++faults;
                    DeleteObject(sections[k]);
                }
            }
        });
    // Joining must come before the test ends, because the threads use the header and the counter
    // by reference.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(faults.load(), 0) << "a section not zero when made, or written by another thread";
}

TEST_F(Blit, dibSectionRefusesImpossibleHeadersAndSoDoesOneForOverwrite)
{
    struct Case
    {
        LONG w, h;
        WORD bits;
        DWORD compression;
    };
    // Covers a zero width, a zero height, a 16-bit depth, a compressed format and a size of 100000
    // * 100000 * 4 = 40 billion bytes, which no longer fits in 32 bits.
    for (Case c : {Case{0, 4, 32, BI_RGB}, Case{4, 0, 32, BI_RGB}, Case{4, 4, 16, BI_RGB}, Case{4, 4, 24, BI_JPEG},
                   Case{100000, 100000, 32, BI_RGB}})
    {
        BITMAPINFO bi{};
        bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), c.w, c.h, 1, c.bits, c.compression, 0, 0, 0, 0, 0};
        // Starts as a non-null value, so the check that follows proves the call itself set the
        // pointer to null. It is set again before the second call for the same reason.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << c.w << "x" << c.h;
        EXPECT_EQ(bits, nullptr);
        bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(win::CreateDIBSectionForOverwrite(&bi, &bits), nullptr) << "for overwrite: " << c.w << "x" << c.h;
        EXPECT_EQ(bits, nullptr);
    }
    // A missing header must give null as well, even with no place to return the bits.
    EXPECT_EQ(win::CreateDIBSectionForOverwrite(nullptr, nullptr), nullptr);
}

TEST_F(Blit, alphaBlendWithConstantAlpha)
{
    struct Case
    {
        BYTE alpha;
        BYTE src, dst, expected;
    };
    // dst = src * a/255 + dst * (1 - a/255)
    for (Case c : {Case{255, 200, 10, 200}, Case{0, 200, 10, 10}, Case{51, 255, 0, 51}, Case{51, 0, 255, 204},
                   Case{128, 255, 1, 128}})
    {
        Canvas src(1, 1, RGB(c.src, c.src, c.src)), dst(1, 1, RGB(c.dst, c.dst, c.dst));
        // The last field is 0, so the source pixel's own fourth byte is ignored and only the
        // constant alpha counts.
        BLENDFUNCTION bf{AC_SRC_OVER, 0, c.alpha, 0};
        ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 1, 1, bf));
        // With alpha 51, a fifth of 255, source 255 over 0 gives 51 and source 0 over 255 gives
        // 204. With alpha 128, 255 over 1 comes to about 128.5 - 0.002, so 128 is expected.
        EXPECT_EQ(dst.At(0, 0), RGB(c.expected, c.expected, c.expected)) << int(c.alpha) << " " << int(c.src);
    }
}

TEST_F(Blit, alphaBlendWithPremultipliedPerPixelAlpha)
{
    struct Case
    {
        DWORD src; // premultiplied BGRA as 0xAARRGGBB
        BYTE constant;
        COLORREF dst, expected;
    };
    // dst = s + dst * (1 - s.alpha / 255), s = src * constant / 255
    const Case cases[] = {
        {0x80800000u, 255, RGB(255, 255, 255), RGB(255, 127, 127)}, // half-covered pure red over white
        {0x00000000u, 255, RGB(9, 99, 199), RGB(9, 99, 199)},       // transparent: untouched
        {0xFF0000FFu, 255, RGB(200, 200, 200), RGB(0, 0, 255)},     // opaque blue
        {0xFFFF0000u, 51, RGB(100, 100, 100), RGB(131, 80, 80)},    // opaque red at constant 0.2
    };
    // In the last case constant 51 scales red and alpha from 255 to 51. The destination keeps 100
    // * 204 / 255 = 80, so red becomes 51 + 80 = 131 and the other channels stay at 80.
    for (const auto& c : cases)
    {
        Canvas src(2, 1), dst(2, 1, c.dst);
        // Set raw, because a COLORREF has no place for the alpha byte this test depends on.
        src.SetRaw(0, 0, c.src);
        src.SetRaw(1, 0, c.src);
        BLENDFUNCTION bf{AC_SRC_OVER, 0, c.constant, AC_SRC_ALPHA};
        ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 2, 1, bf));
        EXPECT_EQ(dst.At(0, 0), c.expected) << std::hex << c.src;
        EXPECT_EQ(dst.At(1, 0), c.expected) << std::hex << c.src;
    }
}

TEST_F(Blit, alphaBlendRefusesASourceOutsideItsBitmap)
{
    Canvas src(4, 4), dst(4, 4);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, 0};
    // The source rectangle runs from 2 to 6 in a bitmap only 4 wide and high, so the call must
    // fail instead of drawing the part that exists.
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 4, 4, src.dc, 2, 2, 4, 4, bf));
    // A negative width is refused here, whereas StretchBlt takes it as a request to mirror.
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, -1, 4, src.dc, 0, 0, 4, 4, bf));
    EXPECT_EQ(dst.At(0, 0), RGB(255, 255, 255));
}

TEST_F(Blit, gradientRunsFromOneColourToTheOther)
{
    Canvas c(256, 2);
    // The colour channels of a vertex are 16 bits wide with the value in the high byte, so 0xFF00
    // means 255. The first vertex is red, the second blue.
    TRIVERTEX v[2] = {{0, 0, 0xFF00, 0, 0, 0}, {256, 2, 0, 0, 0xFF00, 0}};
    // Holds indexes into the vertex array, not coordinates: vertex 0 is one corner and vertex 1
    // the opposite one.
    GRADIENT_RECT r{0, 1};
    ASSERT_TRUE(GradientFill(c.dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(c.At(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(c.At(0, 1), RGB(255, 0, 0));
    for (int x = 1; x < 256; ++x)
    {
        EXPECT_LE(GetRValue(c.At(x, 0)), GetRValue(c.At(x - 1, 0)));
        EXPECT_GE(GetBValue(c.At(x, 0)), GetBValue(c.At(x - 1, 0)));
        // At x = 64 red is 255 * 192 / 256 = 191.25 and blue 63.75, cut to 191 and 63, so the sum
        // is 254. It is 255 only where nothing is cut off.
        int sum = GetRValue(c.At(x, 0)) + GetBValue(c.At(x, 0)); // each channel truncated
        EXPECT_TRUE(sum == 254 || sum == 255) << x;
    }
    // Column 255 is one step short of the end at 256, so blue may still be 254 there.
    EXPECT_GE(GetBValue(c.At(255, 0)), 254);
    // Index 5 points past the two vertices given, so the call must fail.
    GRADIENT_RECT bad{0, 5};
    EXPECT_FALSE(GradientFill(c.dc, v, 2, &bad, 1, GRADIENT_FILL_RECT_H));
}

TEST_F(Blit, iconDrawsThroughItsMaskAndColour)
{
    // Mask: left half transparent (1), right half opaque (0); colour: green.
    HBITMAP mask = CreateBitmap(4, 1, 1, 1, nullptr);
    // Declared outside the block, so the bitmap outlives the DCs and the canvas that are only
    // needed to fill it.
    HBITMAP color = nullptr;
    {
        HDC m = CreateCompatibleDC(nullptr);
        HGDIOBJ o = SelectObject(m, mask);
        PatBlt(m, 0, 0, 2, 1, WHITENESS);
        PatBlt(m, 2, 0, 2, 1, BLACKNESS);
        SelectObject(m, o);
        DeleteDC(m);
        Canvas green(4, 1, RGB(0, 255, 0));
        // Transparent pixels of the colour image are black, as icons store them.
        green.Set(0, 0, RGB(0, 0, 0));
        green.Set(1, 0, RGB(0, 0, 0));
        HDC screen = GetDC(nullptr);
        // Compatible with the screen, because the memory DCs here would give a monochrome bitmap
        // and lose the green.
        color = CreateCompatibleBitmap(screen, 4, 1);
        ReleaseDC(nullptr, screen);
        HDC c = CreateCompatibleDC(nullptr);
        HGDIOBJ oc = SelectObject(c, color);
        BitBlt(c, 0, 0, 4, 1, green.dc, 0, 0, SRCCOPY);
        SelectObject(c, oc);
        DeleteDC(c);
    }
    ICONINFO ii{TRUE, 0, 0, mask, color};
    // CreateIconIndirect copies both bitmaps, so the test still owns its own and can delete them
    // before the icon is drawn.
    HICON icon = CreateIconIndirect(&ii);
    ASSERT_NE(icon, nullptr);
    DeleteObject(mask);
    DeleteObject(color);
    Canvas dst(4, 1, RGB(50, 60, 70));
    // Zero width and height without DI_DEFAULTSIZE mean the icon's own size, here 4 by 1. Where
    // the mask is 1 the background must show through, and where it is 0 the green replaces it.
    EXPECT_TRUE(DrawIconEx(dst.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(dst.At(0, 0), RGB(50, 60, 70));
    EXPECT_EQ(dst.At(1, 0), RGB(50, 60, 70));
    EXPECT_EQ(dst.At(2, 0), RGB(0, 255, 0));
    EXPECT_EQ(dst.At(3, 0), RGB(0, 255, 0));
    ICONINFO back{};
    // GetIconInfo hands out new bitmaps that belong to the caller, which is why both are deleted
    // below.
    ASSERT_TRUE(GetIconInfo(icon, &back));
    BITMAP bm{};
    GetObjectW(back.hbmMask, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 4);
    DeleteObject(back.hbmMask);
    DeleteObject(back.hbmColor);
    EXPECT_TRUE(DestroyIcon(icon));
}

TEST_F(Blit, deviceAnswersTheDesignResolution)
{
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    // RASTERCAPS is a set of flags, so the one bit is tested instead of the whole value.
    EXPECT_TRUE(GetDeviceCaps(screen, RASTERCAPS) & RC_STRETCHBLT);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    LOGBRUSH lb{};
    GetObjectW(GetSysColorBrush(COLOR_HIGHLIGHT), sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_TRUE(DeleteObject(GetSysColorBrush(COLOR_HIGHLIGHT))); // stock: never really deleted
    // Reads the brush once more after the delete, to show that it still exists and has kept its
    // colour.
    GetObjectW(GetSysColorBrush(COLOR_HIGHLIGHT), sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_HIGHLIGHT));
}

// True-colour rows drawn one to one: every source layout into every kind of
// target, with a source offset, a block holding only some scan lines and a
// clip region. Each target pixel is the source pixel over it, or untouched
// where the clip, the rectangle or the block leaves it out; a 32-bit target
// DIB keeps a 32-bit source's alpha and gets 0 from a 24-bit one.
TEST_F(Blit, setDIBitsToDeviceCopiesTrueColourRowsAsTheyAre)
{
    enum class Target { Dib32, Dib24, Device };
    struct Case
    {
        const char* name;
        WORD bits;
        bool topDown;
        Target target;
        int xs, ys;            // the source rectangle's corner (bottom-left for bottom-up rows)
        UINT startScan, lines; // the scan lines the block holds
        bool clipped;
    };
    // Most rows change one thing from the first, so a failing name points to the cause; the last
    // one combines an offset, a partial block and a clip.
    const Case cases[] = {
        {"24 bottom-up into 32", 24, false, Target::Dib32, 0, 0, 0, 6, false},
        {"24 top-down into 32", 24, true, Target::Dib32, 0, 0, 0, 6, false},
        {"32 bottom-up into 32", 32, false, Target::Dib32, 0, 0, 0, 6, false},
        {"32 top-down into 24", 32, true, Target::Dib24, 0, 0, 0, 6, false},
        {"24 bottom-up into 24", 24, false, Target::Dib24, 0, 0, 0, 6, false},
        {"24 into a device bitmap", 24, false, Target::Device, 0, 0, 0, 6, false},
        {"32 into a device bitmap", 32, true, Target::Device, 0, 0, 0, 6, false},
        {"an offset source", 24, false, Target::Dib32, 2, 1, 0, 6, false},
        {"an offset top-down source", 32, true, Target::Dib32, 1, 2, 0, 6, false},
        {"a clip region", 24, false, Target::Dib32, 0, 0, 0, 6, true},
        {"a block of some scan lines", 24, false, Target::Dib32, 0, 0, 2, 3, false},
        {"a top-down block of some scan lines", 32, true, Target::Dib24, 1, 0, 1, 4, true},
    };
    const int w = 7, h = 6;     // the source picture; odd: 24-bit rows carry padding
    const int cx = 5, cy = 4;   // the rectangle drawn
    const int tw = 9, th = 8;   // the target
    const int x = 2, y = 1;     // where the rectangle goes
    const RECT clip{3, 2, 6, 4};
    const COLORREF untouched = RGB(1, 2, 3);
    for (const Case& c : cases)
    {
        // The whole picture, rows from the top, each pixel distinct.
        auto pixel = [&](int px, int rowFromTop) {
            // Bytes in memory order: blue, green, red, alpha. Blue depends only on the column and
            // green only on the row, so a shifted or turned copy shows in the values.
            return std::array<BYTE, 4>{BYTE(10 + px * 20), BYTE(5 + rowFromTop * 30), BYTE(200 - px - rowFromTop),
                                       BYTE(100 + px + rowFromTop)};
        };
        const DWORD stride = DibRowBytes(w, c.bits);
        // Sized for the scan lines handed over, not for the whole picture, so a block of three
        // lines holds just three rows.
        std::vector<BYTE> block(stride * c.lines, 0);
        for (UINT i = 0; i < c.lines; ++i)
        {
            // Block row i holds scan line startScan + i (from the top when top-down, else from the bottom).
            const int scan = int(c.startScan + i);
            const int rowFromTop = c.topDown ? scan : h - 1 - scan;
            const int stored = int(i); // a block keeps its rows in the picture's order
            for (int px = 0; px < w; ++px)
                std::memcpy(&block[stored * stride + px * (c.bits / 8)], pixel(px, rowFromTop).data(), c.bits / 8);
        }
        BITMAPINFO bi{};
        // The header describes the whole picture of six rows even when the block holds fewer, as
        // the scan line numbers count within that height.
        bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, c.topDown ? -h : h, 1, c.bits, BI_RGB, 0, 0, 0, 0, 0};

        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        void* targetBits = nullptr;
        HBITMAP target = nullptr;
        if (c.target == Target::Device)
            target = CreateCompatibleBitmap(screen, tw, th);
        else
        {
            BITMAPINFO ti{};
            ti.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), tw, -th, 1, WORD(c.target == Target::Dib32 ? 32 : 24),
                                            BI_RGB, 0, 0, 0, 0, 0};
            target = CreateDIBSection(nullptr, &ti, DIB_RGB_COLORS, &targetBits, nullptr, 0);
        }
        ReleaseDC(nullptr, screen);
        ASSERT_NE(target, nullptr) << c.name;
        HGDIOBJ old = SelectObject(dc, target);
        HBRUSH fill = CreateSolidBrush(untouched);
        const RECT all{0, 0, tw, th};
        FillRect(dc, &all, fill);
        DeleteObject(fill);
        if (c.clipped)
        {
            HRGN region = CreateRectRgnIndirect(&clip);
            SelectClipRgn(dc, region);
            DeleteObject(region);
        }
        // The expected result is the number of lines in the block, not of rows drawn: a full block
        // gives 6 although the rectangle is only 4 high.
        EXPECT_EQ(SetDIBitsToDevice(dc, x, y, cx, cy, c.xs, c.ys, c.startScan, c.lines, block.data(), &bi,
                                    DIB_RGB_COLORS),
                  int(c.lines))
            << c.name;
        // The clip goes before the reading starts, since GetPixel returns CLR_INVALID for a point
        // outside it.
        SelectClipRgn(dc, nullptr);
        // The rectangle's top row, counted from the picture's top.
        const int top = c.topDown ? c.ys : h - c.ys - cy;
        for (int ty = 0; ty < th; ++ty)
            for (int tx = 0; tx < tw; ++tx)
            {
                const int px = tx - x + c.xs, rowFromTop = ty - y + top;
                const int scan = c.topDown ? rowFromTop : h - 1 - rowFromTop;
                const bool drawn = tx >= x && tx < x + cx && ty >= y && ty < y + cy &&
                                   scan >= int(c.startScan) && scan < int(c.startScan + c.lines) &&
                                   (!c.clipped || (tx >= clip.left && tx < clip.right && ty >= clip.top && ty < clip.bottom));
                const std::array<BYTE, 4> p = pixel(px, rowFromTop);
                const COLORREF want = drawn ? RGB(p[2], p[1], p[0]) : untouched;
                ASSERT_EQ(GetPixel(dc, tx, ty), want) << c.name << " at " << tx << "," << ty;
                if (drawn && c.target == Target::Dib32)
                {
                    // The 32-bit target is top-down and needs no padding, so rows follow each
                    // other every tw * 4 bytes, and alpha is the fourth byte of a pixel.
                    const BYTE alpha = static_cast<BYTE*>(targetBits)[(ty * tw + tx) * 4 + 3];
                    ASSERT_EQ(alpha, c.bits == 32 ? p[3] : 0) << c.name << " alpha at " << tx << "," << ty;
                }
            }
        SelectObject(dc, old);
        DeleteObject(target);
        DeleteDC(dc);
    }
}

} // namespace blit_test
