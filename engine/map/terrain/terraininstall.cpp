// Chunk index lists, installation and debug model.  Not built yet:
// interims that log once and make no model or index list.  They still
// take the chunk off the update manager's bookkeeping (the flags the real
// steps clear when the chunk leaves the model and install lists), so those
// lists stay consistent.
#include "engine/map/services/msinterim.h"
#include "engine/map/terrain/terrainint.h"

void TerrainChunkBuildIndices(TerrainChunk* chunk) {
    MS_NOT_BUILT("TerrainChunkBuildIndices");
    chunk->flags &= ~CHUNK_FLAG_AWAITING_MODELING;
}

void TerrainChunkInstall(TerrainChunk* chunk, ITerrain*) {
    MS_NOT_BUILT("TerrainChunkInstall");
    chunk->flags &= ~(CHUNK_FLAG_AWAITING_INSTALL | CHUNK_FLAG_NEAR_PENDING);
}

void TerrainChunkUpdateDebugModel(TerrainChunk*, ITerrain*) {
    MS_NOT_BUILT("TerrainChunkUpdateDebugModel");
}
