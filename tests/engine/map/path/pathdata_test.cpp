// Path layer import: ids run over all planes, portals pair across planes by
// map and pair id, plane props are numbered by runs, anchors read 8 bytes
// each whatever the length says; and every damaged layer (bad header, fast
// save, references past their counts, counts the data cannot hold, a
// partner paired already, obstacle cells past the entries, any truncation
// or flipped bit) is refused by result without an assertion.
#include <gtest/gtest.h>

#include <functional>

#include "engine/map/path/path.h"
#include "tests/engine/map/path/pathfixture.h"
#include "tests/support/testfuzz.h"
#include "tests/support/testsupport.h"

namespace {

void PathDataPutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = (uint8_t)(v >> (8 * i));
}

TEST(MapPathData, IdsPortalsPropsAndAnchors) {
    AssertCapture asserts;
    TestPathLayer layer = PathFixBridge();
    // Planes 2 and 3 for the prop runs and the pairing by pair id 7.
    TestPathPlane p2, p3, p4;
    p2.traps = {TestPathRect(100, 100, 200, 200)};
    p3.traps = {TestPathRect(300, 300, 400, 400), TestPathRect(300, 400, 400, 500)};
    p4.traps = {TestPathRect(500, 500, 600, 600)};
    layer.planes[1].portals.push_back({{0}, 3, 7, 0});     // plane 1 -> 3, pair 7
    layer.planes[1].portals.push_back({{0}, 5, 7, 0});     // plane 1 -> 5: no such partner
    p3.portals.push_back({{1}, 1, 7, 0x4});                // plane 3 -> 1, pair 7
    // Many anchors on the last plane: 16 bytes each would run past the data.
    for (int i = 0; i < 100; ++i)
        p4.anchors.insert(p4.anchors.end(), {510.0f + i, 520.0f});
    layer.planes.push_back(p2);
    layer.planes.push_back(p3);
    layer.planes.push_back(p4);
    TestPathPlane p5;
    p5.traps = {TestPathRect(700, 700, 800, 800)};
    layer.planes.push_back(p5);
    layer.planeProps = {0, 12, 12, 4, 12, 9};
    layer.changed = 1;
    IPath* path = PathLoadBytes(layer.Bloated());
    ASSERT_NE(nullptr, path);
    const IPath::StaticData* data = path->staticData;
    ASSERT_EQ(6u, data->mapCount);
    EXPECT_EQ(8u, data->totalTrapezoidCount);

    // Trapezoid ids from 0; node ids from 1 without gaps, X, Y then sinks
    // of each plane.
    uint32_t trapId = 0, nodeId = 1;
    for (unsigned i = 0; i < data->mapCount; ++i) {
        const IPath::PathMap& m = data->map[i];
        for (uint32_t k = 0; k < m.trapezoidCount; ++k)
            EXPECT_EQ(trapId++, m.trapezoids[k].id);
        for (uint32_t k = 0; k < m.xNodeCount; ++k)
            EXPECT_EQ(nodeId++, m.xNodes[k].id);
        for (uint32_t k = 0; k < m.yNodeCount; ++k)
            EXPECT_EQ(nodeId++, m.yNodes[k].id);
        for (uint32_t k = 0; k < m.sinkNodeCount; ++k)
            EXPECT_EQ(nodeId++, m.sinkNodes[k].id);
    }
    // Plane 3's second trapezoid has plane 3's first below it, nothing else.
    const IPath::Trapezoid& upper = data->map[3].trapezoids[1];
    EXPECT_EQ(&data->map[3].trapezoids[0], upper.lower[0]);
    EXPECT_EQ(nullptr, upper.lower[1]);
    EXPECT_EQ(nullptr, upper.upper[0]);

    // Pairs: the bridge's portals, then 1 <-> 3 by pair id 7; 1 -> 5 alone.
    EXPECT_EQ(&data->map[1].portals[0], data->map[0].portals[0].pair);
    EXPECT_EQ(&data->map[0].portals[1], data->map[1].portals[1].pair);
    EXPECT_EQ(&data->map[3].portals[0], data->map[1].portals[2].pair);
    EXPECT_EQ(&data->map[1].portals[2], data->map[3].portals[0].pair);
    EXPECT_EQ(nullptr, data->map[1].portals[3].pair);
    EXPECT_EQ(3u, data->map[3].portals[0].map);
    EXPECT_EQ(0x4, data->map[3].portals[0].flags);

    // Props 0, 12, 12, 4, 12, 9: (12, 0), (12, 1), (4, 0), (12, 0), (9, 0).
    const unsigned expected[][2] = {{PATH_NONE, PATH_NONE}, {12, 0}, {12, 1}, {4, 0}, {12, 0}, {9, 0}};
    for (unsigned i = 0; i < 6; ++i) {
        EXPECT_EQ(expected[i][0], data->map[i].propIndex) << i;
        EXPECT_EQ(expected[i][1], data->map[i].propLayer) << i;
    }
    EXPECT_EQ(2u, PathGetPlaneIndex(path, 12, 1));
    EXPECT_EQ(3u, PathGetPlaneIndex(path, 4, 0));
    EXPECT_EQ(0u, PathGetPlaneIndex(path, 77, 0));      // a prop without planes
    unsigned prop = 0, surface = 0;
    EXPECT_TRUE(PathGetProp(path, 2, &prop, &surface));
    EXPECT_EQ(12u, prop);
    EXPECT_EQ(1u, surface);
    EXPECT_FALSE(PathGetProp(path, 0, &prop, &surface));

    ASSERT_EQ(100u, data->map[4].anchorCount);
    EXPECT_EQ(609.0f, data->map[4].anchors[99].x);
    EXPECT_FALSE(PathIsDataInSync(path));
    PathDestroy(path);

    layer.changed = 0;
    path = PathLoadBytes(layer.Bloated());
    ASSERT_NE(nullptr, path);
    EXPECT_TRUE(PathIsDataInSync(path));
    PathDestroy(path);
    EXPECT_EQ(0u, asserts.count());
}

TEST(MapPathData, DamagedLayersAreRefused) {
    typedef std::function<void(TestPathLayer&)> Change;
    // Edits one sub-chunk of plane `plane` (TEST_PATH_NONE: of the layer).
    auto at = [](uint32_t plane, uint8_t tag, std::function<void(std::vector<uint8_t>&, uint32_t&)> f) {
        return Change([=](TestPathLayer& l) {
            l.edit = [=](uint32_t p, uint8_t t, std::vector<uint8_t>& payload, uint32_t& length) {
                if (p == plane && t == tag)
                    f(payload, length);
            };
        });
    };
    struct Case {
        const char* what;
        Change change;
    } cases[] = {
        {"version 11", at(TEST_PATH_NONE, 0, [](std::vector<uint8_t>& b, uint32_t&) { b[4] = 11; })},
        {"magic", at(TEST_PATH_NONE, 0, [](std::vector<uint8_t>& b, uint32_t&) { b[0] ^= 1; })},
        {"fast save", [](TestPathLayer& l) { l.sequence = 0xFFFFFFFF; }},
        {"root type 3", at(0, 3, [](std::vector<uint8_t>& b, uint32_t&) { b[0] = 3; })},
        {"neighbour past the trapezoids",
         at(0, 2, [](std::vector<uint8_t>& b, uint32_t&) { PathDataPutU32(b, 0, 2); })},
        {"portal side past the portals", at(0, 2, [](std::vector<uint8_t>& b, uint32_t&) { b[16] = 9; b[17] = 0; })},
        {"edges the wrong way round",
         at(0, 2, [](std::vector<uint8_t>& b, uint32_t&) { PathDataPutU32(b, 28, 0x45000000); })},
        {"X child past the X nodes",
         at(0, 4, [](std::vector<uint8_t>& b, uint32_t&) { PathDataPutU32(b, 8, 0x3FFFFFFE); })},
        {"X point past the points", at(0, 4, [](std::vector<uint8_t>& b, uint32_t&) { PathDataPutU32(b, 0, 999); })},
        {"Y child past the sinks",
         at(0, 5, [](std::vector<uint8_t>& b, uint32_t&) { PathDataPutU32(b, 4, 0x80000000u | 999); })},
        {"Y child past the Y nodes",
         at(0, 5, [](std::vector<uint8_t>& b, uint32_t&) { PathDataPutU32(b, 8, 0x40000000u | 999); })},
        {"sink past the trapezoids", at(0, 6, [](std::vector<uint8_t>& b, uint32_t&) { PathDataPutU32(b, 0, 2); })},
        {"portal run past its list", at(0, 9, [](std::vector<uint8_t>& b, uint32_t&) { b[2] = 5; })},
        {"portal to a plane not held", at(0, 9, [](std::vector<uint8_t>& b, uint32_t&) { b[4] = 9; })},
        {"portal trapezoid past the trapezoids",
         at(0, 10, [](std::vector<uint8_t>& b, uint32_t&) { PathDataPutU32(b, 0, 7); })},
        {"trapezoid count beyond its sub-chunk",
         at(0, 0, [](std::vector<uint8_t>& b, uint32_t&) { PathDataPutU32(b, 8, 3); })},
        {"counts whose 32-bit product wraps",
         at(0, 0, [](std::vector<uint8_t>& b, uint32_t&) { PathDataPutU32(b, 8, 0x40000000); })},
        {"plane count the data cannot hold",
         at(TEST_PATH_NONE, 8, [](std::vector<uint8_t>& b, uint32_t&) { PathDataPutU32(b, 0, 0x01000000); })},
        {"anchors past the data",
         at(1, 0, [](std::vector<uint8_t>& b, uint32_t&) { PathDataPutU32(b, 0, 0x00100000); })},
        {"more plane props than planes", [](TestPathLayer& l) { l.planeProps = {0, 1, 2}; }},
        {"obstacle cell past the entries",
         [](TestPathLayer& l) {
             l.obstacleWidth = l.obstacleHeight = 1;
             l.obstacleCells = {{{0, 0, 10}}};
             l.edit = [](uint32_t p, uint8_t t, std::vector<uint8_t>& b, uint32_t&) {
                 if (p == TEST_PATH_NONE && t == 13)
                     b[6] = 2;     // the cell claims two of one entry
             };
         }},
        {"portal partner paired already",
         [](TestPathLayer& l) {
             // A second portal of plane 1 with the key of the first.
             l.planes[1].portals.push_back(l.planes[1].portals[0]);
         }},
    };
    for (Case& k : cases) {
        AssertCapture asserts;
        TestPathLayer layer = PathFixBridge();
        k.change(layer);
        EXPECT_EQ(nullptr, PathLoadBytes(layer.Bloated())) << k.what;
        EXPECT_EQ(0u, asserts.count()) << k.what;
    }
    // The unchanged fixture loads.
    IPath* path = PathLoadBytes(PathFixBridge().Bloated());
    EXPECT_NE(nullptr, path);
    if (path)
        PathDestroy(path);
}

// Every truncation and seeded bit flips of a layer with portals and
// obstacles: refused or loaded, never an assertion or a read past the
// data; what loads answers queries.
TEST(MapPathData, DamagedDataLoop) {
    TestPathLayer layer = PathFixBridge();
    layer.planes[0].traps.push_back(TestPathRect(-2000, -1000, -1500, 0));
    layer.obstacleWidth = 2;
    layer.obstacleHeight = 1;
    layer.obstacleCells = {{{-1500, -1500, 50}}, {{1500, -1500, 40}, {1600, -1600, 30}}};
    const std::vector<uint8_t> fixture = layer.Bloated();
    AssertCapture asserts;
    unsigned loaded = 0;
    const MapRect rect = {-3072, -3072, 3072, 3072};
    EXPECT_TRUE(ImgFuzzCases(fixture, 61, 400, [&](const uint8_t* bytes, unsigned size) {
        static const uint32_t guid[4] = {};
        IPath* path = PathLoad(guid, size, bytes, nullptr);
        if (!path)
            return;
        ++loaded;
        const MapPoint a = {-1500, -1500, 0}, b = {1500, -1500, 0};
        PathPoint points[8];
        unsigned count = 0;
        PathFind(path, &a, &b, 10000, 8, &count, points);
        PathIsPointPathable(path, &rect, &b);
        PathDestroy(path);
    }));
    EXPECT_GT(loaded, 0u);
    EXPECT_EQ(0u, asserts.count());
}

}  // namespace
