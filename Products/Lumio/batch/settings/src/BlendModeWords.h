// The words of the fifteen blend modes, in their order (0 "normal" to 14
// "luminosity"), shared by the image overlay (numbered from 10) and the text
// and box effects (numbered from 4).
#pragma once

#include "Platform/win32/Types.h"

inline constexpr const WCHAR* kBlendModeWords[] = {
    u"normal",  u"screen",     u"multiply",   u"dodge", u"burn",      u"overlay", u"difference", u"darken",
    u"lighten", u"hard light", u"soft light", u"hue",   u"saturation", u"color",  u"luminosity"};
