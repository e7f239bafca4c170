// Game messages of the character client: its send and receive definitions, registered
// with the game channel at start-up.
#pragma once
#include "net/msg/msgdef.h"

enum : unsigned {
    CHAR_CLI_SEND_MSGS = 85,   // ids 14-200
    CHAR_CLI_RECV_MSGS = 202,   // ids 49-254
};

extern const MsgSendDef CharCliSendDefs[CHAR_CLI_SEND_MSGS];
// Receive definitions, each with its handler.
extern const MsgRecvDef CharCliRecvHandlers[CHAR_CLI_RECV_MSGS];

// Handler of every received message until the module handles them one by
// one: passes the message to the hook when one is set, else accepts it.
int CharCliRecvMsg(const void* msg, void* user);
// Diagnostic hook that sees each received message (null: none).
void CharCliSetRecvHook(MsgDispatchProc hook);
