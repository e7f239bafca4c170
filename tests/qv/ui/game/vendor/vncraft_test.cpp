// The crafter page in the merchant window of the real game view, the item
// client fed by the test game server; the formulas are the test's own
// records (the crafter's formula source), the materials items of type 11
// whose subtype byte (item message 350) is their element.  The material
// cache orders stacks by quantity and follows the bags; availability is
// min(gold / g, points / s, held / (b x amount)) capped at 1, 250 or 10;
// crafting hands over the stacks smallest first and whole, and more than
// 16 stacks shows 976.  Writes "vendor_craft.bmp".
#include "tests/qv/ui/game/vendor/vnpagetest.h"

#include <algorithm>

#include "engine/controls/ctlimg.h"
#include "engine/frame/framefont.h"

#include "qv/char/cli/charcliquery.h"
#include "qv/const/constitem.h"
#include "qv/ui/game/vendor/vnelementcache.h"

namespace {

enum : uint32_t {
    VNC_STAFF = 800,            // goods of the crafter
    VNC_BLADE = 801,
    VNC_MATERIAL = 850,         // the player's materials from here on
    VNC_TYPE_MATERIAL = 11,
    VNC_TYPE_GOOD = 2,
};

// Formula 0: 15 of element 38 a piece.  1: 10 gold and 3 of element 5.
// 2: 2 skill points, 20 gold, 4 of element 38 and 6 of element 40.
// 3: 17 of element 5.  4: an element past the table.
const ConstItemIngredient s_vncNeeds0[] = {{38, 15}};
const ConstItemIngredient s_vncNeeds1[] = {{5, 3}};
const ConstItemIngredient s_vncNeeds2[] = {{38, 4}, {40, 6}};
const ConstItemIngredient s_vncNeeds3[] = {{5, 17}};
const ConstItemIngredient s_vncNeeds4[] = {{41, 1}};
const ConstItemFormula s_vncFormulas[] = {
    {1.0f, 0, 0, 1, s_vncNeeds0}, {1.0f, 10, 0, 1, s_vncNeeds1}, {1.0f, 20, 2, 2, s_vncNeeds2},
    {1.0f, 0, 0, 1, s_vncNeeds3}, {1.0f, 0, 0, 1, s_vncNeeds4},
};

const ConstItemFormula* VncFormula(unsigned formula) {
    return formula < sizeof(s_vncFormulas) / sizeof(s_vncFormulas[0]) ? &s_vncFormulas[formula] : nullptr;
}

class QvUiVendorCraft : public VnPageScreenTest {
protected:
    void MoreStrings(std::vector<std::wstring>& strings) override {
        strings[972] = L"Craft";
        strings[973] = L"%str1%";
        strings[974] = L"%str1% (%num1% short)";
        strings[975] = L"Choose what to have made.";
        strings[976] = L"That needs too many stacks.";
        strings[2506] = L"%num1% %str1%";
        strings[9] = L", ";
    }
    void SetUp() override {
        VnCraftSetFormulaSource(VncFormula);
        VnPageScreenTest::SetUp();
    }
    void TearDown() override {
        VnPageScreenTest::TearDown();
        VnCraftSetFormulaSource(nullptr);
    }
    // A good of the crafter with formula f and count b.
    void Craftable(uint32_t item, unsigned nameId, uint32_t formula, uint32_t count, uint32_t flags = 0) {
        const std::wstring name = TextEncodeId(nameId);
        Item([&] { m_server.SendItemDetail(item, VNC_TYPE_GOOD, 1, name.c_str(), flags, 0, 10, formula + 1, count); });
    }
    // A material stack of an element placed in bag 0.
    void Material(uint32_t item, uint32_t element, uint32_t quantity, uint32_t slot) {
        Define(item, VNC_TYPE_MATERIAL, quantity, VNP_TEXT_STONE, VN_CRAFT_ITEM_FLAG_STACKS, 1);
        Item([&] { m_server.SendWords({350, item, element}); });
        Place(item, VNP_BAG0, slot);
    }
    void SkillPoints(uint32_t unspent) {
        std::vector<uint32_t> words(1 + CHAR_MSG_STATS, 0);
        words[0] = 0xEA;
        words[1 + 13] = unspent;
        words[1 + 14] = unspent;
        Deliver(words);
    }
    void OpenCrafter(const std::vector<uint32_t>& goods) {
        Deliver({0xC5, VNP_MERCHANT});
        m_server.SendListPiece(goods);
        const unsigned seen = Seen();
        m_server.SendServiceFactor(CHAR_TRANSACTION_CRAFT, 1.0f);
        ASSERT_TRUE(m_session->RunUntil([&] { return Seen() > seen; }));
        Step();
    }
    unsigned Row(unsigned page, uint32_t item) const {
        return CtlFrameListGetItemFrameId(ListOf(page, VN_CRAFT_CHILD_LIST), item);
    }
    static uint32_t ColorOf(unsigned text) {
        uint32_t color = 0;
        FrameSendMessage(text, CTLTEXT_MSG_GET_COLOR, 0, (uintptr_t)&color);
        return color;
    }
    // The element cell k of an entry's material list.
    static unsigned Cell(unsigned entry, unsigned k) {
        return FrameGetChild(FrameGetChild(entry, VN_CRAFT_ITEM_CHILD_FORMULA), k);
    }
    void Synced() { ASSERT_TRUE(m_session->SyncWithServer(m_server)); }
    static std::vector<uint32_t> Walk(unsigned element) {
        std::vector<uint32_t> items;
        int cursor = 0;
        while (uint32_t item = VnElementCacheEnum(element, &cursor))
            items.push_back(item);
        return items;
    }
};

}  // namespace

// The cache by element, ascending by quantity; the availability table; the
// stacks chosen for a need; the swapped pictures of elements 38 and 40.
TEST_F(QvUiVendorCraft, CacheAvailabilityAndStacks) {
    Material(VNC_MATERIAL + 0, 5, 250, 0);
    Material(VNC_MATERIAL + 1, 5, 5, 1);
    Material(VNC_MATERIAL + 2, 5, 10, 2);
    Material(VNC_MATERIAL + 3, 38, 40, 3);
    Material(VNC_MATERIAL + 4, 77, 9, 4);       // an element past the table
    Craftable(VNC_STAFF, VNP_TEXT_SWORD, 0, 1);
    TestLogLines log;
    OpenCrafter({VNC_STAFF});
    ASSERT_TRUE(VnElementCacheExists());
    EXPECT_TRUE(log.Saw(L"element 77 past the table"));
    EXPECT_EQ(265u, VnElementCacheGetTotal(5));
    EXPECT_EQ(40u, VnElementCacheGetTotal(38));
    EXPECT_EQ((std::vector<uint32_t>{VNC_MATERIAL + 1, VNC_MATERIAL + 2, VNC_MATERIAL + 0}), Walk(5));
    int cursor = -1;
    EXPECT_EQ(0u, VnElementCacheEnum(5, &cursor));

    struct {
        unsigned formula;
        uint32_t count, gold, points, flags, most;
    } cases[] = {
        {0, 1, 0, 0, 0, 2},         // 40 of element 38 held, 15 a piece
        {0, 2, 0, 0, 0, 1},
        {0, 3, 0, 0, 0, 0},
        {1, 1, 25, 0, 0, 2},        // gold 25 at 10 a piece
        {1, 1, 1000, 0, 0, 10},     // capped at 10
        {1, 1, 100000, 0, VN_CRAFT_ITEM_FLAG_STACKS, 88},
        {1, 1, 1000, 0, VN_CRAFT_ITEM_FLAG_SINGLE, 1},
        {2, 1, 1000, 1, 0, 0},      // 2 points a piece
        {2, 1, 1000, 4, 0, 0},      // element 40 not held
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.most, VnCraftAvailable(&s_vncFormulas[c.formula], c.count, c.gold, c.points, c.flags))
            << "formula " << c.formula << " count " << c.count << " gold " << c.gold;

    uint32_t ids[17];
    ASSERT_EQ(3u, VnCraftChooseStacks(5, 30, ids, 17));
    EXPECT_EQ((std::vector<uint32_t>{VNC_MATERIAL + 1, VNC_MATERIAL + 2, VNC_MATERIAL + 0}),
              std::vector<uint32_t>(ids, ids + 3));
    ASSERT_EQ(1u, VnCraftChooseStacks(5, 5, ids, 17));
    EXPECT_EQ((uint32_t)VNC_MATERIAL + 1, ids[0]);
    EXPECT_EQ(2u, VnCraftChooseStacks(5, 6, ids, 17));

    // Stacks change: a stack of 3 arrives first in line; one leaves.
    Material(VNC_MATERIAL + 5, 5, 3, 5);
    EXPECT_EQ((std::vector<uint32_t>{VNC_MATERIAL + 5, VNC_MATERIAL + 1, VNC_MATERIAL + 2, VNC_MATERIAL + 0}), Walk(5));
    Item([&] { m_server.SendItemQuantity(VNC_MATERIAL + 0, 1); });
    EXPECT_EQ((std::vector<uint32_t>{VNC_MATERIAL + 0, VNC_MATERIAL + 5, VNC_MATERIAL + 1, VNC_MATERIAL + 2}), Walk(5));
    Item([&] { m_server.SendItemRemove(VNP_INV, VNC_MATERIAL + 1); });
    EXPECT_EQ((std::vector<uint32_t>{VNC_MATERIAL + 0, VNC_MATERIAL + 5, VNC_MATERIAL + 2}), Walk(5));
    EXPECT_EQ(14u, VnElementCacheGetTotal(5));

    unsigned cell = 0;
    EXPECT_TRUE(VnCraftElementCell(38, &cell));
    EXPECT_EQ(40u, cell);
    EXPECT_TRUE(VnCraftElementCell(40, &cell));
    EXPECT_EQ(38u, cell);
    EXPECT_TRUE(VnCraftElementCell(7, &cell));
    EXPECT_EQ(7u, cell);
    EXPECT_FALSE(VnCraftElementCell(41, &cell));

    // The window goes, and the cache with it.
    CtlSend70(FrameGetChild(Page(0), VN_CRAFT_CHILD_EXIT));
    Step();
    EXPECT_FALSE(VnElementCacheExists());
}

// The main road: the blade needs 2 points, 20 gold, 4 of element 38 and 6
// of element 40 a piece; with 40 of 38 and 12 of 40, 100 gold and 5
// points, 2 can be made.  Choosing 2 and crafting sends 84 {3, 40, the
// stacks (whole), 0, {blade}, {2}}; the answer plays 144760.  A stack of
// element 40 leaving makes the cells red and "BtnCraft" go off without
// reselecting.
TEST_F(QvUiVendorCraft, MainRoadCraftTwo) {
    Material(VNC_MATERIAL + 0, 38, 40, 0);
    Material(VNC_MATERIAL + 1, 40, 5, 1);
    Material(VNC_MATERIAL + 2, 40, 7, 2);
    Craftable(VNC_BLADE, VNP_TEXT_SHIELD, 2, 1);
    Craftable(VNC_STAFF, VNP_TEXT_SWORD, 0, 1);
    Gold(100);
    SkillPoints(5);
    m_server.ScriptTransactionAnswers(0);
    OpenCrafter({VNC_BLADE, VNC_STAFF});
    const unsigned page = Page(0);
    ASSERT_TRUE(page);
    ASSERT_TRUE(FrameHasClass(page, VnCraftPageProc));
    const unsigned detail = FrameGetChild(page, VN_CRAFT_CHILD_DETAIL), craft = FrameGetChild(page, VN_CRAFT_CHILD_CRAFT);
    Click(Row(page, VNC_BLADE));
    Step();
    ASSERT_EQ((uint32_t)VNC_BLADE, VnItemGetItemId(detail));
    EXPECT_TRUE(FrameIsEnabled(craft));
    const unsigned quantity = FrameGetChild(detail, VN_CRAFT_ITEM_CHILD_QUANTITY);
    ASSERT_TRUE(FrameIsShown(quantity));
    TypeQuantity(quantity, L"2");
    EXPECT_EQ(2u, VnQuantityGetValue(quantity));
    EXPECT_EQ(40u, GoldShown(FrameGetChild(detail, VN_CRAFT_ITEM_CHILD_GOLD)));
    EXPECT_EQ(L"8", TextOf(FrameGetChild(Cell(detail, 0), VN_CRAFT_ELEMENT_CHILD_TEXT)));
    EXPECT_EQ(L"12", TextOf(FrameGetChild(Cell(detail, 1), VN_CRAFT_ELEMENT_CHILD_TEXT)));
    EXPECT_FALSE(FrameIsShown(Cell(detail, 2)));
    const unsigned points = FrameGetChild(detail, VN_CRAFT_ITEM_CHILD_SKILL_POINT);
    EXPECT_TRUE(FrameIsShown(points));
    EXPECT_TRUE(FrameHasClass(FrameGetChild(points, VN_CRAFT_SKILL_POINT_CHILD_IMAGE), CtlImgProc));
    // The entries' own sizes: the detail 155 high, a row at least four
    // half lines and its name with a half line above and below.
    const FrameSizeF limits = {300, 0};
    EXPECT_FLOAT_EQ(155.0f, FrameCalcDims(detail, &limits).h);
    const unsigned row = Row(page, VNC_BLADE);
    const float half = FrameGetFontHeight(row) / 2;
    const float name = FrameCalcDims(FrameGetChild(row, VN_ITEM_CHILD_NAME), &limits).h;
    EXPECT_GT(half, 0.0f);
    EXPECT_FLOAT_EQ(std::max(4 * half, name + 2 * half), FrameCalcDims(row, &limits).h);

    Click(craft);
    ASSERT_TRUE(Sent(1));
    const TestGameServer::Transaction t = LastTransaction();
    EXPECT_EQ(0x54u, t.msgId);
    EXPECT_EQ((uint32_t)CHAR_TRANSACTION_CRAFT, t.kind);
    EXPECT_EQ(40u, t.goldGiven);
    EXPECT_EQ((std::vector<uint32_t>{VNC_MATERIAL + 0, VNC_MATERIAL + 1, VNC_MATERIAL + 2}), t.giveIds);
    EXPECT_EQ(std::vector<uint32_t>{VNC_BLADE}, t.recvIds);
    EXPECT_EQ(std::vector<uint32_t>{2}, t.recvCounts);
    ASSERT_TRUE(m_session->RunUntil([&] { return !Sounds().empty(); }));
    EXPECT_EQ(std::vector<std::wstring>{SoundName(VN_CRAFT_SOUND_DONE)}, Sounds());

    // Element 40 falls to 5: one piece at most... and 7 leaving makes none.
    Item([&] { m_server.SendItemRemove(VNP_INV, VNC_MATERIAL + 2); });
    Step();
    EXPECT_FALSE(FrameIsEnabled(craft));
    const unsigned rowCell = FrameGetChild(Cell(Row(page, VNC_BLADE), 1), VN_CRAFT_ELEMENT_CHILD_TEXT);
    EXPECT_EQ(0xFFFC423Bu, ColorOf(rowCell));
    EXPECT_EQ(0xFFFFEAB8u, ColorOf(FrameGetChild(Cell(Row(page, VNC_BLADE), 0), VN_CRAFT_ELEMENT_CHILD_TEXT)));
    SettleTexts();
    EXPECT_TRUE(SaveScreen(Screen(), "vendor_craft.bmp"));
    // The shown cells stand from the material list's right edge leftwards,
    // vertically centred, in the width the list was given.
    for (unsigned entry : {Row(page, VNC_BLADE), detail}) {
        const FrameRectF list = RectOf(FrameGetChild(entry, VN_CRAFT_ITEM_CHILD_FORMULA));
        const FrameRectF first = RectOf(Cell(entry, 0)), second = RectOf(Cell(entry, 1));
        EXPECT_FLOAT_EQ(list.x1, first.x1);
        EXPECT_FLOAT_EQ(first.x0, second.x1);
        EXPECT_GT(second.x0, list.x0);
        EXPECT_FLOAT_EQ((list.y0 + list.y1) / 2, (first.y0 + first.y1) / 2);
    }
}

// A craft needing 17 stacks of 1 shows text 976 and sends nothing; a
// formula count of 0 or an element past the table makes an item
// uncraftable (logged); a second crafter page while the cache exists is
// refused and leaves the cache to the first.
TEST_F(QvUiVendorCraft, TooManyStacksAndBadFormulas) {
    enum : uint32_t { BAG1 = 102, BAG1_ITEM = 301, NO_COUNT = 802, PAST_TABLE = 803 };
    for (uint32_t i = 0; i < 12; ++i)
        Material(VNC_MATERIAL + i, 5, 1, i);
    Define(BAG1_ITEM, 0, 1, VNP_TEXT_BAG, 0, 5);
    Item([&] { m_server.SendBag(VNP_INV, ITEM_BAG_TYPE_BASIC, 1, BAG1, 12, BAG1_ITEM); });
    for (uint32_t i = 12; i < 17; ++i) {
        Define(VNC_MATERIAL + i, VNC_TYPE_MATERIAL, 1, VNP_TEXT_STONE, VN_CRAFT_ITEM_FLAG_STACKS, 1);
        Item([&] { m_server.SendWords({350, VNC_MATERIAL + i, 5}); });
        Place(VNC_MATERIAL + i, BAG1, i - 12);
    }
    Craftable(VNC_STAFF, VNP_TEXT_SWORD, 3, 1);
    Craftable(NO_COUNT, VNP_TEXT_SHIELD, 1, 0);
    Craftable(PAST_TABLE, VNP_TEXT_SALVE, 4, 1);
    TestLogLines log;
    OpenCrafter({VNC_STAFF, NO_COUNT, PAST_TABLE});
    const unsigned page = Page(0);
    ASSERT_TRUE(page);
    EXPECT_EQ(17u, VnElementCacheGetTotal(5));
    EXPECT_TRUE(log.Saw(L"with count 0, not craftable"));
    EXPECT_TRUE(log.Saw(L"needs element 41 past the table"));
    const unsigned detail = FrameGetChild(page, VN_CRAFT_CHILD_DETAIL), craft = FrameGetChild(page, VN_CRAFT_CHILD_CRAFT);
    for (uint32_t item : {(uint32_t)NO_COUNT, (uint32_t)PAST_TABLE}) {
        Click(Row(page, item));
        Step();
        ASSERT_EQ(item, VnItemGetItemId(detail));
        EXPECT_FALSE(FrameIsEnabled(craft)) << item;
    }
    Click(Row(page, VNC_STAFF));
    Step();
    ASSERT_EQ((uint32_t)VNC_STAFF, VnItemGetItemId(detail));
    ASSERT_TRUE(FrameIsEnabled(craft));
    Click(craft);
    Step();
    EXPECT_TRUE(HasText(ErrorText(page, VN_CRAFT_CHILD_ERROR), VN_CRAFT_TEXT_TOO_MANY));
    Synced();
    EXPECT_EQ(0u, Transactions());

    TestLogLines second;
    const VnServiceRecord record = {CHAR_TRANSACTION_CRAFT, VNP_MERCHANT, 0, 0, {}};
    const unsigned other =
        FrameCreate(m_view, 0, 0x7777, VnCraftPageProc, const_cast<VnServiceRecord*>(&record), L"SecondCrafter");
    EXPECT_TRUE(second.Saw(L"a crafter page exists already"));
    if (other)
        FrameDestroy(other);
    EXPECT_TRUE(VnElementCacheExists());
    EXPECT_EQ(17u, VnElementCacheGetTotal(5));
}
