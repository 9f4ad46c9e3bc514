// The framework's collections: arrays, lists with POSITION, hash maps.
//
//   CArray<TYPE, ARG_TYPE>            growable array (over std::vector)
//   CList<TYPE, ARG_TYPE>             doubly linked list; POSITION names a node
//   CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>  chained hash table
// and their ready-made forms (CStringArray, CPtrArray, CDWordArray,
// CUIntArray, CObArray, CStringList, CPtrList, CObList, CMapStringToPtr,
// CMapPtrToPtr, CMapStringToString, CMapWordToPtr ...) with the typed
// wrappers CTypedPtrArray, CTypedPtrList and CTypedPtrMap.
//
// A map's bucket of a key is HashKey(key) modulo the table size (17 unless
// InitHashTable sets another); HashKey of an integer or pointer is the value
// shifted right by 4, of text a hash of its UTF-16 units. GetNextAssoc walks
// the buckets in order and each bucket from its newest entry.
//
// Access by a bad index or an empty list's head or tail throws
// CInvalidArgException (as a pointer), never reads outside the data.
// The block sizes the constructors take are accepted and not needed here.
#pragma once

#include "Platform/mfc/Object.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/WideString.h"

#include <cstdint>
#include <type_traits>
#include <vector>

struct LumioPosition_;
using POSITION = LumioPosition_*;
#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(static_cast<std::intptr_t>(-1)))

// ---- hashing and comparing keys ----------------------------------------------------
template <class ARG_KEY>
inline UINT HashKey(ARG_KEY key)
{
    using K = std::remove_cv_t<std::remove_reference_t<ARG_KEY>>;
    if constexpr (std::is_pointer_v<K>)
        return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(key) >> 4);
    else if constexpr (sizeof(K) <= 4)
        return static_cast<std::uint32_t>(key) >> 4; // a negative int shifts as its 32 bits
    else
        return static_cast<UINT>(static_cast<std::uint64_t>(key) >> 4);
}

inline UINT LumioHashText(const WCHAR* key)
{
    UINT hash = 0;
    if (key != nullptr)
    {
        while (*key != 0)
            hash = (hash << 5) + hash + *key++;
    }
    return hash;
}

template <>
inline UINT HashKey<LPCWSTR>(LPCWSTR key)
{
    return LumioHashText(key);
}
template <>
inline UINT HashKey<LPWSTR>(LPWSTR key)
{
    return LumioHashText(key);
}
template <>
inline UINT HashKey<const CString&>(const CString& key)
{
    return LumioHashText(key.GetString());
}
template <>
inline UINT HashKey<CString>(CString key)
{
    return LumioHashText(key.GetString());
}

template <class TYPE, class ARG_TYPE>
inline BOOL CompareElements(const TYPE* a, const ARG_TYPE* b)
{
    return *a == *b ? TRUE : FALSE;
}

// ---- CArray ---------------------------------------------------------------------------
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject
{
public:
    using BASE_TYPE = TYPE;
    using BASE_ARG_TYPE = ARG_TYPE;

    CArray() = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_data.empty() ? TRUE : FALSE; }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }

    // Grows with default elements or cuts; growBy is accepted for shape.
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1)
    {
        (void)growBy;
        if (newSize < 0)
            AfxThrowInvalidArgException();
        m_data.resize(static_cast<std::size_t>(newSize));
    }
    void FreeExtra() { m_data.shrink_to_fit(); }
    void RemoveAll() { m_data.clear(); }

    const TYPE& GetAt(INT_PTR index) const { return m_data[Checked(index)]; }
    TYPE& GetAt(INT_PTR index) { return m_data[Checked(index)]; }
    TYPE& ElementAt(INT_PTR index) { return m_data[Checked(index)]; }
    const TYPE& ElementAt(INT_PTR index) const { return m_data[Checked(index)]; }
    const TYPE& operator[](INT_PTR index) const { return GetAt(index); }
    TYPE& operator[](INT_PTR index) { return ElementAt(index); }
    void SetAt(INT_PTR index, ARG_TYPE element) { m_data[Checked(index)] = element; }
    const TYPE* GetData() const { return m_data.data(); }
    TYPE* GetData() { return m_data.data(); }

    // Sets the element, growing the array up to index first.
    void SetAtGrow(INT_PTR index, ARG_TYPE element)
    {
        if (index < 0)
            AfxThrowInvalidArgException();
        if (index >= GetSize())
        {
            TYPE copy = element; // element may live in this array
            m_data.resize(static_cast<std::size_t>(index) + 1);
            m_data[static_cast<std::size_t>(index)] = std::move(copy);
            return;
        }
        m_data[static_cast<std::size_t>(index)] = element;
    }
    INT_PTR Add(ARG_TYPE element)
    {
        TYPE copy = element;
        m_data.push_back(std::move(copy));
        return GetSize() - 1;
    }
    INT_PTR Append(const CArray& src)
    {
        const INT_PTR old = GetSize();
        if (&src == this)
        {
            const std::vector<TYPE> copy = m_data;
            m_data.insert(m_data.end(), copy.begin(), copy.end());
        }
        else
        {
            m_data.insert(m_data.end(), src.m_data.begin(), src.m_data.end());
        }
        return old;
    }
    void Copy(const CArray& src)
    {
        if (&src != this)
            m_data = src.m_data;
    }

    // Inserts count copies at index; an index past the end grows the array
    // to it first.
    void InsertAt(INT_PTR index, ARG_TYPE element, INT_PTR count = 1)
    {
        if (index < 0 || count < 0)
            AfxThrowInvalidArgException();
        TYPE copy = element;
        if (index > GetSize())
            m_data.resize(static_cast<std::size_t>(index));
        m_data.insert(m_data.begin() + index, static_cast<std::size_t>(count), copy);
    }
    void InsertAt(INT_PTR startIndex, const CArray* src)
    {
        if (src == nullptr || startIndex < 0)
            AfxThrowInvalidArgException();
        const std::vector<TYPE> copy = src->m_data;
        if (startIndex > GetSize())
            m_data.resize(static_cast<std::size_t>(startIndex));
        m_data.insert(m_data.begin() + startIndex, copy.begin(), copy.end());
    }
    void RemoveAt(INT_PTR index, INT_PTR count = 1)
    {
        if (index < 0 || count < 0 || index + count > GetSize())
            AfxThrowInvalidArgException();
        m_data.erase(m_data.begin() + index, m_data.begin() + index + count);
    }

private:
    std::size_t Checked(INT_PTR index) const
    {
        if (index < 0 || index >= GetSize())
            AfxThrowInvalidArgException();
        return static_cast<std::size_t>(index);
    }

    std::vector<TYPE> m_data;
};

class CPtrArray : public CArray<void*, void*>
{
};
class CObArray : public CArray<CObject*, CObject*>
{
};
class CStringArray : public CArray<CString, const CString&>
{
};
class CDWordArray : public CArray<DWORD, DWORD>
{
};
class CUIntArray : public CArray<UINT, UINT>
{
};
class CWordArray : public CArray<WORD, WORD>
{
};
class CByteArray : public CArray<BYTE, BYTE>
{
};

// An array of TYPE pointers over CPtrArray or CObArray.
template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS
{
public:
    TYPE GetAt(INT_PTR index) const { return static_cast<TYPE>(BASE_CLASS::GetAt(index)); }
    TYPE& ElementAt(INT_PTR index) { return reinterpret_cast<TYPE&>(BASE_CLASS::ElementAt(index)); }
    void SetAt(INT_PTR index, TYPE element) { BASE_CLASS::SetAt(index, element); }
    void SetAtGrow(INT_PTR index, TYPE element) { BASE_CLASS::SetAtGrow(index, element); }
    INT_PTR Add(TYPE element) { return BASE_CLASS::Add(element); }
    void InsertAt(INT_PTR index, TYPE element, INT_PTR count = 1) { BASE_CLASS::InsertAt(index, element, count); }
    TYPE operator[](INT_PTR index) const { return GetAt(index); }
    TYPE& operator[](INT_PTR index) { return ElementAt(index); }
    TYPE* GetData() { return reinterpret_cast<TYPE*>(BASE_CLASS::GetData()); }
};

// ---- CList ------------------------------------------------------------------------------
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject
{
    struct Node
    {
        Node* next;
        Node* prev;
        TYPE data;
    };

public:
    using BASE_TYPE = TYPE;
    using BASE_ARG_TYPE = ARG_TYPE;

    explicit CList(INT_PTR blockSize = 10) { (void)blockSize; }
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0 ? TRUE : FALSE; }

    TYPE& GetHead() { return NonEmpty(m_head)->data; }
    const TYPE& GetHead() const { return NonEmpty(m_head)->data; }
    TYPE& GetTail() { return NonEmpty(m_tail)->data; }
    const TYPE& GetTail() const { return NonEmpty(m_tail)->data; }

    TYPE RemoveHead()
    {
        Node* n = NonEmpty(m_head);
        TYPE value = std::move(n->data);
        Unlink(n);
        return value;
    }
    TYPE RemoveTail()
    {
        Node* n = NonEmpty(m_tail);
        TYPE value = std::move(n->data);
        Unlink(n);
        return value;
    }

    POSITION AddHead(ARG_TYPE element) { return Pos(LinkBefore(m_head, element)); }
    POSITION AddTail(ARG_TYPE element) { return Pos(LinkAfter(m_tail, element)); }
    void AddHead(const CList* list)
    {
        if (list == nullptr)
            AfxThrowInvalidArgException();
        std::vector<TYPE> copy;
        for (Node* n = list->m_head; n != nullptr; n = n->next)
            copy.push_back(n->data);
        for (auto it = copy.rbegin(); it != copy.rend(); ++it)
            AddHead(*it);
    }
    void AddTail(const CList* list)
    {
        if (list == nullptr)
            AfxThrowInvalidArgException();
        std::vector<TYPE> copy;
        for (Node* n = list->m_head; n != nullptr; n = n->next)
            copy.push_back(n->data);
        for (const auto& v : copy)
            AddTail(v);
    }
    void RemoveAll()
    {
        while (m_head != nullptr)
            Unlink(m_head);
    }

    POSITION GetHeadPosition() const { return Pos(m_head); }
    POSITION GetTailPosition() const { return Pos(m_tail); }
    // The element at position, moving position to the next (null at the end).
    TYPE& GetNext(POSITION& position)
    {
        Node* n = At(position);
        position = Pos(n->next);
        return n->data;
    }
    const TYPE& GetNext(POSITION& position) const
    {
        Node* n = At(position);
        position = Pos(n->next);
        return n->data;
    }
    TYPE& GetPrev(POSITION& position)
    {
        Node* n = At(position);
        position = Pos(n->prev);
        return n->data;
    }
    const TYPE& GetPrev(POSITION& position) const
    {
        Node* n = At(position);
        position = Pos(n->prev);
        return n->data;
    }
    TYPE& GetAt(POSITION position) { return At(position)->data; }
    const TYPE& GetAt(POSITION position) const { return At(position)->data; }
    void SetAt(POSITION position, ARG_TYPE element) { At(position)->data = element; }
    void RemoveAt(POSITION position) { Unlink(At(position)); }
    POSITION InsertBefore(POSITION position, ARG_TYPE element)
    {
        if (position == nullptr)
            return AddHead(element);
        return Pos(LinkBefore(At(position), element));
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE element)
    {
        if (position == nullptr)
            return AddTail(element);
        return Pos(LinkAfter(At(position), element));
    }

    // The first element equal to value after startAfter (from the head when
    // null); null when there is none.
    POSITION Find(ARG_TYPE value, POSITION startAfter = nullptr) const
    {
        Node* n = startAfter == nullptr ? m_head : At(startAfter)->next;
        for (; n != nullptr; n = n->next)
        {
            if (CompareElements<TYPE, std::remove_cv_t<std::remove_reference_t<ARG_TYPE>>>(&n->data, &value))
                return Pos(n);
        }
        return nullptr;
    }
    // The position of the index-th element, null when out of range.
    POSITION FindIndex(INT_PTR index) const
    {
        if (index < 0 || index >= m_count)
            return nullptr;
        Node* n = m_head;
        while (index-- > 0)
            n = n->next;
        return Pos(n);
    }

    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;

private:
    static POSITION Pos(Node* n) { return reinterpret_cast<POSITION>(n); }
    static Node* At(POSITION p)
    {
        if (p == nullptr || p == BEFORE_START_POSITION)
            AfxThrowInvalidArgException();
        return reinterpret_cast<Node*>(p);
    }
    static Node* NonEmpty(Node* n)
    {
        if (n == nullptr)
            AfxThrowInvalidArgException();
        return n;
    }
    Node* LinkBefore(Node* before, ARG_TYPE element)
    {
        Node* n = new Node{before, before != nullptr ? before->prev : m_tail, element};
        if (before == nullptr)
            n->prev = m_tail;
        if (n->prev != nullptr)
            n->prev->next = n;
        else
            m_head = n;
        if (before != nullptr)
            before->prev = n;
        else
            m_tail = n;
        ++m_count;
        return n;
    }
    Node* LinkAfter(Node* after, ARG_TYPE element)
    {
        if (after == nullptr)
            return LinkBefore(m_head, element);
        return LinkBefore(after->next, element);
    }
    void Unlink(Node* n)
    {
        if (n->prev != nullptr)
            n->prev->next = n->next;
        else
            m_head = n->next;
        if (n->next != nullptr)
            n->next->prev = n->prev;
        else
            m_tail = n->prev;
        delete n;
        --m_count;
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    INT_PTR m_count = 0;
};

class CPtrList : public CList<void*, void*>
{
public:
    explicit CPtrList(INT_PTR blockSize = 10) : CList(blockSize) {}
};
class CObList : public CList<CObject*, CObject*>
{
public:
    explicit CObList(INT_PTR blockSize = 10) : CList(blockSize) {}
};
class CStringList : public CList<CString, const CString&>
{
public:
    explicit CStringList(INT_PTR blockSize = 10) : CList(blockSize) {}
};

template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS
{
public:
    explicit CTypedPtrList(INT_PTR blockSize = 10) : BASE_CLASS(blockSize) {}
    TYPE GetHead() const { return static_cast<TYPE>(BASE_CLASS::GetHead()); }
    TYPE GetTail() const { return static_cast<TYPE>(BASE_CLASS::GetTail()); }
    TYPE RemoveHead() { return static_cast<TYPE>(BASE_CLASS::RemoveHead()); }
    TYPE RemoveTail() { return static_cast<TYPE>(BASE_CLASS::RemoveTail()); }
    TYPE GetNext(POSITION& position) { return static_cast<TYPE>(BASE_CLASS::GetNext(position)); }
    TYPE GetPrev(POSITION& position) { return static_cast<TYPE>(BASE_CLASS::GetPrev(position)); }
    TYPE GetAt(POSITION position) { return static_cast<TYPE>(BASE_CLASS::GetAt(position)); }
    POSITION AddHead(TYPE element) { return BASE_CLASS::AddHead(element); }
    POSITION AddTail(TYPE element) { return BASE_CLASS::AddTail(element); }
    void SetAt(POSITION position, TYPE element) { BASE_CLASS::SetAt(position, element); }
};

// ---- CMap -------------------------------------------------------------------------------
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject
{
    struct Assoc
    {
        Assoc* next;
        UINT hash;
        KEY key;
        VALUE value;
    };

public:
    using BASE_KEY = KEY;
    using BASE_ARG_KEY = ARG_KEY;
    using BASE_VALUE = VALUE;
    using BASE_ARG_VALUE = ARG_VALUE;

    explicit CMap(INT_PTR blockSize = 10) { (void)blockSize; }
    ~CMap() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0 ? TRUE : FALSE; }
    UINT GetHashTableSize() const { return m_hashSize; }

    // Sets the number of buckets; only while the map is empty.
    void InitHashTable(UINT hashSize, BOOL allocNow = TRUE)
    {
        if (m_count != 0 || hashSize == 0)
            AfxThrowInvalidArgException();
        m_hashSize = hashSize;
        m_buckets.clear();
        if (allocNow)
            m_buckets.assign(hashSize, nullptr);
    }

    BOOL Lookup(ARG_KEY key, VALUE& value) const
    {
        const Assoc* a = Find(key);
        if (a == nullptr)
            return FALSE;
        value = a->value;
        return TRUE;
    }
    // The value of key, entered with a default value when missing.
    VALUE& operator[](ARG_KEY key)
    {
        if (Assoc* a = Find(key))
            return a->value;
        const UINT hash = HashKey<ARG_KEY>(key);
        if (m_buckets.empty())
            m_buckets.assign(m_hashSize, nullptr);
        Assoc*& head = m_buckets[hash % m_hashSize];
        head = new Assoc{head, hash, KEY(key), VALUE()};
        ++m_count;
        return head->value;
    }
    void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }
    BOOL RemoveKey(ARG_KEY key)
    {
        if (m_buckets.empty())
            return FALSE;
        const UINT hash = HashKey<ARG_KEY>(key);
        for (Assoc** link = &m_buckets[hash % m_hashSize]; *link != nullptr; link = &(*link)->next)
        {
            if ((*link)->hash == hash && CompareElements<KEY, KeyArg>(&(*link)->key, &key))
            {
                Assoc* gone = *link;
                *link = gone->next;
                delete gone;
                --m_count;
                return TRUE;
            }
        }
        return FALSE;
    }
    void RemoveAll()
    {
        for (Assoc*& head : m_buckets)
        {
            while (head != nullptr)
            {
                Assoc* next = head->next;
                delete head;
                head = next;
            }
        }
        m_buckets.clear();
        m_count = 0;
    }

    POSITION GetStartPosition() const { return m_count == 0 ? nullptr : BEFORE_START_POSITION; }
    // Gives the entry at position and moves position to the next (null after
    // the last). Removing the entry just given is allowed.
    void GetNextAssoc(POSITION& position, KEY& key, VALUE& value) const
    {
        if (position == nullptr)
            AfxThrowInvalidArgException();
        const Assoc* a = position == BEFORE_START_POSITION ? FirstFrom(0) : reinterpret_cast<const Assoc*>(position);
        if (a == nullptr)
            AfxThrowInvalidArgException();
        const Assoc* next = a->next != nullptr ? a->next : FirstFrom(a->hash % m_hashSize + 1);
        position = reinterpret_cast<POSITION>(const_cast<Assoc*>(next));
        key = a->key;
        value = a->value;
    }

    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;

private:
    using KeyArg = std::remove_cv_t<std::remove_reference_t<ARG_KEY>>;

    Assoc* Find(ARG_KEY key) const
    {
        if (m_buckets.empty())
            return nullptr;
        const UINT hash = HashKey<ARG_KEY>(key);
        for (Assoc* a = m_buckets[hash % m_hashSize]; a != nullptr; a = a->next)
        {
            if (a->hash == hash && CompareElements<KEY, KeyArg>(&a->key, &key))
                return a;
        }
        return nullptr;
    }
    const Assoc* FirstFrom(UINT bucket) const
    {
        for (; bucket < m_buckets.size(); ++bucket)
        {
            if (m_buckets[bucket] != nullptr)
                return m_buckets[bucket];
        }
        return nullptr;
    }

    std::vector<Assoc*> m_buckets;
    UINT m_hashSize = 17;
    INT_PTR m_count = 0;
};

class CMapStringToPtr : public CMap<CString, LPCWSTR, void*, void*>
{
public:
    explicit CMapStringToPtr(INT_PTR blockSize = 10) : CMap(blockSize) {}
};
class CMapStringToOb : public CMap<CString, LPCWSTR, CObject*, CObject*>
{
public:
    explicit CMapStringToOb(INT_PTR blockSize = 10) : CMap(blockSize) {}
};
class CMapStringToString : public CMap<CString, LPCWSTR, CString, LPCWSTR>
{
public:
    explicit CMapStringToString(INT_PTR blockSize = 10) : CMap(blockSize) {}
};
class CMapPtrToPtr : public CMap<void*, void*, void*, void*>
{
public:
    explicit CMapPtrToPtr(INT_PTR blockSize = 10) : CMap(blockSize) {}
};
class CMapPtrToWord : public CMap<void*, void*, WORD, WORD>
{
public:
    explicit CMapPtrToWord(INT_PTR blockSize = 10) : CMap(blockSize) {}
};
class CMapWordToPtr : public CMap<WORD, WORD, void*, void*>
{
public:
    explicit CMapWordToPtr(INT_PTR blockSize = 10) : CMap(blockSize) {}
};
class CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*>
{
public:
    explicit CMapWordToOb(INT_PTR blockSize = 10) : CMap(blockSize) {}
};

// A map with typed pointer values (and keys) over one of the maps above.
template <class BASE_CLASS, class KEY, class VALUE>
class CTypedPtrMap : public BASE_CLASS
{
    using BaseKey = typename BASE_CLASS::BASE_KEY;
    using BaseArgKey = typename BASE_CLASS::BASE_ARG_KEY;
    using BaseValue = typename BASE_CLASS::BASE_VALUE;

public:
    explicit CTypedPtrMap(INT_PTR blockSize = 10) : BASE_CLASS(blockSize) {}

    BOOL Lookup(BaseArgKey key, VALUE& value) const
    {
        BaseValue v{};
        const BOOL found = BASE_CLASS::Lookup(key, v);
        value = static_cast<VALUE>(v);
        return found;
    }
    VALUE& operator[](BaseArgKey key) { return reinterpret_cast<VALUE&>(BASE_CLASS::operator[](key)); }
    void SetAt(KEY key, VALUE value) { BASE_CLASS::SetAt(key, value); }
    BOOL RemoveKey(KEY key) { return BASE_CLASS::RemoveKey(key); }
    void GetNextAssoc(POSITION& position, KEY& key, VALUE& value) const
    {
        BaseKey k{};
        BaseValue v{};
        BASE_CLASS::GetNextAssoc(position, k, v);
        key = static_cast<KEY>(k);
        value = static_cast<VALUE>(v);
    }
};
