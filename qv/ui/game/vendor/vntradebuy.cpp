// The trader buy page.
//
// State machine (the page's m_state):
//   INITIAL --creation--> IDLE --request--> REQUESTING_QUOTE --quote--> HAVE_QUOTE
//   HAVE_QUOTE --buy--> TRANSACTING --done or error--> IDLE
// and back to IDLE (Reset) from any state on a deselection, a page switch,
// a new price list or an error.  Leaving a requested or shown quote tells
// the server (game message 82) exactly once; closing the window does the
// same.  The quote request and the purchase count as made only when the
// character client sent them (a controlled, living character), so a dead
// character leaves no page waiting.
//
// The rows come from the price list; a good's row keeps the listed price,
// and the detail shows the quoted one.  Error code 10 (the good is no
// longer sold) removes the good's row, whether the error answers the quote
// or the purchase.  Quotes for another good than the one asked for are
// ignored.  The profession buttons of trader type 257 show the goods of
// one profession (subtype byte; profession 0 also takes 11, no
// profession).
#include "qv/ui/game/vendor/vntradebuy.h"

#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frameform.h"
#include "engine/text/text.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliobserver.h"
#include "qv/const/constchar.h"
#include "qv/item/cli/itemcli.h"
#include "qv/ui/game/gmgold.h"
#include "qv/ui/game/vendor/vnframe.h"
#include "qv/ui/game/vendor/vnitem.h"
#include "qv/ui/game/vendor/vnprofessionbutton.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

// Lists a trader's goods, gets a quote for the selected one and buys it at the quoted price. The
// price list message fills the rows, the request button sends the quote request, the answer fills
// the detail, and the buy button sends the purchase. m_state decides which clicks and server
// messages are acted on, while m_quoteItemId and m_quotePrice carry the good and its price from
// one step to the next. Reset is the common way back to idle and clears both, so code that still
// needs them must run before it.
enum : unsigned {
    VNTBUY_BTN_STYLES = 0x20000,
    VNTBUY_GOLD_STYLES = 0xC000,
    VNTBUY_DETAIL_STYLES = VN_ITEM_STYLE_DETAIL,
    VNTBUY_LIST_STYLES = 0x20000,
    VNTBUY_LIST_CONTENT_STYLES = 0x18000,
    VNTBUY_LABEL_STYLES = 0x28000,
    VNTBUY_PANEL_FLAGS = 2,
    VNTBUY_ROW_STYLES = 0,
    VNTBUY_ITEM_GOLD_DETAIL_STYLES = 0x20000,
    VNTBUY_ITEM_TEXT_STYLES = 0x8000,
    VNTBUY_LABEL_COLOR = 0xFFFFEAB8,
    VNTBUY_ITEM_LABEL_COLOR = 0xFFA0A0A0,

    VNTBUY_TEXT_BUY = 964,
    VNTBUY_TEXT_EXIT = 967,
    VNTBUY_TEXT_REQUEST = 1050,
    VNTBUY_TEXT_GOLD = 1043,
    VNTBUY_TEXT_HELP = 1051,
    VNTBUY_TEXT_HELP_ALT = 99907,
    VNTBUY_TEXT_HELP_QUOTE = 1052,
    VNTBUY_TEXT_ITEM_LABEL = 1053,
    VNTBUY_TEXT_ITEM_UNKNOWN = 1054,

    VNTBUY_MSG_GET_STATE = 90,          // param2 unsigned*
    VNTBUY_NO_PROFESSION = 11,
};

// Profession of the buttons "profBtn0" .. "profBtn10" (child 3 + i).
const unsigned s_vnTradeProfessions[VN_TBUY_CHILD_PROF_LAST - VN_TBUY_CHILD_PROF_FIRST + 1] = {1, 2, 3, 4,  5, 6,
                                                                                                 7, 8, 10, 9, 0};

// ---- the entry ----

class VnTradeBuyItem : public VnItemEntry {
public:
    void OnCreate(uintptr_t createParam) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
};

// A row gets a gold display, a label and a text for an unknown price; the detail gets the gold
// display alone. VnTradeShowPrice relies on this split.
void VnTradeBuyItem::OnCreate(uintptr_t createParam) {
    const unsigned id = m_frameId;
    FrameRegisterMessage(id, ITEM_UI_ITEM_CHANGED);
    CreateChildren();
    const bool detail = IsDetail();
    // A row's gold starts hidden, so the unknown price text stands in its place until a price
    // arrives. The casts give the two enum values one type for the conditional.
    FrameCreate(id, detail ? (unsigned)VNTBUY_ITEM_GOLD_DETAIL_STYLES : (unsigned)FRAME_STYLE_HIDDEN,
                VN_TRADE_ITEM_CHILD_GOLD, GmGoldProc, nullptr, L"Gold");
    if (!detail) {
        if (unsigned label = FrameCreate(id, VNTBUY_ITEM_TEXT_STYLES, VN_TRADE_ITEM_CHILD_GOLD_LABEL, CtlTextProc,
                                         const_cast<wchar_t*>(TextEncodeId(VNTBUY_TEXT_ITEM_LABEL)), L"TxtGoldLabel"))
            CtlTextSetColor(label, VNTBUY_ITEM_LABEL_COLOR);
        FrameCreate(id, VNTBUY_ITEM_TEXT_STYLES, VN_TRADE_ITEM_CHILD_GOLD_UNKNOWN, CtlTextProc,
                    const_cast<wchar_t*>(TextEncodeId(VNTBUY_TEXT_ITEM_UNKNOWN)), L"TxtGoldUnknown");
    }
    FrameApplyForm(id, detail ? L"VnTradeBuy-Item-Detail" : L"VnTradeBuy-Item");
    // Rows are created with the info of their good, the detail with a null argument; the detail
    // stays without an item until Quote sends it one.
    const VnItemInfo* info = createParam ? *reinterpret_cast<const VnItemInfo* const*>(createParam) : nullptr;
    if (info && info->itemId)
        SetItem(info->itemId);
}

bool VnTradeBuyItem::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == VN_TRADE_ITEM_MSG_PRICE) {
        // The listed price of a row and the quoted price of the detail come by the same message;
        // IsDetail tells the display which form it has.
        VnTradeShowPrice(m_frameId, IsDetail(), (uint32_t)param1);
        return true;
    }
    return VnItemEntry::OnClassMessage(hdr, param1, param2);
}

// ---- the page ----

class VnTradeBuyPage : public CUiCtl {
public:
    void OnCreate(uintptr_t createParam) override;
    void OnDestroy() override;
    void OnChildNotify(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    unsigned Child(unsigned childId) const { return FrameGetChild(m_frameId, childId); }
    unsigned List() const;
    unsigned Row(uint32_t item) const;
    bool HasSelection(unsigned* code) const;
    void CreateProfessionButtons();
    void Reset();
    void PriceList(const CharUiQuoteList* list);
    void ApplyProfessionFilter(unsigned profession);
    void RequestQuote();
    void Quote(const CharUiMerchantValue* quote);
    void UpdateBuy();
    void Buy();
    void Done(const uint32_t* kind);
    void Failed(const VnTransactionFailed* failed);

    VnPageTransaction m_protocol;
    // The good the quote was asked for, 0 when idle. It is kept apart from the list selection,
    // which may change during a purchase, so that Buy, Done and Failed refer to the quoted good.
    uint32_t m_quoteItemId = 0;
    // Price from the answered quote: compared with the gold carried, sent with the purchase and,
    // once bought, written to the row.
    uint32_t m_quotePrice = 0;
    bool m_professionButtons = false;
    // Batch size from the service record, at least 1; rows and detail show it as their count.
    uint32_t m_batch = 1;
    unsigned m_state = VN_TBUY_STATE_INITIAL;
    // Set once the children exist. Reset does nothing before that, which covers a page that Begin
    // refused.
    bool m_built = false;
};

// The list is the page inside the view, not the child itself, so list calls must use this id. It
// is 0 when the view is absent.
unsigned VnTradeBuyPage::List() const {
    const unsigned view = Child(VN_TBUY_CHILD_LIST);
    return view ? CtlViewGetPage(view) : 0;
}

// Rows are keyed by item id: the list code and the good's id are the same number. Item 0 stands
// for no good and is not looked up.
unsigned VnTradeBuyPage::Row(uint32_t item) const {
    const unsigned list = List();
    return list && item ? CtlFrameListGetItemFrameId(list, item) : 0;
}

// Code 0 counts as no selection. *code is written in both cases, so the caller need not preset it,
// and a null code asks only whether something is selected.
bool VnTradeBuyPage::HasSelection(unsigned* code) const {
    const unsigned list = List();
    unsigned selected = 0;
    const bool has = list && CtlFrameListGetSelection(list, &selected) && selected;
    if (code)
        *code = has ? selected : 0;
    return has;
}

void VnTradeBuyPage::CreateProfessionButtons() {
    // Counts down without letting the unsigned counter pass below the first id: for children 3 to
    // 13 it starts at 14, is lowered before each pass, and the body sees 13 down to 3. The last
    // button, for profession 0, is thus created first, with the style for the first one.
    for (unsigned child = VN_TBUY_CHILD_PROF_LAST + 1; child-- > VN_TBUY_CHILD_PROF_FIRST;) {
        wchar_t name[16];
        StrPrintf(name, sizeof(name) / sizeof(name[0]), L"profBtn%u", child - VN_TBUY_CHILD_PROF_FIRST);
        const unsigned styles =
            child == VN_TBUY_CHILD_PROF_LAST ? (unsigned)VN_PROF_BUTTON_STYLES_FIRST : (unsigned)VN_PROF_BUTTON_STYLES;
        if (unsigned button = FrameCreate(m_frameId, styles, child, VnProfessionButtonProc, nullptr, name))
            FrameSendMessage(button, VN_PROF_BUTTON_MSG_SET,
                             s_vnTradeProfessions[child - VN_TBUY_CHILD_PROF_FIRST], 0);
    }
}

void VnTradeBuyPage::OnCreate(uintptr_t createParam) {
    const unsigned id = m_frameId;
    const VnServiceRecord* record =
        createParam ? *reinterpret_cast<const VnServiceRecord* const*>(createParam) : nullptr;
    // On a refusal nothing is built and m_built stays false. Past this point record is read
    // directly, so Begin must have refused a null one.
    if (!m_protocol.Begin(id, record, CHAR_TRANSACTION_TRADE_BUY, VN_TBUY_CHILD_ERROR, VN_TRADE_SOUND_DONE))
        return;
    m_state = VN_TBUY_STATE_INITIAL;
    const uint32_t traderType = record->typed.v;
    if (traderType == VN_TRADER_TYPE_PROFESSIONS) {
        m_professionButtons = true;
        CreateProfessionButtons();
    }
    m_batch = record->typed.w;
    if (!m_batch) {
        LogMsg(LOG_SEVERITY_WARNING, "VnTradeBuyPageProc: batch size 0 taken as 1");
        m_batch = 1;
    }
    if (unsigned panel = FrameCreate(id, 0, VN_TBUY_CHILD_BACKGROUND, FrameDefProc, nullptr, L"QuoteBackground")) {
        FramePushClass(panel, UiArtPanelProc, VNTBUY_PANEL_FLAGS);
        FrameSetLayer(panel, -1);
    }
    if (unsigned buy = FrameCreate(id, VNTBUY_BTN_STYLES, VN_TBUY_CHILD_BUY, UiCtlBtnProc, nullptr, L"BtnBuy"))
        CtlBtnSetCodedText(buy, TextEncodeId(VNTBUY_TEXT_BUY));
    if (unsigned exit = FrameCreate(id, VNTBUY_BTN_STYLES, VN_TBUY_CHILD_EXIT, UiCtlBtnProc, nullptr, L"BtnExit"))
        CtlBtnSetCodedText(exit, TextEncodeId(VNTBUY_TEXT_EXIT));
    if (unsigned request =
            FrameCreate(id, VNTBUY_BTN_STYLES, VN_TBUY_CHILD_REQUEST, UiCtlBtnProc, nullptr, L"BtnRequestQuote"))
        CtlBtnSetCodedText(request, TextEncodeId(VNTBUY_TEXT_REQUEST));
    FrameCreate(id, VNTBUY_GOLD_STYLES, VN_TBUY_CHILD_GOLD, GmGoldProc, nullptr, L"GoldInv");
    FrameCreate(id, VNTBUY_DETAIL_STYLES, VN_TBUY_CHILD_DETAIL, VnTradeBuyItemProc, nullptr, L"ItemDetail");
    // The view is given the selectable list as its content; List fetches that list later through
    // CtlViewGetPage.
    CtlViewCreate content = {VNTBUY_LIST_CONTENT_STYLES, CtlFrameListSelectableProc, nullptr};
    if (unsigned view = FrameCreate(id, VNTBUY_LIST_STYLES, VN_TBUY_CHILD_LIST, UiCtlViewProc, &content, L"ListItems"))
        FramePushClass(view, UiArtPanelProc, 0);
    if (unsigned label = FrameCreate(id, VNTBUY_LABEL_STYLES, VN_TBUY_CHILD_GOLD_LABEL, CtlTextProc,
                                     const_cast<wchar_t*>(TextEncodeId(VNTBUY_TEXT_GOLD)), L"TxtGoldLabel"))
        CtlTextSetColor(label, VNTBUY_LABEL_COLOR);
    const unsigned help = traderType == VN_TRADER_TYPE_HELP_ALT ? VNTBUY_TEXT_HELP_ALT : VNTBUY_TEXT_HELP;
    FrameCreate(id, 0, VN_TBUY_CHILD_HELP, CtlTextProc, const_cast<wchar_t*>(TextEncodeId(help)), L"TxtHelp");
    FrameCreate(id, 0, VN_TBUY_CHILD_HELP_QUOTE, CtlTextProc,
                const_cast<wchar_t*>(TextEncodeId(VNTBUY_TEXT_HELP_QUOTE)), L"TxtHelpQuote");
    FrameApplyForm(id, L"VnTradeBuy");
    // Must come before Reset, which would otherwise return at once and leave the page in INITIAL,
    // where RequestQuote refuses to run.
    m_built = true;
    Reset();
    // Registered after Reset, so that a price list or a quote finds a page that is built and idle.
    FrameRegisterMessage(id, CHAR_UI_TRADER_QUOTE_LIST);
    FrameRegisterMessage(id, CHAR_UI_TRADER_VALUE);
    FrameRegisterMessage(id, ITEM_UI_GOLD);
}

// Gives up an open quote without calling Reset, which would also work on the children of a frame
// that is going away.
void VnTradeBuyPage::OnDestroy() {
    if (m_state == VN_TBUY_STATE_HAVE_QUOTE || m_state == VN_TBUY_STATE_REQUESTING_QUOTE)
        CharCliSendTransactCommand(CHAR_TRANSACTION_TRADE_BUY);
}

void VnTradeBuyPage::Reset() {
    if (!m_built)
        return;
    // The old state must be tested before it becomes IDLE below. This order is what makes a second
    // Reset in a row send nothing.
    if (m_state == VN_TBUY_STATE_HAVE_QUOTE || m_state == VN_TBUY_STATE_REQUESTING_QUOTE)
        CharCliSendTransactCommand(CHAR_TRANSACTION_TRADE_BUY);
    if (m_state != VN_TBUY_STATE_IDLE) {
        m_state = VN_TBUY_STATE_IDLE;
        m_quoteItemId = 0;
        m_quotePrice = 0;
    }
    FrameEnable(Child(VN_TBUY_CHILD_BUY), 0);
    // Quote hides this button, so it is shown again here. Whether it is enabled is read from the
    // list, because Reset runs both with and without a selected row.
    const unsigned request = Child(VN_TBUY_CHILD_REQUEST);
    FrameShow(request, 1);
    FrameEnable(request, HasSelection(nullptr));
    if (unsigned detail = Child(VN_TBUY_CHILD_DETAIL)) {
        FrameSendMessage(detail, VN_ITEM_MSG_FORGET, 0, 0);
        FrameShow(detail, 0);
    }
    FrameShow(Child(VN_TBUY_CHILD_HELP_QUOTE), 1);
}

// values and values2 run in parallel: entry i of the first is a good, entry i of the second its
// price. If either array is missing, no row is added.
void VnTradeBuyPage::PriceList(const CharUiQuoteList* prices) {
    if (!prices || prices->kind != CHAR_TRANSACTION_TRADE_BUY)
        return;
    // An open quote is given up before the list is refilled, since its good may not be in the new
    // list.
    Reset();
    const unsigned list = List();
    if (!list)
        return;
    CtlSend70(list);
    for (uint32_t i = 0; prices->values && prices->values2 && i < prices->count; ++i) {
        const uint32_t item = prices->values[i];
        // Rows are found by item id, so a good can have one row only. For goods 7, 9, 7 the first
        // 7 keeps its price and the second is left out.
        if (!item || CtlFrameListGetItemFrameId(list, item) || !ItemCliValidate(item)) {
            LogMsg(LOG_SEVERITY_WARNING, "VnTradeBuyPageProc: good %u unknown or listed twice, left out", item);
            continue;
        }
        VnItemInfo info = {item};
        if (unsigned row = CtlFrameListAddItem(list, VNTBUY_ROW_STYLES, item, VnTradeBuyItemProc, &info)) {
            FrameSendMessage(row, VN_ITEM_MSG_SET_COUNT, m_batch, 0);
            FrameSendMessage(row, VN_TRADE_ITEM_MSG_PRICE, prices->values2[i], 0);
        }
    }
    if (!m_professionButtons)
        return;
    // Starts with the goods of the player's own primary profession. The filter is also applied
    // directly below, so the new rows do not depend on the button reporting a change, for instance
    // when it was checked already.
    const uint32_t profession = CharCliGetPrimaryProfession(CharCliGetControlledAgent());
    for (unsigned child = VN_TBUY_CHILD_PROF_FIRST; child <= VN_TBUY_CHILD_PROF_LAST; ++child)
        if (s_vnTradeProfessions[child - VN_TBUY_CHILD_PROF_FIRST] == profession)
            FrameSendMessage(Child(child), CTL_BTN_MSG_SET_CHECKED, 1, 0);
    ApplyProfessionFilter(profession);
}

// Rows of other professions are hidden, not removed, so another button can bring them back without
// a new price list.
void VnTradeBuyPage::ApplyProfessionFilter(unsigned profession) {
    const unsigned list = List();
    if (!list)
        return;
    // Every row, shown or not: the codes are the goods' ids.
    unsigned row = 0, code = 0;
    CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &row, &code);
    while (row) {
        // Profession 3 shows subtype 3 alone, while profession 0 shows subtypes 0 and 11.
        const unsigned subtype = VnItemSubtype(code);
        const bool shown = subtype == profession || (profession == 0 && subtype == VNTBUY_NO_PROFESSION);
        CtlFrameListShowItem(list, code, shown);
        // The walk goes on from the current good's id. It is copied because code also receives the
        // next id, and row is cleared so that a call that finds nothing ends the loop.
        const unsigned at = code;
        row = 0;
        CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, at, &row, &code);
    }
}

void VnTradeBuyPage::RequestQuote() {
    unsigned selected = 0;
    // The page must be idle with a good selected, the same conditions under which the request
    // button is enabled. The assertion names the state first when both fail.
    if (m_state != VN_TBUY_STATE_IDLE || !HasSelection(&selected)) {
        AssertFail(m_state != VN_TBUY_STATE_IDLE ? "STATE_IDLE == m_state" : "haveSelection", __FILE__, __LINE__);
        return;
    }
    const uint32_t item = selected;
    // The button and the state change only after the request has gone out. If it was not sent, the
    // page stays idle with the button enabled, so the player can ask again.
    if (!CharCliSendTransactQuote(CHAR_TRANSACTION_TRADE_BUY, 0, 0, 0, nullptr, 0, 1, &item)) {
        LogMsg(LOG_SEVERITY_NOTE, "VnTradeBuyPageProc: no living character, no quote asked for %u", item);
        return;
    }
    FrameEnable(Child(VN_TBUY_CHILD_REQUEST), 0);
    m_quoteItemId = item;
    m_state = VN_TBUY_STATE_REQUESTING_QUOTE;
}

// Just enough gold will do: for a quote of 100, carrying 100 enables the button and 99 does not.
void VnTradeBuyPage::UpdateBuy() {
    FrameEnable(Child(VN_TBUY_CHILD_BUY), VnGoldCarried() >= m_quotePrice);
}

// In the answer, a is the good and b its price. The id is compared with m_quoteItemId and not with
// the selection.
void VnTradeBuyPage::Quote(const CharUiMerchantValue* quote) {
    if (!quote || m_state != VN_TBUY_STATE_REQUESTING_QUOTE || quote->a != m_quoteItemId)
        return;
    // The row supplies the item info for the detail, so a quote without its row cannot be shown.
    // The state is still REQUESTING_QUOTE at that point, so Reset also tells the server that the
    // quote is given up.
    const unsigned row = Row(m_quoteItemId);
    if (!row) {
        LogMsg(LOG_SEVERITY_WARNING, "VnTradeBuyPageProc: quote for %u without its row", m_quoteItemId);
        Reset();
        return;
    }
    m_state = VN_TBUY_STATE_HAVE_QUOTE;
    m_quotePrice = quote->b;
    VnItemInfo info = {0};
    VnItemGetItemInfo(row, &info);
    // The detail receives the item, the count and the price before it is shown, so the player does
    // not see a half-filled entry.
    if (unsigned detail = Child(VN_TBUY_CHILD_DETAIL)) {
        FrameSendMessage(detail, VN_ITEM_MSG_SET_ITEM, reinterpret_cast<uintptr_t>(&info), 0);
        FrameSendMessage(detail, VN_ITEM_MSG_SET_COUNT, m_batch, 0);
        FrameSendMessage(detail, VN_TRADE_ITEM_MSG_PRICE, m_quotePrice, 0);
        FrameShow(detail, 1);
    }
    // The request button and the quote help give way to the detail; Reset brings both back.
    FrameShow(Child(VN_TBUY_CHILD_REQUEST), 0);
    FrameShow(Child(VN_TBUY_CHILD_HELP_QUOTE), 0);
    UpdateBuy();
}

void VnTradeBuyPage::Buy() {
    if (m_state != VN_TBUY_STATE_HAVE_QUOTE || !m_quoteItemId) {
        AssertFail(m_state != VN_TBUY_STATE_HAVE_QUOTE ? "STATE_HAVE_QUOTE == m_state" : "m_quoteItemId", __FILE__,
                   __LINE__);
        return;
    }
    const uint32_t item = m_quoteItemId;
    // The quoted price is the gold paid and one good is received; nothing else is given. On a
    // nonzero result the state stays HAVE_QUOTE, so the quote remains on show and can be bought
    // with another click.
    const uint32_t result = m_protocol.Transact(m_quotePrice, 0, nullptr, nullptr, 0, 1, &item, nullptr);
    if (result != 0) {
        LogMsg(LOG_SEVERITY_NOTE, "VnTradeBuyPageProc: the purchase of %u was not sent (%u)", item, result);
        return;
    }
    // From here Done and Failed accept the server's answer to the purchase, and a second click
    // finds the button disabled.
    m_state = VN_TBUY_STATE_TRANSACTING;
    FrameEnable(Child(VN_TBUY_CHILD_BUY), 0);
}

void VnTradeBuyPage::Done(const uint32_t* kind) {
    if (!kind || *kind != CHAR_TRANSACTION_TRADE_BUY || m_state != VN_TBUY_STATE_TRANSACTING)
        return;
    m_protocol.OnMessage(VN_MSG_TRANSACTION_DONE, reinterpret_cast<uintptr_t>(kind));
    // The price just paid becomes the row's listed price. This must precede Reset, which sets both
    // the quoted id and the price to 0.
    if (unsigned row = Row(m_quoteItemId))
        FrameSendMessage(row, VN_TRADE_ITEM_MSG_PRICE, m_quotePrice, 0);
    Reset();
}

void VnTradeBuyPage::Failed(const VnTransactionFailed* failed) {
    if (!failed || failed->kind != CHAR_TRANSACTION_TRADE_BUY ||
        (m_state != VN_TBUY_STATE_TRANSACTING && m_state != VN_TBUY_STATE_REQUESTING_QUOTE))
        return;
    // The good is gone: its row goes, whether the quote or the purchase
    // was refused.
    if (failed->code == VN_TRADE_ERROR_GONE && m_quoteItemId && Row(m_quoteItemId))
        FrameSendMessage(List(), CTL_FRAMELIST_MSG_REMOVE, m_quoteItemId, 0);
    // A refused purchase is pending in m_protocol, which handles the failure itself. A refused
    // quote did not go through Transact, so there the error text is looked up and shown directly.
    if (m_protocol.IsPending())
        m_protocol.OnMessage(VN_MSG_TRANSACTION_FAILED, reinterpret_cast<uintptr_t>(failed));
    else
        m_protocol.ShowError(VnTransactionErrorTextId(failed->kind, failed->code));
    Reset();
}

void VnTradeBuyPage::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    switch (n->childId) {
    case VN_TBUY_CHILD_BUY:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Buy();
        return;
    case VN_TBUY_CHILD_EXIT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(m_frameId, VN_PAGE_NOTIFY_EXIT, 0, 0);
        return;
    case VN_TBUY_CHILD_REQUEST:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            RequestQuote();
        return;
    case VN_TBUY_CHILD_LIST:
        if (n->notifyId == CTL_FRAMELIST_NOTIFY_DESELECTED) {
            // A deselection must not reset a purchase in flight: Done and Failed accept its answer
            // only in TRANSACTING, and Reset would leave that state.
            if (m_state != VN_TBUY_STATE_TRANSACTING)
                Reset();
        } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED) {
            // In the other states the request button waits for Reset, which reads the selection
            // itself.
            if (m_state == VN_TBUY_STATE_IDLE)
                FrameEnable(Child(VN_TBUY_CHILD_REQUEST), 1);
        }
        return;
    default:
        break;
    }
    // The profession buttons take up a whole range of child ids, so they are handled after the
    // switch. Only the button that becomes checked filters, and its profession is read back from
    // the button.
    if (n->childId >= VN_TBUY_CHILD_PROF_FIRST && n->childId <= VN_TBUY_CHILD_PROF_LAST &&
        n->notifyId == CTL_BTN_NOTIFY_CHECKED)
        ApplyProfessionFilter(VnProfessionButtonGet(Child(n->childId)));
}

bool VnTradeBuyPage::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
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
    case ITEM_UI_GOLD:
        // In the other states the buy button must stay disabled; enabling it on a gold change
        // would let a click reach Buy, which asserts that a quote is at hand.
        if (m_state == VN_TBUY_STATE_HAVE_QUOTE)
            UpdateBuy();
        return true;
    case VN_PAGE_MSG_SWITCHED:
        // A switch gives up a requested or shown quote, so the page starts over with the request
        // step.
        Reset();
        return true;
    // Answers VnTradeBuyGetState; a null param2 is accepted and nothing is written.
    case VNTBUY_MSG_GET_STATE:
        if (unsigned* out = reinterpret_cast<unsigned*>(param2))
            *out = m_state;
        return true;
    default:
        return false;
    }
}

}  // namespace

// Price 0 means that no price is known. A row then shows the unknown text in place of the gold, so
// one of the two is visible at a time. The detail returns early because it has no such text, and
// shows the amount as it is.
void VnTradeShowPrice(unsigned entry, bool detail, uint32_t price) {
    const unsigned gold = FrameGetChild(entry, VN_TRADE_ITEM_CHILD_GOLD);
    if (!gold) {
        AssertFail("goldFrameId", __FILE__, __LINE__);
        return;
    }
    FrameSendMessage(gold, GM_GOLD_MSG_SET_AMOUNT, price, 0);
    if (detail)
        return;
    const unsigned unknown = FrameGetChild(entry, VN_TRADE_ITEM_CHILD_GOLD_UNKNOWN);
    if (!unknown) {
        AssertFail("goldUnknownFrameId", __FILE__, __LINE__);
        return;
    }
    FrameShow(gold, price != 0);
    FrameShow(unknown, price == 0);
}

// Gives 11 when the good is not held or its detail is not there to read, so the filter shows such
// a good under profession 0 instead of losing it.
unsigned VnItemSubtype(uint32_t itemId) {
    if (!itemId || !ItemCliValidate(itemId) || !ItemCliIsDetailHigh(itemId))
        return VNTBUY_NO_PROFESSION;
    return ItemCliGetItemColorIndex(itemId);
}

// state is preset, so page id 0, or a frame that does not answer the message, gives INITIAL.
unsigned VnTradeBuyGetState(unsigned page) {
    unsigned state = VN_TBUY_STATE_INITIAL;
    if (page)
        FrameSendMessage(page, VNTBUY_MSG_GET_STATE, 0, reinterpret_cast<uintptr_t>(&state));
    return state;
}

int VnTradeBuyPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnTradeBuyPage>(hdr, param1, param2);
}

int VnTradeBuyItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnTradeBuyItem>(hdr, param1, param2);
}
