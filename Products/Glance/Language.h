// The language resource library of the quick viewer, process-wide: every
// text, menu, dialog and bitmap comes from it. Null until start-up loads it.
#pragma once

#include "Platform/win32/Types.h"

#include <string>

HINSTANCE GetLanguageLibrary();
void SetLanguageLibrary(HINSTANCE library);
// Text `id` of the language library, at most `most` characters; "" when missing.
std::u16string LoadGlanceString(UINT id, int most = 255);
