/*
 * Removes noise by replacing a sample with a hybrid median of its surroundings, tried at up to
 * four radii and accepted only when the change stays below the limit of that radius. RunBasic
 * builds the radius and limit tables and picks a row loop by bit depth. Grey samples are filtered
 * directly, while colour goes through Y, Cb and Cr planes, with one limit for luminance and
 * another for both chroma planes. The medians read unfiltered planes, so no result feeds into a
 * neighbour's. Wrong parameters, an unsupported depth, a cancel or a lack of memory gives a null
 * picture.
 */
#include "Common/imaging/HybridNoiseRemoval.h"

#include "Common/imaging/Adjustments.h"
#include "FilterSupport.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

using namespace filtersupport;

CHybridNoiseRemoval::CHybridNoiseRemoval()
{
    supportedFormats = {PF_RGB24, PF_RGB48};
}

// Half the window plus one row: a window of 11 reaches 5 rows and asks for 6. Parameters of
// another type or an empty window need none.
int CHybridNoiseRemoval::GetOverlapRows(int, CFilterParams& params)
{
    auto* record = dynamic_cast<CHybridMedianNoiseRemovalParams*>(&params);
    if (!record || record->windowSize == 0)
        return 0;
    return record->windowSize / 2 + 1;
}

namespace
{
struct Level
{
    int radius;
    int threshold;
};

struct LevelTable
{
    Level levels[4];
    int largest = 0;
};

// Smaller radii may change a sample more. Threshold 0.1 gives t = 10 and the limits 3, 5, 20 and
// 100; a window of 11 gives the radii 5, 2, 1 and 1. For 16-bit samples t is first scaled by 256,
// to 2560, and the limits follow.
LevelTable MakeTable(int windowSize, double threshold, bool wide)
{
    int t = static_cast<int>(threshold * 100 + 0.5);
    if (wide)
        t <<= 8;
    LevelTable table;
    table.levels[0] = {windowSize / 2, t / 3};
    table.levels[1] = {windowSize / 5, t / 2};
    table.levels[2] = {windowSize / 9, 2 * t};
    table.levels[3] = {1, 10 * t};
    for (const Level& l : table.levels)
        table.largest = std::max(table.largest, l.radius);
    return table;
}

inline int Median3(int a, int b, int c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Sorts the five values by insertion and takes the middle one.
inline int Median5(int a, int b, int c, int d, int e)
{
    int v[5] = {a, b, c, d, e};
    for (int i = 1; i < 5; ++i)
        for (int j = i; j > 0 && v[j - 1] > v[j]; --j)
            std::swap(v[j - 1], v[j]);
    return v[2];
}

// One plane of samples, rows in storage order.
template <typename T>
struct Plane
{
    // Borrowed from a vector, which must outlive the plane and keep its storage.
    const T* data;
    int width, height;
    // Does no range check; HybridMedian keeps its reads inside the plane.
    int at(int x, int y) const { return data[static_cast<size_t>(y) * width + x]; }
};

template <typename T>
int HybridMedian(const Plane<T>& p, int x, int y, int r)
{
    const int centre = p.at(x, y);
    // Too close to an edge for this radius: returning the sample itself means no change, and
    // FilterSample goes on to the next level.
    if (x < r || x >= p.width - r || y < r || y >= p.height - r)
        return centre;
    // The inner points lie about halfway out: r = 5 gives 3. With r = 1 they coincide with the
    // outer ones, which then count twice.
    const int h = (r + 1) / 2;
    int V = Median5(centre, p.at(x, y - r), p.at(x, y - h), p.at(x, y + h), p.at(x, y + r));
    int H = Median5(centre, p.at(x - r, y), p.at(x - h, y), p.at(x + h, y), p.at(x + r, y));
    int D1 = Median5(centre, p.at(x - r, y - r), p.at(x - h, y - h), p.at(x + h, y + h), p.at(x + r, y + r));
    int D2 = Median5(centre, p.at(x + r, y - r), p.at(x + h, y - h), p.at(x - h, y + h), p.at(x - r, y + r));
    // A thin line survives and a lone dot does not. On a vertical line of 200 over 100, V is 200
    // and the other three are 100, so the inner medians are 200 and 100 and the result is 200. For
    // a single dot of 200 all four directions give 100, and so does the result.
    return Median3(Median3(V, D1, centre), Median3(H, D2, centre), centre);
}

// Takes the first level whose median differs from the sample by less than its limit. With limits
// 3, 5, 20 and 100, a difference of 8 is refused twice and accepted at the third level. Radius 0,
// which small windows produce, is skipped, and a sample no level accepts stays as it was.
template <typename T>
T FilterSample(const Plane<T>& p, int x, int y, const LevelTable& table)
{
    const int sample = p.at(x, y);
    for (const Level& level : table.levels)
    {
        if (level.radius == 0)
            continue;
        int m = HybridMedian(p, x, y, level.radius);
        if (m != sample && std::abs(m - sample) < level.threshold)
            return static_cast<T>(m);
    }
    return static_cast<T>(sample);
}

// Maps the row onto this filter's share of the whole progress: with a share from 0.5 to 1.0, row
// 50 of 100 reports 75.
bool ReportStep(const CFilterParams& params, int k, int rows)
{
    double share = params.progressStart + static_cast<double>(k) / rows * (params.progressEnd - params.progressStart);
    return Report(params, static_cast<int>(100 * share), 100);
}

// Grey pictures: one plane, the luminance table.
template <typename T>
bool RunGrey(const CDIBPtr& input, const CDIBPtr& output, const CFilterParams& params, const LevelTable& table)
{
    const int width = input->GetWidth(), height = input->GetHeight();
    // The rows are packed without the padding of the picture's scan lines, as Plane::at expects.
    std::vector<T> plane(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        std::memcpy(plane.data() + static_cast<size_t>(y) * width, input->GetScanLine(y), sizeof(T) * width);
    Plane<T> p{plane.data(), width, height};
    const int R = table.largest;
    for (int k = 0; k < height + R; ++k)
    {
        int y = k - R;
        if (y >= 0 && y < height)
        {
            T* out = reinterpret_cast<T*>(output->GetScanLine(y));
            for (int x = 0; x < width; ++x)
                out[x] = FilterSample(p, x, y, table);
        }
        if (!ReportStep(params, k, height))
            return false;
    }
    return true;
}

// Colour pictures: Y, Cb and Cr planes, each row converted once; the output
// row is filtered and converted back.
template <typename T, typename ToPlanes, typename FromPlanes>
bool RunColour(const CDIBPtr& input, const CDIBPtr& output, const CFilterParams& params, const LevelTable& luma,
               const LevelTable& chroma, const ToPlanes& toPlanes, const FromPlanes& fromPlanes)
{
    const int width = input->GetWidth(), height = input->GetHeight();
    const size_t area = static_cast<size_t>(width) * height;
    std::vector<T> planes[3];
    for (auto& p : planes)
        p.resize(area);
    std::vector<T> rows[3];
    for (auto& r : rows)
        r.resize(width);
    const Plane<T> py{planes[0].data(), width, height}, pb{planes[1].data(), width, height},
        pr{planes[2].data(), width, height};
    // The larger reach of the two tables, because one delay serves all three planes.
    const int R = std::max(luma.largest, chroma.largest);
    for (int k = 0; k < height + R; ++k)
    {
        if (k < height)
        {
            size_t at = static_cast<size_t>(k) * width;
            toPlanes(reinterpret_cast<const T*>(input->GetScanLine(k)), planes[0].data() + at, planes[1].data() + at,
                     planes[2].data() + at, width);
        }
        // Output trails conversion by R rows, since row y reads down to row y + R. With R = 5,
        // step 5 converts row 5 and then filters row 0; the last R steps only filter.
        int y = k - R;
        if (y >= 0 && y < height)
        {
            for (int x = 0; x < width; ++x)
            {
                rows[0][x] = FilterSample(py, x, y, luma);
                rows[1][x] = FilterSample(pb, x, y, chroma);
                rows[2][x] = FilterSample(pr, x, y, chroma);
            }
            fromPlanes(rows[0].data(), rows[1].data(), rows[2].data(), reinterpret_cast<T*>(output->GetScanLine(y)),
                       width);
        }
        if (!ReportStep(params, k, height))
            return false;
    }
    return true;
}
} // namespace

CDIBPtr CHybridNoiseRemoval::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    SourceScope scope(source, input);
    auto* record = dynamic_cast<CHybridMedianNoiseRemovalParams*>(&params);
    if (!record || input.IsNull() || !input->GetBits())
        return CDIBPtr();
    const int bits = input->GetBitCount();
    if (bits != 8 && bits != 16 && bits != 24 && bits != 64)
        return CDIBPtr();
    CDIBPtr output = AllocateLike(input);
    if (output.IsNull())
        return output;
    const bool wide = bits == 16 || bits == 64;
    const LevelTable luma = MakeTable(record->windowSize, record->luminanceThreshold, wide);
    const LevelTable chroma = MakeTable(record->windowSize, record->chromaThreshold, wide);
    bool done = false;
    try
    {
        if (bits == 8)
            done = RunGrey<BYTE>(input, output, params, luma);
        else if (bits == 16)
            done = RunGrey<WORD>(input, output, params, luma);
        else if (bits == 24)
        {
            // Static, so the tables are built on the first 24-bit run and reused later; this is
            // also why the lambdas need no capture.
            static const IP_RGBToYCbCrTables toPlanes;
            static const IP_YCbCrTables fromPlanes;
            done = RunColour<BYTE>(
                input, output, params, luma, chroma,
                [](const BYTE* in, BYTE* y, BYTE* cb, BYTE* cr, int n) { toPlanes.Row(in, y, cb, cr, n); },
                [](const BYTE* y, const BYTE* cb, const BYTE* cr, BYTE* out, int n) { fromPlanes.Row(y, cb, cr, out, n); });
        }
        else
        {
            static const IP_RGBToYCbCrTables16 toPlanes;
            static const IP_YCbCrTables16 fromPlanes;
            done = RunColour<WORD>(
                input, output, params, luma, chroma,
                [](const WORD* in, WORD* y, WORD* cb, WORD* cr, int n) { toPlanes.Row(in, y, cb, cr, n); },
                [](const WORD* y, const WORD* cb, const WORD* cr, WORD* out, int n) { fromPlanes.Row(y, cb, cr, out, n); });
        }
    }
    catch (const std::bad_alloc&)
    {
        // The plane and row vectors may fail to allocate; that ends like a cancel, and the partly
        // written output is dropped.
        done = false;
    }
    return done ? output : CDIBPtr();
}
