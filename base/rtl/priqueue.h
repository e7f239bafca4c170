// Binary-heap priority queues of element pointers.
//
// Every element embeds a priority link {owner queue, heap position, key};
// the link's virtual destructor takes a still-queued element out of its
// queue, and an element can be removed from the middle of the heap in
// logarithmic time because it knows its position.  The element at position
// 0 is the top.
//
// Ordering is a policy (template parameter Cmp) providing
//     typedef ... Key;
//     template <class T> static bool Precedes(const T* a, Key keyA, const T* b, Key keyB);
// which tells whether a belongs above b.  PriQKeySignedDiff (the default)
// orders 32-bit keys by signed difference, so millisecond times keep their
// order across the wrap of the counter; PriQKeyLargestUnsigned keeps the
// largest unsigned key on top.  Owners with tie-breaks of their own write a
// policy that reads the elements.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/list.h"      // LINK_OFFSET, LINK_OFFSET_UNINIT

struct PriQKeySignedDiff {
    typedef unsigned Key;
    template <class T>
    static bool Precedes(const T*, Key keyA, const T*, Key keyB) { return (int32_t)(keyA - keyB) < 0; }
};

struct PriQKeyLargestUnsigned {
    typedef unsigned Key;
    template <class T>
    static bool Precedes(const T*, Key keyA, const T*, Key keyB) { return keyA > keyB; }
};

// Queue side of the link: lets a link take itself out of its queue.
class CPriQueueBase {
public:
    virtual void PriQRemoveAt(unsigned index) = 0;
protected:
    ~CPriQueueBase() {}
};

class CPriQueueLinkBase {
public:
    CPriQueueLinkBase() : m_owner(nullptr), m_index(0) {}
    // Takes the element out of its queue when it is still queued.
    virtual ~CPriQueueLinkBase() {
        if (m_owner)
            m_owner->PriQRemoveAt(m_index);
    }
    // Copying an element never copies its place in a queue.
    CPriQueueLinkBase(const CPriQueueLinkBase&) : m_owner(nullptr), m_index(0) {}
    CPriQueueLinkBase& operator=(const CPriQueueLinkBase&) { return *this; }

    bool IsLinked() const { return m_owner != nullptr; }
    CPriQueueBase* Owner() const { return m_owner; }
    unsigned Index() const { return m_index; }

    CPriQueueBase* m_owner;
    unsigned m_index;
};

// The priority link embedded in an element; the key sits right behind the
// owner and the position.  Re-key an element only while it is not queued
// (owners remove it, change the key and insert it again).
template <class K = unsigned>
class TPriQueueLink : public CPriQueueLinkBase {
public:
    TPriQueueLink() : m_key() {}
    K GetKey() const { return m_key; }
    void SetKey(K key) { m_key = key; }
    K m_key;
};
typedef TPriQueueLink<unsigned> CPriQueueLink;

template <class T, class Cmp = PriQKeySignedDiff>
class TPriQueue : public CPriQueueBase {
public:
    typedef typename Cmp::Key Key;
    typedef TPriQueueLink<Key> Link;

    explicit TPriQueue(unsigned chunk = 16) : m_linkOffset(LINK_OFFSET_UNINIT), m_array(chunk) {}
    TPriQueue(size_t linkOffset, unsigned chunk) : m_linkOffset(linkOffset), m_array(chunk) {}
    ~TPriQueue() { PriQClear(); }
    TPriQueue(const TPriQueue&) = delete;
    TPriQueue& operator=(const TPriQueue&) = delete;

    void SetLinkOffset(size_t linkOffset) { m_linkOffset = linkOffset; }
    unsigned Count() const { return m_array.Count(); }
    // The top element, or null when empty.
    T* Top() const { return m_array.Count() ? m_array.Ptr()[0] : nullptr; }
    // Element at a heap position, or null beyond the count.
    T* At(unsigned index) const { return index < m_array.Count() ? m_array.Ptr()[index] : nullptr; }

    Link* PriQGetLink(const T* element) const {
        return reinterpret_cast<Link*>((uintptr_t)element + m_linkOffset);
    }
    void PriQInsert(T* element);
    void PriQRemoveAt(unsigned index) override;
    // Removes the element when it is queued here.
    void PriQRemove(T* element) {
        Link* link = PriQGetLink(element);
        if (link->m_owner == this)
            PriQRemoveAt(link->m_index);
    }
    T* PriQPop() {
        T* top = Top();
        if (top)
            PriQRemoveAt(0);
        return top;
    }
    // Clears the link of every element, last position first, then frees the
    // array.
    void PriQClear() {
        for (unsigned i = m_array.Count(); i-- > 0;)
            PriQClearLink(i);
        m_array.Clear();
    }
    // Stores position index and this queue in the link of the element there.
    void PriQSetIndex(unsigned index) {
        Link* link = PriQGetLink(m_array.Ptr()[index]);
        link->m_owner = this;
        link->m_index = index;
    }
    // Clears owner and position of the element at index.
    void PriQClearLink(unsigned index) {
        Link* link = PriQGetLink(m_array.Ptr()[index]);
        link->m_owner = nullptr;
        link->m_index = 0;
    }

private:
    bool Precedes(const T* a, const T* b) const {
        return Cmp::Precedes(a, PriQGetLink(a)->m_key, b, PriQGetLink(b)->m_key);
    }
    // Moves the element at index up while it precedes its parent; returns
    // its final position (stored).
    unsigned SiftUp(unsigned index) {
        T** data = m_array.Ptr();
        T* element = data[index];
        while (index) {
            unsigned parent = (index - 1) / 2;
            if (!Precedes(element, data[parent]))
                break;
            data[index] = data[parent];
            PriQSetIndex(index);
            index = parent;
        }
        data[index] = element;
        PriQSetIndex(index);
        return index;
    }
    void SiftDown(unsigned index) {
        T** data = m_array.Ptr();
        unsigned count = m_array.Count();
        T* element = data[index];
        for (;;) {
            unsigned child = 2 * index + 1;
            if (child >= count)
                break;
            if (child + 1 < count && Precedes(data[child + 1], data[child]))
                ++child;                        // ties take the left child
            if (Precedes(element, data[child]))
                break;                          // equal keys: the sifted one goes below
            data[index] = data[child];
            PriQSetIndex(index);
            index = child;
        }
        data[index] = element;
        PriQSetIndex(index);
    }

    size_t m_linkOffset;
    TArray<T*> m_array;
};

template <class T, class Cmp>
void TPriQueue<T, Cmp>::PriQInsert(T* element) {
    if (!(m_linkOffset != LINK_OFFSET_UNINIT)) {
        AssertFail("m_linkOffset != LINK_OFFSET_UNINIT", __FILE__, __LINE__);
        return;
    }
    Link* priority = PriQGetLink(element);
    if (!(!priority->IsLinked())) {
        AssertFail("!priority->IsLinked()", __FILE__, __LINE__);
        return;
    }
    if (m_array.Add(element) == 0xFFFFFFFFu)
        return;
    SiftUp(m_array.Count() - 1);
}

template <class T, class Cmp>
void TPriQueue<T, Cmp>::PriQRemoveAt(unsigned index) {
    unsigned count = m_array.Count();
    if (!(index < count)) {
        AssertFail("index < m_count", __FILE__, __LINE__);
        return;
    }
    PriQClearLink(index);
    T* last = m_array.Pop();
    if (index == count - 1)
        return;
    m_array.Ptr()[index] = last;
    if (SiftUp(index) == index)
        SiftDown(index);
}
