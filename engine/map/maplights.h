// Map lights (the Light layer, layer 15).
// Not built yet: every call below is an interim that logs once that it is
// not built and fails; a create makes no object and data cannot be read.
#pragma once
#include <stdint.h>
#include "engine/map/mapdata.h"

MapLightSet* MapLightsCreate();
bool MapLightsLoad(MapLightSet* set, unsigned size, const uint8_t* data);
void MapLightsDestroy(MapLightSet* set);
