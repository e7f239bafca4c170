// Line of sight (the Sight layer, layer 17).
// Not built yet: every call below is an interim that logs once that it is
// not built and fails; a create makes no object and data cannot be read.
#pragma once
#include <stdint.h>
#include "engine/map/mapdata.h"

ISight* SightCreate(const uint32_t layerWords[4], const MapParams* params);
ISight* SightImport(const uint32_t layerWords[4], const MapParams* params, unsigned size, const uint8_t* data);
void SightDestroy(ISight* sight);
bool SightBloat(MapBloatState* state, uint32_t flags, unsigned size, const uint8_t* data, IProps* props, IZones* zones, MsProgress* progress, TArray<uint8_t>* dst);
bool SightQueryLine(ISight* sight, const MathVec3* from, const MathVec3* to, unsigned flags, float* inOutT, float radius);
void SightSetValue(ISight* sight, unsigned key, unsigned value);
