// Terrain intensity, shadows and light maps.  Built so far: the surface-
// error bytes of a chunk, which its box selection reads.  The rest are
// interims that log once.  The Texture task's steps end the task's texture work at once
// (phase 5, no cost), so a chunk goes on without textures instead of
// holding the queue.
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/mathutil.h"
#include "engine/gr/grtrans.h"
#include "engine/map/services/msinterim.h"
#include "engine/map/terrain/terrainint.h"

namespace {

// The unit normal of the triangle (p, a, b), facing +z.
void IntensityTriNormal(const float p[3], const float a[3], const float b[3], float n[3]) {
    const float e1[3] = {a[0] - p[0], a[1] - p[1], a[2] - p[2]};
    const float e2[3] = {b[0] - p[0], b[1] - p[1], b[2] - p[2]};
    n[0] = e1[1] * e2[2] - e1[2] * e2[1];
    n[1] = e1[2] * e2[0] - e1[0] * e2[2];
    n[2] = e1[0] * e2[1] - e1[1] * e2[0];
    if (n[2] < 0.0f)
        for (unsigned i = 0; i < 3; ++i)
            n[i] = -n[i];
    float len = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    MathRsqrtEstimate(&len);
    for (unsigned i = 0; i < 3; ++i)
        n[i] *= len;
}

}  // namespace

// Per vertex: the sum of the unit normals of the four triangles it forms
// with its neighbours at 96 units (up and left, up and right, left and
// down, right and down; a neighbour off the grid takes the vertex's
// height), normalised; r = n.x lightDir.x + n.z lightDir.z clamped to 0..1
// gives round(255 (1 - (1 - r)^4)).
void TerrainIntensityBuild(const uint32_t dims[2], const float lightDir[3], const float* heights,
                           TArray<uint8_t>* out) {
    ASSERT_MSG(lightDir[1] == 0.0f, "lightDir.y == 0");
    const uint32_t w = dims[0], h = dims[1];
    TArray<float> plain;
    plain.SetCount(w * h);
    for (uint32_t cy = 0; cy < h / CHUNK_SIZE; ++cy)
        for (uint32_t cx = 0; cx < w / CHUNK_SIZE; ++cx)
            for (uint32_t y = 0; y < CHUNK_SIZE; ++y, heights += CHUNK_SIZE)
                memcpy(plain.Ptr() + (size_t)(cy * CHUNK_SIZE + y) * w + cx * CHUNK_SIZE, heights,
                       CHUNK_SIZE * sizeof(float));
    TArray<uint8_t> bytes;
    bytes.SetCount(w * h);
    const float d = (float)XY_DIST;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const float z = plain[y * w + x];
            const float p[3] = {0.0f, 0.0f, z};
            const float up[3] = {0.0f, -d, y > 0 ? plain[(y - 1) * w + x] : z};
            const float left[3] = {-d, 0.0f, x > 0 ? plain[y * w + x - 1] : z};
            const float right[3] = {d, 0.0f, x + 1 < w ? plain[y * w + x + 1] : z};
            const float down[3] = {0.0f, d, y + 1 < h ? plain[(y + 1) * w + x] : z};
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
            float r = (sum[0] * lightDir[0] + sum[2] * lightDir[2]) * len;
            r = r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
            const float q = 1.0f - r;
            bytes[y * w + x] = (uint8_t)MathRoundToUnsigned(255.0f * (1.0f - q * q * q * q));
        }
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
