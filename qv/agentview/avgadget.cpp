// The gadget view.
#include "qv/agentview/avgadget.h"

#include <math.h>
#include <string.h>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grtex.h"
#include "engine/map/mapquery.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlseq.h"
#include "engine/model/mdltex.h"
#include "qv/agentview/avanim.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avitem.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avprojectile.h"
#include "qv/agentview/avtrigger.h"
#include "qv/composite/composite.h"
#include "qv/const/constcolor.h"
#include "qv/gadget/cli/gadgetcli.h"
#include "qv/mission/cli/missionteam.h"

namespace {

// Shows a gadget agent and ties its animations to the things that wait for them. Playing an action
// or launch animation puts a trigger in the view's list, timed by the animation's execute event;
// queued launches and arrivals hang on such triggers as action records, and OnTrigger carries them
// out when they fire. A launch trigger creates the arrival trigger in turn, due after the
// projectile's flight. Loot announced for a gadget waits in one list shared by all gadget views
// until that gadget's action trigger fires. The free functions at the end take a plain view and do
// nothing when it is not a gadget view.
struct GadgetViewSpawn {
    unsigned item;
    unsigned gadget;
};

TArray<GadgetViewSpawn> s_gadgetViewSpawns;

enum : unsigned {
    GADGET_VIEW_ACTION_LAUNCH = 11,
    GADGET_VIEW_ACTION_ARRIVAL = 12,
    GADGET_VIEW_MODEL_FLAGS = 2,
    GADGET_VIEW_GR_PARAM = 3,
    GADGET_VIEW_IDLE_FLAGS = 7,
    GADGET_VIEW_LAUNCH_FLAGS = 4,
    GADGET_VIEW_EVENT_EXECUTE = 1,
    GADGET_VIEW_BLIT_ARMOR = 1,
    GADGET_VIEW_BLIT_EMBLEM = 2,
    GADGET_VIEW_LABEL_COLOR = 0xFFFFFF00u,
    GADGET_VIEW_LABEL_TRANSLUCENT = 0xC0FFFF00u,
    GADGET_VIEW_SELECT_TARGETED = 0xFF00FF00u,
    GADGET_VIEW_SELECT_PLAIN = 0x6000FF00u,
};

// Action payloads are 32-bit words, so floats travel through them as bit patterns: 1.5f is kept as
// 0x3FC00000, where a plain conversion would keep 1. GadgetViewBits is the inverse, and memcpy
// avoids breaking the aliasing rules.
float GadgetViewFloat(uint32_t bits) {
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

uint32_t GadgetViewBits(float f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    return bits;
}

// A delay the trigger queue can order: not finite or negative is 0.
float GadgetViewDelay(float seconds) {
    // A NaN fails the comparison and an infinity fails isfinite, so both end up as 0 and the
    // trigger is due at once.
    return seconds >= 0.0f && isfinite(seconds) ? seconds : 0.0f;
}

// The play flags of the action (clearBit 2) and idle (clearBit 4)
// animations from a caller's flag word.
uint32_t GadgetViewSequenceFlags(uint32_t f, uint32_t clearBit) {
    // Bit 8 takes away play flag 4, and clearBit takes away play flags 3. For an action (clearBit
    // 2), a word of 0 gives 7, 8 gives 3, 2 gives 4 and 10 gives 0.
    return ((f & 8) ? 0u : 4u) | ((f & clearBit) ? 0u : 3u);
}

// Colour 0 means no tint, and a colour without team info also leaves the texture as it is. The
// caller keeps the texture handle and closes it.
void GadgetViewTint(HGrTexture texture, unsigned teamColor) {
    if (!teamColor)
        return;
    if (const ConstColorTransform* info = ConstColorGetTeamInfo(teamColor))
        GrTextureAdjustColors(texture, info->offset, info->contrast, info->hue, info->saturation, info->luminance);
}

}  // namespace

// ---- the view ----

IAgentView::CGadgetView::CGadgetView(unsigned agentId, unsigned gadgetIndex)
    : IAgentView(agentId, AGENT_VIEW_TYPE_GADGET), m_gadgetIndex(gadgetIndex) {
    // Both lists need their link offsets before anything is linked, and the destructor uses them
    // even when the constructor returns early below.
    m_actionQueue.SetLinkOffset(LINK_OFFSET(ActionChar, queueLink));
    m_triggerList.SetLinkOffset(LINK_OFFSET(CTrigger, ownerLink));
    m_flags &= ~(GADGET_VIEW_FLAG_ACTION | GADGET_VIEW_FLAG_10000);
    // The definition number comes from the server: one the gadget client
    // does not hold gives a view without a model.
    if (gadgetIndex >= GadgetCliGetDefCount()) {
        LogMsg(LOG_SEVERITY_WARNING, "Gadget view (agent %u): definition %u is not known; no model", agentId,
               gadgetIndex);
        return;
    }
    const GadgetDefEntry* def = GadgetCliGetDefEntry(gadgetIndex);
    // Stored before the model is tried, so a known definition without a model still answers
    // TestFlags, while an unknown one keeps flags of 0 and is never selectable.
    m_defFlags = def->flags;
    // Zeroed so that an empty first character tells that the definition names no file; no model is
    // then created.
    wchar_t path[4] = {0};
    if (def->valueA)
        ArchiveFileIdToPath(def->valueA, path);
    HModel model = path[0] ? ModelCreate(path, &m_position, GADGET_VIEW_MODEL_FLAGS, nullptr) : nullptr;
    if (!model) {
        LogMsg(LOG_SEVERITY_WARNING, "Gadget view (agent %u): definition %u has no model", agentId, gadgetIndex);
        return;
    }
    SetModel(model);
    ModelSetGrParam(model, GADGET_VIEW_GR_PARAM);
    // The local handle is given up once the view has taken the model; the code below works through
    // m_model.
    HandleClose(model);
    // The low byte is the size in percent: 150 gives a scale of 1.5, and 100 needs no call.
    const unsigned scale = def->valueC & 0xFF;
    if (scale != 100)
        SetScale((float)scale * 0.01f, true);
    ModelPlaySequence(m_model, GADGET_VIEW_SEQ_IDLE, GADGET_VIEW_IDLE_FLAGS);
}

// Unlinking keeps the records from pointing into a deleted view, but neither frees nor fires them;
// that is the work of FlushActions.
IAgentView::CGadgetView::~CGadgetView() {
    m_actionQueue.UnlinkAll();
    m_triggerList.UnlinkAll();
}

// Links a new record at the tail of the view's queue, stamped with the trigger clock. The result
// is null when no record can be had, so callers must test it before filling the payload.
IAgentView::ActionChar* IAgentView::CGadgetView::QueueAction(unsigned kind) {
    ActionChar* action = AvActionCharAlloc();
    if (!action) {
        LogMsg(LOG_SEVERITY_WARNING, "Gadget view (agent %u): no record for action %u", m_agentId, kind);
        return nullptr;
    }
    action->code = kind;
    action->agentId = m_agentId;
    action->time = (float)AvTriggerGetClock();
    m_actionQueue.LinkTail(action);
    return action;
}

// New triggers are linked at the tail, so with several of one type this finds the one listed
// first.
IAgentView::CTrigger* IAgentView::CGadgetView::FindListedTrigger(unsigned type) const {
    for (CTrigger* t = m_triggerList.Head(); t; t = m_triggerList.Next(t)) {
        if (t->type == type)
            return t;
    }
    return nullptr;
}

// Being listed is what lets FindListedTrigger hand the trigger to later launches and arrivals, and
// lets FlushActions fire or cancel it. The delay is cleaned first; null comes back when no trigger
// could be made.
IAgentView::CTrigger* IAgentView::CGadgetView::CreateListedTrigger(unsigned type, float delay, uint32_t value) {
    CTrigger* trigger = AvTriggerCreateForAgent(type, GadgetViewDelay(delay), value, nullptr, m_agentId);
    if (trigger)
        m_triggerList.LinkTail(trigger);
    else
        LogMsg(LOG_SEVERITY_WARNING, "Gadget view (agent %u): no trigger of type %u", m_agentId, type);
    return trigger;
}

void IAgentView::CGadgetView::PlayAction(uint32_t flags) {
    // Without a model there is no variant to pick, and the trigger below is then due at once, so
    // waiting loot is still let go.
    const uint32_t index = m_model ? AvSeqPickVariant(m_model, GADGET_VIEW_SEQ_ACTION, 0) : AV_SEQ_NONE;
    float time = 0.0f;
    if (index != AV_SEQ_NONE) {
        ModelPlaySequenceIndex(m_model, index, GadgetViewSequenceFlags(flags, 2));
        time = AvSeqEventTime(m_model, index, GADGET_VIEW_EVENT_EXECUTE);
        if (!isfinite(time))
            time = 0.0f;
    }
    // Listed, so that the view's end still releases the loot waiting for
    // the event (the trigger type table fires it on a flush).
    CreateListedTrigger(TRIGGER_TYPE_GADGET_ACTION, time, GADGET_VIEW_SEQ_ACTION);
    m_flags |= GADGET_VIEW_FLAG_ACTION;
}

void IAgentView::CGadgetView::PlayIdle(uint32_t flags) {
    uint32_t index = m_model ? AvSeqPickVariant(m_model, GADGET_VIEW_SEQ_IDLE, 0) : AV_SEQ_NONE;
    // A model without an idle sequence falls back to a variant of sequence id 0; if that is
    // missing too, nothing is played but the action flag is still cleared.
    if (index == AV_SEQ_NONE && m_model)
        index = AvSeqPickVariant(m_model, 0, 0);
    if (index != AV_SEQ_NONE)
        ModelPlaySequenceIndex(m_model, index, GadgetViewSequenceFlags(flags, 4));
    m_flags &= ~GADGET_VIEW_FLAG_ACTION;
}

// Starts the launch animation and lists the trigger that releases the queued launches at its
// execute event. Call it before QueueLaunch if the projectile is to wait for the animation, since
// QueueLaunch looks for this trigger.
void IAgentView::CGadgetView::Launch() {
    uint32_t index = m_model ? AvSeqPickVariant(m_model, GADGET_VIEW_SEQ_LAUNCH, 0) : AV_SEQ_NONE;
    if (index == AV_SEQ_NONE) {
        LogMsg(LOG_SEVERITY_WARNING, "Gadget lacks launch animation");
        index = 0;
    }
    // Infinity marks "no event found". It stays so without a model, and the test below turns it
    // into a delay of 0, so a launch is not held back for ever.
    float time = INFINITY;
    if (m_model) {
        ModelPlaySequenceIndex(m_model, index, GADGET_VIEW_LAUNCH_FLAGS);
        time = AvSeqEventTime(m_model, index, GADGET_VIEW_EVENT_EXECUTE);
    }
    if (!isfinite(time)) {
        LogMsg(LOG_SEVERITY_WARNING, "Gadget launch animation lacks execute trigger");
        time = 0.0f;
    }
    CreateListedTrigger(TRIGGER_TYPE_GADGET_LAUNCH, time, 0);
}

// Stores one projectile for OnTrigger to launch. It joins the listed launch trigger if there is
// one; otherwise a trigger with no delay is made, and the projectile does not wait for an
// animation.
void IAgentView::CGadgetView::QueueLaunch(const MapPoint& point, float seconds, unsigned effectId, uint32_t key) {
    CTrigger* trigger = FindListedTrigger(TRIGGER_TYPE_GADGET_LAUNCH);
    if (!trigger)
        trigger = AvTriggerCreateForAgent(TRIGGER_TYPE_GADGET_LAUNCH, 0.0f, 0, nullptr, m_agentId);
    ActionChar* action = QueueAction(GADGET_VIEW_ACTION_LAUNCH);
    if (!action)
        return;
    // The order of these words is a contract with the launch case of OnTrigger, which reads the
    // flight time from 1, the effect from 2 and the target from 3 to 5. Times and coordinates are
    // bit patterns; the plane is a plain integer.
    action->payload[0] = key;
    action->payload[1] = GadgetViewBits(seconds);
    action->payload[2] = effectId;
    action->payload[3] = GadgetViewBits(point.x);
    action->payload[4] = GadgetViewBits(point.y);
    action->payload[5] = point.plane;
    if (trigger)
        CCharView::AttachActionToTrigger(trigger, action);
}

// Queues the arrival twice under one key: here, on the trigger that marks the end of the flight,
// and in the null character view, where the second record also carries word. When the trigger
// fires, the key finds that second record and releases it.
void IAgentView::CGadgetView::QueueArrival(uint32_t key, uint32_t word) {
    CTrigger* trigger = FindListedTrigger(TRIGGER_TYPE_PROJECTILE_ARRIVAL);
    if (!trigger)
        trigger = AvTriggerCreateForAgent(TRIGGER_TYPE_PROJECTILE_ARRIVAL, 0.0f, 0, nullptr, m_agentId);
    if (ActionChar* action = QueueAction(GADGET_VIEW_ACTION_ARRIVAL)) {
        action->payload[0] = key;
        if (trigger)
            CCharView::AttachActionToTrigger(trigger, action);
    }
    if (CCharView* null = CharViewNull()) {
        if (ActionChar* action = null->QueueAction(GADGET_VIEW_ACTION_ARRIVAL)) {
            action->payload[0] = key;
            action->payload[1] = word;
        }
    }
}

void IAgentView::CGadgetView::OnTrigger(CTrigger* trigger) {
    switch (trigger->type) {
        case TRIGGER_TYPE_GADGET_ACTION: {
            // The trigger's value must be the action sequence id that PlayAction put there; other
            // values release no loot.
            if (trigger->value != GADGET_VIEW_SEQ_ACTION)
                return;
            for (unsigned i = 0; i < s_gadgetViewSpawns.Count();) {
                const GadgetViewSpawn spawn = s_gadgetViewSpawns[i];
                if (spawn.gadget != m_agentId) {
                    ++i;
                    continue;
                }
                // The last entry fills the gap and i stays put, so the moved entry is tested too.
                // With A, B, C and a match on A the list becomes C, B and index 0 is read again.
                // The copy in spawn was taken before this overwrites the slot.
                s_gadgetViewSpawns[i] = s_gadgetViewSpawns[s_gadgetViewSpawns.Count() - 1];
                s_gadgetViewSpawns.Truncate(s_gadgetViewSpawns.Count() - 1);
                if (IAgentView* item = ManagerFindItemAgent(spawn.item))
                    ItemViewStartDrop(item, true);
                else
                    ItemViewUnannounce(spawn.item);     // its view, made later, is shown at once
            }
            return;
        }
        case TRIGGER_TYPE_PROJECTILE_ARRIVAL: {
            ActionChar* action = trigger->actions.Head();
            if (!action)
                return;
            // The key has to be read before the record is freed on the next line.
            CCharView::ReleaseNullViewAction(action->payload[0]);
            AvActionCharFree(action);
            return;
        }
        case TRIGGER_TYPE_GADGET_LAUNCH: {
            ActionChar* action = trigger->actions.Head();
            if (!action)
                return;
            const uint32_t* p = action->payload;
            // The flight time came in with the message, so it is cleaned here; the same value
            // drives both the projectile and the arrival trigger, which keeps them in step.
            const float flight = GadgetViewDelay(GadgetViewFloat(p[1]));
            MathVec3 start;
            GetActionPoint(GADGET_VIEW_KEY_PROJECTILE, &start);
            const MapPoint target = {GadgetViewFloat(p[3]), GadgetViewFloat(p[4]), p[5]};
            const float ground = MapGetAltitude(&target, 5.0f);
            // Where the map gives no finite altitude at the target, the projectile ends at height
            // 0.
            const MathVec3 end = {target.x, target.y, isfinite(ground) ? ground : 0.0f};
            wchar_t path[4] = {0};
            if (CharViewEffectPath(p[2], path))
                AvProjectileLaunch(path, &start, &end, flight, 0);
            // Listed even when the effect has no path and nothing flies, so that a later
            // QueueArrival finds it and its action is still released on time.
            CreateListedTrigger(TRIGGER_TYPE_PROJECTILE_ARRIVAL, flight, 0);
            AvActionCharFree(action);
            return;
        }
        default: return;
    }
}

void IAgentView::CGadgetView::FlushActions() {
    // The tail is noted before the first trigger fires, because firing may list new ones: a launch
    // adds an arrival trigger. The loop ends with the noted trigger, and whatever was added behind
    // it is cancelled at the end without firing.
    if (CTrigger* last = m_triggerList.Tail()) {
        for (;;) {
            CTrigger* t = m_triggerList.Head();
            if (!t)
                break;
            const bool end = t == last;
            if (AvTriggerFiresOnFlush(t->type))
                AvTriggerFire(t);
            else
                AvTriggerCancel(t);     // both take it out of the list
            if (end)
                break;
        }
    }
    // Actions go before the leftover triggers are cancelled. Both loops rely on each call taking
    // the head out of its list, or they would not end.
    while (ActionChar* action = m_actionQueue.Head())
        AvActionCharFree(action);
    while (CTrigger* t = m_triggerList.Head())
        AvTriggerCancel(t);
}

// Tints the emblem texture, or the armor texture when the model has no emblem. A model with
// neither is left alone.
void IAgentView::CGadgetView::SetTeamColor(unsigned teamColor) {
    if (!m_model)
        return;
    unsigned slot = GADGET_VIEW_BLIT_EMBLEM;
    HGrTexture texture = nullptr;
    ModelGetBlitTexture(m_model, slot, &texture, nullptr);
    if (!texture) {
        slot = GADGET_VIEW_BLIT_ARMOR;
        ModelGetBlitTexture(m_model, slot, &texture, nullptr);
    }
    if (!texture)
        return;
    // Restoring comes first so that the new colour is not adjusted on top of an earlier one. With
    // colour 0 the restore is all that happens.
    ModelRestoreBlitTexture(m_model, slot);
    GadgetViewTint(texture, teamColor);
    HandleClose(texture);
}

void IAgentView::CGadgetView::SetParty(uint32_t teamToken) {
    // The team comes from the server: a party the mission client does not
    // know leaves the model as it is.
    const uint32_t party = MissionCliGetGameParty(teamToken, 0);
    if (!party) {
        LogMsg(LOG_SEVERITY_WARNING, "Gadget view (agent %u): team %u has no party; no colours", m_agentId,
               teamToken);
        return;
    }
    const unsigned colour = MissionCliGetGamePartyColor(party);
    HGrTexture texture = nullptr;
    if (m_model)
        ModelGetBlitTexture(m_model, GADGET_VIEW_BLIT_EMBLEM, &texture, nullptr);
    // No texture handle is held on this path, so there is none to close; SetTeamColor then tries
    // the armor texture.
    if (!texture) {
        SetTeamColor(colour);
        return;
    }
    ModelRestoreBlitTexture(m_model, GADGET_VIEW_BLIT_EMBLEM);
    // A party with a record gets its tabard composed onto the emblem; one without gets just the
    // colour.
    if (const uint32_t* tabard = MissionCliGetGamePartyRecord(party))
        CompositeApplyTexture(texture, 0, tabard, colour);
    else
        GadgetViewTint(texture, colour);
    HandleClose(texture);
}

// Switching this on also drops both target marks, since TestFlags refuses the view from then on.
// Switching it off clears the flag but does not bring the marks back.
void IAgentView::CGadgetView::SetUntargetable(bool on) {
    if (!on) {
        m_flags &= ~GADGET_VIEW_FLAG_UNTARGETABLE;
        return;
    }
    m_flags |= GADGET_VIEW_FLAG_UNTARGETABLE;
    SetTargeted(false);
    SetSecondaryTarget(false);
}

void IAgentView::CGadgetView::GetSelectStyle(bool targeted, SelectStyle* style) {
    style->color = targeted ? GADGET_VIEW_SELECT_TARGETED : GADGET_VIEW_SELECT_PLAIN;
    style->art = 1;
}

void IAgentView::CGadgetView::GetLabel(Label* primary, Label* secondary) {
    // The name is asked for only when the client holds a record for the agent; otherwise the
    // label's text is 0. The label keeps the pointer itself as an integer, not a copy of the
    // characters.
    const wchar_t* name = GadgetCliGetRecord(m_agentId) ? GadgetCliGetGadgetName(m_agentId) : nullptr;
    *primary = Label{(uintptr_t)name, 0, GADGET_VIEW_LABEL_COLOR, GADGET_VIEW_LABEL_TRANSLUCENT, 0};
    if (secondary)
        secondary->text = 0;
}

bool IAgentView::CGadgetView::CollectModels(bool culled, float elapsed, TArray<HGrModel>* models) {
    if (culled)
        return false;
    // The fade is brought up to date before the opacity is read; a culled view has already
    // returned and skips both.
    UpdateFade();
    if (!m_opacity)
        return false;
    if (m_model)
        ModelDraw(m_model, elapsed, models, 0);
    // Set once the view has passed the culling and opacity tests. The ghosts need this flag, as
    // well as a model, before they use a view's action points.
    m_flags |= AV_FLAG_PICKABLE;
    return true;
}

// The weight is written as 0 whatever the answer. Either of the two selectable bits in the
// definition is enough.
unsigned IAgentView::CGadgetView::TestFlags(unsigned mask, float* weight) {
    if (weight)
        *weight = 0.0f;
    return (mask & AGENT_VIEW_TYPE_GADGET) && (m_defFlags & GADGET_VIEW_DEF_SELECTABLE) &&
                   !(m_flags & GADGET_VIEW_FLAG_UNTARGETABLE)
               ? 1u
               : 0u;
}

// ---- module ----

IAgentView::CGadgetView* GadgetViewCast(IAgentView* view) {
    // Null passes through as null. The type is compared first, and the dynamic_cast then rejects a
    // view that carries the gadget type but is of another class.
    return view && view->ViewType() == AGENT_VIEW_TYPE_GADGET ? dynamic_cast<IAgentView::CGadgetView*>(view)
                                                              : nullptr;
}

IAgentView::CGadgetView* GadgetViewFind(unsigned agentId) {
    return GadgetViewCast(ManagerFindGadgetAgent(agentId));
}

// An unknown definition still yields a view, just one without a model, so the result does not tell
// whether the gadget can be seen.
IAgentView* GadgetViewCreate(unsigned agentId, unsigned gadgetDef) {
    return new IAgentView::CGadgetView(agentId, gadgetDef);
}

void GadgetViewPlayAction(IAgentView* view, uint32_t flags) {
    if (CGadgetView* gadget = GadgetViewCast(view))
        gadget->PlayAction(flags);
}

void GadgetViewPlayIdle(IAgentView* view, uint32_t flags) {
    if (CGadgetView* gadget = GadgetViewCast(view))
        gadget->PlayIdle(flags);
}

void GadgetViewQueueLaunch(IAgentView* view, const MapPoint& point, float seconds, unsigned effectId, uint32_t key) {
    if (CGadgetView* gadget = GadgetViewCast(view))
        gadget->QueueLaunch(point, seconds, effectId, key);
}

void GadgetViewQueueArrival(IAgentView* view, uint32_t key, uint32_t word) {
    if (CGadgetView* gadget = GadgetViewCast(view))
        gadget->QueueArrival(key, word);
}

void GadgetViewLaunch(IAgentView* view) {
    if (CGadgetView* gadget = GadgetViewCast(view))
        gadget->Launch();
}

void GadgetViewSetTeamColor(IAgentView* view, unsigned teamColor) {
    if (CGadgetView* gadget = GadgetViewCast(view))
        gadget->SetTeamColor(teamColor);
}

void GadgetViewSetParty(IAgentView* view, uint32_t teamToken) {
    if (CGadgetView* gadget = GadgetViewCast(view))
        gadget->SetParty(teamToken);
}

void GadgetViewSetUntargetable(IAgentView* view, bool on) {
    if (CGadgetView* gadget = GadgetViewCast(view))
        gadget->SetUntargetable(on);
}

// A result of 0 can mean no gadget view, an unknown definition or a definition without flags.
uint32_t GadgetViewGetDefFlags(IAgentView* view) {
    CGadgetView* gadget = GadgetViewCast(view);
    return gadget ? gadget->m_defFlags : 0;
}

// The pair waits until the gadget's action trigger reaches OnTrigger. The item needs no view yet:
// if it still has none by then, it is unannounced instead of dropped.
void GadgetViewAddSpawn(unsigned itemAgent, unsigned gadgetAgent) {
    s_gadgetViewSpawns.Add({itemAgent, gadgetAgent});
}

unsigned GadgetViewSpawnCount() {
    return s_gadgetViewSpawns.Count();
}

// Pairs still waiting are forgotten without starting their drops.
void GadgetViewShutdown() {
    s_gadgetViewSpawns.Clear();
}
