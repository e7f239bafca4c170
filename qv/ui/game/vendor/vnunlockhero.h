// The hero unlock page of the merchant window (service 14): heroes
// unlocked for the account with unlock points.
//
// The offer arrives as 0x100000B5 (game message 0x78): one record per
// hero with its profession, its two model values and whether it is
// unlocked.  The page lists the heroes (name, profession, price or
// "unlocked"), shows the selected one as a 3-D doll with its name,
// profession and description, and unlocks it: game message 66 with
// 0x0E000000 | hero.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    // Page children.
    VN_UHERO_CHILD_TEXT = 0,            // "TxtHelp", text 54517
    VN_UHERO_CHILD_POINTS = 1,          // "TxtPoints", text 1070
    VN_UHERO_CHILD_SELECTION = 2,       // "TxtSelection": the selection's price or state
    VN_UHERO_CHILD_LIST = 3,            // "Heroes": the hero list control
    VN_UHERO_CHILD_UNLOCK = 4,          // "BtnUnlock", text 35046
    VN_UHERO_CHILD_CLOSE = 5,           // "BtnClose", text 967
    VN_UHERO_CHILD_ERROR = 6,

    // Hero list children, messages and notifications.
    VN_UHERO_LIST_CHILD_DETAIL = 0,
    VN_UHERO_LIST_CHILD_VIEW = 1,
    VN_UHERO_LIST_MSG_ADD = 70,         // param1 const CharHeroUnlockEntry*
    VN_UHERO_LIST_MSG_DEFINITION = 71,  // param1 hero, param2 VnHeroDefinition*
    VN_UHERO_LIST_MSG_UNLOCKED = 72,    // param1 hero
    VN_UHERO_LIST_NOTIFY_DOUBLE = 6,
    VN_UHERO_LIST_NOTIFY_SELECTION = 7, // param1 hero, 0 none

    // Entry children and messages.
    VN_UHERO_ENTRY_CHILD_NAME = 0,
    VN_UHERO_ENTRY_CHILD_PRICE = 2,
    VN_UHERO_ENTRY_CHILD_HIGHLIGHT = 3,
    VN_UHERO_ENTRY_MSG_DESELECT = 70,
    VN_UHERO_ENTRY_MSG_SELECT = 71,
    VN_UHERO_ENTRY_MSG_DEFINITION = 72, // param2 VnHeroDefinition*
    VN_UHERO_ENTRY_MSG_UNLOCKED = 73,

    // Detail children and messages.
    VN_UHERO_DETAIL_CHILD_DOLL = 0,
    VN_UHERO_DETAIL_CHILD_NAME = 1,
    VN_UHERO_DETAIL_CHILD_PROFESSION = 2,
    VN_UHERO_DETAIL_CHILD_DESC = 3,
    VN_UHERO_DETAIL_MSG_CLEAR = 70,
    VN_UHERO_DETAIL_MSG_SHOW = 71,      // param1 const VnHeroDefinition*

    VN_UHERO_REQUEST = 0x0E000000,      // | hero: game message 66
    VN_UHERO_FLAG_UNLOCKED = 0x2,
    VN_UHERO_COLOR_SHORT = 0xFFFC423B,
    VN_UHERO_COLOR = 0xFFF0F0F0,
    VN_UHERO_COLOR_UNLOCKED = 0xFFA0A0A0,
};

// What an entry hands out about its hero.
struct VnHeroDefinition {
    uint32_t hero;
    uint32_t profession;
    uint32_t modelB;
    uint32_t modelA;
    uint32_t price;
    uint32_t flags;
};

int VnUnlockHeroProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
