// Path data (the Path layer, layer 8): trapezoid maps per path plane.
// Not built yet: every call below is an interim that logs once that it is
// not built and fails; a create makes no object and data cannot be read.
#pragma once
#include <stdint.h>
#include "engine/map/mapdata.h"

IPath* PathCreate(const uint32_t layerWords[4], unsigned startCount, const MapPoint* starts);
IPath* PathLoad(const uint32_t layerWords[4], unsigned size, const uint8_t* data, MsProgress* progress);
void PathDestroy(IPath* path);
bool PathBloat(unsigned contentLevel, MapBloatState* state, uint32_t flags, unsigned size, const uint8_t* data, ITerrain* terrain, IProps* props, IZones* zones, ICollision* collision, MsProgress* progress, TArray<uint8_t>* dst);
unsigned PathFind(IPath* path, const MapPoint* start, const MapPoint* end, float maxDistance, unsigned maxCount, PathPoint* outPoints);
void PathWalk(IPath* path, const MapPoint* start, const MathVec2* dir, float distance, unsigned flags, unsigned maxCount, unsigned* outCount, PathPoint* outPath);
bool PathGetProp(IPath* path, unsigned plane, unsigned* outPropIndex, unsigned* outLayer);
unsigned PathGetPlaneIndex(IPath* path, unsigned propIndex, unsigned layer);
float PathFindObstacle(IPath* path, const MapRect* rect, const MapPoint* point, const MathVec2* move, float distance, const void* other, MathVec2* outCenter, float* outRadius);
bool PathIsPointPathable(IPath* path, const MapRect* rect, const MapPoint* point);
bool PathIsPositionOnPath(IPath* path, const MapPoint* point);
bool PathIsDataInSync(IPath* path);
void PathEnablePlane(IPath* path, unsigned plane);
void PathDisablePlane(IPath* path, unsigned plane);
void PathAddDebugModel(IPath* path, TArray<HGrModel>* models);
void PathToggleDebugDisplay(IPath* path);
