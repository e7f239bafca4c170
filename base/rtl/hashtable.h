// Intrusive hash tables.
//
// An element type T derives from THashTableNode<T, K>, which carries the key
// (K is its base), a link of the table's list of all nodes (in order of
// insertion, whatever the hashes), a link of its bucket chain and the node's
// hash value.  The bucket count is a power of two of at least 2 (8 at the
// first insertion); when a node goes into a chain that already holds 4
// nodes while the table holds at least twice as many nodes as buckets, the
// bucket count doubles and every node is rehashed.  Tables never own their
// nodes: destroying a node unlinks it.
//
// A key class K provides
//     typedef ... Lookup;                        // what Find takes
//     bool Equals(const Lookup& key) const;
//     static unsigned Hash(const Lookup& key);   // for the Add/Find shorthands
//     unsigned KeyHash() const;                  // Hash of the node's own key
// Integer keys (THashKeyVal) hash to themselves; callers that want another
// hash (HashMix, HashDword) pass it to HashTableAdd and Find.  String keys
// (CHashKeyStrI) are UTF-16, hashed with StrHashI and compared with StrCmpI.
#pragma once
#include <new>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/list.h"

template <class V>
class THashKeyVal {
public:
    typedef V Lookup;
    THashKeyVal() : m_value() {}
    explicit THashKeyVal(const V& value) : m_value(value) {}
    const V& GetValue() const { return m_value; }
    void SetValue(const V& value) { m_value = value; }
    bool Equals(const V& key) const { return m_value == key; }
    static unsigned Hash(const V& key) { return (unsigned)key; }
    unsigned KeyHash() const { return (unsigned)m_value; }
protected:
    V m_value;
};

// Case-insensitive UTF-16 string key owning a heap copy of its text.
class CHashKeyStrI {
public:
    typedef const wchar_t* Lookup;
    CHashKeyStrI() : m_str(nullptr) {}
    ~CHashKeyStrI();
    CHashKeyStrI(const CHashKeyStrI&) = delete;
    CHashKeyStrI& operator=(const CHashKeyStrI&) = delete;
    // Empty string when unset.
    const wchar_t* GetString() const { return m_str ? m_str : L""; }
    void SetString(const wchar_t* str);             // stores a copy
    bool Equals(const wchar_t* key) const;          // StrCmpI
    static unsigned Hash(const wchar_t* key);       // StrHashI
    unsigned KeyHash() const { return Hash(GetString()); }
private:
    wchar_t* m_str;
};

template <class T, class K>
class THashTableNode : public K {
public:
    THashTableNode() : m_hash(0) {}
    unsigned GetHash() const { return m_hash; }
    bool IsLinked() const { return m_fullLink.IsLinked(); }
    // Takes the node out of its table (both links).
    void Unlink() {
        m_fullLink.Unlink();
        m_slotLink.Unlink();
    }

    TLink<T> m_fullLink;
    TLink<T> m_slotLink;
    unsigned m_hash;
};

template <class T, class K>
class THashTable {
public:
    typedef THashTableNode<T, K> Node;
    typedef typename K::Lookup Lookup;

    THashTable() : m_slotListArray(8), m_slotMask(0) {
        m_fullList.SetLinkOffset(FullOffset());
    }
    ~THashTable() { Destroy(); }
    THashTable(const THashTable&) = delete;
    THashTable& operator=(const THashTable&) = delete;

    // Sets up an empty table with 8 buckets (the first insertion does the
    // same on its own).
    void Init() {
        if (!(!m_fullList.Head())) {
            AssertFail("!m_fullList.Head()", __FILE__, __LINE__);
            return;
        }
        if (!(!m_slotListArray.Count())) {
            AssertFail("!m_slotListArray.Count()", __FILE__, __LINE__);
            return;
        }
        if (!(!m_slotMask)) {
            AssertFail("!m_slotMask", __FILE__, __LINE__);
            return;
        }
        SetBuckets(8);
    }
    // Bucket count (0 before the first insertion).
    unsigned Buckets() const { return m_slotMask ? m_slotMask + 1 : 0; }
    T* Head() const { return m_fullList.Head(); }
    T* Tail() const { return m_fullList.Tail(); }
    T* Next(const T* node) const { return m_fullList.Next(node); }
    T* Prev(const T* node) const { return m_fullList.Prev(node); }
    unsigned Count() const { return m_fullList.Count(); }
    TList<T>* FullList() { return &m_fullList; }

    // First node with this hash and key, or null.
    T* Find(unsigned hash, const Lookup& key) const { return FindNext(nullptr, hash, key); }
    T* Find(const Lookup& key) const { return Find(K::Hash(key), key); }
    // Next node after prev (null: from the start) with this hash and key.
    T* FindNext(const T* prev, unsigned hash, const Lookup& key) const {
        if (!m_slotMask)
            return nullptr;
        const TList<T>& chain = m_slotListArray.Ptr()[hash & m_slotMask];
        for (T* node = prev ? chain.Next(prev) : chain.Head(); node; node = chain.Next(node)) {
            const Node* n = node;
            if (n->m_hash == hash && n->Equals(key))
                return node;
        }
        return nullptr;
    }
    // Links node into the table under hash (see the doubling rule above).
    void Add(T* node, unsigned hash);
    void Add(T* node) { Add(node, static_cast<const Node*>(node)->KeyHash()); }
    void Unlink(T* node) { static_cast<Node*>(node)->Unlink(); }
    // Rebuilds the chains for count buckets (a power of two, at least 2).
    void SetBuckets(unsigned count);
    // Frees the bucket array and unlinks every node.
    void Destroy() {
        UnlinkSlots();
        m_fullList.UnlinkAll();
        m_slotListArray.Clear();
        m_slotMask = 0;
    }

private:
    static size_t FullOffset() { return LINK_OFFSET(T, m_fullLink); }
    static size_t SlotOffset() { return LINK_OFFSET(T, m_slotLink); }
    void UnlinkSlots() {
        for (T* node = m_fullList.Head(); node; node = m_fullList.Next(node))
            static_cast<Node*>(node)->m_slotLink.Unlink();
        // The chains' terminators are reset when the array is rebuilt.
    }

    TList<T> m_fullList;
    TArray<TList<T>> m_slotListArray;
    unsigned m_slotMask;
};

template <class T, class K>
void THashTable<T, K>::SetBuckets(unsigned count) {
    if (!(!(count & (count - 1)))) {
        AssertFail("!(count & (count - 1))", __FILE__, __LINE__);
        return;
    }
    if (!(count >= 2)) {
        AssertFail("count >= 2", __FILE__, __LINE__);
        return;
    }
    UnlinkSlots();
    // Lists hold their own address in their terminator: build them anew in
    // fresh storage rather than moving them.
    m_slotListArray.Clear();
    m_slotMask = 0;
    if (!m_slotListArray.SetCount(count))
        return;                                  // out of memory, reported
    TList<T>* slots = m_slotListArray.Ptr();
    size_t slotOffset = SlotOffset();
    for (unsigned i = 0; i < count; ++i)
        new (&slots[i]) TList<T>(slotOffset);
    m_slotMask = count - 1;
    for (T* node = m_fullList.Head(); node; node = m_fullList.Next(node))
        slots[static_cast<Node*>(node)->m_hash & m_slotMask].LinkTail(node);
}

template <class T, class K>
void THashTable<T, K>::Add(T* node, unsigned hash) {
    Node* n = node;
    n->Unlink();
    n->m_hash = hash;
    if (!m_slotMask) {
        SetBuckets(8);
        if (!m_slotMask)
            return;
    }
    // Double when the chain already holds 4 nodes and the table holds at
    // least twice as many nodes as buckets.
    const TList<T>* chain = &m_slotListArray.Ptr()[hash & m_slotMask];
    unsigned chainCount = 0;
    for (T* it = chain->Head(); it && chainCount < 4; it = chain->Next(it))
        ++chainCount;
    if (chainCount >= 4) {
        unsigned buckets = m_slotMask + 1;
        unsigned nodes = 0;
        for (T* it = m_fullList.Head(); it && nodes < 2 * buckets; it = m_fullList.Next(it))
            ++nodes;
        if (nodes >= 2 * buckets && buckets <= 0x40000000u)
            SetBuckets(2 * buckets);
    }
    if (!m_slotMask)
        return;                                  // out of memory, reported
    m_fullList.LinkTail(node);
    m_slotListArray.Ptr()[hash & m_slotMask].LinkTail(node);
}

template <class T, class K>
inline void HashTableAdd(THashTable<T, K>* table, T* node, unsigned hash) { table->Add(node, hash); }

template <class T, class K>
inline void HashTableSetBuckets(THashTable<T, K>* table, unsigned count) { table->SetBuckets(count); }

template <class T, class K>
inline void HashTableDestroy(THashTable<T, K>* table) { table->Destroy(); }

// Lookup of a string-keyed table: StrHashI of the key, then StrCmpI.
template <class T>
inline T* HashTableFindStrI(const THashTable<T, CHashKeyStrI>* table, const wchar_t* key) {
    return table->Find(CHashKeyStrI::Hash(key), key);
}
