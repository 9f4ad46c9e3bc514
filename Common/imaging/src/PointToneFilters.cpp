/*
 * Point filters that compute each output pixel from the input pixel at the same place. Solarize,
 * threshold and posterize each wrap their rule in a lambda and leave the checks, the allocation,
 * the row loop and the progress reports to one shared template, which takes plain 24-bit pictures.
 * The channel gain filter runs its own loops because it also accepts 64-bit pixels. A parameter
 * record of the wrong type, an unsuitable picture or a refused progress report gives a null
 * result. The one-argument Run methods pass a default-constructed record to the base class.
 */
#include "Common/imaging/PointToneFilters.h"

#include "FilterSupport.h"

#include <cstring>

using namespace filtersupport;

namespace
{
// Runs `pixel(in, out)` over every pixel of a plain 24-bit picture into a new
// one, reporting (row, rows) after each row.
template <typename PixelOp>
CDIBPtr Map24(const CDIBPtr& input, const CFilterParams& params, PixelOp pixel)
{
    if (!IsPlain24(input))
        return CDIBPtr();
    CDIBPtr output = AllocateLike(input);
    if (output.IsNull())
        return output;
    int width = input->GetWidth(), height = input->GetHeight();
    for (int i = 0; i < height; ++i)
    {
        const BYTE* in = input->GetScanLine(i);
        BYTE* out = output->GetScanLine(i);
        for (int k = 0; k < width; ++k, in += 3, out += 3)
            pixel(in, out);
        // The report comes after the row and counts from 0; a refusal drops the unfinished output.
        if (!Report(params, i, height))
            return CDIBPtr();
    }
    return output;
}

// Unweighted mean of the three channels, truncated: 10, 20 and 31 give 61 / 3 = 20.
inline int Brightness(const BYTE* p)
{
    return (p[0] + p[1] + p[2]) / 3;
}
} // namespace

// ---- CSolarize ---------------------------------------------------------------------------

CDIBPtr CSolarize::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    SourceScope scope(source, input);
    auto* record = dynamic_cast<CSolarizeParams*>(&params);
    if (!record)
        return CDIBPtr();
    int t = std::clamp(record->threshold, 0, 255);
    bool above = record->invertAbove != 0;
    return Map24(input, params, [t, above](const BYTE* in, BYTE* out) {
        // The decision is made once per pixel and applied to all three channels. Both comparisons
        // are strict, so a brightness equal to the threshold leaves the pixel unchanged. With t =
        // 128 and `above` set, (200, 150, 100) has mean 150 and becomes (55, 105, 155).
        int b = Brightness(in);
        bool invert = above ? b > t : b < t;
        for (int c = 0; c < 3; ++c)
            out[c] = invert ? static_cast<BYTE>(255 - in[c]) : in[c];
    });
}

CDIBPtr CSolarize::Run(const CDIBPtr& input)
{
    CSolarizeParams params;
    return CImageFilter::Run(input, params);
}

// ---- CThreshold --------------------------------------------------------------------------

CDIBPtr CThreshold::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    SourceScope scope(source, input);
    auto* record = dynamic_cast<CThresholdParams*>(&params);
    if (!record)
        return CDIBPtr();
    // Used without clamping: a negative threshold turns every pixel white, and 255 or more turns
    // every pixel black.
    int t = record->threshold;
    return Map24(input, params, [t](const BYTE* in, BYTE* out) {
        BYTE v = Brightness(in) > t ? 255 : 0;
        out[0] = out[1] = out[2] = v;
    });
}

CDIBPtr CThreshold::Run(const CDIBPtr& input)
{
    CThresholdParams params;
    return CImageFilter::Run(input, params);
}

// ---- CPosterize --------------------------------------------------------------------------

void CPosterize::BuildTable(int levels, BYTE table[256])
{
    // At least two levels are needed, because the step between output values divides by n - 1.
    int n = std::clamp(levels, 2, 255);
    double step = 256.0 / n;
    int c = 0;
    int previous = 0;
    for (int j = 0; j < 256; ++j)
    {
        int value;
        // `c` counts the entries since the last change of value; once it exceeds the band width, a
        // new output value is computed and then repeated. For 4 levels the step is 64: entries
        // 0-64 give 0, 65-130 give 86, 131-196 give 174, and from 197 the computed 262 is clamped
        // to 255.
        if (step < c)
        {
            value = static_cast<int>(256.0 / (n - 1) * (j / step));
            c = 0;
        }
        else
        {
            value = j == 0 ? 0 : previous;
            ++c;
        }
        value = std::clamp(value, 0, 255);
        table[j] = static_cast<BYTE>(value);
        previous = value;
    }
}

CDIBPtr CPosterize::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    SourceScope scope(source, input);
    auto* record = dynamic_cast<CPosterizeParams*>(&params);
    if (!record)
        return CDIBPtr();
    BYTE table[256];
    BuildTable(record->levels, table);
    return Map24(input, params, [&table](const BYTE* in, BYTE* out) {
        for (int c = 0; c < 3; ++c)
            out[c] = table[in[c]];
    });
}

CDIBPtr CPosterize::Run(const CDIBPtr& input)
{
    CPosterizeParams params;
    return CImageFilter::Run(input, params);
}

// ---- CRGB --------------------------------------------------------------------------------

CDIBPtr CRGB::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    SourceScope scope(source, input);
    auto* record = dynamic_cast<CRGBParams*>(&params);
    if (!record || input.IsNull() || !input->GetBits())
        return CDIBPtr();
    int bits = input->GetBitCount();
    if (bits != 24 && bits != 64)
        return CDIBPtr();
    // The settings are percentages of change: 50 gives a factor of 1.5, 0 leaves the channel alone
    // and -100 blacks it out.
    const double fr = 1 + record->red * 0.01, fg = 1 + record->green * 0.01, fb = 1 + record->blue * 0.01;
    CDIBPtr output = AllocateLike(input);
    if (output.IsNull())
        return output;
    int width = input->GetWidth(), height = input->GetHeight();
    if (bits == 24)
    {
        BYTE tables[3][256]; // blue, green, red
        const double factors[3] = {fb, fg, fr};
        // Clamping comes before the rounding, so the largest value is 255.5, which truncates to
        // 255 and cannot wrap in the byte. At a factor of 1.5, 101 becomes 152 and 200 becomes
        // 255.
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i)
                tables[c][i] = static_cast<BYTE>(static_cast<int>(std::clamp(factors[c] * i, 0.0, 255.0) + 0.5));
        for (int i = 0; i < height; ++i)
        {
            // Here the report precedes the row and counts from 1, unlike in Map24.
            if (!Report(params, i + 1, height))
                return CDIBPtr();
            const BYTE* in = input->GetScanLine(i);
            BYTE* out = output->GetScanLine(i);
            for (int k = 0; k < 3 * width; k += 3)
                for (int c = 0; c < 3; ++c)
                    out[k + c] = tables[c][in[k + c]];
        }
        return output;
    }
    // The factor order is reversed against the 24-bit branch because these pixels start with red.
    // The loop over three channels leaves the fourth sample as read.
    const double factors[3] = {fr, fg, fb}; // 64-bit pixels: red, green, blue, fourth
    for (int i = 0; i < height; ++i)
    {
        if (!Report(params, i + 1, height))
            return CDIBPtr();
        const BYTE* inRow = input->GetScanLine(i);
        BYTE* outRow = output->GetScanLine(i);
        for (int k = 0; k < width; ++k)
        {
            WORD s[4];
            std::memcpy(s, inRow + 8 * k, 8);
            for (int c = 0; c < 3; ++c)
                s[c] = static_cast<WORD>(static_cast<int>(std::clamp(factors[c] * s[c], 0.0, 65535.0) + 0.5));
            std::memcpy(outRow + 8 * k, s, 8);
        }
    }
    return output;
}

CDIBPtr CRGB::Run(const CDIBPtr& input)
{
    CRGBParams params;
    return CImageFilter::Run(input, params);
}
