// Character objects and the controlled character's movement.
#include "qv/char/cli/charcliobj.h"
#include "qv/char/cli/charclion.h"

#include <math.h>
#include <new>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/map/mapquery.h"
#include "engine/text/text.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avmanager.h"
#include "qv/char/chardata.h"
#include "qv/char/charclimsg.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliobserver.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/item/cli/itemcli.h"
#include "qv/mission/cli/missioncli.h"

namespace {

// Keeps one CharClientBase per agent, updates it from the agent's notifications, and walks and
// turns the controlled character. CharCliCreateCharObject hands out the object as the user pointer
// of CharCliNotify, which sets it up on entering and frees it on removal. A move sends the agent
// to its first leg and stores the rest in m_path; a reached notification with the current
// m_pathTag starts the next leg. Turns and polls are deferred: a request sets a bit in
// m_timerFlags and a due time, and OnTimerDue clears the bit before it runs the step. The
// context's playerControlledChar is shared by all of this and is cleared before its object is
// freed.
const char kCharObjSource[] = "qv\\char\\cli\\chclicontext";

enum : uint32_t {
    CHAR_OBJ_FLAG_MONSTER_A = 0x8,
    // The first kept point goes straight to the agent, so at most 8 of the 9 are left for m_path.
    CHAR_OBJ_MAX_WALK_POINTS = 9,
    CHAR_OBJ_CLICK_LIMIT = 10000,
    // The same id as CHAR_UI_MAP_RESET, so receivers get one message from here and from
    // CharCliOnMapReset.
    CHAR_MSG_UI_MAP_VIEW = 0x10000013,
    CHAR_MSG_UI_CONTROLLED = 0x10000021,
    CHAR_MSG_UI_STOPPED = 0x1000004F,
};

constexpr float kCharObjPi = 3.14159265f;

bool CharObjIsDead(const CharClientBase* object) {
    return (object->m_status & CHAR_STATUS_DEAD) != 0;
}

// The lock is an object flag switched by value type 8 in CharObjApplyValue. Dead and immobile are
// bits of m_status, which CharObjSetStatus replaces as a whole.
bool CharObjIsLocked(const CharClientBase* object) {
    return (object->m_flags & CHAR_OBJ_FLAG_LOCKED) != 0;
}

bool CharObjIsControlled(const CharClientBase* object) {
    return (object->m_flags & CHAR_OBJ_FLAG_CONTROLLED) != 0;
}

bool CharObjIsImmobile(const CharClientBase* object) {
    return (object->m_status & CHAR_STATUS_IMMOBILE) != 0;
}

// An infinite x marks a leg as empty, and tag 0 means that no path is under way; CharObjReached
// tests both before it goes on to a next leg.
void CharObjPathReset(CharClientBase* object) {
    object->m_pathTag = 0;
    for (CharObjPoint& leg : object->m_path)
        leg = {INFINITY, INFINITY, 0, 0};
}

bool CharObjNpcDisplayed(const CharClientContext* context, uint32_t agent) {
    for (const NpcDisplay& entry : context->npcDisplayArray) {
        if (entry.agent == agent)
            return true;
    }
    return false;
}

// The team token the character client knows must be the controlled agent's;
// the server may send the token after the agent (0xF3) or change it (0x30),
// so a difference is logged, not fatal.
void CharObjCheckTeamToken(const CharClientContext* context, const CharClientBase* object, const char* caller) {
    const uint32_t token = AgentGetTeamToken(object->m_agent);
    if (context->playerTeamToken != token) {
        LogMsg(LOG_SEVERITY_WARNING, "%s: agent %u has team token 0x%08X, the player's is 0x%08X", caller,
               object->m_agent, token, context->playerTeamToken);
    }
}

void CharObjReschedule(CharClientBase* object) {
    // Slot 0 of m_timerDue belongs to the facing bit and slot 1 to the poll bit. Call this after
    // each change to the bits or times, or the timer keeps running on the old ones.
    AgentTimerSetEarliest(object, object->m_timerFlags, 2, object->m_timerDue);
}

void CharObjRequestPoll(CharClientBase* object) {
    // A poll already pending keeps its due time, so a steady stream of moves cannot push it back
    // forever.
    if (CharObjIsDead(object) || !CharObjIsControlled(object) || (object->m_timerFlags & CHAR_OBJ_TIMER_POLL))
        return;
    object->m_timerFlags |= CHAR_OBJ_TIMER_POLL;
    object->m_timerDue[1] = AgentGetTime() + CHAR_OBJ_POLL_PERIOD_MS;
    CharObjReschedule(object);
}

// The controlled character, standing, turns toward its facing direction.
void CharObjFacingStep(CharClientBase* object) {
    // CharObjRequestFacing turns away characters that are not controlled, so the timer should not
    // bring one here.
    if (!CharObjIsControlled(object)) {
        AssertFail("m_flags & FLAG_CONTROLLED", __FILE__, __LINE__);
        return;
    }
    // A direction of (0, 0) has no angle and means that there is nothing to face.
    if ((object->m_flags & CHAR_OBJ_FLAG_NEVER_TURNS) ||
        (object->m_faceDirection[0] == 0 && object->m_faceDirection[1] == 0) ||
        !(object->m_flags & CHAR_OBJ_FLAG_AUTO_FACE))
        return;
    const AgentVec2 velocity = AgentGetVelocity(object->m_agent);
    if (CharObjIsDead(object) || CharObjIsLocked(object) || object->m_rotateInput != 0 || velocity.x != 0 ||
        velocity.y != 0) {
        // While the character moves or is turned by input, this tries again after the facing
        // delay. For a dead or locked one the request does nothing; reviving or unlocking makes a
        // new one.
        CharObjRequestFacing(object);
        return;
    }
    const float target = atan2f(object->m_faceDirection[1], object->m_faceDirection[0]);
    const AgentVec2 facing = AgentGetFacingVector(object->m_agent);
    // Both angles lie within -pi to pi, so one correction by 2 pi is enough to get the shorter way
    // round. Target 3.0 and facing -3.0 give 6.0, corrected to about -0.28: a small turn across
    // the seam instead of nearly a full circle.
    float d = target - atan2f(facing.y, facing.x);
    if (d > kCharObjPi)
        d -= 2 * kCharObjPi;
    else if (d < -kCharObjPi)
        d += 2 * kCharObjPi;
    // The time the turn would take at full rate sets its speed: from 0.5 up it runs at full rate,
    // below that in proportion, so 0.2 gives a factor of 0.4. Under 0.05 (factor 0.1) the
    // character counts as facing the target and no turn is started.
    float t = fabsf(d) / CHAR_OBJ_ROTATION_RATE;
    t = t >= 0.5f ? 1.0f : 2 * t;
    if (t < 0.1f)
        return;
    const float rate = CHAR_OBJ_ROTATION_RATE * t;
    AgentRotateTo(object->m_agent, target, rate, 0);
    CharMsgSendControlledFloats(target, rate);
    // CharObjRotate compares against this pair so that it does not send the same values twice.
    object->m_sentAngle = target;
    object->m_sentRate = rate;
}

// Keeps the walked points after the leading ones within 1 of the start
// (same plane); returns the index of the first kept one (count: none).
unsigned CharObjFirstFarPoint(const MapPoint& from, const PathPoint* points, unsigned count) {
    unsigned i = 0;
    for (; i < count; ++i) {
        const MapPoint& p = points[i].point;
        // The plane is compared first, so no path is searched between planes. The scan stops at
        // the first far point and keeps all that follow: distances 0.4, 0.9, 3 and 0.5 give index
        // 2, and the last point stays although it is near.
        if (p.plane != from.plane || MapFindPath(&from, &p, 1.0f, true) > 1.0f)
            break;
    }
    return i;
}

void CharObjStoreLegs(CharClientBase* object, const PathPoint* points, unsigned first, unsigned count) {
    // Legs are packed from index 0 whatever first is, because CharObjReached takes the next leg
    // from there.
    unsigned leg = 0;
    for (unsigned i = first; i < count; ++i) {
        if (leg >= CHAR_OBJ_PATH_LEGS) {
            AssertFail("index < arrsize(m_path)", __FILE__, __LINE__);
            break;
        }
        object->m_path[leg++] = {points[i].point.x, points[i].point.y, points[i].point.plane, 0};
    }
    // Overwrites what an earlier, longer path left behind, which would otherwise be walked after
    // the new legs.
    for (; leg < CHAR_OBJ_PATH_LEGS; ++leg)
        object->m_path[leg] = {INFINITY, INFINITY, 0, 0};
}

// The end of a move of the controlled character.
bool CharObjMoveDone(CharClientBase* object) {
    CharClientContext* context = CharCliGetContext();
    if (object != context->playerControlledChar)
        AssertFail("this == context->playerControlledChar", __FILE__, __LINE__);
    // Forgets the last position sent. This runs as soon as a move has been started or refused, not
    // on arrival, and the true it returns is passed on by the move functions as their own result.
    CharPositionSetNone(&context->lastSentPosition);
    return true;
}

float CharObjClampFactor(float factor) {
    // Written as a negated test so that NaN also becomes 1. Otherwise the result lies in 0.33 to
    // 1: a factor of -0.5 gives 0.33, so a leg leading away from the wanted direction is still
    // walked slowly.
    if (!(factor <= 1.0f))
        factor = 1.0f;
    if (factor < 0.33f)
        factor = 0.33f;
    return factor;
}

// The base for a directed move, which CharObjMoveDirection and CharObjReached then scale by how
// well the leg fits the direction.
float CharObjBaseSpeed(uint32_t facingCode) {
    switch (facingCode) {
        case 4:
        case 5:
        case 6: return 0.66f;
        case 7:
        case 8: return 0.75f;
        default: return 1.0f;
    }
}

AgentPoint CharObjAgentPoint(const CharObjPoint& p) {
    return {p.x, p.y, p.plane, 0};
}

// The object was built by placement new in a MemAlloc block, so the destructor call and the
// release are separate steps and a plain delete would not match.
void CharObjDestroy(CharClientBase* object) {
    object->~CharClientBase();
    MemFree(object);
}

}  // namespace

// ---- object ----------------------------------------------------------------

CharClientBase::CharClientBase(uint32_t agent, uint32_t classId) : m_agent(agent), m_classId(classId) {
    m_timerTie = agent;
    CharObjPathReset(this);
    CharClientContext* context = CharCliGetContext();
    // Without a context the object stays out of the character list and keeps its default status.
    if (!context)
        return;
    // Picks up the status already held for this agent id, so a character known to be dead does not
    // start out alive. An id beyond the pool keeps the default.
    if (agent < context->agentPoolArray.Count())
        m_status = context->agentPoolArray[agent].statusFlags;
    context->charList.LinkTail(this);
}

CharClientBase::~CharClientBase() {
    m_link.Unlink();
}

void CharClientBase::OnTimerDue(uint32_t) {
    if (!IsLinked()) {
        AssertFail("IsLinked()", __FILE__, __LINE__);
        return;
    }
    // One time serves both tests below. They look at the signed difference, which survives the
    // wrap of the millisecond counter: due 0xFFFFFFF0 at time 0x10 gives -32, so the step is due.
    const uint32_t now = GetTargetMs();
    // A step is due when its time is now or (after the clock was set
    // forward) behind it.
    if ((m_timerFlags & CHAR_OBJ_TIMER_FACING) && (int32_t)(m_timerDue[0] - now) <= 0) {
        // Must come before the step, which may ask for another turn; with the bit still set,
        // CharObjRequestFacing would return without scheduling it.
        m_timerFlags &= ~CHAR_OBJ_TIMER_FACING;
        CharObjFacingStep(this);
    }
    if ((m_timerFlags & CHAR_OBJ_TIMER_POLL) && (int32_t)(m_timerDue[1] - now) <= 0) {
        m_timerFlags &= ~CHAR_OBJ_TIMER_POLL;
        if (!CharObjIsControlled(this)) {
            AssertFail("m_flags & FLAG_CONTROLLED", __FILE__, __LINE__);
        } else {
            const AgentVec2 velocity = AgentGetVelocity(m_agent);
            // Only a walk to a position has m_pathFacing 1. While it moves, the character faces
            // along its velocity, and each such poll renews m_moveTime.
            if (!CharObjIsDead(this) && m_pathFacing == 1 && (velocity.x != 0 || velocity.y != 0)) {
                m_faceDirection[0] = velocity.x;
                m_faceDirection[1] = velocity.y;
                CharObjRequestFacing(this);
                m_moveTime = now;
            }
            // Polling goes on until the lifetime has passed since the last recorded movement, then
            // ends by itself until CharObjMarkMoved starts it again.
            if (now - m_moveTime < CHAR_OBJ_POLL_LIFETIME_MS)
                CharObjRequestPoll(this);
        }
    }
    // Needed even when no step asked for more, since bits were cleared above.
    CharObjReschedule(this);
    if (IsLinked() && (int)(GetTargetMs() - now) < 0)
        AssertFail("!IsLinked() || ((int)(GetTargetMs() - currTime) >= 0)", __FILE__, __LINE__);
}

void CharCliCreateCharObject(uint32_t agentId, uint32_t classId, uint32_t, AgentNotifyProc* outProc, void** outUser,
                             float*, uint32_t*) {
    // The notification callback becomes the owner of this block: CharObjDestroy frees it when the
    // agent is removed.
    void* block = MemAlloc(sizeof(CharClientBase), 0, kCharObjSource, __LINE__);
    CharClientBase* object = new (block) CharClientBase(agentId, classId);
    *outProc = CharCliNotify;
    *outUser = object;
}

// ---- notifications -------------------------------------------------------

namespace {

void CharObjEntered(CharClientContext* context, CharClientBase* object) {
    const uint32_t agent = object->m_agent;
    // Starting from the agent's present facing means a first facing step finds no angle to turn.
    const AgentVec2 facing = AgentGetFacingVector(agent);
    object->m_faceDirection[0] = facing.x;
    object->m_faceDirection[1] = facing.y;
    // The class id holds the kind in its base bits and an index in the rest: a player id or a
    // monster class number.
    const uint32_t base = object->m_classId & CHAR_CLASS_BASE_MASK;
    const uint32_t index = object->m_classId & ~CHAR_CLASS_BASE_MASK;
    // PlayerId 0 names no player: before the server names the controlled
    // player no character is taken for it.
    if (base == CHAR_CLASS_PLAYER_BASE && context->playerControlledId && index == context->playerControlledId) {
        object->m_flags |= CHAR_OBJ_FLAG_CONTROLLED;
        context->playerControlledChar = object;
        CharObjCheckTeamToken(context, object, "CharCliNotify");
    }
    if (base == CHAR_CLASS_MONSTER_BASE) {
        // The class table may not reach this index yet. The object then lives on without a view
        // and without its class flags.
        if (index >= context->monsterClasses.size()) {
            LogMsg(LOG_SEVERITY_WARNING, "CharCliNotify: agent %u of monster class %u not received: no view", agent,
                   index);
            return;
        }
        const uint32_t classFlags = context->monsterClasses[index].record[4];
        // Moves bits 4, 5 and 12 of the class flags to object flags 0x8, 0x10 and 0x20. Class
        // flags 0x1010 give (0x40 | 0x10) >> 1 = 0x28. The 0x8 is CHAR_OBJ_FLAG_MONSTER_A, which
        // CharObjRemoved looks at.
        object->m_flags |= (((classFlags >> 6) & 0x40) | (classFlags & 0x30)) >> 1;
        if (MissionCliGetMap() == MISSION_MAP_GAME && CharObjNpcDisplayed(context, agent))
            object->m_flags |= CHAR_OBJ_FLAG_MAP_PARTY;
        AgentViewCreateCharView(agent, object->m_classId);
    } else if (base == CHAR_CLASS_PLAYER_BASE) {
        AgentViewCreateCharView2(agent, object->m_classId, index);
    } else {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliNotify: agent %u of class 0x%08X, neither monster nor player: no view",
               agent, object->m_classId);
    }
}

void CharObjRemoved(CharClientContext* context, CharClientBase* object) {
    const uint32_t agent = object->m_agent;
    if (context->playerControlledChar == object) {
        CharPositionSetNone(&context->lastSentPosition);
        // The object is freed right after this function, so the pointer must go first.
        // playerControlledId is kept, and CharObjEntered uses it to restore control when the same
        // player enters again.
        context->playerControlledChar = nullptr;
    }
    if (!object->IsPlayer()) {
        // The agent's table entry is reset, except for a displayed NPC or a monster with flag A in
        // an outpost, whose entries outlast the object.
        if (agent < context->agentTable.size() &&
            !((object->m_flags & CHAR_OBJ_FLAG_MONSTER_A) && MissionCliGetMap() == MISSION_MAP_OUTPOST) &&
            !CharObjNpcDisplayed(context, agent)) {
            context->agentTable[agent] = AgentEntry();
        }
    } else if (AgentGetTeamToken(agent) != context->playerTeamToken) {
        AgentViewClearSummary(agent);
    }
    AgentViewDestroyView(agent);
}

void CharObjReached(CharClientBase* object, uint32_t tag) {
    // Goes on only for the current tag and a filled next leg. Everything else, the arrival at the
    // last leg included, ends the path below and lets the character turn to its facing direction.
    if (tag == object->m_pathTag && object->m_pathTag && !isinf(object->m_path[0].x)) {
        float speed = object->m_moveSpeed;
        // Only directed moves have a nonzero m_moveDirection; a walk to a position keeps its full
        // speed on each leg.
        if (object->m_moveDirection[0] != 0 || object->m_moveDirection[1] != 0) {
            const AgentPoint position = AgentGetPosition(object->m_agent);
            const float dx = object->m_path[0].x - position.x, dy = object->m_path[0].y - position.y;
            const float length = sqrtf(dx * dx + dy * dy);
            float factor = 1.0f;
            if (length > 0)
                factor = (dx * object->m_moveDirection[0] + dy * object->m_moveDirection[1]) / length;
            // For a direction of length 1 the factor is the cosine between it and the leg.
            // Direction (1, 0) and a leg of (3, 4) give 3 / 5 = 0.6, so a character sliding along
            // an obstacle slows down.
            speed *= CharObjClampFactor(factor);
        }
        // Every leg has its own tag, raised before the move so that its reached notification
        // matches.
        object->m_pathTag += 1;
        AgentMoveToPoint(object->m_agent, CharObjAgentPoint(object->m_path[0]), speed, object->m_pathFacing,
                         object->m_pathTag);
        // The leg just started leaves the front, the others move up, and the last slot becomes
        // empty so that it is not walked twice.
        memmove(object->m_path, object->m_path + 1, sizeof(object->m_path) - sizeof(object->m_path[0]));
        object->m_path[CHAR_OBJ_PATH_LEGS - 1] = {INFINITY, INFINITY, 0, 0};
        return;
    }
    CharObjPathReset(object);
    CharObjRequestFacing(object);
}

}  // namespace

void CharCliNotify(const AgentNotification* notification) {
    CharClientBase* object = (CharClientBase*)notification->user;
    if (!object) {
        AssertFail("targetChar", __FILE__, __LINE__);
        return;
    }
    // Apart from entering, a notification must name the object's own agent; otherwise it could
    // change or free the wrong character.
    if (notification->kind != AGENT_NOTIFY_ENTERED && notification->agentId != object->m_agent) {
        AssertFail("(notify.code == notify.NOTIFY_CREATE) || (notify.targetAgent == targetChar->m_agent)", __FILE__,
                   __LINE__);
        return;
    }
    CharClientContext* context = CharCliGetContext();
    if (!context) {
        // The property context is going: only the object remains to free.
        if (notification->kind == AGENT_NOTIFY_REMOVED)
            CharObjDestroy(object);
        return;
    }
    switch (notification->kind) {
        case AGENT_NOTIFY_ENTERED: CharObjEntered(context, object); break;
        case AGENT_NOTIFY_REMOVED:
            // Reads the object's agent, class and flags, so it has to run before the object is
            // destroyed.
            CharObjRemoved(context, object);
            CharObjDestroy(object);
            break;
        case AGENT_NOTIFY_SERVER_VALUE: CharObjApplyPlayerFlags(object, notification->value); break;
        case AGENT_NOTIFY_TEAM_TOKEN:
            AgentViewCharQueueEffect8(object->m_agent, CharCliPrepareAgentView(object->m_agent));
            break;
        case AGENT_NOTIFY_MOVE_STOPPED:
            // A stopped move also gives up its stored legs, so that no later notification takes up
            // the old path.
            CharObjPathReset(object);
            CharObjRequestFacing(object);
            break;
        case AGENT_NOTIFY_MOVE_REACHED: CharObjReached(object, notification->value); break;
        default: break;
    }
}

void CharObjApplyPlayerFlags(CharClientBase* object, uint32_t value) {
    CharClientContext* context = CharCliGetContext();
    // Characters that are not players get id 0, which names no player.
    const uint32_t playerId = object->IsPlayer() ? object->m_classId - CHAR_CLASS_PLAYER_BASE : 0;
    // Bit 0x2 resets the map state and bit 0x1 hands over control. Both can come in one value, and
    // then the reset is done first.
    if (value & 0x2) {
        std::vector<CharKeyedText>().swap(context->keyedTextArray);
        CharPositionSetNone(&context->lastSentPosition);
        // A player id not in the table yet gives 0 as the packed appearance.
        const uint32_t packed = playerId < context->players.size() ? context->players[playerId].record[3] : 0;
        // Set before the broadcast, so it is in place when receivers react to the message.
        TextSetFixupParam(CharDataAppearanceGet(6, packed));
        FrameBroadcastMessage(CHAR_MSG_UI_MAP_VIEW, 0, 0);
    }
    if (value & 0x1) {
        if (!object->IsPlayer()) {
            // Only a player's character can be controlled; a server that
            // names another keeps the control where it was.
            LogMsg(LOG_SEVERITY_WARNING,
                   "CharObjApplyPlayerFlags: agent %u of class 0x%08X is not a player: not controlled",
                   object->m_agent, object->m_classId);
        } else {
            object->m_flags |= CHAR_OBJ_FLAG_CONTROLLED;
            context->playerControlledChar = object;
            // Kept apart from the object pointer so that control can be recognised again by id
            // after the object has been replaced.
            context->playerControlledId = playerId;
            CharObjCheckTeamToken(context, object, "CharObjApplyPlayerFlags");
            FrameBroadcastMessage(CHAR_MSG_UI_CONTROLLED, playerId, 0);
        }
    }
    // Runs for every value, also when neither bit is set or the control was refused.
    AgentViewSetSelectedAgent(object->m_agent);
}

// ---- timed steps -----------------------------------------------------------

void CharObjRequestFacing(CharClientBase* object) {
    // A pending request keeps its due time, so repeated calls within the delay lead to a single
    // turn.
    if (CharObjIsDead(object) || CharObjIsLocked(object) || !CharObjIsControlled(object) ||
        (object->m_timerFlags & CHAR_OBJ_TIMER_FACING))
        return;
    object->m_timerFlags |= CHAR_OBJ_TIMER_FACING;
    object->m_timerDue[0] = AgentGetTime() + CHAR_OBJ_FACING_DELAY_MS;
    CharObjReschedule(object);
}

void CharObjMarkMoved(CharClientBase* object) {
    // Also extends a poll that is already pending: the request below then does nothing, but the
    // poll measures its lifetime from this new time.
    object->m_moveTime = AgentGetTime();
    CharObjRequestPoll(object);
}

// ---- movement --------------------------------------------------------------

bool CharObjMoveDirection(CharClientBase* object, const AgentPoint& from, const AgentVec2& direction,
                          const AgentVec2& scaledDirection, uint32_t facingCode) {
    const uint32_t agent = object->m_agent;
    if (CharObjIsImmobile(object) || CharObjIsLocked(object) || CharObjIsDead(object)) {
        // A character that cannot walk gives up client control, and the call reports true: the
        // move is dealt with and not to be repeated.
        AgentReleaseClientControl(agent);
        return CharObjMoveDone(object);
    }
    const MapPoint start = {from.x, from.y, from.plane};
    const MathVec2 walk = {scaledDirection.x, scaledDirection.y};
    PathPoint points[CHAR_OBJ_MAX_WALK_POINTS];
    unsigned count = 0;
    // The scaled direction sets how far the walk reaches; the plain direction is used for facing
    // and speed.
    MapPathWalk(&start, &walk, 1, CHAR_OBJ_MAX_WALK_POINTS, &count, points);
    if (count > CHAR_OBJ_MAX_WALK_POINTS - 1)
        count = CHAR_OBJ_MAX_WALK_POINTS;
    const unsigned first = CharObjFirstFarPoint(start, points, count);
    // Every point lies within 1 of the start or there is none. False is returned before any of the
    // object's state changes, so a path under way goes on.
    if (first >= count)
        return false;

    const float ddx = direction.x - object->m_moveDirection[0], ddy = direction.y - object->m_moveDirection[1];
    // A new facing is set only for another code or a direction that moved by about 0.017 or more,
    // roughly one degree for vectors of length 1. This keeps small input jitter from setting it
    // again.
    if (ddx * ddx + ddy * ddy >= 0.0003f || facingCode != object->m_moveFacing) {
        object->m_moveDirection[0] = direction.x;
        object->m_moveDirection[1] = direction.y;
        object->m_moveFacing = facingCode;
        AgentSetFacing(agent, direction, facingCode);
    }
    object->m_moveSpeed = CharObjBaseSpeed(facingCode);

    const MapPoint& leg = points[first].point;
    const float lx = leg.x - from.x, ly = leg.y - from.y;
    const float length = sqrtf(lx * lx + ly * ly);
    float factor = 1.0f;
    // The 0.01 makes up for rounding: straight ahead gives about 1.01, which the clamp turns into
    // full speed, and a cosine of 0.6 gives 0.61.
    if (length > 0)
        factor = (lx * object->m_moveDirection[0] + ly * object->m_moveDirection[1]) / length + 0.01f;
    factor = CharObjClampFactor(factor);

    object->m_pathTag += 1;
    // With 0 here, the poll leaves m_faceDirection alone instead of turning the character along
    // its velocity.
    object->m_pathFacing = 0;
    AgentMoveToPoint(agent, {leg.x, leg.y, leg.plane, 0}, object->m_moveSpeed * factor, 0, object->m_pathTag);
    // Starts behind the point the agent is already walking to.
    CharObjStoreLegs(object, points, first + 1, count);
    return CharObjMoveDone(object);
}

bool CharObjMoveToPosition(CharClientBase* object, const AgentPoint& target) {
    const uint32_t agent = object->m_agent;
    const AgentPoint position = AgentGetPosition(agent);
    const float dx = target.x - position.x, dy = target.y - position.y;
    // Standing exactly on the target gives no direction, and the division by the length would
    // yield NaN.
    if (dx != 0 || dy != 0) {
        const float length = sqrtf(dx * dx + dy * dy);
        object->m_faceDirection[0] = dx / length;
        object->m_faceDirection[1] = dy / length;
        CharObjRequestFacing(object);
    }
    // Done before the checks below, so a refused or very short move also counts as activity.
    CharObjMarkMoved(object);
    // A dead character only gives up its client control, as a locked one.
    if (CharObjIsImmobile(object) || CharObjIsLocked(object) || CharObjIsDead(object)) {
        AgentReleaseClientControl(agent);
        return CharObjMoveDone(object);
    }
    const MapPoint start = {position.x, position.y, position.plane};
    const MapPoint goal = {target.x, target.y, target.plane};
    // A target within 1 counts as reached: the character turns toward it but does not walk.
    if (MapFindPath(&start, &goal, 1.0f, true) <= 1.0f)
        return CharObjMoveDone(object);
    PathPoint points[CHAR_OBJ_MAX_WALK_POINTS];
    unsigned count = 0;
    MapPathWalkToward(&start, &goal, (float)CHAR_OBJ_CLICK_LIMIT, CHAR_OBJ_MAX_WALK_POINTS, &count, points);
    if (count > CHAR_OBJ_MAX_WALK_POINTS)
        count = CHAR_OBJ_MAX_WALK_POINTS;
    const unsigned first = CharObjFirstFarPoint(start, points, count);
    if (first >= count)
        return false;
    object->m_pathTag += 1;
    // A zero direction tells CharObjReached not to slow the later legs. It also makes the next
    // directed move of length 1 differ from the stored one, so its facing is set anew.
    object->m_moveDirection[0] = 0;
    object->m_moveDirection[1] = 0;
    object->m_moveSpeed = 1.0f;
    object->m_moveFacing = 1;
    object->m_pathFacing = 1;
    const MapPoint& leg = points[first].point;
    AgentMoveToPoint(agent, {leg.x, leg.y, leg.plane, 0}, 1.0f, 1, object->m_pathTag);
    CharObjStoreLegs(object, points, first + 1, count);
    return CharObjMoveDone(object);
}

void CharObjStop(CharClientBase* object) {
    AgentReleaseClientControl(object->m_agent);
    // Without this, a reached notification still on its way could start the next stored leg.
    CharObjPathReset(object);
    CharObjMarkMoved(object);
    if (object == CharCliGetContext()->playerControlledChar)
        FrameBroadcastMessage(CHAR_MSG_UI_STOPPED, 0, 0);
}

void CharObjSetFaceDirection(CharClientBase* object, const AgentVec2& vector) {
    // The vector need not have length 1, as only its angle is used; (0, 0) switches the automatic
    // turn off.
    object->m_faceDirection[0] = vector.x;
    object->m_faceDirection[1] = vector.y;
    CharObjRequestFacing(object);
}

void CharObjRotate(CharClientBase* object, float input) {
    if (CharObjIsDead(object) || CharObjIsLocked(object) || !CharObjIsControlled(object)) {
        object->m_rotateInput = 0;
        return;
    }
    // Leaves the stored input as it was, unlike the cases above, which clear it.
    if (object->m_flags & CHAR_OBJ_FLAG_NEVER_TURNS)
        return;
    object->m_rotateInput = input;
    float angle, rate;
    if (input == 0) {
        // Zero input ends the turn: the angle reported is the one the character faces now.
        const AgentVec2 facing = AgentGetFacingVector(object->m_agent);
        angle = atan2f(facing.y, facing.x);
        rate = 1.0f;
        AgentStopRotating(object->m_agent, 0);
    } else {
        // An infinite angle is never reached, so the turn goes on in the direction of the sign
        // until another call ends it.
        angle = input > 0 ? INFINITY : -INFINITY;
        rate = fabsf(input);
        AgentRotateTo(object->m_agent, angle, rate * CHAR_OBJ_ROTATION_RATE, 0);
    }
    const AgentVec2 velocity = AgentGetVelocity(object->m_agent);
    // Sent only while standing and only when the pair has changed. Infinities compare equal, so
    // input held at one strength is sent once.
    if (velocity.x == 0 && velocity.y == 0 && (angle != object->m_sentAngle || rate != object->m_sentRate)) {
        CharMsgSendControlledFloats(angle, rate);
        object->m_sentAngle = angle;
        object->m_sentRate = rate;
    }
}

void CharObjSetAutoFace(CharClientBase* object, bool on) {
    if (!on) {
        // A facing step already scheduled still comes due, but finds the flag cleared and does
        // nothing.
        object->m_flags &= ~CHAR_OBJ_FLAG_AUTO_FACE;
        return;
    }
    object->m_flags |= CHAR_OBJ_FLAG_AUTO_FACE;
    if (!AgentViewIsCinematicMode())
        CharObjRequestFacing(object);
}

void CharObjSetStatus(CharClientBase* object, uint32_t flags) {
    const uint32_t old = object->m_status;
    // Works on changes, not on states: setting the dead bit again does not stop the character a
    // second time.
    const bool dies = !(old & CHAR_STATUS_DEAD) && (flags & CHAR_STATUS_DEAD);
    const bool revives = (old & CHAR_STATUS_DEAD) && !(flags & CHAR_STATUS_DEAD);
    if (dies) {
        AgentStopMoving(object->m_agent, 0);
        // Must come before the new status is stored: for a character already dead, CharObjRotate
        // only clears the input and would leave the agent turning.
        CharObjRotate(object, 0);
    }
    if (!(old & CHAR_STATUS_IMMOBILE) && (flags & CHAR_STATUS_IMMOBILE))
        AgentStopMoving(object->m_agent, 0);
    object->m_status = flags;
    // After the store: a facing request of a character still dead is void.
    if (revives)
        CharObjRequestFacing(object);
}

void CharObjSetEquip(CharClientBase* object, unsigned slot, uint32_t itemId) {
    if (slot >= CHAR_EQUIP_SLOTS) {
        LogMsg(LOG_SEVERITY_WARNING, "CharObjSetEquip(agent %u, slot %u, item %u): no such slot", object->m_agent,
               slot, itemId);
        return;
    }
    object->m_equip[slot] = itemId;
    if (slot == 0)
        // An item the item client does not hold (yet) has no known weapon type.
        object->m_weaponType = itemId && ItemCliValidate(itemId) ? (uint32_t)ItemCliGetData(itemId).type
                                                                 : (uint32_t)CHAR_OBJ_NO_WEAPON;
}

void CharObjFaceAgent(CharClientBase* object, uint32_t other) {
    // Works for any character, not only the controlled one, and starts the turn without sending
    // anything.
    if (!AgentIsActive(other) || (object->m_flags & CHAR_OBJ_FLAG_NEVER_TURNS))
        return;
    const AgentVec2 a = AgentGetPosition2d(object->m_agent);
    const AgentVec2 b = AgentGetPosition2d(other);
    const float dx = b.x - a.x, dy = b.y - a.y;
    if (dx != 0 || dy != 0)
        AgentRotateTo(object->m_agent, atan2f(dy, dx), CHAR_OBJ_ROTATION_RATE, 0);
}

void CharObjApplyValue(CharClientBase* object, unsigned type, uint32_t sourceAgent, uint32_t value) {
    switch (type) {
        case 4:
        case 50:
            if (sourceAgent && AgentIsActive(sourceAgent)) {
                const AgentPoint p = AgentGetPosition(sourceAgent);
                object->m_sourcePoint = {p.x, p.y, p.plane, 0};
                const uint32_t now = AgentGetTime();
                // The time 0 is stored as 1, so m_engageTime is nonzero whenever it was set here.
                object->m_engageTime = now ? now : 1;
            }
            object->m_valueF = 0;
            break;
        case 60: object->m_valueF = 0; break;
        case 8:
            if (value) {
                // The turn stops before the lock keeps the input from it.
                CharObjRotate(object, 0);
                object->m_flags |= CHAR_OBJ_FLAG_LOCKED;
            } else {
                // Cleared first, since a facing request of a locked character is void.
                object->m_flags &= ~CHAR_OBJ_FLAG_LOCKED;
                CharObjRequestFacing(object);
            }
            break;
        case 13: object->m_hiddenParts = value; break;
        default: return;
    }
    // Types 4, 50 and 60 also turn the character toward the source; source 0 names nobody.
    if ((type == 4 || type == 50 || type == 60) && sourceAgent)
        CharObjFaceAgent(object, sourceAgent);
}

void CharObjApplyFloat(CharClientBase* object, unsigned type, float value) {
    // Sets the value that types 4, 50 and 60 of CharObjApplyValue put back to 0.
    if (type == 5 || type == 51 || type == 61)
        object->m_valueF = value;
}

uint32_t CharCliGetControlledAgent() {
    CharClientContext* context = CharCliGetContext();
    // Returns 0 both without a context and while no character is controlled.
    return context && context->playerControlledChar ? context->playerControlledChar->m_agent : 0;
}

void CharCliOnTeamToken(uint32_t value) {
    // No broadcast: the agents' own tokens tell the views.
    CharCliGetContext()->playerTeamToken = value;
}
