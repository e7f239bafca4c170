// Chunk geometry, error bytes, index lists, installation and the debug
// model: far vertices in the progressive order with their texture
// coordinates and border normals, the near tiles, peaks and height range,
// the surface-error bytes, the index lists of a box-0, a refined and a
// full-resolution chunk, and installation with real renderer handles
// (either half waiting for the other, near to far and back, the far index
// list kept until its geoset is current).
#include <gtest/gtest.h>

#include <string.h>

#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/handle.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmodel.h"
#include "engine/map/terrain/terrainint.h"
#include "tests/support/testsupport.h"

namespace {

const unsigned GEO_GRID = 3;

class MapTerrainGeometry : public ::testing::Test {
protected:
    void SetUp() override {
        const float rect[4] = {0, 0, GEO_GRID * 3072.0f, GEO_GRID * 3072.0f};
        t = TerrainCreate(rect, 0);
        ASSERT_NE(nullptr, t);
    }
    void TearDown() override { TerrainDestroy(t); }
    float& H(uint32_t x, uint32_t y) { return *TerrainHeightAt(&t->mapMgr.heights, x, y); }
    TerrainChunk* Record(uint32_t x, uint32_t y) {
        const uint32_t c[2] = {x, y};
        TerrainChunk* chunk = ChunkMgrAcquire(&t->chunkMgr, c);
        ChunkSetPosition(chunk, c, t->mapRect);
        chunk->flags |= CHUNK_FLAG_BUILT;
        return chunk;
    }
    // The chunk triangulated as it is selected, without neighbours.
    void Triangulate(TerrainChunk* chunk) {
        chunk->flags |= CHUNK_FLAG_AWAITING_TRIANGULATION;
        TArray<TerrainCoord> list;
        TArray<TerrainStitch> stitches;
        TerrainChunkTriangulate(chunk, t->gridDims, &list, &stitches);
        chunk->flags |= CHUNK_FLAG_AWAITING_MODELING;
    }
    const TerrainFarVertex& Far(uint32_t i, uint32_t j) {
        return t->updateMgr.farVertices[TerrainVertexMap()[33 * j + i] & 0xFFFF];
    }

    ITerrain* t = nullptr;
};

TEST_F(MapTerrainGeometry, FarVertices) {
    // A uniform slope eastwards: 10 units a column.
    for (uint32_t y = 0; y <= 32 * GEO_GRID; ++y)
        for (uint32_t x = 0; x <= 32 * GEO_GRID; ++x)
            H(x, y) = -100.0f - 10.0f * (float)x;
    TerrainChunk* chunk = Record(0, 1);
    const uint32_t coord[2] = {0, 1};
    TerrainChunkBuildFarGeometry(&t->updateMgr, t, coord);
    EXPECT_EQ(0, t->updateMgr.vertexChunk[0]);
    EXPECT_EQ(1, t->updateMgr.vertexChunk[1]);
    // Vertex numbers 0 to 3 are the corners: a decimated list uses a prefix.
    EXPECT_EQ(chunk->origin[0], t->updateMgr.farVertices[1].pos[0]);
    EXPECT_EQ(chunk->origin[1], t->updateMgr.farVertices[1].pos[1]);
    const TerrainFarVertex& v = Far(5, 7);
    EXPECT_EQ(chunk->origin[0] + 96 * 5, v.pos[0]);
    EXPECT_EQ(chunk->origin[1] - 96 * 7, v.pos[1]);
    EXPECT_EQ(-150.0f, v.pos[2]);
    EXPECT_FLOAT_EQ(-20.0f / 96, v.normal[0]);
    EXPECT_EQ(0.0f, v.normal[1]);
    EXPECT_EQ(-2.0f, v.normal[2]);
    // The terrain's left border: the missing neighbour is the sample itself.
    EXPECT_FLOAT_EQ(-10.0f / 96, Far(0, 7).normal[0]);
    // Texture coordinates never reach 0 or 1.
    EXPECT_EQ(1.0f / 2048, Far(0, 0).uv[0]);
    EXPECT_EQ(1.0f / 2048, Far(0, 0).uv[1]);
    EXPECT_EQ(2047.0f / 2048, Far(32, 32).uv[0]);
    EXPECT_EQ(2047.0f / 2048, Far(32, 32).uv[1]);
    EXPECT_EQ(Far(5, 0).uv[0], Far(5, 7).uv[0]);

    // The chunk held already: not written again.
    t->updateMgr.farVertices[0].pos[2] = 12345;
    TerrainChunkBuildFarGeometry(&t->updateMgr, t, coord);
    EXPECT_EQ(12345, t->updateMgr.farVertices[0].pos[2]);
    t->updateMgr.vertexChunk[0] = -1;
    TerrainChunkBuildFarGeometry(&t->updateMgr, t, coord);
    EXPECT_EQ(H(0, 64), t->updateMgr.farVertices[0].pos[2]);
}

TEST_F(MapTerrainGeometry, NearVertices) {
    for (uint32_t y = 0; y <= 32 * GEO_GRID; ++y)
        for (uint32_t x = 0; x <= 32 * GEO_GRID; ++x)
            H(x, y) = -100.0f - 3.0f * (float)y;
    TerrainChunk* chunk = Record(1, 1);
    const uint32_t coord[2] = {1, 1};
    TerrainChunkBuildGeometry(&t->updateMgr, t, coord);
    const TerrainNearVertex* v = t->updateMgr.nearVertices;
    ASSERT_NE(nullptr, v);
    // Tile (i, j) = (4, 9): four vertices, top-left, top-right, bottom-left, bottom-right.
    const TerrainNearVertex* q = v + 4 * (32 * 9 + 4);
    for (unsigned c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        const unsigned i = 4 + (c & 1), j = 9 + (c >> 1);
        EXPECT_EQ(chunk->origin[0] + 96.0f * i, q[c].pos[0]);
        EXPECT_EQ(chunk->origin[1] - 96.0f * j, q[c].pos[1]);
        EXPECT_EQ(H(32 + i, 32 + j), q[c].pos[2]);
        EXPECT_EQ(i / 32.0f, q[c].uv[3][0]);
        EXPECT_EQ(j / 32.0f, q[c].uv[3][1]);
        EXPECT_FLOAT_EQ(6.0f / 96, q[c].normal[1]);
        EXPECT_EQ(-2.0f, q[c].normal[2]);
        // One tile everywhere: the base layer lies in the tile's atlas slot
        // (slot 1 of two), the two absent layers at the blank slot's centre.
        const TerrainAtlas& a = t->texMgr.atlas;
        EXPECT_LE(0.5f, q[c].uv[0][0]);
        EXPECT_GE(1.0f, q[c].uv[0][0]);
        for (unsigned l = 1; l < 3; ++l) {
            EXPECT_EQ(a.blankCenter[0] + (c & 1 ? a.texelUV[0] : 0.0f), q[c].uv[l][0]);
            EXPECT_EQ(a.blankCenter[1] + (c & 2 ? a.texelUV[1] : 0.0f), q[c].uv[l][1]);
        }
    }
    EXPECT_EQ(1.0f, v[4095].uv[3][0]);
    EXPECT_EQ(1.0f, v[4095].uv[3][1]);
    // A second build replaces a list nobody took.
    TerrainChunkBuildGeometry(&t->updateMgr, t, coord);
    EXPECT_NE(nullptr, t->updateMgr.nearVertices);
}

TEST_F(MapTerrainGeometry, PeaksAndErrorBytes) {
    TerrainChunk* chunk = Record(1, 0);
    const uint32_t coord[2] = {1, 0};
    const uint16_t* peaks = reinterpret_cast<const uint16_t*>(chunk->m_peakField);
    // Flat: every box's peak is its first sample.
    TerrainChunkPeakBuild(t, coord);
    EXPECT_EQ(1u, peaks[0]);
    EXPECT_EQ(TerrainVertexMap()[33 * 16 + 16] & 0xFFFF, peaks[4]);
    EXPECT_EQ(-100.0f, chunk->heightMax);
    EXPECT_EQ(-100.0f, chunk->heightMin);
    TerrainChunkErrorBuild(t, coord);
    for (unsigned b = 0; b < TERRAIN_ERROR_BYTES; ++b)
        ASSERT_EQ(0u, chunk->m_errorField[b]) << b;

    // Two equal highest samples (smallest z): the first in child order wins.
    H(32 + 20, 3) = -500;
    H(32 + 3, 3) = -500;
    H(32 + 9, 30) = 40;
    TerrainChunkPeakBuild(t, coord);
    EXPECT_EQ(TerrainVertexMap()[33 * 3 + 3] & 0xFFFF, peaks[0]);
    EXPECT_EQ(TerrainVertexMap()[33 * 3 + 20] & 0xFFFF, peaks[2]);
    EXPECT_EQ(40.0f, chunk->heightMax);
    EXPECT_EQ(-500.0f, chunk->heightMin);

    // A tilted plane has no error; a sample 90 above the corners' plane in
    // the middle of a 2-tile box gives round(4 x 90 / 9) = 40.
    for (uint32_t y = 0; y <= 32; ++y)
        for (uint32_t x = 0; x <= 32; ++x)
            H(32 + x, y) = -100.0f - 7.0f * (float)x + 2.0f * (float)y;
    TerrainChunkErrorBuild(t, coord);
    unsigned worst = 0;
    for (unsigned b = 0; b < TERRAIN_ERROR_BYTES; ++b)
        worst = chunk->m_errorField[b] > worst ? chunk->m_errorField[b] : worst;
    EXPECT_EQ(0u, worst);
    const TerrainBoxEntry& box = TerrainBoxTable()[100];
    ASSERT_EQ(2u, box.size);
    H(32 + box.pos[0] + 1, box.pos[1] + 1) -= 90.0f;
    TerrainChunkErrorBuild(t, coord);
    EXPECT_NEAR(40, chunk->m_errorField[100], 1);
    EXPECT_EQ(0u, chunk->m_errorField[101]);
    // Its parent: round(4 x 90 / 25); the whole chunk: round(360 / 1089).
    EXPECT_NEAR(14, chunk->m_errorField[(100 - 1) / 4], 1);
    EXPECT_EQ(0u, chunk->m_errorField[0]);
}

TEST_F(MapTerrainGeometry, IndexLists) {
    TerrainChunk* chunk = Record(1, 1);
    // Box 0 alone: triangle 0 then triangle 1.
    Triangulate(chunk);
    TerrainChunkBuildIndices(chunk);
    EXPECT_FALSE(chunk->FlagTest(CHUNK_FLAG_AWAITING_MODELING));
    ASSERT_EQ(6u, chunk->indexBuffer.count);
    const uint16_t box0[6] = {1, 2, 0, 3, 0, 2};
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(box0[i], chunk->indexBuffer.indices[i]) << i;
    EXPECT_EQ(4u, chunk->indexBuffer.vertexCount);

    // Box 1 split once more: boxes 2 and 3 beside it get their shared side
    // halved (five triangles each), box 4 keeps two.
    TerrainChunkBoxSplit(&chunk->boxes[0], 0);
    TerrainChunkBoxSplit(&chunk->boxes[0], 1);
    Triangulate(chunk);
    TerrainChunkBuildIndices(chunk);
    EXPECT_EQ(3u * (8 + 5 + 5 + 2), chunk->indexBuffer.count);
    unsigned largest = 0;
    for (unsigned i = 0; i < chunk->indexBuffer.count; ++i)
        largest = chunk->indexBuffer.indices[i] > largest ? chunk->indexBuffer.indices[i] : largest;
    EXPECT_EQ(largest + 1, chunk->indexBuffer.vertexCount);
    EXPECT_LT(chunk->indexBuffer.vertexCount, 1089u);

    // Full resolution.
    chunk->flags |= CHUNK_FLAG_FULL_RES;
    TArray<TerrainCoord> list;
    const MathVec3 eye = {0, 0, 0};
    TerrainChunkSelectBoxes(chunk, &eye, &list);
    Triangulate(chunk);
    TerrainChunkBuildIndices(chunk);
    EXPECT_EQ(6144u, chunk->indexBuffer.count);
    EXPECT_EQ(1089u, chunk->indexBuffer.vertexCount);

    // Near: the geoset has its own indices.
    chunk->flags |= CHUNK_FLAG_NEAR | CHUNK_FLAG_AWAITING_MODELING;
    TerrainChunkBuildIndices(chunk);
    EXPECT_EQ(4096u, chunk->indexBuffer.count);
    EXPECT_EQ(nullptr, chunk->indexBuffer.indices);
}

class MapTerrainInstall : public MapTerrainGeometry {
protected:
    HGrGeoset MakeGeoset(bool isNear) {
        const unsigned n = isNear ? NEAR_VERTICES : CHUNK_VERTICES;
        const unsigned size = isNear ? sizeof(TerrainNearVertex) : sizeof(TerrainFarVertex);
        void* vertices = ALLOC(n * size, MEM_FLAG_ZERO);
        return GrGeosetCreate(n, isNear ? 0xF05 : 0x105, vertices, 0, nullptr, GR_GEOSET_TAKE_VERTICES);
    }
    // A geoset or material of the chunk's present kind arrives.
    void Arrive(TerrainChunk* chunk, bool geoset, bool material) {
        const bool isNear = chunk->FlagTest(CHUNK_FLAG_NEAR);
        if (geoset) {
            HGrGeoset g = MakeGeoset(isNear);
            ChunkSetGeoset(chunk, g);
            HandleClose(g);
        }
        if (material) {
            const uint32_t colour = isNear ? 0xFF00FF00u : 0xFF0000FFu;
            HGrMaterial m = GrMaterialCreateSolid(&colour);
            ChunkSetMaterial(chunk, m);
            HandleClose(m);
        }
        chunk->flags |= CHUNK_FLAG_AWAITING_INSTALL;
    }
    void FarIndices(TerrainChunk* chunk) {
        Triangulate(chunk);
        TerrainChunkBuildIndices(chunk);
        ASSERT_NE(nullptr, chunk->indexBuffer.indices);
    }
    unsigned IndexCount(HGrGeoset g) { return IGrGeosetResolve(g)->m_data->m_index.Count(); }
};

TEST_F(MapTerrainInstall, HalvesWaitForEachOther) {
    TerrainChunk* chunk = Record(1, 1);
    // A far geoset and its index list, no material yet: nothing to draw,
    // and the list waits for its geoset.
    Arrive(chunk, true, false);
    FarIndices(chunk);
    TerrainChunkInstall(chunk, t);
    EXPECT_EQ(nullptr, chunk->model);
    EXPECT_NE(nullptr, chunk->nextGeoset);
    EXPECT_NE(nullptr, chunk->indexBuffer.indices);
    EXPECT_FALSE(chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL));

    // The material: a model of both, the list given to the geoset.
    Arrive(chunk, false, true);
    TerrainChunkInstall(chunk, t);
    ASSERT_NE(nullptr, chunk->model);
    EXPECT_EQ(nullptr, chunk->nextGeoset);
    EXPECT_EQ(nullptr, chunk->nextMaterial);
    EXPECT_FALSE(chunk->FlagTest(CHUNK_FLAG_MODEL_NEAR));
    EXPECT_EQ(5u, IGrModelResolve(chunk->model)->m_flags);
    EXPECT_EQ(nullptr, chunk->indexBuffer.indices);
    EXPECT_EQ(6u, IndexCount(chunk->geoset));
    EXPECT_EQ(2u, chunk->triangleCount);

    // A new far geoset of the same kind is swapped into the same model.
    HGrModel model = chunk->model;
    chunk->flags |= CHUNK_FLAG_AWAITING_MODELING;
    Arrive(chunk, true, false);
    FarIndices(chunk);
    TerrainChunkInstall(chunk, t);
    EXPECT_EQ(model, chunk->model);
    EXPECT_EQ(nullptr, chunk->nextGeoset);
    EXPECT_EQ(6u, IndexCount(chunk->geoset));
}

TEST_F(MapTerrainInstall, NearToFarAndBack) {
    TerrainChunk* chunk = Record(1, 1);
    Arrive(chunk, true, true);
    FarIndices(chunk);
    TerrainChunkInstall(chunk, t);
    HGrModel farModel = chunk->model;
    ASSERT_NE(nullptr, farModel);

    // Near: the near geoset waits for its material while the far model stays.
    chunk->flags |= CHUNK_FLAG_NEAR | CHUNK_FLAG_NEAR_PENDING;
    t->mapMgr.debugDisplay = 1;
    TerrainChunkUpdateDebugModel(chunk, t);
    ASSERT_NE(nullptr, chunk->debugModel);
    Arrive(chunk, true, false);
    TerrainChunkInstall(chunk, t);
    EXPECT_EQ(farModel, chunk->model);
    EXPECT_NE(nullptr, chunk->nextGeoset);
    EXPECT_EQ(nullptr, chunk->debugModel);          // dropped with the new geoset
    EXPECT_FALSE(chunk->FlagTest(CHUNK_FLAG_NEAR_PENDING));
    Arrive(chunk, false, true);
    TerrainChunkInstall(chunk, t);
    EXPECT_NE(nullptr, chunk->model);
    EXPECT_TRUE(chunk->FlagTest(CHUNK_FLAG_MODEL_NEAR));
    EXPECT_EQ(nullptr, chunk->nextGeoset);
    EXPECT_EQ(nullptr, chunk->nextMaterial);

    // Far again: the far geoset and its list arrive while the model is
    // near.  The list waits (it used to be freed here, leaving the new far
    // geoset without indices), and goes to the geoset with the material.
    chunk->flags &= ~CHUNK_FLAG_NEAR;
    chunk->flags |= CHUNK_FLAG_AWAITING_MODELING;
    Arrive(chunk, true, false);
    TerrainChunkBoxSplit(&chunk->boxes[0], 0);
    FarIndices(chunk);
    TerrainChunkInstall(chunk, t);
    EXPECT_TRUE(chunk->FlagTest(CHUNK_FLAG_MODEL_NEAR));
    EXPECT_NE(nullptr, chunk->indexBuffer.indices);
    Arrive(chunk, false, true);
    TerrainChunkInstall(chunk, t);
    EXPECT_FALSE(chunk->FlagTest(CHUNK_FLAG_MODEL_NEAR));
    EXPECT_EQ(nullptr, chunk->indexBuffer.indices);
    EXPECT_EQ(24u, IndexCount(chunk->geoset));
    EXPECT_EQ(8u, chunk->triangleCount);

    // A near chunk drops a waiting far list and sets no triangle count.
    chunk->flags |= CHUNK_FLAG_AWAITING_MODELING;
    FarIndices(chunk);
    chunk->flags |= CHUNK_FLAG_NEAR | CHUNK_FLAG_AWAITING_INSTALL;
    TerrainChunkInstall(chunk, t);
    EXPECT_EQ(nullptr, chunk->indexBuffer.indices);
    EXPECT_EQ(8u, chunk->triangleCount);
}

TEST_F(MapTerrainInstall, DebugModelAndOverlayTransform) {
    TerrainChunk* inner = Record(1, 1);
    TerrainChunk* corner = Record(0, 0);
    t->mapMgr.debugDisplay = 0;
    TerrainChunkUpdateDebugModel(inner, t);
    EXPECT_EQ(nullptr, inner->debugModel);
    TerrainToggleDebug(t);
    EXPECT_EQ(1u, t->mapMgr.debugDisplay);
    TerrainChunkUpdateDebugModel(inner, t);
    TerrainChunkUpdateDebugModel(corner, t);
    ASSERT_NE(nullptr, inner->debugModel);
    ASSERT_NE(nullptr, corner->debugModel);
    // On a 3 x 3 grid the middle chunk has both middle strips, a corner none.
    GrModel* m = IGrModelResolve(inner->debugModel);
    ASSERT_EQ(3u, m->m_submodel.Count());
    EXPECT_EQ(1u, IGrModelResolve(corner->debugModel)->m_submodel.Count());
    GrGeosetData* edges = m->m_submodel[0].geoset->m_data;
    EXPECT_EQ(64u * 6, edges->m_vertexCount);
    EXPECT_EQ(64u * 12, edges->m_index.Count());
    // The first segment, along the top edge: 12 either side, raised 50.
    const MathVec3* p = reinterpret_cast<const MathVec3*>(edges->m_vertex.Ptr());
    EXPECT_EQ(inner->origin[0], p[0].x);
    EXPECT_EQ(inner->origin[1] + 12, p[0].y);
    EXPECT_EQ(-150.0f, p[0].z);
    EXPECT_EQ(inner->origin[1] - 12, p[1].y);
    EXPECT_EQ(inner->origin[0] + 96, p[2].x);
    EXPECT_EQ(-100.0f, p[4].z);
    HGrModel kept = inner->debugModel;
    TerrainChunkUpdateDebugModel(inner, t);
    EXPECT_EQ(kept, inner->debugModel);
    TerrainToggleDebug(t);
    TerrainChunkUpdateDebugModel(inner, t);
    EXPECT_EQ(nullptr, inner->debugModel);

    // Display mode 1: one texture over the whole terrain.
    t->texMgr.m_displayMode = 1;
    Arrive(inner, true, true);
    FarIndices(inner);
    TerrainChunkInstall(inner, t);
    ASSERT_NE(nullptr, inner->model);
    GrModel* model = IGrModelResolve(inner->model);
    ASSERT_GE(model->m_textureMatrix.Count(), 1u);
    const GrMatrix& tm = model->m_textureMatrix[0];
    // u' = u / 3 + (1/3 - 1/192) for the chunk's own 0..1.
    const float u0 = tm.m[0][3], scale = tm.m[0][0];
    EXPECT_NEAR(1.0f / 3, scale, 1e-6f);
    EXPECT_NEAR(1.0f / 3 - 1.0f / 192, u0, 1e-4f);
}

}  // namespace
