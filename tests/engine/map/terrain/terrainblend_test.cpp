// Terrain texture blending and light maps: corner-order codes by the five
// steps, the layers of a tile (one for equal corners, a group's corner
// piece, the variant and its generator draw), a distant chunk's colour
// texture composed from the tiles' pieces with its mip levels, vertex
// intensities, the integer rasteriser, dark tiles and shadow samples, the
// light map's blocks, and the texturing state's values.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grimage.h"
#include "engine/map/terrain/terrainint.h"
#include "tests/support/testsupport.h"

namespace {

struct BlendTerrain {
    ITerrain* t;
    BlendTerrain() {
        const float rect[4] = {0, 0, 3072, 3072};
        t = TerrainCreate(rect, 0);
    }
    ~BlendTerrain() { TerrainDestroy(t); }
    uint8_t& Tile(uint32_t x, uint32_t y) { return *static_cast<uint8_t*>(TerrainBlockGridAt(&t->mapMgr.tileMap, x, y)); }
    uint8_t& Intensity(uint32_t x, uint32_t y) {
        return *static_cast<uint8_t*>(TerrainBlockGridAt(&t->mapMgr.intensity, x, y));
    }
    // A Texture task for chunk (0, 0) at the head of its queue, at the
    // given texture level.
    TerrainChunk* TextureTask(int level, bool nearChunk = false) {
        const uint32_t c[2] = {0, 0};
        TerrainChunk* chunk = ChunkMgrAcquire(&t->chunkMgr, c);
        ChunkSetPosition(chunk, c, t->mapRect);
        chunk->flags |= CHUNK_FLAG_BUILT | (nearChunk ? (uint32_t)CHUNK_FLAG_NEAR : 0u);
        chunk->texLodLevel = level;
        TaskMgrAdd(&t->taskMgr, TASK_TEXTURE, 1, c);
        TaskMgrBestPriority(&t->taskMgr);
        return chunk;
    }
    ITerrain::TextureTask* Head() { return TerrainUpdateTextureHead(t); }
};

// A tile whose low-detail image is one opaque colour.
void BlendUniformLow(TerrainTile* tile, uint16_t colour) {
    GrImageFree(tile->loImage);
    tile->loImage = GrImageAlloc(GR_FORMAT_DXT3, Coord2u{128, 128}, TILE_LEVELS, nullptr);
    for (unsigned l = 0; l < TILE_LEVELS; ++l) {
        const unsigned n = (32 >> l) * (32 >> l);
        uint8_t* p = static_cast<uint8_t*>(tile->loImage[l]);
        for (unsigned b = 0; b < n; ++b, p += 16) {
            memset(p, 0xFF, 8);
            p[8] = p[10] = (uint8_t)colour;
            p[9] = p[11] = (uint8_t)(colour >> 8);
            memset(p + 12, 0, 4);
        }
    }
}

uint16_t BlendColour0(const uint8_t* dxt1) {
    return (uint16_t)(dxt1[0] | dxt1[1] << 8);
}

}  // namespace

TEST(MapTerrainBlend, CornerOrderCodes) {
    const struct {
        unsigned t[4];
        unsigned code;
    } cases[] = {
        {{5, 5, 9, 9}, 0xE4},
        {{9, 1, 5, 3}, 0x2D},
        {{4, 4, 4, 4}, 0xE4},
        {{3, 2, 1, 0}, 0x1B},
    };
    for (const auto& k : cases)
        EXPECT_EQ(k.code, TerrainCornerOrderCode(k.t)) << k.t[0] << k.t[1] << k.t[2] << k.t[3];
}

// Near tiles: equal corners give the base alone; ranks (5, 5, 9, 9) add
// corner 2's tile with piece 12 (quadrant 0, unturned); a variation fixes
// the base quadrant and the generator still draws once.
TEST(MapTerrainBlend, NearLayers) {
    BlendTerrain h;
    const wchar_t* names[2] = {L"Z:\\no\\a.dds", L"Z:\\no\\b.dds"};
    TerrainSetTileTextures(h.t, 2, names);
    const uint8_t types[2] = {5, 9};
    TerrainMapSetTileTypes(&h.t->mapMgr, 2, types);
    TerrainTexMgr* tex = &h.t->texMgr;
    const TerrainAtlas& a = tex->atlas;
    TerrainNearVertex v[4];

    const uint8_t mixed[4] = {0, 0, 1, 1};
    const unsigned ranks[4] = {5, 5, 9, 9};
    TerrainTexSeedChunk(tex, 7);
    TerrainBlendHiTile(tex, h.t, mixed, TerrainCornerOrderCode(ranks), 2, v);
    const float* b = tex->tileList[1]->atlasPos;
    EXPECT_FLOAT_EQ(a.quadOrigin[0][0] + b[0], v[0].uv[1][0]);
    EXPECT_FLOAT_EQ(a.quadOrigin[0][1] + b[1], v[0].uv[1][1]);
    EXPECT_FLOAT_EQ(a.quadOrigin[0][0] + b[0] + a.quadExtent[0], v[3].uv[1][0]);
    const float* base = tex->tileList[0]->atlasPos;
    EXPECT_FLOAT_EQ(a.quadOrigin[2][0] + base[0], v[0].uv[0][0]);      // variation 2: quadrant 2
    EXPECT_FLOAT_EQ(a.quadOrigin[2][1] + base[1], v[0].uv[0][1]);
    EXPECT_EQ(a.blankCenter[0], v[0].uv[2][0]);
    // One draw per tile whatever the variation.
    CRandomPm ref;
    RandInit(&ref, 7);
    RandNext(&ref);
    EXPECT_EQ(ref.m_state, tex->random.m_state);

    const uint8_t same[4] = {1, 1, 1, 1};
    const unsigned equal[4] = {9, 9, 9, 9};
    TerrainBlendHiTile(tex, h.t, same, TerrainCornerOrderCode(equal), 0, v);
    const unsigned d = RandNext(&ref) & 3;
    EXPECT_FLOAT_EQ(a.quadOrigin[d][0] + b[0], v[0].uv[0][0]);
    for (unsigned l = 1; l < 3; ++l)
        EXPECT_EQ(a.blankCenter[0] + a.texelUV[0], v[1].uv[l][0]);
}

// A distant chunk at texture level 3 (128 x 128, one block per tile): tile
// A left of column 16, tile B (higher rank) from it; the tiles of column 15
// show B's right-edge piece, opaque.  The mip levels follow.
TEST(MapTerrainBlend, DistantColourTexture) {
    AssertCapture asserts;
    BlendTerrain h;
    const wchar_t* names[2] = {L"Z:\\no\\a.dds", L"Z:\\no\\b.dds"};
    TerrainSetTileTextures(h.t, 2, names);
    const uint8_t types[2] = {0, 1};
    TerrainMapSetTileTypes(&h.t->mapMgr, 2, types);
    TerrainTexMgr* tex = &h.t->texMgr;
    BlendUniformLow(tex->tileList[0], 0xF800);
    BlendUniformLow(tex->tileList[1], 0x001F);
    for (uint32_t y = 0; y <= 32; ++y)
        for (uint32_t x = 0; x <= 32; ++x)
            h.Tile(x, y) = x >= 16 ? 1 : 0;
    h.TextureTask(3);
    h.Head()->phase = 3;
    int64_t budget = 1000000;
    TerrainTexCornerOrder(h.t, h.Head()->coord);
    while (h.Head()->phase == 3)
        ASSERT_TRUE(TerrainBlendLoStep(h.t, &budget));
    EXPECT_EQ(4u, h.Head()->phase);
    ASSERT_NE(nullptr, tex->m_loResBuffer);
    const uint8_t* level0 = static_cast<const uint8_t*>(tex->m_loResBuffer[0]);
    for (unsigned x = 0; x < 32; ++x)
        EXPECT_EQ(x >= 15 ? 0x001F : 0xF800, BlendColour0(level0 + 8 * (5 * 32 + x))) << x;
    ASSERT_TRUE(TerrainBlendLoMips(h.t, &budget));
    EXPECT_EQ(5u, h.Head()->phase);
    const uint8_t* level1 = static_cast<const uint8_t*>(tex->m_loResBuffer[1]);
    EXPECT_EQ(0xF800, BlendColour0(level1));
    EXPECT_EQ(0x001F, BlendColour0(level1 + 8 * 15));
    TerrainTexFreeBuffers(tex);
    EXPECT_EQ(0u, asserts.count());
}

TEST(MapTerrainLight, FlatGroundIntensity) {
    BlendTerrain h;
    // The extra column and row as the import fills them: copies of the last
    // ones (a fresh terrain holds 0 there).
    for (uint32_t i = 0; i <= 32; ++i) {
        *TerrainHeightAt(&h.t->mapMgr.heights, 32, i) = *TerrainHeightAt(&h.t->mapMgr.heights, 31, i < 32 ? i : 31);
        *TerrainHeightAt(&h.t->mapMgr.heights, i, 32) = *TerrainHeightAt(&h.t->mapMgr.heights, i < 32 ? i : 31, 31);
    }
    const uint32_t rect[4] = {0, 0, 33, 33};
    TerrainIntensityUpdate(h.t, rect);
    for (uint32_t y = 0; y <= 32; y += 8)
        for (uint32_t x = 0; x <= 32; x += 8)
            EXPECT_EQ(251, h.Intensity(x, y)) << x << "," << y;
}

// Level 0 rasters a tile from its corners: i00 = i01 = 0, i10 = i11 = 255
// gives 0, 32, ... 223 along its top row; a dark tile is 0; the light map's
// blocks carry 255 - light with the shadow colour.
TEST(MapTerrainLight, RasterDarkTilesAndLightMap) {
    AssertCapture asserts;
    BlendTerrain h;
    for (uint32_t y = 0; y <= 32; ++y)
        for (uint32_t x = 0; x <= 32; ++x)
            h.Intensity(x, y) = x == 0 ? 0 : 255;
    h.t->mapMgr.shadows[0].darkTiles[4 * 3] = 0x80;          // tile (0, 3) dark
    TerrainTexMgr* tex = &h.t->texMgr;
    tex->shadowColor = 0x29252925;
    h.TextureTask(0, true);
    h.Head()->phase = 1;
    int64_t budget = 100000;
    ASSERT_TRUE(TerrainTexShadowStep(h.t, &budget));
    EXPECT_EQ(2u, h.Head()->phase);
    ASSERT_TRUE(TerrainTexLightStep(h.t, &budget));
    ASSERT_TRUE(TerrainTexLightStep(h.t, &budget));
    EXPECT_EQ(0x10000u, h.Head()->step);
    const uint8_t want[8] = {0, 32, 64, 96, 128, 159, 191, 223};
    EXPECT_EQ(0, memcmp(want, tex->rasterBuffer, 8));
    EXPECT_EQ(255, tex->rasterBuffer[8]);                    // tile (1, 0): all corners 255
    EXPECT_EQ(0, tex->rasterBuffer[24 * 256 + 4]);           // the dark tile
    EXPECT_EQ(255, tex->rasterBuffer[24 * 256 + 12]);
    // The compression step: budget below its cost waits.
    int64_t small = 999;
    EXPECT_FALSE(TerrainTexLightStep(h.t, &small));
    ASSERT_TRUE(TerrainTexLightStep(h.t, &budget));
    EXPECT_EQ(5u, h.Head()->phase);                          // near: straight to the materials
    ASSERT_NE(nullptr, tex->m_lightMap);
    const uint8_t* block = static_cast<const uint8_t*>(tex->m_lightMap[0]) + 16 * (64 * 7 + 4);  // tile (1, 3)
    EXPECT_EQ(0, block[0]);
    EXPECT_EQ(0, block[1]);
    const uint8_t* dark = static_cast<const uint8_t*>(tex->m_lightMap[0]) + 16 * (64 * 6 + 0);   // tile (0, 3)
    EXPECT_EQ(255, dark[0]);
    EXPECT_EQ(255, dark[1]);
    EXPECT_EQ(0x25, dark[8]);
    EXPECT_EQ(0x29, dark[9]);
    TerrainTexFreeBuffers(tex);
    EXPECT_EQ(0u, asserts.count());
}

// At level 3 a tile with 32 of its 64 samples set halves its texel; a
// chunk of dark tiles is all shadow.
TEST(MapTerrainLight, ShadowSamplesAndDarkChunks) {
    BlendTerrain h;
    for (uint32_t y = 0; y <= 32; ++y)
        for (uint32_t x = 0; x <= 32; ++x)
            h.Intensity(x, y) = 200;
    TerrainTexMgr* tex = &h.t->texMgr;
    h.TextureTask(3);
    h.Head()->phase = 2;
    memset(tex->shadowBuffer, 0, sizeof(tex->shadowBuffer));
    for (unsigned row = 8; row < 12; ++row)
        tex->shadowBuffer[row * 34 + 1] = 0xFF;              // tile (0, 0): four rows of eight
    int64_t budget = 100000;
    ASSERT_TRUE(TerrainTexLightStep(h.t, &budget));
    EXPECT_EQ(100, tex->rasterBuffer[0]);
    EXPECT_EQ(200, tex->rasterBuffer[1]);
    ASSERT_TRUE(TerrainTexLightStep(h.t, &budget));
    EXPECT_EQ(3u, h.Head()->phase);                          // distant: on to the colour blend
    TerrainTexFreeBuffers(tex);

    memset(h.t->mapMgr.shadows[0].darkTiles, 0xFF, TERRAIN_SHADOW_BLOCK);
    h.Head()->phase = 2;
    h.Head()->step = 0;
    ASSERT_TRUE(TerrainTexLightStep(h.t, &budget));
    ASSERT_TRUE(TerrainTexLightStep(h.t, &budget));
    ASSERT_NE(nullptr, tex->m_lightMap);
    for (unsigned b = 0; b < 64; ++b) {
        const uint8_t* block = static_cast<const uint8_t*>(tex->m_lightMap[0]) + 16 * b;
        ASSERT_EQ(255, block[0]);
        ASSERT_EQ(255, block[1]);
    }
    TerrainTexFreeBuffers(tex);
}

TEST(MapTerrainLight, StateValuesAndLightTextures) {
    AssertCapture asserts;
    BlendTerrain h;
    TerrainTexMgr* tex = &h.t->texMgr;
    TerrainSetShadowColor(tex, h.t, 0xFFFFFFFF);
    EXPECT_EQ(0x29252925u, tex->shadowColor);
    TerrainSetShadowColor(tex, h.t, 0x00141E0A);             // (20, 30, 10): below 0.15, unscaled
    EXPECT_EQ(0x10E110E1u, tex->shadowColor);
    TerrainSetLightAngle(tex, h.t, 0.0f);
    EXPECT_EQ(1.0f, tex->lightDir[0]);
    EXPECT_EQ(0.0f, tex->lightDir[2]);
    TerrainSetShinySurface(tex, h.t, nullptr, 0.5f, 0.0f, 1.0f, 0.0f);   // scale and height 0: no division
    EXPECT_EQ(0.0f, tex->shinyHeight);

    // Tiles outside the terrain (agent views) have no light texture.
    const uint32_t outside[2] = {32, 5};
    int level = 7;
    EXPECT_EQ(nullptr, TerrainGetLightTexture(h.t, outside, &level));
    EXPECT_EQ(0, level);
    const uint32_t inside[2] = {3, 5};
    EXPECT_EQ(nullptr, TerrainGetLightTexture(h.t, inside, &level));
    EXPECT_EQ(0u, asserts.count());
}

// Four tile types at one tile's corners would need four layers: the tile
// keeps three (the highest group is dropped, logged once), never an
// assertion.
TEST(MapTerrainBlend, MoreLayersThanTheChunksDraw) {
    AssertCapture asserts;
    BlendTerrain h;
    const wchar_t* names[4] = {L"Z:\\no\\a.dds", L"Z:\\no\\b.dds", L"Z:\\no\\c.dds", L"Z:\\no\\d.dds"};
    TerrainSetTileTextures(h.t, 4, names);
    const uint8_t types[4] = {0, 1, 2, 3};
    TerrainMapSetTileTypes(&h.t->mapMgr, 4, types);
    TerrainTexMgr* tex = &h.t->texMgr;
    const uint8_t ids[4] = {0, 1, 2, 3};
    const unsigned ranks[4] = {0, 1, 2, 3};
    TerrainNearVertex v[4];
    TerrainTexSeedChunk(tex, 1);
    TerrainBlendHiTile(tex, h.t, ids, TerrainCornerOrderCode(ranks), 1, v);
    // Layer 1: tile 1's piece 2 (O1), layer 2: tile 2's piece 4 (R1, turned).
    const TerrainAtlas& a = tex->atlas;
    EXPECT_FLOAT_EQ(a.quadOrigin[1][0] + tex->tileList[1]->atlasPos[0], v[0].uv[1][0]);
    EXPECT_FLOAT_EQ(a.quadOrigin[1][0] + tex->tileList[2]->atlasPos[0] + a.quadExtent[0], v[0].uv[2][0]);
    // An id beyond the tile list (damaged data) takes the first tile.
    const uint8_t beyond[4] = {9, 9, 9, 9};
    const unsigned flat[4] = {0, 0, 0, 0};
    TerrainBlendHiTile(tex, h.t, beyond, TerrainCornerOrderCode(flat), 1, v);
    EXPECT_FLOAT_EQ(a.quadOrigin[1][0] + tex->tileList[0]->atlasPos[0], v[0].uv[0][0]);
    EXPECT_EQ(0u, asserts.count());
}

// The shadow window of each level over texel (0, 0) of tile (1, 1) (its
// samples start at bit 16, row 16 of the buffer), intensity 200: level 0
// takes 3 x 3 samples weighted (1, 2, 1)^2 of 16, level 1 the 6 x 6 around
// its own 2 x 2 weighted (1, 1, 2, 2, 1, 1)^2 of 64, level 2 its own 4 x 4.
TEST(MapTerrainLight, ShadowWindowsByLevel) {
    const struct {
        int level;
        std::vector<std::pair<unsigned, unsigned>> samples;     // (x, y) in the buffer
        unsigned texel;                                         // raster index of the tile's texel (0, 0)
        uint8_t want;
    } cases[] = {
        {0, {{16, 16}}, 8 * 256 + 8, 150},                      // own sample: weight 4 of 16
        {0, {{15, 15}}, 8 * 256 + 8, 187},                      // a corner: weight 1 of 16
        {1, {{16, 16}, {17, 16}, {16, 17}, {17, 17}}, 4 * 128 + 4, 150},   // own 2 x 2: 16 of 64
        {1, {{14, 14}}, 4 * 128 + 4, 196},                      // the window's corner: 1 of 64
        {2, {{16, 16}, {17, 16}, {18, 16}, {19, 16}, {16, 17}, {17, 17}, {18, 17}, {19, 17}}, 2 * 64 + 2, 100},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.level);
        BlendTerrain h;
        for (uint32_t y = 0; y <= 32; ++y)
            for (uint32_t x = 0; x <= 32; ++x)
                h.Intensity(x, y) = 200;
        TerrainTexMgr* tex = &h.t->texMgr;
        h.TextureTask(k.level);
        h.Head()->phase = 2;
        memset(tex->shadowBuffer, 0, sizeof(tex->shadowBuffer));
        for (const auto& s : k.samples)
            tex->shadowBuffer[s.second * 34 + s.first / 8] |= (uint8_t)(0x80 >> (s.first % 8));
        int64_t budget = 100000;
        ASSERT_TRUE(TerrainTexLightStep(h.t, &budget));
        EXPECT_EQ(k.want, tex->rasterBuffer[k.texel]);
        TerrainTexFreeBuffers(tex);
    }
}
