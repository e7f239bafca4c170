// Game messages of the cinematic client: its send and receive definitions, registered
// with the game channel at start-up.
#pragma once
#include "net/msg/msgdef.h"

enum : unsigned {
    CINE_CLI_SEND_MSGS = 1,   // ids 106-106
    CINE_CLI_RECV_MSGS = 8,   // ids 256-263
};

extern const MsgSendDef CineCliSendDefs[CINE_CLI_SEND_MSGS];
// Receive definitions, each with its handler.
extern const MsgRecvDef CineCliRecvHandlers[CINE_CLI_RECV_MSGS];

// Diagnostic hook that sees each received message (null: none).
void CineCliSetRecvHook(MsgDispatchProc hook);
