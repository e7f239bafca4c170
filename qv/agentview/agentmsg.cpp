// Game messages of the agent engine and the keeping of the server's time.
//
// The game server drives the sync world with eighteen messages: time steps
// and time sets of its clock, agents entering and leaving, movement orders,
// speeds, facings, flags, rotations and team tokens.  Each handler applies
// its message to the sync agent and, where the server's word holds for the
// client's copy too, to the async twin; a change the client is ahead of the
// server with (the agent it steers) is left to the track (agtrack), which
// resynchronises the twin when the server disagrees.  The client's own
// clock (the async world) runs at 31, 32 or 33 32nds of real time to close
// the drift measured at each step, slows from 1250 ms without a step and
// stops at 3250 ms (the agent engine's rate control, agtrack); the server
// hears 0xc when steps stop coming and 0xd when they come again, sent from
// here.
#include "qv/agentview/agentmsg.h"

#include <math.h>
#include <string.h>
#include <initializer_list>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/agent/agint.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"

// Start-up order of this module's static initializers: the field words are
// copied into the definitions before the tables are registered, since
// registration validates them.
#define AGENT_MSG_FILL_PRIORITY 201
#define AGENT_MSG_REGISTER_PRIORITY 202

const MsgFieldCmd g_agentFieldInt4 = MSG_DEF_INT(4);
const MsgFieldCmd g_agentFieldInt2 = MSG_DEF_INT(2);
const MsgFieldCmd g_agentFieldInt1 = MSG_DEF_INT(1);
const MsgFieldCmd g_agentFieldDword2 = MSG_DEF_DWORD2(0);
const MsgFieldCmd g_agentFieldDword2Wide = MSG_DEF_DWORD2(1);
const MsgFieldCmd g_agentFieldFloat = MSG_DEF_FLOAT(0);
const MsgFieldCmd g_agentFieldFloatWide = MSG_DEF_FLOAT(2);

static MsgDispatchProc s_recvHook;

void AgentMsgSetRecvHook(MsgDispatchProc hook) {
    s_recvHook = hook;
}

// Definitions: the id, then room for the field words.
static MsgFieldCmd s_send12[1] = {12};
static MsgFieldCmd s_send13[1] = {13};
static MsgFieldCmd s_recv31[2] = {31};
static const MsgFieldCmd* const kRecv31Words[] = {&g_agentFieldInt4};
static MsgFieldCmd s_recv32[2] = {32};
static const MsgFieldCmd* const kRecv32Words[] = {&g_agentFieldInt4};
static MsgFieldCmd s_recv33[24] = {33};
static const MsgFieldCmd* const kRecv33Words[] = {
    &g_agentFieldInt4, &g_agentFieldInt4, &g_agentFieldInt1, &g_agentFieldInt1,
    &g_agentFieldDword2Wide, &g_agentFieldInt2, &g_agentFieldDword2, &g_agentFieldInt1,
    &g_agentFieldFloatWide, &g_agentFieldFloat, &g_agentFieldInt4, &g_agentFieldInt4,
    &g_agentFieldInt4, &g_agentFieldInt4, &g_agentFieldInt4, &g_agentFieldInt4, &g_agentFieldInt4,
    &g_agentFieldDword2, &g_agentFieldDword2Wide, &g_agentFieldInt2, &g_agentFieldInt4,
    &g_agentFieldDword2Wide, &g_agentFieldInt2
};
static MsgFieldCmd s_recv34[2] = {34};
static const MsgFieldCmd* const kRecv34Words[] = {&g_agentFieldInt4};
static MsgFieldCmd s_recv35[3] = {35};
static const MsgFieldCmd* const kRecv35Words[] = {&g_agentFieldInt4, &g_agentFieldInt4};
static MsgFieldCmd s_recv36[3] = {36};
static const MsgFieldCmd* const kRecv36Words[] = {&g_agentFieldInt4, &g_agentFieldInt4};
static MsgFieldCmd s_recv37[3] = {37};
static const MsgFieldCmd* const kRecv37Words[] = {&g_agentFieldInt4, &g_agentFieldInt4};
static MsgFieldCmd s_recv38[4] = {38};
static const MsgFieldCmd* const kRecv38Words[] = {
    &g_agentFieldInt4, &g_agentFieldDword2, &g_agentFieldInt1
};
static MsgFieldCmd s_recv39[3] = {39};
static const MsgFieldCmd* const kRecv39Words[] = {&g_agentFieldInt4, &g_agentFieldInt1};
static MsgFieldCmd s_recv40[3] = {40};
static const MsgFieldCmd* const kRecv40Words[] = {&g_agentFieldInt4, &g_agentFieldFloatWide};
static MsgFieldCmd s_recv41[2] = {41};
static const MsgFieldCmd* const kRecv41Words[] = {&g_agentFieldInt4};
static MsgFieldCmd s_recv42[5] = {42};
static const MsgFieldCmd* const kRecv42Words[] = {
    &g_agentFieldInt4, &g_agentFieldDword2Wide, &g_agentFieldInt2, &g_agentFieldInt2
};
static MsgFieldCmd s_recv43[6] = {43};
static const MsgFieldCmd* const kRecv43Words[] = {
    &g_agentFieldInt4, &g_agentFieldDword2Wide, &g_agentFieldInt2, &g_agentFieldInt2,
    &g_agentFieldInt4
};
static MsgFieldCmd s_recv44[4] = {44};
static const MsgFieldCmd* const kRecv44Words[] = {
    &g_agentFieldInt4, &g_agentFieldFloat, &g_agentFieldInt1
};
static MsgFieldCmd s_recv45[4] = {45};
static const MsgFieldCmd* const kRecv45Words[] = {
    &g_agentFieldInt4, &g_agentFieldDword2Wide, &g_agentFieldInt2
};
static MsgFieldCmd s_recv46[2] = {46};
static const MsgFieldCmd* const kRecv46Words[] = {&g_agentFieldInt4};
static MsgFieldCmd s_recv47[4] = {47};
static const MsgFieldCmd* const kRecv47Words[] = {
    &g_agentFieldInt4, &g_agentFieldInt4, &g_agentFieldInt4
};
static MsgFieldCmd s_recv48[3] = {48};
static const MsgFieldCmd* const kRecv48Words[] = {&g_agentFieldInt4, &g_agentFieldInt4};

// Where each definition's words come from.
struct AgentDefWords {
    MsgFieldCmd* cmds;
    const MsgFieldCmd* const* words;
    unsigned count;                     // words after the id
};

static const AgentDefWords kDefWords[AGENT_RECV_MSGS] = {
    {s_recv31, kRecv31Words, (unsigned)(sizeof(kRecv31Words) / sizeof(kRecv31Words[0]))},
    {s_recv32, kRecv32Words, (unsigned)(sizeof(kRecv32Words) / sizeof(kRecv32Words[0]))},
    {s_recv33, kRecv33Words, (unsigned)(sizeof(kRecv33Words) / sizeof(kRecv33Words[0]))},
    {s_recv34, kRecv34Words, (unsigned)(sizeof(kRecv34Words) / sizeof(kRecv34Words[0]))},
    {s_recv35, kRecv35Words, (unsigned)(sizeof(kRecv35Words) / sizeof(kRecv35Words[0]))},
    {s_recv36, kRecv36Words, (unsigned)(sizeof(kRecv36Words) / sizeof(kRecv36Words[0]))},
    {s_recv37, kRecv37Words, (unsigned)(sizeof(kRecv37Words) / sizeof(kRecv37Words[0]))},
    {s_recv38, kRecv38Words, (unsigned)(sizeof(kRecv38Words) / sizeof(kRecv38Words[0]))},
    {s_recv39, kRecv39Words, (unsigned)(sizeof(kRecv39Words) / sizeof(kRecv39Words[0]))},
    {s_recv40, kRecv40Words, (unsigned)(sizeof(kRecv40Words) / sizeof(kRecv40Words[0]))},
    {s_recv41, kRecv41Words, (unsigned)(sizeof(kRecv41Words) / sizeof(kRecv41Words[0]))},
    {s_recv42, kRecv42Words, (unsigned)(sizeof(kRecv42Words) / sizeof(kRecv42Words[0]))},
    {s_recv43, kRecv43Words, (unsigned)(sizeof(kRecv43Words) / sizeof(kRecv43Words[0]))},
    {s_recv44, kRecv44Words, (unsigned)(sizeof(kRecv44Words) / sizeof(kRecv44Words[0]))},
    {s_recv45, kRecv45Words, (unsigned)(sizeof(kRecv45Words) / sizeof(kRecv45Words[0]))},
    {s_recv46, kRecv46Words, (unsigned)(sizeof(kRecv46Words) / sizeof(kRecv46Words[0]))},
    {s_recv47, kRecv47Words, (unsigned)(sizeof(kRecv47Words) / sizeof(kRecv47Words[0]))},
    {s_recv48, kRecv48Words, (unsigned)(sizeof(kRecv48Words) / sizeof(kRecv48Words[0]))},
};

struct AgentMsgFill {
    AgentMsgFill() {
        for (const AgentDefWords& def : kDefWords) {
            for (unsigned i = 0; i < def.count; ++i)
                def.cmds[1 + i] = *def.words[i];
        }
    }
};
static AgentMsgFill s_msgFill __attribute__((init_priority(AGENT_MSG_FILL_PRIORITY)));

#define DEF(cmds) cmds, (unsigned)(sizeof(cmds) / sizeof(cmds[0]))

const MsgSendDef AgentMsgSendDefs[AGENT_SEND_MSGS] = {
    {DEF(s_send12)},
    {DEF(s_send13)},
};

#undef DEF

// ---- received messages ----
//
// Every field of a message comes from the server: a handler checks what it
// uses before it changes anything, and a message it cannot apply is logged
// and dropped (the connection stays).  The records arrive unpacked into
// 32-bit slots after the id slot, a vec2 as two slots.

namespace {

float SlotFloat(uint32_t word) {
    float f;
    memcpy(&f, &word, 4);
    return f;
}

bool Finite(float f) {
    return isfinite(f) != 0;
}

bool InsideWorld(const AgentContext* context, float x, float y) {
    const AgentRect& dims = context->worldDims;
    return Finite(x) && Finite(y) && x >= dims.x0 && y >= dims.y0 && x <= dims.x1 && y <= dims.y1;
}

void Refuse(unsigned msgId, uint32_t agentId, const char* reason) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentMsg: message 0x%x for agent %u refused: %s", msgId, agentId, reason);
}

// The hook sees every message first; the context is the current one.
AgentContext* Begin(const void* msg, void* user) {
    if (s_recvHook)
        s_recvHook(msg, user);
    return AgentGetContext();
}

void Flush(AgentContext* context) {
    context->notifyQueue.Flush();
}

// The two copies of an agent named by a message, or false (logged) when
// either is missing or its removal has begun.
bool BothCopies(AgentContext* context, unsigned msgId, uint32_t agentId, CAgent** sync, CAgent** async) {
    (void)context;
    *sync = AgentFind(WORLD_SYNC, agentId);
    *async = AgentFind(WORLD_ASYNC, agentId);
    if (!*sync || !*async) {
        Refuse(msgId, agentId, "no such agent");
        return false;
    }
    if (((*sync)->m_flags | (*async)->m_flags) & INTERNAL_FLAG_DESTROYING) {
        Refuse(msgId, agentId, "the agent is being removed");
        return false;
    }
    return true;
}

// The server's change reaches the async twin only when the client is not
// steering it.
bool AsyncTakesServerChange(AgentContext* context, uint32_t agentId) {
    return !AgentTrackIsControlled(agentId) && context->track.lastControlled != agentId;
}

}  // namespace

// 0x1f: the server's time step.
int AgentMsgRecvTimeStep(const void* msg, void* user) {
    AgentContext* context = Begin(msg, user);
    const uint32_t* m = (const uint32_t*)msg;
    if (!context)
        return 1;
    const uint32_t elapsed = m[1];
    if ((int32_t)elapsed < 0) {
        Refuse(0x1f, 0, "a time step of 2^31 ms or more");
        return 1;
    }
    CAgentTimerQueue& sync = context->world[WORLD_SYNC].timerQueue;
    CAgentTimerQueue& async = context->world[WORLD_ASYNC].timerQueue;
    sync.Advance(elapsed);
    context->msSinceStep = 0;
    const int32_t drift = (int32_t)(sync.GetTime() - async.GetTime());
    if (drift < -10000) {
        // The client clock is far ahead: run out its pending events and move
        // it on by half the range; the next step measures a drift above 1000
        // and brings it back level with the server's.
        async.Advance(0x7FFFFFFF);
        context->drift = 0;
    } else if (drift > 1000) {
        async.Advance((uint32_t)drift);
        context->drift = 0;
    } else {
        context->drift = drift;
    }
    Flush(context);
    return 1;
}

// 0x20: the server's time set.
int AgentMsgRecvTimeSet(const void* msg, void* user) {
    AgentContext* context = Begin(msg, user);
    const uint32_t* m = (const uint32_t*)msg;
    if (!context)
        return 1;
    // Removals queued by a destroy-all are delivered at their old times
    // rather than carried across the new clock.
    if (!context->notifyQueue.IsEmpty())
        Flush(context);
    context->drift = 0;
    context->msSinceStep = 0;
    context->world[WORLD_ASYNC].timerQueue.SetTime(m[1]);
    context->world[WORLD_SYNC].timerQueue.SetTime(m[1]);
    return 1;
}

// 0x21: an agent enters both worlds.  The whole record is checked before
// either copy is made, so a refused agent leaves nothing behind.
int AgentMsgRecvEnter(const void* msg, void* user) {
    AgentContext* context = Begin(msg, user);
    const uint32_t* m = (const uint32_t*)msg;
    if (!context)
        return 1;
    AgentCreateParams params = {};
    params.agentId = m[1];
    params.classValue = m[2];
    params.agentDef = m[3];
    params.flags = m[4];
    params.point = AgentPoint{SlotFloat(m[5]), SlotFloat(m[6]), m[7], 0};
    params.facing = AgentVec2{SlotFloat(m[8]), SlotFloat(m[9])};
    params.facingCode = m[10];
    params.maxSpeed = SlotFloat(m[11]);
    params.moveSpeed = SlotFloat(m[12]);
    params.boundingRadius = SlotFloat(m[13]);
    params.teamToken = m[14];
    params.teamRadius = SlotFloat(m[15]);
    params.stopTime = m[16];
    params.rotationStopTime = m[17];
    params.segmentStartTime = m[18];
    params.detourCount = m[19];
    params.velocity = AgentVec2{SlotFloat(m[20]), SlotFloat(m[21])};
    params.targetPoint = AgentPoint{SlotFloat(m[22]), SlotFloat(m[23]), m[24], 0};
    params.targetAgent = m[25];
    params.segmentPoint = AgentPoint{SlotFloat(m[26]), SlotFloat(m[27]), m[28], 0};

    const uint32_t id = params.agentId;
    const char* reason = nullptr;
    if (!id || id >= AGENT_ID_LIMIT)
        reason = "agent id out of range";
    else if (AgentFind(WORLD_SYNC, id) || AgentFind(WORLD_ASYNC, id))
        reason = "the agent id is in use";
    else if (!params.agentDef || params.agentDef >= AGENT_MAX_DEF_COUNT ||
             !context->def[params.agentDef].classFactoryFunc)
        reason = "no such agent definition";
    else if (!AgentPointIsValid(params.point) || !InsideWorld(context, params.point.x, params.point.y))
        reason = "position invalid or outside the world";
    else if (params.facingCode >= AGENT_FACING_CODES)
        reason = "facing code out of range";
    else if (!Finite(params.facing.x) || !Finite(params.facing.y))
        reason = "facing vector not finite";
    else if (!Finite(params.maxSpeed) || params.maxSpeed < 0 || !Finite(params.boundingRadius) ||
             params.boundingRadius < 0 || !Finite(params.teamRadius) || params.teamRadius < 0)
        reason = "speed or radius not finite or negative";
    else if (params.teamRadius > params.boundingRadius)
        reason = "team radius above the bounding radius";
    else if (!(params.moveSpeed >= AGENT_MIN_MOVE_SPEED && params.moveSpeed <= AGENT_MAX_MOVE_SPEED))
        reason = "move speed out of range";
    else if (params.stopTime &&
             (!Finite(params.velocity.x) || !Finite(params.velocity.y) ||
              !InsideWorld(context, params.segmentPoint.x, params.segmentPoint.y) ||
              !InsideWorld(context, params.targetPoint.x, params.targetPoint.y)))
        reason = "movement not finite or outside the world";
    if (reason) {
        Refuse(0x21, id, reason);
        return 1;
    }

    const uint32_t syncTime = context->world[WORLD_SYNC].timerQueue.GetTime();
    const uint32_t stopTime = params.stopTime, rotationStopTime = params.rotationStopTime;
    for (unsigned world = WORLD_SYNC; world < AGENT_WORLDS; ++world) {
        const uint32_t shift = context->world[world].timerQueue.GetTime() - syncTime;
        params.stopTime = stopTime ? AgentTimeNonZero(stopTime + shift) : 0;
        params.rotationStopTime = rotationStopTime ? AgentTimeNonZero(rotationStopTime + shift) : 0;
        CAgent* agent = AgentCreate(world, params);
        if (!agent) {
            // Refused by the definition's factory (logged), or no room for
            // the async twin (out of memory): no half-made agent.  A sync
            // copy made already is removed alone.
            if (CAgent* sync = world == WORLD_ASYNC ? AgentFind(WORLD_SYNC, id) : nullptr) {
                LogMsg(LOG_SEVERITY_WARNING, "Agent %u: its async copy could not be made: removed", id);
                AgentRemoveWithoutTwin(sync);
            }
            break;
        }
        ASSERT_MSG(agent->IsInWorld(), "ptr->IsInWorld()");
    }
    Flush(context);
    return 1;
}

// 0x22: an agent leaves; the flush delivers its removal and deletes both
// copies.
int AgentMsgRecvRemove(const void* msg, void* user) {
    AgentContext* context = Begin(msg, user);
    const uint32_t* m = (const uint32_t*)msg;
    CAgent *sync, *async;
    if (!context || !BothCopies(context, 0x22, m[1], &sync, &async))
        return 1;
    sync->BeginRemoval();
    async->BeginRemoval();
    Flush(context);
    return 1;
}

// 0x23: a server value for an agent; agent 0 clears the world.
int AgentMsgRecvServerValue(const void* msg, void* user) {
    AgentContext* context = Begin(msg, user);
    const uint32_t* m = (const uint32_t*)msg;
    if (!context)
        return 1;
    const uint32_t id = m[1];
    if (!id) {
        // The removals are delivered by the next flush or timer step.
        AgentDestroyAll(false);
        return 1;
    }
    CAgent* sync = AgentFind(WORLD_SYNC, id);
    if (!sync)
        return 1;
    context->notifyQueue.Post(AGENT_NOTIFY_SERVER_VALUE, id, id, m[2]);
    Flush(context);
    return 1;
}

// 0x24: the server's check of an agent's position.
int AgentMsgRecvPositionCheck(const void* msg, void* user) {
    AgentContext* context = Begin(msg, user);
    const uint32_t* m = (const uint32_t*)msg;
    CAgent *sync, *async;
    if (!context || !BothCopies(context, 0x24, m[1], &sync, &async))
        return 1;
    uint32_t words[4];
    memcpy(&words[0], &sync->m_point.x, 4);
    memcpy(&words[1], &sync->m_point.y, 4);
    memcpy(&words[2], &sync->m_velocity.x, 4);
    memcpy(&words[3], &sync->m_velocity.y, 4);
    const uint32_t check = words[0] ^ words[1] ^ sync->m_point.plane ^ words[2] ^ words[3];
    if (check != m[2] && !context->pathingOutOfSync)
        LogMsg(LOG_SEVERITY_WARNING, "Agent %u position out of sync with server", m[1]);
    return 1;
}

// 0x25: the agent's class value.
int AgentMsgRecvClassValue(const void* msg, void* user) {
    AgentContext* context = Begin(msg, user);
    const uint32_t* m = (const uint32_t*)msg;
    CAgent *sync, *async;
    if (!context || !BothCopies(context, 0x25, m[1], &sync, &async))
        return 1;
    sync->m_classValue = m[2];
    async->m_classValue = m[2];
    Flush(context);
    return 1;
}

// 0x26: facing vector and code.
int AgentMsgRecvFacing(const void* msg, void* user) {
    AgentContext* context = Begin(msg, user);
    const uint32_t* m = (const uint32_t*)msg;
    CAgent *sync, *async;
    if (!context || !BothCopies(context, 0x26, m[1], &sync, &async))
        return 1;
    const AgentVec2 vector = {SlotFloat(m[2]), SlotFloat(m[3])};
    if (!Finite(vector.x) || !Finite(vector.y)) {
        Refuse(0x26, m[1], "facing vector not finite");
        return 1;
    }
    sync->SetFacingVector(vector, m[4]);
    if (AsyncTakesServerChange(context, m[1]))
        async->SetFacingVector(vector, m[4]);
    Flush(context);
    return 1;
}

// 0x27: the agent's flags.
int AgentMsgRecvFlags(const void* msg, void* user) {
    AgentContext* context = Begin(msg, user);
    const uint32_t* m = (const uint32_t*)msg;
    CAgent *sync, *async;
    if (!context || !BothCopies(context, 0x27, m[1], &sync, &async))
        return 1;
    const uint32_t flags = m[2];
    for (CAgent* agent : {sync, async}) {
        if (!agent->IsInWorld()) {
            Refuse(0x27, m[1], "the agent is not in the world");
            return 1;
        }
        if (((agent->m_flags ^ flags) & AGENT_FLAG_INVISIBLE) && agent->IsMoving()) {
            Refuse(0x27, m[1], "visibility change while moving");
            return 1;
        }
    }
    sync->SetFlags(flags);
    async->SetFlags(flags);
    Flush(context);
    return 1;
}

// 0x28: the agent's max speed.
int AgentMsgRecvMaxSpeed(const void* msg, void* user) {
    AgentContext* context = Begin(msg, user);
    const uint32_t* m = (const uint32_t*)msg;
    CAgent *sync, *async;
    if (!context || !BothCopies(context, 0x28, m[1], &sync, &async))
        return 1;
    const float speed = SlotFloat(m[2]);
    if (!Finite(speed) || speed < 0) {
        Refuse(0x28, m[1], "max speed not finite or negative");
        return 1;
    }
    sync->SetMaxSpeed(speed);
    async->SetMaxSpeed(speed);
    Flush(context);
    return 1;
}

// 0x29: the agent stops.
int AgentMsgRecvHalt(const void* msg, void* user) {
    AgentContext* context = Begin(msg, user);
    const uint32_t* m = (const uint32_t*)msg;
    CAgent *sync, *async;
    if (!context || !BothCopies(context, 0x29, m[1], &sync, &async))
        return 1;
    sync->Halt();
    async->Halt();
    Flush(context);
    return 1;
}

namespace {

// 0x2a and 0x2b: a movement order of the sync agent.
void RecvMove(AgentContext* context, unsigned msgId, const uint32_t* m, uint32_t targetAgent) {
    CAgent *sync, *async;
    if (!BothCopies(context, msgId, m[1], &sync, &async))
        return;
    const AgentPoint target = {SlotFloat(m[2]), SlotFloat(m[3]), m[4], 0};
    if (!InsideWorld(context, target.x, target.y)) {
        Refuse(msgId, m[1], "target not finite or outside the world");
        return;
    }
    if (!sync->IsInWorld()) {
        Refuse(msgId, m[1], "the agent is not in the world");
        return;
    }
    sync->OrderMove(target, targetAgent, (int)(m[5] & 0xFFFF));
    Flush(context);
}

}  // namespace

int AgentMsgRecvMove(const void* msg, void* user) {
    if (AgentContext* context = Begin(msg, user))
        RecvMove(context, 0x2a, (const uint32_t*)msg, 0);
    return 1;
}

int AgentMsgRecvMoveToAgent(const void* msg, void* user) {
    if (AgentContext* context = Begin(msg, user))
        RecvMove(context, 0x2b, (const uint32_t*)msg, ((const uint32_t*)msg)[6]);
    return 1;
}

// 0x2c: move speed and facing code of the sync agent.
int AgentMsgRecvMoveSpeedAndFacing(const void* msg, void* user) {
    AgentContext* context = Begin(msg, user);
    const uint32_t* m = (const uint32_t*)msg;
    CAgent *sync, *async;
    if (!context || !BothCopies(context, 0x2c, m[1], &sync, &async))
        return 1;
    const float speed = SlotFloat(m[2]);
    if (!(speed >= AGENT_MIN_MOVE_SPEED && speed <= AGENT_MAX_MOVE_SPEED)) {
        Refuse(0x2c, m[1], "move speed out of range");
        return 1;
    }
    if (m[3] >= AGENT_FACING_CODES) {
        Refuse(0x2c, m[1], "facing code out of range");
        return 1;
    }
    if (!sync->IsInWorld()) {
        Refuse(0x2c, m[1], "the agent is not in the world");
        return 1;
    }
    sync->SetMoveSpeedAndFacing(speed, m[3]);
    Flush(context);
    return 1;
}

// 0x2d: the agent is put somewhere; the client's control of it ends.
int AgentMsgRecvTeleport(const void* msg, void* user) {
    AgentContext* context = Begin(msg, user);
    const uint32_t* m = (const uint32_t*)msg;
    CAgent *sync, *async;
    if (!context || !BothCopies(context, 0x2d, m[1], &sync, &async))
        return 1;
    const AgentPoint point = {SlotFloat(m[2]), SlotFloat(m[3]), m[4], 0};
    if (!InsideWorld(context, point.x, point.y)) {
        Refuse(0x2d, m[1], "point not finite or outside the world");
        return 1;
    }
    AgentTrackClearControlled(m[1]);
    sync->Teleport(point);
    async->Teleport(point);
    Flush(context);
    return 1;
}

// 0x2e: the rotation stops.
int AgentMsgRecvHaltRotation(const void* msg, void* user) {
    AgentContext* context = Begin(msg, user);
    const uint32_t* m = (const uint32_t*)msg;
    CAgent *sync, *async;
    if (!context || !BothCopies(context, 0x2e, m[1], &sync, &async))
        return 1;
    sync->HaltRotation();
    if (AsyncTakesServerChange(context, m[1]))
        async->HaltRotation();
    Flush(context);
    return 1;
}

// 0x2f: a rotation toward an angle at a rate.
int AgentMsgRecvRotation(const void* msg, void* user) {
    AgentContext* context = Begin(msg, user);
    const uint32_t* m = (const uint32_t*)msg;
    CAgent *sync, *async;
    if (!context || !BothCopies(context, 0x2f, m[1], &sync, &async))
        return 1;
    const float angle = SlotFloat(m[2]), rate = SlotFloat(m[3]);
    if (!Finite(angle) || !Finite(rate) || !(rate > 0)) {
        Refuse(0x2f, m[1], "rotation not finite or without rate");
        return 1;
    }
    if (!sync->IsInWorld() || !async->IsInWorld()) {
        Refuse(0x2f, m[1], "the agent is not in the world");
        return 1;
    }
    sync->StartRotation(angle, rate);
    if (AsyncTakesServerChange(context, m[1]))
        async->StartRotation(angle, rate);
    Flush(context);
    return 1;
}

// 0x30: the agent's team token (the async twin reports kind 3).
int AgentMsgRecvTeamToken(const void* msg, void* user) {
    AgentContext* context = Begin(msg, user);
    const uint32_t* m = (const uint32_t*)msg;
    CAgent *sync, *async;
    if (!context || !BothCopies(context, 0x30, m[1], &sync, &async))
        return 1;
    sync->SetTeamToken(m[2]);
    async->SetTeamToken(m[2]);
    Flush(context);
    return 1;
}

// ---- lag messages ----

namespace {

// The agent engine's rate control tells when the server's steps stopped and
// came back; the message goes out on the game connection it keeps.
void SendLagMessage(MsgConn* conn, uint32_t msgId) {
    MsgConnSendPacked(conn, 4, &msgId);
}

}  // namespace

const MsgRecvDef AgentMsgRecvHandlers[AGENT_RECV_MSGS] = {
    {s_recv31, (unsigned)(sizeof(s_recv31) / sizeof(s_recv31[0])), AgentMsgRecvTimeStep},
    {s_recv32, (unsigned)(sizeof(s_recv32) / sizeof(s_recv32[0])), AgentMsgRecvTimeSet},
    {s_recv33, (unsigned)(sizeof(s_recv33) / sizeof(s_recv33[0])), AgentMsgRecvEnter},
    {s_recv34, (unsigned)(sizeof(s_recv34) / sizeof(s_recv34[0])), AgentMsgRecvRemove},
    {s_recv35, (unsigned)(sizeof(s_recv35) / sizeof(s_recv35[0])), AgentMsgRecvServerValue},
    {s_recv36, (unsigned)(sizeof(s_recv36) / sizeof(s_recv36[0])), AgentMsgRecvPositionCheck},
    {s_recv37, (unsigned)(sizeof(s_recv37) / sizeof(s_recv37[0])), AgentMsgRecvClassValue},
    {s_recv38, (unsigned)(sizeof(s_recv38) / sizeof(s_recv38[0])), AgentMsgRecvFacing},
    {s_recv39, (unsigned)(sizeof(s_recv39) / sizeof(s_recv39[0])), AgentMsgRecvFlags},
    {s_recv40, (unsigned)(sizeof(s_recv40) / sizeof(s_recv40[0])), AgentMsgRecvMaxSpeed},
    {s_recv41, (unsigned)(sizeof(s_recv41) / sizeof(s_recv41[0])), AgentMsgRecvHalt},
    {s_recv42, (unsigned)(sizeof(s_recv42) / sizeof(s_recv42[0])), AgentMsgRecvMove},
    {s_recv43, (unsigned)(sizeof(s_recv43) / sizeof(s_recv43[0])), AgentMsgRecvMoveToAgent},
    {s_recv44, (unsigned)(sizeof(s_recv44) / sizeof(s_recv44[0])), AgentMsgRecvMoveSpeedAndFacing},
    {s_recv45, (unsigned)(sizeof(s_recv45) / sizeof(s_recv45[0])), AgentMsgRecvTeleport},
    {s_recv46, (unsigned)(sizeof(s_recv46) / sizeof(s_recv46[0])), AgentMsgRecvHaltRotation},
    {s_recv47, (unsigned)(sizeof(s_recv47) / sizeof(s_recv47[0])), AgentMsgRecvRotation},
    {s_recv48, (unsigned)(sizeof(s_recv48) / sizeof(s_recv48[0])), AgentMsgRecvTeamToken},
};

// The first of the client modules to register with the game channel.
struct AgentMsgRegistration {
    AgentMsgRegistration() {
        MsgChannelRegister(MSG_PROTOCOL_GAME, nullptr, AgentMsgSendDefs, AGENT_SEND_MSGS,
                           AgentMsgRecvHandlers, AGENT_RECV_MSGS);
        AgentSetLagSendProc(SendLagMessage);
    }
};
static AgentMsgRegistration s_msgRegistration
    __attribute__((init_priority(AGENT_MSG_REGISTER_PRIORITY)));

