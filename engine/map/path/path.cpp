// Path data (the Path layer, layer 8): trapezoid maps per path plane.
// Interims until the layer is built (see path.h).
#include "engine/map/path/path.h"
#include "engine/map/services/msinterim.h"

IPath* PathCreate(const uint32_t /*layerWords*/[4], unsigned, const MapPoint*) {
    MS_NOT_BUILT("PathCreate");
    return nullptr;
}

IPath* PathLoad(const uint32_t /*layerWords*/[4], unsigned, const uint8_t*, MsProgress*) {
    MS_NOT_BUILT("PathLoad");
    return nullptr;
}

void PathDestroy(IPath*) {}

bool PathBloat(unsigned, MapBloatState*, uint32_t, unsigned, const uint8_t*, ITerrain*, IProps*, IZones*, ICollision*, MsProgress*, TArray<uint8_t>*) {
    MS_NOT_BUILT("PathBloat");
    return false;
}

unsigned PathFind(IPath*, const MapPoint*, const MapPoint*, float, unsigned, PathPoint*) {
    MS_NOT_BUILT("PathFind");
    return 0;
}

void PathWalk(IPath*, const MapPoint*, const MathVec2*, float, unsigned, unsigned, unsigned* outCount, PathPoint*) {
    MS_NOT_BUILT("PathWalk");
    *outCount = 0;
}

bool PathGetProp(IPath*, unsigned, unsigned*, unsigned*) {
    MS_NOT_BUILT("PathGetProp");
    return false;
}

unsigned PathGetPlaneIndex(IPath*, unsigned, unsigned) {
    MS_NOT_BUILT("PathGetPlaneIndex");
    return 0;
}

float PathFindObstacle(IPath*, const MapRect*, const MapPoint*, const MathVec2*, float, const void*, MathVec2*, float*) {
    MS_NOT_BUILT("PathFindObstacle");
    return 0.0f;
}

bool PathIsPointPathable(IPath*, const MapRect*, const MapPoint*) {
    MS_NOT_BUILT("PathIsPointPathable");
    return false;
}

bool PathIsPositionOnPath(IPath*, const MapPoint*) {
    MS_NOT_BUILT("PathIsPositionOnPath");
    return false;
}

bool PathIsDataInSync(IPath*) {
    MS_NOT_BUILT("PathIsDataInSync");
    return false;
}

void PathEnablePlane(IPath*, unsigned) {
    MS_NOT_BUILT("PathEnablePlane");
}

void PathDisablePlane(IPath*, unsigned) {
    MS_NOT_BUILT("PathDisablePlane");
}

void PathAddDebugModel(IPath*, TArray<HGrModel>*) {
    MS_NOT_BUILT("PathAddDebugModel");
}

void PathToggleDebugDisplay(IPath*) {
    MS_NOT_BUILT("PathToggleDebugDisplay");
}
