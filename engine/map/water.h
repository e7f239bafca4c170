// Water (the Water layer, layer 6).
// Not built yet: every call below is an interim that logs once that it is
// not built and fails; a create makes no object and data cannot be read.
#pragma once
#include <stdint.h>
#include "engine/map/mapdata.h"

IWater* WaterCreate();
IWater* WaterImport(unsigned size, const uint8_t* data, const wchar_t* deps);
void WaterDestroy(IWater* water);
float WaterGetHeight(IWater* water);
void WaterRender(IWater* water, TArray<HGrModel>* models);
void WaterRenderReflection(IWater* water, unsigned count, TArray<HGrModel>* models);
