// The terrain's work seen from above on the game window's real device: a
// map of 24 x 24 chunks with its flat terrain, stepped by MapUpdate after a
// teleport and eight updates walking east, half a chunk each.  A frame
// whose visibility was recast does no terrain work, so each walking update
// is the frame that moves the eye and the frame after it.  The test then
// draws one square per chunk record of the active rectangle, coloured by
// its state (queued, built, awaiting install, installed), checks the
// colour at every chunk's centre and keeps the picture as
// "terrain_work.bmp".  The terrain's own pixels come with its texturing.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/frame/frame.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtrans.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/terrain/terrainint.h"
#include "tests/support/screentest.h"
#include "tests/support/testbmp.h"
#include "tests/support/testmapwriter.h"

namespace {

const unsigned SCREEN_SIDE = 480, SCREEN_CHUNKS = 24;
const unsigned SCREEN_CLEAR = 0xFF303030u;
enum { WORK_QUEUED, WORK_BUILT, WORK_AWAITING, WORK_INSTALLED, WORK_STATES };
const uint32_t kWorkColours[WORK_STATES] = {0xFF2040FFu, 0xFFFFFF00u, 0xFFFF8000u, 0xFF00C000u};

unsigned WorkState(const TerrainChunk* chunk) {
    if (!ChunkIsBuilt(chunk))
        return WORK_QUEUED;
    if (chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL))
        return WORK_AWAITING;
    // Installed: its geoset was made and handed over (the model itself
    // waits for the chunk's material).
    return chunk->geoset || chunk->nextGeoset ? WORK_INSTALLED : WORK_BUILT;
}

class MapTerrainScreen : public SceneWindowTest {
protected:
    MapTerrainScreen() : SceneWindowTest(SCREEN_SIDE, SCREEN_SIDE) {}
    void SetUp() override {
        SceneWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        TestMapFile file = TestMapFile::Minimal(MAP_STAGE_BLOAT, L"walk.map", SCREEN_CHUNKS, SCREEN_CHUNKS, 0, 0);
        const std::wstring path = m_dir.file(L"walk.map");
        ASSERT_TRUE(file.WriteTo(path));
        ASSERT_TRUE(MapLoad(path.c_str(), 0, nullptr, nullptr));
        ASSERT_NE(nullptr, MapGetCurrent()->terrain);
    }
    void TearDown() override {
        HandleCloseSafe(m_model);
        for (HGrMaterial m : m_materials)
            HandleCloseSafe(m);
        MapClose();
        SceneWindowTest::TearDown();
    }
    // The eye at fractional chunk coordinates, 500 units above the ground.
    static void Update(float cx, float cy) {
        const float side = 3072.0f * SCREEN_CHUNKS;
        const MathVec3 eye = {3072.0f * cx, side - 3072.0f * cy, -600}, target = {eye.x + 1000, eye.y, -100},
                       up = {0, 0, -1};
        MathVec3 dir;
        MapUpdate(0.016f, &eye, &target, &up, &dir);
    }
    // One square per chunk record, inset, between z 0.4 and 0.6.
    void BuildSquares(ITerrain* t) {
        for (unsigned k = 0; k < WORK_STATES; ++k)
            m_materials[k] = GrMaterialCreateSolidEx(&kWorkColours[k], GR_MATERIAL_DISABLE_CULLING, 0);
        std::vector<HGrGeoset> geosets;
        std::vector<HGrMaterial> materials;
        for (uint32_t y = 0; y < t->gridDims[1]; ++y)
            for (uint32_t x = 0; x < t->gridDims[0]; ++x) {
                const uint32_t c[2] = {x, y};
                TerrainChunk* chunk = ChunkMgrGet(&t->chunkMgr, c);
                if (!chunk)
                    continue;
                const float x0 = t->mapRect[0] + 3072.0f * x, y1 = t->mapRect[3] - 3072.0f * y, inset = 500;
                const MathVec3 lo = {x0 + inset, y1 - 3072.0f + inset, 0.4f}, hi = {x0 + 3072 - inset, y1 - inset, 0.6f};
                geosets.push_back(GrBuildBoxGeoset(&lo, &hi));
                materials.push_back(m_materials[WorkState(chunk)]);
                ++m_count[WorkState(chunk)];
            }
        ASSERT_FALSE(geosets.empty());
        m_model = GrModelCreate((unsigned)geosets.size(), reinterpret_cast<const void* const*>(geosets.data()),
                                materials.data(), nullptr, nullptr);
        for (HGrGeoset g : geosets)
            HandleClose(g);
        ASSERT_NE(nullptr, m_model);
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        GrModelStoreWorldTransform(m_model, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
    void DrawScene() override {
        MapTerrainScreen* t = this;
        GrDeviceClear(t->m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &SCREEN_CLEAR);
        if (!t->m_model)
            return;
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
        const float side = 3072.0f * SCREEN_CHUNKS;
        const GrRect whole = {0, 0, side, side};
        GrTransformOrtho(GR_TRANSFORM_PROJECTION, &whole, 1.0f);
        GrModelBindTransforms(1, &t->m_model);
        GrDeviceRenderModels(nullptr, 1, &t->m_model, 0);
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    }
    TempDir m_dir;
    HGrModel m_model = nullptr;
    HGrMaterial m_materials[WORK_STATES] = {};
    unsigned m_count[WORK_STATES] = {};
};

TEST_F(MapTerrainScreen, WorkAfterATeleportAndAWalk) {
    ITerrain* t = MapGetCurrent()->terrain;
    Update(6.25f, 11.6f);           // from the terrain's starting eye: a teleport
    EXPECT_EQ(0u, t->taskMgr.taskCount);
    for (unsigned i = 1; i <= 8; ++i) {
        Update(6.25f + 0.5f * i, 11.6f);
        Update(6.25f + 0.5f * i, 11.6f);
    }
    const uint32_t* r = t->updateMgr.activeRect;
    EXPECT_EQ(2u, r[0]);
    EXPECT_EQ(19u, r[2]);
    EXPECT_EQ(3u, r[1]);
    EXPECT_EQ(20u, r[3]);
    BuildSquares(t);
    EXPECT_GT(m_count[WORK_QUEUED], 0u);
    EXPECT_GT(m_count[WORK_AWAITING], 0u);
    EXPECT_GT(m_count[WORK_INSTALLED], 0u);
    // The new columns at the east are the ones still queued.
    const uint32_t east[2] = {18, 11}, west[2] = {2, 11};
    EXPECT_EQ((unsigned)WORK_QUEUED, WorkState(ChunkMgrGet(&t->chunkMgr, east)));
    EXPECT_EQ((unsigned)WORK_INSTALLED, WorkState(ChunkMgrGet(&t->chunkMgr, west)));

    // The squares' single-colour materials load behind the first frames.
    for (unsigned i = 0; i < 4; ++i)
        Step();
    m_readBack = true;
    Step();
    ASSERT_FALSE(m_readBack) << "the frame was not drawn";
    std::string path = TestBmpPath("terrain_work.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, m_pixels.data(), SCREEN_SIDE, SCREEN_SIDE));
    }
    const unsigned cell = SCREEN_SIDE / SCREEN_CHUNKS;
    for (uint32_t y = 0; y < SCREEN_CHUNKS; ++y)
        for (uint32_t x = 0; x < SCREEN_CHUNKS; ++x) {
            const uint32_t c[2] = {x, y};
            TerrainChunk* chunk = ChunkMgrGet(&t->chunkMgr, c);
            const uint32_t want = chunk ? kWorkColours[WorkState(chunk)] : SCREEN_CLEAR;
            const uint32_t got = m_pixels[(y * cell + cell / 2) * SCREEN_SIDE + x * cell + cell / 2];
            // Colours go through the device's conversions: a step or two.
            EXPECT_TRUE(TestColourNear(want, got, 2)) << x << "," << y << std::hex << " want " << want << " got " << got;
        }
}

}  // namespace
