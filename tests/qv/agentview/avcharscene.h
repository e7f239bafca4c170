// The character-view scene of the screen tests: character views on the game
// window's real device, over a flat fixture map, drawn the way the game view
// draws a frame.
//
// What the scene gives a test:
// - a flat map of 64 x 64 tiles (AvTestMap::Flat, ground at z = 0), the
//   agent worlds sized to it and the agent-view layer started on it;
// - art in the default archive: the health bar's texture (file 95099, see
//   AV_CHAR_SCENE_BAR_* for its rows), the target pointer's (104587), the
//   selection rings' (9089, 9091, 9097) and the body model of every
//   character (a box standing 100 units high, 40 wide, in one colour,
//   radius 20 in its size records; sequences for the idle, walk and
//   combat-idle animations of stance 0, the walk with footstep event keys 2
//   and 6); each view gets a model of its own (one model shared by two
//   views is drawn where the last of them placed it);
// - EnterCharacter: a player character entered into both agent worlds as
//   the server's agent-enters message does; the character client's factory
//   makes its object and, at the next agent update, its character view (the
//   composites have no model art in the test archive, so the scene hands
//   the view the body model and its animation set);
// - a side camera (m_eye, m_target, up towards -z) given to the map, the
//   model system and the layer's selection every frame;
// - DrawScene as the game view's frame: MapUpdate (the map's sight lines
//   from the eye decide which views are collected and which are culled),
//   AgentViewUpdate (the agent engine, triggers and the views), the model
//   clock, MapRender (the ground and sky, which have no art here, come out
//   black over the clear colour) and a flush, AgentViewCollectEffects and
//   the renderer
//   (m_collected: the views' models of the last frame);
// - Frame(): one step of m_stepMs read back (m_pixels, top row first);
//   Project(): the pixel of a world point; Save(): a BMP in the build folder.
//
// For a test of attacks and hits (e.g. "attack.bmp"): enter the attacker and
// the target with EnterCharacter, queue the actions and effects on their
// views (CharViewFind), step frames with Frame() and read the picture; give
// the body more sequences or action points (attachments) by overriding
// BodyModel(), which SetUp writes into the archive, and face the characters
// with AgentSetFacing.  Suites using this scene must
// start with "QvAvScreen" (they run in the entry that takes turns with the
// pointer).
#pragma once
#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/agent/agent.h"
#include "engine/agent/agint.h"
#include "engine/agent/agtimer.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grmatrix.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtrans.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlload.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdltex.h"
#include "qv/agentview/avanim.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avcharanim.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "qv/char/cli/charcliint.h"
#include "qv/pref/prapi.h"
#include "tests/qv/agentview/avmaptest.h"
#include "tests/qv/agentview/avtest.h"
#include "tests/support/screentest.h"
#include "tests/support/testbmp.h"
#include "tests/support/testloginsrv.h"
#include "tests/support/testmdlwriter.h"

// Colours of the scene's art.  The bar's texture has four rows of 32
// texels: rows 0 and 1 (the plain and the highlighted style, the second
// layer) white, row 2 (the filled part) white, row 3 (the empty part) dark
// grey; the bar's colour is its character's name colour times these.
static const uint32_t AV_CHAR_SCENE_CLEAR = 0xFF102040u;
static const uint32_t AV_CHAR_SCENE_BODY = 0xFFC08030u;
static const uint32_t AV_CHAR_SCENE_BAR_FILL = 0xFFFFFFFFu;
static const uint32_t AV_CHAR_SCENE_BAR_EMPTY = 0xFF303030u;
static const uint32_t AV_CHAR_SCENE_POINTER = 0xFFFFFFFFu;

enum : unsigned {
    AV_CHAR_SCENE_BAR_TEXTURE = 95099,
    AV_CHAR_SCENE_POINTER_TEXTURE = 104587,
    AV_CHAR_SCENE_BODY_TEXTURE = 0x7401,
    AV_CHAR_SCENE_BODY_MODEL = 0x7402,
};

// The stanced ids of stance 0 ('u') of the animations the body plays.
inline uint32_t AvCharSceneSequence(unsigned animation) {
    return AvSeqAlias(AV_CHAR_ANIMATIONS[animation].seqA, AV_STANCES[0].letter);
}

// Double-sided faces of a box from the ground (z = 0) up to z = -height,
// half as wide as `half` on x and y.
inline TestMdlGeoset AvCharSceneBox(float half, float height) {
    TestMdlGeoset g;
    g.texcoords.push_back({});
    // The four sides and the top, each as four corners and its normal.
    const float h = half, t = -height;
    const float faces[5][4][3] = {
        {{-h, -h, 0}, {h, -h, 0}, {h, -h, t}, {-h, -h, t}},
        {{h, -h, 0}, {h, h, 0}, {h, h, t}, {h, -h, t}},
        {{h, h, 0}, {-h, h, 0}, {-h, h, t}, {h, h, t}},
        {{-h, h, 0}, {-h, -h, 0}, {-h, -h, t}, {-h, h, t}},
        {{-h, -h, t}, {h, -h, t}, {h, h, t}, {-h, h, t}},
    };
    const float normals[5][3] = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, -1}};
    for (unsigned f = 0; f < 5; ++f) {
        const uint16_t base = (uint16_t)g.positions.size();
        for (unsigned k = 0; k < 4; ++k) {
            TestVec3 p, n;
            for (unsigned i = 0; i < 3; ++i) {
                p.v[i] = faces[f][k][i];
                n.v[i] = normals[f][i];
            }
            g.positions.push_back(p);
            g.normals.push_back(n);
            g.texcoords[0].push_back({k == 1 || k == 2 ? 1.f : 0.f, k >= 2 ? 1.f : 0.f});
        }
        const uint16_t quad[12] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
        for (uint16_t i : quad)
            g.indices.push_back((uint16_t)(base + i));
    }
    return g;
}

class AvCharScene : public SceneWindowTest {
protected:
    explicit AvCharScene(unsigned width = 480, unsigned height = 360) : SceneWindowTest(width, height) {}

    // The characters' model: the box in the body colour with its size
    // records and sequences (a test may give more).
    virtual TestMdlFile BodyModel() {
        TestMdlFile f;
        f.textures = {TestMdlArchivePath(AV_CHAR_SCENE_BODY_TEXTURE)};
        TestMdlLayeredMtl mtl;
        mtl.layers.push_back(TestMdlLayer());
        f.geometry.layered = {mtl};
        f.geometry.geosets = {AvCharSceneBox(20.0f, 100.0f)};
        f.skeleton.cylinders = {{0, 20, 100, 0}, {1, 20, 100, 0}, {2, 20, 100, 0}};
        TestMdlSequence idle, walk, combat;
        idle.id = AvCharSceneSequence(CHAR_ANIM_IDLE);
        idle.start = 0;
        idle.end = 100000;
        walk.id = AvCharSceneSequence(17);
        walk.start = 100000;
        walk.end = 220000;
        walk.firstEvent = 0;
        walk.endEvent = 2;
        combat.id = AvCharSceneSequence(CHAR_ANIM_COMBAT_IDLE);
        combat.start = 220000;
        combat.end = 320000;
        f.skeleton.sequences = {idle, walk, combat};
        f.skeleton.eventTimes = {130000, 190000};
        f.skeleton.eventKinds = {2, 6};
        return f;
    }

    void SetUp() override {
        SceneWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_archive.available());
        ASSERT_TRUE(TestWriteArt(AV_CHAR_SCENE_BAR_TEXTURE, 256, 128, [](unsigned, unsigned y) {
            return y >= 96 ? AV_CHAR_SCENE_BAR_EMPTY : AV_CHAR_SCENE_BAR_FILL;
        }));
        ASSERT_TRUE(TestWriteArt(AV_CHAR_SCENE_POINTER_TEXTURE, 16, 16,
                                 [](unsigned, unsigned) { return AV_CHAR_SCENE_POINTER; }));
        for (unsigned id : {9089u, 9091u, 9097u})
            ASSERT_TRUE(TestWriteArt(id, 8, 8, [](unsigned, unsigned) { return 0xFFFFFFFFu; }));
        ASSERT_TRUE(TestWriteArt(AV_CHAR_SCENE_BODY_TEXTURE, 8, 8, [](unsigned, unsigned) { return AV_CHAR_SCENE_BODY; }));
        ASSERT_TRUE(TestMdlPutArchive(AV_CHAR_SCENE_BODY_MODEL, 2, BodyModel().Bytes()));

        ASSERT_TRUE(m_map.Load(AvTestMap::Flat));
        MapRect rect;
        MapGetRect(&rect);
        AgentSetWorldDims(AgentRect{rect.x0, rect.y0, rect.x1, rect.y1});
        PrefInitialize();
        AvTestResetSelection();
        ModelHoldSyncTextures(true);
        AgentViewInitialize();
        m_started = true;
    }
    void TearDown() override {
        if (m_started) {
            AgentViewSetManualTarget(0);
            AgentViewSetCursorAgent(0);
            AgentViewClearPick();
            AgentViewShutdown();
        }
        ModelHoldSyncTextures(false);
        MapClose();
        SceneWindowTest::TearDown();
        ModelDataPurgeAll();
    }

    // A player character (class CHAR_CLASS_PLAYER_BASE | playerId) entered
    // at (x, y) facing +x, walking at most maxSpeed units a second; its view
    // (made by the character client at the agent update) with the body
    // model, or null.
    IAgentView::CCharView* EnterCharacter(unsigned agentId, uint32_t playerId, float x, float y,
                                           float maxSpeed = 100.0f) {
        AgentCreateParams params = {};
        params.agentId = agentId;
        params.agentDef = QV_AGENTDEF_CHAR;
        params.classValue = CHAR_CLASS_PLAYER_BASE | playerId;
        params.flags = AGENT_FLAG_PATHING;
        params.point = AgentPoint{x, y, 0, 0};
        params.facing = AgentVec2{1, 0};
        params.facingCode = 1;
        params.maxSpeed = maxSpeed;
        params.moveSpeed = 1.0f;
        params.boundingRadius = 20.0f;
        params.targetPoint = AgentPointInvalid();
        params.segmentPoint = AgentPointInvalid();
        for (unsigned world : {(unsigned)WORLD_SYNC, (unsigned)WORLD_ASYNC}) {
            params.segmentStartTime = AgentTimerGetTime(world);
            if (!AgentCreate(world, params))
                return nullptr;
        }
        AgentUpdate(0);         // the entered notification: the view
        IAgentView::CCharView* view = CharViewFind(agentId);
        if (!view)
            return nullptr;
        // A model of its own (a model is placed where its last view put it).
        const MathVec3 at = {x, y, 0};
        HModel body = ModelCreate(TestMdlArchivePath(AV_CHAR_SCENE_BODY_MODEL).c_str(), &at,
                                  MODEL_CREATE_NO_IMPOSTOR, nullptr);
        if (!body || !ModelIsReady(body)) {
            HandleCloseSafe(body);
            return nullptr;
        }
        view->SetModel(body);
        HandleClose(body);
        if (view->m_animSet)
            AvAnimCacheRelease(view->m_animSet);
        view->m_animSet = AvAnimCacheGet(view->Model(), false);
        PlayAnimationById(view, ChooseAnimation(view));
        return view;
    }

    void SetCamera() {
        GrTransformSetPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 20000.0f, (float)m_width / m_height,
                                  GR_PERSPECTIVE_VERTICAL);
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        const MathVec3 up = {0, 0, -1};
        GrTransformLookAt(GR_TRANSFORM_VIEW, &m_eye, &m_target, &up);
    }

    void DrawScene() override {
        GrDeviceClear(m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &AV_CHAR_SCENE_CLEAR);
        if (!m_running)
            return;
        const float dt = m_stepMs / 1000.0f;
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        SetCamera();
        const MathVec3 up = {0, 0, -1};
        MathVec3 dir = {0, 0, 0};
        MapUpdate(dt, &m_eye, &m_target, &up, &dir);
        ModelViewSet(&m_eye, &dir);
        AgentViewSetCameraPoints(m_eye, m_target);
        AgentViewUpdate(dt);
        ModelSystemUpdate(dt);
        TArray<HGrModel> models;
        bool clear = false;
        uint32_t colour = 0;
        MapRender(dt, &models, nullptr, &clear, &colour);
        // MapRender has queued the map's models; the game view's update
        // flushes them before its draw queues the list again (without a
        // view nothing else flushes in between, and binding a queued model
        // is refused).
        GrDeviceFlush(m_device);
        unsigned first = 0, count = 0;
        AgentViewCollectEffects(dt, &models, &first, &count);
        m_collected = count;
        if (models.Count()) {
            GrModelBindTransforms(models.Count(), models.Ptr());
            GrDeviceRenderModels(m_device, models.Count(), models.Ptr(), 0);
        }
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
        ++m_drawn;
    }

    // One frame of the game read back; false when it was not drawn.
    bool Frame() {
        m_pixels.clear();
        m_readBack = true;
        Step(m_stepMs);
        return !m_readBack && m_pixels.size() == (size_t)m_width * m_height;
    }

    // The pixel of a world point (false behind the eye).
    bool Project(const MathVec3& p, float* sx, float* sy) {
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        SetCamera();
        const GrMatrix view = *GrTransformGetMatrix(GR_TRANSFORM_VIEW);
        MathVec3 v;
        GrMatrixTransformPoint(&v, &view, &p);
        float pt[1][4] = {{v.x, v.y, v.z, 1}};
        GrTransformProjectPoints(1, pt);
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
        if (pt[0][3] <= 0.0f)
            return false;
        *sx = (pt[0][0] / pt[0][3] + 1) * 0.5f * m_width;
        *sy = (1 - pt[0][1] / pt[0][3]) * 0.5f * m_height;
        return true;
    }

    uint32_t At(int x, int y) const {
        if (x < 0 || y < 0 || x >= (int)m_width || y >= (int)m_height || m_pixels.empty())
            return 0;
        return m_pixels[(size_t)y * m_width + x];
    }

    void Save(const char* name) {
        const std::string path = TestBmpPath(name);
        if (!path.empty() && m_pixels.size() == (size_t)m_width * m_height) {
            EXPECT_TRUE(TestBmpWriteArgb(path, m_pixels.data(), m_width, m_height)) << name;
        }
    }

    TestDefaultArchive m_archive;
    AvTestMap m_map;
    bool m_started = false;
    bool m_running = true;
    unsigned m_stepMs = 32;
    unsigned m_collected = 0;
    unsigned m_drawn = 0;
    // Looking along +y at the characters' middle height.
    MathVec3 m_eye = {0, -420, -70}, m_target = {0, 0, -70};
};
