// The guild tabard page of the merchant window (service
// CHAR_TRANSACTION_GUILD_TABARD).
//
// A guild member designs a new tabard with the three designers of
// vnguildtabarddesign.h, sees it on the character's doll and buys it (game
// message 63 with the price and the seven words).  Without a guild the
// page only explains that a guild is needed.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "qv/guild/cli/guildcli.h"

enum : unsigned {
    VN_GUILD_TABARD_CHILD_HELP = 0,
    VN_GUILD_TABARD_CHILD_DOLL = 1,
    VN_GUILD_TABARD_CHILD_COLOR = 2,
    VN_GUILD_TABARD_CHILD_EMBLEM = 3,
    VN_GUILD_TABARD_CHILD_PATTERN = 4,
    VN_GUILD_TABARD_CHILD_ZOOM = 5,
    VN_GUILD_TABARD_CHILD_ACCEPT = 6,
    VN_GUILD_TABARD_CHILD_RANDOM = 7,
    VN_GUILD_TABARD_CHILD_CANCEL = 8,
    VN_GUILD_TABARD_CHILD_GOLD = 9,
    VN_GUILD_TABARD_CHILD_ERROR = 10,   // the error text: an id of its own

    VN_GUILD_TABARD_MODE_NONE = 0,
    VN_GUILD_TABARD_MODE_EMPTY = 1,
    VN_GUILD_TABARD_MODE_FULL = 2,

    VN_GUILD_TABARD_MSG_STATE = 0x7F01, // param2 VnGuildTabardState* (read by tests)
    VN_GUILD_TABARD_STATE_MIN = 5,      // guild state needed to buy a tabard
    VN_GUILD_UI_STATE = 0x100000CD,     // the guild client: the guild state word changed
};

struct VnGuildTabardState {
    unsigned mode;
    bool pending;
    bool zoom;
    GuildTabard design;
};

// Page frame procedure (create parameter: the service record).
int VnGuildTabardProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
