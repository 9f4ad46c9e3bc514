// The metadata and categories assigned to one imported picture.

#include "Products/Lumio/acquire/ImportFileMetadata.h"

#include "Common/items/Asset.h"
#include "Common/items/AssetRecord.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Products/Lumio/acquire/ImportInfo.h"

#include <algorithm>

namespace
{
constexpr int kAuthorField = 17;
constexpr int kCaptionField = 19;
constexpr int kNotesField = 20;

// A catalog field set on the entry's row, marked for the commit: the row's
// own columns through their setters, any other field as a value.
void SetCatalogValue(const DirEntryRefCountPtr& entry, int field, const MetadataValue& value)
{
    // A value that can't be read as the needed type leaves the row's column as it was; it doesn't
    // clear it.
    CWideString text;
    switch (field)
    {
    case kAuthorField:
        if (value.GetString(text))
            entry->SetAuthor(text.GetText(), CImportFileMetadata::kSetMode, /*noMark=*/0);
        return;
    case kCaptionField:
        if (value.GetString(text))
            entry->SetCaption(text.GetText(), CImportFileMetadata::kSetMode, /*noMark=*/0);
        return;
    case kNotesField:
        if (value.GetString(text))
            entry->SetNotes(text.GetText(), CImportFileMetadata::kSetMode, /*noMark=*/0);
        return;
    case CImportFileMetadata::kTaggedField:
    {
        int tagged = 0;
        if (value.GetInteger(&tagged))
            entry->SetFlagField24(tagged != 0, CImportFileMetadata::kSetMode);
        return;
    }
    default:
        entry->SetMetadataValue(field, value, CImportFileMetadata::kSetMode, /*ownKind=*/0);
    }
}

// Gives -1 for a value without a field, so FindField treats all such values as one and the same
// field.
int FieldOf(const MetadataValue& value)
{
    int tag = -1;
    if (value.GetField())
        value.GetTag(&tag);
    return tag;
}
} // namespace

CImportFileMetadata::CImportFileMetadata(CImportInfo* import) : import(import) {}

CImportFileMetadata::CImportFileMetadata(const CImportFileMetadata& other) : import(nullptr) { CopyFrom(other); }

CImportFileMetadata::~CImportFileMetadata() = default;

// Each value is cloned, so later changes to one object don't reach the other. The import pointer
// is merely shared and isn't owned here.
void CImportFileMetadata::CopyFrom(const CImportFileMetadata& other)
{
    import = other.import;
    if (&other == this)
        return;
    categories = other.categories;
    for (const auto& value : other.values)
        values.push_back(std::make_unique<MetadataValue>(*value));
}

int CImportFileMetadata::FindField(int field) const
{
    for (size_t i = 0; i < values.size(); ++i)
        if (FieldOf(*values[i]) == field)
            return static_cast<int>(i);
    return -1;
}

// Keeps one value per field: a known field is overwritten at its present position, and a new one
// goes to the end.
void CImportFileMetadata::SetValue(const MetadataValue& value)
{
    const int at = FindField(FieldOf(value));
    if (at >= 0)
        values[static_cast<size_t>(at)]->Assign(value);
    else
        values.push_back(std::make_unique<MetadataValue>(value));
}

void CImportFileMetadata::RemoveField(int field)
{
    const int at = FindField(field);
    if (at >= 0)
        values.erase(values.begin() + at);
}

void CImportFileMetadata::ClearValues() { values.clear(); }

void CImportFileMetadata::SetCategories(const std::vector<INT64>& in)
{
    if (&in != &categories)
        categories = in;
}

// Writes the values that aren't catalog fields into the picture file; ApplyToCatalog handles the
// others. This can reorder the stored values and change the merged list, so the object isn't the
// same afterwards.
void CImportFileMetadata::ApplyToFile(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return;
    // The format as the file now has it (a camera download was made under
    // its own name before it is known).
    DWORD format = 0;
    entry->GetImageType(&format, AccessDefault);
    // The keywords go first, so that what follows sees them merged.
    const int merged = FindField(kMergedListField);
    // Position 0 is already in front and -1 means there is no such value, so only a later position
    // needs the move.
    if (merged > 0)
    {
        // The pointer is taken out before the erase, which would otherwise destroy the value along
        // with its slot.
        auto moved = std::move(values[static_cast<size_t>(merged)]);
        values.erase(values.begin() + merged);
        values.insert(values.begin(), std::move(moved));
    }
    std::vector<int> fields;
    fields.reserve(values.size());
    for (auto& value : values)
    {
        const int field = FieldOf(*value);
        if (field == kMergedListField)
        {
            MetadataValue current;
            MetadataItemList own;
            // Only a file that already has items needs merging; otherwise the assigned list is
            // written as it stands.
            if (entry->GetMetadataValue(field, current, AccessFile, /*followMode=*/0) && current.GetList(own) &&
                own.GetCount() > 0)
            {
                MetadataItemList assigned;
                value->GetList(assigned);
                // The file's own items come first and keep their order. With A and B in the file
                // and B and C assigned, the result is A, B, C. Each check runs against the growing
                // list, so an item assigned twice is also added once.
                MetadataItemList list = own;
                for (const CMetaLookupItemRec& item : assigned.items)
                {
                    // The same item: the same lookup id, or (for an item of no
                    // list yet, id 0) the same text.
                    const bool known = std::any_of(list.items.begin(), list.items.end(), [&](const auto& have) {
                        return (item.itemId != 0 && have.itemId == item.itemId) ||
                               MetadataItemList::TextOf(have) == MetadataItemList::TextOf(item);
                    });
                    if (!known)
                        list.items.push_back(item);
                }
                // The merged list replaces the assigned one in this object, so the loop's own
                // write below and any later use of the value see the merged items.
                value->SetList(value->GetField(), list);
            }
        }
        if (!IsCatalogField(field))
        {
            // The value is only set on the entry here. Its field number is collected so that a
            // single call after the loop writes all of them to the file.
            entry->SetMetadataValue(field, *value, kSetMode, /*ownKind=*/0);
            fields.push_back(field);
        }
    }
    if (!fields.empty())
        entry->WriteTagsToFile(fields.data(), static_cast<int>(fields.size()));
}

// Does nothing for a null entry or one excluded from the catalog. Values go first, then
// categories, and the asset is synchronised last so that it finds both in place.
void CImportFileMetadata::ApplyToCatalog(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull() || entry->IsExcludedFromCatalog(/*known=*/FALSE, /*useParent=*/TRUE))
        return;
    for (const auto& value : values)
        if (const int field = FieldOf(*value); IsCatalogField(field))
            SetCatalogValue(entry, field, *value);
    if (!categories.empty())
    {
        CDirRefTable table;
        table.Add(entry);
        // Called for its effect alone: the tree is built on first need, before any category is
        // assigned.
        if (import)
            import->GetCategoryTree();
        // The import's catalog is preferred, with the entry's own data manager as the fallback. If
        // both are null, the loop below assigns nothing.
        CDataManager* catalog = import && import->GetCatalog() ? import->GetCatalog() : entry->GetDataManager();
        for (const INT64 category : categories)
            for (int i = 0; catalog && i < table.GetCount(); ++i)
                catalog->SetEntryCategory(table.GetAt(i), category, /*assign=*/TRUE);
    }
    if (CAsset* asset = entry->GetAsset())
        asset->Sync(/*addIfMissing=*/true, /*replaceMetadata=*/true);
}
