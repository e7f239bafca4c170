// The guild client's lists through their own operations: invitation slots
// reused and counted per kind, the alliance (a replaced record announced
// before its successor, the leading guild first, the head when the list is
// empty, the faction sum), the history, the location batches, and the
// requests that depend on them (190/191 need an invitation, leaving is
// refused to the leader of the leading guild), seen on the wire.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "net/msg/msgconn.h"
#include "qv/guild/cli/guildcli.h"
#include "support/testgamesrv.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

// One message reduced to its id and a single word, so that a whole sequence can be compared with a
// table of pairs. What the word is depends on the id; messages recorded without a value have 0.
struct GuildListHeard {
    unsigned id;
    uint32_t word;
};
std::vector<GuildListHeard> s_guildListHeard;

// Picks the word that identifies the subject of each message: a guild index, an invitation slot or
// an event's sequence number. Unlisted ids return 0 and leave no entry, so they cannot disturb the
// order the tests compare.
int GuildListRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    uint32_t word = 0;
    switch (hdr->msgId) {
        case GUILD_UI_ALLIANCE_ADDED:
            word = reinterpret_cast<const GuildAllianceRecord*>(param1)->guildIndex;
            break;
        case GUILD_UI_INVITE_ADDED:
            word = reinterpret_cast<const GuildInvitation*>(param1)->slot;
            break;
        case GUILD_UI_HISTORY_EVENT:
            word = reinterpret_cast<const GuildEvent*>(param1)->sequence;
            break;
        case GUILD_UI_ALLIANCE_REMOVED:
        case GUILD_UI_INVITE_DROPPED:
        case GUILD_UI_TRANSACTION:
            word = *reinterpret_cast<const uint32_t*>(param1);
            // A transaction carries its number first and its result second. The result replaces
            // the number here, so a refusal is checked by its reason.
            if (hdr->msgId == GUILD_UI_TRANSACTION)
                word = reinterpret_cast<const uint32_t*>(param1)[1];
            break;
        case GUILD_UI_ALLIANCE_EMPTIED:
        case GUILD_UI_LOCATIONS:
            break;
        default:
            return 0;
    }
    s_guildListHeard.push_back({hdr->msgId, word});
    return 1;
}

// Taking the array by reference keeps its size in the type, so sizeof gives 16. With a pointer
// parameter it would give the size of a pointer and fill only part of the key.
void GuildListKey(uint8_t (&key)[16], uint8_t keyByte) {
    memset(key, keyByte, sizeof(key));
}

// Stores guild `index` with a key of keyByte, a faction and points.
void GuildListStore(unsigned index, uint8_t keyByte, uint32_t faction, uint32_t points) {
    // Guilds are told apart by their key, and a key of one repeated byte lets a test rebuild it
    // from that byte alone. The ASSERT below needs a void function, and its failure returns only
    // from this helper, not from the calling test.
    GuildRecordIn in = {};
    GuildListKey(in.key, keyByte);
    in.name = L"Guild";
    in.tag = L"G";
    in.status = 20;
    in.faction = faction;
    in.factionPoints = points;
    ASSERT_TRUE(GuildCliStoreGuild(index, in, false));
}

// The tag has six letters, so a stored invitation shows the cut to four.
GuildInviteIn GuildListInvite(uint8_t keyByte, unsigned kind) {
    GuildInviteIn in = {};
    GuildListKey(in.key, keyByte);
    in.guildName = L"Inviting guild";
    in.guildTag = L"INVITE";
    in.inviterName = L"Ann";
    in.valueJ = 5;
    in.valueK = 6;
    in.kind = kind;
    return in;
}

class QvGuildLists : public ::testing::Test {
protected:
    void SetUp() override {
        s_guildListHeard.clear();
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, GuildListRecorder, nullptr, L"GuildListRecorder");
        for (unsigned id : {(unsigned)GUILD_UI_ALLIANCE_ADDED, (unsigned)GUILD_UI_ALLIANCE_REMOVED,
                            (unsigned)GUILD_UI_ALLIANCE_EMPTIED, (unsigned)GUILD_UI_LOCATIONS,
                            (unsigned)GUILD_UI_HISTORY_EVENT, (unsigned)GUILD_UI_INVITE_ADDED,
                            (unsigned)GUILD_UI_INVITE_DROPPED, (unsigned)GUILD_UI_TRANSACTION})
            FrameRegisterMessage(recorder, id);
    }
    void TearDown() override {
        // The context is reset before its listener goes. The location records survive this reset,
        // as LocationBatches shows, so a test must not count on starting with none.
        GuildCliReset();
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        s_guildListHeard.clear();
    }
    // Own guild 1 (key 1) at a state; guilds 2 and 3 known.
    void JoinOwnGuild(unsigned state) {
        // The guilds must be stored before one becomes the own guild or joins the alliance. Guilds
        // 1 and 2 share faction 1 while guild 3 has faction 2, and the points 100, 20 and 7
        // differ, so a faction sum tells which guilds were counted.
        GuildListStore(1, 1, 1, 100);
        GuildListStore(2, 2, 1, 20);
        GuildListStore(3, 3, 2, 7);
        uint8_t key[16];
        GuildListKey(key, 1);
        ASSERT_TRUE(GuildCliSetOwnGuild(1, key, state));
        // Drops what joining itself announced, so the expected sequences start with the test's own
        // calls.
        s_guildListHeard.clear();
    }

    EventTestContext m_context;
    unsigned m_root = 0;
};

}  // namespace

TEST_F(QvGuildLists, InvitationSlotsKindsAndDrops) {
    // Keys 10 to 13 go into slots 1 to 4 with kinds 0, 1, 0, 1; slot 3 therefore holds key 12 of
    // kind 0.
    for (unsigned i = 0; i < 4; ++i)
        ASSERT_TRUE(GuildCliAddInvite(GuildListInvite((uint8_t)(10 + i), i % 2)));
    EXPECT_EQ(2u, GuildCliGetInviteCount(0));
    EXPECT_EQ(2u, GuildCliGetInviteCount(1));
    const GuildInvitation* third = GuildCliGetInviteEntry(3);
    ASSERT_NE(nullptr, third);
    EXPECT_EQ(std::wstring(L"INVI"), third->guildTag);
    // Slots start at 1, which leaves 0 free to mean "not found" in GuildCliFindInvite.
    EXPECT_EQ(nullptr, GuildCliGetInviteEntry(0));
    EXPECT_EQ(nullptr, GuildCliIsInviteValid(9));

    uint8_t key[16];
    GuildListKey(key, 12);
    EXPECT_EQ(3u, GuildCliFindInvite(key, 0));
    EXPECT_EQ(0u, GuildCliFindInvite(key, 1));          // the kind must match too
    // The freed slot is taken before a new one is opened: the next invitation gets 3 and not 5.
    GuildCliDropInvite(3);
    ASSERT_TRUE(GuildCliAddInvite(GuildListInvite(20, 2)));
    EXPECT_EQ(3u, GuildCliGetInviteEntry(3) ? GuildCliGetInviteEntry(3)->slot : 0u);   // slot 3 again
    EXPECT_EQ(1u, GuildCliGetInviteCount(2));

    {
        AssertCapture capture;      // a kind out of range is logged, not stored
        EXPECT_FALSE(GuildCliAddInvite(GuildListInvite(21, 3)));
        EXPECT_EQ(0u, capture.count());
    }

    s_guildListHeard.clear();
    GuildCliDropInviteKind(1, true);                    // slots 2 and 4, announced in slot order
    GuildCliDropInviteKind(2, false);                   // slot 3, silently
    const std::vector<std::pair<unsigned, uint32_t>> expected = {{GUILD_UI_INVITE_DROPPED, 2},
                                                                 {GUILD_UI_INVITE_DROPPED, 4}};
    ASSERT_EQ(expected.size(), s_guildListHeard.size());
    for (unsigned i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].first, s_guildListHeard[i].id);
        EXPECT_EQ(expected[i].second, s_guildListHeard[i].word);
    }
    EXPECT_EQ(0u, GuildCliGetInviteCount(1));
    EXPECT_EQ(0u, GuildCliGetInviteCount(2));
    // Of the five invitations stored, slot 3 was dropped twice with different contents and slots 2
    // and 4 went with kind 1, so only slot 1 (key 10, kind 0) is left.
    unsigned cursor = 0, left = 0;
    while (GuildCliEnumInvites(&cursor))
        ++left;
    EXPECT_EQ(1u, left);

    GuildCliClearOwn(true);                             // message 308 drops every invitation
    EXPECT_EQ(0u, GuildCliGetInviteCount(0));
    EXPECT_EQ(nullptr, GuildCliGetInviteEntry(1));
}

TEST_F(QvGuildLists, OwnGuildDropsOnlyItsKindOfInvitations) {
    GuildCliAddInvite(GuildListInvite(30, 2));
    GuildCliAddInvite(GuildListInvite(31, 0));
    // Setting an own guild drops the invitations of kind 2 only; the one of kind 0 stays open.
    JoinOwnGuild(3);
    EXPECT_EQ(0u, GuildCliGetInviteCount(2));
    EXPECT_EQ(1u, GuildCliGetInviteCount(0));
    EXPECT_TRUE(s_guildListHeard.empty());
}

TEST_F(QvGuildLists, AllianceOrderLeadingGuildAndHead) {
    JoinOwnGuild(5);
    // The head alone: the enumeration gives it, then nothing.
    const GuildAllianceRecord* head = GuildCliEnumAlliance(nullptr);
    ASSERT_NE(nullptr, head);
    EXPECT_EQ(1u, head->guildIndex);
    // The enumeration is driven by the record last returned: null starts it, and passing the last
    // record ends it with null.
    EXPECT_EQ(nullptr, GuildCliEnumAlliance(head));
    EXPECT_EQ(1u, GuildCliGetLeadingGuild());
    EXPECT_EQ(1u, GuildCliIsLeader());
    // Index 0 means the own guild here, which leads as long as no other guild holds the lead.
    EXPECT_EQ((uint32_t)GUILD_ALLIANCE_LEAD, GuildCliGetGuildEntryValue(0));

    uint8_t key2[16], key3[16];
    GuildListKey(key2, 2);
    GuildListKey(key3, 3);
    ASSERT_TRUE(GuildCliAllianceAdd(2, key2, 2, 0));
    // The last argument changes from 0 to 1, so the value read from the second record below proves
    // that the new record replaced the old one.
    ASSERT_TRUE(GuildCliAllianceAdd(2, key2, 2, 1));    // the same key replaces the record
    // The head stands in for the own guild until a leading guild arrives. Guild 3 comes with the
    // lead, so the head is announced as removed (index 1) before guild 3 is added.
    ASSERT_TRUE(GuildCliAllianceAdd(3, key3, GUILD_ALLIANCE_LEAD, 0));
    const std::vector<std::pair<unsigned, uint32_t>> expected = {
        {GUILD_UI_ALLIANCE_ADDED, 2},   {GUILD_UI_ALLIANCE_REMOVED, 2}, {GUILD_UI_ALLIANCE_ADDED, 2},
        {GUILD_UI_ALLIANCE_REMOVED, 1}, {GUILD_UI_ALLIANCE_ADDED, 3}};
    ASSERT_EQ(expected.size(), s_guildListHeard.size());
    for (unsigned i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].first, s_guildListHeard[i].id) << i;
        EXPECT_EQ(expected[i].second, s_guildListHeard[i].word) << i;
    }
    // The leading record is first; the player no longer leads the alliance.
    const GuildAllianceRecord* first = GuildCliEnumAlliance(nullptr);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(3u, first->guildIndex);
    const GuildAllianceRecord* second = GuildCliEnumAlliance(first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(1u, second->value);
    // Only guilds 3 and 2 are enumerated: the head left the list when guild 3 took the lead.
    EXPECT_EQ(nullptr, GuildCliEnumAlliance(second));
    EXPECT_EQ(3u, GuildCliGetLeadingGuild());
    // The player's state is still 5; being leader also requires the own guild to be the leading
    // one.
    EXPECT_EQ(0u, GuildCliIsLeader());
    EXPECT_EQ(1u, GuildCliIsGuildFlagSet(2));
    ASSERT_NE(nullptr, GuildCliGetGuildEntry(2));
    EXPECT_EQ(0, memcmp(key2, GuildCliGetGuildEntry(2), 16));

    // Faction 2 from the first record; only guild 3 holds it (guild 2 is
    // of faction 1, so its points do not count).
    uint32_t faction = 0, points = 0;
    GuildCliGetAllianceFaction(&faction, &points);
    EXPECT_EQ(2u, faction);
    EXPECT_EQ(7u, points);

    // An unknown guild index is logged and ignored.
    uint8_t key9[16];
    GuildListKey(key9, 9);
    EXPECT_FALSE(GuildCliAllianceAdd(9, key9, 2, 0));

    // Removing guild 2 clears its flag; removing the own guild empties the list.
    s_guildListHeard.clear();
    GuildCliAllianceRemove(key2);
    EXPECT_EQ(0u, GuildCliIsGuildFlagSet(2));
    uint8_t key1[16];
    GuildListKey(key1, 1);
    // Guild 3 is still listed at this point, but it gets no removal message of its own. One
    // emptied message covers the whole list, and then the head comes back and is announced as
    // added with index 1.
    GuildCliAllianceRemove(key1);
    const std::vector<std::pair<unsigned, uint32_t>> removal = {
        {GUILD_UI_ALLIANCE_REMOVED, 2}, {GUILD_UI_ALLIANCE_EMPTIED, 0}, {GUILD_UI_ALLIANCE_ADDED, 1}};
    ASSERT_EQ(removal.size(), s_guildListHeard.size());
    for (unsigned i = 0; i < removal.size(); ++i) {
        EXPECT_EQ(removal[i].first, s_guildListHeard[i].id) << i;
        EXPECT_EQ(removal[i].second, s_guildListHeard[i].word) << i;
    }
    // The address is the one from the start of the test, so the head record outlives being taken
    // out of the list and put back.
    EXPECT_EQ(head, GuildCliEnumAlliance(nullptr));
    GuildCliGetAllianceFaction(&faction, &points);
    // The faction is that of the first record, now guild 1 again. Guild 2 shares the faction but
    // is no longer in the alliance, so the sum is 100 and not 120.
    EXPECT_EQ(1u, faction);
    EXPECT_EQ(100u, points);

    // Guild records dropped: the alliance forgets the indices; a guild
    // described again under its key takes its record back.
    GuildCliClearGuilds();
    // The record itself stays, known by its key, with index 0 until a guild with that key is
    // stored. Guild 4 arrives with key byte 1, the head's key, so the head now points to 4 and the
    // flag is set for that index.
    EXPECT_EQ(0u, GuildCliEnumAlliance(nullptr)->guildIndex);
    GuildListStore(4, 1, 1, 100);
    EXPECT_EQ(4u, GuildCliEnumAlliance(nullptr)->guildIndex);
    EXPECT_EQ(1u, GuildCliIsGuildFlagSet(4));
}

TEST_F(QvGuildLists, HistoryAndClearing) {
    JoinOwnGuild(2);
    GuildCliAddHistoryEvent(7, L"Founded");
    // Sequence numbers start at 0, so this second event is number 1. Its 80 characters are cut to
    // 63.
    GuildCliAddHistoryEvent(8, std::wstring(80, L'x').c_str());
    ASSERT_NE(nullptr, GuildCliGetHistoryEvent(1));
    EXPECT_EQ(1u, GuildCliGetHistoryEvent(1)->sequence);
    EXPECT_EQ(63u, wcslen(GuildCliGetHistoryEvent(1)->text));
    EXPECT_EQ(nullptr, GuildCliGetHistoryEvent(2));
    ASSERT_EQ(2u, s_guildListHeard.size());
    EXPECT_EQ((unsigned)GUILD_UI_HISTORY_EVENT, s_guildListHeard[1].id);

    // Unlike removing the own guild from the alliance, this does not bring the head back: the
    // enumeration is empty and the emptied message is the last one.
    GuildCliClearOwn(false);                            // message 284
    EXPECT_EQ(nullptr, GuildCliGetHistoryEvent(0));
    EXPECT_EQ(nullptr, GuildCliEnumAlliance(nullptr));
    EXPECT_EQ((unsigned)GUILD_UI_ALLIANCE_EMPTIED, s_guildListHeard.back().id);
}

TEST_F(QvGuildLists, LocationBatches) {
    auto add = [](uint32_t key, uint32_t side) {
        // Starts from zeroes, so that fields the test does not set have known values.
        GuildLocationRecord record = {};
        record.locationKey = key;
        record.side = side;
        wcscpy(record.guildTag, L"ABCD");
        GuildCliAddLocation(record);
    };
    add(30, 0);
    add(10, 1);
    add(20, 5);                                         // stored, not counted
    EXPECT_EQ(nullptr, GuildCliFindLocation(10));       // unsorted: the search misses it
    // Ending the batch puts the records in key order, 10, 20, 30, which the search relies on, and
    // sends a single message for the whole batch. Key 15 lies between two stored keys and must
    // still be missed.
    GuildCliEndLocations(4, 99);
    ASSERT_NE(nullptr, GuildCliFindLocation(10));
    EXPECT_EQ(1u, GuildCliFindLocation(10)->side);
    EXPECT_EQ(nullptr, GuildCliFindLocation(15));
    EXPECT_EQ(99u, GuildCliGetLocationBatchValue());
    const GuildLocationList& list = GuildCliGetContext()->locations;
    // Key 30 counts for side 0 and key 10 for side 1. Key 20 has side 5, which has no counter.
    EXPECT_EQ(1u, list.sideCounts[0]);
    EXPECT_EQ(1u, list.sideCounts[1]);
    ASSERT_EQ(1u, s_guildListHeard.size());
    EXPECT_EQ((unsigned)GUILD_UI_LOCATIONS, s_guildListHeard[0].id);

    GuildCliReset();                                    // resets keep the records
    EXPECT_NE(nullptr, GuildCliFindLocation(30));
    // The first record after an ended batch starts afresh: the list holds only key 40, and the
    // count of side 1 is back to 0.
    add(40, 0);                                         // a new batch drops the old one
    EXPECT_EQ(nullptr, GuildCliFindLocation(30));
    EXPECT_EQ(1u, list.records.Count());
    EXPECT_EQ(0u, list.sideCounts[1]);
}

TEST(QvGuildWire, InvitationAnswersAndLeaving) {
    TestGameServer server;
    EventTestContext context;
    TestGameSession* session = new TestGameSession(context.Get(), server.Port());
    ASSERT_TRUE(session->Connect(server));
    s_guildListHeard.clear();
    unsigned root = FrameCreateRoot();
    const unsigned recorder = FrameCreate(root, 0, 0, GuildListRecorder, nullptr, L"GuildListRecorder");
    // Only transactions are registered, so the messages caused by the invitation and the own guild
    // below are not recorded and the first entry is the refusal.
    FrameRegisterMessage(recorder, GUILD_UI_TRANSACTION);

    GuildCliSendMsg190(1, 40);                          // no invitation: refused with 17
    ASSERT_EQ(1u, s_guildListHeard.size());
    EXPECT_EQ((uint32_t)GUILD_RESULT_NO_INVITE, s_guildListHeard[0].word);
    // This takes slot 1, the slot the refused call asked for, so the next request for it can go
    // out.
    ASSERT_TRUE(GuildCliAddInvite(GuildListInvite(0x5A, 1)));
    GuildCliSendMsg191(1, 41);

    // Own guild 1 leads its alliance: its leader cannot leave, a member can.
    GuildListStore(1, 1, 1, 0);
    uint8_t key[16];
    GuildListKey(key, 1);
    // State 5 in the leading guild makes the player its leader, so request 50 is held back.
    // Lowering the state to 2 is enough to let request 51 through.
    ASSERT_TRUE(GuildCliSetOwnGuild(1, key, 5));
    GuildCliLeaveGuild(50);
    GuildCliGetContext()->state = 2;
    GuildCliLeaveGuild(51);
    // Waits for both messages before counting. Had request 50 gone out, it would have been sent
    // ahead of 51 and the count of 196 would be 2.
    EXPECT_TRUE(session->RunUntil([&] {
        MsgFlushQueueFlush(session->flushQueue);
        return server.Has(191) && server.Has(196);
    }));
    const TestLoginMsg answer = server.Last(191);
    EXPECT_EQ(41u, answer.U32(4));
    // Four key bytes of 0x5A read the same in either byte order. The key takes 16 bytes from
    // offset 8, so the next word is at 24.
    EXPECT_EQ(0x5A5A5A5Au, answer.U32(8));
    EXPECT_EQ(1u, answer.U32(24));
    EXPECT_EQ(0u, server.Count(190));
    EXPECT_EQ(1u, server.Count(196));
    EXPECT_EQ(51u, server.Last(196).U32(4));

    delete session;
    // There is no fixture here, so the own guild, the state and the invitation must be cleared by
    // hand before the next test.
    GuildCliReset();
    FrameDestroy(root);
    FrameReleasePendingIds();
    s_guildListHeard.clear();
}
