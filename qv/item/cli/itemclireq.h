// Item requests to the server (game messages 108-141).  Each checks its
// arguments (a failed check asserts and sends nothing) and sends at once on
// the game connection, which must exist.
#pragma once
#include <stdint.h>

void ItemCliSendMsg108(unsigned itemId);
void ItemCliSendCombine(unsigned sourceItemId, unsigned targetItemId, unsigned value);
// Bag slot -1 or 21: bag id 0; another slot sends its bag's id, and nothing
// is sent when the slot holds no bag.
void ItemCliSendMoveToPage(unsigned itemId, unsigned page, int bagSlot, unsigned slot);
void ItemCliSendDestroy(unsigned itemId);
// 1 to 4 dye items.
void ItemCliSendDyeMix(unsigned targetItemId, unsigned dyeItemCount, const uint32_t* dyeItemIds);
// Sends the bag slot plus one.
void ItemCliEquipBag(unsigned itemId, unsigned bagSlot);
void ItemCliSendSwapItems(unsigned sourceItemId, unsigned targetItemId);
void ItemCliSendUseTome(unsigned itemId, unsigned skillId);
void ItemCliMarketUseItem(unsigned itemId);
// Bag slot -1 lets the client choose the first basic bag with room.  False,
// sending nothing, when there is no such bag, no bag at the slot or the item
// already lies there (and, with a quantity, when the stack holds fewer).
bool ItemCliSendMoveToBag(unsigned itemId, int bagSlot, unsigned slot);
bool ItemCliSendMoveToBagSlot(unsigned itemId, unsigned quantity, int bagSlot, unsigned slot);
void ItemCliSendMsg122(unsigned bagSlot);
void ItemCliSendBagSlotValue(int bagSlot, int value);
void ItemCliSendMoveToInventory(unsigned sourceItemId, unsigned targetInventoryId, unsigned targetItemId);
void ItemCliSendCmd127();
void ItemCliSendMsg128();
void ItemCliSendCmd129();
void ItemCliSendMsg130(unsigned value);
// The amounts the local inventory is to hold after moving gold between the
// character and storage.
void ItemCliSendMsg131(uint32_t goldCarried, uint32_t goldStored);
// Sends the value plus one.
void ItemCliSendPlaceBag(unsigned itemId, unsigned bagSlot, unsigned value);
void ItemCliSendMsg133(unsigned itemId);
void ItemCliSendUpgrade(unsigned value, unsigned upgradeItemId);
void ItemCliSendToInventory(unsigned targetInventoryId, unsigned targetItemId);
void ItemCliSendMsg136();
void ItemCliSendMsg137();
void ItemCliSendDyeSlot(unsigned equipSlot, unsigned color);
// Up to 3 unlock ids (sent as their low 16 bits); the equipment slot may be 9.
void ItemCliSendPvpItemUnlock(unsigned inventoryId, unsigned pvpItemIndex, unsigned unlockCount,
                              const uint32_t* unlockIds, unsigned color, unsigned equipSlot, unsigned value);
