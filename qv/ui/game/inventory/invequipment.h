// The equipment panel of the inventory window (child 7): the selected
// agent's equipment.  Interim until the panel is built: it logs "not
// built" once and shows nothing.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    INV_EQUIP_MSG_SET_AGENT = 70,       // param1 agent id
    INV_EQUIP_NOTIFY_6 = 6,
    INV_EQUIP_NOTIFY_7 = 7,
};

int GmInvEquipmentProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
