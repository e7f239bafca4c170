// The buy and sell pages in the merchant window of the real game view, the
// character and item clients fed by the test game server, driven by clicks,
// keys and characters; what the client sends is decoded on the server.
// The main road: a good selected, 3 typed into its quantity and "BtnBuy"
// pressed sends 84 {1, 3 x unit, no items, {good}, {3}}; the merchant's
// answer plays the sound and the gold and bags follow.  The quantity limit
// and "BtnBuy" follow the gold carried and the good; a pending purchase
// sends nothing more, an error answer shows its text.  Selling a whole
// stack sends 81, part of one 84; items worth keeping are asked about.
// Prices, limits and the bag tables are tables of cases.
#include "tests/qv/ui/game/vendor/vnpagetest.h"

#include <math.h>

namespace {

enum : uint32_t {
    VNBS_SWORD = 500,           // goods
    VNBS_ARROWS = 501,
    VNBS_SALVE = 600,           // the player's items
    VNBS_QUIVER = 601,
    VNBS_WORN_SWORD = 602,
    VNBS_STONE = 603,
    VNBS_BUNDLE = 604,
    VNBS_TYPE_WEAPON = 2,
    VNBS_TYPE_BUNDLE = 6,
};

class QvUiVendorPages : public VnPageScreenTest {
protected:
    unsigned Detail(unsigned buy) const { return FrameGetChild(buy, VN_BUY_CHILD_DETAIL); }
    static unsigned Quantity(unsigned entry, unsigned childId) { return FrameGetChild(entry, childId); }
    unsigned Row(unsigned buy, uint32_t good) const {
        return CtlFrameListGetItemFrameId(ListOf(buy, VN_BUY_CHILD_LIST), good);
    }
    static uint32_t EntryItem(unsigned entry) { return VnItemGetItemId(entry); }
    // A good of the merchant: defined with its detail, not in an inventory.
    void Good(uint32_t good, unsigned nameId, uint32_t value, uint32_t flags = 0) {
        Define(good, VNBS_TYPE_WEAPON, 1, nameId, flags, value);
    }
    void DoubleClick(unsigned frame) {
        const FramePointF p = CentreOf(frame);
        MouseDown(0, p.x, p.y);
        MouseUp(0, p.x, p.y);
        MouseDownMsg(WM_LBUTTONDBLCLK, MK_LBUTTON, p.x, p.y);
        MouseUpMsg(WM_LBUTTONUP, MK_LBUTTON, p.x, p.y);
        Step();
    }
    // Everything the client sent has reached the server.
    void Synced() { ASSERT_TRUE(m_session->SyncWithServer(m_server)); }
};

}  // namespace

// round(2 x factor x value) in single precision, the 32-bit totals, the
// quantity limits, the bags' preference flags and their image cells.
TEST(QvUiVendorTables, PricesLimitsAndBags) {
    struct {
        float factor;
        uint32_t value;
        bool priced;
        uint32_t unit;
    } prices[] = {
        {1.5f, 10, true, 30}, {0.4f, 3, true, 2},  {1.0f, 0, true, 0},          {0.25f, 1, true, 0},
        {1.0f, 7, true, 14},  {0.75f, 3, true, 4}, {1.0f, 0x1FFFFF, true, 0x3FFFFE},
        {1.0f, 0x200000, false, 0},  {-1.0f, 5, false, 0}, {NAN, 5, false, 0}, {INFINITY, 5, false, 0},
    };
    for (const auto& c : prices) {
        uint32_t unit = 0xDEAD;
        EXPECT_EQ(c.priced, VnBuyUnitPrice(c.factor, c.value, &unit)) << c.factor << " x " << c.value;
        EXPECT_EQ(c.unit, unit) << c.factor << " x " << c.value;
    }
    struct {
        uint32_t unit, quantity;
        bool fits;
        uint32_t total;
    } totals[] = {{30, 3, true, 90}, {0xFFFFFFFFu, 1, true, 0xFFFFFFFFu}, {0x10000, 0x10000, false, 0},
                  {0x3FFFFF, 250, true, 0x3FFFFF * 250u}, {0, 250, true, 0}};
    for (const auto& c : totals) {
        uint32_t total = 0xDEAD;
        EXPECT_EQ(c.fits, VnPriceTotal(c.unit, c.quantity, &total)) << c.unit << " x " << c.quantity;
        EXPECT_EQ(c.total, total) << c.unit << " x " << c.quantity;
    }
    struct {
        uint32_t gold, unit, flags, limit;
    } limits[] = {
        {100, 30, 0, 3},        {10, 30, 0, 1},        {0, 30, 0, 1},        {100000, 1, 0x80000, 250},
        {100000, 1, 0, 10},     {5, 0, 0, 10},         {5, 0, 0x80000, 250}, {1000, 30, 0x80000, 33},
        {60, 30, 0x80000, 2},
    };
    for (const auto& c : limits)
        EXPECT_EQ(c.limit, VnBuyQuantityLimit(c.gold, c.unit, c.flags)) << c.gold << " / " << c.unit;
    const unsigned prefs[][2] = {{0, 61}, {1, 62}, {2, 63}, {3, 64}, {4, 79}, {5, 93}, {21, 93}, {0xFFFFFFFFu, 93}};
    for (const auto& p : prefs)
        EXPECT_EQ(p[1], VnBagPrefFlag(p[0])) << "bag " << p[0];
    struct {
        unsigned bag;
        bool enabled, checked, pressed;
        unsigned cell;
    } cells[] = {
        {0, true, false, false, 0},  {0, true, true, false, 2},   {0, true, true, true, 3},    {0, false, true, true, 1},
        {4, true, false, true, 1},   {4, true, true, false, 2},   {4, false, false, false, 1}, {1, true, false, false, 4},
        {2, true, true, true, 11},   {3, false, false, false, 13}, {21, true, true, false, 18}, {21, false, true, false, 17},
    };
    for (const auto& c : cells)
        EXPECT_EQ(c.cell, VnBagButtonCell(c.bag, c.enabled, c.checked, c.pressed)) << "bag " << c.bag;
}

// The main road: the merchant's goods at factor 1.5 (30 gold apiece for a
// value of 10), the arrows chosen with a click, 3 typed into the quantity
// and "BtnBuy" pressed: 84 {1, 90, no items, {arrows}, {3}}.  The answer
// (0xCD, the new stack placed, the gold taken) plays the sound, the gold
// display shows 910 and the sell page lists the new stack.  Writes
// "merchant.bmp" (the goods, the detail with quantity 3 and price 90, the
// gold carried).
TEST_F(QvUiVendorPages, MainRoadBuyThreeArrows) {
    Good(VNBS_SWORD, VNP_TEXT_SWORD, 10);
    Good(VNBS_ARROWS, VNP_TEXT_ARROWS, 10, VN_BUY_ITEM_FLAG_STACKS);
    Gold(1000);
    m_server.ScriptMerchantSales(VNP_INV, VNP_BAG0, VNP_NEW_SLOT, VNP_NEW_ITEMS,
                                 {{VNBS_ARROWS, VNBS_TYPE_WEAPON, 10, VN_BUY_ITEM_FLAG_STACKS,
                                   TextEncodeId(VNP_TEXT_ARROWS)}},
                                 {}, {});
    OpenMerchant({VNBS_SWORD, VNBS_ARROWS}, 1.5f);
    const unsigned buy = Page(0), sell = Page(1);
    ASSERT_TRUE(buy && sell);
    EXPECT_TRUE(FrameHasClass(buy, VnBuyPageProc));
    EXPECT_TRUE(FrameHasClass(sell, VnSellPageProc));
    ASSERT_TRUE(Row(buy, VNBS_SWORD) && Row(buy, VNBS_ARROWS));
    EXPECT_EQ(30u, GoldShown(FrameGetChild(Row(buy, VNBS_SWORD), VN_BUY_ITEM_CHILD_GOLD)));

    // The first good is selected at once; a click chooses the arrows.
    const unsigned detail = Detail(buy), button = FrameGetChild(buy, VN_BUY_CHILD_BUY);
    EXPECT_TRUE(FrameIsShown(detail));
    EXPECT_EQ((uint32_t)VNBS_SWORD, EntryItem(detail));
    Click(Row(buy, VNBS_ARROWS));
    Step();
    ASSERT_EQ((uint32_t)VNBS_ARROWS, EntryItem(detail));
    EXPECT_TRUE(FrameIsEnabled(button));
    const unsigned quantity = Quantity(detail, VN_BUY_ITEM_CHILD_QUANTITY);
    ASSERT_TRUE(FrameIsShown(quantity));
    TypeQuantity(quantity, L"3");
    EXPECT_EQ(3u, VnQuantityGetValue(quantity));
    EXPECT_EQ(90u, GoldShown(FrameGetChild(detail, VN_BUY_ITEM_CHILD_GOLD)));
    EXPECT_EQ(1000u, GoldShown(FrameGetChild(buy, VN_BUY_CHILD_GOLD)));
    SettleTexts();
    EXPECT_TRUE(SaveScreen(Screen(), "merchant.bmp"));

    Click(button);
    ASSERT_TRUE(Sent(1));
    const TestGameServer::Transaction t = LastTransaction();
    EXPECT_EQ(0x54u, t.msgId);
    EXPECT_EQ((uint32_t)CHAR_TRANSACTION_BUY, t.kind);
    EXPECT_EQ(90u, t.goldGiven);
    EXPECT_TRUE(t.giveIds.empty());
    EXPECT_EQ(0u, t.goldReceived);
    EXPECT_EQ(std::vector<uint32_t>{VNBS_ARROWS}, t.recvIds);
    EXPECT_EQ(std::vector<uint32_t>{3}, t.recvCounts);

    ASSERT_TRUE(m_session->RunUntil([&] { return ItemCliGetGold() == 910 && !Sounds().empty(); }));
    Step();
    EXPECT_EQ(std::vector<std::wstring>{SoundName(VN_BUY_SOUND_DONE)}, Sounds());
    EXPECT_EQ(910u, GoldShown(FrameGetChild(buy, VN_BUY_CHILD_GOLD)));
    EXPECT_EQ(0u, FrameGetChild(buy, VN_BUY_CHILD_ERROR));
    const unsigned inventory = FrameGetChild(sell, VN_SELL_CHILD_INVENTORY);
    EXPECT_NE(0u, InventoryItem(inventory, 0, VNP_NEW_ITEMS));
    EXPECT_EQ(3u, ItemCliGetItemQuantity(VNP_NEW_ITEMS));
}

// The quantity limit and "BtnBuy" by the gold carried and the good (factor
// 1: twice the value apiece): below one price the edit keeps 1 and is
// hidden, "BtnBuy" off; stacking goods go to 250, others to 10; a price
// past the rounding's range is no price (logged, "BtnBuy" off); a free good
// is limited by its cap alone.  Gold arriving runs the limit again.
TEST_F(QvUiVendorPages, QuantityLimitsFollowGoldAndGood) {
    enum : uint32_t { PLAIN = 510, STACKING = 511, SINGLE = 512, DEAR = 513, FREE = 514 };
    Good(PLAIN, VNP_TEXT_SWORD, 10);
    Good(STACKING, VNP_TEXT_ARROWS, 1, VN_BUY_ITEM_FLAG_STACKS);
    Good(SINGLE, VNP_TEXT_SHIELD, 1);
    Good(DEAR, VNP_TEXT_STONE, 0x300000);
    Good(FREE, VNP_TEXT_SALVE, 0);
    // The list shows three rows at a time: two merchants.
    struct {
        uint32_t good, gold, most;
        bool buyable;
    } cases[] = {
        {PLAIN, 5, 1, false},       {PLAIN, 100, 5, true},   {STACKING, 100000, 250, true},
        {SINGLE, 100000, 10, true}, {FREE, 0, 10, true},   {DEAR, 100000, 1, false},
    };
    unsigned buy = 0, detail = 0, button = 0, quantity = 0;
    for (const auto& c : cases) {
        TestLogLines log;
        if (!buy || c.good == FREE) {
            OpenMerchant(buy ? std::vector<uint32_t>{FREE, DEAR, PLAIN} : std::vector<uint32_t>{PLAIN, STACKING, SINGLE},
                         1.0f, false);
            buy = Page(0);
            detail = Detail(buy);
            button = FrameGetChild(buy, VN_BUY_CHILD_BUY);
            quantity = Quantity(detail, VN_BUY_ITEM_CHILD_QUANTITY);
            ASSERT_TRUE(buy && detail && quantity);
        }
        Gold(c.gold);
        Click(Row(buy, c.good));
        Step();
        ASSERT_EQ(c.good, EntryItem(detail)) << "good " << c.good;
        EXPECT_EQ(c.buyable, FrameIsEnabled(button)) << "good " << c.good << " gold " << c.gold;
        EXPECT_EQ(c.most > 1, FrameIsShown(quantity)) << "good " << c.good;
        if (c.most > 1)
            TypeQuantity(quantity, L"999");
        EXPECT_EQ(c.most, VnQuantityGetValue(quantity)) << "good " << c.good << " gold " << c.gold;
        if (c.good == DEAR) {
            EXPECT_TRUE(log.Saw(L"out of range"));
        }
    }

    // Below one price, then gold comes: the limit rises and the good can
    // be bought.
    Gold(5);
    Click(Row(buy, PLAIN));
    Step();
    EXPECT_FALSE(FrameIsEnabled(button));
    EXPECT_FALSE(FrameIsShown(quantity));
    Gold(100);
    Step();
    EXPECT_TRUE(FrameIsEnabled(button));
    ASSERT_TRUE(FrameIsShown(quantity));
    TypeQuantity(quantity, L"999");
    EXPECT_EQ(5u, VnQuantityGetValue(quantity));
    EXPECT_EQ(100u, GoldShown(FrameGetChild(detail, VN_BUY_ITEM_CHILD_GOLD)));
    // Typing more than the gold pays for needs no other check: the edit
    // holds at the limit and the price stays payable.
    Gold(60);
    Step();
    EXPECT_EQ(3u, VnQuantityGetValue(quantity));
    EXPECT_TRUE(FrameIsEnabled(button));
}

// While a purchase is pending, "BtnBuy" and a double click on a good send
// nothing; the error answer (0xC7 {1, 3}) shows text 1083 as child 7 and
// ends it; the next purchase goes out, and once it is done a double click
// on a good buys it.
TEST_F(QvUiVendorPages, PendingPurchaseSendsNothingMore) {
    Good(VNBS_SWORD, VNP_TEXT_SWORD, 10);
    Gold(1000);
    OpenMerchant({VNBS_SWORD}, 1.0f, false);
    const unsigned buy = Page(0), button = FrameGetChild(buy, VN_BUY_CHILD_BUY);
    ASSERT_TRUE(buy && button && FrameIsEnabled(button));

    Click(button);
    ASSERT_TRUE(Sent(1));
    Click(button);
    DoubleClick(Row(buy, VNBS_SWORD));
    Synced();
    EXPECT_EQ(1u, Transactions());

    Deliver({0xC7, CHAR_TRANSACTION_BUY, 3});
    Step();
    EXPECT_TRUE(HasText(ErrorText(buy, VN_BUY_CHILD_ERROR), 1083));
    // The error box is dismissed with its button.
    const unsigned box = FrameGetChild(FrameGetChild(buy, VN_BUY_CHILD_ERROR), 0);
    const unsigned ok = FrameGetChild(box, DLG_MSG_CHILD_BTN_5) ? FrameGetChild(box, DLG_MSG_CHILD_BTN_5)
                                                                 : FrameGetChild(box, DLG_MSG_CHILD_BTN_2);
    ASSERT_NE(0u, ok);
    Click(ok);
    Step();
    EXPECT_EQ(0u, FrameGetChild(buy, VN_BUY_CHILD_ERROR));
    Click(button);
    ASSERT_TRUE(Sent(2));
    EXPECT_EQ(std::vector<uint32_t>{1}, LastTransaction().recvCounts);
    EXPECT_EQ(20u, LastTransaction().goldGiven);
    Deliver({0xCD, CHAR_TRANSACTION_BUY});
    EXPECT_EQ(std::vector<std::wstring>{SoundName(VN_BUY_SOUND_DONE)}, Sounds());
    DoubleClick(Row(buy, VNBS_SWORD));
    ASSERT_TRUE(Sent(3));
    Synced();
    EXPECT_EQ(3u, Transactions());
}

// Selling: the salve is selected first (the equipped items' group starts
// switched off); a bundle is never listed.  The salve's whole stack of 7 (value 4) sells with 81
// {11, 0, {salve}, 28} and the selection moves on to the quiver; 3 of its
// 5 typed in send 84 with {3} for 6 gold and its row shows the 2 left.  A
// stone of value 0 cannot be sold.  The worn sword asks first: "No" sends
// nothing and closes the question, "Yes" sells it.  Writes
// "merchant_sell.bmp" (the bag groups and the question).
TEST_F(QvUiVendorPages, SellStacksAndAskFirst) {
    Define(VNBS_SALVE, VNBS_TYPE_WEAPON, 7, VNP_TEXT_SALVE, 0, 4);
    Define(VNBS_QUIVER, VNBS_TYPE_WEAPON, 5, VNP_TEXT_ARROWS, 0, 2);
    Define(VNBS_WORN_SWORD, VNBS_TYPE_WEAPON, 1, VNP_TEXT_SWORD, 0, 50);
    Define(VNBS_STONE, VNBS_TYPE_WEAPON, 1, VNP_TEXT_STONE, 0, 0);
    Define(VNBS_BUNDLE, VNBS_TYPE_BUNDLE, 1, VNP_TEXT_SHIELD, 0, 9);
    Place(VNBS_SALVE, VNP_BAG0, 0);
    Place(VNBS_QUIVER, VNP_BAG0, 1);
    Place(VNBS_STONE, VNP_BAG0, 2);
    Place(VNBS_BUNDLE, VNP_BAG0, 3);
    Place(VNBS_WORN_SWORD, VNP_EQUIP_BAG, 0);
    Gold(100);
    m_server.ScriptMerchantSales(VNP_INV, VNP_BAG0, VNP_NEW_SLOT, VNP_NEW_ITEMS, {}, {VNBS_SALVE, VNBS_QUIVER},
                                 {7, 5});
    OpenMerchant({}, 1.0f);
    ShowPage(1);
    const unsigned sell = Page(1);
    ASSERT_NE(0u, sell);
    const unsigned inventory = FrameGetChild(sell, VN_SELL_CHILD_INVENTORY);
    const unsigned detail = FrameGetChild(sell, VN_SELL_CHILD_DETAIL);
    const unsigned button = FrameGetChild(sell, VN_SELL_CHILD_SELL);
    ASSERT_TRUE(inventory && detail && button);
    // The equipped items' group starts switched off: the salve comes first.
    EXPECT_EQ((uint32_t)VNBS_SALVE, EntryItem(detail));
    EXPECT_EQ(0u, InventoryItem(inventory, 0, VNBS_BUNDLE));
    ASSERT_NE(0u, InventoryItem(inventory, 0, VNBS_SALVE));

    // The whole stack: 81, its price received.
    Click(InventoryItem(inventory, 0, VNBS_SALVE));
    Step();
    ASSERT_EQ((uint32_t)VNBS_SALVE, EntryItem(detail));
    const unsigned quantity = Quantity(detail, VN_SELL_ITEM_CHILD_QUANTITY);
    EXPECT_EQ(7u, VnQuantityGetValue(quantity));
    EXPECT_EQ(28u, GoldShown(FrameGetChild(detail, VN_SELL_ITEM_CHILD_GOLD)));
    EXPECT_TRUE(FrameIsEnabled(button));
    Click(button);
    ASSERT_TRUE(Sent(1));
    TestGameServer::Transaction t = LastTransaction();
    EXPECT_EQ(0x51u, t.msgId);
    EXPECT_EQ((uint32_t)CHAR_TRANSACTION_SELL, t.kind);
    EXPECT_EQ(0u, t.goldGiven);
    EXPECT_EQ(std::vector<uint32_t>{VNBS_SALVE}, t.giveIds);
    EXPECT_EQ(28u, t.goldReceived);
    EXPECT_TRUE(t.recvIds.empty());
    ASSERT_TRUE(m_session->RunUntil([&] { return ItemCliGetGold() == 128 && !Sounds().empty(); }));
    Step();
    EXPECT_EQ(std::vector<std::wstring>{SoundName(VN_SELL_SOUND_DONE)}, Sounds());
    EXPECT_EQ(0u, InventoryItem(inventory, 0, VNBS_SALVE));
    EXPECT_EQ((uint32_t)VNBS_QUIVER, EntryItem(detail));

    // Part of a stack: 84 with the count.
    EXPECT_EQ(5u, VnQuantityGetValue(quantity));
    TypeQuantity(quantity, L"3");
    EXPECT_EQ(6u, GoldShown(FrameGetChild(detail, VN_SELL_ITEM_CHILD_GOLD)));
    Click(button);
    ASSERT_TRUE(Sent(2));
    t = LastTransaction();
    EXPECT_EQ(0x54u, t.msgId);
    EXPECT_EQ(std::vector<uint32_t>{VNBS_QUIVER}, t.giveIds);
    EXPECT_EQ(std::vector<uint32_t>{3}, t.giveCounts);
    EXPECT_EQ(6u, t.goldReceived);
    ASSERT_TRUE(m_session->RunUntil([&] { return ItemCliGetItemQuantity(VNBS_QUIVER) == 2; }));
    Step();
    const unsigned quiverRow = InventoryItem(inventory, 0, VNBS_QUIVER);
    EXPECT_EQ(L"x2", TextOf(FrameGetChild(quiverRow, VN_SELL_ITEM_CHILD_COUNT)));
    EXPECT_EQ(2u, VnQuantityGetValue(quantity));

    // Value 0: nothing to sell.
    Click(InventoryItem(inventory, 0, VNBS_STONE));
    Step();
    EXPECT_EQ((uint32_t)VNBS_STONE, EntryItem(detail));
    EXPECT_FALSE(FrameIsEnabled(button));

    // The worn sword, its group switched on: asked first; "No" sends
    // nothing.
    Click(FrameGetChild(FrameGetChild(inventory, VN_INV_CHILD_BAG_SELECT), VN_BAG_EQUIPPED));
    Step();
    Click(InventoryItem(inventory, VN_BAG_EQUIPPED, VNBS_WORN_SWORD));
    Step();
    EXPECT_TRUE(FrameIsEnabled(button));
    Click(button);
    Step();
    unsigned box = FrameGetChild(sell, VN_SELL_CHILD_CONFIRM);
    ASSERT_NE(0u, box);
    TArray<wchar_t> coded;
    FrameSendMessage(FrameGetChild(box, DLG_MSG_CHILD_TEXT), CTL_TEXTML_MSG_GET_CODED_TEXT, 0, (uintptr_t)&coded);
    EXPECT_TRUE(HasText(coded.Count() ? coded.Ptr() : L"", VN_SELL_TEXT_CONFIRM));
    Click(FrameGetChild(box, DLG_MSG_CHILD_BTN_4));
    Step();
    EXPECT_EQ(0u, FrameGetChild(sell, VN_SELL_CHILD_CONFIRM));
    Synced();
    EXPECT_EQ(2u, Transactions());
    EXPECT_EQ((uint32_t)VNBS_WORN_SWORD, EntryItem(detail));

    Click(button);
    Step();
    box = FrameGetChild(sell, VN_SELL_CHILD_CONFIRM);
    ASSERT_NE(0u, box);
    SettleTexts();
    EXPECT_TRUE(SaveScreen(Screen(), "merchant_sell.bmp"));
    Click(FrameGetChild(box, DLG_MSG_CHILD_BTN_6));
    ASSERT_TRUE(Sent(3));
    t = LastTransaction();
    EXPECT_EQ(0x51u, t.msgId);
    EXPECT_EQ(std::vector<uint32_t>{VNBS_WORN_SWORD}, t.giveIds);
    EXPECT_EQ(50u, t.goldReceived);
}
