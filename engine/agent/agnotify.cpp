// The notifier (see agnotify.h).  Two queues: new notifications go to the
// current one; a flush delivers the other, and when procedures posted more
// meanwhile, swaps once more and delivers those too.  What the second pass's
// procedures post waits for the next flush, so a flush always ends.
#include "engine/agent/agnotify.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/agent/agint.h"

CAgentNotifier::CAgentNotifier() : m_current(0), m_entries(21), m_queue{TArray<AgentQueuedNotification>(7),
                                                                      TArray<AgentQueuedNotification>(7)},
                                   m_stamp(0) {}

void CAgentNotifier::Register(uint32_t agentId, AgentNotifyProc func, void* user) {
    ASSERT_MSG(agentId, "agent");
    ASSERT(func);
    if (!agentId || !func || agentId >= AGENT_ID_LIMIT)
        return;
    AgentNotifyEntry* entry = m_entries.GrowToIndex(agentId);
    if (!entry)
        return;
    entry->stamp = ++m_stamp;
    entry->func = func;
    entry->user = user;
}

void CAgentNotifier::Unregister(uint32_t agentId) {
    ASSERT_MSG(agentId, "agent");
    if (agentId < m_entries.Count()) {
        m_entries.Ptr()[agentId].func = nullptr;
        m_entries.Ptr()[agentId].user = nullptr;
    }
}

void CAgentNotifier::Post(uint32_t kind, uint32_t agentId, uint32_t otherId, uint32_t value) {
    ASSERT_MSG(agentId, "target");
    if (!agentId)
        return;
    // Nothing more is said about an agent, or with an agent, on its way out.
    CAgent* agent = AgentFind(WORLD_SYNC, agentId);
    CAgent* other = otherId ? AgentFind(WORLD_SYNC, otherId) : nullptr;
    if ((agent && (agent->m_flags & INTERNAL_FLAG_DESTROYING)) ||
        (other && (other->m_flags & INTERNAL_FLAG_DESTROYING)))
        return;
    if (agentId >= m_entries.Count() || !m_entries.Ptr()[agentId].func) {
        AssertFail("entry.func", __FILE__, __LINE__);
        return;
    }
    const AgentNotifyEntry& entry = m_entries.Ptr()[agentId];
    AgentQueuedNotification* slot = m_queue[m_current].Grow(1);
    if (!slot)
        return;
    slot->func = entry.func;
    slot->record.kind = kind;
    slot->record.agentId = agentId;
    slot->record.agentDef = agent ? agent->m_agentDef : 0;
    slot->record.user = entry.user;
    slot->record.otherId = otherId;
    slot->record.otherDef = other ? other->m_agentDef : 0;
    slot->record.otherUser = otherId < m_entries.Count() ? m_entries.Ptr()[otherId].user : nullptr;
    slot->record.value = value;
}

void CAgentNotifier::Deliver(TArray<AgentQueuedNotification>* queue) {
    // Procedures post to the other queue, so this one stays as it is until
    // it is emptied; records are read by index since nothing appends here.
    for (unsigned i = 0; i < queue->Count(); ++i) {
        const AgentQueuedNotification item = queue->Ptr()[i];
        if (item.record.agentId < m_entries.Count())
            m_entries.Ptr()[item.record.agentId].stamp = ++m_stamp;
        item.func(&item.record);
        if (item.record.kind == AGENT_NOTIFY_REMOVED)
            AgentDeleteBoth(item.record.agentId);
    }
    queue->Truncate(0);
}

void CAgentNotifier::Flush() {
    Deliver(&m_queue[m_current ^ 1]);
    if (!m_queue[m_current].Count())
        return;
    m_current ^= 1;
    Deliver(&m_queue[m_current ^ 1]);
}
