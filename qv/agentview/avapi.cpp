// Agent-view API.
#include "qv/agentview/avapi.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "qv/agentview/avcharanim.h"
#include "qv/agentview/avchardata.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avframe.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avmap.h"
#include "qv/agentview/avselect.h"
#include "qv/agentview/avshadow.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/mission/cli/missioncli.h"

namespace {

int s_suppression;  // selection is enabled while this is at least 0
unsigned s_shadowModeBeforeCinematic;

}  // namespace

void AgentViewLogSaved() {
    LogMsg(LOG_SEVERITY_WARNING, "AgentView log saved to disk");
}

unsigned AgentViewGetPref(unsigned pref) {
    if (pref != AGENT_VIEW_PREF_SHADOW) {
        AssertFail("No valid case for switch variable 'pref'", __FILE__, __LINE__);
        return 0;
    }
    return AvShadowGetMode();
}

void AgentViewSetPref(unsigned pref, unsigned value) {
    if (pref != AGENT_VIEW_PREF_SHADOW) {
        AssertFail("No valid case for switch variable 'pref'", __FILE__, __LINE__);
        return;
    }
    AvShadowSetMode(value);
}

// Sets or clears the suppression mark on every view.
static void MarkAllViews(bool suppressed) {
    TArray<unsigned> agents;
    AgentViewEnumAgents(0xFFFFFFFFu, &agents);
    for (unsigned i = 0; i < agents.Count(); ++i) {
        if (IAgentView* view = ManagerFindAgent(agents.Ptr()[i]))
            view->SetFlags(AV_FLAG_SUPPRESSED, suppressed);
    }
}

void AgentViewSelectionDisable() {
    if (s_suppression) {
        --s_suppression;
        return;
    }
    AvSelectSuspend(true);
    MarkAllViews(true);
    s_suppression = -1;
}

void AgentViewSelectionEnable() {
    if (++s_suppression == 0) {
        MarkAllViews(false);
        AvSelectSuspend(false);
    }
}

bool ManagerSelectionEnabled() {
    return s_suppression >= 0;
}

// ---- item views: not built ----

void AgentViewCreateItemView(unsigned agentId, unsigned itemId) {
    if (IAgentView* old = ManagerFindAgent(agentId)) {
        LogMsg(LOG_SEVERITY_WARNING, "Agentview type %d replaced by item", (int)old->ViewType());
        ManagerRemoveView(old);
    }
    if (IAgentView* view = ItemViewCreate(agentId, itemId)) {
        if (!ManagerRegisterView(view))
            delete view;
    }
}

void AgentViewDestroyItemView(unsigned agentId) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewDestroyItemView(agent %u): not built", agentId);
}

void AgentViewRefreshItemModel(unsigned agentId) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewRefreshItemModel(agent %u): not built", agentId);
}

void AgentViewRefreshChar(unsigned agentId) {
    if (AvMapGetKind() == MISSION_MAP_OUTPOST)
        return;
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        view->RefreshCounted();
}

void AgentViewRefreshAllChars() {
    if (AvMapGetKind() == MISSION_MAP_OUTPOST)
        return;
    TArray<unsigned> chars;
    AgentViewEnumAgents(AGENT_VIEW_TYPE_CHAR, &chars);
    for (unsigned i = 0; i < chars.Count(); ++i)
        AgentViewRefreshChar(chars.Ptr()[i]);
}

void AgentViewSetAssignedItem(unsigned agentId, unsigned assignedAgentId) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetAssignedItem(agent %u, assigned %u): not built", agentId,
           assignedAgentId);
}

void AgentViewSetItemOwner(unsigned itemAgentId, unsigned ownerAgentId) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetItemOwner(agent %u, owner %u): not built", itemAgentId, ownerAgentId);
}

void AgentViewAnnounceDroppedItem(unsigned value, unsigned agentId) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewAnnounceDroppedItem(value %u, agent %u): not built", value, agentId);
}

// ---- character views ----

// False when no character view could be made.
static bool CreateCharView(unsigned agentId, unsigned value, unsigned extra) {
    IAgentView* view = CharViewCreate(agentId, value, CharCliPrepareAgentView(agentId), extra);
    if (!view)
        return false;
    if (!ManagerRegisterView(view)) {
        delete view;
        return false;
    }
    AvSelectOnViewCreated(agentId);
    FrameBroadcastMessage(AV_UI_VIEW_CREATED, agentId, 0);
    return true;
}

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
    TArray<unsigned> items;
    AgentViewEnumAgents(AGENT_VIEW_TYPE_ITEM, &items);
    for (unsigned i = 0; i < items.Count(); ++i) {
        if (IAgentView* view = ManagerFindItemAgent(items.Ptr()[i]))
            ItemViewRefresh(view);
    }
    if (IAgentView* view = ManagerFindAgent(oldFocus))
        ManagerApplyLabelMasks(view);
    if (newFocus != oldFocus) {
        if (IAgentView* view = ManagerFindAgent(newFocus))
            ManagerApplyLabelMasks(view);
    }
}

void AgentViewSetSelectedAgent(unsigned agentId) {
    unsigned old = ManagerGetFocusAgent();
    if (IAgentView* view = ManagerFindCharAgent(old))
        CharViewSetFocus(view, false);
    if (IAgentView* view = ManagerFindCharAgent(agentId))
        CharViewSetFocus(view, true);
    ManagerSetFocus(agentId, 0);
    if (agentId == CharCliGetPlayerAgentId(MissionCliGetPlayerId()))
        ManagerClearFlags(MANAGER_FLAG_NOT_PLAYER_CAMERA);
    else
        ManagerSetFlags(MANAGER_FLAG_NOT_PLAYER_CAMERA);
    RefreshAfterFocus(old, agentId);
    FrameBroadcastMessage(AV_UI_FOCUS_CHANGED, agentId, 0);
}

void AgentViewSetMarker(unsigned markerId) {
    // The marker comes from the server: one the character client does not
    // hold is logged and changes nothing.
    CharMarkerOut marker;
    if (!CharCliGetMarker(markerId, &marker)) {
        LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetMarker(marker %u): no such marker", markerId);
        return;
    }
    unsigned old = ManagerGetFocusAgent();
    if (IAgentView* view = ManagerFindCharAgent(old))
        CharViewSetFocus(view, false);
    ManagerSetFlags(MANAGER_FLAG_NOT_PLAYER_CAMERA);
    ManagerSetFocus(0, markerId);
    AvMarkerMessage message;
    message.markerId = markerId;
    memcpy(&message.x, &marker.location[0], sizeof(float));
    memcpy(&message.y, &marker.location[1], sizeof(float));
    message.word2 = marker.location[2];
    message.word3 = marker.location[3];
    MapPoint point = {message.x, message.y, marker.location[2]};
    float altitude = 0.0f;
    MathVec3 normal;
    if (!MapGetCurrent() || !MapQueryAltitude(&point, 0.0f, &altitude, &normal))
        altitude = 0.0f;
    ManagerSetReferencePoint(MathVec3{message.x, message.y, altitude});
    RefreshAfterFocus(old, old);
    FrameBroadcastMessage(AV_UI_FOCUS_MARKER, (uintptr_t)&message, 0);
}

void AgentViewClearSummary(unsigned agentId) {
    if (IAgentView::CCharData* data = CharDataGet(agentId))
        CharDataReset(data);
}

// An effect with two payload words on the agent's character view (none
// without one).
static void QueueCharEffect(unsigned agentId, unsigned kind, uint32_t e0, uint32_t e1) {
    IAgentView::CCharView* view = CharViewFind(agentId);
    if (!view)
        return;
    if (IAgentView::EffectChar* effect = view->QueueEffect(kind)) {
        effect->payload[0] = e0;
        effect->payload[1] = e1;
    }
}

void AgentViewCharQueueEffect4(unsigned agentId, unsigned a) {
    QueueCharEffect(agentId, 4, a, 0);
}

void AgentViewCharQueueEffect5(unsigned agentId, unsigned a, unsigned b) {
    QueueCharEffect(agentId, 5, a, b);
}

void AgentViewCharQueueEffect8(unsigned agentId, unsigned a) {
    QueueCharEffect(agentId, 8, a, 0);
}

void AgentViewRunAfterActions(void (*procedure)()) {
    IAgentView::CCharView::RunAfterActions(procedure);
}

// ---- music: not built ----

void AgentViewPlayMusicCue(unsigned cue) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewPlayMusicCue(cue %u): not built", cue);
}

// ---- cinematics: not built ----

void AgentViewEnterCinematic() {
    ManagerSetFlags(MANAGER_FLAG_CINEMATIC);
    AgentViewSelectionDisable();
    s_shadowModeBeforeCinematic = AvShadowGetMode();
    AvShadowSetMode(1);
}

void AgentViewResetAll() {
    ManagerClearFlags(MANAGER_FLAG_CINEMATIC);
    AgentViewSelectionEnable();
    // Each character view stops its special sequence and faces as the
    // character client says.
    TArray<unsigned> chars;
    AgentViewEnumAgents(AGENT_VIEW_TYPE_CHAR, &chars);
    for (unsigned i = 0; i < chars.Count(); ++i) {
        if (!CharViewFind(chars.Ptr()[i])) {
            AssertFail("charAgent", __FILE__, __LINE__);
            continue;
        }
        AgentViewCharStopSequence(chars.Ptr()[i]);
        AgentViewCharQueueFacing(chars.Ptr()[i], 0);
    }
    AvShadowSetMode(s_shadowModeBeforeCinematic);
}

// ---- views of any kind ----

bool AgentViewIsAgentValid(unsigned agentId) {
    return ManagerFindAgent(agentId) && AgentIsActive(agentId);
}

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

// ---- characters ----

static void GetStatOf(unsigned agentId, unsigned stat, AvStatRecord* out) {
    if (!out) {
        AssertFail("stat", __FILE__, __LINE__);
        return;
    }
    if (IAgentView* view = ManagerFindCharAgent(agentId)) {
        if (const IAgentView::CCharData* data = CharViewGetVisibleData(view)) {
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

unsigned AgentViewGetAllegiance(unsigned agentId) {
    IAgentView* view = ManagerFindCharAgent(agentId);
    return view ? CharViewGetAllegiance(view) : 7;
}

uint32_t AgentViewGetFlags(unsigned agentId) {
    if (IAgentView* view = ManagerFindCharAgent(agentId))
        return CharViewGetCharFlags(view);
    return CharDataGetStatus(agentId);
}

bool AgentViewIsCharFlag4(unsigned agentId) {
    if (!ManagerFindCharAgent(agentId))
        return false;
    const uint32_t* record = CharCliGetPlayerCharRecord(agentId);
    return record && (record[4] & 0x10);
}

bool AgentViewIsPlayerCharacter(unsigned agentId) {
    IAgentView* view = ManagerFindCharAgent(agentId);
    return view && CharViewGetPlayerId(view) != 0;
}

bool AgentViewIsKnown(unsigned agentId) {
    return ManagerFindCharAgent(agentId) || CharDataHasLevel(agentId);
}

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

void AgentViewSetCharParam(unsigned agentId, float target, unsigned ms) {
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        view->SetFade(target, ms);
}

void AgentViewCharQueueFacing(unsigned agentId, unsigned facing) {
    IAgentView::CCharView* view = CharViewFind(agentId);
    if (!view)
        return;
    for (unsigned hand = 0; hand < 2; ++hand) {
        const uint32_t item = facing ? 0 : CharCliGetCharProperty(agentId, hand);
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

float AgentViewCharGetSeqValue(unsigned agentId, unsigned sequenceId) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharGetSeqValue(agent %u, 0x%08X): not built", agentId, sequenceId);
    return 0;
}

void AgentViewCharSetSeqValue(unsigned agentId, unsigned sequenceId, float time) {
    if (IAgentView::CCharView* view = CharViewFind(agentId))
        SetOverlaySequenceTime(view, sequenceId, time);
}

// ---- gadget views: not built ----

int AgentViewCreateGadgetView(unsigned agentId, unsigned gadgetDef) {
    if (ManagerFindAgent(agentId)) {
        AssertFail("!ManagerFindAgent(agent)", __FILE__, __LINE__);
        return 0;
    }
    IAgentView* view = GadgetViewCreate(agentId, gadgetDef);
    if (!view)
        return 0;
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

void AgentViewGadgetLaunch(unsigned agentId) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewGadgetLaunch(agent %u): not built", agentId);
}

void AgentViewGadgetSetModelValue(unsigned agentId, unsigned value) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewGadgetSetModelValue(agent %u, %u): not built", agentId, value);
}

void AgentViewGadgetSetParty(unsigned agentId, uint32_t teamToken) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewGadgetSetParty(agent %u, team %u): not built", agentId, teamToken);
}

void AgentViewGadgetPlayAnim(unsigned agentId, uint32_t state) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewGadgetPlayAnim(agent %u, 0x%X): not built", agentId, state);
}

void AgentViewGadgetPlayAnimB(unsigned agentId, uint32_t state) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewGadgetPlayAnimB(agent %u, 0x%X): not built", agentId, state);
}

void AgentViewGadgetSetFlag(unsigned agentId, bool on) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewGadgetSetFlag(agent %u, %d): not built", agentId, (int)on);
}

// ---- interims: being built ----
unsigned AgentViewGetAssignedItem(unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewGetAssignedItem: not built");
    return 0;
}

unsigned AgentViewCharQueueAction0(unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueAction0: not built");
    return 0;
}

unsigned AgentViewCharQueueAction1(unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueAction1: not built");
    return 0;
}

void AgentViewCharQueueAction2(unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueAction2: not built");
}

void AgentViewCharQueueAction3(unsigned, unsigned, unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueAction3: not built");
}

void AgentViewCharQueueAction5(unsigned, uint32_t, unsigned, uint32_t) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueAction5: not built");
}

void AgentViewCharQueueAction6(unsigned, uint32_t, unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueAction6: not built");
}

void AgentViewCharQueueAction7(unsigned, uint32_t, unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueAction7: not built");
}

void AgentViewCharQueueAction8(unsigned, uint32_t, unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueAction8: not built");
}

void AgentViewCharQueueAction9(unsigned, unsigned, unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueAction9: not built");
}

void AgentViewCharQueueAction11(unsigned, const MapPoint&, float, unsigned, uint32_t) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueAction11: not built");
}

void AgentViewCharQueueAction12(unsigned, uint32_t, uint32_t) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueAction12: not built");
}

void AgentViewCharQueueAction13(unsigned, uint32_t) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueAction13: not built");
}

void AgentViewCharQueueAction15(unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueAction15: not built");
}

unsigned AgentViewCharQueueAction17(unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueAction17: not built");
    return 0;
}

unsigned AgentViewCharQueueAction18(unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueAction18: not built");
    return 0;
}

void AgentViewCharQueueAction19(unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueAction19: not built");
}

void AgentViewCharQueueAction21(unsigned, unsigned, unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueAction21: not built");
}

unsigned AgentViewCharQueueAction22(unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueAction22: not built");
    return 0;
}

void AgentViewCharQueueAction23(unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueAction23: not built");
}

void AgentViewCharQueueAction24(unsigned, float) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueAction24: not built");
}

void AgentViewCharQueueAction25(unsigned, unsigned, unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueAction25: not built");
}

void AgentViewCharQueueAction27(unsigned, unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueAction27: not built");
}

void AgentViewCharQueueEffect0(unsigned, unsigned, unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueEffect0: not built");
}

void AgentViewCharQueueEffect1(unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueEffect1: not built");
}

void AgentViewCharNotifyTriggers(unsigned, unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharNotifyTriggers: not built");
}

void AgentViewCharQueueEffect7(unsigned, unsigned, unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueEffect7: not built");
}

void AgentViewCharQueueEffect9(unsigned, unsigned, unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueEffect9: not built");
}

void AgentViewQueueEffect10(const MapPoint&, uint32_t, unsigned, unsigned, unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewQueueEffect10: not built");
}

void AgentViewCharQueueEffect13(unsigned, uint32_t, unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueEffect13: not built");
}

void AgentViewCharQueueEffect19(unsigned, float) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueEffect19: not built");
}

void AgentViewSetCritical(unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetCritical: not built");
}

void AgentViewSetStatAnimated(unsigned, unsigned, float, unsigned, uint32_t) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetStatAnimated: not built");
}

void AgentViewSetStatAnimatedB(unsigned, unsigned, unsigned, float, uint32_t, uint32_t) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetStatAnimatedB: not built");
}

void AgentViewSetStatPair(unsigned, unsigned, float, float) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetStatPair: not built");
}

void AgentViewSetStatValue(unsigned, unsigned, float) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetStatValue: not built");
}

void AgentViewSetStatWord(unsigned, unsigned, uint32_t) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetStatWord: not built");
}

void AgentViewSetStatRate(unsigned, unsigned, float) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetStatRate: not built");
}

void AgentViewSetEnergy(unsigned, unsigned, float) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetEnergy: not built");
}

void AgentViewSetSummaryFlags(unsigned, uint32_t) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetSummaryFlags: not built");
}

void AgentViewSetSummaryFlagsNotify(unsigned, uint32_t) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetSummaryFlagsNotify: not built");
}

void AgentViewSetSummaryWord(unsigned, unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetSummaryWord: not built");
}

void AgentViewCharSetSummaryWord(unsigned, unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharSetSummaryWord: not built");
}

void AgentViewSetProfessions(unsigned, unsigned, unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetProfessions: not built");
}

void AgentViewSetSummaryByte4(unsigned, unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetSummaryByte4: not built");
}

void AgentViewSetSummaryByte4Quiet(unsigned, unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetSummaryByte4Quiet: not built");
}

void AgentViewSetTeamColor(unsigned, unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetTeamColor: not built");
}

void AgentViewSetSummaryByte7(unsigned, unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetSummaryByte7: not built");
}

void AgentViewSetTeamTintEnabled(unsigned, unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetTeamTintEnabled: not built");
}

void AgentViewGetCharModels(unsigned, HModel*, HModel*) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewGetCharModels: not built");
}

void AgentViewCharStopAnim(unsigned, uint32_t) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharStopAnim: not built");
}

void AgentViewCharSetState(unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharSetState: not built");
}

void AgentViewCharUpdateLinks(unsigned, unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharUpdateLinks: not built");
}

void AgentViewCharClearLinks(unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharClearLinks: not built");
}

void AgentViewCharSetGlow(unsigned, unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharSetGlow: not built");
}

void AgentViewCharBeginTransform(unsigned, uint32_t) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharBeginTransform: not built");
}

void AgentViewCharEndTransform(unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharEndTransform: not built");
}

void AgentViewPlayCharSound(unsigned, const wchar_t*, uint32_t) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewPlayCharSound: not built");
}

void AgentViewCharSetSpeedModifier(unsigned, float, float) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharSetSpeedModifier: not built");
}

void AgentViewSetMapFlag(unsigned, const MapPoint&) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetMapFlag: not built");
}

void AgentViewClearMapFlag(unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewClearMapFlag: not built");
}

void AgentViewMannequinSetup(unsigned, uint32_t, unsigned, const uint32_t*, const uint32_t*, const uint32_t*) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewMannequinSetup: not built");
}

void AgentViewMannequinRemove(unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewMannequinRemove: not built");
}

void AgentViewMannequinSetValue(unsigned, const float*, const float*) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewMannequinSetValue: not built");
}

void AgentViewGadgetQueueAction15(unsigned, const MapPoint&, float, unsigned, uint32_t) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewGadgetQueueAction15: not built");
}

void AgentViewGadgetQueueAction14(unsigned, uint32_t, uint32_t) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewGadgetQueueAction14: not built");
}

unsigned AgentViewGetGadgetDef(unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewGetGadgetDef: not built");
    return 0;
}

