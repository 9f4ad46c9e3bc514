// The device watcher's own texts, dialogs, menus and pictures: the
// resources "<language>/Portwatch.lrs" beside the program, in the language
// the installation's other programs speak (ProgramLanguage of
// Products/Lumio/app/LanguageLibrary.h, "1033" unless the installation says
// otherwise): English (1033) or Chinese (2052).
#pragma once

#include "Platform/win32/Types.h"

#include <string>

// Loads the resources from the language's sub-folder of the folder ("" the
// program's own); false when the file is missing or malformed.
bool LoadWatcherResources(const std::u16string& folder = u"");
void FreeWatcherResources();
HINSTANCE GetWatcherResources();
// Text `id`, at most `most` characters; "" when missing.
std::u16string LoadWatcherString(UINT id, int most = 1023);
