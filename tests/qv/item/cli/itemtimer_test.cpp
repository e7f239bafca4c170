// Item timers on the agent engine's clock, assignments sent by the test
// game server (312, 349) and the item agents of definition 4 that the
// server's agent messages create and remove: the item's view hears of its
// assignment at once, an assignment of 0 seconds ends inside its message,
// and seconds the clock cannot hold are refused.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include "engine/agent/agent.h"
#include "engine/agent/agtimer.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "qv/agentview/avitem.h"
#include "qv/agentview/avmanager.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemcliint.h"
#include "support/testsupport.h"
#include "tests/qv/item/cli/itemclitest.h"

namespace {

uint32_t ItemTimerWord(float f) {
    uint32_t w;
    memcpy(&w, &f, 4);
    return w;
}

class QvItemTimer : public QvItemCli {
protected:
    void SetUp() override {
        QvItemCli::SetUp();
        ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
        MapRect rect;
        MapGetRect(&rect);
        AgentSetWorldDims(AgentRect{rect.x0, rect.y0, rect.x1, rect.y1});
        AgentTimerSetTime(WORLD_SYNC, 0xFFFFF000u);     // the clock wraps during the tests
        ItemWithCodes(5, 2, {});
        Take();
    }
    void TearDown() override {
        AgentDestroyAll(true);
        MapClose();
        QvItemCli::TearDown();
    }
    void Assign(uint32_t item, uint32_t agent, float seconds) {
        TestRecord r(312);
        r.U32(item).U32(agent).U32(ItemTimerWord(seconds));
        Deliver(r);
    }
    // An agent of definition 4 showing the item (0x21), then a relayed item
    // message that arrives after it.
    void EnterItemAgent(uint32_t agentId, uint32_t itemId) {
        const uint32_t one = ItemTimerWord(1.0f), zero = 0;
        m_server.SendWords({0x21, agentId, itemId, ITEM_AGENT_DEF, 0, zero, zero, 0, one, zero, 1,
                            ItemTimerWord(100.0f), one, ItemTimerWord(50.0f), 0, zero, 0, 0, 0, 0, zero, zero,
                            zero, zero, 0, 0, zero, zero, 0});
        Words({313, 0});
        Take();
    }
    void RemoveAgent(uint32_t agentId) {
        m_server.SendWords({0x22, agentId});
        Words({313, 0});
        Take();
    }
    static void Advance(unsigned ms) { AgentTimerAdvance(WORLD_SYNC, ms); }
};

// An assignment lasts its seconds on the server clock, rounded to the
// millisecond; 0 seconds ends inside the message.
TEST_F(QvItemTimer, AssignmentsRunOnTheAgentClock) {
    struct {
        float seconds;
        unsigned lastAssignedMs;    // still assigned after this many ms
    } cases[] = {{2.5f, 2499}, {0.0014f, 0}, {4194.0f, 4193999}, {0.0004f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        Assign(5, 9, c.seconds);
        const bool immediate = c.seconds < 0.0005f;
        EXPECT_EQ(!immediate, ItemCliIsAssigned(5));
        if (immediate)
            continue;
        Advance(c.lastAssignedMs);
        EXPECT_TRUE(ItemCliIsAssigned(5));
        Advance(1);
        EXPECT_FALSE(ItemCliIsAssigned(5));
    }
    EXPECT_TRUE(ItemCliGetContext()->timerTable.empty());
}

// Seconds that are negative, not a number or beyond the clock's bound are
// refused; the item keeps what it had.
TEST_F(QvItemTimer, SecondsOutOfRangeAreRefused) {
    for (float seconds : {-1.0f, -0.001f, NAN, INFINITY, 4195.0f, 1e30f}) {
        SCOPED_TRACE(seconds);
        TestLogLines log;
        AssertCapture asserts;
        Assign(5, 9, seconds);
        EXPECT_FALSE(ItemCliIsAssigned(5));
        EXPECT_TRUE(log.Saw(L"refused"));
        EXPECT_EQ(0u, asserts.count());
    }
    EXPECT_TRUE(ItemCliGetContext()->timerTable.empty());
}

// A new assignment replaces the running one; 349 and a redefinition end it.
TEST_F(QvItemTimer, ReassignmentAndEndings) {
    Assign(5, 9, 10.0f);
    Assign(5, 9, 1.0f);
    EXPECT_EQ(1u, ItemCliGetContext()->timerTable.size());
    Advance(1000);
    EXPECT_FALSE(ItemCliIsAssigned(5));
    Advance(20000);                                 // the old one is gone

    Assign(5, 9, 10.0f);
    Words({349, 5, 3});
    EXPECT_FALSE(ItemCliIsAssigned(5));
    EXPECT_EQ(0u, ItemCliGetData(5).flags & ITEM_FLAG_ASSIGNABLE);
    Assign(5, 9, 10.0f);
    ItemWithCodes(5, 2, {});
    EXPECT_FALSE(ItemCliIsAssigned(5));
    Assign(5, 9, 10.0f);
    Words({353, 0, 5});                             // destroyed while assigned
    EXPECT_TRUE(ItemCliGetContext()->timerTable.empty());
    Advance(20000);
}

// An item agent links the item and its view; an assigned item's new agent
// marks its view at once; the end of the assignment, 349 and the agent's
// removal tell the view.
TEST_F(QvItemTimer, ItemAgentsAndTheirViews) {
    TestLogLines log;
    Assign(5, 33, 10.0f);
    EnterItemAgent(8, 5);
    EXPECT_EQ(8u, ItemCliGetItemAgent(5));
    ASSERT_NE(nullptr, ItemViewFind(8));
    EXPECT_EQ(5u, ItemViewFind(8)->m_itemId);
    EXPECT_EQ(33u, ItemViewFind(8)->m_owner);

    Advance(10000);
    EXPECT_EQ(0u, ItemViewFind(8)->m_owner);
    // 349 names a picker without a character view: the view goes at once.
    Words({349, 5, 4});
    EXPECT_EQ(nullptr, ItemViewFind(8));
    RemoveAgent(8);
    EnterItemAgent(8, 5);
    ASSERT_NE(nullptr, ItemViewFind(8));

    // 0 seconds with a view: the view is told the item is not assigned, and
    // nothing of the timer survives.
    log.lines.clear();
    Assign(5, 34, 0.0f);
    EXPECT_FALSE(ItemCliIsAssigned(5));
    EXPECT_EQ(0u, ItemViewFind(8)->m_owner);
    EXPECT_TRUE(ItemCliGetContext()->timerTable.empty());

    RemoveAgent(8);
    EXPECT_EQ(0u, ItemCliGetItemAgent(5));
    EXPECT_EQ(nullptr, ManagerFindAgent(8));

    // A changed item refreshes its view's model while it has one.
    EnterItemAgent(9, 5);
    ASSERT_NE(nullptr, ItemViewFind(9));
    ASSERT_NE(nullptr, ItemViewFind(9)->Model());
    const unsigned deferred = ManagerDeferredCount();
    Words({346, 5});
    EXPECT_EQ(deferred + 1, ManagerDeferredCount());    // the old model goes at the next update
    EXPECT_NE(nullptr, ItemViewFind(9)->Model());
    ManagerUpdateViews(0.0f);                           // closes it
    EXPECT_EQ((std::vector<ItemUiMsg>{{ITEM_UI_ITEM_CHANGED, {5}}}), Take());
}

// The timer's list: entries due at the same time run newest first; a
// removed entry is dropped; DestroyAll drops the rest in order.
class ItemTimerRecorder : public ItemClient::ItemTimer {
public:
    explicit ItemTimerRecorder(std::vector<std::string>* log)
        : ItemTimer(ItemCliGetContext(), 99), m_log(log) {}
    void EntryDue(uintptr_t object, uintptr_t value) override {
        m_log->push_back("due " + std::to_string(object) + ":" + std::to_string(value));
    }
    void EntryDropped(uintptr_t object, uintptr_t value) override {
        m_log->push_back("dropped " + std::to_string(object) + ":" + std::to_string(value));
    }
    std::vector<std::string>* m_log;
};

TEST_F(QvItemTimer, EqualDueTimesRunNewestFirst) {
    std::vector<std::string> log;
    ItemTimerRecorder* timer = new ItemTimerRecorder(&log);
    timer->AddEntry(1, 100, 10);
    timer->AddEntry(2, 100, 20);
    timer->AddEntry(3, 50, 30);
    timer->AddEntry(4, 0, 40);                      // at once, nothing kept
    timer->AddEntry(5, 200, 50);
    timer->AddEntry(6, 300, 60);
    EXPECT_EQ((std::vector<std::string>{"due 4:40"}), log);
    Advance(49);
    EXPECT_EQ(1u, log.size());
    Advance(1);
    Advance(50);
    timer->RemoveEntry(5);
    timer->RemoveEntry(7);                          // no such entry: nothing
    EXPECT_EQ((std::vector<std::string>{"due 4:40", "due 3:30", "due 2:20", "due 1:10", "dropped 5:50"}), log);
    timer->DestroyAll();
    EXPECT_EQ("dropped 6:60", log.back());
    Advance(1000);
    EXPECT_EQ(6u, log.size());
}

}  // namespace
