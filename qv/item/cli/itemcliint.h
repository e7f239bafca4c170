// The item client's records, shared by its files: the context of property
// slot 16, items, bags, inventories, the merchant pages, the file table and
// the item timers.  Everything runs on the thread that steps the client's
// event context; nothing takes a lock.
#pragma once
#include <stdint.h>

#include <initializer_list>
#include <map>
#include <vector>

#include "engine/agent/agtimer.h"
#include "qv/item/cli/itemcli.h"

// Declares the records behind the item functions and the operations that change them.
// ItemClientContext is the root: it holds the items, bags, inventories, timers and merchant pages,
// and most operations take it as their first argument. The records refer to each other by plain
// pointers, in both directions between a bag and the item that provides it, so a change on one
// side has to be made on the other as well. An item must therefore leave its bag, the equipment
// sets and the override before it is freed.
struct ItemClientContext;

namespace ItemClient {

class CBag;
class CInventory;

// These bits live in CItem::m_internalFlags, apart from the server's flags in m_data.flags. The
// values overlap: 0x4 is the inventory bit here and ITEM_FLAG_COMPOSITE there, so testing the
// wrong word gives a wrong answer without any error.
enum : uint32_t {
    ITEM_FLAG_INTERNAL_ASSIGNED = 0x1,
    ITEM_FLAG_INTERNAL_DETAIL = 0x2,
    ITEM_FLAG_INTERNAL_INVENTORY = 0x4,
};

class CItem {
public:
    uint32_t m_itemId = 0;
    uint32_t m_agentId = 0;
    // The bag this item provides when it is itself a bag; CBag::m_item is the way back. The bag
    // the item lies in is m_bagParent, and GetBag answers this one, not that.
    CBag* m_ownBag = nullptr;
    CBag* m_bagParent = nullptr;
    uint32_t* m_codes = nullptr;
    uint32_t m_codeCount = 0;
    // A heap string owned by the item: message 317 frees the old text before it stores a copy of
    // the new one.
    wchar_t* m_customText = nullptr;
    ItemCliData m_data = {};
    uint32_t m_kindId = 0;
    wchar_t* m_descText = nullptr;
    wchar_t* m_nameCodes = nullptr;
    wchar_t* m_nameText = nullptr;
    wchar_t* m_singleName = nullptr;
    uint32_t m_internalFlags = 0;
    uint32_t m_goldTag = 0;
    uint16_t m_formula = 0;
    uint8_t m_formulaParam = 0;
    uint16_t m_quantity = 0;
    uint8_t m_equipSetMask = 0;
    uint8_t m_color = 0;
    uint8_t m_slot = 0;

    CBag* GetBag() const { return m_ownBag; }
    bool IsAssigned() const { return (m_internalFlags & ITEM_FLAG_INTERNAL_ASSIGNED) != 0; }
    bool IsDetailHigh() const { return (m_internalFlags & ITEM_FLAG_INTERNAL_DETAIL) != 0; }
    bool IsInInventory() const { return (m_internalFlags & ITEM_FLAG_INTERNAL_INVENTORY) != 0; }
    unsigned GetType() const { return m_data.type; }
    // The message handlers look at m_bagParent before they compare this answer with an inventory.
    CInventory* GetInventory() const;
    // The codes up to the terminator: the first code of the identifier.
    uint32_t GetCodeValue(unsigned identifier, uint32_t defaultValue) const;
    uint32_t GetCodeArgument(unsigned identifier, uint32_t defaultValue) const;
    void ClearDetail();
};

class CBag {
public:
    uint32_t m_type = ITEM_BAG_TYPE_NONE;
    uint32_t m_bagSlot = ITEM_BAG_SLOTS;
    uint32_t m_bagId = 0;
    CItem* m_item = nullptr;
    // Counts items, while Size() counts slots, empty ones included. Message 329 refuses to place a
    // bag anew while this is not zero.
    uint32_t m_itemCount = 0;
    // Null while the bag is placed in no inventory.
    CInventory* m_inventory = nullptr;
    std::vector<CItem*> m_items;
    uint32_t m_tableIndex = 0;

    void Init(unsigned type, unsigned bagSlot, unsigned bagId, unsigned size, CItem* item);
    unsigned Size() const { return (unsigned)m_items.size(); }
    // Null means an empty slot or a slot past the end. A caller that must tell them apart compares
    // with Size() first, as SlotFree does.
    CItem* GetItem(unsigned slot) const { return slot < m_items.size() ? m_items[slot] : nullptr; }
    void SetItem(unsigned slot, CItem* item);
    void Compact();
    void Resize(unsigned count);
    void ClearItems();
    CInventory* GetInventory() const { return m_inventory; }
};

// Either pointer may be null for an empty place. The set does not own the items;
// InventoryForgetItem clears the pointers before an item is freed.
struct EquipSet {
    CItem* m_primary;
    CItem* m_secondary;
};

// The first two fields have the layout of ItemCliEquipSpec. The last is the client's own: message
// 352 does not carry it, and its handler copies the old value over.
struct EquipSpec {
    uint32_t count;
    uint32_t entries[ITEM_EQUIP_SPEC_ENTRIES][7];
    uint32_t valid;
};

class CInventory {
public:
    uint32_t m_inventoryId = 0;
    // Indexed by bag slot, 0 to 20. The equipment bag has no index here; it is held in m_bagEquip,
    // though it belongs to the inventory like the others.
    CBag* m_bag[ITEM_BAG_SLOTS] = {};
    CBag* m_bagEquip = nullptr;
    CItem* m_overrideItem = nullptr;
    // Goes with the bags of type ITEM_BAG_TYPE_STORAGE: code that unlinks one by hand has to lower
    // it, as message 329 does.
    uint32_t m_storageBagCount = 0;
    EquipSet m_equipSet[ITEM_PLAYER_EQUIP_SETS] = {};
    uint32_t m_equipSetCurrent = 0;
    // May be null, and message 352 is then ignored for this inventory.
    EquipSpec* m_equipSpec = nullptr;
    uint32_t m_notLocal = 0;
    uint32_t m_goldCharacter = 0;
    uint32_t m_goldStorage = 0;

    void AddBag(CBag* bag);
    void PlaceBasicBag(CBag* bag, unsigned bagSlot);
    void RemoveBag(CBag* bag);
    void RemoveBasicBag(CBag* bag);
    void SwapBasicBags(unsigned slot1, unsigned slot2);
    void CompactBag(CBag* bag);
    bool ResizeBag(CBag* bag, unsigned size);
    // Messages 321 and 343 check beforehand that the slot is inside the bag and empty and that the
    // item lies in no bag.
    void PlaceItem(CItem* item, CBag* bag, unsigned slot);
    void RemoveItemFromBag(CItem* item, CBag* bag, unsigned slot);
    void RemoveItem(CItem* item);
    void MoveItem(CItem* item, CBag* bag, unsigned slot);
    void SwapItems(CItem* item1, CItem* item2);
    // Removal goes through the same call with the amount negated in unsigned arithmetic: 0u - 50
    // is 4294967246, and 200 plus that wraps to 150.
    void AddGoldCharacter(uint32_t delta);
    void AddGoldStorage(uint32_t delta);
    void SetEquipSetCurrent(unsigned set);
    void SetEquipSet(unsigned set, CItem* primary, CItem* secondary);
    void RemoveFromEquipSets(CItem* item);
    void EquipSetFromEquipment();
    void SetOverrideItem(CItem* item);
    void EquipSpecChanged();

    void AnnounceBagAdded(CBag* bag);
    void AnnounceBagRemoved(CBag* bag);
    void AnnounceEquipmentShown(unsigned slot);
    unsigned IsShown(const CItem* item) const;

    CItem* GetEquipmentItem(unsigned slot) const;
    void GetEquipSet(unsigned set, ItemCliEquipSet* out) const;
    CBag* BagAt(unsigned bagSlot) const;
    unsigned BagIdAt(unsigned bagSlot) const;
    unsigned FindBasicBagWithRoom() const;
    void EnumItems(unsigned bagType, unsigned max, uint32_t* outIds, unsigned* count) const;
    CItem* FindNextItem(unsigned bagType, unsigned kindId, CItem* prevItem) const;
};

// ---- item timers ----
struct TimerEntry {
    uint32_t due;
    uintptr_t object;
    uintptr_t value;
};

class ItemTimer : public CAgentTimer {
public:
    ItemTimer(ItemClientContext* context, uint32_t itemId) : m_context(context), m_itemId(itemId) {}
    ~ItemTimer() override;
    void OnTimerDue(uint32_t time) override;
    virtual void EntryDue(uintptr_t object, uintptr_t value) = 0;
    // Optional for a subclass, unlike EntryDue: the default does nothing.
    virtual void EntryDropped(uintptr_t, uintptr_t) {}

    void AddEntry(uintptr_t object, uint32_t delay, uintptr_t value);
    void RemoveEntry(uintptr_t object);
    void DestroyAll();

    ItemClientContext* m_context;
    uint32_t m_itemId;
    std::vector<TimerEntry> m_list;     // by due time; the newest first among equals

private:
    void Reschedule();
};

class ItemAssignTimer : public ItemTimer {
public:
    ItemAssignTimer(ItemClientContext* context, uint32_t itemId) : ItemTimer(context, itemId) {}
    void EntryDue(uintptr_t object, uintptr_t value) override;
    uint32_t m_assignedAgent = 0;
};

// ---- merchant pages ----
struct OfferRow {
    // The item is held by id and not by pointer, so a row does not dangle when the item is freed.
    uint32_t item, value, value2, time;
};
struct MarketPage {
    std::vector<OfferRow> rows;
    uint32_t value = 0;
};

}  // namespace ItemClient

struct ItemBookEntry {
    wchar_t texts[4][8];
};

struct ItemClientContext {
    std::map<uint32_t, ItemClient::ItemTimer*> timerTable;
    std::vector<ItemClient::CBag*> bagArray;
    std::vector<uint32_t> bagFree;
    // Indexed by book, then by entry. Message 315 grows both levels on demand, so an index below
    // the size may still hold empty texts.
    std::vector<std::vector<ItemBookEntry>> bookEntries;
    // file table
    std::map<uint32_t, bool> knownFiles;
    std::vector<uint32_t> fileWaiting;
    uint32_t fileCallbackSet = 0;
    uint32_t fileNotify = 0;
    std::vector<ItemClient::CItem*> itemArray;
    std::map<uint32_t, ItemClient::CInventory*> inventoryTable;
    ItemClient::CInventory* localInventory = nullptr;
    // market
    std::vector<ItemClient::OfferRow> marketPending;
    ItemClient::MarketPage* marketPage[ITEM_MARKET_PAGES] = {};
};

// The calling thread's item context (made on first use in a context whose
// slot procedures did not run).
ItemClientContext* ItemCliGetContext();

namespace ItemClient {

// ---- items (itemcli.cpp) ----
CItem* ItemGet(ItemClientContext* context, uint32_t itemId);
// The item, or an assertion with the text and null.
CItem* ItemGetAsserted(ItemClientContext* context, uint32_t itemId, const char* text);
// Defines the item from the server's words; *outExisted tells whether it
// existed before.
CItem* ItemDefine(ItemClientContext* context, uint32_t itemId, uint32_t fileIdWord, unsigned type,
                  unsigned material, unsigned dyeColor, unsigned formulaPlusOne, unsigned formulaParam,
                  uint32_t flags, uint32_t value, bool* outExisted);
void ItemSetDetail(ItemClientContext* context, CItem* item, uint32_t kindId, uint32_t quantity,
                   const wchar_t* nameCodes, unsigned codeCount, const uint32_t* codes);
// Message 316 passes false after a quantity change; messages 345 and 346 pass true after a change
// of the gold tag.
void ItemCompose(CItem* item, bool singleName);
void ItemChanged(CItem* item);
void ItemDestroy(ItemClientContext* context, CItem* item);
// The braced words live only until the call returns, so a receiver copies what it wants to keep.
void Broadcast(unsigned msgId, std::initializer_list<uint32_t> words);
void BroadcastNone(unsigned msgId);

// ---- bags and inventories (itembag.cpp) ----
CBag* BagCreate(ItemClientContext* context);
void BagDestroy(ItemClientContext* context, CBag* bag);
CBag* BagFind(ItemClientContext* context, uint32_t bagId);
CInventory* InventoryFind(ItemClientContext* context, uint32_t inventoryId);
CInventory* InventoryCreate(ItemClientContext* context, uint32_t inventoryId, unsigned notLocal);
void InventoryDestroy(ItemClientContext* context, uint32_t inventoryId);
// Message 322: a bag placed into the inventory.
void InventoryPlaceBag(ItemClientContext* context, CInventory* inventory, unsigned type, unsigned bagSlot,
                       uint32_t bagId, unsigned size, CItem* item);
// Message 329: a bag item equipped into a basic bag slot.
void InventoryEquipBag(ItemClientContext* context, CInventory* inventory, unsigned bagSlot, uint32_t bagId,
                       unsigned size, CItem* item);
void InventoryClearAll(ItemClientContext* context);
// Before an item is freed: it leaves its bag (announced when the bag lies in
// an inventory), and no bag, set or override keeps pointing at it.
void InventoryForgetItem(ItemClientContext* context, CItem* item);

// ---- timers (itemtimer.cpp) ----
void AssignItem(ItemClientContext* context, uint32_t milliseconds, uint32_t agent, uint32_t itemId);
// The message handlers call this only for an item whose IsAssigned() is true.
void UnassignItem(ItemClientContext* context, uint32_t itemId);
void ItemAgentRegister();
void TimersClear(ItemClientContext* context);

// ---- merchant pages and files (itemmarket.cpp) ----
void MarketAddRow(ItemClientContext* context, uint32_t item, uint32_t value, uint32_t value2, uint32_t age);
void MarketSetPage(ItemClientContext* context, unsigned page, uint32_t pageValue);
void MarketRemoveItem(ItemClientContext* context, uint32_t item);
void MarketReset(ItemClientContext* context);
void FileTableRequestFiles(ItemClientContext* context, uint32_t item, unsigned count, const uint32_t* fileIds);
void FileTableRequestCompositeFiles(ItemClientContext* context, uint32_t fileId);
void FileTableReset(ItemClientContext* context);

}  // namespace ItemClient
