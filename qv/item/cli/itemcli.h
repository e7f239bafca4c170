// The item client: the items the game server tells this client about.
// So far only the item data lookup exists, and with no item table yet it
// knows no item.
#pragma once
#include <stdint.h>

// An item's data record (16 bytes).
struct ItemCliData {
    uint32_t fileId;     // model file, or a composite id with ITEM_FLAG_COMPOSITE
    uint8_t type;        // item type
    uint8_t tint;        // dye tint
    uint16_t colour;     // packed dye colour
    uint32_t extra;
    uint32_t flags;      // 0x4 composite, 0x200000 held in both hands, 0x20000000 custom colour
};
static_assert(sizeof(ItemCliData) == 16, "item data record");

// Whether the item is in the item table.
bool ItemCliItemExists(unsigned itemId);
// The item's data record; an unknown item gives a zeroed record.
ItemCliData ItemCliGetData(unsigned itemId);
