// Inside the agent engine: the per-context state (property slot 2) and the
// agent record shared by the engine's files.
//
// AgentContext holds the definitions, the notifier, and per world the agent
// array (indexed by AgentId), the grid and the timer queue whose clock is the
// world's time.  A CAgent is one agent in one world; the sync agent and its
// async twin are separate objects with the same id.  An agent is a timer
// element of its world: its handler (agagent.cpp) ends segments and
// rotations and runs the cell, obstacle and contact tests (agcontact.cpp)
// when their times come.  Every scheduled time of an agent uses 0 for none,
// so a computed time of 0 is stored as 1.
#pragma once
#include <math.h>
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/bitarray.h"
#include "engine/agent/agent.h"
#include "engine/agent/agmap.h"
#include "engine/agent/agnotify.h"
#include "engine/agent/agtimer.h"
#include "engine/agent/agtrack.h"

#if !defined(__SSE2_MATH__)
#error "The agent engine computes its floats in SSE registers (-msse2 -mfpmath=sse): x87 gives other sums"
#endif

enum : uint32_t {
    AGENT_FACING_CODES = 16,
    AGENT_ENDLESS_TURN_MS = 0x1FFFFFFF,
    AGENT_MAX_DELAY_MS = 0x1FFFFFFF,
    AGENT_MAX_EVENT_MS = 60000,     // cells and contacts are looked at again at least this often
    AGENT_MAX_DETOURS = 6,
};

#define AGENT_MIN_MOVE_SPEED 0.01f
#define AGENT_MAX_MOVE_SPEED 1.0f
#define AGENT_MIN_ROTATION_RATE 0.03141593f
#define AGENT_MAX_ROTATION_RATE 62.831856f
#define AGENT_DEFAULT_SPACING 56.0f
#define AGENT_PI 3.14159265f

struct AgentDef {
    AgentClassFactory classFactoryFunc;
    uint32_t reserved;
    float spacing;          // between agents of this definition
};

class CAgent;

struct AgentWorld {
    AgentWorld() : agentArray(64), stateArray(64), nodeChain(nullptr) {}
    TArray<CAgent*> agentArray;
    TArray<uint32_t> stateArray;    // 2 bits an agent, always 0 in the client
    void* nodeChain;                // never filled in the client
    CAgentGrid grid;
    CAgentTimerQueue timerQueue;
};

struct AgentContext {
    AgentContext();
    static void* operator new(size_t bytes);
    static void operator delete(void* block);

    TBitArray scratch;              // grid query results of the contact tests
    uint32_t apiClearing;           // nesting of AgentDestroyAll
    AgentDef def[AGENT_MAX_DEF_COUNT];
    TBitArray scratchWay;           // grid query results of the way tests
    CAgentNotifier notifyQueue;
    TArray<void*> updateQueue;      // nothing fills it
    AgentWorld world[AGENT_WORLDS];
    AgentRect worldDims;
    int32_t drift;                  // sync minus async time at the last step
    uint32_t msSinceStep;
    uint32_t pathingOutOfSync;
    AgentTrack track;
};

// The current property context's agent state (null for a context made
// without slots).
AgentContext* AgentGetContext();

inline bool AgentPointIsValid(const AgentPoint& p) {
    return !(p.x == INFINITY && p.y == INFINITY);
}
inline AgentPoint AgentPointInvalid() {
    return AgentPoint{INFINITY, INFINITY, 0, 0};
}
// A computed time that comes out as 0 is stored as 1 (0 means none).
inline uint32_t AgentTimeNonZero(uint32_t time) {
    return time ? time : 1;
}

// Creation values of an agent (the server's agent-enters message gives them
// all; a resting agent leaves the movement fields 0).
struct AgentCreateParams {
    uint32_t agentId;
    uint32_t creationParam;
    uint32_t agentDef;
    uint32_t classValue;
    uint32_t flags;
    uint32_t factoryParam;
    AgentPoint point;
    AgentVec2 facing;
    uint32_t facingCode;
    float maxSpeed;
    float moveSpeed;
    float boundingRadius;
    uint32_t teamToken;
    float teamRadius;
    uint32_t stopTime;
    uint32_t rotationStopTime;
    uint32_t segmentStartTime;
    uint32_t detourCount;
    AgentVec2 velocity;
    AgentPoint targetPoint;
    uint32_t targetAgent;
    AgentPoint segmentPoint;
};

class CAgent : public CAgentTimer {
public:
    static void* operator new(size_t bytes);
    static void operator delete(void* block);
    ~CAgent() override;
    void OnTimerDue(uint32_t time) override;

    // ---- movement and rotation (agagent.cpp) ----
    bool IsMoving() const { return m_timeStopMovement != 0; }
    bool IsInWorld() const { return (m_flags & INTERNAL_FLAG_IN_WORLD) != 0; }
    uint32_t WorldTime() const;
    // Position and facing at a time of the agent's world.
    AgentPoint PositionAt(uint32_t time) const;
    float FacingAngleAt(uint32_t time) const;
    AgentVec2 FacingAt(uint32_t time) const;
    void Commit(uint32_t time);

    void OrderMove(const AgentPoint& target, uint32_t targetAgent, int plane);
    void SetMoveSpeedAndFacing(float moveSpeed, uint32_t facingCode);
    void SetMaxSpeed(float maxSpeed);
    void Halt();
    void HaltRotation();
    void StartRotation(float targetAngle, float rate);
    void SetFacingVector(const AgentVec2& vector, uint32_t facingCode);
    void SetFlags(uint32_t flags);
    void SetTeamToken(uint32_t token);
    void Teleport(const AgentPoint& point);
    void PlaceAt(const AgentPoint& point);
    void CopyFrom(const CAgent* source, bool stopRotation);
    void BeginRemoval();

    void StartSegment(const AgentPoint& point, bool detour, bool applyFacing);
    void Schedule(uint32_t time);
    // Posts a notification when this is the async copy; clears the tag.
    void PostAsync(uint32_t kind, uint32_t otherId, uint32_t* tag);

    // ---- cells, obstacles and contacts (agcontact.cpp) ----
    float Reach() const;
    bool UpdateCells(uint32_t time);
    bool ObstacleTest(uint32_t time);
    bool ContactTest(uint32_t time, bool recalcAll, bool force);
    void UpdateOthersContactTimes(uint32_t time, bool recalc, bool force);
    bool FindDetourPoint(const AgentPoint& from, const AgentVec2& center, float radiusSq, AgentPoint* out);
    bool IsWayFree(const AgentPoint& from, const AgentPoint& to);

    uint32_t m_agentId;
    uint32_t m_creationParam;
    uint32_t m_classValue;
    uint32_t m_agentDef;
    uint32_t m_flags;
    uint32_t m_world;
    TArray<CAgent*> m_bindSourceArray;     // nothing binds agents
    CAgent* m_bindTarget;
    uint32_t m_timeCellCrossing;
    uint32_t m_timeObstacleCheck;
    uint32_t m_timeRadiusEvent;
    uint32_t m_timeStopMovement;
    uint32_t m_timeStopRotation;
    uint32_t m_moveTag;
    uint32_t m_rotateTag;
    uint32_t m_timeSegmentStart;
    float m_maxSpeed;
    float m_moveSpeed;
    uint32_t m_detourCount;
    AgentPoint m_lastPathablePoint;
    AgentPoint m_point;
    AgentPoint m_segmentPoint;
    uint32_t m_targetAgent;
    AgentPoint m_targetPoint;
    uint32_t m_teleportQueueCount;
    AgentVec2 m_velocity;
    float m_facingAngle;                   // +infinity until computed from the vector
    AgentVec2 m_facing;
    uint32_t m_facingCode;
    float m_rotationRate;
    float m_rotationTarget;
    float m_boundingRadius;
    uint32_t m_visibilityDefMask[2];
    float m_visibilityRadius[2];
    uint32_t m_visibilityRadiusCount;
    uint32_t m_teamToken;
    float m_teamRadius;
    AgentCellRect m_cells[AGENT_GRID_LINKS];
    TBitArray m_visibilityLists[3];        // stay empty in the client
    uint32_t m_initialFacingCode;
    uint32_t m_initialFlags;
    float m_initialMoveSpeed;

private:
    friend CAgent* AgentCreate(unsigned world, const AgentCreateParams& params);
    CAgent();
};

// Creates an agent in a world (the sync copy first: its definition's factory
// runs and kind 0 is queued).  Null when the agent is refused (an id of 0 or
// past AGENT_ID_LIMIT, an occupied slot, a definition without factory, a
// factory that gives no procedure): each is logged.
CAgent* AgentCreate(unsigned world, const AgentCreateParams& params);
// The agent of a world, or null.
CAgent* AgentFind(unsigned world, uint32_t agentId);
// Deletes both copies of an agent (the notifier's delivery of kind 1); a
// sync copy removed by AgentRemoveWithoutTwin goes alone.
void AgentDeleteBoth(uint32_t agentId);
// Begins the removal of a sync copy whose async twin could not be made:
// kind 1 is queued as for any removal, and its delivery deletes the sync
// copy alone.
void AgentRemoveWithoutTwin(CAgent* sync);

// Combined squared radius of two agents (agcontact.cpp).
float AgentCombinedRadiusSq(const CAgent* a, const CAgent* b);
// Seconds until two discs touch; +infinity when they never do, 0 when they
// already touch.
float AgentContactTime(float separationSq, float speedSq, float dot, float radiusSq);
// The cells of a circle, clamped into a grid.
AgentCellRect AgentCircleCells(const CAgentGrid& grid, float x, float y, float r);
