// The tree of metadata field groups that property pages and pickers walk:
// every node carries the field table of one group (or none), and the nodes
// repeat the metadata handler's group hierarchy (CMetadataHandler::AddFieldTree
// fills it). A page builds its own tree, walks it and deletes it; the nodes'
// tables go with it, the fields stay with the handler.
#pragma once

#include "Common/metadata/MetadataFieldTable.h"
#include "Common/metadata/Tree.h"

#include <memory>

class MetadataFieldTree : public CTree
{
public:
    class MetadataFieldTreeNode : public CTree::Node
    {
    public:
        explicit MetadataFieldTreeNode(std::unique_ptr<MetadataFieldTable> table = nullptr)
            : table(std::move(table))
        {
        }
        MetadataFieldTable* GetTable() const { return table.get(); }

    private:
        std::unique_ptr<MetadataFieldTable> table;
    };

    MetadataFieldTree() : CTree(new MetadataFieldTreeNode) {}

    static Node* GetFirstChild(Node* node) { return node->GetFirstChild(); }
    static Node* GetNextSibling(Node* node) { return node->GetNextSibling(); }

    // The table of the group with that id in start's subtree (the root when
    // null), depth first in pre-order; null when none.
    MetadataFieldTable* FindGroup(int groupId, Node* start = nullptr) const;
    // The field of that id in the table of that group; null when the group
    // or the field is missing.
    MetadataField* FindField(int groupId, int fieldId) const;
};
