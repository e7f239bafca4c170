// The sell page of the merchant window.
//
// The inventory view follows the player's items and keeps the selection;
// the page mirrors the selected item in its detail entry, whose quantity
// edit starts at the whole stack.  An item sells for its value apiece.
// An item of value 0 cannot be sold (the button stays disabled).
//
// Selling asks first, in a message box that is the page's child 6, for
// items the player may want to keep; the box closes itself after either
// button and only its confirm button sells.  Choosing another item closes
// an open question.  A sale in flight keeps the page pending until the
// server answers; "BtnSell", the double click that presses it and the
// question's confirm button send nothing meanwhile.
#include "qv/ui/game/vendor/vnsell.h"

#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frameform.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemname.h"
#include "qv/ui/game/gmgold.h"
#include "qv/ui/game/vendor/vnbuy.h"
#include "qv/ui/game/vendor/vnframe.h"
#include "qv/ui/game/vendor/vnitem.h"
#include "qv/ui/game/vendor/vnplayerinventory.h"
#include "qv/ui/game/vendor/vnquantity.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uiicon.h"

namespace {

// Lets the player pick one inventory item, see the price for a chosen quantity and send the sale.
// Notifications from the inventory view reach Selected, which stores the item id, fills the detail
// entry and sets the sell button; a click runs SellClicked, and Sell follows directly or after the
// question is confirmed. The page does not keep the quantity: Sell asks the detail entry for it by
// class message when it sends. m_protocol holds the pending state, and OnClassMessage passes the
// server's answers to it. One entry class serves both the rows and the detail, told apart by
// IsDetail.
enum : unsigned {
    VNSELL_HELP_STYLES = 0x40000,
    VNSELL_DETAIL_STYLES = VN_ITEM_STYLE_DETAIL | FRAME_STYLE_HIDDEN,
    VNSELL_SELL_STYLES = 0x20000 | FRAME_STYLE_DISABLED,
    VNSELL_EXIT_STYLES = 0x20000,
    VNSELL_INVENTORY_STYLES = 0,
    VNSELL_CONFIRM_STYLES = 0x254000,
    VNSELL_ITEM_GOLD_STYLES = 0,
    VNSELL_QUANTITY_STYLES = 0,
    VNSELL_COUNT_STYLES = 0x20000,
    VNSELL_COUNT_TEXT_STYLE = 16,

    VNSELL_TEXT_HELP = 1046,
    VNSELL_TEXT_SELL = 1045,
    VNSELL_TEXT_EXIT = 967,
    VNSELL_TEXT_COUNT = 1044,
    VNSELL_TEXT_YES = 25,
    VNSELL_TEXT_NO = 26,
    VNSELL_NAME_FLAGS = 0xFF,
};

// The unit price of an item: its value; 0 for an item the client does not
// hold.
uint32_t VnSellUnitPrice(uint32_t itemId) {
    // The id test and ItemCliValidate come before the data is read, so the lookup happens just for
    // a held item. Callers cannot tell the 0 given otherwise from a true value of 0; Selected
    // disables the sell button for both.
    return itemId && ItemCliValidate(itemId) ? ItemCliGetData(itemId).value : 0;
}

// Uses the same guard as the price. The 0 for id 0 or an item not held makes Refresh hide the
// count text or the quantity edit.
uint32_t VnSellStack(uint32_t itemId) {
    return itemId && ItemCliValidate(itemId) ? ItemCliGetItemQuantity(itemId) : 0;
}

// ---- the entry ----

class VnSellItem : public VnItemEntry {
public:
    void Refresh(bool itemChanged) override;
    void OnCreate(uintptr_t createParam) override;
    void OnChildNotify(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    void ShowPrice(uint32_t quantity);
};

// Shows the unit price times the quantity: value 25 and quantity 4 show 100. This is display only;
// Sell works out the total again and tests the result before it sends.
void VnSellItem::ShowPrice(uint32_t quantity) {
    uint32_t total = 0;
    VnPriceTotal(VnSellUnitPrice(m_itemId), quantity, &total);
    if (unsigned gold = FrameGetChild(m_frameId, VN_SELL_ITEM_CHILD_GOLD))
        FrameSendMessage(gold, GM_GOLD_MSG_SET_AMOUNT, total, 0);
}

// A row prices its whole stack. The detail does the same for a new item, but when the same item is
// merely updated it prices what the edit holds: with 20 in the stack and 5 chosen, the price stays
// that of 5.
void VnSellItem::Refresh(bool itemChanged) {
    VnItemEntry::Refresh(itemChanged);
    const uint32_t stack = VnSellStack(m_itemId);
    uint32_t quantity = stack;
    if (IsDetail()) {
        if (unsigned edit = FrameGetChild(m_frameId, VN_SELL_ITEM_CHILD_QUANTITY)) {
            // The edit gets the current stack size on every refresh, before its value is read. The
            // second call is kept for a new item, since repeating it on each update would discard
            // the quantity the player chose.
            CtlSetValue72(edit, stack);
            if (itemChanged)
                CtlSetValue73(edit, stack);
            else
                quantity = VnQuantityGetValue(edit);
            // A stack of 1 leaves nothing to choose, so the edit is hidden while the price below
            // is still shown.
            FrameShow(edit, stack > 1);
        }
    } else if (unsigned count = FrameGetChild(m_frameId, VN_SELL_ITEM_CHILD_COUNT)) {
        FrameShow(count, stack > 1);
        if (stack > 1)
            CtlTextSetCodedText(count, TextEncodeIdArgs(VNSELL_TEXT_COUNT, TEXT_PARAM_NUM1, stack, 0));
    }
    ShowPrice(quantity);
}

// The detail gets a quantity edit and a row gets a count text, so a lookup of either child must
// expect 0 in the other form. The item is set last, when the children that Refresh looks up exist.
void VnSellItem::OnCreate(uintptr_t createParam) {
    const unsigned id = m_frameId;
    FrameRegisterMessage(id, UI_MSG_ITEM_ICON_DROPPED);
    FrameRegisterMessage(id, ITEM_UI_ITEM_CHANGED);
    CreateChildren();
    FrameCreate(id, VNSELL_ITEM_GOLD_STYLES, VN_SELL_ITEM_CHILD_GOLD, GmGoldProc, nullptr, L"Gold");
    if (IsDetail()) {
        FrameCreate(id, VNSELL_QUANTITY_STYLES, VN_SELL_ITEM_CHILD_QUANTITY, VnQuantityProc, nullptr, L"QuantityEdit");
    } else if (unsigned count =
                   FrameCreate(id, VNSELL_COUNT_STYLES, VN_SELL_ITEM_CHILD_COUNT, CtlTextProc, nullptr, L"TxtQuantity")) {
        CtlSetValue75(count, VNSELL_COUNT_TEXT_STYLE);
    }
    FrameApplyForm(id, IsDetail() ? L"VnSell-Item-Detail" : L"VnSell-Item");
    // createParam is the address of a pointer to the item info, hence the two steps. The page
    // creates its detail with a null argument, so that entry starts without an item and gets one
    // later by VN_ITEM_MSG_SET_ITEM.
    const VnItemInfo* info = createParam ? *reinterpret_cast<const VnItemInfo* const*>(createParam) : nullptr;
    if (info && info->itemId)
        SetItem(info->itemId);
}

void VnSellItem::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    // param1 is the new quantity, so the price follows the edit without asking it for its value.
    if (n && n->childId == VN_SELL_ITEM_CHILD_QUANTITY && n->notifyId == VN_QUANTITY_NOTIFY_CHANGED)
        ShowPrice((uint32_t)n->param1);
}

bool VnSellItem::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == VN_SELL_ITEM_MSG_QUANTITY) {
        uint32_t* quantity = reinterpret_cast<uint32_t*>(param2);
        const unsigned edit = FrameGetChild(m_frameId, VN_SELL_ITEM_CHILD_QUANTITY);
        // A row has no quantity edit, so this message is meant for the detail form. On failure
        // *quantity stays as the caller set it, which is 0 in Sell.
        if (!quantity || !edit) {
            AssertFail("quantFrame", __FILE__, __LINE__);
            return true;
        }
        *quantity = VnQuantityGetValue(edit);
        return true;
    }
    return VnItemEntry::OnClassMessage(hdr, param1, param2);
}

// ---- the page ----

class VnSellPage : public CUiCtl {
public:
    void OnCreate(uintptr_t createParam) override;
    void OnChildNotify(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    unsigned Child(unsigned childId) const { return FrameGetChild(m_frameId, childId); }
    void Selected(const VnItemInfo* info);
    void SellClicked();
    void Confirm();
    void Sell();

    VnPageTransaction m_protocol;
    // Id of the item in the detail, 0 for none. Selected is its one writer, and SellClicked,
    // Confirm and Sell act on it, so it must change together with the detail.
    uint32_t m_selectedItemId = 0;
};

// The page starts with nothing selected: the detail is hidden and the sell button disabled until
// Selected changes both. If Begin refuses, no child is created.
void VnSellPage::OnCreate(uintptr_t createParam) {
    const unsigned id = m_frameId;
    const VnServiceRecord* record =
        createParam ? *reinterpret_cast<const VnServiceRecord* const*>(createParam) : nullptr;
    if (!m_protocol.Begin(id, record, CHAR_TRANSACTION_SELL, VN_SELL_CHILD_ERROR, VN_SELL_SOUND_DONE))
        return;
    FrameCreate(id, VNSELL_HELP_STYLES, VN_SELL_CHILD_HELP, CtlTextProc,
                const_cast<wchar_t*>(TextEncodeId(VNSELL_TEXT_HELP)), L"TxtHelp");
    FrameCreate(id, VNSELL_DETAIL_STYLES, VN_SELL_CHILD_DETAIL, VnSellItemProc, nullptr, L"ItemDetail");
    if (unsigned sell = FrameCreate(id, VNSELL_SELL_STYLES, VN_SELL_CHILD_SELL, UiCtlBtnProc, nullptr, L"BtnSell"))
        CtlBtnSetCodedText(sell, TextEncodeId(VNSELL_TEXT_SELL));
    if (unsigned exit = FrameCreate(id, VNSELL_EXIT_STYLES, VN_SELL_CHILD_EXIT, UiCtlBtnProc, nullptr, L"BtnExit"))
        CtlBtnSetCodedText(exit, TextEncodeId(VNSELL_TEXT_EXIT));
    // The view receives VnSellItemProc for its entries, so rows and detail share the same price
    // code.
    VnPlayerInventoryCreate inventory = {0, nullptr, nullptr, VnSellItemProc};
    FrameCreate(id, VNSELL_INVENTORY_STYLES, VN_SELL_CHILD_INVENTORY, VnPlayerInventoryProc, &inventory,
                L"PlayerInventory");
    FrameApplyForm(id, L"VnSell");
}

void VnSellPage::Selected(const VnItemInfo* info) {
    // An open question must go before the id changes. Its confirm button runs Sell, which sells
    // m_selectedItemId, so a question asked about one item would otherwise sell the next one
    // selected.
    if (unsigned box = Child(VN_SELL_CHILD_CONFIRM))
        FrameDestroy(box);
    const unsigned detail = Child(VN_SELL_CHILD_DETAIL);
    // Null info or item id 0 is a deselection and takes the path below, which hides the detail and
    // clears the id.
    if (info && info->itemId) {
        m_selectedItemId = info->itemId;
        FrameEnable(Child(VN_SELL_CHILD_SELL), VnSellUnitPrice(info->itemId) != 0);
        if (detail) {
            FrameSendMessage(detail, VN_ITEM_MSG_SET_ITEM, reinterpret_cast<uintptr_t>(info), 0);
            FrameShow(detail, 1);
        }
        return;
    }
    if (detail) {
        FrameSendMessage(detail, VN_ITEM_MSG_FORGET, 0, 0);
        FrameShow(detail, 0);
    }
    m_selectedItemId = 0;
    FrameEnable(Child(VN_SELL_CHILD_SELL), 0);
}

void VnSellPage::SellClicked() {
    if (!m_selectedItemId) {
        AssertFail("m_selectedItemId", __FILE__, __LINE__);
        return;
    }
    // Tested before the question as well, so no box opens while a sale is in flight. Sell repeats
    // the test because a box can be answered later.
    if (m_protocol.IsPending()) {
        LogMsg(LOG_SEVERITY_NOTE, "VnSellPageProc: a sale is pending, nothing sent");
        return;
    }
    if (VnSellNeedsConfirmation(m_selectedItemId))
        Confirm();
    else
        Sell();
}

void VnSellPage::Confirm() {
    // Both boxes would use the same child id, so an earlier question is destroyed before the new
    // one is created.
    if (unsigned old = Child(VN_SELL_CHILD_CONFIRM))
        FrameDestroy(old);
    const uint32_t item = m_selectedItemId;
    // The name is asked for only when the client has the item's detail. Without a name, text id 0
    // fills the argument, so the question can still be put.
    const wchar_t* name = ItemCliIsDetailHigh(item) ? ItemCliGetItemDetail(item, VNSELL_NAME_FLAGS, 0) : nullptr;
    const wchar_t* text =
        TextEncodeIdArgs(VN_SELL_TEXT_CONFIRM, TEXT_PARAM_CODED1, name ? name : TextEncodeId(0), 0);
    const unsigned box = FrameCreate(m_frameId, VNSELL_CONFIRM_STYLES, VN_SELL_CHILD_CONFIRM, UiMsgBoxProc,
                                     const_cast<wchar_t*>(text), L"Confirm");
    if (!box) {
        LogMsg(LOG_SEVERITY_WARNING, "VnSellPageProc: the question for item %u was not created", item);
        return;
    }
    FramePushClass(box, UiCtlDlgProc, 0);
    // Button 6 means yes and button 4 means no. OnChildNotify sells on button 6 alone, so these
    // labels and that test must change together.
    FrameSendMessage(box, DLG_MSG_MSG_LABEL_6, reinterpret_cast<uintptr_t>(TextEncodeId(VNSELL_TEXT_YES)), 0);
    FrameSendMessage(box, DLG_MSG_MSG_LABEL_4, reinterpret_cast<uintptr_t>(TextEncodeId(VNSELL_TEXT_NO)), 0);
}

// The early returns leave the selection and the detail as they were, so the player can change the
// quantity and try again.
void VnSellPage::Sell() {
    if (m_protocol.IsPending()) {
        LogMsg(LOG_SEVERITY_NOTE, "VnSellPageProc: a sale is pending, nothing sent");
        return;
    }
    const uint32_t item = m_selectedItemId;
    const unsigned detail = Child(VN_SELL_CHILD_DETAIL);
    if (!item || !detail)
        return;
    uint32_t quantity = 0;
    FrameSendMessage(detail, VN_SELL_ITEM_MSG_QUANTITY, 0, reinterpret_cast<uintptr_t>(&quantity));
    // The whole stack goes without its count; part of one carries the
    // count in a byte, which must hold it.
    if (quantity != VnSellStack(item) && quantity > VN_SELL_MAX_PART) {
        // With a stack of 300, quantities of 300 and 255 pass the test, while 256 ends here.
        LogMsg(LOG_SEVERITY_WARNING, "VnSellPageProc: %u of item %u is more than a sale carries, nothing sent",
               quantity, item);
        return;
    }
    uint32_t total = 0;
    if (!VnPriceTotal(VnSellUnitPrice(item), quantity, &total)) {
        LogMsg(LOG_SEVERITY_WARNING, "VnSellPageProc: item %u has no price, nothing sent", item);
        return;
    }
    // One item and its quantity are given, and the total is the gold expected in return. The zeros
    // and nulls stand for no gold paid and no item received; the purchase in the trader page fills
    // the opposite arguments.
    const uint32_t result = m_protocol.Transact(0, 1, &item, &quantity, total, 0, nullptr, nullptr);
    if (result != 0)
        LogMsg(LOG_SEVERITY_WARNING, "VnSellPageProc: the sale of %u x %u was not sent (%u)", quantity, item, result);
}

void VnSellPage::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    switch (n->childId) {
    case VN_SELL_CHILD_EXIT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(m_frameId, VN_PAGE_NOTIFY_EXIT, 0, 0);
        break;
    case VN_SELL_CHILD_SELL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            SellClicked();
        break;
    // param1 differs by notification: a pointer to the item info for a selection, the bare item id
    // for a double click. The double click counts only for the item already selected, and it goes
    // through the button so that SellClicked makes its checks.
    case VN_SELL_CHILD_INVENTORY:
        if (n->notifyId == VN_INV_NOTIFY_SELECTED)
            Selected(reinterpret_cast<const VnItemInfo*>(n->param1));
        else if (n->notifyId == VN_INV_NOTIFY_DOUBLE_CLICKED && m_selectedItemId &&
                 (uint32_t)n->param1 == m_selectedItemId)
            CtlSend70(Child(VN_SELL_CHILD_SELL));
        break;
    case VN_SELL_CHILD_CONFIRM:
        if (n->notifyId == DLG_MSG_NOTIFY_BTN_6)
            Sell();
        break;
    default:
        break;
    }
}

bool VnSellPage::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    switch (hdr->msgId) {
    case VN_MSG_TRANSACTION_FAILED:
    case VN_MSG_TRANSACTION_DONE:
        m_protocol.OnMessage(hdr->msgId, param1);
        return true;
    // A page switch is accepted without any action, so the selection and an open question stay.
    case VN_PAGE_MSG_SWITCHED:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool VnSellNeedsConfirmation(uint32_t itemId) {
    if (!itemId || !ItemCliValidate(itemId))
        return false;
    // One true test is enough. Custom text is looked at only when the detail is present, and
    // ITEM_EQUIP_SLOTS is the value for an item in no slot. Either bit of the flag mask 0x20010
    // asks: flags of 0x10 alone already do.
    return (ItemCliIsDetailHigh(itemId) && ItemCliHasCustomText(itemId)) ||
           ItemCliGetItemEquipSlot(itemId) != ITEM_EQUIP_SLOTS || ItemCliGetItemEquipSetMask(itemId) != 0 ||
           (ItemCliGetData(itemId).flags & VN_SELL_ITEM_FLAGS_CONFIRM) != 0;
}

int VnSellPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnSellPage>(hdr, param1, param2);
}

int VnSellItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnSellItem>(hdr, param1, param2);
}
