// CImportFileMetadata: the metadata and catalog categories assigned to one
// picture before it is imported. Each item of the import file list owns
// one; the offline property pane owns one more for its default mode.
//
// The engine applies a file's object right after writing the file, in two
// steps: ApplyToFile before the file is catalogued (every field outside the
// catalog's own 17 to 38 is set on the entry and written into the file, the
// keywords of field 358 merged with the file's own), ApplyToCatalog after it
// (the catalog's fields set, the categories assigned through the catalog,
// the record committed).
//
// No locks: the user-interface thread fills the objects while the dialog is
// open; from the start of the import only the import thread reads them.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Common/metadata/MetadataValue.h"
#include "Platform/win32/Types.h"

#include <memory>
#include <vector>

class CImportInfo;

class CImportFileMetadata
{
public:
    // The catalog's own fields (the rest are stored in the file).
    static constexpr int kFirstCatalogField = 17;
    static constexpr int kLastCatalogField = 38;
    static constexpr int kCategoriesField = 23;
    static constexpr int kTaggedField = 24;
    // Keywords: merged into the file's own rather than replacing them.
    static constexpr int kMergedListField = 358;
    // The set mode of the entry's value setter the import uses.
    static constexpr int kSetMode = 2;

    explicit CImportFileMetadata(CImportInfo* import);
    CImportFileMetadata(const CImportFileMetadata& other);
    CImportFileMetadata& operator=(const CImportFileMetadata&) = delete;
    virtual ~CImportFileMetadata();

    // The other's import and categories; a copy of each of its values
    // appended to the values already here.
    void CopyFrom(const CImportFileMetadata& other);
    CImportInfo* GetImportInfo() const { return import; }
    const std::vector<std::unique_ptr<MetadataValue>>& GetValues() const { return values; }
    // Index of the first value of the field, or -1.
    int FindField(int field) const;
    // Replaces the value of the same field in place, else appends a copy.
    void SetValue(const MetadataValue& value);
    void RemoveField(int field);
    void ClearValues();
    void GetCategories(std::vector<INT64>& out) const { out = categories; }
    void SetCategories(const std::vector<INT64>& in);

    void ApplyToFile(const DirEntryRefCountPtr& entry);
    void ApplyToCatalog(const DirEntryRefCountPtr& entry);

    static bool IsCatalogField(int field) { return field >= kFirstCatalogField && field <= kLastCatalogField; }

private:
    CImportInfo* import;
    std::vector<INT64> categories;
    std::vector<std::unique_ptr<MetadataValue>> values;
};
