// Character models, items and attachments: the composite and model of the
// view, its name and colours, the team tint, the ghosts a view asks for
// (waiting for their files when needed), the linked models and the attach
// flags of the equipment slots.  Items of hands, form weapons,
// transformations, glows, voices and the item views dropping from a
// character are not built yet.
#include "qv/agentview/avcharview.h"

#include "base/rtl/log.h"

namespace {

void CharModelNotBuilt(const char* what, unsigned agentId) {
    LogMsg(LOG_SEVERITY_WARNING, "%s(agent %u): not built", what, agentId);
}

}  // namespace

// ---- not built yet ----

void IAgentView::CCharView::EquipItem(unsigned, unsigned) {
    CharModelNotBuilt("EquipItem", m_agentId);
}

void IAgentView::CCharView::UnequipItem(unsigned) {
    CharModelNotBuilt("UnequipItem", m_agentId);
}

void IAgentView::CCharView::ApplyFormWeapons() {
    CharModelNotBuilt("ApplyFormWeapons", m_agentId);
}

void IAgentView::CCharView::ApplyOffFormWeapons() {
    CharModelNotBuilt("ApplyOffFormWeapons", m_agentId);
}

void IAgentView::CCharView::DropHeldItems() {
    CharModelNotBuilt("DropHeldItems", m_agentId);
}

void IAgentView::CCharView::BeginTransform(unsigned) {
    CharModelNotBuilt("BeginTransform", m_agentId);
}

void IAgentView::CCharView::EndTransform() {
    CharModelNotBuilt("EndTransform", m_agentId);
}

void IAgentView::CCharView::SetGlow(unsigned) {
    CharModelNotBuilt("SetGlow", m_agentId);
}

void IAgentView::CCharView::SetTeamTintEnabled(bool) {
    CharModelNotBuilt("SetTeamTintEnabled", m_agentId);
}

void IAgentView::CCharView::PlayCharSound(const wchar_t*, uint32_t) {
    CharModelNotBuilt("PlayCharSound", m_agentId);
}

void IAgentView::CCharView::StartLipSync(HSound) {
    CharModelNotBuilt("StartLipSync", m_agentId);
}

void IAgentView::CCharView::StopLipSync() {
    CharModelNotBuilt("StopLipSync", m_agentId);
}

void IAgentView::CCharView::ShowNpcMarker(unsigned) {
    CharModelNotBuilt("ShowNpcMarker", m_agentId);
}

void IAgentView::CCharView::HideNpcMarker() {
    CharModelNotBuilt("HideNpcMarker", m_agentId);
}

void IAgentView::CCharView::RemoveDanceGhost() {
    CharModelNotBuilt("RemoveDanceGhost", m_agentId);
}

void IAgentView::CCharView::ReleaseItemViews() {
    CharModelNotBuilt("ReleaseItemViews", m_agentId);
}

void IAgentView::CCharView::RegisterItemView(unsigned itemAgent, unsigned ownerAgent) {
    LogMsg(LOG_SEVERITY_WARNING, "RegisterItemView(item %u, owner %u): not built", itemAgent, ownerAgent);
}
