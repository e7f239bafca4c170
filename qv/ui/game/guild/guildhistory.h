// Guild status page: page 1 of the guild window's navigation frame (message
// of the day and history).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    // Children of the status page.
    GUILD_STATUS_CHILD_MOTD = 0,            // "MOTD"
    GUILD_STATUS_CHILD_HISTORY = 1,         // "History"
    // Children of the history panel.
    GUILD_HISTORY_CHILD_TITLE = 0,          // "TxtTitle"
    GUILD_HISTORY_CHILD_EVENTS = 1,         // "ListEvents"
    // Children of the message-of-the-day panel.
    GUILD_MOTD_CHILD_TITLE = 0,             // "TxtTitle"
    GUILD_MOTD_CHILD_AUTHOR = 1,            // "TxtAuthor"
    GUILD_MOTD_CHILD_MESSAGE = 2,           // "EditMessage"
    GUILD_MOTD_CHILD_EDIT = 3,              // "BtnEdit"
    GUILD_MOTD_CHILD_CANCEL = 4,            // "BtnCancel"
    GUILD_MOTD_CHILD_SUBMIT = 5,            // "BtnSubmit"
};

int GuildStatusProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GuildMotdProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GuildHistoryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
