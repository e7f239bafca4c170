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

// The rows of the written table (the others keep the empty record).
constexpr ItemTypeValue s_values[] = {
#include "net/const/itemtyperows.inc"
};

// Built in two steps: every record the empty type, then the values over
// them, so types 3, 14 and 23 keep the empty record.  Evaluated at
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

unsigned ItemTypeGetNameText(unsigned type) {
    return type < ITEM_TYPES ? s_table.recs[type].nameText : ITEM_TYPE_NAME_NONE;
}

unsigned ItemTypeGetHandKind(unsigned type) {
    const unsigned slot = ItemTypeGetEquipSlot(type);
    return slot <= 1 ? slot : 2;
}

bool ItemTypeMatchesTarget(unsigned group, unsigned type) {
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

bool ItemComponentCanApply(uint32_t componentFlags, unsigned baseType, uint32_t baseFlags, bool checkRestrictions) {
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
        if ((checkRestrictions && (baseFlags & 0x442) == 0x42) || (baseFlags & 0x4000))
            return false;
        return (typeFlags & ITEM_TYPE_FLAG_KIND_B) != 0;
    }
    if ((checkRestrictions && (typeFlags & ITEM_TYPE_FLAG_KIND_C_NEEDS_400) && !(baseFlags & 0x400)) ||
        (baseFlags & 0x8000))
        return false;
    return (typeFlags & ITEM_TYPE_FLAG_KIND_C) != 0;
}
