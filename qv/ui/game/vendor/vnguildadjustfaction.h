// The guild faction adjustment page of the merchant window (service
// CHAR_TRANSACTION_GUILD_ADJUST_FACTION): the merchant stands for faction
// 0 or 1 (the record's fifth word); a character in a guild of that faction
// holding more than 4999 of its points gives 5000 of them to the guild
// (game message 60 {0, faction, 5000}) once it has typed its own name,
// exactly, into the confirmation box.  One of six texts explains the
// character's situation.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    VN_FACTION_CHILD_DESCRIPTION = 0,
    VN_FACTION_CHILD_TITLE = 1,
    VN_FACTION_CHILD_DONATE = 2,
    VN_FACTION_CHILD_CLOSE = 3,
    VN_FACTION_CHILD_CONFIRM = 4,
    VN_FACTION_CHILD_ERROR = 5,

    VN_FACTION_CONFIRM_CHILD_HEADER = 0,
    VN_FACTION_CONFIRM_CHILD_PROMPT = 1,
    VN_FACTION_CONFIRM_CHILD_EDIT = 2,

    VN_FACTION_POINTS = 5000,
    VN_FACTION_NAME_CHARS = 20,
    VN_FACTION_NONE = 4,
};

int VnGuildAdjustFactionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Create parameter: a pointer to the faction.
int VnGuildFactionConfirmProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The description text id the page shows now for a faction (0 or 1), 0
// for another faction.
unsigned VnGuildFactionDescription(unsigned faction);
