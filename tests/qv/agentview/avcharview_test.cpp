// The character view itself: water depths, its own fade, the flag test of
// the selection, the health bar's rebuild threshold, the counted character
// and the alert count, the ray test and the API's getters over a real view.
#include <gtest/gtest.h>

#include <math.h>

#include "engine/map/map.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avcharanim.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avmanager.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/pref/prapi.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"
#include "tests/support/testloginsrv.h"
#include "tests/qv/agentview/avtest.h"

namespace {

// A character view whose position and size the tests write straight into the base's fields, so
// water, ray and fade checks run on known geometry without any movement or model to produce it.
class AvCharViewPlaced : public IAgentView::CCharView {
public:
    // The second base argument depends on the player id: 5 gives 0x30000005, while 0 stands for a
    // non-player and gives 0x20000FA0 (4000 in the low bits).
    AvCharViewPlaced(unsigned agentId, unsigned allegiance, uint32_t playerId = 0)
        : CCharView(agentId, playerId ? 0x30000000u | playerId : 0x20000000u | 4000u, allegiance, playerId) {}
    // Only fields change here. State derived from the position, such as the water flags, stays as
    // it was until the next Update. Heights are negative upwards, so a body of height 100 placed
    // at z 0 reaches up to z -100.
    void Place(MathVec3 p, float radius = 20.0f, float height = 100.0f) {
        m_position = p;
        m_size[1][0] = radius;
        m_size[1][1] = height;
    }
};

class QvAvCharView : public ::testing::Test {
protected:
    // The selection is shared between tests, so it is reset before anything reads it. The map is
    // loaded before the view system starts and, in TearDown, closed after it has shut down.
    void SetUp() override {
        AvTestResetSelection();
        PrefInitialize();
        ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
        AgentViewInitialize();
    }
    void TearDown() override {
        AgentViewShutdown();
        MapClose();
    }
    // Agent ids must differ within a test, because the API looks views up by id. A failed
    // registration is reported but still returns the view.
    AvCharViewPlaced* Add(unsigned agentId, unsigned allegiance = 1, uint32_t playerId = 0) {
        CharCliPrepareAgentView(agentId);     // the character client's entry
        AvCharViewPlaced* view = new AvCharViewPlaced(agentId, allegiance, playerId);
        view->Place(MathVec3{0.0f, 0.0f, 0.0f});
        EXPECT_TRUE(ManagerRegisterView(view));
        return view;
    }
    TestDefaultArchive m_archive;       // the effects' and the bar's files
    EventTestContext m_context;
};

}  // namespace

// Depth grows with z: w + 24 is 24 units under the surface and still shallow, w + 24.5 is deep.
// The last two cases come after the deep one to show that each flag is also cleared again.
TEST_F(QvAvCharView, WaterDepths) {
    AvCharViewPlaced* view = Add(3);
    const float w = MapGetWaterHeight();
    struct { float z; bool in; bool deep; } cases[] = {
        {w - 1.0f, false, false}, {w + 24.0f, true, false}, {w + 24.5f, true, true},
        {w + 10.0f, true, false}, {w - 0.5f, false, false},
    };
    for (const auto& c : cases) {
        view->Place(MathVec3{0.0f, 0.0f, c.z});
        view->Update(0.01f);
        EXPECT_EQ(c.in, (view->m_charFlags & CHAR_VIEW_FLAG_IN_WATER) != 0) << c.z;
        EXPECT_EQ(c.deep, (view->m_charFlags & CHAR_VIEW_FLAG_DEEP_WATER) != 0) << c.z;
    }
}

TEST_F(QvAvCharView, FadeReachesItsTargetAndStays) {
    AvCharViewPlaced* view = Add(3);
    // A duration of 0 applies the target at once, with no Update needed.
    view->SetFade(0.0f, 0);
    EXPECT_EQ(0, view->MaxOpacity());
    EXPECT_TRUE(view->Flags() & AV_FLAG_CINEMATIC_FADE);
    view->SetFade(1.0f, 500);
    // The rate is the alpha change per second: 1.0 over 500 ms is 2, so a 0.25 s step adds 0.5.
    EXPECT_FLOAT_EQ(2.0f, view->m_alphaRate);
    view->Update(0.25f);
    EXPECT_FLOAT_EQ(0.5f, view->m_alpha);
    view->Update(0.25f);
    EXPECT_FLOAT_EQ(1.0f, view->m_alpha);
    // Another second at rate 2 would carry the alpha to 3; it must stop at the target.
    view->Update(1.0f);
    EXPECT_FLOAT_EQ(1.0f, view->m_alpha);
    EXPECT_EQ(255, view->MaxOpacity());
    EXPECT_FALSE(view->Flags() & AV_FLAG_CINEMATIC_FADE);
    // Through the API, fading out over 2 s.
    AgentViewSetCharParam(3, 0.0f, 2000);
    view->Update(1.0f);
    EXPECT_FLOAT_EQ(0.5f, view->m_alpha);
    // 0.5 * 255 is 127.5, and the opacity is cut down to 127, not rounded up.
    EXPECT_EQ(127, view->MaxOpacity());
}

TEST_F(QvAvCharView, FlagTest) {
    struct { unsigned allegiance; unsigned mask; bool dead; bool focus; unsigned expected; float weight; } cases[] = {
        {3, 0x8, false, false, 1, 0.0f},            // a living foe
        {3, 0x8 | 0x100000, false, false, 0, 0.0f}, // living foes refused
        {1, 0x1, false, false, 1, 0.0f},
        {1, 0x8, false, false, 0, 0.0f},            // no shared allegiance bit
        {7, 0xFF, false, false, 0, 0.0f},           // no allegiance
        {3, 0x8, true, false, 0, 0.0f},             // dead, not a dead target
        {1, 0x1 | 0x2000000, false, true, 0, 0.0f}, // the focus character refused
        {6, 0x80 | 0x8000000, false, false, 1, 1.0f},
    };
    // Each case gets its own view (ids 11 to 18), so a dead flag or focus set by one case can't
    // reach the next.
    unsigned id = 10;
    for (const auto& c : cases) {
        AvCharViewPlaced* view = Add(++id, c.allegiance);
        if (c.dead)
            view->m_charFlags |= CHAR_VIEW_FLAG_DEAD;
        view->SetFocus(c.focus);
        // Starts at a value no case expects: TestFlags has to write the weight even when it
        // refuses the character.
        float weight = -1.0f;
        EXPECT_EQ(c.expected, view->TestFlags(c.mask, &weight)) << c.allegiance << " " << c.mask;
        EXPECT_EQ(c.weight, weight) << c.allegiance << " " << c.mask;
    }
}

// The new value is compared with the fill last built, not the one last shown: 0.997 keeps 1.0,
// 0.994 is 0.006 away and rebuilds, 0.990 is only 0.004 from that and doesn't. Zero is taken
// exactly, although 0.003 to 0 is below the threshold.
TEST_F(QvAvCharView, BarRebuildsAtAFillChangeOfHalfAPercent) {
    AvCharViewPlaced* view = Add(3);
    ASSERT_NE(nullptr, view->m_data);
    struct { float shown; float fill; } steps[] = {
        {0.997f, 1.0f}, {0.994f, 0.994f}, {0.990f, 0.994f}, {0.5f, 0.5f}, {0.003f, 0.003f}, {0.0f, 0.0f},
    };
    for (const auto& s : steps) {
        view->m_data->stats[AV_CHAR_STAT_HEALTH].shown = s.shown;
        view->Update(0.01f);
        EXPECT_FLOAT_EQ(s.shown, view->m_dataVisible.stats[AV_CHAR_STAT_HEALTH].shown);
        EXPECT_FLOAT_EQ(s.fill, view->m_healthBar.fill) << s.shown;
    }
}

TEST_F(QvAvCharView, CountedCharacterKeepsTheAlertCountBalanced) {
    AvCharViewPlaced* player = Add(3, 1, 5);        // a player outside a game map: counted
    AvCharViewPlaced* monster = Add(4, 3);
    EXPECT_TRUE(player->m_charFlags & CHAR_VIEW_FLAG_COUNTED);
    EXPECT_FALSE(monster->m_charFlags & CHAR_VIEW_FLAG_COUNTED);
    EnterCombat(monster);
    EXPECT_FALSE(ManagerAnyAlert());
    EnterCombat(player);
    // Entering combat twice must count once; otherwise the single removal below would leave the
    // alert on.
    EnterCombat(player);
    EXPECT_TRUE(ManagerAnyAlert());
    AssertCapture capture;
    // Removed while still in combat, so the removal itself has to give back the player's share of
    // the alert count. The monster never had one to return.
    ManagerRemoveView(player);
    ManagerRemoveView(monster);
    EXPECT_FALSE(ManagerAnyAlert());
    EXPECT_EQ(0u, capture.count());      // released exactly once
}

// The ray runs level along +x through the body's axis. A standing character is hit at its middle
// (z -50) but not 10 units from its feet or head; a dead one is hit near the ground and no longer
// at -50.
TEST_F(QvAvCharView, RayTestStandsOnTheLivingOrLiesDead) {
    AvCharViewPlaced* view = Add(3);
    view->Place(MathVec3{0.0f, 0.0f, 0.0f}, 20.0f, 100.0f);
    const float dir[3] = {1.0f, 0.0f, 0.0f};
    struct { float z; bool dead; bool hit; } cases[] = {
        {-50.0f, false, true}, {-10.0f, false, false}, {-90.0f, false, false},
        {-10.0f, true, true},  {-50.0f, true, false},
    };
    for (const auto& c : cases) {
        // One view serves all cases, so the flag is cleared as well as set.
        view->m_charFlags = c.dead ? (view->m_charFlags | CHAR_VIEW_FLAG_DEAD) : (view->m_charFlags & ~CHAR_VIEW_FLAG_DEAD);
        const float origin[3] = {-500.0f, 0.0f, c.z};
        // Reset for each case, since the distance is passed by pointer and a hit may change it.
        float distance = 10000.0f;
        EXPECT_EQ(c.hit, view->IntersectRay(origin, dir, &distance)) << c.z << " " << c.dead;
    }
}

TEST_F(QvAvCharView, GettersReadTheView) {
    AvCharViewPlaced* view = Add(3, 3, 8);
    // The level is read from the visible copy of the data, and the state byte from m_comboState.
    view->m_dataVisible.level = 17;
    view->m_comboState = 2;
    EXPECT_EQ(17u, AgentViewGetLevel(3));
    EXPECT_EQ(3u, AgentViewGetAllegiance(3));
    EXPECT_EQ(8u, AgentViewGetPlayerId(3));
    EXPECT_EQ(2u, AgentViewGetCharStateByte(3));
    EXPECT_TRUE(AgentViewIsPlayerCharacter(3));
    AgentViewSetSelectedAgent(3);
    EXPECT_TRUE(view->IsFocus());
    // Selecting agent 0 selects nobody and takes the focus from the previous view.
    AgentViewSetSelectedAgent(0);
    EXPECT_FALSE(view->IsFocus());
}
