// The field table of a group, the generic tree and the field tree, and the
// camera-setting scale classes.
#include "Common/metadata/CameraSettingScale.h"
#include "Common/metadata/MetadataFieldTree.h"
#include "Common/metadata/Tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace field_tree_test {

namespace
{
std::unique_ptr<MetadataField> Field(int tag, DWORD usage)
{
    return std::make_unique<MetadataField>(tag, usage, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// A node that counts its deletions.
struct CountedNode : CTree::Node
{
    explicit CountedNode(int* deleted) : deleted(deleted) {}
    ~CountedNode() override { ++*deleted; }
    int* deleted;
};

std::vector<CTree::Node*> Children(CTree::Node* parent)
{
    std::vector<CTree::Node*> out;
    for (CTree::Node* c = parent->GetFirstChild(); c; c = c->GetNextSibling())
        out.push_back(c);
    // The previous links walk the same chain backwards.
    std::vector<CTree::Node*> back;
    for (CTree::Node* c = parent->GetLastChild(); c; c = c->GetPrevSibling())
        back.insert(back.begin(), c);
    EXPECT_EQ(out, back);
    for (CTree::Node* c : out)
        EXPECT_EQ(c->GetParent(), parent);
    return out;
}
} // namespace

TEST(AMetadataFieldTable, takesTheFieldsWhoseUsageMatchesTheMask)
{
    std::vector<std::unique_ptr<MetadataField>> owned;
    std::vector<MetadataField*> slots(400, nullptr);
    const std::vector<std::pair<int, DWORD>> made = {
        {157, 0x04}, {158, 0x04}, {69, 0x06}, {56, 0x02}, {4, 0x21}};
    for (auto [tag, usage] : made)
    {
        owned.push_back(Field(tag, usage));
        slots[static_cast<size_t>(tag)] = owned.back().get();
    }
    const std::vector<int> group = {157, 69, 300, 56, 158, 4};
    struct Case
    {
        DWORD mask;
        std::vector<int> tags;
    } cases[] = {
        {0, {157, 69, 56, 158, 4}}, {0x04, {157, 69, 158}}, {0x02, {69, 56}}, {0x20, {4}}, {0x40, {}},
    };
    for (const Case& c : cases)
    {
        MetadataFieldTable table(group, CWideString(u"Media"), 5, slots.data(), c.mask);
        std::vector<int> tags;
        for (int i = 0; i < table.GetCount(); ++i)
            tags.push_back(table.GetAt(i)->GetTag());
        EXPECT_EQ(tags, c.tags) << c.mask;
        EXPECT_EQ(table.GetGroupId(), 5);
    }
    MetadataFieldTable table(group, CWideString(u"Media"), 5, slots.data(), 0);
    CWideString name;
    table.GetGroupName(name);
    EXPECT_TRUE(name == u"Media");
    EXPECT_EQ(table.FindField(56), slots[56]);
    EXPECT_EQ(table.FindField(300), nullptr);
    owned[2]->SetQueryId(77, 1);
    EXPECT_EQ(table.FindFieldByQueryId((INT64{1} << 32) | 77), slots[69]);
    table.Add(nullptr);
    EXPECT_EQ(table.GetCount(), 5);
}

TEST(AMetadataFieldTable, growsOnceForFortyFieldsAndLeavesTheFieldsToTheirOwner)
{
    std::vector<std::unique_ptr<MetadataField>> owned;
    std::vector<MetadataField*> slots;
    std::vector<int> tags;
    for (int tag = 0; tag < 40; ++tag)
    {
        owned.push_back(Field(tag, 0x04));
        slots.push_back(owned.back().get());
        tags.push_back(tag);
    }
    {
        MetadataFieldTable table(tags, CWideString(u"Many"), 3, slots.data(), 0);
        EXPECT_EQ(table.GetCount(), 40);
        EXPECT_EQ(table.GetCapacity(), 96);
    }
    for (int tag = 0; tag < 40; ++tag)
        EXPECT_EQ(owned[static_cast<size_t>(tag)]->GetTag(), tag) << "still alive after the table went";
}

TEST(ATree, appendsMovesAndDeletesNodesKeepingBothLinks)
{
    int deleted = 0;
    auto tree = std::make_unique<CTree>(new CountedNode(&deleted));
    CTree::Node* root = tree->GetRoot();
    CTree::Node* a = new CountedNode(&deleted);
    CTree::Node* b = new CountedNode(&deleted);
    CTree::Node* c = new CountedNode(&deleted);
    for (CTree::Node* n : {a, b, c})
        tree->AppendChild(root, n);
    EXPECT_EQ(Children(root), (std::vector<CTree::Node*>{a, b, c}));
    CTree::Node* leaf = new CountedNode(&deleted);
    tree->AppendChild(b, leaf);

    // Deleting the middle child (with its subtree) relinks the others.
    tree->DeleteNode(b);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(Children(root), (std::vector<CTree::Node*>{a, c}));
    // The first, then the only child.
    tree->DeleteNode(a);
    EXPECT_EQ(Children(root), (std::vector<CTree::Node*>{c}));
    EXPECT_EQ(c->GetPrevSibling(), nullptr);
    tree->DeleteNode(c);
    EXPECT_EQ(root->GetFirstChild(), nullptr);
    EXPECT_EQ(root->GetLastChild(), nullptr);
    EXPECT_EQ(deleted, 4);

    // Moving the only child of one node empties it.
    CTree::Node* p = new CountedNode(&deleted);
    CTree::Node* q = new CountedNode(&deleted);
    CTree::Node* x = new CountedNode(&deleted);
    tree->AppendChild(root, p);
    tree->AppendChild(root, q);
    tree->AppendChild(p, x);
    tree->AppendChild(x, new CountedNode(&deleted));
    tree->MoveNode(q, x);
    EXPECT_EQ(p->GetFirstChild(), nullptr);
    EXPECT_EQ(p->GetLastChild(), nullptr);
    EXPECT_EQ(Children(q), (std::vector<CTree::Node*>{x}));
    EXPECT_NE(x->GetFirstChild(), nullptr) << "the subtree moves along";

    // Moving a middle child to the end of its own parent.
    CTree::Node* r = new CountedNode(&deleted);
    tree->AppendChild(root, r);
    tree->MoveNode(root, q);
    EXPECT_EQ(Children(root), (std::vector<CTree::Node*>{p, r, q}));

    tree->DeleteChildren(p);
    EXPECT_EQ(deleted, 4);
    tree.reset();
    EXPECT_EQ(deleted, 10) << "the tree deletes every node and its root";
}

TEST(AMetadataFieldTree, findsTheFirstGroupInPreOrder)
{
    auto media = Field(157, 0x04);
    MetadataField* slots[200] = {};
    slots[157] = media.get();
    auto table = [&](int group) {
        return std::make_unique<MetadataFieldTable>(std::vector<int>{157}, CWideString(u"g"), group, slots,
                                                    0);
    };
    MetadataFieldTree tree;
    auto* first = new MetadataFieldTree::MetadataFieldTreeNode(table(1));
    auto* deep = new MetadataFieldTree::MetadataFieldTreeNode(table(7));
    auto* second = new MetadataFieldTree::MetadataFieldTreeNode(table(7));
    tree.AppendChild(tree.GetRoot(), first);
    tree.AppendChild(first, deep);
    tree.AppendChild(tree.GetRoot(), second);
    EXPECT_EQ(tree.FindGroup(7), deep->GetTable()) << "the one met first in pre-order";
    EXPECT_EQ(tree.FindGroup(7, second), second->GetTable());
    EXPECT_EQ(tree.FindGroup(9), nullptr);
    EXPECT_EQ(tree.FindField(1, 157), media.get());
    EXPECT_EQ(tree.FindField(1, 158), nullptr);
    EXPECT_EQ(tree.FindField(-1, 157), nullptr) << "the root carries no table";
    EXPECT_EQ(MetadataFieldTree::GetNextSibling(first), second);
}

TEST(ACameraSettingScale, classifiesModelsByTheirWholeName)
{
    struct Case
    {
        const char16_t* model;
        int steps;
    } cases[] = {
        {u"Canon PowerShot G1", 3},
        {u"Canon PowerShot Pro1", 3},
        {u"Canon EOS D60", 3},
        {u"Canon PowerShot G10", 5},
        {u"Canon EOS KISS DIGITAL", 5},
        {u"Canon EOS 300D DIGITAL", 5},
        {u"Canon PowerShot G11", 8},
        {u"canon powershot g1", 8},
        {u"Canon PowerShot G1 ", 8},
        {u"", 8},
        {nullptr, 8},
        {u"NIKON D70", 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CameraSettingScale(c.model), c.steps);
    struct Mapping
    {
        int steps, value;
        double common;
    } mappings[] = {{3, -1, 0.0}, {3, 1, 0.7}, {3, 2, 0.0}, {5, -2, 0.0}, {5, 2, 0.7}, {5, 1, 0.525},
                    {8, 0, 0.0},  {8, 7, 0.7}, {8, 4, 0.4}, {8, 8, 0.0},  {8, -1, 0.0}};
    for (const Mapping& m : mappings)
        EXPECT_NEAR(CameraSettingOnCommonScale(m.steps, m.value), m.common, 1e-9)
            << m.steps << " " << m.value;
}

} // namespace field_tree_test
