// Cinematic client: receives the server's cinematic scripts, owns the one
// script player of the client context (property slot 12), starts and ends
// cinematics (sound levels, map layers, agent views, download batching, the
// interface) and answers the game camera while a cinematic runs.
//
// A cinematic arrives as data chunks (262), an empty chunk that builds the
// script, character bindings (260), the start (261), sequences (258) and the
// end (263); the camera query ends it once its last timed statement ran.
#include "qv/cinematic/cinecli.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/map/map.h"
#include "engine/sound/sound.h"
#include "net/gamelib/gcgame.h"
#include "net/msg/msgconn.h"
#include "net/msg/msgreader.h"
#include "qv/agentview/avapi.h"
#include "qv/cinematic/ciscript.h"
#include "qv/download/dnapi.h"

namespace {

// An angle brought into -pi..pi.
float CineWrapAngle(float angle) {
    const double pi = 3.14159265358979323846;
    double a = fmod((double)angle, 2.0 * pi);
    if (a > pi)
        a -= 2.0 * pi;
    else if (a < -pi)
        a += 2.0 * pi;
    return (float)a;
}

}  // namespace

bool CineCliGetGameCamera(CineAngle* outAngle, float* outFov, MathVec3* outLookAt) {
    const float unset = (float)HUGE_VAL;
    MathVec3 position = {unset, unset, unset};
    MathVec3 lookAt = {unset, unset, unset};
    float fov = unset;
    struct {
        MathVec3* position;
        MathVec3* lookAt;
        float* fov;
    } query = {&position, &lookAt, &fov};
    FrameBroadcastMessage(CINE_UI_GAME_CAMERA_QUERY, (uintptr_t)&query, 0);
    // Without a game camera (no game view) the cinematic keeps the start
    // camera it has.
    if (position.x == unset) {
        LogMsg(LOG_SEVERITY_WARNING, "Cinematic: no game camera answered");
        return false;
    }
    const MathVec3 d = {position.x - lookAt.x, position.y - lookAt.y, position.z - lookAt.z};
    if (!d.x && !d.y) {
        AssertFail("vector.x || vector.y", __FILE__, __LINE__);
        return false;
    }
    const float distance = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    outAngle->distance = distance;
    outAngle->pitch = CineWrapAngle(asinf(-d.z / distance));
    outAngle->yaw = CineWrapAngle(atan2f(d.y / distance, d.x / distance));
    outAngle->options = 0;
    *outFov = fov;
    *outLookAt = lookAt;
    return true;
}

// ---- context -----------------------------------------------------------------------

namespace {

enum : unsigned {
    CINE_SOUND_TYPES = 5,          // the sound types a script changes
    CINE_CHUNK_MAX = 1024,         // bytes of one data chunk (262)
    CINE_UI_SERVER_VALUES = 0x10000074,
    CINE_UI_STARTED = 0x10000075,
    CINE_UI_ENDED = 0x10000079,
    CINE_UI_FLAGGED = 0x1000007A,
};

struct CineCliContext {
    uint32_t cinematicAgent;
    CineScript* script;
    TArray<uint8_t> bytes;
    float savedLevels[CINE_SOUND_TYPES];
};

CineCliContext* Context();

// Agents of definition 5 report the cinematic agent: the value the agent is
// made with, then each value the server passes to it; its removal clears it.
void CineAgentNotify(const AgentNotification* n) {
    CineCliContext* context = (CineCliContext*)PropGet(PROP_SLOT_CINEMATIC);
    if (!context)
        return;
    if (n->kind == AGENT_NOTIFY_SERVER_VALUE)
        context->cinematicAgent = n->value;
    else if (n->kind == AGENT_NOTIFY_REMOVED)
        context->cinematicAgent = 0;
}

void CineAgentFactory(uint32_t agentId, uint32_t classValue, uint32_t serverData, AgentNotifyProc* outProc,
                      void** outUser, float*, uint32_t*) {
    // The server gives these agents no data of their own.
    if (serverData)
        LogMsg(LOG_SEVERITY_WARNING, "Cinematic agent %u: server data %u not expected", agentId, serverData);
    Context()->cinematicAgent = classValue;
    *outProc = CineAgentNotify;
    *outUser = nullptr;
}

uintptr_t CineCliCreate() {
    AgentDefRegister(CINE_AGENT_DEF, CineAgentFactory);
    return (uintptr_t) new CineCliContext();
}

void EndSteps(CineCliContext* context, bool notify);

// A context destroyed during a cinematic ends it first, so that sound
// levels, map layers and download batching are given back.
void CineCliDestroy(uintptr_t value) {
    CineCliContext* context = (CineCliContext*)value;
    if (!context)
        return;
    EndSteps(context, false);
    delete context;
}

struct CineCliRegistration {
    CineCliRegistration() {
        PropRegisterCreate(PROP_SLOT_CINEMATIC, CineCliCreate);
        PropRegisterDestroy(PROP_SLOT_CINEMATIC, CineCliDestroy);
    }
};
const CineCliRegistration s_cineCliRegistration;

CineCliContext* Context() {
    CineCliContext* context = (CineCliContext*)PropGet(PROP_SLOT_CINEMATIC);
    if (!context) {
        context = (CineCliContext*)CineCliCreate();
        PropSet(PROP_SLOT_CINEMATIC, (uintptr_t)context);
    }
    return context;
}

// The server sends these messages only while a script exists; one that
// comes without is logged and ignored.
CineScript* ScriptFor(CineCliContext* context, unsigned msgId) {
    if (!context->script)
        LogMsg(LOG_SEVERITY_WARNING, "Cinematic message %u without a script ignored", msgId);
    return context->script;
}

void StartSteps(CineCliContext* context, unsigned uiParam) {
    CineScript* script = context->script;
    script->SetState(CINE_STATE_PLAYING);
    for (unsigned type = 0; type < CINE_SOUND_TYPES; ++type) {
        context->savedLevels[type] = SoundGetVolume(type);
        SoundSetTypeScale(type, 1.0f, 0);
    }
    CineAngle angle;
    float fov;
    MathVec3 lookAt;
    if (CineCliGetGameCamera(&angle, &fov, &lookAt))
        script->SetStartCamera(angle, lookAt);
    if (MapGetCurrent())
        MapDisableLayers();
    AgentViewEnterCinematic();
    FrameBroadcastMessage(CINE_UI_STARTED, uiParam, 0);
    DownloadSetBatchMode(true);
}

void EndSteps(CineCliContext* context, bool notify) {
    CineScript* script = context->script;
    if (!script)
        return;
    if (script->GetState() & CINE_STATE_SOUND_LEVELS) {
        for (unsigned type = 0; type < CINE_SOUND_TYPES; ++type) {
            SoundSetVolume(type, context->savedLevels[type]);
            SoundSetTypeScale(type, 1.0f, 0);
        }
    }
    if (MapGetCurrent())
        MapEnableLayers();
    AgentViewResetAll();
    delete script;
    context->script = nullptr;
    if (notify)
        FrameBroadcastMessage(CINE_UI_ENDED, 0, 0);
    DownloadSetBatchMode(false);
}

// A new script (259, 262) replaces a running one, which ends first.
void EndRunning(CineCliContext* context) {
    if (!context->script)
        return;
    LogMsg(0, "Cinematic already running (map #%d)", (int)MapGetMissionId());
    context->script->StopTimeline();
    EndSteps(context, true);
}

}  // namespace

uint32_t CineCliGetCinematicAgent() {
    return Context()->cinematicAgent;
}

CineScript* CineCliGetScript() {
    return Context()->script;
}

bool CineCliIsRunning() {
    return Context()->script != nullptr;
}

int CineCliSendSkip() {
    if (Context()->script) {
        const uint32_t record[1] = {106};
        MsgConnSendPacked(GcGetGameConn(), sizeof record, record);
    }
    return 0;
}

void CineCliGetCamera(float timeStep, MathVec3* outPosition, MathVec3* outLookAt, float* outFov,
                      uint32_t* outFlags) {
    CineCliContext* context = Context();
    *outFlags = 0;
    CineScript* script = context->script;
    if (!script) {
        AssertFail("context->script", __FILE__, __LINE__);
        return;
    }
    script->Advance(timeStep);
    script->GetCamera(outPosition, outLookAt, outFov);
    if (script->GetState() & CINE_STATE_LOOK_BLEND)
        *outFlags |= 0x2;
    if ((script->GetState() & CINE_STATE_END_PENDING) && !script->GetTimedCount()) {
        *outFlags |= 0x1;
        EndSteps(context, true);
    }
}

void CineCliReset() {
    CineCliContext* context = Context();
    EndSteps(context, false);
    context->bytes.Clear();
    context->cinematicAgent = 0;
}

// ---- received messages ----------------------------------------------------------------

int CineCliRecv256(const void*, void*) {
    if (CineScript* script = Context()->script)
        script->StopTimeline();
    return 1;
}

int CineCliRecv257(const void* msg, void*) {
    MsgReader in(msg);
    const uint32_t values[2] = {in.U32(), in.U32()};
    CineScript* script = Context()->script;
    if (script && (script->GetState() & CINE_STATE_PLAYING))
        FrameBroadcastMessage(CINE_UI_SERVER_VALUES, (uintptr_t)values, 0);
    return 1;
}

int CineCliRecv258(const void* msg, void*) {
    MsgReader in(msg);
    const uint32_t sequence = in.U32();
    if (CineScript* script = ScriptFor(Context(), 258))
        script->PlaySequence(sequence);
    return 1;
}

int CineCliRecv259(const void* msg, void*) {
    MsgReader in(msg);
    const uint32_t flag = in.U32();
    CineCliContext* context = Context();
    EndRunning(context);
    context->script = new CineScript(0, nullptr);
    context->bytes.Clear();
    StartSteps(context, 0);
    if (flag)
        FrameBroadcastMessage(CINE_UI_FLAGGED, 0, 0);
    return 1;
}

int CineCliRecv260(const void* msg, void*) {
    MsgReader in(msg);
    const uint32_t token = in.U32();
    const uint32_t agent = in.U32();
    const wchar_t* name = in.Str(80);
    if (CineScript* script = ScriptFor(Context(), 260))
        script->Bind(token, agent, name);
    return 1;
}

int CineCliRecv261(const void*, void*) {
    CineCliContext* context = Context();
    if (ScriptFor(context, 261))
        StartSteps(context, 1);
    return 1;
}

int CineCliRecv262(const void* msg, void*) {
    MsgReader in(msg);
    const uint32_t count = in.U32();
    const uint8_t* data = in.Bytes(CINE_CHUNK_MAX);
    CineCliContext* context = Context();
    EndRunning(context);
    if (!count) {
        context->script = new CineScript(context->bytes.Count(), context->bytes.Ptr());
        context->bytes.Clear();
    } else if (count <= CINE_CHUNK_MAX) {
        context->bytes.Append(data, count);
    } else {
        LogMsg(LOG_SEVERITY_WARNING, "Cinematic data chunk of %u bytes ignored", count);
    }
    return 1;
}

int CineCliRecv263(const void*, void*) {
    if (CineScript* script = ScriptFor(Context(), 263))
        script->SetState(CINE_STATE_END_PENDING);
    return 1;
}
