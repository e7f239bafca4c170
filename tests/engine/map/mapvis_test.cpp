// Map visibility over ground shaped through the height cursor: a ridge
// hides the valley behind it and the valley's water; the window of a
// camera at the map's corner walls off what lies outside the map; the
// levels fold 2 x 2 cells by the collapse table; the rays are recast only
// for a new cell, a rise of more than 50 units or a new water level; and
// VisData raises the cells its runs name.
#include <gtest/gtest.h>

#include <float.h>
#include <math.h>

#include "engine/gr/grtrans.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapvis.h"
#include "engine/map/terrain/terrain.h"
#include "tests/support/testmapwriter.h"
#include "tests/support/testsupport.h"

namespace {

struct MapVis : public ::testing::Test {
    void SetUp() override {
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
        m_map = MapGetCurrent();
    }
    void TearDown() override {
        MapClose();
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    }
    // Heights (z) of the vertex columns [x0, x1) over every row.
    void Shape(unsigned x0, unsigned x1, float z) {
        const uint32_t rect[4] = {x0, 0, x1, 64};
        TerrainCursor cursor;
        ASSERT_TRUE(MapTerrainCursorInit(&cursor, rect));
        while (float* h = TerrainCursorNext(&cursor))
            *h = z;
    }
    // A wide view from the eye along +x (a little off the axis).
    void View(const MathVec3& eye) {
        GrTransformSetPerspective(GR_TRANSFORM_PROJECTION, 1.5f, 20000.0f, 1.0f, GR_PERSPECTIVE_VERTICAL);
        const MathVec3 target = {eye.x + 1000, eye.y + 37, eye.z + 10}, up = {0, 0, -1};
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
    }
    bool Update(const MathVec3& eye, float waterZ, bool* water = nullptr) {
        View(eye);
        bool changed = false, seen = false;
        MapVisUpdate(m_map, eye.x, eye.y, eye.z, waterZ, &changed, &seen);
        if (water)
            *water = seen;
        return changed;
    }
    // Level-0 bit of the cell under a world point.
    static bool Bit(unsigned type, float x, float y) {
        float wx, wy;
        MapVisGetWindowOrigin(&wx, &wy);
        const unsigned cx = (unsigned)floorf((x - wx) / 192), cy = (unsigned)floorf((wy - y) / 192);
        const uint32_t* level = MapVisGetLevel(type, 0, nullptr);
        return level[cy * MAP_CX_DWORDS + cx / 32] >> (cx % 32) & 1;
    }
    Map* m_map = nullptr;
};

TEST_F(MapVis, RidgeHidesTheValleyAndItsWater) {
    AssertCapture asserts;
    // Ground at z = -100, a valley at z = 0 beyond x = 0, water at z = -50.
    Shape(32, 64, 0.0f);
    const MathVec3 eye = {-2800, 0, -160};
    bool water = false;
    EXPECT_TRUE(Update(eye, -50, &water));
    EXPECT_TRUE(Bit(MAP_VIS_CONTENT, -1000, 0));
    EXPECT_TRUE(Bit(MAP_VIS_CONTENT, 1500, 0));
    EXPECT_TRUE(Bit(MAP_VIS_WATER, 1500, 0));
    EXPECT_FALSE(Bit(MAP_VIS_WATER, -1000, 0));
    EXPECT_TRUE(water);

    // A ridge between: the valley and its water are hidden.
    Shape(18, 22, -1500.0f);
    MapVisResetCache();
    EXPECT_TRUE(Update(eye, -50));
    EXPECT_TRUE(Bit(MAP_VIS_CONTENT, -1000, 0));
    EXPECT_FALSE(Bit(MAP_VIS_CONTENT, 1500, 0));
    EXPECT_FALSE(Bit(MAP_VIS_WATER, 1500, 0));

    // Within the cell nothing is recast; up 60 recasts, down 60 does not,
    // nor does the same water; a new water level does.
    EXPECT_FALSE(Update({eye.x + 20, eye.y - 20, eye.z}, -50));
    EXPECT_TRUE(Update({eye.x + 20, eye.y - 20, eye.z - 60}, -50));
    EXPECT_FALSE(Update({eye.x + 20, eye.y - 20, eye.z}, -50));
    EXPECT_TRUE(Update({eye.x + 20, eye.y - 20, eye.z}, -40));
    EXPECT_TRUE(Update({eye.x + 200, eye.y, eye.z}, -40));
    EXPECT_EQ(0u, asserts.count());
}

TEST_F(MapVis, CornerCameraWallsOffTheOutside) {
    const MathVec3 eye = {-3000, 3000, -400};
    Update(eye, FLT_MAX);
    unsigned cx, cy;
    MapVisGetCameraCell(&cx, &cy);
    EXPECT_EQ(192u, cx);
    EXPECT_EQ(192u, cy);
    // The window starts 12 chunks left of and above the map.
    float wx, wy;
    MapVisGetWindowOrigin(&wx, &wy);
    EXPECT_EQ(-3072.0f - 12 * 3072.0f, wx);
    EXPECT_EQ(3072.0f + 12 * 3072.0f, wy);
    EXPECT_EQ(-FLT_MAX, MapVisGetCell(100, 250)->top);
    EXPECT_EQ(-INFINITY, MapVisGetCell(0, 250)->top);
    EXPECT_EQ(-INFINITY, MapVisGetCell(250, 399)->bottom);
    EXPECT_EQ(-340.0f, MapVisGetCell(200, 200)->top);
    EXPECT_EQ(-100.0f, MapVisGetCell(200, 200)->bottom);
    // Without water, only sight lines descending past the map's edge mark
    // water (over the walls).
    EXPECT_TRUE(Bit(MAP_VIS_CONTENT, -2000, 2900));
    EXPECT_FALSE(Bit(MAP_VIS_WATER, -2000, 2900));
}

TEST_F(MapVis, LevelsAndCollapse) {
    const unsigned words[5] = {13, 7, 4, 2, 1};
    for (unsigned level = 0; level < 5; ++level) {
        const uint32_t* end = nullptr;
        const uint32_t* first = MapVisGetLevel(MAP_VIS_WATER, level, &end);
        EXPECT_EQ((ptrdiff_t)((400u >> level) * words[level]), end - first) << level;
    }
    EXPECT_EQ(0x21u, MapVisCollapseEntry(0x0C03));
    EXPECT_EQ(0xFFu, MapVisCollapseEntry(0xAAAA));
    EXPECT_EQ(0x80u, MapVisCollapseEntry(0x4000));
    MapVisFillVisible();
    const uint32_t* end = nullptr;
    const uint32_t* first = MapVisGetLevel(MAP_VIS_CONTENT, 4, &end);
    EXPECT_EQ(0xFFFFFFFFu, first[24]);
}

TEST_F(MapVis, VisDataRaisesTheCellsOfItsRuns) {
    // A map of its own with VisData in its first chunk: 5, 5, 3 sets five
    // cells to -500 (base 0, scale -100); the rest of the chunk has code 0.
    MapClose();
    TestMapVisChunk chunk;
    chunk.present = true;
    chunk.scale = -100;
    chunk.stream = {5, 5, 3, 0, 0, 249};
    TestMapFile file = TestMapFile::Minimal(MAP_STAGE_BLOAT, L"vis.map", 2, 2);
    file.Add(MAP_LAYER_VISDATA, MAP_STAGE_BLOAT, TestMapVisData(240, 2, 2, {chunk}));
    TempDir dir;
    const std::wstring path = dir.file(L"vis.map");
    ASSERT_TRUE(file.WriteTo(path));
    ASSERT_TRUE(MapLoad(path.c_str(), 0, nullptr, nullptr));
    m_map = MapGetCurrent();
    ASSERT_NE(nullptr, m_map->visData);
    Update({-2800, 2800, -400}, FLT_MAX);
    // Chunk (0, 0) is the map's top left chunk: window cells from (192, 192).
    for (unsigned i = 0; i < 7; ++i)
        EXPECT_EQ(i < 5 ? -500.0f : -340.0f, MapVisGetCell(192 + i, 192)->top) << i;
    MapToggleVisData();
    Update({-2800, 2800, -400}, FLT_MAX);
    EXPECT_EQ(-340.0f, MapVisGetCell(192, 192)->top);
    MapToggleVisData();
}

}  // namespace
