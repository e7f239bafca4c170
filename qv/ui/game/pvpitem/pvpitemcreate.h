// The PvP item creation window "PvpItemCreate" (row 38 of the game view's
// window table): for the controlled character or one of its heroes, one
// page per equipment category with a PvP item list, up to three upgrade
// lists and a dye colour; the create button asks the item client to make
// the chosen item (game message 141) and, optionally, to equip it.  What
// the agent wears as PvP equipment (the inventory's equipment record, asked
// for with game message 140 on every opening and agent change) preselects
// every page.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    PVP_CREATE_CHILD_POSSE = 0,
    PVP_CREATE_CHILD_CREATE = 1,
    PVP_CREATE_CHILD_EQUIP = 2,
    PVP_CREATE_CHILD_PAGES = 3,
    PVP_CREATE_CHILD_NO_EQUIP = 4,
    PVP_CREATE_CHILD_INFO = 6,          // text 70164
    PVP_CREATE_CHILD_CONFIRM = 7,       // text 55532

    PVP_PAGE_CHILD_COLOR = 0,
    PVP_PAGE_CHILD_LABEL = 2,
    PVP_PAGE_CHILD_UPGRADES_C = 3,
    PVP_PAGE_CHILD_ITEMS = 4,
    PVP_PAGE_CHILD_UPGRADES_A = 5,
    PVP_PAGE_CHILD_UPGRADES_B = 6,

    PVP_PAGE_MSG_REFRESH = 70,
    PVP_PAGE_MSG_CHOICE = 71,           // param2 PvpItemChoice*
    PVP_PAGE_MSG_SET_AGENT = 72,        // param1 agent id
    PVP_PAGE_MSG_SELECT_COLOR = 73,     // param1 colour index
    PVP_PAGE_NOTIFY_COLOR = 6,          // param1 colour index
    PVP_PAGE_NOTIFY_LIST = 7,

    PVP_CREATE_NO_EQUIP_MARKER = 255,
    PVP_COLORS = 8,
};

// The choice of a page (message 71).
struct PvpItemChoice {
    uint32_t pvpIndex;
    uint32_t upgrades[3];   // lists 5, 6 and 3
    uint32_t color;
};

// Create parameter of a page.
struct PvpItemPageCreate {
    uint32_t agent;
    uint32_t category;
};

// The profession of an agent: the controlled character's or a hero's; 11
// (no subject) otherwise.
unsigned PvpItemGetAgentProfession(uint32_t agent);
// The dye colour id of a page's colour index.
uint32_t PvpItemColorOf(unsigned colorIndex);

int GmPvpItemCreateProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int PvpItemCreatePageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
