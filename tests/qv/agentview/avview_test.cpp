// The view base: turning, the distance fade, name labels and the ray tests.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avview.h"
#include "support/testsupport.h"
#include "tests/qv/agentview/avtest.h"
#include "tests/engine/event/eventtest.h"

namespace {

// These tests drive agent views directly and check what they do to their own state and what they
// tell the user interface. A recorder frame under a fresh root frame copies the label and
// view-destroyed messages into s_avViewHeard, so a test changes flags and then reads the messages
// in the order they were sent. Turning, fading and the ray tests send nothing here and are checked
// through return values and getters. The last two tests go through the view manager, whose
// registered views and stored masks have to be cleared again by hand.
struct AvViewHeard {
    unsigned msgId;
    std::vector<uint32_t> words;
};
std::vector<AvViewHeard> s_avViewHeard;

// Flattens a message to plain words so that a test can compare it with one vector. Label messages
// carry a pointer in param1, so the fields are copied here instead of keeping the pointer; the
// word order set here is the order the label test's expected lists rely on. Removal and
// destruction carry their two values in the parameters themselves.
int AvViewTestRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == AV_UI_LABEL_REMOVED || hdr->msgId == AV_UI_VIEW_DESTROYED) {
        s_avViewHeard.push_back({hdr->msgId, {(uint32_t)param1, (uint32_t)param2}});
        return 1;
    }
    if (hdr->msgId == AV_UI_LABEL_ADDED || hdr->msgId == AV_UI_LABEL_CHANGED) {
        const AvLabelMessage* m = (const AvLabelMessage*)param1;
        s_avViewHeard.push_back({hdr->msgId,
                                 {m->agentId, m->full, m->full2, (uint32_t)m->text, (uint32_t)m->priority, m->color,
                                  m->word, m->hover, (uint32_t)m->secondaryText, m->secondaryColor,
                                  m->secondaryWord}});
        return 1;
    }
    return 0;
}

// A view with no models whose label comes from public fields, so a test can change what GetLabel
// answers between two flag changes.
class AvViewTestView : public IAgentView {
public:
    explicit AvViewTestView(unsigned agentId) : IAgentView(agentId, AGENT_VIEW_TYPE_GADGET) {}
    bool CollectModels(bool, float, TArray<HGrModel>*) override { return false; }
    // The primary label offers an opaque and a half transparent colour, so the colour in a message
    // shows which of the two states was chosen. The secondary pointer may be null, and
    // secondaryAsked counts the calls that really wanted the second label.
    void GetLabel(Label* primary, Label* secondary) override {
        *primary = Label{label, alwaysFull, 0xFF00FF00u, 0x8000FF00u, 5};
        if (secondary) {
            ++secondaryAsked;
            *secondary = Label{77, 1, 0xFFFFFFFFu, 0, 6};
        }
    }
    // Writes the protected position and size directly, so no flag or movement code runs and a test
    // gets exactly the body it names.
    void Place(MathVec3 position, float radius, float height) {
        m_position = position;
        m_size[1][0] = radius;
        m_size[1][1] = height;
    }
    uint32_t label = 1234;
    uint32_t alwaysFull = 0;
    int secondaryAsked = 0;
};

// The recorder is a child of m_root, so destroying the root in TearDown also ends the recording
// before the next test builds its own frames.
class QvAvView : public ::testing::Test {
protected:
    void SetUp() override {
        AvTestResetSelection();
        s_avViewHeard.clear();
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, AvViewTestRecorder, nullptr, L"AvViewRecorder");
        FrameRegisterMessage(recorder, AV_UI_LABEL_ADDED);
        FrameRegisterMessage(recorder, AV_UI_LABEL_REMOVED);
        FrameRegisterMessage(recorder, AV_UI_LABEL_CHANGED);
        FrameRegisterMessage(recorder, AV_UI_VIEW_DESTROYED);
    }
    void TearDown() override {
        // The cinematic flag belongs to the manager and not to a view. The last distance case
        // leaves it set, so it has to be cleared for the tests that follow.
        ManagerClearFlags(MANAGER_FLAG_CINEMATIC);
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        s_avViewHeard.clear();
    }
    EventTestContext m_context;
    unsigned m_root = 0;
};

}  // namespace

TEST_F(QvAvView, TurningSpeedAndSnap) {
    const float pi = 3.14159265f;
    struct {
        float targetAngle, elapsed, expected;
        unsigned flag;
    } cases[] = {
        {pi / 2, 1.0f / 60, 1.0f / 6, AV_FLAG_TURN_POSITIVE},        // 90 degrees: 10 rad/s
        {-pi / 2, 1.0f / 60, -1.0f / 6, AV_FLAG_TURN_NEGATIVE},
        {0.5f, 1.0f / 60, 5.0f / 60, AV_FLAG_TURN_POSITIVE},          // at least 5 rad/s
        {0.5f, 1.0f, 0.5f, AV_FLAG_TURN_POSITIVE},                   // never past the target
        {0.01f, 0.0f, 0.01f, AV_FLAG_TURN_POSITIVE},                 // under one degree: at once
    };
    for (auto& c : cases) {
        // A new view for each case, because the expected angles are measured from facing 0 with no
        // turn bits set.
        AvViewTestView view(0);
        // The target is passed as a direction vector. For 90 degrees the step is 10 rad/s for 1/60
        // s, which is 0.1667 rad; for 0.5 rad the lower limit of 5 rad/s gives 0.0833 rad.
        EXPECT_TRUE(view.TurnTowards(cosf(c.targetAngle), sinf(c.targetAngle), c.elapsed));
        EXPECT_NEAR(c.expected, view.FacingAngle(), 1e-4f) << c.targetAngle << " " << c.elapsed;
        EXPECT_EQ(c.flag, view.Flags() & (AV_FLAG_TURN_POSITIVE | AV_FLAG_TURN_NEGATIVE));
    }
    // Reached: no turn, both bits cleared; a zero vector faces +x.
    AvViewTestView view(0);
    // Ten seconds at 5 rad/s or more covers far more than the quarter turn, so this call lands on
    // the target and the next one finds nothing left to do.
    ASSERT_TRUE(view.TurnTowards(0.0f, 1.0f, 10.0f));
    EXPECT_FALSE(view.TurnTowards(0.0f, 1.0f, 0.1f));
    EXPECT_EQ(0u, view.Flags() & (AV_FLAG_TURN_POSITIVE | AV_FLAG_TURN_NEGATIVE));
    EXPECT_TRUE(view.TurnTowards(0.0f, 0.0f, 10.0f));
    EXPECT_NEAR(0.0f, view.FacingAngle(), 1e-6f);
    // The short way round across pi.
    AvViewTestView across(0);
    // The first call reaches 3.0. The direction of -3.0 equals 3.283, only 0.283 rad further on,
    // so one frame at 5 rad/s gives about 3.083, still below pi. Turning the long way would give
    // an angle under 3.0.
    across.TurnTowards(cosf(3.0f), sinf(3.0f), 10.0f);
    across.TurnTowards(cosf(-3.0f), sinf(-3.0f), 1.0f / 60);
    EXPECT_GT(across.FacingAngle(), 3.0f);
}

TEST_F(QvAvView, DistanceFade) {
    // The distance gives a factor that scales the maximum opacity: at 4850 it is 0.6, so 255
    // becomes 153 and 100 becomes 60. In cinematic mode the view's own maximum is ignored and 255
    // is used, unless SetCinematicFade(true) keeps it, as in the last case.
    struct {
        float distance;
        uint8_t maxOpacity;
        bool cinematic, keepFade;
        uint8_t expected;
    } cases[] = {
        {4000.0f, 255, false, false, 255}, {4850.0f, 255, false, false, 153}, {5000.0f, 255, false, false, 0},
        {5001.0f, 255, false, false, 0},   {4850.0f, 100, false, false, 60},  {4000.0f, 100, true, false, 255},
        {4850.0f, 100, true, false, 153},  {4000.0f, 100, true, true, 100},
    };
    for (auto& c : cases) {
        AvViewTestView view(0);
        view.SetMaxOpacity(c.maxOpacity);
        view.SetCinematicFade(c.keepFade);
        // Set or cleared for each case, since the flag would otherwise carry over from the case
        // before.
        if (c.cinematic)
            ManagerSetFlags(MANAGER_FLAG_CINEMATIC);
        else
            ManagerClearFlags(MANAGER_FLAG_CINEMATIC);
        view.UpdateFadeAt(c.distance);
        EXPECT_EQ(c.expected, view.Opacity()) << c.distance << " " << (int)c.maxOpacity << " " << c.cinematic;
    }
}

TEST_F(QvAvView, LabelsFollowTheFlags) {
    AvViewTestView view(0);
    // Near with the near-label mask: a proximity label, translucent.
    view.SetFlags(AV_FLAG_NEAR | AV_FLAG_NEAR_LABEL_MASK, true);
    ASSERT_EQ(1u, s_avViewHeard.size());
    EXPECT_EQ(AV_UI_LABEL_ADDED, s_avViewHeard[0].msgId);
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 1234, (uint32_t)-6, 0x8000FF00u, 5, 0, 0, 0, 0}), s_avViewHeard[0].words);
    // The cursor over it: priority -4, full, the secondary label asked.
    view.SetFlags(AV_FLAG_HOVER, true);
    ASSERT_EQ(2u, s_avViewHeard.size());
    EXPECT_EQ(AV_UI_LABEL_CHANGED, s_avViewHeard[1].msgId);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 1, 1234, (uint32_t)-4, 0xFF00FF00u, 5, 0x100, 77, 0xFFFFFFFFu, 6}),
              s_avViewHeard[1].words);
    EXPECT_EQ(1, view.secondaryAsked);
    // Targeted under the cursor: same priority and state, nothing sent.
    view.SetFlags(AV_FLAG_TARGETED, true);
    view.SetFlags(AV_FLAG_HOVER, false);
    ASSERT_EQ(3u, s_avViewHeard.size());
    EXPECT_EQ((uint32_t)-5, s_avViewHeard[2].words[4]);
    // Suppressed: removed; a forced refresh of a hidden label sends nothing.
    view.SetFlags(AV_FLAG_SUPPRESSED, true);
    ASSERT_EQ(4u, s_avViewHeard.size());
    EXPECT_EQ(AV_UI_LABEL_REMOVED, s_avViewHeard[3].msgId);
    // Equal old and new flags with force set: the force repeats a visible label but must not bring
    // back a suppressed one.
    view.RefreshLabel(view.Flags(), view.Flags(), true);
    EXPECT_EQ(4u, s_avViewHeard.size());
    // The near and targeted flags were left set during the suppression, so lifting it is enough to
    // make the label return as an added one.
    view.SetFlags(AV_FLAG_SUPPRESSED, false);
    ASSERT_EQ(5u, s_avViewHeard.size());
    EXPECT_EQ(AV_UI_LABEL_ADDED, s_avViewHeard[4].msgId);
    // A view without text shows no label; leaving 1500 units of the
    // reference point takes a proximity label away.
    AvViewTestView quiet(0);
    quiet.label = 0;
    quiet.SetFlags(AV_FLAG_HOVER, true);
    EXPECT_EQ(5u, s_avViewHeard.size());
    AvViewTestView leaving(0);
    // This view adds message 5 when it comes near and message 6 when it leaves, hence the total of
    // seven.
    leaving.SetFlags(AV_FLAG_NEAR | AV_FLAG_NEAR_LABEL_MASK, true);
    leaving.SetFlags(AV_FLAG_NEAR, false);
    ASSERT_EQ(7u, s_avViewHeard.size());
    EXPECT_EQ(AV_UI_LABEL_REMOVED, s_avViewHeard[6].msgId);
    s_avViewHeard.clear();
}

TEST_F(QvAvView, RayTests) {
    AvViewTestView view(0);
    // The body stands at x = 1000 and reaches from z = 0 to z = -100, since up is negative z. The
    // ray at z = -50 runs through its middle and enters at 1000 - 50 = 950.
    view.Place(MathVec3{1000.0f, 0.0f, 0.0f}, 50.0f, 100.0f);
    const float origin[3] = {0.0f, 0.0f, -50.0f};
    const float along[3] = {1.0f, 0.0f, 0.0f};
    // The distance goes in as the limit and comes out as the hit, so it must be set again before
    // each call.
    float distance = 5000.0f;
    ASSERT_TRUE(view.IntersectRay(origin, along, &distance));
    EXPECT_FLOAT_EQ(950.0f, distance);
    distance = 900.0f;
    EXPECT_FALSE(view.IntersectRay(origin, along, &distance));      // beyond the limit
    const float high[3] = {0.0f, 0.0f, -150.0f};
    distance = 5000.0f;
    EXPECT_FALSE(view.IntersectRay(high, along, &distance));         // over the top

    // Both side offsets, 60 and 90, lie outside the radius of 50, so the hit at 60 comes from the
    // tolerance and the miss at 90 shows that it is bounded. The third call aims straight at the
    // view but stops at 500 units.
    EXPECT_TRUE(view.IsNearRay(MathVec3{0.0f, 60.0f, -50.0f}, MathVec3{1.0f, 0.0f, 0.0f}, 5000.0f, 0.025f));
    EXPECT_FALSE(view.IsNearRay(MathVec3{0.0f, 90.0f, -50.0f}, MathVec3{1.0f, 0.0f, 0.0f}, 5000.0f, 0.025f));
    EXPECT_FALSE(view.IsNearRay(MathVec3{0.0f, 0.0f, -50.0f}, MathVec3{1.0f, 0.0f, 0.0f}, 500.0f, 0.025f));
    // A vertical ray answers false (no assertion).
    AssertCapture capture;
    // This ray runs down the view's own axis, so a plain intersection would hit it; the capture
    // checks that the refusal raises no assertion.
    EXPECT_FALSE(view.IsNearRay(MathVec3{1000.0f, 0.0f, -500.0f}, MathVec3{0.0f, 0.0f, 1.0f}, 5000.0f, 0.125f));
    EXPECT_EQ(0u, capture.count());
}

TEST_F(QvAvView, DestroyViewLeavesOtherViewsAndAlwaysTells) {
    ASSERT_TRUE(ManagerRegisterView(new AvViewTestView(8)));         // a gadget view
    // The call leaves the gadget view registered but still announces id 8, and it announces id 12
    // although no view has it. Listeners therefore can't take the message as proof that a view
    // existed.
    AgentViewDestroyView(8);
    EXPECT_NE(nullptr, ManagerFindAgent(8));
    AgentViewDestroyView(12);                                       // no view at all
    ASSERT_EQ(2u, s_avViewHeard.size());
    EXPECT_EQ(AV_UI_VIEW_DESTROYED, s_avViewHeard[0].msgId);
    EXPECT_EQ((std::vector<uint32_t>{8, 0}), s_avViewHeard[0].words);
    EXPECT_EQ((std::vector<uint32_t>{12, 0}), s_avViewHeard[1].words);
    // View 8 is still registered after the destroy call, so it is taken out here.
    ManagerRemoveAllViews();
}

TEST_F(QvAvView, LabelMasks) {
    AvViewTestView* view = new AvViewTestView(3);
    ASSERT_TRUE(ManagerRegisterView(view));
    AgentViewSetLabelMask(AGENT_VIEW_TYPE_GADGET);
    EXPECT_TRUE(view->Flags() & AV_FLAG_LABEL_MASK);
    ASSERT_EQ(1u, s_avViewHeard.size());
    EXPECT_EQ(AV_UI_LABEL_ADDED, s_avViewHeard[0].msgId);
    // The same mask again: no change, no message.
    AgentViewSetLabelMask(AGENT_VIEW_TYPE_GADGET);
    EXPECT_EQ(1u, s_avViewHeard.size());
    // A view registered later takes the stored masks.
    AgentViewSetNearLabelMask(AGENT_VIEW_TYPE_GADGET | AGENT_VIEW_TYPE_ITEM);
    AvViewTestView* later = new AvViewTestView(5);
    ASSERT_TRUE(ManagerRegisterView(later));
    EXPECT_EQ(AV_FLAG_LABEL_MASK | AV_FLAG_NEAR_LABEL_MASK,
              later->Flags() & (AV_FLAG_LABEL_MASK | AV_FLAG_NEAR_LABEL_MASK));
    // Mask 0 clears the bit everywhere: the labels go.
    s_avViewHeard.clear();
    AgentViewSetLabelMask(0);
    EXPECT_FALSE(view->Flags() & AV_FLAG_LABEL_MASK);
    EXPECT_FALSE(later->Flags() & AV_FLAG_LABEL_MASK);
    EXPECT_EQ(2u, s_avViewHeard.size());
    // Resets the stored near mask as well, otherwise views registered by a later test would start
    // with its bit set.
    AgentViewSetNearLabelMask(0);
    ManagerRemoveAllViews();
}
