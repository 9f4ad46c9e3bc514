#include "Common/metadata/Tree.h"

CTree::~CTree()
{
    if (!root)
        return;
    DeleteChildren(root);
    delete root;
}

void CTree::AppendChild(Node* parent, Node* node)
{
    node->SetParent(parent);
    node->SetPrevSibling(parent->GetLastChild());
    if (Node* last = parent->GetLastChild())
        last->SetNextSibling(node);
    else
        parent->SetFirstChild(node);
    parent->SetLastChild(node);
    node->SetNextSibling(nullptr);
}

void CTree::MoveNode(Node* newParent, Node* node)
{
    if (Node* parent = node->GetParent())
    {
        if (parent->GetFirstChild() == node)
            parent->SetFirstChild(node->GetNextSibling());
        if (parent->GetLastChild() == node)
            parent->SetLastChild(node->GetPrevSibling());
    }
    if (Node* prev = node->GetPrevSibling())
        prev->SetNextSibling(node->GetNextSibling());
    if (Node* next = node->GetNextSibling())
        next->SetPrevSibling(node->GetPrevSibling());
    AppendChild(newParent, node);
}

void CTree::DeleteChildren(Node* node)
{
    Node* child = node->GetFirstChild();
    while (child)
    {
        Node* next = child->GetNextSibling();
        DeleteChildren(child);
        delete child;
        child = next;
    }
    node->SetFirstChild(nullptr);
    node->SetLastChild(nullptr);
}

void CTree::DeleteNode(Node* node)
{
    DeleteChildren(node);
    Node* prev = node->GetPrevSibling();
    Node* next = node->GetNextSibling();
    Node* parent = node->GetParent();
    if (prev)
        prev->SetNextSibling(next);
    else
    {
        if (next)
            next->SetPrevSibling(nullptr);
        if (parent)
            parent->SetFirstChild(next);
    }
    if (next)
        next->SetPrevSibling(prev);
    else
    {
        if (prev)
            prev->SetNextSibling(nullptr);
        if (parent)
            parent->SetLastChild(prev);
    }
    if (node == root)
        root = nullptr;
    delete node;
}
