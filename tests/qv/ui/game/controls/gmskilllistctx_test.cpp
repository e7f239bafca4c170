// The skill list context over the client's real game connection: the test
// game server hands the player control of a character, heroes are active
// on agents of their own, and attributes are reported as the server
// reports them.  A recorder frame counts the group-state broadcasts.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "qv/char/cli/charcliattrib.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/controls/gmctlskilllist.h"
#include "qv/ui/game/controls/gmskilllistctx.h"
#include "support/testsupport.h"
#include "tests/qv/char/cli/charclitest.h"

namespace {

std::vector<GmSkillListGroupStateMsg> s_gmListCtxHeard;

int GmListCtxRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == GM_SKILL_LIST_UI_GROUP_STATE && param1)
        s_gmListCtxHeard.push_back(*reinterpret_cast<const GmSkillListGroupStateMsg*>(param1));
    return FrameDefProc(hdr, param1, param2);
}

class QvUiGmSkillListCtx : public CharCliServerTest {
protected:
    enum : uint32_t { kSelf = 5, kPlayer = 3, kHeroAgent = 40, kLastHeroAgent = 41, kStranger = 77 };
    enum : unsigned { kDeck = GM_CTL_SKILL_LIST_PREF_TYPE_DECK, kTome = GM_CTL_SKILL_LIST_PREF_TYPE_TOME };

    void SetUp() override {
        CharCliServerTest::SetUp();
        if (HasFatalFailure())
            return;
        SkillListContextReset();
        s_gmListCtxHeard.clear();
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, GmListCtxRecorder, nullptr, L"ListCtxRecorder");
        FrameRegisterMessage(recorder, GM_SKILL_LIST_UI_GROUP_STATE);
        ASSERT_NE(nullptr, ControlledChar(kSelf, kPlayer));
        const uint32_t values[5] = {};
        const uint32_t words[5] = {};
        HeroDataAdd(4, 10, values, 0, 0, words, words, L"Hero");
        HeroActivate(4, kHeroAgent, 0, 0);
        HeroDataAdd(37, 10, values, 0, 0, words, words, L"Last");
        HeroActivate(37, kLastHeroAgent, 0, 0);
        for (uint32_t agent : {(uint32_t)kSelf, (uint32_t)kHeroAgent, (uint32_t)kLastHeroAgent})
            AttribStateCreate(agent, 10, 10);
    }
    void TearDown() override {
        SkillListContextReset();
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        s_gmListCtxHeard.clear();
        CharCliServerTest::TearDown();
    }
    unsigned m_root = 0;
};

}  // namespace

// Attribute groups of the deck builder's attribute sort start closed;
// everything else, and every group of agent 0 or of no list purpose, open.
TEST_F(QvUiGmSkillListCtx, DefaultStates) {
    struct {
        uint32_t agent;
        unsigned prefType, sortMethod;
        uint32_t code;
        bool open;
    } cases[] = {
        {kSelf, kDeck, 0, 0, false},   {kSelf, kDeck, 0, 50, false},  {kSelf, kDeck, 0, 51, true},
        {kSelf, kDeck, 0, 92, true},   {kSelf, kDeck, 1, 5, true},    {kSelf, kTome, 0, 5, true},
        {kHeroAgent, kDeck, 0, 7, false}, {0, kDeck, 0, 5, true},     {kSelf, GM_CTL_SKILL_LIST_PREF_TYPE_NONE, 0, 5, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.open, SkillListContextGetGroupState(c.agent, c.prefType, c.sortMethod, c.code))
            << c.agent << " " << c.prefType << " " << c.sortMethod << " " << c.code;
    EXPECT_TRUE(s_gmListCtxHeard.empty());
}

// Points in attribute 5 open its group once; a second refresh changes
// nothing; losing the points closes it again.  Each user keeps its own.
TEST_F(QvUiGmSkillListCtx, AttributePointsOpenTheirGroup) {
    AttribSetOne(kSelf, 5, 3, 3);
    SkillListContextRefresh();
    ASSERT_EQ(1u, s_gmListCtxHeard.size());
    const GmSkillListGroupStateMsg& heard = s_gmListCtxHeard[0];
    EXPECT_EQ((uint32_t)kSelf, heard.agent);
    EXPECT_EQ((uint32_t)kDeck, heard.prefType);
    EXPECT_EQ(0u, heard.sortMethod);
    EXPECT_EQ(5u, heard.groupCode);
    EXPECT_EQ(1u, heard.state);
    EXPECT_TRUE(SkillListContextGetGroupState(kSelf, kDeck, 0, 5));
    EXPECT_FALSE(SkillListContextGetGroupState(kHeroAgent, kDeck, 0, 5));
    SkillListContextRefresh();
    SkillListContextUpdateAttribute(kSelf, 5);
    EXPECT_EQ(1u, s_gmListCtxHeard.size());

    AttribSetOne(kSelf, 5, 0, 0);
    SkillListContextUpdateAttribute(kSelf, 5);
    ASSERT_EQ(2u, s_gmListCtxHeard.size());
    EXPECT_EQ(0u, s_gmListCtxHeard[1].state);
    EXPECT_FALSE(SkillListContextGetGroupState(kSelf, kDeck, 0, 5));

    // The last hero (index 37, user 38) has its own states.
    AttribSetOne(kLastHeroAgent, 9, 2, 2);
    SkillListContextRefreshAgent(kLastHeroAgent);
    ASSERT_EQ(3u, s_gmListCtxHeard.size());
    EXPECT_EQ((uint32_t)kLastHeroAgent, s_gmListCtxHeard[2].agent);
    EXPECT_TRUE(SkillListContextGetGroupState(kLastHeroAgent, kDeck, 0, 9));
    EXPECT_FALSE(SkillListContextGetGroupState(kSelf, kDeck, 0, 9));
}

// A hero-added record refreshes the hero only for the local player.
TEST_F(QvUiGmSkillListCtx, HeroAddedRecordOfTheLocalPlayer) {
    MissionCliGetContext()->playerId = kPlayer;
    AttribSetOne(kHeroAgent, 3, 1, 1);
    const uint32_t other[2] = {kHeroAgent, kPlayer + 1};
    const uintptr_t otherRecord[2] = {1, reinterpret_cast<uintptr_t>(other)};
    SkillListContextRefreshPlayerAgent(otherRecord);
    EXPECT_TRUE(s_gmListCtxHeard.empty());
    const uint32_t mine[2] = {kHeroAgent, kPlayer};
    const uintptr_t mineRecord[2] = {1, reinterpret_cast<uintptr_t>(mine)};
    SkillListContextRefreshPlayerAgent(mineRecord);
    ASSERT_EQ(1u, s_gmListCtxHeard.size());
    EXPECT_EQ(3u, s_gmListCtxHeard[0].groupCode);
    MissionCliGetContext()->playerId = 0;
}

// Toggling twice returns a group to its state and broadcasts each time;
// setting the default without a record does nothing; reset forgets.
TEST_F(QvUiGmSkillListCtx, ToggleSetAndReset) {
    SkillListContextToggleGroupState(kSelf, kTome, 6, 0x32340E0B);
    EXPECT_FALSE(SkillListContextGetGroupState(kSelf, kTome, 6, 0x32340E0B));
    SkillListContextToggleGroupState(kSelf, kTome, 6, 0x32340E0B);
    EXPECT_TRUE(SkillListContextGetGroupState(kSelf, kTome, 6, 0x32340E0B));
    ASSERT_EQ(2u, s_gmListCtxHeard.size());
    EXPECT_EQ(0u, s_gmListCtxHeard[0].state);
    EXPECT_EQ(1u, s_gmListCtxHeard[1].state);
    EXPECT_EQ(0x32340E0Bu, s_gmListCtxHeard[1].groupCode);

    SkillListContextSetGroupState(0, kTome, 2, 9, true, kSelf);       // the default: nothing
    SkillListContextSetGroupState(0, kDeck, 0, 9, false, kSelf);
    EXPECT_EQ(2u, s_gmListCtxHeard.size());
    SkillListContextSetGroupState(0, kDeck, 0, 9, true, kSelf);
    SkillListContextSetGroupState(0, kDeck, 0, 9, true, kSelf);       // unchanged: no broadcast
    EXPECT_EQ(3u, s_gmListCtxHeard.size());

    SkillListContextToggleGroupState(kHeroAgent, kDeck, 0, 9);
    EXPECT_TRUE(SkillListContextGetGroupState(kHeroAgent, kDeck, 0, 9));
    SkillListContextReset();
    EXPECT_FALSE(SkillListContextGetGroupState(kSelf, kDeck, 0, 9));
    EXPECT_FALSE(SkillListContextGetGroupState(kHeroAgent, kDeck, 0, 9));
    EXPECT_TRUE(SkillListContextGetGroupState(kSelf, kTome, 6, 0x32340E0B));
}

// Agents from UI messages that are neither the controlled character nor
// a hero are ignored with a log line, never asserted.
TEST_F(QvUiGmSkillListCtx, StrangersAreIgnored) {
    TestLogLines log;
    SkillListContextToggleGroupState(kStranger, kDeck, 0, 5);
    SkillListContextRefreshAgent(kStranger);
    SkillListContextUpdateAttribute(kStranger, 5);
    SkillListContextUpdateAttribute(kSelf, 51);
    SkillListContextUpdateAttribute(0, 5);
    EXPECT_TRUE(s_gmListCtxHeard.empty());
    EXPECT_FALSE(SkillListContextGetGroupState(kStranger, kDeck, 0, 5));
    EXPECT_TRUE(log.Saw(L"neither the controlled character nor a hero"));
    EXPECT_TRUE(log.Saw(L"out of range"));
}

// The game view refreshes the context when it is made, which may come
// before the server has reported the character's attributes: the
// character is skipped with a log line, never asserted, and followed once
// its attributes arrive.
TEST_F(QvUiGmSkillListCtx, CharacterWithoutAttributeStateIsSkipped) {
    AttribStateRemove(kSelf);
    AttribStateRemove(kHeroAgent);
    TestLogLines log;
    SkillListContextRefresh();
    SkillListContextRefreshAgent(kSelf);
    SkillListContextUpdateAttribute(kHeroAgent, 5);
    EXPECT_TRUE(s_gmListCtxHeard.empty());
    EXPECT_TRUE(log.Saw(L"has no attribute state yet"));

    AttribStateCreate(kSelf, 10, 10);
    AttribSetOne(kSelf, 5, 3, 3);
    SkillListContextRefresh();
    ASSERT_EQ(1u, s_gmListCtxHeard.size());
    EXPECT_EQ((uint32_t)kSelf, s_gmListCtxHeard[0].agent);
    EXPECT_EQ(5u, s_gmListCtxHeard[0].groupCode);
    EXPECT_EQ(1u, s_gmListCtxHeard[0].state);
}
