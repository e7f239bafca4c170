// Interims of the steps of modules not built yet.
#include "qv/agentview/avframe.h"

#include "base/rtl/log.h"

static void AvFrameNotBuilt(const char* name) {
    LogMsg(LOG_SEVERITY_WARNING, "%s: not built", name);
}

void AvDecalLoadTextures() {
    AvFrameNotBuilt("AvDecalLoadTextures");
}

void AvDecalUpdate(float) {
    AvFrameNotBuilt("AvDecalUpdate");
}

void AvDecalShutdown() {
    AvFrameNotBuilt("AvDecalShutdown");
}

void AvFootprintInitialize() {
    AvFrameNotBuilt("AvFootprintInitialize");
}

void AvFootprintCollect(TArray<HGrModel>*) {
    AvFrameNotBuilt("AvFootprintCollect");
}

void AvFootprintShutdown() {
    AvFrameNotBuilt("AvFootprintShutdown");
}

void AvFootprintAdd(const MapPoint&, const MathVec3&, const MathVec2&, float, unsigned) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "AvFootprintAdd: not built");
}

void AvMusicInitialize() {
    AvFrameNotBuilt("AvMusicInitialize");
}

void AvMusicUpdate(float) {
    AvFrameNotBuilt("AvMusicUpdate");
}

void AvMusicShutdown() {
    AvFrameNotBuilt("AvMusicShutdown");
}

void MannequinDraw(const MathVec3&, float, TArray<HGrModel>*) {
    AvFrameNotBuilt("MannequinDraw");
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


void AvFootprintMarkTrail(float, float) {
    AvFrameNotBuilt("AvFootprintMarkTrail");
}

void AvMusicTrackCharacter(unsigned, const MathVec3&, uint32_t) {
    AvFrameNotBuilt("AvMusicTrackCharacter");
}

void AvMusicUntrackCharacter(unsigned) {
    AvFrameNotBuilt("AvMusicUntrackCharacter");
}

void AvMusicNoteCombat() {
    AvFrameNotBuilt("AvMusicNoteCombat");
}

void ItemViewPickUpDone(unsigned agentId) {
    LogMsg(LOG_SEVERITY_WARNING, "ItemViewPickUpDone(agent %u): not built", agentId);
}

void ItemViewStartDrop(IAgentView*, bool) {
    AvFrameNotBuilt("ItemViewStartDrop");
}
