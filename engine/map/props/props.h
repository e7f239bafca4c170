// Props (the Props layer, layer 4): placed models.
// Not built yet: every call below is an interim that logs once that it is
// not built and fails; a create makes no object and data cannot be read.
#pragma once
#include <stdint.h>
#include "engine/map/mapdata.h"

struct HModel__;
typedef HModel__* HModel;

IProps* PropsCreate(const MapParams* params);
IProps* PropsImport(const MapParams* params, unsigned size, const uint8_t* data, const wchar_t* deps, int keepCollision);
void PropsDestroy(IProps* props);
bool PropsBloat(unsigned size, const uint8_t* data, const wchar_t* deps, MsProgress* progress, TArray<uint8_t>* dst);
void PropsUpdate(IProps* props, const MathVec3* eye, const MathVec3* target, float fogDistance);
void PropsRender(IProps* props, unsigned view, float dt, uint32_t frame, TArray<HGrModel>* models, TArray<HGrModel>* screenModels);
void PropsSetDistanceScale(float scale);
void PropsSetFading(IProps* props, bool on);
unsigned PropsGetCount(IProps* props);
bool PropsQueryAltitude(IProps* props, unsigned index, unsigned layer, const MathVec3* point, float tolerance, float* outAltitude);
bool PropsIntersectSegment(IProps* props, const MathVec3* origin, const MathVec3* dir, float* inOutT, unsigned* outIndex, unsigned* outLayer);
bool PropsIntersectCylinder(IProps* props, unsigned index, const MathVec3* origin, const MathVec3* dir, float* inOutT);
bool PropsIntersectDrawn(IProps* props, unsigned index, const MathVec3* origin, const MathVec3* dir, float* inOutT);
HModel PropsGetModel(IProps* props, unsigned index);
int PropsFindKey(IProps* props, unsigned key);
void PropsCycleDisplay(IProps* props);
const wchar_t* PropsGetFileName(IProps* props, unsigned index);
void PropsPlaySequence(IProps* props, unsigned index, unsigned sequenceId, unsigned flags);
void PropsRestoreBlitTexture(IProps* props, unsigned index, unsigned slot);
