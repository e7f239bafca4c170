// Terrain texture tiles and tile files.  Not built yet: interims that log
// once.
#include "engine/map/services/msinterim.h"
#include "engine/map/terrain/terrainint.h"

void TerrainSetTileTextures(ITerrain*, unsigned, const wchar_t* const*) {
    MS_NOT_BUILT("TerrainSetTileTextures");
}
