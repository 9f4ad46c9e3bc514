// The table of every metadata property the system knows: 378 fields
// (METADATA_TAG 0-377) in 22 groups (METADATA_GROUP 0-21): file, catalog,
// image, EXIF with its sub-groups and maker-note groups, media and IPTC.
//
// The handler makes one MetadataField per tag, binds each to the catalog's
// field definitions and lookup lists (Load), keeps the groups' tag lists,
// names and icons, finds tags by their code in a source format and by their
// display names, names the tags a composite field is made of, and keeps the
// metadata kinds the decoder plug-ins support per file format.
//
// Threads: the data manager builds and loads the handler under its own lock;
// afterwards the tables are read without locks. Only the fields' lookup lists
// (each with its own lock) and the display-name table (filled once) change
// later. Tag and group numbers outside their ranges are the caller's error
// and are not checked.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/foundation/Table.h"
#include "Common/metadata/ColumnInfo.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataTypes.h"
#include "Common/metadata/Tree.h"
#include "Platform/win32/Types.h"

#include <memory>
#include <mutex>
#include <vector>

class IMetadataCatalog;
class MetadataFieldTree;

// A metadata kind as the plug-in interface names it (16 bytes).
struct MetadataKindId
{
    DWORD words[4];
};

// One row of a plug-in's metadata-format description.
struct PlugInMetadataFormat
{
    DWORD formatId;
    const MetadataKindId* kinds; // may be null
    int kindCount;
};

// What the supported-kinds table needs of one loaded plug-in: the usable flag
// and its metadata-format description (null: none).
struct PlugInMetadataInfo
{
    bool enabled;
    const PlugInMetadataFormat* formats;
    int formatCount;
};

// One row of the static source tables: tag, source code, show-when-empty,
// read-only, name number, EXIF group selector, TIFF field type. Maker-note
// rows carry {tag, name number, show-when-empty, read-only, 0, 0, 0}.
struct MetadataSourceRow
{
    DWORD tag;
    DWORD code;
    DWORD showWhenEmpty;
    DWORD readOnly;
    DWORD nameId;
    DWORD selector;
    DWORD tiffType;
};

// One group row of the tag table: its tags, the catalog's field-set
// definition, the icon, the number the field tree knows it by, the name (and
// its text number), the parent group and the child groups.
struct MetadataTagGroup
{
    std::vector<int> tags;
    INT64 groupId = 0; // the catalog's field-set definition, 0 until bound
    HICON icon = nullptr;
    int id = 0; // drawn from the counter that numbers the field definitions
    CWideString name;
    UINT nameId = 0;
    int parent = -1;
    std::vector<int> children;

    // Stores the id and the name number; a non-zero name number loads the
    // name from the metadata library's texts (a number it lacks keeps the
    // name as it was, 0 keeps it too); the icon is the one of the icon
    // number's low 16 bits there, or none for 0 or a number it lacks.
    void SetInfo(int id, UINT nameResourceId, UINT iconResourceId);
};

// The field formatter: the metadata code's stateless helper that knows which
// tags the entries answer as basic fields.
class CFieldFormatter
{
public:
    // Display name (4) and tags 6 to 20.
    bool IsBasicFieldTag(METADATA_TAG tag) const { return tag == 4 || (tag >= 6 && tag <= 20); }
};

class CMetadataHandler
{
public:
    struct TagDescriptor
    {
        int group = -1;
        INT64 customFieldId = 0;        // the catalog field ID, 0 until bound
        MetadataField* field = nullptr; // owned
    };

    using TagGroup = MetadataTagGroup;

    struct TagDisplayNameInfo
    {
        int tag;
        CWideString displayName;
        CWideString groupName;
    };

    struct SupportedMetadataTypes
    {
        DWORD formatId;
        std::vector<MetadataKindId> kinds;
        int count; // as the plug-in gave it (0 or below: no array)
        SupportedMetadataTypes* next;
    };

    static constexpr int SupportedKindBuckets = 199;

    // owner: the catalog handle the handler belongs to.
    explicit CMetadataHandler(int owner = 0);
    ~CMetadataHandler();
    CMetadataHandler(const CMetadataHandler&) = delete;
    CMetadataHandler& operator=(const CMetadataHandler&) = delete;

    // Fills the supported-kinds table from the plug-ins, builds the field
    // table and binds it to the catalog (null: no catalog; every field keeps
    // its type of the build, String unless the table says otherwise). Called
    // once.
    void Load(IMetadataCatalog* catalog, const PlugInMetadataInfo* plugIns = nullptr, int plugInCount = 0);
    BOOL IsNamesLoaded() const { return loaded; }
    int GetOwnerHandle() const { return owner; }
    IMetadataCatalog* GetCatalog() const { return catalog; }

    // ---- the table -------------------------------------------------------------------------
    bool GetTags(const TagDescriptor** tags, int* count) const;
    bool GetGroups(const TagGroup** groups, int* count) const;
    // A tag outside the table (a list's "no sort field" -1, say) has no
    // field, no group and no ids: every accessor answers as for an empty row.
    static bool IsTableTag(METADATA_TAG tag) { return tag >= 0 && tag < MetadataTagCount; }
    static bool IsTableGroup(METADATA_GROUP group) { return group >= 0 && group < MetadataGroupCount; }
    const TagDescriptor& GetTagDescriptor(METADATA_TAG tag) const;
    MetadataField* GetTagField(METADATA_TAG tag) const { return IsTableTag(tag) ? descriptors[tag].field : nullptr; }
    int GetTagGroup(METADATA_TAG tag) const { return IsTableTag(tag) ? descriptors[tag].group : -1; }
    bool GetTagCustomFieldId(METADATA_TAG tag, INT64* id) const;
    bool GetGroupId(METADATA_GROUP group, INT64* id) const;
    bool GetTagLookupListId(METADATA_TAG tag, INT64* id) const;
    // The field's data type; String for a tag without a field.
    int GetTagDataType(METADATA_TAG tag) const;
    // 1 when list columns of the tag are aligned right.
    int GetTagAlignment(METADATA_TAG tag) const;
    const WCHAR* GetTagDisplayName(METADATA_TAG tag, CWideString& out) const;
    const WCHAR* GetGroupName(METADATA_GROUP group, CWideString& out) const;
    // Groups 4 and 6-20: EXIF and its sub-groups.
    static bool IsExifGroup(METADATA_GROUP group) { return group == 4 || (group >= 6 && group <= 20); }
    // Tags 4 to 377 whose field has the usage bit, in tag order.
    std::vector<METADATA_TAG> GetTagsWithUsage(DWORD usageBit) const;

    // The field formatter the handler owns (not to be freed).
    const CFieldFormatter* GetFieldFormatter() const { return &formatter; }

    // Tag classes by number; the basic-field test is the formatter's.
    static bool IsBasicFieldTag(METADATA_TAG tag) { return CFieldFormatter().IsBasicFieldTag(tag); }
    static bool IsEntryAttributeTag(METADATA_TAG tag)
    {
        return tag == 4 || tag == 8 || (tag >= 10 && tag <= 14);
    }
    static bool IsEntryTextTag(METADATA_TAG tag) { return tag == 7 || tag == 9; }
    static bool IsCompositeTag(METADATA_TAG tag)
    {
        return (tag >= 4 && tag <= 7) || tag == 9 || (tag >= 45 && tag <= 48) || tag == 350 || tag == 351;
    }
    static bool IsMetadataRangeTag(METADATA_TAG tag)
    {
        return (tag >= 49 && tag <= 156) || (tag >= 181 && tag <= 351);
    }
    static bool IsExtendedRangeTag(METADATA_TAG tag) { return tag >= 352 && tag <= 377; }
    static bool IsCatalogFieldTag(METADATA_TAG tag) { return tag >= 17 && tag <= 38; }

    // Appends the tags a composite tag is made of (9, 45-48, 350, 351) and
    // answers true; false with nothing appended for any other tag.
    static bool GetSourceTags(METADATA_TAG tag, std::vector<METADATA_TAG>& out);

    // ---- sources -----------------------------------------------------------------------------
    // The row of a source code: binary search of the kind's index; a miss in
    // media goes on in IPTC and then own codes, a miss in IPTC in own codes.
    bool FindSourceRow(int sourceKind, DWORD code, const MetadataSourceRow** row) const;
    // The row's tag; -1 and false when not found.
    bool TagFromSourceCode(int sourceKind, DWORD code, int* tag) const;
    // The tag of the first row (in row order) whose name, loaded by its
    // number, equals text with case.
    static bool FindRowTagByName(const MetadataSourceRow* rows, int count, const WCHAR* text, int* tag);
    // The rows of a maker-note group (13-20); false for other groups.
    static bool GetMakerNoteRows(METADATA_GROUP group, const MetadataSourceRow** rows, int* count);

    // ---- display names -------------------------------------------------------------------------
    // Fills the table once, whichever thread asks first; later calls wait for
    // the first to finish and add nothing.
    void BuildDisplayNameList();
    const Table<TagDisplayNameInfo>& GetDisplayNameList() const { return displayNames; }
    // The first tag, in tag order, with both names (with case); -1 when none.
    int FindTagByNames(const WCHAR* groupName, const WCHAR* fieldName);

    // ---- lookup lists ------------------------------------------------------------------------
    // Registers a new value of a list field with the catalog and, when that
    // succeeds, hands it to the field, whose answer is returned (the multi
    // lists keep it; a single list keeps what the catalog listed at load).
    // The record gets the list ID, the text as key (UTF-8) and value, and the
    // catalog's item ID (0 unless the catalog registered it). False without a
    // record or a catalog, for a field that is no list, or when the catalog
    // refuses.
    bool AddTagLookupValue(METADATA_TAG tag, const WCHAR* text, CMetaLookupItemRec* record);
    // The first item of the tag's list in the catalog whose value is the
    // text (exactly, with case), copied into the record (which gets the
    // list ID in any case); false when none matches or the catalog fails.
    bool FindTagLookupItem(METADATA_TAG tag, const WCHAR* text, CMetaLookupItemRec* record);

    // The keywords (tag 22's list, its ID read from the field at each call).
    // The items of the list: true without touching out while the field has no
    // list (ID 0), else whether the catalog answered.
    bool GetKeywordList(std::vector<CMetaLookupItemRec>& out);
    // A new keyword; its item ID into id. True when the catalog added it.
    bool AddKeyword(const WCHAR* text, INT64* id);
    bool DeleteKeyword(INT64 id);
    // Gives a keyword a new text; the catalog's answers are not looked at.
    bool RenameKeyword(INT64 id, const WCHAR* text);
    // Image-type items (tag 43's list): by item ID, and by format ID written
    // as decimal text.
    bool FindFormatEntryById(INT64 itemId, CMetaLookupItemRec* out) const;
    bool FindFormatEntry(DWORD formatId, CMetaLookupItemRec* out) const;

    // ---- supported metadata kinds -------------------------------------------------------------
    // The first usable plug-in that lists a format decides its kinds.
    void BuildSupportedKinds(const PlugInMetadataInfo* plugIns, int plugInCount);
    const SupportedMetadataTypes* FindSupportedTypes(DWORD key) const;
    bool GetSupportedMetadataKinds(DWORD formatId, const MetadataKindId** kinds, int* count) const;
    bool SupportsMetadataKind(DWORD formatId, DWORD w0, DWORD w1, DWORD w2, DWORD w3) const;
    // Every format the table knows.
    std::vector<DWORD> GetSupportedFormats() const;

    // ---- default file-list layouts ------------------------------------------------------------
    // For each tag 4-377 in ascending order whose field exists and offers
    // itself for columns (usage 0x1): a column of (tag, its group, the
    // field's order) appended to the table.
    void FillDefaultColumns(ColumnInfoTable& columns) const;
    // The same walk for the tiles view's three line tables (usage 0x8, 0x10,
    // 0x20): a line of (tag, its group, count 1) per tag.
    void FillDefaultTileLines1(CTilesInfoTable& lines) const;
    void FillDefaultTileLines2(CTilesInfoTable& lines) const;
    void FillDefaultTileLines3(CTilesInfoTable& lines) const;

    // ---- field trees ---------------------------------------------------------------------------
    // Adds a node for the group under parent (the root when null) and below
    // it the group's child groups, depth first. The group 0 and groups with
    // neither tags nor children get a node without a table; every other a
    // table of the fields whose usage shares a bit with mask (0: all).
    void AddFieldTree(MetadataFieldTree& tree, DWORD mask, METADATA_GROUP group, CTree::Node* parent) const;

private:
    void Build();
    void Bind();
    MetadataField* MakeField(int tag, DWORD usage, int order, int editor, int readOnly, int right,
                             UINT nameId, int showWhenEmpty, int maskBit, DWORD source);
    void AddToGroup(METADATA_GROUP group, METADATA_TAG tag);
    void InitGroup(METADATA_GROUP group, UINT nameId, UINT iconId, METADATA_GROUP parent, int id);
    void FillDefaultTileLines(CTilesInfoTable& lines, DWORD usageBit) const;

    CFieldFormatter formatter;
    Table<TagDisplayNameInfo> displayNames;
    std::once_flag displayNamesOnce;
    int owner;
    IMetadataCatalog* catalog = nullptr;
    BOOL loaded = FALSE;
    TagDescriptor descriptors[MetadataTagCount];
    TagGroup groups[MetadataGroupCount];
    SupportedMetadataTypes* supported[SupportedKindBuckets] = {};
    int supportedCount = 0;
    // Per source kind: {row index, code} sorted by code.
    std::vector<std::pair<DWORD, int>> sourceIndex[4];
};
