// The colour, channel mixer and sepia filters.
#include "Products/Lumio/batch/filters/BatchColourFilters.h"

#include "Common/imaging/Colorize.h"
#include "Common/imaging/develop/ColorTemperature.h"
#include "Products/Lumio/batch/settings/BatchChannelMixer.h"
#include "Products/Lumio/batch/settings/BatchColor.h"


// Turns the stored settings of an operation into parameters for an imaging class and runs it on
// the input. The colour and mixer filters first cast the generic settings to their own type; a
// null or foreign object casts to null and gives 0. Sepia reads no settings and works from two
// fixed constants. Each result goes through TakeResult, so a failed run leaves output as it was.
int CBatchFilterColor::Process(const CDIBPtr& input, CDIBPtr& output, int, int, const void*, int, int, const SIZE*,
                               IP_ProgressCallback progress, void* progressContext, CBatchPlusOperation* settings,
                               DirEntryRefCountPtr, const CBrowserOptions*)
{
    const auto* colour = dynamic_cast<const CBatchColor*>(settings);
    if (input.IsNull() || !colour)
        return 0;
    if (colour->GetCurrentTab() == CBatchColor::kTabSaturation)
    {
        CSaturation saturation;
        CSaturationParams params;
        params.saturation = colour->GetSaturation();
        // One pass is enough on this tab; the cast colour, strength and tint are not read.
        return TakeResult(saturation.Run(input, params), output);
    }
    // The cast tab and the white-point presets alike: the stored cast
    // colour, then the tint's colour at the same strength.
    CColorCast cast;
    CColorCastParams params;
    params.strength = colour->GetStrength();
    // The casts to BYTE keep the low eight bits, so a stored 256 would turn into 0, not 255.
    params.castColor.rgbBlue = static_cast<BYTE>(colour->GetBlue());
    params.castColor.rgbGreen = static_cast<BYTE>(colour->GetGreen());
    params.castColor.rgbRed = static_cast<BYTE>(colour->GetRed());
    params.progress = progress;
    params.progressData = progressContext;
    CDIBPtr first = cast.Run(input, params);
    // The tint pass takes this picture as its input, so a failure has to end here.
    if (first.IsNull())
        return 0;
    BYTE tint[3];
    IP_TintToRGBOffsets(colour->GetTint(), tint);
    // Only the colour changes between the passes; strength and the progress callback carry over.
    // The offsets are used in the order blue, green, red.
    params.castColor.rgbBlue = tint[0];
    params.castColor.rgbGreen = tint[1];
    params.castColor.rgbRed = tint[2];
    return TakeResult(cast.Run(first, params), output);
}

int CBatchFilterChannelMixer::Process(const CDIBPtr& input, CDIBPtr& output, int, int, const void*, int, int,
                                      const SIZE*, IP_ProgressCallback, void*, CBatchPlusOperation* settings,
                                      DirEntryRefCountPtr, const CBrowserOptions*)
{
    const auto* mix = dynamic_cast<const CBatchChannelMixer*>(settings);
    if (input.IsNull() || !mix)
        return 0;
    CChannelMixer mixer;
    CChannelMixerParams params;
    params.red = mix->GetRed();
    params.green = mix->GetGreen();
    params.blue = mix->GetBlue();
    params.brightness = mix->GetBrightness();
    return TakeResult(mixer.Run(input, params), output);
}

int CBatchFilterSepia::Process(const CDIBPtr& input, CDIBPtr& output, int, int, const void*, int, int, const SIZE*,
                               IP_ProgressCallback, void*, CBatchPlusOperation*, DirEntryRefCountPtr,
                               const CBrowserOptions*)
{
    if (input.IsNull())
        return 0;
    CColorize colorize;
    CColorizeParams params;
    params.hue = kSepiaHue;
    params.saturation = kSepiaSaturation;
    return TakeResult(colorize.Run(input, params), output);
}
