// Game messages of the item client: its send and receive definitions, registered
// with the game channel at start-up.
#pragma once
#include "net/msg/msgdef.h"

enum : unsigned {
    ITEM_CLI_SEND_MSGS = 34,   // ids 108-142
    ITEM_CLI_RECV_MSGS = 56,   // ids 312-369
};

extern const MsgSendDef ItemCliSendDefs[ITEM_CLI_SEND_MSGS];
// Receive definitions, each with its own handler.
extern const MsgRecvDef ItemCliRecvHandlers[ITEM_CLI_RECV_MSGS];

// Diagnostic hook that sees each received message before its handler
// (null: none).
void ItemCliSetRecvHook(MsgDispatchProc hook);
