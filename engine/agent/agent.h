// The agent engine's public interface: the world agents that the game server
// reports (characters, gadgets, items on the ground, cinematic actors), read
// by the agent views and the client modules, and commanded ahead of the
// server for the client's own agents.
//
// Every agent exists twice: in WORLD_SYNC (the server's picture, changed
// only by the game messages and the server's time steps) and in
// WORLD_ASYNC (the client's copy, advanced every frame by AgentUpdate).
// Every getter below reads the async world at the async world's time;
// AgentGetTime answers the sync world's time (the server clock).
#pragma once
#include <stdint.h>

struct MsgConn;

enum : unsigned {
    WORLD_SYNC = 0,
    WORLD_ASYNC = 1,
    AGENT_WORLDS = 2,

    // Agent definitions: 1..8, registered by the modules that own the kinds.
    QV_AGENTDEF_CHAR = 1,
    QV_AGENTDEF_GADGET = 2,
    AGENT_MAX_DEF_COUNT = 9,

    // Every table indexed by AgentId holds ids below this.  Ids come from
    // the server; an agent with id 0 or an id at or past the limit is
    // refused with a log line (an id of 0xFFFFFFFF would ask for tables of
    // tens of gigabytes).
    AGENT_ID_LIMIT = 0x100000,

    AGENT_FACING_MASK = 0xF,
};

// Public flags (set from the server) and the engine's internal ones.
enum : uint32_t {
    AGENT_FLAG_PATHING = 0x1,                // tests map obstacles and other pathing agents
    AGENT_FLAG_INVISIBLE = 0x2,              // covers no cells of grid link 0
    AGENT_FLAG_PERSISTENT_ROTATION = 0x4,    // a rotation survives a new segment
    AGENT_FLAG_NO_OBSTACLE_STOP = 0x8,       // never stops short at an obstacle

    INTERNAL_FLAG_DESTROYING = 0x10000,
    INTERNAL_FLAG_IN_WORLD = 0x20000,
    INTERNAL_FLAG_TARGET_BEYOND = 0x40000,
    INTERNAL_FLAG_MOVEMENT_STALE = 0x80000,
    INTERNAL_FLAG_NO_TWIN = 0x100000,        // a sync copy whose async twin could not be made
    INTERNAL_FLAG_MASK = 0x3F0000,
};

// A point of an agent: x and y on the ground, the map plane, and a word that
// the engine always writes as 0.  Invalid when x and y are both +infinity.
struct AgentPoint {
    float x, y;
    uint32_t plane;
    uint32_t reserved;
};

struct AgentVec2 {
    float x, y;
};

struct AgentRect {
    float x0, y0, x1, y1;
};

// What a definition's notification procedure receives.  Kinds: 0 entered,
// 1 being removed (both copies are deleted when the procedure returns),
// 2 server value, 3 team token changed, 4 movement stopped, 5 target
// reached (other agent: the target agent when touched), 6 rotation
// stopped, 7 rotation target reached.  Kinds 0-2 come from the sync world,
// 3-7 from the async world.
struct AgentNotification {
    uint32_t kind;
    uint32_t agentId;
    uint32_t agentDef;
    void* user;
    uint32_t otherId;
    uint32_t otherDef;
    void* otherUser;
    uint32_t value;
};
enum : uint32_t {
    AGENT_NOTIFY_ENTERED = 0,
    AGENT_NOTIFY_REMOVED = 1,
    AGENT_NOTIFY_SERVER_VALUE = 2,
    AGENT_NOTIFY_TEAM_TOKEN = 3,
    AGENT_NOTIFY_MOVE_STOPPED = 4,
    AGENT_NOTIFY_MOVE_REACHED = 5,
    AGENT_NOTIFY_ROTATE_STOPPED = 6,
    AGENT_NOTIFY_ROTATE_REACHED = 7,
};
typedef void (*AgentNotifyProc)(const AgentNotification* notification);

// Class factory of a definition: called once per agent as it enters the
// sync world (never for the async twin).  It must give a notification
// procedure; its user record comes back in every notification.  The
// radii (three floats) and their definition masks (three words) arrive
// zeroed; client agents leave them so.  A factory that gives no procedure
// has the agent refused.
typedef void (*AgentClassFactory)(uint32_t agentId, uint32_t classValue, uint32_t factoryParam,
                                  AgentNotifyProc* outProc, void** outUser, float visibilityRadius[3],
                                  uint32_t visibilityDefMask[3]);

// Create and destroy procedures of property slot 2 (registered at start-up).
uintptr_t AgentPropCreate();
void AgentPropDestroy(uintptr_t state);

// ---- definitions and engine control ----
void AgentDefRegister(uint32_t agentDef, AgentClassFactory factory);
// One frame: advances the async world by the elapsed milliseconds (after
// the rate control and the track's reconciliation).  Returns -1.
int AgentUpdate(unsigned elapsedMs);
// One step of the engine with no time passing (AgentUpdate(0)): every async
// agent the server steers is reconciled with its track once and the timers
// already due are delivered; the clocks stand.
void AgentUpdateAll();
// Removes every agent of both worlds; with flush the notifications are
// delivered and the agents deleted before it returns.  Returns the
// remaining nesting count.
unsigned AgentDestroyAll(bool flush);
// The map's rectangle: agents live in it grown by 1024 units on each side.
// A rectangle whose grid cells do not fit a signed byte is refused (logged).
void AgentSetWorldDims(const AgentRect& rect);
// Stores the game-server message connection (or null).
void AgentSetGameConn(MsgConn* conn);
MsgConn* AgentGetGameConn();

// The lag messages the rate control sends on that connection.
enum : uint32_t {
    AGENT_MSG_LAG_BEGIN = 0xC,      // sent: no time step for 1250 ms
    AGENT_MSG_LAG_END = 0xD,        // sent: the steps came back
};
// Sends one lag message (its id) on the game connection; the agent
// messages (qv/agentview/agentmsg) set it when they register with the game
// channel.  Until then, or with no connection, no lag message goes out.
typedef void (*AgentLagSendProc)(MsgConn* conn, uint32_t msgId);
void AgentSetLagSendProc(AgentLagSendProc proc);
void AgentSetPathingOutOfSync();

// ---- getters (async world, at its time) ----
// The sync agent's definition and user record; false (both 0) when absent.
bool AgentGetDefInfo(uint32_t agentId, uint32_t* outAgentDef, void** outUser);
AgentPoint AgentGetPosition(uint32_t agentId);
AgentVec2 AgentGetPosition2d(uint32_t agentId);
// Where the agent is going: the target point of its move order, else its
// position.  False (the point invalid) when the agent is unknown.
bool AgentGetTargetPosition(AgentPoint* out, uint32_t agentId);
AgentVec2 AgentGetVelocity(uint32_t agentId);
AgentVec2 AgentGetFacingVector(uint32_t agentId);
uint32_t AgentGetTeamToken(uint32_t agentId);
// True when the agent exists and its removal has not begun.
bool AgentIsActive(uint32_t agentId);
// The sync world's time (the server clock, ms).
uint32_t AgentGetTime();

// ---- commands on the async world ----
void AgentMoveToPoint(uint32_t agentId, const AgentPoint& point, float moveSpeed, uint32_t facingCode, uint32_t tag);
void AgentRotateTo(uint32_t agentId, float targetAngle, float rotationRate, uint32_t tag);
void AgentSetFacing(uint32_t agentId, const AgentVec2& vector, uint32_t facingCode);
void AgentStopMoving(uint32_t agentId, uint32_t tag);
void AgentStopRotating(uint32_t agentId, uint32_t tag);
void AgentReleaseClientControl(uint32_t agentId);
void AgentResyncAll();
