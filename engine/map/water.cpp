// Water (the Water layer, layer 6).
// Interims until the layer is built (see water.h).
#include "engine/map/water.h"
#include "engine/map/services/msinterim.h"

IWater* WaterCreate() {
    MS_NOT_BUILT("WaterCreate");
    // No object exists, so the caller gets null and has to cope with it; the calls below ignore
    // their water argument and so accept that null.
    return nullptr;
}

IWater* WaterImport(unsigned, const uint8_t*, const wchar_t*) {
    MS_NOT_BUILT("WaterImport");
    return nullptr;
}

// Logs nothing, unlike its neighbours: both creates return null, so there is no object to free.
void WaterDestroy(IWater*) {}

float WaterGetHeight(IWater*) {
    MS_NOT_BUILT("WaterGetHeight");
    return 0.0f;
}

void WaterRender(IWater*, TArray<HGrModel>*) {
    MS_NOT_BUILT("WaterRender");
}

void WaterRenderReflection(IWater*, unsigned, TArray<HGrModel>*) {
    MS_NOT_BUILT("WaterRenderReflection");
}

void WaterSetTexture0(IWater*, const wchar_t*) {
    MS_NOT_BUILT("WaterSetTexture0");
}

void WaterSetTexture1(IWater*, const wchar_t*) {
    MS_NOT_BUILT("WaterSetTexture1");
}

void WaterUpdate(IWater*, float, const MathVec3*, const MathVec3*, const uint8_t*, const WaterParams*, uint32_t*) {
    MS_NOT_BUILT("WaterUpdate");
}
