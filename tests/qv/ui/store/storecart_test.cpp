// The store's catalogue rules and cart: purchase limits as a pure function
// of the account (flags, extended flags, features) and the cart, product
// codes, list prices and price texts, the catalogue answer's bounds, and
// the cart's entries, primary product, dependent removals and broadcasts
// (a recorder frame copies each broadcast record while it is raised).
#include <string.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/os/win32/exe/exeheap.h"
#include "engine/frame/framecontent.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "net/gamelib/gcaccount.h"
#include "qv/ui/store/storeapi.h"
#include "qv/ui/store/storeshopcart.h"
#include "qv/ui/store/storestart.h"
#include "support/screentest.h"
#include "support/testsupport.h"

namespace {

struct StoreTestAccount {
    StoreTestAccount(uint64_t f = 0, uint64_t x = 0, std::vector<std::pair<unsigned, unsigned>> feats = {})
        : flags(f), flagsEx(x), features(std::move(feats)) {}
    uint64_t flags, flagsEx;
    std::vector<std::pair<unsigned, unsigned>> features;
};

StoreAccount MakeAccount(const StoreTestAccount& a) {
    StoreAccount account = {};
    account.flags = a.flags;
    account.flagsEx = a.flagsEx;
    for (const auto& f : a.features)
        account.features[f.first] = f.second;
    return account;
}

// Entries put straight into the cart (no broadcasts, no limits).
void Fill(CStoreShopCart* cart, const std::vector<std::pair<unsigned, unsigned>>& entries) {
    for (const auto& e : entries)
        cart->entries.Add(StoreCartEntry{ConstStoreGet(e.first), e.second});
}

}  // namespace

TEST(QvStoreRules, ProductCodes) {
    const struct {
        unsigned product, code;
    } cases[] = {{0, 1},   {5, 1},   {6, 15},  {12, 2},  {13, 16}, {19, 3},  {28, 12}, {29, 14}, {36, 18},
                 {49, 24}, {55, 30}, {58, 38}, {61, 37}, {67, 45}, {72, 49}, {79, 57}, {82, 62}, {87, 65},
                 {95, 73}, {96, 75}, {97, 74}, {99, 77}, {100, 31}, {5000, 31}};
    for (const auto& c : cases)
        EXPECT_EQ(c.code, StoreGetProductCode(c.product)) << "product " << c.product;
}

TEST(QvStoreRules, MaximumUnitsOfTheCatalogue) {
    EXPECT_EQ(26u, StoreGetProductMaxUnits(19));
    EXPECT_EQ(250u, StoreGetProductMaxUnits(58));
    EXPECT_EQ(4u, StoreGetProductMaxUnits(61));
    EXPECT_EQ(8u, StoreGetProductMaxUnits(88));
    EXPECT_EQ(1u, StoreGetProductMaxUnits(0));
    EXPECT_EQ(0u, StoreGetProductMaxUnits(100));
    // Two categories, as the store has two store states.
    EXPECT_EQ(2u, ConstStoreGetCategoryCount());
}

// The units an account may still buy and why one more cannot be added.
TEST(QvStoreRules, BuyableCountsAndBlocks) {
    using Entries = std::vector<std::pair<unsigned, unsigned>>;
    std::vector<std::pair<unsigned, unsigned>> none;
    struct Case {
        const char* name;
        StoreTestAccount account;
        Entries cart;
        unsigned product;
        bool countCart;
        unsigned buyable;
        unsigned block;
    };
    const Case cases[] = {
        // free = 2 x (2 - 1), k = 5 - 2: 26 - 3; the cart does not lower it
        {"19 with two base flags, 5 owned", {0x3, 0, {{1, 5}}}, {}, 19, true, 23, 0},
        {"19 with 3 in the cart", {0x3, 0, {{1, 5}}}, {{19, 3}}, 19, true, 23, 0},
        {"19 at the limit", {0x3, 0, {{1, 5}}}, {{19, 23}}, 19, true, 0, 1},
        {"19 without any base", {}, {}, 19, true, 0, 2},
        {"19 with a grouped product in the cart", {}, {{7, 1}}, 19, true, 26, 0},
        // three units of 87 per unit of 88
        {"87 with 7 owned", {0x1, 0, {{118, 7}}}, {}, 87, true, 1, 0},
        {"88 with 7 of 87 owned", {0x1, 0, {{118, 7}}}, {}, 88, true, 0, 1},
        {"88 with 2 of 87 owned", {0x1, 0, {{118, 2}}}, {}, 88, true, 2, 0},
        {"89 after 87", {0x1, 0, {{118, 1}}}, {}, 89, true, 0, 1},
        // sets
        {"set 70 while 69 is missing", {0x1, 0, {{98, 1}}}, {}, 70, true, 1, 0},
        {"set 70 with both halves", {0x1, 0, {{98, 1}, {99, 1}}}, {}, 70, true, 0, 1},
        {"set 70 with one owned, one in the cart", {0x1, 0, {{98, 1}}}, {{69, 1}}, 70, true, 0, 1},
        {"set 73 with 71 owned", {0x1, 0, {{102, 1}}}, {}, 73, true, 0, 1},
        {"set 73 with 72 in the cart", {0x1}, {{72, 1}}, 73, true, 0, 1},
        {"set 73 with neither", {0x1}, {}, 73, true, 1, 0},
        {"component 68 with set 70 owned", {0x1, 0, {{101, 1}}}, {}, 68, true, 0, 1},
        {"component 68 with 99 in the cart", {0x1}, {{99, 1}}, 68, true, 0, 1},
        {"83 with one component owned", {0x1, 0, {{112, 1}}}, {}, 83, true, 1, 0},
        {"83 with two components", {0x1, 0, {{112, 1}}}, {{81, 1}}, 83, true, 0, 1},
        // base flags and groups
        {"0 owned already", {0x1}, {}, 0, true, 0, 1},
        {"0 with a product of group 2 in the cart", {}, {{31, 1}}, 0, true, 0, 1},
        {"0 for a new account", {}, {}, 0, true, 1, 0},
        {"63 with two base flags", {0x3}, {}, 63, true, 0, 1},
        {"63 with one", {0x1}, {}, 63, true, 1, 0},
        {"37 needs flag 1", {0x2}, {}, 37, true, 0, 3},
        {"37 with flag 1", {0x1}, {}, 37, true, 1, 0},
        {"43 with 18 in the cart", {0x2}, {{18, 1}}, 43, true, 0, 1},
        {"17 without a base", {}, {}, 17, true, 0, 2},
        {"17 with flag 2", {0x2}, {}, 17, true, 1, 0},
        {"17 owned (extended flag)", {0x2, 0x20000}, {}, 17, true, 0, 1},
        {"56 with flag 1", {0x1}, {}, 56, true, 1, 0},
        {"56 owned (extended high word)", {0x1, 0x200000000ull}, {}, 56, true, 0, 1},
        {"50 needs its flag or 54", {0x1}, {}, 50, true, 0, 4},
        {"50 with 54 in the cart", {0x1}, {{54, 1}}, 50, true, 1, 0},
        {"53 with extended high bit 0", {0x1, 0x100000000ull}, {}, 53, true, 1, 0},
        {"57 needs a base", {}, {}, 57, true, 0, 2},
        {"57 with flag 1", {0x1}, {}, 57, true, 1, 0},
        {"27 once", {0x1, 0, {{15, 1}}}, {}, 27, true, 0, 1},
        {"58 counts owned units", {0x1, 0, {{91, 200}}}, {}, 58, true, 50, 0},
        // without a rule: never
        {"20 has no rule", {0x1}, {}, 20, true, 0, 1},
        {"85 has no rule", {}, {}, 85, true, 0, 1},
        {"outside the catalogue", {0x1}, {}, 100, true, 0, 1},
        // 128 units block everything, even what could be added
        {"128 units in the cart", {}, {{58, 128}}, 0, true, 1, 5},
        {"127 units in the cart", {}, {{58, 127}}, 0, true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStoreShopCart cart;
        Fill(&cart, c.cart);
        const StoreAccount account = MakeAccount(c.account);
        EXPECT_EQ(c.buyable, StoreCartGetBuyableCountFor(&cart, &account, c.product, c.countCart));
        EXPECT_EQ(c.block, StoreCartGetAddBlockFor(&cart, &account, c.product));
    }
}

// A count in the cart above a product's maximum leaves nothing, it does not
// wrap around to a huge number.
TEST(QvStoreRules, CountAboveTheMaximumLeavesNothing) {
    CStoreShopCart cart;
    Fill(&cart, {{16, 3}});
    const StoreAccount account = MakeAccount({0x1});
    EXPECT_EQ(0u, StoreCartGetBuyableCountFor(&cart, &account, 16, true));
    EXPECT_EQ(1u, StoreCartGetBuyableCountFor(&cart, &account, 16, false));
}

TEST(QvStoreRules, SalePricesAndListPrices) {
    CStoreShopCart cart;
    // Option 0x4, strict, no discount: the first listed product other than
    // the primary one is on sale, the primary one is not.
    cart.optionFlags = 0x4;
    Fill(&cart, {{7, 1}, {14, 1}});
    cart.primary = 14;
    EXPECT_FALSE(StoreCartIsOnSale(&cart, 14, true));
    EXPECT_TRUE(StoreCartIsOnSale(&cart, 7, true));
    EXPECT_FALSE(StoreCartIsOnSale(&cart, 8, true));
    EXPECT_TRUE(StoreCartIsOnSale(&cart, 8, false));
    cart.discount = 2;
    EXPECT_TRUE(StoreCartIsOnSale(&cart, 14, true));
    EXPECT_FALSE(StoreCartIsOnSale(&cart, 7, true));
    cart.optionFlags = 0x10;
    EXPECT_TRUE(StoreCartIsOnSale(&cart, 63, true));
    EXPECT_FALSE(StoreCartIsOnSale(&cart, 19, true));

    const struct {
        unsigned currency;
        float price, list;
    } lists[] = {{1, 4.99f, 9.99f}, {0, 4.95f, 9.95f}, {1, 7.49f, 9.99f}, {2, 6.74f, 8.99f},
                 {3, 4.49f, 5.99f}, {3, 4.99f, 0},     {1, 5.00f, 0},     {4, 4.99f, 0}};
    for (const auto& l : lists) {
        cart.currency = l.currency;
        EXPECT_EQ(l.list, StoreCartGetListPrice(&cart, l.price)) << l.currency << " " << l.price;
    }
}

TEST(QvStoreRules, PriceTexts) {
    auto same = [](const wchar_t* a, const wchar_t* b) { return std::wstring(a ? a : L"") == std::wstring(b); };
    std::wstring expected = TextEncodeIdArgs(34889, TEXT_PARAM_STR1, L"4,99", 0);
    EXPECT_TRUE(same(StoreFormatPrice(2, 4.99f), expected.c_str()));
    expected = TextEncodeIdArgs(34891, TEXT_PARAM_STR1, L"2.50", 0);
    EXPECT_TRUE(same(StoreFormatPrice(3, 2.5f), expected.c_str()));
    expected = TextEncodeIdArgs(33142, TEXT_PARAM_STR1, L"10.00", 0);
    EXPECT_TRUE(same(StoreFormatPrice(1, 9.999f), expected.c_str()));

    // A sale price with its list price: the list first, then the price.
    StorePriceRecord record = {{1.0f, 4.99f, 3.0f, 4.0f}, 1, 9.99f};
    std::wstring list = StoreFormatPrice(1, 9.99f);
    std::wstring price = StoreFormatPrice(1, 4.99f);
    expected = TextEncodeIdArgs(78936, TEXT_PARAM_CODED1, list.c_str(), TEXT_PARAM_CODED1 + 1, price.c_str(), 0);
    EXPECT_TRUE(same(StoreFormatPriceText(&record), expected.c_str()));
    // Currency 0: columns 2 and 3, never a list price.
    record.currency = 0;
    std::wstring first = StoreFormatPrice(2, 3.0f);
    std::wstring joined = TextAppendId(first.c_str(), 2);
    expected = TextAppendIdArgs(joined.c_str(), 34891, TEXT_PARAM_STR1, L"4.00", 0);
    EXPECT_TRUE(same(StoreFormatPriceText(&record), expected.c_str()));
    // A currency of 4 or more never indexes a column.
    record.currency = 4;
    EXPECT_EQ(nullptr, StoreFormatPriceText(&record));
    record.currency = 0xFFFFFFFFu;
    EXPECT_EQ(nullptr, StoreFormatPriceText(&record));
}

// The catalogue answer fills the price tables (vectors 0, 1, 2 are tables
// 1, 3, 2); a currency or discount of 4 or more, or more items than the
// record holds, is refused without touching the cart.
TEST(QvStoreRules, CatalogueAnswerBounds) {
    GcStoreCatalogue* catalogue = (GcStoreCatalogue*)ALLOC(sizeof(GcStoreCatalogue), MEM_FLAG_ZERO);
    ASSERT_NE(nullptr, catalogue);
    CStoreShopCart cart;
    catalogue->field3 = 2;      // currency
    catalogue->field2 = 1;      // discount
    catalogue->itemCount = 100;
    for (unsigned i = 0; i < 100; ++i) {
        catalogue->itemValue[i] = 1000 + i;     // codes no product has
        for (unsigned v = 0; v < 3; ++v)
            for (unsigned c = 0; c < 4; ++c)
                catalogue->vectors[v][c][i] = 99;
    }
    catalogue->itemValue[99] = 2;               // products 7-12
    for (unsigned v = 0; v < 3; ++v)
        for (unsigned c = 0; c < 4; ++c)
            catalogue->vectors[v][c][99] = (float)(v * 10 + c + 1);
    EXPECT_TRUE(StoreCartSetCatalogue(&cart, catalogue));
    EXPECT_EQ(2u, cart.currency);
    EXPECT_EQ(1u, cart.discount);
    float row[4];
    StoreGetPriceRow(9, row);
    EXPECT_EQ(1.0f, row[0]);
    EXPECT_EQ(4.0f, row[3]);
    StoreGetHalfPriceRow(9, row);
    EXPECT_EQ(2.0f, row[3]);
    StoreGetPriceRow(0, row);                   // code 1 was not in the answer
    EXPECT_EQ(0.0f, row[0]);
    cart.phoneProduct = 7;
    StoreCartGetPhoneRow2(&cart, row);
    EXPECT_EQ(21.0f, row[0]);                   // vector 2
    StoreCartGetPhoneRow3(&cart, row);
    EXPECT_EQ(11.0f, row[0]);                   // vector 1

    const struct {
        unsigned currency, discount, items;
    } refused[] = {{4, 0, 1}, {0, 4, 1}, {0xFFFFFFFFu, 0, 1}, {0, 0, 129}, {0, 0, 0x80000000u}};
    for (const auto& r : refused) {
        catalogue->field3 = r.currency;
        catalogue->field2 = r.discount;
        catalogue->itemCount = r.items;
        EXPECT_FALSE(StoreCartSetCatalogue(&cart, catalogue)) << r.currency << " " << r.discount << " " << r.items;
        EXPECT_EQ(2u, cart.currency);
        EXPECT_EQ(1u, cart.discount);
    }
    StoreGetPriceRow(9, row);
    EXPECT_EQ(1.0f, row[0]);
    FREE(catalogue);
}

// ---- the cart and its broadcasts ----

namespace {

struct StoreCartHeard {
    unsigned msg;
    uintptr_t value;
    uint32_t words[2];
};
std::vector<StoreCartHeard>* s_storeCartHeard;

int StoreCartRecorderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId >= STORE_MSG_CART_ADDED && hdr->msgId <= STORE_MSG_LINK_APPLIED && s_storeCartHeard) {
        StoreCartHeard h = {hdr->msgId, param1, {0, 0}};
        // Records live only during the call: copy them.
        if ((hdr->msgId == STORE_MSG_CART_COUNT || hdr->msgId == STORE_MSG_CART_REPLACED) && param1)
            memcpy(h.words, (const void*)param1, sizeof(h.words));
        s_storeCartHeard->push_back(h);
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

class QvStoreCart : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The removals read the account: a new one, whatever account an
        // earlier test left.
        const uint32_t none[2] = {0, 0};
        GcAccountSetFlags(none, none, 0);
        GcAccountSetFeatures(0, nullptr);
        s_storeCartHeard = &m_heard;
        m_recorder = Create("Recorder", StoreCartRecorderProc, {0, 0, 1, 1});
        for (unsigned msg : {STORE_MSG_CART_ADDED, STORE_MSG_CART_REMOVED, STORE_MSG_CART_COUNT,
                             STORE_MSG_CART_REPLACED, STORE_MSG_CART_REMAPPED, STORE_MSG_PAY_BY_PHONE})
            FrameRegisterMessage(m_recorder, msg);
    }
    void TearDown() override {
        s_storeCartHeard = nullptr;
        ScreenTest::TearDown();
    }
    std::vector<unsigned> Products() const {
        std::vector<unsigned> out;
        for (const StoreCartEntry& e : m_cart.entries)
            out.push_back(e.record->index);
        return out;
    }
    std::vector<StoreCartHeard> m_heard;
    unsigned m_recorder = 0;
    CStoreShopCart m_cart;
};

}  // namespace

TEST_F(QvStoreCart, AddingTwiceCountsOneEntry) {
    StoreCartAdd(&m_cart, 19);
    StoreCartAdd(&m_cart, 19);
    ASSERT_EQ(1u, m_cart.entries.Count());
    EXPECT_EQ(2u, StoreCartGetCount(&m_cart, 19));
    ASSERT_EQ(2u, m_heard.size());
    EXPECT_EQ((unsigned)STORE_MSG_CART_ADDED, m_heard[0].msg);
    EXPECT_EQ(19u, m_heard[0].value);
    EXPECT_EQ((unsigned)STORE_MSG_CART_COUNT, m_heard[1].msg);
    EXPECT_EQ(19u, m_heard[1].words[0]);
    EXPECT_EQ(2u, m_heard[1].words[1]);
    EXPECT_EQ(0u, StoreCartGetCount(&m_cart, 18));
    EXPECT_EQ((unsigned)-1, StoreCartFindProduct(&m_cart, 18));
}

TEST_F(QvStoreCart, PrimaryProductFollowsThePriorityList) {
    StoreCartAdd(&m_cart, 7);
    EXPECT_EQ(7u, m_cart.primary);
    StoreCartAdd(&m_cart, 14);
    EXPECT_EQ(14u, m_cart.primary);       // first in the list, whichever came first
    StoreCartAdd(&m_cart, 0);             // not a listed product: no change
    EXPECT_EQ(14u, m_cart.primary);
    StoreCartRemove(&m_cart, 14);
    EXPECT_EQ(7u, m_cart.primary);
    StoreCartRemove(&m_cart, 7);
    EXPECT_EQ((unsigned)STORE_PRODUCT_NONE, m_cart.primary);
}

// Removing the grouped product that let product 19 be bought takes 19 out
// too (its block becomes 2); product 84 has no rule (block 1) and stays.
// The last entry moves into a freed place.
TEST_F(QvStoreCart, RemovalWalksTheDependents) {
    StoreCartAdd(&m_cart, 7);
    StoreCartAdd(&m_cart, 19);
    StoreCartAdd(&m_cart, 84);
    StoreCartAdd(&m_cart, 0);
    m_heard.clear();
    StoreCartRemove(&m_cart, 7);
    EXPECT_EQ((std::vector<unsigned>{0, 84}), Products());
    std::vector<uintptr_t> removed;
    for (const StoreCartHeard& h : m_heard)
        if (h.msg == STORE_MSG_CART_REMOVED)
            removed.push_back(h.value);
    EXPECT_EQ((std::vector<uintptr_t>{7, 19}), removed);
}

// Clearing after a sale without a discounted purchase switches the
// discount to 2; a purchase that used the discount keeps it.
TEST_F(QvStoreCart, ClearingSetsTheDiscountUnlessUsed) {
    StoreCartAdd(&m_cart, 7);
    StoreCartAdd(&m_cart, 19);
    m_heard.clear();
    StoreCartClear(&m_cart);
    EXPECT_EQ(0u, m_cart.entries.Count());
    EXPECT_EQ(2u, m_cart.discount);
    ASSERT_EQ(3u, m_heard.size());
    EXPECT_EQ((uintptr_t)-1, m_heard[2].value);

    CStoreShopCart used;
    StoreCartAdd(&used, 14);
    GcStoreFigures answer = {};
    answer.figures[2] = 2.5f;
    StoreCartNotePurchase(&used, &answer);
    StoreCartClear(&used);
    EXPECT_EQ(0u, used.discount);
    // Without a primary product nothing changes.
    CStoreShopCart plain;
    StoreCartAdd(&plain, 19);
    StoreCartClear(&plain);
    EXPECT_EQ(0u, plain.discount);
}

TEST_F(QvStoreCart, SetCountStopsAtWhatMayBeBought) {
    StoreCartAdd(&m_cart, 7);                       // a base for 19
    StoreCartAdd(&m_cart, 19);
    StoreCartSetCount(&m_cart, 19, 40);
    EXPECT_EQ(26u, StoreCartGetCount(&m_cart, 19));
    StoreCartSetCount(&m_cart, 19, 0);
    EXPECT_EQ(0u, StoreCartGetCount(&m_cart, 19));
    EXPECT_FALSE(StoreCartCanCheckout(&m_cart));   // an entry of count 0
    StoreCartSetCount(&m_cart, 19, 1);
    EXPECT_TRUE(StoreCartCanCheckout(&m_cart));
    {
        AssertCapture asserts;
        StoreCartSetCount(&m_cart, 55, 1);
        ASSERT_EQ(1u, asserts.entries().size());
        EXPECT_EQ("index != (unsigned)-1", asserts.entries()[0].expression);
    }
    EXPECT_EQ(2u, m_cart.entries.Count());
}

// Re-mapping to the span: every entry takes the first record of its
// category with its product code in the current span, and the receivers
// hear {old, new} for each and then the end.
TEST_F(QvStoreCart, RemappingBroadcastsEachReplacementThenTheEnd) {
    StoreCartAdd(&m_cart, 9);
    m_heard.clear();
    StoreCartRemapSpan(&m_cart);
    ASSERT_EQ(2u, m_heard.size());
    EXPECT_EQ((unsigned)STORE_MSG_CART_REPLACED, m_heard[0].msg);
    EXPECT_EQ(9u, m_heard[0].words[0]);
    const unsigned now = m_heard[0].words[1];
    EXPECT_EQ(2u, StoreGetProductCode(now));
    EXPECT_EQ(now, m_cart.entries[0].record->index);
    EXPECT_EQ(now, m_cart.primary);                 // the primary product follows
    EXPECT_EQ((unsigned)STORE_MSG_CART_REMAPPED, m_heard[1].msg);
}

// ---- shared controls ----

namespace {

class QvStoreControls : public QvStoreCart {};

}  // namespace

// The fly-to-cart animation ends as a square of the end height (not its
// end width), then fades out and goes.
TEST_F(QvStoreControls, FlyToCartEndsAsASquareOfTheEndHeight) {
    StoreFlyRecord record = {1234, 100, 100, 200, 100, 500, 600, 80, 30};
    const unsigned fly = Create("Fly", StoreFlyToCartProc, {100, 100, 300, 200}, 0, &record);
    ASSERT_NE(0u, fly);
    FrameRectF last = {};
    bool gone = false;
    for (int i = 0; i < 300 && !gone; ++i) {
        Step(16);
        gone = !FrameIsValid(fly);
        if (!gone)
            last = RectOf(fly);
    }
    EXPECT_TRUE(gone);
    // The last placement is at a value just past 0.98: nearly the end
    // square, far from the end width of 80.
    EXPECT_NEAR(30.0f, last.x1 - last.x0, 4.0f);
    EXPECT_NEAR(last.y1 - last.y0, last.x1 - last.x0, 3.0f);
    FramePointF at;
    FrameSizeF size;
    StoreFlyToCartPlace(&record, 0.5f, &at, &size);
    EXPECT_NEAR(300.0f, at.x, 0.5f);                    // cos(3 pi / 2) = 0
    EXPECT_NEAR(350.0f, at.y, 0.5f);                    // sin(pi) = 0
}

// A disabled button ignores clicks; a pressed one tells its parent and
// plays the click sound.
TEST_F(QvStoreControls, ImageButtonClicksOnlyWhileEnabled) {
    const unsigned parent = Create("Parent", FrameDefProc, {0, 0, 400, 200});
    Record(parent);
    const unsigned button = Create("Btn", StoreImageBtnProc, {10, 10, 150, 50}, STORE_BTN_STYLE_LIST4,
                                   (void*)TextEncodeId(1), parent, 3);
    ASSERT_NE(0u, button);
    Trace();
    FrameEnable(button, 0);
    FrameSendMessage(button, STORE_BTN_MSG_CLICK, 0, 0);
    EXPECT_EQ("", Trace());
    FrameEnable(button, 1);
    FrameSendMessage(button, STORE_BTN_MSG_CLICK, 0, 0);
    EXPECT_EQ("Btn:6:0:0", Trace());
    // The pulse starts and stops without a trace of its own.
    FrameSendMessage(button, STORE_BTN_MSG_PULSE, 1, 0);
    for (int i = 0; i < 30; ++i)
        Step(50);
    FrameSendMessage(button, STORE_BTN_MSG_PULSE, 0, 0);
    Step();
    EXPECT_EQ("", Trace());
}

// Art comes through the download manager and the default archive; once
// loaded the product tiles hear its file id.
TEST_F(QvStoreControls, ArtLoadedIsBroadcastOnce) {
    const unsigned id = 0x7C005;
    ASSERT_TRUE(TestWriteCellArt(id, 16, 16, 16, 16, [](unsigned) { return 0xFF00FF00u; }));
    FrameRegisterMessage(m_recorder, STORE_MSG_ART_LOADED);
    EXPECT_FALSE(StoreArtRequest(0, false));
    bool loaded = false;
    for (int i = 0; i < 200 && !loaded; ++i) {
        loaded = StoreArtRequest(id, false);
        Step(10);
    }
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(StoreArtRequest(id, false));
    unsigned heard = 0;
    for (const StoreCartHeard& h : m_heard)
        heard += h.msg == STORE_MSG_ART_LOADED && h.value == id ? 1 : 0;
    EXPECT_EQ(1u, heard);
    EXPECT_EQ(1u, StoreArtCount());
    StoreArtReleaseAll();
    EXPECT_EQ(0u, StoreArtCount());
}

// The glow of a pulsing button on the device: white art (image 3) in a layer
// above the red image, its alpha the pulse times the button's opacity.  The
// green channel of the button's pixel is the glow: it rises to the pulse's
// top and falls to its bottom, at full opacity, under a half-opaque parent
// (half as bright) and while the parent fades (the fade never lends the glow
// the frame's alpha); a disabled button's image is tinted darker.
// "store_glow.bmp": the button at the top of its pulse.
TEST_F(QvStoreControls, GlowPulsesAboveTheImage) {
    const uint32_t cells[4] = {0xFF800000u, 0xFF008000u, 0xFF000080u, 0xFFFFFFFFu};
    ASSERT_TRUE(TestWriteCellArt(200547, 128, 128, 64, 64, [&](unsigned cell) { return cells[cell & 3]; }));
    MouseMove(900, 700);
    const struct {
        const char* name;
        float opacity, fadeTo;      // the parent's; fadeTo < 0: no fade
        unsigned topMin, topMax, bottomMax;
    } cases[] = {
        {"opaque", 1.0f, -1.0f, 215, 255, 40},
        {"half-opaque parent", 0.5f, -1.0f, 95, 140, 30},
        {"fading parent", 0.6f, 0.7f, 100, 190, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned parent = Create("Parent", FrameDefProc, {0, 0, 400, 200});
        const unsigned button = Create("Btn", StoreImageBtnProc, {10, 10, 150, 50}, STORE_BTN_STYLE_LIST4,
                                       (void*)TextEncodeId(1), parent, 3);
        ASSERT_NE(0u, button);
        FrameSetOpacity(parent, c.opacity);
        if (c.fadeTo >= 0)
            FrameFadeOpacity(parent, c.opacity, c.fadeTo, 30.0f, 0);
        FrameSendMessage(button, STORE_BTN_MSG_PULSE, 1, 0);
        // One rise and one fall of the pulse (about 0.9 s each at 50 ms).
        std::vector<unsigned> green;
        std::vector<uint32_t> brightest;
        unsigned top = 0, bottom = 255;
        bool fell = false;
        for (int i = 0; i < 60; ++i) {
            Step(50);
            const std::vector<uint32_t> screen = Screen();
            const uint32_t pixel = PixelAt(screen, 30, 30);
            green.push_back(pixel >> 8 & 0xFF);
            if (green.back() > top) {
                top = green.back();
                brightest = screen;
            }
            fell = fell || (top >= c.topMin && green.back() + 60 < top);
            if (fell)
                bottom = std::min(bottom, green.back());
        }
        EXPECT_GE(top, c.topMin);
        EXPECT_LE(top, c.topMax);
        EXPECT_TRUE(fell) << "the glow falls again";
        EXPECT_LE(bottom, c.bottomMax);
        if (c.opacity == 1.0f) {
            EXPECT_TRUE(SaveScreen(brightest, "store_glow.bmp"));
        }
        FrameDestroy(parent);
        Step();
    }

    // Off: no glow; disabled: the tint darkens the red image (and lets the
    // clear colour through).
    const unsigned button = Create("Btn", StoreImageBtnProc, {10, 10, 150, 50}, STORE_BTN_STYLE_LIST4,
                                   (void*)TextEncodeId(1), 0, 3);
    FrameSendMessage(button, STORE_BTN_MSG_PULSE, 1, 0);
    for (int i = 0; i < 14; ++i)
        Step(50);
    FrameSendMessage(button, STORE_BTN_MSG_PULSE, 0, 0);
    const uint32_t plain = PixelAt(Screen(), 30, 30);
    EXPECT_EQ(0xFF800000u, plain);
    FrameEnable(button, 0);
    const uint32_t disabled = PixelAt(Screen(), 30, 30);
    EXPECT_LT(disabled >> 16 & 0xFF, 0x60u);
    EXPECT_LT(disabled >> 8 & 0xFF, 0x20u);
}
