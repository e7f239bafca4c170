// Chunk level of detail: the level and box selection of a chunk from the
// eye distance and its error field.  Not built yet: interims that log once
// and change nothing (every chunk stays far and untriangulated).
#include "engine/map/services/msinterim.h"
#include "engine/map/terrain/terrainint.h"

void TerrainChunkEvalLevel(TerrainChunk*, ITerrain*, const MathVec3*, unsigned* change) {
    MS_NOT_BUILT("TerrainChunkEvalLevel");
    *change = 0;
}

void TerrainChunkSelectBoxes(TerrainChunk*, const MathVec3*, TArray<TerrainCoord>*) {
    MS_NOT_BUILT("TerrainChunkSelectBoxes");
}
