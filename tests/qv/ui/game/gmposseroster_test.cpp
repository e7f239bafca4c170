// The posse roster over the real party client: the own party holds the
// player's heroes (and one of another player, which no roster shows); the
// rows count dolls and empty cells, two rosters follow one selection, a
// hero leaving while selected hands the selection back to the character
// and tells the parent, and the last roster closed forgets the pick.  An
// agent id in the cells' child id range is left out, never asserted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/gmagentdoll.h"
#include "qv/ui/game/gmposseroster.h"
#include "support/testsupport.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : uint32_t {
    POSSE_START = 1000,
    POSSE_TEAM = 1,
    POSSE_PLAYER = 3,
    POSSE_OTHER_PLAYER = 4,
    POSSE_SELF = 40,
    POSSE_HERO_FIRST = 60,
    POSSE_PARTY = 4,
};

class QvUiGmPosseRoster : public GmViewScreenTest {
protected:
    void BeforeWorld() override {
        m_start = POSSE_START;
        m_ground = 0;
    }
    void SetUp() override {
        GmViewScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        FrameDestroy(m_game);       // the rosters stand alone
        m_game = 0;
        Deliver({0xF3, POSSE_TEAM});
        EnterAgent(POSSE_SELF, POSSE_PLAYER, 0, 0, POSSE_TEAM);
        Deliver({0x23, POSSE_SELF, 1});
        MissionCliGetContext()->playerId = POSSE_PLAYER;
        m_box = Create("Box", FrameDefProc, {0, 0, 800, 600});
        Record(m_box);
    }
    void TearDown() override {
        PartyCliReset();
        GmViewScreenTest::TearDown();
    }
    // The own party: the player, `heroes` of the player's heroes and one
    // hero of another player.
    void OwnParty(unsigned heroes) {
        PartyCliBeginParty(POSSE_PARTY);
        PartyCliAddMember(POSSE_PARTY, POSSE_PLAYER, 0);
        PartyCliAddMember(POSSE_PARTY, POSSE_OTHER_PLAYER, 0);
        for (unsigned n = 0; n < heroes; ++n)
            PartyCliAddHero(POSSE_PARTY, POSSE_PLAYER, POSSE_HERO_FIRST + n, 0, 0);
        PartyCliAddHero(POSSE_PARTY, POSSE_OTHER_PLAYER, 90, 0, 0);
        PartyCliEndParty(POSSE_PARTY);
        PartyCliSetOwnParty(POSSE_PARTY, 1);
    }
    unsigned Roster(const char* name, float y = 100) {
        const unsigned roster = Create(name, GmPosseRosterProc, {20, y, 380, y + 70}, 0, nullptr, m_box);
        EXPECT_NE(0u, roster);
        Step();
        Step();
        return roster;
    }
    static unsigned Dolls(unsigned roster) {
        unsigned count = 0;
        for (unsigned c = FrameGetRelation(roster, FRAME_REL_CHILD_FIRST, 0); c;
             c = FrameGetRelation(roster, FRAME_REL_CHILD_NEXT, c))
            count += FrameGetChildId(c) >= CHILD_DOLL_AGENT_FIRST ? 1 : 0;
        return count;
    }
    static unsigned Empty(unsigned roster) {
        unsigned count = 0;
        for (unsigned i = 0; i < POSSE_CELLS; ++i)
            count += FrameGetChild(roster, i) ? 1 : 0;
        return count;
    }
    static uint32_t Selected(unsigned roster) {
        uint32_t agent = 0;
        FrameSendMessage(roster, POSSE_MSG_GET_SELECTED, (uintptr_t)&agent, 0);
        return agent;
    }
    static unsigned Highlight(unsigned roster, uint32_t agent) {
        AgentDollState state = {};
        FrameSendMessage(FrameGetChild(roster, CHILD_DOLL_AGENT_FIRST + agent), AGENT_DOLL_MSG_STATE, 0,
                         (uintptr_t)&state);
        return state.highlight;
    }
    unsigned m_box = 0;
};

TEST_F(QvUiGmPosseRoster, DollsAndEmptyCells) {
    struct {
        unsigned heroes, dolls, empty;
    } cases[] = {{0, 1, 7}, {3, 4, 4}, {7, 8, 0}};
    for (auto& k : cases) {
        OwnParty(k.heroes);
        const unsigned roster = Roster("R");
        EXPECT_EQ(k.dolls, Dolls(roster)) << k.heroes;
        EXPECT_EQ(k.empty, Empty(roster)) << k.heroes;
        EXPECT_EQ(POSSE_SELF, Selected(roster));
        EXPECT_EQ(2u, Highlight(roster, POSSE_SELF));
        // Eight cells side by side, each at most 45 wide and half again as tall.
        FramePointF at = {}, lastAt = {};
        FrameSizeF cell = {};
        FrameGetViewport(FrameGetChild(roster, CHILD_DOLL_AGENT_FIRST + POSSE_SELF), &at, &cell, nullptr, nullptr);
        EXPECT_NEAR(45, cell.w, 0.01);
        EXPECT_NEAR(67.5, cell.h, 0.01);
        FrameGetViewport(k.empty ? FrameGetChild(roster, k.empty - 1)
                                 : FrameGetChild(roster, CHILD_DOLL_AGENT_FIRST + POSSE_HERO_FIRST + 6),
                         &lastAt, nullptr, nullptr, nullptr);
        EXPECT_NEAR(7 * 45, lastAt.x - at.x, 0.01);
        FrameDestroy(roster);
        PartyCliReset();
    }
}

TEST_F(QvUiGmPosseRoster, JoinsLeavesAndOutOfRangeAgents) {
    OwnParty(2);
    const unsigned roster = Roster("R");
    EXPECT_EQ(3u, Dolls(roster));
    // A hero joining adds its doll and takes an empty cell; a repeated
    // join adds nothing; an id in the child range is left out.
    PartyCliAddHero(0, POSSE_PLAYER, POSSE_HERO_FIRST + 5, 0, 0);
    PartyCliAddHero(0, POSSE_PLAYER, CHILD_DOLL_AGENT_FIRST + 1, 0, 0);
    Step();
    EXPECT_EQ(4u, Dolls(roster));
    EXPECT_EQ(4u, Empty(roster));

    // The selected hero leaves: the character is selected again, the
    // parent told; its doll goes and an empty cell comes back.
    FrameSendMessage(roster, POSSE_MSG_SELECT, POSSE_HERO_FIRST + 5, 0);
    EXPECT_EQ(2u, Highlight(roster, POSSE_HERO_FIRST + 5));
    EXPECT_EQ(0u, Highlight(roster, POSSE_SELF));
    EXPECT_EQ("R:6:65:0", Trace());
    const uint32_t left[4] = {0, POSSE_HERO_FIRST + 5, POSSE_PLAYER, 0};
    FrameBroadcastMessage(0x1000011D, (uintptr_t)left, 0);
    EXPECT_EQ(POSSE_SELF, Selected(roster));
    EXPECT_EQ("R:6:40:0", Trace());
    EXPECT_EQ(3u, Dolls(roster));
    EXPECT_EQ(5u, Empty(roster));
    // Another player's hero or a hero not shown: nothing changes.
    const uint32_t other[4] = {0, POSSE_HERO_FIRST, POSSE_OTHER_PLAYER, 0};
    FrameBroadcastMessage(0x1000011D, (uintptr_t)other, 0);
    const uint32_t unknown[4] = {0, 77, POSSE_PLAYER, 0};
    FrameBroadcastMessage(0x1000011D, (uintptr_t)unknown, 0);
    EXPECT_EQ(3u, Dolls(roster));
    EXPECT_EQ("", Trace());
}

TEST_F(QvUiGmPosseRoster, TwoRostersShareOneSelection) {
    OwnParty(3);
    const unsigned a = Roster("A", 100), b = Roster("B", 300);
    EXPECT_EQ(POSSE_SELF, Selected(b));
    FrameSendMessage(a, POSSE_MSG_SELECT, POSSE_HERO_FIRST + 1, 0);
    EXPECT_EQ(POSSE_HERO_FIRST + 1, Selected(a));
    EXPECT_EQ(POSSE_HERO_FIRST + 1, Selected(b));
    EXPECT_EQ(2u, Highlight(b, POSSE_HERO_FIRST + 1));
    EXPECT_EQ(0u, Highlight(b, POSSE_SELF));
    EXPECT_EQ("A:6:61:0 B:6:61:0", Trace());
    // A roster opened now starts at the shared pick.
    const unsigned c = Roster("C", 450);
    EXPECT_EQ(POSSE_HERO_FIRST + 1, Selected(c));
    FrameDestroy(a);
    FrameDestroy(b);
    FrameDestroy(c);
    EXPECT_EQ(0u, GmPosseRosterGetSharedSelection());
    // All closed: the next roster starts at the character.
    const unsigned d = Roster("D");
    EXPECT_EQ(POSSE_SELF, Selected(d));
}

}  // namespace
