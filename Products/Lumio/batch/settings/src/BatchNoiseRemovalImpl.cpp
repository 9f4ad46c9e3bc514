// The noise removal reader (BatchNoiseRemovalImpl.h).
#include "Products/Lumio/batch/settings/BatchNoiseRemovalImpl.h"

void CBatchNoiseRemovalImpl::Read(CBatchNoiseRemoval* target, const xercesc_3_2::DOMNode* element)
{
    if (!Begin(target, element, kKeyPrefix))
        return;
    using N = CBatchNoiseRemoval;
    ReadBool(u"@Activated", target, &N::SetActivated);
    ReadInt(u"@Amount", target, &N::SetAmount);
    ReadInt(u"@Radius", target, &N::SetRadius);
    ReadInt(u"@ColorNoiseReduction", target, &N::SetColorNoiseReduction);
    ReadName(u"@Option", target, &N::SetOptionByName);
    End();
}
