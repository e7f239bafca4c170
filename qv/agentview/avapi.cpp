// Agent-view API.
#include "qv/agentview/avapi.h"

#include <stdio.h>
#include <string.h>

#include <cmath>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/map/map.h"
#include "engine/map/mapparams.h"
#include "engine/map/mapquery.h"
#include "qv/agentview/avcharanim.h"
#include "qv/agentview/avchardata.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avfootprint.h"
#include "qv/agentview/avframe.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avmap.h"
#include "qv/agentview/avselect.h"
#include "qv/agentview/avshadow.h"
#include "qv/agentview/avtrigger.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/composite/composite.h"
#include "qv/const/constchar.h"
#include "qv/mission/cli/missioncli.h"

namespace {

// Nested disables count downwards: the first sets -1, a second -2, and two enables bring it back
// to 0. Only the steps between 0 and -1 touch the views and the selection; the others just move
// the count.
int s_suppression;  // selection is enabled while this is at least 0
// Written by AgentViewEnterCinematic and read back by AgentViewResetAll, so it means something
// only between those two calls.
unsigned s_shadowModeBeforeCinematic;

}  // namespace

void AgentViewLogSaved() {
    LogMsg(LOG_SEVERITY_WARNING, "AgentView log saved to disk");
}

// Shadow is the one preference handled here. Another value asserts and, if the assertion returns,
// gives 0, which a caller cannot tell from a real shadow mode of 0.
unsigned AgentViewGetPref(unsigned pref) {
    if (pref != AGENT_VIEW_PREF_SHADOW) {
        AssertFail("No valid case for switch variable 'pref'", __FILE__, __LINE__);
        return 0;
    }
    return AvShadowGetMode();
}

// An unknown preference asserts and leaves the shadow mode as it was.
void AgentViewSetPref(unsigned pref, unsigned value) {
    if (pref != AGENT_VIEW_PREF_SHADOW) {
        AssertFail("No valid case for switch variable 'pref'", __FILE__, __LINE__);
        return;
    }
    AvShadowSetMode(value);
}

// Sets or clears the suppression mark on every view.
static void MarkAllViews(bool suppressed) {
    // The ids are collected first and each is then looked up again, so an id that no longer has a
    // view is skipped instead of dereferenced. The all-ones mask selects views of every type.
    TArray<unsigned> agents;
    AgentViewEnumAgents(0xFFFFFFFFu, &agents);
    for (unsigned i = 0; i < agents.Count(); ++i) {
        if (IAgentView* view = ManagerFindAgent(agents.Ptr()[i]))
            view->SetFlags(AV_FLAG_SUPPRESSED, suppressed);
    }
}

void AgentViewSelectionDisable() {
    // A nonzero count takes the short way: at -1 the selection is already suspended, so only the
    // depth grows, to -2. The views are not marked a second time.
    if (s_suppression) {
        --s_suppression;
        return;
    }
    // Selection is suspended before the views are marked, and AgentViewSelectionEnable undoes the
    // two in reverse order. The count moves to -1 last, so ManagerSelectionEnabled still answers
    // true while both calls run.
    AvSelectSuspend(true);
    MarkAllViews(true);
    s_suppression = -1;
}

void AgentViewSelectionEnable() {
    // Only the enable that matches the outermost disable acts: from -2 the count becomes -1 and
    // nothing else happens, from -1 it becomes 0 and the marks and the suspension are lifted.
    if (++s_suppression == 0) {
        MarkAllViews(false);
        AvSelectSuspend(false);
    }
}

bool ManagerSelectionEnabled() {
    return s_suppression >= 0;
}

// ---- item views ----

void AgentViewCreateItemView(unsigned agentId, unsigned itemId) {
    // An agent has one view at a time here, so a view of whatever type is removed first, with a
    // warning that gives its type. This happens before the new view is made: if ItemViewCreate
    // then returns null, the agent is left with no view.
    if (IAgentView* old = ManagerFindAgent(agentId)) {
        LogMsg(LOG_SEVERITY_WARNING, "Agentview type %d replaced by item", (int)old->ViewType());
        ManagerRemoveView(old);
    }
    if (IAgentView* view = ItemViewCreate(agentId, itemId)) {
        // A view that the manager refuses still belongs to this function and is deleted here. Once
        // registered it must be removed through the manager instead.
        if (!ManagerRegisterView(view))
            delete view;
    }
}

// The agent's item view; the item client may name an agent whose view
// could not be made: a note, no view.
static IAgentView* AvApiItemView(unsigned agentId, const char* what) {
    // The lookup accepts item views only, so an agent shown by a character or gadget view also
    // ends in the note. The text in what already names the call and the agent and is logged as it
    // stands.
    IAgentView* view = ManagerFindItemAgent(agentId);
    if (!view)
        LogMsg(LOG_SEVERITY_NOTE, "%s: no item view", what);
    return view;
}

void AgentViewDestroyItemView(unsigned agentId) {
    char what[64];
    snprintf(what, sizeof what, "AgentViewDestroyItemView(agent %u)", agentId);
    if (IAgentView* view = AvApiItemView(agentId, what))
        ItemViewRemove(view);
}

void AgentViewRefreshItemModel(unsigned agentId) {
    char what[64];
    snprintf(what, sizeof what, "AgentViewRefreshItemModel(agent %u)", agentId);
    if (IAgentView* view = AvApiItemView(agentId, what))
        ItemViewRefreshModel(view);
}

unsigned AgentViewGetAssignedItem(unsigned agentId) {
    // This is a plain query, so it uses the lookup directly and stays silent: 0 stands for an
    // agent without an item view.
    IAgentView* view = ManagerFindItemAgent(agentId);
    return view ? ItemViewGetItemId(view) : 0;
}

void AgentViewRefreshChar(unsigned agentId) {
    // In an outpost nothing is refreshed, whether the agent has a view or not.
    if (AvMapGetKind() == MISSION_MAP_OUTPOST)
        return;
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        view->RefreshCounted();
}

void AgentViewRefreshAllChars() {
    // AgentViewRefreshChar makes the same test for each agent; making it here too avoids gathering
    // the ids for nothing.
    if (AvMapGetKind() == MISSION_MAP_OUTPOST)
        return;
    TArray<unsigned> chars;
    AgentViewEnumAgents(AGENT_VIEW_TYPE_CHAR, &chars);
    for (unsigned i = 0; i < chars.Count(); ++i)
        AgentViewRefreshChar(chars.Ptr()[i]);
}

void AgentViewSetAssignedItem(unsigned agentId, unsigned assignedAgentId) {
    char what[80];
    // With both ids at their longest, ten digits each, the text takes 63 characters and the
    // terminator, so the 80 bytes hold it whole. snprintf would cut a longer text, not overrun the
    // buffer.
    snprintf(what, sizeof what, "AgentViewSetAssignedItem(agent %u, assigned %u)", agentId, assignedAgentId);
    if (IAgentView* view = AvApiItemView(agentId, what))
        ItemViewSetOwner(view, assignedAgentId);
}

void AgentViewSetItemOwner(unsigned itemAgentId, unsigned ownerAgentId) {
    char what[80];
    snprintf(what, sizeof what, "AgentViewSetItemOwner(agent %u, owner %u)", itemAgentId, ownerAgentId);
    IAgentView* view = AvApiItemView(itemAgentId, what);
    if (!view)
        return;
    // The pick-up needs a character view to go to. When the new owner has none, the item's view is
    // removed at once instead of being left behind.
    if (CharViewFind(ownerAgentId))
        ItemViewPickUp(view, ownerAgentId);
    else
        ItemViewRemove(view);
}

void AgentViewAnnounceDroppedItem(unsigned value, unsigned agentId) {
    // The announcement is made whether or not the source agent has a view. Only after it does the
    // type of the source's view decide who records the item: the character views, the gadget view,
    // or nobody for other types.
    ItemViewAnnounce(value);
    IAgentView* source = ManagerFindAgent(agentId);
    if (!source)
        return;
    if (source->ViewType() == AGENT_VIEW_TYPE_CHAR)
        IAgentView::CCharView::RegisterItemView(value, agentId);
    else if (source->ViewType() == AGENT_VIEW_TYPE_GADGET)
        GadgetViewAddSpawn(value, agentId);
}

// ---- character views ----

// False when no character view could be made.
static bool CreateCharView(unsigned agentId, unsigned value, unsigned extra) {
    // CharCliPrepareAgentView runs as an argument, so the character client has done its part
    // before CharViewCreate starts.
    IAgentView* view = CharViewCreate(agentId, value, CharCliPrepareAgentView(agentId), extra);
    if (!view)
        return false;
    // Until registration succeeds the view is owned here, so a refusal deletes it and counts as a
    // failure for the caller's warning.
    if (!ManagerRegisterView(view)) {
        delete view;
        return false;
    }
    // Selection and user interface hear of the view only after it is registered, so both can look
    // it up by agent id. Selection comes first, ahead of the broadcast.
    AvSelectOnViewCreated(agentId);
    FrameBroadcastMessage(AV_UI_VIEW_CREATED, agentId, 0);
    return true;
}

// Same path as AgentViewCreateCharView2 with an extra of 0. A failure is logged and not reported
// to the caller.
void AgentViewCreateCharView(unsigned agentId, unsigned value) {
    if (!CreateCharView(agentId, value, 0))
        LogMsg(LOG_SEVERITY_WARNING, "AgentViewCreateCharView(agent %u, value 0x%08X): no view", agentId, value);
}

void AgentViewCreateCharView2(unsigned agentId, unsigned value, unsigned extra) {
    if (!CreateCharView(agentId, value, extra))
        LogMsg(LOG_SEVERITY_WARNING, "AgentViewCreateCharView2(agent %u, value 0x%08X, extra %u): no view", agentId,
               value, extra);
}

// The item views and the label bits of the views whose focus changed.
static void RefreshAfterFocus(unsigned oldFocus, unsigned newFocus) {
    // Callers run this after the manager's focus has changed. All item views are refreshed, while
    // the label masks are reapplied only to the views that lost or gained the focus.
    TArray<unsigned> items;
    AgentViewEnumAgents(AGENT_VIEW_TYPE_ITEM, &items);
    for (unsigned i = 0; i < items.Count(); ++i) {
        if (IAgentView* view = ManagerFindItemAgent(items.Ptr()[i]))
            ItemViewRefresh(view);
    }
    if (IAgentView* view = ManagerFindAgent(oldFocus))
        ManagerApplyLabelMasks(view);
    // Equal ids mean there is one view to update, and it was handled just above.
    // AgentViewSetMarker relies on this by passing the old agent twice, since a marker brings no
    // new focus agent.
    if (newFocus != oldFocus) {
        if (IAgentView* view = ManagerFindAgent(newFocus))
            ManagerApplyLabelMasks(view);
    }
}

void AgentViewSetSelectedAgent(unsigned agentId) {
    // The old focus has to be read before ManagerSetFocus overwrites it; it is needed both to
    // unfocus the old view and for the refresh at the end.
    unsigned old = ManagerGetFocusAgent();
    if (IAgentView* view = ManagerFindCharAgent(old))
        CharViewSetFocus(view, false);
    // Off comes before on, so selecting the agent that already has the focus ends with its view
    // focused. In the opposite order it would end unfocused.
    if (IAgentView* view = ManagerFindCharAgent(agentId))
        CharViewSetFocus(view, true);
    // Agent and marker focus exclude each other: this call passes marker 0, and AgentViewSetMarker
    // passes agent 0 with its marker.
    ManagerSetFocus(agentId, 0);
    // The flag is clear only while the focus is on the local player's own character, and it is
    // worked out afresh at each selection.
    if (agentId == CharCliGetPlayerAgentId(MissionCliGetPlayerId()))
        ManagerClearFlags(MANAGER_FLAG_NOT_PLAYER_CAMERA);
    else
        ManagerSetFlags(MANAGER_FLAG_NOT_PLAYER_CAMERA);
    RefreshAfterFocus(old, agentId);
    // Broadcast last, so listeners that ask the manager or the views find the new focus already in
    // place.
    FrameBroadcastMessage(AV_UI_FOCUS_CHANGED, agentId, 0);
}

void AgentViewSetMarker(unsigned markerId) {
    // The marker comes from the server: one the character client does not
    // hold is logged and changes nothing.
    CharMarkerOut marker;
    // The marker is fetched before anything is touched, which is what lets an unknown id leave the
    // current focus intact.
    if (!CharCliGetMarker(markerId, &marker)) {
        LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetMarker(marker %u): no such marker", markerId);
        return;
    }
    unsigned old = ManagerGetFocusAgent();
    if (IAgentView* view = ManagerFindCharAgent(old))
        CharViewSetFocus(view, false);
    // A marker is never the player's own agent, so the flag is set without the comparison that
    // AgentViewSetSelectedAgent makes.
    ManagerSetFlags(MANAGER_FLAG_NOT_PLAYER_CAMERA);
    ManagerSetFocus(0, markerId);
    AvMarkerMessage message;
    message.markerId = markerId;
    // The first two location words hold the bits of floats, so they are copied byte for byte; an
    // assignment would convert the integer to a number. The third and fourth words are passed on
    // as integers, and the third is also the plane of the map point.
    memcpy(&message.x, &marker.location[0], sizeof(float));
    memcpy(&message.y, &marker.location[1], sizeof(float));
    message.word2 = marker.location[2];
    message.word3 = marker.location[3];
    MapPoint point = {message.x, message.y, marker.location[2]};
    float altitude = 0.0f;
    MathVec3 normal;
    // The map is tested first so that no altitude is queried without one. With no map or a failed
    // query the altitude is set to 0 again, whatever the query may have written, and the reference
    // point still gets the marker's x and y.
    if (!MapGetCurrent() || !MapQueryAltitude(&point, 0.0f, &altitude, &normal))
        altitude = 0.0f;
    ManagerSetReferencePoint(MathVec3{message.x, message.y, altitude});
    RefreshAfterFocus(old, old);
    // The message travels as the address of a local variable, so it is valid only during the
    // broadcast. A listener that needs it later has to copy it.
    FrameBroadcastMessage(AV_UI_FOCUS_MARKER, (uintptr_t)&message, 0);
}

// ---- feeding a character's view: actions ----

// Payload words carry floats as their bits.
static uint32_t AvApiBits(float value) {
    // memcpy keeps the bit pattern: 1.0f becomes 0x3F800000, where a cast to uint32_t would give
    // 1. Whoever reads the payload has to turn the bits back in the same way.
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

// An action on the agent's character view with up to three payload words
// (the critical flag of kinds 3 and 21 is the queueing's); none without a
// view, and then a warning when the kind needs one.
static IAgentView::ActionChar* AvApiQueueAction(unsigned agentId, unsigned kind, uint32_t p0 = 0, uint32_t p1 = 0,
                                                uint32_t p2 = 0, bool needsView = false) {
    IAgentView::CCharView* view = CharViewFind(agentId);
    if (!view) {
        // Kinds 9 and 27 ask for this warning. For the other kinds a missing view is ordinary and
        // the action is dropped in silence.
        if (needsView)
            LogMsg(LOG_SEVERITY_WARNING, "Action %u (agent %u, %u, %u): no character view", kind, agentId, p0, p1);
        return nullptr;
    }
    IAgentView::ActionChar* action = view->QueueAction(kind);
    // QueueAction may give no action, and then there is nothing to fill. Otherwise all three words
    // are written, so those a caller leaves out become 0. Kinds with more words fill the rest
    // through the returned pointer.
    if (action) {
        action->payload[0] = p0;
        action->payload[1] = p1;
        action->payload[2] = p2;
    }
    return action;
}

// The agent id comes back whether or not an action was queued, so the result says nothing about
// success. Kinds 1, 17, 18 and 22 answer in the same way.
unsigned AgentViewCharQueueAction0(unsigned agentId) {
    AvApiQueueAction(agentId, 0);
    return agentId;
}

unsigned AgentViewCharQueueAction1(unsigned agentId) {
    AvApiQueueAction(agentId, 1);
    return agentId;
}

void AgentViewCharQueueAction2(unsigned agentId) {
    AvApiQueueAction(agentId, 2);
}

void AgentViewCharQueueAction3(unsigned agentId, unsigned targetAgent, unsigned variant) {
    // The variant goes into the third word and the second stays 0. Kind 21 has the same layout,
    // with the skill in the third word.
    AvApiQueueAction(agentId, 3, targetAgent, 0, variant);
}

void AgentViewCharQueueAction5(unsigned agentId, uint32_t sequenceId, unsigned variant, uint32_t flags) {
    // The payload order differs from the parameter order: flags take the second word and the
    // variant the third.
    AvApiQueueAction(agentId, 5, sequenceId, flags, variant);
}

void AgentViewCharQueueAction6(unsigned agentId, uint32_t word, unsigned count) {
    AvApiQueueAction(agentId, 6, word, count);
}

void AgentViewCharQueueAction7(unsigned agentId, uint32_t sequenceId, unsigned count) {
    AvApiQueueAction(agentId, 7, sequenceId, count);
}

void AgentViewCharQueueAction8(unsigned agentId, uint32_t sequenceId, unsigned count) {
    AvApiQueueAction(agentId, 8, sequenceId, count);
}

void AgentViewCharQueueAction9(unsigned agentId, unsigned hand, unsigned itemId) {
    AvApiQueueAction(agentId, 9, hand, itemId, 0, true);
}

void AgentViewCharQueueAction11(unsigned agentId, const MapPoint& point, float seconds, unsigned effectId,
                                uint32_t key) {
    // The payload order is key, seconds, effect, x, y, plane, which is not the order of the
    // parameters. The helper writes the first three words; the other three are added only if an
    // action came back.
    if (IAgentView::ActionChar* action = AvApiQueueAction(agentId, 11, key, AvApiBits(seconds), effectId)) {
        action->payload[3] = AvApiBits(point.x);
        action->payload[4] = AvApiBits(point.y);
        action->payload[5] = point.plane;
    }
}

void AgentViewCharQueueAction12(unsigned agentId, uint32_t key, uint32_t word) {
    AvApiQueueAction(agentId, 12, key, word);
}

void AgentViewCharQueueAction13(unsigned agentId, uint32_t word) {
    AvApiQueueAction(agentId, 13, word);
}

void AgentViewCharQueueAction15(unsigned agentId) {
    AvApiQueueAction(agentId, 15);
}

unsigned AgentViewCharQueueAction17(unsigned agentId) {
    AvApiQueueAction(agentId, 17);
    return agentId;
}

unsigned AgentViewCharQueueAction18(unsigned agentId) {
    AvApiQueueAction(agentId, 18);
    return agentId;
}

void AgentViewCharQueueAction19(unsigned agentId) {
    AvApiQueueAction(agentId, 19);
}

void AgentViewCharQueueAction21(unsigned agentId, unsigned targetAgent, unsigned skillId) {
    AvApiQueueAction(agentId, 21, targetAgent, 0, skillId);
}

unsigned AgentViewCharQueueAction22(unsigned agentId) {
    AvApiQueueAction(agentId, 22);
    return agentId;
}

void AgentViewCharQueueAction23(unsigned agentId) {
    AvApiQueueAction(agentId, 23);
}

void AgentViewCharQueueAction24(unsigned agentId, float seconds) {
    // The time travels as float bits, so 2.0f is stored as 0x40000000 and not as 2.
    AvApiQueueAction(agentId, 24, AvApiBits(seconds));
}

void AgentViewCharQueueAction25(unsigned agentId, unsigned targetAgent, unsigned skillId) {
    AvApiQueueAction(agentId, 25, targetAgent, skillId);
}

void AgentViewCharQueueAction27(unsigned agentId, unsigned hand) {
    // The hand is in the first word, as in kind 9, and the item word stays 0.
    // AgentViewCharQueueFacing fills both kinds with this same layout.
    AvApiQueueAction(agentId, 27, hand, 0, 0, true);
}

void AgentViewSetCritical(unsigned agentId) {
    // The view is only tested for. CharViewSetCritical takes no agent, so the mark set here is not
    // tied to this agent by the call.
    if (CharViewFind(agentId))
        CharViewSetCritical(1);
}

void AgentViewRunAfterActions(void (*procedure)()) {
    IAgentView::CCharView::RunAfterActions(procedure);
}

// ---- feeding a character's view: effects ----

// An effect on the agent's character view with up to two payload words
// (none without a view).
static IAgentView::EffectChar* AvApiQueueEffect(unsigned agentId, unsigned kind, uint32_t e0 = 0, uint32_t e1 = 0) {
    // Unlike the actions, an effect without a character view is dropped with no log for any kind.
    IAgentView::CCharView* view = CharViewFind(agentId);
    if (!view)
        return nullptr;
    IAgentView::EffectChar* effect = view->QueueEffect(kind);
    // Two words are enough for the kinds sent through here. Kind 10 needs five and fills them
    // itself in AgentViewQueueEffect10.
    if (effect) {
        effect->payload[0] = e0;
        effect->payload[1] = e1;
    }
    return effect;
}

void AgentViewCharQueueEffect0(unsigned agentId, unsigned auraId, unsigned on) {
    AvApiQueueEffect(agentId, 0, auraId, on);
}

void AgentViewCharQueueEffect1(unsigned agentId) {
    AvApiQueueEffect(agentId, 1);
}

void AgentViewCharNotifyTriggers(unsigned agentId, unsigned comboState) {
    IAgentView::CCharView* view = CharViewFind(agentId);
    if (!view)
        return;
    // A newer combo state replaces the one still waiting.
    for (IAgentView::EffectChar* e = view->m_effectQueue.Tail(); e; e = view->m_effectQueue.Prev(e)) {
        // The search runs from the newest effect backwards and frees the first of code 3 it meets.
        // Leaving the loop right then matters, because the next step would read the effect just
        // freed.
        if (e->code == 3) {
            AvEffectCharFree(e);
            break;
        }
    }
    // A nonzero state waits its turn in the effect queue. A state of 0 is not queued: the field is
    // cleared and the listeners are told at once, and since the waiting effect is already gone it
    // cannot bring the old state back later.
    if (comboState) {
        AvApiQueueEffect(agentId, 3, comboState);
        return;
    }
    view->m_comboState = 0;
    FrameBroadcastMessage(AV_UI_CHAR_COMBO, agentId, 0);
}

void AgentViewCharQueueEffect4(unsigned agentId, unsigned a) {
    AvApiQueueEffect(agentId, 4, a);
}

void AgentViewCharQueueEffect5(unsigned agentId, unsigned a, unsigned b) {
    AvApiQueueEffect(agentId, 5, a, b);
}

void AgentViewCharQueueEffect7(unsigned agentId, unsigned otherAgent, unsigned outcome) {
    AvApiQueueEffect(agentId, 7, otherAgent, outcome);
}

void AgentViewCharQueueEffect8(unsigned agentId, unsigned a) {
    AvApiQueueEffect(agentId, 8, a);
}

void AgentViewCharQueueEffect9(unsigned agentId, unsigned targetAgent, unsigned effectId) {
    AvApiQueueEffect(agentId, 9, targetAgent, effectId);
}

void AgentViewQueueEffect10(const MapPoint& point, uint32_t word, unsigned effectId, unsigned seconds,
                            unsigned teamColor) {
    // The effect belongs to a point on the map and not to an agent, so the null character view
    // carries it. Without that view nothing is played.
    IAgentView::CCharView* null = CharViewNull();
    if (!null)
        return;
    IAgentView::EffectChar* effect = null->QueueEffect(10);
    if (!effect)
        return;
    effect->payload[0] = word;
    effect->payload[1] = effectId;
    effect->payload[2] = AvApiBits(point.x);
    effect->payload[3] = AvApiBits(point.y);
    // Three values share one word: the plane in the low 16 bits, the seconds in the next 8, the
    // team color in the top 8. Seconds are capped at 255 so that they cannot spill into the color.
    // Plane 3, 300 seconds and color 2 give 0x02FF0003.
    effect->payload[4] = (point.plane & 0xFFFFu) | (seconds < 255 ? seconds : 255u) << 16 | (teamColor & 0xFFu) << 24;
    // An effect that QueueEffect gave an anchor stays in its place in the queue. Only one without
    // an anchor goes on to be played immediately.
    if (effect->anchor)
        return;
    // Played now, ahead of what the null view still holds for actions.
    null->m_effectQueue.Unlink(effect);
    // Unlinking first and linking at the head puts the new effect in front, so PlayEffects reaches
    // it before those queued earlier.
    null->m_effectQueue.LinkHead(effect);
    null->PlayEffects();
}

void AgentViewCharQueueEffect13(unsigned agentId, uint32_t word, unsigned number) {
    AvApiQueueEffect(agentId, 13, word, number);
}

void AgentViewCharQueueEffect19(unsigned agentId, float seconds) {
    AvApiQueueEffect(agentId, 19, AvApiBits(seconds));
}

// ---- character data ----

// Agent 0 is never a character: its writers log and change nothing.
static bool AvApiAgentValid(unsigned agentId, const char* what) {
    if (agentId)
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "%s(agent 0): no such agent", what);
    return false;
}

// The record's stat (created with the record), null for a stat past the
// two (logged).
static IAgentView::CCharData::Stat* AvApiStat(IAgentView::CCharData* data, unsigned agentId, unsigned stat,
                                              const char* what) {
    // The range is tested before the record, so a bad stat is logged even when there is no record.
    // A missing record gives null with no log.
    if (stat >= AV_CHAR_STATS) {
        LogMsg(LOG_SEVERITY_WARNING, "%s(agent %u, stat %u): no such stat", what, agentId, stat);
        return nullptr;
    }
    return data ? &data->stats[stat] : nullptr;
}

void AgentViewClearSummary(unsigned agentId) {
    CharDataResetAgent(agentId);
}

void AgentViewSetStatAnimated(unsigned agentId, unsigned sourceAgent, float amount, unsigned skillId, uint32_t flags) {
    if (!AvApiAgentValid(agentId, "AgentViewSetStatAnimated"))
        return;
    // The stat writers below share this shape: with a character view the change goes through the
    // view, without one it goes straight to the agent's data. The source agent and the skill
    // matter only to the view and are dropped on the other path.
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        CharViewQueueHealthChange(view, sourceAgent, amount, skillId, flags);
    else
        CharDataAddShownHealth(agentId, amount, flags);
}

void AgentViewSetStatAnimatedB(unsigned agentId, unsigned sourceAgent, unsigned stat, float amount, uint32_t word,
                               uint32_t flags) {
    if (!AvApiAgentValid(agentId, "AgentViewSetStatAnimatedB"))
        return;
    // Without a view the source agent and the extra word have no use, and only stat, amount and
    // flags reach the data.
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        CharViewQueueStatChange(view, sourceAgent, stat, amount, word, flags);
    else
        CharDataAddShown(agentId, stat, amount, flags);
}

void AgentViewSetStatPair(unsigned agentId, unsigned stat, float value, float rate) {
    if (!AvApiAgentValid(agentId, "AgentViewSetStatPair"))
        return;
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        CharViewQueueStatValue(view, stat, value, rate);
    else
        CharDataSetStatValue(agentId, stat, value, rate);
}

void AgentViewSetStatValue(unsigned agentId, unsigned stat, float value) {
    if (!AvApiAgentValid(agentId, "AgentViewSetStatValue"))
        return;
    IAgentView::CCharView* view = CharViewFind(agentId);
    // A view's own record is used when there is one, otherwise the agent's record from the
    // character data. The view's pointer may be null, which AvApiStat turns into a null stat.
    IAgentView::CCharData* data = view ? view->m_data : CharDataGet(agentId);
    if (IAgentView::CCharData::Stat* s = AvApiStat(data, agentId, stat, "AgentViewSetStatValue"))
        s->value = value;
    // This setter does not queue: it writes the record and the view's visible copy together, so
    // the new value shows at once. The range is tested again because a null stat above may mean a
    // missing record as well as a bad index.
    if (view && stat < AV_CHAR_STATS)
        view->m_dataVisible.stats[stat].value = value;
}

void AgentViewSetStatWord(unsigned agentId, unsigned stat, uint32_t maximum) {
    if (!AvApiAgentValid(agentId, "AgentViewSetStatWord"))
        return;
    // With a view the maximum is queued there and the range test below is not reached; it guards
    // only the direct write.
    if (IAgentView::CCharView* view = CharViewFind(agentId)) {
        CharViewQueueStatMaximum(view, stat, maximum);
        return;
    }
    IAgentView::CCharData* data = CharDataGet(agentId);
    IAgentView::CCharData::Stat* s = AvApiStat(data, agentId, stat, "AgentViewSetStatWord");
    if (!s)
        return;
    // A non-null stat proves that data is non-null, since AvApiStat returns a stat only from a
    // record. For a dead character the maximum is stored alone; for a living one StatSetMaximum
    // does the change.
    if (data->status & CHAR_STATUS_DEAD)
        s->maximum = maximum;
    else
        StatSetMaximum(s, maximum);
}

void AgentViewSetStatRate(unsigned agentId, unsigned stat, float rate) {
    if (!AvApiAgentValid(agentId, "AgentViewSetStatRate"))
        return;
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        CharViewQueueShownRate(view, stat, rate);
    else
        CharDataSetStatShownRate(agentId, stat, rate);
}

void AgentViewSetEnergy(unsigned agentId, unsigned stat, float amount) {
    // Agent 0 is not filtered here, unlike in the other stat writers.
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        CharViewQueueEnergyShown(view, stat, amount);
    else
        CharDataAddShownEnergy(agentId, stat, amount);
}

void AgentViewSetSummaryFlags(unsigned agentId, uint32_t flags) {
    if (!AvApiAgentValid(agentId, "AgentViewSetSummaryFlags"))
        return;
    // The view path differs from AgentViewSetSummaryFlagsNotify only in the last argument, 17 here
    // and 18 there. Without a view this one sets the status and the other changes it through
    // CharDataChangeStatus.
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        CharViewQueueStatus(view, flags, 17);
    else
        CharDataSetStatus(agentId, flags, true);
}

void AgentViewSetSummaryFlagsNotify(unsigned agentId, uint32_t flags) {
    if (!AvApiAgentValid(agentId, "AgentViewSetSummaryFlagsNotify"))
        return;
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        CharViewQueueStatus(view, flags, 18);
    else
        CharDataChangeStatus(agentId, flags, true);
}

void AgentViewSetSummaryWord(unsigned agentId, unsigned guild) {
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        CharViewSetGuild(view, guild);
    else
        CharDataSetGuild(agentId, guild);
}

// Works only on an existing view and writes at once: the record if there is one, then the visible
// copy, and the tint last, after both hold the new guild. AgentViewSetSummaryWord, by contrast,
// also stores the guild for agents without a view.
void AgentViewCharSetSummaryWord(unsigned agentId, unsigned guild) {
    IAgentView::CCharView* view = CharViewFind(agentId);
    if (!view)
        return;
    if (view->m_data)
        view->m_data->guild = (uint16_t)guild;
    // Only the low 16 bits are kept, as in the record: 0x12345 is stored as 0x2345.
    view->m_dataVisible.guild = (uint16_t)guild;
    view->ApplyTint();
}

void AgentViewSetProfessions(unsigned agentId, unsigned primary, unsigned secondary) {
    if (!AvApiAgentValid(agentId, "AgentViewSetProfessions"))
        return;
    // The professions come from the server (a player's arrival, an agent's
    // professions); the windows name them from the profession table, so one
    // past it is kept as none.
    if (primary >= CHAR_PROFESSIONS || secondary >= CHAR_PROFESSIONS) {
        // Logged before the correction, so the warning shows the values as they arrived.
        LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetProfessions(agent %u): professions %u/%u past the table; kept as none",
               agentId, primary, secondary);
        // Each profession is judged alone: a valid primary survives a secondary past the table,
        // and only the secondary becomes 0.
        if (primary >= CHAR_PROFESSIONS)
            primary = 0;
        if (secondary >= CHAR_PROFESSIONS)
            secondary = 0;
    }
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        CharViewSetProfessions(view, primary, secondary);
    else
        CharDataSetProfessions(agentId, primary, secondary);
}

void AgentViewSetSummaryByte4(unsigned agentId, unsigned level) {
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        CharViewSetLevel(view, level, true);
    else
        CharDataSetLevel(agentId, level);
}

// Differs from AgentViewSetSummaryByte4 only in the false passed to the view; for an agent without
// a view the two do the same.
void AgentViewSetSummaryByte4Quiet(unsigned agentId, unsigned level) {
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        CharViewSetLevel(view, level, false);
    else
        CharDataSetLevel(agentId, level);
}

void AgentViewSetTeamColor(unsigned agentId, unsigned teamColor) {
    if (!AvApiAgentValid(agentId, "AgentViewSetTeamColor"))
        return;
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        CharViewSetTeamColor(view, teamColor);
    else
        CharDataSetTeamColor(agentId, teamColor);
}

void AgentViewSetSummaryByte7(unsigned agentId, unsigned variant) {
    if (!AvApiAgentValid(agentId, "AgentViewSetSummaryByte7"))
        return;
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        CharViewSetPoseVariant(view, variant);
    else
        CharDataSetPoseVariant(agentId, variant);
}

// ---- other operations of a character's view ----

// The agent's character view; the server names agents that may have none:
// those needing one log a warning.
static IAgentView::CCharView* AvApiCharView(unsigned agentId, const char* what) {
    IAgentView::CCharView* view = CharViewFind(agentId);
    if (!view)
        LogMsg(LOG_SEVERITY_WARNING, "%s(agent %u): no character view", what, agentId);
    return view;
}

void AgentViewSetTeamTintEnabled(unsigned agentId, unsigned enabled) {
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        view->SetTeamTintEnabled(enabled != 0);
}

void AgentViewGetCharModels(unsigned agentId, HModel* first, HModel* second) {
    // Both results are cleared before the lookup, so a caller gets null for a missing view or
    // composite and never an old value. Either pointer may be null when that model is not wanted.
    if (first)
        *first = nullptr;
    if (second)
        *second = nullptr;
    IAgentView::CCharView* view = CharViewFind(agentId);
    if (!view)
        return;
    if (first && view->m_composite)
        *first = CompositeGetModel(view->m_composite);
    if (second && view->m_compositeAlt)
        *second = CompositeGetModel(view->m_compositeAlt);
}

void AgentViewCreateCharPreview(unsigned agentId, HComposite* composite) {
    if (!composite)
        return;
    *composite = nullptr;
    IAgentView::CCharView* view = CharViewFind(agentId);
    if (!view)
        return;
    HModel model = nullptr;
    // The call hands back a model and a composite. Only the composite goes to the caller, so the
    // model's handle is closed here; otherwise it would stay open with nobody holding it.
    view->CreatePreviewComposite(&model, composite);
    if (model)
        HandleClose(model);
}

void AgentViewCharStopAnim(unsigned agentId, uint32_t sequenceId) {
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        StopOverlaySequence(view, sequenceId);
}

// No state is passed: the call rebuilds the character's model from what the view already holds.
void AgentViewCharSetState(unsigned agentId) {
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        view->RebuildCharModel();
}

// The links are the NPC marker: this call shows the marker of the given kind, and
// AgentViewCharClearLinks hides it.
void AgentViewCharUpdateLinks(unsigned agentId, unsigned markerKind) {
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        view->ShowNpcMarker(markerKind);
}

void AgentViewCharClearLinks(unsigned agentId) {
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        view->HideNpcMarker();
}

void AgentViewCharSetGlow(unsigned agentId, unsigned glow) {
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        view->SetGlow(glow);
}

void AgentViewCharBeginTransform(unsigned agentId, uint32_t compositeKind) {
    if (IAgentView::CCharView* view = AvApiCharView(agentId, "AgentViewCharBeginTransform"))
        view->BeginTransform(compositeKind);
}

void AgentViewCharEndTransform(unsigned agentId) {
    if (IAgentView::CCharView* view = AvApiCharView(agentId, "AgentViewCharEndTransform"))
        view->EndTransform();
}

void AgentViewPlayCharSound(unsigned agentId, const wchar_t* file, uint32_t flags) {
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        view->PlayCharSound(file, flags);
}

// Both numbers must pass or neither is used. The test is written as a negated greater-than, so a
// NaN, for which every ordering comparison is false, is refused along with 0, negatives and
// infinity.
void AgentViewCharSetSpeedModifier(unsigned agentId, float interval, float modifier) {
    IAgentView::CCharView* view = AvApiCharView(agentId, "AgentViewCharSetSpeedModifier");
    if (!view)
        return;
    // The server's two floats: an attack needs a positive, finite interval
    // and modifier; anything else keeps the old ones.
    if (!(interval > 0.0f && std::isfinite(interval)) || !(modifier > 0.0f && std::isfinite(modifier))) {
        LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharSetSpeedModifier(agent %u, %g, %g): refused", agentId,
               (double)interval, (double)modifier);
        return;
    }
    view->SetAttackSpeed(interval, modifier);
}

// ---- map flags, mannequins, music ----

void AgentViewSetMapFlag(unsigned flag, const MapPoint& point) {
    FlagSet(flag, point);
}

void AgentViewClearMapFlag(unsigned flag) {
    FlagClear(flag);
}

void AgentViewMannequinSetup(unsigned index, uint32_t appearance, unsigned count, const uint32_t* ids,
                             const uint32_t* colors, const uint32_t* tints) {
    MannequinSetup(index, appearance, count, ids, colors, tints);
}

void AgentViewMannequinRemove(unsigned index) {
    MannequinRemove(index);
}

void AgentViewMannequinSetValue(unsigned index, const float* position, const float* facing) {
    MannequinSetPlacement(index, position, facing);
}

void AgentViewPlayMusicCue(unsigned cue) {
    AvMusicPlayCue(cue);
}

// ---- cinematics ----

void AgentViewEnterCinematic() {
    ManagerSetFlags(MANAGER_FLAG_CINEMATIC);
    // Counts as one more disable, so a suspension made elsewhere outlives the cinematic: from -1
    // this goes to -2, and AgentViewResetAll returns it to -1 with selection still off.
    AgentViewSelectionDisable();
    // The mode has to be saved before the next line replaces it with 1.
    s_shadowModeBeforeCinematic = AvShadowGetMode();
    AvShadowSetMode(1);
}

// Counterpart of AgentViewEnterCinematic: it clears the flag, gives back one selection disable and
// restores the saved shadow mode, so the two calls belong in pairs.
void AgentViewResetAll() {
    ManagerClearFlags(MANAGER_FLAG_CINEMATIC);
    AgentViewSelectionEnable();
    // Each character view stops its special sequence and faces as the
    // character client says.
    TArray<unsigned> chars;
    AgentViewEnumAgents(AGENT_VIEW_TYPE_CHAR, &chars);
    for (unsigned i = 0; i < chars.Count(); ++i) {
        // Every id listed as a character should have a character view. One that does not asserts
        // and is skipped, and the remaining characters are still reset.
        if (!CharViewFind(chars.Ptr()[i])) {
            AssertFail("charAgent", __FILE__, __LINE__);
            continue;
        }
        AgentViewCharStopSequence(chars.Ptr()[i]);
        // A facing of 0 queues the items that the character client holds for the two hands, which
        // puts them back after the sequence has been stopped.
        AgentViewCharQueueFacing(chars.Ptr()[i], 0);
    }
    AvShadowSetMode(s_shadowModeBeforeCinematic);
}

// ---- views of any kind ----

bool AgentViewIsAgentValid(unsigned agentId) {
    // A view alone is not enough: the engine must also count the agent as active.
    return ManagerFindAgent(agentId) && AgentIsActive(agentId);
}

// For getters whose caller must name an agent with a view. The null is still returned after the
// assertion, so each caller has its own fallback, zeros for the getters.
static IAgentView* ViewOrAssert(unsigned agentId) {
    IAgentView* view = ManagerFindAgent(agentId);
    if (!view)
        AssertFail("ptr", __FILE__, __LINE__);
    return view;
}

void AgentViewGetPosition(MathVec3* out, unsigned agentId) {
    IAgentView* view = ViewOrAssert(agentId);
    *out = view ? view->Position() : MathVec3{0.0f, 0.0f, 0.0f};
}

float AgentViewGetHeight(unsigned agentId) {
    IAgentView* view = ViewOrAssert(agentId);
    return view ? view->Height() : 0.0f;
}

void AgentViewGetCameraPair(MathVec2* out, unsigned agentId) {
    IAgentView* view = ViewOrAssert(agentId);
    *out = view ? view->FacingDirection() : MathVec2{0.0f, 0.0f};
}

void AgentViewGetVelocity(MathVec3* out, unsigned agentId) {
    IAgentView* view = ViewOrAssert(agentId);
    if (view)
        view->GetVelocity(out);
    else
        *out = MathVec3{0.0f, 0.0f, 0.0f};
}

void AgentViewSetViewByte(unsigned agentId, uint8_t value) {
    if (IAgentView* view = ViewOrAssert(agentId))
        view->SetMaxOpacity(value);
}

// The array parameter is really a pointer, so the caller must supply room for two values; both are
// written through it.
const uint16_t* AgentViewGetMinimapBuffer(unsigned size[2]) {
    return AvFootprintGetTrailGrid(&size[0], &size[1]);
}

// ---- characters ----

static void GetStatOf(unsigned agentId, unsigned stat, AvStatRecord* out) {
    if (!out) {
        AssertFail("stat", __FILE__, __LINE__);
        return;
    }
    // The visible data of the view is preferred, so a reader gets what is being shown and not a
    // change still waiting in the view's queue. The agent's record comes next, and CharDataGetStat
    // fills the result when neither exists.
    if (IAgentView* view = ManagerFindCharAgent(agentId)) {
        if (const IAgentView::CCharData* data = CharViewGetVisibleData(view)) {
            // The stat indexes the array without a range test; this holds because both callers
            // pass a constant.
            CharDataStatRecord(data->stats[stat], data->status, out);
            return;
        }
    }
    const IAgentView::CCharData* data = CharDataFind(agentId);
    if (!data) {
        CharDataGetStat(agentId, stat, out);
        return;
    }
    CharDataStatRecord(data->stats[stat], data->status, out);
}

// Full selects the energy stat; AgentViewGetStat is the one for health.
void AgentViewGetStatFull(unsigned agentId, AvStatRecord* out) {
    GetStatOf(agentId, AV_CHAR_STAT_ENERGY, out);
}

void AgentViewGetStat(unsigned agentId, AvStatRecord* out) {
    GetStatOf(agentId, AV_CHAR_STAT_HEALTH, out);
}

unsigned AgentViewGetLevel(unsigned agentId) {
    if (IAgentView* view = ManagerFindCharAgent(agentId)) {
        if (const IAgentView::CCharData* data = CharViewGetVisibleData(view))
            return data->level;
    }
    return CharDataGetLevel(agentId);
}

uint32_t AgentViewGetPlayerId(unsigned agentId) {
    IAgentView* view = ManagerFindCharAgent(agentId);
    return view ? CharViewGetPlayerId(view) : 0;
}

void AgentViewGetProfessions(unsigned agentId, unsigned* primary, unsigned* secondary) {
    // Both values come from the same source, the view or the character data, and are fetched
    // before either is stored. Either output pointer may be null.
    unsigned p, q;
    if (IAgentView* view = ManagerFindCharAgent(agentId)) {
        p = CharViewGetProfession(view, 0);
        q = CharViewGetProfession(view, 1);
    } else {
        p = CharDataGetProfession(agentId, 0);
        q = CharDataGetProfession(agentId, 1);
    }
    if (primary)
        *primary = p;
    if (secondary)
        *secondary = q;
}

// Without a character view the answer is 7 and not 0, so 0 from this call comes from a view.
unsigned AgentViewGetAllegiance(unsigned agentId) {
    IAgentView* view = ManagerFindCharAgent(agentId);
    return view ? CharViewGetAllegiance(view) : 7;
}

uint32_t AgentViewGetFlags(unsigned agentId) {
    // The character's status word (CHAR_STATUS_DEAD 0x10, the highlight bit
    // 31...) with or without a view; the view's own drawing flags are
    // another word, in which dead is 0x8.
    if (IAgentView* view = ManagerFindCharAgent(agentId))
        return CharViewGetStatus(view);
    return CharDataGetStatus(agentId);
}

bool AgentViewIsCharFlag4(unsigned agentId) {
    if (!ManagerFindCharAgent(agentId))
        return false;
    const uint32_t* record = CharCliGetPlayerCharRecord(agentId);
    // Tests bit 4 of the record's fifth word: 0x30 there gives true, 0x20 gives false. A missing
    // record counts as false, and so does a missing character view.
    return record && (record[4] & 0x10);
}

bool AgentViewIsPlayerCharacter(unsigned agentId) {
    IAgentView* view = ManagerFindCharAgent(agentId);
    return view && CharViewGetPlayerId(view) != 0;
}

// Also true for an agent without a view, as soon as its level is held in the character data.
bool AgentViewIsKnown(unsigned agentId) {
    return ManagerFindCharAgent(agentId) || CharDataHasLevel(agentId);
}

// Stricter than ViewOrAssert: an agent that has an item or gadget view but no character view
// asserts as well.
static IAgentView* CharViewOrAssert(unsigned agentId) {
    IAgentView* view = ManagerFindCharAgent(agentId);
    if (!view)
        AssertFail("agent", __FILE__, __LINE__);
    return view;
}

unsigned AgentViewGetCharStateByte(unsigned agentId) {
    IAgentView* view = CharViewOrAssert(agentId);
    return view ? CharViewGetStateByte(view) : 0;
}

uint32_t AgentViewGetNameColor(unsigned agentId, unsigned flag) {
    IAgentView* view = CharViewOrAssert(agentId);
    return view ? CharViewGetNameColor(view, flag) : 0;
}

unsigned AgentViewGetTeamColor(unsigned agentId) {
    IAgentView* view = CharViewOrAssert(agentId);
    if (!view)
        return 0;
    const IAgentView::CCharData* data = CharViewGetVisibleData(view);
    // Unlike AgentViewGetLevel, this does not fall back on the character data: a view without
    // visible data gives 0.
    return data ? data->teamColor : 0;
}

// ---- character views driven by cinematics ----

void AgentViewCharSetLipSync(unsigned agentId, HSound__* sound) {
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        view->StartLipSync(sound);
}

void AgentViewCharStopLipSync(unsigned agentId) {
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        view->StopLipSync();
}

// The parameter is the view's fade: it heads for target over ms milliseconds.
void AgentViewSetCharParam(unsigned agentId, float target, unsigned ms) {
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        view->SetFade(target, ms);
}

void AgentViewCharQueueFacing(unsigned agentId, unsigned facing) {
    IAgentView::CCharView* view = CharViewFind(agentId);
    if (!view)
        return;
    for (unsigned hand = 0; hand < 2; ++hand) {
        // A nonzero facing queues kind 27 for both hands with item 0. Facing 0 queues kind 9 with
        // the hand's item from the character client. With item 55 in hand 0 and none in hand 1,
        // facing 0 queues a single kind 9 holding 0 and 55.
        const uint32_t item = facing ? 0 : CharCliGetCharProperty(agentId, hand);
        // An empty hand is skipped only when items are being put back; for a nonzero facing the
        // item is 0 by design and both hands must be queued.
        if (!facing && !item)
            continue;
        if (IAgentView::ActionChar* action = view->QueueAction(facing ? 27 : 9)) {
            action->payload[0] = hand;
            action->payload[1] = item;
        }
    }
}

void AgentViewCharPlaySequence(unsigned agentId, unsigned a, unsigned b, unsigned c) {
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        PlaySequenceAnimation(view, a, b != 0, c);
}

void AgentViewCharStopSequence(unsigned agentId) {
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        EndSequenceAnimation(view);
}

void AgentViewCharPlayAnim(unsigned agentId, unsigned sequenceId, unsigned loop) {
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        PlayOverlaySequence(view, sequenceId, loop != 0);
}

// The cinematic statement that asks for a sequence's value uses nothing of
// the answer, and no value of a sequence is defined: the answer is 0.
float AgentViewCharGetSeqValue(unsigned agentId, unsigned sequenceId) {
    (void)agentId;
    (void)sequenceId;
    return 0;
}

void AgentViewCharSetSeqValue(unsigned agentId, unsigned sequenceId, float time) {
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        SetOverlaySequenceTime(view, sequenceId, time);
}

// ---- gadget views ----

int AgentViewCreateGadgetView(unsigned agentId, unsigned gadgetDef) {
    // In contrast to AgentViewCreateItemView, an existing view is not replaced: its presence is a
    // caller's error, and the call returns 0 with the old view untouched.
    if (ManagerFindAgent(agentId)) {
        AssertFail("!ManagerFindAgent(agent)", __FILE__, __LINE__);
        return 0;
    }
    IAgentView* view = GadgetViewCreate(agentId, gadgetDef);
    if (!view)
        return 0;
    // As with the other view types, a refused view is still owned here and deleted. The result is
    // 1 only for a view that is registered.
    if (!ManagerRegisterView(view)) {
        delete view;
        return 0;
    }
    return 1;
}

void AgentViewDestroyGadgetView(unsigned agentId) {
    // The gadget client removes what the server removes: an agent whose
    // view could not be made has none.
    IAgentView* view = ManagerFindGadgetAgent(agentId);
    if (!view) {
        LogMsg(LOG_SEVERITY_WARNING, "AgentViewDestroyGadgetView(agent %u): no gadget view", agentId);
        return;
    }
    ManagerRemoveView(view);
}

// The agent's gadget view.  The forwarders that need one get agent ids from
// the server: without a view, a warning (a note for those that may go
// without) and nothing else.
static IAgentView* AvApiGadgetView(unsigned agentId, const char* what, bool needed) {
    IAgentView* view = ManagerFindGadgetAgent(agentId);
    // The caller's needed flag changes only the severity of the log; the result is null in both
    // cases. The launch and the two queued actions pass false, the others true.
    if (!view)
        LogMsg(needed ? LOG_SEVERITY_WARNING : LOG_SEVERITY_NOTE, "%s: no gadget view", what);
    return view;
}

void AgentViewGadgetLaunch(unsigned agentId) {
    char what[64];
    snprintf(what, sizeof what, "AgentViewGadgetLaunch(agent %u)", agentId);
    if (IAgentView* view = AvApiGadgetView(agentId, what, false))
        GadgetViewLaunch(view);
}

// The value is the gadget's team color.
void AgentViewGadgetSetModelValue(unsigned agentId, unsigned value) {
    char what[80];
    snprintf(what, sizeof what, "AgentViewGadgetSetModelValue(agent %u, %u)", agentId, value);
    if (IAgentView* view = AvApiGadgetView(agentId, what, true))
        GadgetViewSetTeamColor(view, value);
}

void AgentViewGadgetSetParty(unsigned agentId, uint32_t teamToken) {
    char what[80];
    snprintf(what, sizeof what, "AgentViewGadgetSetParty(agent %u, team %u)", agentId, teamToken);
    if (IAgentView* view = AvApiGadgetView(agentId, what, true))
        GadgetViewSetParty(view, teamToken);
}

// The state is played as an action; AgentViewGadgetPlayAnimB takes the same kind of word and plays
// it as the idle.
void AgentViewGadgetPlayAnim(unsigned agentId, uint32_t state) {
    char what[80];
    snprintf(what, sizeof what, "AgentViewGadgetPlayAnim(agent %u, 0x%X)", agentId, state);
    if (IAgentView* view = AvApiGadgetView(agentId, what, true))
        GadgetViewPlayAction(view, state);
}

void AgentViewGadgetPlayAnimB(unsigned agentId, uint32_t state) {
    char what[80];
    snprintf(what, sizeof what, "AgentViewGadgetPlayAnimB(agent %u, 0x%X)", agentId, state);
    if (IAgentView* view = AvApiGadgetView(agentId, what, true))
        GadgetViewPlayIdle(view, state);
}

void AgentViewGadgetSetFlag(unsigned agentId, bool on) {
    char what[64];
    snprintf(what, sizeof what, "AgentViewGadgetSetFlag(agent %u, %d)", agentId, (int)on);
    // The flag is inverted with respect to selection: true makes the gadget untargetable.
    if (IAgentView* view = AvApiGadgetView(agentId, what, true))
        GadgetViewSetUntargetable(view, on);
}

void AgentViewGadgetQueueAction15(unsigned agentId, const MapPoint& point, float seconds, unsigned effectId,
                                  uint32_t key) {
    char what[80];
    snprintf(what, sizeof what, "AgentViewGadgetQueueAction15(agent %u, key %u)", agentId, key);
    // A gadget without a view only earns a note, and the launch is dropped without being kept for
    // a view made later.
    if (IAgentView* view = AvApiGadgetView(agentId, what, false))
        GadgetViewQueueLaunch(view, point, seconds, effectId, key);
}

void AgentViewGadgetQueueAction14(unsigned agentId, uint32_t key, uint32_t word) {
    char what[80];
    snprintf(what, sizeof what, "AgentViewGadgetQueueAction14(agent %u, key %u)", agentId, key);
    if (IAgentView* view = AvApiGadgetView(agentId, what, false))
        GadgetViewQueueArrival(view, key, word);
}

unsigned AgentViewGetGadgetDef(unsigned agentId) {
    char what[64];
    snprintf(what, sizeof what, "AgentViewGetGadgetDef(agent %u)", agentId);
    IAgentView* view = AvApiGadgetView(agentId, what, true);
    // The result is the flags of the gadget's definition, not the definition number given to
    // AgentViewCreateGadgetView. A 0 can mean no flags or no view; the warning in the log tells
    // them apart.
    return view ? GadgetViewGetDefFlags(view) : 0;
}
