// Locations (layer 10).
// Not built yet: every call below is an interim that logs once that it is
// not built and fails; a create makes no object and data cannot be read.
#pragma once
#include <stdint.h>
#include "engine/map/mapdata.h"

ILocations* LocationsCreate();
ILocations* LocationsLoad(unsigned size, const uint8_t* data);
void LocationsDestroy(ILocations* locations);
bool LocationsBloat(unsigned size, const uint8_t* data, TArray<uint8_t>* dst);
