// The trader pages in the merchant window of the real game view, the
// character and item clients fed by the test game server, driven by clicks;
// what the client sends (82, 83, 81) is decoded on the server.  The main
// roads: a price list fills the buy rows (0 reads as "price unknown"), a
// quote is asked for the selected good (83), shown and bought at exactly
// that price (81); the sell page asks the prices of what it shows (83 with
// the price-list flag, 16 at a time), quotes and sells one batch.  Giving
// a quote up sends one 82; error 10 removes the good, also when it answers
// the purchase; profession buttons filter a trader's goods; the sell
// filter is a table of cases.
#include "tests/qv/ui/game/vendor/vnpagetest.h"

#include "qv/ui/game/vendor/vntradebuy.h"
#include "qv/ui/game/vendor/vntradesell.h"

namespace {

enum : uint32_t {
    VNT_GOOD_A = 500,
    VNT_GOOD_B = 501,
    VNT_GOOD_C = 502,
    VNT_GOOD_D = 503,
    VNT_TYPE = 14,               // the trader type whose sell filter takes items of type 14
    VNT_TYPE_OTHER = 2,
};

class QvUiVendorTrader : public VnPageScreenTest {
protected:
    void MoreStrings(std::vector<std::wstring>& strings) override {
        strings[1049] = L"Trader";
        strings[1050] = L"Request Quote";
        strings[1051] = L"Choose an item to get a quote.";
        strings[1052] = L"Ask the trader for a price.";
        strings[1053] = L"Price:";
        strings[1054] = L"Ask";
        strings[1056] = L"Sell to Trader";
        strings[1057] = L"Request Quote";
        strings[1058] = L"Choose an item to sell.";
        strings[1059] = L"Ask the trader for a price.";
        strings[1062] = L"Offer:";
        strings[1063] = L"Ask";
    }
    void Good(uint32_t item, unsigned nameId, uint32_t type = VNT_TYPE, uint32_t quantity = 1, uint32_t flags = 0) {
        Define(item, type, quantity, nameId, flags, 10);
    }
    void Subtype(uint32_t item, uint32_t subtype) {
        Item([&] { m_server.SendWords({350, item, subtype}); });
    }
    // The trader named and its pages announced (0xCE {kind, type, batch}).
    void OpenTrader(uint32_t traderType, uint32_t batch, bool buy, bool sell) {
        Deliver({0xC5, VNP_MERCHANT});
        if (buy)
            Deliver({0xCE, CHAR_TRANSACTION_TRADE_BUY, traderType, batch, 0});
        if (sell)
            Deliver({0xCE, CHAR_TRANSACTION_TRADE_SELL, traderType, batch, 0});
        Step();
    }
    void Prices(uint32_t kind, const std::vector<uint32_t>& items, const std::vector<uint32_t>& prices) {
        const unsigned seen = Seen();
        m_server.SendTraderPrices(kind, items, prices);
        ASSERT_TRUE(m_session->RunUntil([&] { return Seen() >= seen + 1 + (unsigned)(items.size() + 15) / 16 +
                                                                   (unsigned)(prices.size() + 15) / 16; }));
        Step();
    }
    void Quote(uint32_t item, uint32_t price) {
        Deliver({0xF8, item, price});
        Step();
    }
    unsigned BuyRow(unsigned page, uint32_t item) const {
        return CtlFrameListGetItemFrameId(ListOf(page, VN_TBUY_CHILD_LIST), item);
    }
    bool Arrived(unsigned msgId, unsigned count) {
        return m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Count(msgId) >= count;
        });
    }
    void Synced() { ASSERT_TRUE(m_session->SyncWithServer(m_server)); }
    static bool Shown(unsigned frame) { return frame && FrameIsShown(frame); }
    static uint32_t ColorOf(unsigned text) {
        uint32_t color = 0;
        FrameSendMessage(text, CTLTEXT_MSG_GET_COLOR, 0, (uintptr_t)&color);
        return color;
    }
};

}  // namespace

// The sell filter by trader type: the item's type, its flags (0x100 never
// sold, 0x20, 0x20000, 0x800000) and, for type 10, its colour word (14
// without a colour code: not taken); a component without a 603 code reads
// 46 there and is not taken by trader 257.
TEST_F(QvUiVendorTrader, SellFilterTable) {
    struct {
        uint32_t item, type, flags, trader;
        bool hidden;
    } cases[] = {
        {700, 11, 0x20, 11, false},      {701, 11, 0x120, 11, true},    {702, 11, 0, 11, true},
        {703, 11, 0x20000, 258, false},  {704, 11, 0x20020, 258, true}, {705, 14, 0, 14, false},
        {706, 2, 0, 14, true},           {707, 31, 0, 31, false},       {708, 8, 0, 257, true},
        {709, 8, 0x800000, 257, true},   {710, 14, 0, 99, true},        {711, 10, 0x100, 10, true},
        {712, 10, 0, 10, true},
    };
    for (const auto& c : cases)
        Define(c.item, c.type, 1, VNP_TEXT_STONE, c.flags, 10);
    for (const auto& c : cases)
        EXPECT_EQ(c.hidden, VnTradeSellFilter(c.item, reinterpret_cast<void*>((uintptr_t)c.trader)))
            << "item " << c.item << " at trader " << c.trader;
    EXPECT_TRUE(VnTradeSellFilter(0xFFFF0, reinterpret_cast<void*>((uintptr_t)14)));
}

// The buy road: the price list fills the rows (A 30 gold, B unknown);
// selecting A and asking sends 83 {12, 0, no gold, no items, {A}}; a quote
// for another good is ignored; A's quote of 40 shows in the detail and
// "BtnBuy" buys at 40: 81 {12, 40, {}, 0, {A}}.  The answer plays the sound,
// the row keeps the quoted price and the page is idle again.
TEST_F(QvUiVendorTrader, BuyAtTheQuotedPrice) {
    Good(VNT_GOOD_A, VNP_TEXT_SWORD);
    Good(VNT_GOOD_B, VNP_TEXT_SHIELD);
    Gold(100);
    OpenTrader(0, 1, true, false);
    const unsigned page = Page(0);
    ASSERT_TRUE(page);
    ASSERT_TRUE(FrameHasClass(page, VnTradeBuyPageProc));
    EXPECT_EQ((unsigned)VN_TBUY_STATE_IDLE, VnTradeBuyGetState(page));
    Prices(CHAR_TRANSACTION_TRADE_BUY, {VNT_GOOD_A, VNT_GOOD_B}, {30, 0});
    const unsigned rowA = BuyRow(page, VNT_GOOD_A), rowB = BuyRow(page, VNT_GOOD_B);
    ASSERT_TRUE(rowA && rowB);
    EXPECT_TRUE(Shown(FrameGetChild(rowA, VN_TRADE_ITEM_CHILD_GOLD)));
    EXPECT_FALSE(Shown(FrameGetChild(rowA, VN_TRADE_ITEM_CHILD_GOLD_UNKNOWN)));
    EXPECT_EQ(30u, GoldShown(FrameGetChild(rowA, VN_TRADE_ITEM_CHILD_GOLD)));
    EXPECT_FALSE(Shown(FrameGetChild(rowB, VN_TRADE_ITEM_CHILD_GOLD)));
    EXPECT_TRUE(Shown(FrameGetChild(rowB, VN_TRADE_ITEM_CHILD_GOLD_UNKNOWN)));
    EXPECT_EQ(L"Ask", TextOf(FrameGetChild(rowB, VN_TRADE_ITEM_CHILD_GOLD_UNKNOWN)));

    const unsigned request = FrameGetChild(page, VN_TBUY_CHILD_REQUEST), buy = FrameGetChild(page, VN_TBUY_CHILD_BUY);
    Click(rowA);
    Step();
    ASSERT_TRUE(FrameIsEnabled(request));
    Click(request);
    ASSERT_TRUE(Arrived(83, 1));
    const TestGameServer::QuoteRequest q = TestGameServer::DecodeQuoteRequest(m_server.Last(83));
    EXPECT_EQ((uint32_t)CHAR_TRANSACTION_TRADE_BUY, q.kind);
    EXPECT_EQ(0u, q.priceList);
    EXPECT_TRUE(q.giveIds.empty());
    EXPECT_EQ(std::vector<uint32_t>{VNT_GOOD_A}, q.recvIds);
    EXPECT_EQ((unsigned)VN_TBUY_STATE_REQUESTING_QUOTE, VnTradeBuyGetState(page));
    EXPECT_FALSE(FrameIsEnabled(request));

    Quote(VNT_GOOD_B, 5);
    EXPECT_EQ((unsigned)VN_TBUY_STATE_REQUESTING_QUOTE, VnTradeBuyGetState(page));
    Quote(VNT_GOOD_A, 40);
    ASSERT_EQ((unsigned)VN_TBUY_STATE_HAVE_QUOTE, VnTradeBuyGetState(page));
    const unsigned detail = FrameGetChild(page, VN_TBUY_CHILD_DETAIL);
    EXPECT_TRUE(Shown(detail));
    EXPECT_EQ((uint32_t)VNT_GOOD_A, VnItemGetItemId(detail));
    EXPECT_EQ(40u, GoldShown(FrameGetChild(detail, VN_TRADE_ITEM_CHILD_GOLD)));
    EXPECT_FALSE(Shown(request));
    EXPECT_TRUE(FrameIsEnabled(buy));

    m_server.ScriptTransactionAnswers(0);
    Click(buy);
    ASSERT_TRUE(Sent(1));
    const TestGameServer::Transaction t = LastTransaction();
    EXPECT_EQ(0x51u, t.msgId);
    EXPECT_EQ((uint32_t)CHAR_TRANSACTION_TRADE_BUY, t.kind);
    EXPECT_EQ(40u, t.goldGiven);
    EXPECT_EQ(std::vector<uint32_t>{VNT_GOOD_A}, t.recvIds);
    ASSERT_TRUE(m_session->RunUntil([&] { return !Sounds().empty(); }));
    Step();
    EXPECT_EQ(std::vector<std::wstring>{SoundName(VN_TRADE_SOUND_DONE)}, Sounds());
    EXPECT_EQ((unsigned)VN_TBUY_STATE_IDLE, VnTradeBuyGetState(page));
    EXPECT_EQ(40u, GoldShown(FrameGetChild(rowA, VN_TRADE_ITEM_CHILD_GOLD)));
    EXPECT_FALSE(Shown(detail));
    Synced();
    EXPECT_EQ(0u, m_server.Count(82));
}

// Giving a quote up: another selection while a quote is shown sends one
// 82 {12} and shows the request button again; a quote the gold does not
// pay leaves "BtnBuy" off until gold arrives.  Error 10 answering a quote
// request removes the good; error 10 answering the purchase removes it
// too (not an assertion).  Closing the window while a quote is requested
// sends one 82.
TEST_F(QvUiVendorTrader, CancelsAndTheGoneGood) {
    Good(VNT_GOOD_A, VNP_TEXT_SWORD);
    Good(VNT_GOOD_B, VNP_TEXT_SHIELD);
    Good(VNT_GOOD_C, VNP_TEXT_STONE);
    Gold(10);
    OpenTrader(0, 1, true, false);
    const unsigned page = Page(0);
    ASSERT_TRUE(page);
    Prices(CHAR_TRANSACTION_TRADE_BUY, {VNT_GOOD_A, VNT_GOOD_B, VNT_GOOD_C}, {30, 30, 30});
    const unsigned request = FrameGetChild(page, VN_TBUY_CHILD_REQUEST), buy = FrameGetChild(page, VN_TBUY_CHILD_BUY);

    Click(BuyRow(page, VNT_GOOD_A));
    Step();
    Click(request);
    ASSERT_TRUE(Arrived(83, 1));
    Quote(VNT_GOOD_A, 30);
    ASSERT_EQ((unsigned)VN_TBUY_STATE_HAVE_QUOTE, VnTradeBuyGetState(page));
    EXPECT_FALSE(FrameIsEnabled(buy));
    Gold(30);
    Step();
    EXPECT_TRUE(FrameIsEnabled(buy));

    Click(BuyRow(page, VNT_GOOD_B));
    ASSERT_TRUE(Arrived(82, 1));
    Synced();
    EXPECT_EQ(1u, m_server.Count(82));
    EXPECT_EQ((uint32_t)CHAR_TRANSACTION_TRADE_BUY, m_server.Last(82).U32(4));
    EXPECT_EQ((unsigned)VN_TBUY_STATE_IDLE, VnTradeBuyGetState(page));
    EXPECT_TRUE(Shown(request));
    EXPECT_TRUE(FrameIsEnabled(request));

    // B is gone while its quote is asked for.
    Click(request);
    ASSERT_TRUE(Arrived(83, 2));
    Deliver({0xC7, CHAR_TRANSACTION_TRADE_BUY, VN_TRADE_ERROR_GONE});
    Step();
    EXPECT_EQ(0u, BuyRow(page, VNT_GOOD_B));
    EXPECT_TRUE(HasText(ErrorText(page, VN_TBUY_CHILD_ERROR), 1055));
    EXPECT_EQ((unsigned)VN_TBUY_STATE_IDLE, VnTradeBuyGetState(page));

    // A is gone when the purchase reaches the trader.  (The error text
    // stands over the list: the selection and the request go by message.)
    CtlFrameListSelectItem(ListOf(page, VN_TBUY_CHILD_LIST), VNT_GOOD_A);
    Step();
    ASSERT_TRUE(FrameIsEnabled(request));
    CtlSend70(request);
    ASSERT_TRUE(Arrived(83, 3));
    Quote(VNT_GOOD_A, 30);
    ASSERT_TRUE(FrameIsEnabled(buy));
    CtlSend70(buy);
    ASSERT_TRUE(Sent(1));
    ASSERT_EQ((unsigned)VN_TBUY_STATE_TRANSACTING, VnTradeBuyGetState(page));
    Deliver({0xC7, CHAR_TRANSACTION_TRADE_BUY, VN_TRADE_ERROR_GONE});
    Step();
    EXPECT_EQ(0u, BuyRow(page, VNT_GOOD_A));
    EXPECT_EQ((unsigned)VN_TBUY_STATE_IDLE, VnTradeBuyGetState(page));
    EXPECT_TRUE(Sounds().empty());

    // Closing while a quote is asked for.
    Synced();
    const unsigned cancels = m_server.Count(82);
    CtlFrameListSelectItem(ListOf(page, VN_TBUY_CHILD_LIST), VNT_GOOD_C);
    Step();
    CtlSend70(request);
    ASSERT_TRUE(Arrived(83, 4));
    CtlSend70(FrameGetChild(page, VN_TBUY_CHILD_EXIT));
    Step();
    EXPECT_EQ(0u, Window());
    ASSERT_TRUE(Arrived(82, cancels + 1));
    Synced();
    EXPECT_EQ(cancels + 1, m_server.Count(82));
}

// A trader of type 257: the profession buttons, the character's own
// (profession 1, "profBtn0") checked at the price list and the goods of
// that profession shown; "profBtn10" (profession 0) shows the goods of no
// profession (subtype 0 or 11).  Writes "vendor_trader.bmp".
TEST_F(QvUiVendorTrader, ProfessionButtonsFilterTheGoods) {
    Good(VNT_GOOD_A, VNP_TEXT_SWORD);
    Good(VNT_GOOD_B, VNP_TEXT_SHIELD);
    Good(VNT_GOOD_C, VNP_TEXT_STONE);
    Good(VNT_GOOD_D, VNP_TEXT_SALVE);
    Subtype(VNT_GOOD_A, 1);
    Subtype(VNT_GOOD_B, 3);
    Subtype(VNT_GOOD_C, 0);     // D keeps 11, no profession
    Deliver({0xB8, VNP_AGENT, 1, 0, 0});
    Gold(100);
    OpenTrader(VN_TRADER_TYPE_PROFESSIONS, 1, true, false);
    const unsigned page = Page(0);
    ASSERT_TRUE(page);
    for (unsigned child = VN_TBUY_CHILD_PROF_FIRST; child <= VN_TBUY_CHILD_PROF_LAST; ++child)
        ASSERT_TRUE(FrameHasClass(FrameGetChild(page, child), VnProfessionButtonProc)) << child;
    EXPECT_EQ(0u, VnProfessionButtonGet(FrameGetChild(page, VN_TBUY_CHILD_PROF_LAST)));
    EXPECT_EQ(1u, VnProfessionButtonGet(FrameGetChild(page, VN_TBUY_CHILD_PROF_FIRST)));
    Prices(CHAR_TRANSACTION_TRADE_BUY, {VNT_GOOD_A, VNT_GOOD_B, VNT_GOOD_C, VNT_GOOD_D}, {10, 20, 30, 40});
    const unsigned list = ListOf(page, VN_TBUY_CHILD_LIST);
    int checked = 0;
    FrameSendMessage(FrameGetChild(page, VN_TBUY_CHILD_PROF_FIRST), CTL_BTN_MSG_GET_CHECKED, 0, (uintptr_t)&checked);
    EXPECT_TRUE(checked);
    struct {
        unsigned button;
        bool a, b, c, d;
    } cases[] = {{VN_TBUY_CHILD_PROF_FIRST, true, false, false, false},
                 {VN_TBUY_CHILD_PROF_LAST, false, false, true, true},
                 {VN_TBUY_CHILD_PROF_FIRST + 2, false, true, false, false}};
    for (const auto& c : cases) {
        if (c.button != VN_TBUY_CHILD_PROF_FIRST) {
            Click(FrameGetChild(page, c.button));
            Step();
        }
        EXPECT_EQ(c.a, CtlFrameListIsItemShown(list, VNT_GOOD_A)) << c.button;
        EXPECT_EQ(c.b, CtlFrameListIsItemShown(list, VNT_GOOD_B)) << c.button;
        EXPECT_EQ(c.c, CtlFrameListIsItemShown(list, VNT_GOOD_C)) << c.button;
        EXPECT_EQ(c.d, CtlFrameListIsItemShown(list, VNT_GOOD_D)) << c.button;
        if (c.button == VN_TBUY_CHILD_PROF_LAST) {
            SettleTexts();
            EXPECT_TRUE(SaveScreen(Screen(), "vendor_trader.bmp"));
        }
    }
}

// The sell road at batch 10: a stack of 7 reads "0" in red and cannot be
// quoted, 25 reads "2"; an item of another type is not shown and not
// priced.  The page asks the prices of what it shows (83 {13, 1, {X, Y}});
// the price list shows 0 as unknown.  Y is quoted (83 {13, 0, {Y}}) and
// sold at the quote: 81 {13, 0, {Y}, 60}; Y leaving the bag while the sale
// is in flight ends it as done.
TEST_F(QvUiVendorTrader, SellOneBatchAtTheQuote) {
    enum : uint32_t { X = 610, Y = 611, Z = 612 };
    Good(X, VNP_TEXT_ARROWS, VNT_TYPE, 7, VN_BUY_ITEM_FLAG_STACKS);
    Good(Y, VNP_TEXT_STONE, VNT_TYPE, 25, VN_BUY_ITEM_FLAG_STACKS);
    Good(Z, VNP_TEXT_SWORD, VNT_TYPE_OTHER, 1);
    Place(X, VNP_BAG0, 0);
    Place(Y, VNP_BAG0, 1);
    Place(Z, VNP_BAG0, 2);
    OpenTrader(VNT_TYPE, 10, false, true);
    const unsigned page = Page(0);
    ASSERT_TRUE(page);
    ASSERT_TRUE(FrameHasClass(page, VnTradeSellPageProc));
    ASSERT_TRUE(Arrived(83, 1));
    Synced();
    ASSERT_EQ(1u, m_server.Count(83));
    TestGameServer::QuoteRequest q = TestGameServer::DecodeQuoteRequest(m_server.Last(83));
    EXPECT_EQ((uint32_t)CHAR_TRANSACTION_TRADE_SELL, q.kind);
    EXPECT_EQ(1u, q.priceList);
    EXPECT_EQ((std::vector<uint32_t>{X, Y}), q.giveIds);

    const unsigned inventory = FrameGetChild(page, VN_TSELL_CHILD_INVENTORY);
    const unsigned rowX = InventoryItem(inventory, 0, X), rowY = InventoryItem(inventory, 0, Y);
    ASSERT_TRUE(rowX && rowY);
    EXPECT_FALSE(VnPlayerInventoryIsItemShown(inventory, Z));
    const unsigned quantityX = FrameGetChild(rowX, VN_TSELL_ITEM_CHILD_QUANTITY);
    const unsigned quantityY = FrameGetChild(rowY, VN_TSELL_ITEM_CHILD_QUANTITY);
    EXPECT_TRUE(Shown(quantityX));
    EXPECT_EQ(L"x0", TextOf(quantityX));
    EXPECT_EQ(0xFFFC423Bu, ColorOf(quantityX));
    EXPECT_EQ(L"x2", TextOf(quantityY));
    EXPECT_EQ(0xFFFFEAB8u, ColorOf(quantityY));

    Prices(CHAR_TRANSACTION_TRADE_SELL, {X, Y}, {0, 55});
    EXPECT_TRUE(Shown(FrameGetChild(rowX, VN_TRADE_ITEM_CHILD_GOLD_UNKNOWN)));
    EXPECT_EQ(55u, GoldShown(FrameGetChild(rowY, VN_TRADE_ITEM_CHILD_GOLD)));

    const unsigned request = FrameGetChild(page, VN_TSELL_CHILD_REQUEST), sell = FrameGetChild(page, VN_TSELL_CHILD_SELL);
    Click(rowX);
    Step();
    EXPECT_FALSE(FrameIsEnabled(request));
    Click(rowY);
    Step();
    ASSERT_TRUE(FrameIsEnabled(request));
    Click(request);
    ASSERT_TRUE(Arrived(83, 2));
    q = TestGameServer::DecodeQuoteRequest(m_server.Last(83));
    EXPECT_EQ(0u, q.priceList);
    EXPECT_EQ(std::vector<uint32_t>{Y}, q.giveIds);
    Quote(Y, 60);
    ASSERT_EQ((unsigned)VN_TSELL_STATE_HAVE_QUOTE, VnTradeSellGetState(page));
    EXPECT_TRUE(FrameIsEnabled(sell));
    Click(sell);
    ASSERT_TRUE(Sent(1));
    const TestGameServer::Transaction t = LastTransaction();
    EXPECT_EQ(0x51u, t.msgId);
    EXPECT_EQ((uint32_t)CHAR_TRANSACTION_TRADE_SELL, t.kind);
    EXPECT_EQ(std::vector<uint32_t>{Y}, t.giveIds);
    EXPECT_EQ(60u, t.goldReceived);
    EXPECT_EQ((unsigned)VN_TSELL_STATE_TRANSACTING, VnTradeSellGetState(page));

    Item([&] { m_server.SendItemRemove(VNP_INV, Y); });
    Step();
    EXPECT_EQ(std::vector<std::wstring>{SoundName(VN_TRADE_SOUND_DONE)}, Sounds());
    EXPECT_EQ((unsigned)VN_TSELL_STATE_IDLE, VnTradeSellGetState(page));
    // The answer that follows finds nothing pending.
    Deliver({0xCD, CHAR_TRANSACTION_TRADE_SELL});
    Step();
    EXPECT_EQ(1u, Sounds().size());
}

// Twenty sellable items at opening ask their prices in two requests: the
// last 16, then the first 4.
TEST_F(QvUiVendorTrader, TwentyItemsAskTwoPriceRequests) {
    enum : uint32_t { FIRST = 620, BAG1 = 102, BAG1_ITEM = 301 };
    Define(BAG1_ITEM, 0, 1, VNP_TEXT_BAG, 0, 5);
    Item([&] { m_server.SendBag(VNP_INV, ITEM_BAG_TYPE_BASIC, 1, BAG1, 12, BAG1_ITEM); });
    std::vector<uint32_t> all;
    for (uint32_t i = 0; i < 20; ++i) {
        Good(FIRST + i, VNP_TEXT_STONE);
        Place(FIRST + i, i < 12 ? (uint32_t)VNP_BAG0 : (uint32_t)BAG1, i % 12);
        all.push_back(FIRST + i);
    }
    OpenTrader(VNT_TYPE, 1, false, true);
    ASSERT_TRUE(Page(0));
    ASSERT_TRUE(Arrived(83, 2));
    Synced();
    ASSERT_EQ(2u, m_server.Count(83));
    std::vector<TestGameServer::QuoteRequest> sent;
    for (const TestLoginMsg& m : m_server.Messages())
        if (m.id == 83)
            sent.push_back(TestGameServer::DecodeQuoteRequest(m));
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(std::vector<uint32_t>(all.begin() + 4, all.end()), sent[0].giveIds);
    EXPECT_EQ(std::vector<uint32_t>(all.begin(), all.begin() + 4), sent[1].giveIds);
    EXPECT_EQ(1u, sent[0].priceList);
    EXPECT_EQ(1u, sent[1].priceList);
}
