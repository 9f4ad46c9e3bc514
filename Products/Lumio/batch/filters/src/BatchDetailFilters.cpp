// The sharpness, noise removal and vignette filters.
#include "Products/Lumio/batch/filters/BatchDetailFilters.h"

#include "Common/imaging/Median.h"
#include "Common/imaging/PyramidNoiseRemoval.h"
#include "Products/Lumio/batch/profiles/ValueText.h"
#include "Products/Lumio/batch/settings/BatchLCE.h"
#include "Products/Lumio/batch/settings/BatchNoiseRemoval.h"
#include "Products/Lumio/batch/settings/BatchVignette.h"

// Sharpens, removes noise and adds a vignette, each by filling a parameter record from the
// settings and running an imaging class. Sharpening and the hybrid noise method also take the
// picture's scale, so that a reduced copy gets a proportionate effect. ScaledRadius does this for
// the sharpening radius: 10 at a scale of 1/4 is 2.5, plus 0.5 and cut to 3. A zero denominator
// leaves the radius unscaled.
int CBatchFilterSharpness::ScaledRadius(int radius, int scaleNumerator, int scaleDenominator)
{
    if (scaleDenominator == 0)
        return radius;
    return static_cast<int>(double(radius) * scaleNumerator / scaleDenominator + 0.5);
}

int CBatchFilterSharpness::Process(const CDIBPtr& input, CDIBPtr& output, int scaleNumerator, int scaleDenominator,
                                   const void*, int, int, const SIZE*, IP_ProgressCallback progress,
                                   void* progressContext, CBatchPlusOperation* settings, DirEntryRefCountPtr,
                                   const CBrowserOptions*)
{
    auto* sharpness = dynamic_cast<CBatchSharpness*>(settings);
    if (!sharpness || input.IsNull())
        return 0;
    CUnsharpMaskParams params;
    params.amount = *sharpness->GetAmount();
    params.radius = ScaledRadius(*sharpness->GetRadius(), scaleNumerator, scaleDenominator);
    params.threshold = *sharpness->GetThreshold();
    params.softThreshold = sharpness->GetSoftenThreshold();
    params.progress = progress;
    params.progressData = progressContext;
    // The sharpen object is a member and outlives this call, so its caching is turned off before
    // each run.
    sharpen.EnableCaching(0);
    // A small radius can vanish on a reduced picture: 2 at 1/10 gives 0.2 + 0.5, cut to 0. A plain
    // copy is then the result, and the filter still reports success.
    CDIBPtr result = params.radius != 0 ? sharpen.Run(input, params) : DuplicatePicture(input);
    if (result.IsNull())
    {
        BatchTrace(u"[BatchFilterSharpness.cpp 52] sharpness stopped or failed");
        return 0;
    }
    output = result;
    return 1;
}

int CBatchFilterNoiseRemoval::Process(const CDIBPtr& input, CDIBPtr& output, int scaleNumerator,
                                      int scaleDenominator, const void*, int, int, const SIZE*,
                                      IP_ProgressCallback progress, void* progressContext,
                                      CBatchPlusOperation* settings, DirEntryRefCountPtr, const CBrowserOptions*)
{
    const auto* noise = dynamic_cast<const CBatchNoiseRemoval*>(settings);
    if (input.IsNull() || !noise)
        return 0;
    noise->Dump();
    // The three median methods differ only in the mode passed here. The lambda captures by
    // reference, which holds because it is called only before Process returns.
    auto median = [&](int mode) {
        CMedian filter;
        CMedianParams params;
        params.mode = mode;
        params.progress = progress;
        params.progressData = progressContext;
        return filter.Run(input, params);
    };
    CDIBPtr result;
    switch (noise->GetMethod())
    {
    case CBatchNoiseRemoval::kX: result = median(MEDIAN_DIAGONAL_CROSS); break;
    case CBatchNoiseRemoval::kPlus: result = median(MEDIAN_CROSS); break;
    case CBatchNoiseRemoval::kSquare: result = median(MEDIAN_SQUARE); break;
    case CBatchNoiseRemoval::kHybrid:
    {
        CPyramidNoiseRemoval filter;
        CPyramidNoiseRemovalParams params;
        // The cast to double comes before the division; in integers a scale of 1/4 would become 0
        // instead of 0.25. A zero denominator counts as full scale.
        params.scale = scaleDenominator ? double(scaleNumerator) / scaleDenominator : 1.0;
        // Stored percentages become fractions, so an amount of 50 is passed as 0.5.
        params.luminanceAmount = noise->GetAmount() / 100.0;
        params.colorAmount = noise->GetColorNoiseReduction() / 100.0;
        params.progress = progress;
        params.progressData = progressContext;
        result = filter.Run(input, params);
        break;
    }
    case CBatchNoiseRemoval::kDespeckle:
    {
        CDespeckle filter;
        CDespeckleParams params;
        params.progress = progress;
        params.progressData = progressContext;
        result = filter.Run(input, params);
        break;
    }
    default:
        // A method no filter has: the picture goes on as it was.
        result = DuplicatePicture(input);
        break;
    }
    return TakeResult(result, output);
}

int CBatchFilterVignette::Process(const CDIBPtr& input, CDIBPtr& output, int, int, const void*, int, int,
                                  const SIZE*, IP_ProgressCallback progress, void* progressContext,
                                  CBatchPlusOperation* settings, DirEntryRefCountPtr, const CBrowserOptions*)
{
    const auto* v = dynamic_cast<const CBatchVignette*>(settings);
    if (input.IsNull() || !v)
        return 0;
    vignette.EnableCaching(0);
    CVignetteParams params;
    params.centerX = v->GetHorizontal();
    params.centerY = v->GetVertical();
    params.size = v->GetClear();
    params.transition = v->GetTransition();
    params.round = v->GetRound();
    // Both conditions must hold: settings that keep the outline flag but were not set by the
    // dialog give 0, which keeps the outline out of the finished picture.
    params.showOutline = v->GetShowOutline() && v->IsSetByDialog() ? 1 : 0;
    // RGB puts red in the lowest byte, so red 255, green 128, blue 0 becomes 0x0080FF.
    params.color = static_cast<int>(RGB(static_cast<BYTE>(v->GetRed()), static_cast<BYTE>(v->GetGreen()),
                                        static_cast<BYTE>(v->GetBlue())));
    params.operation = v->GetOperation();
    params.setting = v->GetSetting();
    params.progress = progress;
    params.progressData = progressContext;
    return TakeResult(vignette.Run(input, params), output);
}
