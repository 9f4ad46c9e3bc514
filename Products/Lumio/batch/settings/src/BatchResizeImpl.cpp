// The resize reader (BatchResizeImpl.h).
#include "Products/Lumio/batch/settings/BatchResizeImpl.h"

// Fills a CBatchPlusResize from its XML element. Begin tabulates the element under the key prefix,
// the reads in between hand values to the setters, and End clears the table. A null target or
// element ends the work before anything is changed.
void CBatchResizeImpl::Read(CBatchPlusResize* target, const xercesc_3_2::DOMNode* element)
{
    if (!Begin(target, element, kKeyPrefix))
        return;
    using R = CBatchPlusResize;
    ReadBool(u"@activated", target, &R::SetActivated);
    ReadName(u"@type", target, &R::SetTypeWord);
    ReadName(u"@resampling", target, &R::SetResamplingWord);
    ReadName(u"@reduce-enlarge", target, &R::SetReduceEnlargeWord);
    ReadName(u"@aspect-handling", target, &R::SetAspectWord);
    ReadName(u"@fit", target, &R::SetFitWord);
    // The four size groups, from MegaPixels to PrintDimensions, are read whatever word @type
    // holds, so switching the type later finds their values in place.
    ReadDouble(u".MegaPixels@megapixels", target, &R::SetMegaPixels);
    ReadDouble(u".Percent@width", target, &R::SetPercentWidth);
    ReadDouble(u".Percent@height", target, &R::SetPercentHeight);
    ReadInt(u".PixelDimensions@width", target, &R::SetPixelWidth);
    ReadInt(u".PixelDimensions@height", target, &R::SetPixelHeight);
    ReadDouble(u".PrintDimensions@width", target, &R::SetPrintWidth);
    ReadDouble(u".PrintDimensions@height", target, &R::SetPrintHeight);
    ReadName(u".PrintDimensions@unit", target, &R::SetUnitWord);
    ReadInt(u".PrintDimensions@dpi", target, &R::SetDpi);
    ReadInt(u".BarColor@red", target, &R::SetBarRed);
    ReadInt(u".BarColor@green", target, &R::SetBarGreen);
    ReadInt(u".BarColor@blue", target, &R::SetBarBlue);
    End();
}
