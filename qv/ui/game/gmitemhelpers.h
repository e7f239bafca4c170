// Item handling of the game interface: the free functions every game window
// uses to act on items for the player (move an item or part of a stack into
// a bag, use an item on the controlled character or a hero, take an
// equipped item off into a bag), to find which agent owns an inventory and
// which inventory belongs to an agent, and to test equipment masks.
//
// Nothing here keeps state: each call reads the item and character clients
// and ends in at most one request to the game server through them.
#pragma once
#include <stdint.h>

enum : uint32_t {
    // Equipment mask: bit i stands for equipment slot i; bits 0-1 are the
    // two weapon-set slots, bits 2-8 the other equipment slots.
    EQUIP_MASK_ALL = 0x1FF,
    EQUIP_MASK_WEAPON = 0x3,
    EQUIP_MASK_ARMOR = 0x1FC,
};

// UI sounds of the item functions (archive file ids).
enum : unsigned {
    GM_ITEM_SOUND_USE = 91608,
    GM_ITEM_SOUND_MOVE = 91625,
};

// Whether the mask holds an armour slot (bits 2-8) or a weapon-set slot
// (bits 0-1).  A mask with bits above the nine slots is logged and read
// for its nine slots only.
bool GmItemEquipMaskHasArmor(uint32_t equipMask);
bool GmItemEquipMaskHasWeapon(uint32_t equipMask);

// The agent that owns an inventory: the controlled character for the
// player's own inventory, else the hero whose record names it; 0 when none.
unsigned GmItemGetInventoryAgent(unsigned inventoryId);
// The inventory of an agent: the player's own for the controlled
// character, else the agent's hero record's; 0 when none.
unsigned GmItemGetAgentInventory(unsigned agentId);

// Uses an item on the controlled character (game message 55) or on one of
// the player's heroes (the item-on-agent message), with the item-use sound.
// Any other target (a hero dismissed since the drag began) is logged and
// nothing is sent.
void GmItemUseOnAgent(unsigned item, unsigned agent);

// Moves a quantity of an item to position `slot` of the bag at bag slot
// `bag` (below ITEM_BAG_SLOTS; slot -1 lets the item client find room):
// an empty bag in use is placed as a bag, an unequipped stack moves whole
// or is split, an equipped item is taken off (the item-move sound).  A bag
// in use that still holds items is not moved.  True when a request went
// out.
bool GmItemMove(unsigned item, unsigned quantity, unsigned bag, unsigned slot);

// Takes the item in an agent's equipment slot off into the bag at bag slot
// `bag` of the player's own inventory (also for a hero's item), at
// position `slot`, with the item-move sound.  True when a request went out.
bool GmItemSendForAgent(unsigned agent, unsigned equipSlot, unsigned bag, unsigned slot);
