// The item client's context and item records.
//
// One ItemClientContext per property context (slot 16) holds everything the
// game server has told the client about items: the item records by item id
// (`itemArray`, an index without an item holds null), the bag table, the
// inventories, the book entries of message 315, the merchant pages, the file
// table and the item timers.  The receive handlers (itemclimsg.cpp) are the
// only writers; the interface reads through the ItemCli functions below and
// hears every change as a global UI message.
//
// An item exists from its first definition (messages 354, 355, 357, 358)
// until message 353 destroys it or the context is reset.  A definition sets
// the data record and clears the detail; a detail (356, 357, 358) brings the
// kind id, quantity, name codes and item codes, from which the name composer
// makes the item's texts.  A redefinition keeps what places the item: its
// bag, slot and set mask stay only while the item lies in an inventory
// (ITEM_FLAG_INTERNAL_INVENTORY), its gold tag always.
//
// Ids from the server are checked where they are used: a handler that meets
// an item the table does not hold logs and ignores the message (see
// itemclimsg.cpp).  The read functions assert as callers pass ids that exist,
// and answer a zero value after the assertion returns.
#include "qv/item/cli/itemcli.h"

#include <string.h>

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "qv/agentview/avapi.h"
#include "qv/composite/composite.h"
#include "qv/const/constitem.h"
#include "qv/const/constitempvp.h"
#include "qv/item/cli/itemcliint.h"
#include "qv/item/cli/itemname.h"

using namespace ItemClient;

namespace {

// Builds the value for the property slot and returns it as an integer, with 0 when the allocation
// fails. It does not store the value itself; ItemCliGetContext, which also calls it, does that
// with PropSet.
uintptr_t ItemPropCreate() {
    ItemClientContext* context = new (std::nothrow) ItemClientContext;
    if (!context)
        return 0;
    ItemAgentRegister();
    return (uintptr_t)context;
}

void ItemResetContext(ItemClientContext* context);

// A slot that holds 0 never got a context, so there is nothing to release.
void ItemPropDestroy(uintptr_t value) {
    ItemClientContext* context = (ItemClientContext*)value;
    if (!context)
        return;
    // The context's tables hold raw pointers to items and bags, so the reset has to free those
    // objects while the tables still exist.
    ItemResetContext(context);
    delete context;
    // The slot is read again by nothing that runs later in the destruction.
    PropSet(PROP_SLOT_ITEM, 0);
}

// The constructor registers both callbacks during static initialization, through the single
// instance s_registration below, so no init function has to be called.
struct ItemPropRegistration {
    ItemPropRegistration() {
        PropRegisterCreate(PROP_SLOT_ITEM, ItemPropCreate);
        PropRegisterDestroy(PROP_SLOT_ITEM, ItemPropDestroy);
    }
};
const ItemPropRegistration s_registration;

// ItemCliGetData returns a reference, so it needs an object that outlives the call when the id has
// no item. This all-zero record is shared by such calls.
const ItemCliData s_noData = {};

// Takes the pointer by reference and nulls it, so freeing the same field twice does nothing the
// second time. ClearDetail relies on this, as it may run on a record whose texts were already
// freed.
void FreeText(wchar_t*& text) {
    if (text)
        FREE(text);
    text = nullptr;
}

// Gives the caller a private copy to release with FreeText. Null stays null and does not become an
// empty string.
wchar_t* CopyText(const wchar_t* text) {
    return text ? StrDup(text) : nullptr;
}

// Empties the context but leaves the object itself usable, so it serves both ItemCliReset and the
// destruction. Inventories go first, then bags, then items, because ItemDestroy still calls into
// the inventory code for each record.
void ItemResetContext(ItemClientContext* context) {
    InventoryClearAll(context);
    for (CBag* bag : context->bagArray) {
        if (bag) {
            // The bag lets go of its items before it is destroyed; the item records outlive this
            // loop and are freed in the next one.
            bag->ClearItems();
            BagDestroy(context, bag);
        }
    }
    context->bagArray.clear();
    context->bagFree.clear();
    // ItemDestroy nulls the entry but does not resize the array, so the loop's iterators stay
    // valid. The clear afterwards drops the null entries.
    for (CItem* item : context->itemArray) {
        if (item)
            ItemDestroy(context, item);
    }
    context->itemArray.clear();
    TimersClear(context);
    FileTableReset(context);
    MarketReset(context);
}

}  // namespace

// Creates the context on first use, so a caller need not care whether the property callback has
// already run for this property context.
ItemClientContext* ItemCliGetContext() {
    ItemClientContext* context = (ItemClientContext*)PropGet(PROP_SLOT_ITEM);
    if (!context) {
        context = (ItemClientContext*)ItemPropCreate();
        PropSet(PROP_SLOT_ITEM, (uintptr_t)context);
    }
    return context;
}

// ---- records -------------------------------------------------------------------

namespace ItemClient {

// The bag the item lies in decides. An item that lies in no bag but makes one itself is found
// through that bag. Null means neither bag exists or the bag has no inventory.
CInventory* CItem::GetInventory() const {
    const CBag* bag = m_bagParent ? m_bagParent : m_ownBag;
    return bag ? bag->m_inventory : nullptr;
}

// Returns the ten-bit value of the first code with this identifier. The identifier sits in bits 20
// to 29 and the value in bits 8 to 17: 0x25B00C00 has identifier 0x25B, which is 603, and value
// 12. Later codes with the same identifier are not reached.
uint32_t CItem::GetCodeValue(unsigned identifier, uint32_t defaultValue) const {
    for (unsigned i = 0; i < m_codeCount && m_codes[i] != ITEM_CODE_TERMINATOR; ++i) {
        // Words above the terminator are skipped without ending the scan; only the terminator
        // itself or the count ends it.
        if (m_codes[i] < ITEM_CODE_TERMINATOR && ((m_codes[i] >> 20) & 0x3FF) == identifier)
            return (m_codes[i] >> 8) & 0x3FF;
    }
    return defaultValue;
}

// Same search as GetCodeValue, but the result is the low 18 bits as one number, which overlap the
// value field. For 0x28700005 the identifier is 647 and the argument is 5, while GetCodeValue
// would give 0.
uint32_t CItem::GetCodeArgument(unsigned identifier, uint32_t defaultValue) const {
    for (unsigned i = 0; i < m_codeCount && m_codes[i] != ITEM_CODE_TERMINATOR; ++i) {
        if (m_codes[i] < ITEM_CODE_TERMINATOR && ((m_codes[i] >> 20) & 0x3FF) == identifier)
            return m_codes[i] & 0x3FFFF;
    }
    return defaultValue;
}

// Frees everything the record owns on the heap and drops the detail flag, so IsDetailHigh can no
// longer vouch for missing codes. Kind id, quantity and gold tag stay as they are.
void CItem::ClearDetail() {
    if (m_codes)
        FREE(m_codes);
    m_codes = nullptr;
    m_codeCount = 0;
    FreeText(m_customText);
    FreeText(m_nameCodes);
    FreeText(m_nameText);
    FreeText(m_singleName);
    FreeText(m_descText);
    m_internalFlags &= ~ITEM_FLAG_INTERNAL_DETAIL;
}

// The quiet lookup: an id past the end of the array and an id whose entry is empty both give null,
// without an assertion.
CItem* ItemGet(ItemClientContext* context, uint32_t itemId) {
    return itemId < context->itemArray.size() ? context->itemArray[itemId] : nullptr;
}

CItem* ItemGetAsserted(ItemClientContext* context, uint32_t itemId, const char* text) {
    CItem* item = ItemGet(context, itemId);
    if (!item)
        AssertFail(text, __FILE__, __LINE__);
    return item;
}

// Sends up to eight words; further ones are dropped and unused ones are zero. The record lives on
// this function's stack, so a receiver must copy what it wants to keep and not hold the pointer.
void Broadcast(unsigned msgId, std::initializer_list<uint32_t> words) {
    uint32_t record[8] = {};
    unsigned n = 0;
    for (uint32_t w : words)
        if (n < 8)
            record[n++] = w;
    FrameBroadcastMessage(msgId, (uintptr_t)record, 0);
}

void BroadcastNone(unsigned msgId) {
    FrameBroadcastMessage(msgId, 0, 0);
}

// Creates the record or reuses the one under this id, so pointers to an existing CItem stay valid
// across a redefinition. outExisted tells the caller which case applied. The item has no detail
// afterwards, until ItemSetDetail runs.
CItem* ItemDefine(ItemClientContext* context, uint32_t itemId, uint32_t fileIdWord, unsigned type,
                  unsigned material, unsigned dyeColor, unsigned formulaPlusOne, unsigned formulaParam,
                  uint32_t flags, uint32_t value, bool* outExisted) {
    CItem* item = ItemGet(context, itemId);
    if (item) {
        // The assignment is undone while the old record is still complete, before its detail and
        // data are replaced.
        if (item->IsAssigned())
            UnassignItem(context, itemId);
        *outExisted = true;
        item->ClearDetail();
        // Only the inventory bit survives; the check further down reads it to decide whether bag,
        // slot and set mask are kept.
        item->m_internalFlags &= ITEM_FLAG_INTERNAL_INVENTORY;
    } else {
        *outExisted = false;
        // Grows the index to reach this id and fills the gap with null: with 4 entries, id 9 makes
        // the size 10 and leaves 4 to 8 empty. The array holds pointers, so growing it does not
        // move the items.
        if (itemId >= context->itemArray.size())
            context->itemArray.resize((size_t)itemId + 1, nullptr);
        item = new CItem;
        item->m_itemId = itemId;
        item->m_formula = ITEM_FORMULAS;
        item->m_color = ITEM_COLOR_ANY;
        context->itemArray[itemId] = item;
    }
    item->m_data.type = (uint8_t)type;
    item->m_data.material = (uint8_t)material;
    item->m_data.dyeColor = (uint16_t)dyeColor;
    item->m_data.value = value;
    // The top bit of the word is a request flag, not part of the file id: 0x80001234 stores file
    // id 0x1234 and leads to the request at the end.
    item->m_data.fileId = fileIdWord & 0x7FFFFFFF;
    item->m_data.flags = flags;
    item->m_quantity = 1;
    item->m_color = ITEM_COLOR_ANY;
    item->m_formula = ITEM_FORMULAS;
    item->m_formulaParam = 0;
    // The formula arrives shifted by one so that 0 can mean none: 1 stores formula 0, and 0 leaves
    // ITEM_FORMULAS with parameter 0.
    if (formulaPlusOne) {
        item->m_formula = (uint16_t)(formulaPlusOne - 1);
        item->m_formulaParam = (uint8_t)formulaParam;
    }
    // An item outside an inventory must not carry a placement from its earlier definition, or
    // GetInventory would still follow the old bag pointer.
    if (!item->IsInInventory()) {
        item->m_bagParent = nullptr;
        item->m_slot = 0;
        item->m_equipSetMask = 0;
    }
    // Composite items are left out even with the request bit set; their file id is stored but not
    // requested here.
    if ((fileIdWord & 0x80000000u) && !(flags & ITEM_FLAG_COMPOSITE)) {
        const uint32_t fileId = item->m_data.fileId;
        FileTableRequestFiles(context, itemId, 1, &fileId);
    }
    return item;
}

// Rebuilds the texts from the name codes, item codes, quantity, type, flags, value and gold tag
// now in the record, so these must be set first. With singleName false the existing single name is
// left untouched.
void ItemCompose(CItem* item, bool singleName) {
    const wchar_t* name = nullptr;
    const wchar_t* single = nullptr;
    const wchar_t* desc = nullptr;
    ItemNameCompose(item->m_nameCodes, item->m_quantity, item->m_data.type, 0, 255, item->m_data.flags,
                    item->m_data.value, item->m_goldTag, item->m_codeCount, item->m_codes, &name,
                    singleName ? &single : nullptr, &desc);
    FreeText(item->m_nameText);
    // The record keeps its own copies, since FreeText will later release them.
    item->m_nameText = CopyText(name);
    if (singleName) {
        FreeText(item->m_singleName);
        item->m_singleName = CopyText(single);
    }
    FreeText(item->m_descText);
    item->m_descText = CopyText(desc);
}

// Replaces the whole detail. Both nameCodes and codes must point outside this item's own buffers,
// because ClearDetail frees those before the new values are copied. The quantity is cut to 16
// bits.
void ItemSetDetail(ItemClientContext* context, CItem* item, uint32_t kindId, uint32_t quantity,
                   const wchar_t* nameCodes, unsigned codeCount, const uint32_t* codes) {
    // The cap comes before the terminator check, so that check looks at the last code that will
    // really be stored.
    if (codeCount > ITEM_CODES_MAX)
        codeCount = ITEM_CODES_MAX;
    // The server sends the codes without their terminator; one that already
    // ends with it is stored once, not twice.
    if (codeCount && codes[codeCount - 1] == ITEM_CODE_TERMINATOR) {
        AssertFail("!count || code[count - 1] != ITEM_CODE_TERMINATOR", __FILE__, __LINE__);
        --codeCount;
    }
    item->ClearDetail();
    item->m_kindId = kindId;
    item->m_quantity = (uint16_t)quantity;
    item->m_codes = (uint32_t*)ALLOC(sizeof(uint32_t) * (codeCount + 1), 0);
    if (codeCount)
        memcpy(item->m_codes, codes, sizeof(uint32_t) * codeCount);
    item->m_codes[codeCount] = ITEM_CODE_TERMINATOR;
    // The count includes the terminator: three codes from the server give four stored words and
    // m_codeCount 4.
    item->m_codeCount = codeCount + 1;
    item->m_nameCodes = StrDup(nameCodes ? nameCodes : L"");
    ItemCompose(item, true);
    // Set only once codes and texts are in place, because ClearDetail above has just removed it
    // and readers such as WithDetail test it.
    item->m_internalFlags |= ITEM_FLAG_INTERNAL_DETAIL;

    if (item->m_data.type == 43) {
        // ITEM_BOOKS is the answer when the item has no code 647, so the range check below covers
        // both a missing and an out-of-range book before the constant table is read.
        const uint32_t book = item->GetCodeArgument(647, ITEM_BOOKS);
        if (book >= ITEM_BOOKS)
            return;
        // The book record's two page files, then its own file (0: none);
        // its list holds the codes of its entries, not files.
        const ConstItemBook* rec = ConstItemGetBook(book);
        std::vector<uint32_t> files;
        for (uint32_t file : {rec->data1, rec->data2, rec->data4})
            if (file)
                files.push_back(file);
        if (!files.empty())
            FileTableRequestFiles(context, item->m_itemId, (unsigned)files.size(), files.data());
    }
}

// Call this after the record has its new values: the agent view, the interface and the composite
// code are all told to look at the item again. An agent id of 0 means there is no model to
// refresh.
void ItemChanged(CItem* item) {
    if (item->m_agentId)
        AgentViewRefreshItemModel(item->m_agentId);
    Broadcast(ITEM_UI_ITEM_CHANGED, {item->m_itemId});
    CompositeRefreshItem(item->m_itemId);
}

// Frees the record, so the caller's pointer is dead afterwards. The table entry stays as null,
// which keeps the other ids in place.
void ItemDestroy(ItemClientContext* context, CItem* item) {
    if (item->IsAssigned())
        UnassignItem(context, item->m_itemId);
    // Nothing may keep pointing at the freed record: a bag slot, a bag made
    // by the item, an equipment set or the hands' override.
    InventoryForgetItem(context, item);
    item->ClearDetail();
    const uint32_t id = item->m_itemId;
    // Only a record that the table holds under its own id is deleted. On a mismatch the function
    // returns before the table is touched.
    if (!(id < context->itemArray.size() && context->itemArray[id] == item)) {
        AssertFail("m_itemArray[itemId] == item", __FILE__, __LINE__);
        return;
    }
    context->itemArray[id] = nullptr;
    delete item;
}

}  // namespace ItemClient

// ---- item types ------------------------------------------------------------------

unsigned ItemCliGetTypeEquipSlot(unsigned type) {
    return ItemTypeGetEquipSlot(type);
}

// ---- context -----------------------------------------------------------------------

void ItemCliReset() {
    // The context object survives and is only emptied; if none existed, one is created first.
    ItemResetContext(ItemCliGetContext());
}

void ItemCliEnableFileNotify() {
    ItemCliGetContext()->fileNotify = 1;
}

// ---- item API ----------------------------------------------------------------------

namespace {

CItem* Asserted(unsigned itemId) {
    return ItemGetAsserted(ItemCliGetContext(), itemId, "item");
}

// The item with its detail, or null after an assertion.
CItem* WithDetail(unsigned itemId) {
    CItem* item = Asserted(itemId);
    if (item && !item->IsDetailHigh()) {
        AssertFail("item->IsDetailHigh()", __FILE__, __LINE__);
        return nullptr;
    }
    return item;
}

}  // namespace

// The way to test an id without an assertion, for callers that cannot be sure the item still
// exists.
bool ItemCliValidate(unsigned itemId) {
    return ItemGet(ItemCliGetContext(), itemId) != nullptr;
}

const ItemCliData& ItemCliGetData(unsigned itemId) {
    CItem* item = Asserted(itemId);
    return item ? item->m_data : s_noData;
}

// An item that is defined but has no detail yet reports 1, the quantity ItemDefine sets.
unsigned ItemCliGetItemQuantity(unsigned itemId) {
    CItem* item = Asserted(itemId);
    return item ? item->m_quantity : 0;
}

unsigned ItemCliGetItemFormula(unsigned itemId) {
    CItem* item = Asserted(itemId);
    // ITEM_FORMULAS, one of the out-of-table values used here for none, is returned both for an
    // unknown item and for one without a formula.
    return item ? item->m_formula : (unsigned)ITEM_FORMULAS;
}

unsigned ItemCliGetItemField(unsigned itemId) {
    CItem* item = Asserted(itemId);
    // 0 is ambiguous: it stands for no formula as well as for a parameter that is really 0.
    return item && item->m_formula != ITEM_FORMULAS ? item->m_formulaParam : 0;
}

unsigned ItemCliGetItemEquipSetMask(unsigned itemId) {
    CItem* item = Asserted(itemId);
    return item ? item->m_equipSetMask : 0;
}

unsigned ItemCliGetItemColorIndex(unsigned itemId) {
    CItem* item = WithDetail(itemId);
    return item ? item->m_color : (unsigned)ITEM_COLOR_ANY;
}

unsigned ItemCliGetItemSlotMask(unsigned itemId) {
    CItem* item = WithDetail(itemId);
    return item ? ItemTypeGetEquipMask(item->GetType()) : 0;
}

unsigned ItemCliGetItemInventoryId(unsigned itemId) {
    // Uses the quiet lookup, so an unknown id gives inventory 0 just like an item outside any
    // inventory.
    CItem* item = ItemGet(ItemCliGetContext(), itemId);
    CInventory* inventory = item ? item->GetInventory() : nullptr;
    return inventory ? inventory->m_inventoryId : 0;
}

unsigned ItemCliGetItemBagSlot(unsigned itemId) {
    CItem* item = Asserted(itemId);
    return item && item->m_bagParent ? item->m_bagParent->m_bagSlot : ITEM_BAG_SLOTS;
}

unsigned ItemCliGetItemEquipSlot(unsigned itemId) {
    CItem* item = Asserted(itemId);
    // The slot number means an equipment slot only inside a bag of the equip type; in other bags
    // it is a position, so ITEM_EQUIP_SLOTS is returned instead.
    return item && item->m_bagParent && item->m_bagParent->m_type == ITEM_BAG_TYPE_EQUIP ? item->m_slot
                                                                                          : (unsigned)ITEM_EQUIP_SLOTS;
}

unsigned ItemCliGetItemWord(unsigned itemId) {
    CItem* item = Asserted(itemId);
    return item ? item->m_slot : 0;
}

void ItemCliGetBagOfItem(unsigned itemId, unsigned* outBagSlot, unsigned* outItemCount) {
    CItem* item = Asserted(itemId);
    *outBagSlot = ITEM_BAG_SLOTS;
    *outItemCount = 0;
    // Concerns the bag this item makes, not the one it lies in. When the item makes no bag the
    // outputs keep ITEM_BAG_SLOTS and 0.
    if (item && item->GetType() == ITEM_TYPE_BAG && item->m_ownBag) {
        *outBagSlot = item->m_ownBag->m_bagSlot;
        *outItemCount = item->m_ownBag->m_itemCount;
    }
}

bool ItemCliIsSingleItem(unsigned itemId) {
    CItem* item = Asserted(itemId);
    // A quantity of 0 also counts as single. A custom text or the flag rules it out whatever the
    // quantity.
    return item && item->m_quantity <= 1 && !item->m_customText && !(item->m_data.flags & ITEM_FLAG_NOT_SINGLE);
}

bool ItemCliCanUse(unsigned itemId) {
    CItem* item = WithDetail(itemId);
    if (!item || !item->GetType() || !ItemTypeGetEquipMask(item->GetType()))
        return false;
    CInventory* inventory = item->GetInventory();
    // An equippable item is refused only while it lies in the bag at ITEM_BAG_SLOT_TYPE3 of its
    // own inventory; one that lies in no bag passes.
    return !(item->m_bagParent && inventory && item->m_bagParent == inventory->m_bag[ITEM_BAG_SLOT_TYPE3]);
}

bool ItemCliHasCustomText(unsigned itemId) {
    CItem* item = WithDetail(itemId);
    return item && item->m_customText;
}

unsigned ItemCliIsInInventory(unsigned itemId) {
    CItem* item = Asserted(itemId);
    return item && item->IsInInventory() ? 1 : 0;
}

bool ItemCliGetKindIdIfKnown(unsigned itemId, unsigned* outValue) {
    CItem* item = ItemGet(ItemCliGetContext(), itemId);
    // This function and ItemCliGetKindIdOut split the items by ITEM_FLAG_KIND_ID_OUT, so for an
    // item with detail exactly one of them succeeds. Neither asserts on an unknown id.
    const bool known = item && item->IsDetailHigh() && !(item->m_data.flags & ITEM_FLAG_KIND_ID_OUT);
    *outValue = known ? item->m_kindId : 0;
    return known;
}

bool ItemCliGetKindIdOut(unsigned itemId, unsigned* outValue) {
    CItem* item = ItemGet(ItemCliGetContext(), itemId);
    const bool known = item && item->IsDetailHigh() && (item->m_data.flags & ITEM_FLAG_KIND_ID_OUT);
    *outValue = known ? item->m_kindId : 0;
    return known;
}

unsigned ItemCliGetModifierA(unsigned itemId) {
    CItem* item = WithDetail(itemId);
    return item ? item->GetCodeArgument(647, ITEM_BOOKS) : ITEM_BOOKS;
}

bool ItemCliGetModifierRow(unsigned itemId, unsigned entry, const wchar_t* outTexts[4]) {
    for (unsigned i = 0; i < 4; ++i)
        outTexts[i] = nullptr;
    ItemClientContext* context = ItemCliGetContext();
    CItem* item = ItemGetAsserted(context, itemId, "item");
    if (!item)
        return false;
    const uint32_t book = item->GetCodeArgument(647, ITEM_BOOKS);
    // Both indexes are checked, since the item's book code may name a book whose entries have not
    // arrived. The outputs are already null at this point.
    if (book >= context->bookEntries.size() || entry >= context->bookEntries[book].size())
        return false;
    const ItemBookEntry& rec = context->bookEntries[book][entry];
    // The texts are not copied; the pointers lead into the context's book entries and are good
    // only as long as those stay unchanged.
    for (unsigned i = 0; i < 4; ++i)
        outTexts[i] = rec.texts[i];
    return true;
}

unsigned ItemCliGetItemArgbB(unsigned itemId) {
    CItem* item = Asserted(itemId);
    return item ? item->GetCodeArgument(648, 0) : 0;
}

unsigned ItemCliGetModifierB(unsigned itemId) {
    CItem* item = Asserted(itemId);
    return item ? item->GetCodeValue(587, 14) : 14;
}

unsigned ItemCliGetItemColors(unsigned itemId, unsigned* outSecond) {
    if (!outSecond) {
        AssertFail("components", __FILE__, __LINE__);
        return 14;
    }
    CItem* item = Asserted(itemId);
    *outSecond = item ? item->GetCodeArgument(590, 0) : 0;
    return item ? item->GetCodeArgument(590, 14) : 14;
}

unsigned ItemCliGetItemMod592(unsigned itemId) {
    CItem* item = Asserted(itemId);
    return item ? item->GetCodeValue(592, ITEM_ELEMENTS) : ITEM_ELEMENTS;
}

unsigned ItemCliGetItemArgbC(unsigned itemId) {
    CItem* item = Asserted(itemId);
    return item ? item->GetCodeArgument(598, 0) : 0;
}

unsigned ItemCliGetItemMod603(unsigned itemId) {
    CItem* item = Asserted(itemId);
    // The answer is limited to components, so other types give ITEM_TYPES even if they carry code
    // 603. Only the first such code is reported, whereas ItemCliCanCombine tries them all.
    if (!item || item->GetType() != ITEM_TYPE_COMPONENT)
        return ITEM_TYPES;
    return item->GetCodeValue(603, ITEM_TYPES);
}

unsigned ItemCliGetItemMod606(unsigned itemId) {
    CItem* item = Asserted(itemId);
    return item ? item->GetCodeValue(606, 10) : 10;
}

unsigned ItemCliGetItemColor(unsigned itemId) {
    CItem* item = Asserted(itemId);
    return item ? item->GetCodeArgument(614, 0) : 0;
}

unsigned ItemCliGetPvpItemIndex(unsigned itemId) {
    CItem* item = Asserted(itemId);
    if (!item || !(item->m_data.flags & ITEM_FLAG_PVP_INDEX))
        return 0;
    unsigned index = item->GetCodeArgument(630, 0);
    // An index outside the table falls back to 0 before the lookup, so ConstItemPvpGet gets a
    // valid row. A row without a key also reports 0.
    if (index >= ITEM_PVP_ITEM_COUNT)
        index = 0;
    return ConstItemPvpGet(index)->key ? index : 0;
}

bool ItemCliGetPvpItemInfo(unsigned pvpItemIndex, unsigned* outAttribute, unsigned* outValue) {
    *outAttribute = CHAR_ATTRIBS;
    *outValue = 0;
    if (pvpItemIndex >= ITEM_PVP_ITEM_COUNT) {
        AssertFail("index < ITEM_PVP_ITEM_COUNT", __FILE__, __LINE__);
        return false;
    }
    const ConstItemPvp* rec = ConstItemPvpGet(pvpItemIndex);
    // Decodes one code into the outputs and ranks it: 2 for identifier 633, 1 for identifier 1, 0
    // for anything else, which leaves the outputs alone. For 0x27900503 the identifier is 633, the
    // attribute 5 and the value 3.
    auto read = [&](uint32_t code) -> int {
        if (code >= ITEM_CODE_TERMINATOR)
            return 0;
        const unsigned id = (code >> 20) & 0x3FF;
        if (id != 633 && id != 1)
            return 0;
        *outAttribute = (code >> 8) & 0x3FF;
        *outValue = code & 0xFF;
        return id == 633 ? 2 : 1;
    };
    // Only identifier 633 ends the search with true. The record's own code is tried before its
    // list.
    if (read(rec->itemCode) == 2)
        return true;
    for (unsigned i = 0; i < rec->codeCount; ++i)
        if (read(rec->codes[i]) == 2)
            return true;
    return false;
}

bool ItemCliCanCombine(unsigned baseItemId, unsigned componentItemId) {
    ItemClientContext* context = ItemCliGetContext();
    CItem* base = ItemGetAsserted(context, baseItemId, "item");
    CItem* component = ItemGetAsserted(context, componentItemId, "item");
    if (!base || !component)
        return false;
    if (!base->IsDetailHigh() || !component->IsDetailHigh()) {
        AssertFail("item->IsDetailHigh()", __FILE__, __LINE__);
        return false;
    }
    if (component->GetType() != ITEM_TYPE_COMPONENT)
        return false;
    // ITEM_COLOR_ANY on the component fits every base; otherwise the two colours must be equal.
    if (component->m_color != ITEM_COLOR_ANY && component->m_color != base->m_color)
        return false;
    if (!ItemComponentCanApply(component->m_data.flags, base->GetType(), base->m_data.flags, true))
        return false;
    // A component may carry several 603 codes, each naming a target type, and one match is enough.
    // GetCodeValue would see only the first, hence the separate loop. Without a 603 code the
    // component fits nothing.
    for (unsigned i = 0; i < component->m_codeCount && component->m_codes[i] != ITEM_CODE_TERMINATOR; ++i) {
        const uint32_t code = component->m_codes[i];
        if (code < ITEM_CODE_TERMINATOR && ((code >> 20) & 0x3FF) == 603 &&
            ItemTypeMatchesTarget((code >> 8) & 0x3FF, base->GetType()))
            return true;
    }
    return false;
}

const wchar_t* ItemCliGetElementName(unsigned element) {
    if (element >= ITEM_ELEMENTS) {
        AssertFail("element < ITEM_ELEMENTS", __FILE__, __LINE__);
        return nullptr;
    }
    return TextEncodeId(ConstItemGetElement(element)->nameTextId);
}

bool ItemCliIsIndexBelow5(unsigned bagSlot) {
    // The bound is inclusive: ITEM_BAG_SLOT_BASIC_LAST itself still counts as basic.
    return bagSlot <= ITEM_BAG_SLOT_BASIC_LAST;
}

const wchar_t* ItemCliGetItemName(unsigned itemId) {
    CItem* item = Asserted(itemId);
    // The record owns the text. The pointer dies with the next ItemCompose, redefinition or
    // destruction of the item, so copy it to keep it. It is null before the first detail.
    return item ? item->m_nameText : nullptr;
}

const wchar_t* ItemCliGetItemSingleName(unsigned itemId) {
    CItem* item = Asserted(itemId);
    return item ? item->m_singleName : nullptr;
}

const wchar_t* ItemCliGetItemDescription(unsigned itemId) {
    CItem* item = Asserted(itemId);
    return item ? item->m_descText : nullptr;
}

const wchar_t* ItemCliGetItemCustomText(unsigned itemId) {
    CItem* item = Asserted(itemId);
    return item ? item->m_customText : nullptr;
}

unsigned ItemCliGetItemGoldTag(unsigned itemId) {
    CItem* item = Asserted(itemId);
    return item ? item->m_goldTag : 0;
}

const uint32_t* ItemCliGetItemCodes(unsigned itemId, unsigned* outCount) {
    // The count includes the terminator, and the array belongs to the item and is freed by
    // ClearDetail. An item without detail gives null and 0.
    CItem* item = Asserted(itemId);
    *outCount = item ? item->m_codeCount : 0;
    return item ? item->m_codes : nullptr;
}

bool ItemCliIsDetailHigh(unsigned itemId) {
    CItem* item = Asserted(itemId);
    return item && item->IsDetailHigh();
}

bool ItemCliIsAssigned(unsigned itemId) {
    CItem* item = Asserted(itemId);
    return item && item->IsAssigned();
}

unsigned ItemCliGetItemAgent(unsigned itemId) {
    CItem* item = Asserted(itemId);
    return item ? item->m_agentId : 0;
}
