// Game messages of the account client: its send and receive definitions, registered
// with the game channel at start-up.
#pragma once
#include "net/msg/msgdef.h"

enum : unsigned {
    ACCT_CLI_RECV_MSGS = 15,   // ids 16-30
};

// Receive definitions, each with its handler.
extern const MsgRecvDef AcctCliRecvHandlers[ACCT_CLI_RECV_MSGS];

// Diagnostic hook that sees each received message (null: none).
void AcctCliSetRecvHook(MsgDispatchProc hook);
