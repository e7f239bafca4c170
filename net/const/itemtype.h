// Item type table: for each item type the equipment slot it is worn in, the
// text id of its name, the type groups it belongs to and the kinds of
// upgrade component it takes.  Constant; read without a lock from any thread.
#pragma once
#include <stdint.h>

enum : unsigned {
    ITEM_TYPES = 46,
    ITEM_EQUIP_SLOTS = 9,           // slot 9: not worn
    ITEM_TYPE_NAME_NONE = 100298,   // text id of a type without a name

    ITEM_TYPE_BAG = 3,
    ITEM_TYPE_COMPONENT = 8,
};

// Flag bits of a type record.
enum : uint32_t {
    ITEM_TYPE_FLAG_GROUP_40 = 0x001,
    ITEM_TYPE_FLAG_GROUP_0 = 0x002,
    ITEM_TYPE_FLAG_GROUP_41 = 0x004,
    ITEM_TYPE_FLAG_GROUP_38 = 0x008,
    ITEM_TYPE_FLAG_GROUP_39 = 0x010,
    ITEM_TYPE_FLAG_GROUP_37 = 0x020,
    ITEM_TYPE_FLAG_KIND_A = 0x040,          // takes components of kind A
    ITEM_TYPE_FLAG_KIND_B = 0x080,
    ITEM_TYPE_FLAG_KIND_C = 0x100,
    ITEM_TYPE_FLAG_KIND_C_NEEDS_400 = 0x200, // kind C only on a base item flagged 0x400
    ITEM_TYPE_FLAG_400 = 0x400,             // carried by the table, read by no rule here
};

// Item flag words that tell a component's kind.
enum : uint32_t {
    ITEM_COMPONENT_KIND_A = 0x4000000,
    ITEM_COMPONENT_KIND_B = 0x10000,
    ITEM_COMPONENT_KIND_C = 0x100000,
};

struct ItemTypeRec {
    uint32_t equipSlot;     // below ITEM_EQUIP_SLOTS, or ITEM_EQUIP_SLOTS
    uint32_t nameText;      // text id, ITEM_TYPE_NAME_NONE for none
    uint32_t flags;         // ITEM_TYPE_FLAG_*
};

// The record of a type; null for a type of 46 or more.
const ItemTypeRec* ItemTypeGetRec(unsigned type);

// The slot of the type; 9 for a type of 46 or more.
unsigned ItemTypeGetEquipSlot(unsigned type);
// 1 << slot; 0 for a type of 46 or more or a type that is not worn.
unsigned ItemTypeGetEquipMask(unsigned type);
// The text id of the type's name; ITEM_TYPE_NAME_NONE for a type of 46 or
// more (types arrive with the server's item data).
unsigned ItemTypeGetNameText(unsigned type);
// 0 for a type worn in the primary hand (slot 0), 1 for the secondary hand
// (slot 1), 2 for any other.
unsigned ItemTypeGetHandKind(unsigned type);
// True when target is the type itself or a group (0, 37-41) whose flag the
// type carries.
bool ItemTypeMatchesTarget(unsigned target, unsigned type);
// Whether a component with the given item flags fits a base item of the
// given type and item flags; the restrictions of kinds B and C (base flags
// 0x442 == 0x42, a kind-C type that needs base flag 0x400) apply only with
// checkRestrictions.
bool ItemComponentCanApply(uint32_t componentFlags, unsigned baseType, uint32_t baseFlags, bool checkRestrictions);
