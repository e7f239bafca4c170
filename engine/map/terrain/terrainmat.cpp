// Built-in terrain materials.  Not built yet: interims that log once and
// make no material.
#include "engine/map/services/msinterim.h"
#include "engine/map/terrain/terrainint.h"

HGrMaterial TerrainMaterialBuiltin(unsigned, unsigned, unsigned, const HGrTexture*) {
    MS_NOT_BUILT("TerrainMaterialBuiltin");
    return nullptr;
}

HGrMaterial TerrainMaterialProgram(unsigned, unsigned, const HGrTexture*) {
    MS_NOT_BUILT("TerrainMaterialProgram");
    return nullptr;
}

const uint8_t* TerrainMaterialData(unsigned, unsigned, unsigned* bytes) {
    MS_NOT_BUILT("TerrainMaterialData");
    *bytes = 0;
    return nullptr;
}
