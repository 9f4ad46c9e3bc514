// The resize and crop filters: the size comes from the settings' rules
// (CBatchPlusResize::ComputeSize, CBatchCrop::ComputeCropRect), the pixels
// from the resampling filter, the bars routine and the crop.
//
//     CBatchFilterResize resize;
//     resize.MapSize(4000, 3000, &settings); // the size the picture will have
//
// A failed size computation or a crop without a rectangle answers 0 and
// leaves the output handle as it was. No members, no state.
#pragma once

#include "Products/Lumio/batch/filters/BatchBaseFilter.h"

class CBatchPlusResize;

class CBatchFilterResize : public CBatchBaseFilter
{
public:
    // The resampling filter's method of a resampling setting: 18 "box" gives
    // 0 ... 25 "zarozave" 7 (the detail-preserving scaler); any other value 5
    // (Lanczos).
    static int ResamplingMethod(int resampling);
    static constexpr int kFallbackMethod = 5;

    int Process(const CDIBPtr& input, CDIBPtr& output, int scaleNumerator, int scaleDenominator,
                const void* region, int fullWidth, int fullHeight, const SIZE* maxSize, IP_ProgressCallback progress,
                void* progressContext, CBatchPlusOperation* settings, DirEntryRefCountPtr entry,
                const CBrowserOptions* optionsGroup) override;
    // The output size (bars included) of the settings for width x height;
    // the size itself without settings or when the rules give none.
    SIZE MapSize(int width, int height, const CBatchPlusOperation* settings) const override;

    // The output and image sizes for a full-size picture, fitted into
    // maxSize (when given and smaller) with the image scaled alike; false
    // when the rules give none.
    static bool TargetSizes(const CBatchPlusResize& settings, int fullWidth, int fullHeight, const SIZE* maxSize,
                            SIZE& outer, SIZE& inner);
};

class CBatchFilterCrop : public CBatchBaseFilter
{
public:
    // Cuts the rectangle the settings give for the input's own size.
    int Process(const CDIBPtr& input, CDIBPtr& output, int scaleNumerator, int scaleDenominator,
                const void* region, int fullWidth, int fullHeight, const SIZE* maxSize, IP_ProgressCallback progress,
                void* progressContext, CBatchPlusOperation* settings, DirEntryRefCountPtr entry,
                const CBrowserOptions* optionsGroup) override;
    // The rectangle's size; the size itself without settings or a rectangle.
    SIZE MapSize(int width, int height, const CBatchPlusOperation* settings) const override;
};
