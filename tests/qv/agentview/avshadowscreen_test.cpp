// "shadows.bmp": characters on the flat map at shadow quality 3 on the real
// device under Wine, seen from above: the focus character and the eight
// nearest cast silhouettes after the first proximity transition, three far
// ones blobs, and a line of footprints crossing a tile edge.  The shared
// silhouette render target, read back after the frame, is written as
// "shadow_target.bmp": the last silhouette drawn, white on black.  Then one
// character's silhouette from three cameras ("shadow_tilted.bmp").
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "engine/gr/img/imgfmt.h"
#include "engine/map/mapoverlay.h"
#include "qv/agentview/avfootprint.h"
#include "qv/agentview/avshadow.h"
#include "tests/qv/agentview/avcharscene.h"

namespace {

// The blob: as the silhouettes, white where the shadow falls, a disc
// fading out to its rim.
uint32_t AvShadowSceneBlob(unsigned x, unsigned y) {
    const float dx = ((float)x + 0.5f) / 16.0f - 1.0f, dy = ((float)y + 0.5f) / 16.0f - 1.0f;
    const float r = sqrtf(dx * dx + dy * dy);
    const unsigned a = r >= 1.0f ? 0 : (unsigned)(255.0f * (1.0f - r));
    return a << 24 | a * 0x010101u;
}

// The footprint atlas (4 x 2 cells): an oval sole in each cell.
uint32_t AvShadowScenePrint(unsigned x, unsigned y) {
    const float cx = (float)(x % 16) - 7.5f, cy = (float)(y % 32) - 15.5f;
    const bool inside = (cx * cx) / 36.0f + (cy * cy) / 196.0f <= 1.0f;
    return inside ? 0xE0503020u : 0x00000000u;
}

class QvAvScreenShadow : public AvCharScene {
protected:
    QvAvScreenShadow() : AvCharScene(480, 360) {}
    void SetUp() override {
        m_mode = AvShadowGetMode();
        AvShadowSetMode(3);
        m_map.m_groundColour = 0xC618;             // light grey
        AvCharScene::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(TestWriteArt(AV_SHADOW_BLOB_TEXTURE, 32, 32, AvShadowSceneBlob));
    }
    void TearDown() override {
        AvCharScene::TearDown();
        AvShadowSetMode(m_mode);
    }
    unsigned m_mode = 0;
};

}  // namespace

TEST_F(QvAvScreenShadow, SilhouettesNearTheFocusBlobsBeyondAndFootprints) {
    // The footprint module chose its atlas at the layer's start: write both
    // and start it again so the art is there.
    for (unsigned id : {(unsigned)AV_FOOTPRINT_TEXTURE_PLAIN, (unsigned)AV_FOOTPRINT_TEXTURE_NORMAL})
        ASSERT_TRUE(TestWriteArt(id, 64, 64, AvShadowScenePrint));
    AvFootprintShutdown();
    AvFootprintInitialize();

    struct {
        float x, y;
    } places[] = {
        {0, 0},                                                            // the focus
        {-160, 0}, {160, 0}, {-110, 120}, {110, 120}, {-110, -120}, {110, -120}, {0, 170}, {0, -170},
        {-380, 300}, {360, 320}, {20, 430},                                // beyond
    };
    std::vector<IAgentView::CCharView*> views;
    unsigned agent = 40;
    for (auto& p : places) {
        IAgentView::CCharView* view = EnterCharacter(agent, agent, p.x, p.y);
        ASSERT_NE(nullptr, view) << agent;
        views.push_back(view);
        ++agent;
    }
    ManagerSetFocus(40, 0);

    // Footprints from left to right across the tile edge x = -192.
    for (int i = 0; i < 8; ++i) {
        const float x = -260.0f + 12.0f * (float)i, y = i % 2 ? -250.0f : -262.0f;
        const MapPoint m = {x, y, 0};
        const MathVec3 foot = {x, y, 0};
        AvFootprintAdd(m, foot, MathVec2{1, 0}, 1.0f, i % 2 ? 3u : 2u);
    }

    m_eye = {-60, -300, -900};
    m_target = {0, 60, 0};
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(Frame());
    Save("shadows.bmp");

    // Silhouettes for the focus and the eight nearest, blobs beyond.
    for (size_t i = 0; i < views.size(); ++i) {
        AvShadowInfo info = {};
        ASSERT_TRUE(AvShadowGetInfo(views[i]->m_shadow, &info)) << i;
        EXPECT_EQ(i < 9 ? 0 : -1, info.group) << i;
        EXPECT_EQ(1.0f, info.alpha) << i;
    }
    AvFootprintChunkInfo chunk = {};
    ASSERT_TRUE(AvFootprintGetChunk(-1, -1, &chunk));
    EXPECT_EQ(8u, chunk.footprints);
    EXPECT_GT(chunk.vertexCount, 8u * 4);          // the edge cut some of them

    // The silhouettes darken the ground: many pixels well below the open
    // ground's level that are not the characters' colour.
    float ox, oy;
    ASSERT_TRUE(Project({-300, 300, 0}, &ox, &oy));
    auto level = [](uint32_t c) { return (int)(c >> 16 & 0xFF) + (int)(c >> 8 & 0xFF) + (int)(c & 0xFF); };
    const int open = level(At((int)ox, (int)oy));
    unsigned shaded = 0;
    for (uint32_t c : m_pixels)
        shaded += level(c) < open - 120 && (c & 0xFFFFFF) != (AV_CHAR_SCENE_BODY & 0xFFFFFF) && (c & 0xFFFFFF) != 0;
    EXPECT_GT(shaded, 2000u) << open;

    // The render target after the frame: the last silhouette drawn, white
    // inside its border, black at the corners.
    HGrTexture target = AvShadowGetRenderTarget();
    ASSERT_NE(nullptr, target);
    std::vector<uint32_t> texels(AV_SHADOW_TARGET_SIZE * AV_SHADOW_TARGET_SIZE);
    GrDeviceSetRenderTarget(m_device, target, false);
    const bool read = GrDeviceReadPixels(m_device, GR_FORMAT_ARGB_8888,
                                         Coord2u{AV_SHADOW_TARGET_SIZE, AV_SHADOW_TARGET_SIZE}, texels.data());
    GrDeviceSetRenderTarget(m_device, nullptr, true);
    ASSERT_TRUE(read);
    const std::string path = TestBmpPath("shadow_target.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, texels.data(), AV_SHADOW_TARGET_SIZE, AV_SHADOW_TARGET_SIZE));
    }
    unsigned white = 0;
    for (uint32_t t : texels)
        white += (t & 0xFFFFFF) == 0xFFFFFF;
    EXPECT_GT(white, 500u);
    EXPECT_EQ(0u, texels[0] & 0xFFFFFF);
    EXPECT_EQ(0u, texels.back() & 0xFFFFFF);
}

// A character's silhouette lies on the ground beside its feet, away from
// the light (which comes from the negative x side), whatever the camera
// looks from and at: overhead, tilted and aimed past the character, low
// and aimed above it.  The shadow's pixels (the fixture's shadow colour is
// bluish: blue above red, where the ground is grey and the body orange)
// are found near the character; the ground point under their centre lies
// within 10 units of the character's line y = 0 and on its lit-away side.
// The tilted camera's picture is kept as "shadow_tilted.bmp".
TEST_F(QvAvScreenShadow, SilhouetteLiesBesideItsCharacterFromEveryCamera) {
    ASSERT_NE(nullptr, EnterCharacter(40, 40, 0, 0));
    ManagerSetFocus(40, 0);
    const struct {
        const char* name;
        MathVec3 eye, target;
    } cameras[] = {
        {"overhead", {0, -1, -900}, {0, 0, 0}},
        {"tilted, aimed past it", {-60, -300, -900}, {0, 60, 0}},
        {"low, aimed above it", {0, -600, -500}, {0, 0, -70}},
    };
    for (const auto& k : cameras) {
        SCOPED_TRACE(k.name);
        m_eye = k.eye;
        m_target = k.target;
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(Frame());
        if (k.eye.y == -300)
            Save("shadow_tilted.bmp");
        float fx, fy;
        ASSERT_TRUE(Project({0, 0, 0}, &fx, &fy));
        double sx = 0, sy = 0, n = 0;
        for (int y = (int)fy - 80; y < (int)fy + 80; ++y)
            for (int x = (int)fx - 80; x < (int)fx + 80; ++x) {
                const uint32_t c = At(x, y);
                if ((int)(c & 0xFF) > (int)(c >> 16 & 0xFF) + 20) {
                    sx += x;
                    sy += y;
                    n += 1;
                }
            }
        ASSERT_GT(n, 200.0) << "no shadow near the character";
        sx /= n;
        sy /= n;
        // The ground point that projects nearest to the shadow's centre.
        float best = 1e30f;
        MathVec3 ground = {0, 0, 0};
        for (float gy = -200; gy <= 200; gy += 2)
            for (float gx = -200; gx <= 200; gx += 2) {
                float px, py;
                if (!Project({gx, gy, 0}, &px, &py))
                    continue;
                const float d = (px - (float)sx) * (px - (float)sx) + (py - (float)sy) * (py - (float)sy);
                if (d < best) {
                    best = d;
                    ground = {gx, gy, 0};
                }
            }
        EXPECT_LT(fabsf(ground.y), 10.0f) << ground.x << ", " << ground.y;
        EXPECT_GT(ground.x, 20.0f) << ground.x << ", " << ground.y;
        EXPECT_LT(ground.x, 110.0f) << ground.x << ", " << ground.y;
    }
}
