// Game messages of the gadget client: its send and receive definitions, registered
// with the game channel at start-up.
#pragma once
#include "net/msg/msgdef.h"

enum : unsigned {
    GADGET_CLI_RECV_MSGS = 15,   // ids 266-280
};

// Receive definitions, each with its handler.
extern const MsgRecvDef GadgetCliRecvHandlers[GADGET_CLI_RECV_MSGS];

// Diagnostic hook that sees each received message (null: none).
void GadgetCliSetRecvHook(MsgDispatchProc hook);
