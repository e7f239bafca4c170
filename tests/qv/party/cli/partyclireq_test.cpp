// Party requests over the client's real game connection: the gates of the
// flag word (leader, state word, pending bits) as a table, the refusals as
// UI messages and chat lines, the messages that go out (173 for no
// mission, else 174; 175 only with exactly the leader and redirect bits),
// and the result and notice texts, 2599 outside their tables.
#include <gtest/gtest.h>

#include <vector>

#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "net/msg/msgconn.h"
#include "qv/comm/commcli.h"
#include "qv/party/cli/partycli.h"
#include "support/testgamesrv.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

// A refusal or chat line as heard. The code is the channel type for chat output and the result
// code for the two party messages.
struct PartyReqHeard {
    unsigned id;
    uint32_t code;
};
std::vector<PartyReqHeard> s_partyReqHeard;

int PartyReqRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    if (hdr->msgId == PARTY_UI_RESULT || hdr->msgId == PARTY_UI_ENTER_RESULT || hdr->msgId == COMM_MSG_CHAT_OUTPUT) {
        const uintptr_t* record = reinterpret_cast<const uintptr_t*>(param1);
        // Chat output comes as its own struct and is read by field; the two result messages carry
        // their code in the first pointer-sized slot of the record.
        const uint32_t code = hdr->msgId == COMM_MSG_CHAT_OUTPUT
                                  ? reinterpret_cast<const CommChatOutput*>(param1)->commType
                                  : (uint32_t)record[0];
        s_partyReqHeard.push_back({hdr->msgId, code});
        return 1;
    }
    return 0;
}

// A null on either side counts as different, so a missing text fails the check instead of being
// passed to std::wstring, which must not be built from null.
bool SameText(const wchar_t* a, const wchar_t* b) {
    return a && b && std::wstring(a) == std::wstring(b);
}

class QvPartyRequests : public ::testing::Test {
protected:
    // The recorder is registered before the session connects and the party arrives. Party 3 ends
    // up as the own party with member 40 alone, which the leave test relies on.
    void SetUp() override {
        s_partyReqHeard.clear();
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, PartyReqRecorder, nullptr, L"PartyReqRecorder");
        for (unsigned id : {(unsigned)PARTY_UI_RESULT, (unsigned)PARTY_UI_ENTER_RESULT, (unsigned)COMM_MSG_CHAT_OUTPUT})
            FrameRegisterMessage(recorder, id);
        m_session = new TestGameSession(m_context.Get(), m_server.Port());
        ASSERT_TRUE(m_session->Connect(m_server));
        ASSERT_TRUE(PartyCliBeginParty(3));
        PartyCliAddMember(3, 40, 0);
        ASSERT_TRUE(PartyCliEndParty(3));
        ASSERT_TRUE(PartyCliSetOwnParty(3, 1));
    }
    // The session was built on the event context and the server's port, both fixture members, so
    // it is deleted first while they still exist.
    void TearDown() override {
        delete m_session;
        m_session = nullptr;
        PartyCliReset();
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        s_partyReqHeard.clear();
    }
    // Flushes and waits until the server has count messages of the id.
    bool Sent(unsigned msgId, unsigned count = 1) {
        // Requests wait in a queue, so each pass flushes before it asks the server. The test is
        // "at least count": surplus messages are not noticed here, and tests that need an exact
        // number compare Count afterwards.
        return m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Count(msgId) >= count;
        });
    }
    // A reference into the live client context: assigning to it replaces the whole flag word that
    // the request gates read.
    uint32_t& Flags() { return PartyCliGetContext()->client.flags; }

    TestGameServer m_server;
    EventTestContext m_context;
    TestGameSession* m_session = nullptr;
    unsigned m_root = 0;
};

}  // namespace

TEST_F(QvPartyRequests, MissionGateTable) {
    // The rows fix the order of the gates. A pending bit wins over the state (battle pending with
    // state 1 gives 2), the state wins over the missing leader bit (no flags with state 1 gives
    // 42), and 55 is left for a non-leader in state 0.
    const struct {
        uint32_t flags, state;
        unsigned code;      // 80: sent
    } cases[] = {
        {PARTY_FLAG_LEADER, 0, 80},
        {0, 0, 55},
        {0, 1, 42},
        {PARTY_FLAG_LEADER, 2, 42},
        {PARTY_FLAG_LEADER | PARTY_FLAG_CANCEL_PENDING, 0, 2},
        {PARTY_FLAG_BATTLE_PENDING, 1, 2},
        {PARTY_FLAG_LEADER | PARTY_FLAG_ENTER_PENDING, 0, 2},
    };
    unsigned sent = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.flags);
        s_partyReqHeard.clear();
        // Overwriting the word also drops the enter-pending bit that a sent row leaves behind;
        // otherwise later rows would be refused with 2.
        Flags() = k.flags;
        PartyCliGetContext()->client.state = k.state;
        PartyCliEnterMission(PARTY_NO_MISSION, 1, 9);
        if (k.code == 80) {
            EXPECT_TRUE(s_partyReqHeard.empty());
            EXPECT_TRUE(Flags() & PARTY_FLAG_ENTER_PENDING);
            ++sent;
        } else {
            // The last row starts with the enter-pending bit set, is refused with 2 and still
            // comes out with the bit cleared.
            ASSERT_EQ(1u, s_partyReqHeard.size());
            EXPECT_EQ(PARTY_UI_ENTER_RESULT, s_partyReqHeard[0].id);
            EXPECT_EQ(k.code, s_partyReqHeard[0].code);
            EXPECT_EQ(0u, Flags() & PARTY_FLAG_ENTER_PENDING);       // a refusal clears it
        }
    }
    // Opens the gate again, so that the next call goes out with a real mission and uses the other
    // message.
    PartyCliGetContext()->client.state = 0;
    Flags() = PARTY_FLAG_LEADER;
    PartyCliEnterMission(120, 0x12345, 4);
    ASSERT_TRUE(Sent(174));
    // The count is that of the table rows that passed, here one.
    ASSERT_TRUE(Sent(173, sent));
    // The first field of a message lies at offset 4. In 173 that is 9, the third argument of the
    // call; 174 carries all three arguments at 4, 8 and 12.
    EXPECT_EQ(9u, m_server.Last(173).U32(4));
    const TestLoginMsg enter = m_server.Last(174);
    EXPECT_EQ(120u, enter.U32(4));
    EXPECT_EQ(0x12345u, enter.U32(8));
    EXPECT_EQ(4u, enter.U32(12));
}

TEST_F(QvPartyRequests, SelectionRefusalsGoToChatAndUi) {
    // Opening needs the battle-select bit clear and closing needs it set, so the same flags give
    // 42 one way and 80 the other.
    const struct {
        uint32_t flags;
        bool open;
        unsigned code;
    } cases[] = {
        {PARTY_FLAG_LEADER, true, 80},
        {0, true, 55},
        {PARTY_FLAG_LEADER | PARTY_FLAG_BATTLE_SELECT, true, 42},
        {PARTY_FLAG_LEADER | PARTY_FLAG_ENTER_PENDING, true, 2},
        {PARTY_FLAG_LEADER, false, 42},
        {PARTY_FLAG_LEADER | PARTY_FLAG_BATTLE_SELECT, false, 80},
    };
    for (const auto& k : cases) {
        s_partyReqHeard.clear();
        Flags() = k.flags;
        k.open ? PartyCliOpenBattleSelection() : PartyCliCloseBattleSelection();
        if (k.code == 80) {
            EXPECT_TRUE(s_partyReqHeard.empty());
            // The pending bit is set as soon as the request is made, without waiting for an answer
            // from the server.
            EXPECT_TRUE(Flags() & PARTY_FLAG_BATTLE_PENDING);
            continue;
        }
        EXPECT_EQ(k.flags, Flags());            // a refusal changes no flag
        // One refusal is heard twice, in this order: the system chat line, then the UI result with
        // the code.
        ASSERT_EQ(2u, s_partyReqHeard.size());
        EXPECT_EQ((unsigned)COMM_MSG_CHAT_OUTPUT, s_partyReqHeard[0].id);
        EXPECT_EQ((unsigned)COMM_TYPE_SYSTEM, s_partyReqHeard[0].code);
        EXPECT_EQ(PARTY_UI_RESULT, s_partyReqHeard[1].id);
        EXPECT_EQ(k.code, s_partyReqHeard[1].code);
    }
    ASSERT_TRUE(Sent(160));
    ASSERT_TRUE(Sent(161));
}

TEST_F(QvPartyRequests, Message175OnlyWithExactlyLeaderAndRedirect) {
    // "Exactly" concerns just some of the bits. The mode and marked bits in the last row do not
    // stop the message, while a battle-pending bit or a state other than 0 does.
    const struct {
        uint32_t flags, state;
        bool sent;
    } cases[] = {
        {PARTY_FLAG_LEADER, 0, false},
        {PARTY_FLAG_REDIRECT, 0, false},
        {PARTY_FLAG_LEADER | PARTY_FLAG_REDIRECT | PARTY_FLAG_BATTLE_PENDING, 0, false},
        {PARTY_FLAG_LEADER | PARTY_FLAG_REDIRECT, 1, false},
        {PARTY_FLAG_LEADER | PARTY_FLAG_REDIRECT | PARTY_FLAG_MODE | PARTY_FLAG_MARKED, 0, true},
    };
    for (const auto& k : cases) {
        Flags() = k.flags;
        PartyCliGetContext()->client.state = k.state;
        PartyCliSendMsg175();
        // The enter-pending bit serves as the sign that the message went out, so each row is
        // judged without waiting for the server.
        EXPECT_EQ(k.sent, (Flags() & PARTY_FLAG_ENTER_PENDING) != 0) << k.flags;
    }
    ASSERT_TRUE(Sent(175));
    EXPECT_EQ(1u, m_server.Count(175));
}

TEST_F(QvPartyRequests, LeaveNeedsSomeoneElse) {
    PartyCliRequestLeave();             // the player alone: nothing
    // A hero of member 40 is enough to count as someone else, even though no second player is in
    // the party.
    PartyCliAddHero(0, 40, 77, 0, 0);
    PartyCliRequestLeave();
    ASSERT_TRUE(Sent(170));
    EXPECT_EQ(1u, m_server.Count(170));
}

TEST_F(QvPartyRequests, AcceptOfAnUnlistedPartyAssertsAndStillSends) {
    {
        // Party 12 was never received. The capture has to be alive during the call to take the
        // assertion that the lookup raises.
        AssertCapture capture;
        PartyCliAcceptInvite(12);
        EXPECT_TRUE(capture.saw("found"));
    }
    ASSERT_TRUE(Sent(164));
    EXPECT_EQ(12u, m_server.Last(164).U32(4));
}

// Party search requests: posting and listing only as the leader, a posted
// entry id that names no entry sent as 0, joining and inviting only known
// entries, the type only with an own entry; the reset frees the entries.
TEST_F(QvPartyRequests, SearchRequestsGated) {
    PartySearchContext& search = PartyCliGetContext()->search;
    // Entries are found by using their id as the index, so slot 7 must exist before entry 7 can be
    // stored in it.
    ASSERT_NE(nullptr, search.entries.GrowToIndex(7));
    PartySearchEntry* entry = new PartySearchEntry();
    entry->entryId = 7;
    // The context owns the entry from here on: the reset at the end frees it, and the test must
    // not delete it.
    search.entries.Ptr()[7] = entry;

    // Nothing from this block may reach the server: the post and the listing lack the leader bit,
    // and the other three lack a known or own entry.
    Flags() = 0;
    PartyCliSearchPost(1, L"lost", 7);
    PartyCliSearchRequest();
    PartyCliSearchSetType(3);                           // no own entry
    PartyCliSearchJoin(6);                              // unknown entries
    PartyCliSearchInvite(70);
    Flags() = PARTY_FLAG_LEADER;
    PartyCliSearchPost(2, L"Looking for a healer", 9);
    PartyCliSearchPost(3, L"again", 7);
    PartyCliSearchRequest();
    PartyCliSearchJoin(7);
    PartyCliSearchInvite(7);
    // Makes entry 7 the own entry by hand, which opens the type request refused earlier.
    search.ownEntryId = 7;
    PartyCliSearchSetType(4);
    ASSERT_TRUE(Sent(182));
    ASSERT_TRUE(Sent(178, 2));
    const std::vector<TestLoginMsg> all = m_server.Messages();
    std::vector<uint32_t> order;
    for (const TestLoginMsg& msg : all)
        if (msg.id >= 178 && msg.id <= 182)
            order.push_back(msg.id);
    // Comparing the full list also proves that the refused calls sent nothing: two posts, then
    // list, join, invite and type, once each.
    EXPECT_EQ((std::vector<uint32_t>{178, 178, 179, 180, 181, 182}), order);
    for (const TestLoginMsg& msg : all) {
        // The first field tells the two posts apart. The text starts at offset 8 and the entry id
        // is read at 72, so 64 bytes lie between them.
        if (msg.id == 178 && msg.U32(4) == 2) {
            EXPECT_EQ(std::wstring(L"Looking for a healer"), msg.Text(8));
            EXPECT_EQ(0u, msg.U32(72));                 // entry 9 is unknown
        } else if (msg.id == 178) {
            EXPECT_EQ(7u, msg.U32(72));
        }
    }
    EXPECT_EQ(7u, m_server.Last(180).U32(4));
    EXPECT_EQ(4u, m_server.Last(182).U32(4));
    EXPECT_EQ(entry, PartyCliGetSearchEntry(7));
    unsigned cursor = 0;
    EXPECT_EQ(entry, PartyCliSearchEnum(&cursor));
    // The enumeration passes over the empty slots 0 to 6 and leaves the cursor one past the entry
    // it returned, ready for the next call.
    EXPECT_EQ(8u, cursor);
    EXPECT_EQ(nullptr, PartyCliSearchEnum(&cursor));

    PartyCliReset();
    // The entry pointer is dangling after the reset, so the lookup is compared with null and the
    // entry itself is not touched.
    EXPECT_EQ(nullptr, PartyCliGetSearchEntry(7));
}

TEST(QvPartyTexts, ResultAndNoticeTexts) {
    EventTestContext context;
    const struct {
        // Codes 0 and 79 are the ends of the result table and 80 is the first one past it. Codes
        // 2, 33, 40 and 41 lie inside the range and still give 2599.
        unsigned code, textId;
    } cases[] = {{0, 59896}, {2, 2599}, {33, 2599}, {40, 2599}, {41, 2599}, {79, 89156}, {80, 2599}, {1000, 2599}};
    for (const auto& k : cases) {
        // Copied into a string before the next text call, so the comparison does not depend on how
        // long the encoder's result stays valid.
        const std::wstring expected = TextEncodeId(k.textId);
        EXPECT_TRUE(SameText(expected.c_str(), PartyCliGetResultText(k.code))) << k.code;
    }
    EXPECT_TRUE(SameText(std::wstring(TextEncodeId(33746)).c_str(), PartyCliGetNoticeText(0)));
    EXPECT_TRUE(SameText(std::wstring(TextEncodeId(2599)).c_str(), PartyCliGetNoticeText(8)));
    // 70 nests 82779; 46 carries two numbers.
    const std::wstring nested = TextEncodeId(82779);
    // The inner text is encoded first and then passed as a coded parameter of 82876, the way the
    // result for 70 has to be built.
    const std::wstring seventy = TextEncodeIdArgs(82876, (unsigned)TEXT_PARAM_CODED1, nested.c_str(), 0u);
    EXPECT_TRUE(SameText(seventy.c_str(), PartyCliGetResultText(70)));
    EXPECT_TRUE(TextValidateCoded(PartyCliGetResultText(46)));
    // This test has no fixture, so it resets the party context itself while its event context
    // still exists.
    PartyCliReset();
}
