// Character emotes and dances: not built yet.
#include "base/rtl/log.h"
#include "qv/agentview/avcharview.h"

namespace {

void CharEmoteNotBuilt(const char* what, unsigned agentId) {
    LogMsg(LOG_SEVERITY_WARNING, "%s(agent %u): not built", what, agentId);
}

}  // namespace

void IAgentView::CCharView::PlayEmote(ActionChar* action) {
    CharEmoteNotBuilt("PlayEmote", m_agentId);
    FreeAction(action);
}

void IAgentView::CCharView::PlayGesture(ActionChar* action) {
    CharEmoteNotBuilt("PlayGesture", m_agentId);
    FreeAction(action);
}

void IAgentView::CCharView::RemoveDanceGhost() {
    CharEmoteNotBuilt("RemoveDanceGhost", m_agentId);
}
