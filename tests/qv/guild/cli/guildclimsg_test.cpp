// Guild messages from the test game server: guild records (291, 292), the
// own guild (283), values broadcast only for the own guild (289, 293, 296,
// 307) while 297 speaks for any, the connected word (287), invitations and
// the alliance (281 with kind 2 dropping kind-0 invitations, 294, 295),
// 284 against 308, transaction results (309), 311, and server data naming
// what the client does not know (logged, never asserted).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/guild/cli/guildclimsg.h"
#include "support/testgamesrv.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

// One UI message as the recorder kept it. The word is 0 both for a value of zero and for a message
// whose record is not read, so a row that expects 0 proves only that the id was heard.
struct GuildMsgHeard {
    unsigned id;
    uint32_t word;
};
std::vector<GuildMsgHeard> s_guildMsgHeard;
// Counts on across tests without a reset. Send compares it with a snapshot taken just before
// sending, so its absolute value means nothing.
unsigned s_guildMsgSeen;

int GuildMsgCountHook(const void*, void*) {
    ++s_guildMsgSeen;
    return 1;
}

// UI messages whose record begins with a 32-bit value worth keeping.
bool GuildMsgHasWord(unsigned id) {
    // An id belongs here only if its record starts with a readable 32-bit value, because the
    // recorder dereferences param1 on the strength of it. Ids left out are still recorded, with
    // word 0, as 0x100000DE is for message 311.
    switch (id) {
        case 0x100000C7: case 0x100000CD: case 0x100000CE: case 0x100000CF: case 0x100000D0:
        case 0x100000D2: case 0x100000D4: case 0x100000D5: case 0x100000D9: case 0x100000DB:
        case 0x100000DC: case 0x100000DD:
            return true;
        default:
            return false;
    }
}

int GuildMsgRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    // The same bounds as the registration loop in SetUp. Widening one without the other either
    // loses messages or registers ids that are dropped here.
    if (hdr->msgId < 0x100000C6 || hdr->msgId > 0x100000DE)
        return 0;
    uint32_t word = 0;
    // Here the interesting value is the second word of the record: {309, 77, 9} is heard as 9, not
    // 77.
    if (hdr->msgId == GUILD_UI_TRANSACTION)
        word = reinterpret_cast<const uint32_t*>(param1)[1];        // the result
    else if (GuildMsgHasWord(hdr->msgId) && param1)
        word = *reinterpret_cast<const uint32_t*>(param1);
    s_guildMsgHeard.push_back({hdr->msgId, word});
    return 1;
}

class QvGuildMsg : public ::testing::Test {
protected:
    // The hook and the recorder are in place before the session connects, so nothing the client
    // raises from then on is missed. A failed connect skips the test body, but TearDown still runs
    // and deletes the session.
    void SetUp() override {
        s_guildMsgHeard.clear();
        GuildCliSetRecvHook(GuildMsgCountHook);
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, GuildMsgRecorder, nullptr, L"GuildMsgRecorder");
        for (unsigned id = 0x100000C6; id <= 0x100000DE; ++id)
            FrameRegisterMessage(recorder, id);
        m_session = new TestGameSession(m_context.Get(), m_server.Port());
        ASSERT_TRUE(m_session->Connect(m_server));
    }
    // The session goes first, while the server and context it was built with still exist. The root
    // frame outlives GuildCliReset, so the recorder can still be called during the reset, and the
    // list is therefore cleared at the end.
    void TearDown() override {
        delete m_session;
        m_session = nullptr;
        GuildCliReset();
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        GuildCliSetRecvHook(nullptr);
        s_guildMsgHeard.clear();
    }
    // Sends one record and runs the client until the receive hook has counted it. The snapshot
    // must come before the send, or a message handled early would be waited for in vain. The hook
    // counts refused messages too, which lets the silent cases finish. A time-out leaves only this
    // helper, and the calling test goes on.
    void Send(const TestRecord& record) {
        const unsigned seen = s_guildMsgSeen;
        m_server.Send(record);
        ASSERT_TRUE(m_session->RunUntil([&] { return s_guildMsgSeen > seen; }));
    }
    // The first word is the message id and the rest are its fields, so the list must not be empty:
    // {307, 1, 31} becomes message 307 with fields 1 and 31.
    void Words(const std::vector<uint32_t>& words) {
        TestRecord record(words[0]);
        for (size_t i = 1; i < words.size(); ++i)
            record.U32(words[i]);
        Send(record);
    }
    static void Key(uint8_t (&key)[16], uint8_t byte) { memset(key, byte, sizeof(key)); }
    // Message 291: guild index with a key of keyByte.
    void Guild291(uint32_t index, uint8_t keyByte, uint32_t status) {
        uint8_t key[16];
        Key(key, keyByte);
        TestRecord record(291);
        record.U32(index).Blob(16, key).Text(32, L"Keepers of the Flame").Text(6, L"KEEP").U32(status);
        // Seven tabard words. The 600 stands at index 5, where the first test reads it back
        // through words[5].
        for (uint32_t v : {1u, 2u, 3u, 4u, 5u, 600u, 7u})
            record.U32(v);
        record.U32(1).U32(250).U32(0);      // faction, points, flags
        Send(record);
    }
    // Expects a guild record to have arrived already: the second test shows that 283 for guild 9,
    // which has none, leaves the own guild as it was.
    void JoinOwn(uint32_t index, uint8_t keyByte, uint32_t state) {
        uint8_t key[16];
        Key(key, keyByte);
        TestRecord record(283);
        record.U32(index).Blob(16, key).U32(state);
        Send(record);
    }
    // Ids in the order heard, without their words, for checks where one message must raise several
    // UI messages in sequence.
    std::vector<unsigned> HeardIds() const {
        std::vector<unsigned> ids;
        for (const GuildMsgHeard& h : s_guildMsgHeard)
            ids.push_back(h.id);
        return ids;
    }

    TestGameServer m_server;
    EventTestContext m_context;
    // Owned by the fixture: made in SetUp and deleted in TearDown, before the members above are
    // destroyed.
    TestGameSession* m_session = nullptr;
    unsigned m_root = 0;
};

}  // namespace

TEST_F(QvGuildMsg, ValuesBroadcastForTheOwnGuildStatusForAny) {
    Guild291(1, 1, 40);
    Guild291(2, 2, 10);
    JoinOwn(1, 1, 5);
    EXPECT_EQ(1u, GuildCliGetOwnGuildIndex());
    EXPECT_EQ(std::wstring(L"KEEP"), GuildCliGetTag(0));
    EXPECT_EQ(600u, GuildCliGetGuildTabard(0)->words[5]);

    // The rows run in order against the same two guilds and their effects add up, since nothing is
    // reset between them. The checks after the loop rely on that, so moving or adding a row can
    // change what they should expect.
    const struct {
        std::vector<uint32_t> words;
        unsigned ui;            // 0: silent
        uint32_t word;
    } cases[] = {
        {{289, 1, 11}, 0x100000D0, 11},
        {{289, 2, 12}, 0, 0},
        {{293, 1, 3, 900}, 0x100000D2, 3},
        {{293, 2, 2, 5}, 0, 0},
        {{296, 1, 21}, 0x100000DB, 21},
        {{296, 2, 22}, 0, 0},
        {{307, 1, 31}, 0x100000DC, 31},
        {{307, 2, 32}, 0, 0},
        {{297, 2, 25}, 0x100000D5, 2},
        {{297, 1, 45}, 0x100000D5, 1},
        {{305, 300}, 0x100000D9, 300},
        {{288, 4}, 0x100000CD, 4},
        {{309, 77, 9}, GUILD_UI_TRANSACTION, 9},
        {{311}, 0x100000DE, 0},
        {{289, 9, 1}, 0, 0},            // guild 9 has no record: logged
        {{297, 9, 1}, 0, 0},
        {{288, 6}, 0, 0},               // no such state: logged
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.words[0]);
        s_guildMsgHeard.clear();
        // A fresh capture for each row, so an assertion is blamed on the message that raised it.
        // The rows naming guild 9 or state 6 must also leave it at zero.
        AssertCapture capture;
        Words(k.words);
        EXPECT_EQ(0u, capture.count());
        if (!k.ui) {
            EXPECT_TRUE(s_guildMsgHeard.empty());
            continue;
        }
        // Fatal on purpose: with an empty list the two lines below would index past its end.
        ASSERT_EQ(1u, s_guildMsgHeard.size());
        EXPECT_EQ(k.ui, s_guildMsgHeard[0].id);
        EXPECT_EQ(k.word, s_guildMsgHeard[0].word);
    }
    // The rows for guild 2 were silent, yet their values were stored: 12 from 289, 22 from 296 and
    // 32 from 307.
    EXPECT_EQ(12u, GuildCliGetGuildValueA(2));
    EXPECT_EQ(22u, GuildCliGetGuildValueB(2));
    EXPECT_EQ(32u, GuildCliGetGuildValueC(2));
    uint32_t faction = 0, points = 0;
    // Index 0 reads the own guild: 3 and 900 are what message 293 gave guild 1, while guild 2 got
    // 2 and 5.
    GuildCliGetGuildFaction(0, &faction, &points);
    EXPECT_EQ(3u, faction);
    EXPECT_EQ(900u, points);
    EXPECT_EQ(25u, GuildCliGetGuildStatus(2));
    EXPECT_EQ(300u, GuildCliGetOwnGuildValue());    // status 45, the hall map
    // Still 4 from {288, 4}, so the later {288, 6} changed nothing.
    EXPECT_EQ(4u, GuildCliGetState());

    // Message 292 stores the extended values.
    uint8_t key[16];
    Key(key, 3);
    TestRecord extended(292);
    extended.U32(3).Blob(16, key).Text(32, L"Third").Text(6, L"TRD").U32(20).U32(9);
    for (uint32_t v : {1u, 2u, 3u, 4u, 5u, 6u, 7u})
        extended.U32(v);
    // The values are distinct to pin the field order: 101, 103, 102 are read back as A, C and B in
    // turn, so C travels before B.
    extended.U32(2).U32(40).U32(101).U32(103).U32(102).U32(2);
    Send(extended);
    EXPECT_EQ(9u, GuildCliGetGuildValueD(3));
    EXPECT_EQ(101u, GuildCliGetGuildValueA(3));
    EXPECT_EQ(102u, GuildCliGetGuildValueB(3));
    EXPECT_EQ(103u, GuildCliGetGuildValueC(3));
    EXPECT_EQ(3u, GuildCliGetFlaggedGuildIndex());
}

TEST_F(QvGuildMsg, ConnectedInvitationsAllianceAndClearing) {
    Words({287});
    Words({287});
    EXPECT_EQ(1u, GuildCliGetContextValue());
    EXPECT_EQ((std::vector<unsigned>{0x100000CC, 0x100000CC}), HeardIds());

    Guild291(1, 1, 20);
    Guild291(2, 2, 20);
    JoinOwn(1, 1, 5);
    uint8_t key[16];
    // The keys come out as 0x40, 0x40 and 0x41, so the two kind-0 invitations share a key. Both
    // are kept, which is why message 281 later announces two drops.
    for (uint32_t kind : {0u, 0u, 1u}) {
        Key(key, (uint8_t)(0x40 + kind));
        TestRecord invite(294);
        invite.Blob(16, key).Text(32, L"Inviters").Text(6, L"INV").Text(20, L"Ann").U32(8).U32(9).U32(kind);
        Send(invite);
    }
    const GuildInvitation* first = GuildCliGetInviteEntry(1);
    ASSERT_NE(nullptr, first);
    // The record sends 8 and then 9, so valueK is filled from the earlier word and valueJ from the
    // later one.
    EXPECT_EQ(9u, first->valueJ);
    EXPECT_EQ(8u, first->valueK);
    EXPECT_EQ(std::wstring(L"Ann"), first->inviterName);
    Key(key, 0x41);
    TestRecord drop(295);
    drop.Blob(16, key).U32(1);
    Send(drop);
    EXPECT_EQ(nullptr, GuildCliGetInviteEntry(3));

    // 281 with kind 2: the kind-0 invitations go (announced), then the record.
    s_guildMsgHeard.clear();
    Key(key, 2);
    TestRecord ally(281);
    ally.U32(2).Blob(16, key).U32(2).U32(5);
    Send(ally);
    EXPECT_EQ((std::vector<unsigned>{GUILD_UI_INVITE_DROPPED, GUILD_UI_INVITE_DROPPED, GUILD_UI_ALLIANCE_ADDED}),
              HeardIds());
    EXPECT_EQ(1u, GuildCliIsGuildFlagSet(2));
    s_guildMsgHeard.clear();
    TestRecord unknown(281);
    // Guild 7 has no record, so nothing may be announced, although the key is one that guild 2
    // uses.
    unknown.U32(7).Blob(16, key).U32(2).U32(5);
    Send(unknown);
    EXPECT_TRUE(s_guildMsgHeard.empty());

    // 301 naming a member without its parts is logged, not asserted.
    {
        AssertCapture capture;
        TestRecord commit(301);
        commit.Text(20, L"Ann");
        Send(commit);
        TestRecord own(283);
        own.U32(9).Blob(16, key).U32(1);       // an own guild without a record
        Send(own);
        EXPECT_EQ(0u, capture.count());
        EXPECT_EQ(1u, GuildCliGetOwnGuildIndex());
    }

    // 284 keeps the join value and the invitations; 308 drops both.
    Key(key, 0x45);
    // The kind-1 invitation and the join value 9 are set up so that 284 and 308 can be told apart.
    // Both raise the same two UI messages, and only the state left behind differs.
    TestRecord invite(294);
    invite.Blob(16, key).Text(32, L"Again").Text(6, L"AG").Text(20, L"Bob").U32(0).U32(0).U32(1);
    Send(invite);
    Words({310, 9});
    s_guildMsgHeard.clear();
    Words({284});
    EXPECT_EQ((std::vector<unsigned>{GUILD_UI_ALLIANCE_EMPTIED, GUILD_UI_RESET}), HeardIds());
    EXPECT_EQ(9u, GuildCliGetJoinValue());
    EXPECT_EQ(1u, GuildCliGetInviteCount(1));
    // Written straight into the client's context, to show that 308 clears the join value and the
    // invitations but not this name.
    wcscpy(GuildCliGetContext()->ownMemberName, L"Kept");
    s_guildMsgHeard.clear();
    Words({308});
    EXPECT_EQ((std::vector<unsigned>{GUILD_UI_ALLIANCE_EMPTIED, GUILD_UI_RESET}), HeardIds());
    EXPECT_EQ(0u, GuildCliGetJoinValue());
    EXPECT_EQ(0u, GuildCliGetInviteCount(1));
    EXPECT_EQ(std::wstring(L"Kept"), GuildCliGetOwnMemberName());
}
