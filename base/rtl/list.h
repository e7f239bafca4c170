// Intrusive doubly linked lists.
//
// Every element embeds a TLink<T>; the list head records the offset of that
// link inside T (m_linkOffset) and holds the terminator link.  A link holds
// the previous link and the next ELEMENT; a next pointer that refers to the
// terminator is the terminator link's address with bit 0 set.  An unlinked
// link points to itself.  Lists never own their elements: destroying a link
// unlinks it, destroying a list unlinks every node.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include "base/os/win32/exe/errdump/ederror.h"

typedef uintptr_t unsigned_ptr;

enum : unsigned {
    LIST_LINK_AFTER = 1,
    LIST_LINK_BEFORE = 2,
};
static const size_t LINK_OFFSET_UNINIT = 0xdddddddd;

// Whether a next pointer refers to a terminator.
inline bool TermCheck(const void* ptr) { return ((unsigned_ptr)ptr & 1) != 0; }

// Offset of a link member inside T, also through base classes.
#define LINK_OFFSET(T, member) \
    ((size_t)(((unsigned_ptr) & (reinterpret_cast<T*>((unsigned_ptr)0x1000))->member) - (unsigned_ptr)0x1000))

template <class T> class TList;

template <class T>
class TLink {
public:
    TLink() { SelfLink(); }
    ~TLink() { Unlink(); }
    // Copying an element never copies its place in a list.
    TLink(const TLink&) { SelfLink(); }
    TLink& operator=(const TLink&) { return *this; }

    bool IsLinked() const { return m_prevLink != this; }
    // Next element, or null at the terminator.
    T* Next() const { return TermCheck(m_next) ? nullptr : m_next; }
    // Previous element, or null when the previous link is a terminator.
    T* Prev() const {
        if (!IsLinked())
            return nullptr;
        const TLink* prev = m_prevLink;
        // The link before prev refers to prev's element; a terminator is
        // referred to by a tagged pointer.
        T* prevElem = prev->m_prevLink->m_next;
        return TermCheck(prevElem) ? nullptr : prevElem;
    }
    TLink* PrevLink() const { return m_prevLink; }
    T* RawNext() const { return m_next; }

    // Unlinks the node and leaves the link self-linked (no effect when it is
    // not linked).
    void Unlink() {
        if (!IsLinked())
            return;
        TLink* next = NextLink();
        m_prevLink->m_next = m_next;
        next->m_prevLink = m_prevLink;
        SelfLink();
    }

private:
    friend class TList<T>;
    void SelfLink() {
        m_prevLink = this;
        m_next = reinterpret_cast<T*>((unsigned_ptr)this | 1);
    }
    // The link that follows this one (the terminator's own link when tagged).
    // The offset of links inside elements is recovered from the previous
    // link, whose next pointer is this link's element.
    TLink* NextLink() const {
        if (TermCheck(m_next))
            return reinterpret_cast<TLink*>((unsigned_ptr)m_next & ~(unsigned_ptr)1);
        unsigned_ptr offset = (unsigned_ptr)this - (unsigned_ptr)m_prevLink->m_next;
        return reinterpret_cast<TLink*>((unsigned_ptr)m_next + offset);
    }

    TLink* m_prevLink;
    T* m_next;
};

// Unlinks a link and leaves it self-linked; safe on a self-linked link.
template <class T>
inline void ListNodeUnlink(TLink<T>* link) { link->Unlink(); }

template <class T>
class TList {
public:
    TList() : m_linkOffset(LINK_OFFSET_UNINIT) { InitTerminator(); }
    explicit TList(size_t linkOffset) : m_linkOffset(LINK_OFFSET_UNINIT) {
        InitTerminator();
        SetLinkOffset(linkOffset);
    }
    ~TList() { UnlinkAll(); }
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;

    // Sets the offset of the link inside T; the list must be empty.
    void SetLinkOffset(size_t linkOffset) {
        if (!(!((unsigned_ptr)this & 3))) {
            AssertFail("!((unsigned_ptr)this & 3)", __FILE__, __LINE__);
            return;
        }
        if (!(!Head())) {
            AssertFail("!Head()", __FILE__, __LINE__);
            return;
        }
        m_linkOffset = linkOffset;
    }
    size_t LinkOffset() const { return m_linkOffset; }

    TLink<T>* GetLink(const T* node) const {
        return reinterpret_cast<TLink<T>*>((unsigned_ptr)node + m_linkOffset);
    }
    T* Head() const { return m_terminator.Next(); }
    T* Tail() const {
        const TLink<T>* last = m_terminator.m_prevLink;
        return last == &m_terminator ? nullptr : reinterpret_cast<T*>((unsigned_ptr)last - m_linkOffset);
    }
    T* Next(const T* node) const { return GetLink(node)->Next(); }
    T* Prev(const T* node) const {
        const TLink<T>* link = GetLink(node);
        const TLink<T>* prev = link->m_prevLink;
        return prev == &m_terminator || prev == link ? nullptr : reinterpret_cast<T*>((unsigned_ptr)prev - m_linkOffset);
    }
    bool IsEmpty() const { return !Head(); }
    unsigned Count() const {
        unsigned count = 0;
        for (T* node = Head(); node; node = Next(node))
            ++count;
        return count;
    }
    const TLink<T>* Terminator() const { return &m_terminator; }

    // Links node after or before existingNode (null: the terminator, so
    // after it is the front and before it the end).  A node that is linked
    // anywhere is unlinked first.
    void Link(T* node, unsigned linkType = LIST_LINK_BEFORE, T* existingNode = nullptr) {
        if (!(node != existingNode)) {
            AssertFail("node != existingNode", __FILE__, __LINE__);
            return;
        }
        if (!(m_linkOffset != LINK_OFFSET_UNINIT)) {
            AssertFail("m_linkOffset != LINK_OFFSET_UNINIT", __FILE__, __LINE__);
            return;
        }
        if (!((linkType == LIST_LINK_AFTER) || (linkType == LIST_LINK_BEFORE))) {
            AssertFail("(linkType == LIST_LINK_AFTER) || (linkType == LIST_LINK_BEFORE)", __FILE__, __LINE__);
            return;
        }
        if (!(!TermCheck(node))) {
            AssertFail("!TermCheck(ptr)", __FILE__, __LINE__);
            return;
        }
        TLink<T>* link = GetLink(node);
        link->Unlink();
        TLink<T>* existing = existingNode ? GetLink(existingNode) : &m_terminator;
        TLink<T>* before = linkType == LIST_LINK_BEFORE ? existing : NextLinkOf(existing);
        LinkBefore(link, node, before);
    }
    void LinkTail(T* node) { Link(node, LIST_LINK_BEFORE, nullptr); }
    void LinkHead(T* node) { Link(node, LIST_LINK_AFTER, nullptr); }

    // Unlinks node (no effect when it is not linked).
    void Unlink(T* node) { GetLink(node)->Unlink(); }

    // Leaves every node self-linked; frees nothing.
    void UnlinkAll() {
        T* node = Head();
        while (node) {
            TLink<T>* link = GetLink(node);
            node = link->Next();
            link->SelfLink();
        }
        InitTerminator();
    }

    // Moves source's nodes from first up to (not including) end, in order,
    // to after or before existingNode (null: this list's terminator).
    void Splice(TList* source, T* first, T* end, unsigned linkType, T* existingNode);

private:
    void InitTerminator() {
        m_terminator.m_prevLink = &m_terminator;
        m_terminator.m_next = reinterpret_cast<T*>((unsigned_ptr)&m_terminator | 1);
    }
    TLink<T>* NextLinkOf(TLink<T>* link) const {
        T* next = link->m_next;
        if (TermCheck(next))
            return reinterpret_cast<TLink<T>*>((unsigned_ptr)next & ~(unsigned_ptr)1);
        return GetLink(next);
    }
    // Links (link of node) in front of the link before.
    static void LinkBefore(TLink<T>* link, T* node, TLink<T>* before) {
        TLink<T>* prev = before->m_prevLink;
        link->m_prevLink = prev;
        link->m_next = prev->m_next;
        prev->m_next = node;
        before->m_prevLink = link;
    }

    size_t m_linkOffset;
    TLink<T> m_terminator;
};

template <class T>
void TList<T>::Splice(TList* source, T* first, T* end, unsigned linkType, T* existingNode) {
    if (!(m_linkOffset == source->m_linkOffset)) {
        AssertFail("m_linkOffset == list->m_linkOffset", __FILE__, __LINE__);
        return;
    }
    const TLink<T>* sourceTerminator = &source->m_terminator;
    if (!(sourceTerminator != &m_terminator)) {
        AssertFail("sourceTerminator != &m_terminator", __FILE__, __LINE__);
        return;
    }
    if (!first)
        first = source->Head();
    if (!first || first == end)
        return;                                 // empty range
    TLink<T>* firstLink = GetLink(first);
    if (!(firstLink->IsLinked())) {
        AssertFail("firstNode", __FILE__, __LINE__);
        return;
    }
    TLink<T>* endLink = end ? GetLink(end) : &source->m_terminator;
    TLink<T>* beforeLink;
    if (linkType == LIST_LINK_AFTER)
        beforeLink = NextLinkOf(existingNode ? GetLink(existingNode) : &m_terminator);
    else if (linkType == LIST_LINK_BEFORE)
        beforeLink = existingNode ? GetLink(existingNode) : &m_terminator;
    else {
        AssertFail("No valid case for switch variable 'linkType'", __FILE__, __LINE__);
        return;
    }
    if (!(firstLink != beforeLink)) {
        AssertFail("firstLink != beforeLink", __FILE__, __LINE__);
        return;
    }
    TLink<T>* lastLink = endLink->m_prevLink;   // last node of the range
    T* lastNextNode = lastLink->m_next;         // end node (or tagged terminator)
    if (!(lastNextNode)) {
        AssertFail("lastNextNode", __FILE__, __LINE__);
        return;
    }
    // Cut the range out of the source.
    TLink<T>* beforeFirst = firstLink->m_prevLink;
    beforeFirst->m_next = lastNextNode;
    endLink->m_prevLink = beforeFirst;
    // Link it in front of beforeLink.
    TLink<T>* prev = beforeLink->m_prevLink;
    firstLink->m_prevLink = prev;
    lastLink->m_next = prev->m_next;
    prev->m_next = first;
    beforeLink->m_prevLink = lastLink;
}

// Unlinks every node of the list, leaving each self-linked.
template <class T>
inline void ListUnlinkAll(TList<T>* list) { list->UnlinkAll(); }

// Unlinks the object's node; no effect when it is not linked.
template <class T>
inline void ListNodeUnlinkAt(TList<T>* list, T* object) { list->Unlink(object); }


template <class T> struct TListNoDeduce { typedef T Type; };

template <class T>
inline void ListSplice(TList<T>* list, TList<T>* source, typename TListNoDeduce<T>::Type* first,
                       typename TListNoDeduce<T>::Type* end, unsigned linkType,
                       typename TListNoDeduce<T>::Type* existingNode) {
    list->Splice(source, first, end, linkType, existingNode);
}
