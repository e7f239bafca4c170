// Item handling over the client's real game connection: the test game
// server hands the player a controlled character and a hero, gives both
// inventories, bags and equipped items, and decodes what the moves, the
// item uses and the take-offs send.  Also the cases that must send nothing:
// a bag still holding items, a drop on an agent that is no longer the
// player's, an item gone since the drag began.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "net/const/itemtype.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclimsg.h"
#include "qv/ui/game/gmitemhelpers.h"
#include "qv/ui/uiapi.h"
#include "base/rtl/file.h"
#include "support/testsupport.h"
#include "tests/qv/char/cli/charclitest.h"

namespace {

enum : uint32_t {
    HELPER_SELF = 501,
    HELPER_PLAYER = 3,
    HELPER_HERO = 7,
    HELPER_HERO_AGENT = 502,
    HELPER_STRANGER = 503,
    HELPER_INV = 1,
    HELPER_HERO_INV = 2,
    HELPER_BAG0 = 100,          // bag slot 0: a basic bag
    HELPER_BAG1 = 101,          // bag slot 1: made from bag item 5, empty
    HELPER_BAG2 = 102,          // bag slot 2: made from bag item 6, holds item 13
    HELPER_EQUIP = 190,
    HELPER_HERO_EQUIP = 290,
    HELPER_SWORD = 20,          // equipped by the player in slot 3
    HELPER_HERO_SHIELD = 30,    // equipped by the hero in slot 1
    HELPER_STACK = 12,          // a stack of 10 in bag 0
};

std::vector<std::wstring> s_helperSounds;
void HelperSoundHook(const wchar_t* name, bool) { s_helperSounds.push_back(name); }

std::wstring HelperSound(unsigned fileId) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    return path;
}

class QvUiGmItemHelpers : public CharCliServerTest {
protected:
    void SetUp() override {
        CharCliServerTest::SetUp();
        ItemCliSetRecvHook(CountHook);
        s_helperSounds.clear();
        UiSetPlaySoundHook(HelperSoundHook);
        ControlledChar(HELPER_SELF, HELPER_PLAYER);
        Deliver({0x73, HELPER_HERO, 10, 0, 0, 0, 0, 0, 0});
        Deliver({0x72, HELPER_HERO, HELPER_HERO_AGENT, HELPER_HERO_INV, 0});
        ASSERT_NE(nullptr, CharCliFindHeroByAgent(HELPER_HERO_AGENT));
        Item([&] { m_server.SendInventory(HELPER_INV); });
        Item([&] { m_server.SendInventory(HELPER_HERO_INV, 1); });
        Item([&] { m_server.SendItemDefine(5, ITEM_TYPE_BAG); });
        Item([&] { m_server.SendItemDefine(6, ITEM_TYPE_BAG); });
        Item([&] { m_server.SendItemDefine(13, 2); });
        Item([&] { m_server.SendItemDefine(HELPER_SWORD, 2); });
        Item([&] { m_server.SendItemDefine(HELPER_HERO_SHIELD, 2); });
        Item([&] { m_server.SendItemDetail(HELPER_STACK, 2, 10); });
        Item([&] { m_server.SendBag(HELPER_INV, ITEM_BAG_TYPE_BASIC, 0, HELPER_BAG0, 5); });
        Item([&] { m_server.SendBag(HELPER_INV, ITEM_BAG_TYPE_BASIC, 1, HELPER_BAG1, 5, 5); });
        Item([&] { m_server.SendBag(HELPER_INV, ITEM_BAG_TYPE_BASIC, 2, HELPER_BAG2, 5, 6); });
        Item([&] { m_server.SendBag(HELPER_INV, ITEM_BAG_TYPE_EQUIP, 0, HELPER_EQUIP, 9); });
        Item([&] { m_server.SendBag(HELPER_HERO_INV, ITEM_BAG_TYPE_EQUIP, 0, HELPER_HERO_EQUIP, 9); });
        Item([&] { m_server.SendItemPlace(HELPER_INV, HELPER_STACK, HELPER_BAG0, 1); });
        Item([&] { m_server.SendItemPlace(HELPER_INV, 13, HELPER_BAG2, 0); });
        Item([&] { m_server.SendItemPlace(HELPER_INV, HELPER_SWORD, HELPER_EQUIP, 3); });
        Item([&] { m_server.SendItemPlace(HELPER_HERO_INV, HELPER_HERO_SHIELD, HELPER_HERO_EQUIP, 1); });
        ASSERT_EQ(10u, ItemCliGetItemQuantity(HELPER_STACK));
        ASSERT_EQ(3u, ItemCliGetItemEquipSlot(HELPER_SWORD));
        ASSERT_EQ(HELPER_HERO_INV, ItemCliGetItemInventoryId(HELPER_HERO_SHIELD));
        ASSERT_TRUE(m_session->SyncWithServer(m_server));
        m_server.ClearMessages();
    }
    void TearDown() override {
        UiSetPlaySoundHook(nullptr);
        ItemCliSetRecvHook(nullptr);
        CharCliServerTest::TearDown();
    }
    // An item message, waited for until the item client has handled it.
    void Item(const std::function<void()>& send) {
        const unsigned seen = Seen();
        send();
        ASSERT_TRUE(m_session->RunUntil([&] { return Seen() > seen; }));
    }
    // Every message the client sent since the last call, as {id, words...}
    // with the given count of words after the id.
    std::vector<std::vector<uint32_t>> SentSince(const std::vector<std::pair<unsigned, unsigned>>& shapes) {
        EXPECT_TRUE(m_session->SyncWithServer(m_server));
        std::vector<std::vector<uint32_t>> out;
        for (const TestLoginMsg& m : m_server.Messages())
            for (const auto& shape : shapes)
                if (m.id == shape.first) {
                    std::vector<uint32_t> words = {m.id};
                    for (unsigned i = 0; i < shape.second; ++i)
                        words.push_back(m.U32(4 + 4 * i));
                    out.push_back(words);
                }
        m_server.ClearMessages();
        return out;
    }
    typedef std::vector<std::vector<uint32_t>> Sends;
    // The item requests these functions can end in.
    const std::vector<std::pair<unsigned, unsigned>> kShapes = {
        {121, 3}, {124, 4}, {132, 3}, {0x37, 1}, {0x38, 2}, {0x56, 3}, {0x57, 4}};
};

TEST_F(QvUiGmItemHelpers, EquipmentMasks) {
    struct {
        uint32_t mask;
        bool weapon, armor, logged;
    } cases[] = {
        {0x003, true, false, false}, {0x004, false, true, false}, {0x001, true, false, false},
        {0x100, false, true, false}, {0x1FF, true, true, false},  {0x000, false, false, false},
        {0x200, false, false, true}, // past the nine slots: logged, read as its nine slots
        {0x201, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        TestLogLines log;
        AssertCapture asserts;
        EXPECT_EQ(c.weapon, GmItemEquipMaskHasWeapon(c.mask));
        EXPECT_EQ(c.armor, GmItemEquipMaskHasArmor(c.mask));
        EXPECT_EQ(c.logged, log.Saw(L"past the nine slots"));
        EXPECT_EQ(0u, asserts.count());
    }
}

TEST_F(QvUiGmItemHelpers, OwnersOfInventoriesAndAgents) {
    EXPECT_EQ(HELPER_SELF, GmItemGetInventoryAgent(HELPER_INV));
    EXPECT_EQ(HELPER_HERO_AGENT, GmItemGetInventoryAgent(HELPER_HERO_INV));
    EXPECT_EQ(0u, GmItemGetInventoryAgent(77));
    EXPECT_EQ(HELPER_INV, GmItemGetAgentInventory(HELPER_SELF));
    EXPECT_EQ(HELPER_HERO_INV, GmItemGetAgentInventory(HELPER_HERO_AGENT));
    EXPECT_EQ(0u, GmItemGetAgentInventory(HELPER_STRANGER));
}

// Every path of a move: what goes to the server, and the sound only when an
// equipped item is taken off.
TEST_F(QvUiGmItemHelpers, MovesSendTheirRequest) {
    const std::wstring moveSound = HelperSound(GM_ITEM_SOUND_MOVE);
    struct {
        const char* what;
        unsigned item, quantity, bag, slot;
        Sends sent;
        bool sound;
    } cases[] = {
        {"whole stack", HELPER_STACK, 10, 0, 3, {{121, HELPER_STACK, HELPER_BAG0, 3}}, false},
        {"part of a stack", HELPER_STACK, 4, 0, 3, {{124, HELPER_STACK, 4, HELPER_BAG0, 3}}, false},
        {"empty bag in use", 5, 1, 0, 2, {{132, 5, HELPER_BAG0, 3}}, false},
        {"bag holding items", 6, 1, 0, 2, {}, false},
        {"player's equipped item", HELPER_SWORD, 1, 0, 4, {{0x56, 3, HELPER_BAG0, 4}}, true},
        // The bag is the player's own also for a hero's item.
        {"hero's equipped item", HELPER_HERO_SHIELD, 1, 0, 4, {{0x57, HELPER_HERO_AGENT, 1, HELPER_BAG0, 4}}, true},
        {"part of an equipped item", HELPER_SWORD, 2, 0, 4, {}, false},
        {"item gone", 999, 1, 0, 4, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s_helperSounds.clear();
        AssertCapture asserts;
        GmItemMove(c.item, c.quantity, c.bag, c.slot);
        EXPECT_EQ(c.sent, SentSince(kShapes));
        EXPECT_EQ(c.sound ? std::vector<std::wstring>{moveSound} : std::vector<std::wstring>{}, s_helperSounds);
        EXPECT_EQ(0u, asserts.count());
    }
    // Arguments no caller may pass assert and send nothing.
    AssertCapture asserts;
    GmItemMove(0, 1, 0, 0);
    GmItemMove(HELPER_STACK, 0, 0, 0);
    GmItemMove(HELPER_STACK, 1, ITEM_BAG_SLOTS, 0);
    GmItemMove(HELPER_STACK, 1, (unsigned)-1, 0);
    EXPECT_TRUE(asserts.saw("sourceItemId"));
    EXPECT_TRUE(asserts.saw("quantity"));
    EXPECT_TRUE(asserts.saw("targetBag < ITEM_BAG_SLOTS"));
    EXPECT_EQ(Sends{}, SentSince(kShapes));
}

// An item dropped on the player's character, on a hero, and on an agent
// that is neither (a doll drop that outlived its hero): the last is logged
// and sends nothing, with no sound.
TEST_F(QvUiGmItemHelpers, UseOnAgentAndTakeOff) {
    const std::wstring useSound = HelperSound(GM_ITEM_SOUND_USE);
    GmItemUseOnAgent(HELPER_STACK, HELPER_SELF);
    GmItemUseOnAgent(HELPER_STACK, HELPER_HERO_AGENT);
    EXPECT_EQ((Sends{{0x37, HELPER_STACK}, {0x38, HELPER_HERO_AGENT, HELPER_STACK}}), SentSince(kShapes));
    EXPECT_EQ((std::vector<std::wstring>{useSound, useSound}), s_helperSounds);

    s_helperSounds.clear();
    TestLogLines log;
    AssertCapture asserts;
    GmItemUseOnAgent(HELPER_STACK, HELPER_STRANGER);
    EXPECT_FALSE(GmItemSendForAgent(HELPER_STRANGER, 2, 0, 1));
    EXPECT_EQ(Sends{}, SentSince(kShapes));
    EXPECT_TRUE(s_helperSounds.empty());
    EXPECT_TRUE(log.Saw(L"agent 503 is neither the controlled character nor a hero"));
    EXPECT_EQ(0u, asserts.count());

    // Taking off by slot: the bag slot resolves to the player's bag id (0
    // for a slot without a bag).
    EXPECT_TRUE(GmItemSendForAgent(HELPER_HERO_AGENT, 5, 3, 2));
    EXPECT_EQ((Sends{{0x57, HELPER_HERO_AGENT, 5, 0, 2}}), SentSince(kShapes));
}

}  // namespace
