#include "Common/imaging/LocalMeans.h"

#include <algorithm>
#include <cstdlib>

namespace local_means
{
int Stride(int width, int bits) { return ((bits * width + 31) / 32) * 4; }

inline int Sample(const BYTE* row, int x, bool sixteenBit)
{
    return sixteenBit ? row[2 * x + 1] : row[x];
}

inline int Median3(int a, int b, int c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }
} // namespace local_means

using namespace local_means;

std::vector<BYTE> BoxMeanDivisions(int k)
{
    std::vector<BYTE> table(static_cast<size_t>(std::max(k, 1)) * 256);
    // Rounded to the nearest level (k is odd: no sum lies half-way).
    for (size_t s = 0; s < table.size(); ++s)
        table[s] = static_cast<BYTE>(std::min<size_t>(255, (s + k / 2) / k));
    return table;
}

void RowBoxMean(int a, const void* in, BYTE* out, int width, const BYTE* divisions, bool sixteenBit)
{
    const auto* row = static_cast<const BYTE*>(in);
    if (width <= 0)
        return;
    // The running sum over [x - a, x + a] within the row.
    int sum = 0;
    const int first = std::min(a, width - 1);
    for (int i = 0; i <= first; ++i)
        sum += Sample(row, i, sixteenBit);
    for (int x = 0; x < width; ++x)
    {
        const int lo = x - a, hi = x + a;
        if (lo >= 0 && hi < width)
            out[x] = divisions[sum];
        else
            out[x] = static_cast<BYTE>(sum / (std::min(hi, width - 1) - std::max(lo, 0) + 1));
        if (hi + 1 < width)
            sum += Sample(row, hi + 1, sixteenBit);
        if (lo >= 0)
            sum -= Sample(row, lo, sixteenBit);
    }
}

bool HybridMedianOfBoxMeans(const BITMAPINFOHEADER& header, const BYTE* pixels, BYTE* out, int radius,
                            LocalMeansProgress progress, void* data)
{
    const int width = header.biWidth, height = std::abs(header.biHeight), bits = header.biBitCount;
    if ((bits != 8 && bits != 16) || width <= 0 || height <= 0 || !pixels || !out)
        return false;
    const bool sixteenBit = bits == 16;
    const int R = std::max(radius, 0), c = R / 2, k = 2 * c + 1, d = R - c;
    const int inStride = Stride(width, bits), outStride = Stride(width, 8);
    const std::vector<BYTE> divisions = BoxMeanDivisions(k);
    // Horizontal means of the last k rows fed, the column sums of those in
    // the vertical window, and the last 2d + 1 rows of box means.
    std::vector<BYTE> horizontal(static_cast<size_t>(k) * width);
    std::vector<int> columns(static_cast<size_t>(width), 0);
    const int means = 2 * d + 1;
    std::vector<BYTE> boxes(static_cast<size_t>(means) * width);
    const auto inputRow = [&](int y) { return pixels + static_cast<size_t>(y) * inStride; };
    const auto horizontalRow = [&](int y) { return horizontal.data() + static_cast<size_t>(y % k) * width; };
    const auto boxRow = [&](int y) { return boxes.data() + static_cast<size_t>(y % means) * width; };
    int windowLo = 0, windowHi = -1; // the rows summed in `columns`
    for (int step = 0; step < height + R; ++step)
    {
        if (step < height)
        {
            // The row fed: the row leaving the window first, then its slot.
            if (step - k >= windowLo && step - k >= 0)
            {
                const BYTE* leaving = horizontalRow(step - k);
                for (int x = 0; x < width; ++x)
                    columns[size_t(x)] -= leaving[x];
                windowLo = step - k + 1;
            }
            BYTE* fed = horizontalRow(step);
            RowBoxMean(c, inputRow(step), fed, width, divisions.data(), sixteenBit);
            for (int x = 0; x < width; ++x)
                columns[size_t(x)] += fed[x];
            windowHi = step;
        }
        // The box means of row step - c: rows step - 2c to step (those present).
        const int boxY = step - c;
        if (boxY >= 0 && boxY < height)
        {
            const int lo = std::max(0, boxY - c);
            while (windowLo < lo)
            {
                const BYTE* leaving = horizontalRow(windowLo);
                for (int x = 0; x < width; ++x)
                    columns[size_t(x)] -= leaving[x];
                ++windowLo;
            }
            const int rowsSummed = windowHi - windowLo + 1;
            BYTE* box = boxRow(boxY);
            for (int x = 0; x < width; ++x)
                box[x] = rowsSummed == k ? divisions[size_t(columns[size_t(x)])]
                                         : static_cast<BYTE>(columns[size_t(x)] / rowsSummed);
        }
        // The output row step - R, its box means d rows above and below at hand.
        const int y = step - R;
        if (y >= 0 && y < height)
        {
            const BYTE* source = inputRow(y);
            const BYTE* above = boxRow(std::max(0, y - d));
            const BYTE* level = boxRow(y);
            const BYTE* below = boxRow(std::min(height - 1, y + d));
            BYTE* target = out + static_cast<size_t>(y) * outStride;
            for (int x = 0; x < width; ++x)
            {
                const int left = std::max(0, x - d), right = std::min(width - 1, x + d);
                const int o = Sample(source, x, sixteenBit);
                const int vertical = Median3(o, above[x], below[x]);
                const int horizontalMedian = Median3(o, level[left], level[right]);
                const int axes = Median3(o, vertical, horizontalMedian);
                const int first = Median3(o, below[right], above[left]);
                const int second = Median3(o, above[right], below[left]);
                const int diagonals = Median3(o, first, second);
                target[x] = static_cast<BYTE>(Median3(o, axes, diagonals));
            }
        }
        if (progress && progress(data, step, height) == 0)
            return false;
    }
    return true;
}
