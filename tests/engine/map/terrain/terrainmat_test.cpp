// Terrain chunk materials: the built-in material files of every kind and
// variant read back by the material file readers; the choice by the
// device's capability bits on a bare device (which refuses every
// programmable material): built-in files without program materials, the
// pixel program and the multi-pass material validated once and never
// retried after a refusal, the fixed-function fallback; on the game
// window's real device every built-in file, and the full shiny form's
// per-texel reflection (its texm3x3 tokens and what the device draws).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grmatfile.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtrans.h"
#include "engine/map/terrain/terrainint.h"
#include "engine/map/terrain/terrainshaders.h"
#include "engine/gr/grbuild.h"
#include "tests/engine/gr/grtextest.h"
#include "tests/support/screentest.h"
#include "tests/support/testbmp.h"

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

const unsigned SHINY_SIDE = 64;
// Cube faces in the device's order +x, -x, +y, -y, +z, -z.
const uint32_t SHINY_FACES[6] = {0xFFFF0000, 0xFF404040, 0xFF0000FF, 0xFF404040, 0xFF404040, 0xFF00FF00};

// The game window's device; the scene is the test's model, when it has
// one, seen from straight above the square (0, 0)-(200, 200).
class MapTerrainMaterialDevice : public SceneWindowTest {
protected:
    MapTerrainMaterialDevice() : SceneWindowTest(SHINY_SIDE, SHINY_SIDE) {}
    void TearDown() override {
        HandleCloseSafe(m_model);
        SceneWindowTest::TearDown();
    }
    void DrawScene() override {
        MapTerrainMaterialDevice* t = this;
        const uint32_t clear = 0xFF303030;
        GrDeviceClear(t->m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &clear);
        if (!t->m_model)
            return;
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        const GrRect rect = {-120, -120, 120, 120};
        GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformFrustum(GR_TRANSFORM_PROJECTION, &rect, 300.0f);
        const MathVec3 eye = {100, 100, -300}, target = {100, 100, 0}, up = {0, 1, 0};
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
        GrModelBindTransforms(1, &t->m_model);
        GrDeviceRenderModels(t->m_device, 1, &t->m_model, 0);
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    }
    HGrModel m_model = nullptr;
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

// The full shiny form's reflection pass, token by token as the Direct3D 9
// byte code defines it: tex t0; texm3x3pad t1, t0_bx2; texm3x3pad t2,
// t0_bx2; texm3x3vspec t3, t0_bx2; mul r0, t3, c0.
TEST(MapTerrainShinyProgram, FullFormTokens) {
    const uint32_t want[] = {0xFFFF0101, 0x00000042, 0xB00F0000,                          // ps_1_1, tex t0
                             0x00000049, 0xB00F0001, 0xB4E40000,                          // texm3x3pad
                             0x00000049, 0xB00F0002, 0xB4E40000,                          // texm3x3pad
                             0x0000004D, 0xB00F0003, 0xB4E40000,                          // texm3x3vspec
                             0x00000005, 0x800F0000, 0xB0E40003, 0xA0E40000, 0x0000FFFF}; // mul, end
    ASSERT_EQ(sizeof(want) / 4, (size_t)s_psTerrainShinyFull_TOKENS);
    for (unsigned i = 0; i < s_psTerrainShinyFull_TOKENS; ++i)
        EXPECT_EQ(want[i], s_psTerrainShinyFull[i]) << i;
}

// A distant chunk of the full shiny kind seen from straight above: a 200 x
// 200 square of black ground and no shadow, the normal texture level on its
// left half and tilted 45 degrees toward +x on its right half, repeating
// every 200 units.  The reflection of the view leaves a level texel upward
// (-z, green) and a tilted one along +x (red): the device runs the texm3x3
// group texel by texel.  Kept as "terrain_shiny_full.bmp".
TEST_F(MapTerrainMaterialDevice, ShinyNormalTextureTurnsTheReflection) {
    MatTerrain terrain;
    // Strength 1, the normal texture every 200 units, tilt scale 1.
    TerrainSetShinySurface(&terrain.t->texMgr, terrain.t, nullptr, 1.0f, 200.0f, 1.0f, 0.0f);

    const uint32_t black = 0xFF000000, clearLight = 0;
    HGrTexture colour = GrTextureCreateSolid(&black);
    HGrTexture light = GrTextureCreateSolid(&clearLight);
    std::vector<uint32_t> normals(16 * 16);
    for (unsigned y = 0; y < 16; ++y)
        for (unsigned x = 0; x < 16; ++x)
            normals[y * 16 + x] = x < 8 ? 0xFF8080FFu : 0xFFDA80DAu;  // (0, 0, 1), (0.71, 0, 0.71)
    void* bits = normals.data();
    HGrTexture normal = GrTextureCreate(&bits, GR_FORMAT_ARGB_8888, Coord2u{16, 16}, 1, 0);
    std::vector<std::vector<uint32_t>> faceBits;
    void* tables[6][1];
    void** faces[6];
    for (unsigned f = 0; f < 6; ++f) {
        faceBits.emplace_back(4 * 4, SHINY_FACES[f]);
        tables[f][0] = faceBits.back().data();
        faces[f] = tables[f];
    }
    HGrTextureCube cube = GrTextureCubeCreate(faces, GR_FORMAT_ARGB_8888, Coord2u{4, 4}, 1, 0);
    ASSERT_TRUE(colour && light && normal && cube);
    const HGrTexture four[4] = {colour, light, normal, reinterpret_cast<HGrTexture>(cube)};
    HGrMaterial material = TerrainMaterialBuiltin(TERRAIN_MAT_DISTANT_SHINY_FULL, 0, 4, four);
    ASSERT_NE(nullptr, material);
    EXPECT_TRUE(GrDeviceValidateMaterial(nullptr, material));

    // Far vertices: position, the level normal (up is -z), set 0.
    float vertices[4][8] = {{0, 200, 0, 0, 0, -1, 0, 0},
                            {200, 200, 0, 0, 0, -1, 1, 0},
                            {0, 0, 0, 0, 0, -1, 0, 1},
                            {200, 0, 0, 0, 0, -1, 1, 1}};
    uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    HGrGeoset geoset = GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(1), vertices, 6, indices, 0);
    ASSERT_NE(nullptr, geoset);
    const void* geometry = geoset;
    m_model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
    ASSERT_NE(nullptr, m_model);
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    GrModelStoreWorldTransform(m_model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    HandleClose(geoset);
    HandleClose(material);
    HandleClose(colour);
    HandleClose(light);
    HandleClose(normal);
    HandleClose(cube);

    for (unsigned i = 0; i < 3; ++i)
        Step();
    m_readBack = true;
    Step();
    ASSERT_FALSE(m_readBack) << "the frame was not drawn";
    const std::string path = TestBmpPath("terrain_shiny_full.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, m_pixels.data(), SHINY_SIDE, SHINY_SIDE));
    }
    // Screen x grows with world x; the square spans pixels 5 to 59.  The
    // middle of each half, away from the filtered seams.
    for (unsigned y = 24; y < 40; y += 4) {
        const uint32_t level = m_pixels[y * SHINY_SIDE + 18], tilted = m_pixels[y * SHINY_SIDE + 46];
        EXPECT_TRUE(TestColourNear(level, SHINY_FACES[5], 24)) << std::hex << level;
        EXPECT_TRUE(TestColourNear(tilted, SHINY_FACES[0], 24)) << std::hex << tilted;
    }
}
