// Map sound emitters (the Sound layer, layer 18).
// Interims until the layer is built (see mapsound.h).
#include "engine/map/sound/mapsound.h"
#include "engine/map/services/msinterim.h"

MapSoundSet* MapSoundCreate(const MapParams*, Environment*) {
    MS_NOT_BUILT("MapSoundCreate");
    return nullptr;
}

MapSoundSet* MapSoundImport(const MapParams*, unsigned, const uint8_t*, const wchar_t*) {
    MS_NOT_BUILT("MapSoundImport");
    return nullptr;
}

void MapSoundDestroy(MapSoundSet*) {}

void MapSoundUpdate(MapSoundSet*, const MathVec3*) {
    MS_NOT_BUILT("MapSoundUpdate");
}

void MapSoundSetEnabled(MapSoundSet*, bool, bool) {
    MS_NOT_BUILT("MapSoundSetEnabled");
}
