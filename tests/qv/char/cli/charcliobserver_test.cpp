// Observed teams over the client's real game connection: the server enters
// the characters of three teams, the observer ranks them around the
// observed agent or marker and announces their order, again every 5000 ms
// of the server's time steps (0x1F), and stops when nothing is observed.
// Also the rows that reach the per-agent records by agent: the AI mode and
// pair of a pet or a hero (0x62, 0x63) and the agent's forgetting (0xF9).
#include <gtest/gtest.h>

#include <vector>

#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "qv/char/cli/charcliattrib.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliobserver.h"
#include "qv/char/cli/charclipet.h"
#include "qv/char/cli/charcliprof.h"
#include "qv/char/cli/charcliskill.h"
#include "support/testsupport.h"
#include "tests/qv/char/cli/charclitest.h"

namespace {

std::vector<std::vector<uint32_t>> s_observerAnnounced;

int ObserverTestProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    if (hdr->msgId != CHAR_UI_OBSERVED_TEAMS)
        return 0;
    const CharUiObservedTeams* r = (const CharUiObservedTeams*)param1;
    s_observerAnnounced.emplace_back(r->teamTokens, r->teamTokens + r->count);
    return 1;
}

class QvCharCliObserver : public CharCliServerTest {
protected:
    enum : uint32_t { kTeamA = 0x41414141, kTeamB = 0x42424242, kTeamC = 0x43434343 };

    void SetUp() override {
        CharCliServerTest::SetUp();
        s_observerAnnounced.clear();
        m_root = FrameCreateRoot();
        const unsigned frame = FrameCreate(m_root, 0, 0, ObserverTestProc, nullptr, L"ObservedTeams");
        FrameRegisterMessage(frame, CHAR_UI_OBSERVED_TEAMS);
    }
    void TearDown() override {
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        s_observerAnnounced.clear();
        CharCliServerTest::TearDown();
    }
    // A player's character of a team at (x, y), listed among the players.
    void Player(uint32_t agent, uint32_t playerId, uint32_t team, float x, float y) {
        EnterChar(agent, CHAR_CLASS_PLAYER_BASE + playerId, team, x, y);
        CharCliPlayerGrow(CharCliGetContext(), playerId, "test")->agentId = agent;
    }
    // A server time step.
    void Step(uint32_t ms) { Deliver({0x1F, ms}); }
    static ObservedTeams& Observer() { return CharCliGetContext()->observer; }
    static float Score(uint32_t token) {
        for (const ObservedTeam& team : Observer().teams)
            if (team.teamToken == token)
                return team.score;
        return -1;
    }

    unsigned m_root = 0;
};

}  // namespace

// Around the observed agent of team A: its own 100; team B's three within
// 1250 count 1 each, one within 2000 a half, one further a quarter, and a
// monster of team B without party flags nothing; team C's player at 1200
// counts 1, its hero (flag 0x8) at 1600 a half.  Announced A, B, C; kept by
// token.
TEST_F(QvCharCliObserver, TeamsRankedAroundTheObservedAgent) {
    Player(10, 1, kTeamA, 0, 0);
    Player(11, 2, kTeamB, 500, 0);
    Player(12, 3, kTeamB, 0, 900);
    Player(13, 4, kTeamB, -1000, -700);
    Player(14, 5, kTeamB, 1800, 0);
    Player(15, 6, kTeamB, 0, -2500);
    EnterChar(16, CHAR_CLASS_MONSTER_BASE + 1, kTeamB, 10, 10);
    Player(17, 7, kTeamC, 1200, 0);
    EnterChar(18, CHAR_CLASS_MONSTER_BASE + 2, kTeamC, -1600, 0);
    Object(18)->m_flags |= 0x8;

    ObserverSetAgent(10);
    ASSERT_EQ(1u, s_observerAnnounced.size());
    EXPECT_EQ((std::vector<uint32_t>{kTeamA, kTeamB, kTeamC}), s_observerAnnounced[0]);
    ASSERT_EQ(3u, Observer().teams.size());
    EXPECT_EQ(kTeamA, Observer().teams[0].teamToken);
    EXPECT_EQ(kTeamC, Observer().teams[2].teamToken);
    EXPECT_EQ(100.0f, Score(kTeamA));
    EXPECT_EQ(3.75f, Score(kTeamB));
    EXPECT_EQ(1.5f, Score(kTeamC));
    EXPECT_EQ(10u, Observer().observedAgent);
    EXPECT_EQ(0u, Observer().observedMarker);

    // A marker's location (1400, 0) is the focus point; the agent no longer
    // counts 100.
    CharCliMarkerGrow(CharCliGetContext(), 2, "test")->location[0] = CharCliTestBits(1400);
    ObserverSetMarker(2);
    ASSERT_EQ(2u, s_observerAnnounced.size());
    EXPECT_EQ(0u, Observer().observedAgent);
    EXPECT_EQ(1.0f + 0.5f + 0.25f + 1.0f + 0.25f, Score(kTeamB));
    EXPECT_EQ(1.0f + 0.25f, Score(kTeamC));
    EXPECT_EQ(0.5f, Score(kTeamA));
    EXPECT_EQ((std::vector<uint32_t>{kTeamB, kTeamC, kTeamA}), s_observerAnnounced[1]);
}

// Every 5000 ms of server time while something is observed; a removed
// agent with no marker ends the rankings (nothing announced, the element
// leaves the queue); a marker the server never reported gives no focus.
TEST_F(QvCharCliObserver, RanksEveryFiveSecondsUntilNothingIsObserved) {
    Player(10, 1, kTeamA, 0, 0);
    Player(11, 2, kTeamB, 100, 0);
    ObserverSetAgent(10);
    ASSERT_EQ(1u, s_observerAnnounced.size());
    EXPECT_EQ(kStartTime + 5000u, Observer().dueTime);
    EXPECT_TRUE(Observer().IsLinked());
    Step(4999);
    EXPECT_EQ(1u, s_observerAnnounced.size());
    Step(1);
    EXPECT_EQ(2u, s_observerAnnounced.size());
    EXPECT_EQ(kStartTime + 10000u, Observer().dueTime);

    // A due time moved later: the element that fires early only moves.
    Observer().dueTime += 2000;
    Step(5000);
    EXPECT_EQ(2u, s_observerAnnounced.size());
    EXPECT_EQ(kStartTime + 12000u, Observer().GetTargetMs());
    Step(2000);
    EXPECT_EQ(3u, s_observerAnnounced.size());

    Leave(10);
    Step(5000);
    EXPECT_EQ(3u, s_observerAnnounced.size());
    EXPECT_FALSE(Observer().IsLinked());
    Step(10000);
    EXPECT_EQ(3u, s_observerAnnounced.size());

    TestLogLines log;
    ObserverSetMarker(40);
    EXPECT_TRUE(log.Saw(L"ObserverRecompute: marker 40 not reported"));
    EXPECT_EQ(3u, s_observerAnnounced.size());
    EXPECT_FALSE(Observer().IsLinked());
}

// A reset while a ranking is queued: the element finds nothing scheduled
// and leaves the queue without announcing.
TEST_F(QvCharCliObserver, ResetLetsTheQueuedRankingLapse) {
    Player(10, 1, kTeamA, 0, 0);
    ObserverSetAgent(10);
    ASSERT_TRUE(Observer().IsLinked());
    Observer().Reset();
    EXPECT_TRUE(Observer().teams.empty());
    Step(5000);
    EXPECT_EQ(1u, s_observerAnnounced.size());
    EXPECT_FALSE(Observer().IsLinked());
}

// 0x62 and 0x63 reach a pet and a hero, each module only its own; 0xF9
// drops the agent from every per-agent record and the first of its key
// pairs (the last pair takes its place), and leaves other agents alone.
TEST_F(QvCharCliObserver, AgentRowsReachPetsHeroesAndForgetting) {
    PetAdd(30, 4, L"Rex", 1, 2, 0);
    const uint32_t values[5] = {};
    const uint32_t words[5] = {};
    HeroDataAdd(7, 10, values, 0, 0, words, words, L"Hero");
    HeroActivate(7, 40, 0, 0);
    Deliver({0x62, 30, 2});
    Deliver({0x62, 40, 1});
    Deliver({0x63, 30, 41});
    CharPetInfo pet;
    ASSERT_EQ(1u, CharCliLookupAgentRecord(30, &pet));
    EXPECT_EQ(2u, pet.aiMode);
    EXPECT_EQ(41u, pet.pairValue);
    ASSERT_NE(nullptr, CharCliFindHeroByAgent(40));
    EXPECT_EQ(1u, CharCliFindHeroByAgent(40)->aiMode);
    EXPECT_EQ(0u, CharCliFindHeroByAgent(40)->pairValue);

    CharClientContext* context = CharCliGetContext();
    for (uint32_t agent : {30u, 31u}) {
        AttribStateCreate(agent, 5, 10);
        ProfessionSet(agent, 1, 2, 0);
        const uint32_t skills[1] = {1}, copies[1] = {0};
        SkillBarLoad(agent, 1, skills, copies, true);
        BuffTargetAdd(agent, 0, 1, 0, 9);
    }
    PetAdd(31, 4, L"Fang", 0, 0, 0);
    context->keyValueArray.Add(CharKeyValue{30, 1});
    context->keyValueArray.Add(CharKeyValue{31, 2});
    context->keyValueArray.Add(CharKeyValue{30, 3});
    context->keyValueArray.Add(CharKeyValue{32, 4});
    Deliver({0xF9, 30});
    Deliver({0xF9, 40});
    EXPECT_FALSE(AttribHasState(30));
    EXPECT_EQ(0u, CharCliLookupAgentRecord(30, &pet));
    EXPECT_EQ((uint32_t)CHAR_PROFESSIONS, CharCliGetPrimaryProfession(30));
    EXPECT_EQ(nullptr, CharCliGetHotKeyEntry(30, 0));
    unsigned cursor = 0;
    EXPECT_EQ(nullptr, BuffEnumTargets(30, &cursor));
    EXPECT_EQ(nullptr, CharCliFindHeroByAgent(40));
    ASSERT_EQ(3u, context->keyValueArray.Count());
    EXPECT_EQ(32u, context->keyValueArray[0].key);
    EXPECT_EQ(31u, context->keyValueArray[1].key);
    EXPECT_EQ(30u, context->keyValueArray[2].key);

    EXPECT_TRUE(AttribHasState(31));
    EXPECT_EQ(1u, CharCliLookupAgentRecord(31, &pet));
    EXPECT_EQ(1u, CharCliGetPrimaryProfession(31));
    EXPECT_NE(nullptr, CharCliGetHotKeyEntry(31, 0));
    cursor = 0;
    EXPECT_NE(nullptr, BuffEnumTargets(31, &cursor));
}
