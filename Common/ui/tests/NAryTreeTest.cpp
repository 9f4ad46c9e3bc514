#include "Common/ui/NAryTree.h"

#include <gtest/gtest.h>

#include <vector>

namespace n_ary_tree_test {

namespace
{
struct Item
{
    explicit Item(int v, int* deaths = nullptr) : value(v), deaths(deaths) {}
    ~Item()
    {
        if (deaths)
            ++*deaths;
    }
    int value;
    int* deaths;
};

std::vector<int> Children(const NAryTree<Item>& tree, int parent)
{
    std::vector<int> ids;
    for (int id = tree.GetFirstChild(parent); id; id = tree.GetNextSibling(id))
        ids.push_back(id);
    return ids;
}

std::vector<int> ChildrenBackwards(const NAryTree<Item>& tree, int parent)
{
    std::vector<int> ids;
    for (int id = tree.GetLastChild(parent); id; id = tree.GetPrevSibling(id))
        ids.insert(ids.begin(), id);
    return ids;
}
} // namespace

TEST(ATaskTree, givesIdsFrom1000AndNeverAgain)
{
    NAryTree<Item> tree;
    EXPECT_EQ(tree.GetRootId(), 0);
    EXPECT_EQ(tree.Insert(nullptr, 5, 0), 0) << "no root yet: only parent 0";
    EXPECT_EQ(tree.Insert(nullptr, 0, 0), 1000);
    EXPECT_EQ(tree.Insert(nullptr, 0, 0), 0) << "a second root";
    Item a(1);
    EXPECT_EQ(tree.Insert(&a, 1000, 0), 1001);
    EXPECT_TRUE(tree.Remove(1001));
    EXPECT_EQ(tree.Insert(&a, 1000, 0), 1002);
    EXPECT_EQ(tree.Insert(&a, 4242, 0), 0) << "an absent parent";
    EXPECT_EQ(tree.GetItem(1002), &a);
    EXPECT_EQ(tree.GetItem(1001), nullptr);
    EXPECT_EQ(tree.GetParent(1002), 1000);
    EXPECT_EQ(tree.GetParent(1000), 0);
    EXPECT_FALSE(tree.Remove(1001));

    // Removing the root empties the tree; the next root gets a new id.
    EXPECT_TRUE(tree.Remove(1000));
    EXPECT_EQ(tree.GetRootId(), 0);
    EXPECT_EQ(tree.GetItem(1002), nullptr);
    EXPECT_EQ(tree.Insert(nullptr, 0, 0), 1003) << "1000 to 1002 were given before";
}

TEST(ATaskTree, keepsSiblingLinksRightAfterInsertionsAndRemovals)
{
    NAryTree<Item> tree;
    const int root = tree.Insert(nullptr, 0, 0);
    std::vector<int> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(tree.Insert(nullptr, root, 0));
    EXPECT_EQ(Children(tree, root), ids);
    // After the second child, once.
    const int behind = tree.Insert(nullptr, root, ids[1]);
    EXPECT_EQ(tree.GetNextSibling(ids[1]), behind);
    EXPECT_EQ(tree.GetPrevSibling(behind), ids[1]);
    EXPECT_EQ(tree.GetNextSibling(behind), ids[2]);
    std::vector<int> expected{ids[0], ids[1], behind, ids[2], ids[3], ids[4]};
    EXPECT_EQ(Children(tree, root), expected);
    EXPECT_EQ(ChildrenBackwards(tree, root), expected);
    // After an id that is no child: at the end.
    const int last = tree.Insert(nullptr, root, 999999);
    expected.push_back(last);
    EXPECT_EQ(Children(tree, root), expected);

    for (int id : {ids[2], expected[0], last})
    {
        ASSERT_TRUE(tree.Remove(id));
        expected.erase(std::find(expected.begin(), expected.end(), id));
        EXPECT_EQ(Children(tree, root), expected) << "after removing " << id;
        EXPECT_EQ(ChildrenBackwards(tree, root), expected) << "after removing " << id;
    }
    EXPECT_EQ(tree.GetNextSibling(root), 0);
    EXPECT_EQ(tree.GetPrevSibling(expected.front()), 0);
    EXPECT_EQ(tree.GetNextSibling(expected.back()), 0);
    EXPECT_EQ(tree.GetFirstChild(expected.front()), 0);
    EXPECT_EQ(tree.GetNextSibling(123), 0);
}

TEST(ATaskTree, removesWholeSubtreesAndDeletesItemsItOwns)
{
    int deaths = 0;
    {
        NAryTree<Item> tree;
        tree.SetOwnsItems(TRUE);
        const int root = tree.Insert(nullptr, 0, 0);
        const int group = tree.Insert(new Item(1, &deaths), root, 0);
        const int task = tree.Insert(new Item(2, &deaths), group, 0);
        tree.Insert(new Item(3, &deaths), task, 0);
        tree.Insert(new Item(4, &deaths), root, 0);
        EXPECT_TRUE(tree.Remove(group));
        EXPECT_EQ(deaths, 3);
        EXPECT_EQ(tree.GetItem(task), nullptr);
        EXPECT_EQ(Children(tree, root).size(), 1u);
    }
    EXPECT_EQ(deaths, 4) << "the rest goes with the tree";
}

TEST(ATaskTree, growsItsIndexPast2456NodesWithoutLosingOne)
{
    NAryTree<Item> tree;
    const int root = tree.Insert(nullptr, 0, 0);
    EXPECT_EQ(tree.GetIndexBucketCount(), 2729);
    std::vector<Item> items;
    items.reserve(3000);
    std::vector<int> ids;
    for (int i = 0; i < 3000; ++i)
    {
        items.emplace_back(i);
        ids.push_back(tree.Insert(&items.back(), i % 2 && !ids.empty() ? ids[static_cast<std::size_t>(i / 2)] : root, 0));
    }
    EXPECT_EQ(tree.GetIndexBucketCount(), 5471) << "the next prime";
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(tree.GetItem(ids[static_cast<std::size_t>(i)])->value, i);
}

} // namespace n_ary_tree_test
