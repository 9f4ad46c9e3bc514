#include "Common/items/ItemsTexts.h"

#include "Common/foundation/LibraryTexts.h"
#include "Common/metadata/MetadataTexts.h"

HINSTANCE ItemsLibraryTexts() { return LibraryTexts("Items"); }

CWideString LoadItemsString(UINT id) { return LoadLibraryString({ItemsLibraryTexts(), MetadataLibraryTexts()}, id); }

CWideString LoadItemsStringOr(UINT id, const char16_t* fallback)
{
    const CWideString text = LoadItemsString(id);
    return text.GetLength() > 0 ? text : CWideString(fallback);
}
