// Terrain layer data: the import of the Bloated data.  Not built yet: an
// interim that logs once and imports nothing (the layer is then corrupt).
#include "engine/map/services/msinterim.h"
#include "engine/map/terrain/terrainint.h"

ITerrain* TerrainDataImport(const float*, uint32_t, uint32_t, const uint8_t*, const wchar_t*, MsProgress*) {
    MS_NOT_BUILT("TerrainDataImport");
    return nullptr;
}
