// Item messages from the test game server through the client's real game
// connection: the records they change and the UI messages the interface
// hears, in order, for the main road (bags and their items), equipment
// sets, gold, redefinitions and merchant pages; and the server records a
// broken server could send, which are logged and ignored.
#include <gtest/gtest.h>

#include "base/rtl/rtltime.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemcliint.h"
#include "support/testsupport.h"
#include "tests/qv/item/cli/itemclitest.h"

namespace {

typedef std::vector<ItemUiMsg> ItemUiList;

const uint32_t INV = 1;

class QvItemMsg : public QvItemCli {};

// A basic bag announces itself and lists its items; bags of the other kinds
// only announce their items one by one, each in the slot its type gives.
TEST_F(QvItemMsg, MainRoadBagsAndTheirItems) {
    Inventory(INV);
    Item(5, ITEM_TYPE_BAG);
    Item(10);
    Item(11);
    Item(12);
    Take();

    Bag(INV, ITEM_BAG_TYPE_BASIC, 0, 100, 5, 5);
    Place(INV, 10, 100, 0);
    Place(INV, 11, 100, 3);
    EXPECT_EQ((ItemUiList{{ITEM_UI_BAG_ADDED, {INV, 0, 5}},
                          {ITEM_UI_ITEM_PLACED, {INV, 10, 0, 0}},
                          {ITEM_UI_ITEM_PLACED, {INV, 11, 0, 3}}}),
              Take());
    EXPECT_EQ(INV, ItemCliGetItemInventoryId(10));
    EXPECT_EQ(INV, ItemCliGetItemInventoryId(5));      // through its own bag
    EXPECT_EQ(1u, ItemCliIsInInventory(5));
    unsigned slot, count;
    ItemCliGetBagOfItem(5, &slot, &count);
    EXPECT_EQ(0u, slot);
    EXPECT_EQ(2u, count);
    EXPECT_EQ(100u, ItemCliGetBagIdAtSlot(0));
    EXPECT_EQ(5u, ItemCliGetBagSlotItem(0));
    EXPECT_EQ(5u, ItemCliGetBagSize(0));
    uint32_t ids[8];
    ItemCliEnumBag(0, ids, 8, &count);
    EXPECT_EQ(5u, count);
    EXPECT_EQ((std::vector<uint32_t>{10, 0, 0, 11, 0}), std::vector<uint32_t>(ids, ids + 5));

    // Other bag types: the slot follows the type, whatever the message says.
    struct {
        uint32_t type, askedSlot, bagId, slot;
    } kinds[] = {
        {ITEM_BAG_TYPE_SLOT6, 2, 101, 6},
        {ITEM_BAG_TYPE_SLOT5, 9, 102, 5},
        {ITEM_BAG_TYPE_STORAGE, 7, 103, 7},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.type);
        Bag(INV, k.type, k.askedSlot, k.bagId, 4);
        Place(INV, 12, k.bagId, 1);
        EXPECT_EQ((ItemUiList{{ITEM_UI_ITEM_PLACED, {INV, 12, k.slot, 1}}}), Take());
        EXPECT_EQ(k.bagId, ItemCliGetBagIdAtSlot((int)k.slot));
        Words({336, INV, 12});
        EXPECT_EQ((ItemUiList{{ITEM_UI_ITEM_REMOVED, {INV, 12, k.slot, 1}}}), Take());
        EXPECT_EQ(0u, ItemCliIsInInventory(12));
    }
    EXPECT_EQ(1u, ItemCliCountStorageBags());

    // The equipment bag: slot 21, its own messages, and F0 before EF.
    Bag(INV, ITEM_BAG_TYPE_EQUIP, 3, 104, 9);
    EXPECT_EQ(ItemUiList{}, Take());
    Place(INV, 12, 104, 4);
    EXPECT_EQ((ItemUiList{{ITEM_UI_EQUIP_SHOWN, {INV, 12, 4, 1}}}), Take());
    EXPECT_EQ(4u, ItemCliGetItemEquipSlot(12));
    EXPECT_EQ(21u, ItemCliGetItemBagSlot(12));
    Words({336, INV, 12});
    EXPECT_EQ((ItemUiList{{ITEM_UI_EQUIP_REMOVED, {INV, 12, 4}}, {ITEM_UI_ITEM_REMOVED, {INV, 12, 21, 4}}}),
              Take());
    EXPECT_EQ(9u, ItemCliGetItemEquipSlot(12));

    // Removing the basic bag lists its items before the bag.
    Words({337, INV, 100});
    EXPECT_EQ((ItemUiList{{ITEM_UI_ITEM_REMOVED, {INV, 10, 0, 0}},
                          {ITEM_UI_ITEM_REMOVED, {INV, 11, 0, 3}},
                          {ITEM_UI_BAG_REMOVED, {INV, 0}}}),
              Take());
    EXPECT_EQ(0u, ItemCliGetBagIdAtSlot(0));
    EXPECT_EQ(0u, ItemCliIsInInventory(10));
    EXPECT_EQ(0u, ItemCliGetBagSlotItem(0));
}

// A bag item equipped into a basic slot (329) leaves its bag, becomes the
// bag, is announced with the bag; bags swap, compact and resize.
TEST_F(QvItemMsg, BasicBagSlotsEquipSwapCompactResize) {
    Inventory(INV);
    Item(5, ITEM_TYPE_BAG);
    Item(10);
    Item(11);
    Bag(INV, ITEM_BAG_TYPE_BASIC, 0, 100, 4);
    Place(INV, 5, 100, 1);
    Place(INV, 10, 100, 2);
    Take();

    Words({329, INV, 1, 200, 3, 5});
    EXPECT_EQ((ItemUiList{{ITEM_UI_ITEM_REMOVED, {INV, 5, 0, 1}}, {ITEM_UI_BAG_ADDED, {INV, 1, 5}}}), Take());
    EXPECT_EQ(1u, ItemCliIsInInventory(5));
    EXPECT_EQ(21u, ItemCliGetItemBagSlot(5));
    Place(INV, 11, 200, 2);
    Take();

    Words({326, INV, 100});
    EXPECT_EQ((ItemUiList{{ITEM_UI_BAG_COMPACTED, {INV, 0}}}), Take());
    EXPECT_EQ(0u, ItemCliGetItemWord(10));
    Words({335, INV, 0, 1});
    EXPECT_EQ((ItemUiList{{ITEM_UI_BAGS_SWAPPED, {INV, 0, 1}}}), Take());
    EXPECT_EQ(200u, ItemCliGetBagIdAtSlot(0));
    EXPECT_EQ(1u, ItemCliGetItemBagSlot(10));
    Words({335, INV, 3, 3});                       // the same slot: nothing
    Words({332, INV, 100, 6});
    EXPECT_EQ((ItemUiList{{ITEM_UI_BAG_RESIZED, {INV, 1, 6}}}), Take());
    EXPECT_EQ(6u, ItemCliGetBagSize(1));

    // A bag shrinking over an occupied slot is refused: no item keeps a slot
    // past its bag.
    TestLogLines log;
    Words({332, INV, 200, 2});
    EXPECT_EQ(ItemUiList{}, Take());
    EXPECT_EQ(3u, ItemCliGetBagSize(0));
    EXPECT_TRUE(log.Saw(L"cannot shrink"));
    Words({332, INV, 200, 3});
    EXPECT_EQ((ItemUiList{{ITEM_UI_BAG_RESIZED, {INV, 0, 3}}}), Take());

    EXPECT_EQ(1u, ItemCliCountBagItems(0));
    EXPECT_EQ(1u, ItemCliCountBagItems(1));
}

// Equipment sets follow the hands of the equipment bag; a set rewritten by
// the server tells each changed mask before the set; a not-local inventory
// keeps no sets and says nothing of them.
TEST_F(QvItemMsg, EquipmentSetsFollowTheHands) {
    for (uint32_t notLocal : {0u, 1u}) {
        SCOPED_TRACE(notLocal);
        const uint32_t inv = 10 + notLocal;
        Inventory(inv, notLocal);
        const uint32_t primary = 20 + notLocal * 10, secondary = primary + 1, bagId = 200 + notLocal;
        Item(primary, 2);      // primary hand
        Item(secondary, 12);   // secondary hand
        Bag(inv, ITEM_BAG_TYPE_EQUIP, 0, bagId, 9);
        Take();

        Place(inv, primary, bagId, 0);
        Place(inv, secondary, bagId, 1);
        Words({331, inv, 2});
        Words({330, inv, 2, primary, secondary});
        Words({336, inv, primary});
        const ItemUiList heard = Take();
        if (notLocal) {
            EXPECT_EQ((ItemUiList{{ITEM_UI_EQUIP_SHOWN, {inv, primary, 0, 1}},
                                  {ITEM_UI_EQUIP_SHOWN, {inv, secondary, 1, 1}},
                                  {ITEM_UI_EQUIP_SHOWN, {inv, primary, 0, 1}},
                                  {ITEM_UI_EQUIP_REMOVED, {inv, primary, 0}},
                                  {ITEM_UI_EQUIP_SHOWN, {inv, secondary, 1, 1}},
                                  {ITEM_UI_ITEM_REMOVED, {inv, primary, 21, 0}}}),
                      heard);
            EXPECT_EQ(0u, ItemCliGetItemEquipSetMask(secondary));
            continue;
        }
        EXPECT_EQ((ItemUiList{
                      {ITEM_UI_EQUIP_SHOWN, {inv, primary, 0, 1}},
                      {ITEM_UI_SET_MASK, {inv, primary, 1}},
                      {ITEM_UI_SET_CHANGED, {inv, 0}},
                      {ITEM_UI_EQUIP_SHOWN, {inv, secondary, 1, 1}},
                      {ITEM_UI_EQUIP_SHOWN, {inv, primary, 0, 1}},
                      {ITEM_UI_SET_MASK, {inv, secondary, 1}},
                      {ITEM_UI_SET_CHANGED, {inv, 0}},
                      {ITEM_UI_SET_CURRENT, {inv, 2}},
                      {ITEM_UI_SET_MASK, {inv, primary, 5}},
                      {ITEM_UI_SET_MASK, {inv, secondary, 5}},
                      {ITEM_UI_SET_CHANGED, {inv, 2}},
                      // the primary leaves: its hand, the other hand shown,
                      // the bag; the active set loses it, then every set
                      {ITEM_UI_EQUIP_REMOVED, {inv, primary, 0}},
                      {ITEM_UI_EQUIP_SHOWN, {inv, secondary, 1, 1}},
                      {ITEM_UI_ITEM_REMOVED, {inv, primary, 21, 0}},
                      {ITEM_UI_SET_MASK, {inv, primary, 1}},
                      {ITEM_UI_SET_CHANGED, {inv, 2}},
                      {ITEM_UI_SET_MASK, {inv, primary, 0}},
                      {ITEM_UI_SET_CHANGED, {inv, 0}},
                  }),
                  heard);
        EXPECT_EQ(2u, ItemCliGetActiveEquipSet());
        ItemCliEquipSet set;
        ItemCliGetEquipSetItems(0, &set);
        EXPECT_EQ(0u, set.primary);
        EXPECT_EQ(secondary, set.secondary);
        Words({331, inv, 2});                      // unchanged: nothing
        EXPECT_EQ(ItemUiList{}, Take());
    }
}

// A two-handed primary hides the secondary hand: it is announced as not
// shown and the set reports no secondary.  An override item hides both.
TEST_F(QvItemMsg, TwoHandedPrimaryAndOverride) {
    Inventory(INV);
    Item(20, 2, ITEM_FLAG_TWO_HANDED);
    Item(21, 12);
    Item(22, 6);
    Bag(INV, ITEM_BAG_TYPE_EQUIP, 0, 200, 9);
    Place(INV, 21, 200, 1);
    Take();
    Place(INV, 20, 200, 0);
    const ItemUiList heard = Take();
    ASSERT_LE(2u, heard.size());
    EXPECT_EQ((ItemUiMsg{ITEM_UI_EQUIP_SHOWN, {INV, 20, 0, 1}}), heard[0]);
    EXPECT_EQ((ItemUiMsg{ITEM_UI_EQUIP_SHOWN, {INV, 21, 1, 0}}), heard[1]);
    ItemCliEquipSet set;
    ItemCliGetEquipSetItems(0, &set);
    EXPECT_EQ(20u, set.primary);
    EXPECT_EQ(0u, set.secondary);
    unsigned shown = 9;
    EXPECT_EQ(21u, ItemCliGetEquippedItem(INV, 1, &shown));
    EXPECT_EQ(0u, shown);

    Words({340, INV, 22});
    EXPECT_EQ((ItemUiList{{ITEM_UI_EQUIP_SHOWN, {INV, 20, 0, 0}},
                          {ITEM_UI_EQUIP_SHOWN, {INV, 22, 0, 1}},
                          {ITEM_UI_EQUIP_SHOWN, {INV, 21, 1, 0}}}),
              Take());
    Words({340, INV, 0});
    EXPECT_EQ((ItemUiList{{ITEM_UI_EQUIP_SHOWN, {INV, 20, 0, 1}}, {ITEM_UI_EQUIP_SHOWN, {INV, 21, 1, 0}}}),
              Take());
}

// Gold wraps as unsigned 32-bit; the decrements arrive as positive amounts.
TEST_F(QvItemMsg, GoldWrapsAndDecrementsSubtract) {
    Inventory(INV);
    Take();
    struct {
        uint32_t msg, amount;
        unsigned ui;
        uint32_t after;
    } script[] = {
        {323, 100, ITEM_UI_GOLD, 100},
        {338, 150, ITEM_UI_GOLD, 0xFFFFFFCEu},
        {323, 0xFFFFFFFFu, ITEM_UI_GOLD, 0xFFFFFFCDu},
        {324, 5, ITEM_UI_GOLD_STORAGE, 5},
        {339, 10, ITEM_UI_GOLD_STORAGE, 0xFFFFFFFBu},
        {324, 5, ITEM_UI_GOLD_STORAGE, 0},
    };
    for (const auto& s : script) {
        SCOPED_TRACE(s.msg);
        Words({s.msg, INV, s.amount});
        EXPECT_EQ((ItemUiList{{s.ui, {INV, s.after}}}), Take());
    }
    EXPECT_EQ(0xFFFFFFCDu, ItemCliGetGold());
    EXPECT_EQ(0u, ItemCliGetGoldStorage());
}

// A fresh definition, its detail, a redefinition in place (354) and a
// replacement (355); the code readers' defaults.
TEST_F(QvItemMsg, DefinitionsAndRedefinitions) {
    ItemTestDef d;
    d.item = 7;
    d.fileId = 0x1234;
    d.type = 4;
    d.material = 3;
    d.dye = 0x1234;
    d.flags = 0x40;
    d.value = 99;
    Deliver(QvItemCli::Define(354, d));
    EXPECT_EQ(ItemUiList{}, Take());
    const ItemCliData& data = ItemCliGetData(7);
    EXPECT_EQ(0x1234u, data.fileId);
    EXPECT_EQ(4u, data.type);
    EXPECT_EQ(3u, data.material);
    EXPECT_EQ(0x1234u, data.dyeColor);
    EXPECT_EQ(99u, data.value);
    EXPECT_EQ(0x40u, data.flags);
    EXPECT_EQ(1u, ItemCliGetItemQuantity(7));
    EXPECT_EQ(1498u, ItemCliGetItemFormula(7));
    EXPECT_EQ(0u, ItemCliGetItemField(7));
    EXPECT_FALSE(ItemCliIsDetailHigh(7));
    unsigned n = 9;
    EXPECT_EQ(nullptr, ItemCliGetItemCodes(7, &n));
    EXPECT_EQ(0u, n);
    unsigned kind = 9;
    EXPECT_FALSE(ItemCliGetKindIdOut(7, &kind));
    EXPECT_EQ(0u, kind);

    // Its detail: codes stored with the terminator, quantity, kind id.
    Deliver(QvItemCli::Detail(356, d, 77, 3, {0x24B00500u, 0x27600005u}));
    EXPECT_TRUE(ItemCliIsDetailHigh(7));
    const uint32_t* codes = ItemCliGetItemCodes(7, &n);
    ASSERT_EQ(3u, n);
    EXPECT_EQ(0xC0000000u, codes[2]);
    EXPECT_EQ(3u, ItemCliGetItemQuantity(7));
    EXPECT_EQ(11u, ItemCliGetItemColorIndex(7));
    EXPECT_TRUE(ItemCliGetKindIdOut(7, &kind));
    EXPECT_EQ(77u, kind);
    EXPECT_FALSE(ItemCliGetKindIdIfKnown(7, &kind));
    EXPECT_EQ(5u, ItemCliGetModifierB(7));        // code 587's value
    Words({350, 7, 4});
    EXPECT_EQ(4u, ItemCliGetItemColorIndex(7));

    // In a bag with a gold tag: a redefinition keeps both, drops the detail,
    // and tells the interface the item changed.
    Inventory(INV);
    Bag(INV, ITEM_BAG_TYPE_BASIC, 0, 100, 4);
    Place(INV, 7, 100, 2);
    Words({345, 7, 500});
    Take();
    d.formula = 12;
    d.formulaParam = 3;
    Deliver(QvItemCli::Define(354, d));
    EXPECT_EQ((ItemUiList{{ITEM_UI_ITEM_CHANGED, {7}}}), Take());
    EXPECT_FALSE(ItemCliIsDetailHigh(7));
    EXPECT_EQ(1u, ItemCliIsInInventory(7));
    EXPECT_EQ(2u, ItemCliGetItemWord(7));
    EXPECT_EQ(INV, ItemCliGetItemInventoryId(7));
    EXPECT_EQ(500u, ItemCliGetItemGoldTag(7));
    EXPECT_EQ(11u, ItemCliGetItemFormula(7));
    EXPECT_EQ(3u, ItemCliGetItemField(7));
    EXPECT_EQ(1u, ItemCliGetItemQuantity(7));

    // 355 replaces it: the old record leaves its bag and is destroyed, the
    // new one lies nowhere, and no change message goes out for it.
    Deliver(QvItemCli::Define(355, d));
    EXPECT_EQ((ItemUiList{{ITEM_UI_ITEM_REMOVED, {INV, 7, 0, 2}}}), Take());
    EXPECT_EQ(0u, ItemCliIsInInventory(7));
    EXPECT_EQ(0u, ItemCliGetItemGoldTag(7));
    EXPECT_EQ(0u, ItemCliCountBagItems(0));
}

TEST_F(QvItemMsg, CodeReadersAndTheirDefaults) {
    ItemWithCodes(1, 2, {});
    ItemWithCodes(2, ITEM_TYPE_COMPONENT, {});
    ItemWithCodes(3, ITEM_TYPE_COMPONENT, {0x25B00500u, 0x25E00700u, 0x26600123u, 0x24E00009u, 0x28700004u});
    ItemWithCodes(4, 2, {0x25B00500u});
    struct {
        unsigned item;
        unsigned (*read)(unsigned);
        unsigned expected;
    } cases[] = {
        {1, ItemCliGetModifierB, 14},  {1, ItemCliGetItemMod592, 41}, {1, ItemCliGetItemArgbC, 0},
        {1, ItemCliGetItemMod603, 46}, {1, ItemCliGetItemMod606, 10}, {1, ItemCliGetItemColor, 0},
        {1, ItemCliGetModifierA, 33},  {1, ItemCliGetItemArgbB, 0},   {2, ItemCliGetItemMod603, 46},
        {3, ItemCliGetItemMod603, 5},  {3, ItemCliGetItemMod606, 7},  {3, ItemCliGetItemColor, 0x123},
        {3, ItemCliGetModifierA, 4},   {4, ItemCliGetItemMod603, 46},     // only type 8 reads it
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.read(c.item)) << c.item;
    unsigned second = 5;
    EXPECT_EQ(14u, ItemCliGetItemColors(1, &second));
    EXPECT_EQ(0u, second);
    EXPECT_EQ(9u, ItemCliGetItemColors(3, &second));
    EXPECT_EQ(9u, second);

    // Book entries of message 315 through the item's book index.
    TestRecord book(315);
    book.U32(4).U32(1).Text(8, L"a").Text(8, L"bb").Text(8, L"ccc").Text(8, L"dddd");
    Deliver(book);
    const wchar_t* texts[4];
    ASSERT_TRUE(ItemCliGetModifierRow(3, 1, texts));
    EXPECT_STREQ(L"ccc", texts[2]);
    EXPECT_TRUE(ItemCliGetModifierRow(3, 0, texts));   // an entry made empty
    EXPECT_STREQ(L"", texts[0]);
    EXPECT_FALSE(ItemCliGetModifierRow(3, 2, texts));
    EXPECT_EQ(nullptr, texts[0]);
    EXPECT_FALSE(ItemCliGetModifierRow(1, 0, texts));  // book 33: beyond the table
}

// Message 353: the same id sends only F9; an old item leaves its bag and is
// destroyed; a new id is named.
TEST_F(QvItemMsg, ItemsNamedNewAndOld) {
    Inventory(INV);
    Item(5);
    Item(6);
    Bag(INV, ITEM_BAG_TYPE_BASIC, 0, 100, 4);
    Place(INV, 6, 100, 1);
    Take();
    struct {
        uint32_t newId, oldId;
        ItemUiList heard;
    } cases[] = {
        {5, 5, {{ITEM_UI_ITEM_SAME, {5}}}},
        {5, 0, {{ITEM_UI_ITEM_NEW, {5}}}},
        {0, 6, {{ITEM_UI_ITEM_REMOVED, {INV, 6, 0, 1}}, {ITEM_UI_ITEM_GONE, {6}}}},
        {9, 5, {{ITEM_UI_ITEM_GONE, {5}}, {ITEM_UI_ITEM_NEW, {9}}}},
        {0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newId * 100 + c.oldId);
        Words({353, c.newId, c.oldId});
        EXPECT_EQ(c.heard, Take());
    }
    EXPECT_FALSE(ItemCliValidate(5));
    EXPECT_FALSE(ItemCliValidate(6));
    EXPECT_EQ(0u, ItemCliCountBagItems(0));
}

// Rows wait for their page; a page replaces its rows; replacing an item
// takes its first row off every page that has one.
TEST_F(QvItemMsg, MerchantPages) {
    Item(5);
    Take();
    Words({348, 1, 7});                            // no rows: still announced
    EXPECT_EQ((ItemUiList{{ITEM_UI_MARKET_PAGE, {1}}}), Take());
    Words({347, 5, 10, 20, 30});
    Words({347, 6, 11, 21, 31});
    Words({348, 2, 8});
    Words({347, 5, 12, 22, 32});
    Words({348, 4, 9});
    Words({348, 6, 9});                            // past the six pages: ignored
    EXPECT_EQ((ItemUiList{{ITEM_UI_MARKET_PAGE, {2}}, {ITEM_UI_MARKET_PAGE, {4}}}), Take());
    // A row's time is the offer's moment: now less its age.
    const ItemClient::MarketPage* page = ItemCliGetContext()->marketPage[2];
    ASSERT_TRUE(page);
    ASSERT_EQ(2u, page->rows.size());
    EXPECT_EQ(8u, page->value);
    EXPECT_NEAR((double)(TimeGetSeconds() - 31), (double)page->rows[1].time, 2.0);
    EXPECT_EQ(11u, page->rows[1].value);
    EXPECT_TRUE(ItemCliGetContext()->marketPending.empty());
    ItemTestDef d;
    d.item = 5;
    Deliver(QvItemCli::Define(355, d));
    EXPECT_EQ((ItemUiList{{ITEM_UI_MARKET_PAGE, {2}}, {ITEM_UI_MARKET_PAGE, {4}}}), Take());
    Deliver(QvItemCli::Detail(358, d, 0, 1, {}));  // no row left: nothing
    EXPECT_EQ(ItemUiList{}, Take());
    ItemCliReset();
    EXPECT_EQ((ItemUiList{{ITEM_UI_MARKET_PAGE, {1}}, {ITEM_UI_MARKET_PAGE, {2}}, {ITEM_UI_MARKET_PAGE, {4}}}),
              Take());
}

// Messages that carry no item state reach the interface with their values.
TEST_F(QvItemMsg, RelayedValues) {
    struct {
        std::vector<uint32_t> words;
        ItemUiList heard;
    } cases[] = {
        {{313, 4}, {{ITEM_UI_313, {4}}}},
        {{314, 4, 5}, {{ITEM_UI_314, {4, 5}}}},
        {{319, 3, 8}, {{ITEM_UI_319, {0, 8}}}},
        {{319, 2, 8}, {}},
        {{320, 1, 2, 3}, {}},
        {{344, 1, 2, 3}, {{ITEM_UI_344, {1, 2, 3}}}},
        {{351, 6, 6}, {{ITEM_UI_351, {6}}}},
        {{351, 6, 7}, {}},
        {{351, 0, 0}, {}},
        {{359, 1, 2, 2, 7, 8, 9}, {{ITEM_UI_359, {1, 2, 7, 8, 0}}}},
        {{366, 1, 2, 0, 7, 8, 9}, {{ITEM_UI_366, {1, 2, 0, 0, 0}}}},
        {{360}, {{ITEM_UI_360, {}}}},
        {{361}, {{ITEM_UI_361, {}}}},
        {{362}, {{ITEM_UI_362, {}}}},
        {{363, 9}, {{ITEM_UI_363, {9}}}},
        {{365, 1, 2}, {{ITEM_UI_365, {1, 2}}}},
        {{367}, {{ITEM_UI_367, {}}}},
        {{368}, {{ITEM_UI_368, {}}}},
        {{369, 3}, {{ITEM_UI_369, {3}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words[0]);
        if (c.words[0] == 359 || c.words[0] == 366) {
            TestRecord r(c.words[0]);
            r.U32(c.words[1]).U32(c.words[2]);
            const uint32_t elements[3] = {c.words[4], c.words[5], c.words[6]};
            r.Var(c.words[3], 12, elements, 4);
            Deliver(r);
        } else {
            Words(c.words);
        }
        EXPECT_EQ(c.heard, Take());
    }
}

// The equipment record: only for an inventory that asked for it,
// entries of at most three unlock ids.
TEST_F(QvItemMsg, EquipmentRecord) {
    Inventory(INV);
    Take();
    auto entryMsg = [](uint32_t unlocks) {
        TestRecord r(352);
        r.U32(INV).U32(1);
        std::vector<uint32_t> room(7 * 7, 0);
        const uint32_t entry[7] = {3, 17, unlocks, 101, 102, 103, 6};
        for (unsigned i = 0; i < 7; ++i)
            room[i] = entry[i];
        r.Blob(7 * 7 * 4, room.data());
        return r;
    };
    Deliver(entryMsg(2));                              // not asked for: ignored
    EXPECT_EQ(ItemUiList{}, Take());
    EXPECT_FALSE(ItemCliHasInventoryExtra(INV));
    ItemCliEquipSpec out;
    ItemCliResetInventoryExtra(INV);
    ASSERT_TRUE(Sent(140));
    EXPECT_EQ(INV, m_server.Last(140).U32(4));
    EXPECT_EQ(0u, ItemCliGetInventoryExtra(INV, &out));
    Deliver(entryMsg(2));
    EXPECT_EQ((ItemUiList{{ITEM_UI_EQUIP_SPEC, {INV}}}), Take());
    ASSERT_EQ(1u, ItemCliGetInventoryExtra(INV, &out));
    EXPECT_EQ(1u, out.count);
    EXPECT_EQ((std::vector<uint32_t>{3, 17, 2, 101, 102, 0, 6}),
              std::vector<uint32_t>(out.entries[0], out.entries[0] + 7));

    TestLogLines log;
    Deliver(entryMsg(4));                              // would run past the entry
    EXPECT_EQ(ItemUiList{}, Take());
    EXPECT_TRUE(log.Saw(L"unlock count"));
    ASSERT_EQ(1u, ItemCliGetInventoryExtra(INV, &out));
    EXPECT_EQ(2u, out.entries[0][2]);
}

// Ids a broken server could send: logged and ignored, without an assertion
// and without touching any record.
TEST_F(QvItemMsg, MissingIdsAreLoggedAndIgnored) {
    Inventory(INV);
    Item(5);
    Item(6);
    Bag(INV, ITEM_BAG_TYPE_BASIC, 0, 100, 2);
    Place(INV, 6, 100, 0);
    Take();
    struct {
        std::vector<uint32_t> words;
        const wchar_t* logged;
    } cases[] = {
        {{321, 9, 5, 100, 1}, L"no inventory 9"},
        {{321, INV, 77, 100, 1}, L"no item 77"},
        {{321, INV, 5, 999, 1}, L"no bag 999"},
        {{321, INV, 5, 100, 0}, L"slot taken"},
        {{321, INV, 5, 100, 2}, L"slot past the bag"},
        {{322, 9, 1, 1, 101, 4, 0}, L"no inventory 9"},
        {{322, INV, 1, 0, 101, 4, 0}, L"bag slot taken"},
        {{322, INV, 9, 0, 101, 4, 0}, L"bag type"},
        {{323, 9, 5}, L"no inventory 9"},
        {{325, 9}, L"no inventory 9"},
        {{326, INV, 999}, L"no bag 999"},
        {{327, INV, 0}, L"inventory exists"},
        {{329, INV, 7, 101, 4, 5}, L"not a basic bag slot"},
        {{329, INV, 0, 101, 4, 5}, L"bag slot taken"},
        {{330, INV, 4, 5, 6}, L"equipment set"},
        {{331, INV, 9}, L"equipment set"},
        {{334, INV, 5, 100, 0}, L"slot taken"},
        {{335, INV, 1, 2}, L"basic bag slots"},
        {{335, INV, 0, 7}, L"basic bag slots"},
        {{336, INV, 5}, L"not in the inventory"},
        {{337, INV, 999}, L"no bag 999"},
        {{340, INV, 77}, L"no item 77"},
        {{341, INV, 5, 6}, L"not in the inventory"},
        {{343, INV, 77, 100, 1}, L"no item 77"},
        {{345, 77, 5}, L"no item 77"},
        {{349, 77, 5}, L"no item 77"},
        {{350, 77, 5}, L"no item 77"},
        {{353, 0, 77}, L"no item 77"},
        {{316, 5, 3}, L"no detail for item 5"},
        {{312, 77, 3, 0}, L"no item 77"},
        {{312, 5, 3, 0}, L"no detail for item 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words[0]);
        TestLogLines log;
        AssertCapture asserts;
        Words(c.words);
        EXPECT_TRUE(log.Saw(c.logged));
        EXPECT_EQ(0u, asserts.count());
        EXPECT_EQ(ItemUiList{}, Take());
    }
    // Nothing moved.
    EXPECT_EQ(1u, ItemCliIsInInventory(6));
    EXPECT_EQ(0u, ItemCliGetItemWord(6));
    EXPECT_EQ(1u, ItemCliCountBagItems(0));
    EXPECT_EQ(0u, ItemCliIsInInventory(5));
    // Item 336 for an item the table does not hold: ignored silently.
    TestLogLines log;
    Words({336, INV, 77});
    EXPECT_FALSE(log.Saw(L"77"));

    // Item ids beyond the table's limit, and books beyond the books.
    ItemTestDef d;
    d.item = 0xFFFFFFF0u;
    Deliver(QvItemCli::Define(354, d));
    EXPECT_TRUE(log.Saw(L"item id out of range"));
    EXPECT_FALSE(ItemCliValidate(0xFFFFFFF0u));
    // Item 0 is no item: defined twice (the second a change of the first),
    // with and without its detail, it is refused each time.
    d.item = 0;
    Deliver(QvItemCli::Define(354, d));
    Deliver(QvItemCli::Detail(357, d, 0, 1, {}));
    Deliver(QvItemCli::Define(354, d));
    EXPECT_TRUE(log.Saw(L"Item message 357: item id out of range: 0"));
    EXPECT_FALSE(ItemCliValidate(0));
    TestRecord book(315);
    book.U32(33).U32(0).Text(8, L"").Text(8, L"").Text(8, L"").Text(8, L"");
    Deliver(book);
    EXPECT_TRUE(log.Saw(L"book index out of range: 33"));
}

// Destroying an inventory empties its bags, its equipment bag included: no
// item keeps pointing at the freed inventory.
TEST_F(QvItemMsg, InventoryDestructionReleasesItsItems) {
    Inventory(INV);
    Item(5);
    Item(6);
    Item(7, ITEM_TYPE_BAG);
    Bag(INV, ITEM_BAG_TYPE_BASIC, 0, 100, 2, 7);
    Bag(INV, ITEM_BAG_TYPE_EQUIP, 0, 200, 9);
    Place(INV, 5, 100, 1);
    Place(INV, 6, 200, 0);
    Take();
    for (uint32_t msg : {328u, 325u}) {
        SCOPED_TRACE(msg);
        Words({msg, INV});
        EXPECT_FALSE(ItemCliHasLocalInventory());
        for (unsigned item : {5u, 6u, 7u}) {
            EXPECT_EQ(0u, ItemCliIsInInventory(item)) << item;
            EXPECT_EQ(0u, ItemCliGetItemInventoryId(item)) << item;
            EXPECT_EQ(21u, ItemCliGetItemBagSlot(item)) << item;
        }
        EXPECT_EQ(0u, ItemCliGetItemEquipSetMask(6));
        // A new inventory may reuse the bags' ids.
        Inventory(INV);
        Bag(INV, ITEM_BAG_TYPE_BASIC, 0, 100, 2, 7);
        Bag(INV, ITEM_BAG_TYPE_EQUIP, 0, 200, 9);
        Place(INV, 5, 100, 1);
        Place(INV, 6, 200, 0);
        EXPECT_EQ(INV, ItemCliGetItemInventoryId(6));
        Take();
    }
}

}  // namespace

namespace {

// The inventory's lists: basic bags before the equipment bag up to the
// maximum, and the next item of a kind across the basic bags.
TEST_F(QvItemMsg, InventoryListsAndKindSearch) {
    Inventory(INV);
    Bag(INV, ITEM_BAG_TYPE_EQUIP, 0, 200, 9);
    uint32_t id = 100;
    std::vector<uint32_t> basic, equip;
    for (uint32_t bag = 0; bag < 4; ++bag) {
        Bag(INV, ITEM_BAG_TYPE_BASIC, bag, 10 + bag, 10);
        for (uint32_t slot = 0; slot < 10; ++slot, ++id) {
            ItemWithCodes(id, 2, {}, 0, (id % 7 == 0) ? 70 : 1);
            Place(INV, id, 10 + bag, slot);
            basic.push_back(id);
        }
    }
    for (uint32_t slot = 2; slot < 7; ++slot, ++id) {
        ItemWithCodes(id, 2, {}, 0, 70);
        Place(INV, id, 200, slot);
        equip.push_back(id);
    }
    uint32_t ids[64];
    unsigned count = 0;
    ItemCliListInventoryItems(INV, 54, ids, &count);
    std::vector<uint32_t> all = basic;
    all.insert(all.end(), equip.begin(), equip.end());
    EXPECT_EQ(all, std::vector<uint32_t>(ids, ids + count));
    ItemCliListInventoryItems(INV, 3, ids, &count);
    EXPECT_EQ((std::vector<uint32_t>{100, 101, 102}), std::vector<uint32_t>(ids, ids + count));

    // Kind 70 in the basic bags only: 105, 112, 119, 126, 133.
    std::vector<uint32_t> found;
    for (uint32_t prev = ItemCliGetNextItem(70, 0); prev; prev = ItemCliGetNextItem(70, prev))
        found.push_back(prev);
    EXPECT_EQ((std::vector<uint32_t>{105, 112, 119, 126, 133}), found);
    EXPECT_EQ(0u, ItemCliGetNextItem(70, equip[0]));   // an item outside the basic bags
    EXPECT_EQ(0u, ItemCliGetNextItem(99, 0));

    EXPECT_FALSE(ItemCliIsIndexBelow5(5));
    EXPECT_TRUE(ItemCliIsIndexBelow5(4));
    Take();
}

// Combining a component with a base item: type 8, a colour of 11 or the
// base's, a kind the base type takes and a target code that matches.
TEST_F(QvItemMsg, ComponentsAndPvpItems) {
    const uint32_t KIND_B = 0x10000, TARGET_40 = 0x25B02800u, TARGET_41 = 0x25B02900u;
    ItemWithCodes(1, 2, {});                                 // base: type 2 takes kind B, groups 40/38/37
    ItemWithCodes(2, ITEM_TYPE_COMPONENT, {TARGET_40}, KIND_B);
    ItemWithCodes(3, ITEM_TYPE_COMPONENT, {TARGET_41}, KIND_B);
    ItemWithCodes(4, 7, {TARGET_40}, KIND_B);                // not a component
    ItemWithCodes(5, 2, {}, 0x42);                           // a base the kind-B restriction refuses
    ItemWithCodes(6, ITEM_TYPE_COMPONENT, {0x12345678u, TARGET_41, TARGET_40}, KIND_B);
    struct {
        uint32_t base, component, baseColor, componentColor;
        bool combines;
    } cases[] = {
        {1, 2, 4, 11, true}, {1, 2, 4, 4, true},  {1, 2, 5, 4, false}, {1, 3, 4, 11, false},
        {1, 4, 4, 11, false}, {5, 2, 4, 11, false}, {1, 6, 4, 11, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.base << " " << c.component << " " << c.componentColor);
        Words({350, c.base, c.baseColor});
        Words({350, c.component, c.componentColor});
        EXPECT_EQ(c.combines, ItemCliCanCombine(c.base, c.component));
    }

    // PvP item indices: only with the flag, below 340.
    ItemWithCodes(7, 2, {0x27600000u | 17}, ITEM_FLAG_PVP_INDEX);
    ItemWithCodes(8, 2, {0x27600000u | 340}, ITEM_FLAG_PVP_INDEX);
    ItemWithCodes(9, 2, {0x27600000u | 17});
    EXPECT_EQ(17u, ItemCliGetPvpItemIndex(7));
    EXPECT_EQ(0u, ItemCliGetPvpItemIndex(8));
    EXPECT_EQ(0u, ItemCliGetPvpItemIndex(9));
    Take();
}

}  // namespace

namespace {

// The server sizes the equipment bag: with one slot, the second hand is
// simply empty.
TEST_F(QvItemMsg, OneSlotEquipmentBag) {
    Inventory(INV);
    Item(20, 2);
    Bag(INV, ITEM_BAG_TYPE_EQUIP, 0, 200, 1);
    Take();
    Place(INV, 20, 200, 0);
    EXPECT_EQ((ItemUiList{{ITEM_UI_EQUIP_SHOWN, {INV, 20, 0, 1}},
                          {ITEM_UI_SET_MASK, {INV, 20, 1}},
                          {ITEM_UI_SET_CHANGED, {INV, 0}}}),
              Take());
    unsigned shown = 0;
    EXPECT_EQ(0u, ItemCliGetEquippedItem(INV, 1, &shown));
}

}  // namespace
