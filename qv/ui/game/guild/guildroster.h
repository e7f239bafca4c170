// Guild roster: page 0 of the guild window's navigation frame.  The guild's
// tabard and its members in collapsible categories by rank; officers and
// the leader also see the invited players and guests with the invitation
// editors.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

struct GuildMember;

enum : unsigned {
    // Children of the roster page.
    GUILD_ROSTER_CHILD_MEMBERS = 0,         // "Members"
    GUILD_ROSTER_CHILD_TABARD = 1,          // "Tabard"
    // Children of a member entry.
    GUILD_MEMBER_CHILD_MENU = 0,
    GUILD_MEMBER_CHILD_NAME = 1,
    GUILD_MEMBER_CHILD_STATUS = 2,
    GUILD_MEMBER_CHILD_CONFIRM = 3,
    // Member list messages.
    GUILD_MEMBER_LIST_MSG_ADD = 70,         // param1 const GuildMember*
    GUILD_MEMBER_LIST_MSG_ADD_BATCH = 71,   // param1 const GuildMember*
    GUILD_MEMBER_LIST_MSG_TITLES = 72,
    GUILD_MEMBER_LIST_MSG_REMOVE = 73,      // param1 member id
    GUILD_MEMBER_LIST_MSG_UPDATE = 74,      // param1 const GuildMember*
    GUILD_MEMBER_LIST_MSG_CLEAR_SELECTION = 75,
    GUILD_MEMBER_LIST_MSG_WANT_INVITED = 76,    // param1 flag
    GUILD_MEMBER_LIST_MSG_SELECTION = 77,   // param2 uint32_t* member id
    GUILD_MEMBER_LIST_MSG_TIME = 78,
    // Member entry messages.
    GUILD_MEMBER_MSG_GET_ONLINE = 72,       // param2 uint32_t*
    GUILD_MEMBER_MSG_SHOW = 73,             // param1 const GuildMember*
    GUILD_MEMBER_MSG_TIME = 74,             // param1 time
    // Colours of a member's name and status.
};
constexpr uint32_t GUILD_MEMBER_COLOR_ONLINE = 0xFFFFEAB8;
constexpr uint32_t GUILD_MEMBER_COLOR_OFFLINE = 0xFFA0A0A0;

// Whether member a goes after member b in its category: online members by
// character name, then offline members most recently online first, then
// members without an offline time.
bool GuildMemberAfter(const GuildMember* a, const GuildMember* b, unsigned now);

int GuildRosterProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GuildMemberListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GuildMemberCategoryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GuildMemberProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GuildMemberTipProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
