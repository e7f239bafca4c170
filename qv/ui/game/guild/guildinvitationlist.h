// Guild invitations: the list of the waiting invitations of one type
// (create parameter: the type) with Accept and Decline, its entries with a
// guest invitation's countdown, and the invitation editor with which
// officers and leaders invite a guild, a guest or a new member for gold.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    // Children of the list.
    GUILD_INVITE_LIST_CHILD_HEADER = 0,     // "TxtHeader"
    GUILD_INVITE_LIST_CHILD_LIST = 1,       // "ListInvites"
    GUILD_INVITE_LIST_CHILD_ACCEPT = 2,     // "BtnAccept"
    GUILD_INVITE_LIST_CHILD_DECLINE = 3,    // "BtnDecline"
    // Children of an entry.
    GUILD_INVITE_CHILD_GUILD = 0,           // "TxtGuild"
    GUILD_INVITE_CHILD_INVITER = 1,         // "TxtInviter"
    GUILD_INVITE_CHILD_TIME = 2,            // "TxtTime" (guest invitations)
    GUILD_INVITE_CHILD_SELECT = 3,          // "Select"
    // Children of the editor.
    GUILD_INVITE_EDIT_CHILD_BUTTON = 0,     // "BtnInvite"
    GUILD_INVITE_EDIT_CHILD_EDIT = 1,       // "EditInvite"
    GUILD_INVITE_EDIT_CHILD_GOLD = 2,       // "Gold"
    GUILD_INVITE_EDIT_CHILD_ERROR = 3,      // too little gold
    GUILD_INVITE_EDIT_CHILD_CONFIRM = 4,    // the confirmation box
    // A guest may visit for eight hours.
    GUILD_GUEST_MINUTES = 480,
    GUILD_STR_GUEST_HOURS = 519,            // {1: hours}
    GUILD_STR_GUEST_MINUTES = 520,          // {1: minutes}
};

// Texts and limits of an invitation type.
struct GuildInviteDef {
    uint32_t goldCost;
    unsigned shortGoldText;     // {10: missing gold, 8: name}
    unsigned maxChars;
    unsigned hintText;          // 100298: none
    unsigned transaction;
    unsigned confirmText;       // {10: cost, 8: name}
};
// The row of a type; null (after an assertion) for any other.
const GuildInviteDef* GuildInviteGetDef(unsigned inviteType);

// A guest invitation's remaining time after elapsed minutes: whole hours
// rounded up from 60 minutes on, else minutes (hours 0).
void GuildInviteGuestTime(uint32_t elapsedMinutes, unsigned* hours, unsigned* minutes);

int GuildInvitationListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GuildInvitationProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GuildInviteEditProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
