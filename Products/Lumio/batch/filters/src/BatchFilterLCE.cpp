// The local contrast enhancement filter.
#include "Products/Lumio/batch/filters/BatchFilterLCE.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace
{
// Settings are stored in hundredths; this turns them into factors and back again.
constexpr int kLevelScale = 100;
constexpr int kChannelMode = 1; // the maps' planes: darkest and brightest channel
constexpr int kKernelMode = 2;  // the maps' smoothing kind
constexpr int kAutoLevel = 100;
constexpr int kAutoColorBoost = 67;
} // namespace

CBatchFilterLCE::CBatchFilterLCE()
{
    enhancement.SetMode(true);
}

// Turns a stored level into a strength, with 0 for a side that is switched off. Up to 100 it is
// linear, so 50 gives 0.5. Above that it climbs four times as fast: 150 is 1.5, then 0.5 * 4 + 1 =
// 3. The two parts meet at 1, so there is no jump.
double CBatchFilterLCE::Level(int enable, int level)
{
    if (!enable)
        return 0.0;
    double l = double(level) / kLevelScale;
    if (l > 1)
        l = (l - 1) * 4 + 1;
    return l;
}

// Squares the setting, so 50 gives 0.25. The automatic values in Process use the square root to
// undo this; change both together.
double CBatchFilterLCE::Compression(int setting)
{
    const double k = double(setting) / kLevelScale;
    return k * k;
}

// Half the shorter side: 4000 by 3000 gives 1500. It follows the input's own size, so a reduced
// picture gets a smaller radius.
int CBatchFilterLCE::Radius(int width, int height)
{
    return std::min(width, height) / 2;
}

int CBatchFilterLCE::Process(const CDIBPtr& input, CDIBPtr& output, int, int, const void*, int, int, const SIZE*,
                             IP_ProgressCallback progress, void* progressContext, CBatchPlusOperation* given,
                             DirEntryRefCountPtr, const CBrowserOptions*)
{
    if (input.IsNull())
        return 0;
    settings = dynamic_cast<CBatchLCE*>(given);
    if (!settings)
        return 0;
    // Caching is off on the run that works out the automatic values and on for later ones. This
    // has to be set before Prepare.
    enhancement.EnableCaching(recompute == 1 ? 0 : 1);
    const int radius = Radius(input->GetWidth(), input->GetHeight());
    const int warning = settings->GetUseExposureWarning() && settings->IsSetByDialog() ? 1 : 0;
    double brightening[256], darkening[256];
    std::fill(brightening, brightening + 256, 1.0);
    std::fill(darkening, darkening + 256, 1.0);
    try
    {
        // The radius, channel mode and kernel mode given here are repeated in the parameters for
        // Run, so a change to one must be made in both places.
        if (!enhancement.Prepare(input, radius, radius, kChannelMode, kKernelMode, /*stretchMaps=*/0, progress,
                                 progressContext, 0.0f, 1.0f))
            return 0;
    }
    catch (const std::exception&)
    {
        return 0;
    }
    // The curve object needs the histograms that Prepare made, and must have them before it is
    // asked for the automatic compression.
    curve.SetHistograms(enhancement.GetBrighteningHistogram(), enhancement.GetDarkeningHistogram());
    if (recompute == 1)
    {
        auto automatic = [](double compression) {
            // The inverse of Compression, rounded to a whole setting: 0.25 has the root 0.5 and is
            // stored as 50.
            return static_cast<int>(std::sqrt(compression) * kLevelScale + 0.5);
        };
        autoSettings.SetBrighteningCompression(automatic(curve.GetAutomaticBrighteningCompression()));
        autoSettings.SetDarkeningCompression(automatic(curve.GetAutomaticDarkeningCompression()));
        autoSettings.SetBrighteningLevel(kAutoLevel);
        autoSettings.SetDarkeningLevel(kAutoLevel);
        autoSettings.SetColorBoost(kAutoColorBoost);
        // From here on the stored automatic values are reused until recompute is set to 1 again.
        recompute = 0;
    }
    // Writes the automatic values into the caller's settings object, replacing what it held. The
    // lines below then read one source in both cases.
    if (settings->GetUseAutoSettings() == 1)
    {
        settings->SetDarkeningCompression(*autoSettings.GetDarkeningCompression());
        settings->SetBrighteningCompression(*autoSettings.GetBrighteningCompression());
        settings->SetDarkeningLevel(*autoSettings.GetDarkeningLevel());
        settings->SetBrighteningLevel(*autoSettings.GetBrighteningLevel());
        settings->SetColorBoost(*autoSettings.GetColorBoost());
    }
    const double bk = Compression(*settings->GetBrighteningCompression());
    const double bl = Level(settings->GetBrighteningEnable(), *settings->GetBrighteningLevel());
    const double dk = Compression(*settings->GetDarkeningCompression());
    const double dl = Level(settings->GetDarkeningEnable(), *settings->GetDarkeningLevel());
    curve.SetBrighteningParams(bk, kBrighteningFraction, bl, kCurvePoints, nullptr);
    curve.SetDarkeningParams(dk, kDarkeningFraction, dl, kCurvePoints, nullptr);
    curve.GetBrighteningCurve(brightening);
    curve.GetDarkeningCurve(darkening);
    CLCEParams params;
    // The record points at the two local arrays, which have to last until Run returns.
    params.brighteningCurve = brightening;
    params.darkeningCurve = darkening;
    params.maxMapRadius = params.minMapRadius = radius;
    params.channelMix = *settings->GetColorBoost();
    params.perceptual = params.channelMode = params.scaleDarkening = 1;
    params.kernelMode = kKernelMode;
    params.showClipping = warning;
    params.progress = progress;
    params.progressData = progressContext;
    return TakeResult(enhancement.Run(input, params), output);
}
