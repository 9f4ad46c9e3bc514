// Reducing a picture to the colours of an 8- or 16-bit display.

#include "Common/imaging/ReduceColours.h"

#include "Common/imaging/ColorCubeQuantizer.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/MedianCutQuantizer.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Platform/windows/Gdi.h"

#include <vector>

namespace
{
constexpr int kDirectColours = 65536; // the cube's request for 5-5-5 output

// The source as 24-bit rows when the quantizer cannot read its format.
CDIBPtr As24(const CDIBPtr& source)
{
    // A source that is already 24-bit comes back as the same object, not a copy, so callers may
    // only read the rows. The conversion can yield null, which both reducers check for.
    return source->GetPixelFormat() == PF_RGB24 ? source : IP_ConvertDIB(source, PF_RGB24, nullptr, nullptr, nullptr, 0);
}

// Formats the cube quantizer is handed directly; ReduceCube sends anything else through As24
// first.
bool CubeReads(const CDIBPtr& source)
{
    const int format = source->GetPixelFormat();
    return format == PF_RGB24 || format == PF_RGB555 || format == PF_GREY1 || format == PF_GREY4 ||
           format == PF_GREY8 || format == PF_PAL1 || format == PF_PAL4 || format == PF_PAL8;
}

// The colours argument counts only for an 8-bit target; a 16-bit one is requested with no table.
// The result is null when the factory lock is not valid or no DIB is made.
CDIBPtr NewTarget(const CDIBPtr& source, int bits, int colours)
{
    CDIBFactoryLock factory;
    if (!factory.IsValid())
        return CDIBPtr();
    CDIBPtr target = factory->GetDIB(source->GetWidth(), source->GetHeight(), bits, bits == 8 ? colours : 0, nullptr,
                                     nullptr, FALSE);
    if (!target.IsNull() && bits == 8)
    {
        target->GetInfoHeader()->biClrUsed = static_cast<DWORD>(colours);
        target->GetInfoHeader()->biClrImportant = static_cast<DWORD>(colours);
    }
    return target;
}

// Writes every entry the target has room for, so none stays uninitialised. With room for 256 and a
// count of 236, entries 0 to 235 come from the map and 236 to 255 become zero; a count above the
// room is cut off.
void CopyTable(const RGBQUAD* map, int count, const CDIBPtr& target)
{
    RGBQUAD* table = target->GetPalette();
    const int room = target->GetNumColors();
    for (int i = 0; i < room; ++i)
        table[i] = i < count ? map[i] : RGBQUAD{0, 0, 0, 0};
}

// With a palette, the quantizer gets its colours up front and the rows are only mapped. Without
// one it takes two passes: all rows go through AddRow, SelectColors fixes the map, and only then
// may MapRow run.
CDIBPtr ReduceAdaptive(const CDIBPtr& source, int colours, const RGBQUAD* palette)
{
    CDIBPtr rows = As24(source);
    if (rows.IsNull())
        return CDIBPtr();
    const int width = rows->GetWidth(), height = rows->GetHeight();
    std::vector<BYTE> map;
    // Packs the palette as blue, green, red triples, dropping the fourth byte. The caller's array
    // must hold at least as many entries as colours says.
    if (palette)
        for (int i = 0; i < colours; ++i)
            map.insert(map.end(), {palette[i].rgbBlue, palette[i].rgbGreen, palette[i].rgbRed});
    // Only a chosen palette is capped; the target still gets the full number of entries, and
    // CopyTable zeroes those left over.
    const int wanted = palette ? colours : std::min(colours, kAdaptivePaletteColours);
    CMedianCutQuantizer quantizer(wanted, TRUE, width, palette ? map.data() : nullptr);
    if (!palette)
    {
        for (int y = 0; y < height; ++y)
            quantizer.AddRow(rows->GetScanLine(y));
        quantizer.SelectColors();
    }
    CDIBPtr target = NewTarget(source, 8, colours);
    if (target.IsNull())
        return target;
    for (int y = height - 1; y >= 0; --y) // top row first
        quantizer.MapRow(rows->GetScanLine(y), target->GetScanLine(y));
    // GetColorMap fills the table and returns the count, both before CopyTable starts reading.
    RGBQUAD table[256];
    CopyTable(table, quantizer.GetColorMap(table), target);
    return target;
}

CDIBPtr ReduceCube(const CDIBPtr& source, int mode, int targetBits, int colours)
{
    // A 16-bit target is always made from 24-bit rows, so a PF_RGB555 source is widened first, yet
    // it is read as it stands for an 8-bit target.
    CDIBPtr rows = (targetBits == 16 || !CubeReads(source)) ? As24(source) : source;
    if (rows.IsNull())
        return CDIBPtr();
    const int width = rows->GetWidth(), height = rows->GetHeight();
    CColorCubeQuantizer cube(targetBits == 16 ? kDirectColours : colours, mode, width, rows->GetBitCount(),
                             rows->GetBitCount() <= 8 ? rows->GetPalette() : nullptr);
    CDIBPtr target = NewTarget(source, targetBits, colours);
    if (target.IsNull())
        return target;
    // y runs down while row counts up from the top: at height 3, y is 2, 1, 0 and row is 0, 1, 2.
    for (int y = height - 1, row = 0; y >= 0; --y, ++row)
        cube.MapRow(rows->GetScanLine(y), target->GetScanLine(y), row, 0, -1);
    if (targetBits == 8)
    {
        RGBQUAD table[256];
        CopyTable(table, cube.GetColorMap(table), target);
    }
    return target;
}
} // namespace

// Returns null for any combination it does not support. A palette is accepted only with
// kReduceDiffused and an 8-bit target, and then goes to ReduceAdaptive rather than the cube.
CDIBPtr IP_ReduceColours(const CDIBPtr& source, int ditherMode, int targetBits, int colours, const RGBQUAD* palette)
{
    if (source.IsNull() || !source->GetBits())
        return CDIBPtr();
    if (palette && ditherMode != kReduceDiffused)
        return CDIBPtr();
    if (targetBits == 8)
    {
        if (colours < 2 || colours > 256)
            return CDIBPtr();
        // Must come before the range check below, which covers only the cube's modes.
        if (ditherMode == kReduceAdaptive || palette)
            return ReduceAdaptive(source, colours, palette);
        if (ditherMode < kReduceNearest || ditherMode > kReduceDiffused)
            return CDIBPtr();
        return ReduceCube(source, ditherMode, 8, colours);
    }
    // Here colours must be 0, and every mode other than kReduceOrdered is treated as 0.
    if (targetBits == 16 && colours == 0)
        return ReduceCube(source, ditherMode == kReduceOrdered ? 3 : 0, 16, 0);
    return CDIBPtr();
}

// Falls back to the source itself when no reduction applies or one fails, so the result may share
// its pixels with the caller's picture. A 24-bit picture is reduced for a 16-bit screen, while a
// 16-bit one is returned as is.
CDIBPtr IP_AdaptToDepth(const CDIBPtr& source, BOOL fixedPalette, int screenBits)
{
    if (source.IsNull())
        return source;
    CDIBPtr reduced;
    const int bits = source->GetBitCount();
    if (screenBits == 8)
    {
        if (bits > 8)
            reduced = IP_ReduceColours(source, fixedPalette ? kReduceDiffused : kReduceAdaptive, 8,
                                       kAdaptivePaletteColours, nullptr);
        else if (fixedPalette)
            reduced = IP_ReduceColours(source, kReduceDiffused, 8, kFixedPaletteColours, nullptr);
    }
    else if (screenBits == 16 && bits > 16)
        reduced = IP_ReduceColours(source, kReduceOrdered, 16, 0, nullptr);
    return reduced.IsNull() ? source : reduced;
}

CDIBPtr IP_AdaptToDisplay(const CDIBPtr& source, BOOL fixedPalette)
{
    // Without a screen DC the depth stays 0, which matches no case in IP_AdaptToDepth, so the
    // source is returned unchanged.
    HDC screen = GetDC(nullptr);
    const int bits = screen ? GetDeviceCaps(screen, BITSPIXEL) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    return IP_AdaptToDepth(source, fixedPalette, bits);
}
