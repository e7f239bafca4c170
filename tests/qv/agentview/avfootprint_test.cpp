// Footprints: prints cut so that every piece lies on one terrain triangle
// with its corners on the terrain (a ridge map), the refusals (steps within
// 3 units, prop planes, surfaces 8, 12, 28 and 40, the map's edge), the
// full chunk that replaces its oldest prints without growing, the 257th
// chunk evicting the one least recently near the camera, the trail grid on
// a map whose rectangle starts at the origin, and the two materials: the
// real device's normal-mapped vertices, and the plain ones when the
// Direct3D proxy withdraws pixel shaders.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "engine/gr/grdyn.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapquery.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avfootprint.h"
#include "qv/agentview/avselect.h"
#include "tests/engine/model/mdltest.h"
#include "tests/qv/agentview/avmaptest.h"
#include "tests/support/screentest.h"

namespace {

struct AvFootTestPlain {
    float x, y, z, u, v;
};
struct AvFootTestNormal {
    float x, y, z, nx, ny, nz, tx, ty, tz, bx, by, bz, u, v;
};

// Tile ids of the surface map: kinds 4 (attribute 0), 8, 12, 28, 40, 24 by
// the tile column modulo 6.
const uint8_t AV_FOOT_ATTRIBUTES[6] = {0x00, 0x08, 0x0C, 0x1C, 0x28, 0x18};

class QvAvFootprint : public MdlTest {
protected:
    void TearDown() override {
        AvFootprintShutdown();
        MapClose();
        MdlTest::TearDown();
    }
    void Open(bool pixelShaders) {
        Dx9ProxyClear();
        g_dx9Proxy.pixelShaderVersionSet = !pixelShaders;
        g_dx9Proxy.pixelShaderVersion = D3DPS_VERSION(0, 0);
        m_previousCreate = Dx9BindSetCreateProc(Dx9ProxyCreate);
        m_device = GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr);
        ASSERT_NE(nullptr, m_device);
        GrDeviceSetMode(m_device, GR_MODE_WINDOWED);
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 64);
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 64);
        ASSERT_TRUE(GrDeviceValidate(m_device));
        ASSERT_TRUE(m_archive.available());
        for (unsigned id : {(unsigned)AV_FOOTPRINT_TEXTURE_PLAIN, (unsigned)AV_FOOTPRINT_TEXTURE_NORMAL})
            ASSERT_TRUE(TestWriteArt(id, 16, 8, [](unsigned, unsigned) { return 0x80808080u; }));
    }
    // The 64 x 64 tile map (-3072 .. 3072) of the given heights, with the
    // surface kinds by tile column.
    void LoadTerrain(float (*heights)(int, int)) {
        m_map.m_tileId = [](int i, int) { return (uint8_t)(i % 6); };
        m_map.m_tileAttributes.assign(AV_FOOT_ATTRIBUTES, AV_FOOT_ATTRIBUTES + 6);
        ASSERT_TRUE(m_map.Load(heights));
        AvFootprintInitialize();
    }
    // A map of 17 x 16 chunks whose rectangle starts at the origin, without
    // terrain.
    void LoadWide() {
        const std::wstring file = m_dir.file(L"wide.map");
        TestMapFile map = TestMapFile::Minimal(MAP_STAGE_BLOAT, file.c_str(), 17, 16, 0.0f, 0.0f);
        ASSERT_TRUE(map.WriteTo(file));
        ASSERT_TRUE(MapLoad(file.c_str(), 0, nullptr, nullptr));
        AvFootprintInitialize();
    }
    static void Add(float x, float y, unsigned kind = 2, uint32_t plane = 0, MathVec2 facing = {1, 0}) {
        const MapPoint m = {x, y, plane}, ground = {x, y, 0};
        const MathVec3 foot = {x, y, MapGetAltitude(&ground, 0.0f)};
        AvFootprintAdd(m, foot, facing, 1.0f, kind);
    }
    static AvFootprintChunkInfo Chunk(float x, float y) {
        AvFootprintChunkInfo info = {};
        AvFootprintGetChunk((int)floorf(x / 3072.0f), (int)floorf(y / 3072.0f), &info);
        return info;
    }
    static std::vector<AvFootTestPlain> Vertices(const AvFootprintChunkInfo& info) {
        std::vector<AvFootTestPlain> out;
        if (!info.dynaset)
            return out;
        GrDynaset* d = static_cast<GrDynaset*>(IGrGeometryResolve(info.dynaset));
        const AvFootTestPlain* v = reinterpret_cast<const AvFootTestPlain*>(d->m_vertex.Ptr());
        return std::vector<AvFootTestPlain>(v, v + d->m_vertexCount);
    }
    static std::vector<uint16_t> Indices(const AvFootprintChunkInfo& info) {
        GrDynaset* d = static_cast<GrDynaset*>(IGrGeometryResolve(info.dynaset));
        return std::vector<uint16_t>(d->m_index.Ptr(), d->m_index.Ptr() + d->m_index.Count());
    }
    static unsigned TotalFootprints() {
        unsigned n = 0;
        for (int cy = -2; cy <= 2; ++cy)
            for (int cx = -2; cx <= 2; ++cx) {
                AvFootprintChunkInfo info = {};
                if (AvFootprintGetChunk(cx, cy, &info))
                    n += info.footprints;
            }
        return n;
    }

    AvTestMap m_map;
};

// Points of a triangle lie in one tile and on one side of its diagonal
// y - x = 96 (j - i).
bool AvFootOnOneTerrainTriangle(const AvFootTestPlain* v[3]) {
    const float e = 0.01f;
    const float cx = (v[0]->x + v[1]->x + v[2]->x) / 3, cy = (v[0]->y + v[1]->y + v[2]->y) / 3;
    const float i = floorf(cx / 96), j = floorf(cy / 96), d = 96 * (j - i);
    const float side = (cy - cx) - d;
    for (int k = 0; k < 3; ++k) {
        if (v[k]->x < 96 * i - e || v[k]->x > 96 * (i + 1) + e || v[k]->y < 96 * j - e || v[k]->y > 96 * (j + 1) + e)
            return false;
        const float s = (v[k]->y - v[k]->x) - d;
        if ((side > 0 && s < -e) || (side < 0 && s > e))
            return false;
    }
    return true;
}

}  // namespace

// On a ridge that rises along x: a print away from its tile's diagonal
// stays whole; one across the diagonal gives two pieces; prints over a tile
// edge, a corner and turned 30 degrees are cut along every line they
// cross.  Every piece lies on one terrain triangle and every vertex one
// unit above the terrain.
TEST_F(QvAvFootprint, PiecesLieOnTerrainTriangles) {
    ASSERT_NO_FATAL_FAILURE(Open(false));
    ASSERT_NO_FATAL_FAILURE(LoadTerrain(AvTestMap::Ridge));
    ASSERT_FALSE(AvFootprintIsNormalMapped());
    const float x0 = -3072 + 96 * 29, y0 = 0;     // tile (29, 32), on the ridge's slope
    struct {
        float x, y;
        MathVec2 facing;
        unsigned vertices;                        // 0: more than 4, whatever the cut gives
        unsigned triangles;
    } cases[] = {
        {x0 + 20, y0 + 70, {1, 0}, 4, 2},          // inside, away from the diagonal
        {x0 + 48, y0 + 48, {1, 0}, 6, 4},          // across the diagonal: two pieces
        {x0 + 94, y0 + 30, {1, 0}, 0, 0},          // over the tile edge x = 96 k
        {x0 + 94, y0 + 94, {1, 0}, 0, 0},          // over a corner
        {x0 + 60, y0 + 93, {0.866f, 0.5f}, 0, 0},  // turned, over the edge y = 96 k
    };
    for (auto& k : cases) {
        AvFootprintShutdown();
        AvFootprintInitialize();
        Add(k.x, k.y, 2, 0, k.facing);
        const AvFootprintChunkInfo info = Chunk(k.x, k.y);
        ASSERT_EQ(1u, info.footprints) << k.x << " " << k.y;
        const std::vector<AvFootTestPlain> v = Vertices(info);
        const std::vector<uint16_t> idx = Indices(info);
        if (k.vertices) {
            EXPECT_EQ(k.vertices, v.size()) << k.x << " " << k.y;
            EXPECT_EQ(k.triangles * 3, idx.size()) << k.x << " " << k.y;
        } else {
            EXPECT_GT(v.size(), 4u) << k.x << " " << k.y;
        }
        bool onEdge = false;
        for (const AvFootTestPlain& p : v) {
            const MapPoint m = {p.x, p.y, 0};
            EXPECT_NEAR(MapGetAltitude(&m, 0.0f) - 1.0f, p.z, 0.05f) << p.x << " " << p.y;
            onEdge |= fabsf(p.x - (x0 + 96)) < 0.01f || fabsf(p.y - (y0 + 96)) < 0.01f;
        }
        EXPECT_EQ(k.vertices == 0, onEdge) << k.x << " " << k.y;
        float area = 0;
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            ASSERT_LT(idx[t + 2], v.size());
            const AvFootTestPlain* tri[3] = {&v[idx[t]], &v[idx[t + 1]], &v[idx[t + 2]]};
            EXPECT_TRUE(AvFootOnOneTerrainTriangle(tri)) << k.x << " " << k.y << " triangle " << t / 3;
            area += fabsf((tri[1]->x - tri[0]->x) * (tri[2]->y - tri[0]->y) -
                          (tri[2]->x - tri[0]->x) * (tri[1]->y - tri[0]->y)) / 2;
        }
        // Nothing lost, nothing doubled: the print laid into the slope
        // covers 7 x 14 times the cosine of the slope on the map.
        MathVec3 n = {0, 0, -1};
        const MapPoint m = {k.x, k.y, 0};
        MapGetSurfaceNormal(&m, 7.0f, &n);
        EXPECT_NEAR(7.0f * 14.0f * fabsf(n.z) / sqrtf(n.x * n.x + n.y * n.y + n.z * n.z), area, 0.5f)
            << k.x << " " << k.y;
    }
}

// Prints refused: within 3 units of the last one, on a prop plane, on
// surfaces 8, 12, 28 and 40, within 7 s of the map's edge.  Kinds 4 and 24
// take prints; a refused surface still counts as the last position.
TEST_F(QvAvFootprint, Refusals) {
    ASSERT_NO_FATAL_FAILURE(Open(false));
    ASSERT_NO_FATAL_FAILURE(LoadTerrain(AvTestMap::Flat));
    const float row = 20 + 96 * 4;                // tile row 36 - 32
    auto column = [](int i, float dx) { return -3072 + 96 * (float)i + dx; };
    struct {
        float x, y;
        uint32_t plane;
        bool laid;
    } cases[] = {
        {column(36, 30), row, 0, true},           // kind 4
        {column(36, 32), row, 0, false},          // 2 units on
        {column(36, 35), row, 0, true},           // 5 units from the last laid
        {column(36, 49), row, 0, false},          // kind 8 (the terrain's tiles centre on its vertices)
        {column(36, 47), row, 0, false},          // kind 4, but 2 units from the refused one
        {column(37, 1), row, 0, false},           // kind 8
        {column(38, 30), row, 0, false},          // kind 12
        {column(39, 30), row, 0, false},          // kind 28
        {column(40, 30), row, 0, false},          // kind 40
        {column(41, 30), row, 0, true},           // kind 24
        {column(41, 60), row, 1, false},          // a prop plane
        {-3072 + 6.9f, row, 0, false},            // the map's edge
        {-3072 + 7.1f, row, 0, true},
        {column(20, 30), 3072 - 6.5f, 0, false},
    };
    unsigned laid = 0;
    for (auto& k : cases) {
        Add(k.x, k.y, 2, k.plane);
        laid += k.laid;
        EXPECT_EQ(laid, TotalFootprints()) << k.x << " " << k.y;
    }
}

// A chunk grows to 512 vertices, then replaces its oldest prints: the
// 129th four-vertex print takes the first one's slots; a six-vertex print
// drops two more; the chunk never grows and every index names a vertex of
// a kept print.
TEST_F(QvAvFootprint, FullChunkReplacesItsOldestPrints) {
    ASSERT_NO_FATAL_FAILURE(Open(false));
    ASSERT_NO_FATAL_FAILURE(LoadTerrain(AvTestMap::Flat));
    const float tx = 96 * 4, ty = 96 * 4;         // tile (36, 36): chunk (0, 0)
    for (unsigned i = 0; i < 128; ++i)
        Add(tx + (i & 1 ? 26 : 20), ty + (i & 1 ? 76 : 70));
    AvFootprintChunkInfo info = Chunk(tx, ty);
    EXPECT_EQ(512u, info.vertexCount);
    EXPECT_EQ(128u, info.footprints);
    EXPECT_EQ(768u, info.indexCount);
    EXPECT_EQ(1u, AvFootprintChunkCount());

    Add(tx + 40, ty + 10);                        // the 129th: four vertices at slots 0-3
    info = Chunk(tx, ty);
    EXPECT_EQ(512u, info.vertexCount);
    EXPECT_EQ(128u, info.footprints);
    EXPECT_EQ(768u, info.indexCount);
    std::vector<AvFootTestPlain> v = Vertices(info);
    ASSERT_EQ(512u, v.size());
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_NEAR(ty + 10, v[i].y, 4.0f) << i;
    std::vector<uint16_t> idx = Indices(info);
    EXPECT_EQ(0, idx[idx.size() - 6] / 4);        // its indices come last, mapped to slots 0-3

    Add(tx + 44, ty + 44);                        // six vertices: slots 4-9, two prints dropped
    info = Chunk(tx, ty);
    EXPECT_EQ(512u, info.vertexCount);
    EXPECT_EQ(127u, info.footprints);
    v = Vertices(info);
    for (unsigned i = 4; i < 10; ++i)
        EXPECT_NEAR(ty + 44, v[i].y, 4.0f) << i;
    idx = Indices(info);
    EXPECT_EQ(info.indexCount, idx.size());
    EXPECT_EQ(6u * 126 + 12, idx.size());
    for (uint16_t i : idx) {
        ASSERT_LT(i, 512u);
        EXPECT_FALSE(i >= 10 && i < 12) << i;       // slots 10 and 11 belong to dropped prints
    }
}

// 256 chunks; the camera near chunk (0, 0) refreshes the 3 x 3 around it;
// the 257th chunk evicts the oldest of the others.  The trail grid of this
// map (rectangle from the origin) marks (1500, 2400) as cell (1, 2) with
// 0x8153 and keeps marks 1152 apart.
TEST_F(QvAvFootprint, OldestChunkEvictedAndTrailGrid) {
    ASSERT_NO_FATAL_FAILURE(Open(false));
    ASSERT_NO_FATAL_FAILURE(LoadWide());
    std::vector<std::pair<int, int>> order;
    for (int cy = 0; cy < 16; ++cy)
        for (int cx = 0; cx < 16; ++cx) {
            Add(3072.0f * cx + 1536, 3072.0f * cy + 1536);
            order.push_back({cx, cy});
        }
    EXPECT_EQ(256u, AvFootprintChunkCount());
    const MathVec3 eye = {1536, 1536, -500}, target = {1600, 1600, 0};
    AgentViewSetCameraPoints(eye, target);
    TArray<HGrModel> models;
    AvFootprintCollect(&models);
    EXPECT_EQ(4u, models.Count());                // (0..1, 0..1) exist around (0, 0)
    Add(3072.0f * 16 + 1536, 1536);               // chunk (16, 0): the 257th
    EXPECT_EQ(256u, AvFootprintChunkCount());
    AvFootprintChunkInfo info = {};
    EXPECT_TRUE(AvFootprintGetChunk(0, 0, &info));
    EXPECT_TRUE(AvFootprintGetChunk(1, 1, &info));
    EXPECT_FALSE(AvFootprintGetChunk(2, 0, &info));       // the oldest not refreshed
    EXPECT_TRUE(AvFootprintGetChunk(3, 0, &info));
    EXPECT_TRUE(AvFootprintGetChunk(16, 0, &info));

    unsigned size[2] = {0, 0};
    const uint16_t* grid = AgentViewGetMinimapBuffer(size);
    ASSERT_NE(nullptr, grid);
    EXPECT_EQ(46u, size[0]);                      // floor(52224 / 1152) + 1
    EXPECT_EQ(43u, size[1]);                      // floor(49152 / 1152) + 1
    struct {
        float x, y;
        unsigned cx, cy;
        uint16_t value;
    } marks[] = {
        {1500, 2400, 1, 2, 0x8153},
        {1600, 2450, 1, 2, 0x8153},               // the cell holds its first mark
        {2500, 2400, 2, 2, 0},                    // 1000 from the mark in (1, 2)
        {2700, 2400, 2, 2, 0x8000 | 5 << 6 | 21}, // 1200 from it
        {-1, 5, 0, 0, 0},                         // outside the map
    };
    for (auto& k : marks) {
        AvFootprintMarkTrail(k.x, k.y);
        EXPECT_EQ(k.value, grid[k.cy * size[0] + k.cx]) << k.x << " " << k.y;
    }
}

// The real device runs the normal-mapped material: vertices of format
// 0x135 with the ground normal, the side as tangent (mirrored for the
// other foot) and the backward print as bitangent, both scaled by the
// surface's normal factor; u from the right half of the atlas for kinds 0
// and 1.
TEST_F(QvAvFootprint, NormalMappedVertices) {
    ASSERT_NO_FATAL_FAILURE(Open(true));
    ASSERT_EQ(0x808000u, GrDeviceGetMetric(m_device, GR_METRIC_CAPS) & 0x808200u);
    ASSERT_NO_FATAL_FAILURE(LoadTerrain(AvTestMap::Flat));
    ASSERT_TRUE(AvFootprintIsNormalMapped());
    struct {
        int column;
        unsigned kind;
        float factor, sideSign, uMin, vMin;
    } cases[] = {
        {36, 0, 1.0f, 1.0f, 0.5f, 0.0f},          // kind 4: factor 1, row 0
        {41, 1, 0.1f, -1.0f, 0.5f, 0.0f},         // kind 24: factor 0.1, mirrored
        {42, 2, 1.0f, 1.0f, 0.0f, 0.0f},          // kind 4 again, left half
    };
    for (auto& k : cases) {
        const float x = -3072 + 96.0f * k.column + 30, y = 70;
        Add(x, y, k.kind);
        const AvFootprintChunkInfo info = Chunk(x, y);
        GrDynaset* d = static_cast<GrDynaset*>(IGrGeometryResolve(info.dynaset));
        ASSERT_EQ((unsigned)AV_FOOTPRINT_FVF_NORMAL, d->m_vertexFvf);
        const AvFootTestNormal* v = reinterpret_cast<const AvFootTestNormal*>(d->m_vertex.Ptr()) +
                                    (d->m_vertexCount - 4);
        EXPECT_NEAR(x + 7, v[0].x, 0.01f);        // first corner: p - side + forward
        EXPECT_NEAR(0.0f, v[0].nx, 0.01f);       // the terrain's normal, about straight up
        EXPECT_NEAR(-1.0f, v[0].nz, 0.01f);
        // Facing +x on flat ground: side = n x d, about (0, -3.5, 0).
        EXPECT_NEAR(-3.5f * k.factor * k.sideSign, v[0].ty, 0.02f * k.factor) << k.column;
        EXPECT_NEAR(-7.0f * k.factor, v[0].bx, 0.02f * k.factor) << k.column;
        float uMin = 1, vMin = 1;
        for (int i = 0; i < 4; ++i) {
            uMin = fminf(uMin, v[i].u);
            vMin = fminf(vMin, v[i].v);
        }
        EXPECT_TRUE(uMin == k.uMin || uMin == k.uMin + 0.25f) << uMin;
        EXPECT_EQ(k.vMin, vMin);
    }
}
