// The customize page (vncustomize.h).  Modelled on the sell page: the
// inventory view keeps the selection, the page mirrors it in its detail
// entry, and the entry tells the page whether the item can be paid for
// (notification 9 when that changes: a selection, a price, a gold change,
// the item becoming customized).  A request counts as pending only when it
// went out.
#include "qv/ui/game/vendor/vncustomize.h"

#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framefont.h"
#include "engine/text/text.h"
#include "qv/item/cli/itemcli.h"
#include "qv/ui/game/gmgold.h"
#include "qv/ui/game/vendor/vnframe.h"
#include "qv/ui/game/vendor/vnitem.h"
#include "qv/ui/game/vendor/vnplayerinventory.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    VNCUST_HELP_STYLES = 0x40000,
    // Starts hidden because nothing is selected yet; Selected shows it for an item and hides it
    // again when the selection goes.
    VNCUST_DETAIL_STYLES = 0x1001 | FRAME_STYLE_HIDDEN,
    // Starts disabled, which agrees with the entry's initial m_affordable of 0.
    VNCUST_BUTTON_STYLES = 0x20002 | FRAME_STYLE_DISABLED,
    VNCUST_EXIT_STYLES = 0x20000,
    VNCUST_INVENTORY_STYLES = 0,
    VNCUST_BAG_STYLES = 0x1000,
    VNCUST_GOLD_STYLES = 0x20000,
    VNCUST_MARK_STYLES = 0x28000,
    VNCUST_TEXT_HELP = 978,
    VNCUST_TEXT_CUSTOMIZE = 977,
    VNCUST_TEXT_EXIT = 967,
    VNCUST_COLOR = 0xFFF0F0F0,
};

// Id 0 and ids that fail validation count as not customized; the custom text is asked for only
// after both checks pass.
bool VnCustCustomized(uint32_t item) {
    return item && ItemCliValidate(item) && ItemCliHasCustomText(item);
}

bool VnCustSingle(uint32_t item) {
    return item && ItemCliValidate(item) && ItemCliIsSingleItem(item);
}

// ---- the entry ----

class VnCustomizeItem : public VnItemEntry {
public:
    void Refresh(bool itemChanged) override;
    void OnCreate(uintptr_t createParam) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    void UpdateAffordable();

    // The state last computed, kept so that UpdateAffordable can tell a change from a repeat.
    uint32_t m_affordable = 0;
    // Stays 0 until a price message arrives. The page sends that message to its detail entry
    // alone, so entries in the inventory view keep 0.
    uint32_t m_price = 0;
};

// Works on changes, not on levels. With a price of 100 and a single item, gold of 120 gives 1 and
// a notification; a drop to 90 gives 0 and another; a further drop to 80 returns early. Gold equal
// to the price is enough.
void VnCustomizeItem::UpdateAffordable() {
    const uint32_t affordable = m_itemId && VnGoldCarried() >= m_price && VnCustSingle(m_itemId) ? 1 : 0;
    if (affordable == m_affordable)
        return;
    // Stored before the notification, so a nested call made while the page handles it compares
    // against the new state.
    m_affordable = affordable;
    if (IsDetail())
        FrameNotify(m_frameId, VN_CUSTOMIZE_ITEM_NOTIFY_AFFORDABLE, affordable, 0);
}

// Runs after the base refresh and sets colour and mark in both directions, so an entry that moves
// from a customized item to a plain one loses the highlight.
void VnCustomizeItem::Refresh(bool itemChanged) {
    VnItemEntry::Refresh(itemChanged);
    const bool customized = VnCustCustomized(m_itemId);
    if (const unsigned name = FrameGetChild(m_frameId, VN_ITEM_CHILD_NAME))
        FrameSendMessage(name, CTL_TEXTML_MSG_TEXT_COLOR, customized ? (uint32_t)VN_CUSTOMIZE_COLOR_CUSTOMIZED : (uint32_t)VNCUST_COLOR,
                         0);
    // OnCreate makes the mark for list entries and the gold display for the detail form, so each
    // lookup of these children has to allow for a missing one.
    if (const unsigned mark = FrameGetChild(m_frameId, VN_CUSTOMIZE_ITEM_CHILD_CUSTOMIZED)) {
        FrameShow(mark, customized);
        if (customized)
            CtlTextSetCodedText(mark, TextEncodeId(VN_CUSTOMIZE_TEXT_CUSTOMIZED));
    }
    UpdateAffordable();
}

void VnCustomizeItem::OnCreate(uintptr_t createParam) {
    const unsigned id = m_frameId;
    if (IsDetail()) {
        FrameCreate(id, VNCUST_GOLD_STYLES, VN_CUSTOMIZE_ITEM_CHILD_GOLD, GmGoldProc, nullptr, L"Gold");
    } else if (const unsigned mark = FrameCreate(id, VNCUST_MARK_STYLES, VN_CUSTOMIZE_ITEM_CHILD_CUSTOMIZED,
                                                 CtlTextProc, nullptr, L"TxtCustomized")) {
        FrameSetTextStyle(mark, 2);
        FrameShow(mark, 0);
    }
    // The form is applied after this class's children and the base's have been created.
    CreateChildren();
    FrameApplyForm(id, IsDetail() ? L"VnCustomize-Item-Detail" : L"VnCustomize-Item");
    FrameRegisterMessage(id, ITEM_UI_GOLD);
    FrameRegisterMessage(id, ITEM_UI_ITEM_CHANGED);
    // createParam points to a pointer to the item info, hence the double indirection. Null at
    // either level leaves the entry empty, as for the detail entry, which gets its item later by
    // message.
    const VnItemInfo* info = createParam ? *reinterpret_cast<const VnItemInfo* const*>(createParam) : nullptr;
    if (info && info->itemId)
        SetItem(info->itemId);
}

bool VnCustomizeItem::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == VN_CUSTOMIZE_ITEM_MSG_PRICE) {
        m_price = (uint32_t)param1;
        // List entries have no gold child; they would still keep the price and recompute.
        if (const unsigned gold = FrameGetChild(m_frameId, VN_CUSTOMIZE_ITEM_CHILD_GOLD))
            FrameSendMessage(gold, GM_GOLD_MSG_SET_AMOUNT, m_price, 0);
        UpdateAffordable();
        return true;
    }
    // Gold changes end here and are not passed to the base class.
    if (hdr->msgId == ITEM_UI_GOLD) {
        UpdateAffordable();
        return true;
    }
    const bool handled = VnItemEntry::OnClassMessage(hdr, param1, param2);
    // Must follow the base call, which handles the item change that m_itemId reflects. A second
    // evaluation costs nothing, since an unchanged state returns early.
    if (hdr->msgId == VN_ITEM_MSG_FORGET || hdr->msgId == VN_ITEM_MSG_SET_ITEM)
        UpdateAffordable();
    return handled;
}

// ---- the page ----

class VnCustomizePage : public CUiCtl {
public:
    void OnCreate(uintptr_t createParam) override;
    void OnChildNotify(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    unsigned Child(unsigned childId) const { return FrameGetChild(m_frameId, childId); }
    void Selected(const VnItemInfo* info);
    void Customize();

    VnPageTransaction m_protocol;
    // Copied from the service record once at creation; the same value is shown in the detail,
    // compared with the gold and sent in the request.
    uint32_t m_price = 0;
    // 0 means no selection; it also blocks the double click and Customize.
    uint32_t m_selectedItemId = 0;
};

void VnCustomizePage::OnCreate(uintptr_t createParam) {
    const unsigned id = m_frameId;
    const VnServiceRecord* record =
        createParam ? *reinterpret_cast<const VnServiceRecord* const*>(createParam) : nullptr;
    // When Begin refuses, the page stays without children. The record is dereferenced just below,
    // so Begin must return false for a null record.
    if (!m_protocol.Begin(id, record, CHAR_TRANSACTION_CUSTOMIZE, VN_CUSTOMIZE_CHILD_ERROR, VN_CUSTOMIZE_SOUND_DONE))
        return;
    m_price = record->value;
    FrameRegisterMessage(id, ITEM_UI_GOLD);
    FrameCreate(id, VNCUST_HELP_STYLES, VN_CUSTOMIZE_CHILD_HELP, CtlTextProc,
                const_cast<wchar_t*>(TextEncodeId(VNCUST_TEXT_HELP)), L"TxtHelp");
    FrameCreate(id, VNCUST_DETAIL_STYLES, VN_CUSTOMIZE_CHILD_DETAIL, VnCustomizeItemProc, nullptr, L"ItemDetail");
    if (const unsigned button = FrameCreate(id, VNCUST_BUTTON_STYLES, VN_CUSTOMIZE_CHILD_CUSTOMIZE, UiCtlBtnProc,
                                            nullptr, L"BtnCustomize"))
        CtlBtnSetCodedText(button, TextEncodeId(VNCUST_TEXT_CUSTOMIZE));
    if (const unsigned exit =
            FrameCreate(id, VNCUST_EXIT_STYLES, VN_CUSTOMIZE_CHILD_EXIT, UiCtlBtnProc, nullptr, L"BtnExit"))
        CtlBtnSetCodedText(exit, TextEncodeId(VNCUST_TEXT_EXIT));
    // This struct lives on the stack, so its address is good only until OnCreate returns. List
    // entries and the detail share one entry procedure and differ by IsDetail.
    VnPlayerInventoryCreate inventory = {VNCUST_BAG_STYLES, VnCustomizeFilter, nullptr, VnCustomizeItemProc};
    FrameCreate(id, VNCUST_INVENTORY_STYLES, VN_CUSTOMIZE_CHILD_INVENTORY, VnPlayerInventoryProc, &inventory,
                L"PlayerInventory");
    FrameApplyForm(id, L"VnCustomize");
}

// Sets the button itself because Customize disables it without touching the entry's m_affordable:
// going from one affordable item to another would raise no notification to enable it again.
void VnCustomizePage::Selected(const VnItemInfo* info) {
    const unsigned detail = Child(VN_CUSTOMIZE_CHILD_DETAIL);
    if (info && info->itemId) {
        m_selectedItemId = info->itemId;
        if (detail) {
            // Item first, then price. On the first selection the entry still holds price 0, so
            // with 200 gold and a price of 500 a single item briefly counts as affordable; the
            // price message then turns it back to 0, before the button is set below.
            FrameSendMessage(detail, VN_ITEM_MSG_SET_ITEM, reinterpret_cast<uintptr_t>(info), 0);
            FrameSendMessage(detail, VN_CUSTOMIZE_ITEM_MSG_PRICE, m_price, 0);
            FrameShow(detail, 1);
        }
        // The entry raises notification 9 only on a change: take its state.
        FrameEnable(Child(VN_CUSTOMIZE_CHILD_CUSTOMIZE), !m_protocol.IsPending() &&
                                                             VnCustSingle(m_selectedItemId) &&
                                                             VnGoldCarried() >= m_price);
        return;
    }
    if (detail) {
        FrameSendMessage(detail, VN_ITEM_MSG_FORGET, 0, 0);
        FrameShow(detail, 0);
    }
    // Cleared after the detail has forgotten its item; the button is then disabled whatever the
    // entry reported.
    m_selectedItemId = 0;
    FrameEnable(Child(VN_CUSTOMIZE_CHILD_CUSTOMIZE), 0);
}

void VnCustomizePage::Customize() {
    if (!m_selectedItemId) {
        AssertFail("m_selectedItemId", __FILE__, __LINE__);
        return;
    }
    if (m_protocol.IsPending()) {
        LogMsg(LOG_SEVERITY_NOTE, "VnCustomizeProc: a customization is pending, nothing sent");
        return;
    }
    const uint32_t item = m_selectedItemId;
    // Passes one item id with the price. A nonzero result means nothing was sent, and the early
    // return leaves the button enabled so the player can try again.
    const uint32_t result = m_protocol.Transact(m_price, 1, &item, nullptr, 0, 0, nullptr, nullptr);
    if (result != 0) {
        LogMsg(LOG_SEVERITY_WARNING, "VnCustomizeProc: the customization of item %u was not sent (%u)", item, result);
        return;
    }
    FrameEnable(Child(VN_CUSTOMIZE_CHILD_CUSTOMIZE), 0);
}

void VnCustomizePage::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    switch (n->childId) {
    case VN_CUSTOMIZE_CHILD_EXIT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(m_frameId, VN_PAGE_NOTIFY_EXIT, 0, 0);
        break;
    case VN_CUSTOMIZE_CHILD_CUSTOMIZE:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Customize();
        break;
    case VN_CUSTOMIZE_CHILD_DETAIL:
        // param1 is the entry's new state. A pending request overrides it, so a gold change cannot
        // enable the button in the middle of a transaction.
        if (n->notifyId == VN_CUSTOMIZE_ITEM_NOTIFY_AFFORDABLE)
            FrameEnable(Child(VN_CUSTOMIZE_CHILD_CUSTOMIZE), n->param1 != 0 && !m_protocol.IsPending());
        break;
    case VN_CUSTOMIZE_CHILD_INVENTORY:
        // The meaning of param1 depends on the notification: a VnItemInfo pointer for a selection,
        // possibly null, but a plain item id for a double click. A double click counts only on the
        // item already selected, and goes through the button.
        if (n->notifyId == VN_INV_NOTIFY_SELECTED)
            Selected(reinterpret_cast<const VnItemInfo*>(n->param1));
        else if (n->notifyId == VN_INV_NOTIFY_DOUBLE_CLICKED && m_selectedItemId &&
                 (uint32_t)n->param1 == m_selectedItemId)
            CtlSend70(Child(VN_CUSTOMIZE_CHILD_CUSTOMIZE));
        break;
    default:
        break;
    }
}

bool VnCustomizePage::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    switch (hdr->msgId) {
    case VN_MSG_TRANSACTION_FAILED:
    case VN_MSG_TRANSACTION_DONE:
        m_protocol.OnMessage(hdr->msgId, param1);
        return true;
    // Nothing to do here: the detail entry registers for gold itself and reports a change through
    // its notification.
    case ITEM_UI_GOLD:
    case VN_PAGE_MSG_SWITCHED:
        return true;
    default:
        return false;
    }
}

}  // namespace

// True means the item does not qualify: an invalid id, a missing data flag, or an item neither
// customized nor single. A customized item that is not single yields false, yet VnCustSingle keeps
// the button disabled for it.
bool VnCustomizeFilter(uint32_t itemId, void*) {
    if (!itemId || !ItemCliValidate(itemId))
        return true;
    if (!(ItemCliGetData(itemId).flags & VN_CUSTOMIZE_ITEM_FLAG))
        return true;
    return !VnCustCustomized(itemId) && !VnCustSingle(itemId);
}

int VnCustomizeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnCustomizePage>(hdr, param1, param2);
}

int VnCustomizeItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnCustomizeItem>(hdr, param1, param2);
}
