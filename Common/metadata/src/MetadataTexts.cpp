/*
 * Looks up display strings by id, in the caller's module or, when that is null, the Metadata
 * language library.
 */
#include "Common/metadata/MetadataTexts.h"

#include "Common/foundation/LibraryTexts.h"
#include "Common/foundation/TextConvert.h"

HINSTANCE MetadataLibraryTexts() { return LibraryTexts("Metadata"); }

CWideString LoadMetadataString(HINSTANCE module, UINT id)
{
    return module ? LoadResourceString(module, id) : LoadLibraryString({MetadataLibraryTexts()}, id);
}
