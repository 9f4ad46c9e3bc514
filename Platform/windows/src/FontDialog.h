// The layer's font dialog behind ChooseFontW (src only).
#pragma once

#include "Platform/windows/CommonDialogs.h"

namespace win
{
// Its controls, as the desktop's font dialog numbers them.
enum FontDialogControl : int
{
    kFontFaceList = 1136,
    kFontStyleList = 1137,
    kFontSizeList = 1138,
    kFontColourList = 1139,
    kFontStrikeOut = 1040,
    kFontUnderline = 1041,
    kFontEffects = 1072,
    kFontColourLabel = 1091,
    kFontSample = 1092,
};
// Runs it modally over the request's owner: true for OK, with the font (and
// the colour with CF_EFFECTS) in `answer`.
bool RunFontDialog(const CommonDialogRequest& request, CommonDialogAnswer& answer);
} // namespace win
