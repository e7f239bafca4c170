// Terrain texture blending and the tile atlas.  Not built yet: interims
// that log once; the steps end the task's texture work at once (phase 5).
#include "engine/map/services/msinterim.h"
#include "engine/map/terrain/terrainint.h"

void TerrainTexCornerOrder(ITerrain*, const uint32_t*) {
    MS_NOT_BUILT("TerrainTexCornerOrder");
}

void TerrainTexSeedChunk(TerrainTexMgr*, uint32_t) {
    MS_NOT_BUILT("TerrainTexSeedChunk");
}

// The layer coordinates stay as the caller cleared them.
void TerrainBlendHiTile(TerrainTexMgr*, ITerrain*, const uint8_t*, unsigned, unsigned, TerrainNearVertex*) {
    MS_NOT_BUILT("TerrainBlendHiTile");
}

bool TerrainBlendLoStep(ITerrain* terrain, int64_t*) {
    MS_NOT_BUILT("TerrainBlendLoStep");
    if (ITerrain::TextureTask* task = TerrainUpdateTextureHead(terrain))
        task->phase = 5;
    return true;
}

bool TerrainBlendLoMips(ITerrain* terrain, int64_t*) {
    MS_NOT_BUILT("TerrainBlendLoMips");
    if (ITerrain::TextureTask* task = TerrainUpdateTextureHead(terrain))
        task->phase = 5;
    return true;
}
