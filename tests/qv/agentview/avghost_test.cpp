// Ghosts: the sequence and duration of the set-up, the end on the view
// triggers (at once without particles, after the longest particle time
// with them), sequence changes, records reused only from the next collect,
// placement on followed agents (attach points, beams, water) and the water
// registry.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include "engine/map/map.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlfx.h"
#include "engine/model/mdlseq.h"
#include "qv/agentview/avghost.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "qv/agentview/avtrigger.h"
#include "tests/engine/model/mdltest.h"
#include "tests/qv/agentview/avtest.h"
#include "tests/support/testloginsrv.h"
#include "tests/support/testmdlwriter.h"

namespace {

// A view standing where the test puts it, with the model the test gives.
class AvGhostTestView : public IAgentView {
public:
    explicit AvGhostTestView(unsigned agentId) : IAgentView(agentId, AGENT_VIEW_TYPE_GADGET) {}
    bool CollectModels(bool, float, TArray<HGrModel>*) override { return false; }
    void Place(MathVec3 position, float height, float facing) {
        m_position = position;
        m_size[1][1] = height;
        m_facingAngle = facing;
    }
    HModel Model() const { return m_model; }
    // The model (a handle the view closes) with action points.
    void Animate(HModel model) {
        m_model = model;
        m_flags |= AV_FLAG_PICKABLE;
    }
};

const uint32_t GHOST_TEST_POINT_KEY = 0x4444;

class QvAvGhost : public MdlModelTest {
protected:
    void SetUp() override {
        MdlModelTest::SetUp();
        AvTriggerReset();
    }
    void TearDown() override {
        AvGhostShutdown();
        AvTriggerShutdown();
        ManagerRemoveAllViews();
        MdlModelTest::TearDown();
    }
    // Sequences 0.3 s (id 5), 0.7 s and 0.9 s (both id 7).
    static TestMdlFile Sequenced() {
        TestMdlFile f = Drawable({GHOST_TEST_POINT_KEY});
        f.skeleton.sequences.resize(3);
        const uint32_t ids[3] = {5, 7, 7};
        const int32_t ends[3] = {30000, 70000, 90000};
        for (unsigned i = 0; i < 3; ++i) {
            f.skeleton.sequences[i].id = ids[i];
            f.skeleton.sequences[i].end = ends[i];
        }
        return f;
    }
    // With one cloud whose particles live exactly 2 s.
    static TestMdlFile Smoking() {
        TestMdlFile f = Sequenced();
        TestMdlCloud cloud;
        const float lifetime[2] = {2, 2}, mass[2] = {1, 1};
        memcpy(cloud.bytes52, lifetime, sizeof lifetime);
        TestMdlEmitter emitter;
        emitter.f24 = 0.05f;
        memcpy(emitter.params + 44, mass, sizeof mass);
        cloud.emitters.push_back(emitter);
        f.geometry.clouds.push_back(cloud);
        return f;
    }
    static const MdlSequence* Playing(const ViewGhost* ghost) {
        return ModelResolve(ghost->model)->m_seqA.sequence;
    }
    TArray<HGrModel> m_list;
};

ViewGhost* s_avGhostEnded = nullptr;
ViewGhost* s_avGhostReplacement = nullptr;
HModel s_avGhostModel = nullptr;

// An end procedure that destroys its ghost and makes another at once.
void AvGhostTestReplace(ViewGhost* ghost) {
    s_avGhostEnded = ghost;
    AvGhostDestroy(ghost);
    const MathVec3 at = {1, 2, 3};
    s_avGhostReplacement = AvGhostCreateFromModel(s_avGhostModel, 5, HUGE_VALF, &at, 0);
}

}  // namespace

TEST_F(QvAvGhost, SequenceAndDurationOfTheSetUp) {
    HModel model = Create(Sequenced());
    ASSERT_TRUE(ModelIsReady(model));
    const MathVec3 at = {10, 20, 30};
    struct {
        uint32_t id;
        float duration;
        float fireTime;                     // the destroy-start trigger's
        uint32_t playedEnd;                 // the sequence played, by its end
        uint32_t flags;
    } cases[] = {
        {7, 0.0f, 0.7f, 70000, MODEL_SEQ_NO_CROSSFADE | MODEL_SEQ_ONCE},    // the first of two with the id
        {99, 0.0f, 0.3f, 30000, MODEL_SEQ_NO_CROSSFADE | MODEL_SEQ_ONCE},   // none: index 0
        {7, 2.5f, 2.5f, 70000, MODEL_SEQ_NO_CROSSFADE},
    };
    for (auto& c : cases) {
        ViewGhost* ghost = AvGhostCreateFromModel(model, c.id, c.duration, &at, 0);
        ASSERT_NE(nullptr, ghost);
        ASSERT_EQ(1u, ghost->triggers.Count());
        const IAgentView::CTrigger* trigger = ghost->triggers.Head();
        EXPECT_EQ((unsigned)TRIGGER_TYPE_GHOST_DESTROY_START, trigger->type);
        EXPECT_NEAR(c.fireTime, trigger->FireTime(), 1e-5f) << c.id;
        ASSERT_TRUE(Playing(ghost));
        EXPECT_EQ(c.playedEnd, (uint32_t)Playing(ghost)->end) << c.id;
        EXPECT_EQ(c.flags, ModelResolve(ghost->model)->m_seqA.flags & (MODEL_SEQ_NO_CROSSFADE | MODEL_SEQ_ONCE));
        EXPECT_NE(model, ghost->model);     // a handle of its own
        EXPECT_EQ(1.0f, ghost->direction.x);
    }
    // An infinite duration: no end of its own.
    ViewGhost* lasting = AvGhostCreateFromModel(model, 5, HUGE_VALF, &at, 0);
    EXPECT_EQ(0u, lasting->triggers.Count());
    EXPECT_EQ(4u, AvGhostCount());
    HandleClose(model);
}

TEST_F(QvAvGhost, EndsAtOnceWithoutParticlesAndRecordsWaitForTheNextCollect) {
    s_avGhostModel = Create(Sequenced());
    const MathVec3 at = {0, 0, 0};
    ViewGhost* ghost = AvGhostCreateFromModel(s_avGhostModel, 5, 1.0f, &at, 0);
    AvGhostSetEndProc(ghost, AvGhostTestReplace);
    AvGhostCollect(0.5f, &m_list);
    AvTriggerUpdate(0.5f);
    AvTriggerUpdate(0.6f);                  // past 1 s: the end procedure ran
    EXPECT_EQ(ghost, s_avGhostEnded);
    ASSERT_NE(nullptr, s_avGhostReplacement);
    EXPECT_NE(ghost, s_avGhostReplacement);  // the destroyed record is not reused this frame
    EXPECT_EQ(1u, AvGhostCount());
    EXPECT_EQ(0u, AvTriggerCount());
    // From the next collect on it is.
    AvGhostCollect(0.1f, &m_list);
    ViewGhost* next = AvGhostCreateFromModel(s_avGhostModel, 5, 0.5f, &at, 0);
    EXPECT_EQ(ghost, next);
    // Without an end procedure, and no particles: gone at the trigger.
    AvTriggerUpdate(0.6f);
    EXPECT_EQ(1u, AvGhostCount());
    EXPECT_EQ(nullptr, next->model);
    HandleClose(s_avGhostModel);
    s_avGhostModel = nullptr;
}

TEST_F(QvAvGhost, ParticlesRunOutBeforeTheGhostGoes) {
    HModel model = Create(Smoking());
    ASSERT_TRUE(ModelIsReady(model));
    const MathVec3 at = {0, 0, 0};
    ViewGhost* ghost = AvGhostCreateFromModel(model, 5, HUGE_VALF, &at, 0);
    for (int i = 0; i < 10; ++i)
        AvGhostCollect(0.05f, &m_list);
    AvGhostEnd(ghost, 0.0f);
    AvTriggerUpdate(0.01f);
    // Still there, ending, until the longest particle time has passed.
    ASSERT_EQ(1u, AvGhostCount());
    EXPECT_TRUE(ghost->flags & GHOST_FLAG_ENDING);
    ASSERT_EQ(1u, ghost->triggers.Count());
    const IAgentView::CTrigger* final = ghost->triggers.Head();
    EXPECT_EQ((unsigned)TRIGGER_TYPE_GHOST_DESTROY_FINAL, final->type);
    const float left = final->FireTime() - (float)AvTriggerGetClock();
    EXPECT_GT(left, 1.4f);
    EXPECT_LE(left, 2.0f);
    // Drawn meanwhile, and the stopped emitters make no new particles.
    m_list.Truncate(0);
    EXPECT_TRUE(AvGhostCollect(0.5f, &m_list));
    EXPECT_LE(ModelStopEmitters(ghost->model, false), left - 0.4f);
    AvTriggerUpdate(left + 0.01f);
    EXPECT_EQ(0u, AvGhostCount());
    HandleClose(model);
}

TEST_F(QvAvGhost, SequenceChangeTriggerPlaysItsActions) {
    HModel model = Create(Sequenced());
    const MathVec3 at = {0, 0, 0};
    ViewGhost* ghost = AvGhostCreateFromModel(model, 5, HUGE_VALF, &at, 0);
    AvTrigger* trigger = AvTriggerCreateWithProc(TRIGGER_TYPE_SEQUENCE_CHANGE, 0.2f, 0, ghost, AvGhostTriggerProc);
    ghost->triggers.Link(trigger);
    IAgentView::ActionChar* action = AvActionCharAlloc();
    action->code = ACTION_GHOST_CHANGE_SEQUENCE;
    action->payload[0] = 7;
    trigger->actions.Link(action);
    AvTriggerUpdate(0.3f);
    ASSERT_TRUE(Playing(ghost));
    EXPECT_EQ(7u, Playing(ghost)->id);
    EXPECT_EQ(0u, ghost->triggers.Count());
    EXPECT_EQ(1u, AvGhostCount());          // the ghost goes on
    // A destroyed ghost takes its pending triggers and their actions along.
    trigger = AvTriggerCreateWithProc(TRIGGER_TYPE_SEQUENCE_CHANGE, 5.0f, 0, ghost, AvGhostTriggerProc);
    ghost->triggers.Link(trigger);
    trigger->actions.Link(AvActionCharAlloc());
    AvGhostDestroy(ghost);
    EXPECT_EQ(0u, AvTriggerCount());
    HandleClose(model);
}

TEST_F(QvAvGhost, PlacementOnFollowedAgents) {
    AssertCapture asserts;
    TestMdlFile f = Sequenced();
    f.skeleton.attachments[0].pos[0] = 4;
    f.skeleton.attachments[0].pos[2] = -9;
    f.skeleton.fileKey = GHOST_TEST_POINT_KEY;
    AvGhostTestView* walker = new AvGhostTestView(11);
    AvGhostTestView* target = new AvGhostTestView(12);
    ASSERT_TRUE(ManagerRegisterView(walker));
    ASSERT_TRUE(ManagerRegisterView(target));
    walker->Place({100, 200, 50}, 80, 0.0f);
    target->Place({400, 200, 50}, 60, 0.0f);
    const MathVec3 walkerAt = {100, 200, 50}, targetAt = {400, 200, 50};
    walker->Animate(Create(f, MODEL_CREATE_NO_IMPOSTOR, &walkerAt));
    target->Animate(Create(f, MODEL_CREATE_NO_IMPOSTOR, &targetAt));
    // A model without the point key for the ghosts of the second case.
    TestMdlFile plain = Sequenced();
    plain.skeleton.attachments.clear();
    HModel effect = Create(f);
    HModel plainEffect = Create(plain);
    const MathVec3 origin = {0, 0, 0};

    // On the walker's action point of the effect's file key.
    ViewGhost* onPoint = AvGhostCreateFromModel(effect, 5, HUGE_VALF, &origin, 0);
    AvGhostFollowAgent(onPoint, 11);
    EXPECT_EQ(GHOST_TEST_POINT_KEY, onPoint->attachKey);
    // At the walker's centre, its key being 0.
    ViewGhost* centred = AvGhostCreateFromModel(plainEffect, 5, HUGE_VALF, &origin, GHOST_FLAG_CENTER_ON_BODY);
    AvGhostFollowAgent(centred, 11);
    // A beam to the target.
    ViewGhost* beam = AvGhostCreateFromModel(effect, 5, HUGE_VALF, &origin, 0);
    AvGhostFollowAgent(beam, 11);
    AvGhostLinkAgents(beam, 12);
    // Facing the target.
    ViewGhost* facing = AvGhostCreateFromModel(plainEffect, 5, HUGE_VALF, &origin, 0);
    AvGhostFollowAgent(facing, 11);
    AvGhostFaceAgent(facing, 12);
    // On the water under the walker.
    ViewGhost* splash = AvGhostCreateFromModel(plainEffect, 5, HUGE_VALF, &origin, GHOST_FLAG_WATER_EFFECT);
    AvGhostFollowAgent(splash, 11);
    ViewGhost* stray = AvGhostCreateFromModel(plainEffect, 5, HUGE_VALF, &origin, GHOST_FLAG_WATER_EFFECT);

    TArray<HGrModel> posed;
    ModelDraw(walker->Model(), 0, &posed, 0);
    ModelDraw(target->Model(), 0, &posed, 0);
    AvGhostCollect(0.01f, &m_list);
    EXPECT_NEAR(104.0f, onPoint->position.x, 1e-3f);
    EXPECT_NEAR(41.0f, onPoint->position.z, 1e-3f);
    EXPECT_EQ(100.0f, centred->position.x);
    EXPECT_EQ(10.0f, centred->position.z);              // 50 - 80 / 2
    EXPECT_EQ(1.0f, centred->direction.x);              // the walker's facing
    // The beam: parameters 1 and 2 from point to point, standing at the walker.
    const CModel* beamModel = ModelResolve(beam->model);
    float source[3], dest[3];
    memcpy(source, beamModel->m_texParams[1], sizeof source);
    memcpy(dest, beamModel->m_texParams[2], sizeof dest);
    EXPECT_NEAR(104.0f, source[0], 1e-3f);
    EXPECT_NEAR(404.0f, dest[0], 1e-3f);
    EXPECT_NEAR(41.0f, dest[2], 1e-3f);
    EXPECT_EQ(0u, beamModel->m_texParams[1][3]);
    EXPECT_EQ(100.0f, beam->position.x);
    EXPECT_EQ(1.0f, facing->direction.x);
    EXPECT_EQ(0.0f, facing->direction.y);
    // Water: half a unit above the surface whatever the walker's z.
    EXPECT_EQ(MapGetWaterHeight() - 0.5f, splash->position.z);
    walker->Place({100, 200, 500}, 80, 1.5707964f);
    AvGhostCollect(0.01f, &m_list);
    EXPECT_EQ(MapGetWaterHeight() - 0.5f, splash->position.z);
    EXPECT_NEAR(0.0f, centred->direction.x, 1e-6f);
    EXPECT_NEAR(1.0f, centred->direction.y, 1e-6f);
    // The registry: water ghosts only, while they follow their agent.
    EXPECT_EQ(splash, AvGhostFindByAgent(11));
    EXPECT_EQ(nullptr, AvGhostFindByAgent(12));
    AvGhostEnd(splash, 1.0f);
    EXPECT_EQ(nullptr, AvGhostFindByAgent(11));
    AvGhostFollowAgent(stray, 12);
    EXPECT_EQ(stray, AvGhostFindByAgent(12));
    AvGhostDestroy(stray);
    EXPECT_EQ(nullptr, AvGhostFindByAgent(12));
    // A followed agent without a view leaves the ghost where it is.
    ManagerRemoveView(target);
    AvGhostCollect(0.01f, &m_list);
    EXPECT_EQ(1.0f, facing->direction.x);
    EXPECT_EQ(0u, asserts.count());
    HandleClose(effect);
    HandleClose(plainEffect);
}

TEST_F(QvAvGhost, CreatedAtAnAgentOrFromAFile) {
    AvGhostTestView* walker = new AvGhostTestView(21);
    ASSERT_TRUE(ManagerRegisterView(walker));
    walker->Place({30, 40, 50}, 60, 0.0f);
    HModel model = Create(Sequenced());
    struct {
        unsigned agent;
        uint32_t flags;
        MathVec3 want;
    } cases[] = {
        {21, 0, {30, 40, 50}},
        {21, GHOST_FLAG_CENTER_ON_BODY, {30, 40, 20}},      // half the height up
        {22, GHOST_FLAG_CENTER_ON_BODY, {0, 0, 0}},         // no view
    };
    for (auto& c : cases) {
        ViewGhost* ghost = AvGhostCreateAtAgent(model, 5, 1.0f, c.agent, c.flags);
        ASSERT_NE(nullptr, ghost);
        EXPECT_EQ(c.want.x, ghost->position.x) << c.agent << " " << c.flags;
        EXPECT_EQ(c.want.z, ghost->position.z) << c.agent << " " << c.flags;
        EXPECT_EQ(c.want.z, ModelResolve(model)->m_position.z);    // the caller's model moved there first
    }
    // From a file: the model of its own, renderer parameter 2.
    const std::wstring file = WriteDisk(L"ghostfile.mdl", Sequenced().Bytes());
    const MathVec3 at = {5, 6, 7};
    ViewGhost* fromFile = AvGhostCreateFromFile(file.c_str(), 7, 0.0f, &at, GHOST_FLAG_MODEL_FLAGS_10);
    ASSERT_NE(nullptr, fromFile);
    EXPECT_EQ(7.0f, fromFile->position.z);
    EXPECT_EQ(7u, Playing(fromFile)->id);
    EXPECT_EQ(4u, AvGhostCount());
    HandleClose(model);
}

namespace {

// The ground-target marker: the ghost of archive file 9097 at the point,
// one at a time, none while selection is suppressed, forgotten when it
// ends by itself.
// The archive is made before the model tests' own context is set.
class QvAvGhostMarker : public QvAvGhost {
protected:
    TestDefaultArchive m_archive;
};

TEST_F(QvAvGhostMarker, GroundTargetMarkerOneAtATime) {
    ASSERT_TRUE(m_archive.available());
    ASSERT_TRUE(TestMdlPutArchive(9097, 0, Sequenced().Bytes()));
    AvTestResetSelection();
    const MapPoint first = {10, 20, 0}, second = {-30, 40, 0};
    AgentViewShowGroundTarget(first);
    ViewGhost* marker = AvSelectGetGroundTarget();
    ASSERT_NE(nullptr, marker);
    EXPECT_EQ(10.0f, marker->position.x);
    EXPECT_EQ(20.0f, marker->position.y);
    EXPECT_EQ(1u, AvGhostCount());
    AgentViewShowGroundTarget(second);
    ASSERT_NE(nullptr, AvSelectGetGroundTarget());
    EXPECT_EQ(-30.0f, AvSelectGetGroundTarget()->position.x);
    EXPECT_EQ(1u, AvGhostCount());     // the first one went

    // Suppressed: the marker goes and no other comes.
    AgentViewSelectionDisable();
    AgentViewShowGroundTarget(first);
    EXPECT_EQ(nullptr, AvSelectGetGroundTarget());
    EXPECT_EQ(0u, AvGhostCount());
    AgentViewSelectionEnable();

    // Its own end (the first sequence's 0.3 s) forgets it; the next one
    // does not touch the ended record.
    AgentViewShowGroundTarget(first);
    ASSERT_NE(nullptr, AvSelectGetGroundTarget());
    AvGhostCollect(0.1f, &m_list);
    AvTriggerUpdate(0.5f);
    EXPECT_EQ(nullptr, AvSelectGetGroundTarget());
    AgentViewShowGroundTarget(second);
    EXPECT_NE(nullptr, AvSelectGetGroundTarget());
    EXPECT_EQ(1u, AvGhostCount());
    AgentViewShowGroundTarget(first);
    EXPECT_EQ(1u, AvGhostCount());
}

}  // namespace
