// Terrain altitude queries on generated ground imported from the test
// writer: level ground, slopes, a basin, a saddle and a peak, against the
// highest point over the disc computed here from the tile triangles;
// radius raise, circles off the terrain, the floor at height 0.
#include <gtest/gtest.h>

#include <math.h>

#include <functional>
#include <vector>

#include "engine/map/services/msprogress.h"
#include "engine/map/terrain/terrainint.h"
#include "tests/support/testsupport.h"
#include "tests/support/testterrainwriter.h"

namespace {

const float kQueryX0 = -3072.0f, kQueryY1 = 3072.0f;

// A 64 x 64 terrain over (-3072, -3072)-(3072, 3072) whose vertex (i, j)
// has height f(i, j).
struct QueryGround {
    ITerrain* terrain = nullptr;
    std::vector<float> h;               // 65 x 65, the extra column and row repeating
    QueryGround(const std::function<float(int, int)>& f, uint32_t flags = 0) {
        TestTerrainBloated d;
        d.dims[0] = d.dims[1] = 64;
        std::vector<float> rows(64 * 64);
        for (int j = 0; j < 64; ++j)
            for (int i = 0; i < 64; ++i)
                rows[j * 64 + i] = f(i, j);
        d.heights = TestTerrainChunkOrder(d.dims, rows);
        const std::vector<uint8_t> bytes = d.Bytes();
        const float rect[4] = {kQueryX0, -3072.0f, 3072.0f, kQueryY1};
        const wchar_t none[2] = {0, 0};
        MsProgress progress;
        MsProgressInit(&progress, nullptr, nullptr);
        terrain = TerrainDataImport(rect, flags, (uint32_t)bytes.size(), bytes.data(), none, &progress);
        h.resize(65 * 65);
        for (int j = 0; j <= 64; ++j)
            for (int i = 0; i <= 64; ++i)
                h[j * 65 + i] = rows[(j < 64 ? j : 63) * 64 + (i < 64 ? i : 63)];
    }
    ~QueryGround() {
        if (terrain)
            TerrainDestroy(terrain);
    }
    // The surface at a world point: the tile's two triangles split along
    // its top-right to bottom-left diagonal.
    float At(float x, float y) const {
        const float u = (x - kQueryX0) / 96.0f, v = (kQueryY1 - y) / 96.0f;
        int i = (int)floorf(u), j = (int)floorf(v);
        i = i < 0 ? 0 : (i > 63 ? 63 : i);
        j = j < 0 ? 0 : (j > 63 ? 63 : j);
        const float fu = u - i, fv = v - j;
        const float tl = h[j * 65 + i], tr = h[j * 65 + i + 1], bl = h[(j + 1) * 65 + i], br = h[(j + 1) * 65 + i + 1];
        if (fu + fv <= 1.0f)
            return tl + fu * (tr - tl) + fv * (bl - tl);
        return br + (1 - fu) * (bl - br) + (1 - fv) * (tr - br);
    }
    // The smallest height over the disc: its vertices, dense rings and
    // the crossings of the disc's rim with grid lines and diagonals.
    float Highest(float cx, float cy, float r) const {
        float best = INFINITY;
        for (int j = 0; j <= 64; ++j)
            for (int i = 0; i <= 64; ++i) {
                const float x = kQueryX0 + 96.0f * i, y = kQueryY1 - 96.0f * j;
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r)
                    best = fminf(best, h[j * 65 + i]);
            }
        for (int k = 0; k <= 40; ++k)
            for (int a = 0; a < 2000; ++a) {
                const float rr = r * k / 40.0f, t = 6.2831853f * a / 2000.0f;
                const float x = cx + rr * cosf(t), y = cy + rr * sinf(t);
                if (x >= kQueryX0 && x <= 3072.0f && y >= -3072.0f && y <= kQueryY1)
                    best = fminf(best, At(x, y));
            }
        return best;
    }
};

}  // namespace

TEST(MapTerrainQuery, LevelGround) {
    QueryGround g([](int, int) { return -250.0f; });
    ASSERT_TRUE(g.terrain);
    for (float r : {0.0f, 0.5f, 1.0f, 40.0f, 500.0f}) {
        const MathCircle c = {100.0f, -37.0f, r};
        float alt = 1;
        MathVec3 n = {1, 1, 1};
        EXPECT_TRUE(TerrainQueryAltitude(g.terrain, &c, &alt, &n)) << r;
        EXPECT_EQ(-250.0f, alt);
        EXPECT_NEAR(0.0f, n.x, 1e-6f);
        EXPECT_NEAR(0.0f, n.y, 1e-6f);
        EXPECT_NEAR(-1.0f, n.z, 3e-3f);   // the table estimate
    }
    // Off the terrain or touching it along an edge only.
    const MathCircle off[] = {{5000, 0, 100}, {0, -3200, 100}, {-3172, 0, 100}, {0, 3172, 100}};
    for (const MathCircle& c : off) {
        float alt = 5;
        MathVec3 n = {1, 1, 1};
        EXPECT_FALSE(TerrainQueryAltitude(g.terrain, &c, &alt, &n)) << c.x << "," << c.y;
        EXPECT_EQ(0.0f, alt);
        EXPECT_EQ(0.0f, n.z);
    }
}

TEST(MapTerrainQuery, RadiusRaisedToOne) {
    // A ridge along one vertex column: a point query between columns sees
    // the ridge only from radius 1 on, so radii 0 and 0.5 match 1.
    QueryGround g([](int i, int) { return i == 32 ? -500.0f : 0.0f; });
    ASSERT_TRUE(g.terrain);
    float want = 0;
    const MathCircle one = {-0.5f, 10.0f, 1.0f};
    ASSERT_TRUE(TerrainQueryAltitude(g.terrain, &one, &want, nullptr));
    for (float r : {0.0f, 0.5f}) {
        const MathCircle c = {-0.5f, 10.0f, r};
        float alt = 0;
        EXPECT_TRUE(TerrainQueryAltitude(g.terrain, &c, &alt, nullptr));
        EXPECT_EQ(want, alt) << r;
    }
    EXPECT_EQ(-500.0f, want);         // the point alone stands at about -497
}

TEST(MapTerrainQuery, SlopeAnswersTheRimUpTheSlope) {
    // z falls by 0.5 per unit of x: the highest point of a disc is on its
    // rim at +x.
    QueryGround g([](int i, int) { return 1000.0f - 48.0f * i; });
    ASSERT_TRUE(g.terrain);
    const MathCircle c = {10.0f, 20.0f, 150.0f};
    float alt = 0;
    MathVec3 n;
    ASSERT_TRUE(TerrainQueryAltitude(g.terrain, &c, &alt, &n));
    EXPECT_NEAR(g.At(160.0f, 20.0f), alt, 0.05f);
    EXPECT_LT(alt, g.At(10.0f, 20.0f) - 70.0f);
    // Facing up (z negative) and leaning toward -x, the way z rises.
    EXPECT_LT(n.z, -0.85f);
    EXPECT_LT(n.x, -0.4f);
    EXPECT_NEAR(0.0f, n.y, 1e-3f);
}

TEST(MapTerrainQuery, AgainstTheDiscOracle) {
    struct {
        const char* what;
        std::function<float(int, int)> f;
    } grounds[] = {
        {"slope", [](int i, int j) { return 300.0f - 20.0f * i + 7.0f * j; }},
        {"basin", [](int i, int j) { return -400.0f + 3.0f * ((i - 30) * (i - 30) + (j - 34) * (j - 34)); }},
        {"saddle", [](int i, int j) { return 2.5f * ((i - 32) * (i - 32) - (j - 31) * (j - 31)); }},
        {"peaks", [](int i, int j) { return (i % 5 == 2 && j % 4 == 1) ? -300.0f : 10.0f * ((i * 7 + j * 3) % 11); }},
    };
    uint32_t seed = 99;
    for (auto& g : grounds) {
        QueryGround q(g.f);
        ASSERT_TRUE(q.terrain);
        for (int k = 0; k < 25; ++k) {
            seed = seed * 1103515245u + 12345u;
            const float x = -2800.0f + (float)(seed >> 8 & 0xFFFF) / 65535.0f * 5600.0f;
            seed = seed * 1103515245u + 12345u;
            const float y = -2800.0f + (float)(seed >> 8 & 0xFFFF) / 65535.0f * 5600.0f;
            const float r = k < 5 ? 20.0f + 7.0f * k : 40.0f + 11.0f * k;
            const MathCircle c = {x, y, r};
            float alt = 0;
            ASSERT_TRUE(TerrainQueryAltitude(q.terrain, &c, &alt, nullptr));
            const float want = q.Highest(x, y, r);
            // The oracle samples: it can only miss height, never add it.
            EXPECT_LE(alt, want + 0.05f) << g.what << " " << x << "," << y << " r " << r;
            EXPECT_GE(alt, want - 2.0f) << g.what << " " << x << "," << y << " r " << r;
        }
    }
}

TEST(MapTerrainQuery, PeakAndCentreInsideOneTriangle) {
    // A single peak vertex with a small circle around it: every edge from
    // the peak leaves the disc, yet the peak is the answer.
    QueryGround g([](int i, int j) { return i == 10 && j == 12 ? -900.0f : 0.0f; });
    ASSERT_TRUE(g.terrain);
    const float px = kQueryX0 + 960.0f, py = kQueryY1 - 1152.0f;
    const MathCircle peak = {px + 3.0f, py - 2.0f, 20.0f};
    float alt = 0;
    ASSERT_TRUE(TerrainQueryAltitude(g.terrain, &peak, &alt, nullptr));
    EXPECT_EQ(-900.0f, alt);
    // A circle well inside one triangle of a sloped tile (touching no edge)
    // finds it through its centre and answers the rim point up the slope.
    QueryGround s([](int i, int j) { return 100.0f * i + 30.0f * j; });
    ASSERT_TRUE(s.terrain);
    const MathCircle in = {kQueryX0 + 96.0f * 20 + 25.0f, kQueryY1 - 96.0f * 20 - 25.0f, 8.0f};
    ASSERT_TRUE(TerrainQueryAltitude(s.terrain, &in, &alt, nullptr));
    EXPECT_NEAR(s.Highest(in.x, in.y, in.radius), alt, 0.05f);
}

TEST(MapTerrainQuery, FloorAtHeightZero) {
    // A basin below height 0 (z positive) answers 0 and a level normal
    // with createFlags bit 0, its own height without.
    auto basin = [](int, int) { return 20.0f; };
    QueryGround floored(basin, 1);
    ASSERT_TRUE(floored.terrain);
    const MathCircle c = {0, 0, 50};
    float alt = 5;
    MathVec3 n = {0, 0, 0};
    EXPECT_TRUE(TerrainQueryAltitude(floored.terrain, &c, &alt, &n));
    EXPECT_EQ(0.0f, alt);
    EXPECT_EQ(-1.0f, n.z);
    QueryGround plain(basin, 0);
    EXPECT_TRUE(TerrainQueryAltitude(plain.terrain, &c, &alt, &n));
    EXPECT_EQ(20.0f, alt);
}

TEST(MapTerrainQuery, SegmentsAgainstATileScan) {
    QueryGround g([](int i, int j) { return 2.0f * ((i - 32) * (i - 32) - (j - 31) * (j - 31)) - 100.0f; });
    ASSERT_TRUE(g.terrain);
    uint32_t seed = 7;
    auto next = [&](float lo, float hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (float)(seed >> 8 & 0xFFFF) / 65535.0f * (hi - lo);
    };
    int hits = 0;
    for (int k = 0; k < 40; ++k) {
        const MathVec3 a = {next(-3000, 3000), next(-3000, 3000), next(-3000, -2500)};
        const MathVec3 b = {next(-3000, 3000), next(-3000, 3000), next(0, 3000)};
        // The first sample of the segment at or below the ground.
        float want = -1;
        const int steps = 20000;
        for (int s = 0; s <= steps; ++s) {
            const float t = (float)s / steps;
            const float x = a.x + t * (b.x - a.x), y = a.y + t * (b.y - a.y), z = a.z + t * (b.z - a.z);
            if (z >= g.At(x, y)) {
                want = t;
                break;
            }
        }
        float t = -1;
        const bool hit = TerrainIntersectSegmentNear(g.terrain, &a, &b, &t);
        EXPECT_EQ(want >= 0, hit) << k;
        if (hit && want >= 0) {
            ++hits;
            EXPECT_NEAR(want, t, 2.0f / steps) << k;
        }
    }
    EXPECT_GT(hits, 20);
}

TEST(MapTerrainQuery, RaysAndTheFloor) {
    QueryGround level([](int, int) { return -100.0f; });
    const MathVec3 down = {0, 0, 1};
    struct {
        float startZ, inT;
        bool hit;
        float outT;
    } rays[] = {
        {-1000, 50000, true, 900},
        {-30100, 1e9f, true, 30000},
        {-45100, 1e9f, false, 0},
        {-1000, 800, false, 0},
    };
    for (auto& r : rays) {
        const MathVec3 o = {10, 20, r.startZ};
        float t = r.inT;
        EXPECT_EQ(r.hit, TerrainIntersectSegment(level.terrain, &o, &down, &t)) << r.startZ;
        if (r.hit) {
            EXPECT_NEAR(r.outT, t, 0.01f);
        }
    }
    // The floor at height 0 over a basin at +200: a segment down through it
    // stops at 0; one going up meets neither the floor nor the ground.
    QueryGround basin([](int, int) { return 200.0f; }, 1);
    const MathVec3 a = {5, 5, -50}, b = {5, 5, 50};
    float t = 0;
    EXPECT_TRUE(TerrainIntersectSegmentNear(basin.terrain, &a, &b, &t));
    EXPECT_NEAR(0.5f, t, 1e-5f);
    EXPECT_FALSE(TerrainIntersectSegmentNear(basin.terrain, &b, &a, &t));
    EXPECT_EQ(0.0f, t);
    // Off the terrain.
    const MathVec3 c = {5000, 0, -50}, d = {5000, 0, 500};
    EXPECT_FALSE(TerrainIntersectSegmentNear(level.terrain, &c, &d, &t));
}

TEST(MapTerrainQuery, TileCoordAndVertices) {
    QueryGround g([](int, int) { return 0.0f; });
    uint32_t c[2] = {9, 9};
    EXPECT_TRUE(TerrainGetTileCoord(g.terrain, kQueryX0 - 40.0f, kQueryY1 - 96.0f * 3 - 10.0f, c));
    EXPECT_EQ(0u, c[0]);
    EXPECT_EQ(3u, c[1]);
    EXPECT_FALSE(TerrainGetTileCoord(g.terrain, kQueryX0 - 50.0f, 0.0f, c));
    EXPECT_TRUE(TerrainGetTileCoord(g.terrain, 3072.0f + 40.0f, -3072.0f - 40.0f, c));
    EXPECT_EQ(64u, c[0]);
    EXPECT_EQ(64u, c[1]);
    // No light maps yet: nothing counts as fully lit, on or off the terrain.
    EXPECT_FALSE(TerrainIsFullyLit(g.terrain, 0.0f, 0.0f));
    EXPECT_FALSE(TerrainIsFullyLit(g.terrain, 3072.0f, 0.0f));
    uint32_t vr[4];
    TerrainGetVertexRect(vr, g.terrain);
    EXPECT_EQ(65u, vr[2]);
    EXPECT_EQ(65u, vr[3]);

    const float rect[4] = {kQueryX0 + 384, kQueryY1 - 768, kQueryX0 + 768, kQueryY1 - 384};
    uint32_t centre[2], size[2];
    ASSERT_TRUE(TerrainGetVertices(g.terrain, rect, 1, vr, centre, size));
    EXPECT_EQ((std::vector<uint32_t>{4, 4, 9, 9}), std::vector<uint32_t>(vr, vr + 4));
    EXPECT_EQ(6u, centre[0]);
    EXPECT_EQ(6u, centre[1]);
    EXPECT_EQ(5u, size[0]);
    ASSERT_TRUE(TerrainGetVertices(g.terrain, rect, 4, vr, nullptr, nullptr));
    EXPECT_EQ((std::vector<uint32_t>{4, 4, 12, 12}), std::vector<uint32_t>(vr, vr + 4));
    const float corner[4] = {2900, -3300, 3300, -2900};
    ASSERT_TRUE(TerrainGetVertices(g.terrain, corner, 8, vr, nullptr, nullptr));
    EXPECT_EQ((std::vector<uint32_t>{56, 56, 64, 64}), std::vector<uint32_t>(vr, vr + 4));
}

TEST(MapTerrainQuery, Normals) {
    // Tile (10, 12) raised at its top-right corner only: the top-left
    // triangle leans, the bottom-right one leans the same way.
    QueryGround g([](int i, int j) { return i == 11 && j == 12 ? -96.0f : 0.0f; });
    const float left = kQueryX0 + 960.0f, top = kQueryY1 - 1152.0f;
    MathVec3 n;
    TerrainQueryNormal(g.terrain, left + 80.0f, top - 10.0f, &n);   // u 80, v 10: top-left
    const float s = 1.0f / sqrtf(2.0f);
    EXPECT_NEAR(-s, n.x, 5e-3f);   // the table estimate
    EXPECT_NEAR(0.0f, n.y, 5e-3f);   // the table estimate
    EXPECT_NEAR(-s, n.z, 5e-3f);   // the table estimate
    TerrainQueryNormal(g.terrain, left + 80.0f, top - 30.0f, &n);   // bottom-right
    EXPECT_NEAR(-s, n.y, 5e-3f);   // the table estimate
    EXPECT_NEAR(0.0f, n.x, 5e-3f);   // the table estimate
    // Points off the terrain take the nearest tile; small circles the
    // point normal; level ground (0, 0, -1).
    QueryGround slope([](int i, int) { return -10.0f * i; });
    MathVec3 inside, off;
    TerrainQueryNormal(slope.terrain, 3000.0f, 0.0f, &inside);
    TerrainQueryNormal(slope.terrain, 9000.0f, 0.0f, &off);
    EXPECT_EQ(inside.x, off.x);
    EXPECT_EQ(inside.z, off.z);
    const MathCircle small = {100.0f, 100.0f, 50.0f};
    MathVec3 q;
    TerrainQueryGeometry(slope.terrain, &small, &q);
    TerrainQueryNormal(slope.terrain, 100.0f, 100.0f, &n);
    EXPECT_EQ(n.x, q.x);
    EXPECT_EQ(n.z, q.z);
    const MathCircle wide = {100.0f, 100.0f, 500.0f};
    TerrainQueryGeometry(slope.terrain, &wide, &q);
    EXPECT_NEAR(n.x, q.x, 3e-3f);
    EXPECT_NEAR(n.z, q.z, 3e-3f);
    const MathCircle away = {20000.0f, 0.0f, 500.0f};
    EXPECT_TRUE(TerrainQueryGeometry(slope.terrain, &away, &q));
    EXPECT_LT(q.z, -0.9f);
    TerrainQueryGeometry(g.terrain, &wide, &q);
    EXPECT_NEAR(-1.0f, q.z, 3e-3f);
}

TEST(MapTerrainQuery, MeshVariantOnAPlane) {
    // Every decimation of a plane lies on the plane, so the drawn mesh
    // answers as the tiles do; chunks without records answer by tiles.
    QueryGround g([](int i, int j) { return 20.0f * i - 7.0f * j - 600.0f; });
    ASSERT_TRUE(g.terrain);
    uint32_t seed = 3;
    auto next = [&](float lo, float hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (float)(seed >> 8 & 0xFFFF) / 65535.0f * (hi - lo);
    };
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            const MathVec3 eye = {-2000.0f, 2000.0f, -1500.0f};
            TerrainUpdate(g.terrain, &eye, &eye, true);
        }
        for (int k = 0; k < 20; ++k) {
            const MathCircle c = {next(-3000, 3000), next(-3000, 3000), k < 3 ? (float)k * 0.4f : next(5, 900)};
            float tile = 0, mesh = 0;
            ASSERT_TRUE(TerrainQueryAltitude(g.terrain, &c, &tile, nullptr));
            ASSERT_TRUE(TerrainQueryMeshAltitude(g.terrain, &c, &mesh)) << pass << " " << k;
            EXPECT_NEAR(tile, mesh, 0.05f) << pass << " " << c.x << "," << c.y << " r " << c.radius;
        }
    }
    const uint32_t c00[2] = {0, 0};
    TerrainChunk* chunk = ChunkMgrGet(&g.terrain->chunkMgr, c00);
    ASSERT_NE(nullptr, chunk);
    EXPECT_FALSE(chunk->FlagTest(CHUNK_FLAG_UNTRIANGULATED));
    const MathCircle off = {9000, 0, 50};
    float alt = 3;
    EXPECT_FALSE(TerrainQueryMeshAltitude(g.terrain, &off, &alt));
    EXPECT_EQ(0.0f, alt);
}

TEST(MapTerrainQuery, MeshVariantAtFullResolution) {
    // Bumps under a low eye: the chunk below is split to its tiles, and its
    // mesh answers as the tiles do, through split and covered boxes.
    QueryGround g([](int i, int j) { return ((i * 7 + j * 13) % 5) * 40.0f - 300.0f; });
    ASSERT_TRUE(g.terrain);
    const MathVec3 eye = {-1500.0f, 1500.0f, -400.0f};
    for (int k = 0; k < 4; ++k)
        TerrainUpdate(g.terrain, &eye, &eye, true);
    const uint32_t c00[2] = {0, 0};
    TerrainChunk* chunk = ChunkMgrGet(&g.terrain->chunkMgr, c00);
    ASSERT_NE(nullptr, chunk);
    float probe = 0;
    const MathCircle first = {-1500.0f, 1500.0f, 10.0f};
    TerrainQueryMeshAltitude(g.terrain, &first, &probe);
    ASSERT_TRUE(TerrainChunkBoxIsSplit(chunk->currentBoxes, 0));
    unsigned tiles = 0;
    for (unsigned i = 0; i < chunk->currentBoxes->listCount; ++i)
        tiles += TerrainBoxTable()[TerrainChunkBoxLeaf(chunk->currentBoxes, i)].size == 1;
    if (tiles != chunk->currentBoxes->listCount)
        GTEST_SKIP() << "the chunk is not at full resolution here";
    for (float r : {5.0f, 60.0f, 200.0f, 700.0f}) {
        const MathCircle c = {-1400.0f, 1300.0f, r};
        float tile = 0, mesh = 0;
        ASSERT_TRUE(TerrainQueryAltitude(g.terrain, &c, &tile, nullptr));
        ASSERT_TRUE(TerrainQueryMeshAltitude(g.terrain, &c, &mesh));
        EXPECT_EQ(tile, mesh) << r;
    }
}
