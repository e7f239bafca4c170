// The buy page of the merchant window.
//
// The goods are fixed by the service record: one row per good in the list,
// which keeps one row selected; the selected good is shown in the detail
// entry.  Every entry prices itself: it asks its parent for the merchant's
// factor (notification 10) and shows the price of its quantity (1 in a
// row, the quantity edit's value in the detail).  The detail also limits
// the quantity to what the gold carried pays for and tells the page
// whether the price can be paid (notification 9), which enables "BtnBuy";
// gold carried changing runs the limit again.
//
// Prices come from server data (the factor of 0xCB, the item's value): a
// unit price past the rounding's range or a total past 32 bits is no price
// at all, so the good cannot be bought (logged) rather than bought at a
// wrong price.  A purchase in flight keeps the page pending until the
// server answers; "BtnBuy" and the double click that presses it send
// nothing meanwhile.
#include "qv/ui/game/vendor/vnbuy.h"

#include <math.h>

#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frameform.h"
#include "engine/text/text.h"
#include "qv/item/cli/itemcli.h"
#include "qv/ui/game/gmgold.h"
#include "qv/ui/game/vendor/vnframe.h"
#include "qv/ui/game/vendor/vnitem.h"
#include "qv/ui/game/vendor/vnquantity.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uiicon.h"

namespace {

enum : unsigned {
    VNBUY_HELP_STYLES = 0x40000,
    VNBUY_GOLD_STYLES = GM_GOLD_STYLE_NO_DRAG | GM_GOLD_STYLE_CARRIED,
    VNBUY_GOLD_LABEL_STYLES = 0x28000,
    VNBUY_LIST_STYLES = 0x20000,
    VNBUY_LIST_CONTENT_STYLES = CTL_FRAMELIST_STYLE_KEEP_SELECTION | CTL_FRAMELIST_STYLE_SELECT_FIRST,
    // The detail starts hidden here and BtnBuy disabled below. A selected row shows the detail,
    // and the detail's affordability notice then enables the button.
    VNBUY_DETAIL_STYLES = VN_ITEM_STYLE_DETAIL | FRAME_STYLE_HIDDEN,
    VNBUY_BUY_STYLES = 0x20000 | FRAME_STYLE_DISABLED,
    VNBUY_EXIT_STYLES = 0x20000,
    VNBUY_ROW_STYLES = 0,
    VNBUY_ITEM_GOLD_STYLES = GM_GOLD_STYLE_AFFORD,
    VNBUY_QUANTITY_STYLES = 1,

    VNBUY_TEXT_HELP = 965,
    VNBUY_TEXT_GOLD = 1043,
    VNBUY_TEXT_BUY = 964,
    VNBUY_TEXT_EXIT = 967,
};

// The unit price of an item the client holds at a factor; false (logged)
// for an item it does not hold or a price out of range.
bool VnBuyItemUnitPrice(uint32_t itemId, float factor, uint32_t* unit) {
    *unit = 0;
    // Zero is tested first so that it never reaches the item client; the data is read only for an
    // item that validates.
    if (!itemId || !ItemCliValidate(itemId)) {
        LogMsg(LOG_SEVERITY_WARNING, "VnBuyItemProc: good %u is unknown, no price", itemId);
        return false;
    }
    return VnBuyUnitPrice(factor, ItemCliGetData(itemId).value, unit);
}

// ---- the entry ----

class VnBuyItem : public VnItemEntry {
public:
    void Refresh(bool itemChanged) override;
    void OnCreate(uintptr_t createParam) override;
    void OnChildNotify(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    float AskFactor();
    // Sets the quantity edit up for the item; answers the quantity.
    uint32_t SetupQuantity(bool itemChanged);
    void UpdatePrice(bool force, uint32_t quantity);

    // The answer last sent to the page. UpdatePrice compares with it so that the page hears only
    // of changes, unless it is forced.
    bool m_affordable = false;
};

// The parent writes the factor through the pointer during the call. The detail reaches the page
// directly; a row's request arrives wrapped in a list notification, and ListNotify answers it. If
// nobody answers, the factor stays 1.0.
float VnBuyItem::AskFactor() {
    float factor = 1.0f;
    FrameNotify(m_frameId, VN_BUY_ITEM_NOTIFY_FACTOR, 0, reinterpret_cast<uintptr_t>(&factor));
    return factor;
}

// Takes its limit from the gold carried at the moment of the call, so it has to run again when the
// gold or the item changes.
uint32_t VnBuyItem::SetupQuantity(bool itemChanged) {
    const unsigned edit = FrameGetChild(m_frameId, VN_BUY_ITEM_CHILD_QUANTITY);
    if (!edit)
        return 1;
    uint32_t unit = 0;
    const bool priced = VnBuyItemUnitPrice(m_itemId, AskFactor(), &unit);
    // Without a price the limit is just 1; UpdatePrice finds the same failure and reports the good
    // as not affordable.
    const uint32_t limit =
        priced ? VnBuyQuantityLimit(VnGoldCarried(), unit, ItemCliGetData(m_itemId).flags) : 1;
    // Handed over before the quantity is read back at the end, so the answer is read with the new
    // limit in place.
    CtlSetValue72(edit, limit);
    // The edit is shown only when there is a choice: 250 gold at a unit price of 100 gives a limit
    // of 2 and shows it, 150 gold gives 1 and hides it.
    FrameShow(edit, limit > 1);
    // A new item starts at 1 again and does not inherit the quantity typed for the one before.
    if (itemChanged) {
        CtlSetValue73(edit, 1);
        return 1;
    }
    return VnQuantityGetValue(edit);
}

// Recomputes the total, tells the page if this is the detail, and hands the total to the gold
// frame. A new item forces the notice: m_affordable starts false, and the page disables BtnBuy by
// itself on deselection, so comparing alone could leave the button out of step.
void VnBuyItem::UpdatePrice(bool force, uint32_t quantity) {
    uint32_t unit = 0, total = 0;
    // The chain stops at the first failure and total is then 0, so an entry without an item or a
    // price shows 0 and is not affordable.
    const bool priced = m_itemId && VnBuyItemUnitPrice(m_itemId, AskFactor(), &unit) &&
                        VnPriceTotal(unit, quantity, &total);
    // Exact change is enough: 200 gold pays a total of 200. The priced test is needed because a
    // failed total of 0 would otherwise pass for any amount of gold.
    const bool affordable = priced && VnGoldCarried() >= total;
    if (IsDetail() && (force || affordable != m_affordable)) {
        m_affordable = affordable;
        FrameNotify(m_frameId, VN_BUY_ITEM_NOTIFY_AFFORDABLE, affordable, 0);
    }
    if (unsigned gold = FrameGetChild(m_frameId, VN_BUY_ITEM_CHILD_GOLD))
        FrameSendMessage(gold, GM_GOLD_MSG_SET_AMOUNT, total, 0);
}

void VnBuyItem::Refresh(bool itemChanged) {
    VnItemEntry::Refresh(itemChanged);
    // Rows, and a detail without an item, use 1. SetupQuantity comes before UpdatePrice because it
    // may change the quantity to be priced.
    const uint32_t quantity = IsDetail() && m_itemId ? SetupQuantity(itemChanged) : 1;
    UpdatePrice(itemChanged, quantity);
}

void VnBuyItem::OnCreate(uintptr_t createParam) {
    const unsigned id = m_frameId;
    FrameRegisterMessage(id, UI_MSG_ITEM_ICON_DROPPED);
    FrameRegisterMessage(id, ITEM_UI_ITEM_CHANGED);
    FrameRegisterMessage(id, ITEM_UI_GOLD);
    CreateChildren();
    FrameCreate(id, VNBUY_ITEM_GOLD_STYLES, VN_BUY_ITEM_CHILD_GOLD, GmGoldProc, nullptr, L"Gold");
    if (IsDetail())
        FrameCreate(id, VNBUY_QUANTITY_STYLES, VN_BUY_ITEM_CHILD_QUANTITY, VnQuantityProc, nullptr, L"QuantityEdit");
    // Applied after the named children have been created, the quantity edit of the detail
    // included. Rows and the detail have separate forms.
    FrameApplyForm(id, IsDetail() ? L"VnBuy-Item-Detail" : L"VnBuy-Item");
    // The create parameter is the address of a pointer to the record. The page creates the detail
    // without one, so it stays empty until a row is selected.
    const VnItemInfo* info = createParam ? *reinterpret_cast<const VnItemInfo* const*>(createParam) : nullptr;
    // Comes last so that the gold and quantity frames exist when the item is priced.
    if (info && info->itemId)
        SetItem(info->itemId);
}

void VnBuyItem::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    // The notification carries the new quantity, so the edit is not read again. It is not forced:
    // the page hears of it only if the new total crosses the gold carried.
    if (n && n->childId == VN_BUY_ITEM_CHILD_QUANTITY && n->notifyId == VN_QUANTITY_NOTIFY_CHANGED)
        UpdatePrice(false, (uint32_t)n->param1);
}

bool VnBuyItem::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case VN_BUY_ITEM_MSG_QUANTITY: {
        uint32_t* quantity = reinterpret_cast<uint32_t*>(param2);
        const unsigned edit = FrameGetChild(m_frameId, VN_BUY_ITEM_CHILD_QUANTITY);
        // On a failed check the caller's quantity is left untouched; the assertion names the first
        // condition that failed.
        if (!m_itemId || !quantity || !edit) {
            AssertFail(!m_itemId ? "m_itemId" : !quantity ? "quantity" : "quantFrame", __FILE__, __LINE__);
            return true;
        }
        *quantity = VnQuantityGetValue(edit);
        return true;
    }
    case ITEM_UI_GOLD:
        // SetupQuantity is evaluated first and keeps the quantity typed, so the total is judged
        // against the new gold with the new limit set. Rows do nothing here.
        if (IsDetail() && m_itemId)
            UpdatePrice(false, SetupQuantity(false));
        return true;
    default:
        return VnItemEntry::OnClassMessage(hdr, param1, param2);
    }
}

// ---- the page ----

class VnBuyPage : public CUiCtl {
public:
    void OnCreate(uintptr_t createParam) override;
    void OnChildNotify(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    unsigned Child(unsigned childId) const { return FrameGetChild(m_frameId, childId); }
    unsigned List() const;
    void Buy();
    void ListNotify(const FrameNotifyRecord* n);

    VnPageTransaction m_protocol;
    // The single source of the factor: it answers every entry's question and prices the request in
    // Buy, so the price shown and the price sent use the same number.
    float m_factor = 1.0f;
};

// The list is the page inside the view, not a direct child, so it is looked up through the view on
// each call; 0 if the view was not created.
unsigned VnBuyPage::List() const {
    const unsigned view = Child(VN_BUY_CHILD_LIST);
    return view ? CtlViewGetPage(view) : 0;
}

void VnBuyPage::OnCreate(uintptr_t createParam) {
    const unsigned id = m_frameId;
    const VnServiceRecord* record =
        createParam ? *reinterpret_cast<const VnServiceRecord* const*>(createParam) : nullptr;
    // If Begin refuses, no children are created and the page stays empty.
    if (!m_protocol.Begin(id, record, CHAR_TRANSACTION_BUY, VN_BUY_CHILD_ERROR, VN_BUY_SOUND_DONE))
        return;
    // Must be stored before the rows are added, since an entry that prices itself asks for it;
    // otherwise they would get the initial 1.0.
    m_factor = record->factor.factor;
    FrameCreate(id, VNBUY_HELP_STYLES, VN_BUY_CHILD_HELP, CtlTextProc,
                const_cast<wchar_t*>(TextEncodeId(VNBUY_TEXT_HELP)), L"TxtHelp");
    FrameCreate(id, VNBUY_GOLD_STYLES, VN_BUY_CHILD_GOLD, GmGoldProc, nullptr, L"GoldInv");
    if (unsigned label = FrameCreate(id, VNBUY_GOLD_LABEL_STYLES, VN_BUY_CHILD_GOLD_LABEL, CtlTextProc,
                                     const_cast<wchar_t*>(TextEncodeId(VNBUY_TEXT_GOLD)), L"TxtGold"))
        CtlTextSetColor(label, GM_GOLD_COLOR);
    CtlViewCreate content = {VNBUY_LIST_CONTENT_STYLES, CtlFrameListSelectableProc, nullptr};
    if (unsigned view = FrameCreate(id, VNBUY_LIST_STYLES, VN_BUY_CHILD_LIST, UiCtlViewProc, &content, L"ListItems"))
        FramePushClass(view, UiArtPanelProc, 0);
    FrameCreate(id, VNBUY_DETAIL_STYLES, VN_BUY_CHILD_DETAIL, VnBuyItemProc, nullptr, L"Detail");
    if (unsigned buy = FrameCreate(id, VNBUY_BUY_STYLES, VN_BUY_CHILD_BUY, UiCtlBtnProc, nullptr, L"BtnBuy"))
        CtlBtnSetCodedText(buy, TextEncodeId(VNBUY_TEXT_BUY));
    if (unsigned exit = FrameCreate(id, VNBUY_EXIT_STYLES, VN_BUY_CHILD_EXIT, UiCtlBtnProc, nullptr, L"BtnExit"))
        CtlBtnSetCodedText(exit, TextEncodeId(VNBUY_TEXT_EXIT));
    // Filled after the detail and BtnBuy exist: the list selects its first row by itself, and
    // ListNotify then needs both of them.
    if (const unsigned list = List()) {
        const uint32_t count = record->factor.count;
        const uint32_t* goods = record->factor.values;
        for (uint32_t i = 0; goods && i < count; ++i) {
            // The good's id is also the row's id in the list, so it must be non-zero and unique.
            // Goods 5, 0, 5, 7 give the rows 5 and 7.
            if (!goods[i] || CtlFrameListGetItemFrameId(list, goods[i])) {
                LogMsg(LOG_SEVERITY_WARNING, "VnBuyPageProc: good %u listed twice or null, left out", goods[i]);
                continue;
            }
            VnItemInfo info = {goods[i]};
            CtlFrameListAddItem(list, VNBUY_ROW_STYLES, goods[i], VnBuyItemProc, &info);
        }
    }
    FrameApplyForm(id, L"VnBuy");
}

// Buys what the detail shows: item and quantity both come from that frame, not from the list's
// selection. The pending test comes first so that a second click cannot send another request.
void VnBuyPage::Buy() {
    if (m_protocol.IsPending()) {
        LogMsg(LOG_SEVERITY_NOTE, "VnBuyPageProc: a purchase is pending, nothing sent");
        return;
    }
    const unsigned detail = Child(VN_BUY_CHILD_DETAIL);
    const uint32_t item = detail ? VnItemGetItemId(detail) : 0;
    if (!item) {
        AssertFail("itemId", __FILE__, __LINE__);
        return;
    }
    uint32_t quantity = 0;
    FrameSendMessage(detail, VN_BUY_ITEM_MSG_QUANTITY, 0, reinterpret_cast<uintptr_t>(&quantity));
    uint32_t unit = 0, total = 0;
    // The total is computed anew from the factor and the item's value instead of being read from
    // the gold frame, with the same two functions that priced the entry.
    if (!VnBuyItemUnitPrice(item, m_factor, &unit) || !VnPriceTotal(unit, quantity, &total)) {
        LogMsg(LOG_SEVERITY_WARNING, "VnBuyPageProc: good %u has no price, nothing sent", item);
        return;
    }
    // Zero means the request was sent; other results are only logged.
    const uint32_t result = m_protocol.Transact(total, 0, nullptr, nullptr, 0, 1, &item, &quantity);
    if (result != 0)
        LogMsg(LOG_SEVERITY_WARNING, "VnBuyPageProc: the purchase of %u x %u was not sent (%u)", quantity, item, result);
}

void VnBuyPage::ListNotify(const FrameNotifyRecord* n) {
    const unsigned detail = Child(VN_BUY_CHILD_DETAIL);
    switch (n->notifyId) {
    case CTL_FRAMELIST_NOTIFY_SELECTED: {
        const unsigned list = List();
        // The notification names the row by its id, which is the good's id; it has to be turned
        // into a frame before the row can be asked for its item.
        const unsigned row = list ? CtlFrameListGetItemFrameId(list, (unsigned)n->param1) : 0;
        if (!row) {
            AssertFail("itemFrame", __FILE__, __LINE__);
            return;
        }
        VnItemInfo info = {0};
        VnItemGetItemInfo(row, &info);
        if (detail) {
            // The item is set before the frame is shown, so the detail does not appear with the
            // previous good.
            FrameSendMessage(detail, VN_ITEM_MSG_SET_ITEM, reinterpret_cast<uintptr_t>(&info), 0);
            FrameShow(detail, 1);
        }
        break;
    }
    case CTL_FRAMELIST_NOTIFY_DESELECTED:
        if (detail) {
            FrameSendMessage(detail, VN_ITEM_MSG_FORGET, 0, 0);
            FrameShow(detail, 0);
        }
        // Done directly, without waiting for the detail to report: with no selection there is
        // nothing to buy.
        FrameEnable(Child(VN_BUY_CHILD_BUY), 0);
        break;
    // A row's own notification comes wrapped: param1 of the outer record points to the inner one,
    // whose notifyId and param2 are the row's.
    case CTL_FRAMELIST_NOTIFY_ITEM: {
        const FrameNotifyRecord* row = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
        if (!row)
            return;
        if (row->notifyId == VN_ITEM_NOTIFY_DOUBLE_CLICKED)
            CtlSend70(Child(VN_BUY_CHILD_BUY));
        else if (row->notifyId == VN_BUY_ITEM_NOTIFY_FACTOR && row->param2)
            *reinterpret_cast<float*>(row->param2) = m_factor;
        break;
    }
    default:
        break;
    }
}

void VnBuyPage::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    switch (n->childId) {
    case VN_BUY_CHILD_BUY:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Buy();
        break;
    case VN_BUY_CHILD_EXIT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(m_frameId, VN_PAGE_NOTIFY_EXIT, 0, 0);
        break;
    case VN_BUY_CHILD_LIST:
        ListNotify(n);
        break;
    case VN_BUY_CHILD_DETAIL:
        // The one place that enables BtnBuy, so the button follows the detail's last affordability
        // notice.
        if (n->notifyId == VN_BUY_ITEM_NOTIFY_AFFORDABLE)
            FrameEnable(Child(VN_BUY_CHILD_BUY), n->param1 != 0);
        else if (n->notifyId == VN_BUY_ITEM_NOTIFY_FACTOR && n->param2)
            *reinterpret_cast<float*>(n->param2) = m_factor;
        break;
    default:
        break;
    }
}

bool VnBuyPage::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    switch (hdr->msgId) {
    case VN_MSG_TRANSACTION_FAILED:
    // Both outcomes go to m_protocol, which holds the pending state that Buy tests; the page keeps
    // no flag of its own.
    case VN_MSG_TRANSACTION_DONE:
        m_protocol.OnMessage(hdr->msgId, param1);
        return true;
    case VN_PAGE_MSG_SWITCHED:
        return true;
    default:
        return false;
    }
}

}  // namespace

// The price is twice the factor times the value: factor 1.5 and value 100 give 300. On failure the
// unit price is left at 0, which is also a valid price, so callers must test the return value.
bool VnBuyUnitPrice(float factor, uint32_t value, uint32_t* unitPrice) {
    *unitPrice = 0;
    // Each step is stored as a float, so both builds round alike.
    volatile float doubled = 2.0f * factor;
    volatile float price = doubled * (float)value;
    const float p = price;
    // Written as a negated range so that a NaN factor is refused too, since comparisons with NaN
    // are false. A price of -0.25 still passes on to the rounding, -1 does not.
    if (!(p >= -0.5f && p <= (float)VN_BUY_MAX_UNIT_PRICE)) {
        LogMsg(LOG_SEVERITY_WARNING, "VnBuy: price %g (factor %g, value %u) out of range, no price", (double)p,
               (double)factor, value);
        return false;
    }
    *unitPrice = MathRoundToUnsigned(p);
    return true;
}

bool VnPriceTotal(uint32_t unitPrice, uint32_t quantity, uint32_t* total) {
    // Widened before multiplying, otherwise the overflow would be lost: 70000 x 70000 is
    // 4900000000, past the 4294967295 that fit, and is refused.
    const uint64_t wide = (uint64_t)unitPrice * quantity;
    if (wide > UINT32_MAX) {
        LogMsg(LOG_SEVERITY_WARNING, "Merchant price %u x %u passes 32 bits, no price", unitPrice, quantity);
        *total = 0;
        return false;
    }
    *total = (uint32_t)wide;
    return true;
}

// The result is at least 1, even when the gold does not pay for one; refusing the purchase is left
// to the affordability test. With 1000 gold at 30 each it is 33, or the cap if that is lower.
uint32_t VnBuyQuantityLimit(uint32_t gold, uint32_t unitPrice, uint32_t itemFlags) {
    const uint32_t cap = (itemFlags & VN_BUY_ITEM_FLAG_STACKS) ? (uint32_t)VN_BUY_MAX_STACKED
                                                               : (uint32_t)VN_BUY_MAX_SINGLE;
    // A free good is limited by the cap alone, which also avoids dividing by zero.
    uint32_t most = unitPrice ? gold / unitPrice : cap;
    if (most < 1)
        most = 1;
    return most < cap ? most : cap;
}

int VnBuyPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnBuyPage>(hdr, param1, param2);
}

// Serves both the rows and the detail; the detail style in the create styles decides which of the
// two a frame is.
int VnBuyItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnBuyItem>(hdr, param1, param2);
}
