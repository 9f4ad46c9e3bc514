// The metadata library's texts (field, group and value names, units):
// "Metadata.lrs" in the program's language folder.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Platform/win32/Types.h"

HINSTANCE MetadataLibraryTexts();
// The text from the module a caller names, or from the metadata library's
// own texts when it names none (null).
CWideString LoadMetadataString(HINSTANCE module, UINT id);
