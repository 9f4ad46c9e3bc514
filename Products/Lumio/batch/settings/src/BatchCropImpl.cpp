// The crop reader (BatchCropImpl.h).
#include "Products/Lumio/batch/settings/BatchCropImpl.h"

// Reads the crop settings from a profile element between Begin and End; the proportion and
// orientation arrive as words that the setters look up, the custom terms as plain numbers one
// element deeper.
void CBatchCropImpl::Read(CBatchCrop* target, const xercesc_3_2::DOMNode* element)
{
    if (!Begin(target, element, kKeyPrefix))
        return;
    ReadBool(u"@Activated", target, &CBatchCrop::SetActivated);
    ReadName(u".ConstrainCroppingProportion@Proportion", target, &CBatchCrop::SetProportionWord);
    ReadName(u".ConstrainCroppingProportion@Orientation", target, &CBatchCrop::SetOrientationWord);
    ReadInt(u".ConstrainCroppingProportion.CustomProportion@Num", target, &CBatchCrop::SetCustomNum);
    ReadInt(u".ConstrainCroppingProportion.CustomProportion@Den", target, &CBatchCrop::SetCustomDen);
    End();
}
