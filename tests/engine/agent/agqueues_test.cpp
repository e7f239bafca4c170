// The grid, the notifier and the timer queues: cells of a circle, a query
// that empties before ORing, trimmed cells; two flush passes with later
// posts waiting; timer order by wrapped time then id, 0 ms advances, time
// sets keeping delays, thousands of events at one time all running, one
// element stuck at one time not holding the clock, and past targets.
#include "tests/engine/agent/agenttest.h"

#include <string>

namespace {

struct QueuesTimer : public CAgentTimer {
    std::vector<uint32_t>* runs = nullptr;
    uint32_t again = 0;         // runs left that reschedule at the same time
    void OnTimerDue(uint32_t time) override {
        runs->push_back(m_timerTie);
        CAgentTimerQueue& queue = AgentGetContext()->world[WORLD_SYNC].timerQueue;
        if (again) {
            --again;
            queue.Schedule(this, time);
        } else {
            queue.m_heap.PriQRemove(this);
        }
    }
};

TEST_F(AgentTest, GridCellsQueryAndTrim) {
    const CAgentGrid& grid = AgentGetContext()->world[WORLD_SYNC].grid;
    struct {
        float x, y, r;
        AgentCellRect cells;
    } cases[] = {
        {0, 0, 0, {-1, -1, 1, 1}},
        {100, 100, 78, {0, 0, 1, 1}},
        {2047, -1, 10, {0, -1, 2, 1}},
        {4096, 4096, 100, {1, 1, 3, 3}},            // clamped to the grid (-2, -2, 3, 3)
        {-4096, -4096, 100, {-2, -2, -1, -1}},
    };
    for (const auto& c : cases) {
        const AgentCellRect got = AgentCircleCells(grid, c.x, c.y, c.r);
        EXPECT_TRUE(AgentCellRectEqual(c.cells, got))
            << c.x << "," << c.y << " r " << c.r << ": " << (int)got.x0 << "," << (int)got.y0 << ","
            << (int)got.x1 << "," << (int)got.y1;
    }

    CAgentGrid own;
    own.SetDims(AgentCellRect{-2, -2, 3, 3});
    AgentCellRect a = {0, 0, 0, 0}, b = {0, 0, 0, 0};
    EXPECT_EQ(1, own.Move(0, 100, &a, AgentCellRect{-1, -1, 1, 1}));
    EXPECT_EQ(0, own.Move(0, 100, &a, AgentCellRect{-1, -1, 1, 1}));
    EXPECT_EQ(1, own.Move(0, 3, &b, AgentCellRect{0, 0, 2, 2}));
    EXPECT_EQ(4u, own.Cell(0, 0, 0)->Count());     // words up to id 100

    TBitArray result;
    BitArraySet(&result, 500);                      // emptied first
    own.Query(&result, 0, AgentCellRect{-2, -2, 3, 3});
    EXPECT_EQ(4u, result.Count());
    EXPECT_TRUE(BitArrayTest(&result, 3));
    EXPECT_TRUE(BitArrayTest(&result, 100));
    EXPECT_FALSE(BitArrayTest(&result, 500));
    own.Query(&result, 1, AgentCellRect{-2, -2, 3, 3});
    EXPECT_EQ(0u, result.Count());

    // Agent 100 leaves: the shared cell drops its trailing zero words.
    EXPECT_EQ(1, own.Move(0, 100, &a, AgentCellRect{2, 2, 3, 3}));
    EXPECT_EQ(1u, own.Cell(0, 0, 0)->Count());
    EXPECT_EQ(0u, own.Cell(0, -1, -1)->Count());
    EXPECT_TRUE(BitArrayTest(own.Cell(0, 2, 2), 100));
    // A rectangle past the grid is clamped into it.
    EXPECT_EQ(1, own.Move(0, 100, &a, AgentCellRect{1, 1, 100, 100}));
    EXPECT_EQ(3, a.x1);
}

TEST_F(AgentTest, NotifierTwoPasses) {
    ASSERT_NE(nullptr, Enter(1, Traits()));
    ASSERT_NE(nullptr, Enter(2, Traits()));
    CAgentNotifier& notifier = AgentGetContext()->notifyQueue;
    notifier.Flush();
    Log().records.clear();

    // A procedure that posts while it is delivered.  New posts go to the
    // current queue; a flush delivers the other one, swaps once and
    // delivers the previous one, so what its procedures post waits for the
    // next flush.
    static int s_depth;
    s_depth = 0;
    notifier.Register(1, [](const AgentNotification* n) {
        AgentTestGetLog().records.push_back(*n);
        if (s_depth++ < 2)
            AgentGetContext()->notifyQueue.Post(AGENT_NOTIFY_SERVER_VALUE, 1, 0, n->value + 1);
    }, nullptr);
    notifier.Post(AGENT_NOTIFY_SERVER_VALUE, 1, 2, 10);
    notifier.Post(AGENT_NOTIFY_SERVER_VALUE, 2, 0, 20);
    EXPECT_FALSE(notifier.IsEmpty());
    const uint32_t expected[][3] = {{10, 20, 0}, {11, 0, 0}, {12, 0, 0}};
    size_t seen = 0;
    for (const auto& values : expected) {
        notifier.Flush();
        for (uint32_t v : values) {
            if (!v)
                break;
            ASSERT_LT(seen, Log().records.size());
            EXPECT_EQ(v, Log().records[seen++].value);
        }
        EXPECT_EQ(seen, Log().records.size());
    }
    EXPECT_EQ(2u, Log().records[0].otherId);
    EXPECT_EQ(6u, Log().records[0].otherDef);
    EXPECT_EQ(Log().records[1].user, Log().records[0].otherUser);
    EXPECT_TRUE(notifier.IsEmpty());
}

TEST_F(AgentTest, TimerOrderAdvanceAndTimeSet) {
    CAgentTimerQueue& queue = AgentGetContext()->world[WORLD_SYNC].timerQueue;
    SetTime(0xFFFFFFF0u);
    std::vector<uint32_t> runs;
    QueuesTimer t[4];
    const uint32_t targets[4] = {0x10, 0xFFFFFFF8u, 0x10, 0xFFFFFFF0u};
    const uint32_t ties[4] = {7, 1, 3, 9};
    for (int i = 0; i < 4; ++i) {
        t[i].runs = &runs;
        t[i].m_timerTie = ties[i];
        queue.Schedule(&t[i], targets[i]);
    }
    // 0 ms runs what is due now and answers the delay to the next.
    EXPECT_EQ(8, AgentTimerAdvance(WORLD_SYNC, 0));
    EXPECT_EQ(std::vector<uint32_t>({9}), runs);
    // A time set keeps the remaining delays.
    SetTime(1000);
    EXPECT_EQ(1008u, t[1].GetTargetMs());
    EXPECT_EQ(1032u, t[0].GetTargetMs());
    EXPECT_EQ(-1, AgentTimerAdvance(WORLD_SYNC, 40));
    EXPECT_EQ(std::vector<uint32_t>({9, 1, 3, 7}), runs);      // ties by the word after the time
    EXPECT_EQ(1040u, AgentGetTime());
}

TEST_F(AgentTest, TimerManyAtOneTime) {
    CAgentTimerQueue& queue = AgentGetContext()->world[WORLD_SYNC].timerQueue;
    SetTime(500);
    std::vector<uint32_t> runs;
    std::vector<QueuesTimer> many(5000);
    for (uint32_t i = 0; i < many.size(); ++i) {
        many[i].runs = &runs;
        many[i].m_timerTie = i;
        queue.Schedule(&many[i], 600);
    }
    // One element that would reschedule itself at its time forever.
    QueuesTimer stuck;
    stuck.runs = &runs;
    stuck.m_timerTie = 0xFFFFFFFFu;
    stuck.again = 0xFFFFFFFFu;
    queue.Schedule(&stuck, 600);
    AssertCapture asserts;
    TestLogLines log;
    AgentTimerAdvance(WORLD_SYNC, 100);
    EXPECT_EQ(0u, asserts.count());
    EXPECT_TRUE(log.Saw(L"AgentTimer:"));
    size_t ran = 0;
    for (uint32_t id : runs)
        ran += id != 0xFFFFFFFFu;
    EXPECT_EQ(5000u, ran);                         // every one of them
    EXPECT_EQ(600u, AgentGetTime());
    stuck.again = 0;
    EXPECT_EQ(-1, AgentTimerAdvance(WORLD_SYNC, 5));
}

TEST_F(AgentTest, TimerSchedulePastTarget) {
    SetTime(2000);
    std::vector<uint32_t> runs;
    QueuesTimer late;
    late.runs = &runs;
    late.m_timerTie = 42;
    TestLogLines log;
    AgentTimerSchedule(&late, 1500);                // an item timer's server time, already past
    EXPECT_EQ(std::vector<uint32_t>({42}), runs);
    EXPECT_TRUE(log.Saw(L"AgentTimerSchedule: target 1500 before the time 2000"));
    QueuesTimer later;
    later.runs = &runs;
    later.m_timerTie = 43;
    AgentTimerSchedule(&later, 2100);
    EXPECT_TRUE(later.IsLinked());
    AgentTimerAdvance(WORLD_SYNC, 100);
    EXPECT_EQ(std::vector<uint32_t>({42, 43}), runs);
}

}  // namespace
