// Chunk geometry build: near and far vertices and the peak field.  Not
// built yet: interims that log once and fill nothing.
#include "engine/map/services/msinterim.h"
#include "engine/map/terrain/terrainint.h"

void TerrainChunkBuildGeometry(TerrainUpdateMgr*, ITerrain*, const uint32_t*) {
    MS_NOT_BUILT("TerrainChunkBuildGeometry");
}

void TerrainChunkBuildFarGeometry(TerrainUpdateMgr*, ITerrain*, const uint32_t*) {
    MS_NOT_BUILT("TerrainChunkBuildFarGeometry");
}

void TerrainChunkPeakBuild(ITerrain*, const uint32_t*) {
    MS_NOT_BUILT("TerrainChunkPeakBuild");
}
