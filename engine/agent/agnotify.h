// The notifier: how agent events reach the modules that own the agent kinds,
// and when removed agents are finally deleted.
//
// Notifications are queued while the engine works and delivered by a flush
// (at the start of every timer-queue step and by the message handlers).
// A notification about an agent whose removal has begun is dropped, except
// the removal's own (kind 1), which is queued before the agent is marked;
// delivering kind 1 deletes both copies of the agent.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "engine/agent/agent.h"

struct AgentNotifyEntry {
    uint32_t stamp;             // written at registration and delivery
    AgentNotifyProc func;
    void* user;
};

struct AgentQueuedNotification {
    AgentNotifyProc func;
    AgentNotification record;
};

class CAgentNotifier {
public:
    CAgentNotifier();

    void Register(uint32_t agentId, AgentNotifyProc func, void* user);
    void Unregister(uint32_t agentId);
    // Queues a notification; other is 0 for none.
    void Post(uint32_t kind, uint32_t agentId, uint32_t otherId, uint32_t value);
    bool IsEmpty() const { return !m_queue[0].Count() && !m_queue[1].Count(); }
    // Delivers in at most two passes.
    void Flush();

    uint32_t m_current;
    TArray<AgentNotifyEntry> m_entries;
    TArray<AgentQueuedNotification> m_queue[2];
    uint32_t m_stamp;

private:
    void Deliver(TArray<AgentQueuedNotification>* queue);
};
