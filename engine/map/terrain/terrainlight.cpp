// Terrain intensity, shadows and light maps, and the chunks' surface-error
// bytes.
//
// Lighting is baked: each vertex has an intensity from the slope of the
// ground against the sun; each chunk has shadow samples (8 x 8 per tile)
// and dark-tile bits.  Phases 1 and 2 of a chunk's Texture task rasterise
// both into the chunk's light map, a DXT5 texture whose colour is the
// terrain's shadow colour and whose alpha is the darkness (255 - light).
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grtrans.h"
#include "engine/map/terrain/terrainint.h"

namespace {

// The unit normal of the triangle (p, a, b), facing +z.
void IntensityTriNormal(const float p[3], const float a[3], const float b[3], float n[3]) {
    const float e1[3] = {a[0] - p[0], a[1] - p[1], a[2] - p[2]};
    const float e2[3] = {b[0] - p[0], b[1] - p[1], b[2] - p[2]};
    n[0] = e1[1] * e2[2] - e1[2] * e2[1];
    n[1] = e1[2] * e2[0] - e1[0] * e2[2];
    n[2] = e1[0] * e2[1] - e1[1] * e2[0];
    // The caller's pairs turn in different directions: (up, left) and (left, down) come out with z
    // below 0, the other two above. Without the flip the four normals would partly cancel in the
    // sum. z is never 0 here, as its size is the square of the neighbour distance, so the length
    // below is above 0.
    if (n[2] < 0.0f)
        for (unsigned i = 0; i < 3; ++i)
            n[i] = -n[i];
    float len = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    // Works in place: len goes in as the squared length and comes back as an estimate of 1 /
    // sqrt(len), so the normal is of unit length only to within that estimate.
    MathRsqrtEstimate(&len);
    for (unsigned i = 0; i < 3; ++i)
        n[i] *= len;
}

}  // namespace

// The sum of the unit normals of the four triangles a vertex forms with
// its neighbours at 96 units (up and left, up and right, left and down,
// right and down), normalised; r = n.x lightDir.x + n.z lightDir.z clamped
// to 0..1 gives round(255 (1 - (1 - r)^4)).
uint8_t TerrainIntensityOf(float z, float upZ, float leftZ, float rightZ, float downZ, const float lightDir[3]) {
    const float d = (float)XY_DIST;
    const float p[3] = {0.0f, 0.0f, z};
    // y runs down the rows here, against world y. That only mirrors the normal's y, which the
    // result never uses.
    const float up[3] = {0.0f, -d, upZ};
    const float left[3] = {-d, 0.0f, leftZ};
    const float right[3] = {d, 0.0f, rightZ};
    const float down[3] = {0.0f, d, downZ};
    const float* pairs[4][2] = {{up, left}, {up, right}, {left, down}, {right, down}};
    float sum[3] = {0.0f, 0.0f, 0.0f};
    for (auto& pair : pairs) {
        float n[3];
        IntensityTriNormal(p, pair[0], pair[1], n);
        for (unsigned i = 0; i < 3; ++i)
            sum[i] += n[i];
    }
    float len = sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2];
    MathRsqrtEstimate(&len);
    // The y term is left out, which is right only for a light direction with y = 0; both callers
    // assert this. Scaling the dot product by len saves normalising the sum first.
    float r = (sum[0] * lightDir[0] + sum[2] * lightDir[2]) * len;
    r = r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
    // The fourth power brightens gentle angles: r = 0.5 gives q^4 = 0.0625 and a result of 239,
    // while r = 0.1 already gives 88.
    const float q = 1.0f - r;
    return (uint8_t)MathRoundToUnsigned(255.0f * (1.0f - q * q * q * q));
}

// Every vertex of a dims.x x dims.y grid (a neighbour off the grid takes
// the vertex's height), re-cut into 32 x 32 blocks.
void TerrainIntensityBuild(const uint32_t dims[2], const float lightDir[3], const float* heights,
                           TArray<uint8_t>* out) {
    ASSERT_MSG(lightDir[1] == 0.0f, "lightDir.y == 0");
    const uint32_t w = dims[0], h = dims[1];
    // The heights arrive as 32 x 32 blocks, but a vertex's neighbours can lie in another block, so
    // they are first laid out in plain rows.
    TArray<float> plain;
    plain.SetCount(w * h);
    // heights only ever moves forward, so the loops must follow the order of the source: chunk
    // rows, chunks, then rows within a chunk. With w = 64, row 2 of chunk (1, 0) goes from source
    // sample 1088 to plain[160]. Both dimensions must be multiples of 32, since the divisions drop
    // a remainder.
    for (uint32_t cy = 0; cy < h / CHUNK_SIZE; ++cy)
        for (uint32_t cx = 0; cx < w / CHUNK_SIZE; ++cx)
            for (uint32_t y = 0; y < CHUNK_SIZE; ++y, heights += CHUNK_SIZE)
                memcpy(plain.Ptr() + (size_t)(cy * CHUNK_SIZE + y) * w + cx * CHUNK_SIZE, heights,
                       CHUNK_SIZE * sizeof(float));
    TArray<uint8_t> bytes;
    bytes.SetCount(w * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const float z = plain[y * w + x];
            bytes[y * w + x] = TerrainIntensityOf(z, y > 0 ? plain[(y - 1) * w + x] : z,
                                                  x > 0 ? plain[y * w + x - 1] : z,
                                                  x + 1 < w ? plain[y * w + x + 1] : z,
                                                  y + 1 < h ? plain[(y + 1) * w + x] : z, lightDir);
        }
    // The same block order as the input. The bytes go after whatever out already holds.
    for (uint32_t cy = 0; cy < h / CHUNK_SIZE; ++cy)
        for (uint32_t cx = 0; cx < w / CHUNK_SIZE; ++cx)
            for (uint32_t y = 0; y < CHUNK_SIZE; ++y)
                out->Append(bytes.Ptr() + (size_t)(cy * CHUNK_SIZE + y) * w + cx * CHUNK_SIZE, CHUNK_SIZE);
}

// Per splittable box: how far its samples lie from the two planes of its
// corners, min(255, round(4 sqrt(sum of squares) / (s + 1)^2)).
void TerrainChunkErrorBuild(ITerrain* terrain, const uint32_t coord[2]) {
    TerrainChunk* chunk = ChunkMgrGet(&terrain->chunkMgr, coord);
    ASSERT_MSG(chunk, "chunk");
    if (!chunk)
        return;
    TerrainBlockGrid* heights = &terrain->mapMgr.heights;
    const TerrainBoxEntry* boxes = TerrainBoxTable();
    const uint32_t x0 = 32 * coord[0], y0 = 32 * coord[1];
    const float d = (float)XY_DIST;
    for (unsigned b = 0; b < TERRAIN_ERROR_BYTES; ++b) {
        const unsigned s = boxes[b].size;
        const uint32_t bx = x0 + boxes[b].pos[0], by = y0 + boxes[b].pos[1];
        // Corner positions are relative to the box's top-left sample, with y falling down the
        // rows. A box at the chunk's right or bottom edge reads the first samples of the next
        // chunk, so the height grid needs its extra row and column.
        const MathVec3 tl = {0.0f, 0.0f, *TerrainHeightAt(heights, bx, by)};
        const MathVec3 tr = {d * s, 0.0f, *TerrainHeightAt(heights, bx + s, by)};
        const MathVec3 bl = {0.0f, -d * s, *TerrainHeightAt(heights, bx, by + s)};
        const MathVec3 br = {d * s, -d * s, *TerrainHeightAt(heights, bx + s, by + s)};
        MathPlane planes[2];
        GrMathPlaneFromPoints(&planes[0], &tl, &tr, &bl);
        GrMathPlaneFromPoints(&planes[1], &bl, &tr, &br);
        float sum = 0.0f;
        for (unsigned j = 0; j <= s; ++j)
            for (unsigned i = 0; i <= s; ++i) {
                // The box is cut from top-right to bottom-left. Samples with i + j <= s, the
                // diagonal included, are measured against the upper-left plane, the others against
                // the lower-right one.
                const MathPlane& p = planes[i + j <= s ? 0 : 1];
                const float h = *TerrainHeightAt(heights, bx + i, by + j);
                const float dist = p.nx * (d * i) + p.ny * (-d * j) + p.nz * h + p.w;
                sum += dist * dist;
            }
        MathSqrtEstimate(&sum);
        // For s = 2 there are 9 samples; a sum of squares of 324 gives 4 * 18 / 9 = 8. A box whose
        // samples lie in its planes gives 0.
        float area = (float)((s + 1) * (s + 1));
        MathRecipEstimate(&area);
        float value = 4.0f * sum * area;
        // Written as a negated test so that a NaN also becomes 255 before the conversion to a
        // byte.
        if (!(value < 255.0f))
            value = 255.0f;
        chunk->m_errorField[b] = (uint8_t)MathRoundToUnsigned(value);
    }
}

// Recomputes the intensities of a vertex rectangle (ends exclusive) of the
// (dims + 1) x (dims + 1) grid in place.
void TerrainIntensityUpdate(ITerrain* terrain, const uint32_t rect[4]) {
    // Only heights are read and only intensities written, so the order of the vertices doesn't
    // matter. An intensity depends on the four neighbours too, so after a height change the
    // rectangle has to reach one vertex beyond the changed ones.
    const float* dir = terrain->texMgr.lightDir;
    ASSERT_MSG(dir[1] == 0.0f, "lightDir.y == 0");
    TerrainMap* map = &terrain->mapMgr;
    const uint32_t w = terrain->dims[0] + 1, h = terrain->dims[1] + 1;
    // Only the ends are clamped; a start at or beyond the end leaves nothing to do.
    const uint32_t x1 = rect[2] < w ? rect[2] : w, y1 = rect[3] < h ? rect[3] : h;
    for (uint32_t y = rect[1]; y < y1; ++y)
        for (uint32_t x = rect[0]; x < x1; ++x) {
            auto at = [&](uint32_t px, uint32_t py) { return *TerrainHeightAt(&map->heights, px, py); };
            const float z = at(x, y);
            *static_cast<uint8_t*>(TerrainBlockGridAt(&map->intensity, x, y)) =
                TerrainIntensityOf(z, y > 0 ? at(x, y - 1) : z, x > 0 ? at(x - 1, y) : z, x + 1 < w ? at(x + 1, y) : z,
                                   y + 1 < h ? at(x, y + 1) : z, dir);
        }
}

namespace {

// These tables are indexed by the level from ChunkLevel. Raster cost is charged per step, so level
// 0, with its two steps, pays 1500 twice.
const unsigned kRasterCost[4] = {1500, 1300, 210, 125};
const unsigned kRasterSteps[4] = {2, 1, 1, 1};
const unsigned kCompressCost[4] = {1000, 601, 151, 38};
// A task step below this value is the number of the raster pass; this value means that the raster
// is complete and compression is due.
enum : uint32_t { LIGHT_STEP_COMPRESS = 0x10000 };

// Clamps to 0..3, the range of the cost tables and of the shifts by level; a missing chunk counts
// as level 0.
unsigned ChunkLevel(const TerrainChunk* chunk) {
    return chunk && chunk->texLodLevel > 0 ? (chunk->texLodLevel < 3 ? (unsigned)chunk->texLodLevel : 3u) : 0u;
}

// Shadow sample (x, y) of the buffer (with its 8-sample border): 1 when set.
unsigned Sample(const uint8_t* shadow, int x, int y) {
    if (x < 0 || y < 0 || x >= (int)(8 * TERRAIN_SHADOW_PITCH) || y >= (int)TERRAIN_SHADOW_ROWS)
        return 0;
    // Eight samples to a byte, the leftmost in the highest bit: x = 10 is bit 5 of the row's byte
    // 1.
    return shadow[y * TERRAIN_SHADOW_PITCH + x / 8] >> (7 - x % 8) & 1;
}

// The N x N texels of one tile from its corner intensities, darkened by
// its shadow samples (sample origin ox, oy).
void RasterTile(unsigned level, const unsigned i[4], const uint8_t* shadow, int ox, int oy, uint8_t* out,
                unsigned pitch) {
    const int n = 8 >> level;
    const int shift = 3 - (int)level;
    const int i00 = (int)i[0], i10 = (int)i[1], i01 = (int)i[2], i11 = (int)i[3];
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            int t;
            if (level == 3) {
                t = i00;
            } else {
                // v is n times the intensity, interpolated over the two triangles that meet on x +
                // y = n; both formulas agree on that diagonal. With n = 4 and corners 100, 120,
                // 140, 200, texel (1, 2) has v = 500 and t = 125, texel (3, 3) has v = 660 and t =
                // 165.
                const int v = x + y <= n ? n * i00 + x * (i10 - i00) + y * (i01 - i00)
                                         : n * i11 - (n - x) * (i11 - i01) - (n - y) * (i11 - i10);
                t = (v + n / 2) >> shift;
            }
            // c adds up the weights of the shadowed samples. The weights of each filter total 1 <<
            // wlog, and the scaling below relies on that.
            unsigned c = 0, wlog = 0;
            switch (level) {
                case 3:
                    for (int sy = 0; sy < 8; ++sy)
                        for (int sx = 0; sx < 8; ++sx)
                            c += Sample(shadow, ox + sx, oy + sy);
                    wlog = 6;
                    break;
                case 2:
                    for (int sy = 0; sy < 4; ++sy)
                        for (int sx = 0; sx < 4; ++sx)
                            c += Sample(shadow, ox + 4 * x + sx, oy + 4 * y + sy);
                    wlog = 4;
                    break;
                case 1: {
                    // Each axis sums to 8, so the total is 64. The filter reaches two samples
                    // beyond the texel's own 2 x 2, which at a chunk's edge falls into the
                    // buffer's border.
                    static const unsigned w6[6] = {1, 1, 2, 2, 1, 1};
                    for (int sy = 0; sy < 6; ++sy)
                        for (int sx = 0; sx < 6; ++sx)
                            c += w6[sx] * w6[sy] * Sample(shadow, ox + 2 * x - 2 + sx, oy + 2 * y - 2 + sy);
                    wlog = 6;
                    break;
                }
                default: {
                    static const unsigned w3[3] = {1, 2, 1};
                    for (int sy = 0; sy < 3; ++sy)
                        for (int sx = 0; sx < 3; ++sx)
                            c += w3[sx] * w3[sy] * Sample(shadow, ox + x - 1 + sx, oy + y - 1 + sy);
                    wlog = 4;
                    break;
                }
            }
            // Keeps the lit share, rounded down: at level 0, t = 200 with c = 4 gives 12 * 200 /
            // 16 = 150, and full shadow gives 0.
            t = (int)((((1u << wlog) - c) * (unsigned)t) >> wlog);
            out[y * pitch + x] = (uint8_t)t;
        }
}

}  // namespace

// Decodes the head task's shadow samples into the texture manager's one shadowBuffer and moves the
// task to phase 2. TerrainTexLightStep reads that buffer over later calls, so no other chunk may
// be decoded before its raster is done. False means no task or too little budget, with the task
// left unchanged for another try.
bool TerrainTexShadowStep(ITerrain* terrain, int64_t* budget) {
    ITerrain::TextureTask* task = TerrainUpdateTextureHead(terrain);
    if (!task)
        return false;
    if (*budget < 300)
        return false;
    *budget -= 300;
    const uint32_t* coord = task->coord;
    ASSERT_MSG(coord[0] < terrain->chunkMgr.m_gridDims[0], "coord.x < m_gridDims.x");
    ASSERT_MSG(coord[1] < terrain->chunkMgr.m_gridDims[1], "coord.y < m_gridDims.y");
    TerrainChunk* chunk = ChunkMgrGet(&terrain->chunkMgr, coord);
    ASSERT_MSG(chunk, "chunk");
    uint8_t* shadow = terrain->texMgr.shadowBuffer;
    if (!TerrainMapDecodeShadow(terrain, coord, shadow)) {
        // Clear bits mean no shadow, so a chunk that fails to decode is lit by slope alone instead
        // of with samples left from an earlier one.
        memset(shadow, 0, sizeof(terrain->texMgr.shadowBuffer));
        LogMsgW(LOG_SEVERITY_WARNING, L"Shadow decompression failure");
    }
    task->phase = 2;
    task->step = 0;
    return true;
}

// Does one piece of work per call: a raster pass over a band of tile rows, or the compression of
// the finished raster with all its smaller levels. Returns true when a piece was done, false when
// there is no task or chunk or the budget is too small.
bool TerrainTexLightStep(ITerrain* terrain, int64_t* budget) {
    TerrainTexMgr* tex = &terrain->texMgr;
    ITerrain::TextureTask* task = TerrainUpdateTextureHead(terrain);
    if (!task)
        return false;
    TerrainChunk* chunk = ChunkMgrGet(&terrain->chunkMgr, task->coord);
    ASSERT_MSG(chunk, "chunk");
    if (!chunk)
        return false;
    const unsigned L = ChunkLevel(chunk);
    // 32 tiles of 8 >> L texels. This is also the row pitch of rasterBuffer, so the chunk's level
    // must not change between its first raster pass and the compression.
    const unsigned side = 256 >> L;
    if (task->step < LIGHT_STEP_COMPRESS) {
        const unsigned cost = kRasterCost[L];
        // A step may start with 1000 left even if it costs more, so the budget can go below zero,
        // down to -500 at level 0.
        if (*budget < (int64_t)(cost < 1000 ? cost : 1000))
            return false;
        *budget -= cost;
        const unsigned rowsPerStep = 32 / kRasterSteps[L];
        const unsigned n = 8 >> L;
        const uint32_t vx0 = 32 * task->coord[0], vy0 = 32 * task->coord[1];
        const uint8_t* dark = terrain->mapMgr.shadows[task->coord[1] * terrain->gridDims[0] + task->coord[0]].darkTiles;
        TerrainBlockGrid* intensity = &terrain->mapMgr.intensity;
        for (unsigned y = task->step * rowsPerStep; y < (task->step + 1) * rowsPerStep; ++y)
            for (unsigned x = 0; x < 32; ++x) {
                uint8_t* out = tex->rasterBuffer + y * n * side + x * n;
                // Four bytes per tile row, highest bit first: tile (10, 3) is bit 5 of byte 13. A
                // dark tile is written as zeros with no sampling; a null dark means every tile is
                // sampled.
                if (dark && ((dark[4 * y + x / 8] >> (7 - x % 8)) & 1)) {
                    for (unsigned r = 0; r < n; ++r)
                        memset(out + r * side, 0, n);
                    continue;
                }
                unsigned i[4];
                // Bit 0 of c steps right and bit 1 steps down, giving the order i00, i10, i01, i11
                // that RasterTile expects. The last column and row read vertices on the next
                // chunk's side.
                for (unsigned c = 0; c < 4; ++c)
                    i[c] = *static_cast<uint8_t*>(TerrainBlockGridAt(intensity, vx0 + x + (c & 1), vy0 + y + (c >> 1)));
                // The first 8 skips the border of the shadow buffer.
                RasterTile(L, i, tex->shadowBuffer, (int)(8 + 8 * x), (int)(8 + 8 * y), out, side);
            }
        ++task->step;
        if (task->step >= kRasterSteps[L])
            task->step = LIGHT_STEP_COMPRESS;
        return true;
    }
    const unsigned cost = kCompressCost[L];
    if (*budget < (int64_t)cost)
        return false;
    *budget -= cost;
    ASSERT_MSG(!tex->m_lightMap, "!m_lightMap");
    GrImageFree(tex->m_lightMap);
    const unsigned levels = GrImageCalcLevelCount(Coord2u{side, side});
    tex->m_lightMap = GrImageAlloc(GR_FORMAT_DXT5, Coord2u{side, side}, levels, nullptr);
    if (tex->m_lightMap) {
        // rasterBuffer serves for every level. Each block's last argument points to its 2 x 2
        // place in the next level, packed into the top-left quarter at the same pitch. Going
        // through the blocks in rising order keeps those writes on blocks already encoded.
        unsigned blocks = side / 4;
        for (unsigned l = 0; l < levels; ++l) {
            uint8_t* out = static_cast<uint8_t*>(tex->m_lightMap[l]);
            for (unsigned by = 0; by < blocks; ++by)
                for (unsigned bx = 0; bx < blocks; ++bx)
                    TerrainEncodeIntensityBlock(tex->rasterBuffer + 4 * by * side + 4 * bx, side, tex->shadowColor,
                                                out + 16 * (by * blocks + bx),
                                                tex->rasterBuffer + 2 * by * side + 2 * bx);
            // Levels smaller than 4 x 4 still take one whole block, so the count stops at 1: 64,
            // 32, 16 and so on for a side of 256.
            blocks = blocks / 2 ? blocks / 2 : 1;
        }
    }
    task->step = 0;
    // A chunk flagged near goes straight to phase 5, past 3 and 4. The step goes back to 0 because
    // it still holds the compression mark.
    task->phase = chunk->FlagTest(CHUNK_FLAG_NEAR) ? 5 : 3;
    return true;
}

// The handle returned is a duplicate that the caller must close, as TerrainIsFullyLit does. level
// is set to 0 before any check, so it is defined on each failure path; it receives the chunk's own
// unclamped level once the chunk is found, even if there is no texture yet.
HGrTexture__* TerrainGetLightTexture(ITerrain* terrain, const uint32_t coord[2], int* level) {
    if (level)
        *level = 0;
    if (!TerrainCheck(terrain) || !coord)
        return nullptr;
    // Agent views may ask for tiles off the terrain: none there.
    if (coord[0] >= terrain->dims[0] || coord[1] >= terrain->dims[1])
        return nullptr;
    // coord counts tiles, not chunks: tile (70, 5) belongs to chunk (2, 0).
    const uint32_t c[2] = {coord[0] / CHUNK_SIZE, coord[1] / CHUNK_SIZE};
    TerrainChunk* chunk = ChunkMgrGet(&terrain->chunkMgr, c);
    if (!chunk)
        return nullptr;
    if (level)
        *level = chunk->texLodLevel;
    return chunk->lightTexture ? static_cast<HGrTexture__*>(HandleDuplicate(chunk->lightTexture)) : nullptr;
}
