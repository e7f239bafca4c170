// Targets: the automatic target by the filters, manual targets and their
// marks and rings, suppression, picking under the cursor and cycling.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "engine/gr/grtrans.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"
#include "tests/qv/agentview/avtest.h"

namespace {

std::vector<AvTargetMessage> s_avTargetHeard;

int AvTargetRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    if (hdr->msgId != AV_UI_TARGETS_CHANGED)
        return 0;
    s_avTargetHeard.push_back(*(const AvTargetMessage*)param1);
    return 1;
}

bool AvTargetSame(const AvTargetMessage& m, std::vector<uint32_t> words) {
    return std::vector<uint32_t>{m.shown, m.shownChanged, m.autoTarget, m.autoChanged, m.manual, m.manualChanged} ==
           words;
}

int s_avTargetFilter;   // the filters are only tested for presence

class QvAvTarget : public ::testing::Test {
protected:
    void SetUp() override {
        AvTestResetSelection();
        AvSelectInitialize();
        s_avTargetHeard.clear();
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, AvTargetRecorder, nullptr, L"AvTargetRecorder");
        FrameRegisterMessage(recorder, AV_UI_TARGETS_CHANGED);
        // The camera looks along +x from 1000 units back; the reference
        // point is the origin.
        AgentViewSetCameraPoints({-1000, 0, -50}, {0, 0, -50});
        ManagerSetReferencePoint({0, 0, 0});
    }
    void TearDown() override {
        ManagerRemoveAllViews();
        AvSelectShutdown();
        ManagerSetFocus(0, 0);
        AgentViewSetCameraPoints({0, 0, 0}, {0, 0, 0});
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        s_avTargetHeard.clear();
    }
    AvTestView* Add(unsigned agentId, unsigned type, MathVec3 position) {
        AvTestView* view = new AvTestView(agentId, type, position);
        EXPECT_TRUE(ManagerRegisterView(view));
        return view;
    }
    EventTestContext m_context;
    unsigned m_root = 0;
};

}  // namespace

TEST_F(QvAvTarget, FiltersChooseTheAutomaticTargetEverySecondFrame) {
    Add(1, AGENT_VIEW_TYPE_CHAR, {2000, 0, 0});         // scored, but beyond 1250
    AvTestView* closeView = Add(2, AGENT_VIEW_TYPE_GADGET, {150, 0, 0});
    AgentViewSetSelectFilter1(&s_avTargetFilter);
    EXPECT_EQ(0u, AgentViewGetAutoTarget());            // filter 2 not set yet
    AgentViewSetSelectFilter2(&s_avTargetFilter);       // re-selects at once
    EXPECT_EQ(2u, AgentViewGetAutoTarget());
    EXPECT_EQ(2u, AgentViewGetTarget());
    EXPECT_TRUE(closeView->Flags() & AV_FLAG_TARGETED);
    EXPECT_TRUE(closeView->HasRing());
    ASSERT_EQ(1u, s_avTargetHeard.size());
    EXPECT_TRUE(AvTargetSame(s_avTargetHeard[0], {2, 1, 2, 1, 0, 0}));
    EXPECT_FLOAT_EQ(0.2f, AvSelectGetStickiness());

    // Beyond 200 units it is dropped, but only when the frame count says.
    closeView->Place({300, 0, 0}, 20, 100);
    AvSelectUpdate(0.05f);          // countdown 0: re-selects
    EXPECT_EQ(0u, AgentViewGetAutoTarget());
    EXPECT_FALSE(closeView->Flags() & AV_FLAG_TARGETED);
    EXPECT_FALSE(closeView->HasRing());
    closeView->Place({100, 0, 0}, 20, 100);
    AvSelectUpdate(0.05f);          // 2 -> 1: nothing
    EXPECT_EQ(0u, AgentViewGetAutoTarget());
    AvSelectUpdate(0.05f);          // 1 -> 0: re-selects
    EXPECT_EQ(2u, AgentViewGetAutoTarget());
}

TEST_F(QvAvTarget, TheBestScoreWinsAndTheTargetSticks) {
    AvTestView* first = Add(1, AGENT_VIEW_TYPE_CHAR, {100, 0, 0});
    Add(2, AGENT_VIEW_TYPE_CHAR, {110, 0, 0});
    Add(3, AGENT_VIEW_TYPE_CHAR, {-100, 0, 0});         // behind the camera's direction
    AgentViewSetSelectFilter1(&s_avTargetFilter);
    EXPECT_EQ(1u, AgentViewGetAutoTarget());
    // A little worse than the other now, but within the stickiness.
    first->Place({120, 0, 0}, 20, 100);
    AvSelectReselect();
    EXPECT_EQ(1u, AgentViewGetAutoTarget());
    AvSelectUpdate(0.25f);          // the stickiness is spent
    EXPECT_EQ(2u, AgentViewGetAutoTarget());
    // A candidate on the reference point scores as straight ahead.
    Add(4, AGENT_VIEW_TYPE_CHAR, {0, 0, 0});
    AvSelectUpdate(0.25f);
    AvSelectUpdate(0.25f);
    EXPECT_EQ(4u, AgentViewGetAutoTarget());
}

TEST_F(QvAvTarget, ManualTargetsMarksAndRings) {
    AvTestView* a = Add(1, AGENT_VIEW_TYPE_CHAR, {100, 0, 0});
    AvTestView* b = Add(2, AGENT_VIEW_TYPE_GADGET, {200, 0, 0});
    AvSelectSetTargets(0, 1);
    EXPECT_TRUE(a->Flags() & AV_FLAG_TARGETED);
    AgentViewSetManualTarget(2);
    EXPECT_EQ(2u, AgentViewGetTarget());
    EXPECT_FALSE(a->Flags() & AV_FLAG_TARGETED);
    EXPECT_FALSE(a->HasRing());
    EXPECT_TRUE(a->Flags() & AV_FLAG_SECONDARY);        // the automatic target, marked
    EXPECT_TRUE(b->Flags() & AV_FLAG_TARGETED);
    ASSERT_EQ(2u, s_avTargetHeard.size());
    EXPECT_TRUE(AvTargetSame(s_avTargetHeard[1], {2, 1, 1, 0, 2, 1}));
    // The manual target equal to the automatic one: no mark.
    AgentViewSetManualTarget(1);
    EXPECT_FALSE(a->Flags() & AV_FLAG_SECONDARY);
    EXPECT_TRUE(a->Flags() & AV_FLAG_TARGETED);

    // Hovering the target keeps its targeted ring; leaving it too.
    HMapOverlay ring = a->Ring();
    ASSERT_NE(nullptr, ring);
    AgentViewSetCursorAgent(1);
    EXPECT_EQ(1u, AgentViewGetCursorAgent());
    EXPECT_EQ(ring, a->Ring());
    AgentViewSetCursorAgent(2);
    EXPECT_EQ(ring, a->Ring());
    EXPECT_TRUE(b->HasRing());                          // the hover ring
    // Untargeted while hovered: the hover ring comes back.
    AgentViewSetCursorAgent(1);
    AgentViewSetManualTarget(2);
    AvSelectSetTargets(2, 0);
    EXPECT_FALSE(a->Flags() & AV_FLAG_TARGETED);
    EXPECT_TRUE(a->HasRing());
    EXPECT_NE(ring, a->Ring());

    // A target without a view asserts and changes nothing.
    AssertCapture capture;
    AgentViewSetManualTarget(9);
    EXPECT_TRUE(capture.saw("!(manualAgentId && !ManagerFindAgent(manualAgentId))"));
    EXPECT_EQ(2u, AgentViewGetManualTarget());
}

TEST_F(QvAvTarget, RemovedTargetsAndSuppression) {
    Add(1, AGENT_VIEW_TYPE_CHAR, {100, 0, 0});
    AvTestView* b = Add(2, AGENT_VIEW_TYPE_GADGET, {200, 0, 0});
    AgentViewSetManualTarget(1);
    AgentViewSetCursorAgent(2);
    // Suppression clears the targets and brings them back.
    AgentViewSelectionDisable();
    EXPECT_EQ(0u, AgentViewGetTarget());
    EXPECT_EQ(0u, AgentViewGetCursorAgent());
    EXPECT_FALSE(b->Flags() & AV_FLAG_HOVER);
    AgentViewSetManualTarget(2);                        // ignored while suppressed
    EXPECT_EQ(0u, AgentViewGetManualTarget());
    AgentViewSelectionEnable();
    EXPECT_EQ(1u, AgentViewGetManualTarget());
    EXPECT_EQ(2u, AgentViewGetCursorAgent());
    EXPECT_TRUE(b->Flags() & AV_FLAG_HOVER);
    // A character view that goes while it is the manual target is
    // remembered and targeted again when it comes back.
    ManagerRemoveView(ManagerFindAgent(1));
    EXPECT_EQ(0u, AgentViewGetManualTarget());
    Add(1, AGENT_VIEW_TYPE_CHAR, {100, 0, 0});
    AvSelectOnViewCreated(1);
    EXPECT_EQ(1u, AgentViewGetManualTarget());
    // The cursor agent's view going clears the cursor agent.
    ManagerRemoveView(b);
    EXPECT_EQ(0u, AgentViewGetCursorAgent());
}

TEST_F(QvAvTarget, PickingByRayWithTheNearLimit) {
    // The renderer's matrices: a 90-degree frustum from the eye along +x.
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    const GrRect unit = {-10000, -10000, 10000, 10000};
    GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
    GrTransformFrustum(GR_TRANSFORM_PROJECTION, &unit, 10000);
    // High above any ground a map left open might have (z down).
    const MathVec3 eye = {-1000, 0, -3050}, target = {0, 0, -3050}, up = {0, 0, -1};
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);

    AvTestView* farView = Add(1, AGENT_VIEW_TYPE_CHAR, {0, 0, -3000});
    AvTestView* closeView = Add(2, AGENT_VIEW_TYPE_CHAR, {-600, 0, -3000});
    AvTestView* hidden = Add(3, AGENT_VIEW_TYPE_CHAR, {-300, 0, -3000});
    AvTestView* focus = Add(4, AGENT_VIEW_TYPE_GADGET, {-850, 0, -3000});
    ManagerMarkVisible(farView);
    ManagerMarkVisible(closeView);
    ManagerMarkVisible(focus);
    (void)hidden;           // not reached by this frame's visibility query
    const MathVec2 centre = {0, 0};
    // No focus agent: nothing nearer than 500 units counts.
    EXPECT_EQ(1u, AgentViewPickAgent(AGENT_VIEW_TYPE_CHAR, centre));
    EXPECT_TRUE(farView->Flags() & AV_FLAG_UNDER_RAY);
    EXPECT_TRUE(closeView->Flags() & AV_FLAG_UNDER_RAY);
    // The focus 158 units away: the limit is 142 units.
    ManagerSetFocus(4, 0);
    EXPECT_EQ(2u, AgentViewPickAgent(AGENT_VIEW_TYPE_CHAR, centre));
    // A weight adds 200 units a step.
    closeView->weight = 4.0f;
    EXPECT_EQ(1u, AgentViewPickAgent(AGENT_VIEW_TYPE_CHAR, centre));
    EXPECT_EQ(0u, AgentViewPickAgent(AGENT_VIEW_TYPE_ITEM, centre));
    // The ray leaves the views: their highlight goes.
    const MathVec2 corner = {0.9f, 0.9f};
    EXPECT_EQ(0u, AgentViewPickAgent(AGENT_VIEW_TYPE_CHAR, corner));
    EXPECT_FALSE(farView->Flags() & AV_FLAG_UNDER_RAY);
    EXPECT_FALSE(closeView->Flags() & AV_FLAG_UNDER_RAY);
    EXPECT_EQ(0u, ManagerUnderRay().Count());
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
}

TEST_F(QvAvTarget, CyclingVisitsInRisingScoreAndWraps) {
    AvTestView* focus = Add(9, AGENT_VIEW_TYPE_GADGET, {0, 0, 0});
    focus->Face(0.0f);
    Add(1, AGENT_VIEW_TYPE_CHAR, {600, 0, 0});          // score 600
    Add(2, AGENT_VIEW_TYPE_CHAR, {0, 300, 0});          // 300 + 90 degrees: 305
    Add(3, AGENT_VIEW_TYPE_CHAR, {300, 0, 0});          // 300
    Add(4, AGENT_VIEW_TYPE_CHAR, {5000, 0, 0});         // beyond 4500: never
    EXPECT_EQ(0u, AgentViewPickNearest(AGENT_VIEW_TYPE_CHAR));     // no focus view
    ManagerSetFocus(9, 0);
    EXPECT_EQ(3u, AgentViewPickNearest(AGENT_VIEW_TYPE_CHAR));
    EXPECT_EQ(3u, AgentViewGetManualTarget());
    std::vector<unsigned> order;
    for (int i = 0; i < 4; ++i)
        order.push_back(AgentViewPickNext(AGENT_VIEW_TYPE_CHAR));
    EXPECT_EQ((std::vector<unsigned>{2, 1, 3, 2}), order);
    EXPECT_EQ(2u, AgentViewGetManualTarget());
    EXPECT_EQ(3u, AgentViewPickPrevious(AGENT_VIEW_TYPE_CHAR));
    // A removed view leaves the cycle; the next one takes its place.
    ManagerRemoveView(ManagerFindAgent(3));
    EXPECT_EQ(1u, AgentViewPickNext(AGENT_VIEW_TYPE_CHAR));
    // Another mask starts again.
    EXPECT_EQ(0u, AgentViewPickNext(AGENT_VIEW_TYPE_ITEM));
    AgentViewClearPick();
    EXPECT_EQ(0u, AgentViewGetManualTarget());
}
