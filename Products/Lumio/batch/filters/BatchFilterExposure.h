// The exposure filter: the one of the exposure settings' four adjustments
// that the current tab names: brightness (any tab but the three below),
// levels (12: the luminance alone, or red, green and blue together),
// automatic exposure (13: automatic levels or contrast at the strength's
// clip percentage) and tone curves (14: the four curves' tables built for
// the picture's depth, then the curves filter). Clipped pixels show in the
// warning colours only where the tab's warning switch is on and the
// settings come from the operation's page (the dialog flag).
//
//     CBatchFilterExposure exposure;
//     exposure.Process(picture, out, 100, 100, nullptr, w, h, nullptr, progress, context, &settings, {}, nullptr);
//
// No members, no state. The curves mode holds the settings' lock while it
// copies the points and builds the tables (CBatchExposure::BuildCurveTables)
// and runs the curves filter on its own copies of them.
#pragma once

#include "Common/imaging/Levels.h"
#include "Products/Lumio/batch/filters/BatchBaseFilter.h"

class CBatchExposure;

class CBatchFilterExposure : public CBatchBaseFilter
{
public:
    // The maximum levels of a mode's record: 8 bits and 16 bits a channel.
    static constexpr int kWhite8 = 255;
    static constexpr int kWhite16 = 65535;
    // An 8-bit level scaled to 16 bits (255 × 257 = 65535).
    static constexpr int kLevelScale16 = 257;

    int Process(const CDIBPtr& input, CDIBPtr& output, int scaleNumerator, int scaleDenominator,
                const void* region, int fullWidth, int fullHeight, const SIZE* maxSize, IP_ProgressCallback progress,
                void* progressContext, CBatchPlusOperation* settings, DirEntryRefCountPtr entry,
                const CBrowserOptions* optionsGroup) override;

    // The brightness mode's record for a picture of that pixel format.
    static IP_LevelsRecord BrightnessRecord(const CBatchExposure& settings, int pixelFormat);
    // The levels mode's record of a channel (CBatchExposure::kLuminance ..
    // kChannelBlue), black and white scaled by 257 (rounded) for 16 bits.
    static IP_LevelsRecord LevelsRecord(const CBatchExposure& settings, int channel, int pixelFormat);
};
