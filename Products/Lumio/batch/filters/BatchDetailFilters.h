// The detail filters: sharpness (the unsharp mask, its radius scaled to the
// working picture), noise removal (a median of one of three shapes, the
// pyramid noise removal or despeckle) and vignette (a clear area with the
// outside coloured or changed by an effect).
//
//     CBatchFilterSharpness sharpness; // radius 3 at a preview scale of 10/100: a copy
//
// Sharpness and noise removal depend on the preview's scale, so the preview
// renders them again when its view moves (IsViewDependent). Sharpness and
// vignette hold their image filter for their life and ask it not to reuse
// its caches on each call; noise removal makes its filter per call.
#pragma once

#include "Common/imaging/UnsharpMask.h"
#include "Common/imaging/Vignette.h"
#include "Products/Lumio/batch/filters/BatchBaseFilter.h"

class CBatchFilterSharpness : public CBatchBaseFilter
{
public:
    int IsViewDependent() const override { return 1; }
    int Process(const CDIBPtr& input, CDIBPtr& output, int scaleNumerator, int scaleDenominator,
                const void* region, int fullWidth, int fullHeight, const SIZE* maxSize, IP_ProgressCallback progress,
                void* progressContext, CBatchPlusOperation* settings, DirEntryRefCountPtr entry,
                const CBrowserOptions* optionsGroup) override;
    // The radius at a scale: radius x numerator / denominator, rounded half up.
    static int ScaledRadius(int radius, int scaleNumerator, int scaleDenominator);

private:
    CUnsharpMask sharpen;
};

class CBatchFilterNoiseRemoval : public CBatchBaseFilter
{
public:
    int IsViewDependent() const override { return 1; }
    // An unknown method gives a plain copy of the input.
    int Process(const CDIBPtr& input, CDIBPtr& output, int scaleNumerator, int scaleDenominator,
                const void* region, int fullWidth, int fullHeight, const SIZE* maxSize, IP_ProgressCallback progress,
                void* progressContext, CBatchPlusOperation* settings, DirEntryRefCountPtr entry,
                const CBrowserOptions* optionsGroup) override;
};

class CBatchFilterVignette : public CBatchBaseFilter
{
public:
    // The outline of the clear area only in a preview whose page set it
    // (ShowOutline and the settings' dialog flag both set).
    int Process(const CDIBPtr& input, CDIBPtr& output, int scaleNumerator, int scaleDenominator,
                const void* region, int fullWidth, int fullHeight, const SIZE* maxSize, IP_ProgressCallback progress,
                void* progressContext, CBatchPlusOperation* settings, DirEntryRefCountPtr entry,
                const CBrowserOptions* optionsGroup) override;

private:
    CVignette vignette;
};
