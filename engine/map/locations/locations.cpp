// Locations (layer 10).
// Interims until the layer is built (see locations.h).
#include "engine/map/locations/locations.h"
#include "engine/map/services/msinterim.h"

ILocations* LocationsCreate() {
    MS_NOT_BUILT("LocationsCreate");
    return nullptr;
}

ILocations* LocationsLoad(unsigned, const uint8_t*) {
    MS_NOT_BUILT("LocationsLoad");
    return nullptr;
}

void LocationsDestroy(ILocations*) {}

bool LocationsBloat(unsigned, const uint8_t*, TArray<uint8_t>*) {
    MS_NOT_BUILT("LocationsBloat");
    return false;
}
