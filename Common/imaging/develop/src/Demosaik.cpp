/*
 * Fills in the missing colours of a mosaic picture in place, at four 16-bit samples a pixel,
 * working through green and the differences between green and the other two colours. The row
 * methods of Mosaic do the arithmetic, and Sequence and StageRows decide which of them run, in
 * what order and over which rows. CDemosaikEngine spreads the rows of each stage over threads.
 * CBinnedDemosaicer goes row by row, thins repeated rows first, and may split the picture into two
 * halves plus a band over their seam. Each stage reads what earlier ones left in the samples and
 * difference planes, so their order is fixed.
 */
#include "Common/imaging/develop/Demosaik.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Rotate.h"
#include "Common/imaging/src/ParallelRows.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Threads.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace
{
constexpr int kBorderWidth = 3;
// Differences stay within -65535 to 65535, since green is clamped before subtraction and the
// interpolated ones are half a sum of two. The bins therefore run from 0 to 131070.
constexpr int kHistogramBins = 131072;  // a difference d counts in bin d + 65535
constexpr int kHistogramOffset = 65535;
constexpr int kMedianRank = 12;          // the 13th of 25
constexpr int kSmallestSplit = 160;      // rows of a binned picture that is never split
// The band reaches 17 rows above the split and 16 below. The 8 rows at each of its ends lack
// finished neighbours and are not copied back.
constexpr int kSeamAbove = 17, kSeamBelow = 16, kSeamUnused = 8;

inline int32_t Clamp16(int32_t v)
{
    return v < 0 ? 0 : v > 65535 ? 65535 : v;
}

// The picture's samples and difference planes, and the pixel rules every
// stage shares; both the parallel and the serial runners call them a row at
// a time.
struct Mosaic
{
    // Samples 0, 1 and 2 are the finished colours, and sample 3 holds the second green of the
    // mosaic. Plane 0 of the differences is green minus sample 0, plane 1 green minus sample 2.
    uint16_t* pixels;
    int32_t* diff;
    int width;
    int height;
    uint32_t pattern;

    uint16_t* X(int r, int c) const { return pixels + (size_t(r) * width + c) * 4; }
    int32_t* D(int r, int c) const { return diff + (size_t(r) * width + c) * 2; }
    int Colour(int r, int c) const { return MosaicColour(pattern, r, c); }
    int32_t Own(int r, int c) const { return X(r, c)[Colour(r, c)]; }

    // The pair rule of the colour stages: a and b one pair, e and f the
    // other; the value v whose half is the difference.
    static int32_t PairRule(int32_t a, int32_t b, int32_t e, int32_t f)
    {
        // When the pairs lie on opposite sides of the mean, an edge is assumed and the pair that
        // agrees better wins: 10, 12 against 40, 50 gives 22, so a difference of 11. Otherwise the
        // largest and smallest are dropped and the middle two added: 10, 40 against 12, 50 gives
        // 52, so 26.
        const int32_t m = (a + b + e + f) >> 2;
        if ((a > m && b > m && e < m && f < m) || (a < m && b < m && e > m && f > m))
            return std::abs(a - b) < std::abs(e - f) ? a + b : e + f;
        return a + b + e + f - std::max({a, b, e, f}) - std::min({a, b, e, f});
    }

    // Estimates green at the colour pixels along the direction that changes least. It reads two
    // pixels to each side, hence the margin of two columns. It writes only samples that no other
    // pixel of this stage reads, so the rows may run in any order.
    void GreenRow(int r) const
    {
        for (int c = 2; c <= width - 3; ++c)
        {
            const int k = Colour(r, c);
            uint16_t* p = X(r, c);
            if (k == 3)
            {
                // The second green is copied to sample 1, so that later stages find green in the
                // same place at every pixel.
                p[1] = p[3];
                continue;
            }
            if (k == 1)
                continue;
            const int32_t F = p[k];
            const int m = Colour(r, c - 1);
            const int32_t N1 = Own(r - 1, c), S1 = Own(r + 1, c), W1 = X(r, c - 1)[m], E1 = X(r, c + 1)[m];
            const int32_t N2 = X(r - 2, c)[k], S2 = X(r + 2, c)[k], W2 = X(r, c - 2)[k], E2 = X(r, c + 2)[k];
            const int32_t LH = 2 * F - W2 - E2, LV = 2 * F - N2 - S2;
            // Each gradient adds the step between the green neighbours to the curvature of the
            // pixel's own colour. With equal colour samples, greens 100 and 102 to the sides and
            // 50 and 200 above and below give 2 against 150, so green becomes 101.
            const int32_t GH = std::abs(W1 - E1) + std::abs(LH), GV = std::abs(N1 - S1) + std::abs(LV);
            int32_t g;
            if (GH < GV)
                g = ((W1 + E1) >> 1) + (LH >> 1);
            else if (GH > GV)
                g = ((N1 + S1) >> 1) + (LV >> 1);
            else
                g = ((4 * F - W2 - E2 - N2 - S2) >> 3) + ((N1 + S1 + W1 + E1) >> 2);
            g = Clamp16(g);
            p[1] = uint16_t(g);
            // The difference is taken from the clamped green, so green minus difference gives back
            // the measured sample exactly.
            D(r, c)[k == 0 ? 0 : 1] = g - F;
        }
    }

    // Gives each red or blue pixel the opposite colour. Its diagonal neighbours carry that colour
    // and got their difference in the green stage, so that stage must be complete.
    void ColourAtColourRow(int r) const
    {
        for (int c = 2; c <= width - 3; ++c)
        {
            const int k = Colour(r, c);
            if (k != 0 && k != 2)
                continue;
            const int plane = k == 2 ? 0 : 1; // colour 2 takes D0 and sample 0
            const int sample = k == 2 ? 0 : 2;
            const int32_t v = PairRule(D(r - 1, c - 1)[plane], D(r + 1, c + 1)[plane], D(r - 1, c + 1)[plane],
                                       D(r + 1, c - 1)[plane]);
            uint16_t* p = X(r, c);
            D(r, c)[plane] = v >> 1;
            p[sample] = uint16_t(Clamp16(int32_t(p[1]) - (v >> 1)));
        }
    }

    // Gives the green pixels both other colours from the four direct neighbours, one plane in each
    // pass. Those neighbours hold both planes only after ColourAtColourRow has run over the rows
    // around.
    void ColourAtGreenRow(int r) const
    {
        for (int c = 2; c <= width - 3; ++c)
        {
            const int k = Colour(r, c);
            if (k != 1 && k != 3)
                continue;
            uint16_t* p = X(r, c);
            for (int pass = 0; pass < 2; ++pass)
            {
                const int plane = pass == 0 ? 1 : 0;
                const int sample = pass == 0 ? 2 : 0;
                const int32_t v = PairRule(D(r - 1, c)[plane], D(r + 1, c)[plane], D(r, c - 1)[plane],
                                           D(r, c + 1)[plane]);
                D(r, c)[plane] = v >> 1;
                p[sample] = uint16_t(Clamp16(int32_t(p[1]) - (v >> 1)));
            }
        }
    }

    // Estimates green a second time, now from four directions weighted by smoothness. It needs the
    // colours that ColourAtGreenRow put at the green neighbours. As it changes the differences,
    // both colour stages have to run again after it.
    void GreenRefinementRow(int r) const
    {
        for (int c = 2; c <= width - 3; ++c)
        {
            const int k = Colour(r, c);
            if (k != 0 && k != 2)
                continue;
            uint16_t* p = X(r, c);
            const int32_t F = p[k];
            const int m = Colour(r, c - 1);
            const int32_t N1 = Own(r - 1, c), S1 = Own(r + 1, c), W1 = X(r, c - 1)[m], E1 = X(r, c + 1)[m];
            const int32_t N2 = X(r - 2, c)[k], S2 = X(r + 2, c)[k], W2 = X(r, c - 2)[k], E2 = X(r, c + 2)[k];
            // Each estimate is the green neighbour plus half the colour step towards that side.
            // With F 100, N2 80 and N1 60 the upper one is 70.
            const int32_t e[4] = {((F - N2) >> 1) + N1, ((F - S2) >> 1) + S1, ((F - W2) >> 1) + W1,
                                  ((F - E2) >> 1) + E1};
            const int32_t g4[4] = {
                std::abs(N2 - F) + std::abs(int32_t(X(r - 1, c)[k]) - F) + std::abs(N1 - S1),
                std::abs(S2 - F) + std::abs(int32_t(X(r + 1, c)[k]) - F) + std::abs(N1 - S1),
                std::abs(W2 - F) + std::abs(int32_t(X(r, c - 1)[k]) - F) + std::abs(W1 - E1),
                std::abs(E2 - F) + std::abs(int32_t(X(r, c + 1)[k]) - F) + std::abs(W1 - E1)};
            double sw = 0.0, swe = 0.0;
            for (int d = 0; d < 4; ++d)
            {
                // Adding 1 prevents a division by 0 in flat areas. A gradient of 0 weighs 1 and a
                // gradient of 9 weighs 0.1, so smooth directions dominate.
                const double w = 1.0 / (double(g4[d]) + 1.0);
                sw += w;
                swe += w * e[d];
            }
            const int32_t g = Clamp16(int32_t(swe / sw));
            p[1] = uint16_t(g);
            D(r, c)[k == 0 ? 0 : 1] = g - F;
        }
    }

    // A pixel's samples from green and its two filtered differences.
    void Recompose(uint16_t* p, int32_t d0, int32_t d2, bool halfByShift) const
    {
        // Green changes only when a colour had to be clamped. With G 100, d0 300 and d2 0, red is
        // clamped to 0 and blue is 100, so green becomes (0 + 300 + 100 + 0) / 2 = 200.
        const int32_t G = p[1];
        const int32_t R = Clamp16(G - d0), B = Clamp16(G - d2);
        p[0] = uint16_t(R);
        p[2] = uint16_t(B);
        p[1] = uint16_t(Clamp16(halfByShift ? (R + d0 + B + d2) >> 1 : (R + d0 + B + d2) / 2));
    }

    static int32_t Median3(int32_t a, int32_t b, int32_t c)
    {
        return std::max(std::min(a, b), std::min(std::max(a, b), c));
    }

    // Takes the median along each of the four lines through the pixel and limits the pixel's
    // difference to their range. A thin line survives, because the median along it is its own
    // value, while a lone spike is pulled back. The planes are only read, so each row sees
    // unfiltered neighbours.
    void Median3x3Row(int r) const
    {
        for (int c = 5; c <= width - 6; ++c)
        {
            int32_t d[2];
            for (int plane = 0; plane < 2; ++plane)
            {
                const int32_t v = D(r, c)[plane];
                const int32_t m[4] = {Median3(D(r - 1, c)[plane], v, D(r + 1, c)[plane]),
                                      Median3(D(r, c - 1)[plane], v, D(r, c + 1)[plane]),
                                      Median3(D(r - 1, c - 1)[plane], v, D(r + 1, c + 1)[plane]),
                                      Median3(D(r - 1, c + 1)[plane], v, D(r + 1, c - 1)[plane])};
                const int32_t lo = std::min({m[0], m[1], m[2], m[3]}), hi = std::max({m[0], m[1], m[2], m[3]});
                d[plane] = std::clamp(v, lo, hi);
            }
            Recompose(X(r, c), d[0], d[1], true);
        }
    }

    // The 5 x 5 median of both planes along a row, with running histograms
    // (two of kHistogramBins counters, all zero on entry and on return).
    void Median5x5Row(int r, int32_t* histograms) const
    {
        // The column loop runs from 3 to width - 8, so at least 11 columns are needed.
        if (width < 11)
            return;
        struct Running
        {
            int32_t* count;
            int b = 0;
            int below = 0; // values in bins below b
            void Add(int bin)
            {
                ++count[bin];
                if (bin < b)
                    ++below;
            }
            void Remove(int bin)
            {
                --count[bin];
                if (bin < b)
                    --below;
            }
            // Moves b to the bin of the 13th smallest value.
            int Median()
            {
                // The search continues from the bin of the previous window, so neighbouring
                // windows usually need few steps; only the first in a row climbs from bin 0. At
                // the end at most 12 values lie below bin b and more than 12 up to and including
                // it, which makes it the bin of the 13th.
                while (below + count[b] <= kMedianRank)
                    below += count[b++];
                while (below > kMedianRank)
                    below -= count[--b];
                return b - kHistogramOffset;
            }
        };
        Running run[2] = {{histograms}, {histograms + kHistogramBins}};
        // The first window is centred on column 2, one left of the first pixel written. The loop
        // can then begin with its usual step of dropping a column and adding one.
        for (int plane = 0; plane < 2; ++plane)
            for (int y = r - 2; y <= r + 2; ++y)
                for (int x = 0; x <= 4; ++x)
                    run[plane].Add(D(y, x)[plane] + kHistogramOffset);
        // The centre of the last window is kept so that just its 25 values are taken out at the
        // end, instead of clearing all the bins for each row. This works because the planes do not
        // change during the row.
        int last = 2;
        for (int c = 3; c <= width - 8; ++c)
        {
            int32_t d[2];
            for (int plane = 0; plane < 2; ++plane)
            {
                for (int y = r - 2; y <= r + 2; ++y)
                {
                    run[plane].Remove(D(y, c - 3)[plane] + kHistogramOffset);
                    run[plane].Add(D(y, c + 2)[plane] + kHistogramOffset);
                }
                d[plane] = run[plane].Median();
            }
            last = c;
            Recompose(X(r, c), d[0], d[1], true);
        }
        // Leave the counters empty for the next row.
        for (int plane = 0; plane < 2; ++plane)
            for (int y = r - 2; y <= r + 2; ++y)
                for (int x = last - 2; x <= last + 2; ++x)
                    --run[plane].count[D(y, x)[plane] + kHistogramOffset];
    }

    // Fills the frame of three pixels by averaging the measured samples of each colour in the 3 x
    // 3 neighbourhood. The pixel's own sample is kept, and a colour missing from the neighbourhood
    // leaves its sample as it was.
    void BorderRow(int r, int endRow) const
    {
        const bool wholeRow = r < kBorderWidth || r >= endRow - kBorderWidth;
        for (int c = 0; c < width; ++c)
        {
            if (!wholeRow && c >= kBorderWidth && c < width - kBorderWidth)
            {
                // Jumps over the finished middle of the row. With a width of 100, column 3 sets c
                // to 96 and the loop goes on at 97.
                c = width - kBorderWidth - 1;
                continue;
            }
            int32_t sum[3] = {0, 0, 0}, count[3] = {0, 0, 0};
            for (int y = std::max(0, r - 1); y <= std::min(height - 1, r + 1); ++y)
                for (int x = std::max(0, c - 1); x <= std::min(width - 1, c + 1); ++x)
                {
                    const int k = Colour(y, x);
                    const int slot = k == 3 ? 1 : k;
                    sum[slot] += X(y, x)[k];
                    ++count[slot];
                }
            const int own = Colour(r, c);
            uint16_t* p = X(r, c);
            for (int k = 0; k < 3; ++k)
                if (k != own && count[k] > 0)
                    p[k] = uint16_t(sum[k] / count[k]);
        }
    }
};

enum class Stage
{
    Green,
    ColourAtColour,
    ColourAtGreen,
    GreenRefinement,
    Median3x3,
    Median5x5,
    Border,
    MedianInPlace,
    Recomposition,
};

// The offset does not affect the picture. It tells the progress report how many rows' worth of
// work came before the stage.
struct StageSlot
{
    Stage stage;
    int offset; // in picture heights
};

// The stage sequences: basic (total 4 H) and refined (8 H); the serial
// runner's refined sequence has a ninth slot, the recomposition.
std::vector<StageSlot> Sequence(int method, bool serial)
{
    if (method == DemosaikBasic)
        return {{Stage::Green, 0}, {Stage::ColourAtColour, 1}, {Stage::ColourAtGreen, 2}, {Stage::Border, 3}};
    // The colour stages appear twice because the green refinement between them replaces the
    // differences they are built on.
    std::vector<StageSlot> s = {{Stage::Green, 0},           {Stage::ColourAtColour, 1},
                                {Stage::ColourAtGreen, 2},   {Stage::GreenRefinement, 3},
                                {Stage::ColourAtColour, 4},  {Stage::ColourAtGreen, 5}};
    if (serial)
    {
        // The serial median writes its results into the planes, so the samples are rebuilt in a
        // separate stage once all medians are done.
        s.push_back({Stage::MedianInPlace, 6});
        s.push_back({Stage::Recomposition, 7});
        s.push_back({Stage::Border, 8});
    }
    else
    {
        s.push_back({method == DemosaikRefined3x3 ? Stage::Median3x3 : Stage::Median5x5, 6});
        s.push_back({Stage::Border, 7});
    }
    return s;
}

// The stage's rows [first, last] inclusive.
void StageRows(Stage stage, int method, int firstRow, int endRow, int& first, int& last)
{
    // The margins count from the row range, not from the picture, so a part of a picture also
    // keeps unfinished rows at its inner edge. For rows 0 to 99 the 3 x 3 median covers 5 to 94,
    // the 5 x 5 one 7 to 92, and the interpolation 2 to 97. If last falls below first, the stage
    // does nothing.
    switch (stage)
    {
    case Stage::Median3x3: first = firstRow + 5, last = endRow - 6; break;
    case Stage::Median5x5: first = firstRow + 7, last = endRow - 8; break;
    case Stage::Border: first = firstRow, last = endRow - 1; break;
    case Stage::MedianInPlace:
    {
        const int s = method == DemosaikRefined3x3 ? 3 : 5;
        first = firstRow + s + 2, last = endRow - s - 2 - 1;
        break;
    }
    case Stage::Recomposition: first = firstRow + 4, last = endRow - 4 - 1; break;
    default: first = firstRow + 2, last = endRow - 3; break;
    }
}

int EndRowOf(const CDemosaikParams& params, int height)
{
    // The last row is exclusive, and 0 or less stands for the whole height.
    return params.lastRow > 0 ? std::min(params.lastRow, height) : height;
}

bool Acceptable(const CDemosaikParams& params)
{
    return params.cfaPattern != 0 && params.layoutFlag == 0 && params.colorCount == 3 && params.method >= 0 &&
           params.method <= DemosaikRefined5x5;
}

bool Shapes(const CDIBPtr& picture)
{
    return !picture.IsNull() && picture->GetBitCount() == 64 && picture->GetWidth() > 0 && picture->GetHeight() > 0;
}
} // namespace

// The pattern holds two bits for each of 8 rows by 2 columns. Stored row s is top-down row height
// - 1 - s, so with height 10 and topRow 0 the stored row 0 takes pattern row 1. Adding 8 before
// the second remainder keeps the row in range when a low picture makes it negative.
uint32_t StoredRowPattern(uint32_t topDownPattern, int height, int topRow)
{
    uint32_t out = 0;
    for (int s = 0; s < 8; ++s)
    {
        const int t = (((topRow + height - 1 - s) % 8) + 8) % 8;
        for (int c = 0; c < 2; ++c)
            out |= uint32_t(MosaicColour(topDownPattern, t, c)) << ((((s << 1) + c)) << 1);
    }
    return out;
}

// Reorders the caller's array and stops once the 13th smallest is in place, so the rest stays
// unsorted. The serial runner refills its window before each call.
int32_t MedianOf25(int32_t v[25])
{
    // Selection network: after pass i, v[i] is the (i+1)th smallest.
    for (int i = 0; i <= kMedianRank; ++i)
        for (int j = i + 1; j < 25; ++j)
            if (v[j] < v[i])
                std::swap(v[i], v[j]);
    return v[kMedianRank];
}

int CDemosaikEngine::Demosaik(const CDIBPtr& input, CDemosaikParams& p)
{
    if (p.rowFactor > 1 || p.columnFactor > 1)
    {
        CBinnedDemosaicer binned;
        return binned.DemosaicBinned(input, p);
    }
    if (!Shapes(input))
        return 0;
    picture = input;
    if (p.cfaPattern == 0)
    {
        picture.Release();
        return 0;
    }
    const long long pairs = (long long)input->GetWidth() * input->GetHeight();
    std::unique_ptr<int32_t[]> planes;
    // The limit keeps the two planes below 4 GiB. They must start at zero, because later stages
    // read differences in the outer margin that no stage has written.
    if (pairs < (1LL << 29))
        planes.reset(new (std::nothrow) int32_t[size_t(pairs) * 2]());
    if (!planes)
    {
        picture.Release();
        return 0;
    }
    const int ok = RunStages(input, p, planes.get());
    planes.reset();
    picture.Release();
    return ok;
}

int CDemosaikEngine::RunStages(const CDIBPtr& input, CDemosaikParams& p, int32_t* planes)
{
    if (!Shapes(input) || !planes)
        return 0;
    params = &p;
    pixels = reinterpret_cast<uint16_t*>(input->GetBits());
    height = input->GetHeight();
    width = input->GetWidth();
    pattern = p.cfaPattern;
    differences = planes;
    if (!Acceptable(p))
        return 0;
    const Mosaic m{pixels, differences, width, height, pattern};
    const int endRow = EndRowOf(p, height);
    const int firstRow = std::max(0, p.firstRow);
    const std::vector<StageSlot> sequence = Sequence(p.method, false);
    const double total = double(sequence.size()) * height;
    const int threads = kernels::ThreadCountFor(0, 1 << 20);
    std::unique_ptr<int32_t[]> histograms;
    for (const StageSlot& slot : sequence)
    {
        int first = 0, last = 0;
        StageRows(slot.stage, p.method, firstRow, endRow, first, last);
        if (slot.stage == Stage::Median5x5)
        {
            // Each thread gets its own two histograms, 1 MiB together, zeroed because Median5x5Row
            // expects empty counters.
            histograms.reset(new (std::nothrow) int32_t[size_t(threads) * 2 * kHistogramBins]());
            if (!histograms)
                return 0;
        }
        std::atomic<int> cancel{0};
        std::atomic<int> rowsDone{0};
        const double offset = double(slot.offset) * height;
        // The next stage reads neighbouring rows of this one, and the lambda uses local variables,
        // so the code relies on this call returning only when all rows are done.
        kernels::ParallelFor(first, last + 1, threads, [&](int r, int t) {
            if (cancel.load(std::memory_order_relaxed))
                return;
            switch (slot.stage)
            {
            case Stage::Green: m.GreenRow(r); break;
            case Stage::ColourAtColour: m.ColourAtColourRow(r); break;
            case Stage::ColourAtGreen: m.ColourAtGreenRow(r); break;
            case Stage::GreenRefinement: m.GreenRefinementRow(r); break;
            case Stage::Median3x3: m.Median3x3Row(r); break;
            case Stage::Median5x5: m.Median5x5Row(r, histograms.get() + size_t(t) * 2 * kHistogramBins); break;
            case Stage::Border: m.BorderRow(r, endRow); break;
            default: break;
            }
            const int done = rowsDone.fetch_add(1) + 1;
            // All threads count rows but only index 0 reports. With eight stages of 1000 rows and
            // a range of 0 to 1, 500 rows into the fourth stage give 3500 / 8000, reported as 44.
            // A result of 0 makes the remaining rows return at once, and the picture stays half
            // processed.
            if (t == 0 && p.progress)
            {
                const double v = (p.progressStart + (p.progressEnd - p.progressStart) * (done + offset) / total) * 100.0;
                if (!p.progress(p.progressData, int(std::lround(v)), 100))
                    cancel = 1;
            }
        });
        histograms.reset();
        if (cancel)
            return 0;
    }
    return 1;
}

// ---- binned and split ------------------------------------------------------------------

int CBinnedDemosaicer::RunSerial(const CDIBPtr& input, CDemosaikParams& p, int32_t* planes)
{
    // Runs the stages on the calling thread, row after row. The caller supplies zeroed planes of
    // two values a pixel, and a 0 from the progress callback ends the work at once.
    if (!Shapes(input) || !planes)
        return 0;
    params = &p;
    pixels = reinterpret_cast<uint16_t*>(input->GetBits());
    height = input->GetHeight();
    width = input->GetWidth();
    pattern = p.cfaPattern;
    differences = planes;
    if (!Acceptable(p))
        return 0;
    const Mosaic m{pixels, differences, width, height, pattern};
    const int endRow = EndRowOf(p, height);
    const int firstRow = std::max(0, p.firstRow);
    const std::vector<StageSlot> sequence = Sequence(p.method, true);
    const double total = double(sequence.size()) * height;
    const int s = p.method == DemosaikRefined3x3 ? 3 : 5;
    std::vector<int32_t> window(size_t(s) * s);
    for (const StageSlot& slot : sequence)
    {
        int first = 0, last = 0;
        StageRows(slot.stage, p.method, firstRow, endRow, first, last);
        const double offset = double(slot.offset) * height;
        for (int r = first; r <= last; ++r)
        {
            switch (slot.stage)
            {
            case Stage::Green: m.GreenRow(r); break;
            case Stage::ColourAtColour: m.ColourAtColourRow(r); break;
            case Stage::ColourAtGreen: m.ColourAtGreenRow(r); break;
            case Stage::GreenRefinement: m.GreenRefinementRow(r); break;
            case Stage::Border: m.BorderRow(r, endRow); break;
            case Stage::MedianInPlace:
                // Each median goes straight back into the plane, so the windows that follow
                // include values already filtered above and to the left. The result therefore
                // depends on the row order, and these rows must not be spread over threads.
                for (int c = s + 2; c < width - s - 2; ++c)
                    for (int plane = 0; plane < 2; ++plane)
                    {
                        size_t n = 0;
                        for (int y = r - s / 2; y <= r + s / 2; ++y)
                            for (int x = c - s / 2; x <= c + s / 2; ++x)
                                window[n++] = m.D(y, x)[plane];
                        int32_t median;
                        if (s == 5)
                            median = MedianOf25(window.data());
                        else
                        {
                            // Index 4 is the fifth of nine values, the median.
                            std::nth_element(window.begin(), window.begin() + 4, window.end());
                            median = window[4];
                        }
                        m.D(r, c)[plane] = median;
                    }
                break;
            case Stage::Recomposition:
                for (int c = 4; c < width - 4; ++c)
                    m.Recompose(m.X(r, c), m.D(r, c)[0], m.D(r, c)[1], false);
                break;
            default: break;
            }
            if (p.progress)
            {
                const double v = (p.progressStart + (p.progressEnd - p.progressStart) * (offset + r) / total) * 100.0;
                if (!p.progress(p.progressData, int(v), 100))
                    return 0;
            }
        }
    }
    return 1;
}

namespace
{
// The planes and the flag belong to DemosaicBinned, which therefore has to wait for the thread
// before it returns.
struct SplitWorker
{
    CDIBPtr picture;
    std::unique_ptr<CFilterParams> params;
    int32_t* planes = nullptr;
    std::atomic<int>* goOn = nullptr;
};

int WorkerProgress(void* context, int, int)
{
    // Takes the place of a progress callback in the worker half. It reports nothing and returns
    // the shared flag, so setting that to 0 cancels the worker at its next report.
    return static_cast<std::atomic<int>*>(context)->load();
}

DWORD SplitWorkerThread(LPVOID parameter)
{
    SplitWorker& work = *static_cast<SplitWorker*>(parameter);
    CDemosaikEngine engine;
    engine.RunStages(work.picture, static_cast<CDemosaikParams&>(*work.params), work.planes);
    return 0;
}

// Copies the parameters so that each run can have its own row range and callback without touching
// the caller's. The end is exclusive and must be above 0, or EndRowOf would take the whole height.
std::unique_ptr<CDemosaikParams> CloneRows(const CDemosaikParams& p, int first, int end)
{
    std::unique_ptr<CDemosaikParams> c(static_cast<CDemosaikParams*>(p.Clone()));
    c->firstRow = first;
    c->lastRow = end;
    return c;
}
} // namespace

int CBinnedDemosaicer::DemosaicBinned(const CDIBPtr& input, CDemosaikParams& p)
{
    if (!Shapes(input) || p.cfaPattern == 0)
        return 0;
    picture = input;
    CDIBPtr P = input;
    const int W = input->GetWidth(), H = input->GetHeight();
    const size_t rowBytes = size_t(W) * 8;
    const int rf = std::max(1, p.rowFactor);
    if (rf >= 2)
    {
        if (H / rf < 1)
            return 0;
        CDIBFactoryLock factory;
        P = factory->GetDIB(W, H / rf, 64, 0, nullptr, nullptr, FALSE);
        if (P.IsNull())
            return 0;
        // Keeps the first row of each group of rf: with rf 2, rows 0, 2 and 4 become rows 0, 1 and
        // 2.
        for (int i = 0; i < H / rf; ++i)
            std::memcpy(P->GetScanLine(i), input->GetScanLine(i * rf), rowBytes);
    }
    const int Hp = P->GetHeight();
    std::unique_ptr<int32_t[]> planes(new (std::nothrow) int32_t[size_t(W) * Hp * 2]());
    if (!planes)
        return 0;
    const bool several = kernels::ThreadCountFor(0, 2) >= 2;
    if (!several || Hp <= kSmallestSplit)
    {
        // The range is set afresh because the thinned picture has its own height.
        std::unique_ptr<CDemosaikParams> whole = CloneRows(p, 0, Hp);
        if (!RunSerial(P, *whole, planes.get()))
            return 0;
    }
    else
    {
        const int e = (Hp / 2) & ~1;
        // The seam band, top-down rows e - 17 to e + 16, a row longer to keep
        // the pattern's row parity.
        const int top = e - kSeamAbove;
        int bottom = e + kSeamBelow;
        if ((Hp - (e + kSeamBelow)) % 2 != 0)
            ++bottom;
        // The band is cut out and finished before the halves start, since they write into P and
        // the band needs the untouched samples. With 200 rows, e is 100 and the band is stored
        // rows 84 to 116.
        CDIBPtr band = IP_CropDIB(P, RECT{0, top, W, bottom}, nullptr, nullptr);
        if (band.IsNull())
            return 0;
        {
            std::unique_ptr<int32_t[]> bandPlanes(new (std::nothrow) int32_t[size_t(W) * band->GetHeight() * 2]());
            if (!bandPlanes)
                return 0;
            std::unique_ptr<CDemosaikParams> bandParams = CloneRows(p, 0, band->GetHeight());
            bandParams->progress = nullptr;
            CBinnedDemosaicer bandRunner;
            if (!bandRunner.RunSerial(band, *bandParams, bandPlanes.get()))
                return 0;
        }
        std::atomic<int> goOn{1};
        SplitWorker work;
        work.picture = P;
        // The worker ends at row e - 2 and this thread starts at e. Neither half writes row e - 1,
        // which both may read, so no half reads a row the other is changing. The band supplies
        // that row later.
        std::unique_ptr<CDemosaikParams> workerParams = CloneRows(p, 0, e - 1);
        workerParams->progress = &WorkerProgress;
        workerParams->progressData = &goOn;
        work.params = std::move(workerParams);
        work.planes = planes.get();
        work.goOn = &goOn;
        HANDLE thread = CreateThread(nullptr, 0, &SplitWorkerThread, &work, 0, nullptr);
        // If no thread can be started, the first half is done here before the second, with the
        // same rows.
        if (!thread)
            SplitWorkerThread(&work);
        std::unique_ptr<CDemosaikParams> mine = CloneRows(p, e, Hp);
        const int ok = RunSerial(P, *mine, planes.get());
        // A cancelled second half stops the worker too, so the wait below stays short.
        if (!ok)
            goOn = 0;
        if (thread)
        {
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
        }
        if (!ok)
            return 0;
        // The band's rows, less 8 at each end, over the seam.
        const int bandHeight = band->GetHeight();
        // Stored rows run from the bottom up, so band row 0 is stored row Hp - bottom. In the case
        // of 200 rows this replaces rows 92 to 108, around the seam between 98 and 100.
        for (int i = kSeamUnused; i < bandHeight - kSeamUnused; ++i)
            std::memcpy(P->GetScanLine(Hp - bottom + i), band->GetScanLine(i), rowBytes);
    }
    planes.reset();
    // Each finished row goes back to all rf rows of its group: with rf 2, row 5 fills rows 10 and
    // 11.
    if (rf >= 2)
        for (int i = 0; i < Hp; ++i)
            for (int j = 0; j < rf; ++j)
                std::memcpy(input->GetScanLine(i * rf + j), P->GetScanLine(i), rowBytes);
    picture.Release();
    return 1;
}
