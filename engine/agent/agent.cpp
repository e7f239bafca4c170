// The agent engine: its per-context state, the definitions, engine control
// and the public getters and commands.
//
// Design.  The engine keeps every agent the game server reports twice: the
// sync world mirrors the server (changed by the game messages, its clock
// moved by the server's time steps) and the async world is the client's own
// copy (its clock moved every frame by AgentUpdate, its agents commanded
// ahead of the server).  Each world has an agent array indexed by AgentId,
// a grid of 2048-unit cells (agmap) and a timer queue (agtimer) whose clock
// is the world's time.  An agent is simulated, not sampled: it keeps the
// point and time where its straight segment started, its velocity and the
// segment's stop time, so its position is known at any moment; its timer
// runs only when something happens (a segment or rotation ends, it leaves
// its cells, meets an obstacle or touches another agent: agagent,
// agcontact).  Events reach the modules that own the agent kinds through
// the notifier (agnotify), queued while the engine works and delivered at
// the start of every timer step; a removed agent is only marked until its
// removal notification is delivered, and then both copies are deleted.
//
// Invariants: world[w].agentArray[id] is the agent of that world or null;
// an agent in its world has a valid point inside worldDims; every scheduled
// time of an agent uses 0 for none.  Nothing here takes a lock: the engine
// runs on the thread of the event context that owns the property context,
// and every call fetches the context anew.
#include "engine/agent/agent.h"

#include <math.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/agent/agint.h"

namespace {

const unsigned s_agentSlot = (PropRegisterCreate(PROP_SLOT_AGENT, AgentPropCreate),
                              PropRegisterDestroy(PROP_SLOT_AGENT, AgentPropDestroy));

// The async agent of a getter or command: asserts the id lies in the array
// and the agent exists.
CAgent* AsyncAgent(AgentContext* context, uint32_t agentId) {
    if (!context)
        return nullptr;
    TArray<CAgent*>& array = context->world[WORLD_ASYNC].agentArray;
    if (!(agentId < array.Count())) {
        AssertFail("index < m_count", __FILE__, __LINE__);
        return nullptr;
    }
    CAgent* agent = array.Ptr()[agentId];
    ASSERT_MSG(agent, "ptr");
    return agent;
}

}  // namespace

AgentContext::AgentContext()
    : scratch(64), apiClearing(0), scratchWay(64), updateQueue(16), worldDims{0, 0, 0, 0}, drift(0),
      msSinceStep(0), pathingOutOfSync(0), track{} {
    for (AgentDef& entry : def)
        entry = AgentDef{nullptr, 0, 0.0f};
}

void* AgentContext::operator new(size_t bytes) {
    return ALLOC(bytes, 0);
}

void AgentContext::operator delete(void* block) {
    FREE(block);
}

AgentContext* AgentGetContext() {
    return (AgentContext*)PropGet(s_agentSlot);
}

uintptr_t AgentPropCreate() {
    return (uintptr_t) new AgentContext;
}

void AgentPropDestroy(uintptr_t state) {
    // Agents still present are the client's to remove first (AgentDestroyAll
    // with flush); the queues unlink whatever is left.
    delete (AgentContext*)state;
}

// ---- definitions and engine control ----

void AgentDefRegister(uint32_t agentDef, AgentClassFactory factory) {
    ASSERT(agentDef);
    ASSERT(agentDef < AGENT_MAX_DEF_COUNT);
    AgentContext* context = AgentGetContext();
    if (!context || !agentDef || agentDef >= AGENT_MAX_DEF_COUNT)
        return;
    context->def[agentDef] = AgentDef{factory, 0, AGENT_DEFAULT_SPACING};
}

int AgentUpdate(unsigned elapsedMs) {
    if ((int)elapsedMs < 0) {
        AssertFail("(int)elapsedMs >= 0", __FILE__, __LINE__);
        return -1;
    }
    AgentContext* context = AgentGetContext();
    if (!context)
        return -1;      // a context made without slots has no agents
    const uint32_t scaled = AgentRateControl(elapsedMs);
    AgentTrackReconcile();
    context->world[WORLD_ASYNC].timerQueue.Advance(scaled);
    return -1;
}

void AgentUpdateAll() {
    AgentUpdate(0);
}

unsigned AgentDestroyAll(bool flush) {
    AgentContext* context = AgentGetContext();
    if (!context)
        return 0;
    if (flush)
        AgentUpdate(0);
    else
        ASSERT_MSG(!context->updateQueue.Count(), "context->updateQueue.IsEmpty()");
    ++context->apiClearing;
    for (AgentWorld& world : context->world) {
        for (unsigned id = world.agentArray.Count(); id-- > 0;) {
            // The array may shrink or move while agents are removed.
            if (id >= world.agentArray.Count())
                continue;
            CAgent* agent = world.agentArray.Ptr()[id];
            if (agent && !(agent->m_flags & INTERNAL_FLAG_DESTROYING))
                agent->BeginRemoval();
        }
    }
    if (flush)
        AgentUpdate(0);
    ASSERT_MSG(context->apiClearing, "context->apiClearing");
    if (context->apiClearing)
        --context->apiClearing;
    return context->apiClearing;
}

void AgentSetWorldDims(const AgentRect& rect) {
    AgentContext* context = AgentGetContext();
    if (!context)
        return;
    const AgentRect grown = {rect.x0 - 1024.0f, rect.y0 - 1024.0f, rect.x1 + 1024.0f, rect.y1 + 1024.0f};
    const double cells[4] = {floor(grown.x0 / (double)CELL_SIZE), floor(grown.y0 / (double)CELL_SIZE),
                             floor(grown.x1 / (double)CELL_SIZE) + 1, floor(grown.y1 / (double)CELL_SIZE) + 1};
    bool fits = rect.x0 <= rect.x1 && rect.y0 <= rect.y1;
    for (double c : cells)
        fits = fits && c >= -128.0 && c <= 127.0;     // false for NaN as well
    if (!fits) {
        LogMsg(LOG_SEVERITY_WARNING, "AgentSetWorldDims: rectangle (%f,%f,%f,%f) refused: its cells do not fit the grid",
               rect.x0, rect.y0, rect.x1, rect.y1);
        return;
    }
    context->worldDims = grown;
    const AgentCellRect dims = {(int8_t)cells[0], (int8_t)cells[1], (int8_t)cells[2], (int8_t)cells[3]};
    for (AgentWorld& world : context->world)
        world.grid.SetDims(dims);
}

void AgentSetGameConn(MsgConn* conn) {
    if (AgentContext* context = AgentGetContext())
        context->track.gameConn = conn;
}

MsgConn* AgentGetGameConn() {
    AgentContext* context = AgentGetContext();
    return context ? context->track.gameConn : nullptr;
}

void AgentSetPathingOutOfSync() {
    if (AgentContext* context = AgentGetContext())
        context->pathingOutOfSync = 1;
}

// ---- getters ----

bool AgentGetDefInfo(uint32_t agentId, uint32_t* outAgentDef, void** outUser) {
    *outAgentDef = 0;
    *outUser = nullptr;
    AgentContext* context = AgentGetContext();
    CAgent* agent = AgentFind(WORLD_SYNC, agentId);
    if (!context || !agent)
        return false;
    *outAgentDef = agent->m_agentDef;
    const TArray<AgentNotifyEntry>& entries = context->notifyQueue.m_entries;
    *outUser = agentId < entries.Count() ? entries.Ptr()[agentId].user : nullptr;
    return true;
}

AgentPoint AgentGetPosition(uint32_t agentId) {
    AgentContext* context = AgentGetContext();
    CAgent* agent = AsyncAgent(context, agentId);
    if (!agent)
        return AgentPointInvalid();
    const AgentPoint pos = agent->PositionAt(agent->WorldTime());
    const AgentRect& dims = context->worldDims;
    ASSERT_MSG(pos.x >= dims.x0, "pos.x >= worldDims.x0");
    ASSERT_MSG(pos.y >= dims.y0, "pos.y >= worldDims.y0");
    ASSERT_MSG(pos.x <= dims.x1, "pos.x <= worldDims.x1");
    ASSERT_MSG(pos.y <= dims.y1, "pos.y <= worldDims.y1");
    return pos;
}

AgentVec2 AgentGetPosition2d(uint32_t agentId) {
    const AgentPoint p = AgentGetPosition(agentId);
    return AgentVec2{p.x, p.y};
}

bool AgentGetTargetPosition(AgentPoint* out, uint32_t agentId) {
    CAgent* agent = AsyncAgent(AgentGetContext(), agentId);
    if (!agent) {
        *out = AgentPointInvalid();
        return false;
    }
    *out = AgentPointIsValid(agent->m_targetPoint) ? agent->m_targetPoint : agent->PositionAt(agent->WorldTime());
    return true;
}

AgentVec2 AgentGetVelocity(uint32_t agentId) {
    CAgent* agent = AsyncAgent(AgentGetContext(), agentId);
    return agent ? agent->m_velocity : AgentVec2{0.0f, 0.0f};
}

AgentVec2 AgentGetFacingVector(uint32_t agentId) {
    CAgent* agent = AsyncAgent(AgentGetContext(), agentId);
    return agent ? agent->FacingAt(agent->WorldTime()) : AgentVec2{0.0f, 0.0f};
}

uint32_t AgentGetTeamToken(uint32_t agentId) {
    CAgent* agent = AsyncAgent(AgentGetContext(), agentId);
    return agent ? agent->m_teamToken : 0;
}

bool AgentIsActive(uint32_t agentId) {
    CAgent* agent = AgentFind(WORLD_ASYNC, agentId);
    return agent && !(agent->m_flags & INTERNAL_FLAG_DESTROYING);
}

uint32_t AgentGetTime() {
    AgentContext* context = AgentGetContext();
    return context ? context->world[WORLD_SYNC].timerQueue.GetTime() : 0;
}

// ---- commands on the async world ----

void AgentMoveToPoint(uint32_t agentId, const AgentPoint& point, float moveSpeed, uint32_t facingCode,
                      uint32_t tag) {
    AgentContext* context = AgentGetContext();
    CAgent* agent = AsyncAgent(context, agentId);
    if (!agent)
        return;
    const bool valid = AgentPointIsValid(point);
    ASSERT_MSG(valid, "targetPoint.position != AGENT_INVALID_POSITION");
    const bool speedOk = moveSpeed >= AGENT_MIN_MOVE_SPEED && moveSpeed <= AGENT_MAX_MOVE_SPEED;
    ASSERT_MSG(speedOk, "moveSpeed >= AGENT_MIN_MOVE_SPEED && moveSpeed <= AGENT_MAX_MOVE_SPEED");
    const AgentRect& dims = context->worldDims;
    const bool inside = point.x >= dims.x0 && point.y >= dims.y0 && point.x <= dims.x1 && point.y <= dims.y1;
    ASSERT_MSG(inside, "pos.x >= worldDims.x0 && pos.y >= worldDims.y0 && pos.x <= worldDims.x1 && pos.y <= worldDims.y1");
    if (!valid || !speedOk || !inside || !agent->IsInWorld())
        return;
    AgentTrackSetControlled(agentId);
    if (moveSpeed != agent->m_moveSpeed || (facingCode & AGENT_FACING_MASK) != agent->m_facingCode)
        agent->SetMoveSpeedAndFacing(moveSpeed, facingCode & AGENT_FACING_MASK);
    agent->m_moveTag = tag;
    agent->OrderMove(point, 0, -1);
}

void AgentRotateTo(uint32_t agentId, float targetAngle, float rotationRate, uint32_t tag) {
    CAgent* agent = AsyncAgent(AgentGetContext(), agentId);
    if (!agent)
        return;
    const bool infinite = isinf(targetAngle);
    ASSERT_MSG(infinite || targetAngle >= -AGENT_PI, "infinity || (targetAngle >= -PI)");
    ASSERT_MSG(infinite || targetAngle <= AGENT_PI, "infinity || (targetAngle <= PI)");
    ASSERT(rotationRate > 0);
    if (!(rotationRate > 0) || isnan(targetAngle) || (!infinite && fabsf(targetAngle) > AGENT_PI))
        return;
    if (rotationRate < AGENT_MIN_ROTATION_RATE)
        rotationRate = AGENT_MIN_ROTATION_RATE;
    if (rotationRate > AGENT_MAX_ROTATION_RATE)
        rotationRate = AGENT_MAX_ROTATION_RATE;
    agent->m_rotateTag = tag;
    agent->StartRotation(targetAngle, rotationRate);
}

void AgentSetFacing(uint32_t agentId, const AgentVec2& vector, uint32_t facingCode) {
    CAgent* agent = AsyncAgent(AgentGetContext(), agentId);
    if (!agent)
        return;
    ASSERT_MSG(!(facingCode & ~AGENT_FACING_MASK), "!(facing & ~AGENT_FACING_MASK)");
    AgentTrackSetControlled(agentId);
    agent->SetFacingVector(vector, facingCode & AGENT_FACING_MASK);
}

void AgentStopMoving(uint32_t agentId, uint32_t tag) {
    CAgent* agent = AsyncAgent(AgentGetContext(), agentId);
    if (!agent)
        return;
    agent->m_moveTag = tag;
    agent->Halt();
}

void AgentStopRotating(uint32_t agentId, uint32_t tag) {
    CAgent* agent = AsyncAgent(AgentGetContext(), agentId);
    if (!agent)
        return;
    agent->m_rotateTag = tag;
    agent->HaltRotation();
}

void AgentReleaseClientControl(uint32_t agentId) {
    if (AsyncAgent(AgentGetContext(), agentId))
        AgentTrackClearControlled(agentId);
}

void AgentResyncAll() {
    AgentContext* context = AgentGetContext();
    if (!context)
        return;
    TArray<CAgent*>& array = context->world[WORLD_ASYNC].agentArray;
    for (unsigned id = 0; id < array.Count(); ++id) {
        CAgent* agent = array.Ptr()[id];
        if (!agent || (agent->m_flags & INTERNAL_FLAG_DESTROYING))
            continue;
        AgentTrackClearControlled(id);
        if (CAgent* sync = AgentFind(WORLD_SYNC, id))
            agent->CopyFrom(sync, id != context->track.lastControlled);
    }
}
