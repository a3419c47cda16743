// MFC-style collections over the standard containers: CArray, CList and CMap with
// POSITION iteration, and their common instances.
//
// These objects may be filled by one module and read by another: every module is
// built by the same compiler with the same headers, and every allocation goes
// through the one C runtime heap (msvcrt), so layout and allocator agree.
#pragma once

#include <windows.h>

#include <algorithm>
#include <map>
#include <vector>

#include "classlib/String.h"

// Opaque iteration position of CList and CMap; null past the end.
struct __POSITION {};
using POSITION = __POSITION*;

// A growable array over one std::vector. Signed indexes are cast to size_t on their way in, and
// element access goes through the vector's checked at(). Elements lie in one block, so a call that
// grows the array may move them: references, pointers and iterators taken earlier must not be used
// after it.
template <typename T, typename ARG_T = const T&>
class CArray {
public:
    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    // The last valid index, so -1 for an empty array; a loop written as i <= GetUpperBound() then
    // runs zero times.
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_items.empty(); }
    // A negative size counts as 0. Shrinking destroys the elements at the end; growing adds
    // value-initialized ones, such as 0 for numbers and null for pointers.
    void SetSize(INT_PTR size) { m_items.resize(static_cast<size_t>(size < 0 ? 0 : size)); }

    // An index outside the array throws std::out_of_range. A negative one does too, because the
    // cast turns it into a huge size_t.
    const T& GetAt(INT_PTR i) const { return m_items.at(static_cast<size_t>(i)); }
    T& GetAt(INT_PTR i) { return m_items.at(static_cast<size_t>(i)); }
    T& ElementAt(INT_PTR i) { return GetAt(i); }
    const T& operator[](INT_PTR i) const { return GetAt(i); }
    T& operator[](INT_PTR i) { return GetAt(i); }
    void SetAt(INT_PTR i, ARG_T value) { GetAt(i) = value; }
    // Grows the array when i is past its end.
    void SetAtGrow(INT_PTR i, ARG_T value) {
        // With 2 elements and i = 5 the size becomes 6: elements 2 to 4 are value-initialized and
        // element 5 takes the value.
        if (i >= GetSize()) SetSize(i + 1);
        GetAt(i) = value;
    }
    // Null for an empty array, otherwise the first element of the contiguous block, valid until
    // the array next changes size.
    T* GetData() { return m_items.empty() ? nullptr : m_items.data(); }
    const T* GetData() const { return m_items.empty() ? nullptr : m_items.data(); }

    INT_PTR Add(ARG_T value) { m_items.push_back(value); return GetSize() - 1; }
    // Returns the index where the first appended element lands, which is the size before the call.
    INT_PTR Append(const CArray& other) {
        const INT_PTR first = GetSize();
        m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
        return first;
    }
    void Copy(const CArray& other) { m_items = other.m_items; }
    void InsertAt(INT_PTR i, ARG_T value, INT_PTR count = 1) {
        // An index past the end first pads the array: with 2 elements and i = 4, elements 2 and 3
        // are value-initialized and the value goes in at 4, giving a size of 5.
        if (i > GetSize()) SetSize(i);
        m_items.insert(m_items.begin() + i, static_cast<size_t>(count), value);
    }
    void RemoveAt(INT_PTR i, INT_PTR count = 1) {
        if (i < 0 || count <= 0 || i >= GetSize()) return;
        // A count reaching past the end is cut off there: with 5 elements, i = 3 and count = 10
        // removes elements 3 and 4.
        const INT_PTR end = std::min(GetSize(), i + count);
        m_items.erase(m_items.begin() + i, m_items.begin() + end);
    }
    void RemoveAll() { m_items.clear(); }

    typename std::vector<T>::iterator begin() { return m_items.begin(); }
    typename std::vector<T>::iterator end() { return m_items.end(); }
    typename std::vector<T>::const_iterator begin() const { return m_items.begin(); }
    typename std::vector<T>::const_iterator end() const { return m_items.end(); }

private:
    std::vector<T> m_items;
};

using CStringArray = CArray<CString, const CString&>;
using CDWordArray = CArray<DWORD, DWORD>;
using CUIntArray = CArray<UINT, UINT>;
using CWordArray = CArray<WORD, WORD>;
using CByteArray = CArray<BYTE, BYTE>;
using CPtrArray = CArray<void*, void*>;

// Doubly linked list whose POSITION is a node pointer, stable while the node lives.
template <typename T, typename ARG_T = const T&>
class CList {
    // Deriving from __POSITION lets a Node pointer serve as a POSITION without a cast; AsNode
    // casts it back.
    struct Node : __POSITION {
        Node* prev = nullptr;
        Node* next = nullptr;
        T value;
        explicit Node(ARG_T v) : value(v) {}
    };

public:
    CList() = default;
    // The list owns its nodes through raw pointers, so a memberwise copy would make two lists
    // delete the same nodes.
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;
    ~CList() { RemoveAll(); }

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    // The list must not be empty: the head and tail accessors, RemoveHead and RemoveTail use the
    // end node without a null test.
    T& GetHead() { return m_head->value; }
    T& GetTail() { return m_tail->value; }
    const T& GetHead() const { return m_head->value; }
    const T& GetTail() const { return m_tail->value; }
    POSITION GetHeadPosition() const { return m_head; }
    POSITION GetTailPosition() const { return m_tail; }

    // Returns the element at pos and moves pos to the next (or previous) one.
    T& GetNext(POSITION& pos) { Node* n = AsNode(pos); pos = n->next; return n->value; }
    // pos must not be null. It has already moved on when the element is returned, so a loop may
    // remove that element, provided it saved its position before the call.
    const T& GetNext(POSITION& pos) const { Node* n = AsNode(pos); pos = n->next; return n->value; }
    T& GetPrev(POSITION& pos) { Node* n = AsNode(pos); pos = n->prev; return n->value; }
    T& GetAt(POSITION pos) { return AsNode(pos)->value; }
    const T& GetAt(POSITION pos) const { return AsNode(pos)->value; }
    void SetAt(POSITION pos, ARG_T value) { AsNode(pos)->value = value; }

    POSITION AddHead(ARG_T value) { return InsertBefore(m_head, value); }
    POSITION AddTail(ARG_T value) { return InsertAfter(m_tail, value); }
    // A null pos appends at the tail. AddHead relies on this for an empty list, where m_head is
    // null.
    POSITION InsertBefore(POSITION pos, ARG_T value) {
        Node* at = AsNode(pos);
        Node* n = new Node(value);
        n->next = at;
        n->prev = at ? at->prev : m_tail;
        Link(n);
        return n;
    }
    // A null pos inserts at the head, the mirror image of InsertBefore; AddTail on an empty list
    // comes through here.
    POSITION InsertAfter(POSITION pos, ARG_T value) {
        Node* at = AsNode(pos);
        Node* n = new Node(value);
        n->prev = at;
        n->next = at ? at->next : m_head;
        Link(n);
        return n;
    }
    // The value is copied out first because RemoveAt deletes the node that holds it.
    T RemoveHead() { T v = m_head->value; RemoveAt(m_head); return v; }
    T RemoveTail() { T v = m_tail->value; RemoveAt(m_tail); return v; }
    void RemoveAt(POSITION pos) {
        Node* n = AsNode(pos);
        if (!n) return;
        (n->prev ? n->prev->next : m_head) = n->next;
        (n->next ? n->next->prev : m_tail) = n->prev;
        delete n;
        --m_count;
    }
    void RemoveAll() {
        while (m_head) RemoveAt(m_head);
    }
    // The search starts behind the given position, so passing the last hit finds the next
    // duplicate: in A, B, A, Find(A) gives the first node and Find(A, first) the third. Needs
    // operator== on T.
    POSITION Find(ARG_T value, POSITION after = nullptr) const {
        for (Node* n = after ? AsNode(after)->next : m_head; n; n = n->next)
            if (n->value == value) return n;
        return nullptr;
    }
    // The index counts from 0 at the head; a negative one, or one not below the count, gives null.
    POSITION FindIndex(INT_PTR index) const {
        if (index < 0) return nullptr;
        Node* n = m_head;
        while (n && index-- > 0) n = n->next;
        return n;
    }

private:
    static Node* AsNode(POSITION pos) { return static_cast<Node*>(pos); }
    // The node's own prev and next must be set before this call. Each neighbour is pointed at the
    // node, and where there is none m_head or m_tail is; in an empty list both become the node.
    void Link(Node* n) {
        (n->prev ? n->prev->next : m_head) = n;
        (n->next ? n->next->prev : m_tail) = n;
        ++m_count;
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    INT_PTR m_count = 0;
};

using CPtrList = CList<void*, void*>;
using CStringList = CList<CString, const CString&>;

// Map with POSITION iteration, ordered by key (keys need operator<).
template <typename KEY, typename ARG_KEY, typename VALUE, typename ARG_VALUE>
class CMap {
    using Map = std::map<KEY, VALUE>;

public:
    INT_PTR GetCount() const { return static_cast<INT_PTR>(m_map.size()); }
    INT_PTR GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_map.empty(); }

    // When the key is missing, value keeps what the caller had in it.
    BOOL Lookup(ARG_KEY key, VALUE& value) const {
        auto it = m_map.find(key);
        if (it == m_map.end()) return FALSE;
        value = it->second;
        return TRUE;
    }
    // Points into the map itself, without a copy; the pointer holds until that entry is removed.
    const VALUE* PLookup(ARG_KEY key) const {
        auto it = m_map.find(key);
        return it == m_map.end() ? nullptr : &it->second;
    }
    // A missing key is added with a value-initialized value, so even a read can grow the map;
    // Lookup and PLookup leave it unchanged.
    VALUE& operator[](ARG_KEY key) { return m_map[key]; }
    void SetAt(ARG_KEY key, ARG_VALUE value) { m_map[key] = value; }
    BOOL RemoveKey(ARG_KEY key) { return m_map.erase(key) ? TRUE : FALSE; }
    void RemoveAll() { m_map.clear(); }

    POSITION GetStartPosition() const { return m_map.empty() ? nullptr : ToPosition(m_map.begin()); }
    // pos must be non-null and its entry still in the map. With keys 1 and 3, the first call gives
    // 1 and moves pos to 3, the second gives 3 and sets pos to null. The entry just returned may
    // be removed between calls, but not the one pos now names.
    void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const {
        auto it = FromPosition(pos);
        key = it->first;
        value = it->second;
        ++it;
        pos = it == m_map.end() ? nullptr : ToPosition(it);
    }

    typename Map::const_iterator begin() const { return m_map.begin(); }
    typename Map::const_iterator end() const { return m_map.end(); }

private:
    // The entry's address is the position; the node address of a std::map entry is
    // stable, so the key pointer finds the node again.
    static POSITION ToPosition(typename Map::const_iterator it) {
        return reinterpret_cast<POSITION>(const_cast<typename Map::value_type*>(&*it));
    }
    typename Map::const_iterator FromPosition(POSITION pos) const {
        // Reads the key out of the entry, so the entry must still exist; each step of an iteration
        // therefore costs one map lookup.
        return m_map.find(reinterpret_cast<const typename Map::value_type*>(pos)->first);
    }

    Map m_map;
};

using CMapStringToString = CMap<CString, const CString&, CString, const CString&>;
using CMapStringToPtr = CMap<CString, const CString&, void*, void*>;
using CMapPtrToPtr = CMap<void*, void*, void*, void*>;
using CMapWordToPtr = CMap<WORD, WORD, void*, void*>;
