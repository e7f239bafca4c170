// Groundcover zones (the Zones layer, layer 3).
// Not built yet: every call below is an interim that logs once that it is
// not built and fails; a create makes no object and data cannot be read.
#pragma once
#include <stdint.h>
#include "engine/map/mapdata.h"

IZones* ZonesCreate(const MapParams* params, uint32_t flags);
IZones* ZonesImport(const MapParams* params, uint32_t flags, unsigned size, const uint8_t* data, const wchar_t* deps);
void ZonesDestroy(IZones* zones);
bool ZonesBloatData(MapBloatState* state, uint32_t flags, unsigned size, const uint8_t* data, TArray<uint8_t>* dst);
void ZonesSetTerrain(IZones* zones, ITerrain* terrain);
void ZonesSetEnvironment(IZones* zones, Environment* environment);
void ZonesUpdate(IZones* zones, const MathVec3* eye, const MathVec3* target);
void ZonesRender(IZones* zones, unsigned view, float dt, float wind, uint32_t frame, TArray<HGrModel>* models);
void ZonesSetDetailFactor(float factor);
void ZonesSetEnabled(IZones* zones, bool on);
