// A whole card purchase on the game window, by clicks and typed keys: the
// start page's category, the product's add button, the cart bar's
// Checkout, the totals answer with the payment options, the payment and
// address typed into the real edits, CheckoutNext, the card purchase with
// its encrypted block, the confirmation with the order number, and back to
// the start page with an empty cart.
#include <winsock2.h>
#include <windows.h>

#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/os/win32/install/osinstall.h"
#include "base/rtl/log.h"
#include "base/rtl/param.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"
#include "net/gamelib/gcaccount.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcauth.h"
#include "net/gamelib/gcconn.h"
#include "qv/const/conststore.h"
#include "qv/main/maincli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/store/storeapi.h"
#include "qv/ui/store/storebrowse.h"
#include "qv/ui/store/storecheckout.h"
#include "qv/ui/store/storedetails.h"
#include "qv/ui/store/storeshopcart.h"
#include "qv/ui/store/storestart.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uigame.h"
#include "support/screentest.h"
#include "support/testbmp.h"
#include "support/testdevdata.h"
#include "support/testdevstage.h"
#include "support/testloginsrv.h"
#include "support/testsupport.h"

namespace {

const uint32_t STORE_PURCHASE_TEST_OPEN_ARGUMENT = 0x5150;
const unsigned STORE_PURCHASE_TEST_NOTIFY_OPEN = 10;
const unsigned STORE_PURCHASE_TEST_PRODUCT = 0;
const wchar_t STORE_PURCHASE_TEST_CARD[] = L"4111111111111111";
const wchar_t STORE_PURCHASE_TEST_CODE[] = L"739";
const uint32_t STORE_PURCHASE_TEST_ORDER = 3000000001u;

class QvStorePurchase : public ScreenTest {
protected:
    QvStorePurchase() { m_stringsPerFile = 80000; }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        m_log = LogQueueOpen(0);
        PrefInitialize();
        InstallReset();
        InstallInit(nullptr, GUID{});
        MainCliStartRecord record = {};
        UiSetStartRecord(&record);
        m_mission = *MissionCliGetContext();
        m_server.reset(new TestLoginServer);
        GcAuthResetForTests();
        GcDisconnect();
        GcSetAuthServer(m_server->Address().c_str());
        m_server->ScriptWelcome(0x1234567, 0);
        TestShopScript script;
        script.items = TestShopCatalogue(78);
        script.amounts[0] = 19.99f;
        script.amounts[1] = 2.5f;
        script.amounts[4] = 17.49f;
        script.orderNumber = STORE_PURCHASE_TEST_ORDER;
        script.optionKinds = {3, 1, 8};
        script.optionValues = {-1u, -1u, 5};
        m_server->ScriptShop(script);
        ASSERT_TRUE(GcStartup(6112));
        ASSERT_TRUE(Until([] { return GcIsAuthConnected() == 0; }));
        const uint32_t none[2] = {0, 0};
        GcAccountSetFlags(none, none, 0);
        GcAccountSetFeatures(0, nullptr);
        m_game = Create("Game", UiGameProc, {0, 0, (float)WIDTH, (float)HEIGHT});
    }
    void TearDown() override {
        if (m_game && FrameIsValid(m_game))
            FrameDestroy(m_game);
        GcShutdown();
        ParamSetFlag(PARAM_FLAG_FQDN, 0);
        m_server.reset();
        *MissionCliGetContext() = m_mission;
        InstallReset();
        if (m_log)
            LogQueueClose(m_log);
        ScreenTest::TearDown();
    }
    bool Until(const std::function<bool()>& cond, unsigned ms = 8000) {
        for (unsigned waited = 0; waited < ms; waited += 20) {
            if (cond())
                return true;
            Step(20);
            Sleep(1);
        }
        return cond();
    }
    unsigned Store() const { return FrameGetChild(m_game, UI_GAME_CHILD_STORE); }
    unsigned Page(unsigned child) const { return Store() ? FrameGetChild(Store(), child) : 0; }
    bool Shown(unsigned child) { return Page(child) && FrameIsEnabled(Page(child)); }
    CStoreShopCart* Cart() {
        CStoreShopCart* cart = nullptr;
        FrameBroadcastMessage(STORE_MSG_GET_CART, 0, (uintptr_t)&cart);
        return cart;
    }
    // The pages where the store's forms put them (the test archive holds
    // no forms).
    void PlacePages() {
        const float w = (float)WIDTH, h = (float)HEIGHT;
        auto place = [&](unsigned child, float x, float y, float pw, float ph) {
            if (const unsigned page = Page(child)) {
                const FramePointF at = {x, y};
                const FrameSizeF size = {pw, ph};
                FrameSetPlacementEx(page, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
            }
        };
        if (const unsigned bar = Page(STORE_CHILD_NAV_BAR)) {
            const FrameSizeF limits = {0, 0};
            const float bw = FrameCalcDims(bar, &limits).w;
            place(STORE_CHILD_NAV_BAR, w - 10 - bw, h - 42, bw, 32);
        }
        place(STORE_CHILD_CATEGORIES, 0, h - 106, w, 64);
        place(STORE_CHILD_STORE, 0, 0, w, h - 106);
        place(STORE_CHILD_START_PAGE, 10, 10, w - 20, h - 60);
        place(STORE_CHILD_CHECKOUT, 20, 60, w - 40, h - 80);
        place(STORE_CHILD_CHECKOUT_NEXT, w - 180, 10, 160, 40);
        place(STORE_CHILD_BTN_PREV, 20, 10, 160, 40);
        place(STORE_CHILD_CONFIRM, 100, 100, w - 200, h - 200);
    }
    void Settle(unsigned frames = 60) {
        PlacePages();
        for (unsigned i = 0; i < frames; ++i)
            Step(16);
    }
    unsigned Details() {
        const unsigned store = Page(STORE_CHILD_STORE);
        for (unsigned child = STORE_PAGE_CHILD_VIEW1; store && child <= STORE_PAGE_CHILD_VIEW2; ++child) {
            const unsigned view = FrameGetChild(store, child);
            if (view && FrameGetOpacity(view) > 0.5f)
                return CtlViewGetPage(view);
        }
        return 0;
    }
    // Clicks into a labelled edit's box and types the text.
    void TypeInto(unsigned labelled, const wchar_t* text) {
        ASSERT_NE(0u, labelled);
        const unsigned box = FrameGetChild(labelled, 0);
        ASSERT_TRUE(FrameIsShown(labelled));
        Click(box);
        Step();
        ASSERT_TRUE(FrameHasFocus(box)) << "the click gives the box the focus";
        Type(text);
        Step();
    }
    bool LogSaw(const std::wstring& text) {
        int severity;
        while (const wchar_t* line = LogQueueRead(m_log, &severity))
            m_lines.push_back(line);
        for (const std::wstring& line : m_lines)
            if (line.find(text) != std::wstring::npos)
                return true;
        return false;
    }
    static bool Inside(const FrameRectF& inner, const FrameRectF& outer) {
        return inner.x0 >= outer.x0 - 0.5f && inner.x1 <= outer.x1 + 0.5f && inner.y0 >= outer.y0 - 0.5f &&
               inner.y1 <= outer.y1 + 0.5f;
    }

    std::unique_ptr<TestLoginServer> m_server;
    unsigned m_game = 0;
    MissionClientContext m_mission;
    LogQueue* m_log = nullptr;
    std::vector<std::wstring> m_lines;
};

// The bytes of a text in UTF-16 as the record carries it.
std::string StorePurchaseWide(const wchar_t* text) {
    std::string bytes;
    for (const wchar_t* p = text; *p; ++p) {
        bytes.push_back((char)(*p & 0xFF));
        bytes.push_back((char)(*p >> 8));
    }
    return bytes;
}

}  // namespace

TEST_F(QvStorePurchase, WholePurchaseByClicksAndKeys) {
    std::vector<std::wstring> strings(80000);
    strings[4] = L"%num1%";
    strings[8] = L"%str1%";
    // The cart entry's name, count label and remove button.
    strings[ConstStoreGet(STORE_PURCHASE_TEST_PRODUCT)->textId1] = L"Starter Pack";
    strings[34888] = L"Count";
    strings[40824] = L"Remove";
    strings[79] = L"(choose)";
    for (unsigned i = 0; i < 196; ++i)
        strings[203 + i] = L"Country " + std::to_wstring(i);
    for (unsigned k = 1; k <= 13; ++k)
        strings[34853 + k] = L"Card " + std::to_wstring(k);
    strings[34866] = L"%str1% (saved)";
    const struct {
        unsigned id;
        const wchar_t* text;
    } texts[] = {
        {34879, L"Holder"}, {34882, L"Card number"}, {34884, L"Code"}, {34886, L"Expires"}, {43665, L"Issue"},
        {43666, L"Valid from"}, {44249, L"No start date"}, {40462, L"Payment"}, {40461, L"Billing address"},
        {34872, L"Address"}, {36095, L"City"}, {36097, L"Country"}, {34887, L"Postal code"},
        {34880, L"Subtotal"}, {34885, L"Discount"}, {34893, L"Credit"}, {34883, L"Tax"}, {34881, L"Total"},
        {37711, L"Prices include the taxes of your country."}, {34894, L"Order number %str1%"},
        {38394, L"Back to the store"}, {38393, L"Leave"}, {33142, L"$%str1%"},
    };
    for (const auto& t : texts)
        strings[t.id] = t.text;
    SetStrings(0, strings);
    // The development data set's store files: backdrop models, panels and
    // the other art, the click.
    ASSERT_TRUE(TestDevFilesPutArchive(TestDevDataStoreFiles()));

    const uint32_t request[3] = {STORE_PURCHASE_TEST_OPEN_ARGUMENT, 0, 0};
    FrameNotify(FrameGetChild(m_game, UI_GAME_CHILD_PREGAME), STORE_PURCHASE_TEST_NOTIFY_OPEN, (uintptr_t)request, 0);
    ASSERT_TRUE(Until([this] { return Shown(STORE_CHILD_START_PAGE); }));
    Settle();

    // Start page → the product's category → its details → add.
    const unsigned start = Page(STORE_CHILD_START_PAGE);
    const unsigned columns = FrameGetChild(start, STORE_START_CHILD_CATEGORIES);
    unsigned column = 0;
    FrameSendMessage(columns, CTL_FRAMELIST_MSG_ITEM_FRAME, ConstStoreGet(STORE_PURCHASE_TEST_PRODUCT)->category,
                     (uintptr_t)&column);
    ASSERT_NE(0u, column);
    Click(FrameGetChild(column, 0));
    ASSERT_TRUE(Until([&] { return Shown(STORE_CHILD_STORE); }));
    FrameBroadcastMessage(STORE_MSG_SHOW_PRODUCT, STORE_PURCHASE_TEST_PRODUCT, 0);   // as a tile does
    Settle();
    const unsigned details = Details();
    ASSERT_NE(0u, details);
    Click(FrameGetChild(details, STORE_DETAILS_CHILD_ADD));
    Settle();
    ASSERT_EQ(1u, StoreCartGetCount(Cart(), STORE_PURCHASE_TEST_PRODUCT));

    // The cart bar's Checkout: the page asks for the totals at once.
    const unsigned checkoutButton = FrameGetChild(Page(STORE_CHILD_NAV_BAR), STORE_NAVBAR_CHILD_CHECKOUT);
    ASSERT_TRUE(FrameIsEnabled(checkoutButton));
    Click(checkoutButton);
    ASSERT_TRUE(Until([&] { return Shown(STORE_CHILD_CHECKOUT); }));
    Settle();
    const unsigned page = Page(STORE_CHILD_CHECKOUT);
    const unsigned pay = FrameGetChild(page, 1), address = FrameGetChild(page, 2), totals = FrameGetChild(page, 3);
    ASSERT_TRUE(pay && address && totals);
    ASSERT_TRUE(Until([&] { return m_server->Has(43) && CtlDropListGetCount(FrameGetChild(pay, 18)) == 2; }));
    EXPECT_EQ(2u, CtlDropListGetItemData(FrameGetChild(pay, 18), 1)) << "kind 8 is option 2 of the answer";
    EXPECT_TRUE(FrameIsShown(FrameGetChild(pay, 13))) << "kind 8 chosen with its start-date row";
    EXPECT_FALSE(FrameIsEnabled(Page(STORE_CHILD_CHECKOUT_NEXT)));

    // Payment and address typed into the real edits.
    TypeInto(FrameGetChild(pay, 0), L"Ada Buyer");
    TypeInto(FrameGetChild(pay, 1), STORE_PURCHASE_TEST_CARD);
    TypeInto(FrameGetChild(pay, 2), STORE_PURCHASE_TEST_CODE);
    TypeInto(FrameGetChild(pay, 6), L"2");
    CtlDropListSetSelection(FrameGetChild(pay, 11), 4);                 // May
    const unsigned years = FrameGetChild(pay, 12);
    for (unsigned i = 0; i < CtlDropListGetCount(years); ++i)
        if (CtlDropListGetItemData(years, i) == 2031)
            CtlDropListSetSelection(years, i);
    CtlDropListSetSelection(FrameGetChild(pay, 14), 0);                 // from 2000
    TypeInto(FrameGetChild(address, 0), L"1 Long Road");
    TypeInto(FrameGetChild(address, 2), L"Springfield");
    TypeInto(FrameGetChild(address, 5), L"12345");
    const unsigned countries = FrameGetChild(address, 9);
    unsigned chosen = 0;
    for (unsigned i = 0; i < CtlDropListGetCount(countries); ++i)
        if (CtlDropListGetItemData(countries, i) == StoreCountryCodePack("FR"))
            chosen = i;
    CtlDropListSetSelection(countries, chosen);
    FrameNotify(countries, CTL_DROPLIST_NOTIFY_SELECTED, chosen, 0);
    Settle(30);
    ASSERT_TRUE(FrameIsEnabled(Page(STORE_CHILD_CHECKOUT_NEXT))) << "the order is complete";

    // The panels as the layout places them: payment bottom left, address
    // bottom right, equal widths; the note above them, the totals above
    // that at the right, the cart list left of the totals.
    const float u = FrameGetFontHeight(page) / 2;
    const FrameRectF area = RectOf(page), rp = RectOf(pay), ra = RectOf(address), rt = RectOf(totals),
                     rn = RectOf(FrameGetChild(page, 4)), rc = RectOf(FrameGetChild(page, 0));
    EXPECT_NEAR(rp.x1 - rp.x0, ra.x1 - ra.x0, 1.0f);
    EXPECT_NEAR(rp.x1 - rp.x0, (area.x1 - area.x0 - 2 * u) / 2, 12.0f);     // insets of the panel art
    EXPECT_LT(rp.x1, ra.x0);
    EXPECT_NEAR(rp.y0, ra.y0, 1.0f);
    EXPECT_GE(rn.y0, rp.y1);
    EXPECT_GE(rt.y0, rn.y1);
    EXPECT_LE(rc.x1, rt.x0);
    EXPECT_TRUE(Inside(rp, area) && Inside(ra, area) && Inside(rt, area)) << "inside the page";
    // Within the payment panel the start-date row lies below the expiry row.
    EXPECT_LT(RectOf(FrameGetChild(pay, 13)).y1, RectOf(FrameGetChild(pay, 11)).y0 + 0.5f);
    // The compact cart list: one row, the product's, with its name, count
    // and price, inside the list above the note.
    const unsigned view = FrameGetChild(FrameGetChild(page, 0), STORE_CART_LIST_CHILD_VIEW);
    const unsigned rows = view ? CtlViewGetPage(view) : 0;
    ASSERT_NE(0u, rows);
    const unsigned row = FrameGetRelation(rows, FRAME_REL_CHILD_FIRST, 0);
    ASSERT_NE(0u, row);
    EXPECT_EQ(0u, FrameGetRelation(rows, FRAME_REL_CHILD_NEXT, row)) << "one row";
    EXPECT_TRUE(Inside(RectOf(row), rc));
    EXPECT_EQ(L"Starter Pack", TextOf(FrameGetChild(row, STORE_CART_ENTRY_CHILD_NAME)));
    wchar_t rowCount[8] = L"?";
    CtlEditGetText(FrameGetChild(FrameGetChild(row, STORE_CART_ENTRY_CHILD_COUNT), 0), 8, rowCount);
    EXPECT_STREQ(L"1", rowCount);
    const std::vector<uint32_t> checkoutScreen = Screen();
    // The name's glyphs (the test font's solid white blocks) show in the row.
    const FrameRectF nameRect = RectOf(FrameGetChild(row, STORE_CART_ENTRY_CHILD_NAME));
    unsigned lit = 0;
    for (float x = nameRect.x0 + 1; x < nameRect.x1 - 1; x += 1)
        lit += (PixelAt(checkoutScreen, x, (nameRect.y0 + nameRect.y1) / 2) & 0xFFFFFF) > 0xC0C0C0 ? 1 : 0;
    EXPECT_GT(lit, 20u) << "the name is drawn";
    ASSERT_TRUE(SaveScreen(checkoutScreen, "store_checkout.bmp"));

    // CheckoutNext: the card purchase, its secrets only inside the block.
    m_server->ClearMessages();
    Click(Page(STORE_CHILD_CHECKOUT_NEXT));
    ASSERT_TRUE(Until([&] { return Shown(STORE_CHILD_CONFIRM); }));
    const TestLoginMsg payment = m_server->Last(54);
    ASSERT_EQ(54u, payment.id);
    EXPECT_EQ(std::string("4111111111111111:739"), m_server->LastPaymentBlock());
    EXPECT_EQ(8u, payment.U32(12)) << "kind";
    EXPECT_EQ(2u, payment.U32(16)) << "issue";
    EXPECT_EQ(1u, payment.U32(20)) << "start month";
    EXPECT_EQ(0u, payment.U32(24)) << "start year % 100";
    const std::string clear(payment.data.begin() + 28 + 256, payment.data.end());
    EXPECT_EQ(std::string::npos, clear.find(StorePurchaseWide(STORE_PURCHASE_TEST_CARD)));
    EXPECT_EQ(std::string::npos, clear.find(StorePurchaseWide(STORE_PURCHASE_TEST_CODE)));
    EXPECT_NE(std::string::npos, clear.find(StorePurchaseWide(L"05/2031")));
    EXPECT_FALSE(LogSaw(STORE_PURCHASE_TEST_CARD));
    EXPECT_FALSE(LogSaw(STORE_PURCHASE_TEST_CODE));
    // After the purchase the secrets left the payment panel, the holder and
    // the address stay.
    wchar_t text[32] = L"?";
    CtlEditGetText(FrameGetChild(FrameGetChild(pay, 1), 0), 32, text);
    EXPECT_STREQ(L"", text);
    CtlEditGetText(FrameGetChild(FrameGetChild(pay, 0), 0), 32, text);
    EXPECT_STREQ(L"Ada Buyer", text);

    // The confirmation with the whole order number, then back to the store.
    Settle();
    const unsigned confirm = Page(STORE_CHILD_CONFIRM);
    EXPECT_EQ(L"Order number 3000000001", TextOf(FrameGetChild(confirm, 2)));
    ASSERT_TRUE(SaveScreen(Screen(), "store_confirm.bmp"));
    Click(FrameGetChild(confirm, 0));
    ASSERT_TRUE(Until([&] { return Shown(STORE_CHILD_START_PAGE); }));
    EXPECT_EQ(0u, Cart()->entries.Count());
}

// The totals answer's errors: 34 repeats the request every second without
// a message, any other shows the error box whose retry asks again; ten
// minutes after the last panel report the checkout ends.
TEST_F(QvStorePurchase, TotalsErrorsAndInactivity) {
    TestShopScript script;
    script.items = TestShopCatalogue(78);
    script.totalsError = 34;
    m_server->ScriptShop(script);
    const uint32_t request[3] = {STORE_PURCHASE_TEST_OPEN_ARGUMENT, 0, 0};
    FrameNotify(FrameGetChild(m_game, UI_GAME_CHILD_PREGAME), STORE_PURCHASE_TEST_NOTIFY_OPEN, (uintptr_t)request, 0);
    ASSERT_TRUE(Until([this] { return Shown(STORE_CHILD_START_PAGE); }));
    StoreCartAdd(Cart(), STORE_PURCHASE_TEST_PRODUCT);
    Step();
    FrameNotify(Page(STORE_CHILD_NAV_BAR), 70, 0, 0);
    ASSERT_TRUE(Until([&] { return Shown(STORE_CHILD_CHECKOUT); }));
    const unsigned page = Page(STORE_CHILD_CHECKOUT);
    ASSERT_TRUE(Until([&] { return m_server->Count(43) >= 3; }));
    EXPECT_EQ(0u, FrameGetChild(page, 6)) << "no message for error 34";

    script.totalsError = 33;
    m_server->ScriptShop(script);
    ASSERT_TRUE(Until([&] { return FrameGetChild(page, 6) != 0; }));
    const unsigned asked = m_server->Count(43);
    Step(5000);
    Sleep(200);
    Step();
    EXPECT_EQ(asked, m_server->Count(43)) << "no silent retry after another error";
    script.totalsError = 0;
    m_server->ScriptShop(script);
    FrameNotify(FrameGetChild(page, 6), 7, 0, 0);       // the box's retry
    EXPECT_TRUE(Until([&] { return m_server->Count(43) > asked; }));

    // A report of a panel starts the inactivity timer.
    FrameNotify(FrameGetChild(page, 2), 6, 0, 0);
    Step(599000);
    EXPECT_EQ(0u, Page(STORE_CHILD_CHECKOUT_ENDED));
    Step(2000);
    Step();
    EXPECT_NE(0u, Page(STORE_CHILD_CHECKOUT_ENDED)) << "the store frame ends the checkout";
}

// The totals are asked for one second (of the frame time the test steps)
// after the last change of the cart: a change within the second starts the
// wait again, so two changes 0.9 s apart make one request, 1 s after the
// second.
TEST_F(QvStorePurchase, TotalsWaitOneSecondAfterTheLastCartChange) {
    // What the server has seen once the network had its time (real time;
    // the steps pump the client but the frame time stands still).
    auto served = [this]() {
        for (unsigned waited = 0; waited < 300; waited += 10) {
            Step(0);
            Sleep(10);
        }
        return m_server->Count(43);
    };
    const uint32_t request[3] = {STORE_PURCHASE_TEST_OPEN_ARGUMENT, 0, 0};
    FrameNotify(FrameGetChild(m_game, UI_GAME_CHILD_PREGAME), STORE_PURCHASE_TEST_NOTIFY_OPEN, (uintptr_t)request, 0);
    ASSERT_TRUE(Until([this] { return Shown(STORE_CHILD_START_PAGE); }));
    StoreCartAdd(Cart(), STORE_PURCHASE_TEST_PRODUCT);
    Step();
    FrameNotify(Page(STORE_CHILD_NAV_BAR), 70, 0, 0);
    ASSERT_TRUE(Shown(STORE_CHILD_CHECKOUT));
    // The page asks at once when created, but the cart bar's checkout sends
    // it the cart's message 71 right after: the first request comes 1 s
    // after the opening.
    Step(1);
    Step(900);
    EXPECT_EQ(0u, served()) << "0.9 s after the opening";
    Step(150);
    Step(1);
    EXPECT_EQ(1u, served()) << "1 s after the opening";

    // Two changes 0.9 s apart: a second product in, then out again.
    unsigned other = 1;
    while (other < STORE_PRODUCTS && !StoreCartGetBuyableCount(Cart(), other, false))
        ++other;
    ASSERT_LT(other, (unsigned)STORE_PRODUCTS);
    StoreCartAdd(Cart(), other);
    Step(1);
    ASSERT_EQ(1u, StoreCartGetCount(Cart(), other));
    Step(900);
    EXPECT_EQ(1u, served()) << "0.9 s after the first change";
    StoreCartRemove(Cart(), other);
    Step(1);
    Step(900);
    EXPECT_EQ(1u, served()) << "0.9 s after the second change (1.8 s after the first)";
    Step(150);
    Step(1);
    EXPECT_EQ(2u, served()) << "1 s after the second change: one request for both";
    Step(2000);
    Step(1);
    EXPECT_EQ(2u, served()) << "no request without a change";
}
