// Bags, inventories, equipment sets and gold.
//
// An inventory is what the server keeps for one owner: 21 bag slots (0-4
// basic bags, 5 and 6 two special bags, 7-20 storage), the equipment bag
// (held apart; its slot index is the equipment slot), four equipment sets of
// the player's own inventory, gold carried and stored and the equipment
// record (which PvP item with which unlocks goes into which slot).  Bags live in the context's bag table from the message that
// makes them until a message reuses their id or the table is emptied;
// placing a bag in an inventory or taking it out does not destroy it.
//
// Every change tells the interface at the point where the state it reports
// has changed: a basic bag's 0x100000E1 before the 0x100000EC of its items,
// the items' 0x100000EF before its 0x100000E4, a set's mask messages before
// its 0x100000E9.  The equipment sets follow the equipment bag: placing or
// removing the items of equipment slots 0 and 1 rewrites the active set;
// taking an item out of the inventory, or into storage, takes it out of
// every set.  An inventory that is not the player's keeps no sets.
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "qv/item/cli/itemcliint.h"

namespace ItemClient {

namespace {

// Clears only the item's side of the link. The bag's slot and item count, and the item's equipment
// set mask, are left to the caller. Since 0 is also a real slot number, a null m_bagParent, not
// m_slot, is what says that the item lies in no bag.
void ClearPlace(CItem* item) {
    item->m_internalFlags &= ~ITEM_FLAG_INTERNAL_INVENTORY;
    item->m_bagParent = nullptr;
    item->m_slot = 0;
}

// The equipment bag is left out because PlaceItem reports it with a message of its own.
// RemoveItemFromBag adds it back by hand, since a removal from it sends the general message as
// well.
bool IsAnnouncedType(unsigned type) {
    return type == ITEM_BAG_TYPE_BASIC || type == ITEM_BAG_TYPE_SLOT6 || type == ITEM_BAG_TYPE_STORAGE ||
           type == ITEM_BAG_TYPE_SLOT5;
}

}  // namespace

// ---- CBag -----------------------------------------------------------------------------

void CBag::Init(unsigned type, unsigned bagSlot, unsigned bagId, unsigned size, CItem* item) {
    m_type = type;
    m_bagSlot = bagSlot;
    m_bagId = bagId;
    m_item = item;
    m_itemCount = 0;
    // Sizing the list with null entries matches the zero count set just before. The owning
    // inventory is not set here; AddBag or PlaceBasicBag does that once the bag is accepted.
    m_items.assign(size, nullptr);
    if (item)
        item->m_ownBag = this;
}

// Keeps m_itemCount equal to the number of filled slots: filling an empty slot adds one, emptying
// a filled one subtracts one, and replacing an item or clearing an empty slot changes nothing. The
// item's own m_bagParent and m_slot are not touched, so callers set or clear them alongside.
void CBag::SetItem(unsigned slot, CItem* item) {
    if (slot >= m_items.size()) {
        AssertFail("index < m_count", __FILE__, __LINE__);
        return;
    }
    if (item) {
        if (!m_items[slot])
            ++m_itemCount;
    } else if (m_items[slot]) {
        --m_itemCount;
    }
    m_items[slot] = item;
}

// Slides the items towards slot 0 and keeps their order. With A, empty, B, empty, C, the write
// index moves B to slot 1 and C to slot 2 and leaves slots 3 and 4 empty. The item count stays
// valid because nothing is added or dropped.
void CBag::Compact() {
    unsigned to = 0;
    for (unsigned from = 0; from < m_items.size(); ++from) {
        CItem* item = m_items[from];
        if (!item)
            continue;
        // The write index never passes the read index, so the target is either this same slot or
        // one already emptied. Without this test an item that is already in place would be erased
        // by the null written below.
        if (from != to) {
            m_items[to] = item;
            m_items[from] = nullptr;
            // The item stores its slot itself, and removal checks that value against the bag, so
            // it has to follow the move.
            item->m_slot = (uint8_t)to;
        }
        ++to;
    }
}

// Growing adds empty slots. Shrinking drops the pointers past the new end without adjusting the
// count or the items, which is why ResizeBag first makes sure that those slots are empty.
void CBag::Resize(unsigned count) {
    m_items.resize(count, nullptr);
}

// Empties the slots but keeps the bag's size. No message is sent and no equipment set is changed,
// so this suits bags that are being torn down rather than ordinary removals.
void CBag::ClearItems() {
    // The loop variable is a reference to the slot, so setting it to null empties the bag's entry
    // and not a copy.
    for (CItem*& item : m_items) {
        if (item) {
            ClearPlace(item);
            item = nullptr;
        }
    }
    m_itemCount = 0;
}

// ---- bag table ---------------------------------------------------------------------------

CBag* BagCreate(ItemClientContext* context) {
    CBag* bag = new CBag;
    // Takes the most recently freed table index first, so the table grows only when it has no gap.
    // With indices 2 and then 5 freed, the next bag gets 5 and the one after it gets 2.
    if (!context->bagFree.empty()) {
        bag->m_tableIndex = context->bagFree.back();
        context->bagFree.pop_back();
        context->bagArray[bag->m_tableIndex] = bag;
    } else {
        // Must be read before the push: the old size is the index that the new entry will have.
        bag->m_tableIndex = (uint32_t)context->bagArray.size();
        context->bagArray.push_back(bag);
    }
    return bag;
}

// Releases the bag's table entry and every link from items to it, then the bag itself. An
// inventory's slot pointer to the bag is not cleared here; InventoryFree and InventoryPlaceBag do
// that themselves.
void BagDestroy(ItemClientContext* context, CBag* bag) {
    const uint32_t slot = bag->m_tableIndex;
    // The stored index must lead back to this very bag. Otherwise the entry belongs to something
    // else, and neither the table nor the bag is changed.
    if (!(slot < context->bagArray.size() && context->bagArray[slot] == bag)) {
        AssertFail("slot != m_bagArray.Count()", __FILE__, __LINE__);
        return;
    }
    // The entry is set to null and not erased, because erasing would shift the later bags away
    // from their stored m_tableIndex. Loops over the table therefore have to skip null entries.
    context->bagArray[slot] = nullptr;
    context->bagFree.push_back(slot);
    // Nothing may keep pointing at a freed bag.
    for (CItem* item : bag->m_items)
        if (item && item->m_bagParent == bag)
            ClearPlace(item);
    // The item may already have been given a newer bag, and that link must survive, so it is
    // cleared only while it still names this one.
    if (bag->m_item && bag->m_item->m_ownBag == bag)
        bag->m_item->m_ownBag = nullptr;
    delete bag;
}

// Scans the whole table and skips freed entries. It finds bags whether or not an inventory holds
// them at the moment; an unknown id gives null without an assertion.
CBag* BagFind(ItemClientContext* context, uint32_t bagId) {
    for (CBag* bag : context->bagArray)
        if (bag && bag->m_bagId == bagId)
            return bag;
    return nullptr;
}

// ---- inventory table ------------------------------------------------------------------

CInventory* InventoryFind(ItemClientContext* context, uint32_t inventoryId) {
    // Uses find and not the index operator, which would add an empty entry for an unknown id.
    auto it = context->inventoryTable.find(inventoryId);
    return it == context->inventoryTable.end() ? nullptr : it->second;
}

// Any nonzero notLocal is stored as 1. An inventory created with zero also becomes the context's
// local inventory, the one that the API functions without an inventory id work on.
CInventory* InventoryCreate(ItemClientContext* context, uint32_t inventoryId, unsigned notLocal) {
    CInventory* inventory = new CInventory;
    inventory->m_inventoryId = inventoryId;
    inventory->m_notLocal = notLocal ? 1 : 0;
    context->inventoryTable[inventoryId] = inventory;
    if (!notLocal)
        context->localInventory = inventory;
    return inventory;
}

namespace {

// Takes the inventory apart without sending messages. Items outlive it, so each link from an item
// back to a bag or set is cleared before the memory is released.
void InventoryFree(ItemClientContext* context, CInventory* inventory) {
    for (unsigned s = 0; s < ITEM_BAG_SLOTS; ++s) {
        CBag* bag = inventory->m_bag[s];
        if (!bag)
            continue;
        bag->ClearItems();
        // The item that is itself the bag lies in no slot, so ClearItems did not reach it. This
        // has to come before BagDestroy, which resets m_ownBag and would make the test fail.
        if (bag->m_item && bag->m_item->m_ownBag == bag)
            ClearPlace(bag->m_item);
        BagDestroy(context, bag);
        inventory->m_bag[s] = nullptr;
    }
    // The equipment bag stays in the bag table, but neither it nor its items
    // may keep pointing at the freed inventory.
    if (CBag* equip = inventory->m_bagEquip) {
        equip->ClearItems();
        equip->m_inventory = nullptr;
        inventory->m_bagEquip = nullptr;
    }
    // All sets of this inventory go away together, so the whole mask can be zeroed at once. An
    // item in sets 0 and 2 is simply met twice.
    for (EquipSet& set : inventory->m_equipSet) {
        if (set.m_primary)
            set.m_primary->m_equipSetMask = 0;
        if (set.m_secondary)
            set.m_secondary->m_equipSetMask = 0;
        set = EquipSet{};
    }
    inventory->m_overrideItem = nullptr;
    inventory->m_storageBagCount = 0;
    inventory->m_equipSetCurrent = 0;
    inventory->m_goldCharacter = inventory->m_goldStorage = 0;
    delete inventory->m_equipSpec;
    inventory->m_equipSpec = nullptr;
    if (context->localInventory == inventory)
        context->localInventory = nullptr;
    // The table entry is found through the inventory's own id, so it must be erased before the
    // object is deleted.
    context->inventoryTable.erase(inventory->m_inventoryId);
    delete inventory;
}

}  // namespace

void InventoryDestroy(ItemClientContext* context, uint32_t inventoryId) {
    CInventory* inventory = InventoryFind(context, inventoryId);
    if (!inventory) {
        AssertFail("inventory", __FILE__, __LINE__);
        return;
    }
    InventoryFree(context, inventory);
}

void InventoryClearAll(ItemClientContext* context) {
    // Fetches the first entry anew on each pass, because InventoryFree erases it and an iterator
    // kept across the call would no longer be valid. That erasure is also what ends the loop.
    while (!context->inventoryTable.empty())
        InventoryFree(context, context->inventoryTable.begin()->second);
}

// Removes the references to an item that the bag table and the inventory table hold: the slot it
// lies in, the bag it stands for, the override item and the equipment set entries.
void InventoryForgetItem(ItemClientContext* context, CItem* item) {
    if (CBag* bag = item->m_bagParent) {
        // Inside an inventory the removal goes through RemoveItem, so its messages are sent and
        // the sets follow. A bag without an inventory has nobody to report to, and only its slot
        // is emptied.
        if (bag->m_inventory && bag->GetItem(item->m_slot) == item)
            bag->m_inventory->RemoveItem(item);
        else if (bag->GetItem(item->m_slot) == item)
            bag->SetItem(item->m_slot, nullptr);
        ClearPlace(item);
    }
    // A bag made from this item stays in the table and keeps its contents; it merely no longer has
    // an item.
    for (CBag* bag : context->bagArray)
        if (bag && bag->m_item == item)
            bag->m_item = nullptr;
    item->m_ownBag = nullptr;
    // Looks through all inventories, not just the item's own. RemoveFromEquipSets leaves early for
    // some items and for inventories that are not local, so entries can still remain at this
    // point. They are cleared here without a message.
    for (auto& entry : context->inventoryTable) {
        CInventory* inventory = entry.second;
        if (inventory->m_overrideItem == item)
            inventory->m_overrideItem = nullptr;
        for (EquipSet& set : inventory->m_equipSet) {
            if (set.m_primary == item)
                set.m_primary = nullptr;
            if (set.m_secondary == item)
                set.m_secondary = nullptr;
        }
    }
}

// Makes a new bag from a server description and hands it to AddBag. A bag already known under the
// same id is removed first, so that BagFind leads to the new one.
void InventoryPlaceBag(ItemClientContext* context, CInventory* inventory, unsigned type, unsigned bagSlot,
                       uint32_t bagId, unsigned size, CItem* item) {
    if (CBag* old = BagFind(context, bagId)) {
        // A bag still placed in an inventory leaves it first, so no slot keeps
        // pointing at the freed bag.
        if (CInventory* holder = old->m_inventory) {
            if (holder->m_bagEquip == old)
                holder->m_bagEquip = nullptr;
            else if (old->m_bagSlot < ITEM_BAG_SLOTS && holder->m_bag[old->m_bagSlot] == old)
                holder->m_bag[old->m_bagSlot] = nullptr;
            // The counter tracks placed storage bags. The old bag leaves it here, and AddBag
            // counts the new one if that is a storage bag too.
            if (old->m_type == ITEM_BAG_TYPE_STORAGE && holder->m_storageBagCount)
                --holder->m_storageBagCount;
        }
        old->ClearItems();
        BagDestroy(context, old);
    }
    unsigned slot;
    // Only basic and storage bags use the slot passed in; the two special bags have fixed ones.
    // Every other type gets ITEM_BAG_SLOTS, one past the array: AddBag ignores the slot for the
    // equipment bag and leaves a bag of an unknown type unplaced.
    switch (type) {
        case ITEM_BAG_TYPE_BASIC:
        case ITEM_BAG_TYPE_STORAGE: slot = bagSlot; break;
        case ITEM_BAG_TYPE_SLOT6: slot = ITEM_BAG_SLOT_TYPE3; break;
        case ITEM_BAG_TYPE_SLOT5: slot = ITEM_BAG_SLOT_TYPE5; break;
        default: slot = ITEM_BAG_SLOTS; break;
    }
    CBag* bag = BagCreate(context);
    bag->Init(type, slot, bagId, size, item);
    // The bag's item counts as held by the inventory although it occupies no slot, so the flag is
    // set while m_bagParent is not.
    if (item)
        item->m_internalFlags |= ITEM_FLAG_INTERNAL_INVENTORY;
    inventory->AddBag(bag);
}

void InventoryEquipBag(ItemClientContext* context, CInventory* inventory, unsigned bagSlot, uint32_t bagId,
                       unsigned size, CItem* item) {
    // An item about to serve as a bag must first leave the slot it lies in. RemoveItem reports
    // this, so the old slot is announced as empty before the new bag is announced.
    if (item->m_bagParent)
        inventory->RemoveItem(item);
    if (CBag* old = BagFind(context, bagId)) {
        old->ClearItems();
        BagDestroy(context, old);
    }
    CBag* bag = BagCreate(context);
    bag->Init(ITEM_BAG_TYPE_BASIC, bagSlot, bagId, size, item);
    inventory->PlaceBasicBag(bag, bagSlot);
}

// ---- CInventory: bags -----------------------------------------------------------------

void CInventory::AddBag(CBag* bag) {
    // The equipment bag has its own pointer and the other types share the slot array. An occupied
    // place is refused before anything is changed, so the present bag stays and the new one gets
    // no inventory.
    if (bag->m_type == ITEM_BAG_TYPE_EQUIP) {
        if (m_bagEquip) {
            AssertFail("!m_bagEquip", __FILE__, __LINE__);
            return;
        }
        m_bagEquip = bag;
    } else {
        if (bag->m_bagSlot >= ITEM_BAG_SLOTS)
            return;
        if (m_bag[bag->m_bagSlot]) {
            AssertFail("!m_bag[bagSlot]", __FILE__, __LINE__);
            return;
        }
        m_bag[bag->m_bagSlot] = bag;
        if (bag->m_type == ITEM_BAG_TYPE_STORAGE)
            ++m_storageBagCount;
    }
    // Covers a bag that was filled before it was placed: its items become part of the inventory
    // together with it. RemoveBag does the reverse.
    for (CItem* item : bag->m_items)
        if (item)
            item->m_internalFlags |= ITEM_FLAG_INTERNAL_INVENTORY;
    bag->m_inventory = this;
    AnnounceBagAdded(bag);
}

// Puts a bag into a basic slot and turns its item from something carried in a slot into the bag
// itself. That item then has the inventory flag but no parent bag, so SwapItems, which demands
// both, refuses it.
void CInventory::PlaceBasicBag(CBag* bag, unsigned bagSlot) {
    if (CItem* item = bag->m_item) {
        item->m_internalFlags |= ITEM_FLAG_INTERNAL_INVENTORY;
        item->m_ownBag = bag;
        item->m_bagParent = nullptr;
    }
    bag->m_inventory = this;
    m_bag[bagSlot] = bag;
    AnnounceBagAdded(bag);
}

// Takes a bag out together with its contents. The items stay in their slots and keep their parent
// bag; they lose only the inventory flag and their equipment sets, so the bag can later be added
// again as it is.
void CInventory::RemoveBag(CBag* bag) {
    for (CItem* item : bag->m_items) {
        if (!item)
            continue;
        item->m_internalFlags &= ~ITEM_FLAG_INTERNAL_INVENTORY;
        if (item->m_equipSetMask)
            RemoveFromEquipSets(item);
    }
    if (bag->m_type == ITEM_BAG_TYPE_EQUIP) {
        if (!m_bagEquip) {
            AssertFail("m_bagEquip", __FILE__, __LINE__);
            return;
        }
        m_bagEquip = nullptr;
    } else {
        if (bag->m_bagSlot >= ITEM_BAG_SLOTS) {
            AssertFail("bagSlot < ITEM_BAG_SLOTS", __FILE__, __LINE__);
            return;
        }
        if (!m_bag[bag->m_bagSlot]) {
            AssertFail("m_bag[bagSlot]", __FILE__, __LINE__);
            return;
        }
        m_bag[bag->m_bagSlot] = nullptr;
        if (bag->m_type == ITEM_BAG_TYPE_STORAGE && m_storageBagCount)
            --m_storageBagCount;
    }
    // Sent after the slot was emptied, so a query for this slot no longer returns the bag. The bag
    // itself still has its slot number and items, which the messages need.
    AnnounceBagRemoved(bag);
    bag->m_inventory = nullptr;
}

// In contrast to RemoveBag, the inventory flags and set entries of the items inside are left as
// they are. Only the bag's place in the inventory is given up.
void CInventory::RemoveBasicBag(CBag* bag) {
    if (bag->m_bagSlot > ITEM_BAG_SLOT_BASIC_LAST) {
        AssertFail("bagSlot >= ITEM_BAG_SLOT_BASIC_FIRST && bagSlot <= ITEM_BAG_SLOT_BASIC_LAST", __FILE__,
                   __LINE__);
        return;
    }
    m_bag[bag->m_bagSlot] = nullptr;
    AnnounceBagRemoved(bag);
    bag->m_inventory = nullptr;
}

// Either slot may be empty, in which case the swap is a plain move: with a bag in slot 1 and
// nothing in slot 3, the bag ends up in slot 3 and slot 1 becomes empty. The items need no update,
// as they refer to their bag and not to its slot.
void CInventory::SwapBasicBags(unsigned slot1, unsigned slot2) {
    if (!(slot1 <= ITEM_BAG_SLOT_BASIC_LAST)) {
        AssertFail("slot1 >= ITEM_BAG_SLOT_BASIC_FIRST && slot1 <= ITEM_BAG_SLOT_BASIC_LAST", __FILE__, __LINE__);
        return;
    }
    if (!(slot2 <= ITEM_BAG_SLOT_BASIC_LAST)) {
        AssertFail("slot2 >= ITEM_BAG_SLOT_BASIC_FIRST && slot2 <= ITEM_BAG_SLOT_BASIC_LAST", __FILE__, __LINE__);
        return;
    }
    CBag* bag1 = m_bag[slot1];
    CBag* bag2 = m_bag[slot2];
    m_bag[slot1] = bag2;
    m_bag[slot2] = bag1;
    if (bag1)
        bag1->m_bagSlot = slot2;
    if (bag2)
        bag2->m_bagSlot = slot1;
    Broadcast(ITEM_UI_BAGS_SWAPPED, {m_inventoryId, slot1, slot2});
}

// Bags of other types are compacted too, but without a message.
void CInventory::CompactBag(CBag* bag) {
    bag->Compact();
    if (bag->m_type == ITEM_BAG_TYPE_BASIC)
        Broadcast(ITEM_UI_BAG_COMPACTED, {m_inventoryId, bag->m_bagSlot});
}

bool CInventory::ResizeBag(CBag* bag, unsigned size) {
    // Items in the slots a shrinking bag drops would keep a slot past its
    // end: such a resize is refused.
    for (unsigned s = size; s < bag->Size(); ++s) {
        if (bag->m_items[s]) {
            LogMsg(LOG_SEVERITY_WARNING, "Item: bag %u cannot shrink to %u slots, slot %u holds item %u",
                   bag->m_bagId, size, s, bag->m_items[s]->m_itemId);
            return false;
        }
    }
    bag->Resize(size);
    Broadcast(ITEM_UI_BAG_RESIZED, {m_inventoryId, bag->m_bagSlot, size});
    return true;
}

// ---- CInventory: items --------------------------------------------------------------------

void CInventory::PlaceItem(CItem* item, CBag* bag, unsigned slot) {
    // Puts an item into an empty slot. Any earlier slot of the item is not cleared here, so an
    // item that already lies in a bag has to be removed first, as MoveItem and SwapItems do.
    if (!bag) {
        AssertFail("bagParent", __FILE__, __LINE__);
        return;
    }
    if (slot >= bag->Size() || bag->GetItem(slot)) {
        AssertFail("!bagParent->GetItem(slot)", __FILE__, __LINE__);
        return;
    }
    bag->SetItem(slot, item);
    item->m_internalFlags |= ITEM_FLAG_INTERNAL_INVENTORY;
    item->m_bagParent = bag;
    item->m_slot = (uint8_t)slot;
    if (IsAnnouncedType(bag->m_type)) {
        Broadcast(ITEM_UI_ITEM_PLACED, {m_inventoryId, item->m_itemId, bag->m_bagSlot, slot});
    } else if (bag->m_type == ITEM_BAG_TYPE_EQUIP) {
        // IsShown reads the item's flag and slot, so this has to follow the assignments above.
        Broadcast(ITEM_UI_EQUIP_SHOWN, {m_inventoryId, item->m_itemId, slot, IsShown(item)});
        // The two hands affect each other: a two-handed item in slot 0 hides the one in slot 1. 1
        // - slot names the other hand, so its state is reported again.
        if (slot <= 1)
            AnnounceEquipmentShown(1 - slot);
    }
    // Runs last, when the equipment bag already holds the new item, since the active set is copied
    // from it.
    if (bag->m_type == ITEM_BAG_TYPE_EQUIP && slot <= 1)
        EquipSetFromEquipment();
}

// Empties one slot and reports it. Except for the active set after a change in slot 0 or 1,
// equipment sets are left alone, which lets an item move between bags and keep its place in the
// other sets.
void CInventory::RemoveItemFromBag(CItem* item, CBag* bag, unsigned slot) {
    if (!bag) {
        AssertFail("bag", __FILE__, __LINE__);
        return;
    }
    // The bag and the item must agree about the place. If they differ, nothing is changed, so
    // another item in that slot cannot be removed by mistake.
    if (bag->GetItem(slot) != item) {
        AssertFail("bag->GetItem(slot) == item", __FILE__, __LINE__);
        return;
    }
    bag->SetItem(slot, nullptr);
    ClearPlace(item);
    if (bag->m_type == ITEM_BAG_TYPE_EQUIP) {
        Broadcast(ITEM_UI_EQUIP_REMOVED, {m_inventoryId, item->m_itemId, slot});
        if (slot <= 1)
            AnnounceEquipmentShown(1 - slot);
    }
    // An item leaving the equipment bag causes two messages: the equipment message above and this
    // general one.
    if (IsAnnouncedType(bag->m_type) || bag->m_type == ITEM_BAG_TYPE_EQUIP)
        Broadcast(ITEM_UI_ITEM_REMOVED, {m_inventoryId, item->m_itemId, bag->m_bagSlot, slot});
    if (bag->m_type == ITEM_BAG_TYPE_EQUIP && slot <= 1)
        EquipSetFromEquipment();
}

// The item leaves the inventory for good, so the sets that are not active must give it up as well.
// RemoveItemFromBag alone would leave those entries in place.
void CInventory::RemoveItem(CItem* item) {
    RemoveItemFromBag(item, item->m_bagParent, item->m_slot);
    if (item->m_equipSetMask)
        RemoveFromEquipSets(item);
}

void CInventory::MoveItem(CItem* item, CBag* bag, unsigned slot) {
    // An item without a parent bag is placed directly, so this also serves items that were not in
    // any slot.
    if (item->m_bagParent)
        RemoveItemFromBag(item, item->m_bagParent, item->m_slot);
    PlaceItem(item, bag, slot);
    // Only storage costs an item its sets. A weapon in sets 0 and 1 that moves from equipment slot
    // 0 to a basic bag while set 0 is active leaves set 0, but stays in set 1.
    if (bag->m_type == ITEM_BAG_TYPE_STORAGE)
        RemoveFromEquipSets(item);
}

void CInventory::SwapItems(CItem* item1, CItem* item2) {
    if (!item1->IsInInventory() || !item1->m_bagParent) {
        AssertFail("item1->IsInInventory()", __FILE__, __LINE__);
        return;
    }
    if (!item2->IsInInventory() || !item2->m_bagParent) {
        AssertFail("item2->IsInInventory()", __FILE__, __LINE__);
        return;
    }
    // Both places are noted beforehand, because removing the items resets their parent bag and
    // slot.
    CBag* bag1 = item1->m_bagParent;
    CBag* bag2 = item2->m_bagParent;
    const unsigned slot1 = item1->m_slot, slot2 = item2->m_slot;
    // The test is crossed on purpose: item2 is about to move into bag1, so it is item2 that ends
    // up in storage if bag1 is a storage bag.
    if (bag1->m_type == ITEM_BAG_TYPE_STORAGE)
        RemoveFromEquipSets(item2);
    if (bag2->m_type == ITEM_BAG_TYPE_STORAGE)
        RemoveFromEquipSets(item1);
    // Both items are taken out before either is placed, since PlaceItem refuses an occupied slot.
    RemoveItemFromBag(item1, bag1, slot1);
    RemoveItemFromBag(item2, bag2, slot2);
    PlaceItem(item1, bag2, slot2);
    PlaceItem(item2, bag1, slot1);
}

// ---- CInventory: gold and sets --------------------------------------------------------------

void CInventory::AddGoldCharacter(uint32_t delta) {
    // The sum is unsigned and wraps, so a decrease can be passed as a wrapped value: 100 plus
    // 0xFFFFFFE2 (-30) gives 70. The message carries the new total, not the change.
    m_goldCharacter += delta;
    Broadcast(ITEM_UI_GOLD, {m_inventoryId, m_goldCharacter});
}

void CInventory::AddGoldStorage(uint32_t delta) {
    m_goldStorage += delta;
    Broadcast(ITEM_UI_GOLD_STORAGE, {m_inventoryId, m_goldStorage});
}

// Only records which set is active and reports a real change; no set content or equipment is
// touched. Later changes in equipment slots 0 and 1 are written to the new set, so the order of
// this call and the item moves matters.
void CInventory::SetEquipSetCurrent(unsigned set) {
    if (m_notLocal)
        return;
    if (set >= ITEM_PLAYER_EQUIP_SETS) {
        AssertFail("set < ITEM_PLAYER_EQUIP_SETS", __FILE__, __LINE__);
        return;
    }
    if (set != m_equipSetCurrent) {
        m_equipSetCurrent = set;
        Broadcast(ITEM_UI_SET_CURRENT, {m_inventoryId, set});
    }
}

void CInventory::SetEquipSet(unsigned set, CItem* primary, CItem* secondary) {
    if (m_notLocal)
        return;
    if (set >= ITEM_PLAYER_EQUIP_SETS) {
        AssertFail("set < ITEM_PLAYER_EQUIP_SETS", __FILE__, __LINE__);
        return;
    }
    CItem** entries[2] = {&m_equipSet[set].m_primary, &m_equipSet[set].m_secondary};
    CItem* wanted[2] = {primary, secondary};
    for (unsigned e = 0; e < 2; ++e) {
        CItem* old = *entries[e];
        CItem* now = wanted[e];
        if (old == now)
            continue;
        *entries[e] = now;
        if (old) {
            // Each set has one bit in the item's mask. Leaving set 2 clears bit value 4, so a mask
            // of 5 (sets 0 and 2) becomes 1.
            old->m_equipSetMask &= (uint8_t)~(1u << set);
            Broadcast(ITEM_UI_SET_MASK, {m_inventoryId, old->m_itemId, old->m_equipSetMask});
        }
        if (now) {
            now->m_equipSetMask |= (uint8_t)(1u << set);
            Broadcast(ITEM_UI_SET_MASK, {m_inventoryId, now->m_itemId, now->m_equipSetMask});
        }
    }
    // Sent even if both entries already held the wanted items and no mask message went out.
    Broadcast(ITEM_UI_SET_CHANGED, {m_inventoryId, set});
}

// Takes the item out of each set named in its mask, going through SetEquipSet so that the masks
// and messages are handled there. The hand kind decides which entry is emptied: 1 the secondary, 2
// none at all, and any other value the primary.
void CInventory::RemoveFromEquipSets(CItem* item) {
    if (m_notLocal)
        return;
    const unsigned kind = ItemTypeGetHandKind(item->GetType());
    if (kind == 2)
        return;
    if (item->m_equipSetMask & ~ITEM_EQUIP_SET_MASK) {
        AssertFail("!(setMask & ~ITEM_EQUIP_SET_MASK)", __FILE__, __LINE__);
        return;
    }
    for (unsigned set = 0; set < ITEM_PLAYER_EQUIP_SETS; ++set) {
        // The mask is read again on each pass while SetEquipSet clears bits in it. That does no
        // harm, because only the bit of the set just handled is dropped and each set is visited
        // once.
        if (!(item->m_equipSetMask & (1u << set)))
            continue;
        // SetEquipSet takes both entries, so the one that should stay is passed back unchanged and
        // gets skipped there.
        if (kind == 1)
            SetEquipSet(set, m_equipSet[set].m_primary, nullptr);
        else
            SetEquipSet(set, nullptr, m_equipSet[set].m_secondary);
    }
}

// Copies equipment slots 0 and 1 into the active set as primary and secondary. An empty hand
// empties its entry, so taking off a weapon also removes it from the active set.
void CInventory::EquipSetFromEquipment() {
    if (m_notLocal || !m_bagEquip)
        return;
    // The server sizes the equipment bag: a hand past its end is empty.
    SetEquipSet(m_equipSetCurrent, m_bagEquip->GetItem(0), m_bagEquip->GetItem(1));
}

// Null ends the override. The items in both hands are reported again because IsShown hides them
// for as long as an override item is set.
void CInventory::SetOverrideItem(CItem* item) {
    m_overrideItem = item;
    AnnounceEquipmentShown(0);
    AnnounceEquipmentShown(1);
}

// Marks the record as usable; ItemCliGetInventoryExtra returns nothing until this has been done.
// The record must already have been allocated.
void CInventory::EquipSpecChanged() {
    if (!m_equipSpec) {
        AssertFail("m_equipSpec", __FILE__, __LINE__);
        return;
    }
    m_equipSpec->valid = 1;
    Broadcast(ITEM_UI_EQUIP_SPEC, {m_inventoryId});
}

// ---- announcements ------------------------------------------------------------------------

void CInventory::AnnounceBagAdded(CBag* bag) {
    if (bag->m_type != ITEM_BAG_TYPE_BASIC)
        return;
    // An item id of 0 tells the receiver that the bag has no item of its own.
    Broadcast(ITEM_UI_BAG_ADDED, {m_inventoryId, bag->m_bagSlot, bag->m_item ? bag->m_item->m_itemId : 0u});
    for (unsigned s = 0; s < bag->Size(); ++s)
        if (CItem* item = bag->m_items[s])
            Broadcast(ITEM_UI_ITEM_PLACED, {m_inventoryId, item->m_itemId, bag->m_bagSlot, s});
}

void CInventory::AnnounceBagRemoved(CBag* bag) {
    if (bag->m_type != ITEM_BAG_TYPE_BASIC)
        return;
    for (unsigned s = 0; s < bag->Size(); ++s)
        if (CItem* item = bag->m_items[s])
            Broadcast(ITEM_UI_ITEM_REMOVED, {m_inventoryId, item->m_itemId, bag->m_bagSlot, s});
    Broadcast(ITEM_UI_BAG_REMOVED, {m_inventoryId, bag->m_bagSlot});
}

void CInventory::AnnounceEquipmentShown(unsigned slot) {
    if (CItem* item = GetEquipmentItem(slot))
        Broadcast(ITEM_UI_EQUIP_SHOWN, {m_inventoryId, item->m_itemId, slot, IsShown(item)});
    // An override item of type 6 takes the place of the hand item. It is reported as shown after
    // the hand item was reported as hidden, so the last message for slot 0 names the override.
    if (slot == 0 && m_overrideItem && m_overrideItem->GetType() == 6)
        Broadcast(ITEM_UI_EQUIP_SHOWN, {m_inventoryId, m_overrideItem->m_itemId, 0, 1});
}

// Meant for equipped items: the slot number is taken as an equipment slot without looking at the
// bag. Slots 0 and 1 are hidden by an override item, slot 1 also by a two-handed item in slot 0;
// higher slots are shown whenever the item is in an inventory.
unsigned CInventory::IsShown(const CItem* item) const {
    if (!item->IsInInventory())
        return 0;
    if (item->m_slot == 0)
        return m_overrideItem ? 0 : 1;
    if (item->m_slot == 1) {
        if (m_overrideItem)
            return 0;
        const CItem* primary = GetEquipmentItem(0);
        return !primary || !(primary->m_data.flags & ITEM_FLAG_TWO_HANDED) ? 1 : 0;
    }
    return 1;
}

// ---- queries ----------------------------------------------------------------------------------

// The server sizes the equipment bag: a slot past its end holds nothing.
CItem* CInventory::GetEquipmentItem(unsigned slot) const {
    return m_bagEquip ? m_bagEquip->GetItem(slot) : nullptr;
}

void CInventory::GetEquipSet(unsigned set, ItemCliEquipSet* out) const {
    out->primary = out->secondary = 0;
    if (set >= ITEM_PLAYER_EQUIP_SETS) {
        AssertFail("set < ITEM_PLAYER_EQUIP_SETS", __FILE__, __LINE__);
        return;
    }
    const EquipSet& s = m_equipSet[set];
    out->primary = s.m_primary ? s.m_primary->m_itemId : 0;
    // A two-handed primary hides the secondary only in this answer. The set itself keeps the
    // entry, so it appears again once the primary changes.
    if (s.m_secondary && !(s.m_primary && (s.m_primary->m_data.flags & ITEM_FLAG_TWO_HANDED)))
        out->secondary = s.m_secondary->m_itemId;
}

// An empty slot gives null quietly, while a slot number outside the array also asserts. The
// equipment bag cannot be reached here, since its number 21 is already out of range.
CBag* CInventory::BagAt(unsigned bagSlot) const {
    if (bagSlot >= ITEM_BAG_SLOTS) {
        AssertFail("bagSlot < ITEM_BAG_SLOTS", __FILE__, __LINE__);
        return nullptr;
    }
    return m_bag[bagSlot];
}

unsigned CInventory::BagIdAt(unsigned bagSlot) const {
    CBag* bag = BagAt(bagSlot);
    return bag ? bag->m_bagId : 0;
}

// Returns the first basic slot whose bag has a free place, or ITEM_BAG_SLOTS if there is none.
// Callers have to test for that value before passing the result to BagAt, which asserts on it.
unsigned CInventory::FindBasicBagWithRoom() const {
    for (unsigned s = ITEM_BAG_SLOT_BASIC_FIRST; s <= ITEM_BAG_SLOT_BASIC_LAST; ++s)
        if (m_bag[s] && m_bag[s]->m_itemCount < m_bag[s]->Size())
            return s;
    return ITEM_BAG_SLOTS;
}

namespace {

// The bag slots of a bag type, in scan order; the equipment bag is slot 21.
bool SlotRange(unsigned bagType, unsigned* first, unsigned* last) {
    switch (bagType) {
        case ITEM_BAG_TYPE_BASIC: *first = 0; *last = 4; return true;
        case ITEM_BAG_TYPE_EQUIP: *first = *last = ITEM_BAG_SLOTS; return true;
        case ITEM_BAG_TYPE_SLOT6: *first = *last = ITEM_BAG_SLOT_TYPE3; return true;
        case ITEM_BAG_TYPE_STORAGE: *first = 7; *last = 20; return true;
        case ITEM_BAG_TYPE_SLOT5: *first = *last = ITEM_BAG_SLOT_TYPE5; return true;
        default: return false;
    }
}

}  // namespace

// Appends to the list and does not start it over: count is both the current fill and the result.
// With max 10 and 4 ids already present, at most 6 more are written.
void CInventory::EnumItems(unsigned bagType, unsigned max, uint32_t* outIds, unsigned* count) const {
    if (*count >= max)
        return;
    unsigned first, last;
    if (!SlotRange(bagType, &first, &last)) {
        AssertFail("No valid case for switch variable 'bagType'", __FILE__, __LINE__);
        return;
    }
    for (unsigned s = first; s <= last; ++s) {
        // The equipment bag's number is one past the end of m_bag, so it must be recognised before
        // the array is indexed.
        const CBag* bag = s == ITEM_BAG_SLOTS ? m_bagEquip : m_bag[s];
        if (!bag)
            continue;
        for (CItem* item : bag->m_items) {
            if (!item)
                continue;
            outIds[(*count)++] = item->m_itemId;
            if (*count >= max)
                return;
        }
    }
}

// Steps through the items of one kind without keeping any state: the place to continue from is
// read from prevItem, and null starts at the first slot. If prevItem was moved between two calls,
// the search goes on from its new place.
CItem* CInventory::FindNextItem(unsigned bagType, unsigned kindId, CItem* prevItem) const {
    unsigned first, last;
    if (!SlotRange(bagType, &first, &last) || bagType == ITEM_BAG_TYPE_EQUIP)
        return nullptr;
    unsigned bagSlot = first;
    unsigned slot = 0;
    if (prevItem) {
        if (prevItem->GetInventory() != this) {
            AssertFail("prevItem->GetInventory() == this", __FILE__, __LINE__);
            return nullptr;
        }
        CBag* prevBag = prevItem->m_bagParent;
        if (!prevBag || prevBag->m_type != bagType)
            return nullptr;
        bagSlot = prevBag->m_bagSlot;
        // May equal the bag's size when prevItem was in the last slot. The inner loop then does
        // nothing and the search goes on with the next bag.
        slot = prevItem->m_slot + 1u;
    }
    // Only the first bag starts part of the way in. The reset stands in the loop header so that it
    // also happens when a bag is skipped with continue.
    for (; bagSlot <= last; ++bagSlot, slot = 0) {
        const CBag* bag = m_bag[bagSlot];
        if (!bag)
            continue;
        if (bag->m_type > bagType)
            return nullptr;
        if (bag->m_type != bagType)
            continue;
        for (; slot < bag->Size(); ++slot) {
            CItem* item = bag->m_items[slot];
            if (item && item->m_kindId == kindId)
                return item;
        }
    }
    return nullptr;
}

}  // namespace ItemClient

// ---- inventory API ----------------------------------------------------------------------------

using namespace ItemClient;

namespace {

// Gives null after the assertion, and the API functions below turn that into 0 or an empty result.
// Code that merely wants to know whether there is a local inventory uses ItemCliHasLocalInventory,
// which does not assert.
CInventory* Local() {
    CInventory* inventory = ItemCliGetContext()->localInventory;
    if (!inventory)
        AssertFail("inventory", __FILE__, __LINE__);
    return inventory;
}

CInventory* Named(unsigned inventoryId) {
    CInventory* inventory = InventoryFind(ItemCliGetContext(), inventoryId);
    if (!inventory)
        AssertFail("inventory", __FILE__, __LINE__);
    return inventory;
}

CBag* LocalBagAt(unsigned bagSlot) {
    CInventory* inventory = Local();
    return inventory ? inventory->BagAt(bagSlot) : nullptr;
}

}  // namespace

bool ItemCliHasLocalInventory() {
    return ItemCliGetContext()->localInventory != nullptr;
}

unsigned ItemCliGetLocalInventoryId() {
    CInventory* inventory = Local();
    return inventory ? inventory->m_inventoryId : 0;
}

uint32_t ItemCliGetGold() {
    CInventory* inventory = Local();
    return inventory ? inventory->m_goldCharacter : 0;
}

uint32_t ItemCliGetGoldStorage() {
    CInventory* inventory = Local();
    return inventory ? inventory->m_goldStorage : 0;
}

unsigned ItemCliCountStorageBags() {
    CInventory* inventory = Local();
    return inventory ? inventory->m_storageBagCount : 0;
}

unsigned ItemCliGetActiveEquipSet() {
    CInventory* inventory = Local();
    return inventory ? inventory->m_equipSetCurrent : 0;
}

void ItemCliGetEquipSetItems(unsigned set, ItemCliEquipSet* out) {
    out->primary = out->secondary = 0;
    if (CInventory* inventory = Local())
        inventory->GetEquipSet(set, out);
}

unsigned ItemCliGetBagIdAtSlot(int bagSlot) {
    // -1 is accepted as "no slot" and gives 0 without an assertion. Other negative values are
    // caught before the cast, which would turn them into very large slot numbers.
    if (bagSlot == -1)
        return 0;
    if (bagSlot < 0) {
        AssertFail("bagSlot >= 0", __FILE__, __LINE__);
        return 0;
    }
    CInventory* inventory = Local();
    return inventory ? inventory->BagIdAt((unsigned)bagSlot) : 0;
}

unsigned ItemCliCountBagItems(unsigned bagSlot) {
    CBag* bag = LocalBagAt(bagSlot);
    return bag ? bag->m_itemCount : 0;
}

// Returns the item that forms the bag itself, not one of the items inside it. 0 means either that
// there is no bag or that the bag has no item.
unsigned ItemCliGetBagSlotItem(unsigned bagSlot) {
    CBag* bag = LocalBagAt(bagSlot);
    return bag && bag->m_item ? bag->m_item->m_itemId : 0;
}

unsigned ItemCliGetBagSize(unsigned bagSlot) {
    CBag* bag = LocalBagAt(bagSlot);
    return bag ? bag->Size() : 0;
}

void ItemCliEnumBag(unsigned bagSlot, uint32_t* outIds, unsigned maxIds, unsigned* outCount) {
    *outCount = 0;
    CBag* bag = LocalBagAt(bagSlot);
    if (!bag)
        return;
    *outCount = bag->Size();
    // Empty slots are written as 0, so the position in the output equals the slot number. The
    // count is the full bag size even when fewer ids fit: a bag of 20 with maxIds 8 fills 8
    // entries and reports 20.
    for (unsigned s = 0; s < bag->Size() && s < maxIds; ++s)
        outIds[s] = bag->m_items[s] ? bag->m_items[s]->m_itemId : 0;
}

// Callers loop by passing 0 first and then each returned id, until 0 comes back. Only basic bags
// are searched.
unsigned ItemCliGetNextItem(unsigned kindId, unsigned prevItemId) {
    CInventory* inventory = Local();
    if (!inventory)
        return 0;
    CItem* prev = nullptr;
    if (prevItemId) {
        prev = ItemGet(ItemCliGetContext(), prevItemId);
        if (!prev) {
            AssertFail("prevItem", __FILE__, __LINE__);
            return 0;
        }
    }
    CItem* next = inventory->FindNextItem(ITEM_BAG_TYPE_BASIC, kindId, prev);
    return next ? next->m_itemId : 0;
}

void ItemCliListInventoryItems(unsigned inventoryId, unsigned max, uint32_t* outIds, unsigned* outCount) {
    *outCount = 0;
    CInventory* inventory = Named(inventoryId);
    if (!inventory)
        return;
    // Both calls share the same count, so the equipped items follow those from the basic bags and
    // get only the room that is left below max.
    inventory->EnumItems(ITEM_BAG_TYPE_BASIC, max, outIds, outCount);
    inventory->EnumItems(ITEM_BAG_TYPE_EQUIP, max, outIds, outCount);
}

unsigned ItemCliGetEquippedItem(unsigned inventoryId, unsigned equipSlot, unsigned* outShown) {
    // Callers that only want the item (the build templates, the game view's
    // hero check) pass no out value.
    unsigned shown = 0;
    // Pointing at a local variable lets the rest of the function write the result without testing
    // for null again.
    if (!outShown)
        outShown = &shown;
    *outShown = 0;
    CInventory* inventory = Named(inventoryId);
    if (!inventory)
        return 0;
    if (equipSlot >= ITEM_EQUIP_SLOTS) {
        AssertFail("slot < ITEM_EQUIP_SLOTS", __FILE__, __LINE__);
        return 0;
    }
    // An equipment bag smaller than the slot holds nothing there.
    CItem* item = inventory->m_bagEquip ? inventory->m_bagEquip->GetItem(equipSlot) : nullptr;
    if (!item)
        return 0;
    *outShown = inventory->IsShown(item);
    return item->m_itemId;
}

unsigned ItemCliGetInventoryExtra(unsigned inventoryId, ItemCliEquipSpec* out) {
    memset(out, 0, sizeof(*out));
    CInventory* inventory = Named(inventoryId);
    // A record that exists but has not yet been marked valid by EquipSpecChanged is treated like a
    // missing one; the caller then gets the zeroed structure.
    if (!inventory || !inventory->m_equipSpec || inventory->m_equipSpec->valid != 1)
        return 0;
    out->count = inventory->m_equipSpec->count;
    // Copies the whole array whatever the count is, so readers should go by count to tell which
    // entries are in use.
    memcpy(out->entries, inventory->m_equipSpec->entries, sizeof(out->entries));
    return 1;
}

// Applies the same test as ItemCliGetInventoryExtra but looks the inventory up directly, so an
// unknown id gives false without an assertion.
bool ItemCliHasInventoryExtra(unsigned inventoryId) {
    CInventory* inventory = InventoryFind(ItemCliGetContext(), inventoryId);
    return inventory && inventory->m_equipSpec && inventory->m_equipSpec->valid == 1;
}
