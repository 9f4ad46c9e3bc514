// The vignette reader (BatchVignetteImpl.h).
#include "Products/Lumio/batch/settings/BatchVignetteImpl.h"

void CBatchVignetteImpl::Read(CBatchVignette* target, const xercesc_3_2::DOMNode* element)
{
    // If Begin returns false the function ends before a single setter is called, and End is
    // skipped as well.
    if (!Begin(target, element, kKeyPrefix))
        return;
    using V = CBatchVignette;
    ReadInt(u"@Clear", target, &V::SetClear);
    ReadInt(u"@Horizontal", target, &V::SetHorizontal);
    ReadInt(u"@Vertical", target, &V::SetVertical);
    ReadInt(u"@Transition", target, &V::SetTransition);
    // The part before @ names a child element, so these three values come from Filter and not from
    // the vignette element itself.
    ReadInt(u".Filter@red", target, &V::SetRed);
    ReadInt(u".Filter@green", target, &V::SetGreen);
    ReadInt(u".Filter@blue", target, &V::SetBlue);
    ReadBool(u"@Activated", target, &V::SetActivated);
    ReadBool(u"@ShowOutline", target, &V::SetShowOutline);
    ReadBool(u"@Round", target, &V::SetRound);
    ReadInt(u"@Setting", target, &V::SetSetting);
    ReadName(u"@Operation", target, &V::SetOperationByName);
    End();
}
