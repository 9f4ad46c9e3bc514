#include "Common/imaging/ImagePyramid.h"

#include "Common/imaging/DIBFactory.h"
#include "FilterSupport.h"
#include "ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <cstring>

using filtersupport::RowProgress;

namespace
{
constexpr int kTaps[5] = {1, 5, 8, 5, 1};
constexpr int kKernelSum = 400;

bool GreyDepth(const CDIBPtr& p)
{
    return !p.IsNull() && p->GetBits() && (p->GetBitCount() == 8 || p->GetBitCount() == 16);
}

CDIBPtr GreyLike(int width, int height, int bits)
{
    CDIBFactoryLock factory;
    if (bits == 8)
        return factory->GetGreyDIB(width, height, nullptr);
    return factory->GetDIB(width, height, 16, 0, nullptr, nullptr, TRUE);
}

template <typename Sample>
const Sample* RowOf(const CDIBPtr& p, int y)
{
    return reinterpret_cast<const Sample*>(p->GetScanLine(y));
}

template <typename Sample>
bool ReduceInto(const CDIBPtr& from, const CDIBPtr& to, RowProgress& progress)
{
    const int w = from->GetWidth(), h = from->GetHeight(), dw = to->GetWidth(), dh = to->GetHeight();
    kernels::ParallelFor(0, dh, 0, [&](int y, int thread) {
        if (!progress.Going())
            return;
        const Sample* rows[5];
        for (int k = 0; k < 5; ++k)
            rows[k] = RowOf<Sample>(from, std::clamp(2 * y - 2 + k, 0, h - 1));
        Sample* out = reinterpret_cast<Sample*>(to->GetScanLine(y));
        for (int x = 0; x < dw; ++x)
        {
            long long sum = 0;
            for (int j = 0; j < 5; ++j)
            {
                const int column = std::clamp(2 * x - 2 + j, 0, w - 1);
                for (int k = 0; k < 5; ++k)
                    sum += static_cast<long long>(kTaps[k] * kTaps[j]) * rows[k][column];
            }
            out[x] = static_cast<Sample>((sum + kKernelSum / 2) / kKernelSum);
        }
        progress.Done(thread);
    });
    return progress.Going();
}

// What the taps reaching one coordinate weigh, even or odd (1 + 8 + 1 = 5 + 5).
constexpr int kReachWeight = kTaps[0] + kTaps[2] + kTaps[4];
static_assert(kTaps[1] + kTaps[3] == kReachWeight);

// The taps of the smaller level that reach coordinate v of the larger one:
// positions and their weights (1, 8, 1 for an even coordinate, 5, 5 for an odd one).
struct Reach
{
    int count;
    int position[3];
    int weight[3];
};

Reach ReachOf(int v, int size)
{
    Reach r{};
    const int i = v / 2;
    if (v % 2 == 0)
        r = {3, {i - 1, i, i + 1}, {kTaps[0], kTaps[2], kTaps[4]}};
    else
        r = {2, {i, i + 1, 0}, {kTaps[1], kTaps[3], 0}};
    for (int k = 0; k < r.count; ++k)
        r.position[k] = std::clamp(r.position[k], 0, size - 1);
    return r;
}

template <typename Sample>
bool Expand(const CDIBPtr& smaller, const CDIBPtr& larger, bool add, RowProgress& progress)
{
    const int offset = sizeof(Sample) == 1 ? ImagePyramid::kOffset8 : ImagePyramid::kOffset16;
    const int top = sizeof(Sample) == 1 ? 255 : 65535;
    const int sw = smaller->GetWidth(), sh = smaller->GetHeight();
    const int w = larger->GetWidth(), h = larger->GetHeight();
    std::vector<Reach> columns(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        columns[x] = ReachOf(x, sw);
    // Each thread's rows of column sums down and of sums across.
    std::vector<std::vector<int>> sums(kernels::ThreadCountFor(0, h)), acrossRows(sums.size());
    kernels::ParallelFor(0, h, 0, [&](int y, int thread) {
        if (!progress.Going())
            return;
        const Reach rows = ReachOf(y, sh);
        const Sample* source[3] = {};
        for (int a = 0; a < rows.count; ++a)
            source[a] = RowOf<Sample>(smaller, rows.position[a]);
        Sample* out = reinterpret_cast<Sample*>(larger->GetScanLine(y));
        // The weights part into rows and columns: the rows' weighed sum of
        // each column of the smaller level first, then each larger column's
        // taps of those (the same sums as all the products, in fewer steps).
        std::vector<int>& down = sums[thread];
        down.resize(static_cast<size_t>(sw));
        for (int i = 0; i < sw; ++i)
        {
            int sum = 0;
            for (int a = 0; a < rows.count; ++a)
                sum += rows.weight[a] * (source[a][i] - offset);
            down[i] = sum;
        }
        // Then across: each larger column's taps of those sums (1, 8, 1 at an
        // even column, 5, 5 at an odd one), straight away from the ends.
        const Reach* const reaches = columns.data();
        std::vector<int>& across = acrossRows[thread];
        across.resize(static_cast<size_t>(w));
        auto reached = [&](int x) {
            const Reach& cols = reaches[x];
            int sum = 0;
            for (int b = 0; b < cols.count; ++b)
                sum += cols.weight[b] * down[cols.position[b]];
            return sum;
        };
        int x = 0;
        for (; x < std::min(w, 2); ++x)
            across[x] = reached(x);
        for (int i = 1; i + 1 < sw && 2 * i + 1 < w; ++i, x += 2)
        {
            across[2 * i] = kTaps[0] * down[i - 1] + kTaps[2] * down[i] + kTaps[4] * down[i + 1];
            across[2 * i + 1] = kTaps[1] * down[i] + kTaps[3] * down[i + 1];
        }
        for (; x < w; ++x)
            across[x] = reached(x);
        for (x = 0; x < w; ++x)
        {
            // At most nine products of weight 64 and a sample's distance from
            // the offset: well inside an int. Every reach weighs the same in
            // all (both kinds sum to 10 each way), so the divisor is fixed.
            // Half the weight added, then truncated toward zero: building and
            // collapsing take the very same e, so a collapse restores the level.
            constexpr int total = kReachWeight * kReachWeight;
            const int e = (across[x] + total / 2) / total;
            const int v = add ? out[x] + e : out[x] - e;
            out[x] = static_cast<Sample>(std::clamp(v, 0, top - 1)); // the largest value stays free
        }
        progress.Done(thread);
    });
    return progress.Going();
}
} // namespace

void ImagePyramid::Clear()
{
    levels.clear();
}

CDIBPtr ImagePyramid::GetLevel(int index) const
{
    return index >= 0 && index < GetCount() ? levels[static_cast<size_t>(index)] : CDIBPtr();
}

int ImagePyramid::SetLevel(int index, const CDIBPtr& picture)
{
    if (index < 0 || index >= GetCount())
        return 0;
    levels[static_cast<size_t>(index)] = picture;
    return 1;
}

CDIBPtr ImagePyramid::GetLevelCopy(int index) const
{
    if (index < 0 || index >= GetCount())
        return CDIBPtr();
    CDIBFactoryLock factory;
    return factory->DuplicateDIB(levels[static_cast<size_t>(index)]);
}

void ImagePyramid::ClampInt(int& value, int low, int high)
{
    value = std::clamp(value, low, high);
}

CDIBPtr ImagePyramid::Reduce(const CDIBPtr& picture, IP_ProgressCallback progress, void* data, double start,
                             double end)
{
    if (!GreyDepth(picture) || picture->GetWidth() < 2 || picture->GetHeight() < 2)
        return CDIBPtr();
    const int bits = picture->GetBitCount();
    CDIBPtr out = GreyLike((picture->GetWidth() + 1) / 2, (picture->GetHeight() + 1) / 2, bits);
    if (out.IsNull())
        return out;
    RowProgress rows(progress, data, start, end, out->GetHeight());
    const bool done = bits == 8 ? ReduceInto<BYTE>(picture, out, rows) : ReduceInto<WORD>(picture, out, rows);
    return done ? out : CDIBPtr();
}

int ImagePyramid::ExpandInto(const CDIBPtr& smaller, const CDIBPtr& larger, bool add, IP_ProgressCallback progress,
                             void* data, double start, double end)
{
    if (!GreyDepth(smaller) || !GreyDepth(larger) || smaller->GetBitCount() != larger->GetBitCount())
        return 0;
    RowProgress rows(progress, data, start, end, larger->GetHeight());
    const bool done = larger->GetBitCount() == 8 ? Expand<BYTE>(smaller, larger, add, rows)
                                                  : Expand<WORD>(smaller, larger, add, rows);
    return done ? 1 : 0;
}

int ImagePyramid::BuildGaussian(const BITMAPINFOHEADER* header, const BYTE* bits, int count,
                                IP_ProgressCallback progress, void* data, double start, double end)
{
    Clear();
    if (!header || !bits || count < 1 || (header->biBitCount != 8 && header->biBitCount != 16))
        return 0;
    const int w = header->biWidth, h = std::abs(header->biHeight);
    CDIBPtr first = GreyLike(w, h, header->biBitCount);
    if (first.IsNull())
        return 0;
    const size_t stride = static_cast<size_t>((w * header->biBitCount + 31) / 32 * 4);
    for (int y = 0; y < h; ++y)
        std::memcpy(first->GetScanLine(y), bits + stride * y, stride);
    levels.push_back(first);
    const double share = count > 1 ? (end - start) / (count - 1) : 0;
    for (int i = 1; i < count; ++i)
    {
        CDIBPtr next = Reduce(levels.back(), progress, data, start + (i - 1) * share, start + i * share);
        if (next.IsNull())
        {
            Clear();
            return 0;
        }
        levels.push_back(next);
    }
    return 1;
}

int ImagePyramid::BuildLaplacian(IP_ProgressCallback progress, void* data, double start, double end)
{
    if (GetCount() < 2)
        return 1;
    const double share = (end - start) / (GetCount() - 1);
    for (int i = 0; i + 1 < GetCount(); ++i)
        if (!ExpandInto(levels[i + 1], levels[i], /*add=*/false, progress, data, start + i * share,
                        start + (i + 1) * share))
        {
            Clear();
            return 0;
        }
    return 1;
}

int ImagePyramid::Build(const BITMAPINFOHEADER* header, const BYTE* bits, int count, IP_ProgressCallback progress,
                        void* data, double start, double end)
{
    const double middle = start + (end - start) / 2;
    return BuildGaussian(header, bits, count, progress, data, start, middle) &&
                   BuildLaplacian(progress, data, middle, end)
               ? 1
               : 0;
}

CDIBPtr ImagePyramid::CollapseLastLevel(IP_ProgressCallback progress, void* data, double start, double end)
{
    if (GetCount() < 2)
        return CDIBPtr();
    if (!ExpandInto(levels.back(), levels[levels.size() - 2], /*add=*/true, progress, data, start, end))
        return CDIBPtr();
    levels.pop_back();
    return levels.back();
}

CDIBPtr ImagePyramid::CollapseAll(IP_ProgressCallback progress, void* data, double start, double end)
{
    const int steps = GetCount() - 1;
    for (int i = 0; i < steps; ++i)
    {
        const double share = (end - start) / steps;
        if (CollapseLastLevel(progress, data, start + i * share, start + (i + 1) * share).IsNull())
        {
            Clear();
            return CDIBPtr();
        }
    }
    return GetLevel(0);
}
