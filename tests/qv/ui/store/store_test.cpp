// The store on the game window with the real Game frame, the real login
// client and the test login server's shop: the open and the catalogue in
// the form the answer chooses, the start page with its backdrop colour,
// the state graph driven by the pages' notifications (raised with
// FrameNotify on the real page frames, as their buttons raise them), the
// sign-in and purchase roads with their secrets, the safe forms of the
// catalogue and purchase answers, and leaving.
//
// No screen of the client raises the pre-game's notification 10 that opens the
// store (character select never raises the 12 the pre-game relays as 10):
// the tests raise it on the pre-game frame.
#include <winsock2.h>
#include <windows.h>

#include <string.h>

#include <string>
#include <vector>

#include "base/os/win32/install/osinstall.h"
#include "base/rtl/log.h"
#include "base/rtl/param.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/sound/sound.h"
#include "net/gamelib/gcaccount.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcauth.h"
#include "net/gamelib/gcconn.h"
#include "qv/main/maincli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/char/chpregame.h"
#include "qv/ui/game/gmstorebackdrop.h"
#include "qv/ui/store/storeapi.h"
#include "qv/ui/store/storeshopcart.h"
#include "qv/ui/store/storestart.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uigame.h"
#include "qv/ui/uipage.h"
#include "support/screentest.h"
#include "support/testbmp.h"
#include "support/testdevdata.h"
#include "support/testdevstage.h"
#include "support/testloginsrv.h"

namespace {

const uint32_t STORE_TEST_OPEN_ARGUMENT = 0x5150;
const unsigned STORE_TEST_NOTIFY_OPEN = 10;
// Where model 0's pillars show on the screen (pixels from the side).
const unsigned STORE_SCREEN_PILLAR_X = 90;

// The sign-in page's part in the test: it writes a name and a password
// into the buffer of class message 71.
const wchar_t* const STORE_TEST_NAME = L"buyer@example";
const wchar_t* const STORE_TEST_PASSWORD = L"Secret-Pa55";
int StoreTestSignInProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == STORE_PAGE_MSG_71 && param2) {
        wchar_t* buffer = reinterpret_cast<wchar_t*>(param2);
        wcscpy(buffer, STORE_TEST_NAME);
        wcscpy(buffer + STORE_SIGN_IN_NAME_CHARS, STORE_TEST_PASSWORD);
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

std::vector<uintptr_t>* s_storeTestDone;
int StoreTestListenerProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == STORE_MSG_PURCHASE_DONE && s_storeTestDone) {
        s_storeTestDone->push_back(param1);
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

class QvStoreFlow : public ScreenTest {
protected:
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
        m_script.items = TestShopCatalogue(40);
        m_server->ScriptShop(m_script);
        ASSERT_TRUE(GcStartup(6112));
        ASSERT_TRUE(Until([] { return GcIsAuthConnected() == 0; }));
        SetAccount(0x1, 0, {});
        m_listener = Create("Listener", StoreTestListenerProc, {0, 0, 1, 1});
        FrameRegisterMessage(m_listener, STORE_MSG_PURCHASE_DONE);
        s_storeTestDone = &m_done;
        m_game = Create("Game", UiGameProc, {0, 0, (float)WIDTH, (float)HEIGHT});
    }
    void TearDown() override {
        s_storeTestDone = nullptr;
        if (m_game && FrameIsValid(m_game))
            FrameDestroy(m_game);
        GcShutdown();
        ParamSetFlag(PARAM_FLAG_FQDN, 0);   // the start turned it on
        m_server.reset();
        *MissionCliGetContext() = m_mission;
        InstallReset();
        if (m_log)
            LogQueueClose(m_log);
        ScreenTest::TearDown();
    }

    // As the login client's own tests set them.
    void SetAccount(uint32_t flags, uint32_t flagsEx, const std::vector<std::pair<uint16_t, uint16_t>>& features) {
        const uint32_t a[2] = {flags, 0}, b[2] = {flagsEx, 0};
        GcAccountSetFlags(a, b, 0);
        std::vector<uint16_t> words;
        for (const auto& f : features) {
            words.push_back(f.first);
            words.push_back(f.second);
        }
        GcAccountSetFeatures((unsigned)(words.size() * 2), words.data());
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

    void Script(const TestShopScript& script) {
        m_script = script;
        m_server->ScriptShop(m_script);
    }
    unsigned Store() const { return FrameGetChild(m_game, UI_GAME_CHILD_STORE); }
    unsigned Page(unsigned child) const { return Store() ? FrameGetChild(Store(), child) : 0; }
    // Shown: the page exists, is enabled and fades towards full opacity.
    bool Shown(unsigned child) { return Page(child) && FrameIsEnabled(Page(child)); }
    void Open(uint32_t options = 0) {
        const uint32_t request[3] = {STORE_TEST_OPEN_ARGUMENT, options, 0};
        FrameNotify(FrameGetChild(m_game, UI_GAME_CHILD_PREGAME), STORE_TEST_NOTIFY_OPEN, (uintptr_t)request, 0);
    }
    bool OpenToStartPage(uint32_t options = 0) {
        Open(options);
        return Until([this] { return Shown(STORE_CHILD_START_PAGE); });
    }
    void Notify(unsigned child, unsigned notify, uintptr_t value = 0) {
        ASSERT_NE(0u, Page(child)) << "page " << child;
        FrameNotify(Page(child), notify, value, 0);
        Step();
    }
    CStoreShopCart* Cart() {
        CStoreShopCart* cart = nullptr;
        FrameBroadcastMessage(STORE_MSG_GET_CART, 0, (uintptr_t)&cart);
        return cart;
    }
    void Close() {
        if (unsigned store = Store())
            FrameDestroy(store);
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

    std::unique_ptr<TestLoginServer> m_server;
    TestShopScript m_script;
    unsigned m_game = 0, m_listener = 0;
    MissionClientContext m_mission;
    LogQueue* m_log = nullptr;
    std::vector<std::wstring> m_lines;
    std::vector<uintptr_t> m_done;
};

}  // namespace

// The store open is answered 0 (linked), 176 (no store account), 11 or
// another error: the catalogue comes in the matching form and the start
// page shows, or the matching error box does.
TEST_F(QvStoreFlow, OpenAnswerChoosesTheCatalogueForm) {
    const struct {
        uint32_t error;
        unsigned catalogueMsg;      // 0: none asked
        unsigned child;             // what shows
    } cases[] = {
        {0, 39, STORE_CHILD_START_PAGE},
        {176, 48, STORE_CHILD_START_PAGE},
        {11, 0, STORE_CHILD_ERROR_SERVICE},
        {61, 0, STORE_CHILD_ERROR_OPEN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        TestShopScript script;
        script.items = TestShopCatalogue(5);
        script.openError = c.error;
        Script(script);
        m_server->ClearMessages();
        Open();
        ASSERT_NE(0u, Store());
        EXPECT_EQ((unsigned)UI_STATE_STORE, UiGetState());
        EXPECT_NE(0u, Page(STORE_CHILD_NET_WAIT));
        EXPECT_TRUE(Until([&] { return Page(c.child) != 0; }));
        EXPECT_EQ(STORE_TEST_OPEN_ARGUMENT, m_server->Last(29).U32(8));
        EXPECT_EQ(0u, Page(STORE_CHILD_NET_WAIT));
        EXPECT_EQ(c.catalogueMsg == 39, m_server->Has(39));
        EXPECT_EQ(c.catalogueMsg == 48, m_server->Has(48));
        if (c.child == STORE_CHILD_START_PAGE) {
            // The start page's set: the cart bar and the top bar, no logo.
            EXPECT_TRUE(Shown(STORE_CHILD_NAV_BAR));
            EXPECT_TRUE(Shown(STORE_CHILD_TOP_BAR));
            EXPECT_EQ(0u, Page(STORE_CHILD_LOGO));
            EXPECT_EQ(0u, Page(STORE_CHILD_STORE));
        }
        Close();
        EXPECT_TRUE(Until([&] { return m_server->Has(45); }));     // the store closes on the server
    }
}

// The catalogue answer's bounds: a currency or discount of 4 or more, or a
// catalogue the client could not hold, is a failed catalogue (box 28); 79
// to 128 items are taken.
TEST_F(QvStoreFlow, CatalogueBoundsFailIntoTheErrorBox) {
    const struct {
        const char* name;
        uint32_t currency, discount;
        unsigned items;
        bool fails;
    } cases[] = {
        {"currency 4", 4, 0, 5, true},
        {"discount 4", 1, 4, 5, true},
        {"129 items", 1, 0, 129, true},
        {"100 items", 3, 3, 100, false},
        {"128 items", 0, 0, 128, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestShopScript script;
        script.currency = c.currency;
        script.discount = c.discount;
        script.items = TestShopCatalogue(c.items);
        Script(script);
        Open();
        const unsigned child = c.fails ? STORE_CHILD_ERROR_CATALOGUE : STORE_CHILD_START_PAGE;
        EXPECT_TRUE(Until([&] { return Page(child) != 0; }));
        EXPECT_EQ(0u, Page(c.fails ? STORE_CHILD_START_PAGE : STORE_CHILD_ERROR_CATALOGUE));
        if (!c.fails) {
            ASSERT_NE(nullptr, Cart());
            EXPECT_EQ(c.currency, Cart()->currency);
        } else {
            // The box's retry asks again, in the form of the account.
            m_server->ClearMessages();
            const unsigned box = Page(STORE_CHILD_ERROR_CATALOGUE);
            FrameNotify(box, 7, 0, 0);
            FrameDestroy(box);
            EXPECT_TRUE(Until([&] { return m_server->Has(39) && Page(STORE_CHILD_ERROR_CATALOGUE) != 0; }));
        }
        Close();
    }
}

// Without a store account the checkout passes the link pages; a sign-in
// sends the page's name and password (never logged) and the catalogue's
// answer lands in the checkout, from which BtnPrev returns to the start
// page, not to the link pages.
TEST_F(QvStoreFlow, SignInOnTheWayToTheCheckout) {
    TestShopScript script;
    script.items = TestShopCatalogue(10);
    script.openError = 176;
    Script(script);
    ASSERT_TRUE(OpenToStartPage());
    EXPECT_TRUE(m_server->Has(48));

    // A category, then a product into the cart: checkout becomes possible.
    FrameBroadcastMessage(STORE_MSG_SHOW_CATEGORY, 1, 0);
    Step();
    EXPECT_TRUE(Shown(STORE_CHILD_STORE));
    EXPECT_TRUE(Shown(STORE_CHILD_LOGO));
    EXPECT_FALSE(Shown(STORE_CHILD_START_PAGE));
    EXPECT_NE(0u, Page(STORE_CHILD_START_PAGE));       // faded, not destroyed
    ASSERT_NE(nullptr, Cart());
    StoreCartAdd(Cart(), 0);
    Step();

    // The cart bar's checkout: the link pages, the forward button waits for
    // a choice.
    Notify(STORE_CHILD_NAV_BAR, 70);
    EXPECT_TRUE(Shown(STORE_CHILD_LINK_EXISTING));
    EXPECT_NE(0u, Page(STORE_CHILD_BTN_NEXT));
    EXPECT_FALSE(FrameIsEnabled(Page(STORE_CHILD_BTN_NEXT)));
    Notify(STORE_CHILD_LINK_EXISTING, 7, 0);           // "create a new account"
    EXPECT_TRUE(FrameIsEnabled(Page(STORE_CHILD_BTN_NEXT)));
    Notify(STORE_CHILD_BTN_CANCEL, 6);                 // back to the category
    EXPECT_TRUE(Shown(STORE_CHILD_STORE));
    EXPECT_FALSE(Shown(STORE_CHILD_LINK_EXISTING));

    Notify(STORE_CHILD_NAV_BAR, 70);
    FramePushClass(Page(STORE_CHILD_LINK_EXISTING), StoreTestSignInProc, 0);
    Notify(STORE_CHILD_LINK_EXISTING, 6, 1);           // a valid sign-in form
    ASSERT_NE(0u, Page(STORE_CHILD_LOGIN_NEXT));
    EXPECT_TRUE(FrameIsEnabled(Page(STORE_CHILD_LOGIN_NEXT)));
    m_server->ClearMessages();
    Notify(STORE_CHILD_LOGIN_NEXT, 6);
    EXPECT_FALSE(FrameIsEnabled(Store()));             // until the answer
    EXPECT_NE(0u, Page(STORE_CHILD_ACCOUNT_WAIT));
    ASSERT_TRUE(Until([&] { return Shown(STORE_CHILD_CHECKOUT); }));
    const TestLoginMsg signIn = m_server->Last(36);
    EXPECT_EQ(std::wstring(STORE_TEST_NAME), signIn.Text(8));
    EXPECT_EQ(std::wstring(STORE_TEST_PASSWORD), signIn.Text(8 + 128));
    EXPECT_TRUE(m_server->Has(39));                    // now linked
    EXPECT_TRUE(FrameIsEnabled(Store()));
    EXPECT_EQ(0u, Page(STORE_CHILD_ACCOUNT_WAIT));
    EXPECT_FALSE(LogSaw(STORE_TEST_PASSWORD));

    Notify(STORE_CHILD_BTN_PREV, 6);
    EXPECT_TRUE(Shown(STORE_CHILD_START_PAGE));
    EXPECT_FALSE(Shown(STORE_CHILD_LINK_EXISTING));
    EXPECT_FALSE(Shown(STORE_CHILD_CHECKOUT));
}

// The state graph as a table of events, each followed by the page that
// shows and, for the pages that need a next link, whether their forward
// button is enabled.  Return links are inherited (cancel from the sign-in
// page goes back to the category, not to the choice), pages are faded, not
// destroyed, and a forward button is enabled only while a next link exists
// (back on the sign-in page, the form's last answer still holds).
TEST_F(QvStoreFlow, StateGraphAsATableOfEvents) {
    TestShopScript script;
    script.items = TestShopCatalogue(10);
    script.openError = 176;
    Script(script);
    ASSERT_TRUE(OpenToStartPage());
    enum { CATEGORY, NOTIFY, ADD };
    const int NONE = -1;
    const struct {
        int event;
        unsigned child, id;
        uintptr_t param;
        unsigned shown;
        int button;             // a forward button that needs a next link, or NONE
        bool enabled;
    } events[] = {
        {CATEGORY, 0, 0, 1, STORE_CHILD_STORE, NONE, false},
        {ADD, 0, 0, 0, STORE_CHILD_STORE, NONE, false},
        {NOTIFY, STORE_CHILD_NAV_BAR, 70, 0, STORE_CHILD_LINK_EXISTING, STORE_CHILD_BTN_NEXT, false},
        {NOTIFY, STORE_CHILD_LINK_EXISTING, 7, 0, STORE_CHILD_LINK_EXISTING, STORE_CHILD_BTN_NEXT, true},
        {NOTIFY, STORE_CHILD_LINK_EXISTING, 6, 0, STORE_CHILD_LINK_EXISTING, STORE_CHILD_LOGIN_NEXT, false},
        {NOTIFY, STORE_CHILD_LINK_EXISTING, 6, 1, STORE_CHILD_LINK_EXISTING, STORE_CHILD_LOGIN_NEXT, true},
        {NOTIFY, STORE_CHILD_LINK_EXISTING, 7, 0, STORE_CHILD_LINK_EXISTING, STORE_CHILD_BTN_NEXT, true},
        {NOTIFY, STORE_CHILD_LINK_EXISTING, 7, 1, STORE_CHILD_LINK_EXISTING, STORE_CHILD_LOGIN_NEXT, true},
        {NOTIFY, STORE_CHILD_BTN_CANCEL, 6, 0, STORE_CHILD_STORE, NONE, false},
        {NOTIFY, STORE_CHILD_BTN_SHOP_PREV, 6, 0, STORE_CHILD_START_PAGE, NONE, false},
        {CATEGORY, 0, 0, 0, STORE_CHILD_STORE, NONE, false},
        {NOTIFY, STORE_CHILD_LOGO, 6, 0, STORE_CHILD_START_PAGE, NONE, false},
    };
    unsigned row = 0;
    for (const auto& e : events) {
        SCOPED_TRACE(::testing::Message() << "event " << row++);
        switch (e.event) {
        case CATEGORY:
            FrameBroadcastMessage(STORE_MSG_SHOW_CATEGORY, e.param, 0);
            Step();
            break;
        case ADD:
            ASSERT_NE(nullptr, Cart());
            StoreCartAdd(Cart(), 0);
            Step();
            break;
        default:
            Notify(e.child, e.id, e.param);
            break;
        }
        EXPECT_TRUE(Shown(e.shown));
        for (unsigned other : {STORE_CHILD_START_PAGE, STORE_CHILD_STORE, STORE_CHILD_LINK_EXISTING})
            if (other != e.shown) {
                EXPECT_FALSE(Shown(other)) << "page " << other;
            }
        if (e.button != NONE) {
            ASSERT_NE(0u, Page((unsigned)e.button));
            EXPECT_EQ(e.enabled, FrameIsEnabled(Page((unsigned)e.button)) != 0) << "button " << e.button;
        }
    }
    // Every page that showed is still there, faded.
    for (unsigned page : {STORE_CHILD_START_PAGE, STORE_CHILD_STORE, STORE_CHILD_LINK_EXISTING})
        EXPECT_NE(0u, Page(page)) << page;
}

// A linked account goes straight to the checkout; the purchase answer
// moves to the confirmation and tells the pages.  An answer whose currency
// is 4 or more still reports the outcome, logged.
TEST_F(QvStoreFlow, PurchaseToTheConfirmation) {
    const struct {
        uint32_t currency;
        uint32_t error;
        bool confirmed;
    } cases[] = {{1, 0, true}, {7, 0, true}, {1, 33, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.currency * 100 + c.error);
        TestShopScript script;
        script.items = TestShopCatalogue(10);
        script.purchaseCurrency = c.currency;
        script.purchaseError = c.error;
        script.amounts[0] = 4.99f;
        Script(script);
        m_done.clear();
        ASSERT_TRUE(OpenToStartPage());
        StoreCartAdd(Cart(), 0);
        Step();
        Notify(STORE_CHILD_NAV_BAR, 70);
        ASSERT_TRUE(Shown(STORE_CHILD_CHECKOUT));
        // The page says its order is complete: the forward button opens.
        EXPECT_FALSE(FrameIsEnabled(Page(STORE_CHILD_CHECKOUT_NEXT)));
        Notify(STORE_CHILD_CHECKOUT, 6, 1);
        EXPECT_TRUE(FrameIsEnabled(Page(STORE_CHILD_CHECKOUT_NEXT)));
        Notify(STORE_CHILD_CHECKOUT_NEXT, 6);
        EXPECT_NE(0u, Page(STORE_CHILD_PURCHASE_WAIT));
        ASSERT_TRUE(Until([&] { return !m_done.empty(); }));
        EXPECT_TRUE(m_server->Has(54));
        EXPECT_EQ(0u, Page(STORE_CHILD_PURCHASE_WAIT));
        EXPECT_EQ(c.confirmed ? 1u : 0u, m_done[0]);
        EXPECT_EQ(c.confirmed, Shown(STORE_CHILD_CONFIRM));
        EXPECT_EQ(!c.confirmed, Page(STORE_CHILD_ERROR_PURCHASE) != 0);
        if (c.currency >= 4) {
            EXPECT_TRUE(LogSaw(L"purchase answer with currency 7"));
        }
        if (c.confirmed) {
            // Back to the store with an empty cart.
            Notify(STORE_CHILD_CONFIRM, 7);
            EXPECT_TRUE(Shown(STORE_CHILD_START_PAGE));
            EXPECT_EQ(0u, Cart()->entries.Count());
        }
        Close();
    }
}

// The music changes only with a shown product of a group: not on opening,
// not on a category, not on the start page (which keeps its own look), and
// a product of no group leaves it as it was.
TEST_F(QvStoreFlow, MusicFollowsTheShownProductsGroup) {
    SoundSetMusicState(0, 0);
    ASSERT_TRUE(OpenToStartPage());
    EXPECT_EQ(0, SoundGetMusicState());
    FrameBroadcastMessage(STORE_MSG_SHOW_CATEGORY, 1, 0);
    Step();
    EXPECT_EQ(0, SoundGetMusicState()) << "a category alone";
    const struct {
        unsigned product;
        uint32_t flags;     // 0: unchanged
    } shown[] = {{0, 0xa916dedau}, {7, 0x41bdbc26u}, {14, 0x6838b489u}, {16, 0xf1145736u}, {20, 0}};
    uint32_t last = 0;
    for (const auto& c : shown) {
        SCOPED_TRACE(c.product);
        FrameBroadcastMessage(STORE_MSG_SHOW_PRODUCT, c.product, 0);
        Step();
        if (c.flags)
            last = c.flags;
        EXPECT_EQ(last ? 4 : 0, SoundGetMusicState());
        EXPECT_EQ(last, (uint32_t)SoundGetMusicFlags());
    }
    // Back on the start page the shown product's music is not chosen again.
    SoundSetMusicState(0, 0);
    FrameBroadcastMessage(STORE_MSG_SHOW_PRODUCT, 7, 0);
    Notify(STORE_CHILD_LOGO, 6);
    ASSERT_TRUE(Shown(STORE_CHILD_START_PAGE));
    SoundSetMusicState(0, 0);
    FrameBroadcastMessage(STORE_MSG_SHOW_PRODUCT, 7, 0);
    Step();
    EXPECT_EQ(0, SoundGetMusicState()) << "the start page";
    Close();
}

// Leaving: the cart bar's exit with an empty cart, the global leave
// message, and the network-wait box's cancel: the store fades out and
// goes, and the pre-game's login shows again.
TEST_F(QvStoreFlow, LeavingReturnsToThePregame) {
    const unsigned login = FrameGetChild(FrameGetChild(m_game, UI_GAME_CHILD_PREGAME), PREGAME_CHILD_LOGIN);
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        if (way == 2) {
            Open();
            ASSERT_NE(0u, Page(STORE_CHILD_NET_WAIT));
            FrameNotify(Page(STORE_CHILD_NET_WAIT), 7, 0, 0);
        } else {
            ASSERT_TRUE(OpenToStartPage());
            if (way == 0) {
                // With a product in the cart it asks first.
                StoreCartAdd(Cart(), 0);
                Notify(STORE_CHILD_NAV_BAR, 71);
                ASSERT_NE(0u, Page(STORE_CHILD_EMPTY_CART_QUESTION));
                Notify(STORE_CHILD_EMPTY_CART_QUESTION, 11);
                EXPECT_EQ(0u, Cart()->entries.Count());
                Notify(STORE_CHILD_NAV_BAR, 71);
            } else {
                FrameBroadcastMessage(UI_MSG_LEAVE, 0, 0);
            }
        }
        EXPECT_TRUE(FrameIsShown(login));
        EXPECT_TRUE(Until([&] { return Store() == 0; }));
    }
}

// The store after the catalogue answer, with the development data set's
// store files (backdrop models, art, click): the backdrop models over the
// start page's colour, the top bar, the start page, the cart bar, an image
// button of every style and a price text, and the logo.  The start page's
// pages leave the logo out (it shows in every other state); the test puts
// one on the store frame as it puts the buttons and the price.
namespace {

// With the strings of the button and the price texts.
class QvStoreScreen : public QvStoreFlow {
protected:
    QvStoreScreen() { m_stringsPerFile = 80000; }

    // The pages where the store's forms would put them (the test archive
    // holds no forms): the top bar across the top, the cart bar at its
    // right, the start page in the middle, leaving the backdrop's sides
    // and the bottom rim free.
    void PlacePages() {
        const float w = (float)WIDTH, h = (float)HEIGHT;
        auto place = [&](unsigned frame, float x, float y, float pw, float ph) {
            if (frame) {
                const FramePointF at = {x, y};
                const FrameSizeF size = {pw, ph};
                FrameSetPlacementEx(frame, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
            }
        };
        place(Page(STORE_CHILD_TOP_BAR), 0, h - 44, w, 8);
        if (const unsigned bar = Page(STORE_CHILD_NAV_BAR)) {
            const FrameSizeF limits = {0, 0};
            const float bw = FrameCalcDims(bar, &limits).w;
            place(bar, w - 10 - bw, h - 36, bw, 32);
        }
        place(Page(STORE_CHILD_START_PAGE), 160, 150, w - 320, h - 300);
    }
};

}  // namespace

TEST_F(QvStoreScreen, StartPageBackdropScreenshot) {
    std::vector<std::wstring> strings(80000);
    strings[1] = L"Buy";
    strings[33141] = L"STORE";
    strings[33142] = L"$%str1%";
    strings[78936] = L"%str1% now %str2%";
    SetStrings(0, strings);
    ASSERT_TRUE(TestDevFilesPutArchive(TestDevDataStoreFiles()));
    ASSERT_TRUE(OpenToStartPage());
    // The start state's backdrop: model 0 and the colour (77, 37, 26).
    ASSERT_EQ(8u, (unsigned)STORE_STATE_START_PAGE);
    EXPECT_EQ(0u, s_storeStateBackdrops[STORE_STATE_START_PAGE].layer);
    const unsigned styles[] = {STORE_BTN_STYLE_LIST0, STORE_BTN_STYLE_LIST1, STORE_BTN_STYLE_LIST2,
                               STORE_BTN_STYLE_LIST3, STORE_BTN_STYLE_LIST4};
    for (unsigned i = 0; i < 5; ++i) {
        Create("Button", StoreImageBtnProc, {160.0f + 130 * i, 50, 280.0f + 130 * i, 90}, styles[i],
               (void*)TextEncodeId(1), Store(), 40 + i);
    }
    StorePriceRecord price = {{1, 4.99f, 3, 4}, 1, 9.99f};
    Create("Price", StorePriceTextProc, {160, 100, 420, 130}, 0, &price, Store(), 50);
    const unsigned logo = Create("Logo", UiPageLogoProc, {10, (float)HEIGHT - 120, 266, (float)HEIGHT - 56}, 0,
                                 nullptr, Store(), 51);
    // Let the colour spring and the models' opacities settle.
    for (int i = 0; i < 120; ++i) {
        PlacePages();
        Step(50);
    }
    std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "store_backdrop.bmp"));
    auto similar = [](uint32_t a, uint32_t b, int tolerance) { return TestColourNear(a, b, tolerance); };
    // Blue 77, green 37, red 26 where no model and no page covers: the
    // bottom rim.
    const uint32_t clear = 0xFF000000u | 26u << 16 | 37u << 8 | 77u;
    EXPECT_TRUE(similar(PixelAt(screen, 1010, 20), clear, 3)) << std::hex << PixelAt(screen, 1010, 20);
    EXPECT_TRUE(similar(PixelAt(screen, 10, 20), clear, 3)) << std::hex << PixelAt(screen, 10, 20);
    // Model 0's pillars beside the start page: lighter than the clear
    // colour, towards the model's gold.
    for (float x : {(float)STORE_SCREEN_PILLAR_X, (float)WIDTH - STORE_SCREEN_PILLAR_X}) {
        const uint32_t p = PixelAt(screen, x, HEIGHT / 2.0f);
        EXPECT_FALSE(similar(p, clear, 20)) << "a pillar at " << x << ": " << std::hex << p;
        EXPECT_GT((p >> 16) & 0xFF, 26u + 20) << std::hex << p;
    }
    // The logo's art at its corner, the top bar's along the top.
    const FrameRectF lr = RectOf(logo);
    EXPECT_TRUE(similar(PixelAt(screen, lr.x0 + 3, lr.y0 + 3), TestDevDataArtColour(134737, 0), 8))
        << std::hex << PixelAt(screen, lr.x0 + 3, lr.y0 + 3);
    const FrameRectF tr = RectOf(Page(STORE_CHILD_TOP_BAR));
    EXPECT_TRUE(similar(PixelAt(screen, 600, (tr.y0 + tr.y1) / 2), TestDevDataArtColour(200563, 0), 8))
        << std::hex << PixelAt(screen, 600, (tr.y0 + tr.y1) / 2);
    // The first button's normal image.
    EXPECT_TRUE(similar(PixelAt(screen, 165, 55), TestDevDataArtColour(200541, 0), 8))
        << std::hex << PixelAt(screen, 165, 55);
}
