// The played character's summary on its way to the login server: the
// development account logged in, the player's character enters the game
// view with an appearance word, its view makes the controlled figure's
// composite, and the game server's message 439 has the Game frame send the
// summary (login message 9) with the map, the value and that appearance.
// The development game server's equipment dresses the figure: the glaive
// and shield linked, the hauberk among the composite's pieces (and so in
// its summary), and the glaive's stance with its idle pose.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qv/agentview/avcharanim.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avmanager.h"
#include "qv/char/chardata.h"
#include "qv/composite/composite.h"
#include "qv/main/maincli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uigame.h"
#include "support/testcharlogin.h"
#include "support/testcharsummary.h"
#include "support/testdevgame.h"
#include "support/testdevstage.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : uint32_t {
    SUM_PLAYER = 3,
    SUM_AGENT = 40,
    SUM_MSG_CREATE = 9,
    SUM_SUMMARY_AT = 52,        // id, transaction, a name of 20 characters, the count
};

class QvUiGameSummary : public GmViewScreenTest {
protected:
    QvUiGameSummary() {
        m_appearance = CharDataAppearancePack(CHAR_SLOT_PROFESSION, 1) | CharDataAppearancePack(CHAR_SLOT_FACE, 1) |
                       CharDataAppearancePack(CHAR_SLOT_HAIR_STYLE, 1) | CharDataAppearancePack(CHAR_SLOT_HAIR_COLOR, 2) |
                       CharDataAppearancePack(CHAR_SLOT_SKIN_COLOR, 3) | CharDataAppearancePack(CHAR_SLOT_HEIGHT, 8);
    }
    void BeforeWorld() override {
        m_ground = 0;
        const TestUiFiles figures = TestDevFigureFiles();
        ASSERT_TRUE(TestDevFilesPutArchive(figures));
        const std::vector<uint8_t>& composites = figures.at(COMPOSITE_DATA_FILE_ID);
        ASSERT_TRUE(CompositeParseData(composites.data(), (unsigned)composites.size()));
        MainCliStartRecord record = {};
        UiSetStartRecord(&record);
        // The test chooses no character, so the summary an earlier test
        // reported would stay the one the server holds: an equal one is
        // not sent again.
        UiGameResetReportedSummary();
        m_world.m_login = [this] {
            m_login.reset(new TestDevLogin());
            ASSERT_TRUE(m_login->Login([this] { Step(16); }, m_server.Port()));
        };
    }
    void AfterGame() override { m_login.reset(); }
    void AfterWorld() override {
        // The controlled figure's composite goes with the test.
        CompositeSetControlledPlayer(nullptr);
        CompositeParseData(nullptr, 0);
    }

    uint32_t m_appearance = 0;
    std::unique_ptr<TestDevLogin> m_login;
};

}  // namespace

TEST_F(QvUiGameSummary, MessageSendsTheControlledFiguresSummary) {
    ASSERT_TRUE(m_login);
    FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
    Deliver({0xF3, 1});
    MissionCliGetContext()->playerId = SUM_PLAYER;
    DeliverRecord(PlayerRecord(SUM_PLAYER, SUM_AGENT, L"Wanderer", m_appearance));
    EnterAgent(SUM_AGENT, SUM_PLAYER, 0, 0, 1);
    Deliver({0x23, SUM_AGENT, 1});
    ASSERT_TRUE(StepUntil([] {
        CompositeSummary summary = {};
        return CompositeGetSummary(nullptr, &summary) != 0;
    })) << "the controlled figure";
    CompositeSummary figure = {};
    ASSERT_EQ(1, CompositeGetSummary(nullptr, &figure));
    EXPECT_EQ(m_appearance, figure.appearance);

    TestLoginServer& login = m_login->Server();
    const unsigned before = login.Count(SUM_MSG_CREATE);
    // Message 439: u16 map, u8, u32 value.
    m_server.SendWords({439, 120, 0x80, 0x12345678});
    ASSERT_TRUE(StepUntil([&] { return login.Count(SUM_MSG_CREATE) > before; })) << "the summary";
    const TestLoginMsg sent = login.Last(SUM_MSG_CREATE);
    ASSERT_GE(sent.data.size(), SUM_SUMMARY_AT + 12u);
    const uint8_t* summary = sent.At(SUM_SUMMARY_AT);
    EXPECT_EQ(6u, summary[0] | summary[1] << 8);                    // the version
    EXPECT_EQ(120u, (unsigned)(summary[2] | summary[3] << 8));      // the map
    EXPECT_EQ(0x12345678u, sent.U32(SUM_SUMMARY_AT + 4));
    EXPECT_EQ(m_appearance, sent.U32(SUM_SUMMARY_AT + 8));
}

TEST_F(QvUiGameSummary, DevelopmentEquipmentDressesTheFigure) {
    ASSERT_TRUE(m_login);
    FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
    Deliver({0xF3, 1});
    MissionCliGetContext()->playerId = SUM_PLAYER;
    // The development character's appearance: the hauberk fits its
    // profession.
    const uint32_t appearance = TestCharAppearance(TEST_DEV_PROFESSION, 1, 0, 2, 3, 4, 6, 2);
    DeliverRecord(PlayerRecord(SUM_PLAYER, SUM_AGENT, L"Aria Vell", appearance));
    EnterAgent(SUM_AGENT, SUM_PLAYER, 0, 0, 1);
    Deliver({0x23, SUM_AGENT, 1});
    TestLogLines log;
    DeliverSent([&] { TestDevGameDress(m_server, SUM_AGENT, 0); });
    IAgentView::CCharView* view = static_cast<IAgentView::CCharView*>(ManagerFindCharAgent(SUM_AGENT));
    ASSERT_NE(nullptr, view);
    ASSERT_TRUE(StepUntil([&] {
        HModel glaive = CompositeGetSlotModel(view->m_composite, 0);
        HModel shield = CompositeGetSlotModel(view->m_composite, 1);
        const bool linked = glaive && shield;
        if (glaive)
            HandleClose(glaive);
        if (shield)
            HandleClose(shield);
        return linked && CompositeGetSlotItem(view->m_composite, 2) == TEST_DEV_EQUIP_HAUBERK;
    })) << "the figure is not dressed";
    EXPECT_EQ((uint32_t)TEST_DEV_EQUIP_GLAIVE, view->m_mainItem);
    EXPECT_EQ((uint32_t)TEST_DEV_EQUIP_SHIELD, view->m_offItem);
    // The glaive's type keeps its stance beside the shield; the figure's
    // idle of that stance plays.
    EXPECT_EQ(11u, view->m_weaponSet);
    EXPECT_EQ((unsigned)CHAR_ANIM_IDLE, view->m_animation);
    EXPECT_EQ(0x8985FC25u, view->m_seqId);
    CompositeSummary figure = {};
    ASSERT_EQ(1, CompositeGetSummary(nullptr, &figure));
    ASSERT_EQ(1u, figure.count);
    EXPECT_EQ(TestDevFigureHauberkId(), figure.compositeId[0]);
    EXPECT_FALSE(log.Saw(L"not compatible"));
    EXPECT_FALSE(log.Saw(L"equipped"));
}
