// The visibility debug display on the game window's real device: a map
// with a ridge across it, MAP_PREF_VIS_DEBUG 1, drawn by MapRender as the
// game view draws the map, seen from high above while the map is updated
// for a camera on the ground.  The cells near the camera stand as boxes,
// green before the ridge and red behind it, the camera's cell yellow; the
// picture is kept as "map_visibility.bmp" in the build folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/frame/frame.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grtrans.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapvis.h"
#include "engine/map/terrain/terrain.h"
#include "tests/support/screentest.h"
#include "tests/support/testbmp.h"

namespace {

const unsigned W = 320, H = 240;
const unsigned CLEAR = 0xFF404040u;       // grey: no box is grey

class MapScreen : public SceneWindowTest {
protected:
    MapScreen() : SceneWindowTest(W, H) {}
    void SetUp() override {
        SceneWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
        // The picture shows the visibility boxes only: no terrain chunk is
        // built (their heights still make the visibility).
        TerrainSetUpdating(MapGetCurrent()->terrain, false);
        // A ridge across the map at x = -1152 .. -768, 1400 units high.
        const uint32_t rect[4] = {20, 0, 24, 64};
        TerrainCursor cursor;
        ASSERT_TRUE(MapTerrainCursorInit(&cursor, rect));
        while (float* h = TerrainCursorNext(&cursor))
            *h = -1500.0f;
        MapSetPref(MAP_PREF_VIS_DEBUG, 1);
    }
    void TearDown() override {
        MapSetPref(MAP_PREF_VIS_DEBUG, 0);
        MapClose();
        SceneWindowTest::TearDown();
    }
    void DrawScene() override {
        MapScreen* t = this;
        GrDeviceClear(t->m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &CLEAR);
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        GrTransformSetPerspective(GR_TRANSFORM_PROJECTION, 1.2f, 20000.0f, (float)W / H, GR_PERSPECTIVE_VERTICAL);
        // Drawn from high above (the picture); the map is updated for a
        // camera low on the ground beside the ridge (the visibility).
        const MathVec3 above = {-1500, -1500, -6000}, below = {-1450, -1400, 0}, north = {0.28734789f, 0.95782629f, 0};
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransformLookAt(GR_TRANSFORM_VIEW, &above, &below, &north);
        const MathVec3 eye = {-3000, -1500, -700}, target = {0, -1500, -300}, up = {0, 0, -1};
        MathVec3 viewDir;
        MapUpdate(0.016f, &eye, &target, &up, &viewDir);
        TArray<HGrModel> models;
        bool clear = false;
        uint32_t colour = 0;
        MapRender(0.016f, &models, nullptr, &clear, &colour);
        t->m_models = models.Count();
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    }
    unsigned m_models = 0;
};

TEST_F(MapScreen, VisibilityBoxes) {
    // The boxes' single-colour materials load behind the first frames.
    for (unsigned i = 0; i < 4; ++i)
        Step();
    m_readBack = true;
    Step();
    ASSERT_FALSE(m_readBack) << "the frame was not drawn";
    EXPECT_EQ(4u, m_models);        // the boxes, the sky dome, the water and the overview
    std::string path = TestBmpPath("map_visibility.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, m_pixels.data(), W, H));
    }
    // Green boxes before the ridge, red ones behind it, and the yellow
    // camera cell's box.
    unsigned green = 0, red = 0;
    for (uint32_t p : m_pixels) {
        const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        green += g > 60 && g > 2 * r && g > 2 * b;
        red += r > 60 && r > 2 * g && r > 2 * b;
    }
    EXPECT_GT(green, 500u);
    EXPECT_GT(red, 500u);
    // The cell under the camera and the one behind the ridge, read back
    // from the levels the boxes show.
    unsigned cx, cy;
    MapVisGetCameraCell(&cx, &cy);
    const uint32_t* level = MapVisGetLevel(MAP_VIS_CONTENT, 0, nullptr);
    auto bit = [&](unsigned x, unsigned y) { return level[y * MAP_CX_DWORDS + x / 32] >> (x % 32) & 1; };
    EXPECT_TRUE(bit(cx + 3, cy));
    EXPECT_FALSE(bit(cx + 14, cy));
}

}  // namespace
