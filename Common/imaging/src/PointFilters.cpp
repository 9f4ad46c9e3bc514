// The negative, colourise and hue-saturation-lightness filters.
#include "Common/imaging/Colorize.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/HSL.h"
#include "Common/imaging/HSLConversion.h"
#include "Common/imaging/Negative.h"

#include <algorithm>
#include <cstring>

namespace
{
// An output of the input's size, with its palette when the depth is kept.
CDIBPtr Allocate(const CDIBPtr& like, int bits)
{
    CDIBFactoryLock factory;
    int colors = bits <= 8 ? like->GetNumColors() : 0;
    return factory->GetDIB(like->GetWidth(), like->GetHeight(), bits, colors,
                           bits <= 8 && bits == like->GetBitCount() ? like->GetPalette() : nullptr, nullptr,
                           like->GetPixelFormat() == PF_GREY16);
}
} // namespace

// ---- CNegative ---------------------------------------------------------------------------

CNegative::CNegative()
{
    supportedFormats = {PF_RGB24, PF_RGB48, PF_GREY1, PF_PAL1, PF_GREY4, PF_PAL4, PF_GREY8, PF_PAL8};
}

CDIBPtr CNegative::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    // `source` holds the input for the length of the run; the local Exit object releases it on
    // every return path, the early ones included.
    source = input;
    struct Exit
    {
        CDIBPtr& s;
        ~Exit() { s.Release(); }
    } exit{source};
    if (input.IsNull() || !input->GetBits())
        return CDIBPtr();
    DWORD compression = input->GetInfoHeader()->biCompression;
    if (compression != BI_RGB && compression != BI_RGB16)
        return CDIBPtr();
    int bits = input->GetBitCount();
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 64)
        return CDIBPtr();
    CDIBPtr output = Allocate(input, bits);
    if (output.IsNull())
        return output;
    int width = input->GetWidth(), height = input->GetHeight();
    DWORD stride = input->GetStride();
    auto report = [&](int done, int total) { return !params.progress || params.progress(params.progressData, done, total); };
    // Below 8 bits the negative is made in the palette: each colour is inverted and the packed
    // indices are copied as they stand, so pixels that pointed to a black entry now show white.
    if (bits < 8)
    {
        if (!report(0, 1))
            return CDIBPtr();
        RGBQUAD* table = output->GetPalette();
        for (int i = 0; i < output->GetNumColors(); ++i)
        {
            table[i].rgbBlue = static_cast<BYTE>(255 - table[i].rgbBlue);
            table[i].rgbGreen = static_cast<BYTE>(255 - table[i].rgbGreen);
            table[i].rgbRed = static_cast<BYTE>(255 - table[i].rgbRed);
        }
        // One block copy is enough because both pictures share width, height and depth; the
        // input's stride is taken for both.
        std::memcpy(output->GetBits(), input->GetBits(), static_cast<size_t>(stride) * height);
        if (!report(0, 1))
            return CDIBPtr();
        return output;
    }
    // Counts the bytes that hold pixels; the padding at the end of a row is left out.
    size_t bytes = bits == 64 ? static_cast<size_t>(width) * 8 : static_cast<size_t>(width) * (bits / 8);
    for (int y = 0; y < height; ++y)
    {
        const BYTE* s = input->GetScanLine(y);
        BYTE* d = output->GetScanLine(y);
        for (size_t i = 0; i < bytes; ++i)
            d[i] = static_cast<BYTE>(~s[i]); // inverting both bytes of a 16-bit sample inverts the sample
        // A refused report returns null and drops the partly filled output. Rows are counted from
        // 0, so the last call passes height - 1.
        if (!report(y, height))
            return CDIBPtr();
    }
    return output;
}

// ---- CColorize -----------------------------------------------------------------------------

CColorize::CColorize()
{
    supportedFormats = {PF_GREY8, PF_RGB24};
}

// Hue and saturation come from the parameters and only the lightness from the picture, so 256
// colours worked out in advance cover every pixel.
CDIBPtr CColorize::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    source = input;
    struct Exit
    {
        CDIBPtr& s;
        ~Exit() { s.Release(); }
    } exit{source};
    auto* record = dynamic_cast<CColorizeParams*>(&params);
    if (!record || input.IsNull() || !input->GetBits())
        return CDIBPtr();
    int bits = input->GetBitCount();
    if (input->GetInfoHeader()->biCompression != BI_RGB || (bits != 8 && bits != 24))
        return CDIBPtr();
    // The caller may supply the destination. The test below holds it to 24 bits and the input's
    // size, because the row loop writes three bytes per input pixel without further checks.
    CDIBPtr output = params.dest.IsNull() ? Allocate(input, 24) : params.dest;
    if (output.IsNull() || output->GetBitCount() != 24 || output->GetWidth() != input->GetWidth() ||
        output->GetHeight() != input->GetHeight())
        return CDIBPtr();
    BYTE table[256][3];
    for (int i = 0; i < 256; ++i)
    {
        BYTE r, g, b;
        // Lightness runs from 0 to 255/256 and so stays just short of 1.0. Entries are stored blue
        // first to match the 24-bit pixel layout, which lets the row loop copy them whole.
        IP_HSLToRGB(record->hue / 100.0, record->saturation / 100.0, i / 256.0, &r, &g, &b);
        table[i][0] = b;
        table[i][1] = g;
        table[i][2] = r;
    }
    int width = input->GetWidth(), height = input->GetHeight();
    for (int y = 0; y < height; ++y)
    {
        const BYTE* s = input->GetScanLine(y);
        BYTE* d = output->GetScanLine(y);
        for (int x = 0; x < width; ++x)
        {
            int index;
            // The weights add up to 1000 and the 500 rounds to nearest, so the index cannot pass
            // 255; pure red gives (76245 + 500) / 1000 = 76. An 8-bit pixel is used as the index
            // directly.
            if (bits == 24)
                index = (299 * s[3 * x + 2] + 587 * s[3 * x + 1] + 114 * s[3 * x] + 500) / 1000;
            else
                index = s[x];
            std::memcpy(d + 3 * x, table[index], 3);
        }
        if (params.progress && !params.progress(params.progressData, y, height))
            return CDIBPtr();
    }
    return output;
}

// ---- CHSL ----------------------------------------------------------------------------------

CHSL::CHSL()
{
    supportedFormats = {PF_RGB24, PF_RGB48};
}

CDIBPtr CHSL::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    source = input;
    struct Exit
    {
        // Exit refers to the whole filter because it must also drop the caches when caching is
        // off. That has to wait until the run ends, since the row loop reads the table behind
        // `hsl` up to the last row.
        CHSL& f;
        ~Exit()
        {
            f.source.Release();
            if (!f.cachingEnabled)
                f.ResetCaches();
        }
    } exit{*this};
    auto* record = dynamic_cast<CHSLParams*>(&params);
    if (!record || input.IsNull() || !input->GetBits())
        return CDIBPtr();
    int bits = input->GetBitCount();
    if (bits != 24 && bits != 64)
        return CDIBPtr();
    CDIBPtr output = Allocate(input, bits);
    if (output.IsNull())
        return output;
    const float* hsl = GetHSLTable(params.progress, params.progressData);
    if (!hsl)
        return CDIBPtr();
    // Shifts are given in hundredths: a hue shift of 25 becomes 0.25 of the full circle.
    float dh = record->hueShift / 100.0f, ds = record->saturationShift / 100.0f,
          dl = record->lightnessShift / 100.0f;
    int width = input->GetWidth(), height = input->GetHeight();
    for (int y = 0; y < height; ++y)
    {
        const float* p = hsl + static_cast<size_t>(y) * width * 3;
        const BYTE* s = input->GetScanLine(y);
        BYTE* d = output->GetScanLine(y);
        for (int x = 0; x < width; ++x, p += 3)
        {
            float h = p[0], sat = p[1], l = p[2];
            // A hue of -1 is a marker and goes through unshifted; adding 0.2 and wrapping would
            // turn it into the ordinary hue 0.2.
            if (h != -1.0f)
            {
                h += dh;
                // A single wrap suffices for shifts within -100 to 100: 0.9 + 0.25 = 1.15 becomes
                // 0.15.
                if (h < 0.0f)
                    h += 1.0f;
                else if (h > 1.0f)
                    h -= 1.0f;
            }
            sat = std::clamp(sat + ds, 0.0f, 1.0f);
            l = std::clamp(l + dl, 0.0f, 1.0f);
            // The converter takes its red, green and blue targets in that order, while a 24-bit
            // pixel stores blue first, hence the offsets 2, 1 and 0.
            if (bits == 24)
                IP_HSLToRGB(h, sat, l, d + 3 * x + 2, d + 3 * x + 1, d + 3 * x);
            else
            {
                WORD out[4];
                IP_HSLToRGB16(h, sat, l, &out[0], &out[1], &out[2]);
                // The fourth sample has no part in the conversion and is carried over from the
                // source pixel.
                std::memcpy(&out[3], s + 8 * x + 6, 2);
                std::memcpy(d + 8 * x, out, 8);
            }
        }
        if (params.progress && !params.progress(params.progressData, y, height))
            return CDIBPtr();
    }
    return output;
}
