// Game messages of the agent engine: its send and receive definitions,
// registered with the game channel at start-up.
#pragma once
#include "engine/agent/agent.h"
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

// Diagnostic hook that sees each received message before its handler (null:
// none); its answer is not used.
void AgentMsgSetRecvHook(MsgDispatchProc hook);

// Handlers of the received messages 0x1f-0x30, one per row.  Each returns 1
// (the connection stays); a message that cannot be applied is logged and
// dropped.
int AgentMsgRecvTimeStep(const void* msg, void* user);            // 0x1f
int AgentMsgRecvTimeSet(const void* msg, void* user);             // 0x20
int AgentMsgRecvEnter(const void* msg, void* user);               // 0x21
int AgentMsgRecvRemove(const void* msg, void* user);              // 0x22
int AgentMsgRecvServerValue(const void* msg, void* user);         // 0x23
int AgentMsgRecvPositionCheck(const void* msg, void* user);       // 0x24
int AgentMsgRecvClassValue(const void* msg, void* user);          // 0x25
int AgentMsgRecvFacing(const void* msg, void* user);              // 0x26
int AgentMsgRecvFlags(const void* msg, void* user);               // 0x27
int AgentMsgRecvMaxSpeed(const void* msg, void* user);            // 0x28
int AgentMsgRecvHalt(const void* msg, void* user);                // 0x29
int AgentMsgRecvMove(const void* msg, void* user);                // 0x2a
int AgentMsgRecvMoveToAgent(const void* msg, void* user);         // 0x2b
int AgentMsgRecvMoveSpeedAndFacing(const void* msg, void* user);  // 0x2c
int AgentMsgRecvTeleport(const void* msg, void* user);            // 0x2d
int AgentMsgRecvHaltRotation(const void* msg, void* user);        // 0x2e
int AgentMsgRecvRotation(const void* msg, void* user);            // 0x2f
int AgentMsgRecvTeamToken(const void* msg, void* user);           // 0x30


