// The PathEngine mesh (layer 22), walked by the outside path library.
// Not built yet: every call below is an interim that logs once that it is
// not built and fails; a create makes no object and data cannot be read.
#pragma once
#include <stdint.h>
#include "engine/map/mapdata.h"

IPathEngine* PeCreate();
IPathEngine* PeLoad(unsigned size, const uint8_t* data);
void PeDestroy(IPathEngine* pathEngine);
bool PeHasMesh(IPathEngine* pathEngine);
bool PeGetAltitude(IPathEngine* pathEngine, const MapPoint* point, float* outAltitude);
void PeWalk(IPathEngine* pathEngine, const MapPoint* start, const MathVec2* dir, unsigned flags, unsigned maxCount, unsigned* outCount, PathPoint* outPath);
void PeFindPath(IPathEngine* pathEngine, const MapPoint* start, const MapPoint* target, unsigned flags, float maxDistance, unsigned maxCount, unsigned* outCount, PathPoint* outPath);
