#include "VorStd.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vorstd
{
int32_t LineReducer::FactorFor(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight)
{
    if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0)
        return 1;
    // The largest f with ceil(width / f) >= boxWidth and ceil(height / f) >= boxHeight.
    const int64_t byWidth = boxWidth > 1 ? (int64_t(width) - 1) / (boxWidth - 1) : width;
    const int64_t byHeight = boxHeight > 1 ? (int64_t(height) - 1) / (boxHeight - 1) : height;
    int64_t f = std::max<int64_t>(1, std::min(byWidth, byHeight));
    while (f > 1 && ((width + f - 1) / f < boxWidth || (height + f - 1) / f < boxHeight))
        --f;
    return int32_t(std::min<int64_t>(f, kMaxFactor));
}

int32_t LineReducer::Begin(int32_t width, int32_t height, int32_t bits, int32_t factor, PackedDib& dib)
{
    if (width <= 0 || height <= 0 || factor < 1 || factor > kMaxFactor)
        return kBadRequest;
    switch (bits)
    {
    case 8: samples = 1, sampleBytes = 1; break;
    case 16: samples = 1, sampleBytes = 2; break;
    case 24: samples = 3, sampleBytes = 1; break;
    case 32: samples = 4, sampleBytes = 1; break;
    case 64: samples = 4, sampleBytes = 2; break;
    default: return kUnsupported;
    }
    sourceWidth = width;
    sourceHeight = height;
    this->factor = factor;
    this->bits = bits;
    target = &dib;
    if (!dib.Create(int32_t((int64_t(width) + factor - 1) / factor), int32_t((int64_t(height) + factor - 1) / factor),
                    bits))
        return kNoMemory;
    try
    {
        sums.assign(size_t(dib.Width()) * size_t(samples), 0);
    }
    catch (const std::bad_alloc&)
    {
        dib.Clear();
        return kNoMemory;
    }
    linesAdded = 0;
    linesInRow = 0;
    return 0;
}

void LineReducer::Add(const uint8_t* line)
{
    if (!target || linesAdded >= sourceHeight)
        return;
    const int32_t outWidth = target->Width();
    uint64_t* sum = sums.data();
    const bool weighted = bits == 32; // colours weighted by their alpha
    for (int32_t ox = 0; ox < outWidth; ++ox, sum += samples)
    {
        const int32_t x0 = ox * factor;
        const int32_t x1 = std::min(sourceWidth, x0 + factor);
        if (sampleBytes == 2)
        {
            const uint8_t* p = line + size_t(x0) * size_t(samples) * 2;
            for (int32_t x = x0; x < x1; ++x)
                for (int32_t s = 0; s < samples; ++s, p += 2)
                    sum[s] += uint32_t(p[0]) | uint32_t(p[1]) << 8;
        }
        else if (weighted)
        {
            const uint8_t* p = line + size_t(x0) * 4;
            for (int32_t x = x0; x < x1; ++x, p += 4)
            {
                const uint32_t a = p[3];
                sum[0] += p[0] * a, sum[1] += p[1] * a, sum[2] += p[2] * a, sum[3] += a;
            }
        }
        else if (samples == 3)
        {
            const uint8_t* p = line + size_t(x0) * 3;
            uint64_t b = 0, g = 0, r = 0;
            for (int32_t x = x0; x < x1; ++x, p += 3)
                b += p[0], g += p[1], r += p[2];
            sum[0] += b, sum[1] += g, sum[2] += r;
        }
        else
        {
            const uint8_t* p = line + x0;
            uint64_t v = 0;
            for (int32_t x = x0; x < x1; ++x)
                v += p[x - x0];
            sum[0] += v;
        }
    }
    ++linesAdded;
    if (++linesInRow == factor || linesAdded == sourceHeight)
        FlushRow();
}

void LineReducer::Finish()
{
    if (target && linesInRow > 0)
        FlushRow();
}

void LineReducer::FlushRow()
{
    const int32_t outWidth = target->Width();
    const int32_t row = (linesAdded - 1) / factor;
    uint8_t* out = target->Line(row);
    const uint64_t* sum = sums.data();
    for (int32_t ox = 0; ox < outWidth; ++ox, sum += samples)
    {
        const uint64_t count = uint64_t(std::min(sourceWidth - ox * factor, factor)) * uint64_t(linesInRow);
        if (bits == 32)
        {
            const uint64_t alpha = sum[3];
            for (int32_t s = 0; s < 3; ++s)
                out[4 * ox + s] = alpha ? uint8_t((sum[s] + alpha / 2) / alpha) : 0;
            out[4 * ox + 3] = uint8_t((alpha + count / 2) / count);
        }
        else
            for (int32_t s = 0; s < samples; ++s)
            {
                const uint64_t v = (sum[s] + count / 2) / count;
                if (sampleBytes == 2)
                {
                    out[2 * (ox * samples + s)] = uint8_t(v);
                    out[2 * (ox * samples + s) + 1] = uint8_t(v >> 8);
                }
                else
                    out[ox * samples + s] = uint8_t(v);
            }
    }
    std::fill(sums.begin(), sums.end(), 0);
    linesInRow = 0;
}
} // namespace vorstd
