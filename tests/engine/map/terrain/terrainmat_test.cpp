// Terrain chunk materials: the built-in material files of every kind and
// variant read back by the material file readers; the choice by the
// device's capability bits on a bare device (which refuses every
// programmable material): built-in files without program materials, the
// pixel program and the multi-pass material validated once and never
// retried after a refusal, the fixed-function fallback.
#include <gtest/gtest.h>

#include "base/rtl/handle.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grmatfile.h"
#include "engine/map/terrain/terrainint.h"
#include "engine/gr/grbuild.h"
#include "tests/engine/gr/grtextest.h"
#include "tests/support/screentest.h"

namespace {

class MapTerrainMaterial : public GrTextureTest {
protected:
    void SetUp() override {
        GrTextureTest::SetUp();
        GrDeviceSetDefault(m_handle);
    }
    void TearDown() override {
        GrDeviceSetDefault(nullptr);
        GrTextureTest::TearDown();
    }
    void Caps(unsigned caps) {
        GrDeviceSetModeMetric(m_handle, 0, GR_METRIC_CAPS, caps);
        GrDeviceSetMode(m_handle, 0);
    }
    // Runs phase 5 of chunk (0, 0) of the terrain; the chunk's material.
    HGrMaterial Materials(ITerrain* t, bool nearChunk) {
        const uint32_t c[2] = {0, 0};
        TerrainChunk* chunk = ChunkMgrAcquire(&t->chunkMgr, c);
        ChunkSetPosition(chunk, c, t->mapRect);
        chunk->flags |= CHUNK_FLAG_BUILT | (nearChunk ? (uint32_t)CHUNK_FLAG_NEAR : 0u);
        chunk->texLodLevel = nearChunk ? 0 : 2;
        TaskMgrAdd(&t->taskMgr, TASK_TEXTURE, 1, c);
        TaskMgrBestPriority(&t->taskMgr);
        TerrainTexMgr* tex = &t->texMgr;
        const unsigned side = nearChunk ? 256 : 64;
        tex->m_lightMap = GrImageAlloc(GR_FORMAT_DXT5, Coord2u{side, side}, 0, nullptr);
        if (!nearChunk)
            tex->m_loResBuffer = GrImageAlloc(GR_FORMAT_DXT1, Coord2u{256, 256}, 0, nullptr);
        int64_t budget = 100000;
        EXPECT_TRUE(nearChunk ? TerrainTexMaterialsNear(t, &budget) : TerrainTexMaterialsFar(t, &budget));
        EXPECT_EQ(nullptr, tex->m_lightMap);
        EXPECT_EQ(nullptr, tex->m_loResBuffer);
        TaskMgrRemoveHead(&t->taskMgr, TASK_TEXTURE);
        return chunk->nextMaterial;
    }
};

struct MatTerrain {
    ITerrain* t;
    MatTerrain() {
        const float rect[4] = {0, 0, 3072, 3072};
        t = TerrainCreate(rect, 0);
    }
    ~MatTerrain() { TerrainDestroy(t); }
};

}  // namespace

TEST_F(MapTerrainMaterial, BuiltInFilesRead) {
    const unsigned textures[TERRAIN_MAT_KINDS] = {4, 2, 5, 3, 6, 4, 4, 2};
    std::vector<HGrTexture> solid;
    for (unsigned i = 0; i < 6; ++i)
        solid.push_back(Solid(4, 4, 0xFF808080, 0));
    for (unsigned kind = 0; kind < TERRAIN_MAT_KINDS; ++kind)
        for (unsigned variant = 0; variant < 2; ++variant) {
            SCOPED_TRACE(kind * 10 + variant);
            unsigned bytes = 0;
            const uint8_t* data = TerrainMaterialData(kind, variant, &bytes);
            ASSERT_NE(nullptr, data);
            EXPECT_EQ((unsigned)ZMAT_HEADER_OK, ZmatCheckHeader(data, bytes));
            ZmatParams params;
            ASSERT_TRUE(ZmatReadParams(data, bytes, &params));
            EXPECT_EQ(textures[kind], params.textureCount);
            ZmatLayers layers;
            EXPECT_TRUE(ZmatReadLayers(data, bytes, &layers));
            EXPECT_TRUE(ZmatValidateShaderChunk(ZmatFindChunk(data, bytes, ZMAT_CHUNK_DX9S)));
            HGrMaterial m = TerrainMaterialBuiltin(kind, variant, textures[kind], solid.data());
            EXPECT_NE(nullptr, m);
            HandleCloseSafe(m);
        }
    EXPECT_EQ(nullptr, TerrainMaterialBuiltin(TERRAIN_MAT_NEAR, 0, 3, solid.data()));
}

// Without program materials: the built-in files, nothing validated.  With
// them: each programmable kind is checked once; the bare device refuses,
// so the fallback follows and the refusal is kept.
TEST_F(MapTerrainMaterial, ChoiceByCapabilities) {
    AssertCapture asserts;
    {
        MatTerrain h;
        Caps(0x8000 | 0x800000);
        EXPECT_NE(nullptr, Materials(h.t, true));
        EXPECT_NE(nullptr, Materials(h.t, false));
        EXPECT_EQ(1u, h.t->texMgr.nearProgramState);
        EXPECT_EQ(1u, h.t->texMgr.nearPassState);
        EXPECT_EQ(1u, h.t->texMgr.farProgramState);
    }
    {
        MatTerrain h;
        Caps(0x200 | 0x8000 | 0x400000);
        EXPECT_NE(nullptr, Materials(h.t, true));      // program refused, pass refused: fixed function
        EXPECT_EQ(0u, h.t->texMgr.nearProgramState);
        EXPECT_EQ(0u, h.t->texMgr.nearPassState);
        EXPECT_NE(nullptr, Materials(h.t, true));      // never retried
        EXPECT_EQ(0u, h.t->texMgr.nearProgramState);
        EXPECT_NE(nullptr, Materials(h.t, false));
        EXPECT_EQ(0u, h.t->texMgr.farProgramState);
    }
    {
        MatTerrain h;
        Caps(0x200);                                   // programs without pixel programs: the pass only
        EXPECT_NE(nullptr, Materials(h.t, true));
        EXPECT_EQ(1u, h.t->texMgr.nearProgramState);
        EXPECT_EQ(0u, h.t->texMgr.nearPassState);
        EXPECT_NE(nullptr, Materials(h.t, false));
        EXPECT_EQ(1u, h.t->texMgr.farProgramState);
    }
    for (const auto& e : asserts.entries())
        ADD_FAILURE() << e.expression << " " << e.path << ":" << e.line;
    EXPECT_EQ(0u, asserts.count());
}

namespace {

class MapTerrainMaterialDevice : public SceneWindowTest {
protected:
    MapTerrainMaterialDevice() : SceneWindowTest(64, 64) {}
};

}  // namespace

// The game window's real device: pixel programs and vertex programs, no
// program materials, so terrain chunks take the built-in files; the back
// end accepts every kind and variant of them.
TEST_F(MapTerrainMaterialDevice, BuiltInFilesOnTheRealDevice) {
    const unsigned caps = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
    EXPECT_TRUE(caps & 0x8000);
    EXPECT_TRUE(caps & 0x800000);
    EXPECT_FALSE(caps & TERRAIN_CAP_PROGRAMS);
    const uint32_t grey = 0xFF808080;
    HGrTexture flat = GrTextureCreateSolid(&grey);
    HGrTextureCube cube = GrTextureCubeCreateSolid(&grey, 0);
    const unsigned textures[TERRAIN_MAT_KINDS] = {4, 2, 5, 3, 6, 4, 4, 2};
    for (unsigned kind = 0; kind < TERRAIN_MAT_KINDS; ++kind)
        for (unsigned variant = 0; variant < 2; ++variant) {
            SCOPED_TRACE(kind * 10 + variant);
            HGrTexture set[6];
            for (unsigned i = 0; i < textures[kind]; ++i)
                set[i] = flat;
            if (kind >= TERRAIN_MAT_NEAR_SHINY && kind <= TERRAIN_MAT_DISTANT_SHINY_FULL)
                set[textures[kind] - 1] = reinterpret_cast<HGrTexture>(cube);
            HGrMaterial m = TerrainMaterialBuiltin(kind, variant, textures[kind], set);
            ASSERT_NE(nullptr, m);
            EXPECT_TRUE(GrDeviceValidateMaterial(nullptr, m));
            HandleClose(m);
        }
    HandleClose(flat);
    HandleClose(cube);
}
