// Small map layers: the mission record (the 29-byte head alone, angle codes,
// lists that do not fit, the record of a map without the chunk), locations
// in both stages (the Stripped record's codes, a tag-2 sub-chunk), lights
// made as real omni lights, collision outlines handed to the path build
// with portal pairs from 0x8000, and the damaged-data loop over each
// reader.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include "engine/map/collision/collision.h"
#include "engine/map/locations/locations.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/maplights.h"
#include "engine/map/mapmission.h"
#include "engine/map/sight/sight.h"
#include "engine/map/sound/mapsound.h"
#include "tests/support/testfuzz.h"
#include "tests/support/testlayerwriter.h"
#include "tests/support/testmapwriter.h"
#include "tests/support/testsupport.h"

namespace {

const float SMALL_EYE[3] = {1.0f, 2.0f, -3.0f};
const float SMALL_TARGET[3] = {4.0f, 5.0f, 6.0f};

TEST(MapMission, RecordFromData) {
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        unsigned counts[3];
    } cases[] = {
        {"head only", TestMissionData(SMALL_EYE, SMALL_TARGET, {}, {}), {0, 0, 0}},
        {"all lists",
         TestMissionData(SMALL_EYE, SMALL_TARGET, {{10, -20, -127, 7}, {1, 2, 127, 8}}, {{3, 4, 0, 9}}, true,
                         {{1.5f, 2.5f}}),
         {2, 1, 1}},
        {"type 2 absent", TestMissionData(SMALL_EYE, SMALL_TARGET, {{1, 1, 1, 1}}, {}), {1, 0, 0}},
    };
    for (Case& k : cases) {
        MapMission mission;
        MapMissionCreate(&mission);
        ASSERT_TRUE(MapMissionLoad(&mission, (unsigned)k.data.size(), k.data.data())) << k.what;
        for (unsigned t = 0; t < 3; ++t)
            EXPECT_EQ(k.counts[t], mission.starts[t].Count()) << k.what << " type " << t;
        EXPECT_EQ(-3.0f, mission.eye.z);
        EXPECT_EQ(6.0f, mission.target.z);
    }
    MapMission mission;
    MapMissionCreate(&mission);
    const std::vector<uint8_t>& all = cases[1].data;
    ASSERT_TRUE(MapMissionLoad(&mission, (unsigned)all.size(), all.data()));
    EXPECT_EQ(10.0f, mission.starts[0][0].x);
    EXPECT_EQ(-20.0f, mission.starts[0][0].y);
    EXPECT_FLOAT_EQ(-3.1415927f, mission.starts[0][0].angle);
    EXPECT_FLOAT_EQ(3.1415927f, mission.starts[0][1].angle);
    EXPECT_EQ(8u, mission.starts[0][1].value);
    EXPECT_EQ(1.5f, mission.starts[2][0].x);
    EXPECT_EQ(0.0f, mission.starts[2][0].angle);

    // A list whose records do not all fit is skipped; the load still holds.
    std::vector<uint8_t> cut = TestMissionData(SMALL_EYE, SMALL_TARGET, {{1, 1, 1, 1}, {2, 2, 2, 2}}, {});
    cut.resize(cut.size() - 3);     // the type-1 count and a byte of the last start
    ASSERT_TRUE(MapMissionLoad(&mission, (unsigned)cut.size(), cut.data()));
    EXPECT_EQ(0u, mission.starts[0].Count());
    EXPECT_EQ(0u, mission.starts[1].Count()) << "nothing after a list cut short";

    // Short, wrong magic or version: refused.
    std::vector<uint8_t> bad = cases[0].data;
    EXPECT_FALSE(MapMissionLoad(&mission, 28, bad.data()));
    bad[4] = 9;
    EXPECT_FALSE(MapMissionLoad(&mission, (unsigned)bad.size(), bad.data()));
}

TEST(MapMission, CurrentMapStartsAndLoadingCamera) {
    AssertCapture asserts;
    // Without the chunk: one zero start per type, the default camera.
    ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
    for (unsigned t = 0; t < MAP_MISSION_START_TYPES; ++t) {
        EXPECT_EQ(1u, MapGetMissionStartCount(t));
        ASSERT_NE(nullptr, MapGetMissionStart(t, 0));
        EXPECT_EQ(0.0f, MapGetMissionStart(t, 0)->x);
    }
    MathVec3 eye, target;
    MapGetLoadingCamera(&eye, &target);
    EXPECT_EQ(-7000.0f, eye.z);
    EXPECT_EQ(1.0f, target.y);
    MapClose();

    // A 29-byte chunk: the camera and no starts.
    TestMapFile file = TestMapFile::Minimal(MAP_STAGE_BLOAT, L"mission.map");
    file.Add(MAP_LAYER_MISSION, MAP_STAGE_BLOAT, TestMissionData(SMALL_EYE, SMALL_TARGET, {}, {}));
    TempDir dir;
    const std::wstring path = dir.file(L"mission.map");
    ASSERT_TRUE(file.WriteTo(path));
    ASSERT_TRUE(MapLoad(path.c_str(), 0, nullptr, nullptr));
    EXPECT_EQ(0u, MapGetMissionStartCount(0));
    EXPECT_EQ(nullptr, MapGetMissionStart(0, 0));
    MapGetLoadingCamera(&eye, &target);
    EXPECT_EQ(2.0f, eye.y);
    EXPECT_EQ(4.0f, target.x);
    EXPECT_EQ(0u, asserts.count());
    EXPECT_EQ(0u, MapGetMissionStartCount(MAP_MISSION_START_TYPES));
    EXPECT_TRUE(asserts.saw("type < MAP_MISSION_START_TYPES"));
    MapClose();
}

TEST(MapLocations, BothStages) {
    // A Stripped record {x, y, 64, 65535} bloats to angle pi/2 and 65534.
    const std::vector<uint8_t> stripped =
        TestLocationsData(MAP_STAGE_STRIP, {{0, {{100.0f, -50.0f, 64, 65535}}}, {1, {{1, 2, 0, 0}, {3, 4, 255, 1}}}});
    TArray<uint8_t> bloated;
    ASSERT_TRUE(LocationsBloat((unsigned)stripped.size(), stripped.data(), &bloated));
    ILocations* locations = LocationsLoad(bloated.Count(), bloated.Ptr());
    ASSERT_NE(nullptr, locations);
    ASSERT_EQ(1u, locations->kinds[0].Count());
    ASSERT_EQ(2u, locations->kinds[1].Count());
    EXPECT_EQ(100.0f, locations->kinds[0][0].x);
    EXPECT_EQ(1.5707964f, locations->kinds[0][0].angle);
    EXPECT_EQ(65534.0f, locations->kinds[0][0].value);
    EXPECT_EQ(3.0f, locations->kinds[1][1].x);
    EXPECT_FLOAT_EQ(255 * 0.024543693f, locations->kinds[1][1].angle);
    LocationsDestroy(locations);

    // The writer's own Bloated form reads the same way; a tag-2 sub-chunk
    // fails both stages.
    const std::vector<uint8_t> direct = TestLocationsData(MAP_STAGE_BLOAT, {{1, {{7, 8, 0.5f, 9}}}});
    locations = LocationsLoad((unsigned)direct.size(), direct.data());
    ASSERT_NE(nullptr, locations);
    EXPECT_EQ(9.0f, locations->kinds[1][0].value);
    LocationsDestroy(locations);
    const std::vector<uint8_t> tag2 = TestLocationsData(MAP_STAGE_BLOAT, {{2, {}}});
    EXPECT_EQ(nullptr, LocationsLoad((unsigned)tag2.size(), tag2.data()));
    const std::vector<uint8_t> tag2s = TestLocationsData(MAP_STAGE_STRIP, {{2, {}}});
    TArray<uint8_t> out;
    EXPECT_FALSE(LocationsBloat((unsigned)tag2s.size(), tag2s.data(), &out));
}

TEST(MapLights, OmniLightsFromRecords) {
    MapLightSet* set = MapLightsCreate();
    const std::vector<uint8_t> data =
        TestLightData({{100, -200, -300, 50, 400, {0x10, 0x20, 0x30}, 128}, {0, 0, 0, 0, 1, {1, 2, 3}, 255}});
    ASSERT_TRUE(MapLightsLoad(set, (unsigned)data.size(), data.data()));
    ASSERT_EQ(2u, set->lights.Count());
    ASSERT_EQ(2u, set->handles.Count());
    EXPECT_NE(nullptr, set->handles[0]);
    EXPECT_NE(nullptr, set->handles[1]);
    const MapLight& first = set->lights[0];
    EXPECT_EQ(-300.0f, first.position.z);
    EXPECT_EQ(50.0f, first.nearDist);
    EXPECT_EQ(400.0f, first.farDist);
    EXPECT_EQ(0x10, first.colour[0]);
    EXPECT_EQ(0x30, first.colour[2]);
    EXPECT_EQ(0.0f, first.intensity);
    EXPECT_EQ(29.765625f, set->lights[1].intensity);
    MapLightsDestroy(set);
    MapLightsDestroy(nullptr);

    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    } refused[] = {
        {"version", TestLightData({}, 3)},
        {"no count", std::vector<uint8_t>(data.begin(), data.begin() + 6)},
        {"short record", std::vector<uint8_t>(data.begin(), data.end() - 1)},
    };
    for (Case& k : refused) {
        set = MapLightsCreate();
        EXPECT_FALSE(MapLightsLoad(set, (unsigned)k.data.size(), k.data.data())) << k.what;
        MapLightsDestroy(set);
    }
}

TEST(MapCollision, OutlinesForThePathBuild) {
    // Two outlines; the first's second point is a portal of kind 1 (bit 0),
    // the second's last point one of kind 2 (bit 1), which would pair with
    // a next outline that does not exist.
    const std::vector<uint8_t> data = TestCollisionData({{{0, 0, 0}, {10, 0, 1}, {10, 10, 0}},
                                                         {{20, 20, 0}, {30, 20, 2}}});
    ICollision* empty = CollisionLoad((unsigned)data.size(), data.data(), 0);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0u, empty->outlines.Count()) << "the client keeps no outlines";
    CollisionDestroy(empty);

    ICollision* collision = CollisionLoad((unsigned)data.size(), data.data(), 1);
    ASSERT_NE(nullptr, collision);
    ASSERT_EQ(2u, collision->outlines.Count());
    EXPECT_EQ(1u, collision->outlines[1]->index);
    EXPECT_EQ(2u, collision->outlines[1]->count);
    EXPECT_EQ(20.0f, collision->outlines[1]->first->x);

    TArray<PropCollisionPoint> points;
    TArray<PropPortalPoint> portals;
    CollisionGetOutlines(collision, &points, &portals);
    ASSERT_EQ(5u, points.Count());
    const uint32_t flags[5] = {0, 0x0C, 0x02, 0, 0x14 | 0x02};
    const uint16_t pairs[5] = {0, 0x8000, 0, 0, 0x8001};
    for (unsigned i = 0; i < 5; ++i) {
        EXPECT_EQ(flags[i], points[i].flags) << i;
        EXPECT_EQ(pairs[i], points[i].portal) << i;
        EXPECT_EQ(0u, points[i].plane);
        EXPECT_EQ(0u, points[i].portalPlane);
    }
    // One portal segment (10, 0)-(10, 10); the dangling point of the last
    // outline is dropped so the pairs stay whole.
    ASSERT_EQ(2u, portals.Count());
    EXPECT_EQ(10.0f, portals[0].x);
    EXPECT_EQ(0.0f, portals[0].y);
    EXPECT_EQ(10.0f, portals[1].y);
    CollisionGetOutlines(nullptr, &points, &portals);
    EXPECT_EQ(5u, points.Count());
    CollisionDestroy(collision);

    // A flagged last point of an outline pairs with the next outline's first.
    const std::vector<uint8_t> across = TestCollisionData({{{0, 0, 0}, {5, 5, 1}}, {{7, 7, 0}}});
    collision = CollisionLoad((unsigned)across.size(), across.data(), 1);
    ASSERT_NE(nullptr, collision);
    points.Clear();
    portals.Clear();
    CollisionGetOutlines(collision, &points, &portals);
    ASSERT_EQ(2u, portals.Count());
    EXPECT_EQ(7.0f, portals[1].x);
    CollisionDestroy(collision);

    // Points past the declared total fail the whole layer.
    const std::vector<uint8_t> over = TestCollisionData({{{0, 0, 0}, {1, 1, 0}}, {{2, 2, 0}}}, 2);
    EXPECT_EQ(nullptr, CollisionLoad((unsigned)over.size(), over.data(), 1));
}

TEST(MapSmallLayers, DamagedDataAreRefusedByResult) {
    AssertCapture asserts;
    const std::vector<uint8_t> mission =
        TestMissionData(SMALL_EYE, SMALL_TARGET, {{1, 2, 3, 4}}, {{5, 6, 7, 8}}, true, {{1, 2}});
    EXPECT_TRUE(ImgFuzzCases(mission, 81, 150, [](const uint8_t* data, unsigned size) {
        MapMission m;
        MapMissionCreate(&m);
        MapMissionLoad(&m, size, data);
    }));
    const std::vector<uint8_t> locationsB = TestLocationsData(MAP_STAGE_BLOAT, {{0, {{1, 2, 3, 4}}}, {1, {{5, 6, 7, 8}}}});
    EXPECT_TRUE(ImgFuzzCases(locationsB, 82, 150, [](const uint8_t* data, unsigned size) {
        if (ILocations* l = LocationsLoad(size, data))
            LocationsDestroy(l);
    }));
    const std::vector<uint8_t> locationsS = TestLocationsData(MAP_STAGE_STRIP, {{0, {{1, 2, 3, 4}}}, {1, {{5, 6, 7, 8}}}});
    EXPECT_TRUE(ImgFuzzCases(locationsS, 83, 150, [](const uint8_t* data, unsigned size) {
        TArray<uint8_t> out;
        LocationsBloat(size, data, &out);
    }));
    const std::vector<uint8_t> lights = TestLightData({{1, 2, 3, 4, 5, {6, 7, 8}, 9}, {1, 2, 3, 4, 5, {6, 7, 8}, 9}});
    EXPECT_TRUE(ImgFuzzCases(lights, 84, 150, [](const uint8_t* data, unsigned size) {
        MapLightSet* set = MapLightsCreate();
        MapLightsLoad(set, size, data);
        MapLightsDestroy(set);
    }));
    const std::vector<uint8_t> collision = TestCollisionData({{{0, 0, 1}, {1, 1, 2}}, {{2, 2, 0}, {3, 3, 1}}});
    EXPECT_TRUE(ImgFuzzCases(collision, 85, 150, [](const uint8_t* data, unsigned size) {
        if (ICollision* c = CollisionLoad(size, data, 1)) {
            TArray<PropCollisionPoint> points;
            TArray<PropPortalPoint> portals;
            CollisionGetOutlines(c, &points, &portals);
            CollisionDestroy(c);
        }
    }));
    EXPECT_EQ(0u, asserts.count());
}

}  // namespace

namespace {

// Every small layer's chunk through the map loader: the map's slots hold
// the layers read from them, and a damaged one is named as corrupt.
TEST(MapSmallLayers, ThroughTheLoader) {
    AssertCapture asserts;
    const wchar_t* const name = L"maps\\small.map";
    TestSightData sight;
    sight.solids = {TestSightCube(0x8)};
    sight.models = {{{0}}};
    TestSightPlacement placement = {0, {}, 5};
    TestSightTranslation(0, 0, 0, placement.matrix);
    sight.placements = {placement};
    sight.nodes = {{-1, -1, 0, {0}}};
    const float eye[3] = {1, 2, 3}, target[3] = {4, 5, 6};
    struct Chunk {
        unsigned layer;
        std::vector<uint8_t> data;
        const wchar_t* corruptLine;
    } chunks[] = {
        {MAP_LAYER_MISSION, TestMissionData(eye, target, {{1, 2, 3, 4}}, {}), L"corrupt chunk 'Mission Bloated Data'"},
        {MAP_LAYER_LOCATIONS, TestLocationsData(MAP_STAGE_BLOAT, {{0, {{1, 2, 3, 4}}}}),
         L"corrupt chunk 'Locations Bloated Data'"},
        {MAP_LAYER_LIGHT, TestLightData({{1, 2, 3, 4, 5, {6, 7, 8}, 9}}), L"corrupt chunk 'Light Bloated Data'"},
        {MAP_LAYER_SIGHT, sight.Bytes(), L"corrupt chunk 'Sight Bloated Data'"},
        {MAP_LAYER_SOUND, TestSoundData(0, 0xFFFF, {{0, 0xFFFF, 0, 0, 10, 30, 20}}), L"corrupt chunk 'Sound Bloated Data'"},
    };
    TestMapFile file = TestMapFile::Minimal(MAP_STAGE_BLOAT, name, 1, 1, 0, 0);
    for (const Chunk& k : chunks)
        file.Add(k.layer, MAP_STAGE_BLOAT, k.data);
    file.Add(MAP_LAYER_SOUND, MAP_STAGE_BLOAT, TestMapDeps({L"sfx\\wind.wav"}), 1);
    const std::vector<uint8_t> bytes = file.Bytes();
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    Map* map = MapDataLoad(MAP_TYPE_CLIENT, name, 0, (unsigned)bytes.size(), bytes.data(), &progress);
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(1u, map->mission.starts[0].Count());
    EXPECT_EQ(3.0f, map->mission.eye.z);
    ASSERT_NE(nullptr, map->locations);
    EXPECT_EQ(1u, map->locations->kinds[0].Count());
    ASSERT_NE(nullptr, map->light);
    EXPECT_EQ(1u, map->light->lights.Count());
    ASSERT_NE(nullptr, map->sight);
    const MathVec3 from = {-1, 0.5f, 0.5f}, to = {2, 0.5f, 0.5f};
    float t = 1;
    EXPECT_TRUE(SightQueryLine(map->sight, &from, &to, 0, &t, 0));
    ASSERT_NE(nullptr, map->sound);
    EXPECT_EQ(1u, map->sound->emitters.Count());
    EXPECT_STREQ(L"sfx\\wind.wav", MapSoundNameText(map->sound->blendDefault));
    MapDataUnload(map);
    EXPECT_EQ(0u, asserts.count());

    // One damaged chunk at a time: the map is refused and the chunk named.
    for (size_t i = 0; i < sizeof(chunks) / sizeof(chunks[0]); ++i) {
        TestMapFile bad = file;
        for (auto& c : bad.chunks)
            if (c.first == TestMapChunkId(chunks[i].layer, MAP_STAGE_BLOAT))
                c.second.resize(chunks[i].layer == MAP_LAYER_MISSION ? 20 : c.second.size() - 1);
        TestLogLines log;
        const std::vector<uint8_t> b = bad.Bytes();
        EXPECT_EQ(nullptr, MapDataLoad(MAP_TYPE_CLIENT, name, 0, (unsigned)b.size(), b.data(), &progress));
        EXPECT_TRUE(log.Saw(chunks[i].corruptLine)) << i;
    }
    EXPECT_EQ(0u, asserts.count());
}

}  // namespace
