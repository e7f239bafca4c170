// The material cache (see vnelementcache.h).
//
// Lists are singly linked through the node array and kept ascending by
// quantity; a new node goes after every node of equal or smaller quantity,
// so equal stacks keep their arrival order.  An update whose quantity
// changed unlinks the node and links it again.  The element comes from the
// server (the item's subtype byte): one past the table is logged and the
// item left out, never used as an index.
#include "qv/ui/game/vendor/vnelementcache.h"

#include <vector>

#include "base/rtl/log.h"
#include "qv/item/cli/itemcli.h"
#include "qv/ui/game/vendor/vntradebuy.h"

namespace {

struct VnElementEntry {
    uint32_t total;
    uint32_t first;     // node index, 0 = none
};

struct VnElementNode {
    uint32_t item;
    uint32_t quantity;
    uint32_t next;
};

struct VnElementTable {
    VnElementEntry m_elementCache[VN_ELEMENTS] = {};
    std::vector<VnElementNode> nodes;
    std::vector<uint32_t> freeList;
};

VnElementTable* s_elementTable = nullptr;

// The element of a material item with its checks; VN_ELEMENTS when the
// item is no material or its element is past the table.
unsigned VnElementChecked(uint32_t item, const char* what) {
    if (!item || !ItemCliValidate(item) || ItemCliGetData(item).type != VN_ELEMENT_ITEM_TYPE)
        return VN_ELEMENTS;
    const unsigned element = VnItemSubtype(item);
    if (element >= VN_ELEMENTS) {
        LogMsg(LOG_SEVERITY_WARNING, "VnElementCache: %s material %u of element %u past the table, left out", what,
               item, element);
        return VN_ELEMENTS;
    }
    return element;
}

void VnElementLink(VnElementTable* t, unsigned element, uint32_t index) {
    VnElementEntry& e = t->m_elementCache[element];
    const uint32_t quantity = t->nodes[index].quantity;
    uint32_t* link = &e.first;
    while (*link && t->nodes[*link].quantity <= quantity)
        link = &t->nodes[*link].next;
    t->nodes[index].next = *link;
    *link = index;
    e.total += quantity;
}

// Unlinks the item's node; 0 when the element's list does not hold it.
uint32_t VnElementUnlink(VnElementTable* t, unsigned element, uint32_t item) {
    VnElementEntry& e = t->m_elementCache[element];
    for (uint32_t* link = &e.first; *link; link = &t->nodes[*link].next) {
        const uint32_t index = *link;
        if (t->nodes[index].item != item)
            continue;
        *link = t->nodes[index].next;
        e.total -= t->nodes[index].quantity;
        t->nodes[index].next = 0;
        return index;
    }
    return 0;
}

}  // namespace

bool VnElementCacheCreate() {
    if (s_elementTable) {
        LogMsg(LOG_SEVERITY_WARNING, "VnElementCacheCreate: a material cache exists already, kept");
        return false;
    }
    s_elementTable = new VnElementTable;
    s_elementTable->nodes.reserve(18);
    s_elementTable->nodes.push_back(VnElementNode{0, 0, 0});
    if (!ItemCliHasLocalInventory())
        return true;
    uint32_t items[VN_ELEMENT_CACHE_ITEMS] = {};
    unsigned count = 0;
    ItemCliListInventoryItems(ItemCliGetLocalInventoryId(), VN_ELEMENT_CACHE_ITEMS, items, &count);
    for (unsigned i = 0; i < count && i < VN_ELEMENT_CACHE_ITEMS; ++i)
        VnElementCacheAddItem(items[i]);
    return true;
}

void VnElementCacheDestroy() {
    delete s_elementTable;
    s_elementTable = nullptr;
}

bool VnElementCacheExists() {
    return s_elementTable != nullptr;
}

uint32_t VnElementCacheGetTotal(unsigned element) {
    return s_elementTable && element < VN_ELEMENTS ? s_elementTable->m_elementCache[element].total : 0;
}

unsigned VnElementOfItem(uint32_t item) {
    return VnElementChecked(item, "a");
}

bool VnElementCacheAddItem(uint32_t item) {
    VnElementTable* t = s_elementTable;
    const unsigned element = t ? VnElementChecked(item, "added") : (unsigned)VN_ELEMENTS;
    if (element >= VN_ELEMENTS)
        return false;
    uint32_t index;
    if (!t->freeList.empty()) {
        index = t->freeList.back();
        t->freeList.pop_back();
    } else {
        index = (uint32_t)t->nodes.size();
        t->nodes.push_back(VnElementNode{0, 0, 0});
    }
    t->nodes[index] = VnElementNode{item, ItemCliGetItemQuantity(item), 0};
    VnElementLink(t, element, index);
    return true;
}

bool VnElementCacheRemoveItem(uint32_t item) {
    VnElementTable* t = s_elementTable;
    const unsigned element = t ? VnElementChecked(item, "removed") : (unsigned)VN_ELEMENTS;
    if (element >= VN_ELEMENTS)
        return false;
    const uint32_t index = VnElementUnlink(t, element, item);
    if (!index)
        return false;
    t->nodes[index] = VnElementNode{0, 0, 0};
    t->freeList.push_back(index);
    return true;
}

bool VnElementCacheUpdateItem(uint32_t item) {
    VnElementTable* t = s_elementTable;
    if (!t || !item || !ItemCliValidate(item) || !ItemCliIsDetailHigh(item))
        return false;
    const unsigned element = VnElementChecked(item, "updated");
    if (element >= VN_ELEMENTS)
        return false;
    const uint32_t quantity = ItemCliGetItemQuantity(item);
    for (uint32_t index = t->m_elementCache[element].first; index; index = t->nodes[index].next) {
        if (t->nodes[index].item != item)
            continue;
        if (t->nodes[index].quantity == quantity)
            return false;
        VnElementUnlink(t, element, item);
        t->nodes[index].quantity = quantity;
        VnElementLink(t, element, index);
        return true;
    }
    return false;
}

uint32_t VnElementCacheEnum(unsigned element, int* cursor) {
    const VnElementTable* t = s_elementTable;
    if (!cursor || *cursor < 0 || !t || element >= VN_ELEMENTS)
        return 0;
    const uint32_t index = *cursor == 0 ? t->m_elementCache[element].first : (uint32_t)*cursor;
    if (!index || index >= t->nodes.size()) {
        *cursor = -1;
        return 0;
    }
    const VnElementNode& node = t->nodes[index];
    *cursor = node.next ? (int)node.next : -1;
    return node.item;
}
