// The item client: what the game server has told this client about items,
// the inventories and bags that hold them, the equipment sets and gold, the
// merchant pages, the item timers and the requests the interface sends.
//
// The state lives per property context (slot 16); every function fetches it
// on each call.  The receive handlers (itemclimsg.cpp) change it and tell
// the interface through global UI messages whose first parameter points at
// a record of 32-bit values (ITEM_UI_*).  Item ids come from the server:
// the read functions below that say they need an existing item assert and
// answer a zero value for one the table does not hold.
#pragma once
#include <stdint.h>

#include "net/const/itemtype.h"
#include "qv/const/constattrib.h"      // CHAR_ATTRIBS

enum : unsigned {
    ITEM_COLOR_ANY = 11,             // a component of this colour fits any base colour
    ITEM_BAG_SLOTS = 21,             // also "no bag slot"
    ITEM_BAG_SLOT_BASIC_FIRST = 0,
    ITEM_BAG_SLOT_BASIC_LAST = 4,
    ITEM_BAG_SLOT_TYPE5 = 5,
    ITEM_BAG_SLOT_TYPE3 = 6,
    ITEM_BAG_SLOT_STORAGE_FIRST = 7,
    ITEM_PLAYER_EQUIP_SETS = 4,
    ITEM_EQUIP_SET_MASK = 0xF,
    ITEM_DYE_MIX_MAX = 4,
    ITEM_UPGRADE_SLOTS = 3,
    ITEM_UPGRADE_SLOTS_MAX = 4,
    ITEM_EQUIP_SPEC_ENTRIES = 7,
    ITEM_MARKET_PAGES = 6,
    ITEM_AGENT_DEF = 4,              // agent definition of items lying in the world

    // Bag types.
    ITEM_BAG_TYPE_BASIC = 1,
    ITEM_BAG_TYPE_EQUIP = 2,
    ITEM_BAG_TYPE_SLOT6 = 3,
    ITEM_BAG_TYPE_STORAGE = 4,
    ITEM_BAG_TYPE_SLOT5 = 5,
    ITEM_BAG_TYPE_NONE = 7,
};

// Item flags (the data record's flags word) that the item client reads.
enum : uint32_t {
    ITEM_FLAG_COMPOSITE = 0x4,       // the file id is a composite model
    ITEM_FLAG_KIND_ID_OUT = 0x40,    // selects which kind-id reader answers
    ITEM_FLAG_NOT_SINGLE = 0x80,
    ITEM_FLAG_ASSIGNABLE = 0x2000,   // cleared by message 349
    ITEM_FLAG_TWO_HANDED = 0x200000,
    ITEM_FLAG_PVP_INDEX = 0x10000000,
    ITEM_FLAG_CUSTOM_COLOR = 0x20000000,
    ITEM_FLAG_EXTRA_TEXT = 0x40000000,
};

// Item codes: bits 20-29 identifier, 8-17 a 10-bit value, 0-17 an argument.
enum : uint32_t {
    ITEM_CODE_TERMINATOR = 0xC0000000,
    ITEM_CODES_MAX = 64,
};

// Global UI messages of the item client.
enum : unsigned {
    ITEM_UI_BAG_ADDED = 0x100000E1,        // {inventory, bag slot, bag item or 0}
    ITEM_UI_BAG_COMPACTED = 0x100000E2,    // {inventory, bag slot}
    ITEM_UI_BAGS_SWAPPED = 0x100000E3,     // {inventory, bag slot 1, bag slot 2}
    ITEM_UI_BAG_REMOVED = 0x100000E4,      // {inventory, bag slot}
    ITEM_UI_BAG_RESIZED = 0x100000E5,      // {inventory, bag slot, size}
    ITEM_UI_SET_CURRENT = 0x100000E7,      // {inventory, set}
    ITEM_UI_319 = 0x100000E8,              // {0, value}
    ITEM_UI_SET_CHANGED = 0x100000E9,      // {inventory, set}
    ITEM_UI_GOLD = 0x100000EA,             // {inventory, gold carried}
    ITEM_UI_GOLD_STORAGE = 0x100000EB,     // {inventory, gold stored}
    ITEM_UI_ITEM_PLACED = 0x100000EC,      // {inventory, item, bag slot, slot}
    ITEM_UI_EQUIP_SHOWN = 0x100000ED,      // {inventory, item, equipment slot, shown}
    ITEM_UI_SET_MASK = 0x100000EE,         // {inventory, item, set mask}
    ITEM_UI_ITEM_REMOVED = 0x100000EF,     // {inventory, item, bag slot, slot}
    ITEM_UI_EQUIP_REMOVED = 0x100000F0,    // {inventory, item, equipment slot}
    ITEM_UI_313 = 0x100000F1,
    ITEM_UI_314 = 0x100000F2,
    ITEM_UI_MARKET_PAGE = 0x100000F3,      // {page}
    ITEM_UI_351 = 0x100000F5,
    ITEM_UI_ITEM_NEW = 0x100000F6,         // {item}
    ITEM_UI_ITEM_GONE = 0x100000F7,        // {item}
    ITEM_UI_EQUIP_SPEC = 0x100000F8,       // {inventory}
    ITEM_UI_ITEM_SAME = 0x100000F9,        // {item}
    ITEM_UI_359 = 0x100000FB,
    ITEM_UI_360 = 0x100000FC,
    ITEM_UI_361 = 0x100000FD,
    ITEM_UI_362 = 0x100000FE,
    ITEM_UI_363 = 0x100000FF,
    ITEM_UI_344 = 0x10000101,
    ITEM_UI_ITEM_CHANGED = 0x10000104,     // {item}
    ITEM_UI_FILES_PRESENT = 0x10000105,    // {item}
    ITEM_UI_366 = 0x10000106,
    ITEM_UI_365 = 0x10000107,
    ITEM_UI_367 = 0x10000108,
    ITEM_UI_368 = 0x10000109,
    ITEM_UI_369 = 0x1000010A,
};

// An item's data record (16 bytes).
struct ItemCliData {
    uint32_t fileId;     // model file, or a composite id with ITEM_FLAG_COMPOSITE
    uint8_t type;        // item type, below ITEM_TYPES
    uint8_t material;
    uint16_t dyeColor;   // packed dye colour
    uint32_t value;      // unit value in gold
    uint32_t flags;      // ITEM_FLAG_*
};
static_assert(sizeof(ItemCliData) == 16, "item data record");

// ---- item types (no context) ----
unsigned ItemCliGetTypeEquipSlot(unsigned type);

// ---- context ----
// Destroys every inventory, bag and item, empties the file table (its
// notices off) and frees the merchant pages.
void ItemCliReset();
void ItemCliEnableFileNotify();

// ---- items ----
bool ItemCliValidate(unsigned itemId);
// The item's data record; an item the table does not hold asserts "item"
// and answers a zeroed record.
const ItemCliData& ItemCliGetData(unsigned itemId);
unsigned ItemCliGetItemQuantity(unsigned itemId);
unsigned ItemCliGetItemFormula(unsigned itemId);
unsigned ItemCliGetItemField(unsigned itemId);
unsigned ItemCliGetItemEquipSetMask(unsigned itemId);
unsigned ItemCliGetItemColorIndex(unsigned itemId);
unsigned ItemCliGetItemSlotMask(unsigned itemId);
unsigned ItemCliGetItemInventoryId(unsigned itemId);
unsigned ItemCliGetItemBagSlot(unsigned itemId);
unsigned ItemCliGetItemEquipSlot(unsigned itemId);
unsigned ItemCliGetItemWord(unsigned itemId);
void ItemCliGetBagOfItem(unsigned itemId, unsigned* outBagSlot, unsigned* outItemCount);
bool ItemCliIsSingleItem(unsigned itemId);
bool ItemCliCanUse(unsigned itemId);
bool ItemCliHasCustomText(unsigned itemId);
unsigned ItemCliIsInInventory(unsigned itemId);
bool ItemCliGetKindIdIfKnown(unsigned itemId, unsigned* outValue);
bool ItemCliGetKindIdOut(unsigned itemId, unsigned* outValue);
unsigned ItemCliGetModifierA(unsigned itemId);
// The four texts of entry `entry` of the item's book; false with four nulls
// when the book or the entry is beyond the table.
bool ItemCliGetModifierRow(unsigned itemId, unsigned entry, const wchar_t* outTexts[4]);
unsigned ItemCliGetItemArgbB(unsigned itemId);
unsigned ItemCliGetModifierB(unsigned itemId);
unsigned ItemCliGetItemColors(unsigned itemId, unsigned* outSecond);
unsigned ItemCliGetItemMod592(unsigned itemId);
unsigned ItemCliGetItemArgbC(unsigned itemId);
unsigned ItemCliGetItemMod603(unsigned itemId);
unsigned ItemCliGetItemMod606(unsigned itemId);
unsigned ItemCliGetItemColor(unsigned itemId);
unsigned ItemCliGetPvpItemIndex(unsigned itemId);
bool ItemCliGetPvpItemInfo(unsigned pvpItemIndex, unsigned* outAttribute, unsigned* outValue);
bool ItemCliCanCombine(unsigned baseItemId, unsigned componentItemId);
const wchar_t* ItemCliGetElementName(unsigned element);
bool ItemCliIsIndexBelow5(unsigned bagSlot);
// The item's composed texts (null before its detail).
const wchar_t* ItemCliGetItemName(unsigned itemId);
const wchar_t* ItemCliGetItemSingleName(unsigned itemId);
const wchar_t* ItemCliGetItemDescription(unsigned itemId);
const wchar_t* ItemCliGetItemCustomText(unsigned itemId);
unsigned ItemCliGetItemGoldTag(unsigned itemId);
// The item's codes, terminator included (0 and null before its detail).
const uint32_t* ItemCliGetItemCodes(unsigned itemId, unsigned* outCount);
bool ItemCliIsDetailHigh(unsigned itemId);
bool ItemCliIsAssigned(unsigned itemId);
unsigned ItemCliGetItemAgent(unsigned itemId);

// ---- inventories ----
bool ItemCliHasLocalInventory();
unsigned ItemCliGetLocalInventoryId();
uint32_t ItemCliGetGold();
uint32_t ItemCliGetGoldStorage();
unsigned ItemCliCountStorageBags();
unsigned ItemCliGetActiveEquipSet();
struct ItemCliEquipSet {
    uint32_t primary;
    uint32_t secondary;
};
void ItemCliGetEquipSetItems(unsigned set, ItemCliEquipSet* out);
unsigned ItemCliGetBagIdAtSlot(int bagSlot);
unsigned ItemCliCountBagItems(unsigned bagSlot);
unsigned ItemCliGetBagSlotItem(unsigned bagSlot);
unsigned ItemCliGetBagSize(unsigned bagSlot);
// Writes each slot's item id or 0 (up to maxIds; *outCount the bag's size,
// 0 when there is no bag at the slot).
void ItemCliEnumBag(unsigned bagSlot, uint32_t* outIds, unsigned maxIds, unsigned* outCount);
unsigned ItemCliGetNextItem(unsigned kindId, unsigned prevItemId);
void ItemCliListInventoryItems(unsigned inventoryId, unsigned max, uint32_t* outIds, unsigned* outCount);
// outShown (may be null): whether the item shows on the figure.
unsigned ItemCliGetEquippedItem(unsigned inventoryId, unsigned equipSlot, unsigned* outShown);
// The inventory's equipment record: a count and seven entries of
// {equipment slot, PvP item index, unlock count, three unlock ids, colour}.
struct ItemCliEquipSpec {
    uint32_t count;
    uint32_t entries[ITEM_EQUIP_SPEC_ENTRIES][7];
};
unsigned ItemCliGetInventoryExtra(unsigned inventoryId, ItemCliEquipSpec* out);
bool ItemCliHasInventoryExtra(unsigned inventoryId);
void ItemCliResetInventoryExtra(unsigned inventoryId);
