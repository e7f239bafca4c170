// Terrain decal geometry on generated ground: the triangles under a circle
// and under a rotated rectangle lie on the ground and cover the shape
// (checked at sample points), an unchanged result keeps the geoset, a
// radius of 0, shapes off any edge of the terrain and chunks outside the
// active rectangle give the empty result, and a decal never passes 16383
// vertices.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/map/services/msprogress.h"
#include "engine/map/terrain/terraindecal.h"
#include "engine/map/terrain/terrainint.h"
#include "tests/support/testsupport.h"
#include "tests/support/testterrainwriter.h"

namespace {

// A 64 x 64 terrain over (-3072, -3072)-(3072, 3072), height 5i - 3j - 400
// at vertex (i, j), or bumps.
struct DecalGround {
    ITerrain* terrain = nullptr;
    explicit DecalGround(bool bumps) {
        TestTerrainBloated d;
        d.dims[0] = d.dims[1] = 64;
        std::vector<float> rows(64 * 64);
        for (int j = 0; j < 64; ++j)
            for (int i = 0; i < 64; ++i)
                rows[j * 64 + i] = bumps ? ((i * 7 + j * 13) % 5) * 40.0f - 300.0f : 5.0f * i - 3.0f * j - 400.0f;
        d.heights = TestTerrainChunkOrder(d.dims, rows);
        const std::vector<uint8_t> bytes = d.Bytes();
        const float rect[4] = {-3072.0f, -3072.0f, 3072.0f, 3072.0f};
        const wchar_t none[2] = {0, 0};
        MsProgress progress;
        MsProgressInit(&progress, nullptr, nullptr);
        terrain = TerrainDataImport(rect, 0, (uint32_t)bytes.size(), bytes.data(), none, &progress);
    }
    ~DecalGround() {
        if (terrain)
            TerrainDestroy(terrain);
    }
    void Look(const MathVec3& eye, int times = 1) {
        for (int k = 0; k < times; ++k)
            TerrainUpdate(terrain, &eye, &eye, true);
    }
};

float DecalPlane(float x, float y) {
    const float i = (x + 3072.0f) / 96.0f, j = (3072.0f - y) / 96.0f;
    return 5.0f * i - 3.0f * j - 400.0f;
}

std::vector<MathVec3> DecalVertices(HGrGeoset geoset) {
    std::vector<MathVec3> out;
    GrGeoset* g = IGrGeosetResolve(geoset);
    if (!g)
        return out;
    const unsigned n = IGrGeosetGetVertexCount(g);
    out.resize(n);
    std::vector<uint16_t> indices(IGrGeosetGetIndexCount(g) + 2);
    unsigned vertexBase = 0, indexBase = 0;
    EXPECT_TRUE(IGrGeosetOutputVertices(g, out.data(), GR_FVF_POSITION, indices.data(), &vertexBase, &indexBase,
                                        nullptr, nullptr));
    return out;
}

bool DecalInTriangle(const MathVec3& a, const MathVec3& b, const MathVec3& c, float x, float y) {
    const float d1 = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    const float d2 = (c.x - b.x) * (y - b.y) - (c.y - b.y) * (x - b.x);
    const float d3 = (a.x - c.x) * (y - c.y) - (a.y - c.y) * (x - c.x);
    return (d1 >= -1e-3f && d2 >= -1e-3f && d3 >= -1e-3f) || (d1 <= 1e-3f && d2 <= 1e-3f && d3 <= 1e-3f);
}

bool DecalCovered(const std::vector<MathVec3>& v, float x, float y) {
    for (size_t i = 0; i + 2 < v.size(); i += 3)
        if (DecalInTriangle(v[i], v[i + 1], v[i + 2], x, y))
            return true;
    return false;
}

TEST(MapTerrainDecal, CircleOnTheGround) {
    DecalGround g(false);
    ASSERT_NE(nullptr, g.terrain);
    HGrGeoset geoset = nullptr;
    uint32_t hash = 77;
    int changed = 0;
    const MathCircle c = {-1000.0f, 1200.0f, 250.0f};
    // Before the first update no chunk is active: nothing.
    TerrainGetChunkGeometry(g.terrain, &c, &geoset, &hash, &changed);
    EXPECT_EQ(nullptr, geoset);
    EXPECT_EQ(1, changed);

    g.Look({-1000.0f, 1200.0f, -1500.0f}, 3);
    for (int pass = 0; pass < 2; ++pass) {
        TerrainGetChunkGeometry(g.terrain, &c, &geoset, &hash, &changed);
        ASSERT_NE(nullptr, geoset);
        EXPECT_EQ(pass == 0 ? 1 : 0, changed) << "the same circle again keeps its geoset";
    }
    const std::vector<MathVec3> v = DecalVertices(geoset);
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(0u, v.size() % 3);
    for (const MathVec3& p : v)
        ASSERT_NEAR(DecalPlane(p.x, p.y), p.z, 0.01f) << p.x << "," << p.y;
    for (int a = 0; a < 64; ++a)
        for (float rr : {0.0f, 0.5f, 0.98f}) {
            const float x = c.x + rr * c.radius * cosf(a * 0.0981748f), y = c.y + rr * c.radius * sinf(a * 0.0981748f);
            EXPECT_TRUE(DecalCovered(v, x, y)) << x << "," << y;
        }
    // Nothing far from the circle: every vertex within a chunk of it.
    for (const MathVec3& p : v)
        EXPECT_LT(hypotf(p.x - c.x, p.y - c.y), c.radius + 3072.0f * 1.5f);

    struct Empty {
        const char* what;
        MathCircle circle;
    } empties[] = {
        {"radius 0", {-1000.0f, 1200.0f, 0.0f}},
        {"past the left edge", {-3072.0f - 2000.0f, 0.0f, 100.0f}},
        {"past the top edge", {0.0f, 3072.0f + 2000.0f, 100.0f}},
        {"past the right edge", {3072.0f + 200.0f, 0.0f, 100.0f}},
        {"past the bottom edge", {0.0f, -3072.0f - 200.0f, 100.0f}},
    };
    for (const Empty& k : empties) {
        TerrainGetChunkGeometry(g.terrain, &k.circle, &geoset, &hash, &changed);
        EXPECT_EQ(nullptr, geoset) << k.what;
        EXPECT_EQ(0u, hash) << k.what;
        EXPECT_EQ(1, changed) << k.what;
    }
    HandleCloseSafe(geoset);
}

TEST(MapTerrainDecal, RotatedRectangle) {
    DecalGround g(false);
    ASSERT_NE(nullptr, g.terrain);
    g.Look({500.0f, -500.0f, -1500.0f}, 3);
    // A 600 x 200 rectangle turned by 30 degrees about (500, -500),
    // corners clockwise with y up.
    const float s = 0.5f, co = 0.8660254f;
    const float ext[4][2] = {{-300, -100}, {-300, 100}, {300, 100}, {300, -100}};
    MathVec2 q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = {500.0f + co * ext[i][0] - s * ext[i][1], -500.0f + s * ext[i][0] + co * ext[i][1]};
    HGrGeoset geoset = nullptr;
    uint32_t hash = 0;
    int changed = 0;
    TerrainGetRectGeometry(g.terrain, q, &geoset, &hash, &changed);
    ASSERT_NE(nullptr, geoset);
    EXPECT_EQ(1, changed);
    const std::vector<MathVec3> v = DecalVertices(geoset);
    for (const MathVec3& p : v)
        ASSERT_NEAR(DecalPlane(p.x, p.y), p.z, 0.01f);
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 10; ++j) {
            const float u = -290.0f + 29.0f * i, w = -95.0f + 19.0f * j;
            const float x = 500.0f + co * u - s * w, y = -500.0f + s * u + co * w;
            EXPECT_TRUE(DecalCovered(v, x, y)) << u << "," << w;
        }
    TerrainGetRectGeometry(g.terrain, q, &geoset, &hash, &changed);
    EXPECT_EQ(0, changed);
    // Wholly off the terrain: nothing.
    MathVec2 off[4];
    for (int i = 0; i < 4; ++i)
        off[i] = {q[i].x + 9000.0f, q[i].y};
    TerrainGetRectGeometry(g.terrain, off, &geoset, &hash, &changed);
    EXPECT_EQ(nullptr, geoset);
    EXPECT_EQ(1, changed);
}

TEST(MapTerrainDecal, LargeDecalsStopAtTheIndexRange) {
    // Bumps under a low eye split the near chunks to their tiles: a circle
    // over the whole terrain collects more than the 16-bit list holds.
    DecalGround g(true);
    ASSERT_NE(nullptr, g.terrain);
    g.Look({-1500.0f, 1500.0f, -400.0f}, 4);
    g.Look({1500.0f, -1500.0f, -400.0f}, 4);
    HGrGeoset geoset = nullptr;
    uint32_t hash = 0;
    int changed = 0;
    const MathCircle all = {0.0f, 0.0f, 5000.0f};
    TerrainGetChunkGeometry(g.terrain, &all, &geoset, &hash, &changed);
    ASSERT_NE(nullptr, geoset);
    const unsigned n = IGrGeosetGetVertexCount(IGrGeosetResolve(geoset));
    EXPECT_EQ((unsigned)TERRAIN_DECAL_MAX_VERTICES, n) << "cut to whole triangles below 16384";
    HandleCloseSafe(geoset);
}

}  // namespace
