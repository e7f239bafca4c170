// Terrain intensity, shadows and light maps.  Built so far: the surface-
// error bytes of a chunk, which its box selection reads.  The rest are
// interims that log once.  The Texture task's steps end the task's texture work at once
// (phase 5, no cost), so a chunk goes on without textures instead of
// holding the queue.
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/mathutil.h"
#include "engine/gr/grtrans.h"
#include "engine/map/services/msinterim.h"
#include "engine/map/terrain/terrainint.h"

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
                const MathPlane& p = planes[i + j <= s ? 0 : 1];
                const float h = *TerrainHeightAt(heights, bx + i, by + j);
                const float dist = p.nx * (d * i) + p.ny * (-d * j) + p.nz * h + p.w;
                sum += dist * dist;
            }
        MathSqrtEstimate(&sum);
        float area = (float)((s + 1) * (s + 1));
        MathRecipEstimate(&area);
        float value = 4.0f * sum * area;
        if (!(value < 255.0f))
            value = 255.0f;
        chunk->m_errorField[b] = (uint8_t)MathRoundToUnsigned(value);
    }
}

void TerrainIntensityUpdate(ITerrain*, const uint32_t*) {
    MS_NOT_BUILT("TerrainIntensityUpdate");
}

bool TerrainTexShadowStep(ITerrain* terrain, int64_t*) {
    MS_NOT_BUILT("TerrainTexShadowStep");
    if (ITerrain::TextureTask* task = TerrainUpdateTextureHead(terrain))
        task->phase = 5;
    return true;
}

bool TerrainTexLightStep(ITerrain* terrain, int64_t*) {
    MS_NOT_BUILT("TerrainTexLightStep");
    if (ITerrain::TextureTask* task = TerrainUpdateTextureHead(terrain))
        task->phase = 5;
    return true;
}

HGrTexture__* TerrainGetLightTexture(ITerrain*, const uint32_t*, int* level) {
    MS_NOT_BUILT("TerrainGetLightTexture");
    if (level)
        *level = 0;
    return nullptr;
}
