// Game messages of the item client: its send and receive definitions, registered
// with the game channel at start-up.
#pragma once
#include "net/msg/msgdef.h"

enum : unsigned {
    ITEM_CLI_SEND_MSGS = 34,   // ids 108-142
    ITEM_CLI_RECV_MSGS = 56,   // ids 312-369
};

extern const MsgSendDef ItemCliSendDefs[ITEM_CLI_SEND_MSGS];
// Receive definitions, each with its handler.
extern const MsgRecvDef ItemCliRecvHandlers[ITEM_CLI_RECV_MSGS];

// Handler of every received message until the module handles them one by
// one: passes the message to the hook when one is set, else accepts it.
int ItemCliRecvMsg(const void* msg, void* user);
// Diagnostic hook that sees each received message (null: none).
void ItemCliSetRecvHook(MsgDispatchProc hook);
