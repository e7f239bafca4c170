// Game messages of the trade client: its send and receive definitions, registered
// with the game channel at start-up.
#pragma once
#include "net/msg/msgdef.h"

enum : unsigned {
    TRADE_CLI_SEND_MSGS = 8,   // ids 0-7
    TRADE_CLI_RECV_MSGS = 10,   // ids 0-9
};

extern const MsgSendDef TradeCliSendDefs[TRADE_CLI_SEND_MSGS];
// Receive definitions, each with its handler.
extern const MsgRecvDef TradeCliRecvHandlers[TRADE_CLI_RECV_MSGS];

// Handler of every received message until the module handles them one by
// one: passes the message to the hook when one is set, else accepts it.
int TradeCliRecvMsg(const void* msg, void* user);
// Diagnostic hook that sees each received message (null: none).
void TradeCliSetRecvHook(MsgDispatchProc hook);
