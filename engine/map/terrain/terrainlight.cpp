// Terrain intensity, shadows and light maps.  Not built yet: interims that
// log once.  The Texture task's steps end the task's texture work at once
// (phase 5, no cost), so a chunk goes on without textures instead of
// holding the queue.
#include "engine/map/services/msinterim.h"
#include "engine/map/terrain/terrainint.h"

void TerrainChunkErrorBuild(ITerrain*, const uint32_t*) {
    MS_NOT_BUILT("TerrainChunkErrorBuild");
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
