// The PathEngine mesh (layer 22), walked by the outside path library.
// Interims until the layer is built (see pe.h).
#include "engine/map/pathengine/pe.h"
#include "engine/map/services/msinterim.h"

IPathEngine* PeCreate() {
    MS_NOT_BUILT("PeCreate");
    return nullptr;
}

IPathEngine* PeLoad(unsigned, const uint8_t*) {
    MS_NOT_BUILT("PeLoad");
    return nullptr;
}

void PeDestroy(IPathEngine*) {}

bool PeHasMesh(IPathEngine*) {
    MS_NOT_BUILT("PeHasMesh");
    return false;
}

bool PeGetAltitude(IPathEngine*, const MapPoint*, float*) {
    MS_NOT_BUILT("PeGetAltitude");
    return false;
}

void PeWalk(IPathEngine*, const MapPoint*, const MathVec2*, unsigned, unsigned, unsigned* outCount, PathPoint*) {
    MS_NOT_BUILT("PeWalk");
    *outCount = 0;
}

void PeFindPath(IPathEngine*, const MapPoint*, const MapPoint*, unsigned, float, unsigned, unsigned* outCount, PathPoint*) {
    MS_NOT_BUILT("PeFindPath");
    *outCount = 0;
}
