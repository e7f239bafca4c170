// PvP item and PvP unlock records: the items a player may equip without
// owning them, and the unlocks that make them available.
#pragma once
#include <stdint.h>

enum : unsigned {
    ITEM_PVP_ITEM_COUNT = 340,
    ITEM_PVP_UNLOCK_COUNT = 390,
};

// What the interface reads of a PvP item: its model file, item flags and
// dye tint.
struct ConstItemPvp {
    uint32_t fileId;
    uint32_t itemFlags;
    uint32_t tint;
};

// What the interface reads of a PvP unlock: its model file and item flags.
struct ConstItemPvpUnlock {
    uint32_t fileId;
    uint32_t itemFlags;
};

// The record of an index, or null.
const ConstItemPvp* ConstItemPvpGet(unsigned index);
const ConstItemPvpUnlock* ConstItemPvpGetUnlock(unsigned unlockIndex);
