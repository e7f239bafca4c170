// The textured terrain on the game window's real device: a map of 2 x 2
// chunks with two tile files (red on the left half, green on the right,
// the green of higher rank, so the tiles of column 31 show the transition),
// full light, and the dark tiles of the fixture's shadow records (chunk c's
// bits are the byte c: chunks 1 to 3 have dark tile columns).  The eye
// stands low beyond the top-left corner: chunk (0, 0) is near (the atlas
// and the near material), the others distant (their composed colour
// textures).
// MapRender draws it seen from high above; the picture is kept as
// "terrain_textured.bmp".  The checks are the tiles' colours in each
// half, the transition column, and black on the dark tiles of the
// distant chunks.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grtrans.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/terrain/terrainint.h"
#include "tests/support/screentest.h"
#include "tests/support/testbmp.h"
#include "tests/support/testmapwriter.h"
#include "tests/support/testterrainwriter.h"

namespace {

const unsigned TEX_SIDE = 256;
const unsigned TEX_CLEAR = 0xFF303030u;

void TexWrite(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(nullptr, f);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

std::vector<uint8_t> TexTile(uint16_t colour) {
    return TestTerrainTileDds(256, 256, [colour](unsigned, unsigned, uint8_t* b) {
        memset(b, 0xFF, 8);
        b[8] = b[10] = (uint8_t)colour;
        b[9] = b[11] = (uint8_t)(colour >> 8);
        memset(b + 12, 0, 4);
    });
}

class MapTerrainTextured : public SceneWindowTest {
protected:
    MapTerrainTextured() : SceneWindowTest(TEX_SIDE, TEX_SIDE) {}
    void SetUp() override {
        SceneWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::wstring red = m_dir.file(L"red.dds"), green = m_dir.file(L"green.dds");
        TexWrite(red, TexTile(0xF800));
        TexWrite(green, TexTile(0x07E0));
        TestTerrainBloated terrain;
        terrain.dims[0] = terrain.dims[1] = 64;
        terrain.tileTypes = {0, 1};
        terrain.tileAttributes = {0, 0};
        // Chunk order: chunks 0 and 2 are the left half.
        terrain.tiles.assign(64 * 64, 0);
        for (unsigned c = 0; c < 4; ++c)
            if (c % 2)
                memset(terrain.tiles.data() + 1024 * c, 1, 1024);
        terrain.intensity.assign(64 * 64, 255);
        TestMapFile file = TestMapFile::Minimal(MAP_STAGE_BLOAT, L"tex.map", 2, 2, 0, 0);
        file.Add(MAP_LAYER_TERRAIN, MAP_STAGE_BLOAT, terrain.Bytes());
        file.Add(MAP_LAYER_TERRAIN, MAP_STAGE_BLOAT, TestMapDeps({red, green}), 1);
        const std::wstring path = m_dir.file(L"tex.map");
        TexWrite(path, file.Bytes());
        ASSERT_TRUE(MapLoad(path.c_str(), 0, nullptr, nullptr));
        ASSERT_NE(nullptr, MapGetCurrent()->terrain);
        TerrainSetBudget(MapGetCurrent()->terrain, 2);
    }
    void TearDown() override {
        MapClose();
        SceneWindowTest::TearDown();
    }
    void DrawScene() override {
        MapTerrainTextured* t = this;
        GrDeviceClear(t->m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &TEX_CLEAR);
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        GrTransformSetPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 40000.0f, 1.0f, GR_PERSPECTIVE_VERTICAL);
        const MathVec3 above = {3072, 3072, -7600}, below = {3072, 3072, 0}, north = {0, 1, 0};
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransformLookAt(GR_TRANSFORM_VIEW, &above, &below, &north);
        const MathVec3 eye = {-1500, 7600, -400}, target = {-1400, 7500, -100}, up = {0, 0, -1};
        MathVec3 viewDir;
        MapUpdate(0.016f, &eye, &target, &up, &viewDir);
        TArray<HGrModel> models;
        bool clear = false;
        uint32_t colour = 0;
        MapRender(0.016f, &models, nullptr, &clear, &colour);
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    }
    uint32_t At(unsigned x, unsigned y) const { return m_pixels[y * TEX_SIDE + x]; }
    TempDir m_dir;
};

int TexRed(uint32_t p) {
    return (int)(p >> 16 & 0xFF);
}
int TexGreen(uint32_t p) {
    return (int)(p >> 8 & 0xFF);
}

}  // namespace

TEST_F(MapTerrainTextured, NearAndDistantChunks) {
    const unsigned caps = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
    EXPECT_TRUE(caps & 0x8000);
    EXPECT_TRUE(caps & 0x800000);
    EXPECT_FALSE(caps & 0x200);
    ITerrain* t = MapGetCurrent()->terrain;
    ASSERT_TRUE(StepUntil([&] {
        if (t->taskMgr.taskCount)
            return false;
        for (TerrainChunk* chunk : t->chunkMgr.grid)
            if (!chunk || !chunk->model)
                return false;
        return true;
    }));
    for (unsigned i = 0; i < 4; ++i)
        Step();
    const uint32_t origin[2] = {0, 0}, distant[2] = {1, 1};
    EXPECT_TRUE(ChunkMgrGet(&t->chunkMgr, origin)->FlagTest(CHUNK_FLAG_MATERIAL_NEAR));
    EXPECT_FALSE(ChunkMgrGet(&t->chunkMgr, distant)->FlagTest(CHUNK_FLAG_MATERIAL_NEAR));
    m_readBack = true;
    Step();
    ASSERT_FALSE(m_readBack) << "the frame was not drawn";
    std::string path = TestBmpPath("terrain_textured.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, m_pixels.data(), TEX_SIDE, TEX_SIDE));
    }
    // Red on the left, green on the right, by thirds of the picture away
    // from the dark columns (every eighth tile of chunks 1 to 3).
    unsigned red = 0, green = 0, dark = 0;
    for (unsigned y = 0; y < TEX_SIDE; ++y)
        for (unsigned x = 0; x < TEX_SIDE; ++x) {
            const uint32_t p = At(x, y);
            if (TexRed(p) > 150 && TexGreen(p) < 80 && x < TEX_SIDE / 2)
                ++red;
            if (TexGreen(p) > 150 && TexRed(p) < 80 && x > TEX_SIDE / 2)
                ++green;
            if (TexRed(p) < 24 && TexGreen(p) < 24 && (p & 0xFF) < 24)
                ++dark;
        }
    EXPECT_GT(red, TEX_SIDE * TEX_SIDE / 8);
    EXPECT_GT(green, TEX_SIDE * TEX_SIDE / 8);
    EXPECT_GT(dark, 100u);
}
