// Chunk geometry build: the far vertices of a chunk (its 33 x 33 samples in
// the progressive vertex order, so a decimated index list uses a prefix of
// the buffer), the near vertices (four per tile, carrying the tile's layer
// coordinates) and the peak field of the chunk's boxes.
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/services/space.h"
#include "engine/map/terrain/terrainint.h"

namespace {

const unsigned SAMPLES = 33;

float Height(ITerrain* terrain, uint32_t x, uint32_t y) {
    return *TerrainHeightAt(&terrain->mapMgr.heights, x, y);
}

}  // namespace

void TerrainVertexNormal(ITerrain* terrain, const uint32_t sample[2], float normal[3]) {
    const uint32_t x = sample[0], y = sample[1];
    const uint32_t w = terrain->mapMgr.heights.dims[0], h = terrain->mapMgr.heights.dims[1];
    const float here = Height(terrain, x, y);
    // A neighbour beyond the terrain's border is replaced by the sample.
    const float left = x > 0 ? Height(terrain, x - 1, y) : here;
    const float right = x < w ? Height(terrain, x + 1, y) : here;
    const float up = y > 0 ? Height(terrain, x, y - 1) : here;
    const float down = y < h ? Height(terrain, x, y + 1) : here;
    // Twice the gradient by central difference, not normalised: the outer samples lie two spacings
    // apart, so dividing by one spacing doubles the slope and z is -2 to match. Level ground gives
    // (0, 0, -2). Rows count downwards while world y grows upwards, hence up - down.
    normal[0] = (right - left) / (float)XY_DIST;
    normal[1] = (up - down) / (float)XY_DIST;
    normal[2] = -2.0f;
}

void TerrainChunkBuildFarGeometry(TerrainUpdateMgr* updateMgr, ITerrain* terrain, const uint32_t coord[2]) {
    // farVertices is one buffer that the chunks share, and vertexChunk names the chunk it now
    // holds. Only the coordinates are compared, so a change of heights alone does not cause a
    // rebuild here.
    if (updateMgr->vertexChunk[0] == (int32_t)coord[0] && updateMgr->vertexChunk[1] == (int32_t)coord[1])
        return;
    TerrainChunk* chunk = ChunkMgrGet(&terrain->chunkMgr, coord);
    ASSERT_MSG(chunk, "chunk");
    if (!chunk)
        return;
    const uint32_t* vertexMap = TerrainVertexMap();
    const float* tex = TerrainTexCoordTable();
    for (uint32_t j = 0; j < SAMPLES; ++j)
        for (uint32_t i = 0; i < SAMPLES; ++i) {
            // Neighbours share their border samples: i 32 in chunk column 0 and i 0 in column 1
            // are both sample 32.
            const uint32_t sample[2] = {32 * coord[0] + i, 32 * coord[1] + j};
            // The low 16 bits of a map entry give the slot in progressive order. The entries
            // themselves lie row by row, so sample (2, 1) is entry 35.
            TerrainFarVertex& v = updateMgr->farVertices[vertexMap[SAMPLES * j + i] & 0xFFFF];
            v.pos[0] = chunk->origin[0] + (float)(XY_DIST * i);
            v.pos[1] = chunk->origin[1] - (float)(XY_DIST * j);
            v.pos[2] = Height(terrain, sample[0], sample[1]);
            TerrainVertexNormal(terrain, sample, v.normal);
            v.uv[0] = tex[i];
            v.uv[1] = tex[j];
        }
    // Recorded only once the buffer is filled; the early return for a missing chunk leaves the
    // former coordinates standing.
    updateMgr->vertexChunk[0] = (int32_t)coord[0];
    updateMgr->vertexChunk[1] = (int32_t)coord[1];
}

void TerrainChunkBuildGeometry(TerrainUpdateMgr* updateMgr, ITerrain* terrain, const uint32_t coord[2]) {
    TerrainChunk* chunk = ChunkMgrGet(&terrain->chunkMgr, coord);
    ASSERT_MSG(chunk, "chunk");
    if (!chunk)
        return;
    if (updateMgr->nearVertices)
        FREE(updateMgr->nearVertices);
    updateMgr->nearVertices =
        static_cast<TerrainNearVertex*>(ALLOC(NEAR_VERTICES * sizeof(TerrainNearVertex), MEM_FLAG_ZERO));
    TerrainNearVertex* out = updateMgr->nearVertices;
    TerrainTexMgr* tex = &terrain->texMgr;
    // Both calls come before the tile loop, which reads cornerOrder for each tile. The seed
    // depends on the chunk's coordinates alone: (3, 5) gives 0x00030005.
    TerrainTexCornerOrder(terrain, coord);
    TerrainTexSeedChunk(tex, (coord[0] << 16) ^ coord[1]);

    const uint32_t x0 = 32 * coord[0], y0 = 32 * coord[1];
    const uint32_t pitch = terrain->mapMgr.dims[0] / 4;
    const uint8_t* variations = terrain->mapMgr.tileVariations.Ptr();
    const unsigned variationBytes = terrain->mapMgr.tileVariations.Count();
    for (uint32_t j = 0; j < 32; ++j)
        for (uint32_t i = 0; i < 32; ++i) {
            TerrainNearVertex* v = out + 4 * (32 * j + i);
            uint8_t tiles[4];
            for (unsigned c = 0; c < 4; ++c) {
                // Bit 0 of c steps right and bit 1 steps down, so 0 to 3 are top left, top right,
                // bottom left and bottom right.
                const uint32_t sx = x0 + i + (c & 1), sy = y0 + j + (c >> 1);
                v[c].pos[0] = chunk->origin[0] + (float)(XY_DIST * (i + (c & 1)));
                v[c].pos[1] = chunk->origin[1] - (float)(XY_DIST * (j + (c >> 1)));
                v[c].pos[2] = Height(terrain, sx, sy);
                tiles[c] = *static_cast<uint8_t*>(TerrainBlockGridAt(&terrain->mapMgr.tileMap, sx, sy));
            }
            const uint32_t tx = x0 + i, ty = y0 + j;
            const unsigned byte = ty * pitch + tx / 4;
            // Four tiles share a byte, two bits each: with a pitch of 64, tile (6, 2) is in byte
            // 129, shifted by 4. Tiles beyond the array get variation 0.
            const unsigned variation = byte < variationBytes ? (variations[byte] >> (2 * (tx & 3))) & 3 : 0;
            TerrainBlendHiTile(tex, terrain, tiles, tex->cornerOrder[32 * j + i], variation, v);
            for (unsigned c = 0; c < 4; ++c) {
                // This uv set runs from 0 to 1 across the chunk; the last tile ends at 32 / 32.
                v[c].uv[3][0] = (float)(i + (c & 1)) / 32.0f;
                v[c].uv[3][1] = (float)(j + (c >> 1)) / 32.0f;
            }
        }

    // Each sample's normal once, copied to the vertices that share it.
    float(*normals)[3] = static_cast<float(*)[3]>(SpaceAlloc(SAMPLES * SAMPLES * sizeof(float[3]), false));
    for (uint32_t j = 0; j < SAMPLES; ++j)
        for (uint32_t i = 0; i < SAMPLES; ++i) {
            const uint32_t sample[2] = {x0 + i, y0 + j};
            TerrainVertexNormal(terrain, sample, normals[SAMPLES * j + i]);
        }
    for (uint32_t j = 0; j < 32; ++j)
        for (uint32_t i = 0; i < 32; ++i) {
            TerrainNearVertex* v = out + 4 * (32 * j + i);
            for (unsigned c = 0; c < 4; ++c)
                memcpy(v[c].normal, normals[SAMPLES * (j + (c >> 1)) + i + (c & 1)], sizeof(v[c].normal));
        }
    SpaceFree(normals);
}

void TerrainChunkPeakBuild(ITerrain* terrain, const uint32_t coord[2]) {
    TerrainChunk* chunk = ChunkMgrGet(&terrain->chunkMgr, coord);
    ASSERT_MSG(chunk, "chunk");
    if (!chunk)
        return;
    const TerrainBoxEntry* boxes = TerrainBoxTable();
    const uint32_t* vertexMap = TerrainVertexMap();
    const uint32_t x0 = 32 * coord[0], y0 = 32 * coord[1];
    uint16_t* peaks = reinterpret_cast<uint16_t*>(chunk->m_peakField);
    float peakHeight[TERRAIN_SPLIT_BOXES];
    float hMax = Height(terrain, x0, y0), hMin = hMax;
    // Boxes 0 to 84 are the four upper levels (1 + 4 + 16 + 64). From 85 on come boxes two tiles
    // wide, with three samples a side. Together they touch each sample of the chunk, so hMax and
    // hMin cover all of it.
    for (unsigned b = 85; b < TERRAIN_SPLIT_BOXES; ++b) {
        const unsigned px = boxes[b].pos[0], py = boxes[b].pos[1];
        unsigned best = 0;
        float bestHeight = 0.0f;
        for (unsigned j = 0; j < 3; ++j)
            for (unsigned i = 0; i < 3; ++i) {
                const float h = Height(terrain, x0 + px + i, y0 + py + j);
                // The peak kept is the sample with the smallest height value. The first sample
                // seeds it, and on a tie the earlier one stays.
                if ((i | j) == 0 || h < bestHeight) {
                    bestHeight = h;
                    best = vertexMap[SAMPLES * (py + j) + px + i] & 0xFFFF;
                }
                if (h > hMax)
                    hMax = h;
                if (h < hMin)
                    hMin = h;
            }
        uint16_t value = (uint16_t)best;
        memcpy(peaks + b, &value, sizeof(value));
        peakHeight[b] = bestHeight;
    }
    // Runs downwards so that children are done before their parent: box 84 reads 337 to 340. The
    // parent takes over the height and vertex number of its lowest child.
    for (int b = 84; b >= 0; --b) {
        unsigned best = 4 * b + 1;
        for (unsigned c = 4 * b + 2; c <= 4u * b + 4; ++c)
            if (peakHeight[c] < peakHeight[best])
                best = c;
        peakHeight[b] = peakHeight[best];
        memcpy(peaks + b, peaks + best, sizeof(uint16_t));
    }
    chunk->heightMax = hMax;
    chunk->heightMin = hMin;
}
