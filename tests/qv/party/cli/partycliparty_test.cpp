// The party client's context through its own operations: parties received
// between begin and end (stored, or merged into the party there, keeping
// its team agents and extra count), the roster of members each followed by
// their heroes, then henchmen, then team agents, with its sorted lookups;
// the member order list (also when a member leaves: later positions shift
// down, so the ordered member is never the wrong one); team agents; the
// membership lock's broadcasts; and reset.
#include <gtest/gtest.h>

#include <vector>

#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "qv/party/cli/partycli.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

// One broadcast as the recorder heard it. The payload words are copied while the message is being
// delivered, so a test can check them after the sender has returned.
struct PartyTestHeard {
    unsigned id;
    std::vector<uint32_t> words;
};
std::vector<PartyTestHeard> s_partyHeard;

// param1 points at a payload whose shape depends on the message: three words for a member value,
// one for the lock, two for a removal. Messages outside the switch are not recorded and answer 0.
int PartyTestRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    const uint32_t* words = reinterpret_cast<const uint32_t*>(param1);
    switch (hdr->msgId) {
        case PARTY_UI_MEMBER_VALUE:
            s_partyHeard.push_back({hdr->msgId, {words[0], words[1], words[2]}});
            return 1;
        case PARTY_UI_LOCK:
            s_partyHeard.push_back({hdr->msgId, {words[0]}});
            return 1;
        case PARTY_UI_MEMBER_REMOVED:
        case PARTY_UI_TEAM_AGENT_REMOVED:
            s_partyHeard.push_back({hdr->msgId, {words[0], words[1]}});
            return 1;
        case PARTY_UI_TEAM_AGENT_ADDED: {
            // This payload is made of pointer-sized slots, not 32-bit words: slot 0 holds the
            // party id itself, slot 1 points at a record whose first word is the agent id. Reading
            // it as two plain words, like a removal, would not give the agent.
            const uintptr_t* record = reinterpret_cast<const uintptr_t*>(param1);
            s_partyHeard.push_back({hdr->msgId, {(uint32_t)record[0], *(const uint32_t*)record[1]}});
            return 1;
        }
        default:
            return 0;
    }
}

class QvPartyContext : public ::testing::Test {
protected:
    void SetUp() override {
        s_partyHeard.clear();
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, PartyTestRecorder, nullptr, L"PartyRecorder");
        // Registration is per message id, so a case added to the recorder's switch needs its id in
        // this list too.
        for (unsigned id : {PARTY_UI_MEMBER_VALUE, PARTY_UI_LOCK, PARTY_UI_MEMBER_REMOVED,
                            PARTY_UI_TEAM_AGENT_ADDED, PARTY_UI_TEAM_AGENT_REMOVED})
            FrameRegisterMessage(recorder, id);
    }
    // The event context is a member of the fixture and outlives this call, so the frames go while
    // it still exists. The heard list is a global and is emptied so that nothing carries over into
    // the next test.
    void TearDown() override {
        PartyCliReset();
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        s_partyHeard.clear();
    }
    // Party 5 as the own party: members 11, 12, 13; hero 90 of 12, hero 91
    // of a stranger, henchman 80.
    void ReceiveOwnParty() {
        // A failed ASSERT returns from this helper but not from the test that called it, which
        // then runs on with a half-received party.
        ASSERT_TRUE(PartyCliBeginParty(5));
        PartyCliAddMember(5, 11, 0x7);
        PartyCliAddMember(5, 12, 0);
        PartyCliAddMember(5, 13, 0);
        PartyCliAddHero(5, 12, 90, 1, 2);
        PartyCliAddHero(5, 99, 91, 0, 0);
        PartyCliAddHenchman(5, 80, L"A henchman whose name is too long", 3, 4);
        PartyCliAddHenchman(5, 80, L"again", 0, 0);
        ASSERT_TRUE(PartyCliEndParty(5));
        // From here on party id 0 in the calls means party 5, and the tests use both forms.
        ASSERT_TRUE(PartyCliSetOwnParty(5, 1));
    }

    EventTestContext m_context;
    unsigned m_root = 0;
};

}  // namespace

TEST_F(QvPartyContext, NoOwnPartyAnswersNothing) {
    EXPECT_EQ(0u, PartyCliGetOwnPartyId());
    EXPECT_EQ(0u, PartyCliGetPartyMemberCount(0));
    EXPECT_EQ(nullptr, PartyCliGetPartyMember(0, 0));
    EXPECT_EQ(nullptr, PartyCliGetPartyListEntry(0, 0));
    EXPECT_EQ(nullptr, PartyCliGetOrderedMember(0));
    // Unlike the lookups, the member check answers yes when there is no own party.
    EXPECT_EQ(1u, PartyCliIsMember(0, 7));
    EXPECT_EQ(0u, PartyCliGetFlagBit7());
}

TEST_F(QvPartyContext, RosterMembersWithHeroesThenHenchmenThenTeamAgents) {
    ReceiveOwnParty();
    EXPECT_EQ(5u, PartyCliGetOwnPartyId());
    EXPECT_EQ(1u, PartyCliGetFlagBit7());
    // Member 11 was received with 0x7; bit 0x4 is not kept in its flags.
    EXPECT_EQ(0x3u, PartyCliGetPartyMember(0, 0)->flags);
    EXPECT_EQ(1u, PartyCliGetPartyList2Count(0));       // one henchman per agent
    EXPECT_EQ(std::wstring(L"A henchman whose na"), PartyCliGetPartyList2Entry(5, 0)->name);
    // Adding the same team agent twice leaves one entry.
    PartyCliAddTeamAgent(0, 70);
    PartyCliAddTeamAgent(0, 70);
    EXPECT_EQ(1u, PartyCliGetTeamAgentCount(0));

    // Kind 0 is a member; heroes, henchmen and team agents all have kind 1, so only the position
    // tells them apart. Hero 90 stands directly after its owner 12 and pushes member 13 to
    // position 3.
    const struct {
        uint32_t kind, id;
    } expected[] = {{0, 11}, {0, 12}, {1, 90}, {0, 13}, {1, 80}, {1, 70}};
    for (unsigned i = 0; i < 6; ++i) {
        const PartyRosterEntry* entry = PartyCliGetPartyListEntry(0, i);
        ASSERT_NE(nullptr, entry) << i;
        EXPECT_EQ(i, entry->position);
        EXPECT_EQ(expected[i].kind, entry->kind) << i;
        EXPECT_EQ(expected[i].id, entry->id) << i;
    }
    EXPECT_EQ(nullptr, PartyCliGetPartyListEntry(0, 6));
    // The stranger's hero has no roster entry but is a hero of the party.
    EXPECT_EQ(nullptr, PartyCliFindMemberByAgent(0, 91));
    unsigned owner = 0;
    EXPECT_EQ(1u, PartyCliFindInPartyList3(0, 91, &owner));
    EXPECT_EQ(99u, owner);
    // In roster order these ids fall (90, 80, 70), so a lookup that halves the list needs a sorted
    // order of its own beside the roster.
    for (uint32_t agent : {90u, 80u, 70u})
        EXPECT_EQ(agent, PartyCliFindMemberByAgent(0, agent)->id);
    // This position counts roster entries: 11, 12 and hero 90 come first, so 13 is at 3. In the
    // plain member list checked below, the same player is at 2.
    EXPECT_EQ(3u, PartyCliFindInPartyList2ByRecord(5, 13)->position);
    EXPECT_EQ(nullptr, PartyCliFindInPartyList2ByRecord(5, 14));
    // Starts at 9 so that a write can be seen; the failed lookup further down writes 0 as well.
    unsigned position = 9;
    EXPECT_EQ(1u, PartyCliFindPartyMember(0, 13, &position));
    EXPECT_EQ(2u, position);
    EXPECT_EQ(0u, PartyCliFindPartyMember(0, 14, &position));
    EXPECT_EQ(0u, position);
}

TEST_F(QvPartyContext, ReceivedAgainKeepsTeamAgentsAndTakesNewLists) {
    ReceiveOwnParty();
    PartyCliAddTeamAgent(0, 70);
    PartyCliGetContext()->client.m_partyClient->extraCount = 2;
    // Asking for an entry builds the roster before the party is received again. The checks at the
    // end would still find member 11 if the merge kept that old roster.
    ASSERT_NE(nullptr, PartyCliGetPartyListEntry(0, 0));        // roster built
    ASSERT_TRUE(PartyCliBeginParty(5));
    PartyCliAddMember(5, 21, 0);
    ASSERT_TRUE(PartyCliEndParty(5));
    EXPECT_EQ(1u, PartyCliGetPartyMemberCount(0));
    EXPECT_EQ(0u, PartyCliGetPartyList2Count(0));
    EXPECT_EQ(0u, PartyCliGetPartyList3Count(0));
    EXPECT_EQ(1u, PartyCliGetTeamAgentCount(0));
    EXPECT_EQ(2u, PartyCliGetExtraCount(0));
    EXPECT_EQ(21u, PartyCliGetPartyListEntry(0, 0)->id);
    EXPECT_EQ(70u, PartyCliGetPartyListEntry(0, 1)->id);
    EXPECT_EQ(nullptr, PartyCliGetPartyListEntry(0, 2));
}

TEST_F(QvPartyContext, TeamAgentForAnUndescribedPartyCreatesIt) {
    // Party 9 was never begun or ended, and the agent alone brings it into being.
    PartyCliAddTeamAgent(9, 70);
    EXPECT_EQ(1u, PartyCliGetTeamAgentCount(9));
    PartyCliRemoveTeamAgent(9, 70);
    // The second removal finds nothing and stays silent, so two broadcasts are heard in all: one
    // add, one removal.
    PartyCliRemoveTeamAgent(9, 70);
    EXPECT_EQ(0u, PartyCliGetTeamAgentCount(9));
    ASSERT_EQ(2u, s_partyHeard.size());
    EXPECT_EQ((std::vector<uint32_t>{9, 70}), s_partyHeard[0].words);
    EXPECT_EQ(PARTY_UI_TEAM_AGENT_REMOVED, s_partyHeard[1].id);
}

TEST_F(QvPartyContext, OrderedMembersFollowValuesAndRemovals) {
    ReceiveOwnParty();
    s_partyHeard.clear();
    PartyCliUpdateMemberList(11, 5);
    PartyCliUpdateMemberList(13, 6);
    EXPECT_EQ(13u, PartyCliGetOrderedMember(0)->playerId);
    EXPECT_EQ(11u, PartyCliGetOrderedMember(1)->playerId);
    EXPECT_EQ(nullptr, PartyCliGetOrderedMember(2));
    // A value of 0 takes the member off the order list.
    PartyCliUpdateMemberList(13, 0);        // the newest leaves: the older one is on top
    EXPECT_EQ(11u, PartyCliGetOrderedMember(0)->playerId);
    // An update sends the member, its value and 0. When a member drops off, the message carries
    // the new top member, its value and the one that left: 11, 5, 13.
    ASSERT_EQ(3u, s_partyHeard.size());
    EXPECT_EQ((std::vector<uint32_t>{13, 6, 0}), s_partyHeard[1].words);
    EXPECT_EQ((std::vector<uint32_t>{11, 5, 13}), s_partyHeard[2].words);

    // Member 11 (position 0) leaves: 13's position 2 becomes 1.
    PartyCliUpdateMemberList(13, 7);
    // Both 13 and 11 are on the order list here. The entry of 11 goes with the member, and with
    // two members left an unshifted position 2 would point past the end.
    ASSERT_TRUE(PartyCliRemoveMember(0, 11));
    EXPECT_EQ(13u, PartyCliGetOrderedMember(0)->playerId);
    EXPECT_EQ(nullptr, PartyCliGetOrderedMember(1));
    EXPECT_EQ(2u, PartyCliGetPartyMemberCount(0));
    {
        AssertCapture capture;
        EXPECT_FALSE(PartyCliRemoveMember(0, 11));
        EXPECT_TRUE(capture.saw("found"));
    }
}

TEST_F(QvPartyContext, LockBroadcastsOnlyOnItsEdgesAndResetClearsAll) {
    ReceiveOwnParty();
    s_partyHeard.clear();
    PartyCliTakeMembershipLock();
    PartyCliTakeMembershipLock();
    EXPECT_EQ(1u, PartyCliIsMembershipLocked());
    PartyCliReleaseMembershipLock();
    EXPECT_EQ(1u, PartyCliIsMembershipLocked());
    PartyCliReleaseMembershipLock();
    EXPECT_EQ(0u, PartyCliIsMembershipLocked());
    ASSERT_EQ(2u, s_partyHeard.size());
    EXPECT_EQ((std::vector<uint32_t>{1}), s_partyHeard[0].words);
    EXPECT_EQ((std::vector<uint32_t>{0}), s_partyHeard[1].words);

    // Taken again so that the reset meets a held lock and has to clear it.
    PartyCliTakeMembershipLock();
    PartyCliGetContext()->client.serverWord = 1;
    PartyCliReset();
    EXPECT_EQ(0u, PartyCliIsMembershipLocked());
    EXPECT_EQ(0u, PartyCliGetOwnPartyId());
    EXPECT_EQ(0u, PartyCliGetPartyMemberCount(5));
    EXPECT_EQ(0u, PartyCliGetFlagBit7());
    EXPECT_EQ(1u, PartyCliTestStateWord());        // the server word is kept
    // The third broadcast is the lock taken just before the reset, after the two edges counted
    // above.
    EXPECT_EQ(3u, s_partyHeard.size());             // reset broadcasts nothing
}
