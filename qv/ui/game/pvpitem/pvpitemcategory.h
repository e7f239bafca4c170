// The categories of PvP equipment: the pages of the PvP item creation
// window and the subjects of its item lists.  A category fixes the
// equipment slot, the item types that belong to it and the item type
// assumed for the equipped item when the equipment record names no PvP
// item for that slot.  Categories 0-2 are weapons, 3-7 armour.
#pragma once
#include <stdint.h>

enum : unsigned {
    PVP_ITEM_CATEGORIES = 8,
    PVP_ITEM_CATEGORY_WEAPON_LAST = 2,
    PVP_ITEM_NO_SLOT = 9,               // ITEM_EQUIP_SLOTS: none
    PVP_ITEM_NO_TYPE = 46,
};

// The page title text id of a category (100298 outside 0..7, asserted).
unsigned PvpItemCategoryTitle(unsigned category);
// The equipment slot of a category (9 outside 0..7, asserted).
unsigned PvpItemCategorySlot(unsigned category);
// Whether an item type belongs to a category (false outside 0..7).
bool PvpItemCategoryHasType(unsigned category, unsigned itemType);
// The type assumed for the equipped item of a category's slot.
unsigned PvpItemCategoryAssumedType(unsigned category);
// Weapon categories 0-2.
inline bool PvpItemCategoryIsWeapon(unsigned category) { return category <= PVP_ITEM_CATEGORY_WEAPON_LAST; }
