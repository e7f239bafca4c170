// Agent value and effect messages: what happens to an agent, reported by
// the game server as small typed values.  Each value message first keeps
// the agent's three value pools (charclipool.cpp), then hands the value to
// the agent's character object (charcliobj.cpp), then, unless the client is
// synthetic, turns it into the character view's queued actions, effects
// and stat changes through the agent-view API.  Values of types 23-27 are
// parked for the next type 22 or 28; a type-10 value names the source of
// the next animated stat change.  The other handlers here pass status
// flags, pool rates, speed, emblems, sounds, point effects, targets, class
// overrides and mannequins on to the views.
//
// Server data never reaches an assertion: a source index of 5 or more for
// types 14 and 15, an agent the agent engine does not know where a
// character or gadget is needed, agent 0 and floats that are not finite
// are refused with a warning naming the handler, before anything changes.
#include "qv/char/cli/charcliagentmsg.h"
#include "qv/char/cli/charclion.h"

#include <math.h>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "engine/sound/sound.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliobj.h"
#include "qv/char/cli/charcliobserver.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charclipool.h"

namespace {

// Types 14 and 15 use source as an array index, so it must stay below this: 0 to 4.
const unsigned kCharValueMsgSourceSlots = 5;
const unsigned kCharValueMsgMannequinArrays = 5;
const float kCharValueMsgAltitudeRadius = 1.0f;
const float kCharValueMsgSoundDistance = 1.0f;
const unsigned kCharValueMsgSoundFlags = 1;
const unsigned kCharValueMsgCharSoundFlags = 4;

// Gives the character object behind an agent, or null for agent 0, an agent the engine does not
// know and one of another definition. The cast holds only because the definition was compared
// first. user may itself be null, so callers test the result.
CharClientBase* CharValueMsgObject(uint32_t agent) {
    uint32_t def = 0;
    void* user = nullptr;
    if (!agent || !AgentGetDefInfo(agent, &def, &user) || def != QV_AGENTDEF_CHAR)
        return nullptr;
    return (CharClientBase*)user;
}

// Checks only the range of the id, 1 up to AGENT_ID_LIMIT - 1, and does not ask the agent engine.
// A value for an agent the engine does not know therefore still reaches the pools, while
// CharValueMsgObject gives null and the object step is skipped.
bool CharValueMsgAgentOk(uint32_t agent, const char* caller) {
    if (agent && agent < AGENT_ID_LIMIT)
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "%s(agent %u): no such agent; dropped", caller, agent);
    return false;
}

// Stops at the first NaN or infinity, so one call logs at most one line. agent serves the log
// alone; callers without one pass 0.
bool CharValueMsgFinite(const char* caller, uint32_t agent, std::initializer_list<float> values) {
    for (float value : values) {
        if (isfinite(value))
            continue;
        LogMsg(LOG_SEVERITY_WARNING, "%s(agent %u): a value that is not finite; dropped", caller, agent);
        return false;
    }
    return true;
}

// The pseudo-path of a sound file the server names; false (logged) for an
// id no path can name (0 or past the archive's ids).
bool CharValueMsgSoundPath(const char* caller, uint32_t agent, uint32_t fileId, wchar_t path[4]) {
    // Emptied first so that a skipped conversion reads as failure: the test of path[0] below
    // covers both a bad id and a conversion that leaves the path empty.
    path[0] = 0;
    if (fileId && fileId <= ARCHIVE_FILE_ID_MAX)
        ArchiveFileIdToPath(fileId, path);
    if (path[0])
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "%s(agent %u, file %u): no such file id; dropped", caller, agent, fileId);
    return false;
}

bool CharValueMsgSynthetic(const CharClientContext* context) {
    return (context->clientFlags & CHAR_CLIENT_FLAG_SYNTH) != 0;
}

// Clears every slot, including values the chosen action did not use, so nothing parked for one
// action reaches the next.
void CharValueMsgClearParked(CharClientContext* context) {
    for (uint32_t& slot : context->pendingActionArgs)
        slot = 0;
}

// The view's part of an integer value (step 5).
void CharValueMsgView(CharClientContext* context, unsigned type, uint32_t agent, uint32_t source, uint32_t value) {
    // The slots live in the context and not per agent: a parked value goes to the next type 22 or
    // 28 of whichever agent, so messages have to be handled in the order they arrive.
    uint32_t* parked = context->pendingActionArgs;
    // Runs after the pools and the object were updated. Types without a case, such as 5 or 8, do
    // nothing here; 10 and 64 are handled in CharCliOnAgentValue.
    switch (type) {
        case 0:
            if (AgentEntry* entry = CharCliAgentEntryGrow(context, agent, "CharCliOnAgentValue"))
                entry->value0 = value;
            AgentViewCharSetState(agent);
            break;
        case 1: AgentViewCharQueueAction0(agent); break;
        case 2: AgentViewCharQueueAction1(agent); break;
        case 3: AgentViewCharQueueAction2(agent); break;
        case 4: AgentViewCharQueueAction3(agent, source, 0); break;
        case 6: AgentViewCharQueueEffect0(agent, value, 1); break;
        case 7: AgentViewCharQueueEffect0(agent, value, 0); break;
        case 9: AgentViewCharQueueEffect1(agent); break;
        case 11: AgentViewCharUpdateLinks(agent, value); break;
        case 12: AgentViewCharClearLinks(agent); break;
        case 13: AgentViewCharQueueAction15(agent); break;
        case 14:
        case 15:
            // source indexes the group directly; CharCliOnAgentValue has already refused 5 and
            // above, and any new caller must do the same.
            if (AgentEntry* entry = CharCliAgentEntryGrow(context, agent, "CharCliOnAgentValue"))
                (type == 14 ? entry->groupA : entry->groupB)[source] = value;
            AgentViewCharSetState(agent);
            break;
        case 19: AgentViewSetCritical(agent); break;
        case 20: AgentViewCharQueueEffect9(agent, source, value); break;
        case 21: AgentViewCharQueueEffect9(agent, agent, value); break;
        case 22:
            // The first nonzero slot in this order decides: that of type 26, then 27, then 25;
            // otherwise action 5 takes those of 24 and 23. After a type 26 with 7, a type 22 with
            // 100 queues action 7 with 100 and 7. Zero counts as not parked.
            if (parked[3])
                AgentViewCharQueueAction7(agent, value, parked[3]);
            else if (parked[4])
                AgentViewCharQueueAction8(agent, value, parked[4]);
            else if (parked[2])
                AgentViewCharQueueAction6(agent, value, parked[2]);
            else
                AgentViewCharQueueAction5(agent, value, parked[1], parked[0]);
            CharValueMsgClearParked(context);
            break;
        // Type 23 fills slot 0 and type 27 slot 4; a repeat before the next 22 or 28 overwrites
        // the slot.
        case 23: case 24: case 25: case 26: case 27: parked[type - 23] = value; break;
        case 28:
            // Uses action 5 whatever is parked, with bit 0x10 added to slot 0: a parked 3 goes out
            // as 0x13. Slots 2 to 4 are ignored but still cleared.
            AgentViewCharQueueAction5(agent, value, parked[1], parked[0] | 0x10);
            CharValueMsgClearParked(context);
            break;
        case 29: AgentViewCharSetGlow(agent, value); break;
        case 30: AgentViewSetSummaryWord(agent, value); break;
        case 31: AgentViewCharSetSummaryWord(agent, value); break;
        case 32:
            // Stat 1 gets rate 0 and value 1.0; float types 44 and 34 set the same two with the
            // server's numbers.
            AgentViewSetStatRate(agent, 1, 0.0f);
            AgentViewSetStatValue(agent, 1, 1.0f);
            break;
        case 35: AgentViewCharQueueEffect19(agent, 0.4f); break;
        case 36:
        case 37:
            // Both types store value11; 36 tells the view quietly, while 37 also passes the value
            // to HeroSetLevel before the view.
            if (AgentEntry* entry = CharCliAgentEntryGrow(context, agent, "CharCliOnAgentValue"))
                entry->value11 = value;
            if (type == 36) {
                AgentViewSetSummaryByte4Quiet(agent, value);
            } else {
                HeroSetLevel(agent, value);
                AgentViewSetSummaryByte4(agent, value);
            }
            break;
        case 38: AgentViewCharQueueEffect7(agent, source, value); break;
        case 39: AgentViewCharQueueAction13(agent, value); break;
        case 41: AgentViewSetStatWord(agent, 0, value); break;
        case 42: AgentViewSetStatWord(agent, 1, value); break;
        case 46: AgentViewCharQueueAction17(agent); break;
        case 47: AgentViewCharQueueAction18(agent); break;
        case 48: {
            CharUiAgentValue record = {agent, value};
            FrameBroadcastMessage(CHAR_UI_AGENT_VALUE48, (uintptr_t)&record, 0);
            break;
        }
        case 49: AgentViewCharQueueAction19(agent); break;
        case 50: AgentViewCharQueueAction21(agent, source, value); break;
        case 54: AgentViewCharQueueEffect13(agent, 0, value); break;
        case 58: AgentViewCharQueueAction22(agent); break;
        case 59: AgentViewCharQueueAction23(agent); break;
        case 60: AgentViewCharQueueAction25(agent, source, value); break;
        case 65: AgentViewSetTeamColor(agent, value); break;
        case 66: AgentViewSetSummaryByte7(agent, value); break;
        default: break;
    }
}

// Gives the flags to the pools, the view and, if there is one, the character object. notify
// chooses only between the two view calls. Unlike the value handlers, this path has no synthetic
// check.
void CharValueMsgStatusFlags(const char* caller, uint32_t agent, uint32_t flags, bool notify) {
    if (!CharValueMsgAgentOk(agent, caller))
        return;
    AgentPoolsSetStatus(AgentPoolsGet(agent, true), flags);
    if (notify)
        AgentViewSetSummaryFlagsNotify(agent, flags);
    else
        AgentViewSetSummaryFlags(agent, flags);
    if (CharClientBase* object = CharValueMsgObject(agent))
        CharObjSetStatus(object, flags);
}

bool CharValueMsgPointOk(const char* caller, uint32_t agent, const MapPoint& point) {
    return CharValueMsgFinite(caller, agent, {point.x, point.y});
}

// Sounds started at map points that have finished leave the list.
void CharValueMsgDropFinishedSounds(CharClientContext* context) {
    // Compacts in place: kept never passes i, so no unread entry is overwritten. With A finished,
    // B playing and C finished, B moves to slot 0, A and C are closed and the list is cut to 1. A
    // handle still playing stays open.
    TArray<HSound>& sounds = context->playedSounds;
    unsigned kept = 0;
    for (unsigned i = 0; i < sounds.Count(); ++i) {
        HSound sound = sounds[i];
        if (sound && SoundIsPlaying(sound)) {
            sounds[kept++] = sound;
            continue;
        }
        if (sound)
            HandleClose(sound);
    }
    sounds.Truncate(kept);
}

}  // namespace

// ---- value messages -------------------------------------------------------------

void CharCliOnAgentValue(uint32_t type, uint32_t agent, uint32_t source, uint32_t value) {
    if (!CharValueMsgAgentOk(agent, "CharCliOnAgentValue"))
        return;
    // Has to come before the pools are touched, since a refused message must change nothing. Other
    // types don't use source as an index here and pass.
    if ((type == 14 || type == 15) && source >= kCharValueMsgSourceSlots) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliOnAgentValue(type %u, agent %u, source %u): source index past %u; dropped",
               type, agent, source, kCharValueMsgSourceSlots);
        return;
    }
    CharClientContext* context = CharCliGetContext();
    AgentPoolsApplyValue(AgentPoolsGet(agent, true), type, value);
    CharClientBase* object = CharValueMsgObject(agent);
    if (object) {
        CharObjApplyValue(object, type, source, value);
        // The three types whose queued action names a source also call CharObjFaceAgent; source 0
        // names no agent and is skipped.
        if ((type == 4 || type == 50 || type == 60) && source)
            CharObjFaceAgent(object, source);
    }
    // Recorded before the synthetic check, so such a client keeps them too. Type 10 holds value
    // until a float of type 16 to 18, 55 or 56 uses it; type 64 stores the agent id and not value.
    if (type == 10)
        context->pendingSourceAgent = value;
    else if (type == 64)
        context->charCreateValue = agent;
    // The pools and the object have had the value by now, whatever its type; only the view part is
    // cut off, and 66 is the last type it handles.
    if (CharValueMsgSynthetic(context) || type > 66)
        return;
    CharValueMsgView(context, type, agent, source, value);
}

void CharCliOnAgentFloat(uint32_t type, uint32_t agent, uint32_t source, float value) {
    // The finite check comes before the pools and the object, so neither is handed a NaN or an
    // infinity.
    if (!CharValueMsgAgentOk(agent, "CharCliOnAgentFloat") ||
        !CharValueMsgFinite("CharCliOnAgentFloat", agent, {value}))
        return;
    CharClientContext* context = CharCliGetContext();
    AgentPoolsApplyFloat(AgentPoolsGet(agent, true), type, value);
    if (CharClientBase* object = CharValueMsgObject(agent))
        CharObjApplyFloat(object, type, value);
    if (CharValueMsgSynthetic(context) || type < 16 || type > 63)
        return;
    switch (type) {
        case 16: case 17: case 18:
            // type - 16 gives 0, 1 or 2, so type 17 passes 1. The source left by type 10 is used
            // once: it is zeroed afterwards so that a later change without its own type 10 does
            // not inherit it.
            AgentViewSetStatAnimated(agent, source, value, context->pendingSourceAgent, type - 16);
            context->pendingSourceAgent = 0;
            break;
        case 33: AgentViewSetStatValue(agent, 0, value); break;
        case 34: AgentViewSetStatValue(agent, 1, value); break;
        case 43: AgentViewSetStatRate(agent, 0, value); break;
        case 44: AgentViewSetStatRate(agent, 1, value); break;
        // Passes 0 where types 55 and 56 pass the pending source, and leaves that source waiting
        // for a later message.
        case 52: case 53: AgentViewSetStatAnimatedB(agent, source, 0, value, 0, type - 52); break;
        case 55: case 56:
            AgentViewSetStatAnimatedB(agent, source, 1, value, context->pendingSourceAgent, type - 55);
            context->pendingSourceAgent = 0;
            break;
        case 61: AgentViewCharQueueAction24(agent, value); break;
        case 62: AgentViewSetEnergy(agent, 0, value); break;
        case 63: AgentViewCharQueueEffect19(agent, value); break;
        default: break;
    }
}

void CharCliOnAgentStatPair(uint32_t agent, float value, float value2) {
    if (!CharValueMsgAgentOk(agent, "CharCliOnAgentStatPair") ||
        !CharValueMsgFinite("CharCliOnAgentStatPair", agent, {value, value2}))
        return;
    AgentPoolsSetFractions(AgentPoolsGet(agent, true), value, value2);
    AgentViewSetStatPair(agent, 0, value, value2);
}

void CharCliOnAgentSummaryFlags(uint32_t agent, uint32_t value) {
    CharValueMsgStatusFlags("CharCliOnAgentSummaryFlags", agent, value, false);
}

void CharCliOnAgentSummaryFlagsNotify(uint32_t agent, uint32_t value) {
    CharValueMsgStatusFlags("CharCliOnAgentSummaryFlagsNotify", agent, value, true);
}

// ---- presentation ---------------------------------------------------------------

void CharCliOnSpeedModifier(uint32_t agent, float value, float value2) {
    if (!CharValueMsgFinite("CharCliOnSpeedModifier", agent, {value, value2}))
        return;
    AgentViewCharSetSpeedModifier(agent, value, value2);
}

void CharCliOnEmblemShown(uint32_t agent, uint32_t value) {
    AgentViewSetTeamTintEnabled(agent, value);
}

void CharCliOnTriggerNotify(uint32_t agent, uint32_t agent2, uint32_t value) {
    // Agent 0 is ruled out first, so it can't match a controlled id of 0. The view is notified
    // about agent2, not agent.
    if (agent && agent == CharCliAgentGetControlled())
        AgentViewCharNotifyTriggers(agent2, value);
}

void CharCliOnAgentState(uint32_t agent) {
    if (!agent)
        return;
    AgentViewCharSetState(agent);
    if (agent == CharCliAgentGetControlled())
        FrameBroadcastMessage(CHAR_UI_CONTROLLED_STATE, agent, 0);
}

void CharCliOnPointEffect(const MapPoint& point, uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3) {
    if (!CharValueMsgPointOk("CharCliOnPointEffect", agent, point))
        return;
    AgentViewQueueEffect10(point, agent, value, value2, value3);
}

void CharCliOnAgentPointAction(uint32_t agent, const MapPoint& point, float value, uint32_t value2, uint32_t value3,
                               uint32_t) {
    uint32_t def = 0;
    void* user = nullptr;
    if (!agent || !AgentGetDefInfo(agent, &def, &user)) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliOnAgentPointAction(agent %u): unknown agent; dropped", agent);
        return;
    }
    if (!CharValueMsgPointOk("CharCliOnAgentPointAction", agent, point) ||
        !CharValueMsgFinite("CharCliOnAgentPointAction", agent, {value}))
        return;
    // An agent that is neither character nor gadget falls through without a log line.
    if (def == QV_AGENTDEF_CHAR)
        AgentViewCharQueueAction11(agent, point, value, value2, value3);
    else if (def == QV_AGENTDEF_GADGET)
        AgentViewGadgetQueueAction15(agent, point, value, value2, value3);
}

void CharCliOnAgentPairAction(uint32_t agent, uint32_t value, uint32_t value2) {
    uint32_t def = 0;
    void* user = nullptr;
    if (!agent || !AgentGetDefInfo(agent, &def, &user))
        return;
    if (def == QV_AGENTDEF_CHAR)
        AgentViewCharQueueAction12(agent, value, value2);
    else if (def == QV_AGENTDEF_GADGET)
        AgentViewGadgetQueueAction14(agent, value, value2);
}

void CharCliOnSoundAtPoint(const MapPoint& point, uint32_t value) {
    if (!CharValueMsgPointOk("CharCliOnSoundAtPoint", 0, point))
        return;
    wchar_t path[4];
    if (!CharValueMsgSoundPath("CharCliOnSoundAtPoint", 0, value, path))
        return;
    CharClientContext* context = CharCliGetContext();
    // Pruned before the new sound is added, so the list doesn't grow with every sound ever played.
    CharValueMsgDropFinishedSounds(context);
    // Without a map (between maps) the sound plays at the ground plane.
    float altitude = MapGetCurrent() ? MapGetAltitude(&point, kCharValueMsgAltitudeRadius) : 0.0f;
    // A bad altitude costs only the height: the sound still plays, at 0.
    if (!isfinite(altitude))
        altitude = 0;
    const float position[3] = {point.x, point.y, altitude};
    HSound sound = SoundPlay3d(path, kCharValueMsgSoundFlags, position, kCharValueMsgSoundDistance);
    if (sound)
        context->playedSounds.Add(sound);
}

void CharCliOnAgentSound(uint32_t agent, uint32_t value) {
    wchar_t path[4];
    if (!CharValueMsgSoundPath("CharCliOnAgentSound", agent, value, path))
        return;
    AgentViewPlayCharSound(agent, path, kCharValueMsgCharSoundFlags);
}

void CharCliOnTargetSet(uint32_t agent, uint32_t value) {
    // Runs in every case, also when value is 0 or the agent has no view; only the manual target
    // depends on those.
    ObserverSetAgent(agent);
    if (!value)
        return;
    // Only an agent with a view can be the target.
    if (agent && !ManagerFindAgent(agent)) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliOnTargetSet(agent %u): no view to target", agent);
        return;
    }
    // Agent 0 skips the view test and arrives here, making the same call as CharCliOnTargetClear.
    AgentViewSetManualTarget(agent);
}

void CharCliOnTargetClear(uint32_t value, uint32_t) {
    ObserverSetMarker(value);
    AgentViewSetManualTarget(0);
}

void CharCliOnAgentClassOverride(uint32_t agent, uint32_t value) {
    uint32_t def = 0;
    void* user = nullptr;
    if (!agent || !AgentGetDefInfo(agent, &def, &user)) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliOnAgentClassOverride(agent %u): unknown agent; dropped", agent);
        return;
    }
    // The user pointer is used as a character object below, so both the definition and a non-null
    // pointer are required.
    if (def != QV_AGENTDEF_CHAR || !user) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliOnAgentClassOverride(agent %u): definition %u is not a character; dropped",
               agent, def);
        return;
    }
    CharClientBase* object = (CharClientBase*)user;
    // Zero ends the override. A nonzero value made only of CHAR_CLASS_BASE_MASK bits doesn't:
    // those bits are dropped and the class becomes CHAR_CLASS_MONSTER_BASE itself.
    if (value) {
        // The class stays within the monster range.
        const uint32_t classId = CHAR_CLASS_MONSTER_BASE + (value & ~CHAR_CLASS_BASE_MASK);
        // The object's field is set before the view call in both branches, so the object already
        // holds the new class when the transform begins or ends.
        object->m_classOverride = classId;
        AgentViewCharBeginTransform(agent, classId);
    } else {
        object->m_classOverride = 0;
        AgentViewCharEndTransform(agent);
    }
}

// ---- mannequins -----------------------------------------------------------------

void CharCliOnMannequinSetup(uint32_t index, uint32_t value, uint32_t value2, const uint32_t* values,
                             const uint32_t* shorts, const uint32_t* bytes) {
    // The message carries five ids: a larger count is held to them.
    if (value2 > kCharValueMsgMannequinArrays) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliOnMannequinSetup(index %u): %u items, at most %u; clamped", index, value2,
               kCharValueMsgMannequinArrays);
        // A count of 7 becomes 5 and the setup still goes through, so the view is never told of
        // more entries than the message carries.
        value2 = kCharValueMsgMannequinArrays;
    }
    AgentViewMannequinSetup(index, value, value2, values, shorts, bytes);
}

void CharCliOnMannequinRemove(uint32_t value) {
    AgentViewMannequinRemove(value);
}

void CharCliOnMannequinValue(uint32_t value, const float* vec, const float* vec2) {
    // Covers three components of vec and two of vec2, so the arrays must hold at least that many.
    // One bad number drops the message before the view sees any of it.
    for (float v : {vec[0], vec[1], vec[2], vec2[0], vec2[1]}) {
        if (!isfinite(v)) {
            LogMsg(LOG_SEVERITY_WARNING, "CharCliOnMannequinValue(index %u): a value that is not finite; dropped", value);
            return;
        }
    }
    AgentViewMannequinSetValue(value, vec, vec2);
}
