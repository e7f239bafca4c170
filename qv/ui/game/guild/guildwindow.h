// The guild window ("Guild" of the game view's window table), its
// navigation frame with the four pages and the frame a player without a
// guild sees (which is also the invitations page).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    // Children of the window.
    GUILD_WINDOW_CHILD_CONTENT = 0,         // navigation frame or the frame without a guild
    // Children of the navigation frame.
    GUILD_NAV_CHILD_GUILD = 0,              // "TxtGuild"
    GUILD_NAV_CHILD_STATUS = 1,             // "TxtStatus"
    GUILD_NAV_CHILD_TRAVEL = 2,             // "BtnTravel"
    GUILD_NAV_CHILD_PAGES = 3,              // "Pages"
    // Children of the frame without a guild (and of the invitations page).
    GUILD_INCOMING_CHILD_CREATE_TITLE = 0,  // "TxtCreateTitle"
    GUILD_INCOMING_CHILD_CREATE = 1,        // "TxtCreate"
    GUILD_INCOMING_CHILD_INVITE_MEMBER = 2, // "InviteMember"
    GUILD_INCOMING_CHILD_INVITE_GUEST = 3,  // "InviteGuest"
    // Pages of the navigation frame.
    GUILD_PAGE_ROSTER = 0,
    GUILD_PAGE_STATUS = 1,
    GUILD_PAGE_INVITATIONS = 2,
    GUILD_PAGE_ALLIANCE = 3,
    GUILD_PAGES = 4,
    // Invitation types of the lists.
    GUILD_INVITE_TYPE_ALLIANCE = 0,
    GUILD_INVITE_TYPE_GUEST = 1,
    GUILD_INVITE_TYPE_MEMBER = 2,
};

// Texts.
enum : unsigned {
    GUILD_STR_GUILD_NAME = 510,             // {7: name, 8: tag}
    GUILD_STR_TRAVEL_HALL = 511,
    GUILD_STR_LEAVE_HALL = 512,
    GUILD_STR_CREATE_TITLE = 526,
    GUILD_STR_CREATE = 527,
    GUILD_STR_PAGE_ALLIANCE = 533,
    GUILD_STR_PAGE_INVITATIONS = 534,
    GUILD_STR_PAGE_ROSTER = 535,
    GUILD_STR_PAGE_STATUS = 536,
    GUILD_STR_NONE = 537,
    GUILD_STR_NUMBER = 4,                   // {1: number}
    GUILD_STR_STATUS_LINE = 31242,
};

// Global UI messages of the guild client that the window and the
// navigation frame handle.
enum : unsigned {
    GUILD_WIN_MSG_ALLIANCE_ADDED = 0x100000C6,
    GUILD_WIN_MSG_ALLIANCE_REMOVED = 0x100000C7,
    GUILD_WIN_MSG_OWN_SET = 0x100000C9,
    GUILD_WIN_MSG_CLEARED = 0x100000CA,
    GUILD_WIN_MSG_COMPLETE = 0x100000CC,
    GUILD_WIN_MSG_ALLIANCE_GUILD = 0x100000CE,
    GUILD_WIN_MSG_ALLIANCE_GUILD_ADDED = 0x100000CF,
    GUILD_WIN_MSG_VALUE_A = 0x100000D0,
    GUILD_WIN_MSG_FACTION = 0x100000D2,
    GUILD_WIN_MSG_STATUS = 0x100000D5,      // {guild index, status}
    GUILD_WIN_MSG_VALUE_B = 0x100000DB,
    GUILD_WIN_MSG_VALUE_C = 0x100000DC,
    GUILD_WIN_MSG_TRANSACTION = 0x100000DD, // {transaction id, result code}
    GUILD_WIN_MSG_ALLIANCE_EMPTIED = 0x100000C8,
    GUILD_WIN_MSG_RANK = 0x100000CD,        // {the player's new rank}
    GUILD_WIN_MSG_HISTORY = 0x100000D1,     // {history event}
    GUILD_WIN_MSG_INVITE_ADDED = 0x100000D3,    // {invitation}
    GUILD_WIN_MSG_INVITE_DROPPED = 0x100000D4,  // {invitation index}
    GUILD_WIN_MSG_MEMBER_ADDED = 0x100000D6,    // {member}
    GUILD_WIN_MSG_MEMBER_REMOVED = 0x100000D7,  // {member id}
    GUILD_WIN_MSG_MEMBER_UPDATED = 0x100000D8,  // {member, previous update time, previous online status}
    GUILD_WIN_MSG_MOTD = 0x100000DA,        // {text, author}
    // Sent: whisper to a member {character name}.
    GUILD_WIN_MSG_WHISPER = 0x10000090,
    GUILD_WIN_MSG_REFRESHED = 0x100000DE,
    // Sent: travel to a guild's hall {16-byte guild identifier}, leave the
    // guild hall {}.
    GUILD_WIN_MSG_TRAVEL_HALL = 0x10000177,
    GUILD_WIN_MSG_LEAVE_HALL = 0x10000179,
};

enum : unsigned {
    GUILD_HALL_MAP_TYPE = 4,                // mission record word 3 of a guild hall
    GUILD_MAP_KIND_NO_HALL_TRAVEL = 1,      // mission record word 1 that forbids hall travel
    GUILD_STATUS_HALL = 40,                 // guild status from which a guild has a hall
};

// The map kind word: word 1 of the current map's mission record, or of the
// previous map's while the player observes.
uint32_t GuildWindowMapKind();
// In a guild hall (map type 4) with the own guild's flag bit 2 clear: hall
// travel leaves the hall.
bool GuildWindowLeavesHall();

int GmGuildProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GuildNavProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GuildIncomingProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
