/*
 * Computes two maps of local levels from a picture by smoothing 8-bit planes taken from it. The
 * planes hold either luminance or the darkest and brightest channel of each pixel. Each plane
 * climbs a ladder of growing radii, every pass reading the result of the one before. Kind 0 uses a
 * hybrid median of box means, and kinds 1 to 3 use box means weighted by their distance in level
 * from the pixel, with weights from a tuning file. Progress callbacks run through all stages, and
 * an answer of 0 stops the work and makes the result 0.
 */
#include "Common/imaging/LocalMeans.h"

#include "ParallelRows.h"
#include "Platform/win32/Profile.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Threads.h"
#include "Platform/win32/Utf.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace local_means
{
// Bytes per row, padded to a multiple of four as DIB rows are: 5 pixels of 8 bits take (40 + 31) /
// 32 * 4 = 8 bytes.
int Stride(int width, int bits) { return ((bits * width + 31) / 32) * 4; }

// Takes the high byte of a little-endian 16-bit sample, so both depths yield 0 to 255 and can
// share the same tables.
inline int Sample(const BYTE* row, int x, bool sixteenBit)
{
    return sixteenBit ? row[2 * x + 1] : row[x];
}

// For 5, 9, 7 the inner steps give 5 and min(9, 7) = 7, and the larger of these is the median 7.
inline int Median3(int a, int b, int c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }
} // namespace local_means

using namespace local_means;

// Replaces a division per pixel by a lookup from the sum of k samples to their mean. The largest
// sum, 255 * k, fits in the k * 256 entries. For k = 3 a sum of 5 gives (5 + 1) / 3 = 2. Both
// callers pass 2 * n + 1 with n at least 0, so k is never zero.
std::vector<BYTE> BoxMeanDivisions(int k)
{
    std::vector<BYTE> table(static_cast<size_t>(std::max(k, 1)) * 256);
    // Rounded to the nearest level (k is odd: no sum lies half-way).
    for (size_t s = 0; s < table.size(); ++s)
        table[s] = static_cast<BYTE>(std::min<size_t>(255, (s + k / 2) / k));
    return table;
}

// Horizontal box mean of one row in time independent of the window size. The table must have been
// built for 2a + 1 samples. Input and output must be separate rows, because the sum later
// subtracts samples whose positions have already been written.
void RowBoxMean(int a, const void* in, BYTE* out, int width, const BYTE* divisions, bool sixteenBit)
{
    const auto* row = static_cast<const BYTE*>(in);
    if (width <= 0)
        return;
    // The running sum over [x - a, x + a] within the row.
    int sum = 0;
    // The first window reaches from 0 to a, cut off at the end of a row narrower than that.
    const int first = std::min(a, width - 1);
    for (int i = 0; i <= first; ++i)
        sum += Sample(row, i, sixteenBit);
    for (int x = 0; x < width; ++x)
    {
        // A window that sticks out of the row is averaged over the samples it has, and truncated
        // instead of rounded. With a = 2 and x = 1 it covers 0 to 3, so the sum is divided by 4.
        const int lo = x - a, hi = x + a;
        if (lo >= 0 && hi < width)
            out[x] = divisions[sum];
        else
            out[x] = static_cast<BYTE>(sum / (std::min(hi, width - 1) - std::max(lo, 0) + 1));
        // Slides the window for the next x: the sample entering on the right is added and the one
        // leaving on the left is taken off, each only if it lies in the row.
        if (hi + 1 < width)
            sum += Sample(row, hi + 1, sixteenBit);
        if (lo >= 0)
            sum -= Sample(row, lo, sixteenBit);
    }
}

// Streams through the picture one row per step, holding just the rows the windows need in ring
// buffers, so the working memory grows with the radius and not with the height. A false result on
// a stop leaves the output partly written.
bool HybridMedianOfBoxMeans(const BITMAPINFOHEADER& header, const BYTE* pixels, BYTE* out, int radius,
                            LocalMeansProgress progress, void* data)
{
    const int width = header.biWidth, height = std::abs(header.biHeight), bits = header.biBitCount;
    if ((bits != 8 && bits != 16) || width <= 0 || height <= 0 || !pixels || !out)
        return false;
    const bool sixteenBit = bits == 16;
    // The radius is split between the box and the distance at which boxes are sampled. R = 5 gives
    // c = 2, boxes of k = 5, and d = 3, so the outermost sample used is still 5 away.
    const int R = std::max(radius, 0), c = R / 2, k = 2 * c + 1, d = R - c;
    const int inStride = Stride(width, bits), outStride = Stride(width, 8);
    const std::vector<BYTE> divisions = BoxMeanDivisions(k);
    // Horizontal means of the last k rows fed, the column sums of those in
    // the vertical window, and the last 2d + 1 rows of box means.
    std::vector<BYTE> horizontal(static_cast<size_t>(k) * width);
    std::vector<int> columns(static_cast<size_t>(width), 0);
    // Output row y needs box rows y - d to y + d, and the newest one ready at its step is exactly
    // y + d. The ring therefore has no spare row.
    const int means = 2 * d + 1;
    std::vector<BYTE> boxes(static_cast<size_t>(means) * width);
    const auto inputRow = [&](int y) { return pixels + static_cast<size_t>(y) * inStride; };
    const auto horizontalRow = [&](int y) { return horizontal.data() + static_cast<size_t>(y % k) * width; };
    const auto boxRow = [&](int y) { return boxes.data() + static_cast<size_t>(y % means) * width; };
    int windowLo = 0, windowHi = -1; // the rows summed in `columns`
    // The R extra steps feed no input and let the last rows come out: with height 100 and R = 5,
    // step 104 writes row 99.
    for (int step = 0; step < height + R; ++step)
    {
        if (step < height)
        {
            // The row fed: the row leaving the window first, then its slot.
            if (step - k >= windowLo && step - k >= 0)
            {
                // Row step - k shares its ring slot with the row about to be fed, so it has to be
                // subtracted before that slot is overwritten.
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
            // While input is still being fed the window is already right and this loop does
            // nothing. Past the last input row it is what shrinks the window from the top.
            while (windowLo < lo)
            {
                const BYTE* leaving = horizontalRow(windowLo);
                for (int x = 0; x < width; ++x)
                    columns[size_t(x)] -= leaving[x];
                ++windowLo;
            }
            // Near the top and bottom fewer than k rows are summed. The table is valid for k rows
            // alone, so these cases divide directly and truncate.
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
            // Rows beyond the picture are replaced by its first or last row of box means. Both are
            // still in the ring when they are needed.
            const BYTE* above = boxRow(std::max(0, y - d));
            const BYTE* level = boxRow(y);
            const BYTE* below = boxRow(std::min(height - 1, y + d));
            BYTE* target = out + static_cast<size_t>(y) * outStride;
            for (int x = 0; x < width; ++x)
            {
                const int left = std::max(0, x - d), right = std::min(width - 1, x + d);
                const int o = Sample(source, x, sixteenBit);
                // The pixel itself takes part in each median, so it survives when it lies between
                // its surroundings and gives way when it stands out. A value of 200 among box
                // means of 100 becomes 100, while 100 between 90 above and 120 below stays 100 in
                // the vertical median.
                const int vertical = Median3(o, above[x], below[x]);
                const int horizontalMedian = Median3(o, level[left], level[right]);
                const int axes = Median3(o, vertical, horizontalMedian);
                const int first = Median3(o, below[right], above[left]);
                const int second = Median3(o, above[right], below[left]);
                const int diagonals = Median3(o, first, second);
                target[x] = static_cast<BYTE>(Median3(o, axes, diagonals));
            }
        }
        // The step can go past the height by almost R, so a receiver turning it into a share has
        // to cap it at 1, as both Rows functions below do.
        if (progress && progress(data, step, height) == 0)
            return false;
    }
    return true;
}

// ---- range-weighted box means ----------------------------------------------------------------

namespace local_means
{
constexpr int kRowsPerRun = 100;
constexpr auto kReportEvery = std::chrono::milliseconds(30);
// Fixed-point unit of the weights: 4096 stands for a weight of 1.
constexpr double kScale = 4096.0;

// The rows done of a parallel loop, told by the calling thread (slot 0) at
// most every 30 ms; a 0 answer stops the rows not begun.
struct RowReporter
{
    LocalMeansRowProgress progress = nullptr;
    void* state = nullptr;
    int rows = 0;
    // Every worker adds to the count, and any of them may read the stop flag, so both are atomic.
    std::atomic<int> done{0};
    std::atomic<bool> stopped{false};
    // Touched by slot 0 alone once the loop runs, so it needs no protection.
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();

    RowReporter(LocalMeansRowProgress progress, void* state, int rows) : progress(progress), state(state), rows(rows) {}
    // Relaxed order is enough: seeing the flag late costs a few more rows and nothing else.
    bool Stopped() const { return stopped.load(std::memory_order_relaxed); }
    void RowDone(int slot)
    {
        // Each slot counts its row before the slot test, so the number told includes the other
        // workers' rows. fetch_add returns the old value, hence the + 1.
        const int count = done.fetch_add(1) + 1;
        if (slot != 0 || !progress)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (now - last < kReportEvery)
            return;
        last = now;
        if (progress(state, count, rows) == 0)
            stopped = true;
    }
};
} // namespace local_means

// XDG_CONFIG_HOME is preferred, then the .config folder under HOME. A variable that is set but
// empty counts as unset.
std::u16string LocalMeansTuningFile()
{
    std::string folder;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        folder = config;
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = std::string(home) + "/.config";
    return win32::Utf8ToUtf16(folder + "/Vor Systems/Lumio.ini");
}

LocalMeansTuning ReadLocalMeansTuning() { return ReadLocalMeansTuning(LocalMeansTuningFile()); }

// Starts from the structure's defaults, and a missing file returns them unchanged. Each key that
// is absent falls back to its own default.
LocalMeansTuning ReadLocalMeansTuning(const std::u16string& file)
{
    LocalMeansTuning t;
    if (!std::filesystem::exists(win32::Utf16ToUtf8(file)))
        return t;
    const auto read = [&](const char16_t* section, const char16_t* key, int fallback) {
        return static_cast<int>(GetPrivateProfileIntW(section, key, fallback, file.c_str()));
    };
    // A value that would divide by zero or never end keeps the default.
    const auto positive = [](int value, int fallback) { return value > 0 ? value : fallback; };
    const LocalMeansTuning d;
    t.iterDivFac = read(u"LocalLevels", u"IterDivFac", d.iterDivFac);
    if (t.iterDivFac < 2)
        t.iterDivFac = d.iterDivFac;
    t.iterMinRad = read(u"LocalLevels", u"IterMinRad", d.iterMinRad);
    t.mFac = positive(read(u"LocalLevels", u"MFac", d.mFac), d.mFac);
    t.dFac = positive(read(u"LocalLevels", u"DFac", d.dFac), d.dFac);
    t.sigma = read(u"Sigma", u"Sigma", d.sigma);
    // Keys with 10 or 100000 in their names hold scaled integers, because the profile reader
    // returns whole numbers: a centre weight of 15 means 1.5.
    t.sigmaCentre10 = read(u"Sigma", u"10CenterWeight", d.sigmaCentre10);
    t.divFac = positive(read(u"GIWO", u"DivFac", d.divFac), d.divFac);
    t.exp100000 = read(u"GIWO", u"100000exp", d.exp100000);
    t.pow100000 = read(u"GIWO", u"100000pow", d.pow100000);
    t.giwoCentre10 = read(u"GIWO", u"10CenterWeight", d.giwoCentre10);
    t.e100000 = read(u"SMCM", u"100000e", d.e100000);
    t.t = positive(read(u"SMCM", u"T", d.t), d.t);
    t.smcmCentre10 = read(u"SMCM", u"10CenterWeight", d.smcmCentre10);
    return t;
}

// Tabulates the weight for every possible level difference, -255 to 255, at index difference +
// 255, so the pixel loops need no floating-point maths. The table is symmetric because just the
// absolute difference enters.
RangeWeights MakeRangeWeights(int kind, const LocalMeansTuning& t)
{
    RangeWeights w;
    for (int j = -255; j <= 255; ++j)
    {
        const double a = std::abs(j);
        double value = 0;
        switch (kind)
        {
        case 1: value = a <= t.sigma ? 1 : 0; break;
        case 2:
            // Weight 4096 * (|j|^p / divFac + 1)^-e. With p = 2, divFac = 100 and e = 1, a
            // difference of 10 gives 4096 / 2 = 2048. Zero is handled apart, since raising 0 to a
            // negative power would not give a finite number.
            value = j == 0 ? kScale
                           : kScale * std::pow(std::pow(a, t.pow100000 / 100000.0) / t.divFac + 1.0,
                                               -(t.exp100000 / 100000.0));
            break;
        // A bell curve over the difference: with a base of 2.71828 and T = 10, a difference of 10
        // weighs 4096 / 2.71828, truncated to 1506.
        case 3: value = kScale * std::pow(t.e100000 / 100000.0, -(a * a) / (double(t.t) * t.t)); break;
        default: break;
        }
        // Truncation turns weights below 1 into 0, so levels far from the pixel drop out
        // altogether.
        w.weights[size_t(j + 255)] = static_cast<int>(value);
    }
    const int centre10 = kind == 1 ? t.sigmaCentre10 : kind == 2 ? t.giwoCentre10 : t.smcmCentre10;
    // The pixel's own weight comes on top of the table: a setting of 10 gives 4096.
    w.centre = static_cast<int>(kScale * centre10 / 10);
    return w;
}

// Mean of the samples and the pixel v, each weighted by closeness to v. For v = 100 with centre
// 4096 and one sample of 104 weighing 2048, the sum is 622592 over 6144, which rounds to 101. A
// total of zero or less returns v unchanged.
int RangeWeightedMean(int v, const BYTE* samples, int count, const RangeWeights& weights)
{
    // 64 bits are needed: white samples at weight 4096 would overflow an int after about 2056 of
    // them.
    long long sum = static_cast<long long>(weights.centre) * v, total = weights.centre;
    for (int i = 0; i < count; ++i)
    {
        const int w = weights.At(samples[i] - v);
        sum += static_cast<long long>(samples[i]) * w;
        total += w;
    }
    return total > 0 ? static_cast<int>((sum + total / 2) / total) : v;
}

// Takes box means of the plane first, then replaces each pixel by the range-weighted mean of a
// sparse grid of those boxes around it. Input and output must not overlap, since the output serves
// as scratch while the input is read again at the end. Returns 1 when done and 0 on bad arguments
// or a stop.
int RangeWeightedBoxMean(const BITMAPINFOHEADER& header, const BYTE* in, BYTE* out, int radius, int kind,
                         const LocalMeansTuning& tuning, LocalMeansRowProgress progress, void* state, int threads)
{
    const int w = header.biWidth, h = std::abs(header.biHeight);
    if (header.biBitCount != 8 || w <= 0 || h <= 0 || !in || !out || kind < 1 || kind > 3)
        return 0;
    const int r = std::max(radius, 0);
    // Radius 20 with mFac 4 gives d = 5, boxes of 11 and a reach of 15; d + reach is again the
    // radius.
    const int d = r / std::max(tuning.mFac, 1), size = 2 * d + 1, reach = r - d;
    // In that example dFac 5 makes the step 31 / 5 = 6, so the offsets are -15, -9, -3, 3, 9 and
    // 15, or 36 boxes per pixel. The minimum of 1 keeps the offset loop moving.
    const int step = std::max(1, (2 * r - 2 * d + 1) / std::max(tuning.dFac, 1));
    const int stride = Stride(w, 8);
    const std::vector<BYTE> divisions = BoxMeanDivisions(size);
    const RangeWeights weights = MakeRangeWeights(kind, tuning);
    const auto report = [&](int done) { return !progress || progress(state, done, h) != 0; };

    // Box means: the rows' horizontal means into `out` (scratch), then down
    // the columns into `box`.
    kernels::ParallelForDynamic(0, h, threads, kRowsPerRun, [&](int y, int) {
        RowBoxMean(d, in + size_t(y) * stride, out + size_t(y) * stride, w, divisions.data(), false);
    });
    // Reports no rows done, since progress counts just the weighted stage; the call lets the
    // caller stop between stages.
    if (!report(0))
        return 0;
    std::vector<BYTE> box(size_t(stride) * h);
    // Down the columns, in blocks of columns a worker each: running sums of
    // the rows' means over the window of rows.
    constexpr int kColumnsPerBlock = 256;
    // The running sums go down the columns, so the work is split by columns. Each block writes its
    // own columns alone, and no two workers share a target byte. A width of 600 makes 3 blocks,
    // the last from 512 to 600.
    kernels::ParallelFor(0, (w + kColumnsPerBlock - 1) / kColumnsPerBlock, threads, [&](int block, int) {
        const int x0 = block * kColumnsPerBlock, x1 = std::min(w, x0 + kColumnsPerBlock);
        int columns[kColumnsPerBlock] = {};
        // An empty window: the first row then brings in rows 0 to d through the same loop as later
        // rows.
        int lo = 0, hi = -1;
        for (int y = 0; y < h; ++y)
        {
            const int wantLo = std::max(0, y - d), wantHi = std::min(h - 1, y + d);
            for (; hi < wantHi; ++hi)
            {
                const BYTE* row = out + size_t(hi + 1) * stride;
                for (int x = x0; x < x1; ++x)
                    columns[x - x0] += row[x];
            }
            for (; lo < wantLo; ++lo)
            {
                const BYTE* row = out + size_t(lo) * stride;
                for (int x = x0; x < x1; ++x)
                    columns[x - x0] -= row[x];
            }
            const int rows = hi - lo + 1;
            BYTE* target = box.data() + size_t(y) * stride;
            // A full window uses the rounding table. Shorter ones at the top and bottom divide by
            // their own row count.
            if (rows == size)
                for (int x = x0; x < x1; ++x)
                    target[x] = divisions[size_t(columns[x - x0])];
            else
                for (int x = x0; x < x1; ++x)
                    target[x] = BYTE(columns[x - x0] / rows);
        }
    });
    if (!report(0))
        return 0;

    // The weighted means, row by row.
    RowReporter reporter(progress, state, h);
    // The sampled offsets along either axis; away from the edges the
    // columns need no clamping.
    std::vector<int> offsets;
    for (int delta = -reach; delta <= reach; delta += step)
        offsets.push_back(delta);
    const int n = int(offsets.size());
    kernels::ParallelForDynamic(0, h, threads, kRowsPerRun, [&](int y, int slot) {
        // The loop is not broken off on a stop; the remaining rows return without work.
        if (reporter.Stopped())
            return;
        std::vector<const BYTE*> rows(static_cast<size_t>(n));
        // Offsets outside the picture are clamped, so an edge row may appear several times and
        // weigh accordingly.
        for (int i = 0; i < n; ++i)
            rows[size_t(i)] = box.data() + size_t(std::clamp(y + offsets[size_t(i)], 0, h - 1)) * stride;
        const BYTE* source = in + size_t(y) * stride;
        // The row means kept here as scratch are no longer needed once `box` is complete, so they
        // can be overwritten.
        BYTE* target = out + size_t(y) * stride;
        for (int x = 0; x < w; ++x)
        {
            // (c × v + Σ b × w(b − v) + W / 2) / W, as RangeWeightedMean.
            const int v = source[x];
            long long sum = static_cast<long long>(weights.centre) * v, total = weights.centre;
            // Tested once per pixel so that the inner loop can skip clamping for all but the
            // columns near the edges.
            const bool inside = x - reach >= 0 && x + reach < w;
            for (int i = 0; i < n; ++i)
            {
                const BYTE* row = rows[size_t(i)];
                for (int k = 0; k < n; ++k)
                {
                    const int column = inside ? x + offsets[size_t(k)] : std::clamp(x + offsets[size_t(k)], 0, w - 1);
                    const int b = row[column];
                    const int weight = weights.At(b - v);
                    sum += static_cast<long long>(b) * weight;
                    total += weight;
                }
            }
            target[x] = static_cast<BYTE>(total > 0 ? (sum + total / 2) / total : v);
        }
        reporter.RowDone(slot);
    });
    // A stop counts as failure even if every row had been written by then.
    return reporter.Stopped() ? 0 : 1;
}

// ---- local levels of a picture ---------------------------------------------------------------

std::vector<int> LocalMeansLadder(int radius, int kind, const LocalMeansTuning& tuning)
{
    // Lists the radii of the successive passes. For kind 0 and radius 50 they shrink to 25 and 13,
    // then 7 falls below 10 and ends the list, giving 13, 25, 50. The full radius is always
    // included, however small.
    const int g = kind == 0 ? 2 : std::max(tuning.iterDivFac, 2), m = kind == 0 ? 10 : tuning.iterMinRad;
    std::vector<int> ladder{radius};
    // The second test ends the loop when rounding stops the radius shrinking: from 1 with a
    // divisor of 2, (1 + 1) / 2 is 1 again.
    for (int r = (radius + 1) / g; r >= m && r < ladder.back(); r = (r + 1) / g)
        ladder.push_back(r);
    // Smallest first, so the wide passes read a plane that is already smoothed.
    std::reverse(ladder.begin(), ladder.end());
    return ladder;
}

namespace local_means
{
// These values index the three-pointer arrays that ExtractLuminance and ExtractMinMax build, so
// their order must match.
enum PlaneKind
{
    kLuminance,
    kDarkest,
    kBrightest,
};
// The picture's planes, row by row in runs of 100; the calling thread tells
// the rows done at most every 30 ms.
bool Extract(const BITMAPINFOHEADER& header, const BYTE* pixels, std::vector<BYTE>* planes[3],
             LocalMeansRowProgress progress, void* state)
{
    const int w = header.biWidth, h = std::abs(header.biHeight), bits = header.biBitCount;
    if (w <= 0 || h <= 0 || !pixels || (bits != 8 && bits != 16 && bits != 24 && bits != 32 && bits != 48 &&
                                        bits != 64))
        return false;
    const int inStride = Stride(w, bits), outStride = Stride(w, 8);
    // A null entry means that plane is not wanted. Sizes include the row padding, so a plane can
    // be read as an 8-bit DIB, and the padding bytes stay 0.
    for (int p = 0; p < 3; ++p)
        if (planes[p])
            planes[p]->assign(size_t(outStride) * h, 0);
    const bool wide = bits == 48 || bits == 64;
    // A fourth channel is stepped over and takes no part in the levels.
    const int channels = bits == 24 || bits == 48 ? 3 : 4;
    RowReporter reporter(progress, state, h);
    kernels::ParallelForDynamic(0, h, 0, kRowsPerRun, [&](int y, int slot) {
        if (reporter.Stopped())
            return;
        const BYTE* row = pixels + size_t(y) * inStride;
        const size_t at = size_t(y) * outStride;
        for (int x = 0; x < w; ++x)
        {
            int lum = 0, lo = 0, hi = 0;
            if (bits == 8)
                lum = lo = hi = row[x];
            else if (bits == 16)
                lum = lo = hi = row[2 * x + 1];
            else if (!wide)
            {
                const BYTE* px = row + size_t(x) * channels; // blue, green, red
                // The weights add up to 1000 and 500 rounds to nearest, so white stays 255.
                lum = (114 * px[0] + 587 * px[1] + 299 * px[2] + 500) / 1000;
                lo = std::min({px[0], px[1], px[2]});
                hi = std::max({px[0], px[1], px[2]});
            }
            else
            {
                std::uint16_t px[4] = {};
                std::memcpy(px, row + size_t(x) * channels * 2, size_t(3) * 2); // red, green, blue
                // Dividing by 256000 removes the weight total of 1000 and the low byte in one go,
                // truncating: 65535 in all three gives 255.
                lum = int((299LL * px[0] + 587LL * px[1] + 114LL * px[2]) / 256000);
                lo = std::min({px[0], px[1], px[2]}) >> 8;
                hi = std::max({px[0], px[1], px[2]}) >> 8;
            }
            if (planes[kLuminance])
                (*planes[kLuminance])[at + size_t(x)] = BYTE(std::min(lum, 255));
            if (planes[kDarkest])
                (*planes[kDarkest])[at + size_t(x)] = BYTE(lo);
            if (planes[kBrightest])
                (*planes[kBrightest])[at + size_t(x)] = BYTE(hi);
        }
        reporter.RowDone(slot);
    });
    const bool stopped = reporter.Stopped();
    // Planes are emptied on a stop. ExtractLuminance returns no status, so an empty plane is how
    // its caller learns of the failure.
    if (stopped)
        for (int p = 0; p < 3; ++p)
            if (planes[p])
                planes[p]->clear();
    return !stopped;
}

// Progress of a run of steps (the extraction, then each pass) as a share
// of start … end; once answered 0 it answers 0 for good.
struct StepProgress
{
    LocalMinMaxProgress progress = nullptr;
    void* data = nullptr;
    double start = 0, end = 1;
    // stepsDone is advanced from outside, by LocalMinMaxWith after the extraction and by Ladder
    // after each pass.
    int steps = 1, stepsDone = 0;
    bool failed = false;
    static int Rows(void* state, int rowsDone, int rows)
    {
        auto* p = static_cast<StepProgress*>(state);
        if (p->failed)
            return 0;
        if (!p->progress)
            return 1;
        const double share = std::min(1.0, rows > 0 ? double(rowsDone) / rows : 1.0);
        // With a range of 0 to 1, five steps, one done and the next half way, this is (0.5 + 1) /
        // 5 = 0.3, told as 30 of 100.
        const double at = p->start + ((share + p->stepsDone) / p->steps) * (p->end - p->start);
        if (p->progress(p->data, int(std::lround(at * 100)), 100) == 0)
            p->failed = true;
        return p->failed ? 0 : 1;
    }
    static int Steps(void* state, int step, int height) { return Rows(state, step, height); }
};

// A thread's share of its passes, for the two-plane form.
struct PlaneWork
{
    // The plane and tuning are borrowed, so they must stay alive until the thread has ended.
    // LocalMinMaxWith waits for both threads before its locals go.
    const LocalMeansTuning* tuning = nullptr;
    BITMAPINFOHEADER plane{};
    const std::vector<BYTE>* source = nullptr;
    BYTE* out = nullptr;
    std::vector<int> ladder;
    int kind = 0;
    HANDLE event = nullptr;
    // Written by the worker and read by the calling thread while both run; `cancel` goes the other
    // way. `ok` is a plain bool because it is read after the thread has ended.
    std::atomic<double> fraction{0};
    std::atomic<bool> cancel{false};
    bool ok = false;
    int passesDone = 0;
    static int Rows(void* state, int rowsDone, int rows)
    {
        auto* w = static_cast<PlaneWork*>(state);
        const double share = std::min(1.0, rows > 0 ? double(rowsDone) / rows : 1.0);
        // The worker does not call the caller's callback. It stores its share and signals the
        // event, and the calling thread does the reporting.
        w->fraction = (share + w->passesDone) / double(w->ladder.size());
        SetEvent(w->event);
        return w->cancel ? 0 : 1;
    }
    static int Steps(void* state, int step, int height) { return Rows(state, step, height); }
};

// One pass of the kind from `in` to `out`.
bool Pass(const LocalMeansTuning& tuning, const BITMAPINFOHEADER& plane, const BYTE* in, BYTE* out, int radius,
          int kind, LocalMeansRowProgress rows, LocalMeansProgress steps, void* state)
{
    // The two filters take differently typed callbacks, so both are passed in with one state and
    // the kind picks which is used.
    if (kind == 0)
        return HybridMedianOfBoxMeans(plane, in, out, radius, steps, state);
    return RangeWeightedBoxMean(plane, in, out, radius, kind, tuning, rows, state) == 1;
}

// The plane through the ladder into `out`, each pass reading the last.
template <class Progress>
bool Ladder(const LocalMeansTuning& tuning, const BITMAPINFOHEADER& plane, const std::vector<BYTE>& source,
            BYTE* out, const std::vector<int>& ladder, int kind, Progress& progress, int& passesDone)
{
    // Two buffers alternate so that no pass writes the plane it is reading. Three radii go from
    // source to buffer 0, to buffer 1, to `out`.
    std::vector<BYTE> buffers[2] = {std::vector<BYTE>(source.size()), std::vector<BYTE>(source.size())};
    const BYTE* in = source.data();
    for (size_t i = 0; i < ladder.size(); ++i)
    {
        BYTE* to = i + 1 == ladder.size() ? out : buffers[i % 2].data();
        if (!Pass(tuning, plane, in, to, ladder[i], kind, &Progress::Rows, &Progress::Steps, &progress))
            return false;
        // The counter is a field of the progress object itself, passed by reference, so the next
        // pass reports from where this one ended.
        ++passesDone;
        in = to;
    }
    return true;
}

DWORD PlaneThread(LPVOID parameter)
{
    auto* w = static_cast<PlaneWork*>(parameter);
    w->ok = Ladder(*w->tuning, w->plane, *w->source, w->out, w->ladder, w->kind, *w, w->passesDone);
    // Set on failure too: it says the thread has finished, and `ok` tells how.
    w->fraction = 1.0;
    SetEvent(w->event);
    return 0;
}
} // namespace local_means

// Returns an empty plane when the header or pixels are unusable or the callback stopped the work.
std::vector<BYTE> ExtractLuminance(const BITMAPINFOHEADER& header, const BYTE* pixels, LocalMeansRowProgress progress,
                                   void* state)
{
    std::vector<BYTE> luminance;
    std::vector<BYTE>* planes[3] = {&luminance, nullptr, nullptr};
    Extract(header, pixels, planes, progress, state);
    return luminance;
}

bool ExtractMinMax(const BITMAPINFOHEADER& header, const BYTE* pixels, std::vector<BYTE>* darkest,
                   std::vector<BYTE>* brightest, LocalMeansRowProgress progress, void* state)
{
    std::vector<BYTE>* planes[3] = {nullptr, darkest, brightest};
    return Extract(header, pixels, planes, progress, state);
}

// Reads the tuning file on each call, so a changed setting takes effect with the next maps.
int IP_LocalMinMax(const BITMAPINFOHEADER& header, const BYTE* pixels, BYTE* out1, BYTE* out2, int radius1,
                   int radius2, int planeMode, int kind, LocalMinMaxProgress progress, void* data, float start,
                   float end)
{
    return LocalMinMaxWith(ReadLocalMeansTuning(), header, pixels, out1, out2, radius1, radius2, planeMode, kind,
                           progress, data, start, end);
}

// Colour pictures in plane mode 1 get the darkest channel for the first map and the brightest for
// the second, a thread for each. Otherwise both maps come from one plane, one after the other on
// the calling thread.
int LocalMinMaxWith(const LocalMeansTuning& tuning, const BITMAPINFOHEADER& header, const BYTE* pixels, BYTE* out1,
                    BYTE* out2, int radius1, int radius2, int planeMode, int kind, LocalMinMaxProgress progress,
                    void* data, float start, float end)
{
    const int w = header.biWidth, h = std::abs(header.biHeight);
    if (!out1 || !out2 || kind < 0 || kind > 3 || w <= 0 || h <= 0)
        return 0;
    // The passes work on extracted planes, so they get a header with the picture's size but 8 bits
    // per pixel.
    BITMAPINFOHEADER plane = header;
    plane.biBitCount = 8;
    plane.biCompression = 0;
    const std::vector<int> ladder1 = LocalMeansLadder(radius1, kind, tuning);
    const std::vector<int> ladder2 = LocalMeansLadder(radius2, kind, tuning);
    const bool colour = header.biBitCount >= 24;
    if (planeMode == 1 && colour)
    {
        // The two-plane form: both planes at once, then a thread each.
        std::vector<BYTE> darkest, brightest;
        StepProgress extraction{progress, data, start, end, 1, 0, false};
        if (!ExtractMinMax(header, pixels, &darkest, &brightest, &StepProgress::Rows, &extraction))
            return 0;
        PlaneWork work[2];
        const std::vector<BYTE>* sources[2] = {&darkest, &brightest};
        BYTE* outs[2] = {out1, out2};
        const std::vector<int>* ladders[2] = {&ladder1, &ladder2};
        HANDLE threads[2] = {};
        for (int i = 0; i < 2; ++i)
        {
            work[i].tuning = &tuning;
            work[i].plane = plane;
            work[i].source = sources[i];
            work[i].out = outs[i];
            work[i].ladder = *ladders[i];
            work[i].kind = kind;
            // An auto-reset event: one wait consumes the signal, so the loop below sleeps until a
            // worker has news again.
            work[i].event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        }
        for (int i = 0; i < 2; ++i)
            threads[i] = CreateThread(nullptr, 0, PlaneThread, &work[i], 0, nullptr);
        // A thread that could not be created is not waited for, and its null handle makes the
        // final result 0.
        bool running[2] = {threads[0] != nullptr, threads[1] != nullptr};
        while (running[0] || running[1])
        {
            HANDLE waits[4];
            DWORD count = 0;
            // The wait list is rebuilt each round from the running workers, because the handle of
            // an ended thread stays signalled and would keep the loop spinning.
            for (int i = 0; i < 2; ++i)
                if (running[i])
                    waits[count++] = work[i].event, waits[count++] = threads[i];
            WaitForMultipleObjects(count, waits, FALSE, INFINITE);
            // A zero timeout only asks whether the thread has ended.
            for (int i = 0; i < 2; ++i)
                if (running[i] && WaitForSingleObject(threads[i], 0) == WAIT_OBJECT_0)
                    running[i] = false;
            if (progress)
            {
                // Both planes count half: fractions 0.5 and 0.3 over a range of 0 to 1 report 40
                // of 100.
                const double f = work[0].fraction + work[1].fraction;
                // A stop just sets the flags. The loop goes on until both threads have ended,
                // since they still use `work` and the planes on this stack.
                if (progress(data, int(std::lround((start + f * (end - start) / 2) * 100)), 100) == 0)
                    work[0].cancel = work[1].cancel = true;
            }
        }
        bool ok = true;
        for (int i = 0; i < 2; ++i)
        {
            ok = ok && threads[i] && work[i].ok && !work[i].cancel;
            if (threads[i])
                CloseHandle(threads[i]);
            CloseHandle(work[i].event);
        }
        return ok ? 1 : 0;
    }
    // Equal radii on the same plane would give the same map twice, so the second ladder is skipped
    // and the first result copied.
    const bool second = radius2 != radius1;
    // One step for the extraction and one per pass: ladders of 3 and 2 radii make 6.
    StepProgress steps{progress, data, start, end,
                       1 + int(ladder1.size()) + (second ? int(ladder2.size()) : 0), 0, false};
    std::vector<BYTE> source;
    // Grey pictures take this branch in every mode. Colour with a mode other than 0 feeds both
    // maps from the brightest channel, mode 1 having returned above.
    if (!colour || planeMode == 0)
        source = ExtractLuminance(header, pixels, &StepProgress::Rows, &steps);
    else if (!ExtractMinMax(header, pixels, nullptr, &source, &StepProgress::Rows, &steps))
        source.clear();
    if (source.empty() || steps.failed)
        return 0;
    steps.stepsDone = 1;
    if (!Ladder(tuning, plane, source, out1, ladder1, kind, steps, steps.stepsDone))
        return 0;
    if (!second)
    {
        // The plane's size includes the row padding, so `out2` needs room for whole padded rows.
        std::memcpy(out2, out1, source.size());
        return 1;
    }
    // Starts again from the extracted plane, not from the first map, so the two results do not
    // depend on each other.
    return Ladder(tuning, plane, source, out2, ladder2, kind, steps, steps.stepsDone) ? 1 : 0;
}
