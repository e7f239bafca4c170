// One agent inside its world: creation and removal, movement segments with
// their stop times, rotations, facing codes, placing and teleporting,
// copying the async twin from the sync one, and the timer handler that ends
// segments and rotations and runs the cell, obstacle and contact tests
// (agcontact.cpp) when their times come.
//
// Every change of motion first commits the agent at the world time: the
// position and facing at that time become the segment's start, so m_point
// always belongs to m_timeSegmentStart and the position at any later time
// follows from the velocity alone.
#include <math.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/log.h"
#include "engine/agent/agint.h"
#include "engine/map/mapquery.h"

namespace {

// Brings an angle into -pi up to but not including pi. fmodf keeps the sign of its first argument,
// so a negative remainder needs one more turn: -4 becomes -0.858, then 5.425, then 2.283. An input
// of 3.5 comes out as -2.783.
float WrapPi(float angle) {
    const float twoPi = 2.0f * AGENT_PI;
    float a = fmodf(angle + AGENT_PI, twoPi);
    if (a < 0.0f)
        a += twoPi;
    return a - AGENT_PI;
}

bool PointPathable(const AgentPoint& p) {
    const MapPoint point = {p.x, p.y, p.plane};
    return MapIsPointPathable(&point);
}

// The facing a code gives for the direction d; false when the code keeps
// the facing.
bool FacingForCode(uint32_t code, const AgentVec2& d, AgentVec2* out) {
    const float x = d.x, y = d.y;
    // Codes 1 to 3 face along the movement, 4 to 6 against it, 7 and 8 across it. For d = (1, 0),
    // code 2 gives (2, -1), about 27 degrees off towards the side of code 7, and code 5 gives (-1,
    // -1), 45 degrees off straight back.
    switch (code) {
    case 1: *out = {x, y}; break;
    case 2: *out = {2 * x + y, 2 * y - x}; break;
    case 3: *out = {2 * x - y, 2 * y + x}; break;
    case 4: *out = {-x, -y}; break;
    case 5: *out = {y - x, -x - y}; break;
    case 6: *out = {-y - x, x - y}; break;
    case 7: *out = {y, -x}; break;
    case 8: *out = {-y, x}; break;
    default: return false;
    }
    const float len = sqrtf(out->x * out->x + out->y * out->y);
    // Written as a negation so that NaN is refused along with a zero direction. The output has
    // been overwritten by then, so a caller may use it only when the result is true.
    if (!(len > 0.0f))
        return false;
    out->x /= len;
    out->y /= len;
    return true;
}

}  // namespace

// Zero in an event time such as m_timeStopMovement means that nothing is due. An infinite
// m_facingAngle means that the angle is not known and m_facing alone holds the facing.
CAgent::CAgent()
    : m_agentId(0), m_creationParam(0), m_classValue(0), m_agentDef(0), m_flags(0), m_world(0),
      m_bindSourceArray(64), m_bindTarget(nullptr), m_timeCellCrossing(0), m_timeObstacleCheck(0),
      m_timeRadiusEvent(0), m_timeStopMovement(0), m_timeStopRotation(0), m_moveTag(0), m_rotateTag(0),
      m_timeSegmentStart(0), m_maxSpeed(0), m_moveSpeed(0), m_detourCount(0),
      m_lastPathablePoint(AgentPointInvalid()), m_point(AgentPointInvalid()), m_segmentPoint(AgentPointInvalid()),
      m_targetAgent(0), m_targetPoint(AgentPointInvalid()), m_teleportQueueCount(0), m_velocity{0, 0},
      m_facingAngle(INFINITY), m_facing{1, 0}, m_facingCode(0), m_rotationRate(0), m_rotationTarget(0),
      m_boundingRadius(0), m_visibilityDefMask{0, 0}, m_visibilityRadius{0, 0}, m_visibilityRadiusCount(0),
      m_teamToken(0), m_teamRadius(0), m_cells{}, m_visibilityLists{TBitArray(64), TBitArray(64), TBitArray(64)},
      m_initialFacingCode(0), m_initialFlags(0), m_initialMoveSpeed(0) {}

void* CAgent::operator new(size_t bytes) {
    return ALLOC(bytes, 0);
}

void CAgent::operator delete(void* block) {
    FREE(block);
}

CAgent::~CAgent() {
    // BeginRemoval sets the first flag and clears the second, so it has to run before the delete;
    // the bindings must be gone as well.
    ASSERT(m_flags & INTERNAL_FLAG_DESTROYING);
    ASSERT(!(m_flags & INTERNAL_FLAG_IN_WORLD));
    ASSERT(!m_bindSourceArray.Count());
    ASSERT(!m_bindTarget);
    AgentContext* context = AgentGetContext();
    if (!context)
        return;
    context->notifyQueue.Unregister(m_agentId);
    AgentWorld& world = context->world[m_world];
    // Out of the grid, whatever state the removal left.
    const AgentCellRect none = {world.grid.m_dims.x0, world.grid.m_dims.y0, world.grid.m_dims.x0,
                                world.grid.m_dims.y0};
    // The rectangle has equal corners and so covers no cell; moving each link there takes the
    // agent out of the cells it occupied.
    for (unsigned link = 0; link < AGENT_GRID_LINKS; ++link)
        world.grid.Move(link, m_agentId, &m_cells[link], none);
    // The slot is cleared only if it still points to this object, so that another agent's entry is
    // not lost.
    const bool mine = m_agentId < world.agentArray.Count() && world.agentArray.Ptr()[m_agentId] == this;
    ASSERT_MSG(mine, "context->world[m_world].agentArray[agent] == this");
    if (mine)
        world.agentArray.Ptr()[m_agentId] = nullptr;
    AgentTrackRemoveAgent(m_agentId);
    // The heap holds a plain pointer, which would dangle if the agent stayed in it.
    if (IsLinked())
        world.timerQueue.m_heap.PriQRemove(this);
}

uint32_t CAgent::WorldTime() const {
    AgentContext* context = AgentGetContext();
    return context ? context->world[m_world].timerQueue.GetTime() : 0;
}

AgentPoint CAgent::PositionAt(uint32_t time) const {
    if (!AgentPointIsValid(m_point)) {
        AssertFail("m_point.position != AGENT_INVALID_POSITION", __FILE__, __LINE__);
        return m_point;
    }
    // From the stop time on the answer is the exact segment point, so rounding in velocity and
    // duration leaves no error. The signed difference keeps the comparison right when the 32-bit
    // clock wraps: time 5 against a stop at 0xFFFFFFF0 gives 21, which counts as passed.
    if (m_timeStopMovement && (int32_t)(time - m_timeStopMovement) >= 0)
        return AgentPoint{m_segmentPoint.x, m_segmentPoint.y, m_segmentPoint.plane, 0};
    // Velocity is in units per second and time in milliseconds: 288 units per second for 500 ms
    // moves the agent 144 units. The plane stays that of the segment's start.
    const float elapsed = (float)(int32_t)(time - m_timeSegmentStart);
    AgentPoint p = {m_point.x + m_velocity.x * 0.001f * elapsed, m_point.y + m_velocity.y * 0.001f * elapsed,
                    m_point.plane, 0};
    if (AgentContext* context = AgentGetContext()) {
        // The extrapolated position is held inside the world's rectangle; without a context it is
        // returned as computed.
        const AgentRect& dims = context->worldDims;
        p.x = p.x < dims.x0 ? dims.x0 : p.x > dims.x1 ? dims.x1 : p.x;
        p.y = p.y < dims.y0 ? dims.y0 : p.y > dims.y1 ? dims.y1 : p.y;
    }
    return p;
}

float CAgent::FacingAngleAt(uint32_t time) const {
    const float current = isinf(m_facingAngle) ? atan2f(m_facing.y, m_facing.x) : m_facingAngle;
    if (!m_timeStopRotation)
        return current;
    // Time beyond the stop adds no turning. A commit after the stop can leave m_timeSegmentStart
    // later than it, which makes elapsed negative; it then counts as zero, so the facing does not
    // turn back.
    const uint32_t until = (int32_t)(time - m_timeStopRotation) < 0 ? time : m_timeStopRotation;
    int32_t elapsed = (int32_t)(until - m_timeSegmentStart);
    if (elapsed < 0)
        elapsed = 0;
    // An infinite target means turning without end, its sign giving the direction. A finite one is
    // reached the shorter way: from 3.0 to -3.0 the wrapped difference is 0.283, so the turn is
    // positive, across pi.
    float direction;
    if (isinf(m_rotationTarget))
        direction = m_rotationTarget > 0 ? 1.0f : -1.0f;
    else
        direction = WrapPi(m_rotationTarget - current) >= 0.0f ? 1.0f : -1.0f;
    return WrapPi(current + direction * m_rotationRate * 0.001f * (float)elapsed);
}

// Without a rotation the stored vector is returned unchanged, with no round trip through an angle.
AgentVec2 CAgent::FacingAt(uint32_t time) const {
    if (!m_timeStopRotation)
        return m_facing;
    const float angle = FacingAngleAt(time);
    return AgentVec2{cosf(angle), sinf(angle)};
}

// Folds the motion up to the given time into the stored state. Facing and position are both
// computed from the old m_timeSegmentStart, so that field must change last. The velocity and the
// stop times stay as they are, so the motion simply continues from the new start.
void CAgent::Commit(uint32_t time) {
    if (m_timeStopRotation) {
        m_facingAngle = FacingAngleAt(time);
        m_facing = AgentVec2{cosf(m_facingAngle), sinf(m_facingAngle)};
    }
    if (AgentPointIsValid(m_point))
        m_point = PositionAt(time);
    m_timeSegmentStart = time;
}

// Notifies only for the async world; a sync agent's tag is left untouched. The tag is passed on
// and then zeroed, so callers must hand in a variable that may be cleared.
void CAgent::PostAsync(uint32_t kind, uint32_t otherId, uint32_t* tag) {
    if (m_world != WORLD_ASYNC)
        return;
    AgentContext* context = AgentGetContext();
    if (!context)
        return;
    context->notifyQueue.Post(kind, m_agentId, otherId, *tag);
    *tag = 0;
}

// ---- segments ----

void CAgent::StartSegment(const AgentPoint& point, bool detour, bool applyFacing) {
    // Sets the motion towards one point but does not arm the timer: OrderMove and OnTimerDue
    // refresh the cells and tests afterwards and call Schedule last.
    AgentContext* context = AgentGetContext();
    const bool valid = AgentPointIsValid(point);
    ASSERT_MSG(valid, "segmentPoint.position != AGENT_INVALID_POSITION");
    ASSERT_MSG(AgentPointIsValid(m_point), "m_point.position != AGENT_INVALID_POSITION");
    if (!context || !valid || !AgentPointIsValid(m_point))
        return;
    context->world[m_world].grid.CheckPoint(point);
    const uint32_t now = WorldTime();
    Commit(now);
    // A move ends a running rotation unless the agent has the persistent flag. The commit above
    // has already stored the facing reached, so clearing the fields does not turn the agent back.
    if (!(m_flags & AGENT_FLAG_PERSISTENT_ROTATION)) {
        m_rotationRate = 0;
        m_rotationTarget = 0;
        m_timeStopRotation = 0;
    }
    // The flag says that the segment point is only a stop on the way to m_targetPoint; OnTimerDue
    // then sets out for the target instead of reporting arrival. A direct segment starts the
    // detour count anew.
    if (detour) {
        m_flags |= INTERNAL_FLAG_TARGET_BEYOND;
    } else {
        m_flags &= ~INTERNAL_FLAG_TARGET_BEYOND;
        m_detourCount = 0;
    }
    const float dx = point.x - m_point.x, dy = point.y - m_point.y;
    const float lengthSq = dx * dx + dy * dy;
    // Within one unit the agent is put on the point at once, which also avoids dividing by a
    // length near zero. The stop is set a millisecond ahead so that the arrival still passes
    // through OnTimerDue. AgentTimeNonZero keeps a wrapped time from reading as no event.
    if (lengthSq <= 1.0f) {
        m_point = AgentPoint{point.x, point.y, point.plane, 0};
        m_velocity = AgentVec2{0, 0};
        m_timeStopMovement = AgentTimeNonZero(now + 1);
        return;
    }
    const float speed = m_maxSpeed * m_moveSpeed;
    if (!(speed > 0.0f)) {
        // A server may give an agent no speed: it cannot set out, so it
        // stops where it is.
        LogMsg(LOG_SEVERITY_WARNING, "Agent: agent %u has no speed to move (max speed %f)", m_agentId,
               (double)m_maxSpeed);
        PostAsync(AGENT_NOTIFY_MOVE_STOPPED, 0, &m_moveTag);
        // PlaceAt also drops the target, so SetMaxSpeed will not take up this order again later.
        PlaceAt(m_point);
        return;
    }
    m_segmentPoint = AgentPoint{point.x, point.y, point.plane, 0};
    const float length = sqrtf(lengthSq);
    // 100 units at 288 per second take 347.2 ms, cut to 347; the missing fraction is made up when
    // PositionAt returns the segment point at the stop time.
    float ms = floorf(length * 1000.0f / speed);
    // The negated test also catches NaN and infinity, which must not reach the conversion to an
    // integer.
    if (!(ms <= (float)AGENT_MAX_DELAY_MS))
        ms = (float)AGENT_MAX_DELAY_MS;
    m_timeStopMovement = AgentTimeNonZero(now + (uint32_t)ms);
    m_velocity = AgentVec2{dx / length * speed, dy / length * speed};
    if (applyFacing) {
        AgentVec2 facing;
        // A code that gives no facing leaves the old one. Otherwise the vector is stored and the
        // angle marked unknown, so that FacingAngleAt derives it from the vector.
        if (FacingForCode(m_facingCode, AgentVec2{dx / length, dy / length}, &facing)) {
            m_facing = facing;
            m_facingAngle = INFINITY;
        }
    }
    AgentTrackOnChange(this);
}

void CAgent::OrderMove(const AgentPoint& target, uint32_t targetAgent, int plane) {
    ASSERT_MSG(IsInWorld(), "m_flags & INTERNAL_FLAG_IN_WORLD");
    if (!IsInWorld())
        return;
    const uint32_t now = WorldTime();
    Commit(now);
    // SetMoveSpeedAndFacing marks the running segment as outdated; the new order replaces it.
    // OnTimerDue asserts that the mark is gone, so an order has to follow such a change before the
    // timer runs.
    m_flags &= ~INTERNAL_FLAG_MOVEMENT_STALE;
    // A plane of -1 keeps the agent's own plane. It is set after the commit, which carries the old
    // plane along.
    if (plane != -1)
        m_point.plane = (uint32_t)plane;
    m_segmentPoint = AgentPoint{target.x, target.y, target.plane, 0};
    m_targetPoint = m_segmentPoint;
    m_targetAgent = targetAgent;
    StartSegment(m_targetPoint, false, true);
    // The cells are renewed first, then the obstacle and contact tests run, then the other agents'
    // contact times are recomputed. These steps can change the event times, so Schedule comes last
    // and picks the earliest.
    UpdateCells(now);
    ObstacleTest(now);
    ContactTest(now, true, false);
    UpdateOthersContactTimes(now, true, false);
    Schedule(now);
}

void CAgent::SetMoveSpeedAndFacing(float moveSpeed, uint32_t facingCode) {
    ASSERT_MSG(moveSpeed >= AGENT_MIN_MOVE_SPEED && moveSpeed <= AGENT_MAX_MOVE_SPEED,
               "moveSpeed >= AGENT_MIN_MOVE_SPEED && moveSpeed <= AGENT_MAX_MOVE_SPEED");
    ASSERT_MSG(!(facingCode & ~AGENT_FACING_MASK), "!(facing & ~AGENT_FACING_MASK)");
    ASSERT_MSG(IsInWorld(), "m_flags & INTERNAL_FLAG_IN_WORLD");
    // The assertions report a bad value, but the stored speed and code are forced into range all
    // the same. The speed is a factor on m_maxSpeed.
    m_moveSpeed = moveSpeed < AGENT_MIN_MOVE_SPEED ? AGENT_MIN_MOVE_SPEED
                  : moveSpeed > AGENT_MAX_MOVE_SPEED ? AGENT_MAX_MOVE_SPEED : moveSpeed;
    m_facingCode = facingCode & AGENT_FACING_MASK;
    // The current velocity stays as it is; the new factor and code take effect with the next
    // OrderMove.
    m_flags |= INTERNAL_FLAG_MOVEMENT_STALE;
}

void CAgent::SetMaxSpeed(float maxSpeed) {
    ASSERT(maxSpeed >= 0);
    // Refuses NaN as well as negative speeds.
    if (!(maxSpeed >= 0))
        return;
    Commit(WorldTime());
    m_maxSpeed = maxSpeed;
    // PlaceAt invalidates the target, so a valid one means that an order still stands. It is
    // issued again because the velocity and stop time were computed from the old speed. The agent
    // heads straight for the target, even if it was on a detour.
    if (IsInWorld() && AgentPointIsValid(m_targetPoint))
        OrderMove(m_targetPoint, m_targetAgent, -1);
}

void CAgent::Halt() {
    if (!IsInWorld())
        return;
    PostAsync(AGENT_NOTIFY_MOVE_STOPPED, 0, &m_moveTag);
    const uint32_t now = WorldTime();
    Commit(now);
    // Drops the target and the stop, cell and obstacle times. The other agents' contact times were
    // computed for a moving agent, so they are renewed, and Schedule arms the timer for what
    // remains, such as a rotation.
    PlaceAt(m_point);
    AgentContext* context = AgentGetContext();
    ASSERT_MSG(context && now == context->world[m_world].timerQueue.GetTime(),
               "time == context->world[m_world].timerQueue.GetTime()");
    UpdateOthersContactTimes(now, true, false);
    Schedule(now);
}

void CAgent::HaltRotation() {
    if (!IsInWorld())
        return;
    PostAsync(AGENT_NOTIFY_ROTATE_STOPPED, 0, &m_rotateTag);
    const uint32_t now = WorldTime();
    // The commit must come before the fields are cleared, because it takes in the turning so far
    // only while m_timeStopRotation is set.
    Commit(now);
    m_rotationRate = 0;
    m_rotationTarget = 0;
    m_timeStopRotation = 0;
    Schedule(now);
}

void CAgent::StartRotation(float targetAngle, float rate) {
    ASSERT_MSG(IsInWorld(), "m_flags & INTERNAL_FLAG_IN_WORLD");
    if (!IsInWorld())
        return;
    // A moving agent takes on a rotation only with the persistent flag, the same rule by which
    // StartSegment ends a running one.
    if (IsMoving() && !(m_flags & AGENT_FLAG_PERSISTENT_ROTATION))
        return;
    // Commit before the new rotation takes over, so the facing reached by
    // a running rotation counts at its own rate.
    const uint32_t now = WorldTime();
    Commit(now);
    // The turn is measured from an angle, so it is derived here if only the vector is known.
    if (isinf(m_facingAngle))
        m_facingAngle = atan2f(m_facing.y, m_facing.x);
    m_rotationTarget = targetAngle;
    m_rotationRate = rate;
    uint32_t ms;
    if (isinf(targetAngle)) {
        ms = AGENT_ENDLESS_TURN_MS;
    } else {
        // The duration is the shorter arc over the rate: from 0 to pi/2 at 2 radians per second
        // takes 785 ms. A rate of zero gives infinity or NaN, which fails the comparison below and
        // gets the endless duration.
        const float d = WrapPi(targetAngle - m_facingAngle);
        const float f = floorf(fabsf(d) * 1000.0f / rate);
        ms = f < (float)AGENT_ENDLESS_TURN_MS ? (uint32_t)f : AGENT_ENDLESS_TURN_MS;
    }
    // After the commit m_timeSegmentStart equals now, the time from which FacingAngleAt counts.
    m_timeStopRotation = AgentTimeNonZero(m_timeSegmentStart + ms);
    Schedule(now);
}

void CAgent::SetFacingVector(const AgentVec2& vector, uint32_t facingCode) {
    AgentVec2 facing;
    // A zero vector or a code that keeps the facing changes nothing.
    if (FacingForCode(facingCode & AGENT_FACING_MASK, vector, &facing)) {
        m_facing = facing;
        m_facingAngle = INFINITY;
    }
}

void CAgent::SetFlags(uint32_t flags) {
    ASSERT_MSG(IsInWorld(), "m_flags & INTERNAL_FLAG_IN_WORLD");
    const uint32_t old = m_flags;
    // The internal bits stay as they were, so a caller can neither set nor clear them.
    m_flags = (old & INTERNAL_FLAG_MASK) | (flags & ~INTERNAL_FLAG_MASK);
    // A change of visibility teleports the agent to its own place, which renews its cells and
    // contacts and those of the others. The agent is expected to stand still.
    if ((old ^ m_flags) & AGENT_FLAG_INVISIBLE) {
        ASSERT(!IsMoving());
        if (AgentPointIsValid(m_point))
            Teleport(m_point);
    }
}

void CAgent::SetTeamToken(uint32_t token) {
    m_teamToken = token;
    // PostAsync zeroes the variable it is given, so it gets a copy and m_teamToken keeps its
    // value.
    uint32_t value = token;
    PostAsync(AGENT_NOTIFY_TEAM_TOKEN, 0, &value);
}

void CAgent::PlaceAt(const AgentPoint& point) {
    const bool valid = AgentPointIsValid(point);
    ASSERT_MSG(valid, "point.position != AGENT_INVALID_POSITION");
    if (!valid)
        return;
    // Stores the facing reached by a running rotation, which goes on from here; the position it
    // computes is replaced below.
    Commit(WorldTime());
    m_velocity = AgentVec2{0, 0};
    // OnTimerDue passes m_targetPoint itself by reference, so the point must be copied before the
    // targets are invalidated.
    m_point = AgentPoint{point.x, point.y, point.plane, 0};
    m_segmentPoint = AgentPointInvalid();
    m_targetPoint = AgentPointInvalid();
    m_targetAgent = 0;
    // Remembered only where the map allows walking, so m_lastPathablePoint may lag behind m_point.
    if (PointPathable(m_point))
        m_lastPathablePoint = m_point;
    // The contact time is not cleared here, and the timer is not armed again; Halt, Teleport and
    // the other callers finish with Schedule.
    m_timeCellCrossing = 0;
    m_timeObstacleCheck = 0;
    m_timeStopMovement = 0;
    AgentTrackOnChange(this);
}

void CAgent::Teleport(const AgentPoint& point) {
    if (IsMoving()) {
        PlaceAt(point);
    } else {
        const bool valid = AgentPointIsValid(point);
        ASSERT_MSG(valid, "point.position != AGENT_INVALID_POSITION");
        if (!valid)
            return;
        // A standing agent has no velocity, so its position needs no commit, and leaving
        // m_timeSegmentStart alone lets a running rotation go on undisturbed.
        m_point = AgentPoint{point.x, point.y, point.plane, 0};
        if (PointPathable(m_point))
            m_lastPathablePoint = m_point;
        AgentTrackOnChange(this);
    }
    const uint32_t now = WorldTime();
    // The old cells and contact times belong to the former place, so both the agent's own and the
    // others' are worked out again before the timer is armed.
    UpdateCells(now);
    m_timeObstacleCheck = 0;
    ContactTest(now, true, true);
    UpdateOthersContactTimes(now, true, true);
    Schedule(now);
}

void CAgent::CopyFrom(const CAgent* source, bool stopRotation) {
    // The two worlds keep separate clocks. The source is evaluated at this world's time, so the
    // copy starts where the source's motion puts it at that moment.
    const uint32_t now = WorldTime();
    const uint32_t sourceTime = source->WorldTime();
    if (IsMoving())
        Halt();
    const AgentPoint syncPoint = source->PositionAt(now);
    const bool valid = AgentPointIsValid(syncPoint);
    ASSERT_MSG(valid, "syncPoint.position != AGENT_INVALID_POSITION");
    if (!valid)
        return;
    Teleport(syncPoint);
    // The move is taken over only if this world is not behind the source's and the segment has not
    // ended by now. With a source time of 4750, now 4800 and a stop at 5000 the copy sets out;
    // with now 5100 it stays at the segment's end.
    if (source->IsMoving() && (int32_t)(now - sourceTime) >= 0 &&
        (int32_t)(source->m_timeStopMovement - now) >= 0) {
        ASSERT(source->m_moveSpeed >= AGENT_MIN_MOVE_SPEED && source->m_moveSpeed <= AGENT_MAX_MOVE_SPEED);
        ASSERT(!(source->m_facingCode & ~AGENT_FACING_MASK));
        ASSERT_MSG(IsInWorld(), "m_flags & INTERNAL_FLAG_IN_WORLD");
        m_facingCode = source->m_facingCode & AGENT_FACING_MASK;
        m_moveSpeed = source->m_moveSpeed;
        m_flags |= INTERNAL_FLAG_MOVEMENT_STALE;
        // The order uses the source's final target and the copied speed factor, but this agent's
        // own m_maxSpeed. It also clears the stale mark set just above.
        OrderMove(source->m_targetPoint, source->m_targetAgent, -1);
    }
    if (stopRotation && IsMoving() && IsInWorld()) {
        PostAsync(AGENT_NOTIFY_ROTATE_STOPPED, 0, &m_rotateTag);
        Commit(now);
        m_rotationRate = 0;
        m_rotationTarget = 0;
        m_timeStopRotation = 0;
    }
    // Comes after the order, since StartSegment may have set a facing from the code; the source's
    // actual facing takes precedence.
    const float angle = source->FacingAngleAt(now);
    m_facingAngle = angle;
    m_facing = isinf(angle) ? source->m_facing : AgentVec2{cosf(angle), sinf(angle)};
    // The same two time tests as for the move. StartRotation computes the remaining time from the
    // facing just copied.
    if (source->m_timeStopRotation && (int32_t)(now - sourceTime) >= 0 &&
        (int32_t)(source->m_timeStopRotation - now) >= 0)
        StartRotation(source->m_rotationTarget, source->m_rotationRate);
    Schedule(now);
}

void CAgent::BeginRemoval() {
    // A second call does nothing, which AgentDeleteBoth relies on.
    if (m_flags & INTERNAL_FLAG_DESTROYING)
        return;
    const uint32_t now = WorldTime();
    if (AgentPointIsValid(m_point))
        m_point = PositionAt(now);
    // Cleared before the teleport so that the cell and contact updates run for an agent that is no
    // longer in the world.
    m_flags &= ~INTERNAL_FLAG_IN_WORLD;
    if (AgentPointIsValid(m_point))
        Teleport(m_point);
    else
        UpdateCells(now);
    // Only the sync agent reports the removal, so a pair gives one notification.
    if (m_world == WORLD_SYNC) {
        if (AgentContext* context = AgentGetContext())
            context->notifyQueue.Post(AGENT_NOTIFY_REMOVED, m_agentId, 0, 0);
    }
    // Set after the teleport, whose Schedule may have armed the timer once more; the entry is
    // taken out below, and from now on Schedule keeps the agent off the heap.
    m_flags |= INTERNAL_FLAG_DESTROYING;
    // Nothing of a removed agent runs any more.
    if (IsLinked()) {
        if (AgentContext* context = AgentGetContext())
            context->world[m_world].timerQueue.m_heap.PriQRemove(this);
    }
}

// ---- timer ----

void CAgent::Schedule(uint32_t time) {
    AgentContext* context = AgentGetContext();
    if (!context)
        return;
    CAgentTimerQueue& queue = context->world[m_world].timerQueue;
    // Stands for nothing due. An agent has one timer entry, set to the earliest of its five event
    // times: at time 1000, with a stop at 1350 and a cell crossing at 1200, the delay is 200.
    uint32_t delay = 0xFFFFFFFFu;
    auto consider = [&](uint32_t when, uint32_t cap) {
        if (!when)
            return;
        // The signed difference survives a clock wrap; an event already past gets delay 0 and so
        // runs as soon as possible.
        int32_t d = (int32_t)(when - time);
        uint32_t u = d < 0 ? 0 : (uint32_t)d;
        if (u > cap)
            u = cap;
        if (u < delay)
            delay = u;
    };
    consider(m_timeStopMovement, AGENT_MAX_DELAY_MS);
    consider(m_timeStopRotation, 0xFFFFFFFFu);
    consider(m_timeCellCrossing, 0xFFFFFFFFu);
    consider(m_timeObstacleCheck, 0xFFFFFFFFu);
    consider(m_timeRadiusEvent, 0xFFFFFFFFu);
    if (m_flags & INTERNAL_FLAG_DESTROYING)
        delay = 0xFFFFFFFFu;
    // With nothing due the agent must leave the heap, or an old entry would still fire.
    if (delay == 0xFFFFFFFFu) {
        if (IsLinked())
            queue.m_heap.PriQRemove(this);
        return;
    }
    queue.Schedule(this, time + delay);
}

void CAgent::OnTimerDue(uint32_t time) {
    ASSERT(!(m_flags & INTERNAL_FLAG_MOVEMENT_STALE));
    ASSERT(IsLinked());
    ASSERT(time);
    // Zero means no event and does not count as come; the signed difference allows for a wrapped
    // clock and a late timer.
    auto came = [time](uint32_t when) { return when && (int32_t)(time - when) >= 0; };

    bool segmentEnded = false;
    if (came(m_timeStopMovement)) {
        segmentEnded = true;
        const AgentPoint p = PositionAt(time);
        ASSERT_MSG(AgentPointIsValid(p), "point.position != AGENT_INVALID_POSITION");
        ASSERT_MSG(AgentPointIsValid(m_segmentPoint), "m_segmentPoint.position != AGENT_INVALID_POSITION");
        ASSERT_MSG(AgentPointIsValid(m_targetPoint), "m_targetPoint.position != AGENT_INVALID_POSITION");
        // The stop was only the end of a detour, so the agent goes on to the real target. The
        // facing code is not applied again, and no arrival is reported.
        if ((m_flags & INTERNAL_FLAG_TARGET_BEYOND) && AgentPointIsValid(m_targetPoint)) {
            StartSegment(m_targetPoint, false, false);
        } else {
            const float dx = m_targetPoint.x - p.x, dy = m_targetPoint.y - p.y;
            ASSERT_MSG(dx * dx + dy * dy <= 1.0f, "MathMagnitudeSq(m_targetPoint.position - point.position) <= SQ(1.0f)");
            // Placing the agent on the target itself removes the rounding of the last segment; one
            // that reaches its target stops moving before the notification is posted.
            PlaceAt(AgentPointIsValid(m_targetPoint) ? m_targetPoint : p);
            PostAsync(AGENT_NOTIFY_MOVE_REACHED, 0, &m_moveTag);
        }
    }
    if (came(m_timeStopRotation)) {
        // A finite rotation ends exactly on its target. An endless one takes the angle reached,
        // which has to be read before the stop time and rate are cleared.
        const float angle = isinf(m_rotationTarget) ? FacingAngleAt(time) : m_rotationTarget;
        m_facingAngle = angle;
        m_timeStopRotation = 0;
        m_facing = AgentVec2{cosf(angle), sinf(angle)};
        m_rotationRate = 0;
        m_rotationTarget = 0;
        PostAsync(AGENT_NOTIFY_ROTATE_REACHED, 0, &m_rotateTag);
    }

    // Each step can force the next: a finished segment renews the cells, and either a finished
    // segment or changed cells call for the obstacle test even if its own time has not come.
    const bool cellsChanged = (came(m_timeCellCrossing) || segmentEnded) ? UpdateCells(time) : false;
    const bool obstacleReplanned =
        (came(m_timeObstacleCheck) || segmentEnded || cellsChanged) ? ObstacleTest(time) : false;
    const bool contactCame = came(m_timeRadiusEvent);
    // True when the agent merely crossed into other cells and its motion is unchanged. ContactTest
    // receives the opposite as its second argument, and the same distinction is made for the other
    // agents below.
    const bool onlyCells = cellsChanged && !segmentEnded && !obstacleReplanned && !contactCame;
    bool contactReplanned = false;
    if (contactCame || segmentEnded || cellsChanged || obstacleReplanned)
        contactReplanned = ContactTest(time, !onlyCells, false);
    if (segmentEnded || cellsChanged || obstacleReplanned || contactReplanned) {
        const bool othersOnlyCells = cellsChanged && !segmentEnded && !obstacleReplanned && !contactReplanned;
        UpdateOthersContactTimes(time, !othersOnlyCells, false);
    }
    // Runs after all the tests, since they may have replaced the times that have just come.
    Schedule(time);
}

// ---- creation and deletion ----

CAgent* AgentFind(unsigned world, uint32_t agentId) {
    AgentContext* context = AgentGetContext();
    if (!context || world >= AGENT_WORLDS)
        return nullptr;
    const TArray<CAgent*>& array = context->world[world].agentArray;
    // Null for an id beyond the array as well as for an empty slot.
    return agentId < array.Count() ? array.Ptr()[agentId] : nullptr;
}

CAgent* AgentCreate(unsigned world, const AgentCreateParams& params) {
    AgentContext* context = AgentGetContext();
    if (!context || world >= AGENT_WORLDS)
        return nullptr;
    const uint32_t id = params.agentId;
    // Id 0 is refused, and the upper limit bounds how far the arrays below can grow.
    if (!id || id >= AGENT_ID_LIMIT) {
        LogMsg(LOG_SEVERITY_WARNING, "AgentCreate: agent id %u refused (ids are 1 to %u)", id,
               (unsigned)AGENT_ID_LIMIT - 1);
        return nullptr;
    }
    AgentWorld& w = context->world[world];
    if (id < w.agentArray.Count() && w.agentArray.Ptr()[id]) {
        LogMsg(LOG_SEVERITY_WARNING, "AgentCreate: agent %u exists already in world %u", id, world);
        return nullptr;
    }
    AgentNotifyProc proc = nullptr;
    void* user = nullptr;
    // Only the sync agent calls the definition's factory and registers its procedure.
    if (world == WORLD_SYNC) {
        // The range is checked before the definition is used as an index.
        if (params.agentDef >= AGENT_MAX_DEF_COUNT || !context->def[params.agentDef].classFactoryFunc) {
            LogMsg(LOG_SEVERITY_WARNING, "AgentCreate: agent %u has definition %u, which is not registered", id,
                   params.agentDef);
            return nullptr;
        }
        float radius[3] = {0, 0, 0};
        uint32_t mask[3] = {0, 0, 0};
        context->def[params.agentDef].classFactoryFunc(id, params.classValue, params.factoryParam, &proc, &user,
                                                       radius, mask);
        if (!proc) {
            LogMsg(LOG_SEVERITY_WARNING, "AgentCreate: the factory of definition %u gave agent %u no procedure",
                   params.agentDef, id);
            return nullptr;
        }
        // Client agents have no visibility radii.
        ASSERT_MSG(!radius[0], "context->contextType.IsServer() || !visibilityRadius[0]");
    }

    CAgent* agent = new CAgent;
    agent->m_agentId = id;
    agent->m_timerTie = id;
    agent->m_creationParam = params.creationParam;
    agent->m_classValue = params.classValue;
    agent->m_agentDef = params.agentDef;
    // A caller cannot preset internal bits; those that apply are set further down from the agent's
    // actual state.
    agent->m_flags = params.flags & ~INTERNAL_FLAG_MASK;
    agent->m_world = world;
    agent->m_facing = params.facing;
    agent->m_facingCode = params.facingCode & AGENT_FACING_MASK;
    // Negative values and NaN both become 0.
    agent->m_maxSpeed = params.maxSpeed >= 0 ? params.maxSpeed : 0.0f;
    agent->m_moveSpeed = params.moveSpeed;
    agent->m_boundingRadius = params.boundingRadius;
    agent->m_teamToken = params.teamToken;
    agent->m_teamRadius = params.teamRadius;
    // The negated test also catches NaN; the team radius is then cut to the bounding radius.
    if (!(agent->m_teamRadius <= agent->m_boundingRadius)) {
        AssertFail("m_teamRadius <= m_boundingRadius", __FILE__, __LINE__);
        agent->m_teamRadius = agent->m_boundingRadius;
    }
    // Taken after masking, so the initial values are the ones the agent really started with.
    agent->m_initialFacingCode = agent->m_facingCode;
    agent->m_initialFlags = agent->m_flags;
    agent->m_initialMoveSpeed = agent->m_moveSpeed;
    const AgentCellRect none = {w.grid.m_dims.x0, w.grid.m_dims.y0, w.grid.m_dims.x0, w.grid.m_dims.y0};
    // An empty rectangle at the grid's corner, so the first UpdateCells starts from no cells at
    // all.
    agent->m_cells[0] = agent->m_cells[1] = none;

    CAgent** slot = w.agentArray.GrowToIndex(id);
    if (!slot) {
        delete agent;
        return nullptr;
    }
    *slot = agent;
    AgentTrackAddAgent(id);
    // Registered before the entered notification is posted below, so that the procedure is known
    // by then.
    if (world == WORLD_SYNC)
        context->notifyQueue.Register(id, proc, user);
    // One element serves sixteen ids: id 35 uses index 2.
    w.stateArray.GrowToIndex(id / 16);
    if (world == WORLD_SYNC)
        context->notifyQueue.Post(AGENT_NOTIFY_ENTERED, id, 0, params.creationParam);

    // Without a valid point the agent exists and can be found, but stays out of the world.
    if (AgentPointIsValid(params.point)) {
        agent->m_flags |= INTERNAL_FLAG_IN_WORLD;
        agent->m_point = AgentPoint{params.point.x, params.point.y, params.point.plane, 0};
        if (PointPathable(agent->m_point))
            agent->m_lastPathablePoint = agent->m_point;
        agent->m_timeSegmentStart = params.segmentStartTime;
        // A stop time means that the agent is created in the middle of a segment, with its
        // velocity and points taken from the parameters instead of being computed by StartSegment.
        if (params.stopTime) {
            agent->m_detourCount = params.detourCount;
            agent->m_velocity = params.velocity;
            agent->m_segmentPoint = AgentPoint{params.segmentPoint.x, params.segmentPoint.y, params.segmentPoint.plane, 0};
            agent->m_targetPoint = AgentPoint{params.targetPoint.x, params.targetPoint.y, params.targetPoint.plane, 0};
            agent->m_targetAgent = params.targetAgent;
            agent->m_timeStopMovement = params.stopTime;
            // A target other than the segment's end means a detour. The flag has to be rebuilt
            // here because the internal bits of params.flags were masked out.
            if (agent->m_targetPoint.x != agent->m_segmentPoint.x || agent->m_targetPoint.y != agent->m_segmentPoint.y ||
                agent->m_targetPoint.plane != agent->m_segmentPoint.plane)
                agent->m_flags |= INTERNAL_FLAG_TARGET_BEYOND;
        }
        agent->m_timeStopRotation = params.rotationStopTime;
    }
    const uint32_t now = w.timerQueue.GetTime();
    agent->UpdateCells(now);
    // Both tests are due at once, so the first timer run carries them out.
    agent->m_timeObstacleCheck = AgentTimeNonZero(now);
    agent->m_timeRadiusEvent = AgentTimeNonZero(now);
    agent->UpdateOthersContactTimes(now, true, false);
    agent->Schedule(now);
    return agent;
}

void AgentRemoveWithoutTwin(CAgent* sync) {
    ASSERT_MSG(sync && sync->m_world == WORLD_SYNC, "sync->GetWorld() == WORLD_SYNC");
    if (!sync || sync->m_world != WORLD_SYNC)
        return;
    // Tells AgentDeleteBoth not to expect an async twin. The object itself lives on until that
    // call.
    sync->m_flags |= INTERNAL_FLAG_NO_TWIN;
    sync->BeginRemoval();
}

void AgentDeleteBoth(uint32_t agentId) {
    AgentContext* context = AgentGetContext();
    if (!context)
        return;
    CAgent* sync = AgentFind(WORLD_SYNC, agentId);
    ASSERT_MSG(sync, "agentPtr");
    // Read before the delete, as the flag is gone with the object. If the sync agent is not found,
    // a twin is assumed.
    const bool twin = !sync || !(sync->m_flags & INTERNAL_FLAG_NO_TWIN);
    delete sync;
    CAgent* async = AgentFind(WORLD_ASYNC, agentId);
    if (twin)
        ASSERT_MSG(async, "agentPtr");
    if (async) {
        // Does nothing if the removal has already begun; otherwise it brings the agent into the
        // state that the destructor asserts.
        async->BeginRemoval();      // a twin whose removal nobody began
        delete async;
    }
}
