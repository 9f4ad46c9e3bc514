// The language library of a program: "<language>/<program name>.lrs" beside
// the program, the language being HKLM "SOFTWARE\Vor Systems\ResourceLangID"
// value <program path> ("1033" when missing).
#pragma once

#include "Platform/win32/Types.h"

#include <string>

// The language of a program's texts: the value named by the program's path
// under HKLM "SOFTWARE\Vor Systems\ResourceLangID", "1033" when missing or
// empty.
std::u16string ProgramLanguage(const std::u16string& programPath);

// Loads the running program's language library. On success the language
// becomes the thread locale and the program's folder the current one; null
// when the program has no folder or the library cannot be loaded.
HINSTANCE LoadProgramLanguageLibrary();
