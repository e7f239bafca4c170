// The mission client's road to a map, driven by client event 35 as the
// client API posts it: the game-server reply (29), the connection result
// (30) and the close (31); the deferred server transfer; the transfer
// record kept while in a map; the disconnect reset; the cancels.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/prop.h"
#include "engine/event/event.h"
#include "net/gamelib/gcapi.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "support/testgamesrv.h"
#include "support/testsupport.h"
#include "support/teststrings.h"
#include "tests/engine/event/eventtest.h"

namespace {

// The client API runs as a test game session (its connection services and
// transactions), so that the joins these tests start end with the session
// and leave no connection behind for the suites after them.
class QvMissionCliRoad : public ::testing::Test {
protected:
    // The archive is opened before anything else and closed last, and the mission client starts
    // only once the event context and the session exist. TearDown undoes these steps in reverse.
    void SetUp() override {
        ASSERT_TRUE(m_archive.Open(m_dir.file(L"road.dat")));
        m_events = new EventTestContext;
        m_session = new TestGameSession(m_events->Get(), m_server.Port());
        MissionCliStart();
    }
    void TearDown() override {
        MissionCliStop();
        delete m_session;
        delete m_events;
        m_archive.Close();
    }
    // Posts event 35 with the code and the record's words after the
    // three-word header (word 3 is the result).
    void Post(unsigned code, std::vector<uint32_t> words) {
        // The third header word is the payload size in bytes. Post(31, {7}) builds {31, 0, 4, 7},
        // and 16 bytes are dispatched.
        std::vector<uint32_t> record = {code, 0, (uint32_t)(words.size() * 4)};
        record.insert(record.end(), words.begin(), words.end());
        EventContextDispatch(m_events->Get(), EVENT_POSTED, (unsigned)(record.size() * 4), record.data(), false,
                             true);
    }
    // A successful game-server reply: join value, mission, ticket bytes
    // starting at ticketByte, value 2.
    void ReplyServer(uint32_t value, uint32_t mission, uint8_t ticketByte, uint32_t value2) {
        // Word 0 stays 0, the result for success. The ticket's 24 bytes fill words 14 to 19, so
        // the second value follows directly in word 20.
        std::vector<uint32_t> w(21, 0);
        w[1] = value;
        w[2] = mission;
        uint8_t ticket[24];
        // The bytes count upwards, so checking the first and last shows that the whole ticket was
        // copied: from 0x40, byte 23 is 0x40 + 23 = 0x57.
        for (unsigned i = 0; i < 24; ++i)
            ticket[i] = (uint8_t)(ticketByte + i);
        memcpy(&w[14], ticket, sizeof(ticket));
        w[20] = value2;
        Post(29, w);
    }
    // A record counts as present only if it can be read and has exactly the expected size; a
    // missing file simply gives false.
    bool RecordPresent() {
        HFile file = FileOpenDefaultArchive(MISSION_TRANSFER_RECORD_FILE_ID, FILE_OPEN_READ, nullptr);
        if (!file)
            return false;
        unsigned bytes = 0;
        const void* data = FileReadLock(file, &bytes);
        if (data)
            FileReadRelease(file, data);
        HandleClose(file);
        // The data was released above, so the pointer serves here only as a sign that the read
        // worked and must not be followed.
        return data && bytes == MISSION_TRANSFER_RECORD_BYTES;
    }
    TempDir m_dir;
    TestStringArchive m_archive;
    TestGameServer m_server;
    EventTestContext* m_events = nullptr;
    TestGameSession* m_session = nullptr;
};

// Finds the first mission of a type for which a join is expected to be marked rejoinable. It
// returns MISSIONS when there is none, which the caller must rule out before using the result.
unsigned RoadRejoinableMission() {
    for (unsigned m = 0; m < MISSIONS; ++m) {
        const unsigned type = ConstMissionGet(m)->type;
        if (type == 2 || type == 14 || type == 18)
            return m;
    }
    return MISSIONS;
}

}  // namespace

TEST_F(QvMissionCliRoad, AReplyJoinsAndTheConnectionResultMarksThePlayerConnected) {
    MissionClientContext* c = MissionCliGetContext();
    // The request is already marked cancelled, yet a successful reply still starts the join. The
    // exact comparison below shows that both request flags are gone and only JOINING is left.
    c->flags = MISSION_FLAG_REQUEST_PENDING | MISSION_FLAG_REQUEST_CANCELLED;
    // The flag belongs to the request, not to the reply, and must be carried over into the join.
    c->request.flag = 1;
    const unsigned mission = RoadRejoinableMission();
    ASSERT_LT(mission, (unsigned)MISSIONS);
    ReplyServer(0x11111111, mission, 0x40, 0x22222222);
    EXPECT_EQ((uint32_t)MISSION_FLAG_JOINING, c->flags);
    EXPECT_TRUE(MissionCliIsLoadingFlagSet());
    EXPECT_EQ(0x11111111u, c->join.value);
    EXPECT_EQ(mission, c->join.mission);
    EXPECT_EQ(1u, c->join.rejoinable);
    EXPECT_EQ(0x40, c->join.ticket[0]);
    EXPECT_EQ(0x57, c->join.ticket[23]);
    EXPECT_EQ(0x22222222u, c->join.value2);
    EXPECT_EQ(1u, c->join.flag);

    // Word 0 is the result, 0 for success. Settling the connection replaces JOINING, so the
    // loading state ends at the same moment.
    Post(30, {0, 0, 0, 1, 2, 3, 4, 5, 6});
    EXPECT_EQ((uint32_t)MISSION_FLAG_CONNECT_SETTLED, c->flags);
    EXPECT_TRUE(MissionCliIsFlag2Set());
    EXPECT_FALSE(MissionCliIsLoadingFlagSet());
}

TEST_F(QvMissionCliRoad, RefusalsClearTheRequestAndLeaveNoJoin) {
    MissionClientContext* c = MissionCliGetContext();
    for (uint32_t result : {1u, 5u, 20u}) {
        // Flags and request are set afresh for each result, so one refusal cannot hide what the
        // next one does.
        c->flags = MISSION_FLAG_REQUEST_PENDING;
        memset(&c->request, 0, sizeof(c->request));
        c->request.kind = 1;
        Post(29, {result});
        EXPECT_EQ(0u, c->flags) << result;
    }
    // A cut record (no ticket) never starts a join.
    c->flags = MISSION_FLAG_REQUEST_PENDING;
    // The result word says success, but three words end long before the ticket in words 14 to 19.
    // The request must still be closed, or the client would go on waiting for a reply.
    Post(29, {0, 1, 2});
    EXPECT_EQ(0u, c->flags);
}

TEST_F(QvMissionCliRoad, AServerTransferDuringAJoinWaitsForItsConnectionResult) {
    MissionClientContext* c = MissionCliGetContext();
    // Puts the client in the middle of a join to mission 10, which the transfer must not disturb.
    ReplyServer(1, 10, 0, 2);
    ASSERT_TRUE(c->flags & MISSION_FLAG_JOINING);
    MissionCliJoin transfer = {};
    transfer.value = 7;
    transfer.mission = 20;
    transfer.rejoinable = 1;
    transfer.ticket[0] = 0x99;
    transfer.value2 = 8;
    // Set to a value other than 0 to show that the transfer's own flag is not taken over: both the
    // deferred join and the join started from it have 0.
    transfer.flag = 5;
    MissionServerTransfer(-2, transfer);
    EXPECT_EQ((uint32_t)(MISSION_FLAG_JOINING | MISSION_FLAG_DEFERRED_JOIN), c->flags);
    // The running join still points to mission 10; the transfer to mission 20 is only stored.
    EXPECT_EQ(10u, c->join.mission);
    EXPECT_EQ(0u, c->deferredJoin.flag);

    // The result ends the first join and starts the stored one at once. JOINING is therefore still
    // set, now for mission 20, while the deferred mark is gone.
    Post(30, {0});
    EXPECT_EQ((uint32_t)MISSION_FLAG_JOINING, c->flags);
    EXPECT_EQ(20u, c->join.mission);
    EXPECT_EQ(0x99, c->join.ticket[0]);
    EXPECT_EQ(0u, c->join.flag);

    // Not joining: the transfer starts at once.
    Post(30, {0});
    // With no flag set there is no join to wait for, so the next transfer must skip the deferred
    // stage.
    c->flags = 0;
    transfer.mission = 30;
    MissionServerTransfer(0, transfer);
    EXPECT_EQ((uint32_t)MISSION_FLAG_JOINING, c->flags);
    EXPECT_EQ(30u, c->join.mission);
}

TEST_F(QvMissionCliRoad, ACloseKeepsTheRecordOnlyForReasonSeven) {
    MissionClientContext* c = MissionCliGetContext();
    struct Case {
        uint32_t reason;
        bool kept;
    };
    // The case that deletes the record comes last, so the checks after the loop start with no
    // record present.
    for (const Case& k : {Case{7, true}, Case{3, false}}) {
        // Removes a record left by the previous pass, so that finding one below proves it has just
        // been written.
        MissionCliDeleteTransferRecord();
        // The state in which a record is written: a rejoinable join, a connected player and a game
        // map.
        c->join.rejoinable = 1;
        c->playerFlags = PLAYER_FLAG_CONNECTED;
        c->mapKind = MISSION_MAP_GAME;
        MissionTransferRecordKeep();
        EXPECT_TRUE(RecordPresent()) << k.reason;
        EXPECT_TRUE(c->flags & MISSION_FLAG_RECORD_KEPT) << k.reason;
        Post(31, {k.reason});
        EXPECT_EQ(k.kept, RecordPresent()) << k.reason;
        // The flag is cleared by both closes, even when the file stays, so it cannot be used
        // afterwards to tell whether a record exists.
        EXPECT_FALSE(c->flags & MISSION_FLAG_RECORD_KEPT) << k.reason;
        EXPECT_FALSE(MissionCliIsFlag2Set()) << k.reason;
    }
    // A join that cannot be rejoined, or a map entered through 399, writes
    // no record.
    c->join.rejoinable = 0;
    MissionTransferRecordKeep();
    EXPECT_FALSE(RecordPresent());
    c->join.rejoinable = 1;
    c->flags |= MISSION_FLAG_ENTERED_399;
    MissionTransferRecordKeep();
    EXPECT_FALSE(RecordPresent());
}

TEST_F(QvMissionCliRoad, TheDisconnectResetKeepsWhatItLists) {
    MissionClientContext* c = MissionCliGetContext();
    // Fields are given values unlike their reset values, so a field the reset skips can be told
    // from one it clears.
    c->playerFlags = PLAYER_FLAG_CONNECTED | PLAYER_FLAG_OBSERVER;
    c->flags = MISSION_FLAG_MAP_INFO | MISSION_FLAG_CONNECT_SETTLED;
    c->missionId = 12;
    c->mapKind = MISSION_MAP_OUTPOST;
    c->prevMissionId = 11;
    c->prevMapKind = MISSION_MAP_GAME;
    c->districtNumber = 3;
    c->districtRegion = 2;
    c->playerId = 77;
    c->serverTimeOffset = 1234;
    c->contextWord = 9;
    c->join.mission = 12;
    c->chapterMask[0] = 5;
    MissionCliSetPlayerText(L"Name");
    MissionCliSetText(L"account");
    uint8_t id[16];
    memset(id, 3, sizeof(id));
    MissionCliSetTransferInfo(id);
    Post(31, {4});
    EXPECT_EQ(0u, c->playerFlags);
    EXPECT_EQ(0u, c->flags);
    // For mission and map kind the empty value is the number of entries, one past the last valid
    // index, because 0 could be a real entry. Code that indexes with them must check the range
    // first.
    EXPECT_EQ((uint32_t)MISSIONS, c->missionId);
    EXPECT_EQ((uint32_t)MISSION_MAPS, c->mapKind);
    EXPECT_EQ(-1, c->districtNumber);
    EXPECT_EQ((uint32_t)MISSION_DISTRICT_REGION_NONE, c->districtRegion);
    EXPECT_EQ(0, c->serverTimeOffset);
    EXPECT_EQ(0u, c->contextWord);
    EXPECT_STREQ(L"", MissionCliGetPlayerText());
    // Kept.
    EXPECT_EQ(11u, c->prevMissionId);
    EXPECT_EQ((uint32_t)MISSION_MAP_GAME, c->prevMapKind);
    EXPECT_EQ(77u, c->playerId);
    EXPECT_EQ(12u, c->join.mission);
    EXPECT_EQ(5u, c->chapterMask[0]);
    EXPECT_STREQ(L"account", MissionCliGetMissionText());
    EXPECT_EQ(0, memcmp(id, MissionCliGetTable6(), 16));
}

TEST_F(QvMissionCliRoad, CancelsSetTheirFlagOnce) {
    MissionClientContext* c = MissionCliGetContext();
    struct Case {
        uint32_t before, after;
    };
    // A cancel marks only what is under way: nothing when idle, and both marks when a request and
    // a join overlap. The original flags stay set, since cancelling does not end the request or
    // the join by itself.
    const Case cases[] = {
        {0, 0},
        {MISSION_FLAG_REQUEST_PENDING, MISSION_FLAG_REQUEST_PENDING | MISSION_FLAG_REQUEST_CANCELLED},
        {MISSION_FLAG_JOINING, MISSION_FLAG_JOINING | MISSION_FLAG_WAIT_CANCELLED},
        {MISSION_FLAG_REQUEST_PENDING | MISSION_FLAG_JOINING,
         MISSION_FLAG_REQUEST_PENDING | MISSION_FLAG_JOINING | MISSION_FLAG_REQUEST_CANCELLED |
             MISSION_FLAG_WAIT_CANCELLED},
    };
    for (const Case& k : cases) {
        c->flags = k.before;
        MissionCliCancelTransfer();
        EXPECT_EQ(k.after, c->flags) << k.before;
    }
    // With both under way, this variant marks the wait alone and leaves the request uncancelled,
    // unlike the last case above.
    c->flags = MISSION_FLAG_REQUEST_PENDING | MISSION_FLAG_JOINING;
    MissionCliCancelWaitAndPoll();
    EXPECT_EQ((uint32_t)(MISSION_FLAG_REQUEST_PENDING | MISSION_FLAG_JOINING | MISSION_FLAG_WAIT_CANCELLED),
              c->flags);
}

// No login server here: a request that reaches the client API may make it
// look for one, which it refuses with its "dns" assertion; nothing else
// may fail.
TEST_F(QvMissionCliRoad, RequestsAreKeptForARepeatAndABadGameTypeAsksNothing) {
    MissionClientContext* c = MissionCliGetContext();
    AssertCapture asked;
    // There is no earlier request to repeat, and the result 0 says so.
    EXPECT_EQ(0, MissionCliRepeatRequest());
    // Neither kind is accepted. No flag is set and the stored request is untouched, so a later
    // repeat cannot pick up a bad kind.
    MissionCliRedirect(17, 5, GC_TERRITORY_CURRENT, 0, 0);
    MissionCliRedirect(0x31, 5, GC_TERRITORY_CURRENT, 0, 0);
    EXPECT_EQ(0u, c->flags);
    EXPECT_EQ(0u, c->request.kind);
    EXPECT_EQ(0u, asked.count());
    EXPECT_EQ(0u, c->request.kind);
    // The arguments land in kind, mission, territory, number and value, in that order.
    MissionCliRedirect(3, 5, 2, 4, 6);
    EXPECT_EQ((uint32_t)MISSION_FLAG_REQUEST_PENDING, c->flags);
    EXPECT_EQ(3u, c->request.kind);
    EXPECT_EQ(5u, c->request.mission);
    EXPECT_EQ(2, c->request.territory);
    EXPECT_EQ(4u, c->request.number);
    EXPECT_EQ(6u, c->request.value);
    // Clearing the flags, but not the stored request, shows that the repeat works from the stored
    // copy and sets the pending flag itself.
    c->flags = 0;
    EXPECT_EQ(1, MissionCliRepeatRequest());
    EXPECT_EQ((uint32_t)MISSION_FLAG_REQUEST_PENDING, c->flags);
    EXPECT_EQ(5u, c->request.mission);
    const uint8_t record[16] = {1, 2, 3};
    MissionCliBeginTransferArgs(2, record);
    EXPECT_EQ(2u, c->request.kind);
    // The record's bytes are kept with the request: index 2 holds the 3 given above.
    EXPECT_EQ(3, c->request.extra[2]);
    // Null is accepted here and gives a request of kind 1.
    MissionCliBeginTransfer(nullptr);
    EXPECT_EQ(1u, c->request.kind);
    EXPECT_EQ(0u, c->request.flag);
    for (const AssertCapture::Entry& e : asked.entries())
        EXPECT_NE(std::string::npos, e.expression.find("dns")) << e.expression;
}
