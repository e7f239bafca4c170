// Observable games and tournaments from the test game server: the games
// list (419s, then 420), list requests within 15000 ms sending one 151, a
// tournament batch (373, 375s, 374) keeping the old table visible until
// 374, 375 swapping values 20 and 21 and keeping start = now - value 5, a
// round's matches (382s, 383), round requests (none within 2000 ms, value
// 0 after 60000 ms), the announcement's choices, and server data that names
// what is not there (logged, never asserted).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/rtl/rtltime.h"
#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "net/msg/msgconn.h"
#include "qv/const/constmission.h"
#include "qv/const/constobserve.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionclimsg.h"
#include "qv/mission/cli/missionobserve.h"
#include "support/testgamesrv.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

// Text and words are copied while the message is being delivered, so a test can look at them later
// without touching the sender's record. The words are pointer-sized because a notice's first word
// is a text pointer.
struct MsnObserveHeard {
    unsigned id;
    std::vector<uintptr_t> words;
    std::wstring text;
};
std::vector<MsnObserveHeard> s_msnObserveHeard;
// This counter is not reset between tests. Waiters take a snapshot of it and wait for it to rise,
// so its absolute value means nothing.
unsigned s_msnObserveSeen;

// Both arguments are ignored. The count alone tells a waiting test that the client has received
// something.
int MsnObserveCountHook(const void*, void*) {
    ++s_msnObserveSeen;
    return 1;
}

int MsnObserveRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    MsnObserveHeard heard{hdr->msgId, {}, {}};
    // The two records differ in word size: a notice is four pointer-sized words, a round is two
    // 32-bit words. Reading one with the other's type would give wrong values in a 64-bit build.
    if (hdr->msgId == MSN_TOURN_UI_NOTICE) {
        const uintptr_t* record = reinterpret_cast<const uintptr_t*>(param1);
        heard.words.assign(record, record + 4);
        // A null text pointer is what a withdrawn notice carries. The text then stays empty and
        // the four words are still recorded.
        if (record[0])
            heard.text = reinterpret_cast<const wchar_t*>(record[0]);
    } else if (hdr->msgId == MSN_TOURN_UI_ROUND) {
        const uint32_t* record = reinterpret_cast<const uint32_t*>(param1);
        heard.words.assign(record, record + 2);
    }
    // Messages of the other registered kinds are kept with their id alone, which is enough for the
    // tests that compare the order of arrival.
    s_msnObserveHeard.push_back(heard);
    return 1;
}

class QvMissionObserve : public ::testing::Test {
protected:
    // The hook and the recorder are in place before the session connects, so nothing received from
    // then on goes uncounted or unheard.
    void SetUp() override {
        s_msnObserveHeard.clear();
        MissionCliSetRecvHook(MsnObserveCountHook);
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, MsnObserveRecorder, nullptr, L"MsnObserveRecorder");
        for (unsigned id : {(unsigned)MSN_OBSERVE_UI_LIST, (unsigned)MSN_TOURN_UI_ENTRIES,
                            (unsigned)MSN_TOURN_UI_TABLE, (unsigned)MSN_TOURN_UI_ROUND,
                            (unsigned)MSN_TOURN_UI_NOTICE})
            FrameRegisterMessage(recorder, id);
        m_session = new TestGameSession(m_context.Get(), m_server.Port());
        // A fatal failure here makes gtest skip the test body, but TearDown still runs.
        ASSERT_TRUE(m_session->Connect(m_server));
    }
    // The session goes first, then the client state. The recorder frame and the hook outlive both,
    // so whatever those two steps might raise still finds its receiver. Clearing the recordings
    // last drops anything heard on the way.
    void TearDown() override {
        delete m_session;
        m_session = nullptr;
        MissionClientReset();
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        MissionCliSetRecvHook(nullptr);
        s_msnObserveHeard.clear();
    }
    void Send(const TestRecord& record) {
        // The snapshot must be taken before sending. Taken afterwards, it could already include
        // this message and the wait would then run on for another one.
        const unsigned seen = s_msnObserveSeen;
        m_server.Send(record);
        // The wait ends on the next message received, whichever it is, so records are sent one at
        // a time. Failing here leaves only this helper, not the calling test.
        ASSERT_TRUE(m_session->RunUntil([&] { return s_msnObserveSeen > seen; }));
    }
    // The first word is the message id and the rest follow as 32-bit values, so the list must hold
    // at least the id.
    void Words(const std::vector<uint32_t>& words) {
        TestRecord record(words[0]);
        for (size_t i = 1; i < words.size(); ++i)
            record.U32(words[i]);
        Send(record);
    }
    // Message 375 (or 378): value n is n * 10 except the ones given (the
    // ticket type, value 10, and value 20, the battle guide's ticket kind,
    // are rows of the ticket table).
    void Tourn(uint32_t msgId, uint32_t id, uint32_t kind, uint32_t secondsToNext, uint32_t state,
               uint32_t elapsed = 0, uint32_t ticketType = 3, uint32_t ticketWord = 20) {
        // With the message id in slot 0, slot n is value n, and the assignments below can use the
        // message's own numbering.
        std::vector<uint32_t> words = {msgId};
        for (uint32_t n = 1; n <= 23; ++n)
            words.push_back(n * 10 % 250);
        words[10] = ticketType;
        words[1] = id;
        words[2] = kind;
        words[3] = 5;
        words[5] = elapsed;
        words[8] = secondsToNext;
        words[20] = ticketWord;
        // Value 21 is sent as its own number, and value 20 is too unless the caller says
        // otherwise, so a swap of the two shows in the stored table.
        words[21] = 21;
        words[23] = state;
        Words(words);
    }
    void EntryMsg(uint32_t msgId, uint32_t key, uint32_t type, uint32_t value, const wchar_t* name) {
        TestRecord record(msgId);
        record.U32(key).U32(type).U32(value).Text(64, name);
        Send(record);
    }
    // Flushes the client's queue on each pass, because a queued message would otherwise not reach
    // the server while the test waits. The count is a minimum, so a test that needs an exact
    // number must check it separately.
    bool Sent(unsigned msgId, unsigned count = 1) {
        return m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Count(msgId) >= count;
        });
    }
    std::vector<unsigned> HeardIds() const {
        std::vector<unsigned> ids;
        for (const MsnObserveHeard& h : s_msnObserveHeard)
            ids.push_back(h.id);
        return ids;
    }

    TestGameServer m_server;
    EventTestContext m_context;
    TestGameSession* m_session = nullptr;
    unsigned m_root = 0;
};

}  // namespace

TEST_F(QvMissionObserve, GamesListAndRequests) {
    for (uint32_t key : {70u, 71u}) {
        TestRecord game(419);
        // The last word is the number of participants: 2 for game 70 and 1 for game 71. Both
        // records still carry two participant blocks, so for game 71 the client has to go by the
        // count and not by the blocks present.
        game.U32(key).U32(1).U32(2).U32(3).U32(4).U32(5).U32(key == 70 ? 2 : 1);
        for (unsigned p = 0; p < 2; ++p) {
            // 0x3 sets the two lowest bits of the flag word; bit1 of the first participant is
            // checked below.
            game.U32(0x3).U32(9);
            for (int b = 0; b < 5; ++b)
                game.U32(b);
            game.U32(600).U32(7).Text(48, p ? L"Bob" : L"Ann");
        }
        Send(game);
    }
    EXPECT_EQ(0u, MissionCliGetObserveCount());        // pending until 420
    Words({420});
    ASSERT_EQ(2u, MissionCliGetObserveCount());
    const MsnObservedGame* game = MissionCliFindObservedGame(70);
    ASSERT_NE(nullptr, game);
    EXPECT_EQ(2u, game->participantCount);
    EXPECT_EQ(std::wstring(L"Bob"), game->participants[1].name);
    EXPECT_EQ(1u, game->participants[0].bit1);
    EXPECT_EQ(1u, MissionCliGetObserveEntry(1)->participantCount);
    // The index equal to the count is the first invalid one and gives null.
    EXPECT_EQ(nullptr, MissionCliGetObserveEntry(2));

    // Drops what the batch above announced, so that the single list message expected below can
    // come only from the requests.
    s_msnObserveHeard.clear();
    MissionCliRequestObserveList();
    TimeAdvance(10000);
    MissionCliRequestObserveList();                     // within 15 s: only announced
    MissionCliSendObserve(71);
    // The 149 is requested after both list requests. Once it has arrived, a second 151 would have
    // arrived as well, which makes the exact count on the next line conclusive.
    ASSERT_TRUE(Sent(149));
    EXPECT_EQ(1u, m_server.Count(151));
    EXPECT_EQ(71u, m_server.Last(149).U32(4));
    EXPECT_EQ((std::vector<unsigned>{MSN_OBSERVE_UI_LIST}), HeardIds());
    Words({420});                                       // an empty batch empties the list
    EXPECT_EQ(0u, MissionCliGetObserveCount());
}

TEST_F(QvMissionObserve, TournamentBatchesAndRounds) {
    Tourn(375, 3, 0, 100, 1, 40);
    const MsnTournament* t = static_cast<const MsnTournament*>(MissionCliGetTourn(3));
    ASSERT_NE(nullptr, t);
    // The accessor takes the message's numbering and allows for the swap: asked for value 21 it
    // returns 21, although that value is stored in values[18], ahead of value 20 in values[19].
    EXPECT_EQ(21u, MissionCliTournValue(t, 21));
    EXPECT_EQ(21u, t->values[18]);                      // 20 and 21 trade places
    EXPECT_EQ(20u, t->values[19]);
    // Value 5 was sent as 40, the seconds already elapsed, so the start lies 40 seconds before
    // now.
    EXPECT_EQ(TimeGetSeconds() - 40, t->startTime);

    // A batch builds the other table; the old one stays until 374.
    s_msnObserveHeard.clear();
    Words({373});
    Tourn(375, 4, 0, 100, 1);
    // Tournament 4 has been received but belongs to the table under construction, so lookups still
    // answer from the old one.
    EXPECT_NE(nullptr, MissionCliGetTourn(3));
    EXPECT_EQ(nullptr, MissionCliGetTourn(4));
    EXPECT_TRUE(s_msnObserveHeard.empty());             // no table message while batching
    {
        AssertCapture capture;
        // The repeated 373 must not start the batch over: tournament 4, received before it, is
        // still there once 374 arrives.
        Words({373});                                   // inside a batch: logged
        EXPECT_EQ(0u, capture.count());
    }
    Words({374});
    EXPECT_EQ(nullptr, MissionCliGetTourn(3));
    EXPECT_NE(nullptr, MissionCliGetTourn(4));
    EXPECT_EQ(1u, MissionCliGetTournamentCount());
    // The order is part of the expectation: entries first, then the table.
    EXPECT_EQ((std::vector<unsigned>{MSN_TOURN_UI_ENTRIES, MSN_TOURN_UI_TABLE}), HeardIds());

    // Matches wait for their round.
    for (uint32_t n = 0; n < 2; ++n) {
        TestRecord match(382);
        // The word after the texts is 5 for the first match and 0xFFFF for the second. 0xFFFF is
        // read back as -1 in values[3], so the 16-bit marker must not surface as 65535.
        match.U32(n).Text(64, L"Team name").Text(6, L"TAGS").U32(n ? 0xFFFF : 5);
        for (int i = 0; i < 16; ++i)
            match.U32(1);
        Send(match);
    }
    s_msnObserveHeard.clear();
    // The words are tournament 4, round 2 and value 9. The round takes in the two matches sent
    // before it, and its 9 comes back in the first round request below.
    Words({383, 4, 2, 9});
    EXPECT_EQ(2u, MissionCliGetTournamentValue(4, 2));
    ASSERT_NE(nullptr, MissionCliGetTournamentEntry(4, 2, 1));
    EXPECT_EQ(-1, MissionCliGetTournamentEntry(4, 2, 1)->values[3]);
    // Sequence numbers start at 1, so the entry at index 1 has sequence 2.
    EXPECT_EQ(2u, MissionCliGetTournamentEntry(4, 2, 1)->sequence);
    EXPECT_EQ(std::wstring(L"TAGS"), MissionCliGetTournamentEntry(4, 2, 0)->text2);
    ASSERT_EQ(1u, s_msnObserveHeard.size());
    EXPECT_EQ((std::vector<uintptr_t>{4, 2}), s_msnObserveHeard[0].words);

    // Round requests: none within 2 s; value 0 once the round is a minute old.
    TimeAdvance(500);
    // Too early for a request, the call returns the 500 ms that have passed. It returns 0 in the
    // two later calls, which do send.
    EXPECT_EQ(500u, MissionCliSelectTournament(4, 2));
    TimeAdvance(2500);
    // The round is now 500 + 2500 = 3000 ms old: past the 2000 ms limit but under a minute, so the
    // request carries the round's own value 9.
    EXPECT_EQ(0u, MissionCliSelectTournament(4, 2));
    TimeAdvance(61000);
    // Another 61000 ms bring the age to 64000 ms, past 60000, so this request carries 0 instead of
    // 9.
    EXPECT_EQ(0u, MissionCliSelectTournament(4, 2));
    ASSERT_TRUE(Sent(158, 2));
    // Both requests have arrived by now. Picking the 158s out in order shows which value each one
    // carried.
    const std::vector<TestLoginMsg> all = m_server.Messages();
    std::vector<uint32_t> values;
    for (const TestLoginMsg& msg : all)
        if (msg.id == 158)
            values.push_back(msg.U32(12));
    EXPECT_EQ((std::vector<uint32_t>{9, 0}), values);

    // What is not there is logged, never asserted.
    AssertCapture capture;
    Words({376, 99});
    Words({377, 99});
    Tourn(378, 99, 0, 0, 1);
    Tourn(375, 0x10000, 0, 0, 1);                       // above the bound
    // A ticket type past the ticket table: refused, and a replacement
    // carrying one leaves the tournament as it was.
    TestLogLines log;
    // The first invalid ticket type equals the table size, 32, as the expected log text shows.
    Tourn(375, 6, 0, 0, 1, 0, TOURNAMENT_TICKETS);
    Tourn(378, 4, 0, 0, 1, 0, 0xFFFFFFFF);
    // The same for value 20, which the battle guide names as a ticket.
    Tourn(375, 7, 0, 0, 1, 0, 3, TOURNAMENT_TICKETS);
    Tourn(378, 4, 0, 0, 1, 0, 3, 255);           // the most its byte carries
    // No batch is open here, so this 374 must not switch tables: tournament 4 is still the only
    // one counted below.
    Words({374});
    EXPECT_EQ(0u, capture.count());
    EXPECT_TRUE(log.Saw(L"tournament 6 with ticket type 32 (value 20: 20) refused"));
    EXPECT_TRUE(log.Saw(L"tournament 7 with ticket type 3 (value 20: 32) refused"));
    EXPECT_TRUE(log.Saw(L"tournament 4 with ticket type 3 (value 20: 255) refused"));
    EXPECT_EQ(1u, MissionCliGetTournamentCount());
    // Still the 3 it was created with, so the refused replacement with type 0xFFFFFFFF left no
    // part of itself behind.
    EXPECT_EQ(3u, MissionCliTournGetTicketType(static_cast<const MsnTournament*>(MissionCliGetTourn(4))));
    Words({376, 4});
    EXPECT_EQ(0u, MissionCliGetTournamentCount());
}

TEST_F(QvMissionObserve, AnnouncementChoices) {
    // MISSIONS doubles as "not found". The loop stops at the first mission of type 4, and the
    // assertion after it guards the later use as a mission id.
    unsigned arena = MISSIONS;
    for (unsigned m = 0; m < MISSIONS && arena == MISSIONS; ++m)
        if (ConstMissionGet(m)->type == 4)
            arena = m;
    ASSERT_NE((unsigned)MISSIONS, arena);
    // The player is put on the mission by writing the context directly; no join takes place.
    MissionCliGetContext()->missionId = arena;

    const struct {
        uint32_t state, entryValue;
        unsigned text;          // 0: no announcement
        uintptr_t kind;
    } cases[] = {
        {1, 4, 59884, 4},
        {3, 4, 59901, 4},
        {2, 1, 63053, 4},
        {2, 4, 61782, 5},
        {1, 2, 0, 0},           // value 2 never announces
        {1, 3, 0, 0},
    };
    for (const auto& k : cases) {
        // The trace number joins the two inputs: state 3 with entry value 4 is shown as 304.
        SCOPED_TRACE(k.state * 100 + k.entryValue);
        Tourn(375, 5, 1, 300, k.state);
        EntryMsg(379, 5, 1, k.entryValue, L"Our team");
        // The last notice heard wins, since a withdrawal of the previous pass's notice may come
        // before it. The pointer into the list is good only until the list grows or is cleared at
        // the end of the pass.
        const MsnObserveHeard* notice = nullptr;
        for (const MsnObserveHeard& heard : s_msnObserveHeard)
            if (heard.id == MSN_TOURN_UI_NOTICE)
                notice = &heard;
        if (!k.text) {
            if (notice) {                               // at most the earlier one taken back
                EXPECT_EQ((std::vector<uintptr_t>{0, 0, 0, 0}), notice->words);
            }
        } else {
            ASSERT_NE(nullptr, notice);
            EXPECT_EQ(k.kind, notice->words[1]);
            // Word 2 names the tournament and word 3 repeats the 300 seconds sent as value 8.
            EXPECT_EQ(5u, notice->words[2]);
            EXPECT_EQ(300u, notice->words[3]);
            const std::wstring id = TextEncodeId(k.text);
            // Only the start is compared, because the coded text may go on after the id with its
            // arguments.
            EXPECT_EQ(id, notice->text.substr(0, id.size()));
        }
        // Cleared before the 380 that ends this pass, so anything the 380 raises is heard in the
        // next pass. That is why a case without an announcement accepts a notice of four zeros.
        s_msnObserveHeard.clear();
        Words({380, 5, 0});
    }
}

// What the tournament window reads of a tournament and a party, by the
// fields the test server fills; the player's instance from its entry (0
// without one, or beyond the instance count).
TEST_F(QvMissionObserve, TournamentFieldsAndPlayerInstance) {
    TestGameServer::Tournament t;
    t.id = 12;
    t.type = 1;
    t.nameText = 501;
    t.nameFormat = 502;
    // The two later times are sent as seconds after the start. The client is expected to give them
    // back as absolute times: startTime + 600 and startTime + 900.
    t.secondAfter = 600;
    t.thirdAfter = 900;
    t.period = 4;
    t.ticketType = 6;
    t.numbers[0] = 3;
    t.numbers[1] = 5;
    t.limit = 16;
    t.progress = 9;
    t.instances = 3;
    t.tickets = 2;
    t.count = 40;
    // Like Send, but for server helpers that may send several messages: it waits until n more have
    // been received. The snapshot again comes before the sending.
    const auto wait = [&](unsigned n, const std::function<void()>& send) {
        const unsigned seen = s_msnObserveSeen;
        send();
        ASSERT_TRUE(m_session->RunUntil([&] { return s_msnObserveSeen >= seen + n; }));
    };
    wait(1, [&] { m_server.SendTournament(t); });
    const MsnTournament* r = static_cast<const MsnTournament*>(MissionCliGetTourn(12));
    ASSERT_TRUE(r);
    EXPECT_EQ(1u, MissionCliTournGetType(r));
    EXPECT_EQ(501u, MissionCliTournGetNameText(r));
    EXPECT_EQ(502u, MissionCliTournGetNameFormat(r));
    EXPECT_EQ(r->startTime + 600, MissionCliTournGetSecondTime(r));
    EXPECT_EQ(r->startTime + 900, MissionCliTournGetThirdTime(r));
    EXPECT_EQ(4u, MissionCliTournGetPeriod(r));
    EXPECT_EQ(6u, MissionCliTournGetTicketType(r));
    EXPECT_EQ(3u, MissionCliTournGetNumber(r, 0));
    EXPECT_EQ(5u, MissionCliTournGetNumber(r, 1));
    EXPECT_EQ(16u, MissionCliTournGetLimit(r));
    EXPECT_EQ(9u, MissionCliTournGetProgress(r));
    EXPECT_EQ(3u, MissionCliTournGetInstanceCount(r));
    EXPECT_EQ(2u, MissionCliTournGetTicketCount(r));
    EXPECT_EQ(40u, MissionCliTournGetCount(r));

    TestGameServer::TournParty p;
    p.number = 7;
    p.name = L"Ardent Few";
    p.secondName = L"AF";
    p.opponent = 1;
    // The two rows get different ranges, 1 to 6 and 100 to 105, so reading from the wrong row or a
    // neighbouring slot shows.
    for (unsigned i = 0; i < 6; ++i) {
        p.a[i] = i + 1;
        p.b[i] = 100 + i;
    }
    p.count = 4;
    p.flag = 0;
    p.statusCode = 12;
    TestGameServer::TournParty q;
    // The second party keeps its default opponent, which the client must report as -1.
    q.name = L"Lone";
    // Three messages for two parties: one for each party, then the round that collects them.
    wait(3, [&] { m_server.SendTournParties(12, 2, {p, q}); });
    ASSERT_EQ(2u, MissionCliGetTournamentValue(12, 2));
    const MsnTournMatch* m = MissionCliGetTournamentEntry(12, 2, 0);
    ASSERT_TRUE(m);
    EXPECT_EQ(std::wstring(L"Ardent Few"), std::wstring(m->text1));
    EXPECT_EQ(std::wstring(L"AF"), std::wstring(m->text2));
    EXPECT_EQ(7u, MissionCliTournPartyGetNumber(m));
    EXPECT_EQ(1, MissionCliTournPartyGetOpponent(m));
    for (unsigned i = 0; i < 6; ++i) {
        // The flag selects the row: false reads a, true reads b.
        EXPECT_EQ(i + 1, MissionCliTournPartyGetValue(m, false, i)) << i;
        EXPECT_EQ(100 + i, MissionCliTournPartyGetValue(m, true, i)) << i;
    }
    // Index 6 is one past the last of the six values and reads as 0.
    EXPECT_EQ(0u, MissionCliTournPartyGetValue(m, false, 6));
    EXPECT_EQ(4u, MissionCliTournPartyGetCount(m));
    EXPECT_EQ(0u, MissionCliTournPartyGetFlag(m));
    EXPECT_EQ(12u, MissionCliTournPartyGetStatusCode(m));
    EXPECT_EQ(-1, MissionCliTournPartyGetOpponent(MissionCliGetTournamentEntry(12, 2, 1)));    // 0xFFFF: none

    // The tournament is known but the player has no entry in it yet, which gives 0.
    EXPECT_EQ(0u, MissionCliGetTournInstance(12));
    wait(1, [&] { m_server.SendTournEntry(12, 2, 1, L"Ardent Few"); });
    EXPECT_EQ(2u, MissionCliGetTournInstance(12));
    TestLogLines log;
    // Instance 9 exceeds the tournament's 3, so the lookup falls back to 0 instead of returning a
    // number that could be used as an index. The bad entry is reported in the log.
    wait(1, [&] { m_server.SendTournEntry(12, 9, 1, L"Ardent Few", true); });
    EXPECT_EQ(0u, MissionCliGetTournInstance(12));
    EXPECT_TRUE(log.Saw(L"names instance 9 of 3"));
}
