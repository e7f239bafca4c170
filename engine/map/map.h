// The current map: its public front for the game.  Here, the map
// preferences, process-wide and kept across maps.
#pragma once

enum : unsigned {
    MAP_PREF_VIS_DEBUG = 0,     // 1 shows the visibility debug display
    MAP_PREF_REFLECTIONS = 1,   // water reflection content, 0..3
    MAP_PREF_TEX_QUALITY = 2,   // terrain texture quality
    MAP_PREF_FULL_DETAIL = 3,   // full-detail mode (set only)
};

// 0 and 1 from the map module, 2 from the terrain; another id asserts and
// answers 0.
unsigned MapGetPref(unsigned pref);
// 0, 1, 2 store the value (1 and 2 for the terrain too, applied by
// MapApplyTerrainPrefs); 3 switches the full-detail mode when the value's
// truth differs from the current mode.
void MapSetPref(unsigned pref, unsigned value);
// Re-applies the terrain preferences to the current map's terrain; nothing
// without a current map.
void MapApplyTerrainPrefs();
// Whether a current map exists.
bool MapIsCreated();
