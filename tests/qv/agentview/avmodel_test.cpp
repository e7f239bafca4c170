// Views with models on the real device: the size records, the scale, the
// action points, ground alignment and the lean of file flag 0x8, the
// deferred release; the animation functions that read models (variants,
// event times, durations, action points, the set of a model's file).
#include <gtest/gtest.h>

#include <math.h>

#include "engine/map/map.h"
#include "engine/model/mdlapi.h"
#include "qv/agentview/avanim.h"
#include "qv/agentview/avmanager.h"
#include "tests/engine/event/eventtest.h"
#include "tests/engine/model/mdltest.h"
#include "tests/qv/agentview/avtest.h"

namespace {

class AvModelTestView : public AvTestView {
public:
    using AvTestView::AvTestView;
    void SetNormal(MathVec3 n) { m_groundNormal = n; }
    void Orientation(MathVec3* forward, MathVec3* up) const { Orient(forward, up); }
};

const uint32_t AV_MODEL_KEY = 0x5F19F6F2;

class QvAvModel : public MdlModelTest {
protected:
    void SetUp() override {
        MdlModelTest::SetUp();
        m_events = new EventTestContext;
        ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
    }
    void TearDown() override {
        ManagerRemoveAllViews();
        ManagerUpdateViews(0.01f);      // closes what was released
        AvAnimCacheShutdown();
        MapClose();
        delete m_events;
        MdlModelTest::TearDown();
    }
    // Two sequences of one id (variants), a third of another id with an
    // event, three size records and an action point.
    TestMdlFile File(uint32_t classFlags) {
        TestMdlFile f = Drawable({AV_MODEL_KEY});
        f.skeleton.attachments[0].pos[0] = 7;
        f.skeleton.attachments[0].pos[2] = -30;
        f.skeleton.classFlags = classFlags;
        f.skeleton.cylinders = {{0, 36, 72, 0}, {1, 20, 50, 10}, {2, 10, 20, 2}};
        TestMdlSequence a, b, c;
        a.id = b.id = 0x1234;
        c.id = 0x5678;
        c.start = 0;
        c.end = 250000;
        c.firstEvent = 0;
        c.endEvent = 2;
        f.skeleton.sequences = {a, b, c};
        f.skeleton.eventTimes = {50000, 120000};
        f.skeleton.eventKinds = {3, 9};
        return f;
    }
    EventTestContext* m_events = nullptr;
};

}  // namespace

TEST_F(QvAvModel, SizesScaleActionPointsAndRelease) {
    HModel model = Create(File(0));
    ASSERT_NE(nullptr, model);
    AvModelTestView* view = new AvModelTestView(3, AGENT_VIEW_TYPE_GADGET, {10, 20, 0}, 0, 0);
    ASSERT_TRUE(ManagerRegisterView(view));
    view->SetModel(model);
    HandleClose(model);                     // the view holds its own
    ASSERT_NE(nullptr, view->Model());
    EXPECT_EQ(20.0f, view->Radius());       // a of record 1
    EXPECT_EQ(40.0f, view->Height());       // b - c of record 1
    view->SetScale(2.0f, true);
    EXPECT_EQ(40.0f, view->Radius());
    EXPECT_EQ(80.0f, view->Height());
    view->SetScale(0.0f, true);             // 0 is 1
    EXPECT_EQ(20.0f, view->Radius());

    // Without flag 0x2 the action point is the middle of the view.
    MathVec3 point;
    const float ground = view->Position().z;
    view->GetActionPoint(AV_MODEL_KEY, &point);
    EXPECT_EQ(10.0f, point.x);
    EXPECT_EQ(ground - 20.0f, point.z);
    view->SetFlags(AV_FLAG_PICKABLE, true);
    MathVec3 fromModel;
    ASSERT_TRUE(AvUtilGetActionPoint(view->Model(), AV_MODEL_KEY, &fromModel));
    view->GetActionPoint(AV_MODEL_KEY, &point);
    EXPECT_EQ(fromModel.x, point.x);
    EXPECT_EQ(fromModel.z, point.z);
    view->GetActionPoint(0x1111, &point);   // a key the model lacks
    EXPECT_EQ(ground - 20.0f, point.z);

    // A released model closes at the next update, not before.
    view->ReleaseModel();
    EXPECT_EQ(nullptr, view->Model());
    EXPECT_EQ(1u, ManagerDeferredCount());
    ManagerUpdateViews(0.01f);
    EXPECT_EQ(0u, ManagerDeferredCount());
    AssertCapture capture;
    view->ReleaseModel();
    EXPECT_TRUE(capture.saw("m_model"));
}

TEST_F(QvAvModel, GroundAlignmentAndTheLeanOfFileFlag8) {
    const MathVec3 slope = {0.6f, 0.0f, -0.8f};     // rising along the facing
    const MathVec3 side = {0.0f, 0.6f, -0.8f};      // rising across it
    struct {
        uint32_t classFlags;
        bool aligned;
        MathVec3 normal, up, forward;
    } cases[] = {
        {0, false, slope, {0, 0, -1}, {1, 0, 0}},               // upright
        {0, true, side, side, {0.8f, 0, 0.6f} },                // along the normal
        {0x8, false, slope, slope, {0.8f, 0, 0.6f}},            // lean along the facing
        {0x8, false, side, {0, 0, -1}, {1, 0, 0}},              // never sideways
    };
    for (auto& c : cases) {
        HModel model = Create(File(c.classFlags));
        ASSERT_NE(nullptr, model);
        AvModelTestView view(0, AGENT_VIEW_TYPE_GADGET, {0, 0, 0});
        view.SetModel(model);
        HandleClose(model);
        view.SetNormal(c.normal);
        view.SetGroundAligned(c.aligned);
        MathVec3 forward, up;
        view.Orientation(&forward, &up);
        const float e = 1e-5f;
        EXPECT_NEAR(c.up.x, up.x, e) << c.classFlags << c.aligned;
        EXPECT_NEAR(c.up.y, up.y, e) << c.classFlags << c.aligned;
        EXPECT_NEAR(c.up.z, up.z, e) << c.classFlags << c.aligned;
        if (!c.aligned) {
            EXPECT_NEAR(c.forward.x, forward.x, e) << c.classFlags;
            EXPECT_NEAR(c.forward.z, forward.z, e) << c.classFlags;
        }
    }
}

TEST_F(QvAvModel, VariantsEventsDurationsAndTheSetOfAFile) {
    HModel model = Create(File(0));
    ASSERT_NE(nullptr, model);
    // Two sequences of one id: variant v > 0 is first + (v - 1) mod 2.
    EXPECT_EQ(0u, AvSeqPickVariant(model, 0x1234, 1));
    EXPECT_EQ(1u, AvSeqPickVariant(model, 0x1234, 2));
    EXPECT_EQ(0u, AvSeqPickVariant(model, 0x1234, 3));
    EXPECT_LT(AvSeqPickVariant(model, 0x1234, 0), 2u);  // a random one of the two
    EXPECT_EQ(2u, AvSeqPickVariant(model, 0x5678, 4));  // one only
    EXPECT_EQ(0xFFFFFFFFu, AvSeqPickVariant(model, 0x9999, 1));
    // Event times and durations in seconds.
    EXPECT_FLOAT_EQ(1.2f, AvSeqEventTime(model, 2, 9));
    EXPECT_FLOAT_EQ(0.5f, AvSeqEventTime(model, 2, 3));
    EXPECT_EQ(INFINITY, AvSeqEventTime(model, 2, 4));
    EXPECT_EQ(INFINITY, AvSeqEventTime(model, 0xFFFFFFFFu, 3));
    EXPECT_FLOAT_EQ(2.5f, AvSeqDuration(model, 2));
    EXPECT_FLOAT_EQ(1.0f, AvSeqDuration(model, 0));
    EXPECT_EQ(1.0f, AvSeqDuration(model, 0xFFFFFFFFu));
    // The set of the model's file: its ids and its attachment keys; one set
    // per file.
    AvAnimSet* set = AvAnimCacheGet(model, false);
    ASSERT_NE(nullptr, set);
    int entry = set->FindEntry(0x1234);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(2u, set->m_dataArray.Ptr()[entry].count);
    EXPECT_TRUE(AvAnimHasAttachPoint(set, AV_MODEL_KEY));
    EXPECT_FALSE(AvAnimHasAttachPoint(set, 0x1111));
    HModel second = Create(File(0));
    AvAnimSet* again = AvAnimCacheGet(second, false);
    EXPECT_NE(set, again);                  // another file name: another set
    AvAnimSet* same = AvAnimCacheGet(model, false);
    EXPECT_EQ(set, same);
    AvAnimCacheRelease(same);
    AvAnimCacheRelease(again);
    AvAnimCacheRelease(set);
    HandleClose(second);
    HandleClose(model);
}
