// Terrain texture blending and the tile atlas.
//
// Every tile's four corners carry tile ids; the corner-order code ranks
// them by tile type.  The lowest corner's texture fills the tile (in one of
// its four unturned quadrants, the variant) and each higher group of equal
// rank lays its corner piece over it.  Distant chunks get their colour
// texture composed here block by block from the tiles' low-detail pieces;
// near chunks get per-vertex coordinates into the tile atlas (all tile
// textures at full detail, slot 0 blank) and are laid over each other on
// the graphics card.
#include <string.h>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grtex.h"
#include "engine/map/terrain/terrainint.h"

namespace {

// Corner-piece recipes (see terraintile.cpp): quadrants 0-3 plain, 4-7
// turned by 180 degrees, -1 none.
const int8_t kRecipe[16][2] = {
    {4, -1}, {7, -1}, {1, -1}, {4, -1}, {5, -1}, {2, -1}, {5, 1}, {2, 1},
    {3, -1}, {7, 3},  {6, -1}, {4, 3},  {0, -1}, {0, 7},  {0, 1}, {6, 2},
};
// Each entry is the corner mask whose recipe is one plain quadrant: kRecipe[12], [2], [5] and [8]
// give quadrants 0, 1, 2 and 3. Indexed by the variant, it makes distant tiles use the same
// quadrant numbering as near ones.
const uint8_t kBasePiece[4] = {12, 2, 5, 8};
// One 16-byte source block, the stride PieceBlock steps by, that stands in for layers a tile
// lacks.
const uint8_t kTransparent[16] = {};

enum : unsigned { TERRAIN_MAX_LAYERS = 3 };

bool IsInteractive() {
    return PropIsInteractive();
}

// x and y may equal the map's dimensions, since the right and bottom corners of the last tiles lie
// in the grid's extra column and row.
uint8_t TileIdAt(ITerrain* terrain, uint32_t x, uint32_t y) {
    return *static_cast<uint8_t*>(TerrainBlockGridAt(&terrain->mapMgr.tileMap, x, y));
}

// An id beyond the type table gets rank 0, the lowest possible, so it tends to end up in the base
// rather than in a laid-over piece.
unsigned RankOf(ITerrain* terrain, uint8_t id) {
    const TArray<uint8_t>& types = terrain->mapMgr.tileTypes;
    return id < types.Count() ? types[id] : 0;
}

// A tile of the list; ids beyond it (damaged data) take the first.
TerrainTile* TileOf(TerrainTexMgr* tex, uint8_t id) {
    if (!tex->tileList.Count())
        return nullptr;
    return tex->tileList[id < tex->tileList.Count() ? id : 0];
}

struct TileLayer {
    uint8_t corner;     // the corner whose tile it is
    uint8_t mask;       // corner mask of the piece; 16 for the base
};

// The base and the groups of a tile by its code: at most three layers
// (more would need more than the three layers a chunk draws; the highest
// are dropped).
unsigned TileLayers(ITerrain* terrain, const uint8_t ids[4], unsigned code, TileLayer out[TERRAIN_MAX_LAYERS]) {
    // The code must rank the corners in ascending order, because equal ranks are grouped only when
    // adjacent. Ranks {1, 0, 1, 2} give order 1, 0, 2, 3: base from corner 1, then corner 0 with
    // mask 1 | 4 = 5, then corner 3 with mask 8.
    unsigned order[4];
    for (unsigned k = 0; k < 4; ++k)
        order[k] = code >> (2 * k) & 3;
    out[0] = {(uint8_t)order[0], 16};
    unsigned n = 1;
    const unsigned lowRank = RankOf(terrain, ids[order[0]]);
    unsigned groupRank = lowRank;
    for (unsigned k = 1; k < 4; ++k) {
        const unsigned r = RankOf(terrain, ids[order[k]]);
        // Corners of the lowest rank are covered by the base even if their ids differ from it;
        // likewise a higher group shows only the tile of its first corner.
        if (r == lowRank)
            continue;
        if (n > 1 && r == groupRank) {
            out[n - 1].mask |= (uint8_t)(1u << order[k]);
            continue;
        }
        // Reached only when all four ranks differ; the corner left out is the highest, as the
        // order is ascending.
        if (n == TERRAIN_MAX_LAYERS) {
            LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Terrain: a tile of more than %u texture layers",
                        (unsigned)TERRAIN_MAX_LAYERS);
            break;
        }
        groupRank = r;
        out[n++] = {(uint8_t)order[k], (uint8_t)(1u << order[k])};
    }
    return n;
}

unsigned Variant(TerrainTexMgr* tex, unsigned variation) {
    // Drawn even when a stored variation overrides it, so each tile uses up one random number and
    // the choices of later tiles don't depend on earlier variations.
    const unsigned next = RandNext(&tex->random) & 3;
    return variation ? variation & 3 : next;
}

// Two bits per tile, four tiles a byte. With 64 tiles a row, tile (6, 1) is in byte 16 + 1 = 17,
// bits 4 and 5. The answer 0, also given beyond the array, means a random variant.
unsigned Variation(ITerrain* terrain, uint32_t tx, uint32_t ty) {
    const TArray<uint8_t>& v = terrain->mapMgr.tileVariations;
    const unsigned byte = ty * (terrain->mapMgr.dims[0] / 4) + tx / 4;
    return byte < v.Count() ? (v[byte] >> (2 * (tx & 3))) & 3 : 0;
}

// Steps the atlas cursor row by row, keeping slot position and texture coordinates in step. After
// the last slot the row equals m_tileDims[1], which BlitIntoAtlas takes as full.
void Advance(TerrainAtlas* a) {
    ASSERT_MSG(a->m_advTilePos[0] < a->m_tileDims[0], "m_advTilePos.x < m_tileDims.x");
    ASSERT_MSG(a->m_advTilePos[1] < a->m_tileDims[1], "m_advTilePos.y < m_tileDims.y");
    ++a->m_advTilePos[0];
    a->advUV[0] += a->tileUV[0];
    if (a->m_advTilePos[0] >= a->m_tileDims[0]) {
        a->m_advTilePos[0] = 0;
        a->advUV[0] = 0.0f;
        ++a->m_advTilePos[1];
        a->advUV[1] += a->tileUV[1];
    }
}

// Copies an image into the cursor's slot through a temporary texture that is closed straight
// after. Without an atlas texture nothing is drawn, yet callers still advance the cursor, so
// coordinates stay valid.
void BlitIntoAtlas(TerrainAtlas* a, void* const* image, unsigned flags) {
    if (!a->atlasTexture || !image || a->m_advTilePos[1] >= a->m_tileDims[1])
        return;
    HGrTexture t = GrTextureCreate(image, GR_FORMAT_DXT3, Coord2u{HTILE_TEXEL_CX, HTILE_TEXEL_CY}, TILE_HI_LEVELS,
                                   flags | GR_TEXTURE_BLIT_SOURCE);
    if (!t)
        return;
    GrTextureBlt(a->atlasTexture, Coord2u{HTILE_TEXEL_CX * a->m_advTilePos[0], HTILE_TEXEL_CY * a->m_advTilePos[1]},
                 t, 0);
    HandleClose(t);
}

}  // namespace

// ---- corner orders ----

unsigned TerrainCornerOrderCode(const unsigned t[4]) {
    // The first three comparisons find the minimum; the other three sort the rest. Ties don't
    // always keep corner order: ranks {1, 1, 0, 2} give 2, 1, 0, 3. That matters because the first
    // corner of an equal group supplies its texture. Four equal ranks give code 0xE4.
    unsigned low, high;
    if (t[1] < t[0]) {
        low = 1;
        high = 0;
    } else {
        low = 0;
        high = 1;
    }
    unsigned m, n;
    if (t[2] < t[low]) {
        m = low;
        low = 2;
    } else {
        m = 2;
    }
    if (t[3] < t[low]) {
        n = low;
        low = 3;
    } else {
        n = 3;
    }
    unsigned h1 = m, h2 = high;
    if (t[m] < t[high]) {
        h1 = high;
        h2 = m;
    }
    unsigned second, larger;
    if (t[n] < t[h2]) {
        second = n;
        larger = h2;
    } else {
        second = h2;
        larger = n;
    }
    unsigned third, highest;
    if (t[larger] < t[h1]) {
        highest = h1;
        third = larger;
    } else {
        highest = larger;
        third = h1;
    }
    return low | second << 2 | third << 4 | highest << 6;
}

void TerrainTexCornerOrder(ITerrain* terrain, const uint32_t coord[2]) {
    TerrainTexMgr* tex = &terrain->texMgr;
    // The table holds one chunk and is matched by coordinate alone, so a change of tile ids or
    // types must also invalidate cornerOrderChunk.
    if (tex->cornerOrderChunk[0] == (int32_t)coord[0] && tex->cornerOrderChunk[1] == (int32_t)coord[1])
        return;
    const uint32_t x0 = 32 * coord[0], y0 = 32 * coord[1];
    for (uint32_t j = 0; j < 32; ++j)
        for (uint32_t i = 0; i < 32; ++i) {
            unsigned t[4];
            for (unsigned c = 0; c < 4; ++c)
                t[c] = RankOf(terrain, TileIdAt(terrain, x0 + i + (c & 1), y0 + j + (c >> 1)));
            tex->cornerOrder[32 * j + i] = (uint8_t)TerrainCornerOrderCode(t);
        }
    tex->cornerOrderChunk[0] = (int32_t)coord[0];
    tex->cornerOrderChunk[1] = (int32_t)coord[1];
}

// The same seed replays the same variants, provided the tiles are visited in the same order.
void TerrainTexSeedChunk(TerrainTexMgr* texMgr, uint32_t seed) {
    RandInit(&texMgr->random, seed);
}

// ---- atlas ----

void TerrainAtlasDestroy(TerrainAtlas* atlas) {
    HandleCloseSafe(atlas->atlasTexture);
    atlas->atlasTexture = nullptr;
}

// Must run before the tiles are placed, since it sizes the grid and rewinds the cursor. The slots
// are the smallest power of two holding count + 1, with the odd factor going to the columns: 20
// tiles need 21 slots, so n = 5 and the grid is 8 x 4.
void TerrainAtlasReset(TerrainAtlas* a, unsigned count) {
    ASSERT_MSG(count <= MAP_TILE_MAX_COUNT, "count <= MAP_TILE_MAX_COUNT");
    if (count > MAP_TILE_MAX_COUNT)
        count = MAP_TILE_MAX_COUNT;
    TerrainAtlasDestroy(a);
    unsigned n = 0;
    while ((1u << n) < count + 1)
        ++n;
    a->m_tileDims[1] = 1u << (n / 2);
    a->m_tileDims[0] = 1u << (n - n / 2);
    if (IsInteractive())
        a->atlasTexture = GrTextureCreateEmpty(
            GR_FORMAT_DXT3, Coord2u{HTILE_TEXEL_CX * a->m_tileDims[0], HTILE_TEXEL_CY * a->m_tileDims[1]},
            TERRAIN_ATLAS_LEVELS, 0x350);
    for (unsigned k = 0; k < 2; ++k) {
        a->tileUV[k] = 1.0f / (float)a->m_tileDims[k];
        a->texelUV[k] = 1.0f / (float)(HTILE_TEXEL_CX * a->m_tileDims[k]);
        // Each quadrant is inset by 8.5 texels on every side, 17 across, which keeps filtering at
        // its rim from reaching straight into the neighbouring quadrant or tile.
        a->quadExtent[k] = a->tileUV[k] / 2.0f - 17.0f * a->texelUV[k];
        a->m_advTilePos[k] = 0;
        a->advUV[k] = 0.0f;
    }
    for (unsigned q = 0; q < 4; ++q) {
        a->quadOrigin[q][0] = (q & 1 ? a->tileUV[0] / 2.0f : 0.0f) + 8.5f * a->texelUV[0];
        a->quadOrigin[q][1] = (q & 2 ? a->tileUV[1] / 2.0f : 0.0f) + 8.5f * a->texelUV[1];
    }
    if (a->atlasTexture) {
        void** blank = GrImageAlloc(GR_FORMAT_DXT3, Coord2u{HTILE_TEXEL_CX, HTILE_TEXEL_CY}, TILE_HI_LEVELS, nullptr);
        if (blank) {
            for (unsigned l = 0; l < TILE_HI_LEVELS; ++l) {
                const unsigned side = (HTILE_TEXEL_CX >> l) / 4 ? (HTILE_TEXEL_CX >> l) / 4 : 1;
                // A DXT3 block takes 16 bytes, and zero bytes mean zero alpha, so a layer that
                // samples this slot adds nothing.
                memset(blank[l], 0, 16 * side * side);
            }
            BlitIntoAtlas(a, blank, GR_TEXTURE_TRANSFER_OWNERSHIP);
        }
    }
    // Taken before the cursor moves on, so these describe slot 0; the first placed tile gets slot
    // 1.
    for (unsigned k = 0; k < 2; ++k) {
        a->blankUV[k] = a->advUV[k];
        a->blankCenter[k] = a->advUV[k] + a->tileUV[k] / 2.0f;
    }
    Advance(a);
}

// The position is recorded before the cursor advances, so the order of calls decides each tile's
// slot.
void TerrainAtlasPlaceTile(TerrainAtlas* a, TerrainTile* tile) {
    tile->atlasPos[0] = a->advUV[0];
    tile->atlasPos[1] = a->advUV[1];
    // The tile keeps its image: a later tile list may place it again.
    BlitIntoAtlas(a, tile->hiImage, 0);
    Advance(a);
}

// ---- near chunks: atlas coordinates ----

void TerrainBlendHiTile(TerrainTexMgr* tex, ITerrain* terrain, const uint8_t ids[4], unsigned code,
                        unsigned variation, TerrainNearVertex* v) {
    TileLayer layers[TERRAIN_MAX_LAYERS];
    const unsigned n = TileLayers(terrain, ids, code, layers);
    // Layer codes: tile | quadrant << 16 | turned << 31.
    uint32_t codes[TERRAIN_MAX_LAYERS];
    unsigned count = 0;
    codes[count++] = ids[layers[0].corner] | Variant(tex, variation) << 16;
    // A group may need two pieces, so the three codes can run out before the groups do: masks 6
    // and 8 after the base fill them with the two pieces of mask 6, and the piece of mask 8 is
    // left out.
    for (unsigned g = 1; g < n && count < TERRAIN_MAX_LAYERS; ++g) {
        const int8_t* recipe = kRecipe[layers[g].mask];
        for (unsigned k = 0; k < 2 && recipe[k] >= 0 && count < TERRAIN_MAX_LAYERS; ++k)
            codes[count++] = ids[layers[g].corner] | (uint32_t)(recipe[k] & 3) << 16 | (recipe[k] >= 4 ? 1u << 31 : 0);
    }
    const TerrainAtlas& a = tex->atlas;
    for (unsigned l = 0; l < TERRAIN_MAX_LAYERS; ++l) {
        // Unused layers point at the middle of the blank slot, with corners one texel apart
        // instead of collapsed into a point.
        if (l >= count) {
            for (unsigned c = 0; c < 4; ++c) {
                v[c].uv[l][0] = a.blankCenter[0] + (c & 1 ? a.texelUV[0] : 0.0f);
                v[c].uv[l][1] = a.blankCenter[1] + (c & 2 ? a.texelUV[1] : 0.0f);
            }
            continue;
        }
        const TerrainTile* tile = TileOf(tex, (uint8_t)(codes[l] & 0xFFFF));
        const unsigned q = codes[l] >> 16 & 3;
        const float u = a.quadOrigin[q][0] + (tile ? tile->atlasPos[0] : 0.0f);
        const float w = a.quadOrigin[q][1] + (tile ? tile->atlasPos[1] : 0.0f);
        const bool turned = (codes[l] & 0x80000000u) != 0;
        for (unsigned c = 0; c < 4; ++c) {
            // 3 - c swaps both left with right and top with bottom, which is the turn by 180
            // degrees.
            const unsigned at = turned ? 3 - c : c;
            v[c].uv[l][0] = u + (at & 1 ? a.quadExtent[0] : 0.0f);
            v[c].uv[l][1] = w + (at & 2 ? a.quadExtent[1] : 0.0f);
        }
    }
}

// ---- distant chunks: the colour texture ----

namespace {

// These tables are indexed by the absolute level k: tile rows per step, blocks per tile row (32
// tiles of (8 >> k) squared blocks) and cost per block in 1/1024 units.
const unsigned kLoRows[4] = {1, 4, 16, 32};
const unsigned kLoBlocks[4] = {2048, 512, 128, 32};
const unsigned kLoFactor[4] = {700, 748, 983, 1147};

unsigned LevelBlocksDxt(unsigned side, unsigned level) {
    const unsigned s = (side >> level) / 4;
    return s ? s : 1;
}

// The source block (bx, by) of a layer's piece at level k.
const uint8_t* PieceBlock(const TerrainTile* tile, unsigned piece, unsigned k, unsigned bx, unsigned by) {
    if (!tile || !tile->loImage)
        return kTransparent;
    // Pieces follow one another within a level, each row-major. At k = 1 a piece is 4 x 4 blocks,
    // so piece 5, block (2, 3) starts at 16 * (80 + 12 + 2) = 1504.
    const unsigned pb = 8 >> k;
    return static_cast<const uint8_t*>(tile->loImage[k]) + 16 * (piece * pb * pb + by * pb + bx);
}

}  // namespace

// Composes a few tile rows per call and keeps its place in task->step: next row in the low 16
// bits, finished levels in the high ones. True means progress, false that nothing could be done
// now. Phase 4 hands over to TerrainBlendLoMips.
bool TerrainBlendLoStep(ITerrain* terrain, int64_t* budget) {
    TerrainTexMgr* tex = &terrain->texMgr;
    ITerrain::TextureTask* task = TerrainUpdateTextureHead(terrain);
    if (!task)
        return false;
    TerrainChunk* chunk = ChunkMgrGet(&terrain->chunkMgr, task->coord);
    ASSERT_MSG(chunk, "chunk");
    if (!chunk)
        return false;
    const unsigned L = chunk->texLodLevel > 0 ? (chunk->texLodLevel < 3 ? (unsigned)chunk->texLodLevel : 3u) : 0u;
    unsigned row = task->step & 0xFFFF, composed = task->step >> 16;
    const unsigned k = L + composed;
    if (k > 3) {
        task->step = 0;
        task->phase = 4;
        return true;
    }
    const unsigned rows = kLoRows[k];
    unsigned cost = (kLoBlocks[k] * kLoFactor[k] * rows) >> 10;
    // With the present tables every level exceeds the cap (1400, 1496, 1966 and 1147), so each
    // step costs 1000. A chunk at L = 0 takes 32 + 8 + 2 + 1 = 43 steps.
    if (cost > 1000)
        cost = 1000;
    if (*budget < (int64_t)cost)
        return false;
    *budget -= cost;
    // Asked for on every step because the shared table may have been refilled for another chunk in
    // between; otherwise it returns at once.
    TerrainTexCornerOrder(terrain, task->coord);
    const uint32_t seed = task->coord[0] << 16 ^ task->coord[1];
    const unsigned side = 1024 >> L;
    // Zero only before the first rows: each later step leaves a row or a level count in it, so the
    // buffer is allocated once per pass.
    if (!task->step) {
        TerrainTexSeedChunk(tex, seed);
        ASSERT_MSG(!tex->m_loResBuffer, "!m_loResBuffer");
        GrImageFree(tex->m_loResBuffer);
        tex->m_loResBuffer = GrImageAlloc(GR_FORMAT_DXT1, Coord2u{side, side}, 0, nullptr);
    }
    if (!tex->m_loResBuffer)
        return false;
    const unsigned pb = 8 >> k;                       // blocks per tile side at level k
    const unsigned pitch = 32 * pb;                   // blocks per output row
    uint8_t* level = static_cast<uint8_t*>(tex->m_loResBuffer[composed]);
    const uint32_t x0 = 32 * task->coord[0], y0 = 32 * task->coord[1];
    for (unsigned r = 0; r < rows && row < 32; ++r, ++row)
        for (unsigned i = 0; i < 32; ++i) {
            uint8_t ids[4];
            for (unsigned c = 0; c < 4; ++c)
                ids[c] = TileIdAt(terrain, x0 + i + (c & 1), y0 + row + (c >> 1));
            TileLayer layers[TERRAIN_MAX_LAYERS];
            const unsigned n = TileLayers(terrain, ids, tex->cornerOrder[32 * row + i], layers);
            const unsigned d = Variant(tex, Variation(terrain, x0 + i, y0 + row));
            const TerrainTile* tiles[TERRAIN_MAX_LAYERS];
            unsigned pieces[TERRAIN_MAX_LAYERS];
            for (unsigned l = 0; l < TERRAIN_MAX_LAYERS; ++l) {
                tiles[l] = l < n ? TileOf(tex, ids[layers[l].corner]) : nullptr;
                pieces[l] = l == 0 ? kBasePiece[d] : (l < n ? layers[l].mask : 0);
            }
            for (unsigned by = 0; by < pb; ++by)
                for (unsigned bx = 0; bx < pb; ++bx) {
                    const uint8_t* src[3];
                    for (unsigned l = 0; l < TERRAIN_MAX_LAYERS; ++l)
                        src[l] = l < n ? PieceBlock(tiles[l], pieces[l], k, bx, by) : kTransparent;
                    // Output is DXT1 at 8 bytes a block, laid out across the whole chunk. At k = 1
                    // (pb 4, pitch 128), row 2, by 1, i 3, bx 2 lands at 8 * (9 * 128 + 14) =
                    // 9328.
                    TerrainBlendBlock(src, level + 8 * ((row * pb + by) * pitch + i * pb + bx));
                }
        }
    if (row >= 32) {
        // Rewinds the random sequence so the next level picks the same variant for each tile;
        // otherwise the ground would change pattern between levels.
        TerrainTexSeedChunk(tex, seed);
        row = 0;
        ++composed;
        if (L + composed > 3) {
            task->step = 0;
            task->phase = 4;
            return true;
        }
    }
    task->step = composed << 16 | row;
    return true;
}

bool TerrainBlendLoMips(ITerrain* terrain, int64_t* budget) {
    TerrainTexMgr* tex = &terrain->texMgr;
    ITerrain::TextureTask* task = TerrainUpdateTextureHead(terrain);
    if (!task)
        return false;
    if (*budget < 265)
        return false;
    *budget -= 265;
    TerrainChunk* chunk = ChunkMgrGet(&terrain->chunkMgr, task->coord);
    const unsigned L =
        chunk && chunk->texLodLevel > 0 ? (chunk->texLodLevel < 3 ? (unsigned)chunk->texLodLevel : 3u) : 0u;
    const unsigned side = 1024 >> L;
    if (tex->m_loResBuffer) {
        const unsigned levels = GrImageCalcLevelCount(Coord2u{side, side});
        // Levels 0 to 3 - L were composed from the tiles, so reduction starts at 4 - L, going
        // downward because each level reads the one above. At L = 1 that is level 3, 64 texels
        // wide.
        for (unsigned l = 4 - L; l < levels; ++l) {
            const unsigned above = LevelBlocksDxt(side, l - 1), here = LevelBlocksDxt(side, l);
            const uint8_t* from = static_cast<const uint8_t*>(tex->m_loResBuffer[l - 1]);
            uint8_t* to = static_cast<uint8_t*>(tex->m_loResBuffer[l]);
            if (above == 1) {
                // One block above: its own 2 x 2 groups of texels.
                uint8_t group[32];
                // Four copies form the 2 x 2 blocks the reduction reads, since a one-block level
                // has no neighbours. The halved picture then repeats across the block, so its top
                // left texels are right for the smaller sizes.
                for (unsigned g = 0; g < 4; ++g)
                    memcpy(group + 8 * g, from, 8);
                TerrainReduceBlocks(group, 2, to);
                continue;
            }
            for (unsigned by = 0; by < here; ++by)
                for (unsigned bx = 0; bx < here; ++bx)
                    TerrainReduceBlocks(from + 8 * (2 * by * above + 2 * bx), above, to + 8 * (by * here + bx));
        }
    }
    task->step = 0;
    task->phase = 5;
    return true;
}
