// Game messages of the agent engine: its send and receive definitions,
// registered with the game channel at start-up.
#pragma once
#include "net/msg/msgdef.h"

enum : unsigned {
    AGENT_SEND_MSGS = 2,    // ids 12-13
    AGENT_RECV_MSGS = 18,   // ids 31-48
};

// Field words of the agent messages.  The definitions take their words from
// these at start-up.
extern const MsgFieldCmd g_agentFieldInt4;
extern const MsgFieldCmd g_agentFieldInt2;
extern const MsgFieldCmd g_agentFieldInt1;
extern const MsgFieldCmd g_agentFieldDword2;
extern const MsgFieldCmd g_agentFieldDword2Wide;   // element-size index 1
extern const MsgFieldCmd g_agentFieldFloat;
extern const MsgFieldCmd g_agentFieldFloatWide;    // element-size index 2

extern const MsgSendDef AgentMsgSendDefs[AGENT_SEND_MSGS];
// Receive definitions, each with its handler.
extern const MsgRecvDef AgentMsgRecvHandlers[AGENT_RECV_MSGS];

// Handler of every received agent message until the engine handles them one
// by one: passes the message to the hook when one is set, else accepts it.
int AgentMsgRecv(const void* msg, void* user);
// Diagnostic hook that sees each received message (null: none).
void AgentMsgSetRecvHook(MsgDispatchProc hook);

// Rate control of the client clock against the server's time steps (not
// built yet: logs once that it is not built and passes the elapsed time
// unscaled, sending no lag message).  Returns the milliseconds the async
// world advances by.
uint32_t AgentRateControl(uint32_t elapsedMs);
