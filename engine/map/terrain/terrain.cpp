#include "engine/map/terrain/terrain.h"

#include "base/os/win32/exe/errdump/ederror.h"

namespace {

struct TerrainPrefs {
    unsigned reflections = 1;
    unsigned texQuality = 2;
};
TerrainPrefs s_prefs;

}  // namespace

unsigned TerrainGetPref(unsigned type) {
    switch (type) {
        case TERRAIN_PREF_REFLECTIONS:
            return s_prefs.reflections;
        case TERRAIN_PREF_TEX_QUALITY:
            return s_prefs.texQuality;
        default:
            AssertFail("No valid case for switch variable '\"Invalid pref\"'", __FILE__, __LINE__);
            return 0;
    }
}

void TerrainSetPref(unsigned type, unsigned value) {
    if (type == TERRAIN_PREF_REFLECTIONS) {
        s_prefs.reflections = value;
        ASSERT(s_prefs.reflections < MAP_PREF_REFLECTIONS_TERM);
    } else if (type == TERRAIN_PREF_TEX_QUALITY) {
        s_prefs.texQuality = value;
        ASSERT(s_prefs.texQuality < MAP_PREF_TEX_QUALITY_TERM);
    }
}
