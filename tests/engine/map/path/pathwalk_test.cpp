// Straight walk: a direction along x walks with dy = 0.001; a walk stops at
// the first wall or slides along it into a corner, or around a corner and
// on; a portal writes the crossing with its new plane; an end beyond the
// map rectangle widened by 1024 writes nothing; 500 crossings are the
// limit, logged once per process.  Also the plane queries of agents, the
// tile map with its clipping and the two debug displays.
#include <gtest/gtest.h>

#include <math.h>

#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "engine/map/path/path.h"
#include "tests/engine/map/path/pathfixture.h"
#include "tests/support/testsupport.h"

namespace {

TEST(MapPathWalk, WallsSlidesPortalsAndTheRectangle) {
    AssertCapture asserts;
    TestPathLayer room, lshape, longRoom;
    room.planes.resize(1);
    room.planes[0].traps = {TestPathRect(-1000, -1000, 1000, 1000)};
    lshape.planes.resize(1);
    lshape.planes[0].traps = {TestPathRect(-1000, -1000, 1000, 0), TestPathRect(-1000, 0, 0, 1000)};
    longRoom.planes.resize(1);
    longRoom.planes[0].traps = {TestPathRect(-5000, -500, 5000, 500)};
    const TestPathLayer bridge = PathFixBridge();
    TestPathLayer unpaired = PathFixBridge();
    unpaired.planes[0].portals[0].pairId = 99;     // P's portal has no partner: a wall
    const float diag = 0.70710678f;
    struct Case {
        const char* what;
        const TestPathLayer* layer;
        MapPoint start;
        MathVec2 dir;
        float distance;
        unsigned firstRunOnly;
        std::vector<std::vector<float>> points;     // x, y, plane
    } cases[] = {
        {"along x walks with dy 0.001", &room, {0, 0, 0}, {1, 0}, 500, 1, {{499.9995f, 0.5f, 0}}},
        {"into a wall, first run", &room, {0, 0, 0}, {1, 0}, 5000, 1, {{1000, 1.0f, 0}}},
        {"into a wall, sliding into the corner", &room, {0, 0, 0}, {1, 0}, 5000, 0,
         {{1000, 1.0f, 0}, {1000, 1000, 0}}},
        {"sliding along a wall", &room, {0, 0, 0}, {0.6f, 0.8f}, 1400, 0, {{750, 1000, 0}, {900, 1000, 0}}},
        {"sliding round a corner and walking on", &lshape, {600, -500, 0}, {-diag, diag}, 1007.1068f, 0,
         {{100, 0, 0}, {0, 0, 0}, {-141.42f, 141.42f, 0}}},
        {"through a portal", &bridge, {-1500, -1500, 0}, {1, 0}, 1000, 1,
         {{-1000, -1499.5f, 1}, {-500.001f, -1499.0f, 1}}},
        {"an unpaired portal is a wall", &unpaired, {-1500, -1500, 0}, {1, 0}, 1000, 1, {{-1000, -1499.5f, 0}}},
        {"ending inside the widened rectangle", &longRoom, {3000, 0, 0}, {1, 0}, 1000, 1, {{3999.999f, 1.0f, 0}}},
        {"ending beyond it", &longRoom, {3000, 0, 0}, {1, 0}, 1500, 1, {}},
    };
    for (Case& k : cases) {
        PathMapFixture fixture;
        IPath* path = fixture.Load(*k.layer);
        ASSERT_NE(nullptr, path) << k.what;
        PathPoint out[8];
        unsigned count = 99;
        PathWalk(path, &k.start, &k.dir, k.distance, k.firstRunOnly, 8, &count, out);
        ASSERT_EQ(k.points.size(), count) << k.what;
        for (unsigned i = 0; i < count; ++i) {
            EXPECT_NEAR(k.points[i][0], out[i].point.x, 0.01f) << k.what << " " << i;
            EXPECT_NEAR(k.points[i][1], out[i].point.y, 0.01f) << k.what << " " << i;
            EXPECT_EQ((uint32_t)k.points[i][2], out[i].point.plane) << k.what << " " << i;
            EXPECT_NE(nullptr, out[i].trapezoid) << k.what << " " << i;
        }
    }
    // Through the map: the same walk, the length of dir as the distance.
    {
        PathMapFixture fixture;
        ASSERT_NE(nullptr, fixture.Load(room));
        const MapPoint start = {0, 0, 0};
        const MathVec2 dir = {3000, 0};
        PathPoint out[4];
        unsigned count = 0;
        MapPathWalk(&start, &dir, 1, 4, &count, out);
        ASSERT_EQ(1u, count);
        EXPECT_NEAR(1000.0f, out[0].point.x, 0.01f);
        // Off every trapezoid: no walk.
        const MapPoint away = {2000, 2000, 0};
        MapPathWalk(&away, &dir, 1, 4, &count, out);
        EXPECT_EQ(0u, count);
    }
    EXPECT_EQ(0u, asserts.count());
}

TEST(MapPathWalk, CrossingLimitIsLoggedOnce) {
    TestPathLayer stack;
    stack.planes.resize(1);
    for (int y = 0; y < 600; ++y)
        stack.planes[0].traps.push_back(TestPathRect(-100, (float)y, 100, (float)y + 1));
    PathMapFixture fixture;
    IPath* path = fixture.Load(stack);
    ASSERT_NE(nullptr, path);
    MapSetMissionId(77);
    PathWalkResetLimitLog();        // an earlier run of the test logged it
    TestLogLines log;
    const MapPoint start = {0, 0.5f, 0};
    const MathVec2 up = {0, 1};
    PathPoint out[4];
    unsigned count = 9;
    PathWalk(path, &start, &up, 700, 1, 4, &count, out);
    EXPECT_EQ(0u, count);
    EXPECT_TRUE(log.Saw(L"PathDir: map=77 (0x0,0x3f000000,0) (0x00000000,0x3f800000)  value < 500"));
    TestLogLines again;
    PathWalk(path, &start, &up, 700, 1, 4, &count, out);
    EXPECT_EQ(0u, count);
    EXPECT_FALSE(again.Saw(L"value < 500"));
    // Within the limit the walk goes through.
    PathWalk(path, &start, &up, 300, 1, 4, &count, out);
    ASSERT_EQ(1u, count);
    EXPECT_NEAR(300.5f, out[0].point.y, 0.01f);
}

TEST(MapPathWalk, PlanesTileMapAndDisplays) {
    AssertCapture asserts;
    TestPathLayer layer = PathFixBridge();
    // A trapezoid of plane 0 reaching beyond the map rectangle.
    layer.planes[0].traps.push_back(TestPathRect(-5000, -500, 5000, 500));
    PathMapFixture fixture;
    IPath* path = fixture.Load(layer);
    ASSERT_NE(nullptr, path);
    MapSetMissionId(5);

    // A plane the data do not hold (agent positions come from the server):
    // logged, no prop, and the altitude query takes the terrain.
    TestLogLines log;
    unsigned prop = 1, surface = 1;
    EXPECT_FALSE(PathGetProp(path, 9, &prop, &surface));
    EXPECT_TRUE(log.Saw(L"PathGetProp: Map=9 (guid="));
    EXPECT_TRUE(log.Saw(L"PathGetProp: mission=5 map=9"));
    EXPECT_TRUE(PathGetProp(path, 1, &prop, &surface));
    EXPECT_EQ(12u, prop);
    const MapPoint elsewhere = {0, 0, 9};
    float altitude = 1;
    EXPECT_FALSE(MapQueryAltitude(&elsewhere, 10, &altitude, nullptr));
    // The plane switch through a prop without planes does nothing.
    EXPECT_EQ(0u, PathGetPlaneIndex(path, 3, 0));
    EXPECT_EQ(1u, PathGetPlaneIndex(path, 12, 0));

    // 6144 map: 64 x 64 tiles; the long trapezoid fills rows 26 to 36
    // across the map and nothing is written beyond it.
    uint32_t dims[2] = {0, 0};
    TArray<uint8_t> tiles;
    PathGetTileMap(path, dims, &tiles);
    ASSERT_EQ(64u, dims[0]);
    ASSERT_EQ(64u, dims[1]);
    ASSERT_EQ(64u * 64u, tiles.Count());
    for (unsigned row : {25u, 26u, 36u, 37u})
        for (unsigned col : {0u, 32u, 63u})
            EXPECT_EQ(row >= 26 && row <= 36 ? 0 : 1, tiles[row * 64 + col]) << row << "," << col;
    // P (-2000..-1000, -2000..-1000): rows 42 to 52, columns 11 to 21.
    EXPECT_EQ(0, tiles[42 * 64 + 11]);
    EXPECT_EQ(1, tiles[41 * 64 + 11]);
    EXPECT_EQ(1, tiles[45 * 64 + 10]);

    Map* map = MapGetCurrent();
    MapTogglePathOverlay();
    EXPECT_TRUE(map->pathOverlayShown);
    MapTogglePathOverlay();
    EXPECT_FALSE(map->pathOverlayShown);

    // The outline display: on, off (released), on again.
    MapPathToggleDisplay(0x60FF0000);
    ASSERT_NE(nullptr, path->debugModel);
    TArray<HGrModel> models;
    PathAddDebugModel(path, &models);
    EXPECT_EQ(1u, models.Count());
    MapPathToggleDisplay(0x60FF0000);
    EXPECT_EQ(nullptr, path->debugModel);
    models.Clear();
    PathAddDebugModel(path, &models);
    EXPECT_EQ(0u, models.Count());
    MapPathToggleDisplay(0x6000FF00);
    EXPECT_NE(nullptr, path->debugModel);
    EXPECT_EQ(0u, asserts.count());
}

}  // namespace
