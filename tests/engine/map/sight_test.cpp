// Line of sight: the clip of a segment against a solid (the 1e-8 margins,
// a start inside with and without a radius), the walks through the k-d
// tree with the nearest hit winning, solid kinds (flags 0 read as 0x8) and
// state values by key, and the import's refusal of data whose offsets,
// counts or tree (cycles, shared or overlapping nodes) a query would
// follow out of bounds, with the damaged-data loop.
#include <gtest/gtest.h>

#include <functional>

#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "engine/map/sight/sight.h"
#include "tests/support/testfuzz.h"
#include "tests/support/testlayerwriter.h"
#include "tests/support/testsupport.h"

namespace {

const uint32_t SIGHT_WORDS[4] = {1, 2, 3, 4};

ISight* SightFrom(const TestSightData& data) {
    MapParams params = {};
    const std::vector<uint8_t> bytes = data.Bytes();
    return SightImport(SIGHT_WORDS, &params, (unsigned)bytes.size(), bytes.data());
}

// One placement of one model (the given solids) under a single root node.
TestSightData SightOneModel(const std::vector<TestSightSolid>& solids, float x = 0, float y = 0, float z = 0,
                            uint32_t key = 0xFFFFFFFF) {
    TestSightData d;
    d.solids = solids;
    TestSightModel model;
    for (unsigned i = 0; i < solids.size(); ++i)
        model.solids.push_back(i);
    d.models = {model};
    TestSightPlacement p = {0, {}, key};
    TestSightTranslation(x, y, z, p.matrix);
    d.placements = {p};
    d.nodes = {{-1, -1, 0.0f, {0}}};
    return d;
}

struct SightLine {
    MathVec3 from, to;
    float radius;
    bool hit;
    float fraction;
};

void SightExpect(ISight* sight, const SightLine& k, unsigned flags = 0x8, const char* what = "") {
    float t = -5.0f;
    EXPECT_EQ(k.hit, SightQueryLine(sight, &k.from, &k.to, flags, &t, k.radius)) << what;
    if (k.hit) {
        EXPECT_NEAR(k.fraction, t, 1e-5) << what;
    }
}

TEST(MapSight, SegmentAgainstASolid) {
    ISight* sight = SightFrom(SightOneModel({TestSightCube(0x8)}));
    ASSERT_NE(nullptr, sight);
    const SightLine lines[] = {
        {{-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, 0, true, 0.33333f},      // through
        {{2, 0.5f, 0.5f}, {-1, 0.5f, 0.5f}, 0, true, 0.33333f},      // back through
        {{-1, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, 0, true, 0.66667f},   // ends inside
        {{0.5f, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, 0, false, 0},          // starts inside: not blocked
        {{0.5f, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, 0.1f, true, 0},        // ... with a radius at 0
        {{-1, 2, 0.5f}, {2, 2, 0.5f}, 0, false, 0},                  // passes beside
        {{-1, 1.05f, 0.5f}, {2, 1.05f, 0.5f}, 0.1f, true, 0.3f},     // beside, within the radius
        {{-1, 0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}, 0, false, 0},        // stops short
    };
    for (const SightLine& k : lines)
        SightExpect(sight, k, 0x8);
    SightDestroy(sight);
}

TEST(MapSight, KindsAndStateValues) {
    // Solids side by side along x: kind 0x4 at x 0..1, kind 0x8 with flag 0x1
    // at 2..3, kind 0x8 with flag 0x2 at 4..5, plain 0x8 at 6..7.
    ISight* sight = SightFrom(SightOneModel({TestSightCube(0x4, 0), TestSightCube(0x8 | 0x1, 2),
                                             TestSightCube(0x8 | 0x2, 4), TestSightCube(0x8, 6)},
                                            0, 0, 0, 77));
    ASSERT_NE(nullptr, sight);
    const MathVec3 from = {-1, 0.5f, 0.5f}, to = {9, 0.5f, 0.5f};
    struct Case {
        unsigned value;
        unsigned flags;
        float fraction;     // 1: no hit
    } cases[] = {
        {0, 0, 0.7f},        // flags 0 is 0x8: the plain solid
        {0, 0x4, 0.1f},      // kind 0x4 only
        {0, 0xC, 0.1f},
        {1, 0, 0.3f},        // value 1: the 0x1 solid counts
        {2, 0, 0.5f},        // value 2: the 0x2 solid, not the 0x1 one
        {2, 0x4, 0.1f},
    };
    for (const Case& k : cases) {
        SightSetValue(sight, 77, k.value);
        float t = 1.0f;
        EXPECT_TRUE(SightQueryLine(sight, &from, &to, k.flags, &t, 0));
        EXPECT_NEAR(k.fraction, t, 1e-5) << k.value << " " << k.flags;
    }
    SightSetValue(sight, 78, 1);    // no such key: nothing changes
    float t = 1.0f;
    EXPECT_NEAR(0.5f, (SightQueryLine(sight, &from, &to, 0, &t, 0), t), 1e-5);
    SightDestroy(sight);

    // A solid of kind 0x4 alone never blocks a query of flags 0.
    sight = SightFrom(SightOneModel({TestSightCube(0x4)}));
    SightExpect(sight, {{-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, 0, false, 0}, 0);
    SightDestroy(sight);
}

TEST(MapSight, TreeWalks) {
    // Root splits x at 10; child 0 (x < 10) splits y at 0.  Placements:
    // 0 at (2, 2) in the upper-left leaf, 1 at (20, 0) under child 1, 2 at
    // (5, -5) in the lower-left leaf, 3 large at (9.5, -20) listed in the
    // root.
    TestSightData d;
    d.solids = {TestSightCube(0x8)};
    d.models = {{{0}}};
    const float at[4][2] = {{2, 2}, {20, 0}, {5, -5}, {9.5f, -20}};
    for (int i = 0; i < 4; ++i) {
        TestSightPlacement p = {0, {}, 0xFFFFFFFF};
        TestSightTranslation(at[i][0], at[i][1], 0, p.matrix);
        d.placements.push_back(p);
    }
    d.nodes = {{1, 2, 10.0f, {3}}, {3, 4, 0.0f, {}}, {-1, -1, 0, {1}}, {-1, -1, 0, {2}}, {-1, -1, 0, {0}}};
    ISight* sight = SightFrom(d);
    ASSERT_NE(nullptr, sight);
    const SightLine lines[] = {
        {{0, 2.5f, 0.5f}, {30, 2.5f, 0.5f}, 0, true, 2.0f / 30},          // only leaf of y >= 0, then child 1
        {{30, 0.5f, 0.5f}, {0, 0.5f, 0.5f}, 0, true, 9.0f / 30},          // from the right: (20, 0) first
        {{0, -4.5f, 0.5f}, {8, -4.5f, 0.5f}, 0, true, 5.0f / 8},          // lower-left leaf
        {{0, 2.5f, 0.5f}, {0, -4.5f, 0.5f}, 0, false, 0},                 // crosses y = 0 beside both
        {{-0.5f, 9.5f, 0.5f}, {7, -8, 0.5f}, 0, true, 0.371428f},         // crosses the y split: (2, 2) first
        {{0, -19.5f, 0.5f}, {20, -19.5f, 0.5f}, 0, true, 9.5f / 20},      // the root's own placement
        {{12, 3.05f, 0.5f}, {-2, 3.05f, 0.5f}, 0.1f, true, 8.9f / 14},    // thick, over the top of (2, 2)
    };
    for (const SightLine& k : lines)
        SightExpect(sight, k);
    SightDestroy(sight);
}

TEST(MapSight, EmptyLayerAndTheMapQuery) {
    AssertCapture asserts;
    MapParams params = {};
    ISight* sight = SightCreate(SIGHT_WORDS, &params);
    const MathVec3 a = {0, 0, 0}, b = {100, 0, 0};
    float t = 0.25f;
    EXPECT_FALSE(SightQueryLine(sight, &a, &b, 0, &t, 0));
    SightDestroy(sight);
    SightDestroy(nullptr);
    EXPECT_FALSE(SightQueryLine(nullptr, &a, &b, 0, &t, 0));
    EXPECT_TRUE(asserts.saw("sight"));

    ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
    Map* map = MapGetCurrent();
    SightDestroy(map->sight);
    map->sight = SightFrom(SightOneModel({TestSightCube(0x8)}));
    t = 1.0f;
    EXPECT_FALSE(MapQueryLineOfSight(&a, &a, 0, &t, 0)) << "equal points test nothing";
    const MathVec3 from = {-1, 0.5f, 0.5f}, to = {2, 0.5f, 0.5f};
    EXPECT_TRUE(MapQueryLineOfSight(&from, &to, 0, &t, 0));
    EXPECT_NEAR(1.0f / 3, t, 1e-5);
    MapClose();
}

TEST(MapSight, DamagedDataAreRefused) {
    AssertCapture asserts;
    const TestSightData good = SightOneModel({TestSightCube(0x8)});
    struct Case {
        const char* what;
        std::function<void(TestSightData&)> change;
        std::function<void(std::vector<uint8_t>&)> patch;
    } cases[] = {
        {"placement index", [](TestSightData& d) { d.nodes[0].placements = {1}; }, nullptr},
        {"child before parent (cycle)", [](TestSightData& d) {
             d.nodes = {{1, -1, 0, {}}, {1, -1, 0, {0}}};
         }, nullptr},
        {"shared child", [](TestSightData& d) { d.nodes = {{1, 1, 0, {}}, {-1, -1, 0, {0}}}; }, nullptr},
        {"signature", nullptr, [](std::vector<uint8_t>& b) { b[0] ^= 1; }},
        {"version", nullptr, [](std::vector<uint8_t>& b) { b[4] = 3; }},
        {"no end", nullptr, [](std::vector<uint8_t>& b) { b.resize(b.size() - 5); }},
    };
    for (Case& k : cases) {
        TestSightData d = good;
        if (k.change)
            k.change(d);
        std::vector<uint8_t> bytes = d.Bytes();
        if (k.patch)
            k.patch(bytes);
        MapParams params = {};
        EXPECT_EQ(nullptr, SightImport(SIGHT_WORDS, &params, (unsigned)bytes.size(), bytes.data())) << k.what;
    }

    // Offsets and counts patched in place: a placement's model offset, a
    // model's solid offset and count, a solid's plane count, a node's
    // placement count, a child inside its parent, a placement chunk that is
    // not a multiple of 56.
    const std::vector<uint8_t> bytes = good.Bytes();
    const size_t tree = 8 + 5;                          // tag 0 payload
    const size_t nodeBytes = 16 + 4;
    const size_t placements = tree + nodeBytes + 5;     // tag 1 payload
    const size_t models = placements + 56 + 5;          // tag 2 payload
    struct Patch {
        const char* what;
        size_t at;
        uint32_t value;
    } patches[] = {
        {"model offset", placements, 1000},
        {"solid count", models, 1000},
        {"solid offset", models + 4, 0xFFFFFFF0u},
        {"plane count", models + 8 + 4, 7},
        {"node placement count", tree + 12, 2},
        {"child inside parent", tree, 4},
        {"placement length", placements - 4, 55},
    };
    for (const Patch& p : patches) {
        std::vector<uint8_t> b = bytes;
        memcpy(&b[p.at], &p.value, 4);
        MapParams params = {};
        EXPECT_EQ(nullptr, SightImport(SIGHT_WORDS, &params, (unsigned)b.size(), b.data())) << p.what;
    }
    EXPECT_EQ(0u, asserts.count());

    EXPECT_TRUE(ImgFuzzCases(bytes, 91, 300, [](const uint8_t* data, unsigned size) {
        MapParams params = {};
        if (ISight* s = SightImport(SIGHT_WORDS, &params, size, data)) {
            const MathVec3 a = {-1, 0.5f, 0.5f}, b = {2, 0.5f, 0.5f};
            float t;
            SightQueryLine(s, &a, &b, 0, &t, 0);
            SightQueryLine(s, &a, &b, 0xC, &t, 0.5f);
            SightDestroy(s);
        }
    }));
    EXPECT_EQ(0u, asserts.count());
}

}  // namespace
