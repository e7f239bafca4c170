// Occluder planes (the Occluders layer, layer 21).
// Not built yet: every call below but OccludersLogDevOnly is an interim
// that logs once that it is not built and fails; a create makes no object
// and data cannot be read.
#pragma once
#include <stdint.h>
#include "engine/map/mapdata.h"

IOccluders* OccludersCreate();
IOccluders* OccludersImport(unsigned size, const uint8_t* data, const wchar_t* deps);
void OccludersDestroy(IOccluders* occluders);
void OccludersRender(IOccluders* occluders, TArray<HGrModel>* models);
void OccludersCollectVisible(IOccluders* occluders, const MathVec3* eye, TArray<MathVec3>* vertices);
// Drawing the planes is a development aid this build does not have: the
// request is answered with a log line.
void OccludersLogDevOnly();
