// The device watcher's own texts, dialogs, menus and pictures: the
// resources "2052/Portwatch.lrs" beside the program (its Chinese texts).
#pragma once

#include "Platform/win32/Types.h"

#include <string>

// Loads the resources from the folder ("" the program's own); false when
// the file is missing or malformed.
bool LoadWatcherResources(const std::u16string& folder = u"");
void FreeWatcherResources();
HINSTANCE GetWatcherResources();
// Text `id`, at most `most` characters; "" when missing.
std::u16string LoadWatcherString(UINT id, int most = 1023);
