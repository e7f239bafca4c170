// Fireworks shows over the map.  Not built yet: the calls below are
// interims that log once that they are not built; no show ever runs.
#pragma once
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"

struct Fireworks;
struct HGrModel__;
typedef HGrModel__* HGrModel;

void FireworksDestroy(Fireworks* show);
void FireworksUpdate(Fireworks* show, float dt, const MathVec3* focus, const MathVec3* viewDir);
void FireworksRender(Fireworks* show, TArray<HGrModel>* models);
