// LinkedList<T>: a small doubly linked list of pointers or 32-bit integers.
//
// The list never owns its elements: removing an element frees only its
// node. It is not synchronised; each owner guards its lists with its own lock.
// No operation raises: a node that cannot be allocated makes AddTail answer 0.
#pragma once

#include <new>

template <class T>
class LinkedList
{
public:
    struct Node
    {
        T element;
        Node* previous;
        Node* next;

        T& GetElement() { return element; }
        const T& GetElement() const { return element; }
    };

    LinkedList() : head(nullptr), tail(nullptr), count(0) {}
    LinkedList(const LinkedList&) = delete;
    LinkedList& operator=(const LinkedList&) = delete;
    ~LinkedList() { RemoveAll(); }

    int GetCount() const { return count; }
    bool IsEmpty() const { return head == nullptr; }
    Node* GetHead() const { return head; }
    Node* GetTail() const { return tail; }
    // The node after `node`; none after the tail or for none.
    static Node* GetNext(const Node* node) { return node ? node->next : nullptr; }
    static Node* GetPrevious(const Node* node) { return node ? node->previous : nullptr; }

    // Appends a new node; 1, or 0 when the node cannot be allocated.
    int AddTail(T element)
    {
        Node* node = new (std::nothrow) Node{element, tail, nullptr};
        if (!node)
            return 0;
        if (tail)
            tail->next = node;
        else
            head = node;
        tail = node;
        ++count;
        return 1;
    }

    // Unlinks the first node and returns its element; T{} (none) when empty.
    T RemoveHead()
    {
        if (!head)
            return T{};
        Node* node = head;
        T element = node->element;
        Unlink(node);
        return element;
    }

    // Unlinks the last node and returns its element; T{} (none) when empty.
    T RemoveTail()
    {
        if (!tail)
            return T{};
        Node* node = tail;
        T element = node->element;
        Unlink(node);
        return element;
    }

    // Unlinks and frees `node`; 1, or 0 for none.
    int RemoveNode(Node* node)
    {
        if (!node)
            return 0;
        Unlink(node);
        return 1;
    }

    // Removes the first node (from the head) whose element equals `element`.
    int Remove(const T& element)
    {
        for (Node* node = head; node; node = node->next)
        {
            if (node->element == element)
            {
                Unlink(node);
                return 1;
            }
        }
        return 0;
    }

    // True when some node holds `element`.
    bool Contains(const T& element) const
    {
        for (Node* node = head; node; node = node->next)
            if (node->element == element)
                return true;
        return false;
    }

    // Frees every node, from the tail to the head; elements are untouched.
    void RemoveAll()
    {
        while (tail)
        {
            Node* node = tail;
            tail = node->previous;
            delete node;
        }
        head = nullptr;
        count = 0;
    }

private:
    void Unlink(Node* node)
    {
        if (node->previous)
            node->previous->next = node->next;
        else
            head = node->next;
        if (node->next)
            node->next->previous = node->previous;
        else
            tail = node->previous;
        --count;
        delete node;
    }

    Node* head;
    Node* tail;
    int count;
};
