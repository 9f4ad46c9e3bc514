// The shadow and highlight and the sharpness readers (BatchLCEImpl.h).
#include "Products/Lumio/batch/settings/BatchLCEImpl.h"

void CBatchLCEImpl::Read(CBatchLCE* target, const xercesc_3_2::DOMNode* element)
{
    if (!Begin(target, element, kKeyPrefix))
        return;
    ReadBool(u"@Activated", target, &CBatchLCE::SetActivated);
    ReadInt(u"@BrighteningEnable", target, &CBatchLCE::SetBrighteningEnable);
    ReadInt(u"@BrighteningLevel", target, &CBatchLCE::SetBrighteningLevel);
    ReadInt(u"@BrighteningCompression", target, &CBatchLCE::SetBrighteningCompression);
    ReadInt(u"@DarkeningEnable", target, &CBatchLCE::SetDarkeningEnable);
    ReadInt(u"@DarkeningLevel", target, &CBatchLCE::SetDarkeningLevel);
    ReadInt(u"@DarkeningCompression", target, &CBatchLCE::SetDarkeningCompression);
    ReadInt(u"@ColorBoost", target, &CBatchLCE::SetColorBoost);
    ReadBool(u"@UseExposureWarning", target, &CBatchLCE::SetUseExposureWarning);
    ReadBool(u"@UseAutoSettings", target, &CBatchLCE::SetUseAutoSettings);
    End();
}

void CBatchSharpnessImpl::Read(CBatchSharpness* target, const xercesc_3_2::DOMNode* element)
{
    if (!Begin(target, element, kKeyPrefix))
        return;
    ReadInt(u"@Amount", target, &CBatchSharpness::SetAmount);
    ReadInt(u"@Radius", target, &CBatchSharpness::SetRadius);
    ReadInt(u"@Threshold", target, &CBatchSharpness::SetThreshold);
    ReadBool(u"@Activated", target, &CBatchSharpness::SetActivated);
    ReadBool(u"@SoftenThreshold", target, &CBatchSharpness::SetSoftenThreshold);
    End();
}
