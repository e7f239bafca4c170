// Player trade window (gmtrade.h).
//
// The trade itself lives in the trade client; the window shows both offers
// and keeps at most one request to the server pending (m_transact), with
// every control disabled meanwhile.  The server's answer (0x10000166 done,
// 0x10000165 refused) moves the window's state and frees the controls.
// The trade client's requests, as this window uses them:
//   submit the offer with its gold   TradeCliSetGoldOffer (trade message 3)
//   withdraw the submitted offer     TradeCliAccept (6)
//   accept the partner's offer       TradeCliCancel (7)
//   withdraw the acceptance          TradeCliSubmitOffer (4)
//   add an item / remove an item     TradeCliSetItemOffer (2) / TradeCliRemoveItemOffer (5)
//   leave the trade                  TradeCliLeave (1)
// Items the player takes out of the offer wait in a queue: a submitted
// offer (or an acceptance) is first withdrawn, then the items are removed
// one request at a time, in the order taken out.
//
// A request function may send nothing (another request pending in the
// client, the wrong trade state, no connection): the window then keeps no
// request pending and leaves its controls usable, with a log line.  A close
// with no trade open closes at once, since no answer will come.  The
// acceptance question shows the partner's offer as it was asked about;
// when the partner changes or submits again, the question goes, so a
// changed offer is never accepted unseen.
#include "qv/ui/game/gmtrade.h"

#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/comm/commcli.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemname.h"
#include "qv/trade/cli/tradecli.h"
#include "qv/ui/game/gmgold.h"
#include "qv/ui/game/gmgoldedit.h"
#include "qv/ui/game/gmtradecart.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uictlsmall.h"

// The trade client keeps no more of the partner's items than a cart shows.
static_assert((unsigned)GM_TRADE_CART_SLOTS == (unsigned)TRADE_OFFER_ITEMS_MAX, "a trade cart shows a whole offer");

namespace {

// Styles, text ids and layout sizes for the window's children. The entries from TEXT_SEPARATOR
// down to TEXT_NONE are ids for the TextEncodeId family, not characters. Both separators join
// lists: TEXT_SEPARATOR inside the acceptance question, TEXT_OFFER_SEPARATOR in the chat lines
// that sum up a finished trade.
enum : unsigned {
    TRADE_BTN_STYLES = 0x20300,
    TRADE_PROMPT_STYLES = 0x40300,
    TRADE_TEXT_STYLES = 0x20300,
    TRADE_TIP_TEXT_STYLES = 0x24300,
    TRADE_GOLD_STYLES = 0x80300,
    TRADE_GOLD_EDIT_STYLES = 0x4300,
    TRADE_CART_PARTNER_STYLES = 0x1300,
    TRADE_CART_PLAYER_STYLES = 0x300,
    TRADE_CONFIRM_STYLES = 0x294030,
    TRADE_WARN_COLOR = 0xFFFC423B,
    TRADE_WARN_TEXT_STYLE = 8,
    TRADE_WARN_LAYER = 1,
    TRADE_FLAG_CHANGED = 0x1,           // the partner changed an offer in this trade
    // Set when the partner's offer comes in and cleared when it is taken back. It decides whether
    // the window shows the partner's cart and gold or the status text, and Accept needs it too.
    TRADE_FLAG_PARTNER_SUBMITTED = 0x2,
    // Items with this flag are named in the TEXT_CONFIRM_EXTRA part of the acceptance question.
    // The test for it comes before the custom text test, so an item with both appears once, in
    // this part.
    TRADE_ITEM_FLAG_EXTRA_TEXT = 0x40000000,
    TRADE_ITEM_FLAG_STACKED = 0x80000,
    TRADE_GOLD_TEXT_MIN_HEIGHT = 14,
    TRADE_BUTTON_WIDTH = 100,

    TEXT_SEPARATOR = 2,
    TEXT_OFFER_SEPARATOR = 9,
    TEXT_DECLINE = 19,
    TEXT_CANCEL = 24,
    TEXT_YES = 25,
    TEXT_NO = 26,
    TEXT_ACCEPT = 35,
    TEXT_TITLE = 1099,
    TEXT_NO_NAME = 1,   // the empty text
    TEXT_END_PARTNER = 1100,
    TEXT_END_PLAYER = 1101,
    TEXT_WITHDRAW = 1102,
    TEXT_NOTICE = 1103,
    TEXT_PARTNER_OFFER = 1104,
    TEXT_PARTNER_CHANGED = 1105,
    TEXT_PLAYER_OFFER = 1106,
    TEXT_SUBMIT = 1107,
    TEXT_PROMPT = 1108,
    TEXT_VIEW = 1109,
    TEXT_CONFIRM_CUSTOM = 1110,
    TEXT_CLOSED = 1113,
    TEXT_WARN_MODIFIED = 40466,
    TEXT_PARTNER_MODIFYING = 73528,
    TEXT_CONFIRM_EXTRA = 77619,
    TEXT_CONFIRM_QUESTION = 77620,
    TEXT_NONE = 100298,
};

// The window's state machine. User actions arrive through OnChildNotify, which sends a request and
// marks it in m_transact by way of Sent and Begin. The server's reply arrives through
// OnClassMessage and Answer, which moves m_state, continues the queue and then releases the
// controls. News about the partner changes m_flags and redraws the partner's half without touching
// m_transact.
class GmTrade : public CUiCtl {
public:
    void OnCreate(uintptr_t createParam) override;
    void OnChildNotify(uintptr_t record) override;
    void OnClientChange(const FrameClientChangedRecord* r);
    void OnSize(const FrameSizeQuery* q);
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
    void CloseQuery();
    unsigned State() const { return m_state; }
    unsigned Transaction() const { return m_transact; }
    uint32_t Partner() const { return m_partner; }

private:
    // Children are looked up by code on each use instead of being stored, because the set changes:
    // the invitation and the full view have different children. A result of 0 means the child is
    // not there now, so callers test it first.
    unsigned Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    const wchar_t* PartnerName() const;
    unsigned CreateText(unsigned code, unsigned styles, const wchar_t* coded, const wchar_t* name, FRAMEPROC proc);
    unsigned CreateButton(unsigned code, unsigned styles, unsigned text, const wchar_t* name);
    void BuildView();
    void StartView();
    void RefreshPartner();
    void StatusLine();
    void Begin(unsigned transact);
    bool Sent(bool sent, unsigned transact, const char* what);
    void ReleaseControls();
    void EnableAccept();
    void ProcessQueue();
    void Answer(bool done);
    void CheckAccept();
    void DropConfirm();
    void Close(bool notify, unsigned textId, unsigned sound);
    void Ended();
    const wchar_t* OfferText(bool partner, TextWordArray* text);
    void Place(bool measure, float w, float h, FrameSizeF* occupied);

    // TRADE_FLAG_ bits about the partner. They are recorded even while only the invitation shows,
    // so that BuildView can draw the right picture when the player opens the view later.
    unsigned m_flags = 0;
    // The number from the last TRADE_UI_OFFER_COUNT message, shown as the numeric parameter of the
    // status text. It is kept during the invitation as well.
    uint32_t m_partnerStatus = 0;
    uint32_t m_partner = 0;
    // Item ids waiting to be taken out of the offer, oldest first. An entry of 0 is no item: it
    // only forces a submitted offer or an acceptance to be withdrawn, and is dropped once the
    // state is back to offering. The front entry stays in place while its removal request is
    // pending.
    std::vector<uint32_t> m_revokeQueue;
    unsigned m_state = TRADE_STATE_NONE;
    // The one request waiting for an answer. Begin sets it and Answer clears it; handlers that
    // send a request check for TRADE_TRANSACT_NONE first, as Begin asserts on a second one.
    unsigned m_transact = TRADE_TRANSACT_NONE;
    // Set before the frame is destroyed, so that messages or close requests that still arrive find
    // the window finished and do nothing.
    bool m_closed = false;
};

void TradePlaySound(unsigned fileId) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    UiPlaySound(path, false);
}

// The partner's name as the character client keeps it: a coded string,
// which the texts take as a nested parameter.  A partner the server never
// named shows no name (and a log line).
const wchar_t* GmTrade::PartnerName() const {
    if (const wchar_t* name = CharCliGetPlayerName(m_partner))
        return name;
    LogMsg(LOG_SEVERITY_WARNING, "GmTrade: partner %u has no name", m_partner);
    return TextEncodeId(TEXT_NO_NAME);
}

unsigned GmTrade::CreateText(unsigned code, unsigned styles, const wchar_t* coded, const wchar_t* name,
                             FRAMEPROC proc) {
    return FrameCreate(m_frameId, styles, code, proc, const_cast<wchar_t*>(coded), name);
}

// Labels are set after creation, so a button that could not be created yields 0 and gets no label.
unsigned GmTrade::CreateButton(unsigned code, unsigned styles, unsigned text, const wchar_t* name) {
    const unsigned id = FrameCreate(m_frameId, styles, code, UiCtlBtnProc, nullptr, name);
    if (id)
        CtlBtnSetCodedText(id, TextEncodeId(text));
    return id;
}

void GmTrade::OnCreate(uintptr_t createParam) {
    // The create parameter is a pointer to the slot holding the GmTradeCreate pointer, hence the
    // double indirection. Without the record there is no partner to trade with, so the window
    // stays without children.
    const GmTradeCreate* create = createParam ? *reinterpret_cast<const GmTradeCreate* const*>(createParam) : nullptr;
    if (!create) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    m_partner = create->partner;
    // OnClassMessage handles exactly these nine messages; a new case there needs its message
    // registered here as well.
    for (unsigned msg : {(unsigned)TRADE_UI_TRADE_OVER, (unsigned)TRADE_UI_PARTNER_SUBMITTED, (unsigned)TRADE_UI_ENDED,
                         (unsigned)TRADE_UI_MSG6, (unsigned)TRADE_UI_PARTNER_CLEARED, (unsigned)TRADE_UI_RESULT3,
                         (unsigned)TRADE_UI_OFFER_COUNT, (unsigned)TRADE_UI_REFUSED, (unsigned)TRADE_UI_DONE})
        FrameRegisterMessage(m_frameId, msg);
    // An invitation shows just a question with View and Decline, and the state stays NONE until
    // StartView. A trade the player opened goes straight to the full view.
    if (create->invited) {
        m_state = TRADE_STATE_NONE;
        CreateText(GM_TRADE_CHILD_PROMPT, TRADE_PROMPT_STYLES,
                   TextEncodeIdArgs(TEXT_PROMPT, TEXT_PARAM_CODED1, PartnerName(), 0), L"TxtPrompt", CtlTextProc);
        CreateButton(GM_TRADE_CHILD_VIEW, TRADE_BTN_STYLES, TEXT_VIEW, L"BtnView");
        CreateButton(GM_TRADE_CHILD_DECLINE, TRADE_BTN_STYLES, TEXT_DECLINE, L"BtnDecline");
    } else {
        // The state must leave NONE before BuildView, because BuildView calls RefreshPartner,
        // which asserts on that state and would leave the partner's half unfilled.
        m_state = TRADE_STATE_OFFERING;
        TradeCliSetText(CharCliGetPlayerAltName(m_partner));
        BuildView();
    }
    FrameSetTitle(m_frameId, TextEncodeIdArgs(TEXT_TITLE, TEXT_PARAM_CODED1, PartnerName(), 0));
}

void GmTrade::BuildView() {
    CreateButton(GM_TRADE_CHILD_MODIFY, TRADE_BTN_STYLES, TEXT_SUBMIT, L"BtnModify");
    CreateButton(GM_TRADE_CHILD_CANCEL, TRADE_BTN_STYLES, TEXT_CANCEL, L"BtnCancel");
    CreateButton(GM_TRADE_CHILD_ACCEPT, TRADE_BTN_STYLES, TEXT_ACCEPT, L"BtnAccept");
    CreateText(GM_TRADE_CHILD_PARTNER_OFFER, TRADE_TEXT_STYLES,
               TextEncodeIdArgs(TEXT_PARTNER_OFFER, TEXT_PARAM_CODED1, PartnerName(), 0), L"TxtPartnerOffer",
               CtlTextProc);
    FrameCreate(m_frameId, TRADE_GOLD_STYLES, GM_TRADE_CHILD_GOLD_PARTNER, GmGoldProc, nullptr, L"GoldPartner");
    // Created with a count of 0 as a placeholder; StatusLine at the end of BuildView puts in the
    // real number when the partner has not submitted yet.
    if (unsigned modifying = CreateText(GM_TRADE_CHILD_PARTNER_MODIFYING, TRADE_TIP_TEXT_STYLES,
                                        TextEncodeIdArgs(TEXT_PARTNER_MODIFYING, TEXT_PARAM_CODED1, PartnerName(),
                                                         TEXT_PARAM_NUM1, 0, 0),
                                        L"TxtPartnerModifying", CtlTextProc))
        FramePushClass(modifying, UiCtlTipProc, 0);
    if (unsigned warn = CreateText(GM_TRADE_CHILD_WARN_MODIFIED, TRADE_TIP_TEXT_STYLES, TextEncodeId(TEXT_WARN_MODIFIED),
                                   L"TxtWarnModified", UiCtlTextShyProc)) {
        FramePushClass(warn, UiCtlTipProc, 0);
        CtlTextSetColor(warn, TRADE_WARN_COLOR);
        FrameSetTextStyle(warn, TRADE_WARN_TEXT_STYLE);
        FrameSetLayer(warn, TRADE_WARN_LAYER);
        // The partner's cart is created further down, so the warning is told which child to watch
        // by its code and not by a frame id.
        FrameSendMessage(warn, UI_CTL_TEXT_SHY_MSG_WATCH, GM_TRADE_CHILD_CART_PARTNER, 0);
    }
    CreateText(GM_TRADE_CHILD_PLAYER_OFFER, TRADE_TEXT_STYLES, TextEncodeId(TEXT_PLAYER_OFFER), L"TxtPlayerOffer",
               CtlTextProc);
    FrameCreate(m_frameId, TRADE_GOLD_EDIT_STYLES, GM_TRADE_CHILD_GOLD_PLAYER, GmGoldEditProc, nullptr,
                L"GoldEditPlayer");
    FrameCreate(m_frameId, TRADE_CART_PARTNER_STYLES, GM_TRADE_CHILD_CART_PARTNER, GmTradeCartProc, nullptr,
                L"CartPartner");
    FrameCreate(m_frameId, TRADE_CART_PLAYER_STYLES, GM_TRADE_CHILD_CART_PLAYER, GmTradeCartProc, nullptr,
                L"CartPlayer");
    // These calls come last because they look the children up by code, and a child that does not
    // exist yet would be skipped without notice. The partner may already have submitted during the
    // invitation; the flag kept from then makes the offer appear at once.
    EnableAccept();
    RefreshPartner();
    if (!(m_flags & TRADE_FLAG_PARTNER_SUBMITTED))
        StatusLine();
}

void GmTrade::StartView() {
    // Only valid from the invitation. A second call would build a second set of children on the
    // same codes.
    if (m_state != TRADE_STATE_NONE) {
        AssertFail("m_tradeState == TRADE_STATE_NONE", __FILE__, __LINE__);
        return;
    }
    m_state = TRADE_STATE_OFFERING;
    // Removes the invitation's children by walking the codes from PROMPT to VIEW, so those codes
    // must stay contiguous and no child that should survive may get a code between them. The View
    // button whose click led here is among those destroyed.
    for (unsigned code = GM_TRADE_CHILD_PROMPT; code <= GM_TRADE_CHILD_VIEW; ++code)
        if (unsigned child = Child(code))
            FrameDestroy(child);
    BuildView();
    TradeCliSetText(CharCliGetPlayerAltName(m_partner));
    FrameNotify(m_frameId, GM_TRADE_NOTIFY_VIEW, 0, 0);
}

void GmTrade::EnableAccept() {
    // Accept needs four things at once: the player's own offer submitted, the partner's offer
    // submitted, no request pending and no item waiting to be removed. For example, with both
    // offers submitted and one id still in m_revokeQueue, the button stays disabled, since the
    // player's offer is about to change. Call this after a change to any of the four.
    if (unsigned accept = Child(GM_TRADE_CHILD_ACCEPT))
        FrameEnable(accept, m_state == TRADE_STATE_SUBMITTED && (m_flags & TRADE_FLAG_PARTNER_SUBMITTED) &&
                                m_transact == TRADE_TRANSACT_NONE && m_revokeQueue.empty());
}

void GmTrade::RefreshPartner() {
    if (m_state == TRADE_STATE_NONE) {
        AssertFail("m_tradeState != TRADE_STATE_NONE", __FILE__, __LINE__);
        return;
    }
    // The status text and the partner's offer exclude each other: one is shown exactly when the
    // other is hidden. The warning needs both flags, so a first submission (flags 0x2) shows none,
    // while a submission after a withdrawal (0x3) does.
    const bool submitted = (m_flags & TRADE_FLAG_PARTNER_SUBMITTED) != 0;
    auto show = [&](unsigned code, bool shown) {
        if (unsigned child = Child(code))
            FrameShow(child, shown ? 1 : 0);
    };
    show(GM_TRADE_CHILD_PARTNER_MODIFYING, !submitted);
    show(GM_TRADE_CHILD_PARTNER_OFFER, submitted);
    show(GM_TRADE_CHILD_GOLD_PARTNER, submitted);
    show(GM_TRADE_CHILD_CART_PARTNER, submitted);
    show(GM_TRADE_CHILD_WARN_MODIFIED, submitted && (m_flags & TRADE_FLAG_CHANGED));
    uint32_t gold = 0;
    unsigned count = 0;
    const TradeOfferItem* items = nullptr;
    TradeCliGetOffer2(&gold, &count, &items);
    if (unsigned display = Child(GM_TRADE_CHILD_GOLD_PARTNER))
        FrameSendMessage(display, GM_GOLD_MSG_SET_AMOUNT, gold, 0);
    if (unsigned cart = Child(GM_TRADE_CHILD_CART_PARTNER)) {
        // The cart is cleared and refilled from the trade client's current offer, so repeated
        // calls do not double the items.
        FrameSendMessage(cart, GM_TRADE_CART_MSG_CLEAR, 0, 0);
        // A count without an item array is reported and then treated as an empty offer, which
        // keeps the loop below from reading through null.
        if (count && !items) {
            AssertFail("partnerItems", __FILE__, __LINE__);
            count = 0;
        }
        for (unsigned i = 0; i < count; ++i)
            FrameSendMessage(cart, GM_TRADE_CART_MSG_ADD, items[i].itemId, items[i].quantity);
    }
    // Place skips hidden children, so showing or hiding any of them calls for a new layout.
    FrameRelayout(m_frameId);
}

void GmTrade::StatusLine() {
    const unsigned status = Child(GM_TRADE_CHILD_PARTNER_MODIFYING);
    if (!status)
        return;
    // Both texts take the partner's name and the same number; after the partner has once withdrawn
    // an offer, the wording for a changed offer is used.
    const unsigned text = (m_flags & TRADE_FLAG_CHANGED) ? TEXT_PARTNER_CHANGED : TEXT_PARTNER_MODIFYING;
    CtlTextSetCodedText(status,
                        TextEncodeIdArgs(text, TEXT_PARAM_CODED1, PartnerName(), TEXT_PARAM_NUM1, m_partnerStatus, 0));
}

void GmTrade::Begin(unsigned transact) {
    // A pending request is kept and not overwritten, because Answer could otherwise credit the
    // reply to the wrong request.
    if (m_transact != TRADE_TRANSACT_NONE) {
        AssertFail("m_tradeTransaction == TRADE_TRANSACT_NONE", __FILE__, __LINE__);
        return;
    }
    m_transact = transact;
    const unsigned codes[] = {GM_TRADE_CHILD_GOLD_PLAYER, GM_TRADE_CHILD_ACCEPT, GM_TRADE_CHILD_CANCEL,
                              GM_TRADE_CHILD_MODIFY,      GM_TRADE_CHILD_VIEW,   GM_TRADE_CHILD_DECLINE};
    // The cart is switched by its own message, with 1 to disable, while the other controls go
    // through FrameEnable. Codes without a child are skipped, so one list serves both the
    // invitation and the full view.
    if (unsigned cart = Child(GM_TRADE_CHILD_CART_PLAYER))
        FrameSendMessage(cart, GM_TRADE_CART_MSG_DISABLE, 1, 0);
    for (unsigned code : codes)
        if (unsigned child = Child(code))
            FrameEnable(child, 0);
}

// Takes the result of a request function, which has therefore already run when this is entered. On
// success the request becomes pending; on failure the controls are put back to suit the current
// state, and the caller undoes what it had prepared, such as the cart's new item. The answer has
// to arrive after this returns, since Answer ignores one while nothing is pending.
bool GmTrade::Sent(bool sent, unsigned transact, const char* what) {
    if (sent) {
        Begin(transact);
        return true;
    }
    // Nothing went out, so no answer will come: keep nothing pending.
    LogMsg(LOG_SEVERITY_WARNING, "GmTrade: %s sent nothing (state %u); the controls stay usable", what, m_state);
    ReleaseControls();
    return false;
}

// Sets the controls from m_state alone, whatever they were before. Cart and gold can be edited
// only while offering; the Modify button is relabelled to match what its click does in that state.
// EnableAccept comes last and reads m_transact, so a caller must have cleared that first.
void GmTrade::ReleaseControls() {
    if (unsigned modify = Child(GM_TRADE_CHILD_MODIFY)) {
        const unsigned text = m_state == TRADE_STATE_OFFERING ? TEXT_SUBMIT
                              : (m_state == TRADE_STATE_SUBMITTED || m_state == TRADE_STATE_ACCEPTED)
                                  ? TEXT_WITHDRAW
                                  : TEXT_NONE;
        CtlBtnSetCodedText(modify, TextEncodeId(text));
        FrameEnable(modify, 1);
    }
    if (unsigned cart = Child(GM_TRADE_CHILD_CART_PLAYER))
        FrameSendMessage(cart, GM_TRADE_CART_MSG_DISABLE, m_state != TRADE_STATE_OFFERING, 0);
    if (unsigned gold = Child(GM_TRADE_CHILD_GOLD_PLAYER))
        FrameEnable(gold, m_state == TRADE_STATE_OFFERING);
    if (unsigned cancel = Child(GM_TRADE_CHILD_CANCEL))
        FrameEnable(cancel, 1);
    for (unsigned code : {(unsigned)GM_TRADE_CHILD_VIEW, (unsigned)GM_TRADE_CHILD_DECLINE})
        if (unsigned child = Child(code))
            FrameEnable(child, 1);
    EnableAccept();
}

// Takes at most one step for the queue: either it sends one request and returns, or it finds
// nothing to do. Answer calls it again after each reply. From ACCEPTED with queue [7, 9], the
// acceptance is withdrawn, the reply sets OFFERING, 7 is removed, its reply erases it, then 9
// follows, and the last reply releases the controls.
void GmTrade::ProcessQueue() {
    if (m_revokeQueue.empty() || m_transact != TRADE_TRANSACT_NONE)
        return;
    switch (m_state) {
        case TRADE_STATE_OFFERING:
            // Zeros have done their work once the state is OFFERING. Queue [0, 7] becomes [7] and
            // goes on to the removal; queue [0] becomes empty and nothing is sent.
            while (!m_revokeQueue.empty() && m_revokeQueue.front() == 0)
                m_revokeQueue.erase(m_revokeQueue.begin());
            if (m_revokeQueue.empty())
                return;
            if (!Sent(TradeCliRemoveItemOffer(m_revokeQueue.front()), TRADE_TRANSACT_REMOVE_ITEM, "the removal")) {
                // The trade client does not hold the item in the offer: it
                // is not there to take out.
                m_revokeQueue.erase(m_revokeQueue.begin());
                // The recursion ends because each failed removal has just erased one entry, and a
                // successful one leaves a request pending, which stops the next call at the top.
                ProcessQueue();
            }
            return;
        case TRADE_STATE_SUBMITTED:
            if (!Sent(TradeCliAccept(), TRADE_TRANSACT_UNSUBMIT, "the withdrawal of the offer"))
                m_revokeQueue.clear();
            return;
        case TRADE_STATE_ACCEPTED:
            if (!Sent(TradeCliSubmitOffer(), TRADE_TRANSACT_UNACCEPT, "the withdrawal of the acceptance"))
                m_revokeQueue.clear();
            return;
        default:
            return;
    }
}

// Applies the reply to whichever request is pending, as the message itself does not say which one
// it belongs to. With none pending the reply is ignored. The state moves only when the request was
// done; after a refusal it stays as it was.
void GmTrade::Answer(bool done) {
    if (m_transact == TRADE_TRANSACT_NONE)
        return;
    // Saved because leaving overwrites m_state with CLOSING, while the close below still needs to
    // know whether the full view was ever open.
    const unsigned previous = m_state;
    const unsigned cart = Child(GM_TRADE_CHILD_CART_PLAYER);
    switch (m_transact) {
        case TRADE_TRANSACT_LEAVE:
            if (done)
                m_state = TRADE_STATE_CLOSING;
            break;
        case TRADE_TRANSACT_ACCEPT:
            if (done)
                m_state = TRADE_STATE_ACCEPTED;
            break;
        case TRADE_TRANSACT_SUBMIT:
            if (done)
                m_state = TRADE_STATE_SUBMITTED;
            break;
        // Withdrawing an acceptance leads straight back to OFFERING, not to SUBMITTED, so one
        // request is enough from either state before items can be removed.
        case TRADE_TRANSACT_UNACCEPT:
        case TRADE_TRANSACT_UNSUBMIT:
            if (done)
                m_state = TRADE_STATE_OFFERING;
            break;
        case TRADE_TRANSACT_ADD_ITEM:
            // The cart shows a new item before the server has agreed; this settles it either way.
            if (cart)
                FrameSendMessage(cart, done ? GM_TRADE_CART_MSG_CONFIRM : GM_TRADE_CART_MSG_REFUSE, 0, 0);
            break;
        // The front entry goes whether the removal was done or refused, so a refused item is not
        // asked for again and the next one gets its turn.
        case TRADE_TRANSACT_REMOVE_ITEM:
            if (m_revokeQueue.empty())
                AssertFail("m_revokeQueue.Count()", __FILE__, __LINE__);
            else
                m_revokeQueue.erase(m_revokeQueue.begin());
            break;
        default:
            break;
    }
    // Cleared before ProcessQueue and ReleaseControls, since the first returns at once while a
    // request is pending and the second would leave Accept disabled.
    m_transact = TRADE_TRANSACT_NONE;
    if (m_state == TRADE_STATE_CLOSING) {
        // A declined invitation has a previous state of NONE, so the parent gets no ENDED notice
        // for a view that was never opened.
        Close(previous != TRADE_STATE_NONE, TEXT_CLOSED, GM_TRADE_SOUND_CLOSED);
        return;
    }
    ProcessQueue();
    // While the queue has sent its next request, the controls stay disabled between the steps
    // instead of being freed and blocked again.
    if (m_transact != TRADE_TRANSACT_NONE || !m_revokeQueue.empty())
        return;
    ReleaseControls();
}

void GmTrade::DropConfirm() {
    if (unsigned box = Child(GM_TRADE_CHILD_CONFIRM))
        FrameDestroy(box);
}

// Accepts at once when no offered item needs a warning; otherwise it asks first, naming the items
// concerned, and the request goes out from OnChildNotify on Yes. Items are sorted into listA
// (custom text) and listB (the extra text flag). With one plain item, one with custom text and one
// with the flag, the first is left out and the question has both parts.
void GmTrade::CheckAccept() {
    unsigned count = 0;
    const TradeOfferItem* items = nullptr;
    TradeCliGetOffer2(nullptr, &count, &items);
    TextWordArray listA, listB;
    bool anyA = false, anyB = false;
    for (unsigned i = 0; i < count && items; ++i) {
        const uint32_t item = items[i].itemId;
        // Items the item client does not accept are passed over, here and in OfferText, before
        // their data is read.
        if (!ItemCliValidate(item))
            continue;
        TextWordArray* list = (ItemCliGetData(item).flags & TRADE_ITEM_FLAG_EXTRA_TEXT) ? &listB
                              : ItemCliHasCustomText(item)                               ? &listA
                                                                                         : nullptr;
        if (!list)
            continue;
        (list == &listA ? anyA : anyB) = true;
        if (!list->Count())
            TextEncodeIdToBuffer(list, 1);
        if (const wchar_t* name = ItemCliGetItemDetail(item, 1, 0))
            TextAppendCodedToBuffer(list, name);
        if (i + 1 < count)
            TextAppendIdToBuffer(list, TEXT_SEPARATOR);
    }
    if (!anyA && !anyB) {
        Sent(TradeCliCancel(), TRADE_TRANSACT_ACCEPT, "the acceptance");
        return;
    }
    TextWordArray text;
    TextEncodeIdToBuffer(&text, 1);
    if (anyA) {
        TextAppendIdArgsToBuffer(&text, TEXT_CONFIRM_CUSTOM, TEXT_PARAM_CODED1, listA.Ptr(), 0);
        TextAppendIdToBuffer(&text, TEXT_SEPARATOR);
        TextAppendIdToBuffer(&text, TEXT_SEPARATOR);
    }
    if (anyB) {
        TextAppendIdArgsToBuffer(&text, TEXT_CONFIRM_EXTRA, TEXT_PARAM_CODED1, listB.Ptr(), 0);
        TextAppendIdToBuffer(&text, TEXT_SEPARATOR);
        TextAppendIdToBuffer(&text, TEXT_SEPARATOR);
    }
    TextAppendIdToBuffer(&text, TEXT_CONFIRM_QUESTION);
    // The new question uses the same child code, so an older one has to go first.
    DropConfirm();
    const unsigned box = FrameCreate(m_frameId, TRADE_CONFIRM_STYLES, GM_TRADE_CHILD_CONFIRM, UiMsgBoxProc,
                                     (void*)text.Ptr(), L"TradeConfirm");
    if (!box) {
        LogMsg(LOG_SEVERITY_WARNING, "GmTrade: the acceptance question was not created");
        return;
    }
    FramePushClass(box, UiCtlDlgProc, 0);
    // Button 6 is given the Yes label and button 4 the No label. OnChildNotify accepts on the
    // notice of button 6 alone, so the labels and that check must be changed together.
    FrameSendMessage(box, DLG_MSG_MSG_LABEL_6, (uintptr_t)TextEncodeId(TEXT_YES), 0);
    FrameSendMessage(box, DLG_MSG_MSG_LABEL_4, (uintptr_t)TextEncodeId(TEXT_NO), 0);
}

// Writes one side's offer as a coded text: item names first, gold last, separators only between
// parts. Two named items and 50 gold give name, separator, name, separator, gold. An offer with
// neither gold nor items returns null, so the caller posts no line. The pointer returned belongs
// to the caller's array and is good only while that array lives unchanged.
const wchar_t* GmTrade::OfferText(bool partner, TextWordArray* text) {
    uint32_t gold = 0;
    unsigned count = 0;
    const TradeOfferItem* items = nullptr;
    if (partner)
        TradeCliGetOffer2(&gold, &count, &items);
    else
        TradeCliGetOffer(&gold, &count, &items);
    if (!gold && !count)
        return nullptr;
    TextEncodeIdToBuffer(text, 1);
    bool any = false;
    for (unsigned i = 0; i < count && items; ++i) {
        const uint32_t item = items[i].itemId;
        if (!ItemCliValidate(item))
            continue;
        // Stacked items are asked for in another form together with their quantity; the others
        // take the plain name with 0.
        const bool stacked = (ItemCliGetData(item).flags & TRADE_ITEM_FLAG_STACKED) != 0;
        const wchar_t* name = ItemCliGetItemDetail(item, stacked ? 1027 : 1, stacked ? items[i].quantity : 0);
        if (!name)
            continue;
        if (any)
            TextAppendIdToBuffer(text, TEXT_OFFER_SEPARATOR);
        TextAppendCodedToBuffer(text, name);
        any = true;
    }
    if (gold) {
        if (any)
            TextAppendIdToBuffer(text, TEXT_OFFER_SEPARATOR);
        TextAppendCodedToBuffer(text, ItemCliFormatGold(gold, 0));
    }
    return text->Ptr();
}

// Ends the window once; further calls return at the top. The parent is told, if asked for, while
// the frame still exists. After FrameDestroy only the sound parameter is used, so keep any use of
// members above that call.
void GmTrade::Close(bool notify, unsigned textId, unsigned sound) {
    if (m_closed)
        return;
    m_closed = true;
    if (notify) {
        TradeCliSetText(nullptr);
        FrameNotify(m_frameId, GM_TRADE_NOTIFY_ENDED, 0, 0);
    }
    if (textId)
        CommCliPostCodedText(GM_TRADE_CHAT_TYPE, TextEncodeId(textId));
    FrameDestroy(m_frameId);
    TradePlaySound(sound);
}

// The trade went through: posts both sides' offers to chat, then ends the window with its own
// sound and without the closed text, which is why it does not go through Close. The offers are
// read first, before the trade client's text is reset and the parent is told.
void GmTrade::Ended() {
    const wchar_t* name = PartnerName();
    TextWordArray partnerText, playerText;
    if (const wchar_t* offer = OfferText(true, &partnerText))
        CommCliPostCodedText(GM_TRADE_CHAT_TYPE, TextEncodeIdArgs(TEXT_END_PARTNER, TEXT_PARAM_CODED1, name,
                                                                  TEXT_PARAM_CODED1 + 1, offer, 0));
    if (const wchar_t* offer = OfferText(false, &playerText))
        CommCliPostCodedText(GM_TRADE_CHAT_TYPE, TextEncodeIdArgs(TEXT_END_PLAYER, TEXT_PARAM_CODED1, name,
                                                                  TEXT_PARAM_CODED1 + 1, offer, 0));
    m_closed = true;
    TradeCliSetText(nullptr);
    FrameNotify(m_frameId, GM_TRADE_NOTIFY_ENDED, 0, 0);
    FrameDestroy(m_frameId);
    TradePlaySound(GM_TRADE_SOUND_DONE);
}

// Has three outcomes. The leave request goes out and the window waits for the answer; nothing
// could be sent and the controls are freed; or there is no trade to leave and the window closes
// now. While another request is pending, the close request is dropped and the user has to ask
// again later.
void GmTrade::CloseQuery() {
    if (m_transact != TRADE_TRANSACT_NONE || m_closed)
        return;
    const int sent = TradeCliLeave();
    // Success with no request pending is how the trade client's result shows that nothing went
    // out, so waiting here would leave the window open for good.
    if (sent && !TradeCliIsRequestPending()) {
        // No trade is open: nothing was sent and no answer will come.
        Close(m_state != TRADE_STATE_NONE, TEXT_CLOSED, GM_TRADE_SOUND_CLOSED);
        return;
    }
    Sent(sent != 0, TRADE_TRANSACT_LEAVE, "the leave request");
}

void GmTrade::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    const bool click = n->notifyId == CTL_BTN_NOTIFY_CLICKED;
    switch (n->childId) {
        case GM_TRADE_CHILD_MODIFY:
            if (!click || m_transact != TRADE_TRANSACT_NONE)
                return;
            if (m_state == TRADE_STATE_OFFERING) {
                // Starts at 0, so a missing gold field submits an offer without gold. The field
                // fills the value in through the pointer while the message is handled.
                uint32_t gold = 0;
                if (unsigned edit = Child(GM_TRADE_CHILD_GOLD_PLAYER))
                    FrameSendMessage(edit, GM_GOLD_EDIT_MSG_GET_VALUE, (uintptr_t)&gold, 0);
                Sent(TradeCliSetGoldOffer(gold), TRADE_TRANSACT_SUBMIT, "the offer");
            } else if (m_state == TRADE_STATE_SUBMITTED) {
                Sent(TradeCliAccept(), TRADE_TRANSACT_UNSUBMIT, "the withdrawal of the offer");
            } else if (m_state == TRADE_STATE_ACCEPTED) {
                Sent(TradeCliSubmitOffer(), TRADE_TRANSACT_UNACCEPT, "the withdrawal of the acceptance");
            } else {
                LogMsg(LOG_SEVERITY_WARNING, "GmTrade: no change of the offer in state %u", m_state);
            }
            return;
        case GM_TRADE_CHILD_CANCEL:
        case GM_TRADE_CHILD_DECLINE:
            if (click)
                FrameClose(m_frameId);
            return;
        case GM_TRADE_CHILD_ACCEPT:
            if (click && m_transact == TRADE_TRANSACT_NONE)
                CheckAccept();
            return;
        case GM_TRADE_CHILD_CONFIRM:
            // The state is checked again because it may have moved while the question was open.
            // Any other button of the box sends nothing.
            if (n->notifyId == DLG_MSG_NOTIFY_BTN_6 && m_transact == TRADE_TRANSACT_NONE &&
                m_state == TRADE_STATE_SUBMITTED && (m_flags & TRADE_FLAG_PARTNER_SUBMITTED))
                Sent(TradeCliCancel(), TRADE_TRANSACT_ACCEPT, "the acceptance");
            return;
        case GM_TRADE_CHILD_CART_PLAYER: {
            const unsigned cart = n->frameId;
            if (n->notifyId == GM_TRADE_CART_NOTIFY_ADDED) {
                // The cart already shows the item at this point, so each way out that sends no
                // request has to tell the cart to refuse it.
                if (m_transact != TRADE_TRANSACT_NONE) {
                    FrameSendMessage(cart, GM_TRADE_CART_MSG_REFUSE, 0, 0);
                    return;
                }
                if (!Sent(TradeCliSetItemOffer((uint32_t)n->param1, (uint32_t)n->param2), TRADE_TRANSACT_ADD_ITEM,
                          "the item"))
                    FrameSendMessage(cart, GM_TRADE_CART_MSG_REFUSE, 0, 0);
            } else if (n->notifyId == GM_TRADE_CART_NOTIFY_REMOVED) {
                if (m_state == TRADE_STATE_EXCHANGING)
                    return;
                // Queued even while a request is pending: ProcessQueue then returns at once, and
                // Answer picks the entry up later. In this way several items taken out quickly are
                // all removed.
                m_revokeQueue.push_back((uint32_t)n->param1);
                ProcessQueue();
            }
            return;
        }
        case GM_TRADE_CHILD_GOLD_PLAYER: {
            if (n->notifyId != GM_GOLD_EDIT_NOTIFY_VALUE)
                return;
            // While offering there is nothing to withdraw, because the gold is read when the offer
            // is submitted. With entries already queued, a withdrawal is on its way in any case.
            if ((m_state != TRADE_STATE_SUBMITTED && m_state != TRADE_STATE_ACCEPTED) || !m_revokeQueue.empty())
                return;
            uint32_t offered = 0;
            TradeCliGetOffer(&offered, nullptr, nullptr);
            // Only less gold than was offered forces a withdrawal. With 500 offered and the field
            // reporting 300, a 0 is queued, the submitted offer is withdrawn, and the reply
            // returns the window to OFFERING; a report of 500 or 800 leaves the offer alone.
            if ((uint32_t)n->param1 < offered) {
                m_revokeQueue.push_back(0);
                ProcessQueue();
            }
            return;
        }
        case GM_TRADE_CHILD_VIEW:
            if (click && m_transact == TRADE_TRANSACT_NONE)
                StartView();
            return;
        default:
            return;
    }
}

bool GmTrade::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    // A finished window reports messages as handled without acting on them, so nothing is posted,
    // destroyed or played twice.
    if (m_closed)
        return true;
    switch (hdr->msgId) {
        case TRADE_UI_DONE:
        case TRADE_UI_REFUSED:
            Answer(hdr->msgId == TRADE_UI_DONE);
            return true;
        case TRADE_UI_TRADE_OVER:
            // The parent is told here and Close is called with false, so it gets one notice and
            // not two. An invitation that lapses gives none.
            if (m_state != TRADE_STATE_NONE) {
                TradeCliSetText(nullptr);
                FrameNotify(m_frameId, GM_TRADE_NOTIFY_ENDED, 0, 0);
            }
            Close(false, TEXT_CLOSED, GM_TRADE_SOUND_CLOSED);
            return true;
        case TRADE_UI_PARTNER_SUBMITTED:
            // The flag is set even during the invitation, while the children are refreshed only
            // when the full view exists.
            m_flags |= TRADE_FLAG_PARTNER_SUBMITTED;
            DropConfirm();
            if (m_state != TRADE_STATE_NONE) {
                EnableAccept();
                RefreshPartner();
            }
            return true;
        case TRADE_UI_ENDED:
            Ended();
            return true;
        case TRADE_UI_MSG6:
            CommCliPostCodedText(GM_TRADE_CHAT_TYPE, TextEncodeIdArgs(TEXT_NOTICE, TEXT_PARAM_CODED1, PartnerName(), 0));
            return true;
        case TRADE_UI_PARTNER_CLEARED:
            m_flags &= ~TRADE_FLAG_PARTNER_SUBMITTED;
            // This flag is not cleared again in the life of the window. Flags of 0x2 become 0x1
            // here and 0x3 on the next submission, so each later offer in this trade carries the
            // warning.
            m_flags |= TRADE_FLAG_CHANGED;
            DropConfirm();
            if (m_state != TRADE_STATE_NONE) {
                // An acceptance applied to the offer that is now gone, so the player falls back to
                // having only submitted. The Modify button needs no new label, as both states show
                // the same one.
                if (m_state == TRADE_STATE_ACCEPTED)
                    m_state = TRADE_STATE_SUBMITTED;
                RefreshPartner();
                StatusLine();
                EnableAccept();
            }
            return true;
        case TRADE_UI_RESULT3:
            // From here on the offer can no longer be changed: the cart is frozen, removals are
            // ignored and Accept goes off, because the state is no longer SUBMITTED.
            m_state = TRADE_STATE_EXCHANGING;
            DropConfirm();
            if (unsigned cart = Child(GM_TRADE_CHILD_CART_PLAYER))
                FrameSendMessage(cart, GM_TRADE_CART_MSG_FREEZE, 1, 0);
            if (unsigned gold = Child(GM_TRADE_CHILD_GOLD_PLAYER))
                FrameSendMessage(gold, GM_GOLD_EDIT_MSG_FOLLOW, 0, 0);
            EnableAccept();
            return true;
        case TRADE_UI_OFFER_COUNT: {
            const uint32_t* w = reinterpret_cast<const uint32_t*>(param1);
            m_partnerStatus = w ? w[0] : 0;
            // With the partner's offer submitted the status text is hidden, so the number is just
            // stored for the next time it shows.
            if (m_state != TRADE_STATE_NONE && !(m_flags & TRADE_FLAG_PARTNER_SUBMITTED))
                StatusLine();
            return true;
        }
        default:
            return false;
    }
}

// ---- layout ----

void GmTrade::Place(bool measure, float w, float h, FrameSizeF* occupied) {
    // One routine both measures and places, so the two cannot drift apart. rect is the room still
    // free and is handed on from child to child; with measure set, the needed size is gathered in
    // occupied and no child is moved. Without measure, occupied is null and must not be touched.
    FrameRectF rect = {0, 0, w, h};
    const float half = FrameGetFontHeight(m_frameId) / 2.0f;
    auto shown = [&](unsigned code) {
        const unsigned child = Child(code);
        return child && FrameIsShown(child) ? child : 0u;
    };
    // Places or measures one child if it is shown. A width or height of 0 leaves that value to the
    // layout functions, except that a child with FRAME_MARGINS_TAKE_HEIGHT gets its height worked
    // out here from the room left.
    auto put = [&](unsigned code, unsigned flags, float width, float height) {
        const unsigned child = shown(code);
        if (!child)
            return;
        if (height <= 0 && (flags & FRAME_MARGINS_TAKE_HEIGHT)) {
            const FrameSizeF limits = {rect.x1 - rect.x0, rect.y1 - rect.y0};
            height = FrameCalcDims(child, &limits).h;
        }
        FrameMarginsParams params = {};
        if (width > 0) {
            params.inputMask |= 0x1;
            params.width = width;
        }
        if (height > 0) {
            params.inputMask |= 0x8;
            params.height = height;
        }
        if (measure)
            FrameSetMarginsOccupied(child, flags, &rect, occupied, &params);
        else
            FrameSetMargins(child, flags, &rect, &params);
    };
    auto down = [&](float amount) {
        if (measure)
            FrameMarginsOffsetOccupied(amount, FRAME_MARGINS_TOP, &rect, occupied);
        else
            FrameMarginsOffset(amount, FRAME_MARGINS_TOP, &rect);
    };
    auto heightOf = [&](unsigned code) {
        const unsigned child = shown(code);
        if (!child)
            return 0.0f;
        const FrameSizeF limits = {w, h};
        return FrameCalcDims(child, &limits).h;
    };
    // The buttons stand side by side in one row under what is above them:
    // measured, the row needs the buttons' widths together beside (not
    // after) the width above, and its tallest button's height below it.
    FrameSizeF above = {0, 0};
    auto beginRow = [&] {
        if (measure) {
            above = *occupied;
            *occupied = {0, 0};
        }
    };
    // Joins the button row to what stands above it. With 180 by 200 above and a row of 300 by 24,
    // the result is 300 by 224: the larger of the two widths, but both heights.
    auto endRow = [&] {
        if (measure)
            *occupied = {above.w > occupied->w ? above.w : occupied->w, above.h + occupied->h};
    };
    // In measuring, the last button must not take its height out of the room as the end of a row
    // does when placing, since endRow adds the row's height itself.
    const unsigned lastInRow = measure ? ~(unsigned)FRAME_MARGINS_TAKE_HEIGHT : ~0u;
    if (m_state == TRADE_STATE_NONE) {
        put(GM_TRADE_CHILD_PROMPT, 0x130, 0, 0);
        down(half);
        beginRow();
        put(GM_TRADE_CHILD_DECLINE, 0x98, TRADE_BUTTON_WIDTH, 0);
        put(GM_TRADE_CHILD_VIEW, 0x98, TRADE_BUTTON_WIDTH, 0);
        endRow();
        return;
    }
    if (shown(GM_TRADE_CHILD_PARTNER_OFFER) && shown(GM_TRADE_CHILD_GOLD_PARTNER)) {
        const float textH = heightOf(GM_TRADE_CHILD_PARTNER_OFFER);
        // The partner's text line is at least as high as the gold beside it: a text height of 12
        // is raised to 14, one of 18 stays 18.
        put(GM_TRADE_CHILD_PARTNER_OFFER, 0x14, 0,
            textH > TRADE_GOLD_TEXT_MIN_HEIGHT ? textH : (float)TRADE_GOLD_TEXT_MIN_HEIGHT);
        put(GM_TRADE_CHILD_GOLD_PARTNER, 0x118, 0, TRADE_GOLD_TEXT_MIN_HEIGHT);
        down(half);
    }
    put(GM_TRADE_CHILD_PARTNER_MODIFYING, 0x130, 0, 0);
    if (const unsigned cart = shown(GM_TRADE_CHILD_CART_PARTNER)) {
        const FrameSizeF limits = {rect.x1 - rect.x0, rect.y1 - rect.y0};
        FrameMarginsParams params = {};
        params.inputMask = 0x8;
        params.height = FrameCalcDims(cart, &limits).h;
        if (measure) {
            FrameSetMarginsOccupied(cart, 0x114, &rect, occupied, &params);
        } else {
            FrameSetMargins(cart, 0x114, &rect, &params);
            // The warning lies over the bottom left of the partner's cart, using the rectangle
            // that FrameSetMargins has just written back into params. It takes no room of its own,
            // so the measuring branch leaves it out.
            if (const unsigned warn = shown(GM_TRADE_CHILD_WARN_MODIFIED)) {
                const FramePointF pos = {params.x, params.y};
                const FrameSizeF size = {params.w, params.h};
                FrameSetPlacementEx(warn, &pos, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
            }
        }
    }
    down(half);
    if (shown(GM_TRADE_CHILD_PLAYER_OFFER) && shown(GM_TRADE_CHILD_GOLD_PLAYER)) {
        const float a = heightOf(GM_TRADE_CHILD_PLAYER_OFFER), b = heightOf(GM_TRADE_CHILD_GOLD_PLAYER);
        // The row is as high as its taller part, and the step down covers it along with the gap.
        // With heights of 16 and 22 and a half line of 7, the text gets 22, the gold field keeps
        // its own 22, and the next child starts 29 lower.
        const float rowH = a > b ? a : b;
        put(GM_TRADE_CHILD_PLAYER_OFFER, 0x14, 0, rowH);
        put(GM_TRADE_CHILD_GOLD_PLAYER, 0x18, 0, b);
        down(rowH + half);
    }
    put(GM_TRADE_CHILD_CART_PLAYER, 0x114, 0, 0);
    beginRow();
    put(GM_TRADE_CHILD_CANCEL, 0x98, TRADE_BUTTON_WIDTH, 0);
    put(GM_TRADE_CHILD_MODIFY, 0x98, TRADE_BUTTON_WIDTH, 0);
    put(GM_TRADE_CHILD_ACCEPT, 0x198 & lastInRow, TRADE_BUTTON_WIDTH, 0);
    endRow();
}

void GmTrade::OnClientChange(const FrameClientChangedRecord* r) {
    if (r)
        Place(false, r->clientWidth, r->clientHeight, nullptr);
}

void GmTrade::OnSize(const FrameSizeQuery* q) {
    if (!q || !q->result)
        return;
    FrameSizeF occupied = {0, 0};
    Place(true, q->availWidth, q->availHeight, &occupied);
    *q->result = occupied;
}

}  // namespace

// Handles the messages that need an answer even without an instance, and passes the rest on to
// UiCtlInstance. trade is null when the frame holds no object, so each use tests it first. The
// cast goes through CUiCtl and is unchecked: this procedure must only serve frames whose object is
// a GmTrade.
int GmDlgTradeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    GmTrade* trade = hdr->frameId && hdr->param && *hdr->param
                         ? static_cast<GmTrade*>(static_cast<CUiCtl*>(*hdr->param))
                         : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_POPUP_ACTIVE:
            return 0;
        case FRAME_MSG_CLOSE_QUERY:
            // The window never lets itself be closed: it asks to leave the
            // trade and goes on the answer.
            if (int* veto = reinterpret_cast<int*>(param2))
                *veto = 1;
            if (trade)
                trade->CloseQuery();
            return 0;
        case GM_TRADE_MSG_VIEW:
            if (hdr->frameId)
                if (unsigned view = FrameGetChild(hdr->frameId, GM_TRADE_CHILD_VIEW))
                    FrameSendMessage(view, CTL_BTN_MSG_CLICK, 0, 0);
            return 0;
        case GM_TRADE_MSG_BUSY: {
            // Busy means that the full view has been opened; a mere invitation counts as 0. The
            // value goes out both through param2 and as the return value.
            const unsigned busy = trade && trade->State() != TRADE_STATE_NONE ? 1 : 0;
            if (uint32_t* out = reinterpret_cast<uint32_t*>(param2))
                *out = busy;
            return (int)busy;
        }
        case GM_TRADE_MSG_PARTNER:
            if (uint32_t* out = reinterpret_cast<uint32_t*>(param2))
                *out = trade ? trade->Partner() : 0;
            return 0;
        case GM_TRADE_MSG_GET_STATE:
            // The caller's buffer must hold two 32-bit values: the state, then the pending
            // request.
            if (uint32_t* out = reinterpret_cast<uint32_t*>(param2)) {
                out[0] = trade ? trade->State() : TRADE_STATE_NONE;
                out[1] = trade ? trade->Transaction() : TRADE_TRANSACT_NONE;
            }
            return 0;
        case FRAME_MSG_CLIENT_CHANGED:
            if (trade)
                trade->OnClientChange(reinterpret_cast<const FrameClientChangedRecord*>(param1));
            // Goes on to UiCtlInstance after placing the children, whereas the size query below is
            // fully answered here once there is an instance.
            break;
        case FRAME_MSG_SIZE_QUERY:
            if (trade) {
                trade->OnSize(reinterpret_cast<const FrameSizeQuery*>(param1));
                return 0;
            }
            break;
        default:
            break;
    }
    return UiCtlInstance<GmTrade>(hdr, param1, param2);
}
