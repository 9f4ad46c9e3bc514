#include "Common/items/SidecarState.h"

#include "Common/items/Asset.h"
#include "Common/items/DirEntry.h"

namespace
{
// The asset of a file item, or null.
CAsset* FileAssetOf(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull() || entry->IsFolder(FALSE, FALSE, FALSE))
        return nullptr;
    return entry->GetAsset();
}
} // namespace

bool QuerySidecarState(const DirEntryRefCountPtr& entry, int kind)
{
    CAsset* asset = FileAssetOf(entry);
    if (kind != kSidecarDevelopSettings || !asset || asset->IsWritableFormat())
        return false;
    return entry->GetDevelopSettings().GetLength() > 0;
}

bool QuerySidecarStateEx(const DirEntryRefCountPtr& entry, int kind)
{
    CAsset* asset = FileAssetOf(entry);
    if (kind != kSidecarDevelopSettings || !asset || !asset->IsWritableFormat())
        return false;
    CWideString settings;
    return asset->GetOriginalDevelopSettings(settings) && settings.GetLength() > 0;
}
