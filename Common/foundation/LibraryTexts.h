// The texts each library ships in a language file of its own.
//
// A program loads its own language library ("<language>/<program>.lrs") as
// the default resource module; a library's texts (field names, group names,
// units, messages) live in "<language>/<library>.lrs" beside the program.
// Numbers are only unique within one file (the program's "Size" and the
// metadata's "Exposure Time" share a number), so a library asks its own
// files and never the program's.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Platform/win32/Types.h"

#include <initializer_list>

// The language folder the program's own library came from (a decimal
// language identifier such as 1033 or 2052). Until a program says, 1033.
void SetProgramLanguage(LANGID language);
LANGID GetProgramLanguage();

// The library's language file, "<program folder>/<language>/<name>.lrs",
// or the English one (1033) where that language has none; null when neither
// is installed. Loaded on first use and kept for the life of the process.
HINSTANCE LibraryTexts(const char* name);

// The first of the libraries' files holding the text; the default module
// (a test's or program's texts) only where none of them is installed.
CWideString LoadLibraryString(std::initializer_list<HINSTANCE> libraries, UINT id);
