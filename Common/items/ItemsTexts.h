// The item library's texts: "Items.lrs" in the program's language folder
// (messages, units, dialogs), then the metadata library's (the group and
// size-class names the grouping shares with the metadata fields).
#pragma once

#include "Common/foundation/CWideString.h"
#include "Platform/win32/Types.h"

HINSTANCE ItemsLibraryTexts();
CWideString LoadItemsString(UINT id);
// The text, or `fallback` when the library has none (no text installed).
CWideString LoadItemsStringOr(UINT id, const char16_t* fallback);
