// Map overlays: not built yet; a map has none.
#include "engine/map/mapoverlay.h"

#include "engine/map/services/msinterim.h"

void MapOverlaysRender(MapOverlaySet*, float, TArray<HGrModel>*) {
    MS_NOT_BUILT("MapOverlaysRender");
}

void MapOverlaysInvalidate(MapOverlaySet* set) {
    set->rebuild = true;
}

void MapOverlaysDestroy(MapOverlaySet* set) {
    set->rebuild = false;
}
