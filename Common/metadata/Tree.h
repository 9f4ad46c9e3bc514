// The generic tree: nodes linked by parent, first and last child, previous
// and next sibling. The folder tree, the category tree, the burn basket and
// the metadata field tree derive their trees and nodes from it.
//
// The tree owns its root and, through it, every node linked below; deleting a
// node deletes its subtree. Children keep their insertion order. No locking:
// a tree belongs to the window that built it.
//
//   CTree tree(new CTree::Node);
//   auto* a = new CTree::Node;
//   tree.AppendChild(tree.GetRoot(), a);
//   tree.MoveNode(other, a);   // a and its subtree become other's last child
//   tree.DeleteNode(a);
#pragma once

class CTree
{
public:
    class Node
    {
    public:
        Node() = default;
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;
        virtual ~Node() = default;

        Node* GetParent() const { return parent; }
        Node* GetFirstChild() const { return firstChild; }
        Node* GetLastChild() const { return lastChild; }
        Node* GetPrevSibling() const { return prevSibling; }
        Node* GetNextSibling() const { return nextSibling; }
        void SetParent(Node* n) { parent = n; }
        void SetFirstChild(Node* n) { firstChild = n; }
        void SetLastChild(Node* n) { lastChild = n; }
        void SetPrevSibling(Node* n) { prevSibling = n; }
        void SetNextSibling(Node* n) { nextSibling = n; }

    private:
        Node* parent = nullptr;
        Node* firstChild = nullptr;
        Node* lastChild = nullptr;
        Node* prevSibling = nullptr;
        Node* nextSibling = nullptr;
    };

    // Takes ownership of the root.
    explicit CTree(Node* root) : root(root) {}
    CTree(const CTree&) = delete;
    CTree& operator=(const CTree&) = delete;
    virtual ~CTree();

    Node* GetRoot() const { return root; }
    // Links node as the last child of parent.
    void AppendChild(Node* parent, Node* node);
    // Unlinks node with its subtree and appends it to newParent.
    void MoveNode(Node* newParent, Node* node);
    // Deletes every descendant of node, depth first; node stays, childless.
    void DeleteChildren(Node* node);
    // Deletes node's descendants, unlinks node and deletes it.
    void DeleteNode(Node* node);

private:
    Node* root;
};
