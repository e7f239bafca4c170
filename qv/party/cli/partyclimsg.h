// Game messages of the party client: its send and receive definitions, registered
// with the game channel at start-up.
#pragma once
#include "net/msg/msgdef.h"

enum : unsigned {
    PARTY_CLI_SEND_MSGS = 27,   // ids 160-186
    PARTY_CLI_RECV_MSGS = 52,   // ids 440-492
};

extern const MsgSendDef PartyCliSendDefs[PARTY_CLI_SEND_MSGS];
// Receive definitions, each with its handler.
extern const MsgRecvDef PartyCliRecvHandlers[PARTY_CLI_RECV_MSGS];

// Diagnostic hook that sees each received message before its handler
// (null: none; row 474 is the mission client's and goes to its hook).
void PartyCliSetRecvHook(MsgDispatchProc hook);
