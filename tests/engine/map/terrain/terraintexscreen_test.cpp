// The textured terrain on the game window's real device: a map of 2 x 2
// chunks with two tile files (red on the left half, green on the right,
// the green of higher rank, so the tiles of column 31 show the transition),
// full light, and the dark tiles of the fixture's shadow records (chunk c's
// bits are the byte c: chunks 1 to 3 have dark tile columns).  The eye
// stands low beyond the top-left corner: chunk (0, 0) is near (the atlas
// and the near material), the others distant (their composed colour
// textures).
// MapRender draws the middle of the map seen straight down at 10 units a
// pixel, so the light maps are magnified; the picture is kept as
// "terrain_textured.bmp" and compared with a software reference drawn from
// the chunks' own triangles and texture coordinates, whose textures are
// made here from the tile pieces' colours (the atlas at its level 4, the
// distant chunks' composed colour levels, sampled between the two levels
// of the pixel's footprint) and from the dark-tile bits (the light maps).
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/terrain/terrainint.h"
#include "engine/map/water/water.h"
#include "tests/engine/gr/dx9/dx9ref.h"
#include "tests/support/screentest.h"
#include "tests/support/testbmp.h"
#include "tests/support/testmapwriter.h"
#include "tests/support/testterrainwriter.h"

namespace {

const unsigned TEX_SIDE = 256;
const uint32_t TEX_CLEAR = 0xFF303030u;
const uint32_t TEX_RED = 0xFFFF0000u, TEX_GREEN = 0xFF00FF00u;
// The view: the middle of the map seen straight down in perspective; the
// ground (z -100, 2500 below the eye) is parallel to the picture, so every
// pixel covers 10 units.
const double TEX_CENTRE = 3072, TEX_HALF = 1280, TEX_FAR = 8000, TEX_EYE_Z = -2600;
const double TEX_FAR_HALF = TEX_HALF * TEX_FAR / (-100 - TEX_EYE_Z);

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

// ---- what the map shows, tile by tile (map tile coordinates, row 0 on top) ----

// The left half is red but for column 31, whose right corners are green:
// the green pieces are opaque, so the transition tiles show green.
uint32_t TexTileColour(int tx, int ty) {
    (void)ty;
    return tx < 31 ? TEX_RED : TEX_GREEN;
}

// Chunk c's dark-tile bits are the byte c in every byte, most significant
// bit first.
bool TexTileDark(int tx, int ty) {
    const unsigned chunk = (unsigned)(ty / 32 * 2 + tx / 32);
    return (chunk >> (7 - tx % 8)) & 1;
}

// The light map of chunk (cx, cy) at texture level L: 8 >> L texels a tile,
// colour the (black) shadow colour, alpha the darkness; clamped at its
// edges, as the materials sample it.
RefTexture TexLightMap(int cx, int cy, int level) {
    RefTexture t;
    t.width = t.height = 256u >> level;
    const unsigned per = 8u >> level;
    t.texels.resize((size_t)t.width * t.height);
    for (unsigned y = 0; y < t.height; ++y)
        for (unsigned x = 0; x < t.width; ++x)
            t.texels[(size_t)y * t.width + x] =
                TexTileDark(32 * cx + (int)(x / per), 32 * cy + (int)(y / per)) ? 0xFF000000u : 0;
    t.clampU = t.clampV = true;
    return t;
}

// A level of a distant chunk's colour texture of the given side: the tile
// colours, averaged where a texel covers several tiles.
RefTexture TexColourLevel(int cx, int cy, unsigned side) {
    RefTexture t;
    t.width = t.height = side;
    t.texels.resize((size_t)side * side);
    const unsigned span = side >= 32 ? 1 : 32 / side;
    for (unsigned y = 0; y < side; ++y)
        for (unsigned x = 0; x < side; ++x) {
            double r = 0, g = 0, b = 0;
            for (unsigned j = 0; j < span; ++j)
                for (unsigned i = 0; i < span; ++i) {
                    const unsigned tx = side >= 32 ? x * 32 / side : x * span + i;
                    const unsigned ty = side >= 32 ? y * 32 / side : y * span + j;
                    const RefColor c = RefFromArgb(TexTileColour(32 * cx + (int)tx, 32 * cy + (int)ty));
                    r += c.r;
                    g += c.g;
                    b += c.b;
                }
            const double n = span * span;
            t.texels[(size_t)y * side + x] = RefToArgb({r / n, g / n, b / n, 1});
        }
    t.clampU = t.clampV = true;
    return t;
}

// The tile atlas at its level 4 (32 x 32 texels): 2 x 2 slots of 16, the
// blank slot 0, tile 0 (red) in slot 1, tile 1 (green) in slot 2.  Each
// quadrant is sampled 8.5 texels of level 0 inside its edges, so up to
// level 4 no sample reaches another slot.
RefTexture TexAtlas() {
    RefTexture t;
    t.width = t.height = 32;
    t.texels.resize(32 * 32);
    for (unsigned y = 0; y < 32; ++y)
        for (unsigned x = 0; x < 32; ++x) {
            const unsigned slot = (y / 16) * 2 + x / 16;
            t.texels[y * 32 + x] = slot == 1 ? TEX_RED : slot == 2 ? TEX_GREEN : 0;
        }
    return t;
}

RefColor TexOver(const RefColor& under, const RefColor& layer) {
    return {under.r + layer.a * (layer.r - under.r), under.g + layer.a * (layer.g - under.g),
            under.b + layer.a * (layer.b - under.b), 1};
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
        // The picture is the ground's: no water (the default environment's
        // would lie at height 0).
        WaterDestroy(MapGetCurrent()->water);
        MapGetCurrent()->water = nullptr;
        TerrainSetBudget(MapGetCurrent()->terrain, 2);
    }
    void TearDown() override {
        MapClose();
        SceneWindowTest::TearDown();
    }
    static RefMatrix RefCamera() {
        return RefMul(RefLookAt({TEX_CENTRE, TEX_CENTRE, TEX_EYE_Z}, {TEX_CENTRE, TEX_CENTRE, 0}, {0, 1, 0}),
                      RefPerspective(-TEX_FAR_HALF, -TEX_FAR_HALF, TEX_FAR_HALF, TEX_FAR_HALF, TEX_FAR));
    }
    void DrawScene() override {
        MapTerrainTextured* t = this;
        GrDeviceClear(t->m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &TEX_CLEAR);
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        const GrRect rect = {(float)-TEX_FAR_HALF, (float)-TEX_FAR_HALF, (float)TEX_FAR_HALF, (float)TEX_FAR_HALF};
        GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformFrustum(GR_TRANSFORM_PROJECTION, &rect, (float)TEX_FAR);
        const MathVec3 above = {(float)TEX_CENTRE, (float)TEX_CENTRE, (float)TEX_EYE_Z},
                       below = {(float)TEX_CENTRE, (float)TEX_CENTRE, 0}, north = {0, 1, 0};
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
    TempDir m_dir;
};

// The chunk's drawn triangles with their coordinate sets as outputs (near
// vertices: four sets, distant ones: one).
std::vector<RefVertex> TexRefTriangles(TerrainChunk* chunk, const RefMatrix& viewProj) {
    std::vector<RefVertex> out;
    GrModel* model = IGrModelResolve(chunk->model);
    GrGeosetData* data = model->m_submodel[0].geoset->m_data;
    const unsigned sets = data->m_vertexSize == sizeof(TerrainNearVertex) ? 4 : 1;
    EXPECT_EQ(sets == 4 ? sizeof(TerrainNearVertex) : sizeof(TerrainFarVertex), data->m_vertexSize);
    const uint8_t* bytes = data->m_vertex.Ptr();
    for (unsigned k = 0; k < data->m_index.Count(); ++k) {
        const float* f = reinterpret_cast<const float*>(bytes + data->m_index[k] * data->m_vertexSize);
        RefVertex v = {};
        v.clip = RefTransform({f[0], f[1], f[2], 1}, viewProj);
        for (unsigned i = 0; i < 2 * sets; ++i)
            v.v[i] = f[6 + i];
        out.push_back(v);
    }
    return out;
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

    // The reference: near chunks lay the three atlas layers by their alpha
    // under the light map; distant chunks put the light map over their
    // colour texture, taken between the two levels of a pixel's footprint.
    const RefMatrix viewProj = RefCamera();
    RefTarget reference(TEX_SIDE, TEX_SIDE, TEX_CLEAR);
    const RefState opaque = RefFrameOp(0, 0);
    const RefTexture atlas = TexAtlas();
    const double unitsPerPixel = 2 * TEX_HALF / TEX_SIDE;
    double widestTexel = 0;
    unsigned nearChunks = 0, distantChunks = 0;
    for (uint32_t cy = 0; cy < 2; ++cy)
        for (uint32_t cx = 0; cx < 2; ++cx) {
            const uint32_t coord[2] = {cx, cy};
            TerrainChunk* chunk = ChunkMgrGet(&t->chunkMgr, coord);
            ASSERT_TRUE(chunk && chunk->model);
            const int level = chunk->texLodLevel;
            ASSERT_TRUE(level >= 0 && level <= 3);
            if (chunk->FlagTest(CHUNK_FLAG_MATERIAL_NEAR)) {
                ++nearChunks;
                const RefTexture light = TexLightMap((int)cx, (int)cy, level);
                reference.Draw(TexRefTriangles(chunk, viewProj), opaque, [&](const double* v) {
                    RefColor c = atlas.Sample(v[0], v[1]);
                    c = TexOver(c, atlas.Sample(v[2], v[3]));
                    c = TexOver(c, atlas.Sample(v[4], v[5]));
                    return TexOver(c, light.Sample(v[6], v[7]));
                });
                continue;
            }
            ++distantChunks;
            const RefTexture light = TexLightMap((int)cx, (int)cy, level);
            const unsigned side = 1024u >> level;
            const double lod = std::max(0.0, log2(unitsPerPixel * side / 3072.0));
            const unsigned lo = (unsigned)floor(lod);
            const double frac = lod - lo;
            const RefTexture fine = TexColourLevel((int)cx, (int)cy, side >> lo);
            const RefTexture coarse = TexColourLevel((int)cx, (int)cy, std::max(1u, side >> (lo + 1)));
            widestTexel = std::max(widestTexel, 3072.0 / coarse.width);
            reference.Draw(TexRefTriangles(chunk, viewProj), opaque, [&](const double* v) {
                const RefColor a = fine.Sample(v[0], v[1]), b = coarse.Sample(v[0], v[1]);
                const RefColor c = {a.r + frac * (b.r - a.r), a.g + frac * (b.g - a.g), a.b + frac * (b.b - a.b), 1};
                return TexOver(c, light.Sample(v[0], v[1]));
            });
        }
    EXPECT_EQ(1u, nearChunks);
    EXPECT_EQ(3u, distantChunks);
    // Where the tile colour changes within a pixel's footprint in the
    // coarser colour level, the device's blend of the two levels decides:
    // such pixels are left out as edges are.
    const double reach = widestTexel + 1.5 * unitsPerPixel;
    unsigned seam = 0;
    auto colourAt = [](double x, double y) {
        const int tx = std::min(63, std::max(0, (int)floor(x / 96))), ty = std::min(63, std::max(0, (int)floor((6144 - y) / 96)));
        return TexTileColour(tx, ty);
    };
    for (unsigned py = 0; py < TEX_SIDE; ++py)
        for (unsigned px = 0; px < TEX_SIDE; ++px) {
            const double x = TEX_CENTRE - TEX_HALF + px * unitsPerPixel, y = TEX_CENTRE + TEX_HALF - py * unitsPerPixel;
            const uint32_t here = colourAt(x, y);
            bool changes = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    changes |= colourAt(x + dx * reach, y + dy * reach) != here;
            if (changes && !reference.nearEdge[py * TEX_SIDE + px]) {
                reference.nearEdge[py * TEX_SIDE + px] = 1;
                ++seam;
            }
        }
    EXPECT_LT(seam, TEX_SIDE * TEX_SIDE / 20);
    const std::string refPath = TestBmpPath("terrain_textured_ref.bmp");
    if (!refPath.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(refPath, reference.pixels.data(), TEX_SIDE, TEX_SIDE));
    }
    const RefComparison c = RefCompare(reference, m_pixels.data());
    EXPECT_TRUE(c.Passed()) << c.Describe();
    EXPECT_GT(c.compared, TEX_SIDE * TEX_SIDE / 3);

    // The picture holds what it is about: red and green ground, the dark
    // tile columns, and the transition column green in the near chunk too.
    unsigned red = 0, green = 0, dark = 0;
    for (uint32_t p : m_pixels) {
        red += p == TEX_RED || (((p >> 16) & 0xFF) > 240 && ((p >> 8) & 0xFF) < 16);
        green += ((p >> 8) & 0xFF) > 240 && ((p >> 16) & 0xFF) < 16;
        dark += (p & 0xFFFFFF) < 0x101010;
    }
    EXPECT_GT(red, TEX_SIDE * TEX_SIDE / 8);
    EXPECT_GT(green, TEX_SIDE * TEX_SIDE / 8);
    EXPECT_GT(dark, 1000u);
    // World x 3000 (tile column 31), y 3500 (chunk 0): pixel column 121.
    const uint32_t transition = m_pixels[(size_t)(TEX_SIDE / 2 - 43) * TEX_SIDE + 121];
    EXPECT_GT((int)((transition >> 8) & 0xFF), 240) << std::hex << transition;
}
