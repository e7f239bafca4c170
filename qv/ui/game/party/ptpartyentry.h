// The roster row of an invitation: the other party named by its leader,
// its member count and a tool tip listing its members.  Rows of incoming
// invitations have style 0x8000; the others are outgoing.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    PT_INVITE_CHILD_NAME = 0,
    PT_INVITE_CHILD_SELECTION = 1,
    PT_INVITE_CHILD_COUNT = 2,
    PT_INVITE_ROW_INCOMING = 0x8000,
    PT_INVITE_COLOR_SELECTED = 0xFFFFEAB8,
    PT_INVITE_COLOR_PLAIN = 0xFFF0F0F0,
    PT_INVITE_MSG_PERSON = 0x100000B2,      // {kind 3 or 6, player id}
    PT_INVITE_MSG_TARGET = 0x10000020,      // the player's new target agent
    PT_INVITE_TEXT_COUNT = 1221,            // number 1
};

// Create parameter: the other party's id.
int PtInviteRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The text of the tool tip of a party's invitation: its players (each
// followed by that player's heroes) and henchmen, one per line.
const wchar_t* PtInviteTipText(uint32_t partyId);
