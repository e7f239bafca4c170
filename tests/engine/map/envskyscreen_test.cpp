// The sky, the clouds and fireworks on the game window's real device, each
// from a current map through MapUpdate and MapRender: the map's sky pass
// draws them from the camera moved horizontally to the origin, in the
// sky's light zone.
//
// Sky: the environment's dome with a two-colour ramp (orange below
// v = 0.5, blue above) and a white sun, seen toward the sun from a camera
// away from the origin.  The lower rows show the ramp's orange, the upper
// ones its blue, the sun a white patch in the middle; with a haze distance
// the rows near the horizon turn toward the fog colour while the upper
// rows keep the ramp.  Kept as "sky.bmp".
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grmatrix.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtrans.h"
#include "engine/map/environment/env.h"
#include "engine/map/environment/envfireworks.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/terrain/terrain.h"
#include "engine/map/water/water.h"
#include "tests/support/screentest.h"
#include "tests/support/testbmp.h"
#include "tests/support/testsupport.h"

namespace {

const unsigned SKYSCR_W = 320, SKYSCR_H = 240;
const uint32_t SKYSCR_CLEAR = 0xFF000000u;
const uint32_t SKYSCR_ORANGE = 0xFFE08020u, SKYSCR_BLUE = 0xFF2040E0u;

int SkyScrRed(uint32_t c) { return (int)(c >> 16 & 0xFF); }
int SkyScrBlue(uint32_t c) { return (int)(c & 0xFF); }

// An uncompressed image file of w x h texels, the colour by row.
bool SkyScrWriteImage(const std::wstring& path, unsigned w, unsigned h, uint32_t (*row)(unsigned y, unsigned h)) {
    std::vector<uint32_t> texels((size_t)w * h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            texels[(size_t)y * w + x] = row(y, h);
    const void* levels[1] = {texels.data()};
    return GrImageSaveFile(path.c_str(), levels, nullptr, GR_FORMAT_ARGB_8888, Coord2u{w, h}, 1);
}

// The default map (6144 units a side, flat ground at height 0) with the
// environment's settings of the test; its water layer is removed (the
// environment's default colours would show it at height 0) and, unless a
// test turns it back on, its ground is not built.
class MapSkyDevice : public SceneWindowTest {
protected:
    MapSkyDevice() : SceneWindowTest(SKYSCR_W, SKYSCR_H) {}
    void SetUp() override {
        SceneWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        m_ramp = m_dir.file(L"skyramp.dds");
        m_sun = m_dir.file(L"skysun.dds");
        ASSERT_TRUE(SkyScrWriteImage(m_ramp, 4, 64, [](unsigned y, unsigned h) {
            return y < h / 2 ? SKYSCR_BLUE : SKYSCR_ORANGE;
        }));
        ASSERT_TRUE(SkyScrWriteImage(m_sun, 8, 8, [](unsigned, unsigned) { return 0xFFFFFFFFu; }));
        ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
        m_map = MapGetCurrent();
        ASSERT_NE(nullptr, m_map);
        ASSERT_NE(nullptr, m_map->environment);
        ASSERT_NE(nullptr, m_map->terrain);
        WaterDestroy(m_map->water);
        m_map->water = nullptr;
        TerrainSetUpdating(m_map->terrain, false);
        m_env = m_map->environment;
        EnvSettings& g = m_env->envGlobal.settings;
        g.skyTexture0 = EnvNameIntern(m_ramp.c_str());
        g.sunTexture = EnvNameIntern(m_sun.c_str());
        g.sunSize = 0.1f;
        g.sunAngle = 0.55f;
        g.fogColor[0] = 0x20;   // blue
        g.fogColor[1] = 0xC0;   // green
        g.fogColor[2] = 0x20;   // red
        g.fogStart = 100.0f;
        g.fogEnd = 20000.0f;
        EnvSkyInvalidate(&m_env->sky);
    }
    void TearDown() override {
        // The map's environment puts the device's fog, haze and screen
        // effects back as it goes.
        MapClose();
        m_map = nullptr;
        m_env = nullptr;
        SceneWindowTest::TearDown();
    }
    void DrawScene() override {
        MapSkyDevice* t = this;
        GrDeviceClear(t->m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &SKYSCR_CLEAR);
        if (!MapGetCurrent())
            return;
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        GrTransformSetPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 50000.0f, (float)SKYSCR_W / SKYSCR_H,
                                  GR_PERSPECTIVE_VERTICAL);
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransformLookAt(GR_TRANSFORM_VIEW, &t->m_eye, &t->m_target, &t->m_up);
        TArray<HGrModel> models;
        bool clear = false;
        uint32_t colour = 0;
        MapRender(0.016f, &models, nullptr, &clear, &colour);
        t->m_models = models.Count();
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    }
    // The map updated for the camera (as the game does, outside the frame's
    // drawing) unless update is false, then a frame drawn and read back.
    std::vector<uint32_t> Frame(bool update = true, float dt = 0.016f) {
        if (update) {
            MathVec3 viewDir;
            MapUpdate(dt, &m_eye, &m_target, &m_up, &viewDir);
        }
        for (unsigned i = 0; i < 3; ++i)
            Step();
        m_readBack = true;
        Step();
        EXPECT_FALSE(m_readBack) << "the frame was not drawn";
        return m_pixels;
    }
    // The camera at eye looking toward the sun (the environment's update
    // decides the sun's direction).
    void LookAtTheSun(const MathVec3& eye) {
        m_eye = eye;
        m_target = {eye.x + 1, eye.y, eye.z};
        MathVec3 viewDir;
        MapUpdate(0.016f, &m_eye, &m_target, &m_up, &viewDir);
        MathVec3 sun;
        EnvGetSunDirection(m_env, &sun);
        m_target = {eye.x - sun.x, eye.y - sun.y, eye.z - sun.z};
    }

    TempDir m_dir;
    std::wstring m_ramp, m_sun;
    Map* m_map = nullptr;
    Environment* m_env = nullptr;
    MathVec3 m_eye = {0, 0, 0}, m_target = {1, 0, 0}, m_up = {0, 0, -1};
    unsigned m_models = 0;
};

}  // namespace

TEST_F(MapSkyDevice, RampRowsSunAndHaze) {
    AssertCapture asserts;
    // Away from the origin: the sky pass moves the camera there.
    LookAtTheSun({1200, -900, -100});
    std::vector<uint32_t> pixels = Frame();
    ASSERT_EQ(SKYSCR_W * SKYSCR_H, pixels.size());
    EXPECT_EQ(1u, m_env->sky.domeProgrammed);
    EXPECT_EQ(2u, m_models);                // the dome and the sun
    const std::string path = TestBmpPath("sky.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, pixels.data(), SKYSCR_W, SKYSCR_H));
    }
    // The left column by row: blue on top, orange at the bottom, one
    // change between them.
    const unsigned x = 4;
    EXPECT_TRUE(TestColourNear(SKYSCR_BLUE, pixels[x], 16)) << std::hex << pixels[x];
    EXPECT_TRUE(TestColourNear(SKYSCR_ORANGE, pixels[(SKYSCR_H - 1) * SKYSCR_W + x], 16))
        << std::hex << pixels[(SKYSCR_H - 1) * SKYSCR_W + x];
    unsigned changes = 0;
    bool blue = true;
    for (unsigned y = 0; y < SKYSCR_H; ++y) {
        const uint32_t c = pixels[y * SKYSCR_W + x];
        const bool b = SkyScrBlue(c) > SkyScrRed(c);
        changes += b != blue;
        blue = b;
    }
    EXPECT_EQ(1u, changes);
    // The sun in the middle of the picture, white.
    const uint32_t middle = pixels[SKYSCR_H / 2 * SKYSCR_W + SKYSCR_W / 2];
    EXPECT_TRUE(TestColourNear(0xFFFFFFFFu, middle, 16)) << std::hex << middle;

    // Haze: the bottom row turns toward the fog colour (green), the top
    // row keeps the ramp.
    m_env->envGlobal.settings.skyValue2 = 0.25f;
    std::vector<uint32_t> hazed = Frame();
    ASSERT_EQ(SKYSCR_W * SKYSCR_H, hazed.size());
    const uint32_t bottom = hazed[(SKYSCR_H - 1) * SKYSCR_W + x], top = hazed[x];
    EXPECT_GT((int)(bottom >> 8 & 0xFF), (int)(pixels[(SKYSCR_H - 1) * SKYSCR_W + x] >> 8 & 0xFF) + 40)
        << std::hex << bottom;
    EXPECT_TRUE(TestColourNear(SKYSCR_BLUE, top, 16)) << std::hex << top;
    EXPECT_EQ(0u, asserts.count());
}

// A cloud layer of opacity 0.8 at height 1000 over the map's ground, seen
// from straight below it, 250 units under it: white cloud at alpha 51
// (t = 0.5: 0.25 x 0.8 x 255) over the black clear, so grey 51.  The west
// of the map (the world's origin included) is a plateau at altitude 700,
// the east lies at 0, and the camera stands over the plateau's edge: the
// layer's alpha texture (full up to altitude 500, none from 1000) thins
// the cloud over the plateau to 0.6 of it, so one half of the picture is
// grey 51, the other about 31, the change in the middle; only so when the
// texture is looked up under the camera itself, not under the sky pass's
// camera at the origin.  At the layer's own height it is not drawn.  Kept
// as "clouds.bmp".
TEST_F(MapSkyDevice, CloudLayerFadesByDistance) {
    AssertCapture asserts;
    const std::wstring cloud = m_dir.file(L"skycloud.dds");
    ASSERT_TRUE(SkyScrWriteImage(cloud, 8, 8, [](unsigned, unsigned) { return 0xFFFFFFFFu; }));
    // The ground is built; vertex columns 0 to 40 (the west, to 768 units
    // east of the origin) stand at altitude 700, the rest at 0.
    TerrainSetUpdating(m_map->terrain, true);
    const MapRect r = m_map->params.rect;
    ASSERT_LT(r.x0, 0.0f);
    ASSERT_GT(r.x0 + 40 * 96.0f, 200.0f);
    const uint32_t west[4] = {0, 0, 41, 65};
    TerrainCursor cursor;
    ASSERT_TRUE(MapTerrainCursorInit(&cursor, west));
    unsigned raised = 0;
    while (float* h = TerrainCursorNext(&cursor)) {
        *h = -700.0f;
        ++raised;
    }
    EXPECT_EQ(41u * 65u, raised);
    EnvSettings& g = m_env->envGlobal.settings;
    // No ramp: the dome stays black behind the cloud.
    const wchar_t* ramp = g.skyTexture0;
    g.skyTexture0 = nullptr;
    EnvNameRelease(ramp);
    g.cloudTexture = EnvNameIntern(cloud.c_str());
    g.cloudHeight = 1000.0f;
    g.cloudOpacity = 0.8f;
    g.cloudFade = 0.25f;        // full alpha up to altitude 500, none from 1000
    g.cloudScale = 1.0f;
    g.cloudSpeed = 0.0f;
    // The layer's alpha texture from the ground as it now stands (the
    // map's attach made it from the flat ground, without a cloud texture).
    EnvCloudBuildAlphaTextures(&m_env->clouds, m_map->terrain);
    m_env->clouds.signature = -2;
    EnvSkyInvalidate(&m_env->sky);
    // The alpha texture has a texel per 96 units, each sampling the vertex
    // at its own left edge: texels 40 and 41 (the last of the plateau and
    // the first of the low ground) have their centres 48 units right of
    // their vertices, so the change is centred 96 units east of vertex 40.
    // The picture spans about 180 units either side.
    const float edge = r.x0 + 41 * 96.0f;
    m_eye = {edge, 0, -750};
    m_target = {edge, 0, -2000};
    m_up = {0, 1, 0};
    std::vector<uint32_t> pixels = Frame();
    ASSERT_EQ(SKYSCR_W * SKYSCR_H, pixels.size());
    ASSERT_NE(nullptr, m_env->clouds.models[0]);
    EXPECT_EQ(1u, m_env->clouds.hasAlpha[0]);
    const std::string path = TestBmpPath("clouds.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, pixels.data(), SKYSCR_W, SKYSCR_H));
    }
    // Each side's grey down its column at a quarter of the width from the
    // edge and near the edge: one side full, the other thinned.
    auto grey = [&](unsigned x) {
        unsigned lo = 255, hi = 0;
        for (unsigned y = 4; y < SKYSCR_H - 4; y += 8) {
            const uint32_t c = pixels[y * SKYSCR_W + x];
            EXPECT_EQ(c & 0xFF, c >> 8 & 0xFF) << x << "," << y << " " << std::hex << c;
            lo = std::min(lo, c & 0xFF);
            hi = std::max(hi, c & 0xFF);
        }
        EXPECT_LE(hi - lo, 4u) << x;
        return (int)(lo + hi) / 2;
    };
    const int left = grey(4), leftInner = grey(SKYSCR_W / 4), right = grey(SKYSCR_W - 4),
              rightInner = grey(SKYSCR_W * 3 / 4);
    const int full = std::max(left, right), thin = std::min(left, right);
    EXPECT_NEAR(51, full, 6);
    EXPECT_NEAR(31, thin, 8);
    EXPECT_EQ(left, leftInner);
    EXPECT_EQ(right, rightInner);
    // At the layer's height: no cloud.
    m_eye = {edge, 0, -1000};
    m_target = {edge, 0, -2000};
    std::vector<uint32_t> level = Frame();
    ASSERT_EQ(SKYSCR_W * SKYSCR_H, level.size());
    const uint32_t c = level[SKYSCR_H / 2 * SKYSCR_W + SKYSCR_W / 2];
    EXPECT_TRUE(TestColourNear(SKYSCR_CLEAR, c, 4)) << std::hex << c;
    EXPECT_EQ(0u, asserts.count());
}

// The map's show seen from a camera away from the origin toward the
// show's half of the sky (the launchers fire at points of y < 0), after
// 1.5 seconds of map updates: shells have burst into flashes and sparks,
// and a particle of the test's own sits straight ahead.  Every lit pixel
// lies in the screen box of a quad the rows hold, projected from the sky
// pass's camera.  Kept as "fireworks.bmp".
TEST_F(MapSkyDevice, FireworksOnlyInsideTheirQuads) {
    AssertCapture asserts;
    const std::wstring white = m_dir.file(L"fwwhite.dds");
    ASSERT_TRUE(SkyScrWriteImage(white, 8, 8, [](unsigned, unsigned) { return 0xFFFFFFFFu; }));
    const wchar_t* const textures[4] = {white.c_str(), white.c_str(), white.c_str(), white.c_str()};
    // No ramp and no sun: the dark sky of a show stays black.
    EnvSettings& g = m_env->envGlobal.settings;
    const wchar_t* ramp = g.skyTexture0;
    g.skyTexture0 = nullptr;
    EnvNameRelease(ramp);
    srand(11);
    MapStartFireworks(textures, nullptr, nullptr, 0);
    Fireworks* show = m_env->fireworks;
    ASSERT_NE(nullptr, show);
    m_eye = {1500, 700, 0};
    m_target = {1500, 699, -0.5f};
    m_up = {0, 0, -1};
    FwParticle p = {};
    p.position = {0, -6000, -3000};
    p.lifetime = 10.0f;
    p.size0 = p.size1 = 400.0f;
    p.colour[0] = p.colour[1] = p.colour[2] = p.colour[3] = 255;
    p.hold = 1.0f;
    MathVec3 viewDir;
    for (unsigned i = 0; i < 30; ++i) {
        if (i == 29)
            FireworksAddParticle(show, 3, p, false);
        MapUpdate(0.05f, &m_eye, &m_target, &m_up, &viewDir);
    }
    unsigned sparks = 0;
    for (unsigned row = 0; row < FIREWORKS_ROWS; ++row)
        sparks += show->particles[row].Count();
    EXPECT_GT(sparks, 20u);
    // Each quad of the rows as a screen box, 2 pixels of margin, seen from
    // the sky pass's camera: the eye moved horizontally to the origin.
    struct Box {
        float x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    const MathVec3 skyEye = {0, 0, m_eye.z},
                   skyTarget = {m_target.x - m_eye.x, m_target.y - m_eye.y, m_target.z};
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformSetPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 50000.0f, (float)SKYSCR_W / SKYSCR_H,
                              GR_PERSPECTIVE_VERTICAL);
    GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, &skyEye, &skyTarget, &m_up);
    const GrMatrix viewMatrix = *GrTransformGetMatrix(GR_TRANSFORM_VIEW);
    for (unsigned row = 0; row < FIREWORKS_ROWS; ++row) {
        GrDynaset* set = static_cast<GrDynaset*>(HandleGetObject(show->rows[row], HandleKey("grgm")));
        ASSERT_NE(nullptr, set);
        const unsigned quads = show->particles[row].Count();
        ASSERT_GE(set->m_vertex.Count(), quads * 4 * 24);
        for (unsigned q = 0; q < quads; ++q) {
            float pts[4][4];
            for (unsigned k = 0; k < 4; ++k) {
                MathVec3 corner, v;
                memcpy(&corner, set->m_vertex.Ptr() + (q * 4 + k) * 24, sizeof(corner));
                GrMatrixTransformPoint(&v, &viewMatrix, &corner);
                pts[k][0] = v.x, pts[k][1] = v.y, pts[k][2] = v.z, pts[k][3] = 1;
            }
            GrTransformProjectPoints(4, pts);
            Box b = {1e9f, 1e9f, -1e9f, -1e9f};
            bool ahead = true;
            for (unsigned k = 0; k < 4; ++k) {
                ahead = ahead && pts[k][3] > 0.0f;
                const float sx = (pts[k][0] / pts[k][3] + 1) * 0.5f * SKYSCR_W;
                const float sy = (1 - pts[k][1] / pts[k][3]) * 0.5f * SKYSCR_H;
                b = {fminf(b.x0, sx), fminf(b.y0, sy), fmaxf(b.x1, sx), fmaxf(b.y1, sy)};
            }
            if (ahead)
                boxes.push_back({b.x0 - 2, b.y0 - 2, b.x1 + 2, b.y1 + 2});
        }
    }
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    ASSERT_FALSE(boxes.empty());
    // Drawn without a further update: the quads stay where they were boxed.
    std::vector<uint32_t> pixels = Frame(false);
    ASSERT_EQ(SKYSCR_W * SKYSCR_H, pixels.size());
    const std::string path = TestBmpPath("fireworks.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, pixels.data(), SKYSCR_W, SKYSCR_H));
    }
    unsigned lit = 0, outside = 0;
    for (unsigned y = 0; y < SKYSCR_H; ++y)
        for (unsigned x = 0; x < SKYSCR_W; ++x) {
            if (TestColourNear(SKYSCR_CLEAR, pixels[y * SKYSCR_W + x], 8))
                continue;
            ++lit;
            bool in = false;
            for (const Box& b : boxes)
                in = in || (x + 0.5f >= b.x0 && x + 0.5f <= b.x1 && y + 0.5f >= b.y0 && y + 0.5f <= b.y1);
            outside += !in;
        }
    EXPECT_GT(lit, 100u);
    EXPECT_EQ(0u, outside);
    // The test's particle straight ahead, white.
    const uint32_t middle = pixels[SKYSCR_H / 2 * SKYSCR_W + SKYSCR_W / 2];
    EXPECT_TRUE(TestColourNear(0xFFFFFFFFu, middle, 24)) << std::hex << middle;
    MapStopFireworks();
    EXPECT_EQ(nullptr, m_env->fireworks);
    EXPECT_EQ(0u, asserts.count());
}
