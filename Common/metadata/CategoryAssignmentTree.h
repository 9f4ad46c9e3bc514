// The categories of a file as a tree: every assigned category with the
// categories above it, each node marked assigned or only standing as the
// parent of an assigned one. Its text form is the category-assignment XML
// that files carry:
//
//   <Categories><Category Assigned="0">Places<Category Assigned="1">Harbour</Category></Category></Categories>
//
// The records come from the catalog of the handle the tree is made for.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/metadata/MetadataValue.h"

#include <memory>
#include <vector>

class CCategoryAssignmentTree
{
public:
    explicit CCategoryAssignmentTree(int catalogHandle) : catalogHandle(catalogHandle) {}

    // Places each category with its parents; false at the first one the
    // catalog cannot give (or a parent chain that loops).
    bool AddCategories(const MetadataCategoryEntry* entries, int count);
    // The XML text, one line without a declaration or white space between
    // elements; an empty tree gives the empty text. True when written.
    bool WriteXml(CWideString& out) const;

private:
    struct Node
    {
        INT64 id = 0;
        CWideString name;
        bool assigned = false;
        std::vector<std::unique_ptr<Node>> children;
    };
    Node* Place(INT64 categoryId, int depth);
    static void Write(const Node& node, std::u16string& out);

    int catalogHandle;
    Node root;
};
