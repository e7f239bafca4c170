// Occluder planes: the layer data read (signature, version, planes and the
// end sub-chunk), planes the renderer cannot take skipped with a log line,
// the query radius inclusive, the lazy tree answering like a scan whatever
// the insertion order, and damaged layers refused by result.
#include <math.h>

#include <algorithm>
#include <vector>

#include "engine/map/occluders/occluders.h"
#include "support/testfuzz.h"
#include "support/testmapwriter.h"
#include "support/testsupport.h"

namespace {

// A unit quad centred at (x, y, z) (its centre is the mean of its corners).
TestMapOccluder OccluderQuad(float x, float y, float z, uint32_t tag = 0) {
    TestMapOccluder q;
    q.tag = tag;
    q.points = {x - 1, y - 1, z, x + 1, y - 1, z, x + 1, y + 1, z, x - 1, y + 1, z};
    return q;
}

IOccluders* OccluderLayer(const std::vector<TestMapOccluder>& planes) {
    const std::vector<uint8_t> data = TestMapOccluders(planes);
    return OccludersImport((unsigned)data.size(), data.data(), L"");
}

}  // namespace

TEST(MapOccluders, ImportSkipsPlanesTheCullingCannotTake) {
    AssertCapture asserts;
    TestLogLines log;
    TestMapOccluder triangle, empty, nan = OccluderQuad(0, 0, 0);
    triangle.points = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    nan.points[4] = NAN;
    IOccluders* layer = OccluderLayer({OccluderQuad(0, 0, 0, 7), triangle, empty, nan, OccluderQuad(5, 0, 0)});
    ASSERT_NE(nullptr, layer);
    EXPECT_EQ(2u, OccluderGetCount(layer));
    EXPECT_TRUE(log.Saw(L"Occluders: plane 1 (3 vertices) skipped"));
    EXPECT_TRUE(log.Saw(L"Occluders: plane 2 (0 vertices) skipped"));
    EXPECT_TRUE(log.Saw(L"Occluders: plane 3 (4 vertices) skipped"));
    TArray<MathVec3> vertices;
    const MathVec3 eye = {0, 0, 0};
    EXPECT_EQ(2u, OccludersCollectVisible(layer, &eye, &vertices));
    ASSERT_EQ(8u, vertices.Count());
    EXPECT_EQ(-1.0f, vertices[0].x);
    EXPECT_EQ(4.0f, vertices[4].x);
    TArray<HGrModel> models;
    OccludersRender(layer, &models);
    EXPECT_EQ(0u, models.Count());
    OccludersDestroy(layer);

    // An empty layer (and a map without one) finds nothing.
    IOccluders* none = OccludersCreate();
    EXPECT_EQ(0u, OccludersCollectVisible(none, &eye, &vertices));
    EXPECT_EQ(8u, vertices.Count());
    OccludersDestroy(none);
    EXPECT_EQ(0u, OccludersCollectVisible(nullptr, &eye, &vertices));
    EXPECT_EQ(0u, asserts.count());
}

// The radius is inclusive: 20000 is in, 20000.1 out (with exact float
// distances along an axis).
TEST(MapOccluders, QueryRadiusIsInclusive) {
    IOccluders* layer = OccluderLayer({OccluderQuad(20000.0f, 0, 0), OccluderQuad(0, -20000.1f, 0),
                                       OccluderQuad(0, 0, 19999.0f)});
    ASSERT_NE(nullptr, layer);
    const MathVec3 eye = {0, 0, 0};
    TArray<MathVec3> vertices;
    EXPECT_EQ(2u, OccludersCollectVisible(layer, &eye, &vertices));
    ASSERT_EQ(8u, vertices.Count());
    EXPECT_EQ(19999.0f, vertices[0].x);    // the plane at x = 20000
    EXPECT_EQ(19999.0f, vertices[4].z);    // the plane at z = 19999
    OccludersDestroy(layer);
}

// The tree finds what a scan of every plane finds, for planes given in
// random orders and eyes anywhere; adding a plane rebuilds it.
TEST(MapOccluders, TreeAnswersLikeAScan) {
    std::vector<MathVec3> centres;
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return (float)(seed >> 8) / (float)(1u << 24) * 120000.0f - 60000.0f;
    };
    for (unsigned i = 0; i < 300; ++i)
        centres.push_back({next(), next(), next() / 10.0f});
    IOccluders* layer = OccludersCreate();
    for (const MathVec3& c : centres) {
        const MathVec3 q[4] = {{c.x - 1, c.y - 1, c.z}, {c.x + 1, c.y - 1, c.z}, {c.x + 1, c.y + 1, c.z},
                               {c.x - 1, c.y + 1, c.z}};
        ASSERT_TRUE(OccludersAddPlane(layer, 0, 4, q));
    }
    for (unsigned round = 0; round < 40; ++round) {
        const MathVec3 eye = {next(), next(), 0};
        std::vector<float> expected;
        for (const MathVec3& c : centres) {
            const float dx = c.x - eye.x, dy = c.y - eye.y, dz = c.z - eye.z;
            if (dx * dx + dy * dy + dz * dz <= 20000.0f * 20000.0f)
                expected.push_back(c.x - 1);
        }
        TArray<MathVec3> vertices;
        const unsigned n = OccludersCollectVisible(layer, &eye, &vertices);
        ASSERT_EQ(expected.size(), n);
        std::vector<float> got;
        for (unsigned i = 0; i < vertices.Count(); i += 4)
            got.push_back(vertices[i].x);
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(expected, got) << round;
        if (round == 20) {
            const MathVec3 q[4] = {{eye.x, eye.y, 0}, {eye.x, eye.y, 0}, {eye.x, eye.y, 0}, {eye.x, eye.y, 0}};
            ASSERT_TRUE(OccludersAddPlane(layer, 0, 4, q));
            centres.push_back({eye.x + 1, eye.y, 0});
        }
    }
    OccludersDestroy(layer);
}

TEST(MapOccluders, DamagedLayersAreRefusedByResult) {
    AssertCapture asserts;
    const std::vector<TestMapOccluder> planes = {OccluderQuad(0, 0, 0, 3), OccluderQuad(100, 0, 0, 4)};
    const std::vector<uint8_t> data = TestMapOccluders(planes);
    IOccluders* layer = OccludersImport((unsigned)data.size(), data.data(), L"");
    ASSERT_NE(nullptr, layer);
    OccludersDestroy(layer);
    for (const std::vector<uint8_t>& bad : {TestMapOccluders(planes, 0x46554343), TestMapOccluders(planes, 0x46554342, 2),
                                            std::vector<uint8_t>(data.begin(), data.end() - 1)})
        EXPECT_EQ(nullptr, OccludersImport((unsigned)bad.size(), bad.data(), L""));
    EXPECT_TRUE(ImgFuzzCases(data, 21, 300, [](const uint8_t* bytes, unsigned size) {
        if (IOccluders* l = OccludersImport(size, bytes, L"")) {
            TArray<MathVec3> vertices;
            const MathVec3 eye = {0, 0, 0};
            OccludersCollectVisible(l, &eye, &vertices);
            OccludersDestroy(l);
        }
    }));
    EXPECT_EQ(0u, asserts.count());
}
