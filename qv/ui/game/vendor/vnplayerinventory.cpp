// The player inventory view.
//
// Layout: the gold carried with its label, the bag selection row, and a
// scrolling frame list ("ListItems") of twelve items, two per bag index in
// display order (equipped, bags 0-4): a header text and a nested frame list
// (the group) holding one item frame per item, coded by the item id.  The
// row's buttons show or hide a header with its group; a group whose items
// are all hidden says so in its header (text 1041 around the group's name).
//
// Data flow: the view fills itself from the item client on creation and
// then follows the client's broadcasts for the player's own inventory: an
// item placed in a carried bag or equipped is (re-)added at the end of its
// group, an item that left is removed, and an item whose details changed
// is passed through the page's filter again.  Broadcasts of other
// inventories (heroes, storage) are ignored; so are bag slots past the
// carried bags.  Item ids come from the server: an id the item client does
// not hold is never listed.
//
// Selection: one item at most, kept as {bag, item}.  The view selects by
// itself only when nothing is selected (the first shown item added, or a
// group switched on) and when the selected item goes (removed, hidden by
// the filter, its group switched off): then the next shown item after it
// in display order is chosen, else the one before it, else none.  Every
// change is told to the page as notification 8 with the item record.
#include "qv/ui/game/vendor/vnplayerinventory.h"

#include <vector>

#include "base/rtl/log.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frameform.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemname.h"
#include "qv/ui/game/gmgold.h"
#include "qv/ui/game/vendor/vnbag.h"
#include "qv/ui/game/vendor/vnitem.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uictlsmall.h"

namespace {

enum : unsigned {
    VNINV_GOLD_LABEL_STYLES = 0x10000,
    VNINV_GOLD_STYLES = GM_GOLD_STYLE_NO_DRAG | GM_GOLD_STYLE_CARRIED,
    VNINV_LIST_STYLES = 0x20000,
    VNINV_HEADER_STYLES = 0xA4000,
    VNINV_GROUP_STYLES = 0,
    VNINV_ITEM_STYLES = 0,
    VNINV_TYPE_BUNDLE = 6,              // never listed
    VNINV_BAG_NAME_FLAGS = 2,
    VNINV_GROUPS = VN_BAG_CARRIED + 1,
};

const uint32_t VNINV_GOLD_COLOR = GM_GOLD_COLOR;

// Bag indexes in display order.
const unsigned s_vnInvOrder[VNINV_GROUPS] = {VN_BAG_EQUIPPED, 0, 1, 2, 3, 4};

unsigned VnInvHeaderCode(unsigned bag) {
    return bag == VN_BAG_EQUIPPED ? (unsigned)VN_INV_HEADER_EQUIPPED : bag + 1;
}

unsigned VnInvGroupCode(unsigned bag) {
    return bag == VN_BAG_EQUIPPED ? (unsigned)VN_INV_GROUP_EQUIPPED : bag + VN_INV_GROUP_BAG0;
}

// The place of a bag index in display order (VNINV_GROUPS for none).
unsigned VnInvOrderIndex(unsigned bag) {
    for (unsigned i = 0; i < VNINV_GROUPS; ++i)
        if (s_vnInvOrder[i] == bag)
            return i;
    return VNINV_GROUPS;
}

// The player's own inventory id, 0 before the server made it.
unsigned VnInvLocalId() {
    return ItemCliHasLocalInventory() ? ItemCliGetLocalInventoryId() : 0;
}

// Whether an item may be listed: the client holds it and it is no bundle.
bool VnInvListable(uint32_t itemId) {
    if (!itemId || !ItemCliValidate(itemId)) {
        LogMsg(LOG_SEVERITY_WARNING, "VnPlayerInventoryProc: item %u is unknown, not listed", itemId);
        return false;
    }
    return ItemCliGetData(itemId).type != VNINV_TYPE_BUNDLE;
}

class VnPlayerInventory : public CUiCtl {
public:
    void OnCreate(uintptr_t createParam) override;
    void OnChildNotify(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    unsigned List() const;
    unsigned Group(unsigned bag) const;
    unsigned Header(unsigned bag) const;
    bool IsBagShown(unsigned bag) const;
    // The item's frame in a group, 0 when the group does not hold it.
    unsigned ItemFrame(unsigned bag, uint32_t itemId) const;
    // The carried bag (0-4) whose group holds the item, VN_BAG_CARRIED for none.
    unsigned CarriedBagOf(uint32_t itemId) const;
    bool IsShownItem(unsigned bag, uint32_t itemId) const;

    void ShowBag(unsigned bag, bool show);
    void AddEquipped();
    void AddBag(unsigned bag);
    void AddItem(unsigned bag, uint32_t itemId);
    void RemoveItem(unsigned bag, uint32_t itemId);
    void ItemChanged(uint32_t itemId);
    void UpdateHeader(unsigned bag);
    void Select(unsigned bag, uint32_t itemId);
    void SelectNeighbour();
    // The first shown item of a checked group by relation, true when found.
    bool SelectIn(unsigned bag, unsigned relation, uint32_t code);
    void OnListNotify(const FrameNotifyRecord* n);
    void OnInventoryMessage(unsigned msgId, const uint32_t* record);

    VnPlayerInventoryFilter m_filter = nullptr;
    void* m_userData = nullptr;
    FRAMEPROC m_itemProc = nullptr;
    int m_selectedBag = -1;
    uint32_t m_selectedItem = 0;
};

unsigned VnPlayerInventory::List() const {
    const unsigned view = FrameGetChild(m_frameId, VN_INV_CHILD_LIST);
    return view ? CtlViewGetPage(view) : 0;
}

unsigned VnPlayerInventory::Group(unsigned bag) const {
    const unsigned list = List();
    return list ? CtlFrameListGetItemFrameId(list, VnInvGroupCode(bag)) : 0;
}

unsigned VnPlayerInventory::Header(unsigned bag) const {
    const unsigned list = List();
    return list ? CtlFrameListGetItemFrameId(list, VnInvHeaderCode(bag)) : 0;
}

bool VnPlayerInventory::IsBagShown(unsigned bag) const {
    return VnBagSelectIsBagShown(FrameGetChild(m_frameId, VN_INV_CHILD_BAG_SELECT), bag);
}

unsigned VnPlayerInventory::ItemFrame(unsigned bag, uint32_t itemId) const {
    const unsigned group = itemId ? Group(bag) : 0;
    return group ? CtlFrameListGetItemFrameId(group, itemId) : 0;
}

unsigned VnPlayerInventory::CarriedBagOf(uint32_t itemId) const {
    for (unsigned bag = 0; bag < VN_BAG_CARRIED; ++bag)
        if (ItemFrame(bag, itemId))
            return bag;
    return VN_BAG_CARRIED;
}

bool VnPlayerInventory::IsShownItem(unsigned bag, uint32_t itemId) const {
    const unsigned group = ItemFrame(bag, itemId) ? Group(bag) : 0;
    return group && CtlFrameListIsItemShown(group, itemId);
}

void VnPlayerInventory::OnCreate(uintptr_t createParam) {
    const unsigned id = m_frameId;
    FrameRegisterMessage(id, ITEM_UI_ITEM_PLACED);
    FrameRegisterMessage(id, ITEM_UI_EQUIP_SHOWN);
    FrameRegisterMessage(id, ITEM_UI_ITEM_REMOVED);
    FrameRegisterMessage(id, ITEM_UI_EQUIP_REMOVED);
    FrameRegisterMessage(id, ITEM_UI_ITEM_CHANGED);
    const VnPlayerInventoryCreate* create =
        createParam ? *reinterpret_cast<const VnPlayerInventoryCreate* const*>(createParam) : nullptr;
    if (!create) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    m_filter = create->filter;
    m_userData = create->userData;
    m_itemProc = create->itemProc ? create->itemProc : VnItemProc;

    if (unsigned label = FrameCreate(id, VNINV_GOLD_LABEL_STYLES, VN_INV_CHILD_GOLD_LABEL, CtlTextProc,
                                     const_cast<wchar_t*>(TextEncodeId(VN_INV_TEXT_GOLD)), L"TxtGold"))
        CtlTextSetColor(label, VNINV_GOLD_COLOR);
    FrameCreate(id, VNINV_GOLD_STYLES, VN_INV_CHILD_GOLD, GmGoldProc, nullptr, L"GoldInv");
    FrameCreate(id, create->bagSelectStyle, VN_INV_CHILD_BAG_SELECT, VnBagSelectProc, nullptr, L"BagSelect");
    CtlViewCreate content = {0, CtlFrameListProc, nullptr};
    if (unsigned view = FrameCreate(id, VNINV_LIST_STYLES, VN_INV_CHILD_LIST, UiCtlViewProc, &content, L"ListItems"))
        FramePushClass(view, UiArtPanelProc, 0);
    if (const unsigned list = List()) {
        for (unsigned bag : s_vnInvOrder) {
            CtlFrameListAddItem(list, VNINV_HEADER_STYLES, VnInvHeaderCode(bag), UiCtlHeaderTextProc, nullptr);
            CtlFrameListAddItem(list, VNINV_GROUP_STYLES, VnInvGroupCode(bag), CtlFrameListProc, nullptr);
        }
    }
    for (unsigned bag : s_vnInvOrder) {
        const bool shown = IsBagShown(bag);
        ShowBag(bag, shown);
        if (shown) {
            UpdateHeader(bag);
            if (!m_selectedItem)
                SelectNeighbour();
        } else if (m_selectedBag == (int)bag) {
            SelectNeighbour();
        }
    }
    AddEquipped();
    for (unsigned bag = 0; bag < VN_BAG_CARRIED; ++bag)
        AddBag(bag);
    FrameApplyForm(id, L"VnPlayerInventory");
}

void VnPlayerInventory::ShowBag(unsigned bag, bool show) {
    const unsigned list = List();
    if (!list)
        return;
    CtlFrameListShowItem(list, VnInvHeaderCode(bag), show);
    CtlFrameListShowItem(list, VnInvGroupCode(bag), show);
}

void VnPlayerInventory::AddEquipped() {
    const unsigned inventory = VnInvLocalId();
    if (!inventory)
        return;
    for (unsigned slot = 0; slot < ITEM_EQUIP_SLOTS; ++slot) {
        unsigned shown = 0;
        if (const unsigned item = ItemCliGetEquippedItem(inventory, slot, &shown))
            AddItem(VN_BAG_EQUIPPED, item);
    }
}

void VnPlayerInventory::AddBag(unsigned bag) {
    if (!VnInvLocalId())
        return;
    const unsigned size = ItemCliGetBagSize(bag);
    if (!size)
        return;
    std::vector<uint32_t> items(size, 0);
    unsigned count = 0;
    ItemCliEnumBag(bag, items.data(), size, &count);
    for (unsigned i = 0; i < count && i < size; ++i)
        if (items[i])
            AddItem(bag, items[i]);
}

void VnPlayerInventory::AddItem(unsigned bag, uint32_t itemId) {
    if (!VnInvListable(itemId))
        return;
    const unsigned group = Group(bag);
    if (!group)
        return;
    if (CtlFrameListGetItemFrameId(group, itemId))
        FrameSendMessage(group, CTL_FRAMELIST_MSG_REMOVE, itemId, 0);
    VnItemInfo info = {itemId};
    const unsigned frame = CtlFrameListAddItem(group, VNINV_ITEM_STYLES, itemId, m_itemProc, &info);
    if (!frame)
        return;
    const bool hidden = m_filter && m_filter(itemId, m_userData);
    if (hidden)
        CtlFrameListShowItem(group, itemId, false);
    UpdateHeader(bag);
    if (m_selectedItem == itemId && !hidden) {
        // The selected item came back (its record was sent again): the new
        // frame carries the highlight.
        m_selectedBag = (int)bag;
        FrameSendMessage(frame, VN_ITEM_MSG_SELECT, 0, 0);
    } else if (m_selectedItem == itemId) {
        SelectNeighbour();
    } else if (!m_selectedItem && IsBagShown(bag) && !hidden) {
        Select(bag, itemId);
    }
    FrameNotify(m_frameId, VN_INV_NOTIFY_ITEM_ADDED, itemId, 0);
}

void VnPlayerInventory::RemoveItem(unsigned bag, uint32_t itemId) {
    const unsigned group = Group(bag);
    if (!group || !CtlFrameListGetItemFrameId(group, itemId))
        return;
    if (m_selectedItem == itemId)
        SelectNeighbour();
    // The neighbour search never settles on the item that goes; should it
    // still be selected, nothing else is left.
    if (m_selectedItem == itemId)
        Select(VN_BAG_EQUIPPED, 0);
    FrameSendMessage(group, CTL_FRAMELIST_MSG_REMOVE, itemId, 0);
    UpdateHeader(bag);
}

void VnPlayerInventory::ItemChanged(uint32_t itemId) {
    if (!m_filter || !itemId)
        return;
    const unsigned bag = CarriedBagOf(itemId);
    if (bag >= VN_BAG_CARRIED)
        return;
    const bool hide = m_filter(itemId, m_userData);
    const unsigned group = Group(bag);
    if (hide && m_selectedItem == itemId) {
        SelectNeighbour();
        if (m_selectedItem == itemId)
            Select(VN_BAG_EQUIPPED, 0);
    }
    CtlFrameListShowItem(group, itemId, !hide);
    UpdateHeader(bag);
}

void VnPlayerInventory::UpdateHeader(unsigned bag) {
    const unsigned header = Header(bag), group = Group(bag);
    if (!header || !group)
        return;
    const wchar_t* name = nullptr;
    if (bag == VN_BAG_EQUIPPED) {
        name = TextEncodeId(VN_INV_TEXT_EQUIPPED);
    } else {
        const unsigned bagItem = VnInvLocalId() ? ItemCliGetBagSlotItem(bag) : 0;
        if (bagItem && ItemCliValidate(bagItem) && ItemCliIsDetailHigh(bagItem))
            name = ItemCliGetItemDetail(bagItem, VNINV_BAG_NAME_FLAGS, 0);
    }
    if (!name)
        return;
    unsigned first = 0;
    CtlFrameListGetRelativeShownItem(group, CTL_FRAMELIST_REL_FIRST, 0, &first, nullptr);
    CtlTextSetCodedText(header, first ? name : TextEncodeIdArgs(VN_INV_TEXT_EMPTY_GROUP, TEXT_PARAM_CODED1, name, 0));
}

void VnPlayerInventory::Select(unsigned bag, uint32_t itemId) {
    if (itemId == m_selectedItem)
        return;
    if (m_selectedItem && m_selectedBag >= 0)
        if (unsigned old = ItemFrame((unsigned)m_selectedBag, m_selectedItem))
            FrameSendMessage(old, VN_ITEM_MSG_DESELECT, 0, 0);
    m_selectedItem = itemId;
    if (!itemId) {
        m_selectedBag = -1;
        FrameNotify(m_frameId, VN_INV_NOTIFY_SELECTED, 0, 0);
        return;
    }
    m_selectedBag = (int)bag;
    VnItemInfo info = {0};
    if (unsigned frame = ItemFrame(bag, itemId)) {
        FrameSendMessage(frame, VN_ITEM_MSG_SELECT, 0, 0);
        VnItemGetItemInfo(frame, &info);
    }
    FrameNotify(m_frameId, VN_INV_NOTIFY_SELECTED, reinterpret_cast<uintptr_t>(&info), 0);
}

bool VnPlayerInventory::SelectIn(unsigned bag, unsigned relation, uint32_t code) {
    if (!IsBagShown(bag))
        return false;
    const unsigned group = Group(bag);
    if (!group)
        return false;
    unsigned found = 0, foundCode = 0;
    CtlFrameListGetRelativeShownItem(group, relation, code, &found, &foundCode);
    if (!found || foundCode == m_selectedItem)
        return false;
    Select(bag, foundCode);
    return true;
}

void VnPlayerInventory::SelectNeighbour() {
    const bool selected = m_selectedItem && m_selectedBag >= 0;
    const unsigned start = selected ? VnInvOrderIndex((unsigned)m_selectedBag) : 0;
    if (start >= VNINV_GROUPS)
        return;
    // Forward: after the selected item in its group, then the first item of
    // each following group, up to the end of the order.
    if (SelectIn(s_vnInvOrder[start], selected ? CTL_FRAMELIST_REL_AFTER : CTL_FRAMELIST_REL_FIRST,
                 selected ? m_selectedItem : 0))
        return;
    for (unsigned i = start + 1; i < VNINV_GROUPS; ++i)
        if (SelectIn(s_vnInvOrder[i], CTL_FRAMELIST_REL_FIRST, 0))
            return;
    if (!selected)
        return;
    // Backward: before the selected item, then the last item of each
    // preceding group, round to the selected group again.
    if (SelectIn(s_vnInvOrder[start], CTL_FRAMELIST_REL_BEFORE, m_selectedItem))
        return;
    for (unsigned k = 1; k < VNINV_GROUPS; ++k)
        if (SelectIn(s_vnInvOrder[(start + VNINV_GROUPS - k) % VNINV_GROUPS], CTL_FRAMELIST_REL_LAST, 0))
            return;
    Select(VN_BAG_EQUIPPED, 0);
}

void VnPlayerInventory::OnListNotify(const FrameNotifyRecord* n) {
    // ListItems relays its group's notification 6, which relays the item's.
    if (n->notifyId != CTL_FRAMELIST_NOTIFY_ITEM)
        return;
    const FrameNotifyRecord* groupRecord = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
    if (!groupRecord || groupRecord->notifyId != CTL_FRAMELIST_NOTIFY_ITEM)
        return;
    const unsigned code = groupRecord->childId;
    if (code < VN_INV_GROUP_EQUIPPED || code >= VN_INV_GROUP_BAG0 + VN_BAG_CARRIED)
        return;
    const unsigned bag = code == VN_INV_GROUP_EQUIPPED ? (unsigned)VN_BAG_EQUIPPED : code - VN_INV_GROUP_BAG0;
    const FrameNotifyRecord* item = reinterpret_cast<const FrameNotifyRecord*>(groupRecord->param1);
    if (!item)
        return;
    if (item->notifyId == VN_ITEM_NOTIFY_CLICKED)
        Select(bag, item->childId);
    else if (item->notifyId == VN_ITEM_NOTIFY_DOUBLE_CLICKED)
        FrameNotify(m_frameId, VN_INV_NOTIFY_DOUBLE_CLICKED, item->childId, 0);
}

void VnPlayerInventory::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    if (n->childId == VN_INV_CHILD_LIST) {
        OnListNotify(n);
    } else if (n->childId == VN_INV_CHILD_BAG_SELECT) {
        const unsigned bag = (unsigned)n->param1;
        if (VnInvOrderIndex(bag) >= VNINV_GROUPS)
            return;
        if (n->notifyId == VN_BAG_SELECT_NOTIFY_ON) {
            ShowBag(bag, true);
            UpdateHeader(bag);
            if (!m_selectedItem)
                SelectNeighbour();
        } else if (n->notifyId == VN_BAG_SELECT_NOTIFY_OFF) {
            ShowBag(bag, false);
            if (m_selectedBag == (int)bag)
                SelectNeighbour();
            if (m_selectedBag == (int)bag)
                Select(VN_BAG_EQUIPPED, 0);
        }
    }
}

void VnPlayerInventory::OnInventoryMessage(unsigned msgId, const uint32_t* record) {
    if (!record)
        return;
    if (msgId == ITEM_UI_ITEM_CHANGED) {
        ItemChanged(record[0]);
        return;
    }
    const unsigned inventory = VnInvLocalId();
    if (!inventory || record[0] != inventory)
        return;
    switch (msgId) {
    case ITEM_UI_ITEM_PLACED:
        if (record[2] < VN_BAG_CARRIED)
            AddItem(record[2], record[1]);
        break;
    case ITEM_UI_EQUIP_SHOWN:
        AddItem(VN_BAG_EQUIPPED, record[1]);
        break;
    case ITEM_UI_ITEM_REMOVED:
        if (record[2] < VN_BAG_CARRIED)
            RemoveItem(record[2], record[1]);
        break;
    case ITEM_UI_EQUIP_REMOVED:
        RemoveItem(VN_BAG_EQUIPPED, record[1]);
        break;
    default:
        break;
    }
}

bool VnPlayerInventory::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case VN_INV_MSG_GET_ITEM_FRAME: {
        unsigned* out = reinterpret_cast<unsigned*>(param2);
        if (!param1 || !out) {
            AssertFail(param1 ? "itemFrame" : "itemId", __FILE__, __LINE__);
            return true;
        }
        const unsigned bag = CarriedBagOf((uint32_t)param1);
        *out = bag < VN_BAG_CARRIED ? ItemFrame(bag, (uint32_t)param1) : 0;
        return true;
    }
    case VN_INV_MSG_IS_ITEM_SHOWN: {
        bool* out = reinterpret_cast<bool*>(param2);
        if (!param1 || !out) {
            AssertFail(param1 ? "itemIsShown" : "itemId", __FILE__, __LINE__);
            return true;
        }
        const unsigned bag = CarriedBagOf((uint32_t)param1);
        *out = bag < VN_BAG_CARRIED && IsShownItem(bag, (uint32_t)param1);
        return true;
    }
    case ITEM_UI_ITEM_PLACED:
    case ITEM_UI_EQUIP_SHOWN:
    case ITEM_UI_ITEM_REMOVED:
    case ITEM_UI_EQUIP_REMOVED:
    case ITEM_UI_ITEM_CHANGED:
        OnInventoryMessage(hdr->msgId, reinterpret_cast<const uint32_t*>(param1));
        return true;
    default:
        return false;
    }
}

}  // namespace

int VnPlayerInventoryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnPlayerInventory>(hdr, param1, param2);
}

unsigned VnPlayerInventoryGetItemFrame(unsigned view, uint32_t itemId) {
    unsigned frame = 0;
    if (view && itemId)
        FrameSendMessage(view, VN_INV_MSG_GET_ITEM_FRAME, itemId, reinterpret_cast<uintptr_t>(&frame));
    return frame;
}

bool VnPlayerInventoryIsItemShown(unsigned view, uint32_t itemId) {
    bool shown = false;
    if (view && itemId)
        FrameSendMessage(view, VN_INV_MSG_IS_ITEM_SHOWN, itemId, reinterpret_cast<uintptr_t>(&shown));
    return shown;
}
