// Client-API transactions: the state machine, the pump, cancel masks, ids
// and results posted as event 35 into the client context's queue.
#include <gtest/gtest.h>

#include <string.h>
#include <vector>

#include "net/gamelib/gcconn.h"
#include "net/gamelib/gcrouter.h"
#include "net/gamelib/gctrans.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

const unsigned TRANS_RESULT_CODE = 77;

struct PostedTransaction {
    unsigned code;
    unsigned word;
    std::vector<uint32_t> words;
};

// Status the fake services report, and what they saw.
int s_authStatus;
unsigned s_authConnId;
int s_gameStatus;
bool s_loggedIn;
unsigned s_gameCloses;

int AuthGetStatus(unsigned* connId) {
    *connId = s_authStatus ? 0 : s_authConnId;
    return s_authStatus;
}
unsigned GameGetStatus() { return (unsigned)s_gameStatus; }
void GameClose() { ++s_gameCloses; }
bool IsLoggedIn() { return s_loggedIn; }

std::vector<std::pair<unsigned, char>> s_trace;    // (transaction id, operation)

class TestTrans : public GcTransaction {
public:
    bool connectResult = true;
    unsigned sends = 0;
    unsigned setNoticeAtSend = 0;

    bool Connect() override {
        s_trace.push_back({m_transId, 'c'});
        return connectResult;
    }
    void Send() override {
        s_trace.push_back({m_transId, 's'});
        ++sends;
        m_type |= setNoticeAtSend;
    }
    void Complete() override {
        s_trace.push_back({m_transId, 'C'});
        uint32_t record[2] = {0, m_transId};
        PostResult(TRANS_RESULT_CODE, record, sizeof(record));
    }
};

TestTrans* NewTrans(unsigned type, unsigned protocol = GC_PROTOCOL_AUTH) {
    TestTrans* t = new TestTrans;
    GcTransactionInit(t, type, protocol);
    return t;
}

class SvcGcTrans : public ::testing::Test {
protected:
    void SetUp() override {
        s_authStatus = 0;
        s_authConnId = 5;
        s_gameStatus = 0;
        s_loggedIn = false;
        s_gameCloses = 0;
        s_trace.clear();
        GcServices services = {};
        services.authGetStatus = AuthGetStatus;
        services.gameGetStatus = GameGetStatus;
        services.gameClose = GameClose;
        services.isLoggedIn = IsLoggedIn;
        GcSetServices(&services);
        GcTransactionStartup(m_context.Get());
    }
    void TearDown() override {
        GcTransactionShutdown();
        GcSetServices(nullptr);
    }

    // Event-35 records posted to the context since the last call.
    std::vector<PostedTransaction> TakePosted() {
        std::vector<PostedTransaction> out;
        EventQueueReader reader;
        EventQueueTake(&m_context->m_posted, &reader);
        unsigned id, bytes;
        bool live;
        while (const void* data = EventQueueNext(&reader, &id, &bytes, &live)) {
            if (id != EVENT_POSTED || bytes < sizeof(EventPostedRecord))
                continue;
            const EventPostedRecord* rec = (const EventPostedRecord*)data;
            PostedTransaction p = {rec->code, rec->word, {}};
            p.words.resize(rec->bytes / 4);
            memcpy(p.words.data(), rec + 1, p.words.size() * 4);
            out.push_back(p);
        }
        EventQueueFinish(&reader);
        return out;
    }

    EventTestContext m_context;
};

TEST_F(SvcGcTrans, StatePaths) {
    // One transaction per row: the status while it is in state 2, what
    // happens after the send, and the error its result carries.
    struct Case {
        const char* name;
        unsigned protocol;
        int statusAtSend;           // status while in state 2
        int statusAfter;            // status at the pump after the send
        unsigned connIdAfter;       // login connection id then
        int answer;                 // -1: no answer, else GcTransactionAnswer's error
        unsigned expectedError;     // 0xFFFFFFFF: still pending
        unsigned expectedState;
    };
    const Case cases[] = {
        {"answered with success", GC_PROTOCOL_AUTH, 0, 0, 5, 0, 0, 0},
        {"answered with a server error", GC_PROTOCOL_AUTH, 0, 0, 5, 42, 42, 0},
        {"waits for the reply on the same connection", GC_PROTOCOL_AUTH, 0, 0, 5, -1, 0xFFFFFFFF,
         GC_TRANS_SENT},
        {"pending address lookup keeps state 2", GC_PROTOCOL_AUTH, NET_PENDING, NET_PENDING, 0, -1,
         0xFFFFFFFF, GC_TRANS_READY},
        {"no connection, addresses known", GC_PROTOCOL_AUTH, 58, 58, 0, -1, 58, 0},
        {"no connection, no address", GC_PROTOCOL_AUTH, 26, 26, 0, -1, 26, 0},
        {"another login connection after the send", GC_PROTOCOL_AUTH, 0, 0, 6, -1, 7, 0},
        {"connection being remade after the send", GC_PROTOCOL_AUTH, 0, NET_PENDING, 0, -1, 7, 0},
        {"connection gone after the send", GC_PROTOCOL_AUTH, 0, 26, 0, -1, 26, 0},
        {"game connection up", GC_PROTOCOL_GAME, 0, 0, 0, 0, 0, 0},
        {"game connection failed", GC_PROTOCOL_GAME, 5, 5, 0, -1, 5, 0},
        {"game connection ended after the send", GC_PROTOCOL_GAME, 0, 7, 0, -1, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TakePosted();
        bool game = c.protocol == GC_PROTOCOL_GAME;
        (game ? s_gameStatus : s_authStatus) = c.statusAtSend;
        s_authConnId = 5;
        TestTrans* t = NewTrans(0x80000003, c.protocol);
        unsigned id = t->m_transId;
        GcTransactionPump();
        if (c.statusAtSend == 0) {
            ASSERT_EQ(GcTransactionFind(id), t);
            EXPECT_EQ(t->m_state, (unsigned)GC_TRANS_SENT);
            EXPECT_EQ(t->m_connId, game ? 0u : 5u);
            EXPECT_EQ(t->sends, 1u);
        }
        (game ? s_gameStatus : s_authStatus) = c.statusAfter;
        s_authConnId = c.connIdAfter;
        if (c.answer >= 0 && GcTransactionFind(id)) {
            EXPECT_EQ(GcTransactionAnswer(id, (unsigned)c.answer), c.answer == 0);
        }
        GcTransactionPump();

        std::vector<PostedTransaction> posted = TakePosted();
        if (c.expectedError == 0xFFFFFFFF) {
            ASSERT_EQ(GcTransactionFind(id), t);
            EXPECT_EQ(t->m_state, c.expectedState);
            EXPECT_TRUE(posted.empty());
            // Ends with exactly one result when cancelled.
            GcTransactionCancel(0x0003);
            GcTransactionPump();
            posted = TakePosted();
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0].words[0], (unsigned)GC_ERROR_CANCELLED);
        } else {
            EXPECT_EQ(GcTransactionFind(id), nullptr);
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0].code, TRANS_RESULT_CODE);
            ASSERT_EQ(posted[0].words.size(), 2u);
            EXPECT_EQ(posted[0].words[0], c.expectedError);
            EXPECT_EQ(posted[0].words[1], id);
        }
        EXPECT_EQ(GcTransactionCount(), 0u);
        s_gameStatus = 0;
        s_authStatus = 0;
    }
}

TEST_F(SvcGcTrans, PumpRunsOnlyTheOldest) {
    TestTrans* first = NewTrans(0x80000011);
    TestTrans* second = NewTrans(0x80000012);
    unsigned firstId = first->m_transId, secondId = second->m_transId;
    GcTransactionPump();
    GcTransactionPump();
    // The second is neither connected nor sent while the first waits.
    EXPECT_EQ(second->m_state, (unsigned)GC_TRANS_NEW);
    std::vector<std::pair<unsigned, char>> expected = {{firstId, 'c'}, {firstId, 's'}};
    EXPECT_EQ(s_trace, expected);

    // The first completes; the same pump runs the second up to its send.
    EXPECT_TRUE(GcTransactionAnswer(firstId, 0));
    GcTransactionPump();
    expected.insert(expected.end(), {{firstId, 'C'}, {secondId, 'c'}, {secondId, 's'}});
    EXPECT_EQ(s_trace, expected);
    EXPECT_EQ(second->m_state, (unsigned)GC_TRANS_SENT);

    // A connect that is not ready holds back every later transaction.
    EXPECT_TRUE(GcTransactionAnswer(secondId, 0));
    TestTrans* third = NewTrans(0x80000013);
    third->connectResult = false;
    TestTrans* fourth = NewTrans(0x80000016);
    GcTransactionPump();
    GcTransactionPump();
    EXPECT_EQ(third->m_state, (unsigned)GC_TRANS_NEW);
    EXPECT_EQ(fourth->m_state, (unsigned)GC_TRANS_NEW);
    EXPECT_EQ(GcTransactionCount(), 2u);
    third->connectResult = true;
    GcTransactionPump();
    EXPECT_EQ(third->m_state, (unsigned)GC_TRANS_SENT);
    EXPECT_EQ(fourth->m_state, (unsigned)GC_TRANS_NEW);
    EXPECT_EQ(TakePosted().size(), 2u);
}

TEST_F(SvcGcTrans, AnswerOnlyInStateSent) {
    TestTrans* t = NewTrans(0x80000011);
    EXPECT_FALSE(GcTransactionAnswer(t->m_transId, 0));     // state 0
    EXPECT_FALSE(GcTransactionAnswer(t->m_transId + 1, 0)); // no such transaction
    GcTransactionPump();
    EXPECT_FALSE(GcTransactionAnswer(t->m_transId, 9));     // error: answered, false
    EXPECT_EQ(t->m_state, (unsigned)GC_TRANS_ANSWERED);
    EXPECT_FALSE(GcTransactionAnswer(t->m_transId, 0));     // no longer waiting
    EXPECT_EQ(t->m_error, 9u);
}

TEST_F(SvcGcTrans, CancelMasks) {
    const unsigned types[] = {0x80000000, 0x80000001, 0xc000000e, 0xc000000f, 0xc0000010,
                              0x8000001c};
    struct Case {
        unsigned mask;
        const char* cancelled;      // one character per type: 'x' cancelled
        unsigned gameCloses;
    };
    const Case cases[] = {
        {0xFFFFFFFF, "xxxxxx", 1},
        {0xDFFFFFFF, "xxxxxx", 0},
        {0x60000000, "..xxx.", 1},
        {0x40000000, "..xxx.", 0},
        {0x0000001c, ".....x", 0},
        {0x0000000e, "..x...", 0},
        {0x00000000, "x.....", 0},
        {0x00000002, "......", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.mask);
        s_gameCloses = 0;
        std::vector<TestTrans*> list;
        for (unsigned type : types)
            list.push_back(NewTrans(type));
        GcTransactionCancel(c.mask);
        std::string got;
        for (TestTrans* t : list)
            got += t->m_error == GC_ERROR_CANCELLED ? 'x' : '.';
        EXPECT_EQ(got, c.cancelled);
        EXPECT_EQ(s_gameCloses, c.gameCloses);
        GcTransactionShutdown();
        GcTransactionStartup(m_context.Get());
    }
    EXPECT_TRUE(TakePosted().empty());      // shut-down posts nothing
}

TEST_F(SvcGcTrans, IdsSkipZeroAcrossTheWrap) {
    GcTransactionSetLastId(0xFFFFFFFE);
    std::vector<unsigned> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(NewTrans(0x80000003)->m_transId);
    EXPECT_EQ(ids, (std::vector<unsigned>{0xFFFFFFFF, 1, 2}));
}

TEST_F(SvcGcTrans, ConnectionStateNotice) {
    struct Case {
        unsigned setAtSend;
        unsigned answerError;
        bool loggedIn;
        bool notice;
    };
    const Case cases[] = {
        {0, 0, true, false},
        {GC_TRANS_STATE_NOTICE, 0, true, true},
        {GC_TRANS_STATE_NOTICE, 3, false, true},
        {0, GC_ERROR_STATE_NOTICE, false, true},
    };
    for (const Case& c : cases) {
        TakePosted();
        s_loggedIn = c.loggedIn;
        TestTrans* t = NewTrans(0x80000001);
        t->setNoticeAtSend = c.setAtSend;
        GcTransactionPump();
        GcTransactionAnswer(t->m_transId, c.answerError);
        GcTransactionPump();
        std::vector<PostedTransaction> posted = TakePosted();
        ASSERT_EQ(posted.size(), c.notice ? 2u : 1u);
        EXPECT_EQ(posted[0].code, TRANS_RESULT_CODE);
        EXPECT_EQ(posted[0].words[0], c.answerError);
        if (c.notice) {
            EXPECT_EQ(posted[1].code, (unsigned)GC_CODE_CONN_STATE);
            EXPECT_EQ(posted[1].words, (std::vector<uint32_t>{c.loggedIn ? 1u : 0u}));
        }
    }
}

TEST_F(SvcGcTrans, InvalidProtocolIsDroppedWithANotice) {
    AssertCapture capture;
    s_loggedIn = true;
    NewTrans(0x80000003, 1);
    GcTransactionPump();
    EXPECT_TRUE(capture.saw("No valid case for switch variable 'protocol'"));
    EXPECT_EQ(GcTransactionCount(), 0u);
    std::vector<PostedTransaction> posted = TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].code, (unsigned)GC_CODE_CONN_STATE);
    EXPECT_EQ(posted[0].words, (std::vector<uint32_t>{0}));
}

TEST_F(SvcGcTrans, ResultsReachTheClientContextHandlers) {
    // Through the context's own dispatch, as the UI receives them.
    static std::vector<unsigned> s_codes;
    s_codes.clear();
    EventSetHandler(EVENT_POSTED,
                    [](const EventHdr& hdr, const void* data) {
                        if (hdr.bytes >= sizeof(EventPostedRecord))
                            s_codes.push_back(((const EventPostedRecord*)data)->code);
                    },
                    0);
    TestTrans* t = NewTrans(0x80000011);
    GcTransactionPump();
    GcTransactionAnswer(t->m_transId, 0);
    GcTransactionPump();
    EventContextRunPosted(m_context.Get(), false);
    EXPECT_EQ(s_codes, (std::vector<unsigned>{TRANS_RESULT_CODE}));
}

}  // namespace
