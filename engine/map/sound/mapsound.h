// Map sound emitters (the Sound layer, layer 18).
// Not built yet: every call below is an interim that logs once that it is
// not built and fails; a create makes no object and data cannot be read.
#pragma once
#include <stdint.h>
#include "engine/map/mapdata.h"

MapSoundSet* MapSoundCreate(const MapParams* params, Environment* environment);
MapSoundSet* MapSoundImport(const MapParams* params, unsigned size, const uint8_t* data, const wchar_t* deps);
void MapSoundDestroy(MapSoundSet* sound);
void MapSoundUpdate(MapSoundSet* sound, const MathVec3* listener);
void MapSoundSetEnabled(MapSoundSet* sound, bool choiceGroup, bool blendGroup);
