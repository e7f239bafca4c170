// The trade client against the test game server over the client's real game
// connection: a trade opened, requests one at a time and their results, the
// partner's offer, the two ways a trade ends, the state bits that guard the
// steps, and what the client refuses (a status that is not the offer count,
// a result or a partner's item with no trade open, more partner items than
// the window shows, a quantity the message cannot carry, a request with no
// game connection).
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <ostream>
#include <vector>

#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "net/msg/msgconn.h"
#include "qv/trade/cli/tradecli.h"
#include "qv/trade/cli/tradecliint.h"
#include "qv/trade/cli/tradeclimsg.h"
#include "support/testgamesrv.h"
#include "support/testloginsrv.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

struct TradeUiMsg {
    unsigned id;
    std::vector<uint32_t> words;
    bool operator==(const TradeUiMsg& o) const { return id == o.id && words == o.words; }
};
std::ostream& operator<<(std::ostream& out, const TradeUiMsg& msg) {
    out << std::hex << "0x" << msg.id << std::dec << " {";
    for (size_t i = 0; i < msg.words.size(); ++i)
        out << (i ? ", " : "") << msg.words[i];
    return out << "}";
}
typedef std::vector<TradeUiMsg> TradeHeard;

const unsigned kTradeUiIds[] = {
    TRADE_UI_ITEM_ADDED, TRADE_UI_ITEM_REMOVED, TRADE_UI_TRADE_OVER, TRADE_UI_PARTNER_SUBMITTED,
    TRADE_UI_ENDED, TRADE_UI_OPENED, TRADE_UI_MSG6, TRADE_UI_PARTNER_CLEARED,
    TRADE_UI_RESULT3, TRADE_UI_OFFER_COUNT, TRADE_UI_REFUSED, TRADE_UI_DONE,
};

unsigned s_tradeSeen;
TradeHeard s_tradeHeard;

int TradeCountHook(const void*, void*) {
    ++s_tradeSeen;
    return 1;
}

unsigned TradeRecordWords(unsigned id) {
    switch (id) {
        case TRADE_UI_ITEM_ADDED: case TRADE_UI_ITEM_REMOVED: case TRADE_UI_OFFER_COUNT: return 1;
        case TRADE_UI_OPENED: return 2;
        default: return 0;
    }
}

int TradeRecorderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId < 0x10000000u || hdr->msgId >= 0x20000000u)
        return 0;
    const uint32_t* words = (const uint32_t*)param1;
    const unsigned n = TradeRecordWords(hdr->msgId);
    EXPECT_EQ(0u, param2);
    EXPECT_EQ(n != 0, words != nullptr) << std::hex << hdr->msgId;
    TradeUiMsg msg{hdr->msgId, {}};
    if (n && words)
        msg.words.assign(words, words + n);
    s_tradeHeard.push_back(msg);
    return 1;
}

// The own or partner offer as {gold, item, quantity, item, quantity, ...}.
std::vector<uint32_t> TradeOfferWords(bool own) {
    uint32_t gold = 0;
    unsigned count = 0;
    const TradeOfferItem* items = nullptr;
    if (own)
        TradeCliGetOffer(&gold, &count, &items);
    else
        TradeCliGetOffer2(&gold, &count, &items);
    std::vector<uint32_t> words = {gold};
    for (unsigned i = 0; i < count; ++i) {
        words.push_back(items[i].itemId);
        words.push_back(items[i].quantity);
    }
    return words;
}

// Public: the tables of cases call the helpers.
class QvTradeCli : public ::testing::Test {
public:
    void SetUp() override {
        s_tradeHeard.clear();
        TradeCliSetRecvHook(TradeCountHook);
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, TradeRecorderProc, nullptr, L"TradeRecorder");
        for (unsigned id : kTradeUiIds)
            FrameRegisterMessage(recorder, id);
        m_session = new TestGameSession(m_context.Get(), m_server.Port());
        ASSERT_TRUE(m_session->Connect(m_server));
    }
    void TearDown() override {
        delete m_session;
        m_session = nullptr;
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        TradeCliSetRecvHook(nullptr);
        s_tradeHeard.clear();
    }

    // Sends the message and runs the client until its trade handler has seen it.
    void Words(const std::vector<uint32_t>& words) {
        TestRecord record(words[0]);
        for (size_t i = 1; i < words.size(); ++i)
            record.U32(words[i]);
        const unsigned seen = s_tradeSeen;
        m_server.Send(record);
        ASSERT_TRUE(m_session->RunUntil([&] { return s_tradeSeen > seen; })) << "message " << words[0];
    }
    void Result(uint32_t code) { Words({1, code}); }
    // Flushes what the client sent and waits until the server has count
    // messages of the id.
    bool Sent(unsigned msgId, unsigned count = 1) {
        return m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Count(msgId) >= count;
        });
    }
    std::vector<uint32_t> Fields(unsigned msgId, unsigned count) {
        const TestLoginMsg msg = m_server.Last(msgId);
        std::vector<uint32_t> words;
        for (unsigned i = 0; i < count; ++i)
            words.push_back(msg.U32(4 + 4 * i));
        return words;
    }
    TradeHeard Take() {
        TradeHeard heard;
        heard.swap(s_tradeHeard);
        return heard;
    }
    // A trade opened by the server (message 5), the heard messages dropped.
    void Open() {
        Words({5, 1});
        Take();
    }
    // The request is sent and its result applied.
    void Done(const std::function<bool()>& request) {
        ASSERT_TRUE(request());
        Result(0);
        Take();
    }
    TestGameServer m_server;
    EventTestContext m_context;
    TestGameSession* m_session = nullptr;
    unsigned m_root = 0;
};

TEST_F(QvTradeCli, OpeningAnswersMessageZeroAndTellsWhoAsked) {
    Words({0, 0xCAFE});
    ASSERT_TRUE(Sent(0));
    EXPECT_EQ(std::vector<uint32_t>({0xCAFE}), Fields(0, 1));
    EXPECT_EQ(TradeHeard({{TRADE_UI_OPENED, {1, 0xCAFE}}}), Take());
    Words({5, 42});
    EXPECT_EQ(TradeHeard({{TRADE_UI_OPENED, {0, 42}}}), Take());
    EXPECT_EQ(1u, m_server.Count(0));
    // Open: leaving sends message 1.
    EXPECT_EQ(1, TradeCliLeave());
    ASSERT_TRUE(Sent(1));
}

// A partner id with the class bits of another kind of agent names no
// player (the trade window would look its name up): the opening is logged
// and ignored, nothing is answered and the trade stays closed.
TEST_F(QvTradeCli, OpeningWithAPartnerThatIsNoPlayerIsIgnored) {
    for (uint32_t msgId : {0u, 5u}) {
        TestLogLines log;
        Words({msgId, 0x10000005});
        EXPECT_TRUE(log.Saw(L"is not a player; ignored")) << "message " << msgId;
        EXPECT_TRUE(Take().empty()) << "message " << msgId;
    }
    EXPECT_FALSE(TradeCliGetContext()->flags & TRADE_FLAG_OPEN);
    // A player's opening after them is the first answered.
    Words({0, 0xCAFE});
    ASSERT_TRUE(Sent(0));
    EXPECT_EQ(1u, m_server.Count(0));
}

TEST_F(QvTradeCli, OneRequestAtATime) {
    Open();
    ASSERT_TRUE(TradeCliSetItemOffer(10, 3));
    EXPECT_TRUE(TradeCliIsRequestPending());
    ASSERT_TRUE(Sent(2));
    EXPECT_EQ(std::vector<uint32_t>({10, 3}), Fields(2, 2));
    EXPECT_EQ(2u + 4 + 1, m_server.Last(2).wireBytes);     // the quantity in one byte
    // Every request function refuses while the add waits for its result.
    EXPECT_EQ(0, TradeCliLeave());
    EXPECT_FALSE(TradeCliCancel());
    EXPECT_FALSE(TradeCliSetItemOffer(11, 1));
    EXPECT_FALSE(TradeCliSubmitOffer());
    EXPECT_FALSE(TradeCliRemoveItemOffer(10));
    EXPECT_FALSE(TradeCliAccept());
    EXPECT_FALSE(TradeCliSetGoldOffer(5));
    Result(0);
    EXPECT_FALSE(TradeCliIsRequestPending());
    EXPECT_EQ(TradeHeard({{TRADE_UI_ITEM_ADDED, {10}}, {TRADE_UI_DONE, {}}}), Take());
    EXPECT_EQ(std::vector<uint32_t>({0, 10, 3}), TradeOfferWords(true));
    // The next request goes out: nothing else was sent in between.
    ASSERT_TRUE(TradeCliRemoveItemOffer(10));
    ASSERT_TRUE(Sent(5));
    EXPECT_EQ(std::vector<uint32_t>({10, 3}), Fields(5, 2));
    for (unsigned id : {1u, 3u, 4u, 6u, 7u})
        EXPECT_EQ(0u, m_server.Count(id)) << id;
    EXPECT_EQ(1u, m_server.Count(2));
}

// Each request's result, done and refused: the own offer, the state bits
// (read back through the requests they guard) and what the window hears.
TEST_F(QvTradeCli, ResultsOfEachRequest) {
    const TradeHeard done = {{TRADE_UI_DONE, {}}}, refused = {{TRADE_UI_REFUSED, {}}};
    struct {
        const char* name;
        std::function<void(QvTradeCli*)> before;
        std::function<bool()> request;
        unsigned sentId;
        uint32_t code;
        std::vector<uint32_t> offer;
        TradeHeard heard;
        bool goldBit, cancelBit;     // as left afterwards
    } cases[] = {
        {"add done", nullptr, [] { return TradeCliSetItemOffer(7, 2); }, 2, 0, {0, 7, 2},
         {{TRADE_UI_ITEM_ADDED, {7}}, {TRADE_UI_DONE, {}}}, false, false},
        {"add refused", nullptr, [] { return TradeCliSetItemOffer(7, 2); }, 2, 1, {0}, refused, false, false},
        {"remove done", [](QvTradeCli* t) { t->Done([] { return TradeCliSetItemOffer(7, 2); }); },
         [] { return TradeCliRemoveItemOffer(7); }, 5, 0, {0}, {{TRADE_UI_ITEM_REMOVED, {7}}, {TRADE_UI_DONE, {}}},
         false, false},
        {"remove refused", [](QvTradeCli* t) { t->Done([] { return TradeCliSetItemOffer(7, 2); }); },
         [] { return TradeCliRemoveItemOffer(7); }, 5, 1, {0, 7, 2}, refused, false, false},
        {"gold done", nullptr, [] { return TradeCliSetGoldOffer(500); }, 3, 0, {500}, done, true, false},
        {"gold refused", nullptr, [] { return TradeCliSetGoldOffer(500); }, 3, 1, {0}, refused, false, false},
        {"cancel done", nullptr, [] { return TradeCliCancel(); }, 7, 0, {0}, done, false, true},
        {"cancel refused", nullptr, [] { return TradeCliCancel(); }, 7, 1, {0}, refused, false, false},
        {"accept done", [](QvTradeCli* t) { t->Done([] { return TradeCliSetGoldOffer(9); }); },
         [] { return TradeCliAccept(); }, 6, 0, {9}, done, false, false},
        {"accept refused", [](QvTradeCli* t) { t->Done([] { return TradeCliSetGoldOffer(9); }); },
         [] { return TradeCliAccept(); }, 6, 1, {9}, refused, true, false},
        {"submit done",
         [](QvTradeCli* t) {
             t->Done([] { return TradeCliSetGoldOffer(9); });
             t->Done([] { return TradeCliCancel(); });
         },
         [] { return TradeCliSubmitOffer(); }, 4, 0, {9}, done, false, false},
        {"submit refused", [](QvTradeCli* t) { t->Done([] { return TradeCliCancel(); }); },
         [] { return TradeCliSubmitOffer(); }, 4, 1, {0}, refused, false, true},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        TradeCliReset();
        Open();
        if (k.before)
            k.before(this);
        const unsigned sent = m_server.Count(k.sentId);
        ASSERT_TRUE(k.request());
        ASSERT_TRUE(Sent(k.sentId, sent + 1));
        Result(k.code);
        EXPECT_FALSE(TradeCliIsRequestPending());
        EXPECT_EQ(k.heard, Take());
        EXPECT_EQ(k.offer, TradeOfferWords(true));
        // TRADE_FLAG_GOLD: a gold offer needs it clear; TRADE_FLAG_CANCEL: a
        // submit needs it set.  A refused probe leaves no request pending.
        const bool goldFree = TradeCliSetGoldOffer(1);
        EXPECT_EQ(!k.goldBit, goldFree);
        if (goldFree)
            Result(1);
        const bool submitted = TradeCliSubmitOffer();
        EXPECT_EQ(k.cancelBit, submitted);
        if (submitted)
            Result(1);
        Take();
    }
}

TEST_F(QvTradeCli, StateGuardsSendNothing) {
    Open();
    EXPECT_FALSE(TradeCliAccept());            // no gold offer
    EXPECT_FALSE(TradeCliSubmitOffer());       // no message 7
    EXPECT_FALSE(TradeCliRemoveItemOffer(3));  // not in the offer
    TestLogLines log;
    EXPECT_FALSE(TradeCliSetItemOffer(3, 256));
    EXPECT_TRUE(log.Saw(L"quantity 256 of item 3 above 255"));
    EXPECT_FALSE(TradeCliIsRequestPending());
    ASSERT_TRUE(TradeCliSetGoldOffer(20));
    Result(0);
    EXPECT_FALSE(TradeCliSetGoldOffer(30));    // the first still stands
    EXPECT_TRUE(TradeCliSetItemOffer(3, 255));
    ASSERT_TRUE(Sent(2));
    EXPECT_EQ(std::vector<uint32_t>({3, 255}), Fields(2, 2));
    EXPECT_EQ(1u, m_server.Count(3));
    for (unsigned id : {4u, 5u, 6u})
        EXPECT_EQ(0u, m_server.Count(id)) << id;
}

TEST_F(QvTradeCli, ResultsOutsideATradeOrUnknownChangeNothing) {
    // No trade open: the gold request goes out but its result is not applied.
    ASSERT_TRUE(TradeCliSetGoldOffer(70));
    {
        TestLogLines log;
        Result(0);
        EXPECT_TRUE(log.Saw(L"result 0 with no trade open"));
    }
    EXPECT_TRUE(TradeCliIsRequestPending());
    EXPECT_EQ(std::vector<uint32_t>({0}), TradeOfferWords(true));
    EXPECT_TRUE(Take().empty());
    Open();
    {
        TestLogLines log;
        Result(4);
        EXPECT_TRUE(log.Saw(L"unknown result 4"));
    }
    EXPECT_TRUE(Take().empty());
    Result(3);
    EXPECT_EQ(TradeHeard({{TRADE_UI_RESULT3, {}}}), Take());
    EXPECT_TRUE(TradeCliIsRequestPending());
    Result(0);
    EXPECT_EQ(std::vector<uint32_t>({70}), TradeOfferWords(true));
}

TEST_F(QvTradeCli, PartnerOfferAndServerState) {
    Open();
    Words({4, 21, 5});
    Words({4, 22, 250});
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(std::vector<uint32_t>({0, 21, 5, 22, 250}), TradeOfferWords(false));
    Words({2, 0, 2});
    EXPECT_EQ(TradeHeard({{TRADE_UI_OFFER_COUNT, {2}}}), Take());
    {
        TestLogLines log;
        Words({2, 1, 2});
        EXPECT_TRUE(log.Saw(L"status 1 (count 2) is not the offer count"));
    }
    EXPECT_TRUE(Take().empty());
    Words({6});
    EXPECT_EQ(TradeHeard({{TRADE_UI_MSG6, {}}}), Take());
    // Message 7 empties the partner offer and ends the player's change.
    ASSERT_TRUE(TradeCliCancel());
    Result(0);
    Take();
    Words({7});
    EXPECT_EQ(TradeHeard({{TRADE_UI_PARTNER_CLEARED, {}}}), Take());
    EXPECT_EQ(std::vector<uint32_t>({0}), TradeOfferWords(false));
    EXPECT_FALSE(TradeCliSubmitOffer());
    // Message 3: the partner submitted its offer, the value its gold; the
    // flags word stays (the trade is open, no gold offer of the player's is
    // out).  Message 8 withdraws the gold with the items.
    Words({4, 23, 1});
    Words({3, 250});
    EXPECT_EQ(TradeHeard({{TRADE_UI_PARTNER_SUBMITTED, {}}}), Take());
    EXPECT_EQ(std::vector<uint32_t>({250, 23, 1}), TradeOfferWords(false));
    Words({8});
    EXPECT_EQ(TradeHeard({{TRADE_UI_PARTNER_CLEARED, {}}}), Take());
    EXPECT_EQ(std::vector<uint32_t>({0}), TradeOfferWords(false));
    ASSERT_TRUE(TradeCliSetGoldOffer(1));
    EXPECT_TRUE(TradeCliIsRequestPending());
}

// The partner's items count only in an open trade and only as many as the
// window's cart shows: a server that sends more (or sends them outside a
// trade) has them dropped and logged, and a cleared offer takes new ones.
TEST_F(QvTradeCli, PartnerItemsOnlyInATradeAndNoMoreThanACartShows) {
    {
        TestLogLines log;
        Words({4, 21, 1});
        EXPECT_TRUE(log.Saw(L"item 21 with no trade open"));
    }
    EXPECT_EQ(std::vector<uint32_t>({0}), TradeOfferWords(false));
    Open();
    std::vector<uint32_t> offer = {0};
    for (uint32_t item = 100; item < 100 + TRADE_OFFER_ITEMS_MAX; ++item) {
        Words({4, item, 2});
        offer.insert(offer.end(), {item, 2});
    }
    {
        TestLogLines log;
        for (uint32_t item = 200; item < 210; ++item)
            Words({4, item, 1});
        EXPECT_TRUE(log.Saw(L"item 200 past the 7 items an offer holds"));
        EXPECT_TRUE(log.Saw(L"item 209 past the 7 items an offer holds"));
    }
    EXPECT_EQ(offer, TradeOfferWords(false));
    EXPECT_TRUE(Take().empty());
    Words({8});
    Words({4, 300, 1});
    EXPECT_EQ(std::vector<uint32_t>({0, 300, 1}), TradeOfferWords(false));
}

// Message 9 and result 2 end the trade the same way, each with its own
// closing message.
TEST_F(QvTradeCli, TradeEnds) {
    const struct {
        std::vector<uint32_t> msg;
        unsigned closing;
    } cases[] = {{{9}, TRADE_UI_ENDED}, {{1, 2}, TRADE_UI_TRADE_OVER}};
    for (auto& k : cases) {
        SCOPED_TRACE(k.closing);
        Open();
        Done([] { return TradeCliSetItemOffer(31, 1); });
        Done([] { return TradeCliSetItemOffer(32, 4); });
        Done([] { return TradeCliSetGoldOffer(1000); });
        Words({4, 40, 2});
        ASSERT_TRUE(TradeCliCancel());     // pending when the trade ends
        Words(k.msg);
        EXPECT_EQ(TradeHeard({{TRADE_UI_ITEM_REMOVED, {31}}, {TRADE_UI_ITEM_REMOVED, {32}}, {k.closing, {}}}),
                  Take());
        EXPECT_FALSE(TradeCliIsRequestPending());
        EXPECT_EQ(std::vector<uint32_t>({0}), TradeOfferWords(true));
        EXPECT_EQ(std::vector<uint32_t>({0}), TradeOfferWords(false));
        EXPECT_TRUE(TradeCliSetGoldOffer(5));      // the gold bit went with the flags
        Result(1);                                 // no trade: not applied
        TradeCliReset();
    }
}

TEST_F(QvTradeCli, ResetKeepsOnlyThePartnerName) {
    TradeCliSetText(L"Partner Name");
    Open();
    Done([] { return TradeCliSetItemOffer(8, 1); });
    Done([] { return TradeCliSetGoldOffer(12); });
    Words({4, 9, 1});
    ASSERT_TRUE(TradeCliCancel());
    TradeCliReset();
    EXPECT_FALSE(TradeCliIsRequestPending());
    EXPECT_EQ(std::vector<uint32_t>({0}), TradeOfferWords(true));
    EXPECT_EQ(std::vector<uint32_t>({0}), TradeOfferWords(false));
    EXPECT_EQ(1, TradeCliLeave());             // no trade open
    EXPECT_FALSE(TradeCliSubmitOffer());       // message 7's bit cleared
    EXPECT_TRUE(TradeCliIsPartnerName(L"Partner Name"));
    EXPECT_TRUE(Take().empty());
}

TEST(QvTradeCliAlone, PartnerNameComparesExactly) {
    EventTestContext context;
    EXPECT_FALSE(TradeCliIsPartnerName(L"Ana"));
    TradeCliSetText(L"Ana");
    const struct {
        const wchar_t* text;
        bool same;
    } cases[] = {{L"Ana", true}, {L"ana", false}, {L"Ana ", false}, {L"An", false}, {L"", false}, {nullptr, false}};
    for (auto& k : cases)
        EXPECT_EQ(k.same, TradeCliIsPartnerName(k.text)) << (k.text ? k.text : L"(null)");
    TradeCliSetText(nullptr);
    EXPECT_FALSE(TradeCliIsPartnerName(L"Ana"));
    TradeCliSetText(L"Bo");     // freed with the context
}

// With no game connection (the server has closed it under the trade window),
// requests send nothing and change nothing; the handlers still run.
TEST(QvTradeCliAlone, NoGameConnection) {
    EventTestContext context;
    const uint32_t open[2] = {0, 5};
    TestLogLines log;
    EXPECT_EQ(1, TradeCliRecvHandlers[0].dispatch(open, nullptr));
    EXPECT_TRUE(log.Saw(L"no game connection to answer on"));
    EXPECT_EQ(0, TradeCliLeave());
    EXPECT_FALSE(TradeCliCancel());
    EXPECT_FALSE(TradeCliSetItemOffer(1, 1));
    EXPECT_FALSE(TradeCliSetGoldOffer(1));
    EXPECT_TRUE(log.Saw(L"TradeCliSetGoldOffer: no game connection"));
    EXPECT_FALSE(TradeCliIsRequestPending());
    const uint32_t partnerItem[3] = {4, 6, 1}, result[2] = {1, 0};
    EXPECT_EQ(1, TradeCliRecvHandlers[4].dispatch(partnerItem, nullptr));
    EXPECT_EQ(1, TradeCliRecvHandlers[1].dispatch(result, nullptr));
    EXPECT_EQ(std::vector<uint32_t>({0, 6, 1}), TradeOfferWords(false));
    EXPECT_EQ(std::vector<uint32_t>({0}), TradeOfferWords(true));
}

}  // namespace
