// Streaks on the real device: a fixture blade swinging round a circle in
// the picture plane with a class-1 streak, and a projectile over the ridge of the
// current map trailing its own; the frame read back shows the ribbon on the
// projectile's arc, brighter at its head than at its faded tail.  Kept as
// "streaks.bmp".  The camera's perspective is set onto the identity that
// every game-window test starts from (the interface's drawing leaves its
// orthographic projection loaded).
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grmatrix.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtrans.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdlseq.h"
#include "qv/agentview/avprojectile.h"
#include "qv/agentview/avstreak.h"
#include "qv/const/constfx.h"
#include "tests/qv/agentview/avmaptest.h"
#include "tests/support/screentest.h"
#include "tests/support/testbmp.h"
#include "tests/support/testmdlwriter.h"

namespace {

const unsigned STRSCR_W = 320, STRSCR_H = 240;
const uint32_t STRSCR_CLEAR = 0xFF000000u;
const float STRSCR_DT = 1.0f / 32;

int StrScrRed(uint32_t c) { return (int)(c >> 16 & 0xFF); }

// A small model with two streak points at a and b (model units) on its
// one bone, and a triangle to draw.
TestMdlFile StrScrModel(const float a[3], const float b[3]) {
    TestMdlFile f;
    f.textures = {L"t.dds"};
    TestMdlLayeredMtl mtl;
    TestMdlLayer l;
    l.flags = 0x1 | 0x4;
    l.slot = 6;
    mtl.layers.push_back(l);
    f.geometry.layered = {mtl};
    f.geometry.geosets.push_back(TestMdlGeoset::Triangle(0));
    for (const float* p : {a, b}) {
        TestMdlAttachment point;
        point.key = STREAK_POINT_KEY;
        point.pos[0] = p[0];
        point.pos[1] = p[1];
        point.pos[2] = p[2];
        f.skeleton.attachments.push_back(point);
    }
    return f;
}

class AvStreakScreen : public SceneWindowTest {
protected:
    AvStreakScreen() : SceneWindowTest(STRSCR_W, STRSCR_H) {}
    void SetUp() override {
        SceneWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        AvStreakSetClassRecord(1, &m_bladeClass);
        AvStreakSetClassRecord(2, &m_trailClass);
    }
    void TearDown() override {
        AvProjectileShutdown();
        AvStreakShutdown();
        AvStreakSetClassRecord(1, nullptr);
        AvStreakSetClassRecord(2, nullptr);
        HandleCloseSafe(m_blade);
        m_blade = nullptr;
        SceneWindowTest::TearDown();
    }
    void SetCamera() {
        GrTransformSetPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 50000.0f, (float)STRSCR_W / STRSCR_H,
                                  GR_PERSPECTIVE_VERTICAL);
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransformLookAt(GR_TRANSFORM_VIEW, &m_eye, &m_target, &m_up);
    }
    // The blade, held level along x, swings round a circle of 60 units
    // about the pivot in the picture plane (x, z).
    void PlaceBlade() {
        const MathVec3 at = {m_hilt.x + 60.0f * cosf(m_angle), m_hilt.y, m_hilt.z + 60.0f * sinf(m_angle)};
        const MathVec3 forward = {1.0f, 0.0f, 0.0f}, up = {0.0f, 0.0f, -1.0f};
        ModelSetPositionUp(m_blade, &at, &forward, &up);
    }
    void DrawScene() override {
        GrDeviceClear(m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &STRSCR_CLEAR);
        if (!m_running)
            return;
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        SetCamera();
        TArray<HGrModel> models;
        m_angle += 4.0f * STRSCR_DT;
        PlaceBlade();
        ModelDraw(m_blade, STRSCR_DT, &models, 0);
        AvProjectileCollect(STRSCR_DT, &models);
        AvStreakCollect(STRSCR_DT, &models);
        GrModelBindTransforms(models.Count(), models.Ptr());
        GrDeviceRenderModels(m_device, models.Count(), models.Ptr(), 0);
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
        ++m_drawn;
    }
    // Screen position of a world point (false behind the eye).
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
        *sx = (pt[0][0] / pt[0][3] + 1) * 0.5f * STRSCR_W;
        *sy = (1 - pt[0][1] / pt[0][3]) * 0.5f * STRSCR_H;
        return true;
    }

    AvTestMap m_map;
    TempDir m_dir;
    HModel m_blade = nullptr;
    MathVec3 m_hilt = {-750, 0, -300};
    float m_angle = 0.0f;
    bool m_running = false;
    unsigned m_drawn = 0;
    MathVec3 m_eye = {0, -1300, -150}, m_target = {0, 0, -150}, m_up = {0, 0, -1};
    // Solid textures (0xFFC04040), start alpha 192; the trail fades in 1 s.
    ConstStreak m_bladeClass = {128, 0.6f, 0, 0xC0000000u};
    ConstStreak m_trailClass = {128, 1.0f, 0, 0xC0000000u};
};

}  // namespace

TEST_F(AvStreakScreen, RibbonsFollowTheirPathsAndFade) {
    ASSERT_TRUE(m_map.Load(AvTestMap::Ridge));
    const float hiltA[3] = {0, 20, 0}, hiltB[3] = {0, 80, 0};
    const std::wstring bladeFile = m_dir.file(L"blade.mdl");
    ASSERT_TRUE(TestMdlPutDisk(bladeFile, StrScrModel(hiltA, hiltB).Bytes()));
    // The arrow's points stand across its flight, 40 units apart.
    const float tipA[3] = {0, 0, -20}, tipB[3] = {0, 0, 20};
    const std::wstring arrowFile = m_dir.file(L"arrow.mdl");
    ASSERT_TRUE(TestMdlPutDisk(arrowFile, StrScrModel(tipA, tipB).Bytes()));

    m_blade = ModelCreate(bladeFile.c_str(), &m_hilt, 2, nullptr);
    ASSERT_TRUE(ModelIsReady(m_blade));
    // Animated, so that every frame poses it anew.
    ModelPlaySequence(m_blade, 0, 0);
    PlaceBlade();
    TArray<HGrModel> posed;
    ModelDraw(m_blade, 0, &posed, 0);
    HStreak swing = AvStreakCreate(1, m_blade, 0.8f, 0);
    ASSERT_NE(nullptr, swing);
    HandleClose(swing);

    const MathVec3 start = {-500, 0, 0}, end = {500, 0, 0};
    ViewProjectile* arrow = AvProjectileLaunch(arrowFile.c_str(), &start, &end, 1.0f, 0);
    ASSERT_NE(nullptr, arrow);
    AvProjectileSetStreak(arrow, 2);
    const ViewProjectile flight = *arrow;

    m_running = true;
    for (unsigned i = 0; i < 24; ++i)           // 0.75 s of flight
        Step();
    m_readBack = true;
    Step();
    ASSERT_FALSE(m_readBack) << "the frame was not drawn";
    m_running = false;
    EXPECT_EQ(25u, m_drawn);
    ASSERT_EQ(STRSCR_W * STRSCR_H, m_pixels.size());
    const std::string path = TestBmpPath("streaks.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, m_pixels.data(), STRSCR_W, STRSCR_H));
    }

    // The projectile's path on the screen, sampled finely.
    std::vector<std::pair<float, float>> arc;
    for (int k = 0; k <= 200; ++k) {
        MathVec3 p;
        AvProjectileGetPosition(&flight, 0.78f * k / 200, &p);
        float sx, sy;
        ASSERT_TRUE(Project(p, &sx, &sy));
        arc.push_back({sx, sy});
    }
    float hiltX, hiltY;
    ASSERT_TRUE(Project(m_hilt, &hiltX, &hiltY));
    // Every lit pixel right of the blade's reach (under 25 pixels) lies on the ribbon of the
    // arc (40 units across: a few pixels either side of it).
    unsigned lit = 0, onArc = 0;
    for (unsigned y = 0; y < STRSCR_H; ++y)
        for (unsigned x = 0; x < STRSCR_W; ++x) {
            if (StrScrRed(m_pixels[y * STRSCR_W + x]) < 24 || (float)x < hiltX + 32.0f)
                continue;
            ++lit;
            float best = 1e9f;
            for (auto& a : arc)
                best = fminf(best, (a.first - x) * (a.first - x) + (a.second - y) * (a.second - y));
            if (best <= 12.0f * 12.0f)
                ++onArc;
        }
    EXPECT_GT(lit, 150u);
    EXPECT_GE(onArc * 100, lit * 95) << onArc << " of " << lit;
    // Brighter at the head than at the tail: the brightest red near the arc
    // at 0.1 s and at 0.65 s of flight.
    auto redNear = [&](float t) {
        MathVec3 p;
        AvProjectileGetPosition(&flight, t, &p);
        float sx, sy;
        Project(p, &sx, &sy);
        int best = 0;
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx) {
                const int x = (int)sx + dx, y = (int)sy + dy;
                if (x >= 0 && y >= 0 && x < (int)STRSCR_W && y < (int)STRSCR_H)
                    best = std::max(best, StrScrRed(m_pixels[y * STRSCR_W + x]));
            }
        return best;
    };
    const int tail = redNear(0.1f), head = redNear(0.65f);
    EXPECT_GT(head, 40) << head;
    EXPECT_GT(head, tail + 20) << tail << " " << head;
    // The blade's ribbon is drawn around its hilt.
    unsigned bladeLit = 0;
    for (unsigned y = 0; y < STRSCR_H; ++y)
        for (unsigned x = 0; x < STRSCR_W && (float)x < hiltX + 32.0f; ++x)
            if (StrScrRed(m_pixels[y * STRSCR_W + x]) >= 24)
                ++bladeLit;
    EXPECT_GT(bladeLit, 100u);
}
