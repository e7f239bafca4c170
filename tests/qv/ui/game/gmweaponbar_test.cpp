// Weapon-set bar: the layout by the bar's shape, the key glyph cells, one
// switch request at a time until the server answers, the current set
// always following what the server says, stepping through the shown sets
// only, and the tiles drawn as models on the device ("weapon_bar.bmp").
#include <gtest/gtest.h>

#include "qv/item/cli/itemcli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmweaponbar.h"
#include "tests/engine/event/eventtest.h"
#include "tests/qv/ui/game/gmitemuitest.h"

namespace {

TEST(QvUiGmWeaponBarRules, LayoutByShape) {
    struct {
        float w, h;
        unsigned columns, rows;
        float tile;
    } cases[] = {
        {200, 50, 4, 1, 50},    {100, 100, 2, 2, 100 / 1.75f}, {50, 200, 1, 4, 50},
        {400, 50, 4, 1, 50},    {120, 0, 4, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const GmWeaponBarLayout l = GmWeaponBarComputeLayout(c.w, c.h);
        EXPECT_EQ(c.columns, l.columns);
        EXPECT_EQ(c.rows, l.rows);
        EXPECT_FLOAT_EQ(c.tile, l.tile);
    }
}

TEST(QvUiGmWeaponBarRules, KeyCells) {
    struct {
        unsigned key, cell;
    } cases[] = {{50, 1}, {49, 0}, {57, 8}, {48, 9}, {95, 9}, {96, 0}, {104, 8}, {32, 10}, {43, 21},
                 {44, 24}, {117, 24}, {0, 24}};
    for (const auto& c : cases)
        EXPECT_EQ(c.cell, GmWeaponBarKeyCell(c.key)) << "key " << c.key;
}

class QvUiGmWeaponBar : public GmItemUiTest {
protected:
    enum : unsigned { SEND_WEAPON_SLOT = 57 };
    void SetUp() override {
        GmItemUiTest::SetUp();
        if (HasFatalFailure())
            return;
        PrefInitialize();
        for (unsigned set = 0; set < GM_WEAPON_BAR_SETS; ++set)
            PrefSetFlag(GM_WEAPON_BAR_PREF_FIRST + set, 1);
        ASSERT_TRUE(TestWriteCellArt(GM_WEAPON_BAR_ART_BACKGROUND, 128, 64, 64, 64,
                                     [](unsigned cell) { return cell ? 0xFFE0B020u : 0xFF304060u; }));
        ASSERT_TRUE(TestWriteCellArt(GM_WEAPON_BAR_ART_KEYS, 128, 128, 24, 24,
                                     [](unsigned cell) { return 0xFF000000u | (cell * 0x0A0B0Cu); }));
    }
    void TearDown() override {
        GmItemUiTest::TearDown();
        PrefShutdown();
    }
    unsigned Bar() {
        const unsigned bar = Create("weapons", GmWeaponBarProc, {400, 300, 600, 350});
        Step();
        Step();
        return bar;
    }
    unsigned Tile(unsigned bar, unsigned set) { return FrameGetChild(bar, GM_WEAPON_BAR_TILE_CHILD + set); }
    unsigned Switches() {
        m_session->SyncWithServer(m_server);
        return m_server.Count(SEND_WEAPON_SLOT);
    }
    void ServerSays(unsigned msg, uint32_t set) {
        const uint32_t record[2] = {INV, set};
        FrameBroadcastMessage(msg, (uintptr_t)record, 0);
        Step();
    }
};

TEST_F(QvUiGmWeaponBar, OneSwitchUntilTheServerAnswers) {
    const unsigned bar = Bar();
    for (unsigned set = 0; set < GM_WEAPON_BAR_SETS; ++set)
        ASSERT_NE(0u, Tile(bar, set)) << set;
    Click(Tile(bar, 2));
    Click(Tile(bar, 2));
    Click(Tile(bar, 1));
    EXPECT_EQ(1u, Switches()) << "one switch while it waits";
    EXPECT_EQ(2u, m_server.Last(SEND_WEAPON_SLOT).U32(4));
    ServerSays(ITEM_UI_319, 0);                 // refused
    Click(Tile(bar, 1));
    EXPECT_EQ(2u, Switches());
    ServerSays(ITEM_UI_SET_CURRENT, 1);         // done
    Click(Tile(bar, 1));                        // the current set: nothing to send
    EXPECT_EQ(2u, Switches());
    // A switch the server made on its own sets the current set too.
    ServerSays(ITEM_UI_SET_CURRENT, 3);
    Click(Tile(bar, 3));
    EXPECT_EQ(2u, Switches());
    Click(Tile(bar, 1));
    EXPECT_EQ(3u, Switches());
    EXPECT_EQ(1u, m_server.Last(SEND_WEAPON_SLOT).U32(4));
}

TEST_F(QvUiGmWeaponBar, StepsThroughShownSetsOnly) {
    PrefSetFlag(GM_WEAPON_BAR_PREF_FIRST + 1, 0);
    PrefSetFlag(GM_WEAPON_BAR_PREF_FIRST + 3, 0);
    const unsigned bar = Bar();
    EXPECT_EQ(0u, Tile(bar, 1));
    EXPECT_EQ(0u, Tile(bar, 3));
    FrameSendMessage(bar, GM_WEAPON_BAR_MSG_STEP, 1, 0);       // from 0: set 2
    EXPECT_EQ(1u, Switches());
    EXPECT_EQ(2u, m_server.Last(SEND_WEAPON_SLOT).U32(4));
    ServerSays(ITEM_UI_SET_CURRENT, 2);
    FrameSendMessage(bar, GM_WEAPON_BAR_MSG_STEP, 1, 0);       // from 2: back to 0
    EXPECT_EQ(2u, Switches());
    EXPECT_EQ(0u, m_server.Last(SEND_WEAPON_SLOT).U32(4));
    // A hidden set is never switched to; showing it makes its tile.
    ServerSays(ITEM_UI_SET_CURRENT, 0);
    FrameSendMessage(bar, GM_WEAPON_BAR_MSG_SWITCH, 3, 0);
    EXPECT_EQ(2u, Switches());
    PrefSetFlag(GM_WEAPON_BAR_PREF_FIRST + 3, 1);
    Step();
    EXPECT_NE(0u, Tile(bar, 3));
}

TEST_F(QvUiGmWeaponBar, TilesDrawnOnTheDevice) {
    const unsigned bar = Bar();
    ServerSays(ITEM_UI_SET_CURRENT, 1);
    for (unsigned i = 0; i < 40; ++i)
        Step();
    const std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "weapon_bar.bmp"));
    // The current tile is full size and lit (the background's right half);
    // the others show the dark left half.
    const FramePointF current = CentreOf(Tile(bar, 1)), other = CentreOf(Tile(bar, 3));
    EXPECT_NE(CLEAR, PixelAt(screen, current.x, current.y));
    EXPECT_NE(CLEAR, PixelAt(screen, other.x, other.y));
    EXPECT_NE(PixelAt(screen, current.x, current.y), PixelAt(screen, other.x, other.y));
}

}  // namespace
