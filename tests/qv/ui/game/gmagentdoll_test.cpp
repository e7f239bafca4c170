// The agent doll over the client's real game connection: the test game
// server makes the controlled character, one hero of the player (pool
// record with its own look, active with an inventory) and the items and
// stored gold of the drops.  Proves the drop rules (gold only on the own
// doll while gold can be withdrawn; armour refused on a hero, a weapon
// taken and announced with 0x1000019D), the appearance sources, the
// weapons of a hero taken from its inventory, the display flags per map
// kind, the profession text forms and the name label.
#include <gtest/gtest.h>

#include "engine/frame/frametip.h"

#include <vector>

#include "base/rtl/array.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framemouse.h"
#include "engine/text/text.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclimsg.h"
#include "qv/ui/game/gmagentdoll.h"
#include "qv/ui/game/gmdoll.h"
#include "support/testsupport.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : uint32_t {
    DOLL_START = 1000,
    DOLL_TEAM = 1,
    DOLL_PLAYER = 3,
    DOLL_SELF = 40,
    DOLL_HERO = 7,
    DOLL_HERO_AGENT = 41,
    DOLL_STRANGER = 42,
    DOLL_INV = 1,
    DOLL_HERO_INV = 2,
    DOLL_BAG = 100,
    DOLL_HERO_EQUIP = 290,
    DOLL_SWORD = 20,            // a weapon (type 2, slot 0) in the player's bag
    DOLL_ARMOUR = 21,           // armour (type 4, slot 5) in the player's bag
    DOLL_HERO_AXE = 22,         // a weapon the hero wields (slot 0)
    DOLL_HERO_LOOK = 0x2143B125,
};

struct ItemOnAgent {
    uint32_t item, agent;
};
std::vector<ItemOnAgent> s_itemOnAgent;

int DollProbeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        FrameRegisterMessage(hdr->frameId, AGENT_DOLL_UI_ITEM_ON_AGENT);
    if (hdr->msgId == AGENT_DOLL_UI_ITEM_ON_AGENT && param1) {
        s_itemOnAgent.push_back(*reinterpret_cast<const ItemOnAgent*>(param1));
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

// A drag source: a press starts a drag of the kind and value set before,
// and the drag's end keeps the answer of the frame it was dropped on.
struct DragSource {
    unsigned kind;
    uint32_t value;
    intptr_t result;
};
DragSource s_source;

int DragSourceProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_BUTTON_DOWN) {
        FrameDragStart(hdr->frameId, 0, 0, s_source.kind, (const void*)(uintptr_t)s_source.value, 0);
        return 1;
    }
    if (hdr->msgId == FRAME_MSG_DRAG_END && param1) {
        s_source.result = reinterpret_cast<const FrameDragRecord*>(param1)->dropResult;
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

class QvUiGmAgentDoll : public GmViewScreenTest {
protected:
    void BeforeWorld() override {
        m_start = DOLL_START;
        m_ground = 0;
    }
    void SetUp() override {
        GmViewScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        // The dolls stand alone: the game frame (over the whole window)
        // would take the pointer.
        FrameDestroy(m_game);
        m_game = 0;
        ItemCliSetRecvHook(GmViewTestWorld::SeenHook);
        s_itemOnAgent.clear();
        Deliver({0xF3, DOLL_TEAM});
        EnterAgent(DOLL_SELF, DOLL_PLAYER, 0, 0, DOLL_TEAM);
        Deliver({0x23, DOLL_SELF, 1});
        EnterAgent(DOLL_STRANGER, DOLL_PLAYER + 1, 50, 0, DOLL_TEAM);
        // The hero's pool record (its own look, one equipment entry) and
        // its activation on an agent with an inventory.
        TestRecord hero(0x74);
        hero.U32(DOLL_HERO).U32(10);
        for (int i = 0; i < 5; ++i)
            hero.U32(0);
        hero.U32(0).U32(DOLL_HERO_LOOK);
        const uint32_t equip[10] = {0x00050012, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        for (uint32_t word : equip)
            hero.U32(word);
        hero.Text(32, L"Companion");
        DeliverRecord(hero);
        Deliver({0x72, DOLL_HERO, DOLL_HERO_AGENT, DOLL_HERO_INV, 0});
        Item([&] { m_server.SendInventory(DOLL_INV); });
        Item([&] { m_server.SendInventory(DOLL_HERO_INV, 1); });
        Item([&] { m_server.SendItemDetail(DOLL_SWORD, 2, 1); });
        Item([&] { m_server.SendItemDetail(DOLL_ARMOUR, 4, 1); });
        Item([&] { m_server.SendItemDetail(DOLL_HERO_AXE, 2, 1); });
        Item([&] { m_server.SendBag(DOLL_INV, ITEM_BAG_TYPE_BASIC, 0, DOLL_BAG, 10); });
        Item([&] { m_server.SendBag(DOLL_HERO_INV, ITEM_BAG_TYPE_EQUIP, 0, DOLL_HERO_EQUIP, 9); });
        Item([&] { m_server.SendItemPlace(DOLL_INV, DOLL_SWORD, DOLL_BAG, 0); });
        Item([&] { m_server.SendItemPlace(DOLL_INV, DOLL_ARMOUR, DOLL_BAG, 1); });
        Item([&] { m_server.SendItemPlace(DOLL_HERO_INV, DOLL_HERO_AXE, DOLL_HERO_EQUIP, 0); });
        m_probe = Create("Probe", DollProbeProc, {0, 0, 1, 1});
        m_source = Create("Source", DragSourceProc, {10, 10, 40, 40});
    }
    void TearDown() override {
        ItemCliSetRecvHook(nullptr);
        GmViewScreenTest::TearDown();
    }
    void Item(const std::function<void()>& send) { DeliverSent(send); }
    unsigned Doll(unsigned agent, unsigned styles = 0) {
        const float x = 100 + 100 * (float)m_dolls++;
        const unsigned doll = Create("Doll", GmAgentDollProc, {x, 100, x + 90, 235}, styles);
        EXPECT_NE(0u, doll);
        FrameSendMessage(doll, AGENT_DOLL_MSG_SET_AGENT, agent, 0);
        Step();
        return doll;
    }
    static AgentDollState State(unsigned doll) {
        AgentDollState state = {};
        FrameSendMessage(doll, AGENT_DOLL_MSG_STATE, 0, (uintptr_t)&state);
        return state;
    }
    // Drags the value from the source onto the doll with the mouse; the
    // answer the drop got.
    intptr_t Drop(unsigned doll, unsigned kind, uint32_t value) {
        s_source = {kind, value, -1};
        const FramePointF from = CentreOf(m_source), to = CentreOf(doll);
        MouseMove(from.x, from.y);
        Step();
        MouseDown(0, from.x, from.y);
        MouseMove((from.x + to.x) / 2, (from.y + to.y) / 2);
        Step();
        MouseMove(to.x, to.y);
        Step();
        MouseUp(0, to.x, to.y);
        Step();
        return s_source.result;
    }
    unsigned m_probe = 0, m_source = 0, m_dolls = 0;
};

TEST_F(QvUiGmAgentDoll, DropRules) {
    Item([&] { m_server.SendGoldStorageAdd(DOLL_INV, 500); });
    const unsigned self = Doll(DOLL_SELF), hero = Doll(DOLL_HERO_AGENT), stranger = Doll(DOLL_STRANGER);
    struct {
        unsigned doll;
        unsigned kind;
        uint32_t value;
        intptr_t answer;
    } cases[] = {
        {self, AGENT_DOLL_DRAG_GOLD, 100, AGENT_DOLL_DROP_GOLD},
        {hero, AGENT_DOLL_DRAG_GOLD, 100, 0},       // gold only on the own doll
        {stranger, AGENT_DOLL_DRAG_GOLD, 100, 0},
        {self, AGENT_DOLL_DRAG_ITEM, DOLL_ARMOUR, AGENT_DOLL_DROP_ITEM},
        {self, AGENT_DOLL_DRAG_ITEM, DOLL_SWORD, AGENT_DOLL_DROP_ITEM},
        {hero, AGENT_DOLL_DRAG_ITEM, DOLL_ARMOUR, 0},   // a hero's armour is not the player's to change
        {hero, AGENT_DOLL_DRAG_ITEM, DOLL_SWORD, AGENT_DOLL_DROP_ITEM},
        {stranger, AGENT_DOLL_DRAG_ITEM, DOLL_SWORD, 0},  // no inventory
        {self, AGENT_DOLL_DRAG_ITEM, 999, 0},             // an unknown item
        {self, 6, DOLL_SWORD, 0},                         // another kind
    };
    for (auto& k : cases)
        EXPECT_EQ(k.answer, Drop(k.doll, k.kind, k.value)) << k.doll << " " << k.value;
    // Only the accepted item drops were announced, each once: armour and
    // the sword on the player, the sword on the hero.
    ASSERT_EQ(3u, s_itemOnAgent.size());
    EXPECT_EQ(DOLL_ARMOUR, s_itemOnAgent[0].item);
    EXPECT_EQ(DOLL_SELF, s_itemOnAgent[0].agent);
    EXPECT_EQ(DOLL_SWORD, s_itemOnAgent[2].item);
    EXPECT_EQ(DOLL_HERO_AGENT, s_itemOnAgent[2].agent);

    // Nothing left in storage: the own doll refuses gold.
    Item([&] { m_server.SendGoldStorageTake(DOLL_INV, 500); });
    EXPECT_EQ(0, Drop(self, AGENT_DOLL_DRAG_GOLD, 100));
}

TEST_F(QvUiGmAgentDoll, AppearanceAndHeroWeapons) {
    const unsigned hero = Doll(DOLL_HERO_AGENT);
    const AgentDollState state = State(hero);
    EXPECT_EQ(DOLL_HERO_AGENT, state.agent);
    EXPECT_EQ(DOLL_HERO_LOOK, state.appearance);
    const unsigned figure = FrameGetChild(hero, AGENT_DOLL_CHILD_FIGURE);
    ASSERT_NE(0u, figure);
    EXPECT_TRUE(FrameIsShown(figure));
    GmDollCamera camera = {};
    ASSERT_TRUE(GmDollGetCamera(figure, &camera));
    EXPECT_EQ(DOLL_HERO_AXE, camera.equipItems[0]);

    // No agent: the figure hides; the same agent twice changes nothing.
    FrameSendMessage(hero, AGENT_DOLL_MSG_SET_AGENT, 0, 0);
    EXPECT_FALSE(FrameIsShown(figure));
    EXPECT_EQ(0u, State(hero).agent);

    // Highlights: the overlay is made on first use.
    EXPECT_EQ(0u, FrameGetChild(hero, AGENT_DOLL_CHILD_HIGHLIGHT));
    FrameSendMessage(hero, AGENT_DOLL_MSG_SET_SELECTED, 1, 0);
    FrameSendMessage(hero, AGENT_DOLL_MSG_SET_HOVER, 1, 0);
    EXPECT_NE(0u, FrameGetChild(hero, AGENT_DOLL_CHILD_HIGHLIGHT));
    EXPECT_EQ(3u, State(hero).highlight);
    const unsigned overlay = FrameGetChild(hero, AGENT_DOLL_CHILD_HIGHLIGHT);
    EXPECT_EQ(3, FrameSendMessage(overlay, AGENT_DOLL_HIGHLIGHT_MSG_GET, 0, 0));
    Step();     // both frames drawn (257163 and 265544 of the development data)
    FrameSendMessage(hero, AGENT_DOLL_MSG_SET_HOVER, 0, 0);
    EXPECT_EQ(2u, State(hero).highlight);
    EXPECT_EQ(2, FrameSendMessage(overlay, AGENT_DOLL_HIGHLIGHT_MSG_GET, 0, 0));
    Step();
}

// Style 0x4000: the figure's tip is the agent's name; without an agent the
// tip goes; without the style there is none.
TEST_F(QvUiGmAgentDoll, NameTipWithTheStyle) {
    const unsigned plain = Doll(DOLL_HERO_AGENT);
    EXPECT_FALSE(FrameHasTip(FrameGetChild(plain, AGENT_DOLL_CHILD_FIGURE)));
    const unsigned doll = Doll(DOLL_HERO_AGENT, AGENT_DOLL_STYLE_TOOLTIP);
    const unsigned figure = FrameGetChild(doll, AGENT_DOLL_CHILD_FIGURE);
    ASSERT_NE(0u, figure);
    EXPECT_TRUE(FrameHasTip(figure));
    FrameSendMessage(doll, AGENT_DOLL_MSG_SET_AGENT, 0, 0);
    EXPECT_FALSE(FrameHasTip(figure));
}

TEST_F(QvUiGmAgentDoll, TabardCapeOverridesDisplayFlags) {
    const unsigned self = Doll(DOLL_SELF);
    EXPECT_FALSE(State(self).hasTabard);
    const uint32_t tabard[7] = {1, 2, 3, 4, 5, 6, 7};
    FrameSendMessage(self, AGENT_DOLL_MSG_SET_TABARD, (uintptr_t)tabard, 0);
    EXPECT_TRUE(State(self).hasTabard);
    EXPECT_EQ(0xCu, State(self).displayFlags & 0xD);
    FrameSendMessage(self, AGENT_DOLL_MSG_SET_TABARD, 0, 0);
    EXPECT_FALSE(State(self).hasTabard);
}

TEST(QvUiGmAgentDollFlags, DisplayFlagsPerMapKind) {
    struct {
        uint32_t word, kind, mapFlags;
        bool tabard;
        uint32_t flags;
    } cases[] = {
        {0, 0, 0, false, 0xF},
        {0xAA, 0, 0, false, 0x0},           // town: the bits 0x2, 0x8, 0x20, 0x80
        {0x55, 0, 0, false, 0xF},           // the game map's bits do not count in a town
        {0x55, 1, 0, false, 0x0},
        {0x02, 0, 0, false, 0xE},
        {0x01, 1, 0, false, 0xE},
        {0x50, 1, 0x40000, false, 0xF},     // the map hides the head pieces
        {0x50, 1, 0x40040000, false, 0x3},  // ... unless the map says otherwise
        {0, 2, 0, false, 0x0},              // other map kinds
        {0, 0, 0, true, 0xE},               // a tabard: bit 0 off, 2 and 3 on
        {0xFF, 1, 0, true, 0xC},
    };
    for (auto& k : cases)
        EXPECT_EQ(k.flags, GmAgentDollDisplayFlags(k.word, k.kind, k.mapFlags, k.tabard))
            << std::hex << k.word << " kind " << k.kind << " map " << k.mapFlags;
}

}  // namespace

namespace {

std::wstring CodedOf(unsigned frame) {
    TArray<wchar_t> coded;
    CtlTextMlGetCodedText(frame, &coded);
    return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
}

TEST(QvUiGmAgentDollFlags, ProfessionTextForms) {
    struct {
        unsigned primary, secondary;
        int level;
        unsigned text;
    } cases[] = {
        {1, 2, 20, 826}, {1, 2, -1, 826}, {3, 0, 5, 825}, {3, 0, -1, 825}, {0, 0, 5, 705}, {0, 0, -1, 1},
    };
    for (auto& k : cases) {
        const std::wstring coded = GmFormatProfessions(k.primary, k.secondary, k.level);
        EXPECT_EQ(0u, coded.find(TextEncodeId(k.text))) << k.primary << " " << k.secondary << " " << k.level;
    }
    EXPECT_NE(GmFormatProfessions(1, 2, 20), GmFormatProfessions(1, 2, -1));
    EXPECT_NE(GmFormatProfessions(1, 2, 20), GmFormatProfessions(2, 1, 20));
}

}  // namespace

// The label of a player shows the player's name and the agent's
// profession; frozen, a new agent still clears both lines but nothing
// refills them; a name set by hand still shows.
TEST_F(QvUiGmAgentDoll, NameLabelOfAPlayerAndFrozen) {
    DeliverRecord(PlayerRecord(DOLL_PLAYER, DOLL_SELF, L"Wanderer"));
    const unsigned label = Create("Label", GmAgentNameProc, {100, 400, 400, 420});
    ASSERT_NE(0u, label);
    const unsigned name = FrameGetChild(label, GM_AGENT_NAME_CHILD_NAME);
    const unsigned profession = FrameGetChild(label, GM_AGENT_NAME_CHILD_PROFESSION);
    ASSERT_NE(0u, name);
    ASSERT_NE(0u, profession);
    EXPECT_EQ(std::wstring(TextEncodeId(1)), CodedOf(name));
    FrameSendMessage(label, GM_AGENT_NAME_MSG_PLAYER, DOLL_PLAYER, 0);
    EXPECT_EQ(std::wstring(CharCliGetPlayerName(DOLL_PLAYER)), CodedOf(name));
    EXPECT_EQ(GmAgentFormatProfession(DOLL_SELF, true), CodedOf(profession));

    FrameSendMessage(label, GM_AGENT_NAME_MSG_FREEZE, 0, 0);
    FrameSendMessage(label, GM_AGENT_NAME_MSG_AGENT, DOLL_STRANGER, 0);
    EXPECT_EQ(std::wstring(TextEncodeId(1)), CodedOf(name));
    EXPECT_EQ(std::wstring(TextEncodeId(1)), CodedOf(profession));
    const std::wstring given = TextEncodeId(5000);
    FrameSendMessage(label, GM_AGENT_NAME_MSG_NAME, (uintptr_t)given.c_str(), 0);
    EXPECT_EQ(given, CodedOf(name));

    // Without the name line only the profession line exists.
    const unsigned bare = Create("Bare", GmAgentNameProc, {100, 430, 400, 450}, GM_AGENT_NAME_STYLE_NO_NAME);
    EXPECT_EQ(0u, FrameGetChild(bare, GM_AGENT_NAME_CHILD_NAME));
    EXPECT_NE(0u, FrameGetChild(bare, GM_AGENT_NAME_CHILD_PROFESSION));
}
