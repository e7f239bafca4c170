// The view table: grown to the agent id + 1, trimmed on removal, bounded by
// the agent-id limit; lookups by type.
#include <gtest/gtest.h>

#include "engine/agent/agent.h"
#include <vector>

#include "qv/agentview/avapi.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avshadow.h"
#include "qv/agentview/avtrigger.h"
#include "support/testsupport.h"
#include "tests/qv/agentview/avtest.h"

namespace {

// A view that makes the manager's calls countable. The flush counter lives in the test, so it can
// be read after the view has been removed without touching the view; updated sums the elapsed time
// passed to Update.
class AvManagerTestView : public IAgentView {
public:
    AvManagerTestView(unsigned agentId, unsigned type, int* flushes) : IAgentView(agentId, type), m_flushes(flushes) {}
    bool CollectModels(bool, float, TArray<HGrModel>*) override { return false; }
    void FlushActions() override { ++*m_flushes; }
    void Update(float elapsed) override { updated += elapsed; }
    int* m_flushes;
    float updated = 0.0f;
};

}  // namespace

TEST(QvAvManager, TableGrowsToTheAgentAndTrimsOnRemoval) {
    int flushes = 0;
    // The table is shared by the whole process, so a view left behind by another test would spoil
    // the counts below.
    ASSERT_EQ(0u, ManagerTableCount());
    IAgentView* five = new AvManagerTestView(5, AGENT_VIEW_TYPE_CHAR, &flushes);
    ASSERT_TRUE(ManagerRegisterView(five));
    // Agent 5 needs slot 5, so the table has 6 entries, and slots 0 to 4 exist but are empty.
    EXPECT_EQ(6u, ManagerTableCount());
    for (unsigned id = 0; id < 5; ++id)
        EXPECT_EQ(nullptr, ManagerFindAgent(id)) << id;
    EXPECT_EQ(five, ManagerFindAgent(5));
    // One past the end and the largest id must both give null instead of reading outside the
    // table.
    EXPECT_EQ(nullptr, ManagerFindAgent(6));
    EXPECT_EQ(nullptr, ManagerFindAgent(0xFFFFFFFFu));
    EXPECT_EQ(five, ManagerFindCharAgent(5));
    // A lookup by type gives null when the agent has a view of another type.
    EXPECT_EQ(nullptr, ManagerFindItemAgent(5));

    IAgentView* two = new AvManagerTestView(2, AGENT_VIEW_TYPE_ITEM, &flushes);
    ASSERT_TRUE(ManagerRegisterView(two));
    EXPECT_EQ(two, ManagerFindItemAgent(2));
    EXPECT_EQ(nullptr, ManagerFindGadgetAgent(2));
    ManagerRemoveView(five);
    // Trimming runs down to the last slot in use: with 5 gone, slots 5, 4 and 3 are dropped and
    // agent 2 keeps the count at 3. Removing agent 2 also drops the empty slots 1 and 0.
    EXPECT_EQ(3u, ManagerTableCount());
    ManagerRemoveView(two);
    EXPECT_EQ(0u, ManagerTableCount());
    // One flush for each removed view.
    EXPECT_EQ(2, flushes);
}

TEST(QvAvManager, ViewsWithoutAUsableIdAreRefused) {
    int flushes = 0;
    // The lowest id, the first one past the range and the largest value. For the last, id + 1
    // wraps to 0 in 32 bits, so the refusal cannot rest on the grown size alone.
    const unsigned ids[] = {0, AGENT_ID_LIMIT, 0xFFFFFFFFu};
    for (unsigned id : ids) {
        // A refused view stays with its caller, so it can live on the stack here.
        AvManagerTestView view(id, AGENT_VIEW_TYPE_GADGET, &flushes);
        EXPECT_FALSE(ManagerRegisterView(&view)) << id;
        EXPECT_EQ(0u, ManagerTableCount()) << id;
    }
    IAgentView* first = new AvManagerTestView(3, AGENT_VIEW_TYPE_GADGET, &flushes);
    ASSERT_TRUE(ManagerRegisterView(first));
    // A second view for an occupied agent is refused, and the first keeps its slot.
    AvManagerTestView second(3, AGENT_VIEW_TYPE_GADGET, &flushes);
    EXPECT_FALSE(ManagerRegisterView(&second));
    EXPECT_EQ(first, ManagerFindAgent(3));
    ManagerRemoveAllViews();
    EXPECT_EQ(0u, ManagerTableCount());
}

TEST(QvAvManager, AlertCountStopsAtZero) {
    EXPECT_FALSE(ManagerAnyAlert());
    ManagerAlertAdd();
    ManagerAlertAdd();
    ManagerAlertRelease();
    // Two adds and one release leave a count of 1, so the alert still stands.
    EXPECT_TRUE(ManagerAnyAlert());
    ManagerAlertRelease();
    EXPECT_FALSE(ManagerAnyAlert());
    AssertCapture capture;
    ManagerAlertRelease();
    EXPECT_TRUE(capture.saw("s_refCountAlert"));
    ManagerAlertAdd();
    EXPECT_TRUE(ManagerAnyAlert());     // back to 1, not to 0 from -1
    ManagerAlertRelease();
    EXPECT_FALSE(ManagerAnyAlert());
}

TEST(QvAvManager, EnumerationAndTypeQueries) {
    int flushes = 0;
    // Registered as 9, 3, 6 on purpose: the results are compared without sorting, so the
    // enumeration has to come out in ascending agent id, as in {3, 6}.
    ASSERT_TRUE(ManagerRegisterView(new AvManagerTestView(9, AGENT_VIEW_TYPE_CHAR, &flushes)));
    ASSERT_TRUE(ManagerRegisterView(new AvManagerTestView(3, AGENT_VIEW_TYPE_ITEM, &flushes)));
    ASSERT_TRUE(ManagerRegisterView(new AvManagerTestView(6, AGENT_VIEW_TYPE_GADGET, &flushes)));
    struct { unsigned mask; std::vector<unsigned> agents; } cases[] = {
        {AGENT_VIEW_TYPE_CHAR, {9}},
        {AGENT_VIEW_TYPE_ITEM | AGENT_VIEW_TYPE_GADGET, {3, 6}},
        {0x1, {9}},                 // a bit of the character code
        {0x800, {}},
    };
    for (auto& c : cases) {
        TArray<unsigned> agents;
        AgentViewEnumAgents(c.mask, &agents);
        EXPECT_EQ(c.agents, std::vector<unsigned>(agents.begin(), agents.end())) << c.mask;
    }
    EXPECT_EQ(AGENT_VIEW_TYPE_GADGET, AgentViewGetType(6));
    EXPECT_EQ(0u, AgentViewGetType(7));
    EXPECT_TRUE(AgentViewTestFlag(3, AGENT_VIEW_TYPE_ITEM));
    EXPECT_FALSE(AgentViewTestFlag(3, AGENT_VIEW_TYPE_CHAR));
    // Without a view the answer is false even for a mask with all bits set.
    EXPECT_FALSE(AgentViewTestFlag(7, 0xFFFFFFFFu));
    // A view alone does not make an agent valid: the agent engine has none.
    EXPECT_FALSE(AgentViewIsAgentValid(9));
    ManagerRemoveAllViews();
}

TEST(QvAvManager, CinematicModeSuppressesSelectionAndShadows) {
    AvTestResetSelection();
    unsigned mode = AvShadowGetMode();
    // Mode 3 differs from the 1 that the cinematic mode imposes, so the check after
    // AgentViewResetAll shows that the earlier mode came back. The mode found at the start is put
    // back at the end.
    AvShadowSetMode(3);
    ASSERT_TRUE(ManagerSelectionEnabled());
    AgentViewEnterCinematic();
    EXPECT_TRUE(AgentViewIsCinematicMode());
    EXPECT_FALSE(ManagerSelectionEnabled());
    EXPECT_EQ(1u, AvShadowGetMode());
    AgentViewResetAll();
    EXPECT_FALSE(AgentViewIsCinematicMode());
    EXPECT_TRUE(ManagerSelectionEnabled());
    EXPECT_EQ(3u, AvShadowGetMode());
    AvShadowSetMode(mode);
}

TEST(QvAvManager, FrameUpdateRunsTriggersAndViews) {
    int flushes = 0;
    AvManagerTestView* view = new AvManagerTestView(2, AGENT_VIEW_TYPE_CHAR, &flushes);
    ASSERT_TRUE(ManagerRegisterView(view));
    // The trigger clock is shared between tests and has to start at 0 for the exact values below;
    // it is reset again at the end.
    AvTriggerReset();
    AgentViewUpdate(0.0f);      // nothing at all
    EXPECT_EQ(0.0f, view->updated);
    EXPECT_EQ(0.0, AvTriggerGetClock());
    AgentViewUpdate(0.25f);
    // 0.25 is exact in binary, so both the float sum and the double clock can be compared for
    // equality.
    EXPECT_EQ(0.25f, view->updated);
    EXPECT_EQ(0.25, AvTriggerGetClock());
    ManagerRemoveAllViews();
    AvTriggerReset();
}

TEST(QvAvManager, SuppressionCountsAndMarksViews) {
    AvTestResetSelection();
    int flushes = 0;
    IAgentView* view = new AvManagerTestView(4, AGENT_VIEW_TYPE_ITEM, &flushes);
    ASSERT_TRUE(ManagerRegisterView(view));
    // Two disables, two enables: enabled again, the mark gone.
    AgentViewSelectionDisable();
    EXPECT_TRUE(view->Flags() & AV_FLAG_SUPPRESSED);
    AgentViewSelectionDisable();
    AgentViewSelectionEnable();
    EXPECT_FALSE(ManagerSelectionEnabled());
    EXPECT_TRUE(view->Flags() & AV_FLAG_SUPPRESSED);
    AgentViewSelectionEnable();
    EXPECT_TRUE(ManagerSelectionEnabled());
    EXPECT_FALSE(view->Flags() & AV_FLAG_SUPPRESSED);
    // Enable, then disable: enabled throughout, never marked.
    AgentViewSelectionEnable();
    AgentViewSelectionDisable();
    EXPECT_TRUE(ManagerSelectionEnabled());
    EXPECT_FALSE(view->Flags() & AV_FLAG_SUPPRESSED);
    // A view made while suppressed starts marked.
    AgentViewSelectionDisable();
    // This view is never registered, so its mark can only come from its construction, not from a
    // pass over the table.
    AvManagerTestView late(0, AGENT_VIEW_TYPE_ITEM, &flushes);
    EXPECT_TRUE(late.Flags() & AV_FLAG_SUPPRESSED);
    AgentViewSelectionEnable();
    EXPECT_TRUE(ManagerSelectionEnabled());
    ManagerRemoveAllViews();
}
