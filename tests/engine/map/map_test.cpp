// Map preferences: reflections and terrain quality reach the terrain, the
// full-detail mode holds full model detail and impostor suppression once
// however often it is switched on, and unknown preferences assert.
#include <gtest/gtest.h>

#include "engine/map/map.h"
#include "engine/map/terrain/terrain.h"
#include "engine/model/mdldraw.h"
#include "tests/support/testsupport.h"

namespace {

TEST(MapPrefs, TerrainPrefsFullDetailAndUnknownIds) {
    unsigned reflections = MapGetPref(MAP_PREF_REFLECTIONS), quality = MapGetPref(MAP_PREF_TEX_QUALITY);
    MapSetPref(MAP_PREF_REFLECTIONS, 3);
    MapSetPref(MAP_PREF_TEX_QUALITY, 4);
    EXPECT_EQ(3u, MapGetPref(MAP_PREF_REFLECTIONS));
    EXPECT_EQ(3u, TerrainGetPref(TERRAIN_PREF_REFLECTIONS));
    EXPECT_EQ(4u, MapGetPref(MAP_PREF_TEX_QUALITY));
    EXPECT_EQ(4u, TerrainGetPref(TERRAIN_PREF_TEX_QUALITY));
    TerrainSetPref(TERRAIN_PREF_TEX_QUALITY, 1);        // answered from the terrain
    EXPECT_EQ(1u, MapGetPref(MAP_PREF_TEX_QUALITY));
    TerrainSetPref(3, 7);                               // other types: nothing
    MapSetPref(MAP_PREF_REFLECTIONS, reflections);
    MapSetPref(MAP_PREF_TEX_QUALITY, quality);
    MapApplyTerrainPrefs();                             // no current map: nothing
    EXPECT_FALSE(MapIsCreated());

    int impostors = ModelGetImpostorHolds(), detail = ModelGetFullDetailHolds();
    MapSetPref(MAP_PREF_FULL_DETAIL, 1);
    MapSetPref(MAP_PREF_FULL_DETAIL, 5);
    EXPECT_EQ(impostors + 1, ModelGetImpostorHolds());
    EXPECT_EQ(detail + 1, ModelGetFullDetailHolds());
    MapSetPref(MAP_PREF_FULL_DETAIL, 0);
    MapSetPref(MAP_PREF_FULL_DETAIL, 0);
    EXPECT_EQ(impostors, ModelGetImpostorHolds());
    EXPECT_EQ(detail, ModelGetFullDetailHolds());

    AssertCapture capture;
    EXPECT_EQ(0u, MapGetPref(4));
    MapSetPref(4, 1);
    EXPECT_EQ(2u, capture.count());
    EXPECT_TRUE(capture.saw("No valid case for switch variable 'pref'"));
    TerrainSetPref(TERRAIN_PREF_REFLECTIONS, MAP_PREF_REFLECTIONS_TERM);
    EXPECT_TRUE(capture.saw("s_prefs.reflections < MAP_PREF_REFLECTIONS_TERM"));
    TerrainSetPref(TERRAIN_PREF_REFLECTIONS, reflections);
}

}  // namespace
