// The exposure filter (BatchFilterExposure.h).
#include "Products/Lumio/batch/filters/BatchFilterExposure.h"

#include "Common/imaging/ColourFilters.h"
#include "Products/Lumio/batch/settings/BatchExposure.h"

#include <array>
#include <cmath>
#include <vector>

namespace
{
// Decides both the level scaling and the curve length. Only PF_RGB48 counts as 16-bit; every other
// format keeps the 8-bit ranges.
bool Is16Bit(int pixelFormat) { return pixelFormat == PF_RGB48; }

// Levels are stored on the 8-bit scale and are stretched only for a 16-bit picture. Adding 0.5 and
// taking the floor rounds halves up, so a product of 2.5 becomes 3. The cast to double keeps the
// multiplication out of integer arithmetic.
int ScaleLevel(int level, int pixelFormat)
{
    return Is16Bit(pixelFormat)
               ? static_cast<int>(std::floor(level * static_cast<double>(CBatchFilterExposure::kLevelScale16) + 0.5))
               : level;
}

// The warning colours are for the operation's page only.
int WarningFlag(int warning, const CBatchExposure& settings) { return warning && settings.IsSetByDialog() ? 1 : 0; }

// Reads the pixel format from the input, so the input must not be empty; Process checks that
// before it calls any of these helpers. The format goes to LevelsRecord, which puts the levels on
// the picture's own scale.
CDIBPtr ApplyLevelsMode(const CDIBPtr& input, const CBatchExposure& settings, IP_ProgressCallback progress,
                        void* context)
{
    const int format = input->GetPixelFormat();
    const int warning = WarningFlag(settings.GetLevelWarning(), settings);
    if (settings.GetLevelChannel() == CBatchExposure::kLevelLuminance)
        return IP_ApplyLevels(input, CBatchFilterExposure::LevelsRecord(settings, CBatchExposure::kLuminance, format),
                              progress, context, warning);
    // A colour channel was current on the page: all three records apply.
    return IP_ApplyChannelLevels(input,
                                 CBatchFilterExposure::LevelsRecord(settings, CBatchExposure::kChannelRed, format),
                                 CBatchFilterExposure::LevelsRecord(settings, CBatchExposure::kChannelGreen, format),
                                 CBatchFilterExposure::LevelsRecord(settings, CBatchExposure::kChannelBlue, format),
                                 progress, context, warning);
}

CDIBPtr ApplyAutoMode(const CDIBPtr& input, const CBatchExposure& settings, IP_ProgressCallback progress,
                      void* context)
{
    IP_Histogram histogram;
    // The histogram comes first because both colour branches at the end read it. If it can't be
    // calculated, the empty picture returned here makes Process give 0, for grey pictures too.
    if (!histogram.Calculate(input, progress, context))
        return CDIBPtr();
    const double clip = settings.GetAutoStrengthReal();
    // Any option other than kAutoContrastAndColor takes the contrast-only path.
    const bool levels = settings.GetAutoOption() == CBatchExposure::kAutoContrastAndColor;
    // Grey pictures use the calls that take neither the histogram nor the warning flag. The same
    // clip value is passed for both ends in all four calls.
    if (input->GetPixelFormat() == PF_GREY8)
        return levels ? IP_AutoLevels(input, clip, clip, progress, context)
                      : IP_AutoContrast(input, clip, clip, progress, context);
    const int warning = WarningFlag(settings.GetAutoWarning(), settings);
    return levels ? IP_AutoLevelsWithHistogram(input, clip, clip, histogram, progress, context, warning)
                  : IP_AutoContrastWithHistogram(input, clip, clip, histogram, progress, context, warning);
}

CDIBPtr ApplyCurvesMode(const CDIBPtr& input, CBatchExposure& settings, IP_ProgressCallback progress,
                        void* context)
{
    // A curve table needs one entry for each possible sample value: 65536 for 16-bit samples, 256
    // for 8-bit ones.
    const int length = Is16Bit(input->GetPixelFormat()) ? 65536 : 256;
    std::array<std::vector<int>, 4> tables; // RGB, red, green, blue
    if (!settings.BuildCurveTables(length, tables))
        return CDIBPtr();
    CCurves curves;
    CCurvesParams params;
    // The parameters hold bare pointers into the vectors, so tables must stay alive and unresized
    // until Run returns. The order of the four tables is fixed: master, red, green, blue.
    params.masterCurve = tables[0].data();
    params.redCurve = tables[1].data();
    params.greenCurve = tables[2].data();
    params.blueCurve = tables[3].data();
    params.showClipping = WarningFlag(settings.GetCurveWarning(), settings);
    params.progress = progress;
    params.progressData = context;
    return curves.Run(input, params);
}
} // namespace

// Builds the record for the brightness tab. Black and white span the full range of the picture's
// depth, so the change comes from the other fields alone. Exposure and fill light are stored in
// hundredths: 150 becomes 1.5 and 25 becomes 0.25. Contrast and brightness go through unscaled.
IP_LevelsRecord CBatchFilterExposure::BrightnessRecord(const CBatchExposure& settings, int pixelFormat)
{
    IP_LevelsRecord record;
    record.black = 0;
    record.white = Is16Bit(pixelFormat) ? kWhite16 : kWhite8;
    record.contrast = settings.GetContrast();
    record.brightness = settings.GetBrightness();
    record.exposure = settings.GetExposure() / 100.0;
    record.gamma = settings.GetGammaReal();
    record.fill = settings.GetFillLight() / 100.0;
    return record;
}

// Makes the record for one channel, or for luminance. Black and white follow the picture's depth
// through ScaleLevel, while gamma has no depth and is copied as it is.
IP_LevelsRecord CBatchFilterExposure::LevelsRecord(const CBatchExposure& settings, int channel, int pixelFormat)
{
    const CBatchExposure::LevelRecord& level = settings.GetLevel(channel);
    IP_LevelsRecord record;
    record.black = ScaleLevel(level.black, pixelFormat);
    record.white = ScaleLevel(level.white, pixelFormat);
    record.gamma = level.gamma;
    return record;
}

int CBatchFilterExposure::Process(const CDIBPtr& input, CDIBPtr& output, int, int, const void*, int, int, const SIZE*,
                                  IP_ProgressCallback progress, void* progressContext, CBatchPlusOperation* settings,
                                  DirEntryRefCountPtr, const CBrowserOptions*)
{
    auto* exposure = dynamic_cast<CBatchExposure*>(settings);
    if (input.IsNull() || !exposure)
        return 0;
    // The current tab alone picks the mode, so values stored under the other tabs have no effect.
    // A tab without a case of its own is handled as brightness.
    switch (exposure->GetCurrentTab())
    {
    case CBatchExposure::kTabLevel: return TakeResult(ApplyLevelsMode(input, *exposure, progress, progressContext), output);
    case CBatchExposure::kTabAutoExposure:
        return TakeResult(ApplyAutoMode(input, *exposure, progress, progressContext), output);
    case CBatchExposure::kTabCurve:
        return TakeResult(ApplyCurvesMode(input, *exposure, progress, progressContext), output);
    default:
        return TakeResult(IP_ApplyLevels(input, BrightnessRecord(*exposure, input->GetPixelFormat()), progress,
                                         progressContext,
                                         WarningFlag(exposure->GetBrightnessWarning(), *exposure)),
                          output);
    }
}
