// Mission start points: not built yet.  A map without Mission data keeps an
// empty record; Mission data cannot be read yet, so a map carrying them
// does not load.
#include "engine/map/mapmission.h"

#include "engine/map/services/msinterim.h"

void MapMissionCreate(MapMission* mission) {
    for (TArray<MathVec3>& starts : mission->starts)
        starts.Clear();
    mission->loaded = false;
}

bool MapMissionLoad(MapMission*, unsigned, const uint8_t*) {
    MS_NOT_BUILT("MapMissionLoad");
    return false;
}
