#include "Common/imaging/effects/MagicWandSelector.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/HSLConversion.h"
#include "Platform/win32/WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace
{

double GreyLevel(const BYTE* pixel)
{
    return 0.59 * pixel[1] + 0.30 * pixel[2] + 0.11 * pixel[0];
}

// The scan-line fill of the region connected to (x, row), over stored rows.
void FillConnected(const CDIB& picture, CDIB& mask, int seedX, int seedRow, const MagicWandSeed& seed,
                   int tolerance, int mode)
{
    const int width = picture.GetWidth(), height = picture.GetHeight();
    auto similar = [&](int x, int row) {
        return CMagicWandSelector::IsSimilar(picture.GetScanLine(row) + 3 * size_t(x), seed, tolerance, mode);
    };
    auto marked = [&](int x, int row) { return mask.GetScanLine(row)[x] != 0; };

    std::deque<POINT> pending;
    pending.push_back(POINT{seedX, seedRow});
    while (!pending.empty())
    {
        const POINT p = pending.back();
        pending.pop_back();
        const int y = p.y;
        int x0 = p.x;
        while (x0 > 0 && similar(x0 - 1, y))
            --x0;
        BYTE* out = mask.GetScanLine(y);
        if (out[x0] == 255)
            continue;
        const bool hasAbove = y + 1 < height, hasBelow = y > 0;
        if (hasAbove && !marked(x0, y + 1) && similar(x0, y + 1))
            pending.push_back(POINT{x0, y + 1});
        if (hasBelow && !marked(x0, y - 1) && similar(x0, y - 1))
            pending.push_back(POINT{x0, y - 1});
        bool gapAbove = false, gapBelow = false;
        for (int x = x0; x < width && similar(x, y); ++x)
        {
            out[x] = 255;
            // A run of the neighbouring row starts after a gap: fill it later.
            if (hasAbove && !marked(x, y + 1) && !similar(x, y + 1))
                gapAbove = true;
            else if (gapAbove)
            {
                pending.push_back(POINT{x, y + 1});
                gapAbove = false;
            }
            if (hasBelow && !marked(x, y - 1) && !similar(x, y - 1))
                gapBelow = true;
            else if (gapBelow)
            {
                pending.push_back(POINT{x, y - 1});
                gapBelow = false;
            }
        }
    }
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
