// Item timers, item agents and assignment.
//
// An item timer is an element of the agent engine's timer queue (the sync
// world, whose clock is the server's: AgentGetTime) keyed by item id in the
// context's timer table.  It keeps a list of entries sorted by due time,
// the newest first among equal times, and is queued at its first entry's
// time; when it fires, that entry runs (slot "due") and the timer moves on
// to the next one or leaves the queue.
//
// The assignment timer ends an item's assignment to an agent when its time
// runs out: the item's view is told the item is no longer assigned, and the
// timer deletes itself.  The assigned agent is stored before the entry is
// added, so an assignment of 0 seconds, which expires inside AddEntry, finds
// its timer whole and leaves nothing behind.
//
// Items lying in the world are shown by agents of definition 4, whose data
// word is the item id: their creation and removal link and unlink the item
// and its view.
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "qv/agentview/avapi.h"
#include "qv/item/cli/itemcliint.h"

namespace ItemClient {

namespace {

ItemTimer* TimerFind(ItemClientContext* context, uint32_t itemId) {
    auto it = context->timerTable.find(itemId);
    return it == context->timerTable.end() ? nullptr : it->second;
}

void Unqueue(CAgentTimer* timer) {
    if (timer->IsLinked())
        timer->Owner()->PriQRemoveAt(timer->Index());
}

}  // namespace

// ---- ItemTimer --------------------------------------------------------------------------

ItemTimer::~ItemTimer() {
    if (!m_list.empty())
        AssertFail("!m_list.Head()", __FILE__, __LINE__);
    ItemClientContext* context = m_context;
    auto it = context->timerTable.find(m_itemId);
    if (it != context->timerTable.end() && it->second == this)
        context->timerTable.erase(it);
    Unqueue(this);
}

void ItemTimer::Reschedule() {
    if (m_list.empty())
        Unqueue(this);
    else
        AgentTimerSchedule(this, m_list.front().due);
}

void ItemTimer::AddEntry(uintptr_t object, uint32_t delay, uintptr_t value) {
    if (!delay) {
        EntryDue(object, value);
        return;
    }
    const TimerEntry entry = {AgentGetTime() + delay, object, value};
    size_t at = 0;
    // Before the first entry due at the same time or later (compared with
    // wrap-around): the newest first among equal times.
    while (at < m_list.size() && (int32_t)(m_list[at].due - entry.due) < 0)
        ++at;
    m_list.insert(m_list.begin() + (ptrdiff_t)at, entry);
    if (at == 0)
        AgentTimerSchedule(this, entry.due);
}

void ItemTimer::OnTimerDue(uint32_t) {
    if (m_list.empty()) {
        AssertFail("node", __FILE__, __LINE__);
        Unqueue(this);
        return;
    }
    const TimerEntry entry = m_list.front();
    m_list.erase(m_list.begin());
    Reschedule();
    EntryDue(entry.object, entry.value);
}

void ItemTimer::RemoveEntry(uintptr_t object) {
    for (size_t i = 0; i < m_list.size(); ++i) {
        if (m_list[i].object != object)
            continue;
        const TimerEntry entry = m_list[i];
        m_list.erase(m_list.begin() + (ptrdiff_t)i);
        if (i == 0)
            Reschedule();
        EntryDropped(entry.object, entry.value);
        return;
    }
}

void ItemTimer::DestroyAll() {
    while (!m_list.empty()) {
        const TimerEntry entry = m_list.front();
        m_list.erase(m_list.begin());
        EntryDropped(entry.object, entry.value);
    }
    delete this;
}

// ---- assignment ---------------------------------------------------------------------------

void ItemAssignTimer::EntryDue(uintptr_t object, uintptr_t) {
    ItemClientContext* context = m_context;
    CItem* item = ItemGetAsserted(context, m_itemId, "item");
    if (item && !item->IsAssigned())
        AssertFail("item->IsAssigned()", __FILE__, __LINE__);
    if (item) {
        if (item->m_agentId)
            AgentViewSetAssignedItem(item->m_agentId, 0);
        item->m_internalFlags &= ~ITEM_FLAG_INTERNAL_ASSIGNED;
    }
    RemoveEntry(object);
    DestroyAll();
}

void AssignItem(ItemClientContext* context, uint32_t milliseconds, uint32_t agent, uint32_t itemId) {
    ItemAssignTimer* timer = static_cast<ItemAssignTimer*>(TimerFind(context, itemId));
    if (!timer) {
        timer = new ItemAssignTimer(context, itemId);
        context->timerTable[itemId] = timer;
    }
    // Set before the entry: a delay of 0 runs the expiry, which deletes the
    // timer, inside AddEntry.
    timer->m_assignedAgent = agent;
    timer->AddEntry(0, milliseconds, 0);
}

void UnassignItem(ItemClientContext* context, uint32_t itemId) {
    CItem* item = ItemGetAsserted(context, itemId, "item");
    if (!item || !item->IsAssigned())
        return;
    if (ItemTimer* timer = TimerFind(context, itemId))
        timer->DestroyAll();
    if (item->m_agentId)
        AgentViewSetAssignedItem(item->m_agentId, 0);
    item->m_internalFlags &= ~ITEM_FLAG_INTERNAL_ASSIGNED;
}

void TimersClear(ItemClientContext* context) {
    while (!context->timerTable.empty())
        context->timerTable.begin()->second->DestroyAll();
}

// ---- item agents ----------------------------------------------------------------------------

namespace {

struct ItemAgentRecord {
    uint32_t agentId;
    uint32_t itemId;
};

void ItemAgentNotify(const AgentNotification* n) {
    ItemAgentRecord* record = (ItemAgentRecord*)n->user;
    if (!record)
        return;
    ItemClientContext* context = ItemCliGetContext();
    if (n->kind == AGENT_NOTIFY_ENTERED) {
        record->agentId = n->agentId;
        CItem* item = ItemGet(context, record->itemId);
        if (!item) {
            LogMsg(LOG_SEVERITY_WARNING, "Item agent %u: no item %u", n->agentId, record->itemId);
            return;
        }
        item->m_agentId = n->agentId;
        AgentViewCreateItemView(n->agentId, record->itemId);
        if (item->IsAssigned()) {
            ItemAssignTimer* timer = static_cast<ItemAssignTimer*>(TimerFind(context, record->itemId));
            if (!timer) {
                AssertFail("ptr", __FILE__, __LINE__);
                return;
            }
            AgentViewSetAssignedItem(item->m_agentId, timer->m_assignedAgent);
        }
    } else if (n->kind == AGENT_NOTIFY_REMOVED) {
        CItem* item = ItemGet(context, record->itemId);
        if (item && item->m_agentId == n->agentId)
            item->m_agentId = 0;
        AgentViewDestroyItemView(n->agentId);
        delete record;
    }
}

void ItemAgentFactory(uint32_t agentId, uint32_t itemId, uint32_t serverData, AgentNotifyProc* outProc,
                      void** outUser, float*, uint32_t*) {
    if (serverData)
        LogMsg(LOG_SEVERITY_WARNING, "Item agent %u: server data %u not expected", agentId, serverData);
    ItemAgentRecord* record = new (std::nothrow) ItemAgentRecord{0, itemId};
    if (!record)
        return;
    *outProc = ItemAgentNotify;
    *outUser = record;
}

}  // namespace

void ItemAgentRegister() {
    AgentDefRegister(ITEM_AGENT_DEF, ItemAgentFactory);
}

}  // namespace ItemClient
