#include "Common/VorBeacon/Beacon.h"

typBCResult CBeaconBase::ParseStaticPageXML(const char*)
{
    SetErrorString(BC_NOTIMPLEMENTED, u"static-page packages are not unpacked yet");
    return BC_NOTIMPLEMENTED;
}

typBCResult CBeaconBase::GetProductInfoXML(CStdStrW*)
{
    SetErrorString(BC_NOTIMPLEMENTED, u"the product-information tree is not built yet");
    return BC_NOTIMPLEMENTED;
}
