#include "Common/metadata/MetadataFieldTable.h"

namespace
{
// The table never owns its fields; the callback stays for the base's shape.
void KeepField(MetadataField*) {}
} // namespace

MetadataFieldTable::MetadataFieldTable() : Table<MetadataField>(32, &KeepField) {}

MetadataFieldTable::MetadataFieldTable(const std::vector<int>& groupTags, const CWideString& name, int id,
                                       MetadataField* const* fieldSlots, DWORD mask)
    : Table<MetadataField>(32, &KeepField)
{
    for (int tag : groupTags)
    {
        MetadataField* field = fieldSlots[tag];
        if (field && (mask == 0 || (field->GetUsageFlags() & mask)))
            Add(field);
    }
    groupId = id;
    groupName = name;
}

int MetadataFieldTable::GetGroupId(int* out) const
{
    if (out)
        *out = groupId;
    return groupId;
}

MetadataField* MetadataFieldTable::FindField(int fieldId) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetAt(i)->GetTag() == fieldId)
            return GetAt(i);
    return nullptr;
}

MetadataField* MetadataFieldTable::FindFieldByQueryId(INT64 id) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetAt(i)->GetQueryId() == id)
            return GetAt(i);
    return nullptr;
}
