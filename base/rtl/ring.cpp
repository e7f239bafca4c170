// Ring lists.
#include "base/rtl/ring.h"
#include "base/os/win32/exe/errdump/ederror.h"

// Keeps circular doubly linked lists by rewiring pointers alone. A lone node is its own neighbour,
// so links are never null and neither LinkAfter nor Unlink needs a case for the ends.
void CRingNode::LinkAfter(CRingNode* other) {
    if (!(other != this)) {
        AssertFail("other != this", __FILE__, __LINE__);
        return;
    }
    Unlink();
    m_prev = other;
    m_next = other->m_next;
    other->m_next->m_prev = this;
    other->m_next = this;
}

void CRingNode::Unlink() {
    m_prev->m_next = m_next;
    m_next->m_prev = m_prev;
    m_next = m_prev = this;
}

void RingUnlinkAll(CRingNode* node) {
    CRingNode* it = node;
    do {
        // Fetched before the reset: afterwards m_next leads back to this node and the rest of the
        // ring would be out of reach.
        CRingNode* next = it->m_next;
        it->m_next = it->m_prev = it;
        it->m_owner = nullptr;
        it = next;
    } while (it != node);
}

void RingSetOwner(CRingNode* node, void* owner) {
    CRingNode* it = node;
    do {
        it->m_owner = owner;
        it = it->m_next;
    } while (it != node);
}
