// Character attacks, skills and hits: how an attack or a skill picks its
// animation and stretches or delays it so that the blow lands when the
// attack interval asks, the timed triggers it schedules (swing sound, melee
// impact, impact, end of the attack, nock, delayed animations), what each
// trigger does (the target's flinch and impact ghost, the release of the
// actions and effects waiting on it, projectiles leaving and arriving), and
// how health and stat changes become floating numbers, ghosts and bars.
#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "engine/frame/frame.h"
#include "engine/map/mapquery.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlpreload.h"
#include "engine/model/mdlseq.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avcharanim.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avframe.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avprojectile.h"
#include "qv/agentview/avsound.h"
#include "qv/agentview/avstreak.h"
#include "qv/agentview/avtrigger.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/composite/composite.h"
#include "qv/const/constfx.h"
#include "qv/const/constskill.h"
#include "qv/item/cli/itemcli.h"
#include "qv/mission/cli/missioncli.h"

namespace {

const unsigned CHAR_COMBAT_NOCK_MODEL = 8502;
// The two impact ghosts HitReaction picks between by CHAR_COMBAT_FLAG_HEAVY; the gain and loss
// ghosts below are chosen in PlayStatEffect.
const unsigned CHAR_COMBAT_IMPACT_GHOST = 9172;
const unsigned CHAR_COMBAT_IMPACT_GHOST_HEAVY = 80843;
const unsigned CHAR_COMBAT_GAIN_GHOST = 9185;
const unsigned CHAR_COMBAT_LOSS_GHOST = 9182;
const unsigned CHAR_COMBAT_SKILL_GHOST_SHORT = 1587;   // effects: type-27 skills of a short activation
const unsigned CHAR_COMBAT_SKILL_GHOST_LONG = 1588;
const unsigned CHAR_COMBAT_ATTACK_SKILL_GHOST = 620;
const unsigned CHAR_COMBAT_SKILL_TYPE_ATTACK = 14;
const unsigned CHAR_COMBAT_SKILL_TYPE_27 = 27;
const unsigned CHAR_COMBAT_SKILL_TYPE_22 = 22;
const uint32_t CHAR_COMBAT_SKILL_FLAG_STANCE_CAST = 0x100;
const float CHAR_COMBAT_FLASH_SECONDS = 0.15f;
const uint32_t CHAR_COMBAT_FLAG_HEAVY = 0x1;
// Keeps HitReaction from playing the flinch. OnMeleeImpact sets it when the same blow kills the
// target, and OnAttackEnd passes it so that its second reaction is sound and ghost alone.
const uint32_t CHAR_COMBAT_FLAG_FATAL = 0x10000;
// This bit and the other high ones share a word with the flags a health effect arrives with
// (payload[4], whose low bits 0x1 and 0x2 are read too), so a new flag must avoid both groups.
// OnMeleeImpact sets this one to tell PlayHealthEffect that the blow has already been shown.
const uint32_t CHAR_COMBAT_FLAG_REACTED = 0x20000;
const uint32_t CHAR_COMBAT_FLAG_NO_SOUND = 0x40000;
// Changes the source of the impact material in HitReaction: the material comes from the call's
// word argument, not from the attacker's m_weaponSoundClass.
const uint32_t CHAR_COMBAT_FLAG_PROJECTILE = 0x80000;
const uint32_t CHAR_COMBAT_UI_DAMAGE = 0x1000000B;
const uint32_t CHAR_COMBAT_UI_HIT_TAKEN = 0x1000001F;
// Action points of a projectile's start: the bow hand when the model has
// it, else the chest.
const uint32_t CHAR_COMBAT_KEY_BOW_HAND = 0xAFF10225u;
const uint32_t CHAR_COMBAT_KEY_CHEST = 0x5F19EA9Bu;
// Sequence event keys of an attack: the blow (1), the draw returned (19),
// the end of the blow (21).
const uint32_t CHAR_COMBAT_EVENT_BLOW = 1;
const uint32_t CHAR_COMBAT_EVENT_NOCK = 19;
const uint32_t CHAR_COMBAT_EVENT_END = 21;
// Character animations of combat.
const unsigned CHAR_COMBAT_ANIM_WAIT = 35;
const unsigned CHAR_COMBAT_ANIM_ATTACK = 41;
const unsigned CHAR_COMBAT_ANIM_CRITICAL = 42;
const unsigned CHAR_COMBAT_ANIM_VARIANT = 43;
const unsigned CHAR_COMBAT_ANIM_ATTACK_B = 44;
const unsigned CHAR_COMBAT_ANIM_SKILL_ATTACK = 45;
const unsigned CHAR_COMBAT_ANIM_FLINCH = 53;
const unsigned CHAR_COMBAT_ANIM_FLINCH_4000 = 54;
// Item types that change an attack's streaks.
const unsigned CHAR_COMBAT_ITEM_BOW = 5;
const unsigned CHAR_COMBAT_ITEM_28 = 28;
const unsigned CHAR_COMBAT_ITEM_15 = 15;
const unsigned CHAR_COMBAT_ITEM_27 = 27;
const unsigned CHAR_COMBAT_ITEM_35 = 35;
const unsigned CHAR_COMBAT_ITEM_36 = 36;
const unsigned CHAR_COMBAT_PROJECTILE_HELD_ITEM = 143;   // the effect that throws the held item

// Id 0 means no agent and gives null, as does an id without a view here, so callers test the
// result before they use it.
IAgentView::CCharView* CharCombatView(unsigned agentId) {
    return agentId ? CharViewFind(agentId) : nullptr;
}

// Payload words carry floats as raw bits, so the word is copied and not converted: 0x3F000000
// gives 0.5, where a cast would give about 1.06e9.
float CharCombatFloat(uint32_t word) {
    float f;
    memcpy(&f, &word, sizeof(f));
    return f;
}

// The event time of a key in the view's model's sequence (+inf when none).
float CharCombatEventTime(const CCharView* view, uint32_t sequenceIndex, uint32_t key) {
    // The +inf returned for a missing event survives the delay added or the scale multiplied in
    // PlayAttack, so one isfinite test at the end still tells whether the event exists.
    if (!view->Model() || sequenceIndex == SEQ_INDEX_UNDEFINED)
        return INFINITY;
    return AvSeqEventTime(view->Model(), sequenceIndex, key);
}

// The sequence's length in seconds (1 for none, as a started sequence
// counts it).
float CharCombatSeqLength(const CCharView* view, uint32_t sequenceIndex) {
    if (!view->Model() || sequenceIndex == SEQ_INDEX_UNDEFINED)
        return 1.0f;
    return AvSeqDuration(view->Model(), sequenceIndex);
}

// The sequence of an animation in the view's stance; index undefined when
// the set has none.
bool CharCombatChoose(CCharView* view, unsigned animation, uint32_t* sequenceId, uint32_t* sequenceIndex) {
    AvAnimSet* set = view->AnimSet();
    // Both outputs are written on failure as well, so callers such as PlayAttackAction and
    // HitReaction may pass uninitialized variables and need not look at the result.
    if (set && AvAnimChoose(set, view->m_weaponSet, animation, sequenceId, sequenceIndex))
        return true;
    *sequenceId = AV_SEQ_NONE;
    *sequenceIndex = SEQ_INDEX_UNDEFINED;
    return false;
}

// The sequence of a stanced id of the skill's (0: none).
bool CharCombatStanceSequence(CCharView* view, uint32_t baseId, uint32_t* sequenceId, uint32_t* sequenceIndex) {
    AvAnimSet* set = view->AnimSet();
    // On failure sequenceId is left as it was, so the skill methods preset both outputs and end
    // their chain of attempts with CharCombatChoose, which always writes them.
    if (!baseId || !set || !view->Model() || !AvAnimFindStanceSequence(set, view->m_weaponSet, baseId, sequenceIndex))
        return false;
    ModelSequenceInfo info = {};
    ModelQuerySequence(view->Model(), *sequenceIndex, &info);
    *sequenceId = info.id;
    return true;
}

// What the skill record holds for the view, by field: the two stanced
// animation ids are its content keys, its streak class is the first game
// data byte, the effect played on its use is the first effect id and the
// five preloaded ones are the others.
uint32_t CharCombatSkillAnimation(const ConstSkill* skill, unsigned which) {
    return skill->contentKeys[which];
}
unsigned CharCombatSkillStreak(const ConstSkill* skill) {
    return skill->dataBytes[0];
}
unsigned CharCombatSkillEffect(const ConstSkill* skill) {
    return skill->effects[0];
}

// The skill's record, or null (logged) for an id past the table.
const ConstSkill* CharCombatSkill(unsigned skillId, unsigned agentId, const char* what) {
    // The null result makes the caller free the action and stop before any trigger or broadcast,
    // so a bad id neither reads past the table nor leaks the action.
    if (skillId >= SKILLS) {
        LogMsg(LOG_SEVERITY_WARNING, "%s(agent %u): no skill %u; the action is dropped", what, agentId, skillId);
        return nullptr;
    }
    return ConstSkillGet(skillId);
}

// The model a weapon streak and the swing sound start from: the view's own
// model without an item in hand, else the model of the main hand's slot.
// *owned tells whether the caller closes it.
HModel CharCombatWeaponModel(const CCharView* view, bool* owned) {
    *owned = false;
    if (view->m_mainItemType == CHAR_ITEM_TYPE_NONE)
        return view->Model();
    if (!view->m_composite)
        return nullptr;
    *owned = true;
    return CompositeGetSlotModel(view->m_composite, 0);
}

void CharCombatStartStreak(CCharView* view, unsigned streakClass, float seconds) {
    // The negated test also turns away NaN. Beyond a positive time, the view must carry the
    // pickable flag, the same condition OnSwingSound sets for its sound.
    if (!(seconds > 0.0f) || !(view->Flags() & AV_FLAG_PICKABLE))
        return;
    bool owned;
    HModel weapon = CharCombatWeaponModel(view, &owned);
    if (!weapon)
        return;
    HStreak streak = AvStreakCreate(streakClass, weapon, seconds, STREAK_NO_HANDLE);
    // The streak's handle is given up at once, since nothing here refers to the streak again. The
    // weapon's handle is closed only when it came from the composite; the view's own model is
    // merely borrowed.
    HandleCloseSafe(streak);
    if (owned)
        HandleCloseSafe(weapon);
}

// The hit flash: texture effect 8 for 0.15 s, while selection is shown.
void CharCombatStartHitFlash(CCharView* view) {
    // The flag allows one flash at a time. A second hit 0.1 s into a flash neither adds effect 8
    // again nor schedules another end, so the flash still stops 0.15 s after the first hit.
    if (!ManagerSelectionEnabled() || (view->m_charFlags & CHAR_VIEW_FLAG_HIT_FLASH))
        return;
    view->m_charFlags |= CHAR_VIEW_FLAG_HIT_FLASH;
    if (view->Model())
        ModelAddEffect(view->Model(), 8);
    view->CreateViewTrigger(CHAR_COMBAT_FLASH_SECONDS, TRIGGER_TYPE_HIT_FLASH_END, 0, nullptr);
}

// The ghost of an effect played on the view (nothing for an effect without
// a file).
void CharCombatEffectGhost(CCharView* view, unsigned effectId) {
    wchar_t path[4];
    if (CharViewEffectPath(effectId, path))
        view->PlayViewGhostFile(path, 0);
}

// A ghost of an archive file riding on the view with the given model flags.
void CharCombatFileGhost(CCharView* view, unsigned fileId, uint32_t modelFlags) {
    wchar_t path[4];
    ArchiveFileIdToPath(fileId, path);
    if (!path[0])
        return;
    if (IAgentView::PendingGhost* pending = view->NewPendingGhost(path, 0, 0.0f, 0)) {
        // The flags have to be in the pending ghost before it is submitted; after that call the
        // pointer is not touched again.
        pending->modelFlags = modelFlags;
        CCharView::SubmitPendingGhost(pending);
    }
}

// The ghosts a skill shows when used: a type-27 skill's of players and of
// characters whose record flags have 0x20 or 0x10, the skill's own effect,
// and the attack skill's.
void CharCombatSkillGhosts(CCharView* view, const ConstSkill* skill, float activation) {
    if (skill->type == CHAR_COMBAT_SKILL_TYPE_27 &&
        (view->IsPlayer() || (CharViewRecordFlags(view->m_charId) & 0x30)))
        CharCombatEffectGhost(view, activation < 1.5f ? CHAR_COMBAT_SKILL_GHOST_SHORT : CHAR_COMBAT_SKILL_GHOST_LONG);
    // Effect id 0 and ids from EFFECTS up count as no effect, so a record without one shows
    // nothing here.
    const unsigned effect = CharCombatSkillEffect(skill);
    if (effect >= 1 && effect < EFFECTS)
        CharCombatEffectGhost(view, effect);
    if (skill->type == CHAR_COMBAT_SKILL_TYPE_ATTACK)
        CharCombatEffectGhost(view, CHAR_COMBAT_ATTACK_SKILL_GHOST);
}

void CharCombatBroadcastSkill(unsigned agentId, unsigned skillId, float impact, float duration) {
    // The message lives on the stack and is passed by address, so a receiver has to copy what it
    // wants before the broadcast returns.
    AvCharSkillMessage message = {agentId, skillId, impact, duration};
    FrameBroadcastMessage(AV_UI_CHAR_SKILL_STARTED, (uintptr_t)&message, 0);
}

void CharCombatEnterTargetCombat(unsigned targetAgent) {
    if (CCharView* target = CharCombatView(targetAgent))
        EnterCombat(target);
}

}  // namespace

// ---- skills' effect files ----

void CharViewPreloadSkillEffects(unsigned skillId) {
    if (skillId >= SKILLS)
        return;
    const ConstSkill* skill = ConstSkillGet(skillId);
    // Starts at 1 because effects[0] is the one CharCombatSkillGhosts plays right away. Both skill
    // methods call this as the skill starts, which gives the remaining files time to load before
    // they are needed.
    for (unsigned i = 1; i < 6; ++i) {
        const unsigned effect = skill->effects[i];
        wchar_t path[4];
        if (effect != SKILL_EFFECT_NONE && CharViewEffectPath(effect, path))
            ModelPreload(path);
    }
}

// ---- attack speed ----

void IAgentView::CCharView::SetAttackSpeed(float interval, float modifier) {
    // The server's values: a zero, negative or not finite one would time
    // every later blow wrongly, so the old pair stays.
    if (!(interval > 0.0f) || !isfinite(interval) || !(modifier > 0.0f) || !isfinite(modifier)) {
        LogMsg(LOG_SEVERITY_WARNING, "SetAttackSpeed(agent %u, %g, %g): refused, %g and %g kept", m_agentId,
               (double)interval, (double)modifier, (double)m_attackInterval, (double)m_attackModifier);
        return;
    }
    // The pair is stored together because attacks multiply them: interval 2 and modifier 0.75 make
    // a normal attack of 1.5 s, whose blow lands at 0.75 s.
    m_attackInterval = interval;
    m_attackModifier = modifier;
}

// ---- attacks ----

void IAgentView::CCharView::PlayAttack(unsigned animation, uint32_t sequenceId, uint32_t sequenceIndex, bool critical,
                                       float duration, unsigned streakClass, unsigned altStreakClass,
                                       float* outDuration, float* outImpact, uint32_t* streakWord) {
    // Everything is timed around the sequence's blow event. It is either delayed or scaled so that
    // the event falls on tEnd, and the other event times are moved the same way before triggers
    // are made of them. A sequence without a blow event counts as striking at 0.001 s; the value
    // is not 0 because the scaling branch divides by it.
    float tx = CharCombatEventTime(this, sequenceIndex, CHAR_COMBAT_EVENT_BLOW);
    if (!isfinite(tx))
        tx = 0.001f;
    float tr = INFINITY;
    // For these two item types the class handed back is the alternative one. Callers keep it in
    // m_streakClass, where LaunchProjectile later reads it, while streakClass itself goes to the
    // weapon's streak. For other items the caller's word stays unchanged.
    if (m_mainItemType == CHAR_COMBAT_ITEM_BOW || m_mainItemType == CHAR_COMBAT_ITEM_28) {
        if (streakWord)
            *streakWord = altStreakClass;
        if (m_mainItemType == CHAR_COMBAT_ITEM_BOW)
            tr = CharCombatEventTime(this, sequenceIndex, CHAR_COMBAT_EVENT_NOCK);
    }
    // Callers lengthen a critical by 1.25, and 1.25 * 0.4 is 0.5, so a critical lands its blow at
    // the same moment as a normal attack: with a base of 2 s, 2.5 * 0.4 and 2 * 0.5 both give 1 s.
    // Change one factor and the other must follow.
    const float frac = critical ? 0.4f : 0.5f;
    // tEnd is the moment of the blow and tHit lies 0.1 s before it. A duration of 2 s without a
    // critical gives tHit 0.9 and tEnd 1.0.
    const float tHit = duration * frac - 0.1f;
    const float tEnd = tHit + 0.1f;
    float tb = CharCombatEventTime(this, sequenceIndex, CHAR_COMBAT_EVENT_END);
    if (!isfinite(tb) && critical)
        tb = tEnd + 0.3f * duration;

    float played;
    // The sequence waits only when its blow comes more than 0.05 s too early. With tEnd 1.0, a
    // blow at 0.4 s waits 0.6 s; one at 0.97 s starts now and is stretched slightly.
    if (tx + 0.05f < tEnd) {
        // The sequence would strike early: wait in animation 35, then play
        // it at its own speed.
        const float delay = tEnd - tx;
        // The nock and end events belong to the sequence, so they move with its later start: a
        // delay of 0.6 s takes an end event from 0.8 s to 1.4 s.
        tr += delay;
        tb += delay;
        PlayAnimationById(this, CHAR_COMBAT_ANIM_WAIT);
        // Packs what OnDelayedAnimation needs into 32 bits: the animation in bits 24 to 31, the
        // alternative composite's mark in bit 23, the streak class in bits 16 to 22 and the
        // sequence index in the low 16. Animation 41 with streak 1 and index 0x12 gives
        // 0x29010012, and 0x29810012 with the mark. Both sides must change together.
        const uint32_t object = (((m_compositeAlt ? 0x80u : 0u) | (animation << 8) | (streakClass & 0x7F)) << 16) |
                                (sequenceIndex & 0xFFFF);
        CreateViewTrigger(delay, TRIGGER_TYPE_ATTACK_ANIMATION, sequenceId, (void*)(uintptr_t)object);
        played = duration;
    } else {
        // Scales the whole sequence by the ratio that puts the blow on tEnd. With tEnd 1.0 and a
        // blow at 1.25 s, k is 0.8: a 2 s sequence plays in 1.6 s and an end event at 1.5 s fires
        // at 1.2 s.
        const float k = tEnd / tx;
        played = CharCombatSeqLength(this, sequenceIndex) * k;
        PlayAnimation(this, animation, sequenceId, sequenceIndex, played);
        tr *= k;
        tb *= k;
        // Only the immediate start makes its streak here. A delayed one carries the class in its
        // trigger, since a streak begun now would run during the waiting animation.
        if (streakClass && Opacity())
            CharCombatStartStreak(this, streakClass, tEnd);
    }

    CreateViewTrigger(tHit, TRIGGER_TYPE_SWING_SOUND, 0, nullptr);
    // Fires 0.05 s before the impact trigger, so OnMeleeImpact can show the hit first and then
    // pass its actions on to an impact trigger that is still pending.
    CreateViewTrigger(tHit + 0.05f, TRIGGER_TYPE_MELEE_IMPACT, 0, nullptr);
    CreateViewTrigger(tEnd, TRIGGER_TYPE_IMPACT, 0, nullptr);
    // Here the infinite times are sorted out: an event the sequence lacks gets no trigger.
    if (isfinite(tr))
        CreateViewTrigger(tr, TRIGGER_TYPE_NOCK, 0, nullptr);
    if (isfinite(tb)) {
        // The second swing sound comes 0.05 s before the end of the blow, clamped so that a very
        // early end event cannot give a negative delay.
        CreateViewTrigger(fmaxf(tb - 0.05f, 0.0f), TRIGGER_TYPE_SWING_SOUND, 0, nullptr);
        CreateViewTrigger(tb, TRIGGER_TYPE_ATTACK_END, 0, nullptr);
    }
    if (outDuration)
        *outDuration = played;
    if (outImpact)
        *outImpact = tEnd;
}

// Payload words: 0 the target, 1 the streak class to remember, 2 non-zero for the variant
// animation, 3 non-zero for a critical. The action is freed on every path, so nothing may read the
// payload after FreeAction.
void IAgentView::CCharView::PlayAttackAction(ActionChar* action) {
    uint32_t* p = action->payload;
    if (!(m_attackInterval != 0.0f) || !(m_attackModifier != 0.0f)) {
        // The server sends the interval before the first blow; a blow
        // before it has no timing.
        LogMsg(LOG_SEVERITY_WARNING, "PlayAttackAction(agent %u): no attack interval yet (m_attackInterval); "
               "the attack is dropped", m_agentId);
        FreeAction(action);
        return;
    }
    const bool critical = p[3] != 0;
    // The cases exclude each other in this order: a critical wins over the variant, and trigger
    // bit 0x20 counts only when neither is set.
    unsigned animation = CHAR_COMBAT_ANIM_ATTACK;
    if (critical)
        animation = CHAR_COMBAT_ANIM_CRITICAL;
    else if (p[2])
        animation = CHAR_COMBAT_ANIM_VARIANT;
    else if (m_triggerBits & 0x20)
        animation = CHAR_COMBAT_ANIM_ATTACK_B;
    uint32_t sequenceId, sequenceIndex;
    CharCombatChoose(this, animation, &sequenceId, &sequenceIndex);
    float duration = m_attackModifier * m_attackInterval;
    if (critical)
        duration *= 1.25f;

    // e is the class of the weapon's streak and f the one PlayAttack writes to p[1] for a bow or
    // item type 28. Type 36 is neither of those, so its class 10 in form 2 has to be written to
    // p[1] directly.
    unsigned e = 1, f = 2;
    const unsigned form = (m_dataVisible.status >> 24) & 0x7F;
    if (form == 2 && m_mainItemType == CHAR_COMBAT_ITEM_36) {
        p[1] = 10;
        e = f = 10;
    } else {
        if (form == 2)
            e = m_mainItemType == CHAR_COMBAT_ITEM_27 ? 10 : m_mainItemType == CHAR_COMBAT_ITEM_35 ? 9 : 1;
        if (m_mainItemType == CHAR_COMBAT_ITEM_15)
            e = 11;
    }
    PlayAttack(animation, sequenceId, sequenceIndex, critical, duration, e, f, nullptr, nullptr, &p[1]);
    // Has to be read after PlayAttack, which may replace p[1], and before the action is freed.
    m_streakClass = (uint8_t)p[1];
    CharCombatEnterTargetCombat(p[0]);
    FreeAction(action);
}

// ---- skills ----

void IAgentView::CCharView::PlayInstantSkill(ActionChar* action) {
    // Payload words: 0 the target, 1 the streak class, 2 the skill, 3 non-zero for a critical. An
    // attack skill runs through PlayAttack, which replaces the broadcast's impact and duration
    // with its real timing; any other type only shows its ghosts and reports the record's
    // activation for both.
    uint32_t* p = action->payload;
    const ConstSkill* skill = CharCombatSkill(p[2], m_agentId, "PlayInstantSkill");
    if (!skill) {
        FreeAction(action);
        return;
    }
    m_skillId = (uint16_t)p[2];
    const float t = skill->activation;
    CharViewPreloadSkillEffects(p[2]);
    CharCombatSkillGhosts(this, skill, t);
    float impact = t, duration = t;
    if (skill->type == CHAR_COMBAT_SKILL_TYPE_ATTACK) {
        const bool critical = p[3] != 0;
        uint32_t sequenceId = AV_SEQ_NONE, sequenceIndex = SEQ_INDEX_UNDEFINED;
        // The skill's own two stanced ids are tried in order. Only when the view has neither does
        // the ordinary attack or critical sequence stand in, still played under the skill attack
        // animation.
        if (!CharCombatStanceSequence(this, CharCombatSkillAnimation(skill, 0), &sequenceId, &sequenceIndex) &&
            !CharCombatStanceSequence(this, CharCombatSkillAnimation(skill, 1), &sequenceId, &sequenceIndex))
            CharCombatChoose(this, critical ? CHAR_COMBAT_ANIM_CRITICAL : CHAR_COMBAT_ANIM_ATTACK, &sequenceId,
                             &sequenceIndex);
        // An attack skill with no activation of its own takes the weapon's interval: activation 0,
        // interval 2 and modifier 0.75 give 1.5 s.
        float d = (t != 0.0f ? t : m_attackInterval) * m_attackModifier;
        if (critical)
            d *= 1.25f;
        const unsigned e = CharCombatSkillStreak(skill);
        // Class 0 starts no weapon streak, yet a bow or item type 28 still needs a class for its
        // projectile and then gets 2.
        const unsigned f = e ? e : 2;
        PlayAttack(CHAR_COMBAT_ANIM_SKILL_ATTACK, sequenceId, sequenceIndex, critical, d, e, f, &duration, &impact,
                   &p[1]);
        m_streakClass = (uint8_t)p[1];
        CharCombatEnterTargetCombat(p[0]);
    }
    CharCombatBroadcastSkill(m_agentId, p[2], impact, duration);
    FreeAction(action);
}

// Payload word 0 is the target and word 1 the skill. The cast is fitted so that its blow event
// meets the end of the activation: a hold animation fills the time before it, or the cast is
// scaled when there is hardly any to fill.
void IAgentView::CCharView::PlaySkillActivation(ActionChar* action) {
    const uint32_t* p = action->payload;
    const ConstSkill* skill = CharCombatSkill(p[1], m_agentId, "PlaySkillActivation");
    if (!skill) {
        FreeAction(action);
        return;
    }
    m_skillId = (uint16_t)p[1];
    CharViewPreloadSkillEffects(p[1]);
    float t = skill->activation;
    // The override serves one activation: it is set back to INFINITY, which means none, as soon as
    // it is used, so it cannot shorten the next skill.
    const float override = CharViewGetActivationOverride();
    if (isfinite(override)) {
        t = override;
        CharViewSetActivationOverride(INFINITY);
    }
    CharCombatSkillGhosts(this, skill, t);
    // Too short to animate: the impact trigger and the broadcast are still made, because the
    // actions waiting on the impact have to be released all the same.
    if (t < 0.1f) {
        CreateViewTrigger(t, TRIGGER_TYPE_IMPACT, 0, nullptr);
        CharCombatBroadcastSkill(m_agentId, p[1], t, t);
        FreeAction(action);
        return;
    }

    // A skill without a target, or aimed at the caster, uses the untargeted animations.
    const bool onTarget = p[0] && p[0] != m_agentId;
    unsigned cast, hold;
    if (skill->flags & CHAR_COMBAT_SKILL_FLAG_STANCE_CAST) {
        cast = skill->type == CHAR_COMBAT_SKILL_TYPE_22 ? 46 : 47;
        hold = skill->type == CHAR_COMBAT_SKILL_TYPE_22 ? 38 : 39;
    } else {
        // The cast follows the length of the activation: 0.5 s takes 52 with or without a target,
        // 1 s takes 50 or 51, and 2 s takes 48 or 49. The second of each pair is the one for
        // another target.
        hold = onTarget ? 37 : 36;
        if (t <= 0.667f)
            cast = 52;
        else if (t <= 1.5f)
            cast = onTarget ? 51 : 50;
        else
            cast = onTarget ? 49 : 48;
    }
    uint32_t sequenceId = AV_SEQ_NONE, sequenceIndex = SEQ_INDEX_UNDEFINED;
    if (!CharCombatStanceSequence(this, CharCombatSkillAnimation(skill, 0), &sequenceId, &sequenceIndex) &&
        !CharCombatStanceSequence(this, CharCombatSkillAnimation(skill, 1), &sequenceId, &sequenceIndex))
        CharCombatChoose(this, cast, &sequenceId, &sequenceIndex);

    // A cast without a blow event counts as striking at its start, so the hold then lasts for the
    // whole activation.
    float x = CharCombatEventTime(this, sequenceIndex, CHAR_COMBAT_EVENT_BLOW);
    if (!isfinite(x))
        x = 0.0f;
    const float g = t - x;
    // With an activation of 2 s and a blow at 0.5 s, the hold runs 1.5 s and the cast follows at
    // its own speed. With 1 s and a blow at 0.95 s there is no hold, and a 1.9 s sequence is
    // scaled to 2 s.
    if (g > 0.1f) {
        // Hold until the cast's blow can land at the end of the activation.
        PlayAnimationById(this, hold);
        // Not the layout of a delayed attack: the cast animation sits in bits 16 to 23 and the
        // alternative composite's mark in bit 24, with no streak class. Cast 50 with index 0x12
        // gives 0x00320012. The trigger type tells OnDelayedAnimation which layout to read.
        const uint32_t object =
            (((m_compositeAlt ? 0x100u : 0u) | (cast & 0xFF)) << 16) | (sequenceIndex & 0xFFFF);
        CreateViewTrigger(g, TRIGGER_TYPE_CAST_ANIMATION, sequenceId, (void*)(uintptr_t)object);
    } else {
        PlayAnimation(this, cast, sequenceId, sequenceIndex, CharCombatSeqLength(this, sequenceIndex) * t / x);
    }
    CreateViewTrigger(t, TRIGGER_TYPE_IMPACT, 0, nullptr);
    CharCombatBroadcastSkill(m_agentId, p[1], t, t);
    FreeAction(action);
}

// ---- triggers ----

void IAgentView::CCharView::OnNock() {
    // The model is attached at link 0, 0, the same place that OnImpact, for action code 0, and
    // LaunchProjectile clear when the shot leaves.
    wchar_t path[4];
    ArchiveFileIdToPath(CHAR_COMBAT_NOCK_MODEL, path);
    AttachLinkObject(0, 0, path, 1.0f, 1);
}

// Unpacks what PlayAttack or PlaySkillActivation stored and starts the animation now at its own
// length, since the delay was worked out for that speed.
void IAgentView::CCharView::OnDelayedAnimation(CTrigger* trigger) {
    const uint32_t o = (uint32_t)(uintptr_t)trigger->object;
    const bool attack = trigger->type == TRIGGER_TYPE_ATTACK_ANIMATION;
    const unsigned animation = attack ? o >> 24 : (o >> 16) & 0xFF;
    const bool alt = attack ? (o & 0x800000) != 0 : (o & 0x1000000) != 0;
    // The id comes out of packed bits, and up to 255 would fit there, so it is checked before it
    // is used.
    if (animation >= CHAR_ANIMATIONS) {
        LogMsg(LOG_SEVERITY_WARNING, "Delayed animation of agent %u: no animation %u", m_agentId, animation);
        return;
    }
    uint32_t sequenceId = trigger->value, sequenceIndex = o & 0xFFFF;
    // A sequence index means something only for the model it was looked up on. It is used while
    // the alternative composite is present or absent just as it was at scheduling. Only 16 bits of
    // the index were kept, so 0xFFFF is read as no sequence.
    if (alt == (m_compositeAlt != nullptr)) {
        if (!sequenceId || sequenceIndex == 0xFFFF) {
            sequenceId = AV_SEQ_NONE;
            sequenceIndex = SEQ_INDEX_UNDEFINED;
        }
    } else {
        // The model changed meanwhile: its own sequence for the animation.
        CharCombatChoose(this, animation, &sequenceId, &sequenceIndex);
    }
    PlayAnimation(this, animation, sequenceId, sequenceIndex, INFINITY);
    if (!attack)
        return;
    const unsigned streakClass = (o >> 16) & 0x7F;
    // The streak lasts until the blow, and the pending impact trigger knows when that is. An
    // attack with its blow at 1.0 s that waited 0.6 s gets a streak of about 0.4 s. If the impact
    // is no longer pending, no streak is made.
    const CTrigger* impact = FindPendingTrigger(TRIGGER_TYPE_IMPACT);
    if (streakClass && impact && Opacity()) {
        const float ahead = impact->FireTime() - (float)AvTriggerGetClock();
        if (ahead > 0.0f)
            CharCombatStartStreak(this, streakClass, ahead);
    }
}

// Runs for both swing triggers of PlayAttack, just before the blow and just before its end. The
// sound comes from the weapon in hand, or from the view's own model when there is none.
void IAgentView::CCharView::OnSwingSound() {
    if (!(m_flags & AV_FLAG_PICKABLE))
        return;
    bool owned;
    HModel weapon = CharCombatWeaponModel(this, &owned);
    if (!weapon)
        return;
    HSound sound = AvSoundPlayModelSound(weapon, 5, &m_position, IsFocus());
    HandleCloseSafe(sound);
    if (owned)
        HandleCloseSafe(weapon);
}

// Shows the hit ahead of the impact, then hands all its actions to the impact trigger. The effects
// are only inspected and marked here; they are released in OnImpact.
void IAgentView::CCharView::OnMeleeImpact(CTrigger* trigger) {
    if ((m_flags & AV_FLAG_PICKABLE) && !trigger->actions.IsEmpty()) {
        EffectChar* health = nullptr;
        bool fatal = false;
        for (ActionChar* a = trigger->actions.Head(); a; a = trigger->actions.Next(a)) {
            // All effects are read before anything is shown, because the death may come after the
            // health change in the lists. If there are several health changes, the last one found
            // is used.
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
            // Leaves the target's id in the attack end trigger, which PlayAttack created with
            // value 0; OnAttackEnd then plays a second reaction on that agent.
            if (CTrigger* end = FindPendingTrigger(TRIGGER_TYPE_ATTACK_END)) {
                end->value = health->agentId;
                end->object = nullptr;
            }
            health->payload[4] |= CHAR_COMBAT_FLAG_REACTED;
        }
    }
    if (trigger->actions.IsEmpty())
        return;
    // The impact may have fired already or never been scheduled. A new one with no delay then
    // takes the actions, so they still go through OnImpact's handling by code.
    CTrigger* impact = FindPendingTrigger(TRIGGER_TYPE_IMPACT);
    if (!impact)
        impact = CreateViewTrigger(0.0f, TRIGGER_TYPE_IMPACT, 0, nullptr);
    // The loop always takes the head, so each pass has to remove that action from this trigger's
    // list. Without an impact trigger to move it to, the effects are released before the action is
    // freed.
    while (ActionChar* a = trigger->actions.Head()) {
        if (impact) {
            AttachActionToTrigger(impact, a);
        } else {
            ReleaseActionEffects(a);
            FreeAction(a);
        }
    }
}

// Carries out each waiting action by its code, then releases its effects and frees it. Later steps
// read m_skillId and m_streakClass, so those are cleared only after the loop.
void IAgentView::CCharView::OnImpact(CTrigger* trigger) {
    m_triggerBits &= ~CHAR_TRIGGER_BIT_WAIT;
    bool any = false;
    while (ActionChar* a = trigger->actions.Head()) {
        any = true;
        switch (a->code) {
            case 0: DetachLinkObject(0, 0); break;
            case 11: LaunchProjectile(a); break;
            case 17: case 22: {
                // Uses the skill stored when the action began, as the waiting action is not asked
                // for it.
                AvCharSkillEventMessage message = {m_agentId, m_skillId};
                FrameBroadcastMessage(AV_UI_CHAR_SKILL_IMPACT, (uintptr_t)&message, 0);
                break;
            }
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
    // While an end of the attack is still pending, the skill and the streak class stay for it and
    // OnAttackEnd clears them. A trigger without actions leaves them alone too.
    if (any && !FindPendingTrigger(TRIGGER_TYPE_ATTACK_END)) {
        m_skillId = 0;
        m_streakClass = 0;
    }
}

void IAgentView::CCharView::OnAttackEnd(CTrigger* trigger) {
    // The value is non-zero only when OnMeleeImpact stored a target there. The fatal flag says
    // nothing about a death here; it keeps the target from flinching twice for one attack.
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

// The flag check pairs each removal of effect 8 with the start that set the flag, so a trigger
// arriving without a flash does nothing.
void IAgentView::CCharView::OnHitFlashEnd() {
    if (!(m_charFlags & CHAR_VIEW_FLAG_HIT_FLASH))
        return;
    m_charFlags &= ~CHAR_VIEW_FLAG_HIT_FLASH;
    if (m_model)
        ModelRemoveEffect(m_model, 8);
}

// ---- projectiles ----

IAgentView::CTrigger* IAgentView::CCharView::LaunchProjectile(ActionChar* action) {
    // Payload words: 0 the value given to the arrival trigger, 1 the flight time, 2 the effect, 3
    // and 4 the target position, 5 its plane. The floats are stored as bits.
    const uint32_t* p = action->payload;
    float flight = CharCombatFloat(p[1]);
    if (!(flight >= 0.0f) || !isfinite(flight)) {
        // A time the trigger queue cannot order: the arrival comes at once.
        LogMsg(LOG_SEVERITY_WARNING, "LaunchProjectile(agent %u): flight time %g taken as 0", m_agentId,
               (double)flight);
        flight = 0.0f;
    }
    // Asks the animation set for the bow hand first, so that a model without that point still has
    // a start at the chest.
    const uint32_t key =
        AvAnimHasAttachPoint(AnimSet(), CHAR_COMBAT_KEY_BOW_HAND) ? CHAR_COMBAT_KEY_BOW_HAND : CHAR_COMBAT_KEY_CHEST;
    MathVec3 start;
    GetActionPoint(key, &start);
    const MapPoint from = {start.x, start.y, m_plane};
    const float ground = MapGetAltitude(&from, 5.0f);
    // A smaller z is higher here, so a start below the ground is lifted just above it: z -90 over
    // ground at -100 becomes -101. An altitude that is not finite leaves the start alone.
    if (isfinite(ground) && start.z > ground)
        start.z = ground - 1.0f;
    DetachLinkObject(0, 0);

    wchar_t path[4] = {0};
    if (m_mainItemType == CHAR_COMBAT_ITEM_36 && p[2] == CHAR_COMBAT_PROJECTILE_HELD_ITEM && m_mainItem &&
        ItemCliValidate(m_mainItem)) {
        const ItemCliData& item = ItemCliGetData(m_mainItem);
        // A composite item is passed over here, so path stays empty and the effect's own file is
        // used below.
        if (!(item.flags & ITEM_FLAG_COMPOSITE))
            ArchiveFileIdToPath(item.fileId, path);
    }
    if (!path[0])
        CharViewEffectPath(p[2], path);

    const MapPoint to = {CharCombatFloat(p[3]), CharCombatFloat(p[4]), p[5]};
    const float altitude = MapGetAltitude(&to, 5.0f);
    // The end point lies 24 units above the ground at the target, so ground at -100 gives -124;
    // without a finite altitude the ground counts as 0.
    const MathVec3 end = {to.x, to.y, (isfinite(altitude) ? altitude : 0.0f) - 24.0f};
    if (path[0]) {
        ViewProjectile* projectile = AvProjectileLaunch(path, &start, &end, flight, 0);
        if (projectile && m_streakClass)
            AvProjectileSetStreak(projectile, m_streakClass);
    }
    if (m_weaponSet == 4 && flight > 0.25f)
        AvSoundPlayWhistle(flight, &start, &end, IsFocus());
    // Scheduled even when there was no file to launch, because the actions waiting for the arrival
    // are released by this trigger and not by the projectile.
    return CreateViewTrigger(flight, TRIGGER_TYPE_PROJECTILE_ARRIVAL, p[0], nullptr);
}

// ---- hits ----

void IAgentView::CCharView::HitReaction(unsigned targetAgent, uint32_t flags, uint32_t word) {
    // Called on the attacker, with the target given by id. Sound, ghost and flinch are separate
    // steps: flags can silence the sound or stop the flinch, but the ghost is still requested.
    CCharView* target = CharCombatView(targetAgent);
    if (!target)
        return;
    const bool focus = IsFocus() || target->IsFocus();
    const float distance = IsFocus() && (m_weaponSet == 4 || m_weaponSet == 7 || m_weaponSet == 8) ? 2000.0f : 0.0f;
    const CCharData::Stat& health = target->m_dataVisible.stats[AV_CHAR_STAT_HEALTH];
    // Takes the lower of the real and the shown health, so the sound counts the target as dead as
    // soon as either reaches 0, even if the bar has not caught up.
    const bool dead = fminf(health.value, health.shown) <= 0.0f;
    const unsigned material = (flags & CHAR_COMBAT_FLAG_PROJECTILE) ? AvSoundMaterialOfType(word) : m_weaponSoundClass;
    if (!(flags & CHAR_COMBAT_FLAG_NO_SOUND)) {
        // The table weights the random attachment slot: of the eight entries, slot 2 has three,
        // slot 3 has two, and 4, 5 and 6 have one each.
        static const unsigned slots[8] = {2, 2, 2, 3, 3, 4, 5, 6};
        const uint32_t targets = target->AttachFlags(slots[RandUnsigned() & 7]);
        AvSoundPlayImpact(m_model, material, targets, &target->m_position, distance, (flags & 1) != 0, dead, focus);
    }
    target->PlayImpactGhost((flags & CHAR_COMBAT_FLAG_HEAVY) ? CHAR_COMBAT_IMPACT_GHOST_HEAVY : CHAR_COMBAT_IMPACT_GHOST,
                            this, focus);
    // The flinch would disturb a death or an attack pose of the target, so such a target gets only
    // the sound and the ghost.
    if ((flags & CHAR_COMBAT_FLAG_FATAL) || (target->m_triggerBits & CHAR_TRIGGER_BIT_ATTACK_POSE) || target->IsDead())
        return;
    const unsigned flinch =
        (target->m_dataVisible.status & 0x4000) ? CHAR_COMBAT_ANIM_FLINCH_4000 : CHAR_COMBAT_ANIM_FLINCH;
    uint32_t sequenceId, sequenceIndex;
    if (!target->Model() || !CharCombatChoose(target, flinch, &sequenceId, &sequenceIndex))
        return;
    // Single-precision constants: the model checks ramp in + ramp out <=
    // blend in floats, and these sit on that bound.
    if (flags & CHAR_COMBAT_FLAG_HEAVY)
        ModelPlaySequenceTimed(target->Model(), sequenceIndex, 0.0f, 0.4f, 0.1f, 0.3f, 0.8f);
    else
        ModelPlaySequenceTimed(target->Model(), sequenceIndex, 0.0f, 0.25f, 0.05f, 0.2f, 0.5f);
}

void IAgentView::CCharView::PlayImpactGhost(unsigned fileId, const CCharView* attacker, bool focus) {
    wchar_t path[4];
    ArchiveFileIdToPath(fileId, path);
    if (!path[0])
        return;
    PendingGhost* pending = NewPendingGhost(path, 0, 0.0f, PENDING_GHOST_OPTION_AT_POINT);
    if (!pending)
        return;
    // The direction defaults to +x, so a missing attacker, or one standing on the same spot, does
    // not lead to a division by zero.
    float dx = 1.0f, dy = 0.0f;
    if (attacker) {
        const float x = attacker->m_position.x - m_position.x, y = attacker->m_position.y - m_position.y;
        const float length = sqrtf(x * x + y * y);
        if (length > 0.0f && isfinite(length)) {
            dx = x / length;
            dy = y / length;
        }
    }
    const float half = 0.5f * Radius();
    // Places the ghost half a radius towards the attacker and 0.45 of the height up; the height is
    // subtracted because z falls upwards. Radius 20 and height 80 give 10 units sideways and 36
    // up.
    pending->point = MathVec3{m_position.x + half * dx, m_position.y + half * dy, m_position.z - 0.45f * Height()};
    pending->ghostFlags = focus ? 4 : 0;
    SubmitPendingGhost(pending);
}

// ---- health changes ----

void IAgentView::CCharView::ShowHealthChange(unsigned source, float amount, float change, unsigned skillId,
                                             unsigned style) {
    // Two separate jobs: the number and the messages are for the controlled character, as victim
    // or source, or for an observer's focus, while the health bar moves for any view that is not
    // dead.
    const CCharView* sourceView = CharCombatView(source);
    const bool focusRule = IsFocus() && MissionCliIsObserver();
    const bool shown = (m_charFlags & CHAR_VIEW_FLAG_CONTROLLED) || focusRule ||
                       (sourceView && (sourceView->m_charFlags & CHAR_VIEW_FLAG_CONTROLLED));
    if (shown) {
        // The amount is a fraction of the maximum health: -0.1 of 480 shows as -48.
        const int n = (int)lroundf(amount * (float)m_dataVisible.stats[AV_CHAR_STAT_HEALTH].maximum);
        uint32_t color;
        if (style & 0x2)
            color = 0xFF00FFFFu;
        else if (focusRule || m_allegiance != CHAR_ALLEGIANCE_FOE)
            color = 0xFFFF8080u;
        else
            color = 0xFFFFFF00u;
        // The color chosen above also serves as the case being tested, so changing one of its
        // values means changing these comparisons. The damage message takes losses, and a zero
        // that is not a gain, and sends them without the sign: -48 goes out as 48.
        if ((focusRule || color == 0xFFFF8080u) && (n < 0 || (n == 0 && !(style & 0x2))))
            FrameBroadcastMessage(CHAR_COMBAT_UI_DAMAGE, (uintptr_t)(uint32_t)-n, skillId);
        // A view that is fully transparent gets no floating number; a loss on a view that is not a
        // foe is then reported by message, unless the observer rule applies.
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
    // Payload words: 0 the source, 1 the amount as a fraction of maximum health, 2 the change to
    // the shown bar, 3 the skill, 4 the flags. Flag 0x2 leaves out the number and the bar, but the
    // flash, the combat state and the reaction still follow.
    const uint32_t* p = effect->payload;
    const float amount = CharCombatFloat(p[1]);
    const float change = CharCombatFloat(p[2]);
    if (!(p[4] & 0x2)) {
        // Healing of the server's float types arrives here too.
        if (amount > 0.0f)
            LogMsg(LOG_SEVERITY_WARNING, "Health change of agent %u: amount %g above 0 shown as it is", m_agentId,
                   (double)amount);
        ShowHealthChange(p[0], amount, change, p[3], p[4] & 1);
    }
    CharCombatStartHitFlash(this);
    EnterCombat(this);
    // The chance of a sound grows with the loss: -0.1 compares the random number with 0.2, and
    // -0.3 with 0.6. The slot rises with the loss too, so -0.3 picks 3 and -0.6 picks 4. A gain
    // makes the threshold negative.
    if (amount != 0.0f && RandFloat() < -2.0f * amount) {
        const unsigned slot = amount > -0.25f ? 2 : amount > -0.5f ? 3 : 4;
        HSound sound = AvSoundPlayModelSound(m_model, slot, &m_position, IsFocus());
        HandleCloseSafe(sound);
    }
    // The anchor is the action the effect belongs to, and its agent is taken as the attacker.
    // Without one there is nobody to react to, so the method ends here.
    ActionChar* anchor = effect->anchor;
    if (!anchor)
        return;
    CCharView* attacker = CharCombatView(anchor->agentId);
    if (!attacker)
        return;
    EnterCombat(attacker);
    // True when exactly one of the two carries the flag; a fight between two that both have it, or
    // both lack it, is not noted for the music.
    if (((attacker->m_charFlags ^ m_charFlags) & CHAR_VIEW_FLAG_COUNTED) != 0)
        AvMusicNoteCombat();
    // Works on a copy, so the flags added here reach HitReaction without changing the effect's
    // payload.
    uint32_t flags = p[4];
    uint32_t word = 0;
    if (anchor->code == 22)
        flags |= CHAR_COMBAT_FLAG_NO_SOUND;
    if (anchor->code == 12) {
        flags |= CHAR_COMBAT_FLAG_PROJECTILE;
        word = anchor->payload[1];
    }
    // A melee hit that OnMeleeImpact has already shown is skipped, or its sound, ghost and flinch
    // would play twice.
    if (!(flags & CHAR_COMBAT_FLAG_REACTED))
        attacker->HitReaction(m_agentId, flags, word);
}

// Payload words: 0 the source, 1 the stat, 2 the amount, 3 the change to the shown value, 4 the
// skill, 5 the flags, whose bit 0 holds back the number and the bar but not the ghost.
void IAgentView::CCharView::PlayStatEffect(EffectChar* effect) {
    const uint32_t* p = effect->payload;
    const unsigned stat = p[1];
    const float amount = CharCombatFloat(p[2]);
    const float change = CharCombatFloat(p[3]);
    const bool quiet = (p[5] & 0x1) != 0;
    const CCharView* source = CharCombatView(p[0]);
    // Energy moves its shown value and plays a ghost, without a floating number or the combat
    // state.
    if (stat == AV_CHAR_STAT_ENERGY) {
        if (!quiet)
            StatAddShown(&m_dataVisible.stats[AV_CHAR_STAT_ENERGY], change);
        CharCombatFileGhost(this, CHAR_COMBAT_GAIN_GHOST, IsFocus() ? 4 : 0);
        return;
    }
    if (stat != AV_CHAR_STAT_HEALTH) {
        LogMsg(LOG_SEVERITY_WARNING, "PlayStatEffect(agent %u): no stat %u", m_agentId, stat);
        return;
    }
    // An amount of 0 leaves both at 0: no ghost, but ShowHealthChange still runs unless the effect
    // is quiet. Style 2 marks a gain there, which selects the color and keeps the damage message
    // from being sent.
    unsigned file = 0, style = 0;
    if (amount > 0.0f) {
        file = CHAR_COMBAT_GAIN_GHOST;
        style = 2;
    } else if (amount < 0.0f) {
        EnterCombat(this);
        CharCombatStartHitFlash(this);
        file = CHAR_COMBAT_LOSS_GHOST;
    }
    if (!quiet)
        ShowHealthChange(p[0], amount, change, p[4], style);
    if (file)
        CharCombatFileGhost(this, file, IsFocus() || (source && source->IsFocus()) ? 4 : 0);
}
