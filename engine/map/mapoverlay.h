// Map overlays: decals laid over the terrain, kept inline in the map record.
#pragma once
#include "base/rtl/array.h"

struct HGrModel__;
typedef HGrModel__* HGrModel;

struct MapOverlaySet {
    bool rebuild;           // the camera moved: the overlays are laid again
};

// Advances the overlays by dt and appends their models.
void MapOverlaysRender(MapOverlaySet* set, float dt, TArray<HGrModel>* models);
// Marks every overlay for rebuilding (the camera moved).
void MapOverlaysInvalidate(MapOverlaySet* set);
// Releases the set's overlays.
void MapOverlaysDestroy(MapOverlaySet* set);
