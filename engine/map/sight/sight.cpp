// Line of sight (the Sight layer, layer 17).
// Interims until the layer is built (see sight.h).
#include "engine/map/sight/sight.h"
#include "engine/map/services/msinterim.h"

ISight* SightCreate(const uint32_t /*layerWords*/[4], const MapParams*) {
    MS_NOT_BUILT("SightCreate");
    return nullptr;
}

ISight* SightImport(const uint32_t /*layerWords*/[4], const MapParams*, unsigned, const uint8_t*) {
    MS_NOT_BUILT("SightImport");
    return nullptr;
}

void SightDestroy(ISight*) {}

bool SightBloat(MapBloatState*, uint32_t, unsigned, const uint8_t*, IProps*, IZones*, MsProgress*, TArray<uint8_t>*) {
    MS_NOT_BUILT("SightBloat");
    return false;
}

bool SightQueryLine(ISight*, const MathVec3*, const MathVec3*, unsigned, float*, float) {
    MS_NOT_BUILT("SightQueryLine");
    return false;
}

void SightSetValue(ISight*, unsigned, unsigned) {
    MS_NOT_BUILT("SightSetValue");
}
