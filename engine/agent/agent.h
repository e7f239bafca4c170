// The world agents' per-context state (property slot 2) and the game-server
// connection their messages go out on.
#pragma once
#include <stdint.h>

struct MsgConn;

// Per-context state of the agent engine.  The agent groups and the engine's
// other tables join this record with the agent model.
struct AgentState {
    MsgConn* gameConn;      // game-server message connection, or null
    uint32_t time;          // the client world's clock (ms)
};

// Create and destroy procedures of property slot 2 (registered at start-up).
uintptr_t AgentPropCreate();
void AgentPropDestroy(uintptr_t state);

// Stores the game-server message connection (or null) in the current
// context's agent state.
void AgentSetGameConn(MsgConn* conn);
// The connection agent messages are sent on, or null.
MsgConn* AgentGetGameConn();

// One step of the agent engine: advances the client world's clock by the
// elapsed milliseconds (no agents, track or timers exist yet).  Returns -1.
int AgentUpdate(unsigned elapsedMs);
// The client world's clock in milliseconds.
uint32_t AgentGetTime();
