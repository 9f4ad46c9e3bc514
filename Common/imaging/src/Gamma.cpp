// The display gamma table and the gamma filter.

#include "Common/imaging/Gamma.h"

#include "FilterSupport.h"

#include <cmath>
#include <cstring>

// Both tables start as the identity, so applying them before SetGamma changes nothing.
IP_GammaTable::IP_GammaTable()
{
    for (int i = 0; i < 256; ++i)
        table8[i] = static_cast<BYTE>(i);
    for (int j = 0; j < 32; ++j)
        table5[j] = static_cast<BYTE>(j);
}

void IP_GammaTable::SetGamma(double gamma)
{
    // The exponent is 1 / gamma, so zero and non-finite values fall back to 1, which leaves the
    // levels as they are.
    if (gamma == 0.0 || !std::isfinite(gamma))
        gamma = 1.0;
    if (gamma == gamma_)
        return;
    gamma_ = gamma;
    const double exponent = 1.0 / gamma;
    // Results are cut, not rounded: with gamma 2, level 64 comes to 127.75 and is stored as 127,
    // while 255 stays 255.
    for (int i = 0; i < 256; ++i)
        table8[i] = static_cast<BYTE>(std::trunc(255.0 * std::pow(i / 255.0, exponent)));
    for (int j = 0; j < 32; ++j)
        table5[j] = static_cast<BYTE>(std::trunc(31.0 * std::pow(j / 31.0, exponent)));
}

// in and out may be the same row, since each byte is read before its place is written; the one-row
// overload relies on this.
void IP_GammaTable::ApplyRGB24(const BYTE* in, BYTE* out, int pixels) const
{
    for (int i = 0; i < 3 * pixels; ++i)
        out[i] = table8[in[i]];
}

void IP_GammaTable::ApplyRGB24(BYTE* row, int pixels) const
{
    ApplyRGB24(row, row, pixels);
}

void IP_GammaTable::ApplyRGB555(WORD* row, int pixels) const
{
    for (int i = 0; i < pixels; ++i)
    {
        const WORD v = row[i];
        // Bit 15 is carried over unchanged, and the three 5-bit fields each go through table5.
        row[i] = static_cast<WORD>((v & 0x8000) | (table5[(v >> 10) & 31] << 10) | (table5[(v >> 5) & 31] << 5) |
                                   table5[v & 31]);
    }
}

void IP_GammaTable::ApplyQuads(RGBQUAD* quads, int count) const
{
    for (int i = 0; i < count; ++i)
    {
        quads[i].rgbBlue = table8[quads[i].rgbBlue];
        quads[i].rgbGreen = table8[quads[i].rgbGreen];
        quads[i].rgbRed = table8[quads[i].rgbRed];
    }
}

// ---- CGamma ------------------------------------------------------------------------------------

CGamma::CGamma()
{
    supportedFormats = {PF_GREY1, PF_PAL1, PF_GREY4, PF_PAL4, PF_GREY8, PF_PAL8, PF_RGB555, PF_RGB24};
}

// params must really be a CGammaParams, since the cast is unchecked. With inPlace the input itself
// is changed and returned, so a stopped run can leave it partly converted.
CDIBPtr CGamma::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    filtersupport::SourceScope scope(source, input);
    auto& record = static_cast<CGammaParams&>(params);
    if (input.IsNull() || !input->GetBits())
        return CDIBPtr();
    const int bits = input->GetBitCount();
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24)
        return CDIBPtr();
    CDIBPtr output = record.inPlace ? input : filtersupport::AllocateLike(input);
    if (output.IsNull())
        return output;
    IP_GammaTable table;
    table.SetGamma(record.gamma);
    const int width = input->GetWidth(), height = input->GetHeight();
    const DWORD stride = input->GetStride();
    if (bits <= 8)
    {
        // The indices stay; the colours change in the caller's table, or in
        // the picture's own when the record names none.
        if (output != input)
            std::memcpy(output->GetBits(), input->GetBits(), size_t(stride) * height);
        if (record.palette && record.paletteCount > 0)
            table.ApplyQuads(record.palette, record.paletteCount);
        else
            table.ApplyQuads(output->GetPalette(), output->GetNumColors());
        // The colours have already changed when this report is made, so a stop returns a null
        // picture but does not restore the caller's table.
        return filtersupport::Report(params, 1, 1) ? output : CDIBPtr();
    }
    for (int y = 0; y < height; ++y)
    {
        const BYTE* in = input->GetScanLine(y);
        BYTE* out = output->GetScanLine(y);
        if (bits == 16)
        {
            // ApplyRGB555 works in place, so the row is first copied to a separate output.
            if (out != in)
                std::memcpy(out, in, size_t(width) * 2);
            table.ApplyRGB555(reinterpret_cast<WORD*>(out), width);
        }
        else
            table.ApplyRGB24(in, out, width);
        if (!filtersupport::Report(params, y + 1, height))
            return CDIBPtr();
    }
    return output;
}
