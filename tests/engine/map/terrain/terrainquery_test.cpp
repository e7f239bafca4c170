// Terrain altitude queries on generated ground imported from the test
// writer: level ground, slopes, a basin, a saddle and a peak, against the
// highest point over the disc computed here from the tile triangles;
// radius raise, circles off the terrain, the floor at height 0.
#include <gtest/gtest.h>
#include <windows.h>

#include <math.h>

#include <functional>
#include <vector>

#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapquery.h"
#include "engine/map/services/msprogress.h"
#include "engine/map/terrain/terrainint.h"
#include "tests/support/testmapwriter.h"
#include "tests/support/testpathwriter.h"
#include "tests/support/testsupport.h"
#include "tests/support/testterrainwriter.h"

namespace {

const float kQueryX0 = -3072.0f, kQueryY1 = 3072.0f;

// A 64 x 64 terrain over (-3072, -3072)-(3072, 3072) whose vertex (i, j)
// has height f(i, j).
struct QueryGround {
    ITerrain* terrain = nullptr;
    std::vector<float> h;               // 65 x 65, the extra column and row repeating
    std::vector<uint8_t> bytes;         // the Bloated layer
    QueryGround(const std::function<float(int, int)>& f, uint32_t flags = 0) {
        TestTerrainBloated d;
        d.dims[0] = d.dims[1] = 64;
        std::vector<float> rows(64 * 64);
        for (int j = 0; j < 64; ++j)
            for (int i = 0; i < 64; ++i)
                rows[j * 64 + i] = f(i, j);
        d.heights = TestTerrainChunkOrder(d.dims, rows);
        bytes = d.Bytes();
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

// ---- the line over the drawn mesh ----

namespace {

// The drawn mesh of every triangulated chunk, as world triangles.
struct LineMeshTri {
    MathVec3 c[3];
};

std::vector<LineMeshTri> LineDrawnMesh(ITerrain* t) {
    std::vector<LineMeshTri> out;
    static uint16_t tris[6 * 32 * 32];
    for (TerrainChunk* chunk : t->chunkMgr.grid) {
        if (!chunk || chunk->FlagTest(CHUNK_FLAG_UNTRIANGULATED))
            continue;
        for (unsigned i = 0; i < chunk->currentBoxes->listCount; ++i) {
            const unsigned n = TerrainBoxEmitTriangles(chunk, TerrainChunkBoxLeaf(chunk->currentBoxes, i), tris);
            for (unsigned k = 0; k + 2 < n; k += 3) {
                LineMeshTri tri;
                for (unsigned v = 0; v < 3; ++v) {
                    unsigned x, y;
                    TerrainTriVertex(tris[k + v], &x, &y);
                    tri.c[v] = {chunk->origin[0] + 96.0f * x, chunk->origin[1] - 96.0f * y,
                                *TerrainHeightAt(&t->mapMgr.heights, 32 * chunk->coord[0] + x, 32 * chunk->coord[1] + y)};
                }
                out.push_back(tri);
            }
        }
    }
    return out;
}

float LineCross2(const MathVec3& a, const MathVec3& b, float x, float y) {
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

// The mesh's height at (x, y) (NaN off it).
float LineMeshHeight(const std::vector<LineMeshTri>& mesh, float x, float y) {
    for (const LineMeshTri& t : mesh) {
        const float d0 = LineCross2(t.c[0], t.c[1], x, y), d1 = LineCross2(t.c[1], t.c[2], x, y),
                    d2 = LineCross2(t.c[2], t.c[0], x, y);
        const float e = 1e-3f * 96.0f * 96.0f;
        if (!((d0 >= -e && d1 >= -e && d2 >= -e) || (d0 <= e && d1 <= e && d2 <= e)))
            continue;
        const float area = d0 + d1 + d2;
        return (d1 * t.c[0].z + d2 * t.c[1].z + d0 * t.c[2].z) / area;
    }
    return NAN;
}

// Distance of (x, y) from the nearest side of a mesh triangle.
float LineMeshEdgeDistance(const std::vector<LineMeshTri>& mesh, float x, float y) {
    float best = INFINITY;
    for (const LineMeshTri& t : mesh)
        for (unsigned k = 0; k < 3; ++k) {
            const MathVec3& a = t.c[k];
            const MathVec3& b = t.c[(k + 1) % 3];
            const float ex = b.x - a.x, ey = b.y - a.y;
            float s = ((x - a.x) * ex + (y - a.y) * ey) / (ex * ex + ey * ey);
            s = s < 0 ? 0 : (s > 1 ? 1 : s);
            best = fminf(best, hypotf(a.x + s * ex - x, a.y + s * ey - y));
        }
    return best;
}

// Checks a line's points against the mesh: on the segment in order, every
// point after the first on the mesh and every point between the two ends on
// a triangle side; between neighbours the line stays on the mesh (a sliver
// of a triangle under one unit wide may be stepped over).
void LineExpectOnMesh(const std::vector<LineMeshTri>& mesh, const TArray<MathVec3>& line, const MathVec3& a,
                      const MathVec3& b, float slack) {
    const float len = hypotf(b.x - a.x, b.y - a.y);
    float lastS = -INFINITY;
    for (unsigned i = 0; i < line.Count(); ++i) {
        const MathVec3& p = line[i];
        const float s = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / len;
        const float off = fabsf((p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x)) / len;
        EXPECT_LT(off, 0.05f) << "point " << i;
        EXPECT_GE(s, lastS - 0.01f) << "point " << i;
        lastS = s;
        if (i > 0) {
            EXPECT_NEAR(LineMeshHeight(mesh, p.x, p.y), p.z, 0.05f) << "point " << i << " " << p.x << "," << p.y;
        }
        if (i > 0 && i + 1 < line.Count()) {
            EXPECT_LT(LineMeshEdgeDistance(mesh, p.x, p.y), 0.05f) << "point " << i;
        }
        if (i + 1 < line.Count() && i > 0) {
            const MathVec3& q = line[i + 1];
            for (float f : {0.25f, 0.5f, 0.75f}) {
                const float x = p.x + f * (q.x - p.x), y = p.y + f * (q.y - p.y);
                EXPECT_NEAR(LineMeshHeight(mesh, x, y), p.z + f * (q.z - p.z), slack) << "after point " << i;
            }
        }
    }
}

void LineFinishWork(ITerrain* t, const MathVec3& eye) {
    for (unsigned i = 0; i < 60 && (i < 2 || t->taskMgr.taskCount); ++i) {
        TerrainUpdate(t, &eye, &eye, true);
        TerrainUpdateWork(t, TERRAIN_FLUSH_VALUE);
    }
}

// The segment's crossings with the tile grid: columns, rows and the
// top-right to bottom-left diagonals (u + v whole in tile units, v down).
std::vector<float> LineTileScan(const MathVec3& a, const MathVec3& b) {
    std::vector<float> s;
    const float ua = (a.x - kQueryX0) / 96.0f, va = (kQueryY1 - a.y) / 96.0f;
    const float ub = (b.x - kQueryX0) / 96.0f, vb = (kQueryY1 - b.y) / 96.0f;
    auto add = [&](float p0, float p1, float lo, float hi) {
        for (int k = (int)ceilf(fminf(p0, p1)); k <= (int)floorf(fmaxf(p0, p1)); ++k)
            if (p1 != p0) {
                const float t = (k - p0) / (p1 - p0);
                const float u = ua + t * (ub - ua), v = va + t * (vb - va);
                if (u >= lo && u <= hi && v >= lo && v <= hi)
                    s.push_back(t);
            }
    };
    add(ua, ub, 0, 64);
    add(va, vb, 0, 64);
    add(ua + va, ub + vb, 0, 64);
    return s;
}

}  // namespace

TEST(MapTerrainQuery, LineAgainstATileScan) {
    // Four chunks at full resolution under an eye over their common corner.
    QueryGround g([](int i, int j) { return 40.0f * sinf(0.37f * i) * cosf(0.23f * j) + 3.0f * ((i * 5 + j) % 7); });
    ASSERT_TRUE(g.terrain);
    const MathVec3 eye = {0, 0, -1500};
    LineFinishWork(g.terrain, eye);
    for (TerrainChunk* chunk : g.terrain->chunkMgr.grid) {
        ASSERT_NE(nullptr, chunk);
        ASSERT_TRUE(chunk->FlagTest(CHUNK_FLAG_FULL_RES));
    }
    const std::vector<LineMeshTri> mesh = LineDrawnMesh(g.terrain);
    ASSERT_EQ(4u * 2048u, mesh.size());
    struct {
        MathVec3 a, b;
    } lines[] = {
        {{-2000.5f, 1500.25f, 0}, {1800.75f, -2200.125f, 0}},     // three chunks
        {{-10.0f, 50.0f, 0}, {-10.0f, -2500.0f, 0}},             // along a column, across a row of chunks
        {{-2880.0f, 2016.0f, 0}, {2500.0f, 2016.0f, 0}},          // on a grid line
        {{-2880.0f, 2880.0f, 0}, {2880.0f, -2880.0f, 0}},         // on the diagonals' neighbours
        {{-5000.0f, 100.0f, 0}, {4000.0f, -700.0f, 0}},          // in and out of the terrain
        {{1234.0f, -567.0f, 0}, {-2345.0f, 2999.0f, 0}},
    };
    uint32_t seed = 11;
    auto next = [&](float lo, float hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (float)(seed >> 8 & 0xFFFF) / 65535.0f * (hi - lo);
    };
    std::vector<std::pair<MathVec3, MathVec3>> all;
    for (auto& l : lines)
        all.push_back({l.a, l.b});
    for (int k = 0; k < 8; ++k)
        all.push_back({{next(-3000, 3000), next(-3000, 3000), 0}, {next(-3000, 3000), next(-3000, 3000), 0}});
    for (size_t k = 0; k < all.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "line " << k);
        MathVec3 a = all[k].first, b = all[k].second;
        TArray<MathVec3> line;
        ASSERT_TRUE(TerrainQueryLine(g.terrain, &a, &b, &line));
        ASSERT_GE(line.Count(), 2u);
        // Clip to the terrain: the line starts where the segment enters.
        const std::vector<float> scan = LineTileScan(a, b);
        float t0 = 0, t1 = 1;
        for (int axis = 0; axis < 2; ++axis) {
            const float p0 = axis ? a.y : a.x, p1 = axis ? b.y : b.x;
            if (p1 != p0) {
                const float e0 = (-3072.0f - p0) / (p1 - p0), e1 = (3072.0f - p0) / (p1 - p0);
                t0 = fmaxf(t0, fminf(e0, e1));
                t1 = fminf(t1, fmaxf(e0, e1));
            }
        }
        const MathVec3 s = {a.x + t0 * (b.x - a.x), a.y + t0 * (b.y - a.y), 0};
        const MathVec3 e = {a.x + t1 * (b.x - a.x), a.y + t1 * (b.y - a.y), 0};
        EXPECT_NEAR(s.x, line[0].x, 0.05f);
        EXPECT_NEAR(s.y, line[0].y, 0.05f);
        EXPECT_NEAR(g.Highest(s.x, s.y, 1.0f), line[0].z, 0.05f);
        // The end, or the point where the segment leaves the terrain; a
        // walk stops once less than about four units remain past a crossing.
        const MathVec3& last = line[line.Count() - 1];
        EXPECT_LT(hypotf(last.x - e.x, last.y - e.y), 4.2f);
        LineExpectOnMesh(mesh, line, a, b, 0.6f);
        // Every crossing of the tile grid is a point of the line (or within
        // a unit of one, where the line cuts a corner).
        const float len = hypotf(b.x - a.x, b.y - a.y);
        for (float t : scan) {
            const float x = a.x + t * (b.x - a.x), y = a.y + t * (b.y - a.y);
            if ((t - t0) * len < 0.01f || (t1 - t) * len < 4.2f)
                continue;
            float best = INFINITY;
            for (unsigned i = 0; i < line.Count(); ++i)
                best = fminf(best, hypotf(line[i].x - x, line[i].y - y));
            EXPECT_LT(best, 1.5f) << "crossing at " << x << "," << y;
        }
        if (HasFailure())
            break;
    }
}

TEST(MapTerrainQuery, LineOverADecimatedMesh) {
    // One chunk at full resolution under a low eye, the others decimated
    // and stitched to it: the line follows the drawn triangles, whatever
    // their size.
    QueryGround g([](int i, int j) { return 60.0f * sinf(0.21f * i + 0.4f) * cosf(0.17f * j) - 30.0f; });
    ASSERT_TRUE(g.terrain);
    g.terrain->texMgr.texQuality = 1;
    const MathVec3 eye = {-2900, 2900, -700};
    LineFinishWork(g.terrain, eye);
    ASSERT_EQ(0u, g.terrain->taskMgr.taskCount);
    const uint32_t nearCoord[2] = {0, 0}, farCoord[2] = {1, 1};
    ASSERT_TRUE(ChunkMgrGet(&g.terrain->chunkMgr, nearCoord)->FlagTest(CHUNK_FLAG_FULL_RES));
    TerrainChunk* farChunk = ChunkMgrGet(&g.terrain->chunkMgr, farCoord);
    ASSERT_FALSE(farChunk->FlagTest(CHUNK_FLAG_FULL_RES));
    ASSERT_LT(farChunk->currentBoxes->listCount, 1024u);
    const std::vector<LineMeshTri> mesh = LineDrawnMesh(g.terrain);
    uint32_t seed = 5;
    auto next = [&](float lo, float hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (float)(seed >> 8 & 0xFFFF) / 65535.0f * (hi - lo);
    };
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(testing::Message() << "line " << k);
        const MathVec3 a = {next(-3000, 0), next(0, 3000), 0}, b = {next(0, 3000), next(-3000, 0), 0};
        TArray<MathVec3> line;
        ASSERT_TRUE(TerrainQueryLine(g.terrain, &a, &b, &line));
        LineExpectOnMesh(mesh, line, a, b, 1.0f);
        EXPECT_LT(hypotf(line[line.Count() - 1].x - b.x, line[line.Count() - 1].y - b.y), 4.2f);
        if (HasFailure())
            break;
    }
}

TEST(MapTerrainQuery, LineEdgeCases) {
    QueryGround g([](int i, int j) { return 20.0f * i - 7.0f * j - 600.0f; });
    ASSERT_TRUE(g.terrain);
    const MathVec3 a = {-1000, 1000, 0}, b = {1000, -1000, 0};
    // Before the first update no chunk has a record: nothing was walked
    // over, so the line is its two ends at height 0, behind what the array
    // held.
    TArray<MathVec3> line;
    EXPECT_TRUE(TerrainQueryLine(g.terrain, &a, &b, &line));
    ASSERT_EQ(2u, line.Count());
    EXPECT_EQ(-1000.0f, line[0].x);
    EXPECT_EQ(0.0f, line[0].z);
    EXPECT_EQ(-1000.0f, line[1].y);
    EXPECT_EQ(0.0f, line[1].z);
    // A segment that misses the terrain.
    const MathVec3 c = {5000, 0, 0}, d = {6000, 100, 0};
    line.Truncate(0);
    EXPECT_FALSE(TerrainQueryLine(g.terrain, &c, &d, &line));
    ASSERT_EQ(2u, line.Count());
    EXPECT_EQ(6000.0f, line[1].x);
    EXPECT_EQ(0.0f, line[1].z);

    const MathVec3 eye = {0, 0, -3000};
    LineFinishWork(g.terrain, eye);
    // Two points of one triangle: the start at its mesh altitude, the end
    // on the triangle's plane.
    const MathVec3 p = {-3000, 3000, 0}, q = {-2990, 2985, 0};
    line.Truncate(0);
    const MathVec3 held = {1, 2, 3};
    line.Add(held);
    ASSERT_TRUE(TerrainQueryLine(g.terrain, &p, &q, &line));
    ASSERT_EQ(3u, line.Count());
    EXPECT_EQ(3.0f, line[0].z);
    float startAltitude = 0;
    const MathCircle at = {p.x, p.y, 0};
    ASSERT_TRUE(TerrainQueryMeshAltitude(g.terrain, &at, &startAltitude));
    EXPECT_EQ(startAltitude, line[1].z);
    EXPECT_EQ(-2990.0f, line[2].x);
    EXPECT_EQ(2985.0f, line[2].y);
    EXPECT_NEAR(g.At(q.x, q.y), line[2].z, 0.01f);
    // On a plane every point of a long line lies on it.
    const MathVec3 e = {-4000, 2500, 0}, f = {2900, -3100, 0};
    line.Truncate(0);
    ASSERT_TRUE(TerrainQueryLine(g.terrain, &e, &f, &line));
    EXPECT_NEAR(-3072.0f, line[0].x, 0.01f);
    for (unsigned i = 1; i < line.Count(); ++i)
        EXPECT_NEAR(g.At(line[i].x, line[i].y), line[i].z, 0.05f) << i;
}

// ---- through the map ----

namespace {

// A loaded map of 2 x 2 chunks holding a ground's terrain layer and a path
// layer: plane 0 over the whole map, plane 1 on a prop the map does not
// hold.
class QueryMapFile {
public:
    ~QueryMapFile() { MapClose(); }
    ITerrain* Load(const QueryGround& g) {
        const std::wstring file = m_dir.file(L"ground.map");
        TestMapFile map = TestMapFile::Minimal(MAP_STAGE_BLOAT, file.c_str());
        map.Add(MAP_LAYER_TERRAIN, MAP_STAGE_BLOAT, TestMapDeps({L"ground.dds"}), 1);
        map.Add(MAP_LAYER_TERRAIN, MAP_STAGE_BLOAT, g.bytes);
        TestPathLayer path;
        path.planes.resize(2);
        path.planes[0].traps = {TestPathRect(-3072, -3072, 3072, 3072)};
        path.planes[1].traps = {TestPathRect(-500, -500, 500, 500)};
        path.planeProps = {0, 12};
        map.Add(MAP_LAYER_PATH, MAP_STAGE_BLOAT, path.Bloated());
        if (!map.WriteTo(file))
            return nullptr;
        if (!MapLoad(file.c_str(), 0, nullptr, nullptr) || !MapGetCurrent() || !MapGetCurrent()->path)
            return nullptr;
        return MapGetCurrent()->terrain;
    }

private:
    TempDir m_dir;
};

}  // namespace

// The map's altitude, segment and line queries on a loaded map answer as
// the terrain does, and meet the oracles computed here from the heights.
TEST(MapTerrainQuery, ThroughTheMapQueries) {
    struct {
        const char* what;
        std::function<float(int, int)> f;
    } grounds[] = {
        {"level", [](int, int) { return -120.0f; }},
        {"slope", [](int i, int j) { return 300.0f - 20.0f * i + 7.0f * j; }},
        {"basin", [](int i, int j) { return -400.0f + 3.0f * ((i - 30) * (i - 30) + (j - 34) * (j - 34)); }},
        {"saddle", [](int i, int j) { return 2.5f * ((i - 32) * (i - 32) - (j - 31) * (j - 31)) - 200.0f; }},
    };
    TestLogLines log;
    uint32_t seed = 21;
    auto next = [&](float lo, float hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (float)(seed >> 8 & 0xFFFF) / 65535.0f * (hi - lo);
    };
    for (auto& ground : grounds) {
        SCOPED_TRACE(ground.what);
        QueryGround g(ground.f);
        ASSERT_TRUE(g.terrain);
        QueryMapFile file;
        ITerrain* t = file.Load(g);
        ASSERT_NE(nullptr, t);
        // Altitudes: the disc oracle, and the terrain's own answer.
        for (int k = 0; k < 12; ++k) {
            const float x = next(-2900, 2900), y = next(-2900, 2900), r = k < 3 ? 0.5f * k : next(20, 600);
            const MapPoint point = {x, y, 0};
            float alt = 0, want = 0;
            MathVec3 n, wantN;
            ASSERT_TRUE(MapQueryAltitude(&point, r, &alt, &n));
            const MathCircle c = {x, y, r};
            ASSERT_TRUE(TerrainQueryAltitude(t, &c, &want, &wantN));
            EXPECT_EQ(want, alt);
            EXPECT_EQ(wantN.z, n.z);
            EXPECT_EQ(want, MapGetAltitude(&point, r));
            const MathVec2 xy = {x, y};
            EXPECT_EQ(want, MapGetTerrainAltitude(&xy, r));
            const float oracle = g.Highest(x, y, r < 1 ? 1 : r);
            EXPECT_LE(alt, oracle + 0.05f) << x << "," << y << " r " << r;
            EXPECT_GE(alt, oracle - 2.0f) << x << "," << y << " r " << r;
            MathVec3 normal, wantNormal;
            MapGetSurfaceNormal(&point, r, &normal);
            TerrainQueryGeometry(t, &c, &wantNormal);
            EXPECT_EQ(wantNormal.x, normal.x);
            EXPECT_EQ(wantNormal.z, normal.z);
        }
        // A point of path plane 1, whose prop the map's props layer does
        // not hold: the terrain's altitude, not found, logged; no surface
        // kind; the normal straight up.
        const MapPoint onPlane = {100, -50, 1};
        float alt = 5;
        AssertCapture asserts;
        EXPECT_FALSE(MapQueryAltitude(&onPlane, 10, &alt, nullptr));
        EXPECT_NEAR(g.Highest(100, -50, 10), alt, 0.05f);
        EXPECT_EQ(0u, MapGetSurfaceKind(&onPlane));
        EXPECT_EQ(0u, asserts.count());
        MathVec3 up;
        MapGetSurfaceNormal(&onPlane, 10, &up);
        EXPECT_EQ(-1.0f, up.z);
        // Segments: the first sample at or below the ground, and the
        // terrain's own parameter.
        for (int k = 0; k < 10; ++k) {
            const MathVec3 a = {next(-3000, 3000), next(-3000, 3000), -3000}, b = {next(-3000, 3000), next(-3000, 3000), 2000};
            float want = -1;
            const int steps = 10000;
            for (int s = 0; s <= steps && want < 0; ++s) {
                const float q = (float)s / steps;
                if (a.z + q * (b.z - a.z) >= g.At(a.x + q * (b.x - a.x), a.y + q * (b.y - a.y)))
                    want = q;
            }
            float t0 = 0, t1 = 0;
            const bool hit = MapQueryLineOfSight(&a, &b, 0x10, &t0, 0);
            EXPECT_EQ(TerrainIntersectSegmentNear(t, &a, &b, &t1), hit);
            EXPECT_EQ(t1, t0);
            EXPECT_EQ(want >= 0, hit) << k;
            if (hit) {
                EXPECT_NEAR(want, t0, 2.0f / steps) << k;
            }
            const float len = sqrtf((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
            const MathVec3 dir = {(b.x - a.x) / len, (b.y - a.y) / len, (b.z - a.z) / len};
            float rayT = 1e9f, wantT = 1e9f;
            EXPECT_EQ(TerrainIntersectSegment(t, &a, &dir, &wantT), MapIntersectTerrain(&a, &dir, &rayT));
            EXPECT_EQ(wantT, rayT);
            MathVec3 point;
            uint32_t plane = 9;
            if (MapIntersectSegment(&a, &dir, &point, &plane)) {
                EXPECT_EQ(0u, plane);
                EXPECT_NEAR(g.At(point.x, point.y), point.z, 0.5f);
            }
        }
        // Lines, once the chunks have meshes.
        LineFinishWork(t, {0, 0, -2000});
        for (int k = 0; k < 4; ++k) {
            const MathVec2 a = {next(-4000, 4000), next(-4000, 4000)}, b = {next(-4000, 4000), next(-4000, 4000)};
            const MathVec3 a3 = {a.x, a.y, 0}, b3 = {b.x, b.y, 0};
            TArray<MathVec3> mapLine, terrainLine;
            EXPECT_EQ(TerrainQueryLine(t, &a3, &b3, &terrainLine), MapQueryTerrainLine(&a, &b, &mapLine));
            ASSERT_EQ(terrainLine.Count(), mapLine.Count());
            ASSERT_GE(mapLine.Count(), 2u);
            for (unsigned i = 0; i < mapLine.Count(); ++i) {
                EXPECT_EQ(terrainLine[i].x, mapLine[i].x);
                EXPECT_EQ(terrainLine[i].z, mapLine[i].z);
            }
            for (unsigned i = 1; i < mapLine.Count() && mapLine.Count() > 2; ++i)
                EXPECT_NEAR(g.At(mapLine[i].x, mapLine[i].y), mapLine[i].z, 0.05f) << i;
        }
    }
    EXPECT_TRUE(log.Saw(L"path plane 1 stands on prop 12, which the map does not hold"));
}
