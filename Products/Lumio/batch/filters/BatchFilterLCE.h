// The local contrast enhancement (lighting) filter: shadows brightened and
// highlights darkened through the lighting filter and its two light curves,
// with automatic compressions worked out from the picture's histograms.
//
//     CBatchFilterLCE lce;
//     lce.ResetAutoSettings();              // the engine, before each picture
//     lce.Process(picture, out, ..., &settings, ...);
//     lce.GetAutoSettings();                // the values the page shows
//
// The automatic values are computed on the first call after construction
// or ResetAutoSettings and kept in a private settings object (written into
// the caller's settings while "use automatic settings" is on); calls in
// between reuse the analysis. Written on the calling thread; the page reads
// them after the preview's render ended.
#pragma once

#include "Common/imaging/LightCurve.h"
#include "Common/imaging/LocalContrastEnhancement.h"
#include "Products/Lumio/batch/filters/BatchBaseFilter.h"
#include "Products/Lumio/batch/settings/BatchLCE.h"

class CBatchFilterLCE : public CBatchBaseFilter
{
public:
    // The curves' fixed clipping fractions and point count.
    static constexpr double kBrighteningFraction = 0.005;
    static constexpr double kDarkeningFraction = 0.02;
    static constexpr int kCurvePoints = 5;

    CBatchFilterLCE();
    int Process(const CDIBPtr& input, CDIBPtr& output, int scaleNumerator, int scaleDenominator,
                const void* region, int fullWidth, int fullHeight, const SIZE* maxSize, IP_ProgressCallback progress,
                void* progressContext, CBatchPlusOperation* settings, DirEntryRefCountPtr entry,
                const CBrowserOptions* optionsGroup) override;
    CBatchPlusOperation* GetAutoSettings() override { return &autoSettings; }
    void ResetAutoSettings() override { recompute = 1; }

    // A curve's level: 0 when switched off; level / 100, above 1 stretched
    // four times (100 gives 1, 150 gives 3, 200 gives 5).
    static double Level(int enable, int level);
    // A compression setting as the curve takes it: (setting / 100) squared.
    static double Compression(int setting);
    // The neighbourhood radius of a picture: half its smaller side.
    static int Radius(int width, int height);

    int IsRecomputing() const { return recompute; }
    CLocalContrastEnhancement& GetEnhancement() { return enhancement; }

private:
    CLocalContrastEnhancement enhancement;
    CLCELightCurve curve;
    CBatchLCE autoSettings;
    CBatchLCE* settings = nullptr; // the current call's, not owned
    int recompute = 1;
};
