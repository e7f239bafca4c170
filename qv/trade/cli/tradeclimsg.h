// Game messages of the trade client: its send and receive definitions, registered
// with the game channel at start-up.
#pragma once
#include "net/msg/msgdef.h"

enum : unsigned {
    TRADE_CLI_SEND_MSGS = 8,   // ids 0-7
    TRADE_CLI_RECV_MSGS = 10,   // ids 0-9
};

extern const MsgSendDef TradeCliSendDefs[TRADE_CLI_SEND_MSGS];
// Receive definitions, each with its own handler.
extern const MsgRecvDef TradeCliRecvHandlers[TRADE_CLI_RECV_MSGS];

// Diagnostic hook that sees each received message before its handler
// (null: none).
void TradeCliSetRecvHook(MsgDispatchProc hook);
