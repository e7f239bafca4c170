// Map lights (the Light layer, layer 15).
// Interims until the layer is built (see maplights.h).
#include "engine/map/maplights.h"
#include "engine/map/services/msinterim.h"

MapLightSet* MapLightsCreate() {
    MS_NOT_BUILT("MapLightsCreate");
    return nullptr;
}

bool MapLightsLoad(MapLightSet*, unsigned, const uint8_t*) {
    MS_NOT_BUILT("MapLightsLoad");
    return false;
}

void MapLightsDestroy(MapLightSet*) {}
