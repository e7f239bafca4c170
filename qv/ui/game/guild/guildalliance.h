// Guild alliance page: page 3 of the guild window's navigation frame.  The
// guilds of the player's alliance by standing, the alliance leader's
// tabard, the buttons that remove a guild, leave the alliance, cancel an
// alliance invitation, leave the guild hall or travel to a guild's hall,
// and the alliance invitations while some are waiting.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    // Children of the page.
    GUILD_ALLIANCE_CHILD_LIST = 0,
    GUILD_ALLIANCE_CHILD_TABARD = 1,
    GUILD_ALLIANCE_CHILD_INVITES = 2,       // "InviteList"
    GUILD_ALLIANCE_CHILD_REMOVE = 3,
    GUILD_ALLIANCE_CHILD_LEAVE = 4,
    GUILD_ALLIANCE_CHILD_LEAVE_HALL = 5,
    GUILD_ALLIANCE_CHILD_CANCEL = 6,
    GUILD_ALLIANCE_CHILD_TRAVEL = 7,
    GUILD_ALLIANCE_CHILD_CONFIRM = 8,
    // Children of an alliance member entry.
    GUILD_ALLIANCE_MEMBER_CHILD_SELECT = 0,     // "Selection"
    GUILD_ALLIANCE_MEMBER_CHILD_TABARD = 1,     // "Tabard"
    GUILD_ALLIANCE_MEMBER_CHILD_FACTION = 2,    // "TxtFaction"
    GUILD_ALLIANCE_MEMBER_CHILD_TITLE = 3,      // "TxtTitle"
    GUILD_ALLIANCE_MEMBER_CHILD_DATE = 4,       // "TxtJoinDate"
    // Standings in the alliance.
    GUILD_STANDING_INVITED = 1,
    GUILD_STANDING_MEMBER = 2,
    GUILD_STANDING_LEADER = 3,
};

int GuildAllianceProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GuildAllianceListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GuildAllianceCategoryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GuildAllianceMemberProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
