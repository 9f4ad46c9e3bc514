#include "Platform/win32/WideString.h"
#include "Common/items/MetadataHandler.h"

#include "Common/items/EmbeddedMetadataMap.h"

#include "Common/foundation/TextConvert.h"
#include "Platform/win32/Format.h"

#include <cstring>

MetadataField::MetadataField(int dataType, DWORD usageFlags, int order, const WCHAR* displayName, int alignment)
    : dataType(dataType), usageFlags(usageFlags), order(order), displayName(displayName), alignment(alignment)
{
}

void MetadataField::AddLookupEntry(INT64 itemId, const WCHAR* text) { lookup.push_back({itemId, CWideString(text)}); }

const MetadataLookupEntry* MetadataField::FindLookupEntry(INT64 itemId) const
{
    for (const MetadataLookupEntry& e : lookup)
        if (e.itemId == itemId)
            return &e;
    return nullptr;
}

const MetadataLookupEntry* MetadataField::FindLookupValue(const WCHAR* text) const
{
    for (const MetadataLookupEntry& e : lookup)
        if (e.text == text)
            return &e;
    return nullptr;
}

namespace
{
void FreeDisplayName(CMetadataHandler::TagDisplayNameInfo* info) { delete info; }
} // namespace

CMetadataHandler::CMetadataHandler() : displayNames(32, &FreeDisplayName) { DefineBasicTags(); }

CMetadataHandler::~CMetadataHandler()
{
    for (TagDescriptor& d : descriptors)
        delete d.field;
    for (SupportedMetadataTypes*& head : supported)
        while (head)
        {
            SupportedMetadataTypes* next = head->next;
            delete[] head->kinds;
            delete head;
            head = next;
        }
}

// The fields the item model reads itself, with the kinds its sort compares
// them by. The metadata subsystem's definitions replace them.
void CMetadataHandler::DefineBasicTags()
{
    struct Basic
    {
        int tag;
        int kind;
        const WCHAR* name;
    };
    static const Basic basics[] = {
        {0, 0, u"Folder ID"},       {1, 0, u"File Type ID"},   {2, 0, u"Sort Order"},     {3, 0, u"Checksum"},
        {4, 6, u"Name"},            {5, 6, u"Title"},          {6, 6, u"Folder"},         {7, 6, u"Type"},
        {8, 2, u"Size"},            {9, 2, u"Size (KB)"},      {10, 4, u"Modified"},      {11, 4, u"Created"},
        {12, 4, u"Accessed"},       {13, 3, u"Read-only"},     {14, 3, u"Hidden"},        {15, 3, u"Audio"},
        {16, 3, u"Color Profile"},  {17, 6, u"Author"},        {18, 4, u"Database Date"}, {19, 6, u"Caption"},
        {20, 6, u"Notes"},          {21, 0, u"Rating"},        {22, 11, u"Keywords"},     {29, 4, u"RAW Date"},
        {30, 3, u"RPP Used"},       {31, 3, u"Thumbnail Rotated"}, {39, 0, u"Bit Depth"}, {40, 0, u"Attributes"},
        {41, 0, u"Height"},         {42, 0, u"Pages"},         {43, 8, u"Image Type"},    {44, 0, u"Width"},
        {45, 6, u"Image Size"},     {46, 6, u"Image Info"},    {47, 6, u"Orientation"},   {48, 6, u"Dimensions"},
        {69, 2, u"Exposure Time"},  {70, 2, u"F-Number"},      {73, 0, u"ISO Speed"},     {76, 4, u"Date Taken"},
        {89, 2, u"Focal Length"},
    };
    for (const Basic& b : basics)
    {
        descriptors[b.tag].group = b.tag <= 20 ? 1 : 2;
        descriptors[b.tag].field = new MetadataField(b.kind, 0, b.tag, b.name);
    }
}

void CMetadataHandler::DefineTag(METADATA_TAG tag, METADATA_GROUP group, MetadataField* field)
{
    TagDescriptor& d = descriptors[tag];
    if (d.group >= 0 && d.group != group)
    {
        auto& old = groups[d.group].tags;
        for (auto it = old.begin(); it != old.end(); ++it)
            if (*it == tag)
            {
                old.erase(it);
                break;
            }
    }
    if (d.group != group)
        groups[group].tags.push_back(tag);
    d.group = group;
    if (d.field != field)
        delete d.field;
    d.field = field;
}

void CMetadataHandler::DefineCompositeMembers(METADATA_TAG tag, std::vector<METADATA_TAG> members)
{
    compositeMembers[tag] = std::move(members);
}

std::vector<METADATA_TAG> CMetadataHandler::GetCompositeMembers(METADATA_TAG tag) const
{
    if (!IsCompositeTag(tag))
        return {};
    auto it = compositeMembers.find(tag);
    return it == compositeMembers.end() ? std::vector<METADATA_TAG>() : it->second;
}

void CMetadataHandler::DefineGroup(METADATA_GROUP group, METADATA_GROUP parent, UINT nameTextId, INT64 groupId)
{
    TagGroup& g = groups[group];
    g.name = LoadResourceString(nullptr, nameTextId);
    g.groupId = groupId;
    g.parent = parent;
    if (parent >= 0)
        groups[parent].children.push_back(group);
}

bool CMetadataHandler::GetTags(const TagDescriptor** tags, int* count) const
{
    *tags = descriptors;
    *count = MetadataTagCount;
    return true;
}

bool CMetadataHandler::GetGroups(const TagGroup** out, int* count) const
{
    *out = groups;
    *count = MetadataGroupCount;
    return true;
}

bool CMetadataHandler::GetTagCustomFieldId(METADATA_TAG tag, INT64* id) const
{
    *id = descriptors[tag].customFieldId;
    return true;
}

bool CMetadataHandler::GetGroupId(METADATA_GROUP group, INT64* id) const
{
    *id = groups[group].groupId;
    return true;
}

bool CMetadataHandler::GetTagLookupListId(METADATA_TAG tag, INT64* id) const
{
    const MetadataField* field = descriptors[tag].field;
    *id = field ? field->GetLookupId() : 0;
    return true;
}

int CMetadataHandler::GetTagDataType(METADATA_TAG tag) const
{
    const MetadataField* field = descriptors[tag].field;
    return field ? field->GetDataType() : 1;
}

int CMetadataHandler::GetTagAlignment(METADATA_TAG tag) const
{
    const MetadataField* field = descriptors[tag].field;
    return field ? field->GetAlignment() : 0;
}

const WCHAR* CMetadataHandler::GetTagDisplayName(METADATA_TAG tag, CWideString& out) const
{
    const MetadataField* field = descriptors[tag].field;
    out = field ? field->GetDisplayName() : CWideString();
    return out.GetText();
}

const WCHAR* CMetadataHandler::GetGroupName(METADATA_GROUP group, CWideString& out) const
{
    out = groups[group].name;
    return out.GetText();
}

bool CMetadataHandler::FindFormatEntryById(INT64 itemId, MetadataLookupEntry* out) const
{
    const MetadataField* field = descriptors[43].field;
    if (!field || !field->IsListKind())
        return false;
    const MetadataLookupEntry* e = field->FindLookupEntry(itemId);
    if (!e)
        return false;
    *out = *e;
    return true;
}

bool CMetadataHandler::FindFormatEntry(DWORD formatId, MetadataLookupEntry* out) const
{
    const MetadataField* field = descriptors[43].field;
    if (!field)
        return false;
    WCHAR text[16];
    swprintf_s(text, 16, u"%d", static_cast<int>(formatId));
    const MetadataLookupEntry* e = field->FindLookupValue(text);
    if (!e)
        return false;
    *out = *e;
    return true;
}

void CMetadataHandler::BuildSupportedKinds(const PlugInMetadataInfo* plugIns, int plugInCount)
{
    for (int p = 0; p < plugInCount; ++p)
    {
        const PlugInMetadataInfo& plugIn = plugIns[p];
        if (!plugIn.enabled || !plugIn.formats)
            continue;
        for (int r = 0; r < plugIn.formatCount; ++r)
        {
            const PlugInMetadataFormat& row = plugIn.formats[r];
            int bucket = static_cast<int>(row.formatId % SupportedKindBuckets);
            bool known = false;
            for (SupportedMetadataTypes* s = supported[bucket]; s && !known; s = s->next)
                known = s->formatId == row.formatId;
            if (known)
                continue; // the first plug-in that lists a format decides its kinds
            auto* record = new SupportedMetadataTypes{row.formatId, nullptr, row.kindCount, supported[bucket]};
            if (row.kinds && row.kindCount > 0)
            {
                record->kinds = new MetadataKindId[static_cast<size_t>(row.kindCount)];
                std::memcpy(record->kinds, row.kinds, sizeof(MetadataKindId) * static_cast<size_t>(row.kindCount));
            }
            supported[bucket] = record;
            ++supportedCount;
        }
    }
}

bool CMetadataHandler::GetSupportedMetadataKinds(DWORD formatId, const MetadataKindId** kinds, int* count) const
{
    for (SupportedMetadataTypes* s = supported[formatId % SupportedKindBuckets]; s; s = s->next)
        if (s->formatId == formatId)
        {
            *kinds = s->kinds;
            *count = s->count;
            return true;
        }
    return false;
}

bool CMetadataHandler::SupportsMetadataKind(DWORD formatId, DWORD w0, DWORD w1, DWORD w2, DWORD w3) const
{
    const MetadataKindId* kinds = nullptr;
    int count = 0;
    if (!GetSupportedMetadataKinds(formatId, &kinds, &count) || !kinds)
        return false;
    const MetadataKindId wanted{{w0, w1, w2, w3}};
    for (int i = 0; i < count; ++i)
        if (std::memcmp(&kinds[i], &wanted, sizeof wanted) == 0)
            return true;
    return false;
}

void CMetadataHandler::BuildDisplayNameList()
{
    if (displayNames.GetCount() > 0)
        return;
    displayNames.SetOwnsItems(1);
    for (int tag = 4; tag < MetadataTagCount; ++tag)
    {
        const TagDescriptor& d = descriptors[tag];
        if (!d.field)
            continue; // the full tag definitions give every tag a field
        auto* info = new TagDisplayNameInfo{tag, d.field->GetDisplayName(),
                                            d.group >= 0 ? groups[d.group].name : CWideString()};
        displayNames.Add(info);
    }
}

int CMetadataHandler::FindTagByName(const WCHAR* groupName, const WCHAR* displayName)
{
    BuildDisplayNameList();
    for (int i = 0; i < displayNames.GetCount(); ++i)
    {
        const TagDisplayNameInfo* info = displayNames.GetAt(i);
        if (info->groupName == groupName && info->displayName == displayName)
            return info->tag;
    }
    return -1;
}

namespace
{
// EXIF rows in tag order: tag 49 + row.
const DWORD kExifRows[] = {
    0x0001, 0x0005, 0x0008, 0x000B, 0x010E, 0x010F, 0x0110, 0x0112, 0x011A, 0x011B, 0x0128, 0x0131, 0x0132,
    0x013B, 0x013E, 0x013F, 0x0211, 0x0213, 0x0214, 0x8298, 0x829A, 0x829D, 0x8822, 0x8824, 0x8827, 0x8828,
    0x9000, 0x9003, 0x9004, 0x9101, 0x9102, 0x9201, 0x9202, 0x9203, 0x9204, 0x9205, 0x9206, 0x9207, 0x9208,
    0x9209, 0x920A, 0x927C, 0x9286, 0x9290, 0x9291, 0x9292, 0xA000, 0xA001, 0xA002, 0xA003, 0xA004, 0xA005,
    0xA20B, 0xA20C, 0xA20E, 0xA20F, 0xA210, 0xA214, 0xA215, 0xA217, 0xA300, 0xA301, 0xA302, 0x9214, 0xA401,
    0xA402, 0xA403, 0xA404, 0xA405, 0xA406, 0xA407, 0xA408, 0xA409, 0xA40A, 0xA40B, 0xA40C, 0xA420, 0xB000,
    0xB001, 0xB002, 0xB003, 0xB004, 0xB005, 0xB006, 0xB007, 0xB008, 0xB009, 0xB00A, 0xB00B, 0xB00C, 0xB00D,
    0xB00E, 0xB00F, 0xB010, 0xB011, 0xB012, 0xB013, 0xB014, 0xB015, 0xB016, 0xB017, 0xB018, 0xB019, 0xB01A,
    0xB01B, 0xB01C, 0xB01D, 0xB01E,
};
static_assert(sizeof kExifRows / sizeof kExifRows[0] == 108, "tags 49 to 156");
} // namespace

bool CMetadataHandler::TagFromSourceCode(int sourceKind, DWORD code, int* tag)
{
    if (tag)
        *tag = -1;
    if (sourceKind != 0)
        return false;
    for (size_t row = 0; row < sizeof kExifRows / sizeof kExifRows[0]; ++row)
        if (kExifRows[row] == code)
        {
            if (tag)
                *tag = 49 + int(row);
            return true;
        }
    return false;
}

bool CMetadataHandler::CollectFileMetadata(const DirEntryRefCountPtr& entry, Image* image, int clearMode,
                                           int writeFlags, int option)
{
    int ownFound = 0;
    return CEmbeddedMetadataMap::CollectFileMetadata(image, entry, -1, this, clearMode, writeFlags, option,
                                                     &ownFound);
}
