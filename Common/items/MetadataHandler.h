// The metadata tag table: tags 0 to 377 and tag groups 0 to 21 by number.
//
// CMetadataHandler keeps one descriptor per tag and one record per group.
// The metadata subsystem fills them (DefineTag, DefineGroup) when it builds
// the tag definitions; until then the handler carries the basic fields the
// item model needs (display name, size, file times, attributes, image facts),
// so that entries can be sorted and grouped by them. Tag and group numbers
// outside their ranges are the caller's error and are not checked.
//
// The supported-kinds table answers which metadata kinds (16-byte ids of the
// plug-in interface) a file format can carry; the first enabled plug-in that
// lists a format decides its kinds.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/foundation/Table.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/win32/Types.h"

#include <map>
#include <memory>
#include <vector>

class Image;

using METADATA_TAG = int;
using METADATA_GROUP = int;

constexpr int MetadataTagCount = 378;
constexpr int MetadataGroupCount = 22;

// A metadata kind as the plug-in interface names it.
struct MetadataKindId
{
    DWORD words[4];
};

// One entry of a field's lookup list.
struct MetadataLookupEntry
{
    INT64 itemId;
    CWideString text;
};

// One tag's field definition.
class MetadataField
{
public:
    MetadataField(int dataType, DWORD usageFlags, int order, const WCHAR* displayName, int alignment = 0);

    // Value kind: 0 integer, 1 not comparable, 2 and 10 real, 3 yes/no,
    // 4 date-time, 6 text, 8, 9 and 11 lookup-list kinds.
    int GetDataType() const { return dataType; }
    DWORD GetUsageFlags() const { return usageFlags; }
    int GetOrder() const { return order; }
    INT64 GetLookupId() const { return lookupId; }
    void SetLookupId(INT64 id) { lookupId = id; }
    const CWideString& GetDisplayName() const { return displayName; }
    int GetAlignment() const { return alignment; }
    // The catalog columns that hold the field's values, as bits of the
    // catalog's 64-bit field mask; 0 for a field kept elsewhere.
    ULONGLONG GetCatalogMask() const { return catalogMask; }
    void SetCatalogMask(ULONGLONG mask) { catalogMask = mask; }

    bool IsListKind() const { return dataType == 8 || dataType == 9 || dataType == 11; }
    void AddLookupEntry(INT64 itemId, const WCHAR* text);
    const MetadataLookupEntry* FindLookupEntry(INT64 itemId) const;
    // The entry whose text equals text exactly, or null.
    const MetadataLookupEntry* FindLookupValue(const WCHAR* text) const;

private:
    int dataType;
    DWORD usageFlags;
    int order;
    INT64 lookupId = 0;
    CWideString displayName;
    int alignment;
    ULONGLONG catalogMask = 0;
    std::vector<MetadataLookupEntry> lookup;
};

// One row of a plug-in's metadata-format description.
struct PlugInMetadataFormat
{
    DWORD formatId;
    const MetadataKindId* kinds; // may be null
    int kindCount;
};

// What the supported-kinds table needs of one loaded plug-in.
struct PlugInMetadataInfo
{
    bool enabled;
    const PlugInMetadataFormat* formats; // null: no metadata-format description
    int formatCount;
};

class CMetadataHandler
{
public:
    struct TagDescriptor
    {
        int group = -1;
        INT64 customFieldId = 0;
        MetadataField* field = nullptr; // owned
    };

    struct TagGroup
    {
        std::vector<int> tags;
        INT64 groupId = 0;
        CWideString name;
        int parent = -1;
        std::vector<int> children;
    };

    struct TagDisplayNameInfo
    {
        int tag;
        CWideString displayName;
        CWideString groupName;
    };

    struct SupportedMetadataTypes
    {
        DWORD formatId;
        MetadataKindId* kinds; // owned
        int count;
        SupportedMetadataTypes* next;
    };

    static constexpr int SupportedKindBuckets = 199;

    CMetadataHandler();
    ~CMetadataHandler();
    CMetadataHandler(const CMetadataHandler&) = delete;
    CMetadataHandler& operator=(const CMetadataHandler&) = delete;

    // Tag definitions (the metadata subsystem's side). The handler takes the
    // field over, replacing an earlier one.
    void DefineTag(METADATA_TAG tag, METADATA_GROUP group, MetadataField* field);
    // The catalog's custom field that holds a tag's values (0: none).
    void SetTagCustomFieldId(METADATA_TAG tag, INT64 id) { descriptors[tag].customFieldId = id; }
    // The member tags whose values make up a composite tag.
    void DefineCompositeMembers(METADATA_TAG tag, std::vector<METADATA_TAG> members);
    // Defines a group under parent (-1 for none) with its name text number.
    void DefineGroup(METADATA_GROUP group, METADATA_GROUP parent, UINT nameTextId, INT64 groupId = 0);

    bool GetTags(const TagDescriptor** tags, int* count) const;
    bool GetGroups(const TagGroup** groups, int* count) const;
    const TagDescriptor& GetTagDescriptor(METADATA_TAG tag) const { return descriptors[tag]; }
    // A composite tag's members as defined; none for other tags and for a
    // composite without a definition (tags 4 to 7 have none).
    std::vector<METADATA_TAG> GetCompositeMembers(METADATA_TAG tag) const;
    MetadataField* GetTagField(METADATA_TAG tag) const { return descriptors[tag].field; }
    bool GetTagCustomFieldId(METADATA_TAG tag, INT64* id) const;
    bool GetGroupId(METADATA_GROUP group, INT64* id) const;
    bool GetTagLookupListId(METADATA_TAG tag, INT64* id) const;
    // The field's value kind; 1 (not comparable) for a tag without a field.
    int GetTagDataType(METADATA_TAG tag) const;
    int GetFieldKind(METADATA_TAG tag) const { return GetTagDataType(tag); }
    int GetTagAlignment(METADATA_TAG tag) const;
    const WCHAR* GetTagDisplayName(METADATA_TAG tag, CWideString& out) const;
    const WCHAR* GetGroupName(METADATA_GROUP group, CWideString& out) const;
    BOOL IsNamesLoaded() const { return namesLoaded; }

    // Tag classes.
    static bool IsBasicFieldTag(METADATA_TAG tag) { return tag == 4 || (tag >= 6 && tag <= 20); }
    static bool IsEntryAttributeTag(METADATA_TAG tag)
    {
        return tag == 4 || tag == 8 || (tag >= 10 && tag <= 14);
    }
    static bool IsEntryTextTag(METADATA_TAG tag) { return tag == 7 || tag == 9; }
    static bool IsCompositeTag(METADATA_TAG tag)
    {
        return (tag >= 4 && tag <= 7) || tag == 9 || (tag >= 45 && tag <= 48) || tag == 350 || tag == 351;
    }
    static bool IsMetadataRangeTag(METADATA_TAG tag) { return (tag >= 49 && tag <= 156) || (tag >= 181 && tag <= 351); }
    static bool IsExtendedRangeTag(METADATA_TAG tag) { return tag >= 352 && tag <= 377; }
    static bool IsCatalogFieldTag(METADATA_TAG tag) { return tag >= 17 && tag <= 38; }

    // Image type entries (tag 43's lookup list).
    bool FindFormatEntryById(INT64 itemId, MetadataLookupEntry* out) const;
    bool FindFormatEntry(DWORD formatId, MetadataLookupEntry* out) const;

    // Supported metadata kinds.
    void BuildSupportedKinds(const PlugInMetadataInfo* plugIns, int plugInCount);
    bool GetSupportedMetadataKinds(DWORD formatId, const MetadataKindId** kinds, int* count) const;
    bool SupportsMetadataKind(DWORD formatId, DWORD w0, DWORD w1, DWORD w2, DWORD w3) const;

    // The tag a source's code maps to: source kind 0 EXIF (code = the EXIF
    // tag number, GPS tags as 0xB000 + their number). Other kinds are not
    // mapped yet. -1 and false when the code has no row.
    static bool TagFromSourceCode(int sourceKind, DWORD code, int* tag);
    // Gathers a file's metadata into its entry (all fields): the image's
    // when given; clear mode, write flags and the include-reserved option
    // as the embedded-metadata map takes them. True when the entry's
    // metadata changed.
    bool CollectFileMetadata(const DirEntryRefCountPtr& entry, Image* image, int clearMode, int writeFlags,
                             int option);

    // Display names of tags 4 to 377, built once.
    void BuildDisplayNameList();
    const Table<TagDisplayNameInfo>& GetDisplayNameList() const { return displayNames; }
    // The tag of that group name and display name, or -1.
    int FindTagByName(const WCHAR* groupName, const WCHAR* displayName);

private:
    void DefineBasicTags();

    Table<TagDisplayNameInfo> displayNames;
    BOOL namesLoaded = 0;
    TagDescriptor descriptors[MetadataTagCount];
    std::map<METADATA_TAG, std::vector<METADATA_TAG>> compositeMembers;
    TagGroup groups[MetadataGroupCount];
    SupportedMetadataTypes* supported[SupportedKindBuckets] = {};
    int supportedCount = 0;
};
