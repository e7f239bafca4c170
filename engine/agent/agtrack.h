// The client world's track: keeps the async world (the client's copy) on
// the path the server gave each agent, and decides when the client's own
// steering of an agent has gone against the server's.  The record also
// carries the rate control's state and the game connection of the server
// time; the rate control itself is here too.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/list.h"
#include "engine/agent/agent.h"

struct MsgConn;
class CAgent;

enum : uint32_t {
    AGENT_TRACK_BLOCK_NODES = 256,
    AGENT_TRACK_TOLERANCE_TIME = 250,       // history matching window (ms)
    AGENT_TRACK_UNCHANGED_MS = 2500,        // an unchanged state is not recorded again within this
    AGENT_TRACK_REFRESH_MS = 3333,          // a node older than this is recorded afresh
    AGENT_TRACK_REUSE_MS = 5001,            // a block whose newest node is this old is reused
};
#define AGENT_TRACK_ON_TRACK_DIST 25.0f     // an async agent this near its recorded place is on track
#define AGENT_TRACK_PATH_TOLERANCE 100.0f   // a server position this near the client's path agrees
#define AGENT_TRACK_REACH_DIST 300.0f       // or reachable within this

// One recorded movement state of an agent.
struct AgentHistoryNode {
    uint32_t time;                  // world time of recording
    AgentHistoryNode* older;        // or null
    AgentPoint point;               // position at that time
    float velocityX, velocityY;
    float maxSpeed;
    float moveSpeed;
    uint32_t facingCode;
};

// Nodes come from blocks of 256, reused whole.
struct AgentHistoryBlock {
    uint32_t alloc;                 // nodes handed out
    AgentHistoryNode history[AGENT_TRACK_BLOCK_NODES];
    TLink<AgentHistoryBlock> link;
};

struct AgentTrackState {
    uint32_t clientControlled;
    AgentHistoryNode* history;      // newest node, or null
    AgentPoint lastEndPoint;
    uint32_t lastEndTime;
};

struct AgentTrack {
    AgentTrack();
    ~AgentTrack();
    uint32_t agentCount;            // agent objects of both worlds with a state
    uint32_t carry;                 // rate control: remainder of the scaled time
    TList<AgentHistoryBlock> blocks;    // newest first
    uint32_t lastControlled;        // the agent last marked client-controlled
    uint32_t prevMs;                // rate control: the previous frame's milliseconds since a step
    MsgConn* gameConn;              // the lag messages go out on it (or nowhere)
    TArray<AgentTrackState> states; // by AgentId
};

void AgentTrackAddAgent(uint32_t agentId);
void AgentTrackRemoveAgent(uint32_t agentId);
void AgentTrackOnChange(CAgent* agent);
void AgentTrackSetControlled(uint32_t agentId);
void AgentTrackClearControlled(uint32_t agentId);
bool AgentTrackIsControlled(uint32_t agentId);
void AgentTrackReconcile();

enum : uint32_t {
    AGENT_RATE_DENOM = 32,
    AGENT_RATE_SLOW_MS = 1250,      // without a step the client clock slows from here
    AGENT_RATE_STOP_MS = 3250,      // and stands still from here
};

// Rate control of the client clock against the server's time steps, run by
// AgentUpdate on each frame's elapsed milliseconds: returns the milliseconds
// the async world advances by, and sends the lag messages.
uint32_t AgentRateControl(uint32_t elapsedMs);
