// Global UI messages.
//
// One registry keyed by message id holds, per id, the subscriptions in the
// order they were made.  A delivery first moves the id's subscriptions into
// a private list and hands each back to the id's list just before its frame
// is called: a frame destroyed meanwhile takes its node out of the private
// list and receives nothing, and a frame that subscribes meanwhile joins the
// id's list, not this delivery.
#include "engine/frame/framereg.h"

#include <new>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/hashtable.h"
#include "engine/frame/frameint.h"

namespace {

struct FrameMsgEntry : THashTableNode<FrameMsgEntry, THashKeyVal<unsigned>> {
    FrameMsgEntry() : m_nodes(LINK_OFFSET(FrameRegNode, m_entryLink)) {}
    TList<FrameRegNode> m_nodes;
};

typedef THashTable<FrameMsgEntry, THashKeyVal<unsigned>> FrameMsgTable;

// Entries live until the program ends.
class CFrameMsgRegistry {
public:
    ~CFrameMsgRegistry() {
        while (FrameMsgEntry* entry = m_table.Head()) {
            m_table.Unlink(entry);
            entry->~FrameMsgEntry();
            FREE(entry);
        }
    }
    FrameMsgTable m_table;
};

CFrameMsgRegistry s_registry;

}  // namespace

static Frame* FrameFromChain(CFrameClassChain* chain) {
    return reinterpret_cast<Frame*>(reinterpret_cast<char*>(chain) - LINK_OFFSET(Frame, m_classChain));
}

static void NodeFree(FrameRegNode* node) {
    node->m_entryLink.Unlink();
    node->m_frameLink.Unlink();
    node->~FrameRegNode();
    FREE(node);
}

void FrameRegisterMessage(unsigned frameId, unsigned msgId) {
    Frame* frame = FrameLookup(frameId);
    if (!frame)
        return;
    CFrameClassChain* chain = &frame->m_classChain;
    for (FrameRegNode* node = chain->m_registrations.Head(); node; node = chain->m_registrations.Next(node)) {
        if (node->m_id == msgId)
            return;
    }
    FrameMsgEntry* entry = s_registry.m_table.Find(msgId);
    if (!entry) {
        void* mem = ALLOC(sizeof(FrameMsgEntry), 0);
        if (!mem)
            return;
        entry = new (mem) FrameMsgEntry;
        entry->SetValue(msgId);
        s_registry.m_table.Add(entry);
    }
    void* mem = ALLOC(sizeof(FrameRegNode), 0);
    if (!mem)
        return;
    FrameRegNode* node = new (mem) FrameRegNode;
    node->m_chain = chain;
    node->m_id = msgId;
    entry->m_nodes.LinkTail(node);
    chain->m_registrations.LinkTail(node);
}

void FrameUnregisterMessage(unsigned frameId, unsigned msgId) {
    Frame* frame = FrameLookup(frameId);
    if (!frame)
        return;
    CFrameClassChain* chain = &frame->m_classChain;
    for (FrameRegNode* node = chain->m_registrations.Head(); node; node = chain->m_registrations.Next(node)) {
        if (node->m_id == msgId) {
            NodeFree(node);
            return;
        }
    }
}

void FrameBroadcastInternal(unsigned msgId, uintptr_t param1, uintptr_t param2) {
    FrameMsgEntry* entry = s_registry.m_table.Find(msgId);
    if (!entry)
        return;
    TList<FrameRegNode> pending(LINK_OFFSET(FrameRegNode, m_entryLink));
    pending.Splice(&entry->m_nodes, nullptr, nullptr, LIST_LINK_BEFORE, nullptr);
    while (FrameRegNode* node = pending.Head()) {
        entry->m_nodes.LinkTail(node);
        if (node->m_id != entry->GetValue()) {
            AssertFail("node->id == GetValue()", __FILE__, __LINE__);
            continue;
        }
        if (msgId == FRAME_MSG_CREATE) {
            AssertFail("msgId != FRAME_MSG_CREATE", __FILE__, __LINE__);
            continue;
        }
        if (msgId == FRAME_MSG_DESTROY) {
            AssertFail("msgId != FRAME_MSG_DESTROY", __FILE__, __LINE__);
            continue;
        }
        FrameSendTop(FrameFromChain(node->m_chain), msgId, param1, param2);
    }
}

void FrameBroadcastMessage(unsigned msgId, uintptr_t param1, uintptr_t param2) {
    if (msgId < FRAME_MSG_EX) {
        AssertFail("msgId >= FRAME_MSG_EX", __FILE__, __LINE__);
        return;
    }
    FrameBroadcastInternal(msgId, param1, param2);
}

void FrameRegDestroyAll(CFrameClassChain* chain) {
    while (FrameRegNode* node = chain->m_registrations.Head())
        NodeFree(node);
}
