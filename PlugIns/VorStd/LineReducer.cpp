/*
 * Averages a picture down by a whole factor while its pixels arrive, so the full-size picture need
 * not be held. LineReducer takes whole lines in order, from the top or the bottom, and keeps sums
 * for one output row; BlockReducer takes pixels in scattered order and keeps sums and a count for
 * each block. Begin creates the output picture, which is held by pointer and must outlive the
 * work; Finish writes what is still pending.
 */
#include "VorStd.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vorstd
{
// The strongest reduction that still covers the box, or 1 when a side is not positive. ceil(width
// / f) >= box holds exactly when f <= (width - 1) / (box - 1): 1000 pixels for a box of 300 give
// 999 / 299 = 3, so 334 pixels, where 4 would leave 250.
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

namespace
{
// Samples and their bytes of a DIB depth; false for depths not averaged.
bool SampleLayout(int32_t bits, int32_t& samples, int32_t& sampleBytes)
{
    switch (bits)
    {
    case 8: samples = 1, sampleBytes = 1; return true;
    case 16: samples = 1, sampleBytes = 2; return true;
    case 24: samples = 3, sampleBytes = 1; return true;
    case 32: samples = 7, sampleBytes = 1; return true; // weighted colours, alpha, plain colours
    case 64: samples = 4, sampleBytes = 2; return true;
    default: return false;
    }
}

// Adds one pixel to its sums (32-bit colours weighted by their alpha, then
// the alpha's sum, then the colours as stored).
inline void AddPixel(const uint8_t* p, int32_t bits, uint64_t* sum)
{
    switch (bits)
    {
    case 8: sum[0] += p[0]; break;
    case 16: sum[0] += uint32_t(p[0]) | uint32_t(p[1]) << 8; break;
    case 24: sum[0] += p[0], sum[1] += p[1], sum[2] += p[2]; break;
    case 32: {
        const uint32_t a = p[3];
        sum[0] += p[0] * a, sum[1] += p[1] * a, sum[2] += p[2] * a, sum[3] += a;
        sum[4] += p[0], sum[5] += p[1], sum[6] += p[2];
        break;
    }
    default:
        for (int s = 0; s < 4; ++s)
            sum[s] += uint32_t(p[2 * s]) | uint32_t(p[2 * s + 1]) << 8;
    }
}

// Writes the mean of `count` pixels' sums as one pixel.
inline void PutMean(const uint64_t* sum, uint64_t count, int32_t bits, uint8_t* out)
{
    // No pixel reached this block: the output stays as it was, and nothing is divided by 0.
    if (count == 0)
        return;
    switch (bits)
    {
    case 32: {
        // A block wholly transparent keeps the mean of its colours as
        // stored, which a picture shown without its alpha shows there.
        const uint64_t alpha = sum[3];
        // Dividing by the alpha sum keeps transparent pixels from bleeding in: an opaque red of
        // 255 beside a transparent white gives red (65025 + 127) / 255 = 255 and blue 0, with
        // alpha (255 + 1) / 2 = 128.
        for (int s = 0; s < 3; ++s)
            out[s] = alpha ? uint8_t((sum[s] + alpha / 2) / alpha) : uint8_t((sum[4 + s] + count / 2) / count);
        out[3] = uint8_t((alpha + count / 2) / count);
        break;
    }
    case 16:
    case 64:
        for (int s = 0; s < (bits == 16 ? 1 : 4); ++s)
        {
            const uint64_t v = (sum[s] + count / 2) / count;
            out[2 * s] = uint8_t(v);
            out[2 * s + 1] = uint8_t(v >> 8);
        }
        break;
    default:
        for (int s = 0; s < bits / 8; ++s)
            out[s] = uint8_t((sum[s] + count / 2) / count);
    }
}
} // namespace

int32_t LineReducer::Begin(int32_t width, int32_t height, int32_t bits, int32_t factor, PackedDib& dib, Order order)
{
    if (width <= 0 || height <= 0 || factor < 1 || factor > kMaxFactor)
        return kBadRequest;
    if (!SampleLayout(bits, samples, sampleBytes))
        return kUnsupported;
    sourceWidth = width;
    sourceHeight = height;
    this->factor = factor;
    this->bits = bits;
    this->order = order;
    target = &dib;
    if (!dib.Create(int32_t((int64_t(width) + factor - 1) / factor), int32_t((int64_t(height) + factor - 1) / factor),
                    bits))
        return kNoMemory;
    try
    {
        // One row of sums is enough, since lines come in order and FlushRow zeroes it between
        // blocks. The width is the created picture's, so Create has to come first.
        sums.assign(size_t(dib.Width()) * size_t(samples), 0);
    }
    catch (const std::bad_alloc&)
    {
        dib.Clear();
        return kNoMemory;
    }
    linesAdded = 0;
    linesInRow = 0;
    row = -1;
    return 0;
}

void LineReducer::StartLine()
{
    const int32_t y = order == Order::TopFirst ? linesAdded : sourceHeight - 1 - linesAdded;
    const int32_t lineRow = y / factor;
    if (linesInRow > 0 && lineRow != row)
        FlushRow();
    row = lineRow;
}

void LineReducer::EndLine()
{
    const int32_t y = order == Order::TopFirst ? linesAdded : sourceHeight - 1 - linesAdded;
    ++linesAdded;
    ++linesInRow;
    // The last line of its block in the order the lines come.
    const bool last = order == Order::TopFirst ? (y + 1) % factor == 0 || y + 1 == sourceHeight : y % factor == 0;
    if (last)
        FlushRow();
}

void LineReducer::Add(const uint8_t* line) { AddSpan(line, 0, sourceWidth); }

// Adds a line whose pixels count from column `from` up to, not including, `to`; the other columns
// count as zero. `line` still points at column 0. An empty span makes a blank line, and lines past
// the picture's height are dropped.
void LineReducer::AddSpan(const uint8_t* line, int32_t from, int32_t to)
{
    if (!target || linesAdded >= sourceHeight)
        return;
    StartLine();
    from = std::max(from, 0);
    to = std::min(to, sourceWidth);
    // Zeros add nothing to the sums; the means count every pixel of a block.
    const int32_t outFrom = from < to ? from / factor : 0;
    // With factor 4, columns 5 to 8 (to = 9) touch blocks 1 and 2: the loop takes 5 to 7 for the
    // first, 8 for the second.
    const int32_t outTo = from < to ? (to - 1) / factor + 1 : 0;
    uint64_t* sum = sums.data() + size_t(outFrom) * size_t(samples);
    for (int32_t ox = outFrom; ox < outTo; ++ox, sum += samples)
    {
        const int32_t x0 = std::max(ox * factor, from);
        const int32_t x1 = std::min(to, ox * factor + factor);
        if (bits == 24)
        {
            const uint8_t* p = line + size_t(x0) * 3;
            uint64_t b = 0, g = 0, r = 0;
            for (int32_t x = x0; x < x1; ++x, p += 3)
                b += p[0], g += p[1], r += p[2];
            sum[0] += b, sum[1] += g, sum[2] += r;
        }
        else if (bits == 8)
        {
            const uint8_t* p = line + x0;
            uint64_t v = 0;
            for (int32_t x = x0; x < x1; ++x)
                v += p[x - x0];
            sum[0] += v;
        }
        else
        {
            const size_t pixel = size_t(bits / 8);
            const uint8_t* p = line + size_t(x0) * pixel;
            for (int32_t x = x0; x < x1; ++x, p += pixel)
                AddPixel(p, bits, sum);
        }
    }
    EndLine();
}

// Blank lines raise the line count but not the sums, so they darken the mean: at factor 2, a grey
// line of 100 and a blank one give 200 / 4 = 50.
void LineReducer::AddBlank(int32_t lines)
{
    for (int32_t i = 0; i < lines && target && linesAdded < sourceHeight; ++i)
    {
        StartLine();
        EndLine();
    }
}

// Needed when the lines stop inside a block: its row becomes the mean of the lines that came. A
// second call does nothing.
void LineReducer::Finish()
{
    if (target && linesInRow > 0)
        FlushRow();
}

void LineReducer::FlushRow()
{
    const int32_t outWidth = target->Width();
    uint8_t* out = target->Line(row);
    const uint64_t* sum = sums.data();
    const size_t pixel = size_t(bits / 8);
    for (int32_t ox = 0; ox < outWidth; ++ox, sum += samples)
    {
        // The last block may be narrower: with width 10 and factor 4, block 2 has min(10 - 8, 4) =
        // 2 pixels a line.
        const uint64_t count = uint64_t(std::min(sourceWidth - ox * factor, factor)) * uint64_t(linesInRow);
        PutMean(sum, count, bits, out + size_t(ox) * pixel);
    }
    std::fill(sums.begin(), sums.end(), 0);
    linesInRow = 0;
}

// Reckons the sums and counts, not the picture itself: 1000 x 1000 at 24 bits and factor 4 has 250
// x 250 blocks of 3 * 8 + 4 bytes, 1,750,000 in all. The factor must not be 0.
uint64_t BlockReducer::SumBytes(int32_t width, int32_t height, int32_t bits, int32_t factor)
{
    int32_t samples = 4, sampleBytes = 1;
    SampleLayout(bits, samples, sampleBytes);
    const uint64_t blocks = uint64_t((int64_t(width) + factor - 1) / factor) * uint64_t((int64_t(height) + factor - 1) / factor);
    return blocks * (uint64_t(samples) * sizeof(uint64_t) + sizeof(uint32_t));
}

int32_t BlockReducer::Begin(int32_t width, int32_t height, int32_t bits, int32_t factor, PackedDib& dib)
{
    if (width <= 0 || height <= 0 || factor < 1 || factor > LineReducer::kMaxFactor)
        return kBadRequest;
    int32_t sampleBytes = 1;
    if (!SampleLayout(bits, samples, sampleBytes))
        return kUnsupported;
    sourceWidth = width;
    sourceHeight = height;
    this->factor = factor;
    this->bits = bits;
    target = &dib;
    added = 0;
    if (!dib.Create(int32_t((int64_t(width) + factor - 1) / factor), int32_t((int64_t(height) + factor - 1) / factor),
                    bits))
        return kNoMemory;
    try
    {
        const size_t blocks = size_t(dib.Width()) * size_t(dib.Height());
        sums.assign(blocks * size_t(samples), 0);
        counts.assign(blocks, 0);
    }
    catch (const std::bad_alloc&)
    {
        dib.Clear();
        return kNoMemory;
    }
    return 0;
}

// The pixels lie packed in `pixels`, but their places in line y are `step` apart: x0 = 4 and step
// = 8 mean columns 4, 12, 20. Those past the right edge are ignored; a pixel given twice counts
// twice in the mean.
void BlockReducer::Add(const uint8_t* pixels, int32_t y, int32_t x0, int32_t step, int32_t count)
{
    if (!target || y < 0 || y >= sourceHeight || x0 < 0 || step < 1)
        return;
    const size_t pixel = size_t(bits / 8);
    const size_t rowStart = size_t(y / factor) * size_t(target->Width());
    int64_t x = x0;
    for (int32_t i = 0; i < count && x < sourceWidth; ++i, x += step)
    {
        const size_t block = rowStart + size_t(x / factor);
        AddPixel(pixels + size_t(i) * pixel, bits, &sums[block * size_t(samples)]);
        ++counts[block];
        ++added;
    }
}

// Each mean is over the pixels that arrived, so passes cut short still give a picture. The sums
// are kept, so more pixels may follow and Finish be called again.
void BlockReducer::Finish()
{
    if (!target)
        return;
    const size_t pixel = size_t(bits / 8);
    for (int32_t oy = 0; oy < target->Height(); ++oy)
    {
        uint8_t* out = target->Line(oy);
        for (int32_t ox = 0; ox < target->Width(); ++ox)
        {
            const size_t block = size_t(oy) * size_t(target->Width()) + size_t(ox);
            PutMean(&sums[block * size_t(samples)], counts[block], bits, out + size_t(ox) * pixel);
        }
    }
}
} // namespace vorstd
