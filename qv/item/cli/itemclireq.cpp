// Item requests to the server: the request functions that the inventory,
// merchant, upgrade, tome, PvP-equipment, weapon-set and character-creation
// windows call.  Each checks its arguments, packs the message as its id and
// one 32-bit slot per field (a counted part as its count and the room for
// its largest element area) and hands it to the game connection at once.
// No request waits for an answer: the server answers with item messages.
//
// A request whose arguments fail their check sends nothing: a message built
// from an item the client does not know, or with more dyes or unlocks than
// the message holds, would only be refused by the server.
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "net/gamelib/gcgame.h"
#include "net/msg/msgconn.h"
#include "qv/const/constitemcolor.h"
#include "qv/const/constitempvp.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemcliint.h"
#include "qv/item/cli/itemclireq.h"

using namespace ItemClient;

namespace {

// The connection takes a byte count, hence the factor of 4. The record must hold at least that
// many slots, the first of them being the message id.
void Send(const uint32_t* record, unsigned words) {
    MsgConnSendPacked(GcGetGameConn(), words * 4, record);
}

// Takes N from the array, or from a braced list such as {108, itemId}, which gives N = 2 and an
// 8-byte message. The slot count thus follows the fields listed, but a fixed-size array goes out
// whole, unused tail included.
template <size_t N>
void Send(const uint32_t (&record)[N]) {
    Send(record, (unsigned)N);
}

// Looks the item up in the client's table and asserts with the caller's own check text when it is
// missing. It still returns null if AssertFail comes back, so callers test the result and leave
// before sending.
CItem* ItemReqNeedItem(unsigned itemId, const char* text) {
    CItem* item = ItemGet(ItemCliGetContext(), itemId);
    if (!item)
        AssertFail(text, __FILE__, __LINE__);
    return item;
}

CInventory* NeedLocal() {
    CInventory* inventory = ItemCliGetContext()->localInventory;
    if (!inventory)
        AssertFail("inventory", __FILE__, __LINE__);
    return inventory;
}

// The bag id of the local bag chosen for a move: -1 takes the first basic
// bag with room; false when there is no such bag.
bool MoveTarget(CInventory* inventory, int bagSlot, unsigned* outBagSlot, CBag** outBag) {
    // The two outputs are written on success alone, so a caller may read them just when the result
    // is true.
    unsigned slot;
    if (bagSlot == -1) {
        // The search reports that no bag has room by returning ITEM_BAG_SLOTS, one past the last
        // valid index, so this must be caught before m_bag is indexed.
        slot = inventory->FindBasicBagWithRoom();
        if (slot == ITEM_BAG_SLOTS)
            return false;
    } else if (bagSlot < 0 || bagSlot >= (int)ITEM_BAG_SLOTS) {
        return false;
    } else {
        slot = (unsigned)bagSlot;
    }
    CBag* bag = inventory->m_bag[slot];
    if (!bag)
        return false;
    *outBagSlot = slot;
    *outBag = bag;
    return true;
}

}  // namespace

void ItemCliSendMsg108(unsigned itemId) {
    if (!ItemReqNeedItem(itemId, "context->itemTable.Get(itemId)"))
        return;
    Send({108, itemId});
}

void ItemCliSendCombine(unsigned sourceItemId, unsigned targetItemId, unsigned value) {
    if (!ItemReqNeedItem(sourceItemId, "context->itemTable.Get(sourceItemId)") ||
        !ItemReqNeedItem(targetItemId, "context->itemTable.Get(targetItemId)"))
        return;
    Send({109, sourceItemId, targetItemId, value});
}

// The page must be below 18, and the local inventory must exist even when bag id 0 is sent. The
// slot goes out as given.
void ItemCliSendMoveToPage(unsigned itemId, unsigned page, int bagSlot, unsigned slot) {
    if (!ItemReqNeedItem(itemId, "context->itemTable.Get(itemId)"))
        return;
    if (page >= 18) {
        AssertFail("page < 18", __FILE__, __LINE__);
        return;
    }
    CInventory* inventory = NeedLocal();
    if (!inventory)
        return;
    uint32_t bagId = 0;
    if (bagSlot != -1 && bagSlot != (int)ITEM_BAG_SLOTS) {
        // The range is tested before the index, and an out-of-range or empty slot ends the call
        // without an assert. The bag's id, not the slot number, is what the message carries.
        if (bagSlot < 0 || bagSlot > (int)ITEM_BAG_SLOTS || !inventory->m_bag[bagSlot])
            return;
        bagId = inventory->m_bag[bagSlot]->m_bagId;
    }
    Send({110, itemId, page, bagId, slot});
}

void ItemCliSendDestroy(unsigned itemId) {
    if (!ItemReqNeedItem(itemId, "context->itemTable.Get(itemId)"))
        return;
    Send({112, itemId});
}

// The count is checked first because it bounds the writes into the fixed array below. The dye ids
// are then checked one by one as they are copied, so one unknown dye drops the whole request.
void ItemCliSendDyeMix(unsigned targetItemId, unsigned dyeItemCount, const uint32_t* dyeItemIds) {
    if (!ItemReqNeedItem(targetItemId, "context->itemTable.Get(targetItemId)"))
        return;
    if (!(dyeItemCount > 0)) {
        AssertFail("dyeItemCount > 0", __FILE__, __LINE__);
        return;
    }
    if (!(dyeItemCount <= ITEM_DYE_MIX_MAX)) {
        AssertFail("dyeItemCount <= ITEM_DYE_MIX_MAX", __FILE__, __LINE__);
        return;
    }
    // Slots without a dye start as zero and are sent too, since the message has a fixed length.
    // Two dyes 50 and 51 for item 9 give {113, 9, 2, 50, 51, 0, 0}.
    uint32_t record[3 + ITEM_DYE_MIX_MAX] = {113, targetItemId, dyeItemCount};
    for (unsigned i = 0; i < dyeItemCount; ++i) {
        if (!ItemReqNeedItem(dyeItemIds[i], "context->itemTable.Get(dyeItemId[index])"))
            return;
        record[3 + i] = dyeItemIds[i];
    }
    Send(record);
}

// Takes a bag item for which GetBag() is still null; ItemCliSendPlaceBag is the counterpart for
// one that has its bag.
void ItemCliEquipBag(unsigned itemId, unsigned bagSlot) {
    CItem* item = ItemReqNeedItem(itemId, "item");
    if (!item)
        return;
    if (item->GetType() != ITEM_TYPE_BAG) {
        AssertFail("item->GetType() == ITEM_TYPE_BAG", __FILE__, __LINE__);
        return;
    }
    if (item->GetBag()) {
        AssertFail("!item->GetBag()", __FILE__, __LINE__);
        return;
    }
    Send({114, itemId, bagSlot + 1});
}

void ItemCliSendSwapItems(unsigned sourceItemId, unsigned targetItemId) {
    if (!ItemReqNeedItem(sourceItemId, "context->itemTable.Get(sourceItemId)") ||
        !ItemReqNeedItem(targetItemId, "context->itemTable.Get(targetItemId)"))
        return;
    Send({115, sourceItemId, targetItemId});
}

void ItemCliSendUseTome(unsigned itemId, unsigned skillId) {
    if (!ItemReqNeedItem(itemId, "context->itemTable.Get(itemId)"))
        return;
    Send({116, itemId, skillId});
}

void ItemCliMarketUseItem(unsigned itemId) {
    if (!ItemReqNeedItem(itemId, "context->itemTable.Get(itemId)"))
        return;
    Send({119, itemId});
}

namespace {

// The bag a move into (bagSlot, slot) of the local inventory goes to; null
// when there is none with room, or when the item is there already.
CBag* MoveDestination(unsigned itemId, int bagSlot, unsigned slot, CItem** item) {
    // On a null result *item may be unset, because it is filled after the bag is found; callers
    // must look at the returned bag first.
    CInventory* inventory = NeedLocal();
    if (!inventory)
        return nullptr;
    unsigned chosen;
    CBag* bag;
    if (!MoveTarget(inventory, bagSlot, &chosen, &bag))
        return nullptr;
    *item = ItemGet(ItemCliGetContext(), itemId);
    // The comparison is made with the bag that was chosen, so with bagSlot -1 an item lying at the
    // same slot number of another bag is still moved.
    if (*item && (*item)->m_bagParent == bag && (*item)->m_slot == slot)
        return nullptr;
    return bag;
}

}  // namespace

bool ItemCliSendMoveToBag(unsigned itemId, int bagSlot, unsigned slot) {
    CItem* item;
    CBag* bag = MoveDestination(itemId, bagSlot, slot, &item);
    if (!bag)
        return false;
    Send({121, itemId, bag->m_bagId, slot});
    return true;
}

bool ItemCliSendMoveToBagSlot(unsigned itemId, unsigned quantity, int bagSlot, unsigned slot) {
    CItem* item;
    CBag* bag = MoveDestination(itemId, bagSlot, slot, &item);
    // The bag is tested first, since item may have no value without it. A stack of 3 refuses
    // quantity 5 and lets quantity 3 through.
    if (!bag || !item || item->m_quantity < quantity)
        return false;
    Send({124, itemId, quantity, bag->m_bagId, slot});
    return true;
}

// Any slot but ITEM_BAG_SLOT_TYPE3 is ignored without an assert, as is an empty one. The message
// carries the bag's id.
void ItemCliSendMsg122(unsigned bagSlot) {
    if (bagSlot != ITEM_BAG_SLOT_TYPE3)
        return;
    CInventory* inventory = NeedLocal();
    if (inventory && inventory->m_bag[bagSlot])
        Send({122, inventory->m_bag[bagSlot]->m_bagId});
}

// Negative arguments are dropped before the casts to unsigned, which would turn -1 into
// 4294967295. Unlike message 122, this one sends the slot number itself; the bag is looked up just
// to see that it exists.
void ItemCliSendBagSlotValue(int bagSlot, int value) {
    if (bagSlot < 0 || value < 0)
        return;
    CInventory* inventory = NeedLocal();
    if (inventory && bagSlot < (int)ITEM_BAG_SLOTS && inventory->m_bag[bagSlot])
        Send({123, (uint32_t)bagSlot, (uint32_t)value});
}

// Zero ids are caught ahead of the table lookups, so that the assert names the argument at fault.
void ItemCliSendMoveToInventory(unsigned sourceItemId, unsigned targetInventoryId, unsigned targetItemId) {
    if (!targetInventoryId) {
        AssertFail("targetInventoryId", __FILE__, __LINE__);
        return;
    }
    if (!sourceItemId) {
        AssertFail("sourceItemId", __FILE__, __LINE__);
        return;
    }
    if (!targetItemId) {
        AssertFail("targetItemId", __FILE__, __LINE__);
        return;
    }
    if (!InventoryFind(ItemCliGetContext(), targetInventoryId)) {
        AssertFail("context->inventoryTable.Get(targetInventoryId)", __FILE__, __LINE__);
        return;
    }
    if (!ItemReqNeedItem(sourceItemId, "context->itemTable.Get(sourceItemId)") ||
        !ItemReqNeedItem(targetItemId, "context->itemTable.Get(targetItemId)"))
        return;
    // The inventory comes first in the message, although it is the second parameter.
    Send({126, targetInventoryId, sourceItemId, targetItemId});
}

void ItemCliSendCmd127() {
    Send({127});
}

void ItemCliSendMsg128() {
    Send({128});
}

void ItemCliSendCmd129() {
    Send({129});
}

void ItemCliSendMsg130(unsigned value) {
    Send({130, value});
}

// These are totals, not the amount moved: moving 100 from 500 carried to 200 stored means passing
// 400 and 300.
void ItemCliSendMsg131(uint32_t goldCarried, uint32_t goldStored) {
    Send({131, goldCarried, goldStored});
}

void ItemCliSendPlaceBag(unsigned itemId, unsigned bagSlot, unsigned value) {
    CItem* item = ItemReqNeedItem(itemId, "item");
    if (!item)
        return;
    if (item->GetType() != ITEM_TYPE_BAG) {
        AssertFail("item->GetType() == ITEM_TYPE_BAG", __FILE__, __LINE__);
        return;
    }
    if (!item->GetBag()) {
        AssertFail("item->GetBag()", __FILE__, __LINE__);
        return;
    }
    CInventory* inventory = NeedLocal();
    if (!inventory)
        return;
    if (bagSlot >= ITEM_BAG_SLOTS) {
        AssertFail("bagSlot < ITEM_BAG_SLOTS", __FILE__, __LINE__);
        return;
    }
    // An empty slot is allowed here and gives bag id 0, whereas ItemCliSendMoveToPage sends
    // nothing for one.
    const uint32_t bagId = inventory->m_bag[bagSlot] ? inventory->m_bag[bagSlot]->m_bagId : 0;
    Send({132, itemId, bagId, value + 1});
}

void ItemCliSendMsg133(unsigned itemId) {
    if (!itemId) {
        AssertFail("itemId", __FILE__, __LINE__);
        return;
    }
    if (!ItemReqNeedItem(itemId, "context->itemTable.Get(itemId)"))
        return;
    Send({133, itemId});
}

void ItemCliSendUpgrade(unsigned value, unsigned upgradeItemId) {
    if (!upgradeItemId) {
        AssertFail("upgradeItemId", __FILE__, __LINE__);
        return;
    }
    if (!ItemReqNeedItem(upgradeItemId, "context->itemTable.Get(upgradeItemId)"))
        return;
    Send({134, value, upgradeItemId});
}

void ItemCliSendToInventory(unsigned targetInventoryId, unsigned targetItemId) {
    if (!targetInventoryId) {
        AssertFail("targetInventoryId", __FILE__, __LINE__);
        return;
    }
    if (!InventoryFind(ItemCliGetContext(), targetInventoryId)) {
        AssertFail("context->inventoryTable.Get(targetInventoryId)", __FILE__, __LINE__);
        return;
    }
    if (!targetItemId) {
        AssertFail("targetItemId", __FILE__, __LINE__);
        return;
    }
    if (!ItemReqNeedItem(targetItemId, "context->itemTable.Get(targetItemId)"))
        return;
    Send({135, targetInventoryId, targetItemId});
}

void ItemCliSendMsg136() {
    Send({136});
}

void ItemCliSendMsg137() {
    Send({137});
}

// Both limits are exclusive: equipSlot runs to ITEM_EQUIP_SLOTS - 1, whereas
// ItemCliSendPvpItemUnlock also takes ITEM_EQUIP_SLOTS itself.
void ItemCliSendDyeSlot(unsigned equipSlot, unsigned color) {
    if (equipSlot >= ITEM_EQUIP_SLOTS) {
        AssertFail("equipSlot < ITEM_EQUIP_SLOTS", __FILE__, __LINE__);
        return;
    }
    if (color >= ITEM_COLORS) {
        AssertFail("color < ITEM_COLORS", __FILE__, __LINE__);
        return;
    }
    Send({139, equipSlot, color});
}

void ItemCliResetInventoryExtra(unsigned inventoryId) {
    CInventory* inventory = InventoryFind(ItemCliGetContext(), inventoryId);
    if (!inventory) {
        AssertFail("inventory", __FILE__, __LINE__);
        return;
    }
    if (!inventory->m_equipSpec)
        inventory->m_equipSpec = new EquipSpec();
    // The stored spec is marked invalid at once, without waiting for an answer; the object is kept
    // and reused by later resets.
    inventory->m_equipSpec->valid = 0;
    Send({140, inventoryId});
}

void ItemCliSendPvpItemUnlock(unsigned inventoryId, unsigned pvpItemIndex, unsigned unlockCount,
                              const uint32_t* unlockIds, unsigned color, unsigned equipSlot, unsigned value) {
    if (!InventoryFind(ItemCliGetContext(), inventoryId)) {
        AssertFail("context->inventoryTable.Get(inventoryId)", __FILE__, __LINE__);
        return;
    }
    if (unlockCount > ITEM_UPGRADE_SLOTS) {
        AssertFail("unlockCount <= ITEM_UPGRADE_SLOTS", __FILE__, __LINE__);
        return;
    }
    if (pvpItemIndex >= ITEM_PVP_ITEM_COUNT) {
        AssertFail("pvpItemIndex < ITEM_PVP_ITEM_COUNT", __FILE__, __LINE__);
        return;
    }
    if (equipSlot > ITEM_EQUIP_SLOTS) {
        AssertFail("equipSlot <= ITEM_EQUIP_SLOTS", __FILE__, __LINE__);
        return;
    }
    for (unsigned i = 0; i < unlockCount; ++i) {
        if (unlockIds[i] >= ITEM_PVP_UNLOCK_COUNT) {
            AssertFail("unlockId[index] < ITEM_PVP_UNLOCK_COUNT", __FILE__, __LINE__);
            return;
        }
    }
    // {id, inventory, index, count, four 16-bit ids two to a slot, colour,
    // equipment slot, value}
    uint32_t record[10] = {141, inventoryId, pvpItemIndex, unlockCount};
    uint16_t ids[ITEM_UPGRADE_SLOTS_MAX] = {};
    for (unsigned i = 0; i < unlockCount; ++i)
        ids[i] = (uint16_t)unlockIds[i];
    // Copying the 8 bytes fills record[4] and record[5]. On little-endian Windows the first id
    // lands in the low half: ids 5 and 7 make record[4] 0x00070005 and leave record[5] 0.
    memcpy(&record[4], ids, sizeof(ids));
    record[6] = color;
    record[7] = equipSlot;
    record[8] = value;
    // The explicit count sends slots 0 to 8, 36 bytes; the array form of Send would add record[9].
    Send(record, 9);
}
