// The terrain mesh on the game window's real device: a map of 4 x 4 chunks
// of hills, its work queues run empty for an eye low over one corner (so
// the chunks there are fine and near and the far ones coarse), then drawn
// by MapRender from straight above (the middle 2 x 2 chunks) with the
// terrain debug display on.
// Each chunk's geoset, with the index list the terrain made for it, is
// drawn by the test in a lit solid material (materials come with
// texturing); the debug outlines come from the terrain itself.  The frame
// is compared with a software reference of the same triangles and outlines
// and kept as "terrain_mesh.bmp".
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/frame/frame.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grtrans.h"
#include "engine/map/map.h"
#include "engine/map/environment/env.h"
#include "engine/map/mapdata.h"
#include "engine/map/terrain/terrainint.h"
#include "tests/engine/gr/dx9/dx9ref.h"
#include "tests/support/screentest.h"
#include "tests/support/testbmp.h"
#include "tests/support/testmapwriter.h"

namespace {

const unsigned MESH_SIDE = 320, MESH_CHUNKS = 4;
const uint32_t MESH_CLEAR = 0xFF202020u, MESH_GROUND = 0xFFE0C8A0u, MESH_SUN = 0xFFB0B0B0u, MESH_AMBIENT = 0xFF303030u;
const float MESH_WORLD = 3072.0f * MESH_CHUNKS, MESH_HALF = 3200.0f, MESH_FAR = 8000.0f;
const float MESH_SUN_DIR[3] = {0.45f, -0.3f, 0.84f};

float MeshGround(uint32_t x, uint32_t y) {
    const float fx = (float)x, fy = (float)y;
    const float hill = 900.0f * expf(-((fx - 40) * (fx - 40) + (fy - 90) * (fy - 90)) / 500.0f);
    const float ridge = 500.0f * expf(-(fy - 0.6f * fx - 20) * (fy - 0.6f * fx - 20) / 80.0f);
    return -100.0f - hill - ridge - 120.0f * sinf(0.21f * fx) * sinf(0.17f * fy);
}

class MapTerrainMesh : public SceneWindowTest {
protected:
    MapTerrainMesh() : SceneWindowTest(MESH_SIDE, MESH_SIDE) {}
    void SetUp() override {
        SceneWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        TestMapFile file = TestMapFile::Minimal(MAP_STAGE_BLOAT, L"hills.map", MESH_CHUNKS, MESH_CHUNKS, 0, 0);
        const std::wstring path = m_dir.file(L"hills.map");
        ASSERT_TRUE(file.WriteTo(path));
        ASSERT_TRUE(MapLoad(path.c_str(), 0, nullptr, nullptr));
        ASSERT_NE(nullptr, MapGetCurrent()->terrain);
    }
    void TearDown() override {
        for (HGrModel m : m_models)
            HandleClose(m);
        HandleCloseSafe(m_material);
        HandleCloseSafe(m_sun);
        MapClose();
        SceneWindowTest::TearDown();
    }
    static void Camera() {
        const GrRect rect = {-MESH_HALF, -MESH_HALF, MESH_HALF, MESH_HALF};
        GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformOrtho(GR_TRANSFORM_PROJECTION, &rect, MESH_FAR);
        const MathVec3 eye = {MESH_WORLD / 2, MESH_WORLD / 2, -2600}, target = {eye.x, eye.y, 0}, up = {0, 1, 0};
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
    }
    static RefMatrix RefCamera() {
        return RefMul(RefLookAt({MESH_WORLD / 2, MESH_WORLD / 2, -2600}, {MESH_WORLD / 2, MESH_WORLD / 2, 0}, {0, 1, 0}),
                      RefOrtho(-MESH_HALF, -MESH_HALF, MESH_HALF, MESH_HALF, MESH_FAR));
    }
    void DrawScene() override {
        MapTerrainMesh* t = this;
        GrDeviceClear(t->m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &MESH_CLEAR);
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        // The visibility window follows the camera; the terrain's work is
        // switched off, so its meshes stay those of the low eye.
        // The visibility's camera looks down at a slant (the drawing
        // camera's straight-down view is the test's own).
        const MathVec3 eye = {MESH_WORLD / 2, MESH_WORLD / 2 + 4000, -5000}, target = {eye.x, eye.y - 5000, 0},
                       up = {0, 0, -1};
        MathVec3 viewDir;
        GrTransformSetPerspective(GR_TRANSFORM_PROJECTION, 1.6f, 30000.0f, 1.0f, GR_PERSPECTIVE_VERTICAL);
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
        MapUpdate(0.016f, &eye, &target, &up, &viewDir);
        Camera();
        TArray<HGrModel> models;
        for (HGrModel m : t->m_models)
            models.Add(m);
        bool clear = false;
        uint32_t colour = 0;
        MapRender(0.016f, &models, nullptr, &clear, &colour);
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    }
    TempDir m_dir;
    std::vector<HGrModel> m_models;
    HGrMaterial m_material = nullptr;
    HGrLight m_sun = nullptr;
};

// The triangles of a geoset for the reference, shaded by the outputs.
std::vector<RefVertex> MeshRefTriangles(GrGeosetData* data, const RefMatrix& viewProj,
                                        const std::function<void(const RefVec3&, const RefVec3&, double*)>& shade) {
    std::vector<RefVertex> out;
    const uint8_t* bytes = data->m_vertex.Ptr();
    for (unsigned k = 0; k < data->m_index.Count(); ++k) {
        const float* f = reinterpret_cast<const float*>(bytes + data->m_index[k] * data->m_vertexSize);
        const RefVec3 p = {f[0], f[1], f[2]};
        const RefVec3 n = (data->m_vertexFvf & GR_FVF_NORMAL) ? RefNormalize({f[3], f[4], f[5]}) : RefVec3{0, 0, -1};
        RefVertex v = {};
        v.clip = RefTransform({p.x, p.y, p.z, 1}, viewProj);
        shade(p, n, v.v);
        out.push_back(v);
    }
    return out;
}

TEST_F(MapTerrainMesh, HillsWithTheDebugOutline) {
    ITerrain* t = MapGetCurrent()->terrain;
    const uint32_t all[4] = {0, 0, 32 * MESH_CHUNKS + 1, 32 * MESH_CHUNKS + 1};
    TerrainCursor cursor;
    TerrainCursorInit(&cursor, t, all);
    for (uint32_t y = 0; y <= 32 * MESH_CHUNKS; ++y)
        for (uint32_t x = 0; x <= 32 * MESH_CHUNKS; ++x)
            *TerrainCursorNext(&cursor) = MeshGround(x, y);
    const uint32_t chunks[4] = {0, 0, MESH_CHUNKS, MESH_CHUNKS};
    TerrainMapComputeAltitudes(t, chunks);
    TerrainSetBudget(t, 2);

    // The eye low over the top-left chunk: the queues run empty.
    const MathVec3 eye = {1500, MESH_WORLD - 1500, -1800}, target = {eye.x + 1000, eye.y - 1000, -100},
                   up = {0, 0, -1};
    MathVec3 dir;
    for (unsigned i = 0; i < 60 && (i < 2 || t->taskMgr.taskCount); ++i)
        MapUpdate(0.016f, &eye, &target, &up, &dir);
    ASSERT_EQ(0u, t->taskMgr.taskCount);

    // Each chunk's geoset with the terrain's own index list, in one lit
    // solid material; a sun from the upper left.
    HGrTexture solid = GrTextureCreateSolid(&MESH_GROUND);
    const unsigned op = 0;
    uint32_t texFlags = 0x2 | GR_TEXFLAG_ARG_COLOR_DIFFUSE | GR_TEXFLAG_ARG_ALPHA_DIFFUSE;
    int texArray = 0, texTransform = -1;
    // The terrain draws its own chunks in the same places: the test's copies
    // go in the later opaque group, so that they cover the terrain's own
    // whatever the order of materials within a group.
    m_material = GrMaterialCreate(1, &solid, &op, &texFlags, &texArray, &texTransform, 0, GR_SORT_OPAQUE + 1);
    HandleClose(solid);
    ASSERT_NE(nullptr, m_material);
    // The test's own sun alone: the environment's sun light stays out of
    // the picture.
    Map* map = MapGetCurrent();
    ASSERT_NE(nullptr, map);
    if (map->environment && map->environment->light.sunLight)
        GrLightDisable(map->environment->light.sunLight);
    m_sun = GrLightCreate(GR_LIGHT_DIRECTIONAL, &MESH_SUN, 1.0f);
    GrLightSetAmbient(m_sun, &MESH_AMBIENT, 1.0f);
    const MathVec3 sunDir = {MESH_SUN_DIR[0], MESH_SUN_DIR[1], MESH_SUN_DIR[2]};
    GrLightSetDirection(m_sun, &sunDir, 0);
    GrLightEnable(m_sun);

    std::vector<HGrGeoset> drawn;
    unsigned nearChunks = 0, coarse = 0;
    for (TerrainChunk* chunk : t->chunkMgr.grid) {
        ASSERT_NE(nullptr, chunk);
        HGrGeoset g = chunk->nextGeoset ? chunk->nextGeoset : chunk->geoset;
        ASSERT_NE(nullptr, g);
        HGrGeoset copy;
        if (chunk->FlagTest(CHUNK_FLAG_NEAR)) {
            ++nearChunks;
            copy = static_cast<HGrGeoset>(HandleDuplicate(g));
        } else if (!chunk->indexBuffer.indices && chunk->model) {
            // Installed with its material: the list went to the geoset.
            coarse += chunk->triangleCount * 3 < 6144;
            copy = static_cast<HGrGeoset>(HandleDuplicate(g));
        } else {
            ASSERT_NE(nullptr, chunk->indexBuffer.indices);
            coarse += chunk->indexBuffer.count < 6144;
            copy = GrGeosetCreateCopy(g, chunk->indexBuffer.count, chunk->indexBuffer.indices, 0);
        }
        ASSERT_NE(nullptr, copy);
        const void* geometry = copy;
        HGrModel m = GrModelCreate(1, &geometry, &m_material, nullptr, nullptr);
        ASSERT_NE(nullptr, m);
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        GrModelStoreWorldTransform(m, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
        m_models.push_back(m);
        drawn.push_back(copy);
    }
    EXPECT_GT(nearChunks, 0u);
    EXPECT_GT(coarse, 0u);

    TerrainSetUpdating(t, false);
    MapToggleTerrainDebug();
    for (unsigned i = 0; i < 4; ++i)
        Step();
    m_readBack = true;
    Step();
    ASSERT_FALSE(m_readBack) << "the frame was not drawn";
    const std::string path = TestBmpPath("terrain_mesh.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, m_pixels.data(), MESH_SIDE, MESH_SIDE));
    }

    // The reference: the same triangles lit per vertex, then the outlines
    // of the chunks that got one, blended.
    const RefMatrix viewProj = RefCamera();
    std::vector<RefLight> lights(1);
    lights[0].vector = RefNormalize({MESH_SUN_DIR[0], MESH_SUN_DIR[1], MESH_SUN_DIR[2]});
    lights[0].colour = RefLightColour(MESH_SUN, 1.0);
    lights[0].ambient = RefLightColour(MESH_AMBIENT, 1.0);
    RefTarget reference(MESH_SIDE, MESH_SIDE, MESH_CLEAR);
    RefState opaque = RefFrameOp(0, 0);
    opaque.cull = REF_CULL_CCW;
    const RefColor ground = RefFromArgb(MESH_GROUND);
    auto lit = [&](const RefVec3& p, const RefVec3& n, double* v) {
        RefColor light = RefLightVertex(p, n, lights);
        light.r = std::min(light.r, 1.0);
        light.g = std::min(light.g, 1.0);
        light.b = std::min(light.b, 1.0);
        light.a = 1.0;
        const RefColor c = RefModulate(ground, light);
        v[0] = std::min(std::max(c.r, 0.0), 1.0);
        v[1] = std::min(std::max(c.g, 0.0), 1.0);
        v[2] = std::min(std::max(c.b, 0.0), 1.0);
        v[3] = 1.0;
    };
    auto colourShader = [](const double* v) { return RefColor{v[0], v[1], v[2], v[3]}; };
    for (HGrGeoset g : drawn) {
        reference.Draw(MeshRefTriangles(IGrGeosetResolve(g)->m_data, viewProj, lit), opaque, colourShader);
        HandleClose(g);
    }
    unsigned outlined = 0;
    // Every strip faces up: drawn without culling here, the columns and the
    // left edges must show on the device as well.
    RefState blend = RefFrameOp(7, 0);
    blend.cull = REF_CULL_NONE;
    for (TerrainChunk* chunk : t->chunkMgr.grid) {
        if (!chunk->debugModel)
            continue;
        ++outlined;
        GrModel* model = IGrModelResolve(chunk->debugModel);
        for (unsigned s = 0; s < model->m_submodel.Count(); ++s) {
            const RefColor c = RefFromArgb(s == 0 ? 0x6000FF00u : 0x600F0FFFu);
            auto flat = [&](const RefVec3&, const RefVec3&, double* v) {
                v[0] = c.r;
                v[1] = c.g;
                v[2] = c.b;
                v[3] = c.a;
            };
            reference.Draw(MeshRefTriangles(model->m_submodel[s].geoset->m_data, viewProj, flat), blend, colourShader);
        }
    }
    EXPECT_GE(outlined, 4u);
    const std::string refPath = TestBmpPath("terrain_mesh_ref.bmp");
    if (!refPath.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(refPath, reference.pixels.data(), MESH_SIDE, MESH_SIDE));
    }
    const RefComparison c = RefCompare(reference, m_pixels.data());
    EXPECT_TRUE(c.Passed()) << c.Describe();
    // The comparison skips the strips' thin lines: the column strip of
    // chunk column 1 (world x 4608) must show down the picture.
    const int column = (int)lroundf((3072.0f + 16 * 96 - (MESH_WORLD / 2 - MESH_HALF)) / (2 * MESH_HALF) * MESH_SIDE);
    unsigned blue = 0;
    for (unsigned y = 0; y < MESH_SIDE; ++y) {
        bool hit = false;
        for (int x = column - 1; x <= column + 1; ++x) {
            const uint32_t p = m_pixels[y * MESH_SIDE + x];
            hit |= (int)(p & 0xFF) > (int)((p >> 16) & 0xFF) + 30;
        }
        blue += hit;
    }
    EXPECT_GT(blue, MESH_SIDE / 2);
    MapToggleTerrainDebug();
}

}  // namespace
