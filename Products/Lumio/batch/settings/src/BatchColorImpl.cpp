// The colour reader (BatchColorImpl.h).
#include "Products/Lumio/batch/settings/BatchColorImpl.h"

// Reads the colour settings from a profile element between Begin and End, passing plain numbers to
// the setters and words to the by-name setters, which look them up.
void CBatchColorImpl::Read(CBatchColor* target, const xercesc_3_2::DOMNode* element)
{
    if (!Begin(target, element, kKeyPrefix))
        return;
    using C = CBatchColor;
    ReadBool(u"@Activated", target, &C::SetActivated);
    ReadName(u"@CurrentTab", target, &C::SetTabByName);
    // Keys starting with "@" are attributes of Color itself; this one and those below go through a
    // child element.
    ReadInt(u".ColorCast@Strength", target, &C::SetStrength);
    ReadInt(u".ColorCast@Tint", target, &C::SetTint);
    ReadInt(u".ColorCast@Temperature", target, &C::SetTemperature);
    ReadName(u".ColorCast@WhitePoint", target, &C::SetWhitePointByName);
    // The cast colour: the attributes of the Channels element inside Color.
    ReadInt(u".Channels@red", target, &C::SetRed);
    ReadInt(u".Channels@green", target, &C::SetGreen);
    ReadInt(u".Channels@blue", target, &C::SetBlue);
    ReadInt(u".Saturation@Saturation", target, &C::SetSaturation);
    End();
}
