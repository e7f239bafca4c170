// Item helpers of the game interface: what the item windows and the skill
// icons ask about the items of an agent.
#pragma once

// The inventory of an agent (not 0): the player's own for the controlled
// character, else the agent's (heroes); 0 when none.
unsigned GmItemGetAgentInventory(unsigned agentId);

// Whether an equipment mask (bit i = equipment slot i) holds a weapon-set
// slot.  Interim until the item windows are built: logs and answers false.
bool GmItemEquipMaskHasWeapon(unsigned equipMask);

// Moves a quantity of an item to a bag slot.  Interim until the item
// windows are built: logs "not built" and answers false.
bool GmItemMove(unsigned item, unsigned quantity, unsigned bag, unsigned slot);
// Uses an item on an agent (a weapon dropped on a set, an item dropped on
// a hero).  Interim until the item windows are built: logs "not built".
void GmItemUseOnAgent(unsigned item, unsigned agent);
