// The catalog row an asset carries, with its known and dirty masks.
//
// Every column has one bit in a pair of 32-bit words; the same bits name the
// column in the known mask (the row holds a value), the dirty mask (the value
// still has to be written) and in a request to the catalog (fetch these
// columns). The values are those of the catalog's own row reader and writer,
// which the catalog's side of the data manager translates to and from.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Platform/win32/Types.h"

#include <map>
#include <memory>
#include <vector>

// Column bits of the low word.
namespace AssetColumn
{
enum : DWORD
{
    FileTypeId = 0x1,
    FolderId = 0x2,
    Name = 0x4,
    Crc = 0x8,
    SortOrder = 0x10,
    IsReadOnly = 0x20,
    IsHidden = 0x40,
    HasAudio = 0x80,
    HasEmbeddedProfile = 0x100,
    Attributes = 0x200,
    Modified = 0x400,
    Created = 0x800,
    Accessed = 0x1000,
    VorDate = 0x2000,
    ExifDate = 0x4000,
    LastScan = 0x8000,
    Size = 0x10000,
    Width = 0x20000,
    Height = 0x40000,
    BitsPerPixel = 0x80000,
    PageCount = 0x100000,
    ImageType = 0x200000,
    Caption = 0x400000,
    Author = 0x800000,
    Notes = 0x1000000,
    Rating = 0x2000000,
    HasExifScan = 0x4000000,
    Categorised = 0x8000000,
    HasText = 0x10000000,
    Derived3 = 0x20000000, // the catalog's third derived value; carried through merges
    FullPath = 0x40000000, // a request; never recorded
    RecordCreated = 0x80000000,
};
} // namespace AssetColumn

// Column bits of the high word.
namespace AssetColumn2
{
enum : DWORD
{
    Tagged = 0x1,
    RawDate = 0x2,
    Rpp = 0x4,
    RppUsed = 0x8,
    ThumbnailRotated = 0x10,
    CatalogNewer = 0x20, // VORDBUPOFF: the catalog holds changes the file does not carry yet
    CatalogInfoEmbedded = 0x40,
    ImageEdited = 0x80,
    Developed = 0x100,
    Online = 0x200,
};
} // namespace AssetColumn2

// How an asset getter or setter may reach the catalog and the file.
enum AssetAccess : int
{
    AccessDefault = 0,      // the known value, else the catalog, else the file; setters write now
    AccessCatalog = 1,      // the known value, else the catalog, never the file; setters as 0
    AccessReload = 2,       // the catalog again; setters mark the column dirty only
    AccessCached = 3,       // the row as it is
    AccessFileAndStore = 4, // from the file, then written to the catalog
    AccessFile = 5,         // from the file only
};

// Three-state answers of the row's boolean columns.
enum : BYTE
{
    RowUnknown = 0,
    RowYes = 1,
    RowNo = 255,
};

// One catalog field value of the row (a custom field of the field-set model).
struct CEntryFieldValue
{
    // Type codes of the values: 0 integer, 1 id, 2 double, 3 boolean, 4 date,
    // 5 text, 6 memo, 7 binary memo, 8 single lookup, 9 multi lookup,
    // 10 rational, 11 multi text list.
    enum : int
    {
        TypeInteger = 0,
        TypeId = 1,
        TypeDouble = 2,
        TypeBoolean = 3,
        TypeDate = 4,
        TypeText = 5,
        TypeMemo = 6,
        TypeBinaryMemo = 7,
        TypeSingleLookup = 8,
        TypeMultiLookup = 9,
        TypeRational = 10,
        TypeMultiText = 11,
    };
    int typeCode = TypeInteger;
    int status = 0;
    bool hasValue = false;
    bool modified = false;
    double number = 0;
    FILETIME date{};
    CWideString text;
    int numerator = 0; // rational values
    int denominator = 0;
    // Lookup values: the item ids (one for a single lookup), and beside each
    // the item's text, which stands for an item the catalog has no id of.
    std::vector<INT64> ids;
    std::vector<CWideString> texts;

    // Status of a value read from the catalog or the file.
    enum : int
    {
        StatusRead = 1,
    };

    // Whether merges copy a value of this type (binary memos and unknown
    // codes are never copied).
    static bool IsCopiedType(int code) { return code >= TypeInteger && code <= TypeMultiText && code != TypeBinaryMemo; }
};

using CEntryFieldValueMap = std::map<INT64, CEntryFieldValue>;

struct CEntryAssetRec;
// The rows a catalog query answers with, owned by whoever holds the vector.
using CatalogAssetRows = std::vector<std::unique_ptr<CEntryAssetRec>>;

// The catalog row of one file or folder.
struct CEntryAssetRec
{
    INT64 assetId = 0;
    INT64 folderId = 0;
    INT64 fileTypeId = 0; // 1 a folder, 2 a file without extension
    INT64 imageType = 0;
    CWideString name;
    int crc = 0;
    int sortOrder = -1;
    BYTE isReadOnly = RowUnknown;
    BYTE isHidden = RowUnknown;
    BYTE hasAudio = RowUnknown;
    BYTE hasEmbeddedProfile = RowUnknown;
    BYTE hasExifScan = RowUnknown;
    BYTE tagged = RowNo;
    BYTE imageEdited = RowUnknown;
    BYTE developed = RowUnknown;
    BYTE rppUsed = RowUnknown;
    BYTE thumbnailRotated = RowNo;
    BYTE catalogNewer = RowUnknown;        // VORDBUPOFF
    BYTE catalogInfoEmbedded = RowUnknown; // HASVORDBSC
    BYTE online = RowUnknown;
    int attributes = 0;
    FILETIME modified{};
    FILETIME created{};
    FILETIME accessed{};
    FILETIME vorDate{};
    FILETIME exifDate{};
    FILETIME lastScan{};
    FILETIME recordCreated{};
    FILETIME rawDate{};
    double size = 0;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int pageCount = 0;
    CWideString caption;
    CWideString author;
    CWideString notes;
    CWideString rpp;
    int rating = 0;
    int categorised = 0;
    int hasText = 0;
    int derived3 = 0;
    std::unique_ptr<CEntryFieldValueMap> fieldValues; // null until a read asks for values
    DWORD known[2] = {0, 0};
    DWORD dirty[2] = {0, 0};
    CWideString folderPath; // the folder's full path, filled when a query asks for it (FullPath)
    int writeStatus = 0; // set by the catalog when a fetch could not fill the row
    DWORD flags = 0;
    DWORD loadFlags = 0; // bit 0x10: filled by a batched read

    CEntryAssetRec() = default;
    CEntryAssetRec(const CEntryAssetRec& other) { *this = other; }
    CEntryAssetRec& operator=(const CEntryAssetRec& other);

    bool IsKnown(DWORD low, DWORD high = 0) const
    {
        return (known[0] & low) == low && (known[1] & high) == high;
    }
    bool IsDirty(DWORD low, DWORD high = 0) const { return (dirty[0] & low) || (dirty[1] & high); }
    void MarkKnown(DWORD low, DWORD high = 0)
    {
        known[0] |= low;
        known[1] |= high;
    }
    // The column holds a new value that still has to be written.
    void MarkChanged(DWORD low, DWORD high = 0)
    {
        MarkKnown(low, high);
        dirty[0] |= low;
        dirty[1] |= high;
    }
    void Forget(DWORD low, DWORD high = 0)
    {
        known[0] &= ~low;
        known[1] &= ~high;
        dirty[0] &= ~low;
        dirty[1] &= ~high;
    }
    // Copies the one column named by a single bit of the low (word 0) or
    // high (word 1) word from another row; false for a bit no column has.
    bool CopyColumn(int word, DWORD bit, const CEntryAssetRec& from);
};

// Whether a time is the zero date.
inline bool IsZeroDate(const FILETIME& t) { return t.dwLowDateTime == 0 && t.dwHighDateTime == 0; }
inline bool SameDate(const FILETIME& a, const FILETIME& b)
{
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}
