// Game messages of the mission client: its send and receive definitions, registered
// with the game channel at start-up.
#pragma once
#include "net/msg/msgdef.h"

enum : unsigned {
    MISSION_CLI_SEND_MSGS = 15,   // ids 143-158
    MISSION_CLI_RECV_MSGS = 67,   // ids 372-439
};

extern const MsgSendDef MissionCliSendDefs[MISSION_CLI_SEND_MSGS];
// Receive definitions, each with its handler.
extern const MsgRecvDef MissionCliRecvHandlers[MISSION_CLI_RECV_MSGS];

// Handler of every received message until the module handles them one by
// one: passes the message to the hook when one is set, else accepts it.
int MissionCliRecvMsg(const void* msg, void* user);
// Diagnostic hook that sees each received message (null: none).
void MissionCliSetRecvHook(MsgDispatchProc hook);
