// Skill ranks and slot use over the client's real game connection: the
// test game server reports attributes, titles and the skill bar, and the
// targets the client picks are read from the use messages the server
// receives (0x4D {skill, copy, target, announce}).  Agent views of the
// test's own stand for the agents on screen.
#include <gtest/gtest.h>
#include <windows.h>

#include "base/os/win32/osinput.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "qv/char/cli/charcliattrib.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/const/constskill.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/controls/gmskill.h"
#include "qv/ui/game/gmchat.h"
#include "support/testsupport.h"
#include "tests/qv/agentview/avtest.h"
#include "tests/qv/char/cli/charclitest.h"

namespace {

class QvUiGmSkillSrv : public CharCliServerTest {
protected:
    enum : uint32_t { kSelf = 5, kFoe = 6, kFriend = 7, kPlayer = 3, kFoeTeam = 0x666F6573 };

    void SetUp() override {
        CharCliServerTest::SetUp();
        PrefInitialize();
        AvTestResetSelection();
        AvSelectInitialize();
        ASSERT_NE(nullptr, ControlledChar(kSelf, kPlayer));
        EnterChar(kFoe, CHAR_CLASS_MONSTER_BASE + 1, kFoeTeam, 100, 0);
        EnterChar(kFriend, CHAR_CLASS_PLAYER_BASE + 4, kTeam, 0, 100);
        MissionCliGetContext()->playerId = kPlayer;
        CharCliPlayerGrow(CharCliGetContext(), kPlayer, "test")->agentId = kSelf;
        ASSERT_EQ((uint32_t)kSelf, CharCliAgentGetControlled());
        for (uint32_t agent : {kSelf, kFoe, kFriend})
            ASSERT_TRUE(ManagerRegisterView(new AvTestView(agent, AGENT_VIEW_TYPE_CHAR, {0, 0, 0})));
        m_savedRemap.resize(KEYS);
        FrameGetKeyRemapTable(KEYS, m_savedRemap.data());
    }
    void TearDown() override {
        FrameSetKeyRemapTable(KEYS, m_savedRemap.data());
        ManagerRemoveAllViews();
        AvSelectShutdown();
        MissionCliGetContext()->playerId = 0;
        CharCliServerTest::TearDown();
    }
    // Message 415: the map kind and the mission.
    void MapInfo(uint32_t kind, uint32_t mission) {
        TestRecord r(415);
        r.U32(3).U32(mission).U32(kind).U32(1).U32(0).U32(0);
        m_server.Send(r);
        TeamToken(kTeam);
    }
    void Bar(const std::vector<uint32_t>& skills) {
        uint32_t s[8] = {}, copies[8] = {};
        for (size_t i = 0; i < skills.size(); ++i)
            s[i] = skills[i];
        TestRecord bar(0xDB);
        bar.U32(kSelf).Var(8, 32, s, 4).Var(8, 32, copies, 4).U32(1);
        DeliverRecord(bar);
    }
    // The {skill, target, announce} of the last use the server received.
    std::vector<uint32_t> LastUse() {
        CharCliSendMsg95(0xC0DE0000 + ++m_marks);
        Received(0x5F, m_marks);
        const TestLoginMsg m = m_server.Last(0x4D);
        return {m.U32(4), m.U32(12), m.U32(16)};
    }
    unsigned Uses() {
        CharCliSendMsg95(0xC0DE0000 + ++m_marks);
        Received(0x5F, m_marks);
        return m_server.Count(0x4D);
    }
    TestDefaultArchive m_archive;        // the target rings' textures come from it
    std::vector<unsigned> m_savedRemap;
    unsigned m_marks = 0;
};

}  // namespace

// Candidates in order: the manual target when the skill takes it, the
// character itself, the automatic target (which then becomes the manual
// one), else the manual target unchanged for the server to refuse.
TEST_F(QvUiGmSkillSrv, SlotUseTargetsAsTheServerReceivesThem) {
    ASSERT_EQ(0u, GmSkillGetTargetKind(ConstSkillGet(3421)));
    ASSERT_EQ(3u, GmSkillGetTargetKind(ConstSkillGet(3422)));      // friendly and alive
    ASSERT_EQ(5u, GmSkillGetTargetKind(ConstSkillGet(3423)));      // a living foe
    ASSERT_EQ(4u, GmSkillGetTargetKind(ConstSkillGet(3424)));      // friendly, not the user
    MapInfo(MISSION_MAP_GAME, 721);                                 // chapters do not count
    Bar({3421, 3422, 3423, 3424});

    struct {
        unsigned manual, autoTarget, hotKey;
        uint32_t skill, target;
        unsigned manualAfter;
    } cases[] = {
        {kFoe, 0, 0, 3421, 0, kFoe},             // needs no target
        {kFoe, 0, 1, 3422, kSelf, kFoe},         // the foe refused: the user
        {kFriend, 0, 1, 3422, kFriend, kFriend}, // a friend taken
        {kFoe, 0, 2, 3423, kFoe, kFoe},          // the foe taken
        {0, kFoe, 2, 3423, kFoe, kFoe},          // the automatic target, made manual
        {kFriend, kFoe, 2, 3423, kFoe, kFoe},
        {kFoe, kFriend, 3, 3424, kFriend, kFriend},
        {kFoe, 0, 3, 3424, kFoe, kFoe},          // nothing fits: the manual target as it was
        {0, 0, 3, 3424, 0, 0},
    };
    for (const auto& k : cases) {
        AvSelectSetTargets(0, 0);
        AvSelectSetTargets(k.manual, k.autoTarget);
        const unsigned before = Uses();
        GmSkillUseSlot(kSelf, k.hotKey);
        ASSERT_EQ(before + 1, Uses()) << k.skill;
        EXPECT_EQ((std::vector<uint32_t>{k.skill, k.target, 0}), LastUse()) << k.manual << " " << k.autoTarget;
        EXPECT_EQ(k.manualAfter, AgentViewGetManualTarget()) << k.skill;
    }

    // Held, the announce key marks the use.
    unsigned key = 0;
    std::vector<unsigned> remap(m_savedRemap);
    for (key = 0; key < KEYS && remap[key] == CHAT_KEY_ANNOUNCE; ++key) {
    }
    remap[key] = CHAT_KEY_ANNOUNCE;
    FrameSetKeyRemapTable(KEYS, remap.data());
    EventKeyRecord down = {key, 0, 0};
    EventOsUpdateDispatchState(EVENT_KEY_DOWN, sizeof(down), &down);
    AvSelectSetTargets(kFoe, 0);
    GmSkillUseSlot(kSelf, 2);
    EXPECT_EQ((std::vector<uint32_t>{3423, kFoe, 1}), LastUse());
    EventOsUpdateDispatchState(EVENT_KEY_UP, sizeof(down), &down);

    // An empty slot sends nothing.
    const unsigned before = Uses();
    GmSkillUseSlot(kSelf, 6);
    EXPECT_EQ(before, Uses());
}

// Ranks: the agent's attribute level; a title skill's rank from the
// controlled character's title tier, (tier value x 30) / divisor, at most
// 15; a divisor of 0 or a tier flagged 1 (the server's) gives 0, logged.
TEST_F(QvUiGmSkillSrv, RanksFromAttributesAndTitles) {
    const ConstSkill* scaled = ConstSkillGet(3414);
    Deliver({56, kSelf, 0, 0});
    Deliver({60, kSelf, scaled->attribute, 12, 12});
    EXPECT_EQ(12u, GmSkillGetRank(3414, kSelf));
    EXPECT_EQ(0u, GmSkillGetRank(3415, kFriend));               // no attribute state
    EXPECT_EQ(0u, GmSkillGetRank(1, kSelf));                    // no attribute
    ASSERT_EQ(40u, ConstSkillGet(3409)->title);

    auto title = [&](uint32_t tier, uint32_t divisor) {
        TestRecord r(0xF7);
        r.U32(40).U32(0).U32(1).U32(tier).U32(0).U32(0).U32(0).U32(0).U32(divisor);
        DeliverRecord(r.Text(8, L"Name").Text(8, L"Desc"));
    };
    DeliverRecord(TestRecord(0xF4).U32(3).U32(0).U32(4).Text(8, L"Four"));
    DeliverRecord(TestRecord(0xF4).U32(4).U32(0).U32(100).Text(8, L"Top"));
    DeliverRecord(TestRecord(0xF4).U32(5).U32(1).U32(4).Text(8, L"Tenths"));
    struct {
        uint32_t tier, divisor;
        unsigned rank;
        const wchar_t* logged;
    } cases[] = {
        {3, 10, 12, nullptr},
        {3, 7, 15, nullptr},                 // 17, at most 15
        {4, 1000, 3, nullptr},
        {3, 0, 0, L"title 40 has divisor 0; rank 0"},
        {5, 10, 0, L"title 40's tier 5 is flagged 1; rank 0"},
    };
    for (const auto& k : cases) {
        title(k.tier, k.divisor);
        TestLogLines log;
        EXPECT_EQ(k.rank, GmSkillGetRank(3409, kSelf)) << k.tier << " " << k.divisor;
        if (k.logged) {
            EXPECT_TRUE(log.Saw(k.logged));
        }
    }
    // Another agent's title rank is not the client's to know.
    AssertCapture asserts;
    EXPECT_EQ(0u, GmSkillGetRank(3409, kFriend));
    EXPECT_TRUE(asserts.saw("CharCliAgentGetControlled() == agentId"));
}
