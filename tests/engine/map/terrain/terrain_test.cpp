// The terrain record: the adjusted rectangle of TerrainCreate, a fresh
// terrain's tile map (flat ground to the extra row, one tile id, full
// intensity, one shared empty shadow mask), the preferences, chunk records
// recycled through the free list, the shared edge-node pool and scratch,
// the scratch stacks and the import's failure.
#include <gtest/gtest.h>

#include <vector>

#include "engine/map/services/msprogress.h"
#include "engine/map/terrain/terrainint.h"
#include "tests/support/testsupport.h"

namespace {

struct TerrainRecordHolder {
    ITerrain* terrain;
    explicit TerrainRecordHolder(const float rect[4], uint32_t flags = 0) : terrain(TerrainCreate(rect, flags)) {}
    ~TerrainRecordHolder() { TerrainDestroy(terrain); }
};

TEST(MapTerrain, CreateAdjustsTheRectangle) {
    struct {
        float width;
        uint32_t dims;
    } cases[] = {{100, 32}, {0, 64}, {3072, 32}, {3168, 64}, {3120, 32}, {3024, 32}, {9120, 96}};
    for (auto& k : cases) {
        const float rect[4] = {1000, -500, 1000 + k.width, -500 + k.width};
        TerrainRecordHolder h(rect);
        EXPECT_EQ(k.dims, h.terrain->dims[0]) << k.width;
        EXPECT_EQ(k.dims, h.terrain->dims[1]) << k.width;
        EXPECT_EQ(k.dims / 32, h.terrain->gridDims[0]);
        // Left and top edges kept, the others from the tiles.
        EXPECT_EQ(1000.0f, h.terrain->mapRect[0]);
        EXPECT_EQ(-500.0f + k.width, h.terrain->mapRect[3]);
        EXPECT_EQ(1000.0f + 96.0f * k.dims, h.terrain->mapRect[2]);
        EXPECT_EQ(-500.0f + k.width - 96.0f * k.dims, h.terrain->mapRect[1]);
    }
    const float rect[4] = {0, 0, 100, 100};
    TerrainRecordHolder h(rect);
    const float want[4] = {0, -2972, 3072, 100};
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(want[i], h.terrain->mapRect[i]) << i;

    AssertCapture asserts;
    const float huge[4] = {0, 0, 96.0f * 4200, 3072};
    TerrainRecordHolder big(huge);
    EXPECT_TRUE(asserts.saw("adjDims->x <= 4096"));
}

TEST(MapTerrain, FreshTerrain) {
    const float rect[4] = {-3072, -3072, 3072, 3072};
    TerrainRecordHolder h(rect);
    ITerrain* t = h.terrain;
    EXPECT_EQ((uint32_t)TERRAIN_TYPE_CLIENT, t->type);
    // Flat inside the dims; the extra column and row hold 0 until data
    // fills them.
    for (uint32_t y = 0; y <= 64; ++y)
        for (uint32_t x = 0; x <= 64; ++x)
            ASSERT_EQ(x < 64 && y < 64 ? TERRAIN_FLAT_HEIGHT : 0.0f, *TerrainHeightAt(&t->mapMgr.heights, x, y))
                << x << "," << y;
    // The chunks' altitude ranges cover their samples: the three chunks on
    // the extra column or row reach 0.
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(TERRAIN_FLAT_HEIGHT, t->mapMgr.chunkAltitudes[2 * i]) << i;
        EXPECT_EQ(i == 0 ? TERRAIN_FLAT_HEIGHT : 0.0f, t->mapMgr.chunkAltitudes[2 * i + 1]) << i;
    }
    const uint32_t coord[2] = {63, 0};
    EXPECT_EQ(0u, TerrainGetTileAt(t, coord));
    uint32_t count = 99;
    ASSERT_NE(nullptr, TerrainGetTileIds(t, &count));
    EXPECT_EQ(1u, count);
    EXPECT_EQ(1u, t->mapMgr.GetTileCount());
    EXPECT_EQ(255, *static_cast<uint8_t*>(TerrainBlockGridAt(&t->mapMgr.intensity, 10, 40)));
    // One coded empty mask (255, 18 per row) shared by every chunk.
    ASSERT_EQ(544u, t->mapMgr.m_shadowData.Count());
    for (unsigned row = 0; row < 272; ++row) {
        ASSERT_EQ(255, t->mapMgr.m_shadowData[2 * row]);
        ASSERT_EQ(18, t->mapMgr.m_shadowData[2 * row + 1]);
    }
    for (const TerrainShadowEntry& e : t->mapMgr.shadows) {
        EXPECT_EQ(544u, e.bytes);
        EXPECT_EQ(t->mapMgr.m_shadowData.Ptr(), e.data);
    }
    std::vector<uint8_t> mask(272 * 34, 0xAA);
    const uint32_t chunk[2] = {1, 1};
    EXPECT_TRUE(TerrainMapDecodeShadow(t, chunk, mask.data()));
    EXPECT_EQ(std::vector<uint8_t>(272 * 34, 0), mask);
    float box[6];
    TerrainMapChunkBounds(t, chunk, box);
    EXPECT_EQ(0.0f, box[0]);
    EXPECT_EQ(-3072.0f, box[1]);
    EXPECT_EQ(3072.0f, box[2]);
    EXPECT_EQ(0.0f, box[3]);

    uint32_t dims[2];
    TArray<float> altitudes;
    TerrainCopyAltitudes(t, dims, &altitudes);
    EXPECT_EQ(64u, dims[0]);
    EXPECT_EQ(64u * 64u, altitudes.Count());
    // The tile cursor walks the tile ids across blocks.
    const uint32_t tiles[4] = {30, 31, 34, 33};
    TerrainCursor cursor;
    TerrainRectCursorInit(&cursor, t, tiles);
    unsigned n = 0;
    while (uint8_t* id = TerrainRectCursorNext(&cursor))
        n += *id == 0;
    EXPECT_EQ(8u, n);
}

TEST(MapTerrain, ShadowCodecRows) {
    struct {
        std::vector<unsigned> ones;     // set bits of the row
        std::vector<uint8_t> coded;
    } cases[] = {
        {{}, {255, 18}},
        {{271}, {255, 17, 1}},
        {{0}, {0, 1, 255, 17}},
        {{1, 2}, {1, 2, 255, 15}},
    };
    for (auto& k : cases) {
        uint8_t row[34] = {};
        for (unsigned b : k.ones)
            row[b / 8] |= (uint8_t)(0x80 >> (b % 8));
        uint8_t out[16];
        uint32_t count = 0;
        EXPECT_TRUE(TerrainShadowEncode(row, 272, 34, 1, sizeof(out), out, &count));
        EXPECT_EQ(k.coded, std::vector<uint8_t>(out, out + count));
        uint8_t back[34];
        EXPECT_TRUE(TerrainShadowDecode(out, count, back, 272, 34, 1));
        EXPECT_EQ(0, memcmp(row, back, 34));
    }
    const uint8_t all[3] = {0, 255, 18};
    uint8_t ones[34];
    EXPECT_TRUE(TerrainShadowDecode(all, 3, ones, 272, 34, 1));
    EXPECT_EQ(std::vector<uint8_t>(34, 0xFF), std::vector<uint8_t>(ones, ones + 34));
    const uint8_t tooLong[3] = {255, 19};
    EXPECT_FALSE(TerrainShadowDecode(tooLong, 2, ones, 272, 34, 1));
    EXPECT_FALSE(TerrainShadowDecode(tooLong, 1, ones, 272, 34, 1));
}

TEST(MapTerrain, Preferences) {
    const unsigned reflections = TerrainGetPref(TERRAIN_PREF_REFLECTIONS);
    const unsigned quality = TerrainGetPref(TERRAIN_PREF_TEX_QUALITY);
    TerrainSetPref(3, 7);
    EXPECT_EQ(reflections, TerrainGetPref(TERRAIN_PREF_REFLECTIONS));
    EXPECT_EQ(quality, TerrainGetPref(TERRAIN_PREF_TEX_QUALITY));
    {
        AssertCapture asserts;
        TerrainSetPref(TERRAIN_PREF_REFLECTIONS, 3);
        TerrainSetPref(TERRAIN_PREF_TEX_QUALITY, 4);
        EXPECT_EQ(0u, asserts.count());
        TerrainSetPref(TERRAIN_PREF_REFLECTIONS, 4);
        TerrainSetPref(TERRAIN_PREF_TEX_QUALITY, 5);
        EXPECT_EQ(2u, asserts.count());
        TerrainGetPref(3);
        EXPECT_TRUE(asserts.saw("No valid case for switch variable '\"Invalid pref\"'"));
    }
    // Applying hands the quality to texturing, whose material flags follow.
    TerrainSetPref(TERRAIN_PREF_TEX_QUALITY, 4);
    const float rect[4] = {0, 0, 3072, 3072};
    TerrainRecordHolder h(rect);
    EXPECT_EQ(4u, h.terrain->texMgr.texQuality);
    EXPECT_EQ(0x2180u, TerrainTexMaterialFlags());
    TerrainSetPref(TERRAIN_PREF_TEX_QUALITY, 1);
    TerrainApplyPrefs(h.terrain);
    EXPECT_EQ(1u, h.terrain->texMgr.texQuality);
    EXPECT_EQ(0x180u, TerrainTexMaterialFlags());
    TerrainSetPref(TERRAIN_PREF_REFLECTIONS, reflections);
    TerrainSetPref(TERRAIN_PREF_TEX_QUALITY, quality);
}

TEST(MapTerrain, ChunkRecordsAreRecycled) {
    const float rect[4] = {0, 0, 4 * 3072, 4 * 3072};
    const unsigned users = TerrainEdgePoolUsers();
    TerrainRecordHolder h(rect);
    TerrainChunkMgr* mgr = &h.terrain->chunkMgr;
    const uint32_t a[2] = {1, 2}, b[2] = {3, 0};
    TerrainChunk* chunk = ChunkMgrAcquire(mgr, a);
    ASSERT_NE(nullptr, chunk);
    EXPECT_EQ(chunk, ChunkMgrAcquire(mgr, a));
    EXPECT_EQ(users + 4, TerrainEdgePoolUsers());
    EXPECT_EQ((uint32_t)CHUNK_FLAGS_RESET, chunk->flags);
    EXPECT_EQ(-1, chunk->lodLevel);
    EXPECT_EQ(&chunk->boxes[0], chunk->currentBoxes);
    ChunkSetPosition(chunk, a, h.terrain->mapRect);
    EXPECT_EQ(3072.0f, chunk->origin[0]);
    EXPECT_EQ(12288.0f - 2 * 3072.0f, chunk->origin[1]);
    uint8_t* fields = chunk->m_peakField;
    ASSERT_NE(nullptr, fields);
    EXPECT_EQ(fields + 682, chunk->m_errorField);
    // Some state that a reuse must drop.
    chunk->flags |= CHUNK_FLAG_BUILT | CHUNK_FLAG_QUEUED_BUILD;
    chunk->lodLevel = 2;
    TerrainEdgeListPush(&chunk->edgeSplits[1], 77);
    TerrainChunkBoxSplit(&chunk->boxes[0], 0);
    TerrainChunkBoxBuildLeaves(&chunk->boxes[0]);
    EXPECT_GT(TerrainEdgePoolBlocks(), 0u);

    ChunkMgrRelease(mgr, a);
    EXPECT_EQ(nullptr, ChunkMgrGet(mgr, a));
    EXPECT_TRUE(chunk->FlagTest(CHUNK_FLAG_DESTROYED));
    TerrainChunk* again = ChunkMgrAcquire(mgr, b);
    EXPECT_EQ(chunk, again);
    EXPECT_EQ(users + 4, TerrainEdgePoolUsers());        // no new record
    EXPECT_EQ((uint32_t)CHUNK_FLAGS_RESET, again->flags);
    EXPECT_EQ(-1, again->lodLevel);
    EXPECT_EQ(fields, again->m_peakField);
    EXPECT_EQ(0u, again->edgeSplits[1].m_count);
    EXPECT_EQ(1u, again->boxes[0].leafCount);
    EXPECT_EQ(nullptr, again->nextGeoset);
    EXPECT_EQ(nullptr, again->model);
    EXPECT_EQ(0.0f, again->origin[0]);

    TerrainChunk* second = ChunkMgrAcquire(mgr, a);
    EXPECT_NE(chunk, second);
    EXPECT_EQ(users + 8, TerrainEdgePoolUsers());

    AssertCapture asserts;
    const uint32_t outside[2] = {4, 0};
    EXPECT_EQ(nullptr, ChunkMgrGet(mgr, outside));
    EXPECT_TRUE(asserts.saw("coord.x < m_gridDims.x"));
    ChunkMgrRelease(mgr, outside);
    const uint32_t empty[2] = {0, 3};
    ChunkMgrRelease(mgr, empty);
    EXPECT_TRUE(asserts.saw("chunk"));
}

TEST(MapTerrain, SharedScratchGoesWithTheLastTerrain) {
    const unsigned users = TerrainEdgePoolUsers();
    const unsigned live = TerrainLiveCount();      // a map another test left open keeps its terrain
    const float rect[4] = {0, 0, 3072, 3072};
    ITerrain* first = TerrainCreate(rect, 0);
    ITerrain* second = TerrainCreate(rect, 0);
    const uint32_t c[2] = {0, 0};
    TerrainChunk* chunk = ChunkMgrAcquire(&second->chunkMgr, c);
    TerrainEdgeListPush(&chunk->edgeSplits[0], 5);
    TerrainDestroy(first);
    EXPECT_EQ(live + 1, TerrainLiveCount());
    EXPECT_GE(TerrainEdgePoolBlocks(), 1u);      // the live terrain's lists keep the pool
    EXPECT_EQ(1u, chunk->edgeSplits[0].m_count);
    EXPECT_EQ(5u, chunk->edgeSplits[0].head->box);
    TerrainDestroy(second);
    EXPECT_EQ(users, TerrainEdgePoolUsers());
    if (users == 4) {
        EXPECT_EQ(0u, TerrainEdgePoolBlocks());     // no chunk list left: the blocks go
    }
    AssertCapture asserts;
    TerrainDestroy(nullptr);
    EXPECT_TRUE(asserts.saw("terrain"));
}

TEST(MapTerrain, ScratchStacks) {
    void* a = TerrainStackAlloc(2);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(a, TerrainStackGet(2));
    memset(a, 1, TERRAIN_STACK_BYTES);
    AssertCapture asserts;
    TerrainStackAlloc(2);
    EXPECT_TRUE(asserts.saw("!s_stack[index]"));
    TerrainStackFree(2);
    TerrainStackGet(2);
    EXPECT_TRUE(asserts.saw("s_stack[index]"));
    asserts.clear();
    TerrainStackAlloc(4);
    EXPECT_TRUE(asserts.saw("index < arrsize(s_stack)"));
}

TEST(MapTerrain, ImportFailureIsLogged) {
    const float rect[4] = {0, 0, 3072, 3072};
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    const uint8_t data[4] = {1, 2, 3, 4};
    TestLogLines log;
    EXPECT_EQ(nullptr, TerrainImport(rect, 0, sizeof(data), data, L"\0", &progress));
    EXPECT_TRUE(log.Saw(L"Terrain: Failed to import data."));
    AssertCapture asserts;
    EXPECT_EQ(nullptr, TerrainImport(rect, 0, 0, nullptr, L"\0", &progress));
    EXPECT_TRUE(asserts.saw("bloatDataLength"));
    EXPECT_TRUE(asserts.saw("bloatData"));
}

}  // namespace
