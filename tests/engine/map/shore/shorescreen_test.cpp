// Shore lines on the game window's real device, drawn by MapRender: a
// straight chain of five points across the middle of an empty map, seen
// straight down, its strip to the chain's left.  The surf is brightest
// along the shore line and fades to nothing 110 units out (a texture 128 texels high); nothing shows
// on the other side of the line.  Kept as "shore.bmp".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grtrans.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/shore/shore.h"
#include "engine/map/terrain/terrain.h"
#include "engine/map/water/water.h"
#include "tests/support/screentest.h"
#include "tests/support/testbmp.h"
#include "tests/support/testsupport.h"

namespace {

const unsigned SHORESCR_W = 240, SHORESCR_H = 240;
const uint32_t SHORESCR_CLEAR = 0xFF000000u;

// One open chain (flags 0, height -10, alpha 0.5, frequency 0.5) along
// y = lineY from x0 to x1, texture 0.
std::vector<uint8_t> ShoreScrLayer(float x0, float x1, float lineY) {
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) { out.insert(out.end(), (uint8_t*)&v, (uint8_t*)&v + 4); };
    auto f32 = [&](float v) { out.insert(out.end(), (uint8_t*)&v, (uint8_t*)&v + 4); };
    u32(SHORE_SIGNATURE);
    u32(SHORE_VERSION);
    u32(1);
    u32(0);
    f32(-10.0f);
    f32(0.5f);
    f32(0.5f);
    u32(5);
    for (unsigned i = 0; i < 5; ++i) {
        f32(x0 + (x1 - x0) * (float)i / 4.0f);
        f32(lineY);
    }
    u32(0);
    TArray<uint8_t> end(8);
    MsChunkWrite(MAP_STAGE_BLOAT, MS_CHUNK_END_TAG, 0, nullptr, &end);
    out.insert(out.end(), end.Ptr(), end.Ptr() + end.Count());
    return out;
}

int ShoreScrLevel(uint32_t c) { return (int)((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)); }

class MapShoreScreen : public SceneWindowTest {
protected:
    MapShoreScreen() : SceneWindowTest(SHORESCR_W, SHORESCR_H) {}
    void SetUp() override {
        SceneWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
        Map* map = MapGetCurrent();
        // The picture is the surf's: no ground chunk, no water surface.
        TerrainSetUpdating(map->terrain, false);
        WaterDestroy(map->water);
        map->water = nullptr;
        // The sea floor below the water level everywhere: the map sees its
        // water, so it draws the shore.
        const uint32_t everything[4] = {0, 0, 64, 64};
        TerrainCursor cursor;
        ASSERT_TRUE(MapTerrainCursorInit(&cursor, everything));
        while (float* h = TerrainCursorNext(&cursor))
            *h = 200.0f;
        const std::wstring texture = m_dir.file(L"surf.dds");
        // 128 texels high: the strip reaches 96 x 128 / 112 = 110 units out.
        std::vector<uint32_t> white(128 * 128, 0xFFFFFFFFu);
        const void* levels[1] = {white.data()};
        ASSERT_TRUE(GrImageSaveFile(texture.c_str(), levels, nullptr, GR_FORMAT_ARGB_8888, Coord2u{128, 128}, 1));
        std::wstring deps = texture;
        deps.push_back(L'\0');
        deps.push_back(L'\0');
        const MapRect& r = map->params.rect;
        m_centre = {(r.x0 + r.x1) / 2 + 1536.0f, (r.y0 + r.y1) / 2 + 1536.0f, 0};
        const std::vector<uint8_t> layer = ShoreScrLayer(m_centre.x - 1000, m_centre.x + 1000, m_centre.y);
        IShore* shore = ShoreImport(&map->params, (unsigned)layer.size(), layer.data(), deps.c_str());
        ASSERT_NE(nullptr, shore);
        ShoreDestroy(map->shore);
        map->shore = shore;
    }
    void TearDown() override {
        MapClose();
        SceneWindowTest::TearDown();
    }
    void DrawScene() override {
        MapShoreScreen* t = this;
        GrDeviceClear(t->m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &SHORESCR_CLEAR);
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        GrTransformSetPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 20000.0f, 1.0f, GR_PERSPECTIVE_VERTICAL);
        // Straight down from 300 units: the picture spans about 328 units
        // (0.73 pixels a unit).
        const MathVec3 eye = {t->m_centre.x, t->m_centre.y, -300}, target = {t->m_centre.x, t->m_centre.y, 0},
                       north = {0, 1, 0};
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &north);
        TArray<HGrModel> models;
        bool clear = false;
        uint32_t colour = 0;
        MapRender(0.016f, &models, nullptr, &clear, &colour);
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    }
    // The map updated for the camera outside a frame, as the game does
    // (building the strips validates their material on the device).
    void Update() {
        const MathVec3 eye = {m_centre.x, m_centre.y, -300}, target = {m_centre.x, m_centre.y, 0}, north = {0, 1, 0};
        MathVec3 viewDir;
        MapUpdate(0.016f, &eye, &target, &north, &viewDir);
    }
    TempDir m_dir;
    MathVec3 m_centre = {0, 0, 0};
};

}  // namespace

TEST_F(MapShoreScreen, SurfFadesOutward) {
    AssertCapture asserts;
    for (unsigned i = 0; i < 3; ++i) {
        Update();
        Step();
    }
    m_readBack = true;
    Step();
    ASSERT_FALSE(m_readBack) << "the frame was not drawn";
    ASSERT_EQ(SHORESCR_W * SHORESCR_H, m_pixels.size());
    const std::string path = TestBmpPath("shore.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, m_pixels.data(), SHORESCR_W, SHORESCR_H));
    }
    // The middle column: the line at the middle row; which side the strip
    // lies on is read from the picture, then its brightness must fall
    // toward its outer edge, and the other side stay clear.
    const unsigned x = SHORESCR_W / 2, mid = SHORESCR_H / 2;
    auto level = [&](unsigned y) { return ShoreScrLevel(m_pixels[y * SHORESCR_W + x]); };
    const bool up = level(mid - 10) > level(mid + 10);
    const int step = up ? -1 : 1;
    const int nearLevel = level(mid + step * 4), midLevel = level(mid + step * 40), farLevel = level(mid + step * 70);
    EXPECT_GT(nearLevel, 60);
    EXPECT_GT(nearLevel, midLevel + 10);
    EXPECT_GT(midLevel, farLevel);
    EXPECT_LE(level(mid + step * 95), 6);          // beyond 110 units out
    EXPECT_LE(level(mid - step * 20), 6);          // the land side
    EXPECT_EQ(2u, MapGetCurrent()->shore->materialState);
    EXPECT_EQ(0u, asserts.count());
}
