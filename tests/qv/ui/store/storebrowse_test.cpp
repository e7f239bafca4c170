// The store's browsing pages on the game window with the real Game frame,
// login client and test shop: the start page and its banner, the category
// tabs, the details page with its prices, reasons and add button, the cart
// bar with its list and entries, and the skill-unlock list.  Decision
// tables (banner kinds, featured products, reasons, link URLs, decode ids)
// are checked directly.
//
// The store lists no product as a tile, so tests show products with the
// store-local broadcast a tile would send.
#include <winsock2.h>
#include <windows.h>

#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/os/win32/install/osinstall.h"
#include "base/rtl/log.h"
#include "base/rtl/param.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framemsg.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "net/gamelib/gcaccount.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcauth.h"
#include "net/gamelib/gcconn.h"
#include "qv/main/maincli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/store/storeapi.h"
#include "qv/ui/store/storebrowse.h"
#include "qv/ui/store/storedetails.h"
#include "qv/ui/store/storeshopcart.h"
#include "qv/ui/store/storeskilllist.h"
#include "qv/ui/store/storestart.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uigame.h"
#include "support/screentest.h"
#include "support/testbmp.h"
#include "support/testdevdata.h"
#include "support/testdevstage.h"
#include "support/testloginsrv.h"
#include "support/testsupport.h"

// ---- decision tables ----

TEST(QvStoreTables, BannerKindAndFeaturedProductFollowTheOptionFlags) {
    const struct {
        unsigned options;
        uint64_t flagsEx;
        unsigned kind, product;
    } cases[] = {
        {0, 0, 12, STORE_PRODUCT_NONE},
        {0x28, 0, 4, 73},                   // kind by 0x8 first, product by 0x20 first
        {0x4, 0, 1, STORE_PRODUCT_NONE},    // a banner without an offer
        {0x100, 0, 10, 17},
        {0x100, 0x20000, 10, STORE_PRODUCT_NONE},
        {0x180, 0x20000, 9, 79},            // 0x100 only counts while 0x20000 is missing
        {0x40000 | 0x40, 0, 8, 76},
        {0x80000, 0, 21, 98},
        {0x200, 0, 11, 83},
        {0x400, 0, 12, 87},
        {0x4000, 0, 16, STORE_PRODUCT_NONE},
        {0x20000, 0, 19, 92},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        EXPECT_EQ(c.kind, StoreStartBannerKind(c.options, c.flagsEx));
        EXPECT_EQ(c.product, StoreStartFeaturedProduct(c.options, c.flagsEx));
    }
    ASSERT_NE(nullptr, StoreBannerGetKind(21));
    EXPECT_EQ(nullptr, StoreBannerGetKind(STORE_BANNER_KINDS));
    EXPECT_EQ(0u, StoreBannerGetKind(3)->artFileId);
    EXPECT_TRUE(StoreBannerGetKind(16)->gold);
    EXPECT_TRUE(StoreBannerGetKind(10)->emphasis);
}

TEST(QvStoreTables, ReasonTextsByBlock) {
    const struct {
        unsigned block, product;
        unsigned text, needed;      // needed: 0 for a plain text
    } cases[] = {
        {STORE_BLOCK_NEEDS_BASE, 19, 78980, 0},
        {STORE_BLOCK_NEEDS_FLAG1, 37, 57695, 0},
        {STORE_BLOCK_NEEDS_PRODUCT, 51, 78935, 32950},
        {STORE_BLOCK_NEEDS_PRODUCT, 52, 78935, 51655},
        {STORE_BLOCK_NEEDS_PRODUCT, 53, 78935, 71951},
        {STORE_BLOCK_NEEDS_PRODUCT, 49, 78935, 82763},
        {STORE_BLOCK_UNAVAILABLE, 0, 54242, 0},
        {STORE_BLOCK_CART_FULL, 0, 54242, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block * 1000 + c.product);
        const std::wstring got = StoreDetailsReasonText(c.block, c.product);
        std::wstring want;
        if (c.needed) {
            const std::wstring needed = TextEncodeId(c.needed);
            want = TextEncodeIdArgs(c.text, TEXT_PARAM_CODED1, needed.c_str(), 0);
        } else {
            want = TextEncodeId(c.text);
        }
        EXPECT_EQ(want, got);
    }
}

TEST(QvStoreTables, DescriptionLinksOpenTheirUrls) {
    const struct {
        unsigned product, link, territory, url;
    } cases[] = {
        {0, 1, 1, 48}, {0, 1, 2, 49}, {58, 2, 1, 41}, {58, 3, 1, 46}, {59, 2, 1, 42}, {60, 3, 1, 45},
        {62, 3, 1, 47}, {61, 2, 1, 40}, {61, 3, 1, 0}, {75, 2, 1, 50}, {95, 2, 1, 50}, {88, 2, 1, 51},
        {87, 3, 1, 0}, {0, 2, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product * 10 + c.link);
        EXPECT_EQ(c.url, StoreDetailsLinkUrl(c.product, c.link, c.territory));
    }
}

TEST(QvStoreTables, CountTypedIntoACartEntry) {
    const struct {
        const wchar_t* text;
        unsigned count;
    } cases[] = {{L"7", 7}, {L"12", 12}, {L"0", 0}, {L"", 0}, {L"1a", 0}, {L"-3", 0}, {L"99999", 9999}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(c.count, StoreCartEntryParseCount(c.text));
    }
}

TEST(QvStoreTables, SkillDecodeIdsAndProducts) {
    uint32_t id = 0;
    ASSERT_TRUE(StoreSkillDecodeId(2, 5, 0x123, &id));
    EXPECT_EQ(0x02050123u, id);
    {
        AssertCapture capture;
        EXPECT_FALSE(StoreSkillDecodeId(0xFF, 0, 1, &id));
        EXPECT_FALSE(StoreSkillDecodeId(0, 0xFF, 1, &id));
        EXPECT_FALSE(StoreSkillDecodeId(0, 0, 0xFFFF, &id));
        EXPECT_TRUE(capture.saw("chapter < 0xFF"));
        EXPECT_TRUE(capture.saw("profession < 0xFF"));
        EXPECT_TRUE(capture.saw("skillId < 0xFFFF"));
    }
    const struct {
        unsigned product;
        bool listed;
        unsigned chapter, professions;
        bool core;
    } cases[] = {
        {27, true, 1, 7, true},   {28, true, 2, 9, true},   {29, true, 3, 11, true},  {49, true, 0, 7, false},
        {50, true, 1, 7, false},  {51, true, 2, 9, false},  {52, true, 3, 11, false}, {53, true, 4, 11, false},
        {26, false, 0, 0, false}, {54, false, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product);
        StoreSkillProductRow row = {};
        ASSERT_EQ(c.listed, StoreSkillListProductRow(c.product, &row));
        if (c.listed) {
            EXPECT_EQ(c.chapter, row.chapter);
            EXPECT_EQ(c.professions, row.professions);
            EXPECT_EQ(c.core, row.withCore);
        }
    }
}

namespace {

// The skills the list enumerates in these tests (the constant table lists
// none): skills 7 and 3420 have hidden flags, skill 90 the elite flag.
struct StoreTestSkillGroup {
    unsigned chapter, profession;
    std::vector<uint32_t> skills;
};
std::vector<StoreTestSkillGroup> s_storeTestSkills;

unsigned StoreTestEnumSkills(unsigned chapter, unsigned profession, unsigned* cursor, uint32_t* skill) {
    for (const StoreTestSkillGroup& g : s_storeTestSkills) {
        if (g.chapter != chapter || g.profession != profession)
            continue;
        for (uint32_t s : g.skills)
            if (*cursor == (unsigned)-1 || s > *cursor) {   // ascending, as the enumeration
                *cursor = s;
                *skill = s;
                return 1;
            }
    }
    return 0;
}

}  // namespace

// ---- the skill-unlock list on its own ----

class QvStoreSkillList : public ScreenTest {
protected:
    unsigned FrameList() { return CtlViewGetPage(FrameGetChild(m_list, STORE_SKILL_LIST_CHILD_VIEW)); }
    unsigned Item(unsigned code) {
        unsigned frame = 0;
        FrameSendMessage(FrameList(), CTL_FRAMELIST_MSG_ITEM_FRAME, code, (uintptr_t)&frame);
        return frame;
    }
    bool ItemShown(unsigned code) {
        uint32_t shown = 0;
        FrameSendMessage(FrameList(), CTL_FRAMELIST_MSG_IS_SHOWN, code, (uintptr_t)&shown);
        return shown != 0;
    }
    void Show(unsigned product, uint32_t counts[2]) {
        FrameSendMessage(m_list, STORE_SKILL_LIST_MSG_SHOW, product, (uintptr_t)counts);
        Step();
    }
    void Name(unsigned chapter, unsigned profession, uint32_t skill, const wchar_t* name) {
        uint32_t id = 0;
        ASSERT_TRUE(StoreSkillDecodeId(chapter, profession, skill, &id));
        const FrameDecodedText decoded = {id, name};
        // As the text system delivers a decoded text.
        FrameSendInternal(FrameGetRecord(m_list), FRAME_MSG_DECODED_TEXT, (uintptr_t)&decoded, 0);
    }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        s_storeTestSkills = {
            {0, 0, {1, 2, 3}}, {0, 2, {4, 3420}}, {2, 0, {5, 6}}, {2, 3, {7, 8}}, {1, 0, {2, 3, 90}},
        };
        StoreSkillListSetEnumProc(StoreTestEnumSkills);
        m_list = Create("Skills", StoreSkillListProc, {10, 10, 1000, 700});
    }
    void TearDown() override {
        StoreSkillListSetEnumProc(nullptr);
        s_storeTestSkills.clear();
        // The pages stand here without the store frame, which lets go of
        // the art they loaded when it closes.
        StoreArtReleaseAll();
        ScreenTest::TearDown();
    }
    unsigned m_list = 0;
};

// Counts: core = chapter-0 skills of the professions, chapter = the
// chapter's own; hidden skills never count.  Products with core skills
// keep every header; the others hide the headers of empty groups.
TEST_F(QvStoreSkillList, CountsAndHeadersByProduct) {
    uint32_t counts[2] = {99, 99};
    Show(28, counts);
    EXPECT_EQ(4u, counts[0]);       // 1, 2, 3 and 4
    EXPECT_EQ(3u, counts[1]);       // 5, 6 and 8
    // Items: profession 0 header + 3 rows (five skills), professions 1 and
    // 2 (one skill: a row), 3 (one row), 4-8 headers only.
    const unsigned headers[9] = {0, 4, 5, 7, 9, 10, 11, 12, 13};
    for (unsigned code : headers)
        EXPECT_TRUE(ItemShown(code)) << code;
    EXPECT_EQ(0u, Item(14));

    Show(49, counts);
    EXPECT_EQ(0u, counts[0]);
    EXPECT_EQ(4u, counts[1]);
    // Profession 0 (header, 2 rows), 1 (header hidden), 2 (header, 1 row),
    // 3-6 (headers hidden).
    EXPECT_TRUE(ItemShown(0));
    EXPECT_FALSE(ItemShown(3));
    EXPECT_TRUE(ItemShown(4));
    for (unsigned code = 6; code < 10; ++code)
        EXPECT_FALSE(ItemShown(code)) << code;
    EXPECT_EQ(0u, Item(10));

    Show(54, counts);   // no list
    EXPECT_EQ(0u, counts[0]);
    EXPECT_EQ(0u, counts[1]);
    EXPECT_EQ(0u, Item(0));
}

// A group's rows stay empty until its last name arrives; then they show
// the names sorted, two a row, an odd count ending with an empty right
// slot, elite skills in their own colour.
TEST_F(QvStoreSkillList, RowsFillSortedWhenTheGroupIsComplete) {
    uint32_t counts[2] = {0, 0};
    Show(50, counts);       // chapter 1: profession 0 holds 2, 3 and 90
    ASSERT_EQ(3u, counts[1]);
    for (int settle = 0; settle < 10; ++settle)
        Step();
    Name(1, 0, 90, L"Bravery");
    Name(1, 0, 2, L"Calm");
    Step();
    const unsigned first = Item(1), second = Item(2);
    ASSERT_NE(0u, first);
    ASSERT_NE(0u, second);
    EXPECT_EQ(L"", TextOf(FrameGetChild(first, 0))) << "filled before the last name";
    Name(1, 0, 3, L"Anger");
    Step();
    EXPECT_EQ(L"Anger", TextOf(FrameGetChild(first, 0)));
    EXPECT_EQ(L"Bravery", TextOf(FrameGetChild(first, 1)));
    EXPECT_EQ(L"Calm", TextOf(FrameGetChild(second, 0)));
    EXPECT_EQ(L"", TextOf(FrameGetChild(second, 1)));
    uint32_t colour = 0;
    FrameSendMessage(FrameGetChild(first, 1), CTLTEXT_MSG_GET_COLOR, 0, (uintptr_t)&colour);
    EXPECT_EQ(0xFFE6B932u, colour);
    FrameSendMessage(FrameGetChild(first, 0), CTLTEXT_MSG_GET_COLOR, 0, (uintptr_t)&colour);
    EXPECT_EQ(0xFFF0F0F0u, colour);
}

// ---- the pages in the store ----

namespace {

const uint32_t STORE_BROWSE_TEST_OPEN_ARGUMENT = 0x5150;
const unsigned STORE_BROWSE_TEST_NOTIFY_OPEN = 10;

class QvStorePages : public ScreenTest {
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
        TestShopScript script;
        script.items = TestShopCatalogue(78);
        m_server->ScriptShop(script);
        ASSERT_TRUE(GcStartup(6112));
        ASSERT_TRUE(Until([] { return GcIsAuthConnected() == 0; }));
        SetAccount(0, 0, {});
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
    unsigned Store() const { return FrameGetChild(m_game, UI_GAME_CHILD_STORE); }
    unsigned Page(unsigned child) const { return Store() ? FrameGetChild(Store(), child) : 0; }
    bool Shown(unsigned child) { return Page(child) && FrameIsEnabled(Page(child)); }
    bool OpenToStartPage(uint32_t options = 0) {
        const uint32_t request[3] = {STORE_BROWSE_TEST_OPEN_ARGUMENT, options, 0};
        FrameNotify(FrameGetChild(m_game, UI_GAME_CHILD_PREGAME), STORE_BROWSE_TEST_NOTIFY_OPEN, (uintptr_t)request,
                    0);
        return Until([this] { return Shown(STORE_CHILD_START_PAGE); });
    }
    CStoreShopCart* Cart() {
        CStoreShopCart* cart = nullptr;
        FrameBroadcastMessage(STORE_MSG_GET_CART, 0, (uintptr_t)&cart);
        return cart;
    }
    // Places the pages as the store's forms do in the data archive (the
    // test archive holds no forms): the cart bar at the top right, the
    // tabs under it, the product page and the start page below.
    void PlacePages() {
        const float w = (float)WIDTH, h = (float)HEIGHT;
        const unsigned flags = FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM;
        auto place = [&](unsigned child, float x, float y, float pw, float ph) {
            const unsigned page = Page(child);
            if (!page)
                return;
            const FramePointF at = {x, y};
            const FrameSizeF size = {pw, ph};
            FrameSetPlacementEx(page, &at, &size, flags);
        };
        if (const unsigned bar = Page(STORE_CHILD_NAV_BAR)) {
            const FrameSizeF limits = {0, 0};
            const float bw = FrameCalcDims(bar, &limits).w;
            place(STORE_CHILD_NAV_BAR, w - 10 - bw, h - 42, bw, 32);
        }
        place(STORE_CHILD_CATEGORIES, 0, h - 106, w, 64);
        place(STORE_CHILD_STORE, 0, 0, w, h - 106);
        place(STORE_CHILD_START_PAGE, 10, 10, w - 20, h - 60);
    }
    // Lets springs and fades settle.
    void Settle(unsigned frames = 90) {
        PlacePages();
        for (unsigned i = 0; i < frames; ++i)
            Step(16);
    }
    // The details page in front of the Store page.
    unsigned Details() {
        const unsigned store = Page(STORE_CHILD_STORE);
        if (!store)
            return 0;
        for (unsigned child = STORE_PAGE_CHILD_VIEW1; child <= STORE_PAGE_CHILD_VIEW2; ++child) {
            const unsigned view = FrameGetChild(store, child);
            if (view && FrameGetOpacity(view) > 0.5f)
                return CtlViewGetPage(view);
        }
        return 0;
    }
    unsigned NavBarChild(unsigned child) {
        return Page(STORE_CHILD_NAV_BAR) ? FrameGetChild(Page(STORE_CHILD_NAV_BAR), child) : 0;
    }
    // The cart list's entries (frames of the frame list), by product.
    unsigned CartEntry(unsigned product) {
        const unsigned list = NavBarChild(STORE_NAVBAR_CHILD_LIST);
        const unsigned view = list ? FrameGetChild(list, STORE_CART_LIST_CHILD_VIEW) : 0;
        const unsigned items = view ? CtlViewGetPage(view) : 0;
        for (unsigned e = items ? FrameGetRelation(items, FRAME_REL_CHILD_FIRST, 0) : 0; e;
             e = FrameGetRelation(items, FRAME_REL_CHILD_NEXT, e)) {
            unsigned shown = STORE_PRODUCT_NONE;
            FrameSendMessage(e, STORE_CART_ENTRY_MSG_GET_PRODUCT, 0, (uintptr_t)&shown);
            if (shown == product && !FrameIsDestroying(e))
                return e;
        }
        return 0;
    }
    bool OnScreen(unsigned frameId) {
        const FrameRectF r = RectOf(frameId);
        return r.x1 > r.x0 && r.y1 > r.y0 && r.x0 >= 0 && r.y0 >= 0 && r.x1 <= WIDTH && r.y1 <= HEIGHT;
    }

    std::unique_ptr<TestLoginServer> m_server;
    unsigned m_game = 0;
    MissionClientContext m_mission;
    LogQueue* m_log = nullptr;
};

std::vector<unsigned> s_storeBrowseShown;
int StoreBrowseTestListenerProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == STORE_MSG_SHOW_PRODUCT) {
        s_storeBrowseShown.push_back((unsigned)param1);
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

// A product the test account (no flags) may add.
const unsigned STORE_BROWSE_TEST_PRODUCT = 0;

}  // namespace

// The road through the browsing pages by clicks: the start page's category
// tab, the product, its add button, the cart bar with the entry and the
// Checkout button enabled.
TEST_F(QvStorePages, StartPageToTheCartBar) {
    // The development data set's store files (backdrop models, panels,
    // logo, top bar, click), then art of the start page for the
    // screenshot: the banner of kind 12 in bands, its sides, the tabs'
    // panel and the store buttons.
    ASSERT_TRUE(TestDevFilesPutArchive(TestDevDataStoreFiles()));
    ASSERT_TRUE(TestWriteCellArt(369093, 512, 128, 64, 128, [](unsigned cell) {
        return 0xFF000000u | (0x30 + cell * 0x18) << 16 | 0x40 << 8 | (0xC0 - cell * 0x10);
    }));
    ASSERT_TRUE(TestWriteCellArt(296965, 64, 128, 64, 128, [](unsigned) { return 0xFF806020u; }));
    ASSERT_TRUE(TestWriteCellArt(296979, 32, 32, 32, 32, [](unsigned) { return 0xFF5A2A20u; }));
    for (unsigned file : {200541u, 200542u, 200543u, 200544u, 200547u})
        ASSERT_TRUE(TestWriteCellArt(file, 128, 128, 64, 64, [](unsigned cell) {
            return cell == 1 ? 0xFFE0C060u : 0xFF307050u;
        }));
    ASSERT_TRUE(OpenToStartPage());
    Settle();
    const unsigned start = Page(STORE_CHILD_START_PAGE);
    EXPECT_NE(0u, FrameGetChild(start, STORE_START_CHILD_BANNER));
    EXPECT_NE(0u, FrameGetChild(start, STORE_START_CHILD_TITLE));
    ASSERT_TRUE(SaveScreen(Screen(), "store_start.bmp"));

    // The start page's tab of the product's category.
    const unsigned category = ConstStoreGet(STORE_BROWSE_TEST_PRODUCT)->category;
    const unsigned columns = FrameGetChild(start, STORE_START_CHILD_CATEGORIES);
    unsigned column = 0;
    FrameSendMessage(columns, CTL_FRAMELIST_MSG_ITEM_FRAME, category, (uintptr_t)&column);
    ASSERT_NE(0u, column);
    const unsigned tab = FrameGetChild(column, 0);
    ASSERT_TRUE(OnScreen(tab));
    Click(tab);
    ASSERT_TRUE(Until([&] { return Shown(STORE_CHILD_STORE); }));
    EXPECT_TRUE(Shown(STORE_CHILD_CATEGORIES));
    EXPECT_FALSE(Shown(STORE_CHILD_START_PAGE));

    // A tile would broadcast the product; the details page slides in.
    FrameBroadcastMessage(STORE_MSG_SHOW_PRODUCT, STORE_BROWSE_TEST_PRODUCT, 0);
    Settle();
    const unsigned details = Details();
    ASSERT_NE(0u, details);
    const unsigned add = FrameGetChild(details, STORE_DETAILS_CHILD_ADD);
    ASSERT_TRUE(FrameIsEnabled(add));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(details, STORE_DETAILS_CHILD_PRICE)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(details, STORE_DETAILS_CHILD_REASON)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(details, STORE_DETAILS_CHILD_PHONE)));
    const unsigned checkout = NavBarChild(STORE_NAVBAR_CHILD_CHECKOUT);
    ASSERT_NE(0u, checkout);
    EXPECT_FALSE(FrameIsEnabled(checkout));
    ASSERT_TRUE(OnScreen(add));
    Click(add);
    Step();
    ASSERT_NE(nullptr, Cart());
    EXPECT_EQ(1u, StoreCartGetCount(Cart(), STORE_BROWSE_TEST_PRODUCT));
    const unsigned fly = FrameGetChild(Page(STORE_CHILD_STORE), STORE_PAGE_CHILD_FLY);
    EXPECT_NE(0u, fly) << "the product flies to the cart";
    EXPECT_NE(0u, CartEntry(STORE_BROWSE_TEST_PRODUCT));
    EXPECT_TRUE(FrameIsEnabled(checkout));
    // The product may be added once: the add button goes off, no reason
    // shows for a product in the cart.
    EXPECT_FALSE(FrameIsEnabled(add));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(details, STORE_DETAILS_CHILD_REASON)));
    Settle();
    EXPECT_GT(FrameGetOpacity(NavBarChild(STORE_NAVBAR_CHILD_LIST)), 0.5f) << "the list opened";
    EXPECT_FALSE(FrameIsValid(fly)) << "the animation ends by fading out";

    // Checkout by the cart bar's button moves on to the Checkout page.
    ASSERT_TRUE(OnScreen(checkout));
    Click(checkout);
    EXPECT_TRUE(Until([&] { return Shown(STORE_CHILD_CHECKOUT); }));
}

// A count of 0 typed into an entry reds its name and keeps checkout off;
// removing the last entry turns checkout off and closes the list.
TEST_F(QvStorePages, CartEntryCountAndRemoval) {
    ASSERT_TRUE(OpenToStartPage());
    FrameBroadcastMessage(STORE_MSG_SHOW_CATEGORY, ConstStoreGet(STORE_BROWSE_TEST_PRODUCT)->category, 0);
    Step();
    ASSERT_NE(nullptr, Cart());
    StoreCartAdd(Cart(), STORE_BROWSE_TEST_PRODUCT);
    Settle();
    const unsigned checkout = NavBarChild(STORE_NAVBAR_CHILD_CHECKOUT);
    EXPECT_TRUE(FrameIsEnabled(checkout));
    const unsigned entry = CartEntry(STORE_BROWSE_TEST_PRODUCT);
    ASSERT_NE(0u, entry);
    const unsigned name = FrameGetChild(entry, STORE_CART_ENTRY_CHILD_NAME);
    uint32_t colour = 0;
    FrameSendMessage(name, CTLTEXT_MSG_GET_COLOR, 0, (uintptr_t)&colour);
    EXPECT_EQ(STORE_CART_ENTRY_NAME_COLOUR, colour);

    // Type 0 into the count.
    const unsigned count = FrameGetChild(entry, STORE_CART_ENTRY_CHILD_COUNT);
    ASSERT_TRUE(OnScreen(count));
    Click(count);
    Key(SCAN_END);
    Key(SCAN_BACKSPACE);
    Key(SCAN_BACKSPACE);
    Type(L"0");
    Step();
    EXPECT_EQ(0u, StoreCartGetCount(Cart(), STORE_BROWSE_TEST_PRODUCT));
    FrameSendMessage(name, CTLTEXT_MSG_GET_COLOR, 0, (uintptr_t)&colour);
    EXPECT_EQ(STORE_CART_ENTRY_ZERO_COLOUR, colour);
    EXPECT_FALSE(FrameIsEnabled(checkout));
    // A count above what the account may buy stores the allowed maximum.
    Key(SCAN_BACKSPACE);
    Type(L"9");
    Step();
    EXPECT_EQ(StoreCartGetBuyableCount(Cart(), STORE_BROWSE_TEST_PRODUCT, false),
              StoreCartGetCount(Cart(), STORE_BROWSE_TEST_PRODUCT));
    EXPECT_TRUE(FrameIsEnabled(checkout));
    FrameSendMessage(name, CTLTEXT_MSG_GET_COLOR, 0, (uintptr_t)&colour);
    EXPECT_EQ(STORE_CART_ENTRY_NAME_COLOUR, colour);

    // Remove.
    const unsigned remove = FrameGetChild(entry, STORE_CART_ENTRY_CHILD_REMOVE);
    ASSERT_TRUE(OnScreen(remove));
    Click(remove);
    Step();
    EXPECT_EQ((unsigned)-1, StoreCartFindProduct(Cart(), STORE_BROWSE_TEST_PRODUCT));
    EXPECT_FALSE(FrameIsEnabled(checkout));
    Settle();
    EXPECT_EQ(0u, CartEntry(STORE_BROWSE_TEST_PRODUCT));
    EXPECT_LT(FrameGetOpacity(NavBarChild(STORE_NAVBAR_CHILD_LIST)), 0.5f) << "the list closed";
}

// Why a product cannot be added: the reason text by block, the price
// hidden, no reason for a product already in the cart.
TEST_F(QvStorePages, DetailsShowTheReasonAProductCannotBeAdded) {
    ASSERT_TRUE(OpenToStartPage());
    FrameBroadcastMessage(STORE_MSG_SHOW_CATEGORY, ConstStoreGet(19)->category, 0);
    Step();
    auto show = [&](unsigned product) {
        FrameBroadcastMessage(STORE_MSG_SHOW_PRODUCT, product, 0);
        Settle(20);
        return Details();
    };
    auto reason = [&](unsigned details) {
        TArray<wchar_t> stored;
        FrameSendMessage(FrameGetChild(details, STORE_DETAILS_CHILD_REASON), CTLTEXT_MSG_GET_STORED, 0,
                         (uintptr_t)&stored);
        return stored.Count() ? std::wstring(stored.Ptr()) : std::wstring();
    };
    // No base flag and nothing grouped in the cart: product 19 is blocked (2).
    unsigned details = show(19);
    ASSERT_NE(0u, details);
    ASSERT_EQ((unsigned)STORE_BLOCK_NEEDS_BASE, StoreCartGetAddBlock(Cart(), 19));
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(details, STORE_DETAILS_CHILD_ADD)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(details, STORE_DETAILS_CHILD_PRICE)));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(details, STORE_DETAILS_CHILD_REASON)));
    EXPECT_EQ(std::wstring(StoreDetailsReasonText(STORE_BLOCK_NEEDS_BASE, 19)), reason(details));

    // A full cart blocks everything (5).
    StoreCartAdd(Cart(), 58);
    ASSERT_EQ(1u, Cart()->entries.Count());
    Cart()->entries[0].count = 128;
    ASSERT_EQ(128u, StoreCartTotalUnits(Cart()));
    details = show(0);
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(details, STORE_DETAILS_CHILD_ADD)));
    EXPECT_EQ(std::wstring(StoreDetailsReasonText(STORE_BLOCK_CART_FULL, 0)), reason(details));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(details, STORE_DETAILS_CHILD_PRICE)));
    // ...but a product in the cart shows no reason.
    details = show(58);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(details, STORE_DETAILS_CHILD_REASON)));
}

// The banner's kind follows the option flags; clicking it shows the
// featured product in its category.
TEST_F(QvStorePages, BannerShowsTheFeaturedProduct) {
    ASSERT_TRUE(OpenToStartPage(0x28));
    Settle();
    const unsigned listener = Create("Listener", StoreBrowseTestListenerProc, {0, 0, 1, 1});
    FrameRegisterMessage(listener, STORE_MSG_SHOW_PRODUCT);
    s_storeBrowseShown.clear();
    const unsigned banner = FrameGetChild(Page(STORE_CHILD_START_PAGE), STORE_START_CHILD_BANNER);
    ASSERT_NE(0u, banner);
    EXPECT_NE(0u, FrameGetChild(banner, 5)) << "kind 4 has a subtitle";
    ASSERT_TRUE(OnScreen(banner));
    Click(banner);
    ASSERT_TRUE(Until([&] { return Shown(STORE_CHILD_STORE); }));
    Settle();
    ASSERT_FALSE(s_storeBrowseShown.empty());
    EXPECT_EQ(73u, s_storeBrowseShown.front());
    unsigned shown = 99;
    FrameBroadcastMessage(STORE_MSG_GET_CATEGORY, 0, (uintptr_t)&shown);
    EXPECT_EQ((unsigned)ConstStoreGet(73)->category, shown);
    const unsigned details = Details();
    ASSERT_NE(0u, details);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(details, STORE_DETAILS_CHILD_PHONE)));
    FrameDestroy(listener);
}

// Showing the same product twice keeps the views; another swaps them.
TEST_F(QvStorePages, SameProductDoesNotSwapTheViews) {
    ASSERT_TRUE(OpenToStartPage());
    FrameBroadcastMessage(STORE_MSG_SHOW_CATEGORY, ConstStoreGet(STORE_BROWSE_TEST_PRODUCT)->category, 0);
    Step();
    FrameBroadcastMessage(STORE_MSG_SHOW_PRODUCT, STORE_BROWSE_TEST_PRODUCT, 0);
    Settle();
    const unsigned first = Details();
    ASSERT_NE(0u, first);
    FrameBroadcastMessage(STORE_MSG_SHOW_PRODUCT, STORE_BROWSE_TEST_PRODUCT, 0);
    Settle();
    EXPECT_EQ(first, Details());
    FrameBroadcastMessage(STORE_MSG_SHOW_PRODUCT, 1, 0);
    Settle();
    EXPECT_NE(first, Details());
    EXPECT_NE(0u, Details());
}

// Tab 0 shows category 1, tab 1 category 0; the clicked tab stays pressed.
TEST_F(QvStorePages, CategoryTabsShowTheirCategories) {
    ASSERT_TRUE(OpenToStartPage());
    FrameBroadcastMessage(STORE_MSG_SHOW_CATEGORY, 0, 0);
    Settle();
    const unsigned tabs = Page(STORE_CHILD_CATEGORIES);
    ASSERT_NE(0u, tabs);
    const struct {
        unsigned tab, category;
    } cases[] = {{STORE_CATEGORIES_CHILD_TAB0, 1}, {STORE_CATEGORIES_CHILD_TAB1, 0}, {STORE_CATEGORIES_CHILD_TAB0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        const unsigned tab = FrameGetChild(tabs, c.tab);
        ASSERT_TRUE(OnScreen(tab));
        Click(tab);
        Settle(40);
        unsigned shown = 99;
        FrameBroadcastMessage(STORE_MSG_GET_CATEGORY, 0, (uintptr_t)&shown);
        EXPECT_EQ(c.category, shown);
        EXPECT_TRUE(Shown(STORE_CHILD_STORE));
        // The product list lists no tile; its header names the category.
        const unsigned view = FrameGetChild(FrameGetChild(Page(STORE_CHILD_STORE), STORE_PAGE_CHILD_LIST), 0);
        ASSERT_NE(0u, view);
        uint32_t empty = 0;
        FrameSendMessage(view, CTL_FRAMELIST_MSG_IS_EMPTY, 0, (uintptr_t)&empty);
        EXPECT_EQ(1u, empty);
        TArray<wchar_t> stored;
        FrameSendMessage(FrameGetChild(CtlViewGetHeader(view), 0), CTLTEXT_MSG_GET_STORED, 0, (uintptr_t)&stored);
        ASSERT_NE(0u, stored.Count());
        EXPECT_EQ(std::wstring(TextEncodeId(c.category ? 32944 : 32943)), std::wstring(stored.Ptr()));
    }
}

// The product tile (no list admits one today), by direct messages: a click
// shows its category and product; the selection frame follows the shown
// product.
TEST_F(QvStorePages, ProductTileShowsItsProduct) {
    ASSERT_TRUE(OpenToStartPage());
    Settle(10);
    const unsigned listener = Create("Listener", StoreBrowseTestListenerProc, {0, 0, 1, 1});
    FrameRegisterMessage(listener, STORE_MSG_SHOW_PRODUCT);
    s_storeBrowseShown.clear();
    const unsigned tile = Create("Tile", StoreProductTileProc, {400, 300, 300, 200}, 0, (void*)(uintptr_t)1);
    ASSERT_NE(0u, tile);
    unsigned product = 0;
    FrameSendMessage(tile, STORE_TILE_MSG_GET_PRODUCT, 0, (uintptr_t)&product);
    EXPECT_EQ(1u, product);
    FrameSendMessage(tile, STORE_TILE_MSG_SELECTED, 1, 0);
    EXPECT_NE(0u, FrameGetChild(tile, 2));
    FrameSendMessage(tile, STORE_TILE_MSG_SELECTED, 2, 0);
    EXPECT_EQ(0u, FrameGetChild(tile, 2));
    // A click as the frame system delivers it.
    FrameMouseRecord mouse = {};
    mouse.button = 0;
    FrameSendInternal(FrameGetRecord(tile), FRAME_MSG_BUTTON_DOWN, (uintptr_t)&mouse, 0);
    ASSERT_TRUE(Until([&] { return Shown(STORE_CHILD_STORE); }));
    unsigned shown = 99;
    FrameBroadcastMessage(STORE_MSG_GET_CATEGORY, 0, (uintptr_t)&shown);
    EXPECT_EQ((unsigned)ConstStoreGet(1)->category, shown);
    ASSERT_FALSE(s_storeBrowseShown.empty());
    EXPECT_EQ(1u, s_storeBrowseShown.front());
    EXPECT_NE(0u, FrameGetChild(tile, 2)) << "the broadcast selects the tile";
    FrameDestroy(tile);
    FrameDestroy(listener);
}

// On sale (option flag 0x10): a cart entry halves the whole family (7-12,
// 14, 17, 31-36, 63) with the full price struck through; the details page
// halves product 63 only and shows the others at their table price.
TEST_F(QvStorePages, SalePricesOfEntriesAndDetails) {
    ASSERT_TRUE(OpenToStartPage(0x10));
    FrameBroadcastMessage(STORE_MSG_SHOW_CATEGORY, ConstStoreGet(7)->category, 0);
    Step();
    ASSERT_NE(nullptr, Cart());
    const unsigned currency = Cart()->currency;
    ASSERT_LT(currency, 4u);
    auto coded = [](unsigned frameId) {
        TArray<wchar_t> text;
        FrameSendMessage(frameId, CTL_TEXTML_MSG_GET_CODED_TEXT, 0, (uintptr_t)&text);
        return text.Count() ? std::wstring(text.Ptr()) : std::wstring();
    };
    auto priceText = [&](unsigned product, bool halved, bool withList) {
        StorePriceRecord record = {};
        StoreGetPriceRow(product, record.prices);
        record.currency = currency;
        if (withList)
            record.listPrice = record.prices[currency];
        if (halved)
            StoreGetHalfPriceRow(product, record.prices);
        return std::wstring(StoreFormatPriceText(&record));
    };
    const struct {
        unsigned product;
        bool detailsHalved;
    } cases[] = {{7, false}, {63, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product);
        FrameBroadcastMessage(STORE_MSG_SHOW_PRODUCT, c.product, 0);
        Settle(30);
        const unsigned details = Details();
        ASSERT_NE(0u, details);
        ASSERT_EQ((unsigned)STORE_BLOCK_NONE, StoreCartGetAddBlock(Cart(), c.product));
        EXPECT_EQ(priceText(c.product, c.detailsHalved, c.detailsHalved),
                  coded(FrameGetChild(details, STORE_DETAILS_CHILD_PRICE)));
        StoreCartAdd(Cart(), c.product);
        Settle(10);
        const unsigned entry = CartEntry(c.product);
        ASSERT_NE(0u, entry);
        EXPECT_EQ(priceText(c.product, true, true), coded(FrameGetChild(entry, STORE_CART_ENTRY_CHILD_PRICE)));
        StoreCartRemove(Cart(), c.product);
        Step();
    }
}
