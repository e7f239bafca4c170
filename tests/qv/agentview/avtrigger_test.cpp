// View triggers: order of firing, the fire time on the trigger clock,
// cancelling from inside a receiver, triggers of agents without a view,
// shutdown; the action and effect records' links.
#include <gtest/gtest.h>

#include <vector>

#include "qv/agentview/avmanager.h"
#include "qv/agentview/avtrigger.h"
#include "support/testsupport.h"

namespace {

std::vector<uint32_t> s_avTriggerFired;

void AvTriggerTestRecord(AvTrigger* trigger) {
    s_avTriggerFired.push_back(trigger->value);
}

void AvTriggerTestCancelSelf(AvTrigger* trigger) {
    s_avTriggerFired.push_back(trigger->value);
    AvTriggerCancel(trigger);
}

// Creates a trigger due now: it fires in the same update.
void AvTriggerTestChain(AvTrigger* trigger) {
    s_avTriggerFired.push_back(trigger->value);
    if (trigger->value < 3)
        AvTriggerCreateWithProc(1, 0.0f, trigger->value + 1, nullptr, AvTriggerTestChain);
}

class AvTriggerTestView : public IAgentView {
public:
    explicit AvTriggerTestView(unsigned agentId) : IAgentView(agentId, AGENT_VIEW_TYPE_GADGET) {}
    bool CollectModels(bool, float, TArray<HGrModel>*) override { return false; }
    void OnTrigger(CTrigger* trigger) override {
        seen.push_back(trigger->type);
        EXPECT_EQ(1u, trigger->fired);
    }
    std::vector<unsigned> seen;
};

class QvAvTrigger : public ::testing::Test {
protected:
    void SetUp() override {
        AvTriggerReset();
        s_avTriggerFired.clear();
    }
    void TearDown() override {
        AvTriggerShutdown();
        AvActionPoolsClear();
        ManagerRemoveAllViews();
        AvTriggerReset();
    }
};

}  // namespace

TEST_F(QvAvTrigger, DueTriggersFireInTimeOrderAndEqualTimesInCreationOrder) {
    AvTriggerCreateWithProc(1, 0.75f, 4, nullptr, AvTriggerTestRecord);
    AvTriggerCreateWithProc(1, 0.25f, 1, nullptr, AvTriggerTestRecord);
    AvTriggerCreateWithProc(1, 0.5f, 3, nullptr, AvTriggerTestRecord);
    AvTriggerCreateWithProc(1, 0.25f, 2, nullptr, AvTriggerTestRecord);
    AvTriggerUpdate(0.125f);
    EXPECT_TRUE(s_avTriggerFired.empty());
    AvTriggerUpdate(0.375f);    // clock 0.5: a time equal to the clock is due
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3}), s_avTriggerFired);
    EXPECT_EQ(1u, AvTriggerCount());
    EXPECT_DOUBLE_EQ(0.5, AvTriggerGetClock());
}

TEST_F(QvAvTrigger, FireTimeIsTheClockAsFloatPlusTheDelay) {
    AvTriggerUpdate(0.1f);
    AvTriggerUpdate(0.2f);
    double clock = (double)0.1f + (double)0.2f;
    ASSERT_DOUBLE_EQ(clock, AvTriggerGetClock());
    AvTrigger* trigger = AvTriggerCreateWithProc(1, 2.0f, 0, nullptr, nullptr);
    ASSERT_NE(nullptr, trigger);
    EXPECT_EQ((float)clock + 2.0f, trigger->FireTime());
    EXPECT_EQ(0u, trigger->fired);
    EXPECT_EQ(0u, trigger->agentId);
    // Reset starts the clock again at 0; queued triggers keep their times.
    AvTriggerReset();
    EXPECT_EQ(0.0, AvTriggerGetClock());
}

TEST_F(QvAvTrigger, ReceiversMayCreateAndCancelWhileTheUpdateRuns) {
    // A chain whose receivers create triggers due at once: the top is read
    // again after each firing.
    AvTriggerUpdate(0.5f);
    AvTriggerCreateWithProc(1, 0.0f, 1, nullptr, AvTriggerTestChain);
    AvTriggerUpdate(0.0f);
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3}), s_avTriggerFired);
    EXPECT_EQ(0u, AvTriggerCount());

    // Cancelling itself leaves the trigger to the firing code, which frees
    // it once: two new triggers get two different blocks.
    s_avTriggerFired.clear();
    TList<AvTrigger> owned(LINK_OFFSET(AvTrigger, ownerLink));
    AvTrigger* self = AvTriggerCreateWithProc(1, 0.25f, 7, nullptr, AvTriggerTestCancelSelf);
    owned.LinkTail(self);
    AvTriggerUpdate(0.25f);
    EXPECT_EQ((std::vector<uint32_t>{7}), s_avTriggerFired);
    EXPECT_TRUE(owned.IsEmpty());
    AvTrigger* a = AvTriggerCreateWithProc(1, 1.0f, 0, nullptr, nullptr);
    AvTrigger* b = AvTriggerCreateWithProc(1, 1.0f, 0, nullptr, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(2u, AvTriggerCount());

    // Cancelling a queued trigger frees it unfired; Fire fires at once.
    AvTriggerCancel(a);
    EXPECT_EQ(1u, AvTriggerCount());
    AvTrigger* now = AvTriggerCreateWithProc(1, 100.0f, 9, nullptr, AvTriggerTestRecord);
    AvTriggerFire(now);
    EXPECT_EQ((std::vector<uint32_t>{7, 9}), s_avTriggerFired);
    EXPECT_EQ(b, AvTriggerTop());
}

TEST_F(QvAvTrigger, AgentTriggersReachTheViewOrNothing) {
    AvTriggerTestView* view = new AvTriggerTestView(4);
    ASSERT_TRUE(ManagerRegisterView(view));
    AvTriggerCreateForAgent(TRIGGER_TYPE_GHOST_DESTROY_START, 0.25f, 0, nullptr, 4);
    AvTriggerCreateForAgent(TRIGGER_TYPE_GHOST_DESTROY_FINAL, 0.25f, 0, nullptr, 5);  // no view
    AvTriggerCreateForAgent(TRIGGER_TYPE_SEQUENCE_CHANGE, 0.5f, 0, nullptr, 4);
    AvTriggerUpdate(1.0f);
    EXPECT_EQ((std::vector<unsigned>{TRIGGER_TYPE_GHOST_DESTROY_START, TRIGGER_TYPE_SEQUENCE_CHANGE}), view->seen);
    EXPECT_EQ(0u, AvTriggerCount());
}

TEST_F(QvAvTrigger, ShutdownFreesWithoutFiring) {
    TList<AvTrigger> owned(LINK_OFFSET(AvTrigger, ownerLink));
    for (uint32_t i = 0; i < 40; ++i)
        owned.LinkTail(AvTriggerCreateWithProc(1, 0.25f * (float)(i % 5), i, nullptr, AvTriggerTestRecord));
    AvTriggerShutdown();
    EXPECT_EQ(0u, AvTriggerCount());
    EXPECT_TRUE(owned.IsEmpty());
    AvTriggerUpdate(10.0f);
    EXPECT_TRUE(s_avTriggerFired.empty());
}

TEST(QvAvActionPool, LinksOfActionsEffectsAndTriggers) {
    AvTriggerReset();
    IAgentView::ActionChar* action = AvActionCharAlloc();
    ASSERT_NE(nullptr, action);
    EXPECT_FALSE(action->queueLink.IsLinked());
    EXPECT_TRUE(action->effects.IsEmpty());
    EXPECT_EQ(0u, action->payload[5]);
    IAgentView::EffectChar* e1 = AvEffectCharAlloc();
    IAgentView::EffectChar* e2 = AvEffectCharAlloc();
    ASSERT_TRUE(e1 && e2);
    action->effects.LinkTail(e1);
    action->effects.LinkTail(e2);
    TList<IAgentView::EffectChar> queue(LINK_OFFSET(IAgentView::EffectChar, queueLink));
    queue.LinkTail(e1);
    queue.LinkTail(e2);

    // A fired trigger lets go of its actions without freeing them.
    AvTrigger* trigger = AvTriggerCreateWithProc(1, 0.0f, 0, nullptr, nullptr);
    trigger->actions.LinkTail(action);
    AvTriggerFire(trigger);
    EXPECT_FALSE(action->triggerLink.IsLinked());
    EXPECT_EQ(2u, action->effects.Count());

    // Freeing an action lets go of its anchored effects, which stay queued.
    AvActionCharFree(action);
    EXPECT_FALSE(e1->effectLink.IsLinked());
    EXPECT_FALSE(e2->effectLink.IsLinked());
    EXPECT_EQ(2u, queue.Count());
    AvEffectCharFree(e1);
    EXPECT_EQ(e2, queue.Head());
    AvEffectCharFree(e2);
    EXPECT_TRUE(queue.IsEmpty());
    AvTriggerShutdown();
    AvActionPoolsClear();
}
