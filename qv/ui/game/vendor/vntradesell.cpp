// The trader sell page.
//
// The inventory view reports every item it lists (notification 7); each
// row learns the batch size, and every item the view shows joins the
// pending price requests, which go out 16 at a time (the last 16 first)
// once the page is built, later ones at once.  The price list puts each
// listed item's price into its row.
//
// State machine as on the trader buy page (vntradebuy.cpp), with the
// sell page's own values; the quote request and the sale count as made
// only when the character client sent them.  The item on sale may change
// under the page: when it leaves the bags or shrinks below one batch the
// quote is given up, and a sale in flight ends as if done (the item went,
// which is what the sale does).
#include "qv/ui/game/vendor/vntradesell.h"

#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frameform.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/item/cli/itemcli.h"
#include "qv/ui/game/gmgold.h"
#include "qv/ui/game/gmtipitem.h"
#include "qv/ui/game/vendor/vnframe.h"
#include "qv/ui/game/vendor/vnitem.h"
#include "qv/ui/game/vendor/vnplayerinventory.h"
#include "qv/ui/game/vendor/vntradebuy.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

// Three kinds of values share this enum: creation styles and colours, text ids, and the bits of
// ItemCliData.flags that the row and VnTradeSellFilter test.
enum : unsigned {
    VNTSELL_BTN_STYLES = 0x20000,
    VNTSELL_DETAIL_STYLES = VN_ITEM_STYLE_DETAIL,
    VNTSELL_PANEL_FLAGS = 2,
    VNTSELL_ITEM_TEXT_STYLES = 0x8000,
    VNTSELL_QUANTITY_STYLES = 0x20000,
    VNTSELL_QUANTITY_TEXT_STYLE = 16,
    VNTSELL_ITEM_LABEL_COLOR = 0xFFA0A0A0,
    VNTSELL_ENOUGH_COLOR = 0xFFFFEAB8,
    VNTSELL_SHORT_COLOR = 0xFFFC423B,

    VNTSELL_TEXT_EXIT = 967,
    VNTSELL_TEXT_REQUEST = 1057,
    VNTSELL_TEXT_SELL = 1045,
    VNTSELL_TEXT_HELP = 1058,
    VNTSELL_TEXT_HELP_QUOTE = 1059,
    VNTSELL_TEXT_ITEM_LABEL = 1062,
    VNTSELL_TEXT_ITEM_UNKNOWN = 1063,
    VNTSELL_TEXT_QUANTITY = 1044,

    // A query private to this page: the state is written through param2, so the caller passes a
    // pointer to an unsigned there.
    VNTSELL_MSG_GET_STATE = 90,         // param2 unsigned*

    // Selects the row form in VnTradeSellItem::Refresh and has no part in the filter.
    VNTSELL_FLAG_STACKS = 0x80000,
    VNTSELL_FLAG_EXCLUDED = 0x100,
    // Divides the items of type 11 between two traders: with this bit they go to trader type 11,
    // without it but with VNTSELL_FLAG_B to type 258.
    VNTSELL_FLAG_A = 0x20,
    VNTSELL_FLAG_B = 0x20000,
    VNTSELL_FLAG_COMPONENT_BOUND = 0x800000,
};

// Returns 0 for item 0 and for an id that no longer validates. Batches are at least 1, so a
// vanished item counts as less than one batch without a separate check by the callers.
uint32_t VnTradeSellQuantity(uint32_t item) {
    return item && ItemCliValidate(item) ? ItemCliGetItemQuantity(item) : 0;
}

// ---- the entry ----

class VnTradeSellItem : public VnItemEntry {
public:
    void Refresh(bool itemChanged) override;
    void AttachTip() override;
    void OnCreate(uintptr_t createParam) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    // The divisor in Refresh, so it must not become 0. It stays 1 until the page sends
    // VN_TSELL_ITEM_MSG_BATCH, which happens after the row has been created.
    uint32_t m_batch = 1;
};

// Picks the form when the item changes, then shows how many whole batches the stack holds. With
// batches of 10, a stack of 25 shows 2 in the "enough" colour, and a stack of 7 shows 0 in the
// "short" colour. The detail gets only its form, since OnCreate gives it no quantity text.
void VnTradeSellItem::Refresh(bool itemChanged) {
    VnItemEntry::Refresh(itemChanged);
    if (itemChanged) {
        // The item must validate before its data is read. An empty or stale row takes the
        // non-stackable form.
        const bool stacks = m_itemId && ItemCliValidate(m_itemId) &&
                            (ItemCliGetData(m_itemId).flags & VNTSELL_FLAG_STACKS);
        FrameApplyForm(m_frameId, IsDetail() ? L"VnTradeSell-Item-Detail"
                                  : stacks   ? L"VnTradeSell-Item"
                                             : L"VnTradeSell-Item-NonStackable");
    }
    if (IsDetail())
        return;
    const unsigned text = FrameGetChild(m_frameId, VN_TSELL_ITEM_CHILD_QUANTITY);
    if (!text)
        return;
    const uint32_t q = VnTradeSellQuantity(m_itemId), batches = q / m_batch;
    // The text is left out only where it would say nothing: single-item batches with at most one
    // item in the stack. For batches above 1 it appears even at 0 batches, to show that the stack
    // is too small.
    const bool shown = m_batch > 1 || batches > 1;
    FrameShow(text, shown);
    if (shown) {
        CtlTextSetCodedText(text, TextEncodeIdArgs(VNTSELL_TEXT_QUANTITY, (unsigned)TEXT_PARAM_NUM1, batches, 0u));
        CtlTextSetColor(text, q >= m_batch ? VNTSELL_ENOUGH_COLOR : VNTSELL_SHORT_COLOR);
    }
}

// A batch of one item keeps the ordinary item tip. From 2 upwards the tip describes a stack of
// m_batch items, because that amount is what gets sold, not the whole stack.
void VnTradeSellItem::AttachTip() {
    if (m_batch < 2) {
        VnItemEntry::AttachTip();
        return;
    }
    const GmTipItemStackCreate tip = {m_itemId, m_batch, VN_ITEM_TIP_FLAGS};
    FrameSetTip(m_frameId, 0, GmTipItemStackProc, &tip, sizeof(tip));
}

// Builds the children before SetItem, so that the item is put into a complete entry. Rows and the
// detail share this code, and only rows get the label, the unknown-price text and the quantity.
void VnTradeSellItem::OnCreate(uintptr_t createParam) {
    const unsigned id = m_frameId;
    FrameRegisterMessage(id, ITEM_UI_ITEM_CHANGED);
    CreateChildren();
    const bool detail = IsDetail();
    // A row starts with its price hidden, because none is known until the price list answers. The
    // detail's price needs no such start, as the page shows the whole detail only once a quote is
    // there.
    FrameCreate(id, detail ? 0u : (unsigned)FRAME_STYLE_HIDDEN, VN_TRADE_ITEM_CHILD_GOLD, GmGoldProc, nullptr, L"Gold");
    if (!detail) {
        if (unsigned label = FrameCreate(id, VNTSELL_ITEM_TEXT_STYLES, VN_TRADE_ITEM_CHILD_GOLD_LABEL, CtlTextProc,
                                         const_cast<wchar_t*>(TextEncodeId(VNTSELL_TEXT_ITEM_LABEL)), L"TxtGoldLabel"))
            CtlTextSetColor(label, VNTSELL_ITEM_LABEL_COLOR);
        FrameCreate(id, VNTSELL_ITEM_TEXT_STYLES, VN_TRADE_ITEM_CHILD_GOLD_UNKNOWN, CtlTextProc,
                    const_cast<wchar_t*>(TextEncodeId(VNTSELL_TEXT_ITEM_UNKNOWN)), L"TxtGoldUnknown");
        if (unsigned quantity = FrameCreate(id, VNTSELL_QUANTITY_STYLES, VN_TSELL_ITEM_CHILD_QUANTITY, CtlTextProc,
                                            nullptr, L"TxtQuantity"))
            CtlSetValue75(quantity, VNTSELL_QUANTITY_TEXT_STYLE);
    }
    // The create parameter points to a pointer to the item info, hence the double dereference. The
    // page's detail is created with none and stays empty until Quote sends it an item.
    const VnItemInfo* info = createParam ? *reinterpret_cast<const VnItemInfo* const*>(createParam) : nullptr;
    if (info && info->itemId)
        SetItem(info->itemId);
}

bool VnTradeSellItem::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case VN_TRADE_ITEM_MSG_PRICE:
        VnTradeShowPrice(m_frameId, IsDetail(), (uint32_t)param1);
        return true;
    case VN_TSELL_ITEM_MSG_BATCH:
        // A batch of 0 is taken as 1, which keeps the division in Refresh valid.
        m_batch = param1 ? (uint32_t)param1 : 1;
        // The batch arrives when the row may already have its item, and a tip attached then was
        // made for the old batch, so it is attached again. The detail is never sent this message
        // by the page.
        if (m_itemId && !IsDetail())
            AttachTip();
        // Passing false keeps the current form: it depends on the item alone, and only the
        // quantity text has to follow the batch.
        Refresh(false);
        return true;
    default:
        return VnItemEntry::OnClassMessage(hdr, param1, param2);
    }
}

// ---- the page ----

class VnTradeSellPage : public CUiCtl {
public:
    void OnCreate(uintptr_t createParam) override;
    void OnDestroy() override;
    void OnChildNotify(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    unsigned Child(unsigned childId) const { return FrameGetChild(m_frameId, childId); }
    unsigned Row(uint32_t item) const { return VnPlayerInventoryGetItemFrame(Child(VN_TSELL_CHILD_INVENTORY), item); }
    bool CanRequestQuote() const;
    void Reset();
    void ItemAdded(uint32_t item);
    void SendPriceRequests();
    void PriceList(const CharUiQuoteList* prices);
    void Selected(const VnItemInfo* info);
    void RequestQuote();
    void Quote(const CharUiMerchantValue* quote);
    void Sell();
    void Done(const uint32_t* kind);
    void Failed(const VnTransactionFailed* failed);
    void ItemRemoved(const uint32_t* record);
    void ItemChanged(uint32_t item);
    void SaleEnded();

    // Carries the sale itself: Begin sets it up, Transact sends, and the done and failed messages
    // are passed on to it. Quote requests bypass it, so IsPending says nothing about them.
    VnPageTransaction m_protocol;
    // The item being quoted or sold, 0 while idle. It is kept apart from m_selectedItemId because
    // the selection may move on while a sale is in flight.
    uint32_t m_quoteItemId = 0;
    uint32_t m_quotePrice = 0;
    // Items whose price has still to be asked. Entries leave it after a successful send or when
    // the item is removed.
    std::vector<uint32_t> m_priceRequests;
    uint32_t m_selectedItemId = 0;
    uint32_t m_batch = 1;
    unsigned m_state = VN_TSELL_STATE_INITIAL;
    // Set once all children exist. Until then Reset does nothing, and if Begin refuses the record
    // it stays false for good.
    bool m_built = false;
};

// The whole condition for the request button: something is selected and its stack covers one
// batch. With batches of 10, a stack of 10 passes and one of 9 does not.
bool VnTradeSellPage::CanRequestQuote() const {
    return m_selectedItemId && VnTradeSellQuantity(m_selectedItemId) >= m_batch;
}

// Creates the children, then sends the queued price requests, and only then leaves the initial
// state through Reset. While the state is still initial, items reported by the new inventory view
// are merely queued, so they go out together in groups instead of one by one.
void VnTradeSellPage::OnCreate(uintptr_t createParam) {
    const unsigned id = m_frameId;
    const VnServiceRecord* record =
        createParam ? *reinterpret_cast<const VnServiceRecord* const*>(createParam) : nullptr;
    if (!m_protocol.Begin(id, record, CHAR_TRANSACTION_TRADE_SELL, VN_TSELL_CHILD_ERROR, VN_TRADE_SOUND_DONE))
        return;
    m_state = VN_TSELL_STATE_INITIAL;
    m_batch = record->typed.w;
    if (!m_batch) {
        LogMsg(LOG_SEVERITY_WARNING, "VnTradeSellPageProc: batch size 0 taken as 1");
        m_batch = 1;
    }
    if (unsigned panel = FrameCreate(id, 0, VN_TSELL_CHILD_BACKGROUND, FrameDefProc, nullptr, L"QuoteBackground")) {
        FramePushClass(panel, UiArtPanelProc, VNTSELL_PANEL_FLAGS);
        FrameSetLayer(panel, -1);
    }
    if (unsigned exit = FrameCreate(id, VNTSELL_BTN_STYLES, VN_TSELL_CHILD_EXIT, UiCtlBtnProc, nullptr, L"BtnExit"))
        CtlBtnSetCodedText(exit, TextEncodeId(VNTSELL_TEXT_EXIT));
    if (unsigned request =
            FrameCreate(id, VNTSELL_BTN_STYLES, VN_TSELL_CHILD_REQUEST, UiCtlBtnProc, nullptr, L"BtnRequestQuote"))
        CtlBtnSetCodedText(request, TextEncodeId(VNTSELL_TEXT_REQUEST));
    if (unsigned sell = FrameCreate(id, VNTSELL_BTN_STYLES, VN_TSELL_CHILD_SELL, UiCtlBtnProc, nullptr, L"BtnSell"))
        CtlBtnSetCodedText(sell, TextEncodeId(VNTSELL_TEXT_SELL));
    FrameCreate(id, VNTSELL_DETAIL_STYLES, VN_TSELL_CHILD_DETAIL, VnTradeSellItemProc, nullptr, L"ItemDetail");
    // The trader type travels to VnTradeSellFilter as the view's user data, packed into the
    // pointer value itself. The filter casts it back and must not dereference it.
    VnPlayerInventoryCreate inventory = {0, VnTradeSellFilter, reinterpret_cast<void*>((uintptr_t)record->typed.v),
                                         VnTradeSellItemProc};
    FrameCreate(id, 0, VN_TSELL_CHILD_INVENTORY, VnPlayerInventoryProc, &inventory, L"PlayerInventory");
    FrameCreate(id, 0, VN_TSELL_CHILD_HELP, CtlTextProc, const_cast<wchar_t*>(TextEncodeId(VNTSELL_TEXT_HELP)),
                L"TxtHelp");
    FrameCreate(id, 0, VN_TSELL_CHILD_HELP_QUOTE, CtlTextProc,
                const_cast<wchar_t*>(TextEncodeId(VNTSELL_TEXT_HELP_QUOTE)), L"TxtHelpQuote");
    FrameApplyForm(id, L"VnTradeSell");
    m_built = true;
    SendPriceRequests();
    Reset();
    // Registered last, so that the handlers for these messages work on a page that has its
    // children and is idle.
    FrameRegisterMessage(id, CHAR_UI_TRADER_QUOTE_LIST);
    FrameRegisterMessage(id, CHAR_UI_TRADER_VALUE);
    FrameRegisterMessage(id, ITEM_UI_ITEM_REMOVED);
    FrameRegisterMessage(id, ITEM_UI_ITEM_CHANGED);
}

// Closing gives up an open quote or quote request. In the other states there is none, and a sale
// already sent is left to run.
void VnTradeSellPage::OnDestroy() {
    if (m_state == VN_TSELL_STATE_HAVE_QUOTE || m_state == VN_TSELL_STATE_REQUESTING_QUOTE)
        CharCliSendTransactCommand(CHAR_TRANSACTION_TRADE_SELL);
}

// Returns the page to idle from any state and gives up an open quote on the way. Selected, Quote,
// Done, Failed and others end here. The selection is kept, so another quote for the same item can
// be asked for right away.
void VnTradeSellPage::Reset() {
    if (!m_built)
        return;
    // Must come before the state changes, since the old state tells whether the server has a quote
    // to drop. After a sale the state is TRANSACTING, so nothing is sent.
    if (m_state == VN_TSELL_STATE_HAVE_QUOTE || m_state == VN_TSELL_STATE_REQUESTING_QUOTE)
        CharCliSendTransactCommand(CHAR_TRANSACTION_TRADE_SELL);
    if (m_state != VN_TSELL_STATE_IDLE) {
        m_state = VN_TSELL_STATE_IDLE;
        m_quoteItemId = 0;
        m_quotePrice = 0;
    }
    const unsigned request = Child(VN_TSELL_CHILD_REQUEST);
    FrameShow(request, 1);
    // The item may have lost a batch since it was selected, for example by the sale just finished,
    // so its quantity is read again here.
    FrameEnable(request, CanRequestQuote());
    FrameEnable(Child(VN_TSELL_CHILD_SELL), 0);
    if (unsigned detail = Child(VN_TSELL_CHILD_DETAIL)) {
        FrameSendMessage(detail, VN_ITEM_MSG_FORGET, 0, 0);
        FrameShow(detail, 0);
    }
    FrameShow(Child(VN_TSELL_CHILD_HELP_QUOTE), 1);
}

// Every row found gets the count and the batch, even one the view keeps hidden. Only the price
// request depends on the item being shown.
void VnTradeSellPage::ItemAdded(uint32_t item) {
    const unsigned view = Child(VN_TSELL_CHILD_INVENTORY);
    if (unsigned row = VnPlayerInventoryGetItemFrame(view, item)) {
        FrameSendMessage(row, VN_ITEM_MSG_SET_COUNT, m_batch, 0);
        FrameSendMessage(row, VN_TSELL_ITEM_MSG_BATCH, m_batch, 0);
    }
    if (!VnPlayerInventoryIsItemShown(view, item))
        return;
    m_priceRequests.push_back(item);
    // In the initial state the item just waits for OnCreate. Later the call also retries requests
    // left over from a send that failed.
    if (m_state != VN_TSELL_STATE_INITIAL)
        SendPriceRequests();
}

// Takes groups from the end of the list, so that shrinking it moves no other entries. With 40
// items queued it sends entries 24 to 39, then 8 to 23, then the remaining 0 to 7.
void VnTradeSellPage::SendPriceRequests() {
    while (!m_priceRequests.empty()) {
        const size_t n = m_priceRequests.size() < VN_TSELL_PRICE_REQUEST_ITEMS ? m_priceRequests.size()
                                                                               : (size_t)VN_TSELL_PRICE_REQUEST_ITEMS;
        const uint32_t* ids = m_priceRequests.data() + m_priceRequests.size() - n;
        // The second argument is 1 for this price list request and 0 for the binding quote in
        // RequestQuote.
        if (!CharCliSendTransactQuote(CHAR_TRANSACTION_TRADE_SELL, 1, 0, (unsigned)n, ids, 0, 0, nullptr)) {
            LogMsg(LOG_SEVERITY_NOTE, "VnTradeSellPageProc: no living character, %u prices not asked", (unsigned)n);
            return;
        }
        // Done only after a successful send, so a failed group stays queued for the next call. The
        // resize also ends the use of ids, which points into this vector.
        m_priceRequests.resize(m_priceRequests.size() - n);
    }
}

// The two arrays run in parallel: values[i] is the item and values2[i] its price. Lists of another
// transaction kind are ignored, and so are items that have no row.
void VnTradeSellPage::PriceList(const CharUiQuoteList* prices) {
    if (!prices || prices->kind != CHAR_TRANSACTION_TRADE_SELL)
        return;
    for (uint32_t i = 0; prices->values && prices->values2 && i < prices->count; ++i)
        if (unsigned row = Row(prices->values[i]))
            FrameSendMessage(row, VN_TRADE_ITEM_MSG_PRICE, prices->values2[i], 0);
}

// A null info means that nothing is selected. During a sale the new selection is only remembered,
// because a Reset would drop the sale's state before its answer comes; the Reset that ends the
// sale then sets the button for it.
void VnTradeSellPage::Selected(const VnItemInfo* info) {
    m_selectedItemId = info ? info->itemId : 0;
    if (m_state != VN_TSELL_STATE_TRANSACTING && m_state != VN_TSELL_STATE_INITIAL)
        Reset();
}

void VnTradeSellPage::RequestQuote() {
    if (m_state != VN_TSELL_STATE_IDLE || !m_selectedItemId) {
        // The assertion text names whichever of the two conditions failed, the state being tested
        // first.
        AssertFail(m_state != VN_TSELL_STATE_IDLE ? "STATE_IDLE == m_state" : "m_selectedItemId", __FILE__, __LINE__);
        return;
    }
    const uint32_t item = m_selectedItemId;
    if (!CharCliSendTransactQuote(CHAR_TRANSACTION_TRADE_SELL, 0, 0, 1, &item, 0, 0, nullptr)) {
        LogMsg(LOG_SEVERITY_NOTE, "VnTradeSellPageProc: no living character, no quote asked for %u", item);
        return;
    }
    // From here on only after the request went out. If the send fails the page stays idle with its
    // button enabled, and no give-up command will be sent for a quote that was never asked for.
    FrameEnable(Child(VN_TSELL_CHILD_REQUEST), 0);
    m_quoteItemId = item;
    m_state = VN_TSELL_STATE_REQUESTING_QUOTE;
}

// Accepts a price only while one is awaited, and only for the item asked about. An answer to a
// request given up earlier for another item is therefore dropped.
void VnTradeSellPage::Quote(const CharUiMerchantValue* quote) {
    if (!quote || m_state != VN_TSELL_STATE_REQUESTING_QUOTE || quote->a != m_quoteItemId)
        return;
    const unsigned row = Row(m_quoteItemId);
    // The row supplies the item info for the detail, so without it the quote can't be shown. Reset
    // still sees the requesting state and tells the server that the quote is given up.
    if (!row) {
        LogMsg(LOG_SEVERITY_WARNING, "VnTradeSellPageProc: quote for %u without its row", m_quoteItemId);
        Reset();
        return;
    }
    m_state = VN_TSELL_STATE_HAVE_QUOTE;
    m_quotePrice = quote->b;
    VnItemInfo info = {0};
    VnItemGetItemInfo(row, &info);
    if (unsigned detail = Child(VN_TSELL_CHILD_DETAIL)) {
        // The item goes in first, then its count and price, and the detail is shown last, so it
        // doesn't appear with the previous contents.
        FrameSendMessage(detail, VN_ITEM_MSG_SET_ITEM, reinterpret_cast<uintptr_t>(&info), 0);
        FrameSendMessage(detail, VN_ITEM_MSG_SET_COUNT, m_batch, 0);
        FrameSendMessage(detail, VN_TRADE_ITEM_MSG_PRICE, m_quotePrice, 0);
        FrameShow(detail, 1);
    }
    FrameShow(Child(VN_TSELL_CHILD_REQUEST), 0);
    FrameShow(Child(VN_TSELL_CHILD_HELP_QUOTE), 0);
    FrameEnable(Child(VN_TSELL_CHILD_SELL), 1);
}

void VnTradeSellPage::Sell() {
    if (m_state != VN_TSELL_STATE_HAVE_QUOTE || !m_quoteItemId) {
        AssertFail(m_state != VN_TSELL_STATE_HAVE_QUOTE ? "STATE_HAVE_QUOTE == m_state" : "m_quoteItemId", __FILE__,
                   __LINE__);
        return;
    }
    const uint32_t item = m_quoteItemId;
    // Passes the stored quote price, not the price shown in the row, which may come from an older
    // price list.
    const uint32_t result = m_protocol.Transact(0, 1, &item, nullptr, m_quotePrice, 0, nullptr, nullptr);
    // Any result but 0 means the sale was not sent. The state stays HAVE_QUOTE and the button
    // enabled, so the player can click again at the same price.
    if (result != 0) {
        LogMsg(LOG_SEVERITY_NOTE, "VnTradeSellPageProc: the sale of %u was not sent (%u)", item, result);
        return;
    }
    m_state = VN_TSELL_STATE_TRANSACTING;
    FrameEnable(Child(VN_TSELL_CHILD_SELL), 0);
}

// A sale that ended without the server's answer (the item went): the
// page is free again, as after a done answer.
void VnTradeSellPage::SaleEnded() {
    const uint32_t kind = CHAR_TRANSACTION_TRADE_SELL;
    // While the protocol still waits, it is handed a done message made up here, so that it
    // finishes as for a real answer. Otherwise only the sound is left to play. A server answer
    // arriving afterwards finds the page idle, and Done ignores it.
    if (m_protocol.IsPending()) {
        m_protocol.OnMessage(VN_MSG_TRANSACTION_DONE, reinterpret_cast<uintptr_t>(&kind));
    } else {
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(VN_TRADE_SOUND_DONE, path);
        UiPlaySound(path, false);
    }
    Reset();
}

void VnTradeSellPage::Done(const uint32_t* kind) {
    if (!kind || *kind != CHAR_TRANSACTION_TRADE_SELL || m_state != VN_TSELL_STATE_TRANSACTING)
        return;
    m_protocol.OnMessage(VN_MSG_TRANSACTION_DONE, reinterpret_cast<uintptr_t>(kind));
    // Must precede Reset, which clears both the item and the price. The row then shows the price
    // just paid; if the sale used up the stack there may be no row left.
    if (unsigned row = Row(m_quoteItemId))
        FrameSendMessage(row, VN_TRADE_ITEM_MSG_PRICE, m_quotePrice, 0);
    Reset();
}

// Serves two failures: a refused sale and a refused quote request. Only the sale is pending in the
// protocol, so for a quote request the error text is looked up and shown directly.
void VnTradeSellPage::Failed(const VnTransactionFailed* failed) {
    if (!failed || failed->kind != CHAR_TRANSACTION_TRADE_SELL ||
        (m_state != VN_TSELL_STATE_TRANSACTING && m_state != VN_TSELL_STATE_REQUESTING_QUOTE))
        return;
    if (m_protocol.IsPending())
        m_protocol.OnMessage(VN_MSG_TRANSACTION_FAILED, reinterpret_cast<uintptr_t>(failed));
    else
        m_protocol.ShowError(VnTransactionErrorTextId(failed->kind, failed->code));
    Reset();
}

void VnTradeSellPage::ItemRemoved(const uint32_t* record) {
    if (!record)
        return;
    // The item id is the second word of this record, whereas ITEM_UI_ITEM_CHANGED points straight
    // at the id.
    const uint32_t item = record[1];
    if (item && item == m_quoteItemId) {
        if (m_state == VN_TSELL_STATE_HAVE_QUOTE || m_state == VN_TSELL_STATE_REQUESTING_QUOTE) {
            Reset();
        } else if (m_state == VN_TSELL_STATE_TRANSACTING) {
            SaleEnded();
        }
    }
    for (size_t i = 0; i < m_priceRequests.size(); ++i) {
        if (m_priceRequests[i] == item) {
            // The last entry fills the gap, as the order of the requests doesn't matter. The item
            // is taken out so that a later retry doesn't ask for the price of something gone.
            m_priceRequests[i] = m_priceRequests.back();
            m_priceRequests.pop_back();
            break;
        }
    }
}

// Reacts to a changed stack by comparing it with one batch. Take batches of 10: a sale from a
// stack of 25 leaves 15, so the page goes on waiting for the answer, while a sale from 15 leaves 5
// and ends the sale here.
void VnTradeSellPage::ItemChanged(uint32_t item) {
    if (!item)
        return;
    switch (m_state) {
    case VN_TSELL_STATE_IDLE:
        // The selection may gain or lose its batch while idle, for instance when stacks are split
        // or merged, so the button is switched both ways.
        if (item == m_selectedItemId)
            FrameEnable(Child(VN_TSELL_CHILD_REQUEST), CanRequestQuote());
        break;
    case VN_TSELL_STATE_TRANSACTING:
        if (item == m_quoteItemId && VnTradeSellQuantity(item) < m_batch)
            SaleEnded();
        break;
    case VN_TSELL_STATE_HAVE_QUOTE:
    case VN_TSELL_STATE_REQUESTING_QUOTE:
        if (item == m_quoteItemId && VnTradeSellQuantity(item) < m_batch)
            Reset();
        break;
    default:
        break;
    }
}

void VnTradeSellPage::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    switch (n->childId) {
    case VN_TSELL_CHILD_SELL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Sell();
        break;
    case VN_TSELL_CHILD_EXIT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(m_frameId, VN_PAGE_NOTIFY_EXIT, 0, 0);
        break;
    case VN_TSELL_CHILD_REQUEST:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            RequestQuote();
        break;
    case VN_TSELL_CHILD_INVENTORY:
        // The two notifications use param1 differently: here it is the item id itself, for a
        // selection it is a pointer to the item info, or null.
        if (n->notifyId == VN_INV_NOTIFY_ITEM_ADDED)
            ItemAdded((uint32_t)n->param1);
        else if (n->notifyId == VN_INV_NOTIFY_SELECTED)
            Selected(reinterpret_cast<const VnItemInfo*>(n->param1));
        break;
    default:
        break;
    }
}

bool VnTradeSellPage::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case VN_MSG_TRANSACTION_FAILED:
        Failed(reinterpret_cast<const VnTransactionFailed*>(param1));
        return true;
    case VN_MSG_TRANSACTION_DONE:
        Done(reinterpret_cast<const uint32_t*>(param1));
        return true;
    case CHAR_UI_TRADER_QUOTE_LIST:
        PriceList(reinterpret_cast<const CharUiQuoteList*>(param1));
        return true;
    case CHAR_UI_TRADER_VALUE:
        Quote(reinterpret_cast<const CharUiMerchantValue*>(param1));
        return true;
    case ITEM_UI_ITEM_REMOVED:
        ItemRemoved(reinterpret_cast<const uint32_t*>(param1));
        return true;
    case ITEM_UI_ITEM_CHANGED:
        if (param1)
            ItemChanged(*reinterpret_cast<const uint32_t*>(param1));
        return true;
    // A page switch gives up an open quote and clears the detail, so the page is idle when the
    // player returns to it.
    case VN_PAGE_MSG_SWITCHED:
        Reset();
        return true;
    case VNTSELL_MSG_GET_STATE:
        if (unsigned* out = reinterpret_cast<unsigned*>(param2))
            *out = m_state;
        return true;
    default:
        return false;
    }
}

}  // namespace

// Returns true to keep an item out of the list and false to offer it for sale. Unknown items and
// unknown trader types give true, so a trader type without a case here lists nothing.
bool VnTradeSellFilter(uint32_t itemId, void* userData) {
    if (!itemId || !ItemCliValidate(itemId))
        return true;
    const uint32_t traderType = (uint32_t)reinterpret_cast<uintptr_t>(userData);
    const ItemCliData& d = ItemCliGetData(itemId);
    const unsigned t = d.type;
    const uint32_t f = d.flags;
    const bool excluded = (f & VNTSELL_FLAG_EXCLUDED) != 0;
    switch (traderType) {
    case 10: {
        if (excluded || t != 10)
            return true;
        unsigned second = 0;
        const int colour = (int)ItemCliGetItemColors(itemId, &second);
        // Keeps out colours 0, 1 and 14 and lists the rest, negative values included. Colour 5
        // makes the inner test true, so the result is false and the item is listed; colour 14
        // fails both parts and is left out.
        return !(colour < 0 || (colour >= 2 && colour != 14));
    }
    case 11:
        return !(!excluded && t == 11 && (f & VNTSELL_FLAG_A));
    case 258:
        return !(!excluded && t == 11 && !(f & VNTSELL_FLAG_A) && (f & VNTSELL_FLAG_B));
    case 14:
        // Types 14 and 31 are judged by item type alone, without looking at the flags.
        return t != 14;
    case 31:
        return t != 31;
    case VN_TRADER_TYPE_PROFESSIONS:
        // All three conditions are needed for listing: type 8, a value of 0 from
        // ItemCliGetItemMod603, and the component-bound flag clear.
        return !(t == 8 && ItemCliGetItemMod603(itemId) == 0 && !(f & VNTSELL_FLAG_COMPONENT_BOUND));
    default:
        return true;
    }
}

unsigned VnTradeSellGetState(unsigned page) {
    // The preset value is what the caller gets for page 0, or when the frame doesn't answer the
    // query.
    unsigned state = VN_TSELL_STATE_INITIAL;
    if (page)
        FrameSendMessage(page, VNTSELL_MSG_GET_STATE, 0, reinterpret_cast<uintptr_t>(&state));
    return state;
}

int VnTradeSellPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnTradeSellPage>(hdr, param1, param2);
}

// Serves both the inventory rows and the page's detail; the style VN_ITEM_STYLE_DETAIL given at
// creation tells them apart.
int VnTradeSellItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnTradeSellItem>(hdr, param1, param2);
}
