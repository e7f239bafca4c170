// Item type table.
#include "net/const/itemtype.h"

namespace {

struct ItemTypeTable {
    ItemTypeRec recs[ITEM_TYPES];
};

struct ItemTypeValue {
    unsigned type;
    ItemTypeRec rec;
};

// Every type that is not the empty type (not worn, no name, no flags).
constexpr ItemTypeValue s_values[] = {
    {0, {2, 37284, 0}},
    {1, {0, ITEM_TYPE_NAME_NONE, 0}},
    {2, {0, 37285, 0x1E9}},
    {4, {5, 37287, 0x182}},
    {5, {0, 37288, 0x1E9}},
    {6, {0, ITEM_TYPE_NAME_NONE, 0}},
    {7, {2, 37289, 0x182}},
    {8, {9, 37290, 0}},
    {9, {9, 37291, 0}},
    {10, {9, 37292, 0}},
    {11, {9, 37293, 0}},
    {12, {1, 37294, 0x351}},
    {13, {6, 37295, 0x182}},
    {15, {0, 37297, 0x1E9}},
    {16, {4, 37308, 0x182}},
    {17, {9, 37309, 0}},
    {18, {9, 37310, 0}},
    {19, {3, 37311, 0x182}},
    {20, {9, 37312, 0}},
    {21, {9, 37313, 0}},
    {22, {0, 37314, 0x365}},
    {24, {1, 37316, 0x351}},
    {25, {2, ITEM_TYPE_NAME_NONE, 0}},
    {26, {0, 37317, 0x1E5}},
    {27, {0, 37318, 0x1E9}},
    {28, {0, 37319, 0}},
    {29, {9, 37320, 0}},
    {30, {9, 37322, 0}},
    {31, {9, 37379, 0}},
    {32, {0, 37380, 0x1E9}},
    {34, {9, 37381, 0}},
    {35, {0, 37382, 0x1E9}},
    {36, {0, 37383, 0x1E9}},
    {37, {9, 37395, 0}},
    {38, {9, 37384, 0}},
    {39, {9, 37403, 0}},
    {40, {9, 37397, 0}},
    {41, {9, 56061, 0}},
    {42, {0, 57908, 0}},
    {43, {9, 69414, 0}},
    {44, {7, 89031, 0x2}},
    {45, {8, 89032, 0x2}},
};

// Built in two steps: every record the empty type, then the values over
// them, so types 3, 14, 23 and 33 keep the empty record.  Evaluated at
// compile time: the table is complete before any static initializer runs.
constexpr ItemTypeTable BuildTable() {
    ItemTypeTable table{};
    for (unsigned type = 0; type < ITEM_TYPES; ++type)
        table.recs[type] = ItemTypeRec{ITEM_EQUIP_SLOTS, ITEM_TYPE_NAME_NONE, 0};
    for (const ItemTypeValue& value : s_values)
        table.recs[value.type] = value.rec;
    return table;
}

constexpr ItemTypeTable s_table = BuildTable();

}  // namespace

// Item types come with the server's item data: a type beyond the table is
// answered as "none", never as a failed assertion.
const ItemTypeRec* ItemTypeGetRec(unsigned type) {
    return type < ITEM_TYPES ? &s_table.recs[type] : nullptr;
}

unsigned ItemTypeGetEquipSlot(unsigned type) {
    return type < ITEM_TYPES ? s_table.recs[type].equipSlot : ITEM_EQUIP_SLOTS;
}

unsigned ItemTypeGetEquipMask(unsigned type) {
    const unsigned slot = ItemTypeGetEquipSlot(type);
    return slot < ITEM_EQUIP_SLOTS ? 1u << slot : 0;
}

unsigned ItemTypeGetName(unsigned type) {
    return type < ITEM_TYPES ? s_table.recs[type].nameText : ITEM_TYPE_NAME_NONE;
}

bool ItemTypeIsInGroup(unsigned group, unsigned type) {
    if (group == type)
        return true;
    if (type >= ITEM_TYPES)
        return false;
    uint32_t flag;
    switch (group) {
        case 0: flag = ITEM_TYPE_FLAG_GROUP_0; break;
        case 37: flag = ITEM_TYPE_FLAG_GROUP_37; break;
        case 38: flag = ITEM_TYPE_FLAG_GROUP_38; break;
        case 39: flag = ITEM_TYPE_FLAG_GROUP_39; break;
        case 40: flag = ITEM_TYPE_FLAG_GROUP_40; break;
        case 41: flag = ITEM_TYPE_FLAG_GROUP_41; break;
        default: return false;
    }
    return (s_table.recs[type].flags & flag) != 0;
}

bool ItemTypeAcceptsComponent(uint32_t componentFlags, unsigned baseType, uint32_t baseFlags) {
    const uint32_t kinds =
        componentFlags & (ITEM_COMPONENT_KIND_A | ITEM_COMPONENT_KIND_B | ITEM_COMPONENT_KIND_C);
    if (kinds != ITEM_COMPONENT_KIND_A && kinds != ITEM_COMPONENT_KIND_B &&
        kinds != ITEM_COMPONENT_KIND_C)
        return false;       // none or several kinds
    // Item data comes from the server: an unknown base type takes nothing.
    if (baseType >= ITEM_TYPES)
        return false;
    const uint32_t typeFlags = s_table.recs[baseType].flags;
    if (kinds == ITEM_COMPONENT_KIND_A) {
        if (!(baseFlags & 0x8000000))
            return false;
        return (typeFlags & ITEM_TYPE_FLAG_KIND_A) != 0;
    }
    if (kinds == ITEM_COMPONENT_KIND_B) {
        if ((baseFlags & 0x442) == 0x42 || (baseFlags & 0x4000))
            return false;
        return (typeFlags & ITEM_TYPE_FLAG_KIND_B) != 0;
    }
    if (((typeFlags & ITEM_TYPE_FLAG_KIND_C_NEEDS_400) && !(baseFlags & 0x400)) ||
        (baseFlags & 0x8000))
        return false;
    return (typeFlags & ITEM_TYPE_FLAG_KIND_C) != 0;
}
