#include "Common/metadata/CategoryAssignmentTree.h"

#include "Common/metadata/MetadataCatalog.h"
#include "Common/metadata/MetadataTypes.h"

namespace
{
// Deeper chains than this are taken for a loop in the catalog's records.
constexpr int kMaxCategoryDepth = 256;

void Escape(const CWideString& text, std::u16string& out)
{
    for (const WCHAR* p = text.GetText(); p && *p; ++p)
    {
        switch (*p)
        {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'"':
            out += u"&quot;";
            break;
        default:
            out += *p;
            break;
        }
    }
}
} // namespace

CCategoryAssignmentTree::Node* CCategoryAssignmentTree::Place(INT64 categoryId, int depth)
{
    IMetadataCatalog* catalog = FindMetadataCatalog(catalogHandle);
    CatalogCategoryRecord record;
    if (!catalog || depth > kMaxCategoryDepth ||
        catalog->GetCategoryInfo(categoryId, record) != CatalogRequestDone)
        return nullptr;
    Node* parent = &root;
    if (record.parentId != 0)
    {
        parent = Place(record.parentId, depth + 1);
        if (!parent)
            return nullptr;
    }
    for (auto& child : parent->children)
        if (child->id == categoryId)
            return child.get();
    auto node = std::make_unique<Node>();
    node->id = categoryId;
    node->name = record.name;
    parent->children.push_back(std::move(node));
    return parent->children.back().get();
}

bool CCategoryAssignmentTree::AddCategories(const MetadataCategoryEntry* entries, int count)
{
    for (int i = 0; i < count; ++i)
    {
        Node* node = Place(entries[i].categoryId, 0);
        if (!node)
            return false;
        node->assigned = true;
    }
    return true;
}

void CCategoryAssignmentTree::Write(const Node& node, std::u16string& out)
{
    out += node.assigned ? u"<Category Assigned=\"1\">" : u"<Category Assigned=\"0\">";
    Escape(node.name, out);
    for (const auto& child : node.children)
        Write(*child, out);
    out += u"</Category>";
}

bool CCategoryAssignmentTree::WriteXml(CWideString& out) const
{
    out = CWideString();
    if (root.children.empty())
        return true;
    // One line, no declaration: a reader keeps a name's text whole, so any
    // white space after a name would become part of it.
    std::u16string text = u"<Categories>";
    for (const auto& child : root.children)
        Write(*child, text);
    text += u"</Categories>";
    out = CWideString(text.c_str());
    return true;
}
