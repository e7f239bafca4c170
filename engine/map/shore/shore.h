// Shore lines (layer 16).
// Not built yet: every call below is an interim that logs once that it is
// not built and fails; a create makes no object and data cannot be read.
#pragma once
#include <stdint.h>
#include "engine/map/mapdata.h"

IShore* ShoreCreate(const MapParams* params);
IShore* ShoreImport(const MapParams* params, unsigned size, const uint8_t* data, const wchar_t* deps);
void ShoreDestroy(IShore* shore);
void ShoreUpdate(IShore* shore, float dt, float waterHeight, const MathVec3* eye);
void ShoreSetLighting(IShore* shore, const uint32_t light[5], const MathVec3* sunDir);
void ShoreRender(IShore* shore, TArray<HGrModel>* models);
