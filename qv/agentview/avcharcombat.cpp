// Character attacks, skills and hits: the triggers that release the actions
// waiting on them (impact, melee impact, end of an attack, a projectile's
// arrival), the nock, the end of the hit flash, and the health change's
// floating number and bar.  Attacks, skills, projectiles, hit reactions,
// delayed animations, swing sounds and stat effects are not built yet.
#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "engine/frame/frame.h"
#include "engine/model/mdlapi.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avcharanim.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avframe.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avsound.h"
#include "qv/agentview/avtrigger.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/mission/cli/missioncli.h"

namespace {

const unsigned CHAR_COMBAT_NOCK_MODEL = 8502;
const float CHAR_COMBAT_FLASH_SECONDS = 0.15f;
const uint32_t CHAR_COMBAT_FLAG_FATAL = 0x10000;
const uint32_t CHAR_COMBAT_FLAG_REACTED = 0x20000;
const uint32_t CHAR_COMBAT_FLAG_NO_SOUND = 0x40000;
const uint32_t CHAR_COMBAT_FLAG_PROJECTILE = 0x80000;
const uint32_t CHAR_COMBAT_UI_SKILL_IMPACT = 0x10000024;
const uint32_t CHAR_COMBAT_UI_DAMAGE = 0x1000000B;
const uint32_t CHAR_COMBAT_UI_HIT_TAKEN = 0x1000001F;

void CharCombatNotBuilt(const char* what, unsigned agentId) {
    LogMsg(LOG_SEVERITY_WARNING, "%s(agent %u): not built", what, agentId);
}

IAgentView::CCharView* CharCombatView(unsigned agentId) {
    return agentId ? CharViewFind(agentId) : nullptr;
}

}  // namespace

// ---- triggers ----

void IAgentView::CCharView::OnNock() {
    wchar_t path[4];
    ArchiveFileIdToPath(CHAR_COMBAT_NOCK_MODEL, path);
    AttachLinkObject(0, 0, path, 1.0f, 1);
}

void IAgentView::CCharView::OnMeleeImpact(CTrigger* trigger) {
    if ((m_flags & AV_FLAG_PICKABLE) && !trigger->actions.IsEmpty()) {
        EffectChar* health = nullptr;
        bool fatal = false;
        for (ActionChar* a = trigger->actions.Head(); a; a = trigger->actions.Next(a)) {
            for (EffectChar* e = a->effects.Head(); e; e = a->effects.Next(e)) {
                if (e->code == 2)
                    health = e;
                else if (e->code == 19 || (e->code == 18 && (e->payload[0] & CHAR_STATUS_DEAD)))
                    fatal = true;
            }
        }
        if (health) {
            if (fatal)
                health->payload[4] |= CHAR_COMBAT_FLAG_FATAL;
            HitReaction(health->agentId, health->payload[4], 0);
            if (CTrigger* end = FindPendingTrigger(TRIGGER_TYPE_ATTACK_END)) {
                end->value = health->agentId;
                end->object = nullptr;
            }
            health->payload[4] |= CHAR_COMBAT_FLAG_REACTED;
        }
    }
    if (trigger->actions.IsEmpty())
        return;
    CTrigger* impact = FindPendingTrigger(TRIGGER_TYPE_IMPACT);
    if (!impact)
        impact = CreateViewTrigger(0.0f, TRIGGER_TYPE_IMPACT, 0, nullptr);
    while (ActionChar* a = trigger->actions.Head()) {
        if (impact) {
            AttachActionToTrigger(impact, a);
        } else {
            ReleaseActionEffects(a);
            FreeAction(a);
        }
    }
}

void IAgentView::CCharView::OnImpact(CTrigger* trigger) {
    m_triggerBits &= ~CHAR_TRIGGER_BIT_WAIT;
    bool any = false;
    while (ActionChar* a = trigger->actions.Head()) {
        any = true;
        switch (a->code) {
            case 0: DetachLinkObject(0, 0); break;
            case 11: LaunchProjectile(a); break;
            case 17: case 22: FrameBroadcastMessage(CHAR_COMBAT_UI_SKILL_IMPACT, m_agentId, m_skillId); break;
            case 1: case 18:
                LogMsg(LOG_SEVERITY_WARNING, "Impact of agent %u: action of kind %u waits for the end of the attack",
                       m_agentId, a->code);
                AssertFail("0", __FILE__, __LINE__);
                break;
            default: break;
        }
        ReleaseActionEffects(a);
        FreeAction(a);
    }
    if (any && !FindPendingTrigger(TRIGGER_TYPE_ATTACK_END)) {
        m_skillId = 0;
        m_streakClass = 0;
    }
}

void IAgentView::CCharView::OnAttackEnd(CTrigger* trigger) {
    if (trigger->value)
        HitReaction(trigger->value, CHAR_COMBAT_FLAG_FATAL, 0);
    m_triggerBits &= ~CHAR_TRIGGER_BIT_WAIT;
    bool any = false;
    while (ActionChar* a = trigger->actions.Head()) {
        any = true;
        ReleaseActionEffects(a);
        FreeAction(a);
    }
    if (any) {
        m_skillId = 0;
        m_streakClass = 0;
    }
}

void IAgentView::CCharView::OnProjectileArrival(CTrigger* trigger) {
    while (ActionChar* a = trigger->actions.Head()) {
        ReleaseActionEffects(a);
        FreeAction(a);
    }
}

void IAgentView::CCharView::OnHitFlashEnd() {
    if (!(m_charFlags & CHAR_VIEW_FLAG_HIT_FLASH))
        return;
    m_charFlags &= ~CHAR_VIEW_FLAG_HIT_FLASH;
    if (m_model)
        ModelRemoveEffect(m_model, 8);
}

// ---- health changes ----

void IAgentView::CCharView::ShowHealthChange(unsigned source, float amount, float change, unsigned skillId,
                                             unsigned style) {
    const CCharView* sourceView = CharCombatView(source);
    const bool focusRule = IsFocus() && MissionCliIsObserver();
    const bool shown = (m_charFlags & CHAR_VIEW_FLAG_CONTROLLED) || focusRule ||
                       (sourceView && (sourceView->m_charFlags & CHAR_VIEW_FLAG_CONTROLLED));
    if (shown) {
        const int n = (int)lroundf(amount * (float)m_dataVisible.stats[AV_CHAR_STAT_HEALTH].maximum);
        uint32_t color;
        if (style & 0x2)
            color = 0xFF00FFFFu;
        else if (focusRule || m_allegiance != CHAR_ALLEGIANCE_FOE)
            color = 0xFFFF8080u;
        else
            color = 0xFFFFFF00u;
        if ((focusRule || color == 0xFFFF8080u) && (n < 0 || (n == 0 && !(style & 0x2))))
            FrameBroadcastMessage(CHAR_COMBAT_UI_DAMAGE, (uintptr_t)(uint32_t)-n, skillId);
        if (m_opacity) {
            if (skillId)
                PostSkillName(skillId, (uint32_t)n, source, 0);
            else
                PostNumber((uint32_t)n, source, 0);
        } else if (!focusRule && color == 0xFFFF8080u) {
            FrameBroadcastMessage(CHAR_COMBAT_UI_HIT_TAKEN, 0xFFFF8080u, 1);
        }
    }
    if (!(m_dataVisible.status & CHAR_STATUS_DEAD))
        StatAddShown(&m_dataVisible.stats[AV_CHAR_STAT_HEALTH], change);
}

void IAgentView::CCharView::PlayHealthEffect(EffectChar* effect) {
    const uint32_t* p = effect->payload;
    float amount;
    memcpy(&amount, &p[1], sizeof(amount));
    float change;
    memcpy(&change, &p[2], sizeof(change));
    if (!(p[4] & 0x2)) {
        if (amount > 0.0f)
            LogMsg(LOG_SEVERITY_WARNING, "Health change of agent %u: amount %g above 0 shown as it is", m_agentId,
                   (double)amount);
        ShowHealthChange(p[0], amount, change, p[3], p[4] & 1);
    }
    if (ManagerSelectionEnabled() && !(m_charFlags & CHAR_VIEW_FLAG_HIT_FLASH)) {
        m_charFlags |= CHAR_VIEW_FLAG_HIT_FLASH;
        if (m_model)
            ModelAddEffect(m_model, 8);
        CreateViewTrigger(CHAR_COMBAT_FLASH_SECONDS, TRIGGER_TYPE_HIT_FLASH_END, 0, nullptr);
    }
    EnterCombat(this);
    if (amount != 0.0f && RandFloat() < -2.0f * amount) {
        const unsigned slot = amount > -0.25f ? 2 : amount > -0.5f ? 3 : 4;
        HSound sound = AvSoundPlayModelSound(m_model, slot, &m_position, IsFocus());
        HandleCloseSafe(sound);
    }
    ActionChar* anchor = effect->anchor;
    if (!anchor)
        return;
    CCharView* attacker = CharCombatView(anchor->agentId);
    if (!attacker)
        return;
    EnterCombat(attacker);
    if (((attacker->m_charFlags ^ m_charFlags) & CHAR_VIEW_FLAG_COUNTED) != 0)
        AvMusicNoteCombat();
    uint32_t flags = p[4];
    uint32_t word = 0;
    if (anchor->code == 22)
        flags |= CHAR_COMBAT_FLAG_NO_SOUND;
    if (anchor->code == 12) {
        flags |= CHAR_COMBAT_FLAG_PROJECTILE;
        word = anchor->payload[1];
    }
    if (!(flags & CHAR_COMBAT_FLAG_REACTED))
        attacker->HitReaction(m_agentId, flags, word);
}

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

void IAgentView::CCharView::OnDelayedAnimation(CTrigger*) {
    CharCombatNotBuilt("OnDelayedAnimation", m_agentId);
}

void IAgentView::CCharView::OnSwingSound() {
    CharCombatNotBuilt("OnSwingSound", m_agentId);
}
