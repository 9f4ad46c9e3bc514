// The metadata fields of one field group, as the field tree shows them: the
// fields of the group whose usage matches a mask, the group's number and
// name. The table points at the handler's fields; it never deletes them.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/foundation/Table.h"
#include "Common/metadata/MetadataField.h"

#include <vector>

class MetadataFieldTable : public Table<MetadataField>
{
public:
    // An empty table without group.
    MetadataFieldTable();
    // The fields of the group's tags, in the group's order, whose usage flags
    // share a bit with mask (every field for mask 0; a missing field is
    // skipped); fieldSlots is the handler's field of each tag.
    MetadataFieldTable(const std::vector<int>& groupTags, const CWideString& groupName, int groupId,
                       MetadataField* const* fieldSlots, DWORD mask);

    // Appends; a null field is ignored.
    void Add(MetadataField* field) { Table<MetadataField>::Add(field); }
    int GetGroupId(int* out = nullptr) const;
    void GetGroupName(CWideString& out) const { out = groupName; }
    // The first field with that tag, or null.
    MetadataField* FindField(int fieldId) const;
    // The first field whose query ID equals id, or null.
    MetadataField* FindFieldByQueryId(INT64 id) const;
    // Slots of the array (32, then 64 more each time it is full).
    int GetCapacity() const { return lastIndex + 1; }

private:
    int groupId = -1;
    CWideString groupName;
};
