// Bag bar (invbags.h).
//
// The bar shows what the item client says lies in bag slots 0-4: the
// placed, swapped and removed records of the local inventory (0x100000E1,
// E3, E4) update single positions; the bar keeps only the bag item of each
// position.  Records of other inventories (heroes, storage) and bag slots
// past the carried bags have no position and are left alone.
#include "qv/ui/game/inventory/invbags.h"

#include <initializer_list>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemouse.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclireq.h"
#include "qv/ui/game/gmitemhelpers.h"
#include "qv/ui/game/inventory/invbag.h"
#include "qv/ui/game/inventory/invslot.h"
#include "qv/ui/game/inventory/invtrash.h"

namespace {

enum : unsigned {
    BAR_KEYS = 117,
    BAR_KEY_FIRST = 178,
};

// Bag-bar position -> bag slot.
const unsigned s_bagMap[INV_BAGS_POSITIONS] = {0, 1, 2, 3, 4};
// Kinds repeat (positions 1 and 4 share one, as do 2 and 3), so a kind can't be turned back into a
// position.
const unsigned s_bagKind[INV_BAGS_POSITIONS] = {INV_SLOT_KIND_BAG_0, INV_SLOT_KIND_BAG_1, INV_SLOT_KIND_BAG_2,
                                                INV_SLOT_KIND_BAG_2, INV_SLOT_KIND_BAG_1};
const wchar_t* const s_slotNames[INV_BAGS_POSITIONS] = {L"Slot1", L"Slot2", L"Slot3", L"Slot4", L"Slot5"};

// One record belongs to each bar frame: created on FRAME_MSG_CREATE, kept through hdr->param and
// deleted on FRAME_MSG_DESTROY. bagItem holds 0 for an empty position and is what a swap reads,
// because the swap record names two positions but no items.
struct BarRecord {
    uint32_t bagItem[INV_BAGS_POSITIONS];
    unsigned frameId;
};

BarRecord* BarGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<BarRecord*>(*hdr->param) : nullptr;
}

bool BarExists(uint32_t item) {
    return item && ItemCliValidate(item);
}

bool BarIsLocal(uint32_t inventory) {
    return ItemCliHasLocalInventory() && inventory == ItemCliGetLocalInventoryId();
}

// Writes the record and tells the slot frame together, so the two stay in step. p indexes bagItem
// unchecked; callers must pass a position below INV_BAGS_POSITIONS.
void BarShow(BarRecord* b, unsigned p, uint32_t item) {
    b->bagItem[p] = item;
    const unsigned slot = FrameGetChild(b->frameId, p);
    FrameSendMessage(slot, INV_SLOT_MSG_ITEM, item, 0);
    FrameSendMessage(slot, INV_SLOT_MSG_FLAGS, INV_BAGS_SLOT_FLAGS, 0);
}

// The remap table is indexed by key and holds the control bound to it, so this searches it
// backwards. For position 2 it looks for 180; if table[30] is 180, the label is 30. When several
// keys match, the highest index wins, and with no match the label is 0.
void BarSetKeys(BarRecord* b) {
    unsigned table[BAR_KEYS] = {};
    FrameGetKeyRemapTable(BAR_KEYS, table);
    for (unsigned p = 0; p < INV_BAGS_POSITIONS; ++p) {
        unsigned label = 0;
        // The last position skips the search and gets label 0.
        if (p != 4)
            for (unsigned key = 0; key < BAR_KEYS; ++key)
                if (table[key] == BAR_KEY_FIRST + p)
                    label = key;
        // Sent even when the label is 0, so that a label from an earlier mapping is replaced.
        FrameSendMessage(FrameGetChild(b->frameId, p), INV_SLOT_MSG_KEY, label, 0);
    }
}

// Child ids equal bar positions, and BarShow and BarSetKeys find the slots by those ids, so the
// slots must be created before either runs.
void BarCreate(BarRecord* b) {
    FrameSetMouseFlags(b->frameId, 0, ~0u);
    for (unsigned p = 0; p < INV_BAGS_POSITIONS; ++p)
        FrameCreate(b->frameId, 0, p, GmInvSlotProc, nullptr, s_slotNames[p]);
    FrameCreate(b->frameId, 0, INV_BAGS_CHILD_TRASH, GmInvTrashProc, nullptr, L"Trash");
    FrameApplyForm(b->frameId, L"Inventory-Bags");
    for (unsigned p = 0; p < INV_BAGS_POSITIONS; ++p) {
        // Without a local inventory each position starts empty, and later ITEM_UI_BAG_ADDED
        // records fill it.
        const uint32_t item = ItemCliHasLocalInventory() ? ItemCliGetBagSlotItem(s_bagMap[p]) : 0;
        BarShow(b, p, item);
        FrameSendMessage(FrameGetChild(b->frameId, p), INV_SLOT_MSG_KIND, s_bagKind[p], 0);
    }
    BarSetKeys(b);
    for (unsigned msg : {(unsigned)ITEM_UI_BAG_ADDED, (unsigned)ITEM_UI_BAGS_SWAPPED, (unsigned)ITEM_UI_BAG_REMOVED,
                         (unsigned)FRAME_MSG_KEY_REMAP})
        FrameRegisterMessage(b->frameId, msg);
}

bool BarCheckPosition(unsigned p) {
    if (p < INV_BAGS_POSITIONS)
        return true;
    AssertFail("bagIndex < arrsize(s_bagMap)", __FILE__, __LINE__);
    return false;
}

// The trash has child id 5, equal to INV_BAGS_POSITIONS, so its notifications stop at the first
// test. Clicks and hovers are passed on with the bag slot as parameter, while drops are carried
// out here.
void BarSlotNotify(BarRecord* b, const FrameNotifyRecord* n) {
    if (n->childId >= INV_BAGS_POSITIONS)
        return;
    if (!BarCheckPosition(n->childId))
        return;
    const unsigned bagSlot = s_bagMap[n->childId];
    switch (n->notifyId) {
    case INV_SLOT_NOTIFY_CLICK:
        FrameNotify(b->frameId, INV_BAGS_NOTIFY_CLICK, bagSlot, 0);
        break;
    case INV_SLOT_NOTIFY_HOVER:
        FrameNotify(b->frameId, INV_BAGS_NOTIFY_HOVER, bagSlot, 0);
        break;
    case INV_SLOT_NOTIFY_DROP:
        // Takes the bar position, not bagSlot, because GmInvBagsDrop does the mapping itself.
        GmInvBagsDrop(n->childId, (uint32_t)n->param1, n->param2 != 0);
        break;
    default:
        break;
    }
}

// Word 0 is the inventory. The bag slots in the following words are used directly as bar
// positions, which holds because s_bagMap maps each position to its own number.
void BarOnRecord(BarRecord* b, unsigned msgId, const uint32_t* w) {
    if (!w || !BarIsLocal(w[0]))
        return;
    switch (msgId) {
    case ITEM_UI_BAG_ADDED:
        if (w[1] < INV_BAGS_POSITIONS)
            BarShow(b, w[1], w[2]);
        break;
    case ITEM_UI_BAGS_SWAPPED:
        if (w[1] < INV_BAGS_POSITIONS && w[2] < INV_BAGS_POSITIONS) {
            // Both items are read before the first BarShow, which overwrites bagItem. With items
            // 11 and 22, the positions end up holding 22 and 11.
            const uint32_t a = b->bagItem[w[1]], c = b->bagItem[w[2]];
            BarShow(b, w[1], c);
            BarShow(b, w[2], a);
        }
        break;
    case ITEM_UI_BAG_REMOVED:
        if (w[1] < INV_BAGS_POSITIONS)
            BarShow(b, w[1], 0);
        break;
    default:
        break;
    }
}

}  // namespace

unsigned GmInvBagsKind(unsigned position) {
    return position < INV_BAGS_POSITIONS ? s_bagKind[position] : (unsigned)INV_SLOT_KIND_NONE;
}

// Picks one request or the move broadcast from the item's type and where it lies now. The bar's
// record isn't touched here; the display changes when a bag record arrives.
void GmInvBagsDrop(unsigned position, uint32_t item, bool split) {
    if (!BarCheckPosition(position) || !BarExists(item) || !ItemCliHasLocalInventory())
        return;
    const unsigned p = s_bagMap[position];
    const bool positionEmpty = ItemCliGetBagIdAtSlot((int)p) == 0;
    if (ItemCliGetData(item).type == INV_ITEM_TYPE_BAG) {
        unsigned count = 0;
        const unsigned s = GmInvBagItemSlot(item, &count);
        // The bag already sits in a bag slot. Dragged from slot 1 to an empty slot 3 it sends the
        // pair (1, 3), as it does when count is nonzero; with a zero count and an occupied target
        // it is sent as a placement into slot p.
        if (s != ITEM_BAG_SLOTS) {
            if (count || positionEmpty)
                ItemCliSendBagSlotValue((int)s, (int)p);
            else
                ItemCliSendPlaceBag(item, p, INV_BAGS_PLACE_ANY);
            return;
        }
        // A bag from elsewhere is equipped only on an empty position. Over an occupied one it
        // falls through to the broadcast and is moved like an ordinary item.
        if (positionEmpty) {
            ItemCliEquipBag(item, p);
            return;
        }
    } else if (ItemCliGetItemEquipSlot(item) != ITEM_EQUIP_SLOTS) {
        // Moving an equipped item needs the agent of its inventory; without one the drop ends with
        // a warning.
        const unsigned inventory = ItemCliGetItemInventoryId(item);
        const unsigned agent = inventory ? GmItemGetInventoryAgent(inventory) : 0;
        if (!agent) {
            LogMsg(LOG_SEVERITY_WARNING, "GmInvBags: equipped item %u has no agent; not moved", item);
            return;
        }
        GmItemSendForAgent(agent, ItemCliGetItemEquipSlot(item), p, INV_BAG_ANY_SLOT);
        return;
    }
    // The split flag survives only for a quantity of 2 or more. The array is local, so the pointer
    // is valid only until this function returns.
    const uint32_t words[4] = {item, p, INV_BAG_ANY_SLOT, split && ItemCliGetItemQuantity(item) >= 2 ? 1u : 0u};
    FrameBroadcastMessage(INV_BAGS_UI_NOT_HANDLED, (uintptr_t)words, 0);
}

int GmInvBagsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    BarRecord* b = BarGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (b) {
            AssertFail("!obj", __FILE__, __LINE__);
            return 0;
        }
        // The empty braces zero all positions. The record is stored before BarCreate runs, so a
        // message arriving during creation can find it.
        b = new BarRecord{{}, hdr->frameId};
        *hdr->param = b;
        BarCreate(b);
        break;
    case FRAME_MSG_DESTROY:
        delete b;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            if (b)
                BarSlotNotify(b, n);
        break;
    case FRAME_MSG_KEY_REMAP:
        if (b)
            BarSetKeys(b);
        break;
    case INV_BAGS_MSG_OPEN:
        // A param1 that matches no position, such as 21, puts every slot back to its closed kind.
        for (unsigned p = 0; b && p < INV_BAGS_POSITIONS; ++p)
            FrameSendMessage(FrameGetChild(hdr->frameId, p), INV_SLOT_MSG_KIND,
                             p == param1 ? (unsigned)INV_SLOT_KIND_OPEN : s_bagKind[p], 0);
        return 0;
    case ITEM_UI_BAG_ADDED:
    case ITEM_UI_BAGS_SWAPPED:
    case ITEM_UI_BAG_REMOVED:
        if (b)
            BarOnRecord(b, hdr->msgId, reinterpret_cast<const uint32_t*>(param1));
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
