// The asset's develop settings for files whose format the encoders cannot
// write: the settings text with its developed size in the RPP column and the
// file's own metadata (or its XMP companion), and the developed state.
#include "Common/items/Asset.h"
#include "AssetLock.h"

#include "Common/foundation/PathUtil.h"
#include "Common/imaging/DevelopGeometry.h"
#include "Common/imaging/Image.h"
#include "Common/items/DataManager.h"
#include "Common/items/EmbeddedMetadataMap.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/plugins/PlugInManager.h"

#include <string>

namespace
{
enum : int
{
    kFieldDevelopSettings = 25,
    kFieldRppUsed = 30,
};

// A format an encoder plug-in writes (the developed result then goes into
// the file itself and its settings beside the kept original).
bool EncoderWrites(const CWideString& path)
{
    const std::u16string extension = path.GetText() ? pathutil::ExtensionOf<char16_t>(path.GetText()) : u"";
    int index = -1;
    return !extension.empty() && GetPlugInManager().FindEncodersForExtension(extension.c_str(), &index);
}
} // namespace

void CAsset::StampDevelopSize(CWideString& text)
{
    if (text.GetLength() == 0)
        return;
    CDevelopParams params;
    if (!ReadDevelopGeometry(text.GetText(), params) || IsPerspectiveEffective(params) ||
        !(IsCropEffective(params) || IsQuarterTurnEffective(params) || IsStraightenEffective(params)))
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
    const CWideString full = GetPath();
    if (!handler || (!IsRaw() && EncoderWrites(full)))
        return false; // a writable format's settings belong to its kept original
    const bool vetoed = IsCatalogVetoed();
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
    if (vetoed)
        return true;
    if (empty)
        EnsureCatalogued(/*create=*/true);
    else
        StoreRecord();
    return true;
}

bool CAsset::IsDeveloped(bool& out, int access)
{
    out = false;
    if (access < AccessDefault || access > AccessFile)
        return false;
    const bool vetoed = access != AccessCached && IsCatalogVetoed();
    if (!vetoed && access != AccessCached && KnownFolderID() == 0)
        GetFolderID();
    bool fromFile = access == AccessFileAndStore || access == AccessFile;
    {
        AssetLock held(*this);
        switch (access)
        {
        case AccessReload:
            if (!vetoed)
                FetchLocked(nullptr, 0, 0, AssetColumn2::Developed);
            break;
        case AccessDefault:
        case AccessCatalog:
            if (!record->IsKnown(0, AssetColumn2::Developed) && !vetoed)
                FetchLocked(nullptr, 0, 0, AssetColumn2::Developed);
            fromFile = access == AccessDefault && !record->IsKnown(0, AssetColumn2::Developed);
            break;
        default: break;
        }
        if (!fromFile)
        {
            out = record->developed == RowYes;
            return true;
        }
    }
    const CWideString full = GetPath();
    if (!IsRaw() && EncoderWrites(full))
    {
        // Its developed state lies with its kept original.
        AssetLock held(*this);
        out = record->developed == RowYes;
        return true;
    }
    const bool developed = GetDevelopSettings(access).GetLength() > 0;
    AssetLock held(*this);
    record->developed = developed ? RowYes : RowNo;
    record->MarkChanged(0, AssetColumn2::Developed);
    if (access == AccessFileAndStore && !vetoed)
        WriteLocked(/*addIfMissing=*/true, /*replaceMetadata=*/false);
    out = developed;
    return true;
}
