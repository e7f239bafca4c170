// Shore lines (layer 16).
// Interims until the layer is built (see shore.h).
#include "engine/map/shore/shore.h"
#include "engine/map/services/msinterim.h"

IShore* ShoreCreate(const MapParams*) {
    MS_NOT_BUILT("ShoreCreate");
    return nullptr;
}

IShore* ShoreImport(const MapParams*, unsigned, const uint8_t*, const wchar_t*) {
    MS_NOT_BUILT("ShoreImport");
    return nullptr;
}

void ShoreDestroy(IShore*) {}

void ShoreUpdate(IShore*, float, float, const MathVec3*) {
    MS_NOT_BUILT("ShoreUpdate");
}

void ShoreSetLighting(IShore*, const uint32_t /*light*/[5], const MathVec3*) {
    MS_NOT_BUILT("ShoreSetLighting");
}

void ShoreRender(IShore*, TArray<HGrModel>*) {
    MS_NOT_BUILT("ShoreRender");
}
