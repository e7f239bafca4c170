// Game messages of the guild client: its send and receive definitions, registered
// with the game channel at start-up.
#pragma once
#include "net/msg/msgdef.h"

enum : unsigned {
    GUILD_CLI_SEND_MSGS = 13,   // ids 187-199
    GUILD_CLI_RECV_MSGS = 31,   // ids 281-311
};

extern const MsgSendDef GuildCliSendDefs[GUILD_CLI_SEND_MSGS];
// Receive definitions, each with its handler.
extern const MsgRecvDef GuildCliRecvHandlers[GUILD_CLI_RECV_MSGS];

// Diagnostic hook that sees each received message before its handler
// (null: none).
void GuildCliSetRecvHook(MsgDispatchProc hook);
