// Ring lists: nodes {next, previous, owner} linked in a circle; a lone node
// points to itself.
#pragma once

class CRingNode {
public:
    CRingNode() : m_next(this), m_prev(this), m_owner(nullptr) {}
    ~CRingNode() { Unlink(); }
    CRingNode(const CRingNode&) = delete;
    CRingNode& operator=(const CRingNode&) = delete;

    bool IsLone() const { return m_next == this; }
    // Links this (lone) node into other's ring, right after other.
    void LinkAfter(CRingNode* other);
    // Takes this node out of its ring (its owner stays).
    void Unlink();

    CRingNode* m_next;
    CRingNode* m_prev;
    void* m_owner;
};

// Makes every node of the ring a lone node with no owner.
void RingUnlinkAll(CRingNode* node);
// Stores owner in every node of the ring.
void RingSetOwner(CRingNode* node, void* owner);
