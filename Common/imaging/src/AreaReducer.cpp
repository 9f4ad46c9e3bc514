/*
 * Shrinks a picture row by row by averaging areas in 12-bit fixed point, with optional sharpening
 * of the result. Setup must come first, since it fixes the sizes and clears the running sums.
 * ProcessRow then takes source rows from first to last, adds them into sums per source column, and
 * when an output row is complete reduces it in width and may pass it through RowSharpener. Its
 * return value tells whether destination received a row. ConvertRow is a separate path that
 * changes only the width and leaves the vertical state alone.
 */
#include "Common/imaging/AreaReducer.h"

#include "KernelSupport.h"

#include <algorithm>
#include <cstring>

// ---- RowSharpener -----------------------------------------------------------------

void RowSharpener::Start(int w, int h, int bits)
{
    // The buffer holds three rows, and the pointers previous, current and next rotate over it, so
    // that only the incoming row is copied.
    width = w;
    height = h;
    bitCount = bits;
    rowBytes = kernels::RowBytes(w, bits);
    buffer.assign(static_cast<size_t>(rowBytes) * 3, 0);
    previous = buffer.data();
    current = previous + rowBytes;
    next = current + rowBytes;
    received = 0;
}

int RowSharpener::Push(const BYTE* source, BYTE* destination)
{
    // Too small for a 3 x 3 neighbourhood: rows pass straight through, without the delay of one
    // row described below.
    if (width <= 2 || height <= 2)
    {
        std::memcpy(destination, source, rowBytes);
        return 1;
    }
    // Output lags input by one row: push 1 returns 0, push 2 gives row 0, push 3 gives row 1.
    // After the last row has been pushed, one more push brings out the final row; its source is
    // not read.
    int old = received++;
    if (old < height)
    {
        BYTE* oldPrevious = previous;
        previous = current;
        current = next;
        next = oldPrevious;
        std::memcpy(next, source, rowBytes);
    }
    if (received == 1)
        return 0;
    if (received == 2)
    {
        std::memcpy(destination, current, rowBytes);
        return 1;
    }
    // Nothing was rotated on this push, so next still holds the last row, which is copied
    // unsharpened like the first.
    if (received == height + 1)
    {
        std::memcpy(destination, next, rowBytes);
        return 1;
    }
    if (received > height + 1)
        return 0;
    int bpp = bitCount / 8;
    std::memcpy(destination, current, bpp);
    std::memcpy(destination + static_cast<ptrdiff_t>(bpp) * (width - 1),
                current + static_cast<ptrdiff_t>(bpp) * (width - 1), bpp);
    for (int i = bpp; i < bpp * (width - 1); ++i)
    {
        // The weights 28, -2 and -1 sum to 16, so flat areas keep their value. A centre of 110
        // among neighbours of 100 gives 3080 - 800 - 400 = 1880, and (1880 + 7) >> 4 = 117.
        // Stepping by bpp stays within one channel.
        int s = 28 * current[i] - 2 * (current[i - bpp] + current[i + bpp] + previous[i] + next[i]) -
                (previous[i - bpp] + previous[i + bpp] + next[i - bpp] + next[i + bpp]);
        destination[i] = static_cast<BYTE>(s < 0 ? 0 : (s <= 4080 ? (s + 7) >> 4 : 255));
    }
    return 1;
}

// ---- AreaReducer ------------------------------------------------------------------

int AreaReducer::Setup(int sw, int sh, int dw, int dh, int bits, int greyFlag, const RGBQUAD* pal, int sharpenFlag)
{
    // Only reduction is supported, and a refusal leaves the previous setup untouched. For 1, 4 and
    // 8 bits pal must hold 1 << bits entries, as that many are copied.
    if ((bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24) || dw <= 0 || dh <= 0 || dw > sw ||
        dh > sh || (bits <= 8 && !pal))
        return -1;
    srcWidth = sw;
    srcHeight = sh;
    dstWidth = dw;
    dstHeight = dh;
    srcBitCount = bits;
    grey = greyFlag;
    dstBitCount = grey ? 8 : 24;
    sharpen = sharpenFlag;
    if (bits <= 8)
        palette.assign(pal, pal + (1 << bits));
    else
        palette.clear();
    Prepare();
    return 0;
}

void AreaReducer::Prepare()
{
    srcStride = kernels::RowBytes(srcWidth, srcBitCount);
    dstStride = kernels::RowBytes(dstWidth, dstBitCount);
    accRed.assign(srcWidth, 0);
    accGreen.assign(srcWidth, 0);
    accBlue.assign(srcWidth, 0);
    convertRow.assign(static_cast<size_t>(srcWidth) * 4, 0);
    verticalRow.assign(static_cast<size_t>(srcWidth) * 4, 0);
    // Push copies a whole padded row of dstStride bytes from here, so the buffer must be larger
    // than the pixels alone.
    sharpenRow.assign(static_cast<size_t>(dstWidth) * 3 + 3 + dstStride, 0);
    // 4096 stands for one output pixel, so a step is the share of it that one source pixel covers:
    // halving gives 2048.
    xStep = kernels::MulDivRound(dstWidth, 4096, srcWidth);
    yStep = kernels::MulDivRound(dstHeight, 4096, srcHeight);
    yNeed = 2048;
    yHave = yStep;
    rowsDone = 0;
    if (sharpen)
        sharpener.Start(dstWidth, dstHeight, dstBitCount);
}

void AreaReducer::PixelOf(const BYTE* row, int x, int out[3]) const
{
    switch (srcBitCount)
    {
    case 1:
    case 4:
    case 8:
    {
        int index = srcBitCount == 8 ? row[x] : kernels::GetPackedPixel(row, srcBitCount, x);
        const RGBQUAD& q = palette[index];
        out[0] = q.rgbBlue;
        out[1] = q.rgbGreen;
        out[2] = q.rgbRed;
        return;
    }
    case 16:
    {
        // Five bits per channel with the top bit ignored, rounded to 0 .. 255: 16 becomes (4080 +
        // 16) / 31 = 132.
        int v = row[2 * x] | (row[2 * x + 1] << 8);
        out[0] = ((v & 0x1F) * 255 + 16) / 31;
        out[1] = (((v >> 5) & 0x1F) * 255 + 16) / 31;
        out[2] = (((v >> 10) & 0x1F) * 255 + 16) / 31;
        return;
    }
    default:
        out[0] = row[3 * x];
        out[1] = row[3 * x + 1];
        out[2] = row[3 * x + 2];
    }
}

namespace
{
// One-dimensional reduction of `count` samples `stepIn` apart into `outCount`
// samples `stepOut` apart.
void Reduce1D(const BYTE* in, int count, int stepIn, BYTE* out, int outCount, int stepOut, int step)
{
    // The first output covers only half a pixel, which centres the later ones on whole steps. With
    // step 2048, samples 10, 20, 40, 80 give 10, then (20 + 40) / 2 = 30; the last sample goes
    // unused.
    int need = 2048, have = step, emitted = 0;
    unsigned acc = 0;
    for (int i = 0; i < count && emitted < outCount; ++i)
    {
        unsigned v = in[static_cast<ptrdiff_t>(i) * stepIn];
        if (have >= need)
        {
            // The first output has a total weight of 2048, hence the shift by 11; the others have
            // 4096.
            int s = emitted == 0 ? 11 : 12;
            out[static_cast<ptrdiff_t>(emitted) * stepOut] = static_cast<BYTE>(std::min(255u, (acc + need * v) >> s));
            ++emitted;
            // What is left of this sample opens the next sum, which starts at 2048 to round the
            // shift by 12.
            have -= need;
            need += 4096;
            acc = 2048;
        }
        acc += have * v;
        have = step;
        need -= step;
    }
}
} // namespace

void AreaReducer::ReduceRowGrey(const BYTE* in, BYTE* out)
{
    // A plain copy is needed here: at step 4096 the half-pixel start would mix neighbours, turning
    // 10, 20 into 10, 15.
    if (dstWidth == srcWidth)
    {
        std::memcpy(out, in, dstWidth);
        return;
    }
    Reduce1D(in, srcWidth, 1, out, dstWidth, 1, xStep);
}

void AreaReducer::ReduceRowRGB(const BYTE* in, BYTE* out)
{
    if (dstWidth == srcWidth)
    {
        std::memcpy(out, in, static_cast<size_t>(dstWidth) * 3);
        return;
    }
    for (int c = 0; c < 3; ++c)
        Reduce1D(in + c, srcWidth, 3, out + c, dstWidth, 3, xStep);
}

void AreaReducer::EmitRow(const BYTE* source)
{
    // Must run before yNeed and rowsDone advance, as it uses both for the row being finished.
    int s = rowsDone == 0 ? 11 : 12;
    int p[3];
    for (int i = 0; i < srcWidth; ++i)
    {
        PixelOf(source, i, p);
        if (grey)
        {
            // Grey output takes the green channel alone, so only accGreen is in use in that mode.
            verticalRow[i] = static_cast<BYTE>(std::min(255u, (static_cast<unsigned>(p[1]) * yNeed + accGreen[i]) >> s));
            accGreen[i] = 2048;
        }
        else
        {
            verticalRow[3 * i] = static_cast<BYTE>(std::min(255u, (static_cast<unsigned>(p[0]) * yNeed + accBlue[i]) >> s));
            verticalRow[3 * i + 1] =
                static_cast<BYTE>(std::min(255u, (static_cast<unsigned>(p[1]) * yNeed + accGreen[i]) >> s));
            verticalRow[3 * i + 2] =
                static_cast<BYTE>(std::min(255u, (static_cast<unsigned>(p[2]) * yNeed + accRed[i]) >> s));
            accBlue[i] = accGreen[i] = accRed[i] = 2048;
        }
    }
    ++rowsDone;
}

void AreaReducer::AccumulateRow(const BYTE* source)
{
    int p[3];
    for (int i = 0; i < srcWidth; ++i)
    {
        PixelOf(source, i, p);
        accGreen[i] += static_cast<unsigned>(p[1]) * yHave;
        if (!grey)
        {
            accBlue[i] += static_cast<unsigned>(p[0]) * yHave;
            accRed[i] += static_cast<unsigned>(p[2]) * yHave;
        }
    }
}

int AreaReducer::ProcessRow(const BYTE* source, BYTE* destination)
{
    // All output rows are made, so source is ignored. With sharpening this call releases the held
    // last row; at equal heights the caller needs it once after the last source row.
    if (rowsDone == dstHeight)
        return sharpen ? sharpener.Push(sharpenRow.data(), destination) : 0;
    int result = 0;
    // One test is enough: yStep is at most 4096, so a source row completes at most one output row.
    if (yHave >= yNeed)
    {
        EmitRow(source);
        BYTE* target = sharpen ? sharpenRow.data() : destination;
        if (grey)
            ReduceRowGrey(verticalRow.data(), target);
        else
            ReduceRowRGB(verticalRow.data(), target);
        yHave -= yNeed;
        yNeed += 4096;
        result = sharpen ? sharpener.Push(sharpenRow.data(), destination) : 1;
    }
    // Comes after the emit, so that only the part of this row not yet used enters the next sum.
    AccumulateRow(source);
    yNeed -= yStep;
    yHave = yStep;
    return result;
}

void AreaReducer::ConvertRow(const BYTE* source, BYTE* destination)
{
    int p[3];
    for (int i = 0; i < srcWidth; ++i)
    {
        PixelOf(source, i, p);
        if (grey)
            convertRow[i] = static_cast<BYTE>(p[1]);
        else
        {
            convertRow[3 * i] = static_cast<BYTE>(p[0]);
            convertRow[3 * i + 1] = static_cast<BYTE>(p[1]);
            convertRow[3 * i + 2] = static_cast<BYTE>(p[2]);
        }
    }
    if (grey)
        ReduceRowGrey(convertRow.data(), destination);
    else
        ReduceRowRGB(convertRow.data(), destination);
}
