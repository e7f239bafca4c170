// Character view actions and effects: the queues of what characters do and
// of what happens to them, the anchors that make an effect wait for an
// action of another character, the waiting on the view's triggers, the
// global sequence list with its callbacks, and the flush.
#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "engine/frame/frame.h"
#include "engine/gr/grmodel.h"
#include "engine/map/mapquery.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/agentview/avcharanim.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avmap.h"
#include "qv/agentview/avselect.h"
#include "qv/agentview/avsound.h"
#include "qv/agentview/avtrigger.h"
#include "qv/composite/composite.h"
#include "qv/const/constfx.h"
#include "qv/mission/cli/missioncli.h"

namespace {

typedef IAgentView::ActionChar CharActionRecord;
typedef IAgentView::EffectChar CharEffectRecord;
typedef IAgentView::CTrigger CharActionTrigger;

// Every queued action of every view in creation order, and the callbacks.
TList<CharActionRecord> s_charActionSequence(LINK_OFFSET(IAgentView::ActionChar, sequenceLink));
// The anchor: effects queued from now on wait for the newest action of this kind in this agent's
// queue. Agent 0 means there is no anchor; closing one resets the agent and leaves the kind stale,
// so test the agent first.
unsigned s_charActionAnchorKind;
unsigned s_charActionAnchorAgent;
uint32_t s_charActionCritical;
// INFINITY stands for "no override"; actions 2, 19 and 23 put it back when an attack or skill
// ends.
float s_charActionOverride = INFINITY;

// Both round limits keep actions and triggers that queue further ones from holding the frame in an
// endless loop.
const unsigned CHAR_ACTION_DISPATCH_ROUNDS = 500;
const unsigned CHAR_ACTION_FLUSH_ROUNDS = 100;
// Ages in seconds of the queue's head, used by ServiceActions: above 6 the wait for a trigger is
// given up, from 2 on the queue counts as late, and a late queue is worked off until its head is
// younger than 0.05.
const float CHAR_ACTION_WAIT_LIMIT = 6.0f;
const float CHAR_ACTION_DUE = 2.0f;
const float CHAR_ACTION_MIN_AGE = 0.05f;
// The code of a RunAfterActions record. It shares the number space of the action kinds, so no real
// action may use 16: CharActionRunDueCallbacks would take its payload for a function pointer.
const unsigned CHAR_ACTION_CALLBACK = 16;
const unsigned CHAR_ACTION_SKILL_END_GHOST = 22223;
const uint32_t CHAR_EFFECT_UI_SHAKE = 0x10000072;
const uint32_t CHAR_EFFECT_UI_COMBO = 0x1000000A;
const uint32_t CHAR_EFFECT_UI_LEVEL = 0x10000014;
const unsigned CHAR_EFFECT_LEVEL_GHOST = 9190;
const unsigned CHAR_EFFECT_OUTCOME_GHOST = 284021;

const unsigned CHAR_ACTION_KIND7_GHOSTS[5] = {143808, 143811, 151825, 157995, 345363};
const unsigned CHAR_ACTION_KIND8_GHOSTS[12] = {344776, 344787, 344798, 344801, 344804, 344807,
                                               344810, 344813, 344816, 344819, 344822, 344825};

// The record of effect 1's broadcast (a shake of the camera).
struct CharEffectShakeMessage {
    float strength;
    float seconds;
    uint32_t agentId;
};

// The pointer is copied bytewise because the payload is an array of words; CharActionProcOfPayload
// must read it back with the same layout.
void CharActionProcToPayload(CharActionRecord* action, void (*procedure)()) {
    static_assert(sizeof(procedure) <= sizeof(action->payload), "the procedure fits the payload");
    memcpy(action->payload, &procedure, sizeof(procedure));
}

void (*CharActionProcOfPayload(const CharActionRecord* action))() {
    void (*procedure)() = nullptr;
    memcpy(&procedure, action->payload, sizeof(procedure));
    return procedure;
}

// Payload words carry floats as their bit pattern, so this reinterprets the bits and does not
// convert the number: 0x3F800000 gives 1.0.
float CharActionFloat(uint32_t word) {
    float f;
    memcpy(&f, &word, sizeof(f));
    return f;
}

void CharActionBroadcastSkillEnded(unsigned agentId, unsigned skillId) {
    AvCharSkillEventMessage message = {agentId, skillId};
    FrameBroadcastMessage(AV_UI_CHAR_SKILL_ENDED, (uintptr_t)&message, 0);
}

// Agent id 0 belongs to the null view, which holds what is bound to no agent. The result can be
// null in either case.
IAgentView::CCharView* CharActionFindView(unsigned agentId) {
    if (!agentId)
        return CharViewNull();
    return CharViewFind(agentId);
}

// The clock is a double and the stored time a float; the subtraction is done in double and then
// narrowed, so an age is no finer than the float the action was stamped with.
float CharActionAge(const CharActionRecord* action) {
    return (float)(AvTriggerGetClock() - (double)action->time);
}

// After an action left the sequence list: the callbacks now at its head.
void CharActionRunDueCallbacks() {
    // The head is read afresh each round because a procedure may queue actions or callbacks
    // itself. A real action at the head stops the loop, which is what makes a callback wait for
    // the actions queued before it.
    while (CharActionRecord* head = s_charActionSequence.Head()) {
        if (head->code != CHAR_ACTION_CALLBACK)
            break;
        // Copied out before the record is freed, and called after that, so a procedure that comes
        // back into this loop does not find its own record at the head again.
        void (*procedure)() = CharActionProcOfPayload(head);
        AvActionCharFree(head);
        if (procedure)
            procedure();
    }
}

// The null view's triggers carry no agent: their procedure hands them to it.
void CharActionNullTriggerProc(IAgentView::CTrigger* trigger) {
    if (IAgentView::CCharView* view = CharViewNull())
        view->OnTrigger(trigger);
}

// Compares addresses without reading through the trigger, so the caller may pass one that was
// cancelled in the meantime; its fields may be read after a true answer.
bool CharActionTriggerListed(const TList<CharActionTrigger>& list, const CharActionTrigger* trigger) {
    for (CharActionTrigger* t = list.Head(); t; t = list.Next(t))
        if (t == trigger)
            return true;
    return false;
}

}  // namespace

// ---- module state ----

void CharViewSetAnchor(unsigned kind, unsigned agentId) {
    s_charActionAnchorKind = kind;
    s_charActionAnchorAgent = agentId;
}

void CharViewGetAnchor(unsigned* kind, unsigned* agentId) {
    *kind = s_charActionAnchorKind;
    *agentId = s_charActionAnchorAgent;
}

void CharViewSetCritical(uint32_t flag) {
    s_charActionCritical = flag;
}

// Taking the flag clears it, so one critical mark reaches a single action of kind 3 or 21.
uint32_t CharViewTakeCritical() {
    const uint32_t flag = s_charActionCritical;
    s_charActionCritical = 0;
    return flag;
}

void CharViewSetActivationOverride(float seconds) {
    s_charActionOverride = seconds;
}

float CharViewGetActivationOverride() {
    return s_charActionOverride;
}

// Counts the callback records too, as they sit in the same list.
unsigned CharViewSequenceCount() {
    return s_charActionSequence.Count();
}

// What queueing a kind does to the anchor. An opening kind becomes the anchor for the effects that
// follow, a closing kind ends the anchor whichever agent had opened it, and a keeping kind leaves
// it alone.
unsigned CharActionAnchorRule(unsigned kind) {
    switch (kind) {
        case 0: case 1: case 11: case 12: case 17: case 18: case 22: return CHAR_ANCHOR_OPENS;
        case 3: case 5: case 6: case 7: case 8: case 9: case 13: case 15: case 21: case 25: case 27:
            return CHAR_ANCHOR_CLOSES;
        case 2: case 19: case 23: case 24: return CHAR_ANCHOR_KEEPS;
        default: return 0;
    }
}

// Which trigger an action waits for, as read by WaitAction: 0x1 an impact, made a melee impact by
// 0x4, and 0x2 the end of the attack. So 0 and 17 wait for the melee impact, 11 and 22 for the
// impact, 1 and 18 for the attack end; 0 means the kind does not wait this way.
uint32_t CharActionKindFlags(unsigned kind) {
    switch (kind) {
        case 0: case 17: return 0x5;
        case 1: case 18: return 0x2;
        case 11: case 22: return 0x1;
        default: return 0;
    }
}

// True when the oldest record is over 5 seconds old, but not within the clock's first 30 seconds.
// At clock 40 a head stamped 34 counts as congested (6 > 5), one stamped 36 does not. An empty
// list is not congested.
bool CharViewSequenceCongested() {
    const CharActionRecord* head = s_charActionSequence.Head();
    const double clock = AvTriggerGetClock();
    return head && clock > 30.0 && clock - (double)head->time > 5.0;
}

void CharViewFlushNull() {
    if (IAgentView::CCharView* view = CharViewNull())
        view->FlushActions();
}

// Drops everything queued without playing it. Records are freed directly and not through
// FreeAction, so no callback runs on the way.
void CharViewDiscardQueues() {
    // Every character view, the dead and hidden ones too (the flag test of
    // the enumeration refuses those): their links go before their pool.
    TArray<IAgentView::CCharView*> views;
    // Ids start at 1 because 0 is no agent; the null view is added separately below.
    for (unsigned id = 1; id < ManagerTableCount(); ++id)
        if (IAgentView::CCharView* view = CharViewFind(id))
            views.Add(view);
    if (IAgentView::CCharView* null = CharViewNull())
        views.Add(null);
    for (unsigned i = 0; i < views.Count(); ++i) {
        IAgentView::CCharView* view = views.Ptr()[i];
        while (CharEffectRecord* effect = view->m_effectQueue.Head())
            AvEffectCharFree(effect);
        while (CharActionRecord* action = view->m_actionQueue.Head())
            AvActionCharFree(action);
        while (CharActionRecord* action = view->m_actionSidelineQueue.Head())
            AvActionCharFree(action);
        while (CharActionTrigger* trigger = view->m_triggerList.Head())
            AvTriggerCancel(trigger);
        // Without queued actions and triggers nothing is left to end the wait, so the bit must go
        // with them.
        view->m_triggerBits &= ~CHAR_TRIGGER_BIT_WAIT;
        view->DetachLinkObjects(true, 0xFFFFFFFFu);
    }
    // What remains here belongs to no view's queue, such as the callback records; their procedures
    // are dropped unrun.
    while (CharActionRecord* action = s_charActionSequence.Head())
        AvActionCharFree(action);
}

// ---- queueing ----

IAgentView::ActionChar* IAgentView::CCharView::QueueAction(unsigned kind) {
    // The record comes back with its kind, agent and time set; the caller fills the payload. Null
    // means the pool gave none, and then neither the anchor nor the critical flag has changed.
    ActionChar* action = AvActionCharAlloc();
    if (!action) {
        LogMsg(LOG_SEVERITY_WARNING, "QueueAction(agent %u, kind %u): no record", m_agentId, kind);
        return nullptr;
    }
    action->code = kind;
    action->agentId = m_agentId;
    action->time = (float)AvTriggerGetClock();
    // Each action is in two lists: the view's queue gives the order within one character, the
    // sequence list the order across all of them, which the callbacks wait on.
    m_actionQueue.LinkTail(action);
    s_charActionSequence.LinkTail(action);
    switch (CharActionAnchorRule(kind)) {
        case CHAR_ANCHOR_OPENS: CharViewSetAnchor(kind, m_agentId); break;
        case CHAR_ANCHOR_CLOSES: s_charActionAnchorAgent = 0; break;
        default: break;
    }
    // Word 3 of the payload is taken by the critical flag for these two kinds, so a caller filling
    // the payload must leave it alone.
    if (kind == 3 || kind == 21)
        action->payload[3] = CharViewTakeCritical();
    return action;
}

// Appends an effect and, while an anchor is open, ties it to the anchor action. The anchor usually
// belongs to another character: a hit queued on the victim waits for the attacker's blow.
IAgentView::EffectChar* IAgentView::CCharView::QueueEffect(unsigned kind) {
    EffectChar* effect = AvEffectCharAlloc();
    if (!effect) {
        LogMsg(LOG_SEVERITY_WARNING, "QueueEffect(agent %u, kind %u): no record", m_agentId, kind);
        return nullptr;
    }
    effect->code = kind;
    effect->agentId = m_agentId;
    effect->anchor = nullptr;
    m_effectQueue.LinkTail(effect);
    if (s_charActionAnchorAgent) {
        if (CCharView* anchorView = CharViewFind(s_charActionAnchorAgent)) {
            // Searched from the tail, so the newest action of the kind is taken. Actions already
            // sidelined are not in this queue; if none matches, the effect stays unanchored and
            // plays as soon as it reaches the head.
            for (ActionChar* a = anchorView->m_actionQueue.Tail(); a; a = anchorView->m_actionQueue.Prev(a)) {
                if (a->code == s_charActionAnchorKind) {
                    effect->anchor = a;
                    a->effects.LinkTail(effect);
                    break;
                }
            }
        }
    }
    return effect;
}

void IAgentView::CCharView::RunAfterActions(void (*procedure)()) {
    if (!procedure)
        return;
    // With nothing queued no action would later leave the list and start the callback, so it has
    // to run here.
    if (s_charActionSequence.IsEmpty()) {
        procedure();
        return;
    }
    ActionChar* record = AvActionCharAlloc();
    if (!record) {
        LogMsg(LOG_SEVERITY_WARNING, "RunAfterActions: no record; the procedure runs now");
        procedure();
        return;
    }
    // The record goes into the sequence list alone and into no view's queue, so Dispatch does not
    // meet it.
    record->code = CHAR_ACTION_CALLBACK;
    record->agentId = 0;
    record->time = (float)AvTriggerGetClock();
    CharActionProcToPayload(record, procedure);
    s_charActionSequence.LinkTail(record);
}

// ---- records and triggers ----

void IAgentView::CCharView::FreeAction(ActionChar* action) {
    // The effects stay in their targets' queues and merely lose the anchor, so they play at the
    // next PlayEffects. To play them while the anchor is still readable, call ReleaseActionEffects
    // first.
    for (EffectChar* effect = action->effects.Head(); effect; effect = action->effects.Next(effect))
        effect->anchor = nullptr;
    AvActionCharFree(action);
    // Must follow the free: the action may have been the one record in front of a callback.
    CharActionRunDueCallbacks();
}

// Moves an action out of the queue while it waits for a trigger, so that the ones behind it can
// move up. With leaveSequence it also stops holding back callbacks (a projectile's arrival, kind
// 12); otherwise callbacks go on waiting for it.
void IAgentView::CCharView::SidelineAction(ActionChar* action, bool leaveSequence) {
    if (!action->queueLink.IsLinked()) {
        AssertFail("action->queueLink.IsLinked()", __FILE__, __LINE__);
        return;
    }
    action->queueLink.Unlink();
    m_actionSidelineQueue.LinkTail(action);
    if (!leaveSequence)
        return;
    if (!action->sequenceLink.IsLinked()) {
        AssertFail("action->sequenceLink.IsLinked()", __FILE__, __LINE__);
        return;
    }
    action->sequenceLink.Unlink();
    CharActionRunDueCallbacks();
}

void IAgentView::CCharView::AttachActionToTrigger(CTrigger* trigger, ActionChar* action) {
    // An action waits on one trigger at a time, so an earlier attachment is undone first.
    action->triggerLink.Unlink();
    trigger->actions.LinkTail(action);
}

IAgentView::CTrigger* IAgentView::CCharView::CreateViewTrigger(float delay, unsigned type, uint32_t value,
                                                               void* object) {
    // The type's bit in m_triggerBits stands for "a trigger of this type is pending". If creation
    // fails, it is cleared again unless another pending trigger of the type still justifies it.
    m_triggerBits |= AvTriggerTypeBit(type);
    // The null view has no agent id through which a trigger could find it, so its triggers get a
    // procedure that looks the view up.
    CTrigger* trigger = m_agentId ? AvTriggerCreateForAgent(type, delay, value, object, m_agentId)
                                  : AvTriggerCreateWithProc(type, delay, value, object, CharActionNullTriggerProc);
    if (!trigger) {
        LogMsg(LOG_SEVERITY_WARNING, "CreateViewTrigger(agent %u, type %u): no trigger", m_agentId, type);
        if (!FindPendingTrigger(type))
            m_triggerBits &= ~AvTriggerTypeBit(type);
        return nullptr;
    }
    m_triggerList.LinkTail(trigger);
    return trigger;
}

// Gives the first unfired trigger of the type, or the next one behind "after", which must still be
// in the list.
IAgentView::CTrigger* IAgentView::CCharView::FindPendingTrigger(unsigned type, const CTrigger* after) const {
    CTrigger* t = after ? m_triggerList.Next(after) : m_triggerList.Head();
    for (; t; t = m_triggerList.Next(t))
        if (t->type == type && !t->fired)
            return t;
    return nullptr;
}

// Cancels the unfired triggers of a type except those with actions attached, since those actions
// are waiting to be released by them. If one stays, so does the type's bit.
void IAgentView::CCharView::CancelViewTriggers(unsigned type) {
    bool stays = false;
    CTrigger* t = m_triggerList.Head();
    while (t) {
        // Fetched before the cancel, which takes the trigger out of the list.
        CTrigger* next = m_triggerList.Next(t);
        if (t->type == type && !t->fired) {
            if (t->actions.IsEmpty())
                AvTriggerCancel(t);
            else
                stays = true;
        }
        t = next;
    }
    if (!stays)
        m_triggerBits &= ~AvTriggerTypeBit(type);
}

// Cancels at most one trigger of the type, the oldest without actions. With two such triggers
// pending, one remains and the bit stays set.
void IAgentView::CCharView::CancelFirstViewTrigger(unsigned type) {
    for (CTrigger* t = FindPendingTrigger(type); t; t = FindPendingTrigger(type, t)) {
        if (t->actions.IsEmpty()) {
            AvTriggerCancel(t);
            break;
        }
    }
    if (!FindPendingTrigger(type))
        m_triggerBits &= ~AvTriggerTypeBit(type);
}

// ---- effects ----

void IAgentView::CCharView::PlayEffects() {
    // Effects play strictly in queue order: an anchored head also holds back unanchored ones
    // behind it. Once the queue is empty, each shown stat becomes the lower of the recorded value
    // and the recorded shown value: 0.5 and 0.8 give 0.5.
    while (EffectChar* head = m_effectQueue.Head()) {
        if (head->anchor)
            return;
        PlayEffect(head);
    }
    // Nothing waits any more: the shown values catch up with the record.
    if (m_data)
        for (unsigned i = 0; i < AV_CHAR_STATS; ++i)
            m_dataVisible.stats[i].shown = fminf(m_data->stats[i].value, m_data->stats[i].shown);
}

// Plays the effects that waited for an action, on whichever characters they were queued. Call it
// before FreeAction, which clears the anchors that PlayHitOutcome reads to find the attacker.
void IAgentView::CCharView::ReleaseActionEffects(ActionChar* action) {
    while (EffectChar* effect = action->effects.Head()) {
        CCharView* target = CharActionFindView(effect->agentId);
        // An effect that has no view, or is in no queue any more, cannot be played; freeing it
        // also keeps the loop moving to the next one.
        if (!target || !effect->queueLink.IsLinked()) {
            AvEffectCharFree(effect);
            continue;
        }
        // Looks through the effects ahead of the released one for the last health effect (code 2)
        // and for a code 19 or a code 18 with the dead bit. If both are there, in either order,
        // the health effect gets 0x10000 in payload word 4 before it plays.
        EffectChar* lastHealth = nullptr;
        bool fatalBefore = false;
        for (EffectChar* e = target->m_effectQueue.Head(); e && e != effect; e = target->m_effectQueue.Next(e)) {
            if (e->code == 2)
                lastHealth = e;
            else if (e->code == 19 || (e->code == 18 && (e->payload[0] & CHAR_STATUS_DEAD)))
                fatalBefore = true;
        }
        if (lastHealth && fatalBefore)
            lastHealth->payload[4] |= 0x10000;
        // Everything queued ahead of the released effect plays first, even if anchored to another
        // action, to keep the target's effects in order.
        while (EffectChar* head = target->m_effectQueue.Head()) {
            // Compared before the call, because PlayEffect frees the record.
            const bool last = head == effect;
            target->PlayEffect(head);
            if (last)
                break;
        }
        // Unanchored effects that were stuck behind the released one can go now.
        target->PlayEffects();
    }
}

// Shows one effect and frees its record at the end, for unknown codes as well, so the caller must
// not touch the effect afterwards.
void IAgentView::CCharView::PlayEffect(EffectChar* effect) {
    const uint32_t* p = effect->payload;
    switch (effect->code) {
        case 0: {
            // Word 1 is the switch: 0 detaches the aura in word 0, anything else attaches it. The
            // index is checked against the aura table before it is used.
            if (!p[1]) {
                DetachLinkObject(1, p[0]);
            } else if (p[0] < CONST_AURAS) {
                wchar_t path[4];
                ArchiveFileIdToPath(ConstAuraGet(p[0])->fileId, path);
                AttachLinkObject(1, p[0], path, Radius() * (1.0f / 14.0f), 0);
            } else {
                LogMsg(LOG_SEVERITY_WARNING, "Effect 0 (agent %u): no aura %u", m_agentId, p[0]);
            }
            break;
        }
        case 1: {
            CharEffectShakeMessage message = {16.0f, 0.25f, m_agentId};
            FrameBroadcastMessage(CHAR_EFFECT_UI_SHAKE, (uintptr_t)&message, 0);
            break;
        }
        case 2: PlayHealthEffect(effect); break;
        case 3:
            // The view keeps the low byte, the broadcast carries the whole word.
            m_comboState = (uint8_t)p[0];
            FrameBroadcastMessage(CHAR_EFFECT_UI_COMBO, m_agentId, p[0]);
            break;
        case 4: {
            const uint32_t color = 0xFF00FF00u;
            const wchar_t* text = TextEncodeIdArgs(1149, (unsigned)TEXT_PARAM_NUM1, p[0], 0u);
            if (text)
                PostSpeech(2, (uintptr_t)text, &color, 8, 0);
            break;
        }
        case 5: {
            static const uint32_t colors[4] = {0xFF0000FFu, 0xFFFF0000u, 0xFFFADC46u, 0xFF7D6E96u};
            // Word 0 picks one of four colours, anything above 3 is white; word 1 is the number
            // shown.
            const uint32_t color = p[0] < 4 ? colors[p[0]] : 0xFFFFFFFFu;
            const wchar_t* text = TextEncodeIdArgs(1150, (unsigned)TEXT_PARAM_NUM1, p[1], 0u);
            if (text)
                PostSpeech(2, (uintptr_t)text, &color, 8, 0);
            break;
        }
        case 6: {
            // The visible level changes here and not when the effect is queued, so it changes
            // together with the level-up ghost and the broadcast.
            m_dataVisible.level = (uint8_t)p[0];
            wchar_t path[4];
            ArchiveFileIdToPath(CHAR_EFFECT_LEVEL_GHOST, path);
            if (PendingGhost* pending = NewPendingGhost(path, 0, 0.0f, 0)) {
                pending->ghostFlags = IsFocus() ? 5 : 1;
                SubmitPendingGhost(pending);
            }
            AvCharLevelMessage message = {m_agentId, p[0]};
            FrameBroadcastMessage(CHAR_EFFECT_UI_LEVEL, (uintptr_t)&message, 0);
            break;
        }
        case 7: PlayHitOutcome(effect); break;
        case 8: {
            m_allegiance = (uint8_t)p[0];
            AvSelectRefreshAgent(m_agentId);
            const uint32_t color = GetNameColor(false);
            if (m_healthBar.bar)
                GrModelSetSubmodelColor(m_healthBar.bar, 0, &color);
            if (m_healthBar.pointer)
                GrModelSetSubmodelColor(m_healthBar.pointer, 0, &color);
            break;
        }
        case 9: {
            wchar_t path[4];
            if (CharViewEffectPath(p[1], path))
                PlayViewGhostFile(path, p[0]);
            break;
        }
        case 10: PlayGroundEffect(effect); break;
        case 11: PlayStatEffect(effect); break;
        case 12: case 14: case 15: case 16: CharViewPlayStatEffect(this, effect); break;
        case 13: PostNumber(p[1], m_agentId, 1); break;
        case 17: case 18: CharViewPlayStatus(this, p[0]); break;
        // The seconds travel as float bits in word 0.
        case 19: PlayAttackPose(CharActionFloat(p[0])); break;
        default: break;
    }
    AvEffectCharFree(effect);
}

void IAgentView::CCharView::PlayGroundEffect(EffectChar* effect) {
    const uint32_t* p = effect->payload;
    wchar_t file[4];
    if (!CharViewEffectPath(p[1], file))
        return;
    const float x = CharActionFloat(p[2]);
    const float y = CharActionFloat(p[3]);
    // Word 4 packs three values: the plane in the low 16 bits, then 8 bits of seconds and 8 bits
    // of team colour. 0x030A0002 is plane 2, 10 seconds, team colour 3.
    const uint32_t plane = p[4] & 0xFFFF;
    const unsigned seconds = (p[4] >> 16) & 0xFF;
    const unsigned teamColor = (p[4] >> 24) & 0xFF;
    PendingGhost* pending = NewPendingGhost(file, 0, (float)seconds, PENDING_GHOST_OPTION_AT_POINT);
    if (!pending)
        return;
    MapPoint point = {x, y, plane};
    const float altitude = MapGetAltitude(&point, 5.0f);
    // Where the map gives no finite altitude, the effect is put at height 0.
    pending->point = MathVec3{x, y, isfinite(altitude) ? altitude : 0.0f};
    pending->teamColor = teamColor;
    SubmitPendingGhost(pending);
}

void IAgentView::CCharView::PlayHitOutcome(EffectChar* effect) {
    const uint32_t* p = effect->payload;
    EnterCombat(this);
    // The attacker is the agent of the action the effect was anchored to. Without an anchor the
    // combat state and the text below still happen, but the swing sound and the impact ghost do
    // not.
    CCharView* attacker = effect->anchor ? CharActionFindView(effect->anchor->agentId) : nullptr;
    if (attacker && attacker != CharViewNull()) {
        EnterCombat(attacker);
        // A weighted choice of the body slot that was hit: of eight equal draws three give slot 2,
        // two give slot 3, and slots 4, 5 and 6 get one each.
        static const unsigned slots[8] = {2, 2, 2, 3, 3, 4, 5, 6};
        const unsigned slot = slots[RandUnsigned() & 7];
        const bool focus = IsFocus() || attacker->IsFocus();
        AvSoundPlayWeaponSwing(attacker->m_weaponSoundClass, AttachFlags(slot), (int)p[1], &m_position, focus);
        if (!p[1])
            PlayImpactGhost(CHAR_EFFECT_OUTCOME_GHOST, attacker, focus);
    }
    // The text appears when word 0 names the focus agent. The test for 0 matters because there may
    // be no focus agent, and two zeros would otherwise match.
    if (p[0] && p[0] == ManagerGetFocusAgent()) {
        static const unsigned texts[5] = {471, 473, 475, 476, 478};
        // Word 1 is the outcome: 2 gives text 475, and 5 or more gives 480.
        const unsigned id = p[1] < 5 ? texts[p[1]] : 480;
        PostText(TextEncodeId(id), 0xFFFFFF00u, 9, 2);
    }
}

void IAgentView::CCharView::PlayAttackPose(float seconds) {
    // An animation with a priority above 0x201 is not interrupted, and then no end trigger is made
    // either.
    if (CharAnimPriority(m_animation) > 0x201)
        return;
    AvAnimSet* set = AnimSet();
    uint32_t id56 = 0, index56 = 0, id58 = 0, index58 = 0;
    const bool has56 = AvAnimChoose(set, m_weaponSet, CHAR_ANIM_POSE_START, &id56, &index56);
    const bool has58 = AvAnimChoose(set, m_weaponSet, CHAR_ANIM_POSE_END, &id58, &index58);
    if (!has56 || !has58) {
        PlayAnimationTimed(this, CHAR_ANIM_POSE_END, seconds);
        return;
    }
    float d56 = AvSeqDuration(m_model, index56);
    float d58 = AvSeqDuration(m_model, index58);
    // Start and end of the pose are shortened in proportion when together they exceed the time:
    // 0.6 and 0.4 seconds within 0.5 give a factor of 0.5, so 0.3 and 0.2.
    if (d56 + d58 > seconds && d56 + d58 > 0.0f) {
        const float k = seconds / (d56 + d58);
        d56 *= k;
        d58 *= k;
    }
    // A character already in the pose keeps it; the old end trigger is cancelled, so the new one
    // below prolongs the pose instead of ending it early.
    if (!((m_triggerBits & CHAR_TRIGGER_BIT_ATTACK_POSE) &&
          (m_animation == CHAR_ANIM_POSE_START || m_animation == CHAR_ANIM_POSE_HELD)))
        PlayAnimation(this, CHAR_ANIM_POSE_START, id56, index56, d56);
    else
        CancelFirstViewTrigger(TRIGGER_TYPE_ATTACK_POSE_END);
    uint32_t value;
    memcpy(&value, &d58, sizeof(value));
    // The end starts early enough to finish on time: of 3 seconds with an end of 0.4 the trigger
    // comes at 2.6. Its value carries the end's length as float bits.
    CreateViewTrigger(seconds - d58, TRIGGER_TYPE_ATTACK_POSE_END, value, nullptr);
}

// ---- actions ----

bool IAgentView::CCharView::WaitAction(ActionChar* action) {
    // Returns false, with the action untouched, for a kind that does not wait. True means the
    // action has left the queue, sidelined or freed, and the caller must not use it as queued any
    // more.
    const uint32_t flags = CharActionKindFlags(action->code);
    if (!(flags & 0x3))
        return false;
    const unsigned type =
        (flags & 0x1) ? ((flags & 0x4) ? TRIGGER_TYPE_MELEE_IMPACT : TRIGGER_TYPE_IMPACT) : TRIGGER_TYPE_ATTACK_END;
    // Actions waiting for the same moment share one trigger. If none is pending, one with no delay
    // is made, so the action is still released by a trigger.
    CTrigger* trigger = FindPendingTrigger(type);
    if (!trigger)
        trigger = CreateViewTrigger(0.0f, type, 0, nullptr);
    if (!trigger) {
        FreeAction(action);
        return true;
    }
    AttachActionToTrigger(trigger, action);
    EnterCombat(this);
    // Stays in the sequence list: callbacks wait until the impact or attack end has released the
    // action.
    SidelineAction(action, false);
    // Stops further dispatching until the bit is cleared, so later actions do not overtake the
    // pending blow.
    m_triggerBits |= CHAR_TRIGGER_BIT_WAIT;
    return true;
}

// The common end of an attack (kind 2) and of a skill (kind 19): it cancels what the swing still
// had pending. Triggers that have actions attached survive this and still release them.
void IAgentView::CCharView::EndAttackOrSkill(unsigned kind) {
    DetachLinkObject(0, 0);
    CharViewSetActivationOverride(INFINITY);
    if (m_triggerBits & AvTriggerTypeBit(TRIGGER_TYPE_ATTACK_ANIMATION))
        CancelFirstViewTrigger(TRIGGER_TYPE_ATTACK_ANIMATION);
    CancelFirstViewTrigger(TRIGGER_TYPE_NOCK);
    CancelFirstViewTrigger(TRIGGER_TYPE_SWING_SOUND);
    CancelFirstViewTrigger(TRIGGER_TYPE_MELEE_IMPACT);
    CancelFirstViewTrigger(TRIGGER_TYPE_IMPACT);
    CancelFirstViewTrigger(TRIGGER_TYPE_ATTACK_END);
    if (kind == 2) {
        // The animation is replaced only if it is still one of the attack's own; a different one
        // that has since taken over plays on.
        if (m_animation == 35 || (m_animation >= 41 && m_animation <= 44))
            PlayAnimationById(this, ChooseAnimation(this));
    } else {
        if (m_animation == 45)
            PlayAnimationById(this, ChooseAnimation(this));
        PlayViewGhost(CHAR_ACTION_SKILL_END_GHOST, 0);
        // The broadcast reads m_skillId, so it has to come before the reset below.
        CharActionBroadcastSkillEnded(m_agentId, m_skillId);
    }
    m_skillId = 0;
    m_streakClass = 0;
}

// Cases that break are finished and have their record freed at the bottom. Cases that return have
// passed the record on, to a trigger or to the handler they call, so it must not be freed here.
void IAgentView::CCharView::PlayAction(ActionChar* action) {
    const uint32_t* p = action->payload;
    switch (action->code) {
        case 0: case 1: case 11: case 17: case 18: case 22: WaitAction(action); return;
        case 12: {
            // The arrival leaves the sequence list at once, so callbacks do not wait for a
            // projectile in flight.
            SidelineAction(action, true);
            CTrigger* trigger = nullptr;
            for (CTrigger* t = FindPendingTrigger(TRIGGER_TYPE_PROJECTILE_ARRIVAL); t;
                 t = FindPendingTrigger(TRIGGER_TYPE_PROJECTILE_ARRIVAL, t)) {
                // Word 0 is the projectile's key. With several in flight the arrival is tied to
                // the trigger of its own projectile; with none found, a trigger without delay
                // releases it.
                if (t->value == p[0]) {
                    trigger = t;
                    break;
                }
            }
            if (!trigger)
                trigger = CreateViewTrigger(0.0f, TRIGGER_TYPE_PROJECTILE_ARRIVAL, p[0], nullptr);
            if (trigger)
                AttachActionToTrigger(trigger, action);
            else
                FreeAction(action);
            return;
        }
        case 2: case 19: EndAttackOrSkill(action->code); break;
        case 3: PlayAttackAction(action); return;
        case 21: PlayInstantSkill(action); return;
        case 25: PlaySkillActivation(action); return;
        case 5: PlayEmote(action); return;
        case 6: PlayGesture(action); return;
        case 7: case 8: {
            // Without a model or a matching sequence no animation plays, but the ghost below still
            // does.
            const uint32_t index = m_model ? AvSeqPickVariant(m_model, p[0], 0) : AV_SEQ_NONE;
            if (index != AV_SEQ_NONE)
                PlayAnimation(this, CHAR_ANIM_SEQUENCE_ONCE, p[0], index, INFINITY);
            if (action->code == 7) {
                // Maps the count to one of five ghosts in steps of three: up to 5 gives 0, 6 to 8
                // gives 1, 9 to 11 gives 2, 12 to 14 gives 3, and 15 or more gives 4. The cast to
                // int lets counts below 3 go negative and end at 0.
                int e = ((int)p[1] - 3) / 3;
                e = e < 1 ? 0 : e > 3 ? 4 : e;
                PlayViewGhost(CHAR_ACTION_KIND7_GHOSTS[e], 0);
            } else if (p[1]) {
                // Counts 1 to 12 pick entries 0 to 11, higher ones the last entry; a count of 0
                // shows no ghost.
                const unsigned i = p[1] < 1 ? 1 : p[1] > 12 ? 12 : p[1];
                PlayViewGhost(CHAR_ACTION_KIND8_GHOSTS[i - 1], 0);
            }
            break;
        }
        case 9: EquipItem(p[0], p[1]); break;
        case 27: UnequipItem(p[0]); break;
        case 13: {
            if (CharAnimPriority(m_animation) < 0x50)
                PlayAnimationById(this, CHAR_ANIM_PICK_UP);
            // The time comes from event 1 of whatever sequence is playing now, which is not the
            // pick-up if a higher priority kept it from starting. No model or no such time gives
            // 0.
            float t = m_model && m_seqIndex != SEQ_INDEX_UNDEFINED ? AvSeqEventTime(m_model, m_seqIndex, 1) : 0.0f;
            if (!isfinite(t))
                t = 0.0f;
            // The event time is in the sequence's own time, so it is divided by the playing speed:
            // 0.8 at scale 2 is due after 0.4 seconds. A scale of 0 counts as 1 to avoid the
            // division by zero.
            CreateViewTrigger(t / (m_animScale != 0.0f ? m_animScale : 1.0f), TRIGGER_TYPE_PICKUP_DONE, 0, nullptr);
            break;
        }
        case 23: {
            CharViewSetActivationOverride(INFINITY);
            if (m_triggerBits & AvTriggerTypeBit(TRIGGER_TYPE_CAST_ANIMATION))
                CancelFirstViewTrigger(TRIGGER_TYPE_CAST_ANIMATION);
            CancelFirstViewTrigger(TRIGGER_TYPE_IMPACT);
            if (m_triggerBits & CHAR_TRIGGER_BIT_CAST)
                PlayAnimationById(this, ChooseAnimation(this));
            PlayViewGhost(CHAR_ACTION_SKILL_END_GHOST, 0);
            HSound sound = AvSoundPlayEffect(0, &m_position, IsFocus());
            // Nothing here controls the sound later, so the handle is given back at once.
            HandleCloseSafe(sound);
            CharActionBroadcastSkillEnded(m_agentId, m_skillId);
            m_skillId = 0;
            m_streakClass = 0;
            break;
        }
        // The override is module-wide, not kept per view, so action 24 has to come right before
        // the skill it is meant for.
        case 24: CharViewSetActivationOverride(CharActionFloat(p[0])); break;
        case 15: CompositeApplyCharacterGeometry(m_composite, m_agentId); break;
        default:
            LogMsg(LOG_SEVERITY_WARNING, "Action of kind %u on agent %u", action->code, m_agentId);
            AssertFail("No valid case for switch variable 'action->code'", __FILE__, __LINE__);
            break;
    }
    FreeAction(action);
}

// Plays the queue until it is empty, an action sets the wait bit, or the round limit is hit. The
// bit is not tested before the first action; whether to start is up to the caller.
void IAgentView::CCharView::Dispatch() {
    for (unsigned round = 0;; ++round) {
        if (round >= CHAR_ACTION_DISPATCH_ROUNDS) {
            // The server can queue many actions in a frame: the rest waits
            // for the next frame (or the flush).
            LogMsg(LOG_SEVERITY_WARNING, "ActionChar dispatch of agent %u stopped after %u rounds", m_agentId,
                   CHAR_ACTION_DISPATCH_ROUNDS);
            return;
        }
        ActionChar* head = m_actionQueue.Head();
        if (!head)
            return;
        PlayAction(head);
        if (!(m_triggerBits & CHAR_TRIGGER_BIT_WAIT))
            continue;
        // Waiting kinds directly behind the one that set the bit are attached to their triggers as
        // well. With 0, 1, 3 queued, 0 waits for the melee impact, 1 for the attack end, and 3
        // stays queued until the wait is over.
        while (ActionChar* next = m_actionQueue.Head()) {
            if (!(CharActionKindFlags(next->code) & 0x3))
                break;
            WaitAction(next);
        }
        return;
    }
}

void IAgentView::CCharView::FireDueTriggers(bool cancelSensory) {
    // Works on a copy of the list, since firing can add or remove triggers; those added meanwhile
    // are left for the next call. The listed triggers are fired whatever delay they have left.
    TArray<CTrigger*> snapshot;
    for (CTrigger* t = m_triggerList.Head(); t; t = m_triggerList.Next(t))
        snapshot.Add(t);
    for (unsigned i = 0; i < snapshot.Count(); ++i) {
        CTrigger* t = snapshot.Ptr()[i];
        // A receiver may have cancelled a later one.
        if (!CharActionTriggerListed(m_triggerList, t) || t->fired)
            continue;
        // When flushing, types that need not fire are cancelled. Their actions are detached first
        // and stay in the sideline queue, where CompleteAll picks them up.
        if (cancelSensory && !AvTriggerFiresOnFlush(t->type)) {
            t->actions.UnlinkAll();
            AvTriggerCancel(t);
        } else {
            AvTriggerFire(t);
        }
    }
}

void IAgentView::CCharView::ServiceActions() {
    // A pending death comes before all queued actions. The wait bit is cleared first so that
    // CompleteAll dispatches, and the dying animation starts after it, as the completed actions
    // may start animations of their own.
    if (m_charFlags & CHAR_VIEW_FLAG_DEATH_PENDING) {
        m_triggerBits &= ~CHAR_TRIGGER_BIT_WAIT;
        m_charFlags &= ~CHAR_VIEW_FLAG_DEATH_PENDING;
        LeaveCombat(this, false);
        m_charFlags |= CHAR_VIEW_FLAG_DEAD;
        ManagerApplyLabelMasks(this);
        CompleteAll(false);
        SetGroundAligned(true);
        PlayAnimationById(this, CHAR_ANIM_DYING);
        RefreshLabel(m_flags, m_flags, true);
        AvSelectRefreshAgent(m_agentId);
        return;
    }
    ActionChar* head = m_actionQueue.Head();
    if (!head)
        return;
    if (m_triggerBits & CHAR_TRIGGER_BIT_WAIT) {
        // The age is that of the next queued action, not of the one being waited for. Past the
        // limit the head is also older than CHAR_ACTION_DUE, so control goes on to the late loop
        // below.
        if (CharActionAge(head) <= CHAR_ACTION_WAIT_LIMIT)
            return;
        LogMsg(LOG_SEVERITY_WARNING, "ActionChar queue congestion");
        m_triggerBits &= ~CHAR_TRIGGER_BIT_WAIT;
    }
    if (CharActionAge(head) < CHAR_ACTION_DUE) {
        Dispatch();
        return;
    }
    // Late: the triggers are not waited for any more.
    while ((head = m_actionQueue.Head()) != nullptr && CharActionAge(head) >= CHAR_ACTION_MIN_AGE) {
        // If a round leaves the same head in place and the queue no shorter, there is no progress,
        // and the loop ends until the next call.
        const unsigned before = m_actionQueue.Count();
        FireDueTriggers(false);
        Dispatch();
        if (m_actionQueue.Head() == head && m_actionQueue.Count() >= before)
            break;
    }
}

// Completes every action and trigger at once: dispatches unless waiting,
// fires or cancels the triggers by type until both lists are empty, then
// frees what is left.
void IAgentView::CCharView::CompleteAll(bool playEffects) {
    // Plays the queued effects without regard to their anchors. With playEffects false, as at
    // death, they stay queued, except those released with sidelined actions below.
    if (playEffects)
        while (EffectChar* effect = m_effectQueue.Head())
            PlayEffect(effect);
    if (!(m_triggerBits & CHAR_TRIGGER_BIT_WAIT))
        Dispatch();
    // Dispatching can create triggers and firing can queue actions, so the two alternate until
    // both lists are empty.
    unsigned round = 0;
    while (!m_triggerList.IsEmpty() || !m_actionQueue.IsEmpty()) {
        if (round++ >= CHAR_ACTION_FLUSH_ROUNDS) {
            LogMsg(LOG_SEVERITY_WARNING, "ActionChar flush of agent %u stopped after %u rounds", m_agentId,
                   CHAR_ACTION_FLUSH_ROUNDS);
            break;
        }
        FireDueTriggers(true);
        m_triggerBits &= ~CHAR_TRIGGER_BIT_WAIT;
        Dispatch();
    }
    FireDueTriggers(true);
    // The effects are released before the action is freed, while they can still find it through
    // their anchor.
    while (ActionChar* action = m_actionSidelineQueue.Head()) {
        ReleaseActionEffects(action);
        FreeAction(action);
    }
    // Entries are left here when the round limit was hit; they are freed unplayed, and their
    // effects lose the anchor.
    while (ActionChar* action = m_actionQueue.Head())
        FreeAction(action);
    while (CTrigger* trigger = m_triggerList.Head()) {
        trigger->actions.UnlinkAll();
        AvTriggerCancel(trigger);
    }
    m_triggerBits &= ~CHAR_TRIGGER_BIT_WAIT;
    // A second pass, for effects that were queued while the actions were being completed.
    if (playEffects)
        while (EffectChar* effect = m_effectQueue.Head())
            PlayEffect(effect);
}

// Afterwards both action queues and the trigger list must be empty; the asserts catch a callback
// or trigger receiver that queued something new during the last clean-up.
void IAgentView::CCharView::FlushActions() {
    CompleteAll(true);
    if (m_actionQueue.Head())
        AssertFail("!m_actionQueue.Head()", __FILE__, __LINE__);
    if (m_actionSidelineQueue.Head())
        AssertFail("!m_actionSidelineQueue.Head()", __FILE__, __LINE__);
    if (m_triggerList.Head())
        AssertFail("!m_triggerList.Head()", __FILE__, __LINE__);
}

void IAgentView::CCharView::ReleaseNullViewAction(uint32_t key) {
    CCharView* null = CharViewNull();
    if (!null)
        return;
    // Takes the newest kind 12 action with the key that is still queued on the null view; one
    // already sidelined is left to its trigger. No match does nothing.
    for (ActionChar* a = null->m_actionQueue.Tail(); a; a = null->m_actionQueue.Prev(a)) {
        if (a->code == 12 && a->payload[0] == key) {
            ReleaseActionEffects(a);
            null->FreeAction(a);
            return;
        }
    }
}
