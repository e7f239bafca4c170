// The equipment panel of the inventory window (child 7): the equipment of
// one agent, the player's character or one of the player's heroes, as the
// window's roster chooses.  A background by agent, the agent's doll, nine
// equipment slots, the guild cape, the carried gold, the four visibility
// controls, the equipment-template menu and the buttons of the
// equipment-set options and the PvP item window.  An item is equipped by
// dropping it on a slot whose class it matches: the panel broadcasts the
// use (0x1000019D) and redraws when the item client reports the change.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    INV_EQUIP_MSG_SET_AGENT = 70,       // param1 agent id
    INV_EQUIP_MSG_GET_STATE = 71,       // param1 GmInvEquipState* out (tests)
    INV_EQUIP_NOTIFY_6 = 6,             // the equipment-set button was pressed
    INV_EQUIP_NOTIFY_7 = 7,             // the PvP item button was pressed

    // Children.
    INV_EQUIP_CHILD_BACKGROUND = 0,
    INV_EQUIP_CHILD_CONFIG_SETS = 1,
    INV_EQUIP_CHILD_DOLL = 2,
    INV_EQUIP_CHILD_SLOT_FIRST = 3,     // equipment slot s is child s + 3
    INV_EQUIP_CHILD_GOLD = 13,
    INV_EQUIP_CHILD_PVP_ITEM = 14,
    INV_EQUIP_CHILD_CAPE = 15,
    INV_EQUIP_CHILD_SAVE_LOAD = 16,
    INV_EQUIP_CHILD_VIS_FIRST = 17,     // visibility part p is child p + 17

    // Background art by agent and the cape's threshold.
    INV_EQUIP_ART_PLAYER = 134757,
    INV_EQUIP_ART_HERO = 229440,
    INV_EQUIP_CAPE_STATUS = 20,
    INV_EQUIP_KIND_OCCUPIED = 16,
    INV_EQUIP_KIND_NO_CAPE = 17,
    INV_EQUIP_KIND_CAPE = 18,
    INV_EQUIP_TEXT_NO_CAPE = 805,
    INV_EQUIP_TEXT_CAPE = 804,
};

// The background kind of an empty equipment slot (0-8).
unsigned GmInvEquipEmptyKind(unsigned equipSlot);

int GmInvEquipmentProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
struct GmInvEquipState {
    uint32_t agent;
    uint32_t items[9];
};
// The agent the panel shows and the item id shown in each of its nine
// slots (tests).
bool GmInvEquipmentGetState(unsigned frameId, uint32_t* agent, uint32_t items[9]);
