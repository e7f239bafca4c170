// Cells, obstacles and contacts of a moving agent.
//
// For each agent the engine keeps which grid cells it covers and when it
// will leave them, when its straight segment will meet a map obstacle, and
// when it will touch another pathing agent; each is a world time the
// agent's timer handler acts on (agagent.cpp).  Then it decides: a detour
// around the obstacle or agent (at most six in one movement), a stop short
// of the target (notification 4), or arrival at a target agent
// (notification 5).  Only agents found in the grid cells of the moving
// agent are looked at.
//
// The touching test (squared distance against the combined squared radius)
// and the contact solve compute the same expressions in the same float
// order, so an agent the solve says will touch in 0 s is also found
// touching; the folder is built without multiply-add contraction for that.
// Server positions can put an agent on an obstacle's centre, beside a
// detour circle or into another agent: those take the no-obstacle,
// no-detour and touching branches instead of failing.
#include <math.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/mathutil.h"
#include "engine/agent/agint.h"
#include "engine/map/mapquery.h"

namespace {

#ifndef AGENT_BENCH_BARE
// Beyond this an obstacle's time in seconds no longer fits the clock.
const float kObstacleTimeLimit = 536870.9375f;

// Takes a square root through the in-place estimate of the math library. The negated test sends
// NaN to the 0 branch along with zero and negative input, so the estimate is given positive values
// and nothing else.
float FastSqrt(float v) {
    if (!(v > 0.0f))
        return 0.0f;
    MathSqrtEstimate(&v);
    return v;
}

// The unit vector of (x, y) by the table-driven reciprocal square root;
// (0, 0) for a zero vector.
AgentVec2 FastUnit(float x, float y) {
    float lengthSq = x * x + y * y;
    if (!(lengthSq > 0.0f))
        return AgentVec2{0, 0};
    MathRsqrtEstimate(&lengthSq);
    return AgentVec2{x * lengthSq, y * lengthSq};
}

// Milliseconds from a time in seconds: at most 60000, rounded up, at least 1.
uint32_t EventMs(float seconds) {
    float ms = seconds * 1000.0f;
    // Written as a negated comparison so that infinity and NaN also end at the cap, before the
    // conversion to an integer that could not hold them.
    if (!(ms <= (float)AGENT_MAX_EVENT_MS))
        ms = (float)AGENT_MAX_EVENT_MS;
    const uint32_t whole = (uint32_t)ceilf(ms);
    return whole ? whole : 1;
}

// Turns cell indices into map units. x1 and y1 are one past the last covered cell, so multiplying
// them gives the far edge of the covered area with no further + 1.
MapRect CellsToRect(const AgentCellRect& cells) {
    return MapRect{cells.x0 * (float)CELL_SIZE, cells.y0 * (float)CELL_SIZE, cells.x1 * (float)CELL_SIZE,
                   cells.y1 * (float)CELL_SIZE};
}

// The map's first obstacle along a velocity for a disc; +infinity when
// there is none, or when the agent stands on the obstacle's centre.
float FindObstacle(const AgentPoint& from, const AgentPoint& segmentStart, const AgentVec2& velocity, float radius,
                   const AgentCellRect& cells, AgentVec2* outCenter, float* outRadius) {
    const MapPoint point = {from.x, from.y, from.plane};
    const MathVec2 move = {velocity.x, velocity.y};
    const MapRect clip = CellsToRect(cells);
    // Starts at infinity so that a centre the query leaves unset cannot equal a real position in
    // the comparisons below.
    MathVec2 center = {INFINITY, INFINITY};
    float obstacleRadius = 0.0f;
    const float time = MapPathFindObstacle(&point, &move, radius, &clip, &center, &obstacleRadius);
    *outCenter = AgentVec2{center.x, center.y};
    *outRadius = obstacleRadius;
    // The negated test catches a negative time and NaN together. Callers then have a single value,
    // INFINITY, for every kind of "nothing in the way".
    if (!(time >= 0.0f) || time == INFINITY)
        return INFINITY;
    // An obstacle centred on the agent or on the start of its segment gives no direction to go
    // round it, so it counts as no obstacle.
    if ((center.x == from.x && center.y == from.y) || (center.x == segmentStart.x && center.y == segmentStart.y))
        return INFINITY;
    return time;
}

// Iterates the ids set in a bit array.
template <class F>
void ForEachId(const TBitArray& ids, F f) {
    for (int bit = BitArrayFindFirstSet(&ids, 0, 0xFFFFFFFFu); bit >= 0;) {
        if (!f((uint32_t)bit))
            return;
        const unsigned next = (unsigned)bit + 1;
        // Resumes just after the bit found: after id 37 the search starts in word 1 with the low 6
        // bits masked off, so 38 comes next. After id 31 it is word 1 with a full mask; taking the
        // remainder keeps the shift below 32.
        bit = BitArrayFindFirstSet(&ids, next / 32, 0xFFFFFFFFu << (next % 32));
    }
}
#endif  // AGENT_BENCH_BARE

}  // namespace

// The squared distance at which two agents touch. Two agents of one definition and one nonzero
// team, neither targeting the other, use twice the smaller team radius: 10 and 12 give 20, so 400
// is returned. The result is the same with a and b swapped, which lets ContactTest and
// UpdateOthersContactTimes agree on a pair from either side.
float AgentCombinedRadiusSq(const CAgent* a, const CAgent* b) {
    float r;
    if (a->m_agentDef == b->m_agentDef) {
        if (a->m_teamToken && a->m_teamToken == b->m_teamToken && a->m_targetAgent != b->m_agentId &&
            b->m_targetAgent != a->m_agentId) {
            const float smaller = a->m_teamRadius < b->m_teamRadius ? a->m_teamRadius : b->m_teamRadius;
            r = 2.0f * smaller;
        } else {
            // An agent that targets a team mate comes here as well, so approaching that mate uses
            // the full bodies and the spacing instead of the team radius.
            AgentContext* context = AgentGetContext();
            const float spacing =
                context && a->m_agentDef < AGENT_MAX_DEF_COUNT ? context->def[a->m_agentDef].spacing : 0.0f;
            r = a->m_boundingRadius + b->m_boundingRadius + spacing;
        }
    } else {
        r = a->m_boundingRadius + b->m_boundingRadius;
    }
    return r * r;
}

// Seconds until two discs touch: the smaller root of speedSq * t^2 + 2 * dot * t + (separationSq -
// radiusSq) = 0, where dot is relative position times relative velocity. At distance 100, radius
// 20 and closing speed 40 the inputs are 10000, 1600, -4000 and 400; f is 9600, g is 640000, and t
// is (4000 - 800) / 1600 = 2. With no relative speed the answer is INFINITY even for overlapping
// discs, so callers test the separation first.
float AgentContactTime(float separationSq, float speedSq, float dot, float radiusSq) {
    if (speedSq == 0.0f)
        return INFINITY;
    const float f = separationSq - radiusSq;
    if (f < 0.0f)
        return 0.0f;        // touching already
    const float g = dot * dot - speedSq * f;
    // With no positive discriminant the paths miss or merely graze, which counts as no contact.
    if (!(g > 0.0f))
        return INFINITY;
    const float t = (-dot - sqrtf(g)) / speedSq;
    // A negative root means that the discs are moving apart and the contact lies in the past.
    return t < 0.0f ? INFINITY : t;
}

AgentCellRect AgentCircleCells(const CAgentGrid& grid, float x, float y, float r) {
    const float cell = (float)CELL_SIZE;
    auto clamp = [](float v, int lo, int hi) -> int8_t {
        // Limits are applied while the value is still a float, because converting an out-of-range
        // float to an integer is undefined. NaN fails the comparison and becomes the low limit.
        if (!(v >= (float)lo))
            return (int8_t)lo;
        if (v > (float)hi)
            return (int8_t)hi;
        return (int8_t)(int)v;
    };
    const AgentCellRect& dims = grid.m_dims;
    return AgentCellRect{clamp(ceilf((x - r) / cell) - 1.0f, dims.x0, dims.x1),
                         clamp(ceilf((y - r) / cell) - 1.0f, dims.y0, dims.y1),
                         clamp(floorf((x + r) / cell) + 1.0f, dims.x0, dims.x1),
                         clamp(floorf((y + r) / cell) + 1.0f, dims.y0, dims.y1)};
}

// Half the spacing goes to each agent, so the reaches of two agents of one definition add up to
// the bounding radii plus spacing that AgentCombinedRadiusSq uses.
float CAgent::Reach() const {
    AgentContext* context = AgentGetContext();
    const float spacing = context && m_agentDef < AGENT_MAX_DEF_COUNT ? context->def[m_agentDef].spacing : 0.0f;
    return m_boundingRadius + spacing * 0.5f;
}

// ---- cells ----

#ifdef AGENT_BENCH_BARE
// The agent benchmark's reference build: agents move, turn and arrive, and
// never look at cells, obstacles or each other.
bool CAgent::UpdateCells(uint32_t) {
    m_timeCellCrossing = 0;
    return false;
}
bool CAgent::ObstacleTest(uint32_t) {
    m_timeObstacleCheck = 0;
    return false;
}
bool CAgent::ContactTest(uint32_t, bool, bool) {
    m_timeRadiusEvent = 0;
    return false;
}
void CAgent::UpdateOthersContactTimes(uint32_t, bool, bool) {}
bool CAgent::IsWayFree(const AgentPoint&, const AgentPoint&) {
    return true;
}
#else
// Moves the agent between its old and new cells in both grid links, then works out when its
// leading edge will pass the border of those cells. Returns whether the grid reported a change. An
// agent that is not placed gets empty rectangles in both links, and it or a standing agent has no
// crossing time.
bool CAgent::UpdateCells(uint32_t time) {
    AgentContext* context = AgentGetContext();
    if (!context)
        return false;
    CAgentGrid& grid = context->world[m_world].grid;
    // Equal low and high corners make a rectangle that covers no cell.
    const AgentCellRect none = {grid.m_dims.x0, grid.m_dims.y0, grid.m_dims.x0, grid.m_dims.y0};
    AgentCellRect rect[AGENT_GRID_LINKS] = {none, none};
    const bool placed = IsInWorld() && AgentPointIsValid(m_point);
    AgentPoint p = {0, 0, 0, 0};
    const float reach = Reach();
    const float body = reach;       // client agents have no visibility radii
    if (placed) {
        p = PositionAt(time);
        // Link 0 holds an empty rectangle for an invisible agent, while link 1 keeps its cells.
        // The choice of link in a Query therefore decides whether invisible agents can be found.
        if (!(m_flags & AGENT_FLAG_INVISIBLE))
            rect[0] = AgentCircleCells(grid, p.x, p.y, reach);
        rect[1] = AgentCircleCells(grid, p.x, p.y, body);
    }
    bool changed = false;
    for (unsigned link = 0; link < AGENT_GRID_LINKS; ++link)
        changed |= grid.Move(link, m_agentId, &m_cells[link], rect[link]) != 0;

    m_timeCellCrossing = 0;
    if (!placed || !IsMoving())
        return changed;
    uint32_t best = 0;
    const float v[2] = {m_velocity.x, m_velocity.y};
    const float c[2] = {p.x, p.y};
    for (int axis = 0; axis < 2; ++axis) {
        if (v[axis] == 0.0f)
            continue;
        float distance = INFINITY;
        for (unsigned link = 0; link < AGENT_GRID_LINKS; ++link) {
            if (link == 0 && (m_flags & AGENT_FLAG_INVISIBLE))
                continue;
            const float r = link == 0 ? reach : body;
            const AgentCellRect& cells = m_cells[link];
            const float lo = (axis ? cells.y0 : cells.x0) * (float)CELL_SIZE;
            const float hi = (axis ? cells.y1 : cells.x1) * (float)CELL_SIZE;
            // Distance from the leading edge of the circle to the border ahead of it. With 50
            // units left in x at speed 200 and 100 left in y at speed 100, the axes give 250 and
            // 1000 ms, and the crossing is set 250 ms ahead. The trailing edge is not timed, so
            // cells behind stay covered until the next update.
            const float d = v[axis] > 0 ? hi - (c[axis] + r) : (c[axis] - r) - lo;
            if (d < distance)
                distance = d;
        }
        // The border can already be behind the edge, for example when the cells were limited to
        // the grid; the event is then due in 1 ms.
        if (distance < 0.0f)
            distance = 0.0f;
        const uint32_t ms = EventMs(distance / fabsf(v[axis]));
        if (!best || ms < best)
            best = ms;
    }
    // A stored time of 0 stands for no event, so a sum that wraps round to 0 has to be moved off
    // it.
    if (best)
        m_timeCellCrossing = AgentTimeNonZero(time + best);
    return changed;
}

// ---- obstacles ----

bool CAgent::ObstacleTest(uint32_t time) {
    bool replanned = false;
    for (unsigned rounds = 0; rounds < 2 * AGENT_MAX_DETOURS + 4; ++rounds) {
        if (!IsMoving() || !(m_flags & AGENT_FLAG_PATHING)) {
            m_timeObstacleCheck = 0;
            return replanned;
        }
        const AgentPoint p = PositionAt(time);
        AgentVec2 center;
        float obstacleRadius;
        const float seconds =
            FindObstacle(p, m_point, m_velocity, m_boundingRadius, m_cells[0], &center, &obstacleRadius);
        if (!(seconds <= kObstacleTimeLimit)) {
            m_timeObstacleCheck = 0;
            return replanned;
        }
        // Rounds to the nearest millisecond, unlike EventMs: 0.4 ms becomes 0 and means the
        // obstacle is reached now, 0.6 ms becomes 1 and is stored as an event.
        const uint32_t ms = (uint32_t)(seconds * 1000.0f + 0.5f);
        if (ms) {
            m_timeObstacleCheck = AgentTimeNonZero(time + ms);
            return replanned;
        }
        // The obstacle is here.
        replanned = true;
        const float reach = m_boundingRadius + obstacleRadius;
        if (!(m_flags & AGENT_FLAG_NO_OBSTACLE_STOP)) {
            const float tx = m_targetPoint.x - center.x, ty = m_targetPoint.y - center.y;
            // A target within reach of the obstacle's centre cannot be arrived at, so the agent
            // stops here instead of looking for a way round. AGENT_FLAG_NO_OBSTACLE_STOP skips
            // this stop.
            if (tx * tx + ty * ty <= reach * reach) {
                PostAsync(AGENT_NOTIFY_MOVE_STOPPED, 0, &m_moveTag);
                PlaceAt(p);
                continue;
            }
        }
        // Counts attempts, including those that find no detour, and ContactTest draws on the same
        // counter. Without a detour the segment stays as it is and the obstacle time is cleared;
        // ContactTest stops the agent in that case.
        const uint32_t taken = m_detourCount++;
        AgentPoint detour;
        if (taken < AGENT_MAX_DETOURS && FindDetourPoint(p, center, reach * reach, &detour)) {
            StartSegment(detour, true, false);
            // The next round clips its obstacle search to m_cells[0], and the crossing time
            // depends on the velocity, so both must be refreshed after the segment changes.
            UpdateCells(time);
            continue;
        }
        break;
    }
    m_timeObstacleCheck = 0;
    return replanned;
}

// Picks a point straight to the side of the agent, away from the centre, far enough to clear the
// circle by 10 units. It serves obstacles and other agents alike, with the radius given squared.
// *out is written on success alone.
bool CAgent::FindDetourPoint(const AgentPoint& from, const AgentVec2& center, float radiusSq, AgentPoint* out) {
    AgentContext* context = AgentGetContext();
    if (!context || !AgentPointIsValid(m_targetPoint))
        return false;
    const AgentPoint& target = m_targetPoint;
    const float cx = target.x - center.x, cy = target.y - center.y;
    if (radiusSq > cx * cx + cy * cy)
        return false;       // the target lies inside: no way around
    const float length = FastSqrt((target.x - from.x) * (target.x - from.x) + (target.y - from.y) * (target.y - from.y));
    if (!(length > 0.0f))
        return false;
    // Signed distance of the centre from the line to the target. From (0, 0) towards (100, 0) with
    // the centre at (20, 5), s is -5. For radius 15 the step is 15 + 10 - 5 = 20 and the side is
    // (0, -1), so the detour point is (0, -20), 25 units across from the centre.
    const float s = ((from.x - target.x) * (center.y - from.y) + (target.y - from.y) * (center.x - from.x)) / length;
    const float radius = FastSqrt(radiusSq);
    if (!(radius + 1.0f >= s))
        return false;       // the centre lies off the way: nothing to go round
    const float step = radius + 10.0f - fabsf(s);
    const AgentVec2 unit = FastUnit(m_velocity.x, m_velocity.y);
    if (unit.x == 0.0f && unit.y == 0.0f)
        return false;
    const AgentVec2 side = s < 0 ? AgentVec2{unit.y, -unit.x} : AgentVec2{-unit.y, unit.x};
    const AgentPoint q = {from.x + step * side.x, from.y + step * side.y, from.plane, 0};
    const AgentRect& dims = context->worldDims;
    if (!(q.x >= dims.x0 && q.x <= dims.x1 && q.y >= dims.y0 && q.y <= dims.y1))
        return false;
    const MapPoint mq = {q.x, q.y, q.plane};
    if (!MapIsPointPathable(&mq) || !IsWayFree(from, q))
        return false;
    const MapPoint start = {from.x, from.y, from.plane};
    const MathVec2 dir = {q.x - from.x, q.y - from.y};
    PathPoint walk[4];
    unsigned count = 0;
    MapPathWalk(&start, &dir, 1, 4, &count, walk);
    // The new point was given the plane of the start, so a walk that passes onto another plane
    // rules it out.
    for (unsigned i = 0; i < count && i < 4; ++i)
        if (walk[i].point.plane != from.plane)
            return false;
    *out = q;
    return true;
}

// Tells whether a detour can be started at all. Another agent blocks it if it already touches at
// the start and lies within 60 degrees of the way; agents farther along are not looked for. An
// agent exactly at the start has no direction and does not block.
bool CAgent::IsWayFree(const AgentPoint& from, const AgentPoint& to) {
    AgentContext* context = AgentGetContext();
    if (!context)
        return false;
    AgentWorld& world = context->world[m_world];
    const uint32_t now = world.timerQueue.GetTime();
    const AgentVec2 way = FastUnit(to.x - from.x, to.y - from.y);
    bool blocked = false;
    // Uses its own scratch array because ContactTest can reach this through FindDetourPoint while
    // it is still iterating context->scratch.
    world.grid.Query(&context->scratchWay, 0, m_cells[0]);
    ForEachId(context->scratchWay, [&](uint32_t id) {
        CAgent* other = id < world.agentArray.Count() ? world.agentArray.Ptr()[id] : nullptr;
        if (!other || other == this || (other->m_flags & AGENT_FLAG_INVISIBLE) || !AgentPointIsValid(other->m_point))
            return true;
        const AgentPoint q = other->PositionAt(now);
        const float dx = q.x - from.x, dy = q.y - from.y;
        const AgentVec2 toward = FastUnit(dx, dy);
        if (way.x * toward.x + way.y * toward.y > 0.5f && dx * dx + dy * dy < AgentCombinedRadiusSq(this, other)) {
            blocked = true;
            return false;
        }
        return true;
    });
    if (blocked)
        return false;
    const float speed = m_maxSpeed * m_moveSpeed;
    AgentVec2 center;
    float obstacleRadius;
    const float seconds = FindObstacle(from, m_point, AgentVec2{way.x * speed, way.y * speed}, m_boundingRadius,
                                       m_cells[0], &center, &obstacleRadius);
    // Half a millisecond is where ObstacleTest's rounding changes from "reached now" to a later
    // event, so a detour it would have to leave at once is refused.
    return !(seconds < 0.0005f);
}

// ---- contacts ----

bool CAgent::ContactTest(uint32_t time, bool recalcAll, bool force) {
    AgentContext* context = AgentGetContext();
    if (!context)
        return false;
    if (!force)
        ASSERT_MSG(recalcAll || !m_timeRadiusEvent || (int32_t)(m_timeRadiusEvent - time) > 0,
                   "recalcAll || !m_timeRadiusEvent || ((int)(m_timeRadiusEvent - time) > 0)");
    AgentWorld& world = context->world[m_world];
    uint32_t earliest = 0;      // ms from time; 0: none
    // The signed difference stays right when the clock wraps: an event at 5 seen from 0xFFFFFFFB
    // is 10 ms ahead.
    if (!recalcAll && m_timeRadiusEvent && (int32_t)(m_timeRadiusEvent - time) > 0)
        earliest = m_timeRadiusEvent - time;
    bool replanned = false;
    for (bool restart = true; restart;) {
        restart = false;
        if (!IsMoving() || !(m_flags & AGENT_FLAG_PATHING))
            break;      // only a moving pathing agent meets others
        const AgentPoint p = PositionAt(time);
        // Link 0 leaves out invisible agents, but the cells are those of link 1, which an
        // invisible agent has too. An invisible agent can thus meet visible ones, while they do
        // not look for it here.
        world.grid.Query(&context->scratch, 0, m_cells[1]);
        ForEachId(context->scratch, [&](uint32_t id) {
            ASSERT_MSG(id, "index");
            CAgent* other = id < world.agentArray.Count() ? world.agentArray.Ptr()[id] : nullptr;
            ASSERT_MSG(other, "checkPtr");
            if (!other || other == this)
                return true;
            ASSERT(!(other->m_flags & AGENT_FLAG_INVISIBLE));
            ASSERT_MSG(AgentPointIsValid(other->m_point), "m_point.position != AGENT_INVALID_POSITION");
            if ((other->m_flags & AGENT_FLAG_INVISIBLE) || !AgentPointIsValid(other->m_point))
                return true;
            const AgentPoint q = other->PositionAt(time);
            const float dx = q.x - p.x, dy = q.y - p.y;
            const float wx = other->m_velocity.x - m_velocity.x, wy = other->m_velocity.y - m_velocity.y;
            const float dot = dx * wx + dy * wy;
            // A positive dot product means the distance is growing, so no contact lies ahead. At 0
            // the agents are at their closest or have no relative motion, and may still be
            // touching.
            if (!(dot <= 0.0f || force))
                return true;
            if (!IsMoving() || !(other->m_flags & AGENT_FLAG_PATHING) || (q.x == p.x && q.y == p.y))
                return true;
            const AgentVec2 heading = FastUnit(m_velocity.x, m_velocity.y);
            const AgentVec2 toward = FastUnit(dx, dy);
            if (!(heading.x * toward.x + heading.y * toward.y > 0.5f))
                return true;    // not ahead within 60 degrees
            const float radiusSq = AgentCombinedRadiusSq(this, other);
            const float separationSq = dx * dx + dy * dy;
            if (separationSq <= radiusSq) {
                if (other->m_agentId == m_targetAgent) {
                    PostAsync(AGENT_NOTIFY_MOVE_REACHED, other->m_agentId, &m_moveTag);
                } else {
                    // An agent whose segment starts at its target has nowhere left to go, so
                    // touching another agent there neither stops nor diverts it.
                    if (m_point.x == m_targetPoint.x && m_point.y == m_targetPoint.y)
                        return true;
                    const uint32_t taken = m_detourCount++;
                    AgentPoint detour;
                    if (taken < AGENT_MAX_DETOURS && FindDetourPoint(p, AgentVec2{q.x, q.y}, radiusSq, &detour)) {
                        StartSegment(detour, true, false);
                        // The obstacle and crossing times belong to the old segment and are worked
                        // out again before the contacts are.
                        ObstacleTest(time);
                        UpdateCells(time);
                        replanned = true;
                        restart = true;
                        // Ends the iteration because p, the velocity and perhaps the cells behind
                        // the id list are out of date; the outer loop queries again.
                        return false;
                    }
                    PostAsync(AGENT_NOTIFY_MOVE_STOPPED, 0, &m_moveTag);
                }
                PlaceAt(p);
                replanned = true;
                restart = true;
                return false;
            }
            const float seconds = AgentContactTime(separationSq, wx * wx + wy * wy, dot, radiusSq);
            if (seconds != INFINITY) {
                const uint32_t ms = EventMs(seconds);
                if (!earliest || ms < earliest)
                    earliest = ms;
            }
            return true;
        });
        if (restart)
            earliest = 0;       // the motion changed: every contact anew
    }
    m_timeRadiusEvent = earliest ? AgentTimeNonZero(time + earliest) : 0;
    return replanned;
}

// Brings forward the contact events of moving agents near this one after its own motion has
// changed. It handles no contact itself: a pair already touching gets an event 1 ms ahead, and the
// other agent then decides in its own ContactTest.
void CAgent::UpdateOthersContactTimes(uint32_t time, bool recalc, bool force) {
    AgentContext* context = AgentGetContext();
    if (!context)
        return;
    if ((m_flags & AGENT_FLAG_INVISIBLE) && !recalc)
        return;
    if (!IsInWorld() || !AgentPointIsValid(m_point))
        return;
    AgentWorld& world = context->world[m_world];
    const AgentPoint p = PositionAt(time);
    // Link 1 is used so that invisible agents are found as well, since they too can meet this one.
    world.grid.Query(&context->scratch, 1, m_cells[0]);
    ForEachId(context->scratch, [&](uint32_t id) {
        CAgent* other = id < world.agentArray.Count() ? world.agentArray.Ptr()[id] : nullptr;
        if (!other || other == this || !AgentPointIsValid(other->m_point))
            return true;
        if (!other->IsMoving() || !(other->m_flags & AGENT_FLAG_PATHING) || !(m_flags & AGENT_FLAG_PATHING))
            return true;
        const AgentPoint q = other->PositionAt(time);
        // The other agent's view: this one relative to it.
        const float dx = p.x - q.x, dy = p.y - q.y;
        const float wx = m_velocity.x - other->m_velocity.x, wy = m_velocity.y - other->m_velocity.y;
        const float dot = dx * wx + dy * wy;
        if (!(dot <= 0.0f || force) || (p.x == q.x && p.y == q.y))
            return true;
        const float radiusSq = AgentCombinedRadiusSq(other, this);
        const float separationSq = dx * dx + dy * dy;
        // The 60 degree test is left out here, so an event may be set for an agent that
        // ContactTest will then pass over.
        const float seconds =
            separationSq <= radiusSq ? 0.0f : AgentContactTime(separationSq, wx * wx + wy * wy, dot, radiusSq);
        if (seconds == INFINITY)
            return true;
        const uint32_t ms = EventMs(seconds);
        const bool none = !other->m_timeRadiusEvent;
        const int32_t remaining = (int32_t)(other->m_timeRadiusEvent - time);
        // An event can be moved earlier but not later. With time 1000 and an event at 1500, a
        // contact in 200 ms moves it to 1200, while one in 700 ms leaves it. The check for none
        // comes first because remaining has no meaning when the stored time is 0.
        if (none || (int32_t)ms < remaining) {
            other->m_timeRadiusEvent = AgentTimeNonZero(time + ms);
            other->Schedule(time);
        }
        return true;
    });
}
#endif  // AGENT_BENCH_BARE
