// The asset's develop settings for files whose format the encoders cannot
// write: the settings text with its developed size in the RPP column and the
// file's own metadata (or its XMP companion), and the developed state.
#include "Common/items/Asset.h"
#include "AssetLock.h"

#include "Common/foundation/PathUtil.h"
#include "Common/imaging/develop/DevelopGeometry.h"
#include "Common/imaging/Image.h"
#include "Common/items/DataCache.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/ImageProxyUtil.h"
#include "Common/items/OriginalsController.h"
#include "Common/items/EmbeddedMetadataMap.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/plugins/PlugInManager.h"
#include "FieldIds.h"

#include <string>

namespace
{
enum : int
{
    kModeWriteFile = 0, // the file or companion, then the row
    kModeStore = 1,     // the row, stored
    kModeMark = 2,      // the row, marked only
};

// A file (not a folder) at the path.
bool IsPlainFile(const CWideString& path)
{
    const DWORD attributes = path.GetText() ? GetFileAttributesW(path.GetText()) : INVALID_FILE_ATTRIBUTES;
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Folder kinds whose camera files are not read for their RPP-used flag
// (archives and the like).
bool SkipsRppUsedRead(int folderKind) { return folderKind == 1 || folderKind == 8; }
} // namespace

void CAsset::StampDevelopSize(CWideString& text)
{
    if (text.GetLength() == 0)
        return;
    CDevelopParams params;
    if (!ReadDevelopGeometry(text.GetText(), params) ||
        !(IsCropEffective(params) || IsQuarterTurnEffective(params) || IsStraightenEffective(params) ||
          IsPerspectiveEffective(params)))
        return;
    // The file's full size, whatever size earlier settings gave it.
    const CWideString full = GetPath();
    Image image(full.GetText() ? full.GetText() : u"", u"StampDevelopSize");
    image.SetUseDevelopSize(false);
    if (!image.ReadInfo())
        return;
    const int width = image.GetWidth(0), height = image.GetHeight(0);
    if (width <= 0 || height <= 0)
        return;
    const SIZE developed = CalcDevelopOutputSize(width, height, DevelopSizeGeometry, params);
    SetCroppedRotatedSize(text, int(developed.cx), int(developed.cy));
}

bool CAsset::SetDevelopSettings(const DevelopSettingsRequest& request)
{
    CMetadataHandler* handler = dataManager ? dataManager->GetMetadataHandler() : nullptr;
    if (!handler)
        return false;
    const bool vetoed = IsCatalogVetoed();
    if (IsWritableFormat())
    {
        // Its settings belong to its kept original.
        if (!SetKeptOriginalSettings(CWideString(request.text ? request.text : u""), vetoed))
            return false;
        if (request.regenerate)
            ForgetDevelopedOutput(request.entry, request.cache, /*resetRppUsed=*/true);
        if (request.cache && !request.entry.IsNull())
            request.cache->RemoveEntry(request.entry);
        return true;
    }
    const CWideString full = GetPath();
    const bool xmp = IsXmpFile();
    CWideString text(request.text ? request.text : u"");
    StampDevelopSize(text);
    const bool empty = text.GetLength() == 0;

    MetadataValue values[2];
    int rppUsed = 0;
    {
        AssetLock held(*this);
        rppUsed = !request.regenerate && record->rppUsed == RowYes ? 1 : 0;
    }
    if (!values[0].SetString(FieldOf(kFieldDevelopSettings), text.GetText() ? text.GetText() : u"") ||
        !values[1].SetInteger(FieldOf(kFieldRppUsed), rppUsed))
        return false;
    // The column first, as the writers may read the row; restored on failure.
    CWideString oldText;
    bool wasKnown = false, wasDirty = false;
    {
        AssetLock held(*this);
        oldText = record->rpp;
        wasKnown = record->IsKnown(0, AssetColumn2::Rpp);
        wasDirty = record->IsDirty(0, AssetColumn2::Rpp);
        record->rpp = text;
        record->MarkChanged(0, AssetColumn2::Rpp);
    }
    const int ids[2] = {kFieldDevelopSettings, kFieldRppUsed};
    int error = 0;
    const bool written = CEmbeddedMetadataMap::WriteOwnFields(full.GetText() ? full.GetText() : u"", ids, values, 2, handler,
                                                              /*allowCompanion=*/true, /*refuse=*/xmp, &error,
                                                              /*forceCompanion=*/false);
    if (!written)
    {
        AssetLock held(*this);
        record->rpp = oldText;
        if (!wasKnown)
            record->known[1] &= ~AssetColumn2::Rpp;
        if (!wasDirty)
            record->dirty[1] &= ~AssetColumn2::Rpp;
        return false;
    }
    SetRecordValue(kFieldDevelopSettings, values[0]);
    {
        AssetLock held(*this);
        if (request.regenerate)
        {
            record->rppUsed = RowNo;
            record->MarkChanged(0, AssetColumn2::RppUsed);
        }
        record->developed = empty ? RowNo : RowYes;
        record->MarkChanged(0, AssetColumn2::Developed);
    }
    if (!vetoed)
    {
        if (empty)
            EnsureCatalogued(/*create=*/true);
        else
            StoreRecord();
    }
    // The developed output made from the old settings is stale now; the flag
    // was reset above.
    if (request.regenerate)
        ForgetDevelopedOutput(request.entry, request.cache, /*resetRppUsed=*/false);
    if (request.cache && !request.entry.IsNull())
        request.cache->RemoveEntry(request.entry);
    return true;
}

bool CAsset::CatalogReadable(int access)
{
    if (access == AccessCached || IsCatalogVetoed())
        return false;
    if (KnownFolderID() == 0)
        GetFolderID();
    return true;
}

bool CAsset::FlagFromRowLocked(DWORD high, BYTE CEntryAssetRec::*column, int access, bool readable)
{
    switch (access)
    {
    case AccessCached: return true;
    case AccessReload:
        if (readable)
            FetchLocked(nullptr, 0, 0, high);
        return true;
    case AccessDefault:
    case AccessCatalog: {
        const auto valued = [&] { return record->IsKnown(0, high) && (*record).*column != RowUnknown; };
        if (!valued() && readable)
            FetchLocked(nullptr, 0, 0, high);
        return valued() || access == AccessCatalog;
    }
    default: return false;
    }
}

CWideString CAsset::GetDevelopSettings(int access)
{
    if (access < AccessDefault || access > AccessFile)
        return {};
    const bool readable = CatalogReadable(access);
    {
        AssetLock held(*this);
        switch (access)
        {
        case AccessCached: return record->rpp;
        case AccessReload:
            if (readable)
                FetchLocked(nullptr, 0, 0, AssetColumn2::Rpp);
            return record->rpp;
        case AccessDefault:
        case AccessCatalog:
            if (record->IsKnown(0, AssetColumn2::Rpp))
                return record->rpp;
            if ((readable && FetchLocked(nullptr, 0, 0, AssetColumn2::Rpp) && record->IsKnown(0, AssetColumn2::Rpp)) ||
                access == AccessCatalog)
                return record->rpp;
            break;
        default: break;
        }
    }
    // From the file: a writable format's settings lie with its kept original.
    if (IsWritableFormat())
    {
        AssetLock held(*this);
        return record->rpp;
    }
    {
        // What the scan reads comes back through SetRecordValue, which fills
        // the column.
        AssetLock held(*this);
        recordValues.erase(kFieldDevelopSettings);
    }
    ScanEmbeddedField(kFieldDevelopSettings);
    AssetLock held(*this);
    if (record->rpp.GetLength() == 0 && !record->IsKnown(0, AssetColumn2::Rpp))
    {
        record->rpp = CWideString();
        record->MarkChanged(0, AssetColumn2::Rpp);
    }
    if (access == AccessFileAndStore && readable)
        WriteLocked(/*addIfMissing=*/true, /*replaceMetadata=*/true);
    return record->rpp;
}

bool CAsset::GetRppUsed(bool& out, int access)
{
    out = false;
    if (access < AccessDefault || access > AccessFile)
        return false;
    const bool readable = CatalogReadable(access);
    {
        AssetLock held(*this);
        if (FlagFromRowLocked(AssetColumn2::RppUsed, &CEntryAssetRec::rppUsed, access, readable))
        {
            out = record->rppUsed == RowYes;
            return true;
        }
    }
    if (!IsWritableFormat())
    {
        const DirEntryRefCountPtr folder = GetParent();
        const bool skipped = IsRaw() && !folder.IsNull() && SkipsRppUsedRead(folder->GetFolderKind());
        if (!skipped)
            ScanEmbeddedField(kFieldRppUsed);
        AssetLock held(*this);
        if (record->rppUsed == RowUnknown)
        {
            record->rppUsed = RowNo;
            record->MarkChanged(0, AssetColumn2::RppUsed);
        }
        if (access == AccessFileAndStore && readable)
            WriteLocked(/*addIfMissing=*/true, /*replaceMetadata=*/false);
    }
    AssetLock held(*this);
    out = record->rppUsed == RowYes;
    return true;
}

bool CAsset::SetRppUsed(bool used, int mode)
{
    if (mode != kModeWriteFile && mode != kModeStore && mode != kModeMark)
        return false;
    if (mode == kModeWriteFile && !IsWritableFormat())
    {
        CMetadataHandler* handler = dataManager ? dataManager->GetMetadataHandler() : nullptr;
        MetadataValue value;
        if (!handler || !value.SetInteger(FieldOf(kFieldRppUsed), used ? 1 : 0))
            return false;
        const CWideString full = GetPath();
        const int ids[1] = {kFieldRppUsed};
        int error = 0;
        if (!CEmbeddedMetadataMap::WriteOwnFields(full.GetText() ? full.GetText() : u"", ids, &value, 1, handler,
                                                  /*allowCompanion=*/true, /*refuse=*/IsXmpFile(), &error,
                                                  /*forceCompanion=*/false))
            return false;
    }
    const bool vetoed = mode != kModeMark && IsCatalogVetoed();
    AssetLock held(*this);
    record->rppUsed = used ? RowYes : RowNo;
    record->MarkChanged(0, AssetColumn2::RppUsed);
    if (mode != kModeMark && !vetoed && record->assetId != 0)
        StoreLocked();
    return true;
}

bool CAsset::IsDeveloped(bool& out, int access, bool removeOrphans)
{
    out = false;
    if (removeOrphans)
        access = AccessFileAndStore;
    if (access < AccessDefault || access > AccessFile)
        return false;
    const bool readable = CatalogReadable(access);
    {
        AssetLock held(*this);
        if (FlagFromRowLocked(AssetColumn2::Developed, &CEntryAssetRec::developed, access, readable))
        {
            out = record->developed == RowYes;
            return true;
        }
    }
    bool developed = false;
    if (IsWritableFormat())
    {
        // Developed: its kept original and that original's companion exist.
        const CWideString full = GetPath();
        const CWideString original = GetOriginalPath(full.GetText());
        const CWideString companion = GetOriginalCompanionPath(full.GetText());
        const bool hasCompanion = companion.GetLength() > 0 && IsPlainFile(companion);
        developed = hasCompanion && IsPlainFile(original);
        if (hasCompanion && !developed && removeOrphans)
            DeleteFileW(companion.GetText());
    }
    else
        developed = GetDevelopSettings(access).GetLength() > 0;
    AssetLock held(*this);
    record->developed = developed ? RowYes : RowNo;
    record->MarkChanged(0, AssetColumn2::Developed);
    if (access == AccessFileAndStore && readable)
        WriteLocked(/*addIfMissing=*/true, /*replaceMetadata=*/false);
    out = developed;
    return true;
}

// ---- pictures edited in place and their kept originals ------------------------------------------

bool CAsset::SetKeptOriginalSettings(const CWideString& text, bool vetoed)
{
    CMetadataHandler* handler = dataManager ? dataManager->GetMetadataHandler() : nullptr;
    const CWideString full = GetPath();
    const WCHAR* path = full.GetText() ? full.GetText() : u"";
    if (!handler)
        return false;
    if (text.GetLength() > 0)
    {
        CWideString folder;
        const CWideString name = GetName();
        if (!FindOriginalsFolder(path, folder) || name.GetLength() == 0)
            return false;
        const std::u16string original = pathutil::JoinPath<char16_t>(folder.GetText(), name.GetText());
        MetadataValue value;
        const int ids[1] = {kFieldDevelopSettings};
        int error = 0;
        if (!value.SetString(FieldOf(kFieldDevelopSettings), text.GetText()) ||
            !CEmbeddedMetadataMap::WriteOwnFields(original.c_str(), ids, &value, 1, handler, /*allowCompanion=*/true,
                                                  /*refuse=*/IsXmpFile(), &error, /*forceCompanion=*/true))
            return false;
        {
            AssetLock held(*this);
            record->rppUsed = RowUnknown;
            record->developed = RowYes;
            record->MarkChanged(0, AssetColumn2::RppUsed | AssetColumn2::Developed);
        }
        SetImageEdited(false, kModeWriteFile);
        return true;
    }
    // No settings: the kept original's companion goes.
    const CWideString companion = GetOriginalCompanionPath(path);
    if (companion.GetLength() > 0 && IsPlainFile(companion) && !DeleteFileW(companion.GetText()))
        return false;
    {
        AssetLock held(*this);
        record->rppUsed = RowUnknown;
        record->developed = RowNo;
        record->MarkChanged(0, AssetColumn2::RppUsed | AssetColumn2::Developed);
    }
    if (!vetoed)
        EnsureCatalogued(/*create=*/true);
    return true;
}

void CAsset::SetDeveloped(bool developed, int access)
{
    const bool vetoed = (access == AccessDefault || access == AccessCatalog) && IsCatalogVetoed();
    {
        AssetLock held(*this);
        record->developed = developed ? RowYes : RowNo;
        record->MarkChanged(0, AssetColumn2::Developed);
    }
    if ((access == AccessDefault || access == AccessCatalog) && !vetoed)
        EnsureCatalogued(/*create=*/true);
}

bool CAsset::IsImageEdited(bool& out, int access)
{
    out = false;
    if (!IsWritableFormat())
        return true;
    if (access < AccessDefault || access > AccessFile)
        return false;
    const bool readable = CatalogReadable(access);
    {
        AssetLock held(*this);
        if (FlagFromRowLocked(AssetColumn2::ImageEdited, &CEntryAssetRec::imageEdited, access, readable))
        {
            out = record->imageEdited == RowYes;
            return true;
        }
    }
    // From the file: the kept original and what its companion says.
    const CWideString full = GetPath();
    const CWideString original = GetOriginalPath(full.GetText());
    const DirEntryRefCountPtr originalEntry =
        original.GetLength() > 0 && dataManager ? dataManager->GetDirEntry(original.GetText()) : DirEntryRefCountPtr();
    if (originalEntry.IsNull() || !originalEntry->GetAsset())
        return false;
    BYTE edited = RowNo;
    if (IsPlainFile(original))
    {
        const CWideString companion = originalEntry->GetAsset()->GetSidecarPath();
        CMetadataHandler* handler = dataManager->GetMetadataHandler();
        if (companion.GetLength() == 0 || !IsPlainFile(companion))
            edited = RowYes; // kept without settings: edited by hand
        else if (handler && CEmbeddedMetadataMap::ReadOwnMetadata(nullptr, originalEntry, kFieldImageEdited, handler,
                                                                  /*clearMode=*/0, /*writeFlags=*/2,
                                                                  /*includeReserved=*/0, /*sidecarOnly=*/1,
                                                                  /*notifyHost=*/0, nullptr))
        {
            bool originalSays = false;
            originalEntry->GetAsset()->IsImageEdited(originalSays, AccessCached);
            edited = originalSays ? RowYes : RowNo;
        }
    }
    AssetLock held(*this);
    record->imageEdited = edited;
    record->MarkChanged(0, AssetColumn2::ImageEdited);
    if (access == AccessFileAndStore && readable)
        WriteLocked(/*addIfMissing=*/true, /*replaceMetadata=*/false);
    out = edited == RowYes;
    return true;
}

bool CAsset::SetImageEdited(bool edited, int mode)
{
    if (!IsWritableFormat())
        return true;
    if (mode != kModeWriteFile && mode != kModeStore && mode != kModeMark)
        return false;
    if (mode == kModeWriteFile)
    {
        const CWideString full = GetPath();
        const CWideString original = GetOriginalPath(full.GetText());
        const CWideString companion = GetOriginalCompanionPath(full.GetText());
        CMetadataHandler* handler = dataManager ? dataManager->GetMetadataHandler() : nullptr;
        if (companion.GetLength() > 0 && IsPlainFile(companion))
        {
            MetadataValue value;
            const int ids[1] = {kFieldImageEdited};
            int error = 0;
            if (!handler || !value.SetInteger(FieldOf(kFieldImageEdited), edited ? 1 : 0) ||
                !CEmbeddedMetadataMap::WriteOwnFields(original.GetText(), ids, &value, 1, handler,
                                                      /*allowCompanion=*/false, /*refuse=*/IsXmpFile(), &error,
                                                      /*forceCompanion=*/true))
                return false;
        }
    }
    const bool vetoed = mode != kModeMark && IsCatalogVetoed();
    AssetLock held(*this);
    record->imageEdited = edited ? RowYes : RowNo;
    record->MarkChanged(0, AssetColumn2::ImageEdited);
    if (mode != kModeMark && !vetoed)
        StoreLocked();
    return true;
}

bool CAsset::GetOriginalDevelopSettings(CWideString& out)
{
    if (!IsWritableFormat() || !dataManager)
        return false;
    const CWideString full = GetPath();
    const CWideString original = GetOriginalPath(full.GetText());
    CMetadataHandler* handler = dataManager->GetMetadataHandler();
    if (original.GetLength() == 0 || !handler)
        return false;
    const DirEntryRefCountPtr originalEntry = dataManager->GetDirEntry(original.GetText());
    if (originalEntry.IsNull() || !originalEntry->GetAsset() ||
        !CEmbeddedMetadataMap::ReadOwnMetadata(nullptr, originalEntry, kFieldDevelopSettings, handler,
                                               /*clearMode=*/0, /*writeFlags=*/2, /*includeReserved=*/0,
                                               /*sidecarOnly=*/1, /*notifyHost=*/1, nullptr))
        return false;
    out = originalEntry->GetAsset()->GetDevelopSettings(AccessCached);
    return true;
}
