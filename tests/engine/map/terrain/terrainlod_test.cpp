// Chunk level of detail and triangulation: levels and flags by distance,
// bias and texture quality; the box walk on error fields (the forced split
// above 40, the roughness merge, flat and rough chunks, the full-resolution
// selection); and a crack oracle over a 4 x 4 chunk terrain of shaped
// ground, triangulated and stitched by the update manager and then again
// with seeded error fields and moving eyes: no triangle vertex may lie
// inside another triangle's side, within a chunk or across a border.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "engine/map/terrain/terrainint.h"
#include "tests/support/testsupport.h"

namespace {

const unsigned LOD_GRID = 4;
const float LOD_SIDE = LOD_GRID * 3072.0f;

class MapTerrainLod : public ::testing::Test {
protected:
    void SetUp() override {
        TerrainSetLodBias(nullptr, 1.0f);
        const float rect[4] = {0, 0, LOD_SIDE, LOD_SIDE};
        t = TerrainCreate(rect, 0);
        ASSERT_NE(nullptr, t);
    }
    void TearDown() override {
        TerrainDestroy(t);
        TerrainSetLodBias(nullptr, 1.0f);
    }
    // A built record without neighbours, its corners at the flat ground.
    TerrainChunk* Record(uint32_t x, uint32_t y) {
        const uint32_t c[2] = {x, y};
        TerrainChunk* chunk = ChunkMgrAcquire(&t->chunkMgr, c);
        ChunkSetPosition(chunk, c, t->mapRect);
        ChunkSetCornerAltitudes(chunk, -100, -100, -100, -100);
        chunk->flags |= CHUNK_FLAG_BUILT;
        return chunk;
    }
    // World point at fractional chunk coordinates (columns east, rows south).
    static MathVec3 Eye(float cx, float cy, float z) { return {3072.0f * cx, LOD_SIDE - 3072.0f * cy, z}; }

    ITerrain* t = nullptr;
};

TEST_F(MapTerrainLod, BiasAndCornerError) {
    TerrainSetLodBias(nullptr, 1.0f);
    EXPECT_FLOAT_EQ(0.99805075f, TerrainLodFactor());
    const float forBias[] = {0.0f, -3.0f, 0.05f};
    TerrainSetLodBias(nullptr, 0.1f);
    const float tenth = TerrainLodFactor();
    EXPECT_NEAR(10.0f, tenth, 0.05f);
    for (float bias : forBias) {
        TerrainSetLodBias(nullptr, bias);
        EXPECT_EQ(tenth, TerrainLodFactor()) << bias;
    }
    // With a terrain the levels are re-evaluated.
    t->updateMgr.flags &= ~UPDATE_FLAG_RESCHEDULE;
    TerrainSetLodBias(t, 1.0f);
    EXPECT_TRUE(t->updateMgr.flags & UPDATE_FLAG_RESCHEDULE);

    // Linear near, the quartic term farEye: at 30000 units about three times.
    const MathVec3 p = {0, 0, 0};
    const MathVec3 e1 = {3000, 0, 0}, e2 = {30000, 0, 0};
    EXPECT_NEAR(3000.0f / (5000 * 0.99805075f), TerrainLodError(&p, &e1), 0.01f);
    const float linear = 30000.0f / (5000 * 0.99805075f);
    EXPECT_NEAR(3.7f, TerrainLodError(&p, &e2) / linear, 0.02f);
}

TEST_F(MapTerrainLod, LevelsAndFlags) {
    TerrainChunk* chunk = Record(1, 1);     // x 3072..6144, y 6144..9216
    struct {
        float eyeX, eyeY;                   // world
        unsigned quality;
        uint32_t flagsBefore;
        int32_t oldLevel;
        int level;
        uint32_t flagsAfter;                // of near, near pending, full res
        unsigned change;
    } cases[] = {
        // Inside the rectangle at any height: level 0.
        {4000, 8000, 2, 0, -1, 0, CHUNK_FLAG_NEAR | CHUNK_FLAG_NEAR_PENDING | CHUNK_FLAG_FULL_RES, 1},
        // Already near: no pending flag, no change.
        {4000, 8000, 2, CHUNK_FLAG_NEAR | CHUNK_FLAG_FULL_RES, 0, 0, CHUNK_FLAG_NEAR | CHUNK_FLAG_FULL_RES, 0},
        // Quality below 2: full resolution, never near.
        {4000, 8000, 1, CHUNK_FLAG_NEAR, -1, 0, CHUNK_FLAG_FULL_RES, 2},
        {4000, 8000, 0, CHUNK_FLAG_FULL_RES, 0, 0, CHUNK_FLAG_FULL_RES, 0},
        // The first boundary moves to about 3077.69 with bias 1.
        {6144 + 3077, 8000, 2, 0, -1, 0, CHUNK_FLAG_NEAR | CHUNK_FLAG_NEAR_PENDING | CHUNK_FLAG_FULL_RES, 1},
        {6144 + 3079, 8000, 2, CHUNK_FLAG_NEAR | CHUNK_FLAG_FULL_RES, 0, 1, 0, 1},
        // Quality 1 near distance 1535.69.
        {3072 - 1540, 8000, 1, 0, 1, 1, 0, 0},
        {3072 - 1530, 8000, 1, 0, 1, 0, CHUNK_FLAG_FULL_RES, 2},
        // The larger of the two flat distances; height ignored.
        {6144 + 100, 9216 + 6500, 2, 0, 1, 2, 0, 2},
        {-30000, 9216 + 100, 4, 0, 3, 3, 0, 0},
        {-300000, 8000, 3, CHUNK_FLAG_FULL_RES, 0, 3, 0, 1},
    };
    for (auto& k : cases) {
        t->texMgr.texQuality = k.quality;
        chunk->flags = CHUNK_FLAG_BUILT | k.flagsBefore;
        chunk->lodLevel = k.oldLevel;
        const MathVec3 eye = {k.eyeX, k.eyeY, -50000};
        unsigned change = 99;
        TerrainChunkEvalLevel(chunk, t, &eye, &change);
        SCOPED_TRACE(testing::Message() << k.eyeX << "," << k.eyeY << " q" << k.quality);
        EXPECT_EQ(k.level, chunk->lodLevel);
        EXPECT_EQ(k.flagsAfter, chunk->flags & (CHUNK_FLAG_NEAR | CHUNK_FLAG_NEAR_PENDING | CHUNK_FLAG_FULL_RES));
        EXPECT_EQ(k.change, change);
    }
    const MathVec3 inside = {4000, 8000, -100};
    unsigned change = 0;
    TerrainChunkEvalLevel(chunk, t, &inside, &change);
    EXPECT_EQ(0.0f, chunk->lodDistance);
}

TEST_F(MapTerrainLod, BoxSelection) {
    TerrainChunk* chunk = Record(1, 1);
    const MathVec3 farEye = Eye(1.5f, 1.5f, -400000), close = Eye(1.0f, 1.0f, -1100);
    const MathVec3 aside = Eye(0.9f, 1.5f, -3000), mid = Eye(-1.0f, 1.5f, -2000);
    struct {
        const char* name;
        const MathVec3* eye;
        uint8_t fill;
        uint8_t fine;                       // the bytes of the size-2 boxes
        int index;                          // one byte set apart (-1: none)
        uint8_t value;
        unsigned leaves;
    } cases[] = {
        {"flat farEye", &farEye, 0, 0, -1, 0, 1},
        {"flat close", &close, 0, 0, -1, 0, 1},
        {"flat beside", &aside, 0, 0, -1, 0, 1},
        {"flat a chunk away", &mid, 0, 0, -1, 0, 1},
        {"byte 40 keeps", &farEye, 0, 0, 0, 40, 1},
        {"byte 41 splits once", &farEye, 0, 0, 0, 41, 4},
        {"all rough farEye", &farEye, 41, 41, -1, 0, 1024},
        {"all rough close", &close, 255, 255, -1, 0, 1024},
        // A size-2 box rougher than its parent stops the merge there.
        {"parent below child", &close, 0, 0, 85, 3, 13},
        // A parent up to 6 rougher than its children still merges.
        {"parents 6 above", &close, 6, 0, -1, 0, 1},
        {"parents 7 above", &close, 7, 0, -1, 0, 256},
    };
    for (auto& k : cases) {
        memset(chunk->m_errorField, k.fill, TERRAIN_ERROR_BYTES);
        memset(chunk->m_errorField + 85, k.fine, TERRAIN_ERROR_BYTES - 85);
        if (k.index >= 0)
            chunk->m_errorField[k.index] = k.value;
        TerrainChunkBoxReset(&chunk->boxes[1], chunk->boxes[1].m_allocator);
        unsigned edgeMask = 0;
        bool changed = false;
        TerrainChunkEvalBoxes(chunk, k.eye, &edgeMask, &changed);
        EXPECT_EQ(k.leaves, chunk->boxes[0].leafCount) << k.name;
        EXPECT_EQ(k.leaves != 1, changed) << k.name;
        EXPECT_EQ(k.leaves != 1 ? 15u : 0u, edgeMask) << k.name;
    }
    // Distance alone: E grows with distance, so the boxes grow too.
    memset(chunk->m_errorField, 50, TERRAIN_ERROR_BYTES);
    memset(chunk->m_errorField, 0, 1);
    unsigned edgeMask;
    bool changed;
    TerrainChunkEvalBoxes(chunk, &close, &edgeMask, &changed);
    EXPECT_EQ(1024u, chunk->boxes[0].leafCount);
}

TEST_F(MapTerrainLod, SelectionQueuesTheChunkAndItsNeighbours) {
    TerrainChunk* chunk = Record(1, 1);
    TerrainChunk* right = Record(2, 1);
    TerrainChunk* below = Record(1, 2);
    chunk->neighbors[TERRAIN_SIDE_RIGHT] = right;
    chunk->neighbors[TERRAIN_SIDE_DOWN] = below;
    below->flags |= CHUNK_FLAG_AWAITING_TRIANGULATION;       // already queued
    memset(chunk->m_errorField, 0, TERRAIN_ERROR_BYTES);
    const MathVec3 farEye = Eye(1.5f, 1.5f, -400000);
    TArray<TerrainCoord> list;

    // First selection of a new record: all four sides re-match.
    TerrainChunkSelectBoxes(chunk, &farEye, &list);
    ASSERT_EQ(1u, list.Count());            // unchanged boxes, but the right one
    EXPECT_EQ(2u, list[0].x);
    right->flags &= ~CHUNK_FLAG_AWAITING_TRIANGULATION;
    chunk->flags &= ~CHUNK_FLAG_UNTRIANGULATED;

    // A new model forces a triangulation of the same boxes.
    list.SetCount(0);
    chunk->flags |= CHUNK_FLAG_MODELED;
    TerrainChunkSelectBoxes(chunk, &farEye, &list);
    ASSERT_EQ(1u, list.Count());
    EXPECT_EQ(1u, list[0].x);
    EXPECT_FALSE(chunk->FlagTest(CHUNK_FLAG_MODELED));
    EXPECT_EQ(&chunk->boxes[1], chunk->currentBoxes);
    chunk->flags &= ~CHUNK_FLAG_AWAITING_TRIANGULATION;

    // Unchanged: nothing queued, the leaf list back in boxes[0].
    list.SetCount(0);
    TerrainChunkSelectBoxes(chunk, &farEye, &list);
    EXPECT_EQ(0u, list.Count());
    EXPECT_EQ(1u, chunk->boxes[0].listCount);

    // A split on the right edge queues the right neighbour.
    chunk->m_errorField[0] = 41;
    TerrainChunkSelectBoxes(chunk, &farEye, &list);
    ASSERT_EQ(2u, list.Count());
    EXPECT_EQ(1u, list[0].x);
    EXPECT_EQ(2u, list[1].x);
    EXPECT_EQ(&chunk->boxes[1], chunk->currentBoxes);

    // Full resolution: changed once, then the same checksum.
    chunk->flags = CHUNK_FLAG_BUILT | CHUNK_FLAG_FULL_RES;
    right->flags = below->flags = CHUNK_FLAG_BUILT;
    list.SetCount(0);
    TerrainChunkSelectBoxes(chunk, &farEye, &list);
    EXPECT_EQ(1024u, chunk->boxes[0].leafCount);
    EXPECT_EQ(3u, list.Count());
    chunk->flags &= ~CHUNK_FLAG_AWAITING_TRIANGULATION;
    right->flags = below->flags = CHUNK_FLAG_BUILT;
    list.SetCount(0);
    TerrainChunkSelectBoxes(chunk, &farEye, &list);
    EXPECT_EQ(0u, list.Count());
    EXPECT_EQ(0xFFFFFFFFu, chunk->boxes[0].checksum);

    // A stitching request still outstanding is a caller's fault.
    chunk->m_splitsToBeSent = 1;
    AssertCapture asserts;
    TerrainChunkSelectBoxes(chunk, &farEye, &list);
    EXPECT_TRUE(asserts.saw("!m_splitsToBeSent"));
    chunk->m_splitsToBeSent = 0;
}

// ---- crack oracle ----

struct LodTri {
    int v[3][2];                            // terrain sample coordinates
    const TerrainChunk* chunk;
};

std::vector<LodTri> LodChunkTriangles(TerrainChunk* chunk) {
    std::vector<LodTri> out;
    std::vector<uint16_t> indices(6144 + 64);
    for (unsigned i = 0; i < chunk->boxes[0].listCount; ++i) {
        const unsigned n = TerrainBoxEmitTriangles(chunk, TerrainChunkBoxLeaf(&chunk->boxes[0], i), indices.data());
        for (unsigned k = 0; k + 2 < n; k += 3) {
            LodTri tri;
            tri.chunk = chunk;
            for (unsigned c = 0; c < 3; ++c) {
                unsigned x, y;
                TerrainTriVertex(indices[k + c], &x, &y);
                tri.v[c][0] = (int)(32 * chunk->coord[0] + x);
                tri.v[c][1] = (int)(32 * chunk->coord[1] + y);
            }
            out.push_back(tri);
        }
    }
    return out;
}

int LodGcd(int a, int b) {
    a = a < 0 ? -a : a;
    b = b < 0 ? -b : b;
    while (b) {
        const int r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// Every chunk covered once with one winding, and no vertex inside a side.
void LodExpectNoCracks(ITerrain* t, const char* what) {
    std::vector<LodTri> all;
    for (TerrainChunk* chunk : t->chunkMgr.grid) {
        ASSERT_NE(nullptr, chunk) << what;
        ASSERT_FALSE(chunk->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION)) << what;
        const std::vector<LodTri> tris = LodChunkTriangles(chunk);
        long area = 0;
        for (const LodTri& tri : tris) {
            const long cross = (long)(tri.v[1][0] - tri.v[0][0]) * (tri.v[2][1] - tri.v[0][1]) -
                               (long)(tri.v[1][1] - tri.v[0][1]) * (tri.v[2][0] - tri.v[0][0]);
            EXPECT_GT(cross, 0) << what;
            area += cross;
        }
        EXPECT_EQ(2 * 32 * 32, area) << what << " leaves " << chunk->boxes[0].leafCount << " flags " << std::hex << chunk->flags << std::dec << " chunk " << chunk->coord[0] << "," << chunk->coord[1];
        all.insert(all.end(), tris.begin(), tris.end());
    }
    std::map<std::pair<int, int>, const TerrainChunk*> vertices;
    for (const LodTri& tri : all)
        for (auto& v : tri.v)
            vertices[{v[0], v[1]}] = tri.chunk;
    unsigned cracks = 0;
    for (const LodTri& tri : all)
        for (unsigned s = 0; s < 3; ++s) {
            const int* a = tri.v[s];
            const int* b = tri.v[(s + 1) % 3];
            const int g = LodGcd(b[0] - a[0], b[1] - a[1]);
            for (int k = 1; k < g; ++k) {
                const std::pair<int, int> p = {a[0] + (b[0] - a[0]) / g * k, a[1] + (b[1] - a[1]) / g * k};
                if (vertices.count(p) && ++cracks <= 5)
                    ADD_FAILURE() << what << ": vertex " << p.first << "," << p.second << " (of chunk "
                                  << vertices[p]->coord[0] << "," << vertices[p]->coord[1] << ") on the side "
                                  << a[0] << "," << a[1] << " - " << b[0] << "," << b[1] << " of chunk "
                                  << tri.chunk->coord[0] << "," << tri.chunk->coord[1] << " flags " << std::hex
                                  << tri.chunk->flags << std::dec << " leaves " << tri.chunk->boxes[0].leafCount;
            }
        }
    EXPECT_EQ(0u, cracks) << what;
}

// Hills: a slope eastwards, a ridge across row 64 and a flat first column.
float LodGround(uint32_t x, uint32_t y) {
    if (x <= 32)
        return -100.0f;
    const float ridge = fabsf((float)y - 64.0f) < 24.0f ? 1200.0f * (1.0f - fabsf((float)y - 64.0f) / 24.0f) : 0.0f;
    const float bumps = 150.0f * sinf(0.37f * (float)x) * cosf(0.23f * (float)y);
    return -100.0f - 4.0f * (float)(x - 32) - ridge - bumps;
}

// Selection and the decimate steps as the update manager runs them; the
// number of stitching requests worked.
unsigned LodDecimate(ITerrain* t, const MathVec3& eye) {
    TerrainUpdateMgr* u = &t->updateMgr;
    for (TerrainChunk* chunk : t->chunkMgr.grid)
        TerrainChunkSelectBoxes(chunk, &eye, &u->triangulateList);
    for (unsigned i = 0; i < u->triangulateList.Count(); ++i) {
        const uint32_t c[2] = {u->triangulateList[i].x, u->triangulateList[i].y};
        TerrainChunk* chunk = ChunkMgrGet(&t->chunkMgr, c);
        TerrainChunkTriangulate(chunk, t->gridDims, &u->triangulateList, &u->stitchList);
        TerrainChunkPostStitch(chunk, &u->stitchList);
    }
    const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
    for (unsigned i = 0; i < u->stitchList.Count(); ++i) {
        const TerrainStitch e = u->stitchList[i];
        const uint32_t c[2] = {e.x, e.y}, n[2] = {e.x + dx[e.direction], e.y + dy[e.direction]};
        TerrainChunkStitchEdge(ChunkMgrGet(&t->chunkMgr, c), t->gridDims, ChunkMgrGet(&t->chunkMgr, n), e.direction,
                               &u->stitchList);
    }
    const unsigned stitches = u->stitchList.Count();
    u->triangulateList.SetCount(0);
    u->stitchList.SetCount(0);
    return stitches;
}

TEST_F(MapTerrainLod, CrackOracle) {
    TerrainSetDetailFactor(1);
    const uint32_t all[4] = {0, 0, LOD_GRID * 32 + 1, LOD_GRID * 32 + 1};
    TerrainCursor cursor;
    TerrainCursorInit(&cursor, t, all);
    for (uint32_t y = 0; y <= LOD_GRID * 32; ++y)
        for (uint32_t x = 0; x <= LOD_GRID * 32; ++x)
            *TerrainCursorNext(&cursor) = LodGround(x, y);
    t->texMgr.texQuality = 1;                // no near chunks: the eye's chunk full resolution

    // The update manager's own run, eye above the ridge, then moved.
    const MathVec3 eyes[] = {Eye(2.3f, 1.9f, -2500), Eye(0.4f, 3.6f, -900), Eye(3.9f, 0.1f, -6000)};
    for (const MathVec3& eye : eyes) {
        SCOPED_TRACE(testing::Message() << "eye " << eye.x << "," << eye.y);
        for (unsigned i = 0; i < 40 && (i == 0 || t->taskMgr.taskCount); ++i) {
            TerrainUpdate(t, &eye, &eye, true);
            TerrainUpdateWork(t, TERRAIN_FLUSH_VALUE);
        }
        ASSERT_EQ(0u, t->taskMgr.taskCount);
        LodExpectNoCracks(t, "update manager");
    }
    // The ridge chunks are finer than the flat column.
    const uint32_t flat[2] = {0, 0}, ridge[2] = {2, 2};
    EXPECT_EQ(0u, ChunkMgrGet(&t->chunkMgr, flat)->m_errorField[0]);
    EXPECT_GT(ChunkMgrGet(&t->chunkMgr, ridge)->m_errorField[0], 0u);

    // Seeded error fields, bias and eyes across the map; full resolution
    // on some chunks.
    std::mt19937 gen(12345);
    unsigned stitches = 0;
    for (unsigned round = 0; round < 12; ++round) {
        for (TerrainChunk* chunk : t->chunkMgr.grid) {
            for (unsigned b = 0; b < TERRAIN_ERROR_BYTES; ++b)
                chunk->m_errorField[b] = (uint8_t)(gen() % (round % 3 == 0 ? 60 : 12));
            chunk->flags &= ~CHUNK_FLAG_FULL_RES;
            if (gen() % 7 == 0)
                chunk->flags |= CHUNK_FLAG_FULL_RES;
        }
        TerrainSetLodBias(nullptr, 0.5f + (float)(gen() % 8));
        const MathVec3 eye = Eye((float)(gen() % 1000) / 250.0f, (float)(gen() % 1000) / 250.0f,
                                 -200.0f - (float)(gen() % 4000));
        stitches += LodDecimate(t, eye);
        LodExpectNoCracks(t, "seeded");
        if (HasFailure())
            break;
    }
    EXPECT_GT(stitches, 0u);
}

}  // namespace
