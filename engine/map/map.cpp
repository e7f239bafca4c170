// Map preferences.  No map is ever loaded yet (the map loader comes with the
// rest of the map core), so there is never a current map: applying the
// terrain preferences does nothing, and the full-detail mode changes only
// the model holds until fog, groundcover, props and terrain take their
// factors.
#include "engine/map/map.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/map/terrain/terrain.h"
#include "engine/model/mdldraw.h"

namespace {

struct MapPrefs {
    unsigned visDebug = 0;
    unsigned reflections = 2;
    unsigned texQuality = 3;    // the map module's copy; the terrain's value is answered
    bool fullDetail = false;
};
MapPrefs s_prefs;

void SetFullDetail(bool on) {
    if (on == s_prefs.fullDetail)
        return;
    s_prefs.fullDetail = on;
    LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__,
                "MapSetPref: full-detail fog, groundcover, props and terrain factors not built");
    ModelForceFullDetail(on);
    ModelDisableImpostors(on);
}

}  // namespace

unsigned MapGetPref(unsigned pref) {
    switch (pref) {
        case MAP_PREF_VIS_DEBUG:
            return s_prefs.visDebug;
        case MAP_PREF_REFLECTIONS:
            return s_prefs.reflections;
        case MAP_PREF_TEX_QUALITY:
            return TerrainGetPref(TERRAIN_PREF_TEX_QUALITY);
        default:
            AssertFail("No valid case for switch variable 'pref'", __FILE__, __LINE__);
            return 0;
    }
}

void MapSetPref(unsigned pref, unsigned value) {
    switch (pref) {
        case MAP_PREF_VIS_DEBUG:
            s_prefs.visDebug = value;
            break;
        case MAP_PREF_REFLECTIONS:
            s_prefs.reflections = value;
            TerrainSetPref(TERRAIN_PREF_REFLECTIONS, value);
            break;
        case MAP_PREF_TEX_QUALITY:
            s_prefs.texQuality = value;
            TerrainSetPref(TERRAIN_PREF_TEX_QUALITY, value);
            break;
        case MAP_PREF_FULL_DETAIL:
            SetFullDetail(value != 0);
            break;
        default:
            AssertFail("No valid case for switch variable 'pref'", __FILE__, __LINE__);
            break;
    }
}

void MapApplyTerrainPrefs() {
    if (!MapIsCreated())
        return;
}

bool MapIsCreated() {
    return false;
}
