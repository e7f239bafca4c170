// The guild client's context through its own operations: guild records
// (name cut to 31, tag to 4, tabard from status 20, the hall map from
// status 40 of the own guild), members (a name added again replaces the old
// member and reuses its slot; rank counts follow updates), the join value,
// the message of the day, and the rank gates of the requests as a table,
// refusals reported as 0x100000DD {transaction, 25}; one allowed request
// seen on the wire.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "net/msg/msgconn.h"
#include "qv/comm/commcli.h"
#include "qv/guild/cli/guildcli.h"
#include "support/testgamesrv.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

// One message as the recorder saw it. Its words are copied out during the call, so the tests never
// depend on the memory behind param1 lasting longer: two words for a transaction, one for the
// other kinds.
struct GuildTestHeard {
    unsigned id;
    std::vector<uint32_t> words;
};
std::vector<GuildTestHeard> s_guildHeard;

// The type behind param1 depends on the message id, so each case must cast to the structure its
// sender passes. An id is heard only if SetUp also registers it for the recorder frame; others
// return 0 as not handled.
int GuildTestRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    switch (hdr->msgId) {
        case GUILD_UI_TRANSACTION: {
            const uint32_t* words = reinterpret_cast<const uint32_t*>(param1);
            s_guildHeard.push_back({hdr->msgId, {words[0], words[1]}});
            return 1;
        }
        case GUILD_UI_MEMBER_REMOVED:
            s_guildHeard.push_back({hdr->msgId, {*reinterpret_cast<const uint32_t*>(param1)}});
            return 1;
        case GUILD_UI_MEMBER_ADDED:
            s_guildHeard.push_back({hdr->msgId, {reinterpret_cast<const GuildMember*>(param1)->slot}});
            return 1;
        case COMM_MSG_CHAT_OUTPUT:
            s_guildHeard.push_back({hdr->msgId, {reinterpret_cast<const CommChatOutput*>(param1)->commType}});
            return 1;
        default:
            return 0;
    }
}

// The name (54 characters) and tag (5) are longer than what is stored, so each use also exercises
// the cutting. Tabard word i holds i + 1, which keeps zero out of the pattern and makes a word
// read from the wrong place visible.
GuildRecordIn GuildTestRecord(uint8_t keyByte, uint32_t status) {
    GuildRecordIn in = {};
    memset(in.key, keyByte, sizeof(in.key));
    in.name = L"A guild name that runs well past thirty-one characters";
    in.tag = L"TAGGY";
    in.status = status;
    for (unsigned i = 0; i < GUILD_TABARD_WORDS; ++i)
        in.tabard.words[i] = i + 1;
    in.faction = 1;
    in.factionPoints = 300;
    return in;
}

class QvGuildContext : public ::testing::Test {
protected:
    void SetUp() override {
        s_guildHeard.clear();
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, GuildTestRecorder, nullptr, L"GuildRecorder");
        // The casts give the braced list a single element type, which the range loop needs to
        // deduce it.
        for (unsigned id : {(unsigned)GUILD_UI_TRANSACTION, (unsigned)GUILD_UI_MEMBER_REMOVED,
                            (unsigned)GUILD_UI_MEMBER_ADDED, (unsigned)COMM_MSG_CHAT_OUTPUT})
            FrameRegisterMessage(recorder, id);
    }
    void TearDown() override {
        // The reset runs while the recorder frame still exists, and the heard list is cleared
        // last, so anything recorded on the way down cannot reach the next test.
        GuildCliReset();
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        s_guildHeard.clear();
    }

    EventTestContext m_context;
    unsigned m_root = 0;
};

}  // namespace

TEST_F(QvGuildContext, RecordsTabardAndHallMap) {
    EXPECT_EQ(nullptr, GuildCliGetGuildName(0));
    EXPECT_EQ(GUILD_NO_MAP, GuildCliGetOwnGuildValue());
    // points starts at 9 so that the 0 proves the call writes both outputs even when guild 3 has
    // no record.
    uint32_t faction = 0, points = 9;
    GuildCliGetGuildFaction(3, &faction, &points);
    EXPECT_EQ(4u, faction);
    EXPECT_EQ(0u, points);
    EXPECT_EQ(7u, GuildCliGetGuildValueD(3));

    // Status 19 is one short of the tabard's 20, so the words filled in by the helper are not
    // given out.
    ASSERT_TRUE(GuildCliStoreGuild(3, GuildTestRecord(1, 19), false));
    EXPECT_EQ(31u, wcslen(GuildCliGetGuildName(3)));
    EXPECT_EQ(std::wstring(L"TAGG"), GuildCliGetTag(3));
    EXPECT_EQ(nullptr, GuildCliGetGuildTabard(3));
    // These are the same sixteen bytes that GuildTestRecord(1, ...) puts in the record's key.
    const uint8_t key[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    ASSERT_TRUE(GuildCliSetOwnGuild(3, key, 5));
    // The map is remembered but held back while the own guild's record is at status 19. After the
    // store at status 40 the getter gives 200 without a second call here.
    GuildCliSetHallMap(200);
    EXPECT_EQ(GUILD_NO_MAP, GuildCliGetOwnGuildValue());

    GuildRecordIn in = GuildTestRecord(1, 40);
    in.messageFlags = 3;
    ASSERT_TRUE(GuildCliStoreGuild(3, in, false));
    // Index 0 means the own guild in this lookup, so it reaches guild 3's tabard; words[6] is 6 +
    // 1.
    ASSERT_NE(nullptr, GuildCliGetGuildTabard(0));
    EXPECT_EQ(7u, GuildCliGetGuildTabard(0)->words[6]);
    EXPECT_EQ(200u, GuildCliGetOwnGuildValue());
    EXPECT_EQ(1u, GuildCliIsGuildFlag2(0));
    EXPECT_EQ(3u, GuildCliGetFlaggedGuildIndex());

    GuildCliClearOwn(false);
    EXPECT_EQ(0u, GuildCliGetOwnGuildIndex());
    EXPECT_EQ(GUILD_NO_MAP, GuildCliGetOwnGuildValue());
    GuildCliClearGuilds();
    EXPECT_EQ(nullptr, GuildCliGetGuildName(3));
}

TEST_F(QvGuildContext, MemberAddedAgainReplacesAndReusesItsSlot) {
    // Slots count from 1: Ann gets 1 and Bob 2. The second Ann is announced as a removal of slot 1
    // followed by an addition at slot 1, so a listener can drop the old row before it adds the new
    // one.
    GuildCliAddMember(L"Ann", L"", L"", L"hello", 1, 2, 3, 4);
    GuildCliAddMember(L"Bob", L"Bobby", L"", L"", 0, 0, 5, 0);
    GuildCliAddMember(L"Ann", L"Annie", L"", L"", 0, 0, 4, 0);
    const std::vector<std::pair<unsigned, uint32_t>> expected = {
        {GUILD_UI_MEMBER_ADDED, 1}, {GUILD_UI_MEMBER_ADDED, 2}, {GUILD_UI_MEMBER_REMOVED, 1}, {GUILD_UI_MEMBER_ADDED, 1}};
    ASSERT_EQ(expected.size(), s_guildHeard.size());
    for (unsigned i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].first, s_guildHeard[i].id) << i;
        EXPECT_EQ(expected[i].second, s_guildHeard[i].words[0]) << i;
    }
    EXPECT_EQ(std::wstring(L"Annie"), GuildCliGetMember(1)->displayName);
    EXPECT_EQ(std::wstring(L"Bobby"), GuildCliGetMember(2)->displayName);
    EXPECT_EQ(2u, GuildCliSumRanks());

    // The update calls name no member. They gather in one pending update, and the commit picks the
    // member it applies to; a commit for an unknown name leaves it pending for the next one.
    GuildCliUpdateRank(1);
    GuildCliUpdateText(L"new text");
    GuildCliCommitMemberUpdate(L"Nobody");      // unknown: the update waits
    GuildCliCommitMemberUpdate(L"Bob");
    // Both members remain, yet the sum falls from 2 to 1: Bob is now counted at rank 1, which the
    // sum leaves out.
    EXPECT_EQ(1u, GuildCliSumRanks());
    EXPECT_EQ(1u, GuildCliGetContext()->rankCounts[1]);
    EXPECT_EQ(std::wstring(L"new text"), GuildCliGetMember(2)->text);
    {
        AssertCapture capture;
        // The commit for Bob used up the pending update, so a further commit has nothing to apply
        // and asserts.
        GuildCliCommitMemberUpdate(L"Bob");
        EXPECT_TRUE(capture.saw("context->memberUpdate"));
    }
    unsigned cursor = 0, seen = 0;
    while (GuildCliEnumMembers(&cursor))
        ++seen;
    EXPECT_EQ(2u, seen);
}

TEST_F(QvGuildContext, JoinValueAndMessageOfTheDay) {
    // A value already set is not replaced by another non-zero one: 5 after 9 leaves 9. Only
    // setting 0 clears it.
    GuildCliSetJoinValue(9);
    GuildCliSetJoinValue(5);
    EXPECT_EQ(9u, GuildCliGetJoinValue());
    GuildCliSetJoinValue(0);
    EXPECT_EQ(0u, GuildCliGetJoinValue());

    GuildCliSetMotd(L"", L"Ann");
    EXPECT_EQ(GuildCliGetOwnGuildText(), GuildCliGetMotdAuthor());     // no message: the empty text
    EXPECT_TRUE(s_guildHeard.empty());
    // A message with text is also put out as one system chat line, while the empty one above puts
    // out nothing.
    GuildCliSetMotd(L"Meet at the hall", L"Ann");
    EXPECT_EQ(std::wstring(L"Ann"), GuildCliGetMotdAuthor());
    ASSERT_EQ(1u, s_guildHeard.size());
    EXPECT_EQ((uint32_t)COMM_TYPE_SYSTEM, s_guildHeard[0].words[0]);
}

TEST_F(QvGuildContext, RequestsGatedByRank) {
    typedef void (*NameRequest)(const wchar_t*, unsigned);
    const struct {
        NameRequest request;
        unsigned state;
        bool allowed;
    } cases[] = {
        {GuildCliSendMsg188, 4, false},
        {GuildCliSendMsg188, 5, true},
        {GuildCliSendMsg187, 5, true},
        {GuildCliSendMsg187, 4, false},
        {GuildCliSendRankChange1, 4, true},
        {GuildCliSendRankChange1, 3, false},
        {GuildCliSendRankChange0, 4, false},
        {GuildCliSendMsg198, 4, true},
        {GuildCliSendAllianceChange2, 3, false},
    };
    // The number rises for allowed cases too, so a refusal can be tied to its own request: the
    // fourth case, GuildCliSendMsg187 at state 4, must report {104, GUILD_RESULT_RANK}.
    unsigned transaction = 100;
    for (const auto& k : cases) {
        s_guildHeard.clear();
        // The state is written straight into the context, so the gate is tested without joining a
        // guild. The pairs around a limit show where it lies: GuildCliSendMsg187 and 188 pass at 5
        // but not at 4, GuildCliSendRankChange1 at 4 but not at 3.
        GuildCliGetContext()->state = k.state;
        k.request(L"x", ++transaction);
        if (k.allowed) {
            EXPECT_TRUE(s_guildHeard.empty()) << transaction;
        } else {
            ASSERT_EQ(1u, s_guildHeard.size()) << transaction;
            EXPECT_EQ((std::vector<uint32_t>{transaction, GUILD_RESULT_RANK}), s_guildHeard[0].words);
        }
    }
}

TEST(QvGuildWire, AllowedRequestGoesOut) {
    TestGameServer server;
    EventTestContext context;
    TestGameSession* session = new TestGameSession(context.Get(), server.Port());
    ASSERT_TRUE(session->Connect(server));
    GuildCliGetContext()->state = 4;
    GuildCliSendRankChange2(L"Officers", 77);
    EXPECT_TRUE(session->RunUntil([&] {
        // The queue is flushed on each poll, so the request leaves for the server while the loop
        // waits for it.
        MsgFlushQueueFlush(session->flushQueue);
        return server.Has(189);
    }));
    const TestLoginMsg sent = server.Last(189);
    EXPECT_EQ(77u, sent.U32(4));
    EXPECT_EQ(std::wstring(L"Officers"), sent.Text(8));
    delete session;
    // No fixture cleans up after this test, and the state 4 set above would otherwise stay in the
    // shared context.
    GuildCliReset();
}
