// Character attacks, skills and hits: the triggers that release the actions
// waiting on them (impact, melee impact, end of an attack, a projectile's
// arrival) and the health change's floating number and bar.  Attacks,
// skills, projectiles, hit reactions and stat effects are not built yet.
#include "qv/agentview/avcharview.h"

#include "base/rtl/log.h"

namespace {

void CharCombatNotBuilt(const char* what, unsigned agentId) {
    LogMsg(LOG_SEVERITY_WARNING, "%s(agent %u): not built", what, agentId);
}

}  // namespace

// ---- not built yet ----

void IAgentView::CCharView::PlayAttackAction(ActionChar* action) {
    CharCombatNotBuilt("PlayAttackAction", m_agentId);
    FreeAction(action);
}

void IAgentView::CCharView::PlayInstantSkill(ActionChar* action) {
    CharCombatNotBuilt("PlayInstantSkill", m_agentId);
    FreeAction(action);
}

void IAgentView::CCharView::PlaySkillActivation(ActionChar* action) {
    CharCombatNotBuilt("PlaySkillActivation", m_agentId);
    FreeAction(action);
}

IAgentView::CTrigger* IAgentView::CCharView::LaunchProjectile(ActionChar*) {
    CharCombatNotBuilt("LaunchProjectile", m_agentId);
    return nullptr;
}

void IAgentView::CCharView::HitReaction(unsigned, uint32_t, uint32_t) {
    CharCombatNotBuilt("HitReaction", m_agentId);
}

void IAgentView::CCharView::PlayImpactGhost(unsigned, const CCharView*, bool) {
    CharCombatNotBuilt("PlayImpactGhost", m_agentId);
}

void IAgentView::CCharView::PlayStatEffect(EffectChar*) {
    CharCombatNotBuilt("PlayStatEffect", m_agentId);
}

void IAgentView::CCharView::SetAttackSpeed(float, float) {
    CharCombatNotBuilt("SetAttackSpeed", m_agentId);
}

void IAgentView::CCharView::PlayEmote(ActionChar* action) {
    CharCombatNotBuilt("PlayEmote", m_agentId);
    FreeAction(action);
}

void IAgentView::CCharView::PlayGesture(ActionChar* action) {
    CharCombatNotBuilt("PlayGesture", m_agentId);
    FreeAction(action);
}
