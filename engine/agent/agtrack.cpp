// The client world's track.
//
// For every agent id the track keeps a short history of movement states:
// recorded from the sync world while the server steers the agent, from the
// async world while the client does.  Each frame, before the async world
// advances, every async agent the server steers is compared with where its
// history says it should be at the async time: near enough (25 path units)
// it is only re-ordered toward the next recorded point; farther off it
// jumps there first.  When the server moves an agent the client steers,
// its position is checked against the client's own recorded path (100
// units) and against the client's position (a free way within 300 path
// units); when neither holds the client loses control and every async agent
// copies its sync twin.
//
// History nodes are carved from blocks of 256 and never freed alone: when
// the newest block is full, the oldest is reused once its newest node is
// 5001 ms old, and every pointer into it is cleared first.  Timing that only
// a broken server could give (history times out of order, no matching
// node, no valid history point) is not fatal: it is logged and the agent is
// put at its last recorded end point.
#include "engine/agent/agtrack.h"

#include <math.h>
#include <new>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/log.h"
#include "engine/agent/agint.h"
#include "engine/map/mapquery.h"

AgentTrack::AgentTrack()
    : agentCount(0), carry(0), blocks(LINK_OFFSET(AgentHistoryBlock, link)), lastControlled(0), prevMs(0),
      gameConn(nullptr), states(9) {}

AgentTrack::~AgentTrack() {
    while (AgentHistoryBlock* block = blocks.Head()) {
        block->~AgentHistoryBlock();
        FREE(block);
    }
}

namespace {

AgentTrack* Track() {
    AgentContext* context = AgentGetContext();
    return context ? &context->track : nullptr;
}

AgentTrackState* StateOf(AgentTrack* track, uint32_t agentId) {
    return track && agentId < track->states.Count() ? &track->states.Ptr()[agentId] : nullptr;
}

bool SamePlace(const AgentPoint& a, const AgentPoint& b) {
    return a.x == b.x && a.y == b.y && a.plane == b.plane;
}

bool SameXY(const AgentPoint& a, const AgentPoint& b) {
    return a.x == b.x && a.y == b.y;
}

float DistSq(float ax, float ay, float bx, float by) {
    const float dx = ax - bx, dy = ay - by;
    return dx * dx + dy * dy;
}

MapPoint ToMap(const AgentPoint& p) {
    return MapPoint{p.x, p.y, p.plane};
}

bool InBlock(const AgentHistoryBlock* block, const AgentHistoryNode* node) {
    return node >= block->history && node < block->history + AGENT_TRACK_BLOCK_NODES;
}

// A node for the time t: from the newest block while it has room, else from
// a new block or the reused oldest one.
AgentHistoryNode* AllocNode(AgentTrack* track, uint32_t t) {
    AgentHistoryBlock* head = track->blocks.Head();
    if (!head || head->alloc >= AGENT_TRACK_BLOCK_NODES) {
        AgentHistoryBlock* oldest = track->blocks.Tail();
        if (!oldest ||
            (oldest->alloc && (int32_t)(t - oldest->history[oldest->alloc - 1].time) < (int32_t)AGENT_TRACK_REUSE_MS)) {
            void* memory = ALLOC(sizeof(AgentHistoryBlock), 0);
            if (!memory)
                return nullptr;
            head = new (memory) AgentHistoryBlock;
            head->alloc = 0;
        } else {
            // Nothing may point into the block once it is handed out again.
            for (AgentHistoryBlock* block = track->blocks.Head(); block; block = track->blocks.Next(block)) {
                for (uint32_t i = 0; i < block->alloc; ++i) {
                    if (block->history[i].older && InBlock(oldest, block->history[i].older))
                        block->history[i].older = nullptr;
                }
            }
            for (unsigned id = 0; id < track->states.Count(); ++id) {
                AgentTrackState& state = track->states.Ptr()[id];
                if (state.history && InBlock(oldest, state.history))
                    state.history = nullptr;
            }
            track->blocks.Unlink(oldest);
            head = oldest;
            head->alloc = 0;
        }
        track->blocks.LinkHead(head);
    }
    ASSERT_MSG(head->alloc < AGENT_TRACK_BLOCK_NODES, "buffer->alloc < arrsize(buffer->history)");
    AgentHistoryNode* node = &head->history[head->alloc++];
    node->time = t;
    node->older = nullptr;
    return node;
}

// Records an agent's state at its world time t.
void Record(AgentTrack* track, AgentTrackState* state, const CAgent* agent, uint32_t t) {
    if (!AgentPointIsValid(agent->m_point))
        return;
    const bool moving = agent->IsMoving();
    const AgentPoint position = agent->PositionAt(t);
    const AgentPoint end = moving ? agent->m_segmentPoint : agent->m_point;
    const uint32_t endTime = moving ? agent->m_timeStopMovement : t;
    AgentHistoryNode* newest = state->history;
    if (newest && (int32_t)(t - newest->time) >= 0 && t - newest->time <= AGENT_TRACK_UNCHANGED_MS &&
        SamePlace(state->lastEndPoint, end) && agent->m_velocity.x == newest->velocityX &&
        agent->m_velocity.y == newest->velocityY && agent->m_maxSpeed == newest->maxSpeed &&
        agent->m_moveSpeed == newest->moveSpeed && agent->m_facingCode == newest->facingCode) {
        if (moving)
            return;
        ASSERT_MSG(!newest->velocityX, "!state->history->velocity.x");
        ASSERT_MSG(!newest->velocityY, "!state->history->velocity.y");
        state->lastEndPoint = end;
        state->lastEndTime = t;
        return;
    }
    state->lastEndPoint = end;
    state->lastEndTime = endTime;
    AgentHistoryNode* older = state->history;
    AgentHistoryNode* node = AllocNode(track, t);
    if (!node)
        return;
    // Allocating may have reused the block the newest node lay in.
    if (!state->history)
        older = nullptr;
    node->older = older;
    node->point = AgentPoint{position.x, position.y, position.plane, 0};
    node->velocityX = agent->m_velocity.x;
    node->velocityY = agent->m_velocity.y;
    node->maxSpeed = agent->m_maxSpeed;
    node->moveSpeed = agent->m_moveSpeed;
    node->facingCode = agent->m_facingCode;
    state->history = node;
}

// Whether P lies within d of the recorded segment [Q, R], by walking
// distance to the nearest point of it.
bool NearSegment(const AgentPoint& p, const AgentPoint& q, const AgentPoint& r, float d) {
    if (SameXY(q, r))
        return DistSq(p.x, p.y, q.x, q.y) < d * d;
    const float sx = r.x - q.x, sy = r.y - q.y;
    float u = ((p.x - q.x) * sx + (p.y - q.y) * sy) / (sx * sx + sy * sy);
    u = u < 0.0f ? 0.0f : u > 1.0f ? 1.0f : u;
    const float cx = q.x + u * sx, cy = q.y + u * sy;
    if (!(DistSq(p.x, p.y, cx, cy) < d * d))
        return false;
    const AgentPoint aim = u >= 0.99f ? r : AgentPoint{cx, cy, q.plane, 0};
    const MapPoint from = ToMap(p), to = ToMap(aim);
    return MapFindPath(&from, &to, d, false) <= d;
}

// Whether the server's movement of a client-controlled agent (its sync
// copy just changed) agrees with the client's own.
bool ServerAgrees(AgentContext* context, AgentTrackState* state, CAgent* sync) {
    ASSERT_MSG(state->clientControlled, "state->clientControlled");
    ASSERT_MSG(sync->m_world == WORLD_SYNC, "source.GetWorld() == WORLD_SYNC");
    if (sync->IsMoving() && sync->m_facingCode == 9)
        return true;
    if (!AgentPointIsValid(sync->m_point))
        return true;
    AgentPoint newer = state->lastEndPoint;
    AgentHistoryNode* found = nullptr;
    for (AgentHistoryNode* node = state->history; node; node = node->older) {
        if (AgentPointIsValid(newer) && NearSegment(sync->m_point, node->point, newer, AGENT_TRACK_PATH_TOLERANCE))
            found = node;       // the oldest match wins
        newer = node->point;
    }
    if (found) {
        found->older = nullptr;
        return true;
    }
    CAgent* async = AgentFind(WORLD_ASYNC, sync->m_agentId);
    if (!async || !AgentPointIsValid(async->m_point))
        return false;
    const AgentPoint a = sync->PositionAt(context->world[WORLD_SYNC].timerQueue.GetTime());
    const AgentPoint c = async->PositionAt(context->world[WORLD_ASYNC].timerQueue.GetTime());
    const MapPoint from = ToMap(a), to = ToMap(c);
    if (MapFindPath(&from, &to, AGENT_TRACK_REACH_DIST, true) > AGENT_TRACK_REACH_DIST)
        return false;
    PathPoint walk[4];
    unsigned count = 0;
    MapPathWalkToward(&from, &to, AGENT_TRACK_REACH_DIST, 4, &count, walk);
    if (!count)
        return false;
    const PathPoint& last = walk[count < 4 ? count - 1 : 3];
    return sync->IsWayFree(a, AgentPoint{last.point.x, last.point.y, last.point.plane, 0});
}

struct HistoryPosition {
    AgentPoint point;       // where the agent should be
    AgentPoint next;        // where it should head for (or invalid)
    AgentHistoryNode* node; // the node used (or null)
};

// Where the history puts an agent at the async time a, given its own
// position c.  False when the history's times break its order (a server
// fault): the caller falls back to the last end point.
bool FindHistoryPosition(AgentTrackState* state, uint32_t a, const AgentPoint& c, HistoryPosition* out) {
    out->next = AgentPointInvalid();
    out->node = nullptr;
    if ((int32_t)(a - state->lastEndTime) >= (int32_t)AGENT_TRACK_TOLERANCE_TIME + 1) {
        out->point = AgentPointIsValid(state->lastEndPoint) ? state->lastEndPoint : state->history->point;
        return true;
    }
    AgentPoint nextPoint = state->lastEndPoint;
    uint32_t nextTime = state->lastEndTime;
    AgentHistoryNode* node = state->history;
    while (node && (int32_t)(node->time - a) > (int32_t)AGENT_TRACK_TOLERANCE_TIME) {
        nextPoint = node->point;
        nextTime = node->time;
        node = node->older;
    }
    if (!node) {
        out->point = nextPoint;
        return true;
    }
    float best = AGENT_TRACK_ON_TRACK_DIST * AGENT_TRACK_ON_TRACK_DIST;
    bool beaten = false;
    bool first = true;
    AgentHistoryNode* winner = nullptr;
    for (; node; node = node->older) {
        if ((int32_t)(a - node->time) > (int32_t)AGENT_TRACK_TOLERANCE_TIME)
            break;
        if ((int32_t)(nextTime - node->time) < 0)
            return false;       // "!nextTime || ((int)(nextTime - time) >= 0)"
        // The compare time: a clamped into the node's span.
        uint32_t o = a;
        if ((int32_t)(o - node->time) < 0)
            o = node->time;
        if ((int32_t)(o - nextTime) > 0)
            o = nextTime;
        const int32_t compareOffset = (int32_t)(o - a);
        if (compareOffset > (int32_t)AGENT_TRACK_TOLERANCE_TIME || compareOffset < -(int32_t)AGENT_TRACK_TOLERANCE_TIME)
            return false;       // "MathAbs((int)(nearestTime - compareTime)) <= TOLERANCE_TIME"
        const bool moving = node->velocityX || node->velocityY;
        const bool nextValid = AgentPointIsValid(nextPoint);
        auto at = [&](uint32_t time) {
            if (!nextValid)
                return node->point;
            if (time == nextTime)
                return nextPoint;
            const float s = 0.001f * (float)(int32_t)(time - node->time);
            return AgentPoint{node->point.x + node->velocityX * s, node->point.y + node->velocityY * s,
                              node->point.plane, 0};
        };
        if (!beaten && (first || (int32_t)(node->time - a) >= 0)) {
            out->point = at(o);
            out->next = moving ? nextPoint : AgentPointInvalid();
            winner = node;
        }
        if (moving) {
            if (nextValid) {
                const float sx = nextPoint.x - node->point.x, sy = nextPoint.y - node->point.y;
                const float len2 = sx * sx + sy * sy;
                const float u = len2 < 1.0f ? 0.0f : ((c.x - node->point.x) * sx + (c.y - node->point.y) * sy) / len2;
                const double span = (double)(int32_t)(nextTime - node->time);
                double offset = floor((double)u * span + 0.5);
                // Clamped to a +- 250 before the span test.
                const double fromA = (double)(int32_t)(node->time - a) + offset;
                double clamped = fromA < -250.0 ? -250.0 : fromA > 250.0 ? 250.0 : fromA;
                offset = clamped - (double)(int32_t)(node->time - a);
                if (offset >= 0.0 && offset <= span) {
                    const AgentPoint p = at(node->time + (uint32_t)(int32_t)offset);
                    const float d2 = DistSq(p.x, p.y, c.x, c.y);
                    if (d2 <= best) {
                        out->point = p;
                        out->next = nextPoint;
                        winner = node;
                        best = d2;
                        beaten = true;
                    }
                }
            }
        } else {
            const float d2 = DistSq(node->point.x, node->point.y, c.x, c.y);
            if (d2 <= best) {
                out->point = node->point;
                out->next = AgentPointInvalid();
                winner = node;
                best = d2;
                beaten = true;
            }
            if (beaten)
                break;
        }
        nextPoint = node->point;
        nextTime = node->time;
        first = false;
    }
    if (!winner)
        return false;           // "returnedSegment"
    winner->older = nullptr;
    out->node = winner;
    return true;
}

void OrderToward(CAgent* agent, const AgentHistoryNode* node, const AgentPoint& next) {
    if (node && node->moveSpeed >= AGENT_MIN_MOVE_SPEED && node->moveSpeed <= AGENT_MAX_MOVE_SPEED &&
        node->facingCode < AGENT_FACING_CODES)
        agent->SetMoveSpeedAndFacing(node->moveSpeed, node->facingCode);
    agent->OrderMove(next, 0, -1);
}

// Pulls one async agent the server steers back onto its track.
void ReconcileAgent(AgentContext* context, AgentTrackState* state, CAgent* agent, uint32_t a) {
    const AgentPoint c = agent->PositionAt(a);
    HistoryPosition h;
    if (!FindHistoryPosition(state, a, c, &h) || !AgentPointIsValid(h.point)) {
        // Only server times out of order lead here.
        LogMsg(LOG_SEVERITY_WARNING, "AgentTrack: agent %u has no usable history at %u: put at its last end point",
               agent->m_agentId, a);
        if (AgentPointIsValid(state->lastEndPoint) &&
            agent->m_world == WORLD_ASYNC) {
            const AgentRect& dims = context->worldDims;
            const AgentPoint& e = state->lastEndPoint;
            if (e.x >= dims.x0 && e.y >= dims.y0 && e.x <= dims.x1 && e.y <= dims.y1)
                agent->Teleport(e);
        }
        return;
    }
    const MapPoint from = ToMap(h.point), to = ToMap(c);
    const bool validNext = AgentPointIsValid(h.next);
    if (MapFindPath(&from, &to, AGENT_TRACK_ON_TRACK_DIST, false) <= AGENT_TRACK_ON_TRACK_DIST) {
        if (validNext && !SameXY(h.next, c) && !SamePlace(h.next, agent->m_targetPoint))
            OrderToward(agent, h.node, h.next);
    } else {
        agent->Teleport(h.point);
        if (validNext && !SameXY(h.point, h.next))
            OrderToward(agent, h.node, h.next);
    }
}

}  // namespace

void AgentTrackAddAgent(uint32_t agentId) {
    AgentTrack* track = Track();
    if (!track || !track->states.GrowToIndex(agentId))
        return;
    ++track->agentCount;
    if (agentId == track->lastControlled)
        track->lastControlled = 0;
}

void AgentTrackRemoveAgent(uint32_t agentId) {
    AgentTrack* track = Track();
    if (!track)
        return;
    AgentTrackState* state = StateOf(track, agentId);
    ASSERT_MSG(state, "agentId < m_states.Count()");
    if (state)
        *state = AgentTrackState{};
    ASSERT_MSG(track->agentCount, "m_agentCount");
    if (!track->agentCount)
        return;
    if (--track->agentCount)
        return;
    track->carry = 0;
    track->lastControlled = 0;
    track->prevMs = 0;
    while (AgentHistoryBlock* block = track->blocks.Head()) {
        block->~AgentHistoryBlock();
        FREE(block);
    }
    track->states.Clear();
}

void AgentTrackSetControlled(uint32_t agentId) {
    AgentTrack* track = Track();
    AgentTrackState* state = StateOf(track, agentId);
    if (!state || state->clientControlled)
        return;
    track->lastControlled = agentId;
    state->clientControlled = 1;
    state->history = nullptr;
}

void AgentTrackClearControlled(uint32_t agentId) {
    AgentTrackState* state = StateOf(Track(), agentId);
    if (!state || !state->clientControlled)
        return;
    state->clientControlled = 0;
    state->history = nullptr;
}

bool AgentTrackIsControlled(uint32_t agentId) {
    AgentTrackState* state = StateOf(Track(), agentId);
    return state && state->clientControlled;
}

void AgentTrackOnChange(CAgent* agent) {
    AgentContext* context = AgentGetContext();
    if (!context || !agent)
        return;
    AgentTrack* track = &context->track;
    AgentTrackState* state = StateOf(track, agent->m_agentId);
    if (!state)
        return;
    const uint32_t time = context->world[agent->m_world].timerQueue.GetTime();
    if (!state->clientControlled) {
        if (agent->m_world == WORLD_SYNC)
            Record(track, state, agent, time);
        return;
    }
    if (agent->m_world == WORLD_ASYNC) {
        Record(track, state, agent, time);
        return;
    }
    if (ServerAgrees(context, state, agent))
        return;
    AgentTrackClearControlled(agent->m_agentId);
    Record(track, state, agent, time);
    AgentResyncAll();
}

void AgentTrackReconcile() {
    AgentContext* context = AgentGetContext();
    if (!context)
        return;
    AgentTrack* track = &context->track;
    const uint32_t a = context->world[WORLD_ASYNC].timerQueue.GetTime();
    for (unsigned id = 0; id < track->states.Count(); ++id) {
        AgentTrackState* state = &track->states.Ptr()[id];
        if (!state->history)
            continue;
        if (!state->clientControlled) {
            CAgent* agent = AgentFind(WORLD_ASYNC, id);
            if (agent && !(agent->m_flags & INTERNAL_FLAG_DESTROYING) && agent->IsInWorld())
                ReconcileAgent(context, state, agent, a);
            // Reconciling may grow or clear the states.
            if (id >= track->states.Count())
                break;
            state = &track->states.Ptr()[id];
        }
        if (state->history && (int32_t)(a - state->history->time) > (int32_t)AGENT_TRACK_REFRESH_MS) {
            const unsigned world = state->clientControlled ? WORLD_ASYNC : WORLD_SYNC;
            CAgent* agent = AgentFind(world, id);
            ASSERT_MSG(agent, world == WORLD_ASYNC ? "asyncPtr" : "syncPtr");
            if (agent && !(agent->m_flags & INTERNAL_FLAG_DESTROYING))
                Record(track, state, agent, context->world[world].timerQueue.GetTime());
        }
    }
}

// ---- rate control ----

namespace {

AgentLagSendProc s_lagSend;

void SendLagMessage(AgentContext* context, uint32_t msgId) {
    if (!context->track.gameConn || !s_lagSend)
        return;
    s_lagSend(context->track.gameConn, msgId);
}

}  // namespace

void AgentSetLagSendProc(AgentLagSendProc proc) {
    s_lagSend = proc;
}

uint32_t AgentRateControl(uint32_t elapsedMs) {
    AgentContext* context = AgentGetContext();
    if (!context)
        return elapsedMs;
    // The milliseconds since the last step stop growing once the clock
    // stands still; they never wrap round to a running clock.
    uint32_t m = context->msSinceStep + elapsedMs;
    if (m < context->msSinceStep)
        m = 0xFFFFFFFFu;
    context->msSinceStep = m;

    uint32_t rate;
    if (m >= AGENT_RATE_STOP_MS)
        rate = 0;
    else if (m >= AGENT_RATE_SLOW_MS)
        rate = AGENT_RATE_DENOM - (AGENT_RATE_DENOM * m - 40000) / 2000;
    else if (context->drift > 250)
        rate = AGENT_RATE_DENOM + 1;
    else if (context->drift < -50)
        rate = AGENT_RATE_DENOM - 1;
    else
        rate = AGENT_RATE_DENOM;
    ASSERT_MSG(rate <= AGENT_RATE_DENOM + 1, "rate <= RATE_DENOM + 1");

    const uint64_t total = (uint64_t)rate * elapsedMs + context->track.carry;
    context->track.carry = (uint32_t)(total % AGENT_RATE_DENOM);
    uint64_t scaled = total / AGENT_RATE_DENOM;
    if (scaled > 0x7FFFFFFF)
        scaled = 0x7FFFFFFF;

    const uint32_t previous = context->track.prevMs;
    if (m >= AGENT_RATE_SLOW_MS && previous < AGENT_RATE_SLOW_MS)
        SendLagMessage(context, AGENT_MSG_LAG_BEGIN);
    else if (m < AGENT_RATE_SLOW_MS && previous >= AGENT_RATE_SLOW_MS)
        SendLagMessage(context, AGENT_MSG_LAG_END);
    context->track.prevMs = m;
    return (uint32_t)scaled;
}
