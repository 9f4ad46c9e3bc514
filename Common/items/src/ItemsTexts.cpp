#include "Common/items/ItemsTexts.h"

#include "Common/foundation/LibraryTexts.h"
#include "Common/metadata/MetadataTexts.h"

HINSTANCE ItemsLibraryTexts() { return LibraryTexts("Items"); }

CWideString LoadItemsString(UINT id) { return LoadLibraryString({ItemsLibraryTexts(), MetadataLibraryTexts()}, id); }
