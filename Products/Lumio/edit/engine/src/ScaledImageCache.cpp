/*
 * Keeps scaled copies of one source picture, ordered from most to least recently used.
 * GetScaledImage searches by size, and on a miss has MakeScaled pick a scaler by pixel format and
 * quality, then stores the result at the front. Separately, DraftLevelStats turns a measured time
 * into a draft level, and FeatherCache holds its own duplicate of a blurred mask.
 */
#include "Products/Lumio/edit/engine/ScaledImageCache.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/Scale.h"

#include <algorithm>

CCachedScaledImageFactory::CCachedScaledImageFactory(CDIBPtr picture, int most)
    : source(std::move(picture)), capacity(std::max(1, most))
{
}

CCachedScaledImageFactory::~CCachedScaledImageFactory() = default;

CDIBPtr CCachedScaledImageFactory::MakeScaled(int width, int height, BOOL allowReduced, bool* reduced) const
{
    *reduced = false;
    if (source.IsNull())
        return CDIBPtr();
    const int mode = highQuality ? kModeHighQuality : kModeFast;
    const int format = source->GetPixelFormat();
    if (allowReduced && (format == PF_RGB48 || format == PF_GREY16))
    {
        // The 16-bit source is brought down to 8 bits per channel before scaling, and reduced is
        // set only once both steps succeed.
        const CDIBPtr eight = format == PF_RGB48 ? IP_ConvertRGB16To24(source, nullptr, nullptr)
                                                 : IP_ConvertGrey16To24(source, nullptr, nullptr);
        CDIBPtr scaled;
        if (eight.IsNull() || !IP_ScaleDIBTo24(eight, width, height, &scaled))
            return CDIBPtr();
        *reduced = true;
        return scaled;
    }
    if (format == PF_RGB24 && mode == kModeFast)
    {
        CDIBPtr scaled;
        return IP_ScaleDIBTo24(source, width, height, &scaled) ? scaled : CDIBPtr();
    }
    return IP_ResampleDIB(source, width, height, mode, nullptr, nullptr);
}

CDIBPtr CCachedScaledImageFactory::GetScaledImage(int width, int height, BOOL allowReduced)
{
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const ScaledImageEntry& e = entries[i];
        // A full-depth entry serves both kinds of caller, a reduced one only those that allow it,
        // so one size can be stored twice.
        if (e.width == width && e.height == height && (!e.reduced || allowReduced))
        {
            // Moves the hit to the front and keeps the others in order: A B C with a hit on C
            // becomes C A B. The reference e then names a different entry, hence the return
            // through front().
            std::rotate(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(i),
                        entries.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return entries.front().picture;
        }
    }
    ScaledImageEntry made;
    made.width = width;
    made.height = height;
    made.picture = MakeScaled(width, height, allowReduced, &made.reduced);
    // A failed picture is not kept: the size is tried again next time.
    if (made.picture.IsNull())
        return CDIBPtr();
    // Capacity is at least 1, so there is an entry to drop here, the least recently used.
    if (static_cast<int>(entries.size()) >= capacity)
        entries.pop_back();
    entries.insert(entries.begin(), made);
    return made.picture;
}

void DraftLevelStats::Update(int elapsedMs, int num, int den, BOOL cancelled)
{
    lastElapsedMs = elapsedMs;
    // A cancelled run over budget raises the level by just one step, as its time does not cover
    // the whole work.
    if (cancelled && elapsedMs > kBudgetMs)
        level = std::clamp(level + 1, 1, kMostLevel);
    else if (elapsedMs > 0)
    {
        // The bounds are 1 / n^2 for n = 10 down to 2.
        struct Step
        {
            double below;
            int level;
        };
        static const Step steps[] = {{0.01, 10}, {0.01234, 9}, {0.015625, 8}, {0.0204, 7}, {0.0277, 6},
                                     {0.04, 5},  {0.0625, 4},  {0.111, 3},    {0.25, 2}};
        // At ten times the budget x is 0.1, and the first bound above it is 0.111, giving level 3.
        // The bounds must stay ascending for this. From 0.25 up no bound matches and the level
        // stays, apart from the clamp.
        const double x = double(kBudgetMs) / double(elapsedMs);
        for (const Step& s : steps)
            if (x < s.below)
            {
                level = s.level;
                break;
            }
        level = std::clamp(level, 1, kMostLevel);
    }
    zoomNum = num;
    zoomDen = den;
}

FeatherCache::FeatherCache(const CDIBPtr& blurred)
{
    if (!blurred.IsNull())
    {
        CDIBFactoryLock factory;
        mask = factory->DuplicateDIB(blurred);
    }
}
