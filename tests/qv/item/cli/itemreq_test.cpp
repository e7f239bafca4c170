// Item requests as the test game server decoded them: each request's
// packed record field by field, the client's choice of a bag for a move,
// and the requests that send nothing (no bag with room, a stack too small,
// arguments past what the message holds).
#include <gtest/gtest.h>

#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclireq.h"
#include "support/testsupport.h"
#include "tests/qv/item/cli/itemclitest.h"

namespace {

const uint32_t REQ_INV = 1;
// A word of a counted part's room past its count: not on the wire.
const uint32_t ANY = 0xA5A5A5A5u;

class QvItemReq : public QvItemCli {
protected:
    void SetUp() override {
        QvItemCli::SetUp();
        Inventory(REQ_INV);
        Item(5, ITEM_TYPE_BAG);      // a bag item not yet a bag
        Item(6, ITEM_TYPE_BAG);
        Item(10);
        Item(11);
        Item(12);
        Bag(REQ_INV, ITEM_BAG_TYPE_BASIC, 0, 100, 1, 6);
        Bag(REQ_INV, ITEM_BAG_TYPE_BASIC, 2, 102, 2);
        Bag(REQ_INV, ITEM_BAG_TYPE_SLOT6, 0, 106, 2);
        Place(REQ_INV, 10, 100, 0);     // bag 100 is full
        Take();
    }
    // The fields of the last message with the id, as 32-bit words after the id.
    std::vector<uint32_t> Fields(unsigned msgId, unsigned count) {
        const TestLoginMsg msg = m_server.Last(msgId);
        std::vector<uint32_t> words;
        for (unsigned i = 0; i < count; ++i)
            words.push_back(msg.U32(4 + 4 * i));
        return words;
    }
    // Everything sent before a marker request has reached the server once
    // the marker has.
    void Settle() {
        m_server.ClearMessages();
        ItemCliSendCmd129();
        ASSERT_TRUE(Sent(129));
    }
    unsigned Count(unsigned msgId) const { return m_server.Count(msgId); }
};

TEST_F(QvItemReq, RecordsAsTheServerDecodesThem) {
    const uint32_t dyes[4] = {10, 11, 12, 6};
    const uint32_t unlocks[3] = {101, 0x102, 389};
    struct {
        std::function<void()> send;
        unsigned id;
        std::vector<uint32_t> fields;
    } cases[] = {
        {[] { ItemCliSendMsg108(10); }, 108, {10}},
        {[] { ItemCliSendCombine(10, 11, 3); }, 109, {10, 11, 3}},
        {[] { ItemCliSendMoveToPage(10, 17, -1, 4); }, 110, {10, 17, 0, 4}},
        {[] { ItemCliSendMoveToPage(10, 2, 21, 4); }, 110, {10, 2, 0, 4}},
        {[] { ItemCliSendMoveToPage(10, 2, 2, 1); }, 110, {10, 2, 102, 1}},
        {[] { ItemCliSendDestroy(11); }, 112, {11}},
        {[&] { ItemCliSendDyeMix(10, 1, dyes + 1); }, 113, {10, 1, 11}},
        {[&] { ItemCliSendDyeMix(10, 4, dyes); }, 113, {10, 4, 10, 11, 12, 6}},
        {[] { ItemCliEquipBag(5, 0); }, 114, {5, 1}},
        {[] { ItemCliEquipBag(5, 4); }, 114, {5, 5}},
        {[] { ItemCliSendSwapItems(10, 11); }, 115, {10, 11}},
        {[] { ItemCliSendUseTome(10, 77); }, 116, {10, 77}},
        {[] { ItemCliMarketUseItem(12); }, 119, {12}},
        {[] { ItemCliSendMsg122(6); }, 122, {106}},
        {[] { ItemCliSendBagSlotValue(2, 9); }, 123, {2, 9}},
        {[] { ItemCliSendMoveToInventory(10, REQ_INV, 11); }, 126, {REQ_INV, 10, 11}},
        {[] { ItemCliSendCmd127(); }, 127, {}},
        {[] { ItemCliSendMsg128(); }, 128, {}},
        {[] { ItemCliSendMsg130(7); }, 130, {7}},
        {[] { ItemCliSendMsg131(900, 100); }, 131, {900, 100}},
        {[] { ItemCliSendPlaceBag(6, 2, 0); }, 132, {6, 102, 1}},
        {[] { ItemCliSendPlaceBag(6, 3, 4); }, 132, {6, 0, 5}},
        {[] { ItemCliSendMsg133(10); }, 133, {10}},
        {[] { ItemCliSendUpgrade(2, 11); }, 134, {2, 11}},
        {[] { ItemCliSendToInventory(REQ_INV, 12); }, 135, {REQ_INV, 12}},
        {[] { ItemCliSendMsg136(); }, 136, {}},
        {[] { ItemCliSendMsg137(); }, 137, {}},
        {[] { ItemCliSendDyeSlot(8, 13); }, 139, {8, 13}},
        // 141: the four unlock ids two to a slot, their low 16 bits
        {[&] { ItemCliSendPvpItemUnlock(REQ_INV, 12, 3, unlocks, 5, 9, 1); }, 141,
         {REQ_INV, 12, 3, 101 | 0x102u << 16, 389, 5, 9, 1}},
        {[&] { ItemCliSendPvpItemUnlock(REQ_INV, 339, 0, unlocks, 0, 0, 0); }, 141, {REQ_INV, 339, 0, ANY, ANY, 0, 0, 0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.id);
        m_server.ClearMessages();
        c.send();
        ASSERT_TRUE(Sent(c.id));
        std::vector<uint32_t> got = Fields(c.id, (unsigned)c.fields.size());
        for (size_t i = 0; i < got.size(); ++i)
            if (c.fields[i] == ANY)
                got[i] = ANY;
        EXPECT_EQ(c.fields, got);
    }
}

// Moves: bag slot -1 takes the first basic bag with room; no such bag, no
// bag at the slot, the item already there or a stack too small send nothing.
TEST_F(QvItemReq, MovesChooseABagOrSendNothing) {
    struct {
        unsigned item, quantity;
        int bagSlot;
        unsigned slot;
        bool sent;
        uint32_t bagId;
    } cases[] = {
        {11, 0, -1, 1, true, 102},      // bag 100 is full: the next with room
        {11, 0, 0, 0, true, 100},       // a named slot is taken as it is
        {11, 0, 1, 0, false, 0},        // no bag at slot 1
        {10, 0, 0, 0, false, 0},        // already there
        {11, 1, -1, 0, true, 102},
        {11, 2, -1, 0, false, 0},       // a stack of 1
        {11, 1, 3, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << " " << c.quantity << " " << c.bagSlot);
        m_server.ClearMessages();
        const bool sent = c.quantity ? ItemCliSendMoveToBagSlot(c.item, c.quantity, c.bagSlot, c.slot)
                                     : ItemCliSendMoveToBag(c.item, c.bagSlot, c.slot);
        EXPECT_EQ(c.sent, sent);
        Settle();
        const unsigned id = c.quantity ? 124 : 121;
        ASSERT_EQ(c.sent ? 1u : 0u, Count(id));
        if (c.sent && c.quantity) {
            EXPECT_EQ((std::vector<uint32_t>{c.item, c.quantity, c.bagId, c.slot}), Fields(124, 4));
        } else if (c.sent) {
            EXPECT_EQ((std::vector<uint32_t>{c.item, c.bagId, c.slot}), Fields(121, 3));
        }
    }

    // Every basic bag full: nothing to choose.
    Place(REQ_INV, 11, 102, 0);
    Place(REQ_INV, 12, 102, 1);
    m_server.ClearMessages();
    EXPECT_FALSE(ItemCliSendMoveToBag(11, -1, 0));
    EXPECT_FALSE(ItemCliSendMoveToBagSlot(11, 1, -1, 0));
    Settle();
    EXPECT_EQ(0u, Count(121) + Count(124));
}

// Requests that send nothing: no bag at the slot, another slot than 6,
// negative values, and arguments past what the message holds (those
// assert first).
TEST_F(QvItemReq, RequestsThatSendNothing) {
    const uint32_t five[5] = {10, 11, 12, 6, 5};
    const uint32_t four[4] = {1, 2, 3, 4};
    struct {
        const char* what;
        std::function<void()> send;
        unsigned id;
        const char* assertion;      // null: refused without one
    } cases[] = {
        {"page bag slot empty", [] { ItemCliSendMoveToPage(10, 1, 4, 0); }, 110, nullptr},
        {"122 not slot 6", [] { ItemCliSendMsg122(2); }, 122, nullptr},
        {"123 negative", [] { ItemCliSendBagSlotValue(-1, 2); }, 123, nullptr},
        {"123 no bag", [] { ItemCliSendBagSlotValue(4, 2); }, 123, nullptr},
        {"five dyes", [&] { ItemCliSendDyeMix(10, 5, five); }, 113, "dyeItemCount <= ITEM_DYE_MIX_MAX"},
        {"no dyes", [&] { ItemCliSendDyeMix(10, 0, five); }, 113, "dyeItemCount > 0"},
        {"unknown dye", [] {
             const uint32_t d[1] = {77};
             ItemCliSendDyeMix(10, 1, d);
         }, 113, "context->itemTable.Get(dyeItemId[index])"},
        {"four unlocks", [&] { ItemCliSendPvpItemUnlock(REQ_INV, 1, 4, four, 0, 0, 0); }, 141,
         "unlockCount <= ITEM_UPGRADE_SLOTS"},
        {"pvp index", [&] { ItemCliSendPvpItemUnlock(REQ_INV, 340, 0, four, 0, 0, 0); }, 141,
         "pvpItemIndex < ITEM_PVP_ITEM_COUNT"},
        {"equip slot", [&] { ItemCliSendPvpItemUnlock(REQ_INV, 1, 0, four, 0, 10, 0); }, 141,
         "equipSlot <= ITEM_EQUIP_SLOTS"},
        {"bag of a bag", [] { ItemCliEquipBag(6, 1); }, 114, "!item->GetBag()"},
        {"not a bag", [] { ItemCliEquipBag(10, 1); }, 114, "item->GetType() == ITEM_TYPE_BAG"},
        {"dye colour", [] { ItemCliSendDyeSlot(1, 14); }, 139, "color < ITEM_COLORS"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        AssertCapture asserts;
        m_server.ClearMessages();
        c.send();
        Settle();
        EXPECT_EQ(0u, Count(c.id));
        if (c.assertion) {
            EXPECT_TRUE(asserts.saw(c.assertion));
        } else {
            EXPECT_EQ(0u, asserts.count());
        }
    }
}

}  // namespace
