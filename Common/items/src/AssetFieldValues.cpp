// The asset's typed field values: the keywords (22) and the fields above 48
// (EXIF, maker notes, media properties, IPTC) kept in the row's field-value
// map under the field's catalog query id, read by access from the map, the
// catalog or the file, and set into the map (and the catalog).
#include "Common/items/Asset.h"
#include "AssetLock.h"

#include "Common/items/DataManager.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/plugins/DecoderPlugIn.h"
#include "Common/plugins/MetadataList.h"
#include "Common/plugins/PlugInManager.h"
#include "Common/foundation/PathUtil.h"
#include "Platform/win32/Utf.h"
#include "FieldIds.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
enum : int
{
    kFieldText350 = 350,
    kFieldText351 = 351,
};

// One item of a lookup value as the map keeps it: its id, and its text for
// an item without one.
using ItemKey = std::pair<INT64, std::u16string>;

// Turns a stored lookup value into keys that can be compared. The text counts only for an item
// with id 0: id 7 with "Sea" gives (7, ""), while id 0 with "Sea" gives (0, "Sea"). A different
// text under the same nonzero id is therefore no difference.
std::vector<ItemKey> KeysOf(const CEntryFieldValue& v)
{
    std::vector<ItemKey> keys;
    for (size_t i = 0; i < v.ids.size(); ++i)
    {
        // The texts may be fewer than the ids; a missing one counts as empty. The reference keeps
        // the conditional's temporary alive to the end of the loop body.
        const CWideString& text = i < v.texts.size() ? v.texts[i] : CWideString();
        keys.emplace_back(v.ids[i], v.ids[i] != 0 || !text.GetText() ? std::u16string() : std::u16string(text.GetText()));
    }
    return keys;
}

// Whether a new keyword list differs from the old one in a way the file
// should learn of: another count, or an item the old list lacks. The order
// does not count.
bool KeywordsChanged(const std::vector<ItemKey>& before, const std::vector<ItemKey>& after)
{
    if (before.size() != after.size())
        return true;
    // With ids only, going from 1, 2 to 2, 1 finds both items and reports no change; going to 1, 3
    // does not find 3 and reports one.
    for (const ItemKey& key : after)
    {
        bool found = false;
        for (const ItemKey& old : before)
            found = found || old == key;
        if (!found)
            return true;
    }
    return false;
}

// The metadata kind a field above 48 is kept in.
const MD_GUID& KindOfField(int fieldId)
{
    if (fieldId == kFieldComment)
        return MDKIND_COMMENT;
    if (fieldId >= kMediaFirst && fieldId <= kMediaLast)
        return MDKIND_MEDIA;
    if (fieldId >= kIptcFirst && fieldId <= kIptcLast)
        return MDKIND_IPTC;
    // Whatever passed the tests above counts as EXIF, so a new range of another kind needs its own
    // test before this line.
    return MDKIND_EXIF;
}
} // namespace

// Decides which ids the map serves. Besides the keywords, an id up to kLastOwnField is refused, so
// the categories (23) are not read through here.
bool CAsset::IsTypedField(int fieldId)
{
    // The EXIF date and the two texts above 48 are answered by operations of
    // their own; every other such field, and the keywords, lives in the map.
    if (fieldId == kFieldKeywords)
        return true;
    return fieldId > kLastOwnField && fieldId != kFieldExifDate && fieldId != kFieldText350 &&
           fieldId != kFieldText351;
}

// The common gate of the reading and setting methods here. A pointer that is not null comes with a
// query id other than 0, which those methods use as the map key without a further check.
const MetadataField* CAsset::TypedFieldOf(int fieldId) const
{
    if (!IsTypedField(fieldId))
        return nullptr;
    const MetadataField* field = FieldOf(fieldId);
    // A field the catalog does not define has no place in the map.
    return field && field->GetQueryId() != 0 ? field : nullptr;
}

// Asks the metadata handler whether the asset's image format can carry the kind the field belongs
// to. Without a handler, or with a format that cannot be told, the answer is no.
bool CAsset::SupportsFieldKind(int fieldId)
{
    CMetadataHandler* handler = dataManager ? dataManager->GetMetadataHandler() : nullptr;
    if (!handler)
        return false;
    DWORD format = 0;
    if (!GetImageTypeCode(&format, AccessCached))
    {
        // Not known yet: the format of the decoder that takes the extension.
        const CWideString full = GetPath();
        const std::u16string extension = full.GetText() ? pathutil::ExtensionOf<char16_t>(full.GetText()) : u"";
        int index = -1;
        ID_PlugIn* decoder = extension.empty() ? nullptr : GetPlugInManager().FindDecoderForExtension(extension.c_str(), &index);
        const IDP_PlugInInfoHost* info = decoder ? decoder->Info() : nullptr;
        // The index starts at -1, so a decoder found without a valid position in its format list
        // is refused here rather than used to index the list.
        if (!info || index < 0 || size_t(index) >= info->formatList.size())
            return false;
        format = info->formatList[size_t(index)].format.formatId;
    }
    // The handler takes the kind as four 32-bit words. The copy avoids reading the GUID through a
    // pointer of another type, and the assertion keeps both sides at the same size.
    DWORD w[4];
    const MD_GUID& kind = KindOfField(fieldId);
    static_assert(sizeof w == sizeof kind);
    std::memcpy(w, &kind, sizeof w);
    return handler->SupportsMetadataKind(format, w[0], w[1], w[2], w[3]);
}

// Fills the entry from a metadata value. The entry's typeCode is an input: it picks the getter, so
// it must be set before the call. Number, date and text are not cleared, so they mean something
// only while hasValue is true.
bool CAsset::ToFieldValue(const MetadataValue& value, CEntryFieldValue& out)
{
    out.hasValue = false;
    out.ids.clear();
    out.texts.clear();
    int integer = 0;
    switch (out.typeCode)
    {
    case CEntryFieldValue::TypeInteger:
    case CEntryFieldValue::TypeBoolean:
        if (value.GetInteger(&integer))
        {
            out.number = integer;
            out.hasValue = true;
        }
        break;
    case CEntryFieldValue::TypeDouble: out.hasValue = value.GetDouble(&out.number); break;
    case CEntryFieldValue::TypeId: {
        INT64 id = 0;
        if (value.GetID(&id))
        {
            out.ids.push_back(id);
            out.hasValue = true;
        }
        break;
    }
    case CEntryFieldValue::TypeDate: out.hasValue = value.GetDateTime(&out.date); break;
    case CEntryFieldValue::TypeText:
    case CEntryFieldValue::TypeMemo: out.hasValue = value.GetString(out.text); break;
    case CEntryFieldValue::TypeRational:
        out.hasValue = value.GetRational(&out.numerator, &out.denominator);
        break;
    case CEntryFieldValue::TypeSingleLookup:
    case CEntryFieldValue::TypeMultiLookup:
    case CEntryFieldValue::TypeMultiText: {
        MetadataItemList list;
        if (!value.GetList(list))
            break;
        // A single lookup keeps the first item (id 0 for an empty list).
        const size_t count = out.typeCode == CEntryFieldValue::TypeSingleLookup ? 1 : list.items.size();
        // For a single lookup this runs once even on an empty list and stores id 0 with an empty
        // text. For the list types an empty list stores no ids, yet hasValue becomes true: the
        // list is known and empty.
        for (size_t i = 0; i < count; ++i)
        {
            const bool present = i < list.items.size();
            out.ids.push_back(present ? list.items[i].itemId : 0);
            out.texts.push_back(present ? MetadataItemList::TextOf(list.items[i]) : CWideString());
        }
        out.hasValue = true;
        break;
    }
    default: break;
    }
    return out.hasValue;
}

// Gives a single lookup item back, trying the field's own list first, then the catalog, then the
// stored text.
bool CAsset::LookupToValue(const CEntryFieldValue& fieldValue, MetadataValue& out, int fieldId)
{
    const MetadataField* field = FieldOf(fieldId);
    if (!field || !fieldValue.hasValue || fieldValue.ids.empty())
        return false;
    const INT64 id = fieldValue.ids[0];
    // The field functions take the 64-bit id in halves: 0x100000005 becomes low 5 and high 1. The
    // unsigned cast keeps the shift free of sign bits.
    const DWORD low = DWORD(ULONGLONG(id)), high = DWORD(ULONGLONG(id) >> 32);
    const CMetaLookupItemRec* known = nullptr;
    if (id != 0 && field->FindLookupItem(&known, low, high))
        return out.SetLookupItem(field, low, high);
    // An item the field's list does not hold: the catalog's record, else
    // the item's text.
    MetadataItemList list;
    CMetaLookupItemRec item;
    if (id == 0 || !dataManager || !dataManager->GetLookupListItemInfo(id, item))
    {
        // Starts again from an empty record, so nothing a failed catalog lookup may have left in
        // it is passed on.
        item = CMetaLookupItemRec{};
        item.itemId = id;
        if (!fieldValue.texts.empty() && fieldValue.texts[0].GetText())
            item.key = win32::Utf16ToUtf8(fieldValue.texts[0].GetText());
        // Neither id nor text is what ToFieldValue stores for an empty single lookup, so that case
        // ends here as no value.
        if (id == 0 && item.key.empty())
            return false;
    }
    list.items.push_back(item);
    return out.SetList(field, list);
}

bool CAsset::LookupListToValue(const CEntryFieldValue& fieldValue, MetadataValue& out, int fieldId)
{
    const MetadataField* field = FieldOf(fieldId);
    if (!field || !fieldValue.hasValue)
        return false;
    // The output stays as the caller passed it, although the result is true. A caller that must
    // tell an empty list from a filled one has to look at the value itself.
    if (fieldValue.ids.empty())
        return true; // an empty list: nothing to give
    MetadataItemList list;
    for (size_t i = 0; i < fieldValue.ids.size(); ++i)
        list.items.push_back(ResolveLookupItem(fieldId, fieldValue.ids[i],
                                               i < fieldValue.texts.size() ? fieldValue.texts[i] : CWideString()));
    return out.SetList(field, list);
}

// Cannot fail: an item that neither the catalog nor the field's list knows comes back with the
// given id and its text as key. The catalog is asked before the field's list here, the reverse of
// LookupToValue.
CMetaLookupItemRec CAsset::ResolveLookupItem(int fieldId, INT64 id, const CWideString& text)
{
    const MetadataField* field = FieldOf(fieldId);
    CMetaLookupItemRec item;
    const CMetaLookupItemRec* known = nullptr;
    if (id != 0 && dataManager && dataManager->GetLookupListItemInfo(id, item))
        return item; // the catalog's record
    if (id != 0 && field && field->FindLookupItem(&known, DWORD(ULONGLONG(id)), DWORD(ULONGLONG(id) >> 32)) && known)
        return *known;
    item = CMetaLookupItemRec{};
    item.itemId = id;
    if (text.GetText())
        item.key = win32::Utf16ToUtf8(text.GetText());
    return item;
}

// Hands out the raw ids and texts of a lookup field from the map, letting GetFieldValue fill the
// map where needed. A known empty list gives true with both vectors empty.
bool CAsset::GetLookupIds(int fieldId, std::vector<INT64>& ids, std::vector<CWideString>& texts, int access)
{
    ids.clear();
    texts.clear();
    const MetadataField* field = TypedFieldOf(fieldId);
    if (!field)
        return false;
    // 1: copied; 0: not read yet; -1: read, without a value.
    const auto copy = [&]() -> int {
        AssetLock held(*this);
        if (!record->fieldValues)
            return 0;
        const auto it = record->fieldValues->find(field->GetQueryId());
        if (it == record->fieldValues->end() || it->second.status != CEntryFieldValue::StatusRead)
            return 0;
        if (!it->second.hasValue)
            return -1;
        ids = it->second.ids;
        texts = it->second.texts;
        return 1;
    };
    // A reload or a file read must not be answered from the map, so these skip the first copy.
    // Otherwise a definite answer (1 or -1) ends the call, and so does a 0 when only cached data
    // may be used.
    if (access != AccessReload && access != AccessFile && access != AccessFileAndStore)
        if (const int copied = copy(); copied != 0 || access == AccessCached)
            return copied > 0;
    // Read as the field's value is read; its items are then in the row.
    MetadataValue value;
    // The converted value is dropped; the call matters for the entry it leaves in the map, which
    // is copied afterwards under a fresh lock.
    if (!GetFieldValue(fieldId, value, access))
        return false;
    return copy() > 0;
}

// The way back from ToFieldValue, chosen by the stored typeCode. It looks at hasValue but not at
// status, so a caller that needs a value really read must check status itself, as readOne does.
bool CAsset::ConvertFieldValue(const CEntryFieldValue& v, MetadataValue& out, int fieldId)
{
    const MetadataField* field = FieldOf(fieldId);
    if (!field || !v.hasValue)
        return false;
    switch (v.typeCode)
    {
    case CEntryFieldValue::TypeInteger:
    case CEntryFieldValue::TypeBoolean: return out.SetInteger(field, int(v.number));
    case CEntryFieldValue::TypeDouble: return out.SetDouble(field, v.number);
    case CEntryFieldValue::TypeId:
        return !v.ids.empty() && out.SetID(field, DWORD(ULONGLONG(v.ids[0])), DWORD(ULONGLONG(v.ids[0]) >> 32));
    case CEntryFieldValue::TypeRational:
        // 0 over 0 is no value.
        return !(v.numerator == 0 && v.denominator == 0) && out.SetRational(field, v.numerator, v.denominator);
    case CEntryFieldValue::TypeDate: return out.SetDateTime(field, v.date);
    case CEntryFieldValue::TypeText:
    // A null text is given as an empty string, not as a missing value.
    case CEntryFieldValue::TypeMemo: return out.SetString(field, v.text.GetText() ? v.text.GetText() : u"");
    case CEntryFieldValue::TypeSingleLookup: return LookupToValue(v, out, fieldId);
    case CEntryFieldValue::TypeMultiLookup:
    case CEntryFieldValue::TypeMultiText: return LookupListToValue(v, out, fieldId);
    default: return false;
    }
}

// Call with the asset's lock held, since it changes the row's map. An existing entry is
// overwritten in place.
void CAsset::StoreFieldValueLocked(const MetadataField* field, const MetadataValue& value)
{
    if (!record->fieldValues)
        record->fieldValues = std::make_unique<CEntryFieldValueMap>();
    CEntryFieldValue& entry = (*record->fieldValues)[field->GetQueryId()];
    entry.typeCode = field->GetDataType();
    ToFieldValue(value, entry);
    // Set even when the value did not convert. Read together with hasValue false means known to
    // have no value, which GetLookupIds reports as -1.
    entry.status = CEntryFieldValue::StatusRead;
    entry.modified = true;
}

// Answers from the map, the catalog or the file, as access allows. Cached looks only in the map;
// Catalog asks the catalog when the map has no entry; Reload asks it regardless. The default tries
// the map, then the catalog, then the file, and the two file modes go straight to the file. A
// vetoed asset never has its value fetched from the catalog here.
bool CAsset::GetFieldValue(int fieldId, MetadataValue& out, int access)
{
    const MetadataField* field = TypedFieldOf(fieldId);
    if (!field || access < AccessDefault || access > AccessFile)
        return false;
    // The kind gate and the veto ask entries and plug-ins: before the lock.
    if (fieldId > kLastOwnField && !SupportsFieldKind(fieldId))
        return false;
    const bool vetoed = access != AccessCached && IsCatalogVetoed();
    // Done before the lock is taken; the returned id is not used here.
    if (!vetoed && access != AccessCached && KnownFolderID() == 0)
        GetFolderID();
    const INT64 queryId = field->GetQueryId();
    // The entry of the id after a catalog read, or null.
    const auto current = [&]() -> CEntryFieldValue* {
        if (!record->fieldValues)
            return nullptr;
        auto it = record->fieldValues->find(queryId);
        return it == record->fieldValues->end() ? nullptr : &it->second;
    };
    const auto add = [&]() -> CEntryFieldValue& {
        if (!record->fieldValues)
            record->fieldValues = std::make_unique<CEntryFieldValueMap>();
        CEntryFieldValue& made = (*record->fieldValues)[queryId];
        made.typeCode = field->GetDataType();
        return made;
    };
    // Looks the entry up again instead of relying on a pointer taken before the fetch or the scan.
    const auto readOne = [&]() -> bool {
        const CEntryFieldValue* e = current();
        return e && e->status == CEntryFieldValue::StatusRead && ConvertFieldValue(*e, out, fieldId);
    };
    bool fileStep = access == AccessFileAndStore || access == AccessFile;
    if (!fileStep)
    {
        AssetLock held(*this);
        CEntryFieldValue* entry = current();
        switch (access)
        {
        case AccessCached: return entry && ConvertFieldValue(*entry, out, fieldId);
        case AccessCatalog:
            if (entry)
                return ConvertFieldValue(*entry, out, fieldId);
            if (vetoed)
                return false;
            // The entry stays in the map even if the fetch fails. A later Catalog call then finds
            // it and converts it without asking again; Reload does ask again.
            add();
            return FetchLocked(&queryId, 1, 0, 0) && readOne();
        case AccessReload:
            if (vetoed)
                return false;
            if (!entry)
                add();
            return FetchLocked(&queryId, 1, 0, 0) && readOne();
        default: break; // AccessDefault
        }
        if (entry && entry->status == CEntryFieldValue::StatusRead)
            return ConvertFieldValue(*entry, out, fieldId);
        // Remembers that the catalog answered just now but left the value unread, which matters
        // below once the file is known to have been scanned.
        bool asked = false;
        if (!entry)
        {
            add();
            if (!vetoed && FetchLocked(&queryId, 1, 0, 0))
            {
                if (readOne())
                    return true;
                asked = true;
            }
        }
        if (fieldId <= kLastOwnField)
            fileStep = true;
        else
        {
            // A file whose EXIF was read before has nothing more to give.
            bool fetched = record->IsKnown(AssetColumn::HasExifScan);
            // Whether the file was scanned may itself be missing from the row, so the catalog is
            // asked for that flag before the costlier file read.
            if (!fetched && !vetoed)
                fetched = FetchLocked(nullptr, 0, AssetColumn::HasExifScan, 0) &&
                          record->IsKnown(AssetColumn::HasExifScan);
            if (fetched && record->hasExifScan == RowYes)
            {
                const CEntryFieldValue* e = current();
                if (asked && (!e || e->status != CEntryFieldValue::StatusRead))
                    return false;
                return e && ConvertFieldValue(*e, out, fieldId);
            }
            fileStep = true;
        }
    }
    // The keywords are never read from the file.
    if (fieldId == kFieldKeywords)
        return false;
    // Runs after the lock above has been released. The scanned value is not returned directly: it
    // is picked up from the map under a new lock.
    const bool scanned = ScanEmbeddedField(fieldId);
    bool result = false;
    {
        AssetLock held(*this);
        result = scanned && readOne();
        // The result was settled above, so the outcome of this write does not alter it.
        if (access == AccessFileAndStore && !vetoed)
            WriteLocked(/*addIfMissing=*/true, /*replaceMetadata=*/true);
    }
    return result;
}

// Puts the value into the map and, unless access is AccessReload or the catalog is vetoed, writes
// it to the catalog for an asset that has an id. The result is true once the field is accepted; it
// tells nothing of the conversion or the write.
bool CAsset::SetFieldValue(int fieldId, const MetadataValue& value, int access, bool noMark)
{
    const MetadataField* field = TypedFieldOf(fieldId);
    if (!field)
        return false;
    const bool vetoed = IsCatalogVetoed();
    const bool keywords = fieldId == kFieldKeywords;
    if (keywords)
    {
        // The current keywords first, to tell whether the list changed.
        MetadataValue before;
        // Called to load the old list into the map, where it is compared below; its result does
        // not matter.
        GetFieldValue(fieldId, before, AccessDefault);
    }
    bool changed = false;
    {
        AssetLock held(*this);
        if (!record->fieldValues)
            record->fieldValues = std::make_unique<CEntryFieldValueMap>();
        auto it = record->fieldValues->find(field->GetQueryId());
        const bool created = it == record->fieldValues->end();
        // Must be copied before the store, which clears and refills the ids of this same entry.
        const std::vector<ItemKey> before = created ? std::vector<ItemKey>() : KeysOf(it->second);
        StoreFieldValueLocked(field, value);
        const CEntryFieldValue& after = record->fieldValues->at(field->GetQueryId());
        // With no earlier entry, a first list counts as a change only if it has items, so setting
        // an empty list on an asset without one marks nothing.
        if (keywords && after.typeCode == CEntryFieldValue::TypeMultiText)
            changed = created ? !after.ids.empty() : KeywordsChanged(before, KeysOf(after));
    }
    if (changed && !noMark)
        MarkCatalogNewer();
    if (access != AccessReload && !vetoed && GetAssetID() != 0)
    {
        WriteToCatalog(/*addIfMissing=*/false, /*replaceMetadata=*/false);
        if (keywords)
        {
            // The catalog derives the has-text flag from the keywords anew.
            AssetLock held(*this);
            record->known[0] &= ~AssetColumn::HasText;
        }
    }
    return true;
}

// Reads the categories straight from the catalog on each call; they are not kept in the
// field-value map.
bool CAsset::GetCategories(MetadataValue& value)
{
    constexpr int kFieldCategories = 23;
    constexpr int kLookUpOnly = 1; // never adds the row
    if (!dataManager || IsCatalogVetoed())
        return false;
    // A known id is used as it is. Without one, an asset that has a parent is looked up in the
    // catalog, and one without a parent keeps id 0 and fails the check below.
    const INT64 assetId = GetAssetID() != 0 || GetParent().IsNull() ? GetAssetID() : GetAssetID(kLookUpOnly);
    std::vector<CDataManager::CategoryStatus> statuses;
    if (assetId <= 0 || !dataManager->GetCategoryStatusList(&assetId, 1, statuses))
        return false;
    std::vector<MetadataCategoryEntry> entries;
    for (const CDataManager::CategoryStatus& s : statuses)
        entries.push_back({s.categoryId, DWORD(s.status), 0});
    return value.SetCategories(FieldOf(kFieldCategories), std::move(entries), /*catalogHandle=*/0);
}
