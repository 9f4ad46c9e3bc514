#include "Common/metadata/MetadataFieldTree.h"

MetadataFieldTable* MetadataFieldTree::FindGroup(int groupId, Node* start) const
{
    Node* node = start ? start : GetRoot();
    if (!node)
        return nullptr;
    auto* fieldNode = static_cast<MetadataFieldTreeNode*>(node);
    if (MetadataFieldTable* table = fieldNode->GetTable(); table && table->GetGroupId() == groupId)
        return table;
    for (Node* child = node->GetFirstChild(); child; child = child->GetNextSibling())
        if (MetadataFieldTable* found = FindGroup(groupId, child))
            return found;
    return nullptr;
}

MetadataField* MetadataFieldTree::FindField(int groupId, int fieldId) const
{
    MetadataFieldTable* table = FindGroup(groupId);
    return table ? table->FindField(fieldId) : nullptr;
}
