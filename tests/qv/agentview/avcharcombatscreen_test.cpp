// A sword attack on the game window's real device, seen from above: the
// attacker's blade (its model's streak points) swings through its attack
// sequence towards a second character; one frame mid-swing shows the
// weapon streak, one just after the blow the target's flinch and the
// impact ghost.  Both frames are read back with GrDeviceReadPixels and kept
// side by side as "attack.bmp".
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtrans.h"
#include "engine/map/map.h"
#include "engine/model/intern.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlload.h"
#include "engine/model/mdlpreload.h"
#include "engine/model/mdltex.h"
#include "qv/agentview/avanim.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avghost.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "qv/agentview/avstreak.h"
#include "qv/agentview/avtrigger.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/const/constfx.h"
#include "qv/pref/prapi.h"
#include "tests/qv/agentview/avtest.h"
#include "tests/support/screentest.h"
#include "tests/support/testbmp.h"
#include "tests/support/testloginsrv.h"
#include "tests/support/testmdlwriter.h"

namespace {

const unsigned AVCS_SIDE = 320;
const float AVCS_HALF = 200.0f;
const uint32_t AVCS_CLEAR = 0xFF202020u;
const float AVCS_DT = 1.0f / 32;
const unsigned AVCS_ATTACKER_FILE = 0x7311, AVCS_TARGET_FILE = 0x7312;
const unsigned AVCS_BLUE = 0x7313, AVCS_GREEN = 0x7314, AVCS_YELLOW = 0x7315;
const unsigned AVCS_IMPACT_GHOST = 9172;

uint32_t AvcsAnimSeq(unsigned animation) {
    return AvSeqAlias(AV_CHAR_ANIMATIONS[animation].seqA, 'u');
}

std::vector<uint8_t> AvcsBmp(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> texels(8 * 8 * 3);
    for (size_t i = 0; i < texels.size(); i += 3) {
        texels[i] = b;
        texels[i + 1] = g;
        texels[i + 2] = r;
    }
    const void* levels[1] = {texels.data()};
    TArray<uint8_t> bmp;
    GrImageSaveMemory(&bmp, "bmp", levels, nullptr, GR_FORMAT_RGB_888, Coord2u{8, 8}, 1);
    return std::vector<uint8_t>(bmp.begin(), bmp.end());
}

// A flat quad from (x0, y0) to (x1, y1) facing up.
TestMdlGeoset AvcsQuad(float x0, float y0, float x1, float y1) {
    TestMdlGeoset g = TestMdlGeoset::Square(1.0f);
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (unsigned i = 0; i < 4; ++i) {
        g.positions[i].v[0] = corners[i][0];
        g.positions[i].v[1] = corners[i][1];
    }
    return g;
}

// Sequences in ascending id order, as model files keep them.
std::vector<TestMdlSequence> AvcsSorted(std::vector<TestMdlSequence> seqs) {
    std::sort(seqs.begin(), seqs.end(), [](const TestMdlSequence& a, const TestMdlSequence& b) { return a.id < b.id; });
    return seqs;
}

// Rotation keys about z (degrees) at the given seconds.
void AvcsTurn(TestMdlBone* bone, const std::vector<std::pair<float, float>>& keys) {
    for (const auto& k : keys) {
        bone->rTimes.push_back((uint32_t)lroundf(k.first * 100000.0f));
        const float h = k.second * 3.14159265f / 360.0f;
        for (float v : {0.0f, 0.0f, sinf(h), cosf(h)})
            bone->rotations.push_back(v);
    }
}

// A textured model of quads on one bone, with size records radius x
// height.
TestMdlFile AvcsModel(unsigned texture, const std::vector<TestMdlGeoset>& quads, float radius, float height) {
    TestMdlFile f;
    f.textures = {TestMdlArchivePath(texture)};
    TestMdlLayeredMtl mtl;
    mtl.layers.push_back(TestMdlLayer());
    f.geometry.layered = {mtl};
    f.geometry.geosets = quads;
    f.skeleton.cylinders = {{0, radius, height, 0}, {1, radius, height, 0}, {2, radius, height, 0}};
    return f;
}

// A character view placed by hand (its agent is not in the agent engine).
class AvcsView : public IAgentView::CCharView {
public:
    explicit AvcsView(unsigned agentId) : CCharView(agentId, 0x20000000u | 4000u, 3, 0) {}
    void Place(MathVec3 p) {
        m_position = p;
        PlaceModel();
    }
};

class QvAvScreenAttack : public SceneWindowTest {
protected:
    QvAvScreenAttack() : SceneWindowTest(AVCS_SIDE, AVCS_SIDE) {}
    void SetUp() override {
        SceneWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_archive.available());
        ASSERT_TRUE(TestMdlPutArchive(AVCS_BLUE, 0, AvcsBmp(40, 120, 240)));
        ASSERT_TRUE(TestMdlPutArchive(AVCS_GREEN, 0, AvcsBmp(40, 200, 60)));
        ASSERT_TRUE(TestMdlPutArchive(AVCS_YELLOW, 0, AvcsBmp(250, 230, 40)));
        ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
        AvTestResetSelection();
        PrefInitialize();
        AgentViewInitialize();
        AvStreakSetClassRecord(1, &m_bladeClass);
        m_ready = true;
    }
    void TearDown() override {
        if (m_ready) {
            AvStreakSetClassRecord(1, nullptr);
            ModelHoldSyncTextures(false);
            AgentViewShutdown();
            MapClose();
        }
        SceneWindowTest::TearDown();
        ModelDataPurgeAll();
    }
    AvcsView* AddView(unsigned agentId, unsigned file, MathVec3 at) {
        CharCliPrepareAgentView(agentId);
        AvcsView* view = new AvcsView(agentId);
        EXPECT_TRUE(ManagerRegisterView(view));
        const MathVec3 origin = {0, 0, 0};
        HModel model = ModelCreate(TestMdlArchivePath(file).c_str(), &origin, MODEL_CREATE_NO_IMPOSTOR, nullptr);
        EXPECT_TRUE(ModelIsReady(model));
        view->SetModel(model);
        HandleCloseSafe(model);
        view->m_animSet = AvAnimCacheGet(view->Model(), false);
        view->Place(at);
        return view;
    }
    // The game's frame: the model system and the agent views step (their
    // triggers, actions and the ghosts they make) before the scene draws.
    void Step(unsigned ms = 16) override {
        if (m_running) {
            ModelSystemUpdate(AVCS_DT);
            AgentViewUpdate(AVCS_DT);
        }
        SceneWindowTest::Step(ms);
    }
    void DrawScene() override {
        GrDeviceClear(m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &AVCS_CLEAR);
        if (!m_running)
            return;
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        // Straight down on the ground plane, z from -500 (near) to 500.
        const MathVec3 lift = {0.0f, 0.0f, 500.0f};
        GrTransformTranslate(GR_TRANSFORM_VIEW, &lift);
        const GrRect area = {-AVCS_HALF, -AVCS_HALF, AVCS_HALF, AVCS_HALF};
        GrTransformOrtho(GR_TRANSFORM_PROJECTION, &area, 1000.0f);
        TArray<HGrModel> models;
        for (CCharView* view : m_views)
            view->CollectModels(false, AVCS_DT, &models);
        AvGhostCollect(AVCS_DT, &models);
        AvStreakCollect(AVCS_DT, &models);
        if (models.Count()) {
            GrModelBindTransforms(models.Count(), models.Ptr());
            GrDeviceRenderModels(m_device, models.Count(), models.Ptr(), 0);
        }
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
        ++m_drawn;
    }
    std::vector<uint32_t> ReadFrame() {
        m_readBack = true;
        Step();
        EXPECT_FALSE(m_readBack) << "the frame was not drawn";
        return m_pixels;
    }
    // Pixels of a colour class within a box of world units.
    unsigned Count(const std::vector<uint32_t>& pixels, float x0, float y0, float x1, float y1,
                   bool (*match)(uint32_t)) const {
        unsigned n = 0;
        for (unsigned py = 0; py < AVCS_SIDE; ++py) {
            for (unsigned px = 0; px < AVCS_SIDE; ++px) {
                const float x = (px + 0.5f) / AVCS_SIDE * 2 * AVCS_HALF - AVCS_HALF;
                const float y = AVCS_HALF - (py + 0.5f) / AVCS_SIDE * 2 * AVCS_HALF;
                if (x >= x0 && x <= x1 && y >= y0 && y <= y1 && pixels.size() > py * AVCS_SIDE + px &&
                    match(pixels[py * AVCS_SIDE + px]))
                    ++n;
            }
        }
        return n;
    }
    static int R(uint32_t c) { return c >> 16 & 0xFF; }
    static int G(uint32_t c) { return c >> 8 & 0xFF; }
    static int B(uint32_t c) { return c & 0xFF; }
    static bool Streak(uint32_t c) { return R(c) > 90 && G(c) < R(c) / 2 + 20 && B(c) < R(c) / 2 + 20; }
    static bool Yellow(uint32_t c) { return R(c) > 180 && G(c) > 160 && B(c) < 110; }
    static bool Blue(uint32_t c) { return B(c) > 180 && R(c) < 110; }
    static bool Green(uint32_t c) { return G(c) > 150 && R(c) < 110 && B(c) < 110; }

    TestDefaultArchive m_archive;
    std::vector<CCharView*> m_views;
    bool m_ready = false;
    bool m_running = false;
    unsigned m_drawn = 0;
    // Solid colour (no texture file), start alpha 255, fading in 0.6 s.
    ConstStreak m_bladeClass = {128, 0.6f, 0, 0xFF000000u};
};

}  // namespace

TEST_F(QvAvScreenAttack, SwingWithItsStreakThenTheImpact) {
    // The attacker: a body and a blade from 25 to 95 units along x with
    // the streak points near its ends; its attack sequence (1 s, the blow
    // at 0.5 s) swings the bone from -100 to +100 degrees about z.
    TestMdlFile attacker = AvcsModel(AVCS_BLUE, {AvcsQuad(-18, -18, 18, 18), AvcsQuad(-4, 25, 4, 95)}, 25, 20);
    for (float y : {30.0f, 92.0f}) {
        TestMdlAttachment point;
        point.key = STREAK_POINT_KEY;
        point.pos[1] = y;
        attacker.skeleton.attachments.push_back(point);
    }
    TestMdlSequence swing;
    swing.id = AvcsAnimSeq(41);
    swing.start = 0;
    swing.end = 100000;
    swing.firstEvent = 0;
    swing.endEvent = 1;
    // Idle and combat idle hold the blade back.
    TestMdlSequence idle = swing, ready = swing;
    idle.id = AvcsAnimSeq(2);
    idle.start = 100000;
    idle.end = 150000;
    idle.firstEvent = idle.endEvent = 1;
    ready.id = AvcsAnimSeq(3);
    ready.start = 150000;
    ready.end = 200000;
    ready.firstEvent = ready.endEvent = 1;
    attacker.skeleton.sequences = AvcsSorted({swing, idle, ready});
    attacker.skeleton.eventTimes = {50000};
    attacker.skeleton.eventKinds = {1};
    AvcsTurn(&attacker.skeleton.bones[0], {{0.0f, -100.0f}, {0.5f, 0.0f}, {1.0f, 100.0f}, {1.01f, -100.0f},
                                           {2.0f, -100.0f}});
    // The target: a square whose flinch turns it 40 degrees.
    TestMdlFile target = AvcsModel(AVCS_GREEN, {AvcsQuad(-30, -30, 30, 30)}, 30, 20);
    TestMdlSequence flinch;
    flinch.id = AvcsAnimSeq(53);
    flinch.start = 0;
    flinch.end = 40000;
    TestMdlSequence still = flinch, alert = flinch;
    still.id = AvcsAnimSeq(2);
    still.start = 40000;
    still.end = 70000;
    alert.id = AvcsAnimSeq(3);
    alert.start = 70000;
    alert.end = 100000;
    target.skeleton.sequences = AvcsSorted({flinch, still, alert});
    AvcsTurn(&target.skeleton.bones[0], {{0.0f, 0.0f}, {0.2f, 40.0f}, {0.4f, 0.0f}, {1.0f, 0.0f}});
    // The impact ghost: a small yellow square.
    TestMdlFile ghost = AvcsModel(AVCS_YELLOW, {AvcsQuad(-12, -12, 12, 12)}, 12, 12);
    ghost.skeleton.sequences[0].end = 80000;
    ASSERT_TRUE(TestMdlPutArchive(AVCS_ATTACKER_FILE, 2, attacker.Bytes()));
    ASSERT_TRUE(TestMdlPutArchive(AVCS_TARGET_FILE, 2, target.Bytes()));
    ASSERT_TRUE(TestMdlPutArchive(AVCS_IMPACT_GHOST, 2, ghost.Bytes()));
    ModelHoldSyncTextures(true);

    AgentViewSetCameraPoints({0, 0, -400}, {0, 0, 0});
    CCharView* a = AddView(1, AVCS_ATTACKER_FILE, {-80, 0, 0});
    CCharView* t = AddView(2, AVCS_TARGET_FILE, {60, 0, 0});
    m_views = {a, t};
    a->SetAttackSpeed(1.0f, 1.0f);
    m_running = true;
    for (unsigned i = 0; i < 6; ++i)        // loaded, posed, faded in
        Step();
    // The impact ghost's file is read ahead, as the game's preload does.
    const std::wstring ghostPath = TestMdlArchivePath(AVCS_IMPACT_GHOST);
    ASSERT_TRUE(StepUntil([&] { return ModelPreload(ghostPath.c_str()); }, 100));
    ASSERT_EQ(255u, a->Opacity());
    ASSERT_TRUE(a->Flags() & AV_FLAG_PICKABLE);

    // The hit flash (texture effect 8) has no effect record in the test
    // data and would draw the target as bare lines: it needs the selection
    // shown, which this scene does without.
    AgentViewSelectionDisable();

    // The blow and its damage, anchored to the waiting kind-0 action.
    IAgentView::ActionChar* attack = a->QueueAction(3);
    attack->payload[0] = 2;
    a->QueueAction(0);
    IAgentView::EffectChar* damage = t->QueueEffect(2);
    const float amount = -0.3f;
    damage->payload[0] = 1;
    memcpy(&damage->payload[1], &amount, sizeof(amount));
    memcpy(&damage->payload[2], &amount, sizeof(amount));
    CharViewSetAnchor(0, 0);

    // Mid-swing (about 0.28 s in): the streak trails the blade.
    for (unsigned i = 0; i < 8; ++i)
        Step();
    EXPECT_EQ(41u, a->m_animation);
    EXPECT_GE(AvStreakCount(), 1u);
    const std::vector<uint32_t> swingFrame = ReadFrame();
    // Just after the blow (about 0.53 s; the melee impact at 0.45 s): the
    // flinch and the impact ghost.
    for (unsigned i = 0; i < 7; ++i)
        Step();
    EXPECT_TRUE(ModelResolve(t->Model())->m_state & MODEL_STATE_TIMED_BLEND);
    EXPECT_GE(AvGhostCount(), 1u);
    const std::vector<uint32_t> impactFrame = ReadFrame();
    m_running = false;
    AgentViewSelectionEnable();
    ASSERT_EQ(AVCS_SIDE * AVCS_SIDE, swingFrame.size());
    ASSERT_EQ(AVCS_SIDE * AVCS_SIDE, impactFrame.size());

    std::vector<uint32_t> both(2 * AVCS_SIDE * AVCS_SIDE);
    for (unsigned y = 0; y < AVCS_SIDE; ++y) {
        memcpy(&both[y * 2 * AVCS_SIDE], &swingFrame[y * AVCS_SIDE], AVCS_SIDE * 4);
        memcpy(&both[y * 2 * AVCS_SIDE + AVCS_SIDE], &impactFrame[y * AVCS_SIDE], AVCS_SIDE * 4);
    }
    const std::string path = TestBmpPath("attack.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, both.data(), 2 * AVCS_SIDE, AVCS_SIDE));
    }

    // Both characters drawn in both frames.
    for (const std::vector<uint32_t>* frame : {&swingFrame, &impactFrame}) {
        EXPECT_GT(Count(*frame, -100, -20, -60, 20, Blue), 100u);
        EXPECT_GT(Count(*frame, 40, -20, 80, 20, Green), 100u);
    }
    // The streak: the blade's arc swept so far (the swing comes down from
    // the +y side), none yet on the -y side.
    EXPECT_GT(Count(swingFrame, -200, 5, 200, 200, Streak), 40u);
    EXPECT_EQ(0u, Count(swingFrame, -200, -200, 200, -60, Streak));
    // The ghost: half the target's radius towards the attacker, x 45.
    EXPECT_GT(Count(impactFrame, 35, -8, 55, 8, Yellow), 40u);
    EXPECT_EQ(0u, Count(swingFrame, 35, -8, 55, 8, Yellow));
}
