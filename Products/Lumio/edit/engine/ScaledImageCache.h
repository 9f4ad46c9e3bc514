// The preview renderer's three small caches:
//
// - CCachedScaledImageFactory: reduced copies of the picture being edited at
//   the sizes the preview asks for, the most recently used first, so that
//   going back and forth between two zooms does not resample again;
// - DraftLevelStats: how much the fast first pass is reduced further (level
//   1-10, the preview's sides divided by it), chosen from how long the last
//   full-resolution pass took against a 30 ms budget;
// - FeatherCache: the last feathered selection mask and the radius it was
//   blurred with.
//
//     CCachedScaledImageFactory scaled(source, /*capacity=*/2);
//     scaled.highQuality = true;
//     CDIBPtr half = scaled.GetScaledImage(w / 2, h / 2, /*allowReduced=*/TRUE);
//
// User-interface thread only; no locks.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/win32/Types.h"

#include <vector>

class CCachedScaledImageFactory
{
public:
    struct ScaledImageEntry
    {
        CDIBPtr picture;
        int width = 0, height = 0;
        bool reduced = false; // made from the 8-bit form of a 16-bit-per-sample source
    };
    // The resampling modes of IP_ResampleDIB the factory uses.
    static constexpr int kModeHighQuality = 2, kModeFast = 3;

    CCachedScaledImageFactory(CDIBPtr source, int capacity);
    virtual ~CCachedScaledImageFactory();

    // The source at width x height: a kept copy of that size (a reduced one
    // only with allowReduced), else a new one kept in front. A picture that
    // cannot be made is not kept, so the next request tries again.
    CDIBPtr GetScaledImage(int width, int height, BOOL allowReduced);
    const std::vector<ScaledImageEntry>& GetEntries() const { return entries; }

    bool highQuality = false;

private:
    CDIBPtr MakeScaled(int width, int height, BOOL allowReduced, bool* reduced) const;

    std::vector<ScaledImageEntry> entries; // most recently used first
    CDIBPtr source;
    int capacity;
};

struct DraftLevelStats
{
    static constexpr int kMostLevel = 10;
    static constexpr int kBudgetMs = 30;

    int level = 1;
    int lastElapsedMs = 0;
    int zoomNum = 1, zoomDen = 1; // the view zoom the level was measured at

    void Reset() { *this = DraftLevelStats(); }
    int GetLevel() const { return level; }
    bool ZoomChanged(int num, int den) const { return num != zoomNum || den != zoomDen; }
    // After a pass: a cancelled one of more than 30 ms raises the level by
    // one; otherwise the level is about sqrt(elapsed / 30) (left alone when
    // the pass was quick enough or took no time).
    void Update(int elapsedMs, int num, int den, BOOL cancelled);
};

struct FeatherCache
{
    explicit FeatherCache(const CDIBPtr& blurred); // keeps a copy of its own
    void SetRadius(int r) { radius = r; }
    int GetRadius() const { return radius; }
    CDIBPtr GetMask() const { return mask; }

    CDIBPtr mask;
    int radius = 0;
};
