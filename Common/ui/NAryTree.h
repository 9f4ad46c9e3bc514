// An ordered tree of items addressed by ids that are never reused: every
// node has one parent, ordered children, an item and an id. An index from id
// to node (and the node's place among its siblings) makes lookups and
// sibling steps a hash probe. The task window keeps its items in one.
//
// Ids start at 1000 and only grow. With owns-items on, removing a node
// deletes its item. Single-threaded.
#pragma once

#include "Common/foundation/IntHashMap.h"
#include "Common/foundation/Table.h"

template <class T> class NAryTree
{
public:
    static constexpr int kFirstId = 1000;
    static constexpr int kChildCapacity = 32;

    struct Node
    {
        int id = 0;
        T* item = nullptr;
        Node* parent = nullptr;
        Table<Node> children{kChildCapacity, nullptr}; // ordered; not owned
    };

    NAryTree() = default;
    virtual ~NAryTree() { RemoveAll(); }
    NAryTree(const NAryTree&) = delete;
    NAryTree& operator=(const NAryTree&) = delete;

    void SetOwnsItems(BOOL owns) { ownsItems = owns; }

    // The new node's id; 0 when nothing was inserted (no root yet and a
    // parent given, a root already and parent 0, or an absent parent). A
    // node goes right behind `afterId` among the parent's children when that
    // is one of them, else at their end.
    int Insert(T* item, int parentId, int afterId)
    {
        if (!root)
        {
            if (parentId != 0)
                return 0;
            root = new Node;
            root->id = nextId++;
            root->item = item;
            index.Insert(root->id, reinterpret_cast<LONG_PTR>(root), 0, 0, 0);
            return root->id;
        }
        if (parentId == 0)
            return 0;
        Node* parent = Find(parentId);
        if (!parent)
            return 0;
        auto* node = new Node;
        node->id = nextId++;
        node->item = item;
        node->parent = parent;
        int position = parent->children.GetCount();
        if (afterId != 0)
            for (int i = 0; i < parent->children.GetCount(); ++i)
                if (parent->children.GetAt(i)->id == afterId)
                {
                    position = i + 1;
                    break;
                }
        index.Insert(node->id, reinterpret_cast<LONG_PTR>(node), position, 0, 0);
        if (position == parent->children.GetCount())
            parent->children.Add(node);
        else
        {
            parent->children.InsertAt(position, node);
            Renumber(parent, position + 1);
        }
        return node->id;
    }

    // Removes the node and its whole subtree; FALSE for an absent id.
    BOOL Remove(int id)
    {
        Node* node = Find(id);
        if (!node)
            return FALSE;
        while (node->children.GetCount() > 0)
            Remove(node->children.GetLast()->id);
        if (node == root)
            root = nullptr;
        else
        {
            Node* parent = node->parent;
            const int position = Position(id);
            parent->children.Detach(position);
            Renumber(parent, position);
        }
        index.Remove(id);
        if (ownsItems)
            delete node->item;
        delete node;
        return TRUE;
    }

    void RemoveAll()
    {
        if (root)
            Remove(root->id);
    }

    T* GetItem(int id) const
    {
        Node* node = Find(id);
        return node ? node->item : nullptr;
    }
    int GetParent(int id) const
    {
        Node* node = Find(id);
        return node && node->parent ? node->parent->id : 0;
    }
    int GetFirstChild(int id) const
    {
        Node* node = Find(id);
        return node && node->children.GetCount() ? node->children.GetAt(0)->id : 0;
    }
    int GetLastChild(int id) const
    {
        Node* node = Find(id);
        return node && node->children.GetCount() ? node->children.GetLast()->id : 0;
    }
    int GetNextSibling(int id) const
    {
        Node* node = Find(id);
        if (!node || !node->parent)
            return 0;
        const int next = Position(id) + 1;
        return next < node->parent->children.GetCount() ? node->parent->children.GetAt(next)->id : 0;
    }
    int GetPrevSibling(int id) const
    {
        Node* node = Find(id);
        if (!node || !node->parent)
            return 0;
        const int previous = Position(id) - 1;
        return previous >= 0 ? node->parent->children.GetAt(previous)->id : 0;
    }
    int GetRootId() const { return root ? root->id : 0; }
    // The node, for walking its children in order; null for an absent id.
    const Node* GetNode(int id) const { return Find(id); }
    // The id index's bucket count (it grows past 0.9 entries per bucket).
    int GetIndexBucketCount() const { return index.BucketCount(); }

private:
    // The id index: the node and its place among its siblings.
    class Index : public IntHashMap
    {
    public:
        int BucketCount() const { return bucketCount; }
    };

    Node* Find(int id) const
    {
        int found = 0;
        IntHashMap::Value* v = index.Lookup(id, &found);
        return found ? reinterpret_cast<Node*>(v[0]) : nullptr;
    }
    int Position(int id) const
    {
        int found = 0;
        IntHashMap::Value* v = index.Lookup(id, &found);
        return found ? static_cast<int>(v[1]) : 0;
    }
    // Records the places of the parent's children from `from` on.
    void Renumber(Node* parent, int from)
    {
        for (int i = from; i < parent->children.GetCount(); ++i)
        {
            int found = 0;
            if (IntHashMap::Value* v = index.Lookup(parent->children.GetAt(i)->id, &found); found)
                v[1] = i;
        }
    }

    Index index;
    BOOL ownsItems = FALSE;
    Node* root = nullptr;
    int nextId = kFirstId;
};
