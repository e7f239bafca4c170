// Props (the Props layer, layer 4): placed models.
// Interims until the layer is built (see props.h).
#include "engine/map/props/props.h"
#include "engine/map/services/msinterim.h"

IProps* PropsCreate(const MapParams*) {
    MS_NOT_BUILT("PropsCreate");
    return nullptr;
}

IProps* PropsImport(const MapParams*, unsigned, const uint8_t*, const wchar_t*, int) {
    MS_NOT_BUILT("PropsImport");
    return nullptr;
}

void PropsDestroy(IProps*) {}

bool PropsBloat(unsigned, const uint8_t*, const wchar_t*, MsProgress*, TArray<uint8_t>*) {
    MS_NOT_BUILT("PropsBloat");
    return false;
}

void PropsUpdate(IProps*, const MathVec3*, const MathVec3*, float) {
    MS_NOT_BUILT("PropsUpdate");
}

void PropsRender(IProps*, unsigned, float, uint32_t, TArray<HGrModel>*, TArray<HGrModel>*) {
    MS_NOT_BUILT("PropsRender");
}

void PropsSetDistanceScale(float) {
    MS_NOT_BUILT("PropsSetDistanceScale");
}

void PropsSetFading(IProps*, bool) {
    MS_NOT_BUILT("PropsSetFading");
}

unsigned PropsGetCount(IProps*) {
    MS_NOT_BUILT("PropsGetCount");
    return 0;
}

bool PropsQueryAltitude(IProps*, unsigned, unsigned, const MathVec3*, float, float*) {
    MS_NOT_BUILT("PropsQueryAltitude");
    return false;
}

bool PropsIntersectSegment(IProps*, const MathVec3*, const MathVec3*, float*, unsigned*, unsigned*) {
    MS_NOT_BUILT("PropsIntersectSegment");
    return false;
}

bool PropsIntersectCylinder(IProps*, unsigned, const MathVec3*, const MathVec3*, float*) {
    MS_NOT_BUILT("PropsIntersectCylinder");
    return false;
}

bool PropsIntersectDrawn(IProps*, unsigned, const MathVec3*, const MathVec3*, float*) {
    MS_NOT_BUILT("PropsIntersectDrawn");
    return false;
}

HModel PropsGetModel(IProps*, unsigned) {
    MS_NOT_BUILT("PropsGetModel");
    return nullptr;
}

int PropsFindKey(IProps*, unsigned) {
    MS_NOT_BUILT("PropsFindKey");
    return -1;
}

void PropsCycleDisplay(IProps*) {
    MS_NOT_BUILT("PropsCycleDisplay");
}

const wchar_t* PropsGetFileName(IProps*, unsigned) {
    MS_NOT_BUILT("PropsGetFileName");
    return nullptr;
}

void PropsPlaySequence(IProps*, unsigned, unsigned, unsigned) {
    MS_NOT_BUILT("PropsPlaySequence");
}

void PropsRestoreBlitTexture(IProps*, unsigned, unsigned) {
    MS_NOT_BUILT("PropsRestoreBlitTexture");
}
