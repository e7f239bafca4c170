// Map overlays drawn by MapRender on the game window's real device: a round
// two-layer overlay (a red layer with the alpha pulse, a clear layer above
// it) and a turned rectangular one (blue under a spinning clear layer) on
// the current map's terrain, seen straight from above.  The decals cover
// the pixels under their shapes, the ground away from them stays bare, and
// the pulse changes the round decal's alpha between a frame at t = 0 and
// one at t = 0.5.  The picture is kept as "overlays.bmp".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/frame/frame.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapoverlay.h"
#include "tests/support/screentest.h"
#include "tests/support/testbmp.h"

namespace {

const unsigned OVL_SIDE = 320;
const float OVL_HALF = 1600.0f;             // world units from the centre to each edge
const unsigned OVL_CLEAR = 0xFF404040u;

class MapOverlayScreen : public SceneWindowTest {
protected:
    MapOverlayScreen() : SceneWindowTest(OVL_SIDE, OVL_SIDE) {}
    void SetUp() override {
        SceneWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
        for (int i = 0; i < 3; ++i) {
            const MathVec3 eye = {0, 0, -1500}, target = {100, 0, 0}, up = {0, 0, -1};
            MathVec3 dir;
            MapUpdate(0.016f, &eye, &target, &up, &dir);
        }
        const uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu, none = 0x00FFFFFFu;
        m_textures[0] = Solid(red);
        m_textures[1] = Solid(none);
        m_textures[2] = Solid(blue);
        const unsigned roundFlags[2] = {MAP_OVERLAY_CONSTANT_OP | MAP_OVERLAY_PULSE_ALPHA, MAP_OVERLAY_CONSTANT_OP};
        const HGrTexture roundLayers[2] = {m_textures[0], m_textures[1]};
        m_round = MapOverlayCreate(300.0f, 2, roundLayers, roundFlags);
        const MathVec2 straight = {0.0f, 1.0f}, turned = {0.5f, 0.8660254f};
        const MapPoint centre = {-500.0f, 400.0f, 0};
        MapOverlayUpdate(m_round, &centre, 0, &straight);
        const unsigned rectFlags[2] = {MAP_OVERLAY_CONSTANT_OP, MAP_OVERLAY_CONSTANT_OP | MAP_OVERLAY_SPIN};
        const HGrTexture rectLayers[2] = {m_textures[2], m_textures[1]};
        const float rect[4] = {-400.0f, -150.0f, 400.0f, 150.0f};
        m_rect = MapOverlayCreateRect(rect, 2, rectLayers, rectFlags);
        const MapPoint at = {600.0f, -700.0f, 0};
        MapOverlayUpdate(m_rect, &at, 0, &turned);
    }
    void TearDown() override {
        HandleCloseSafe(m_round);
        HandleCloseSafe(m_rect);
        for (HGrTexture t : m_textures)
            HandleCloseSafe(t);
        MapClose();
        SceneWindowTest::TearDown();
    }
    static HGrTexture Solid(uint32_t argb) {
        std::vector<uint32_t> texels(16, argb);
        void* bits[1] = {texels.data()};
        return GrTextureCreate(bits, GR_FORMAT_ARGB_8888, {4, 4}, 1, GR_TEXTURE_NO_MIPMAPS);
    }
    void DrawScene() override {
        MapOverlayScreen* t = this;
        GrDeviceClear(t->m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &OVL_CLEAR);
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        // Straight down on the ground (z -100, the decals half a unit
        // above it) with depth 0.5 at the decals.
        const MathVec3 lift = {0.0f, 0.0f, 101.0f};
        GrTransformTranslate(GR_TRANSFORM_VIEW, &lift);
        const GrRect area = {-OVL_HALF, -OVL_HALF, OVL_HALF, OVL_HALF};
        GrTransformOrtho(GR_TRANSFORM_PROJECTION, &area, 1.0f);
        TArray<HGrModel> models;
        bool clear = false;
        uint32_t colour = 0;
        MapRender(t->m_dt, &models, nullptr, &clear, &colour);
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    }
    // The pixel over a world point.
    uint32_t At(float x, float y) const {
        const int px = (int)((x + OVL_HALF) / (2 * OVL_HALF) * OVL_SIDE);
        const int py = (int)((OVL_HALF - y) / (2 * OVL_HALF) * OVL_SIDE);
        return m_pixels[py * OVL_SIDE + px];
    }
    static bool Reddish(uint32_t p) {
        const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        return r > 90 && r > g + 40 && r > b + 40;
    }
    static bool Bluish(uint32_t p) {
        const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        return b > 90 && b > g + 40 && b > r + 40;
    }
    HGrTexture m_textures[3] = {};
    HMapOverlay m_round = nullptr, m_rect = nullptr;
    float m_dt = 0.0f;
};

TEST_F(MapOverlayScreen, RoundAndRectangularDecals) {
    // The textures load behind the first frames; the clock stands at 0.
    for (unsigned i = 0; i < 4; ++i)
        Step();
    m_readBack = true;
    Step();
    ASSERT_FALSE(m_readBack) << "the frame was not drawn";
    std::string path = TestBmpPath("overlays.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, m_pixels.data(), OVL_SIDE, OVL_SIDE));
    }
    ASSERT_NE(nullptr, MapOverlayGetModel(m_round));
    ASSERT_NE(nullptr, MapOverlayGetModel(m_rect));
    // Inside the circle (radius 300 about (-500, 400)) and the turned
    // rectangle (800 x 300 about (600, -700), 30 degrees).
    const float inside[][2] = {{-500, 400}, {-700, 400}, {-500, 600}, {-350, 250}};
    for (const auto& p : inside)
        EXPECT_TRUE(Reddish(At(p[0], p[1]))) << p[0] << "," << p[1] << std::hex << " " << At(p[0], p[1]);
    const float c = 0.8660254f, s = 0.5f;
    const float local[][2] = {{0, 0}, {350, 0}, {-350, 0}, {0, 120}, {300, -100}};
    for (const auto& q : local) {
        const float x = 600 + c * q[0] - s * q[1], y = -700 + s * q[0] + c * q[1];
        EXPECT_TRUE(Bluish(At(x, y))) << q[0] << "," << q[1] << std::hex << " " << At(x, y);
    }
    // The ground far from both stays bare.
    const float away[][2] = {{-1400, -1400}, {1400, 1400}, {-1400, 1400}};
    for (const auto& p : away) {
        EXPECT_FALSE(Reddish(At(p[0], p[1])));
        EXPECT_FALSE(Bluish(At(p[0], p[1])));
    }
    // The pulse: alpha 191 at t = 0, 128 at t = 0.5.
    EXPECT_EQ(191u, MapOverlayGetModelColor(m_round) >> 24);
    const uint32_t first = At(-500, 400);
    m_dt = 0.5f;
    m_readBack = true;
    Step();
    m_dt = 0.0f;
    ASSERT_FALSE(m_readBack);
    EXPECT_EQ(128u, MapOverlayGetModelColor(m_round) >> 24);
    EXPECT_NE(first, At(-500, 400)) << "the pulse changes the decal's alpha";
}

}  // namespace
