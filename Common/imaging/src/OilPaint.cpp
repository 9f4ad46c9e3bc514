/*
 * Gives a picture an oil-painted look by replacing each pixel with the mean colour of the most
 * common brightness bin in the square window around it. RunBasic first bins the whole picture,
 * then counts, averages and optionally boosts the strongest channel pixel by pixel. It reads only
 * the input and the bins, so finished pixels do not influence their neighbours.
 */
#include "Common/imaging/OilPaint.h"

#include "FilterSupport.h"

#include <new>
#include <vector>

using namespace filtersupport;

// A window reaches radius rows above and below its pixel; a record of another type gives 0.
int COilPaint::GetOverlapRows(int, CFilterParams& params)
{
    auto* record = dynamic_cast<COilPaintParams*>(&params);
    return record ? std::max(0, record->radius) : 0;
}

namespace
{
// Pushes the dominant channel by `big` × k while it is low enough (high
// enough for negative k), else by `small` × k. A boost beyond ±10 could leave
// 0..255; the sum is clamped rather than wrapped.
void Boost(BYTE& v, int k, int big, int small)
{
    // With k = 3, big = 10 and small = 5, 130 becomes 160, 150 becomes 165 and 200 stays as it is.
    if ((v < 140 && k > 0) || (v > 100 && k < 0))
        v = ClampByte(v + big * k);
    else if ((v < 180 && k > 0) || (v > 60 && k < 0))
        v = ClampByte(v + small * k);
}
} // namespace

CDIBPtr COilPaint::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    SourceScope scope(source, input);
    auto* record = dynamic_cast<COilPaintParams*>(&params);
    if (!record || !IsPlain24(input))
        return CDIBPtr();
    // Levels round up to the next bin count, so 20 gives 32 bins and a shift of 3; values above
    // 255 fall back to 8 bins.
    int levels = record->levels, size, shift;
    if (levels <= 2)
        size = 2, shift = 7;
    else if (levels <= 4)
        size = 4, shift = 6;
    else if (levels <= 8)
        size = 8, shift = 5;
    else if (levels <= 16)
        size = 16, shift = 4;
    else if (levels <= 32)
        size = 32, shift = 3;
    else if (levels <= 64)
        size = 64, shift = 2;
    else if (levels <= 128)
        size = 128, shift = 1;
    else if (levels <= 255)
        size = 255, shift = 0;
    else
        size = 8, shift = 5;
    CDIBPtr output = AllocateLike(input);
    if (output.IsNull())
        return output;
    const int width = input->GetWidth(), height = input->GetHeight();
    std::vector<BYTE> bins;
    try
    {
        bins.resize(static_cast<size_t>(width) * height);
    }
    catch (const std::bad_alloc&)
    {
        return CDIBPtr();
    }
    for (int i = 0; i < height; ++i)
    {
        const BYTE* p = input->GetScanLine(i);
        BYTE* b = bins.data() + static_cast<size_t>(i) * width;
        // Brightness weighs green 5, red 2 and blue 1 out of 8: B 40, G 100, R 200 gives 117,
        // which a shift of 5 puts in bin 3.
        for (int k = 0; k < width; ++k, p += 3)
            b[k] = static_cast<BYTE>(((5 * p[1] + 2 * p[2] + p[0]) >> 3) >> shift);
    }
    const int radius = std::max(0, record->radius);
    const int boost = record->boost;
    // Counters wide enough for any window: 8-bit ones would wrap from radius 8
    // on and crown the wrong bin.
    std::vector<int> counts(size + 1);
    for (int i = 0; i < height; ++i)
    {
        BYTE* out = output->GetScanLine(i);
        // Windows are cut off at the picture's edges, so border pixels draw on fewer neighbours.
        const int r0 = std::max(0, i - radius), r1 = std::min(height - 1, i + radius);
        for (int k = 0; k < width; ++k)
        {
            const int c0 = std::max(0, k - radius), c1 = std::min(width - 1, k + radius);
            std::fill(counts.begin(), counts.end(), 0);
            for (int r = r0; r <= r1; ++r)
            {
                const BYTE* b = bins.data() + static_cast<size_t>(r) * width;
                for (int c = c0; c <= c1; ++c)
                    ++counts[b[c]];
            }
            int winner = 0;
            // The strict comparison lets the darker bin win a tie. Bin number size is included
            // because a shift of 0 yields bins up to 255.
            for (int v = 1; v <= size; ++v)
                if (counts[v] > counts[winner])
                    winner = v;
            int sum[3] = {0, 0, 0}, n = 0;
            for (int r = r0; r <= r1; ++r)
            {
                const BYTE* b = bins.data() + static_cast<size_t>(r) * width;
                const BYTE* p = input->GetScanLine(r);
                for (int c = c0; c <= c1; ++c)
                    if (b[c] == winner)
                    {
                        sum[0] += p[3 * c], sum[1] += p[3 * c + 1], sum[2] += p[3 * c + 2];
                        ++n;
                    }
            }
            n = std::max(n, 1);
            BYTE B = static_cast<BYTE>(sum[0] / n), G = static_cast<BYTE>(sum[1] / n), R = static_cast<BYTE>(sum[2] / n);
            if (boost)
            {
                // Blue must exceed both others; red wins a tie with blue, and green wins any other
                // tie, so greys have their green changed.
                if (R < B && G < B)
                    Boost(B, boost, 10, 5);
                else if (G < R)
                    Boost(R, boost, 6, 3);
                else
                    Boost(G, boost, 3, 1);
            }
            out[3 * k] = B, out[3 * k + 1] = G, out[3 * k + 2] = R;
        }
        // A false return ends the run, and the partly filled output is dropped.
        if (!Report(params, i, height))
            return CDIBPtr();
    }
    return output;
}

CDIBPtr COilPaint::Run(const CDIBPtr& input)
{
    COilPaintParams params;
    return CImageFilter::Run(input, params);
}
