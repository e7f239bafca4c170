// The path library binding, against the stand-in library beside the test
// program: altitudes (the height negated), walks to a wall's contact point
// (truncated) and along the wall, routes without their start around a
// corner, the smoothed route, starts off the mesh, a damaged mesh refused
// through the library's error handler, one mesh per layer, the current
// map's queries through the mesh, and the layer without the library or
// without its export ordinal 1 (in copied children).
#include <gtest/gtest.h>

#include <windows.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapquery.h"
#include "engine/map/pathengine/pe.h"
#include "tests/support/testfuzz.h"
#include "tests/support/testlayerwriter.h"
#include "tests/support/testmapwriter.h"
#include "tests/support/testsupport.h"

namespace {

// An L of three squares: A (0..1000)^2 at height 100, B to its right at
// 200, C above it at 300; the inner corner at (1000, 1000).  Apart from
// them a triangle whose slanted wall runs along 2x + y = -6000.
std::vector<uint8_t> PeTestMesh() {
    return TestTokMesh({{100, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}},
                        {200, {{1000, 0}, {2000, 0}, {2000, 1000}, {1000, 1000}}},
                        {300, {{0, 1000}, {1000, 1000}, {1000, 2000}, {0, 2000}}},
                        {50, {{-4000, 0}, {-3000, 0}, {-4000, 2000}}}});
}

struct PeTestPoint {
    float x, y;
};

void PeExpectPoints(const std::vector<PeTestPoint>& want, unsigned count, const PathPoint* got, const char* what) {
    ASSERT_EQ(want.size(), count) << what;
    for (unsigned i = 0; i < count; ++i) {
        EXPECT_EQ(want[i].x, got[i].point.x) << what << " point " << i;
        EXPECT_EQ(want[i].y, got[i].point.y) << what << " point " << i;
        EXPECT_EQ(0u, got[i].point.plane);
        EXPECT_EQ(nullptr, got[i].trapezoid);
    }
}

TEST(MapPathEngine, QueriesOnTheStandIn) {
    AssertCapture asserts;
    const std::vector<uint8_t> mesh = PeTestMesh();
    IPathEngine* pe = PeLoad((unsigned)mesh.size(), mesh.data());
    ASSERT_NE(nullptr, pe);
    ASSERT_TRUE(PeHasMesh(pe));

    struct Altitude {
        MapPoint at;
        bool found;
        float altitude;
    } altitudes[] = {
        {{500, 500, 0}, true, -100}, {{1500.4f, 500, 0}, true, -200}, {{500, 1999.6f, 0}, true, -300},
        {{1500, 1500, 0}, false, 0},
    };
    for (const Altitude& k : altitudes) {
        float altitude = 5;
        EXPECT_EQ(k.found, PeGetAltitude(pe, &k.at, &altitude)) << k.at.x << "," << k.at.y;
        EXPECT_EQ(k.altitude, altitude);
    }

    struct Walk {
        const char* what;
        MapPoint start;
        MathVec2 move;
        unsigned firstRunOnly;
        std::vector<PeTestPoint> points;
    } walks[] = {
        {"free", {500, 500, 0}, {300.4f, -200}, 0, {{800, 300}}},
        {"into the left wall, first run", {500, 500, 0}, {-700, -300}, 1, {{0, 285}}},
        {"onto the floor, contact truncated, then along it", {500, 301, 0}, {-300, -600}, 0, {{349, 0}, {49, 0}}},
        {"across the shared edge", {500, 500, 0}, {1000, 0}, 0, {{1500, 500}}},
        // The contact (-3250.82, 501.65) truncates to (-3250, 501), beyond
        // the slanted wall: one unit back in x.
        {"onto a slanted wall, nudged back", {-3800, 500, 0}, {1000, 3}, 1, {{-3251, 501}}},
        {"off the mesh", {1500, 1500, 0}, {10, 0}, 0, {}},
    };
    for (const Walk& k : walks) {
        PathPoint out[4];
        unsigned count = 99;
        PeWalk(pe, &k.start, &k.move, k.firstRunOnly, 4, &count, out);
        PeExpectPoints(k.points, count, out, k.what);
    }

    struct Route {
        const char* what;
        MapPoint start, goal;
        unsigned smooth;
        std::vector<PeTestPoint> points;
    } routes[] = {
        {"around the corner", {1900, 900, 0}, {900, 1900, 0}, 0, {{1000, 1000}, {900, 1900}}},
        {"smoothed", {1900, 900, 0}, {900, 1900, 0}, 1, {{1450, 950}, {1000, 1000}, {950, 1450}, {900, 1900}}},
        {"straight", {100, 100, 0}, {900, 900, 0}, 0, {{900, 900}}},
        {"start off the mesh", {1500, 1500, 0}, {500, 500, 0}, 0, {}},
        {"goal off the mesh", {500, 500, 0}, {-5, 500, 0}, 0, {}},
    };
    for (const Route& k : routes) {
        PathPoint out[8];
        unsigned count = 99;
        PeFindPath(pe, &k.start, &k.goal, k.smooth, 0, 8, &count, out);
        PeExpectPoints(k.points, count, out, k.what);
    }
    PathPoint one[1];
    unsigned count = 0;
    const MapPoint s = {1900, 900, 0}, g = {900, 1900, 0};
    PeFindPath(pe, &s, &g, 0, 0, 1, &count, one);
    EXPECT_EQ(1u, count) << "at most maxCount";

    // One mesh per layer.
    TestLogLines log;
    EXPECT_FALSE(PeObjectLoadMesh(pe, (unsigned)mesh.size(), mesh.data()));
    EXPECT_TRUE(log.Saw(L"already holds a mesh"));
    EXPECT_TRUE(PeHasMesh(pe));
    PeDestroy(pe);
    PeDestroy(nullptr);
    EXPECT_EQ(0u, asserts.count());
}

TEST(MapPathEngine, DamagedMeshesAreRefusedThroughTheHandler) {
    AssertCapture asserts;
    TestLogLines log;
    std::vector<uint8_t> bad = PeTestMesh();
    bad[0] = 'X';
    EXPECT_EQ(nullptr, PeLoad((unsigned)bad.size(), bad.data()));
    EXPECT_TRUE(log.Saw(L"Path error (Error): the tok data are damaged"));
    IPathEngine* empty = PeLoad(0, nullptr);
    ASSERT_NE(nullptr, empty);
    EXPECT_FALSE(PeHasMesh(empty));
    float altitude = 1;
    const MapPoint p = {5, 5, 0};
    EXPECT_FALSE(PeGetAltitude(empty, &p, &altitude));
    PeDestroy(empty);
    EXPECT_TRUE(ImgFuzzCases(PeTestMesh(), 51, 200, [](const uint8_t* data, unsigned size) {
        if (IPathEngine* pe = PeLoad(size, data))
            PeDestroy(pe);
    }));
    EXPECT_EQ(0u, asserts.count());
}

// A map whose PathEngine layer holds the mesh answers altitudes and walks
// through it.
TEST(MapPathEngine, CurrentMapUsesTheMesh) {
    TestMapFile file = TestMapFile::Minimal(MAP_STAGE_BLOAT, L"pe.map", 1, 1, 0, 0);
    file.Add(MAP_LAYER_PATHENGINE, MAP_STAGE_BLOAT, PeTestMesh());
    TempDir dir;
    const std::wstring path = dir.file(L"pe.map");
    ASSERT_TRUE(file.WriteTo(path));
    ASSERT_TRUE(MapLoad(path.c_str(), 0, nullptr, nullptr));
    ASSERT_TRUE(PeHasMesh(MapGetCurrent()->pathEngine));
    const MapPoint at = {1500, 500, 0};
    EXPECT_EQ(-200.0f, MapGetAltitude(&at, 10));
    PathPoint out[4];
    unsigned count = 0;
    const MapPoint start = {500, 500, 0};
    const MathVec2 move = {-700, -300};
    MapPathWalk(&start, &move, 1, 4, &count, out);
    PeExpectPoints({{0, 285}}, count, out, "map walk");
    MapClose();
}

// In a copied program: the layer of a map loads without a mesh, the map
// keeps to its own answers.
CHILD_SCENARIO(MapPeWithoutLibrary) {
    (void)argc;
    (void)argv;
    const std::vector<uint8_t> mesh = PeTestMesh();
    IPathEngine* pe = PeLoad((unsigned)mesh.size(), mesh.data());
    if (!pe)
        return 1;
    const bool hasMesh = PeHasMesh(pe);
    PeDestroy(pe);
    if (hasMesh)
        return 2;
    TestMapFile file = TestMapFile::Minimal(MAP_STAGE_BLOAT, L"pe.map", 1, 1, 0, 0);
    file.Add(MAP_LAYER_PATHENGINE, MAP_STAGE_BLOAT, mesh);
    const std::vector<uint8_t> bytes = file.Bytes();
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    Map* map = MapDataLoad(MAP_TYPE_CLIENT, L"pe.map", 0, (unsigned)bytes.size(), bytes.data(), &progress);
    if (!map)
        return 3;
    const bool mapMesh = PeHasMesh(map->pathEngine);
    MapDataUnload(map);
    return mapMesh ? 4 : 0;
}

TEST(MapPathEngine, WithoutTheLibraryOrItsOrdinal) {
    TempDir none;
    EXPECT_EQ(0u, RunCopiedChild(none.path(), "MapPeWithoutLibrary", {})) << "no library";
    TempDir noOrdinal;
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring beside(self);
    beside = beside.substr(0, beside.rfind(L'\\') + 1) + L"PathEngine_noordinal.dll";
    ASSERT_TRUE(CopyFileW(beside.c_str(), noOrdinal.file(L"PathEngine.dll").c_str(), FALSE));
    EXPECT_EQ(0u, RunCopiedChild(noOrdinal.path(), "MapPeWithoutLibrary", {})) << "no ordinal 1";
}

}  // namespace
