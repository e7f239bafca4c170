// PvP item and PvP unlock records: the items a player may equip without
// owning them, and the unlocks that make them available.
#pragma once
#include <stdint.h>

enum : unsigned {
    ITEM_PVP_ITEM_COUNT = 340,
    ITEM_PVP_UNLOCK_COUNT = 390,
    ITEM_PVP_PROFESSION_ANY = 11,
};

struct ConstItemPvp {
    uint32_t key;
    uint32_t nameTextId;
    uint32_t itemType;
    uint32_t fileId;             // the item's model
    uint32_t profession;         // ITEM_PVP_PROFESSION_ANY = any
    uint32_t itemFlags;
    uint32_t itemCode;
    uint32_t codeCount;
    const uint32_t* codes;       // further item codes
};

struct ConstItemPvpUnlock {
    uint32_t key;
    uint32_t nameTextId;
    uint32_t kind;               // the item type the upgrade applies to
    uint32_t chapter;            // the chapter whose bit the account needs
    uint32_t bytes;              // four bytes: the upgrade's kind mask
    uint32_t itemFlags;
    uint32_t profession;         // ITEM_PVP_PROFESSION_ANY = any
    uint32_t unlockId;
    uint32_t valueCount;
    const uint32_t* values;
};

// The record of an index; asserts and answers record 0 for one out of range.
const ConstItemPvp* ConstItemPvpGet(unsigned index);
const ConstItemPvpUnlock* ConstItemPvpGetUnlock(unsigned unlockIndex);
