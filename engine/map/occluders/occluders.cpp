// Occluder planes (the Occluders layer, layer 21).
// Interims until the layer is built (see occluders.h).
#include "engine/map/occluders/occluders.h"
#include "base/rtl/log.h"
#include "engine/map/services/msinterim.h"

IOccluders* OccludersCreate() {
    MS_NOT_BUILT("OccludersCreate");
    return nullptr;
}

IOccluders* OccludersImport(unsigned, const uint8_t*, const wchar_t*) {
    MS_NOT_BUILT("OccludersImport");
    return nullptr;
}

void OccludersDestroy(IOccluders*) {}

void OccludersRender(IOccluders*, TArray<HGrModel>*) {
    MS_NOT_BUILT("OccludersRender");
}

void OccludersCollectVisible(IOccluders*, const MathVec3*, TArray<MathVec3>*) {
    MS_NOT_BUILT("OccludersCollectVisible");
}

void OccludersLogDevOnly() {
    LogMsgW(0, L"Occlusion plane rendering is only enabled for Dev. build versions.");
}
