// Player trade window over the trade client and the test game server
// playing the partner: the main road from the invitation to the completed
// exchange (with "trade.bmp" of the trading view), one request at a time,
// a submitted offer withdrawn before its item is removed, refused and
// late additions, the acceptance question dropped when the partner
// changes the offer, a request the trade client does not send, closing
// with and without an open trade, and the texts that name the partner.
#include <gtest/gtest.h>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/framenc.h"
#include "engine/text/text.h"
#include "net/msg/msgconn.h"
#include "qv/char/cli/charclion.h"
#include "qv/trade/cli/tradecli.h"
#include "qv/trade/cli/tradecliint.h"
#include "qv/ui/game/gmgold.h"
#include "qv/ui/game/gmgoldedit.h"
#include "qv/ui/game/gmtrade.h"
#include "qv/ui/game/gmtradecart.h"
#include "qv/ui/uictl.h"
#include "tests/qv/ui/game/gmtradetest.h"

namespace {

// The last amount the partner's gold display was given.
uint32_t s_tradePartnerGold = 0xFFFFFFFFu;
int TradePartnerGoldRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->frameId && hdr->msgId == GM_GOLD_MSG_SET_AMOUNT)
        s_tradePartnerGold = (uint32_t)param1;
    return FrameDefProc(hdr, param1, param2);
}

class QvUiGmTrade : public GmTradeUiTest {
protected:
    enum : unsigned { SEND_ECHO = 0, SEND_LEAVE = 1, SEND_ADD = 2, SEND_GOLD = 3, SEND_UNACCEPT = 4,
                      SEND_REMOVE = 5, SEND_UNSUBMIT = 6, SEND_ACCEPT = 7 };

    // Runs the client (flushing what it sends) until cond holds.
    bool Until(const std::function<bool()>& cond) {
        return m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            Step(1);
            return cond();
        });
    }
    unsigned Window(bool invited) {
        m_create = {invited ? 1u : 0u, PARTNER};
        const unsigned window = Create("trade", GmDlgTradeProc, {20, 60, 460, 700}, 0, &m_create);
        FramePushClass(window, UiCtlDlgProc, 0);
        Step();
        return window;
    }
    // An open trade the partner invited to, its trading view shown.
    unsigned Open() {
        m_server.SendTradeInvite(PARTNER);
        EXPECT_TRUE(Until([&] { return m_server.Count(SEND_ECHO) == 1; }));
        const unsigned window = Window(true);
        Press(FrameGetChild(window, GM_TRADE_CHILD_VIEW));
        return window;
    }
    unsigned State(unsigned window) {
        uint32_t out[2] = {};
        FrameSendMessage(window, GM_TRADE_MSG_GET_STATE, 0, (uintptr_t)out);
        return out[0];
    }
    unsigned Pending(unsigned window) {
        uint32_t out[2] = {};
        FrameSendMessage(window, GM_TRADE_MSG_GET_STATE, 0, (uintptr_t)out);
        return out[1];
    }
    unsigned Child(unsigned window, unsigned code) { return FrameGetChild(window, code); }
    // A button pressed as a user would: the pointer comes onto it from
    // outside the window, then a click.
    void Press(unsigned button) {
        ASSERT_NE(0u, button);
        const FramePointF p = CentreOf(button);
        MouseMove(5.0f, p.y);
        MouseMove(p.x, p.y);
        Click(button);
        Step();
    }
    // The player drags an item from the bags onto the first free slot of
    // the own cart.
    void SlotPut(unsigned window, uint32_t item) {
        unsigned free = 0;
        for (unsigned i = 0; i < GM_TRADE_CART_SLOTS && !free; ++i)
            if (!CartItem(window, GM_TRADE_CHILD_CART_PLAYER, i))
                free = CartSlot(window, GM_TRADE_CHILD_CART_PLAYER, i);
        ASSERT_NE(0u, free);
        Drag(item, free);
    }
    // A double click on a slot of the own cart (taking its item out).
    void DoubleClickSlot(unsigned window, unsigned index) {
        const FramePointF p = CentreOf(CartSlot(window, GM_TRADE_CHILD_CART_PLAYER, index));
        MouseDown(0, p.x, p.y);
        MouseUp(0, p.x, p.y);
        MouseDownMsg(WM_LBUTTONDBLCLK, MK_LBUTTON, p.x, p.y);
        MouseUpMsg(WM_LBUTTONUP, MK_LBUTTON, p.x, p.y);
        Step();
    }
    bool Enabled(unsigned window, unsigned code) { return FrameIsEnabled(Child(window, code)); }
    unsigned CartSlot(unsigned window, unsigned cartCode, unsigned index) {
        unsigned frame = 0;
        FrameSendMessage(FrameGetChild(Child(window, cartCode), GM_TRADE_CART_CHILD_LIST), 75, index,
                         (uintptr_t)&frame);
        return frame;
    }
    uint32_t CartItem(unsigned window, unsigned cartCode, unsigned index) {
        uint32_t out[2] = {};
        FrameSendMessage(Child(window, cartCode), GM_TRADE_CART_MSG_GET_ITEM, index, (uintptr_t)out);
        return out[0];
    }
    // The player puts an item in and the server agrees.
    void Offer(unsigned window, uint32_t item, unsigned index) {
        const unsigned adds = m_server.Count(SEND_ADD);
        (void)index;
        SlotPut(window, item);
        ASSERT_TRUE(Until([&] { return m_server.Count(SEND_ADD) == adds + 1 && !Pending(window); }));
    }
    // The player types the gold into the editor and presses the button.
    void Submit(unsigned window, uint32_t gold) {
        const unsigned editor = Child(window, GM_TRADE_CHILD_GOLD_PLAYER);
        const std::pair<unsigned, uint32_t> parts[] = {{GM_GOLD_EDIT_CHILD_PLATINUM, gold / 1000},
                                                       {GM_GOLD_EDIT_CHILD_GOLD, gold % 1000}};
        for (const auto& part : parts) {
            Click(FrameGetChild(editor, part.first));
            for (unsigned i = 0; i < 6; ++i)
                Key(SCAN_BACKSPACE);
            Type(std::to_wstring(part.second).c_str());
            Step();
        }
        uint32_t typed = 0;
        FrameSendMessage(Child(window, GM_TRADE_CHILD_GOLD_PLAYER), GM_GOLD_EDIT_MSG_GET_VALUE, (uintptr_t)&typed, 0);
        ASSERT_EQ(gold, typed);
        Press(Child(window, GM_TRADE_CHILD_MODIFY));
        ASSERT_TRUE(Until([&] { return State(window) == TRADE_STATE_SUBMITTED && !Pending(window); }));
    }
    // The partner's item, then its submit with its gold, which the
    // partner's gold display shows.
    void PartnerSubmits(unsigned window, uint32_t gold = PARTNER_GOLD) {
        const unsigned display = Child(window, GM_TRADE_CHILD_GOLD_PARTNER);
        ASSERT_NE(0u, display);
        if (!FrameHasClass(display, TradePartnerGoldRecorder))
            FramePushClass(display, TradePartnerGoldRecorder, 0);
        s_tradePartnerGold = 0xFFFFFFFFu;
        m_server.SendTradePartnerItem(PARTNER_ITEM, 1);
        m_server.SendTradeStatus(1);
        m_server.SendTradePartnerSubmitted(gold);
        ASSERT_TRUE(Until([&] { return CartItem(window, GM_TRADE_CHILD_CART_PARTNER, 0) == PARTNER_ITEM; }));
        EXPECT_EQ(gold, s_tradePartnerGold);
    }
    std::vector<unsigned> Sends() {
        std::vector<unsigned> ids;
        for (const auto& m : m_server.Messages())
            if (m.id >= SEND_LEAVE && m.id <= SEND_ACCEPT)
                ids.push_back(m.id);
        return ids;
    }

    GmTradeCreate m_create = {};
};

TEST_F(QvUiGmTrade, MainRoad) {
    Gold(5000, 0);
    m_server.AnswerTradeRequests(0);
    m_notifications.clear();
    const unsigned window = Open();
    EXPECT_EQ(1u, Heard(window, GM_TRADE_NOTIFY_VIEW).size());
    EXPECT_EQ((unsigned)TRADE_STATE_OFFERING, State(window));
    EXPECT_FALSE(FrameIsShown(Child(window, GM_TRADE_CHILD_CART_PARTNER)));

    PartnerSubmits(window);
    EXPECT_FALSE(Enabled(window, GM_TRADE_CHILD_ACCEPT)) << "the player has not submitted";
    Offer(window, FIRST_SINGLE, 0);
    EXPECT_EQ(FIRST_SINGLE, CartItem(window, GM_TRADE_CHILD_CART_PLAYER, 0));
    Submit(window, 1200);
    EXPECT_EQ(1200u, m_server.Last(SEND_GOLD).U32(4));
    EXPECT_TRUE(Enabled(window, GM_TRADE_CHILD_ACCEPT));
    EXPECT_FALSE(Enabled(window, GM_TRADE_CHILD_GOLD_PLAYER));

    // The partner changes the offer: its later offers carry the warning.
    m_server.SendTradePartnerWithdrew();
    ASSERT_TRUE(Until([&] { return !FrameIsShown(Child(window, GM_TRADE_CHILD_CART_PARTNER)); }));
    EXPECT_FALSE(Enabled(window, GM_TRADE_CHILD_ACCEPT));
    PartnerSubmits(window);
    EXPECT_TRUE(FrameIsShown(Child(window, GM_TRADE_CHILD_WARN_MODIFIED)));
    const std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "trade.bmp"));
    // The submitted cart's cover lies over its slots only, not over what
    // is above the cart.
    const FramePointF emptySlot = CentreOf(CartSlot(window, GM_TRADE_CHILD_CART_PLAYER, 3));
    const FrameRectF cartRect = RectOf(Child(window, GM_TRADE_CHILD_CART_PLAYER));
    const FrameRectF partnerText = RectOf(Child(window, GM_TRADE_CHILD_PARTNER_OFFER));
    EXPECT_NE(PixelAt(screen, emptySlot.x, emptySlot.y), PixelAt(screen, emptySlot.x, cartRect.y1 + 4))
        << "the cover reaches above the player's cart";
    EXPECT_NE(PixelAt(screen, emptySlot.x, emptySlot.y), PixelAt(screen, emptySlot.x, partnerText.y1 + 4))
        << "the cover reaches above the window";
    Press(Child(window, GM_TRADE_CHILD_ACCEPT));
    ASSERT_TRUE(Until([&] { return State(window) == TRADE_STATE_ACCEPTED && !Pending(window); }))
        << "state " << State(window) << " pending " << Pending(window) << " box "
        << Child(window, GM_TRADE_CHILD_CONFIRM) << " sent " << m_server.Count(SEND_ACCEPT);
    EXPECT_EQ(1u, m_server.Count(SEND_ACCEPT));

    // The exchange runs: nothing comes out of the player's cart any more.
    m_server.SendTradeResult(3);
    ASSERT_TRUE(Until([&] { return State(window) == TRADE_STATE_EXCHANGING; }));
    DoubleClickSlot(window, 0);
    EXPECT_EQ(FIRST_SINGLE, CartItem(window, GM_TRADE_CHILD_CART_PLAYER, 0));

    m_notifications.clear();
    m_server.SendTradeComplete();
    ASSERT_TRUE(Until([&] { return !FrameIsValid(window); }));
    EXPECT_TRUE(Played(GM_TRADE_SOUND_DONE));
    unsigned tradeLines = 0;
    for (const auto& line : s_chat)
        tradeLines += line.first == GM_TRADE_CHAT_TYPE;
    EXPECT_EQ(2u, tradeLines) << "the partner's and the player's offers";
    EXPECT_EQ((std::vector<unsigned>{SEND_ADD, SEND_GOLD, SEND_ACCEPT}), Sends());
}

// Items that leave the player's bags while the offer is submitted: the
// offer is withdrawn first, then the items are removed one request at a
// time, in the order they went.
TEST_F(QvUiGmTrade, WithdrawalThenRemovals) {
    Gold(5000, 0);
    m_server.AnswerTradeRequests(0);
    const unsigned window = Open();
    Offer(window, FIRST_SINGLE, 0);
    Offer(window, FIRST_SINGLE + 1, 1);
    Submit(window, 100);
    m_server.AnswerTradeRequests(-1);
    m_server.ClearMessages();
    Item([&] { m_server.SendWords({336, INV, FIRST_SINGLE}); });
    Item([&] { m_server.SendWords({336, INV, FIRST_SINGLE + 1}); });
    for (unsigned answered = 0; answered < 3; ++answered) {
        ASSERT_TRUE(Until([&] { return Sends().size() == answered + 1; })) << answered;
        m_server.SendTradeResult(0);
    }
    ASSERT_TRUE(Until([&] { return !Pending(window); }));
    EXPECT_EQ((std::vector<unsigned>{SEND_UNSUBMIT, SEND_REMOVE, SEND_REMOVE}), Sends());
    std::vector<uint32_t> removed;
    for (const auto& m : m_server.Messages())
        if (m.id == SEND_REMOVE)
            removed.push_back(m.U32(4));
    EXPECT_EQ((std::vector<uint32_t>{FIRST_SINGLE, FIRST_SINGLE + 1}), removed);
    EXPECT_EQ((unsigned)TRADE_STATE_OFFERING, State(window));
    EXPECT_TRUE(Enabled(window, GM_TRADE_CHILD_MODIFY));
}

// One request at a time: a drop while a request waits goes straight back,
// and a refused addition takes the item back out.
TEST_F(QvUiGmTrade, AdditionsRefusedOrLate) {
    m_server.AnswerTradeRequests(-1);
    const unsigned window = Open();
    SlotPut(window, FIRST_SINGLE);
    ASSERT_TRUE(Until([&] { return m_server.Count(SEND_ADD) == 1; }));
    EXPECT_EQ((unsigned)TRADE_TRANSACT_ADD_ITEM, Pending(window));
    EXPECT_FALSE(Enabled(window, GM_TRADE_CHILD_MODIFY));
    EXPECT_FALSE(Enabled(window, GM_TRADE_CHILD_CANCEL));
    // The cart is disabled meanwhile: a drop does not come in.
    SlotPut(window, FIRST_SINGLE + 1);
    EXPECT_EQ(0u, CartItem(window, GM_TRADE_CHILD_CART_PLAYER, 1));
    EXPECT_EQ(1u, m_server.Count(SEND_ADD));
    // The server refuses the first: it leaves the cart.
    m_server.SendTradeResult(1);
    ASSERT_TRUE(Until([&] { return !Pending(window); }));
    EXPECT_EQ(0u, CartItem(window, GM_TRADE_CHILD_CART_PLAYER, 0));
    EXPECT_TRUE(Enabled(window, GM_TRADE_CHILD_MODIFY));
}

// The acceptance question goes when the partner changes the offer, so the
// changed offer is never accepted unseen.
TEST_F(QvUiGmTrade, QuestionDroppedWhenThePartnerChanges) {
    Item([&] { m_server.SendItemDetail(PARTNER_ITEM + 1, 2, 1, L"", 0x40000000); });
    Gold(5000, 0);
    m_server.AnswerTradeRequests(0);
    const unsigned window = Open();
    m_server.SendTradePartnerItem(PARTNER_ITEM + 1, 1);
    m_server.SendTradePartnerSubmitted(0);
    ASSERT_TRUE(Until([&] { return CartItem(window, GM_TRADE_CHILD_CART_PARTNER, 0) == PARTNER_ITEM + 1; }));
    Submit(window, 10);
    Press(Child(window, GM_TRADE_CHILD_ACCEPT));
    Step();
    const unsigned box = Child(window, GM_TRADE_CHILD_CONFIRM);
    ASSERT_NE(0u, box) << "an item with an extra text is asked about";
    m_server.SendTradePartnerWithdrew();
    ASSERT_TRUE(Until([&] { return !FrameIsValid(box); }));
    ASSERT_TRUE(m_session->SyncWithServer(m_server));
    EXPECT_EQ(0u, m_server.Count(SEND_ACCEPT));
    EXPECT_EQ((unsigned)TRADE_STATE_SUBMITTED, State(window));
}

// A request the trade client does not send leaves nothing pending: here
// the trade client holds a gold offer out already.
TEST_F(QvUiGmTrade, RequestNotSentLeavesTheControlsUsable) {
    const unsigned window = Open();
    TradeCliGetContext()->flags |= TRADE_FLAG_GOLD;
    m_server.SendTradePartnerSubmitted(0);
    ASSERT_TRUE(Until([&] { return FrameIsShown(Child(window, GM_TRADE_CHILD_CART_PARTNER)); }));
    Press(Child(window, GM_TRADE_CHILD_MODIFY));
    Step();
    EXPECT_EQ((unsigned)TRADE_TRANSACT_NONE, Pending(window));
    EXPECT_EQ((unsigned)TRADE_STATE_OFFERING, State(window));
    EXPECT_TRUE(Enabled(window, GM_TRADE_CHILD_MODIFY));
    EXPECT_TRUE(Enabled(window, GM_TRADE_CHILD_CANCEL));
    ASSERT_TRUE(m_session->SyncWithServer(m_server));
    EXPECT_EQ(0u, m_server.Count(SEND_GOLD));
}

TEST_F(QvUiGmTrade, ClosingWithAndWithoutATrade) {
    // No trade open: the close goes at once (no answer would come).
    const unsigned lone = Window(false);
    Press(Child(lone, GM_TRADE_CHILD_CANCEL));
    EXPECT_FALSE(FrameIsValid(lone));
    EXPECT_TRUE(Played(GM_TRADE_SOUND_CLOSED));

    // In the prompt of an open trade the close sends the leave request and
    // the window stays until the answer.
    m_server.AnswerTradeRequests(-1);
    m_server.SendTradeInvite(PARTNER);
    ASSERT_TRUE(Until([&] { return m_server.Count(SEND_ECHO) == 1; }));
    const unsigned window = Window(true);
    Press(Child(window, GM_TRADE_CHILD_DECLINE));
    ASSERT_TRUE(Until([&] { return m_server.Count(SEND_LEAVE) == 1; }));
    EXPECT_TRUE(FrameIsValid(window));
    EXPECT_FALSE(Enabled(window, GM_TRADE_CHILD_VIEW));
    m_server.SendTradeResult(0);
    ASSERT_TRUE(Until([&] { return !FrameIsValid(window); }));
}

// The partner's name, a coded text of the character client, shows in the
// window's title, the invitation, the "offers:" line and the chat line of
// the completed exchange, whose offer lists the partner's one item once and
// the gold after the list's separator.
// The window asks for no more width than it is offered, the invitation
// and the trading view alike: their buttons stand in one row under the
// text and the carts, beside the width above them, not after it.
TEST_F(QvUiGmTrade, AsksNoWiderThanItIsOffered) {
    Gold(5000, 0);
    m_server.AnswerTradeRequests(0);
    m_server.SendTradeInvite(PARTNER);
    ASSERT_TRUE(Until([&] { return m_server.Count(SEND_ECHO) == 1; }));
    const unsigned window = Window(true);
    // Offered more than the content needs (the carts' slots in a row
    // take about 400), the window takes what it is offered at most.
    auto expectFits = [&](const char* view) {
        for (float w : {440.0f, 600.0f}) {
            const FrameSizeF offered = {w, 640.0f};
            const FrameSizeF asked = FrameCalcDims(window, &offered);
            EXPECT_LE(asked.w, w) << view;
            EXPECT_GT(asked.w, 0.0f) << view;
            EXPECT_LE(asked.h, offered.h) << view;
        }
    };
    expectFits("the invitation");
    Press(Child(window, GM_TRADE_CHILD_VIEW));
    ASSERT_EQ((unsigned)TRADE_STATE_OFFERING, State(window));
    expectFits("the trading view");
}

TEST_F(QvUiGmTrade, TextsNameThePartner) {
    Item([&] { m_server.SendItemDetail(PARTNER_ITEM, 2, 1, TextEncodeId(5002)); });
    CharCliOnPlayerName(PARTNER, L"Tamsin Greave");
    Gold(5000, 0);
    m_server.AnswerTradeRequests(0);

    m_server.SendTradeInvite(PARTNER);
    ASSERT_TRUE(Until([&] { return m_server.Count(SEND_ECHO) == 1; }));
    const unsigned window = Window(true);
    const unsigned prompt = Child(window, GM_TRADE_CHILD_PROMPT);
    ASSERT_TRUE(Until([&] { return !TextOf(prompt).empty() && FrameGetTitle(window)[0]; }));
    EXPECT_EQ(L"Tamsin Greave invites you to trade.", TextOf(prompt));
    EXPECT_EQ(std::wstring(L"Trade with Tamsin Greave"), FrameGetTitle(window));
    Press(Child(window, GM_TRADE_CHILD_VIEW));
    const unsigned offers = Child(window, GM_TRADE_CHILD_PARTNER_OFFER);
    ASSERT_TRUE(Until([&] { return !TextOf(offers).empty(); }));
    EXPECT_EQ(L"Tamsin Greave offers:", TextOf(offers));

    PartnerSubmits(window, 250);
    Submit(window, 0);
    Press(Child(window, GM_TRADE_CHILD_ACCEPT));
    ASSERT_TRUE(Until([&] { return State(window) == TRADE_STATE_ACCEPTED && !Pending(window); }));
    s_chat.clear();
    m_server.SendTradeResult(3);
    m_server.SendTradeComplete();
    ASSERT_TRUE(Until([&] { return !FrameIsValid(window); }));
    ASSERT_EQ(1u, s_chat.size()) << "the partner's offer only (the player gave nothing)";
    EXPECT_EQ((unsigned)GM_TRADE_CHAT_TYPE, s_chat[0].first);
    struct Decoded {
        std::wstring text;
        bool done = false;
    } line;
    TextDecodeAsync(s_chat[0].second.c_str(), [](void* p, const wchar_t* text) {
        static_cast<Decoded*>(p)->text = text ? text : L"";
        static_cast<Decoded*>(p)->done = true;
    }, &line);
    ASSERT_TRUE(Until([&] { return line.done; }));
    EXPECT_EQ(0u, line.text.find(L"Tamsin Greave gave: Bronze Shield, ")) << std::string(line.text.begin(), line.text.end());
    EXPECT_EQ(std::wstring::npos, line.text.find(L"Bronze Shield", 25)) << "the one item once";
}

}  // namespace
