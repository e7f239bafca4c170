// The client world's track: the history of the async agents' moves, kept
// close to the server's world.  Not built yet: the calls below are interims
// that log once that they are not built and do nothing; the agent engine
// runs without reconciliation until the track comes.  The record keeps the
// game connection and the rate control's carry of the server-time module.
#pragma once
#include <stdint.h>

struct MsgConn;
class CAgent;

struct AgentTrack {
    MsgConn* gameConn;          // the lag messages go out on it (or nowhere)
    uint32_t carry;             // rate control: remainder of the scaled time
    uint32_t prevMs;            // rate control: the previous frame's milliseconds since a step
    uint32_t lastControlled;    // the agent last marked client-controlled
    uint32_t agentCount;
};

void AgentTrackAddAgent(uint32_t agentId);
void AgentTrackRemoveAgent(uint32_t agentId);
void AgentTrackOnChange(CAgent* agent);
void AgentTrackSetControlled(uint32_t agentId);
void AgentTrackClearControlled(uint32_t agentId);
void AgentTrackReconcile();
