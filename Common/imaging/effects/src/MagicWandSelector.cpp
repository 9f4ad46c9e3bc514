#include "Common/imaging/effects/MagicWandSelector.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/HSLConversion.h"
#include "Platform/win32/WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

double GreyLevel(const BYTE* pixel)
{
    return 0.59 * pixel[1] + 0.30 * pixel[2] + 0.11 * pixel[0];
}

// The scan-line fill of the region connected to (x, row), over stored rows;
// `similar` answers for a column and a stored row's first pixel.
template <typename Similar>
void FillConnected(const CDIB& picture, CDIB& mask, int seedX, int seedRow, Similar&& similar)
{
    const int width = mask.GetWidth(), height = mask.GetHeight();
    BYTE* const maskBits = mask.GetBits();
    const size_t maskStride = mask.GetStride();
    const BYTE* const bits = picture.GetBits();
    const size_t stride = picture.GetStride();

    std::vector<POINT> pending; // taken from the back: a stack
    pending.push_back(POINT{seedX, seedRow});
    while (!pending.empty())
    {
        const POINT p = pending.back();
        pending.pop_back();
        const int y = p.y;
        const BYTE* row = bits + size_t(y) * stride;
        int x0 = p.x;
        while (x0 > 0 && similar(row, x0 - 1, y))
            --x0;
        BYTE* out = maskBits + size_t(y) * maskStride;
        if (out[x0] == 255)
            continue;
        const bool hasAbove = y + 1 < height, hasBelow = y > 0;
        // The neighbouring rows (the pointers are used only when the row exists).
        const BYTE* above = row + stride;
        const BYTE* below = row - stride;
        const BYTE* maskAbove = out + maskStride;
        const BYTE* maskBelow = out - maskStride;
        if (hasAbove && !maskAbove[x0] && similar(above, x0, y + 1))
            pending.push_back(POINT{x0, y + 1});
        if (hasBelow && !maskBelow[x0] && similar(below, x0, y - 1))
            pending.push_back(POINT{x0, y - 1});
        // The run from x0 to its first unlike pixel is selected; in each
        // neighbouring row a run that begins after a gap is filled later.
        int end = x0;
        while (end < width && similar(row, end, y))
            ++end;
        std::memset(out + x0, 255, size_t(end - x0));
        auto follow = [&](bool exists, const BYTE* neighbour, const BYTE* neighbourMask, int ny) {
            if (!exists)
                return;
            // A gap: unselected and unlike. The first pixel after one starts a run.
            bool gap = false;
            for (int x = x0; x < end; ++x)
            {
                const bool blocked = (neighbourMask[x] == 0) & !similar(neighbour, x, ny);
                if (gap & !blocked)
                    pending.push_back(POINT{x, ny});
                gap = blocked;
            }
        };
        follow(hasAbove, above, maskAbove, y + 1);
        follow(hasBelow, below, maskBelow, y - 1);
    }
}

// A row's runs of like pixels, [begin, end), left to right.
struct WandRun
{
    int begin, end;
    bool taken; // selected (or waiting to be)
};

// The region connected to (seedX, seedRow) as runs of like pixels: each row's
// runs are found once, the first time the fill reaches the row, and a run is
// taken when it overlaps a taken run of the row above or below. Each pixel
// is tested once. False when the seed pixel itself is not like the seed
// colour (the scan-line fill then answers, growing from its neighbours).
template <typename Similar>
bool FillConnectedRuns(const CDIB& picture, CDIB& mask, int seedX, int seedRow, Similar&& similar)
{
    const int width = mask.GetWidth(), height = mask.GetHeight();
    const BYTE* const bits = picture.GetBits();
    const size_t stride = picture.GetStride();
    if (!similar(bits + size_t(seedRow) * stride, seedX, seedRow))
        return false;
    std::vector<std::vector<WandRun>> runs(static_cast<size_t>(height));
    std::vector<BYTE> found(static_cast<size_t>(height), 0);
    auto rowRuns = [&](int y) -> std::vector<WandRun>& {
        std::vector<WandRun>& row = runs[size_t(y)];
        if (found[size_t(y)])
            return row;
        found[size_t(y)] = 1;
        const BYTE* pixels = bits + size_t(y) * stride;
        int x = 0;
        while (x < width)
        {
            while (x < width && !similar(pixels, x, y))
                ++x;
            if (x == width)
                break;
            const int begin = x;
            while (x < width && similar(pixels, x, y))
                ++x;
            row.push_back(WandRun{begin, x, false});
        }
        return row;
    };
    struct Taken
    {
        int row;
        size_t index;
    };
    std::vector<Taken> pending;
    {
        std::vector<WandRun>& row = rowRuns(seedRow);
        const auto at = std::find_if(row.begin(), row.end(), [&](const WandRun& r) { return r.end > seedX; });
        at->taken = true;
        pending.push_back(Taken{seedRow, size_t(at - row.begin())});
    }
    BYTE* const maskBits = mask.GetBits();
    const size_t maskStride = mask.GetStride();
    while (!pending.empty())
    {
        const Taken t = pending.back();
        pending.pop_back();
        const WandRun run = runs[size_t(t.row)][t.index];
        std::memset(maskBits + size_t(t.row) * maskStride + run.begin, 255, size_t(run.end - run.begin));
        for (const int y : {t.row - 1, t.row + 1})
        {
            if (y < 0 || y >= height)
                continue;
            std::vector<WandRun>& row = rowRuns(y);
            // The first run that ends after this one begins, then all that
            // begin before it ends: the 4-connected neighbours.
            auto at = std::lower_bound(row.begin(), row.end(), run.begin + 1,
                                       [](const WandRun& r, int x) { return r.end < x; });
            for (; at != row.end() && at->begin < run.end; ++at)
                if (!at->taken)
                {
                    at->taken = true;
                    pending.push_back(Taken{y, size_t(at - row.begin())});
                }
        }
    }
    return true;
}

// The fill with the similarity of the mode: the channel test inline, the
// others through the rule. The run fill tests each pixel once; the
// scan-line fill (a seed unlike its own colour) keeps the hue's answers per
// pixel, as it asks for most pixels several times.
void FillConnected(const CDIB& picture, CDIB& mask, int seedX, int seedRow, const MagicWandSeed& seed, int tolerance,
                   int mode)
{
    if (mode == MAGIC_WAND_CHANNELS)
    {
        // |v − s| <= t as one unsigned comparison a channel, without branches.
        const unsigned span = 2u * unsigned(std::max(tolerance, 0));
        const int lowBlue = seed.blue - tolerance, lowGreen = seed.green - tolerance, lowRed = seed.red - tolerance;
        if (tolerance < 0)
            return; // nothing is that close
        const auto like = [=](const BYTE* row, int x, int) {
            const BYTE* p = row + 3 * size_t(x);
            return (unsigned(p[0] - lowBlue) <= span) & (unsigned(p[1] - lowGreen) <= span) &
                   (unsigned(p[2] - lowRed) <= span);
        };
        if (!FillConnectedRuns(picture, mask, seedX, seedRow, like))
            FillConnected(picture, mask, seedX, seedRow, like);
        return;
    }
    const auto rule = [&](const BYTE* row, int x, int) {
        return CMagicWandSelector::IsSimilar(row + 3 * size_t(x), seed, tolerance, mode);
    };
    if (FillConnectedRuns(picture, mask, seedX, seedRow, rule))
        return;
    const int width = picture.GetWidth();
    enum : BYTE { kUnknown = 0, kLike = 1, kUnlike = 2 };
    std::vector<BYTE> answers(size_t(width) * picture.GetHeight(), kUnknown);
    FillConnected(picture, mask, seedX, seedRow, [&](const BYTE* row, int x, int y) {
        BYTE& a = answers[size_t(y) * width + x];
        if (a == kUnknown)
            a = CMagicWandSelector::IsSimilar(row + 3 * size_t(x), seed, tolerance, mode) ? kLike : kUnlike;
        return a == kLike;
    });
}

} // namespace

MagicWandSeed CMagicWandSelector::MakeSeed(const BYTE seedColor[3])
{
    MagicWandSeed seed{seedColor[0], seedColor[1], seedColor[2], -1.0f, 0};
    float saturation = 0, lightness = 0;
    RGBToHSL(seed.red, seed.green, seed.blue, &seed.hue, &saturation, &lightness);
    seed.grey = static_cast<int>(GreyLevel(seedColor));
    return seed;
}

bool CMagicWandSelector::IsSimilar(const BYTE* pixel, const MagicWandSeed& seed, int tolerance, int mode)
{
    switch (mode)
    {
    case MAGIC_WAND_HUE:
    {
        float h = 0, saturation = 0, lightness = 0;
        RGBToHSL(pixel[2], pixel[1], pixel[0], &h, &saturation, &lightness);
        if (h < 0)
            return false;
        // Distance around the hue circle.
        const double e = tolerance * 0.002, hs = seed.hue;
        return std::fabs(h - hs) < e || hs + 1.0 - h < e || h + 1.0 - hs < e;
    }
    case MAGIC_WAND_BRIGHTNESS: return std::fabs(seed.grey - GreyLevel(pixel)) < tolerance;
    case MAGIC_WAND_CHANNELS:
        return std::abs(pixel[2] - seed.red) <= tolerance && std::abs(pixel[1] - seed.green) <= tolerance &&
               std::abs(pixel[0] - seed.blue) <= tolerance;
    default: return false;
    }
}

CDIBPtr CMagicWandSelector::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    auto& wand = static_cast<CMagicWandSelectorParams&>(params);
    if (input.IsNull() || !input->GetBits() || input->GetBitCount() != 24)
        return CDIBPtr();
    source = input;
    const int width = input->GetWidth(), height = input->GetHeight();
    CDIBPtr mask;
    {
        CDIBFactoryLock factory;
        if (factory.IsValid())
            mask = factory->GetGreyDIB(width, height, nullptr);
    }
    if (mask.IsNull() || !mask->GetBits())
    {
        source.Release();
        return CDIBPtr();
    }
    std::memset(mask->GetBits(), 0, mask->GetImageSize());
    const MagicWandSeed seed = MakeSeed(wand.seedColor);

    if (wand.contiguous)
    {
        if (wand.seedX >= 0 && wand.seedX < width && wand.seedY >= 0 && wand.seedY < height)
            FillConnected(*input, *mask, wand.seedX, height - wand.seedY - 1, seed, wand.tolerance, wand.mode);
    }
    else
    {
        // Every row on its own: blocks of rows shared among the threads.
        const int threads = std::max(1, std::min(GetThreadCount(), height));
        auto block = [&](int t, int) {
            const int first = static_cast<int>(static_cast<long long>(height) * t / threads);
            const int end = static_cast<int>(static_cast<long long>(height) * (t + 1) / threads);
            for (int row = first; row < end; ++row)
            {
                const BYTE* in = input->GetScanLine(row);
                BYTE* out = mask->GetScanLine(row);
                for (int x = 0; x < width; ++x)
                    if (IsSimilar(in + 3 * size_t(x), seed, wand.tolerance, wand.mode))
                        out[x] = 255;
            }
        };
        win32::RunPoolTasks(threads, threads - 1, block);
    }
    source.Release();
    return mask;
}
