// Equipment-set options: the small window "InvEquipSet" whose four check
// boxes mirror flag preferences 13-16.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    INV_EQUIP_SET_CHILD_TEXT = 0,
    INV_EQUIP_SET_CHILD_CHECK_FIRST = 1,   // "CheckF1"-"CheckF4": children 1-4
    INV_EQUIP_SET_BOXES = 4,
    INV_EQUIP_SET_PREF_BASE = 12,          // box n mirrors flag preference 12 + n
    INV_EQUIP_SET_TEXT_TITLE = 1161,
    INV_EQUIP_SET_TEXT = 1162,
    INV_EQUIP_SET_TEXT_BOX = 1163,
    INV_EQUIP_SET_BOX_STYLES = 0x8000,
};

int GmInvEquipSetProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
