// The entry's companion file, its developed output and the values the
// metadata readers store.
#include "Common/foundation/PathUtil.h"
#include "Common/items/DirEntry.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/imaging/Image.h"
#include "Common/items/Asset.h"
#include "Common/items/DataCache.h"
#include "Common/items/DataManager.h"
#include "Common/items/ImageProxyUtil.h"
#include "Platform/win32/Files.h"
#include "FieldIds.h"

#include <string>

namespace
{
enum
{
    kFeatureDeveloped = 3,
};

bool IsFilePresent(const WCHAR* path)
{
    if (!path || !*path)
        return false;
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
} // namespace

BOOL CDirEntry::HasXmpSidecar(BOOL recheck)
{
    DirEntryRefCountPtr target;
    if (IsShortcut() && ShortcutTargetFor(target))
        return target->HasXmpSidecar(recheck);
    return !asset.IsNull() && asset->SidecarExists(recheck != 0);
}

CWideString CDirEntry::GetXmpSidecarPath(BOOL followShortcut)
{
    DirEntryRefCountPtr target;
    if (followShortcut && IsShortcut() && ShortcutTargetFor(target))
        return target->GetXmpSidecarPath(FALSE);
    return asset.IsNull() ? CWideString() : asset->GetSidecarPath();
}

DirEntryRefCountPtr CDirEntry::GetXmpSidecarEntry(BOOL followShortcut)
{
    const CWideString path = GetXmpSidecarPath(followShortcut);
    CDataManager* manager = GetDataManager();
    if (!manager || path.GetLength() == 0)
        return {};
    return manager->GetDirEntry(path.GetText());
}

BOOL CDirEntry::IsXmpFile() { return !asset.IsNull() && asset->IsXmpFile(); }

BOOL CDirEntry::IsRaw()
{
    DirEntryRefCountPtr target;
    if (IsShortcut() && ShortcutTargetFor(target))
        return target->IsRaw();
    return !asset.IsNull() && asset->IsRaw();
}

BOOL CDirEntry::HasDecoderForExtension()
{
    DirEntryRefCountPtr target;
    if (IsShortcut() && ShortcutTargetFor(target))
        return target->HasDecoderForExtension();
    return !asset.IsNull() && asset->HasDecoderForExtension();
}

CWideString CDirEntry::GetDevelopText(int access)
{
    DirEntryRefCountPtr target;
    if (IsShortcut() && ShortcutTargetFor(target))
        return target->GetDevelopText(access);
    return asset.IsNull() ? CWideString() : asset->GetDevelopSettings(access);
}

CWideString CDirEntry::GetAssetPolicyText(int access)
{
    DirEntryRefCountPtr target;
    if (IsShortcut() && ShortcutTargetFor(target))
        return target->GetAssetPolicyText(access);
    return asset.IsNull() ? CWideString() : asset->GetDevelopSettings(access);
}

CWideString CDirEntry::GetDevelopedOutputPath(BOOL canOpen)
{
    DirEntryRefCountPtr target;
    if (IsShortcut() && ShortcutTargetFor(target))
        return target->GetDevelopedOutputPath(canOpen);
    if (!IsFeatureAvailable(kFeatureDeveloped) || asset.IsNull())
        return {};
    double used = 0;
    if (!asset->GetNumber(kFieldRppUsed, &used, 3) || used == 0)
        return {};
    const CWideString folder = asset->GetFolderPath();
    const CWideString name = asset->GetName();
    if (folder.GetLength() == 0 || name.GetLength() == 0)
        return {};
    std::u16string path = pathutil::JoinPath<char16_t>(folder.GetText(), GetDevelopedFolderName().GetText());
    path += u'/';
    path += name.GetText();
    if (!canOpen)
        path += u".jpg";
    return IsFilePresent(path.c_str()) ? CWideString(path.c_str()) : CWideString();
}

bool ForgetDevelopedOutput(const DirEntryRefCountPtr& entry, CDataCache* cache, bool resetRppUsed)
{
    CAsset* asset = entry.IsNull() ? nullptr : entry->GetAsset();
    if (!asset || asset->IsWritableFormat())
        return true;
    const CWideString folder = asset->GetFolderPath();
    const CWideString name = asset->GetName();
    bool deleted = true;
    if (folder.GetLength() > 0 && name.GetLength() > 0)
    {
        std::u16string output = pathutil::JoinPath<char16_t>(folder.GetText(), GetDevelopedFolderName().GetText());
        output += u'/';
        output += name.GetText();
        output += u".jpg";
        if (IsFilePresent(output.c_str()))
        {
            deleted = DeleteFileW(output.c_str()) != FALSE;
            CDataManager* manager = entry->GetDataManager();
            if (cache && manager)
            {
                const DirEntryRefCountPtr outputEntry = manager->GetDirEntry(output.c_str());
                if (!outputEntry.IsNull())
                    cache->RemoveEntry(outputEntry);
            }
        }
    }
    if (resetRppUsed)
        asset->SetRppUsed(false, /*mode=*/1);
    return deleted;
}

BOOL CDirEntry::HasDevelopedOutput(BOOL canOpen) { return GetDevelopedOutputPath(canOpen).GetLength() > 0; }

Image* CDirEntry::OpenDevelopedImage(BOOL canOpen)
{
    const CWideString path = GetDevelopedOutputPath(canOpen);
    if (path.GetLength() == 0)
        return nullptr;
    return new Image(path.GetText(), u"DevelopedOutput");
}

void CDirEntry::SetMetadataValue(int field, const MetadataValue& value, int writeFlags, int ownKind)
{
    (void)writeFlags, (void)ownKind;
    DirEntryRefCountPtr target;
    if ((field < 7 || field > 14) && IsShortcut() && ShortcutTargetFor(target))
    {
        target->SetMetadataValue(field, value, writeFlags, ownKind);
        return;
    }
    if (!asset.IsNull())
        asset->SetRecordValue(field, value);
}

void CDirEntry::ClearMetadataValue(int field)
{
    DirEntryRefCountPtr target;
    if ((field < 7 || field > 14) && IsShortcut() && ShortcutTargetFor(target))
    {
        target->ClearMetadataValue(field);
        return;
    }
    if (!asset.IsNull())
        asset->ClearRecordValue(field);
}
