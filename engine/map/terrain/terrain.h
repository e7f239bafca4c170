// Terrain of the current map.  Here, the terrain preferences shared by every
// terrain in the process: the water reflection content and the terrain
// texture quality.
#pragma once

enum : unsigned {
    TERRAIN_PREF_REFLECTIONS = 1,
    TERRAIN_PREF_TEX_QUALITY = 2,
    MAP_PREF_REFLECTIONS_TERM = 4,      // reflections are below this
    MAP_PREF_TEX_QUALITY_TERM = 5,      // texture quality is below this
};

// Type 1 reflections (1 at start), 2 texture quality (2 at start); another
// type asserts and answers 0.
unsigned TerrainGetPref(unsigned type);
// Stores a preference without applying it (the map applies it); another
// type does nothing.
void TerrainSetPref(unsigned type, unsigned value);
