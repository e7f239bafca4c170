// Interims of the steps of modules not built yet.
#include "qv/agentview/avframe.h"

#include "base/rtl/log.h"

static void AvFrameNotBuilt(const char* name) {
    LogMsg(LOG_SEVERITY_WARNING, "%s: not built", name);
}

// ---- character, gadget and item views ----

IAgentView* GadgetViewCreate(unsigned agentId, unsigned gadgetDef) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCreateGadgetView(agent %u, definition %u): gadget view not built", agentId,
           gadgetDef);
    return nullptr;
}

IAgentView* ItemViewCreate(unsigned agentId, unsigned itemId) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCreateItemView(agent %u, item %u): item view not built", agentId, itemId);
    return nullptr;
}

void ItemViewRefresh(IAgentView*) {
    AvFrameNotBuilt("ItemViewRefresh");
}


void ItemViewPickUpDone(unsigned agentId) {
    LogMsg(LOG_SEVERITY_WARNING, "ItemViewPickUpDone(agent %u): not built", agentId);
}

void ItemViewStartDrop(IAgentView*, bool) {
    AvFrameNotBuilt("ItemViewStartDrop");
}

// ---- what the agent-view API forwards to ----

void GadgetViewPlayAction(IAgentView* view, uint32_t flags) {
    LogMsg(LOG_SEVERITY_WARNING, "GadgetViewPlayAction(agent %u, 0x%X): not built", view->AgentId(), flags);
}

void GadgetViewPlayIdle(IAgentView* view, uint32_t flags) {
    LogMsg(LOG_SEVERITY_WARNING, "GadgetViewPlayIdle(agent %u, 0x%X): not built", view->AgentId(), flags);
}

void GadgetViewQueueLaunch(IAgentView* view, const MapPoint&, float, unsigned, uint32_t key) {
    LogMsg(LOG_SEVERITY_WARNING, "GadgetViewQueueLaunch(agent %u, key %u): not built", view->AgentId(), key);
}

void GadgetViewQueueArrival(IAgentView* view, uint32_t key, uint32_t) {
    LogMsg(LOG_SEVERITY_WARNING, "GadgetViewQueueArrival(agent %u, key %u): not built", view->AgentId(), key);
}

void GadgetViewLaunch(IAgentView* view) {
    LogMsg(LOG_SEVERITY_WARNING, "GadgetViewLaunch(agent %u): not built", view->AgentId());
}

void GadgetViewSetTeamColor(IAgentView* view, unsigned teamColor) {
    LogMsg(LOG_SEVERITY_WARNING, "GadgetViewSetTeamColor(agent %u, %u): not built", view->AgentId(), teamColor);
}

void GadgetViewSetParty(IAgentView* view, uint32_t party) {
    LogMsg(LOG_SEVERITY_WARNING, "GadgetViewSetParty(agent %u, %u): not built", view->AgentId(), party);
}

void GadgetViewSetUntargetable(IAgentView* view, bool on) {
    LogMsg(LOG_SEVERITY_WARNING, "GadgetViewSetUntargetable(agent %u, %d): not built", view->AgentId(), (int)on);
}

void GadgetViewAddSpawn(unsigned itemAgent, unsigned gadgetAgent) {
    LogMsg(LOG_SEVERITY_WARNING, "GadgetViewAddSpawn(item %u, gadget %u): not built", itemAgent, gadgetAgent);
}

uint32_t GadgetViewGetDefFlags(IAgentView* view) {
    LogMsg(LOG_SEVERITY_WARNING, "GadgetViewGetDefFlags(agent %u): not built", view->AgentId());
    return 0;
}

void ItemViewAnnounce(unsigned itemAgent) {
    LogMsg(LOG_SEVERITY_WARNING, "ItemViewAnnounce(item %u): not built", itemAgent);
}

void ItemViewSetOwner(IAgentView* view, unsigned agentId) {
    LogMsg(LOG_SEVERITY_WARNING, "ItemViewSetOwner(agent %u, %u): not built", view->AgentId(), agentId);
}

unsigned ItemViewGetItemId(IAgentView* view) {
    LogMsg(LOG_SEVERITY_WARNING, "ItemViewGetItemId(agent %u): not built", view->AgentId());
    return 0;
}

void ItemViewRefreshModel(IAgentView* view) {
    LogMsg(LOG_SEVERITY_WARNING, "ItemViewRefreshModel(agent %u): not built", view->AgentId());
}

void ItemViewRemove(IAgentView* view) {
    LogMsg(LOG_SEVERITY_WARNING, "ItemViewRemove(agent %u): not built", view->AgentId());
}

void ItemViewPickUp(IAgentView* view, unsigned pickerAgent) {
    LogMsg(LOG_SEVERITY_WARNING, "ItemViewPickUp(agent %u, picker %u): not built", view->AgentId(), pickerAgent);
}
