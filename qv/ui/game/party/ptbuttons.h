// The party window's small buttons: the four party buttons (remove, leave,
// the game view's notice button and search), the party mode group (two
// toggle buttons and a label), the invite button of the invite panel and
// the mark button of the own player row's menu.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    PARTY_BUTTON_REMOVE = 0,
    PARTY_BUTTON_LEAVE = 1,
    PARTY_BUTTON_NOTIFY = 2,
    PARTY_BUTTON_SEARCH = 3,
    PARTY_BUTTON_TYPES = 4,

    // Class messages of a party button.
    PT_BUTTON_MSG_SELECTION = 81,       // param1 = const PtSelection*
    PT_BUTTON_MSG_ACT = 82,             // act as if pressed (also the invite button)
    PT_BUTTON_MSG_GET_TIP = 83,         // param2 = unsigned*: the current tool tip's text id
    // Notifications of a party button.
    PT_BUTTON_NOTIFY_PRESSED = 9,
    PT_BUTTON_NOTIFY_SHOWN = 10,        // the remove or leave button's rule ran

    // Class message of the mode group: update.
    PT_MODE_GROUP_MSG_UPDATE = 70,
    PT_MODE_GROUP_CHILD_ON = 0,
    PT_MODE_GROUP_CHILD_OFF = 1,
    PT_MODE_GROUP_CHILD_TEXT = 2,

    // Global UI messages raised by the buttons.
    PT_MSG_NOTIFY_BUTTON = 0x1000019F,
    PT_MSG_SEARCH_TOGGLE = 0x100001A8,

    // Art.
    PT_ART_MODE_BUTTONS = 293027,       // 128 x 64, six 22 x 22 images
    PT_ART_BUTTON_HIGHLIGHT = 152636,   // 32 x 32
    PT_ART_INVITE_BUTTONS = 301079,     // 256 x 64, 21 images of 22 x 22
    PT_ART_MARK_BACKGROUND = 293022,    // 64 x 64, three 24 x 24 images
};

// Create parameter: the type (PARTY_BUTTON_*).
int PtPartyButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The text id of a party button's current tool tip.
unsigned PtPartyButtonGetTip(unsigned frameId);
int PtModeGroupProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Create parameter: the value (0 or 1) the button sets.
int PtModeButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int PtInviteButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The mark button of the own player row's menu (the menu's button, and the
// icon of its two items): draws the local player's mark, set or clear.
// Create parameter: pointer to the item (0 the button, 1 set, 2 clear).
int PtMemberMarkButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
