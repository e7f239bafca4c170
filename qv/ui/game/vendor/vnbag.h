// The bag selection row of the player inventory view: one toggle button per
// group of the view (the equipped items, then carried bags 0-4) choosing
// which groups the view shows.  The choice for bags 0-4 is kept in the
// preferences, and written only when the player clicks a button: a bag
// placed or removed checks or unchecks its button without touching it.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    VN_BAG_PREF_NONE = 93,              // PREF_FLAGS: a bag index without a preference flag
    VN_BAG_EQUIPPED = 21,               // ITEM_BAG_SLOTS: the bag index of the equipped items
    VN_BAG_CARRIED = 5,                 // carried bags 0-4

    // Row styles: the equipped items' button starts checked.
    VN_BAG_SELECT_STYLE_EQUIPPED = 0x1000,

    // Row class message: VnBagSelectIsBagShown.
    VN_BAG_SELECT_MSG_IS_SHOWN = 70,    // param1 bag index, param2 bool*

    // Row notifications to the parent (param1 bag index).
    VN_BAG_SELECT_NOTIFY_ON = 6,
    VN_BAG_SELECT_NOTIFY_OFF = 7,

    // Button class messages.
    VN_BAG_BUTTON_MSG_METRICS = 80,     // param2 float[2] width, height
    VN_BAG_BUTTON_MSG_SET_BAG = 81,     // param1 bag index

    VN_BAG_BUTTON_SIZE = 32,
    VN_BAG_ART = 116978,                // 20 cells of 32 x 32
    VN_BAG_ART_HOVER = 134700,
};

// The preference flag of a bag: bags 0-3 61-64, bag 4 79; VN_BAG_PREF_NONE
// for any other.
unsigned VnBagPrefFlag(unsigned bag);

// The image cell of a bag button: base by bag (0 and 4: 0, 1: 4, 2: 8,
// 3: 12, equipped: 16) plus the state (disabled 1, else checked 2 +
// pressed 1).
unsigned VnBagButtonCell(unsigned bag, bool enabled, bool checked, bool pressed);

// The row (create styles from the view's create record) and its buttons.
int VnBagSelectProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int VnBagButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// Whether the button of a bag index is checked (false without one).
bool VnBagSelectIsBagShown(unsigned row, unsigned bag);
