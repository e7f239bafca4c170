// The development map as the client loads it: the Stripped file bloated by
// the map's own load, then asked for its ground over all four terrain
// chunks (the spawn at (0, 0) is where they meet).
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <wchar.h>

#include <string>

#include "engine/map/map.h"
#include "engine/map/environment/env.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapquery.h"
#include "engine/map/props/props.h"
#include "engine/map/terrain/terrain.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "support/testdevdata.h"
#include "support/testloginsrv.h"
#include "support/testsupport.h"

TEST(QvDevMap, GroundHeightsOverAllFourChunks) {
    TestDefaultArchive archive;
    ASSERT_TRUE(archive.available());
    // The map with the files its record needs (its bloat reads the props'
    // model from the archive).
    for (const TestDevFile& f : TestDevDataMapFiles()) {
        HFile file = FileOpenDefaultArchive(f.fileId, FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(nullptr, file);
        FileWrite(file, f.data.data(), (unsigned)f.data.size());
        HandleClose(file);
    }
    wchar_t path[ARCHIVE_PATH_CHARS] = {};
    ArchiveFileIdToPath(TEST_DEV_MAP_FILE, path);
    ASSERT_TRUE(MapLoad(path, 0, nullptr, nullptr));
    ASSERT_TRUE(MapIsFromFile());
    ASSERT_NE(nullptr, MapGetCurrent());
    ITerrain* terrain = MapGetCurrent()->terrain;
    ASSERT_NE(nullptr, terrain);
    unsigned wrong[4] = {};
    std::string first;
    for (unsigned j = 1; j < 63; ++j)
        for (unsigned i = 1; i < 63; ++i) {
            const MathCircle at = {-3072.0f + 96.0f * i, -3072.0f + 96.0f * j, 1.0f};
            float altitude = 0;
            MathVec3 normal = {0, 0, 0};
            const bool answered = TerrainQueryAltitude(terrain, &at, &altitude, &normal);
            const float expected = TestDevDataGroundHeight(i, j);
            if (!answered || altitude < expected - 1.0f || altitude > expected + 1.0f) {
                ++wrong[(j / 32) * 2 + i / 32];
                if (first.empty())
                    first = "vertex " + std::to_string(i) + "," + std::to_string(j) + ": " +
                            std::to_string(altitude) + " for " + std::to_string(expected);
            }
        }
    for (unsigned c = 0; c < 4; ++c)
        EXPECT_EQ(0u, wrong[c]) << "chunk " << c << " " << first;

    // The environment names the sky ramp, its fog is the horizon's colour;
    // the twelve stones stand on the ring, their bases at or below the
    // ground there; the path data stay in step with the stored checksum
    // (the stones add no obstacle).
    const Map* map = MapGetCurrent();
    ASSERT_NE(nullptr, map->environment);
    wchar_t sky[ARCHIVE_PATH_CHARS] = {};
    ArchiveFileIdToPath(TEST_DEV_SKY_FILE, sky);
    const EnvSettings& env = map->environment->envGlobal.settings;
    ASSERT_NE(nullptr, env.skyTexture0);
    EXPECT_EQ(0, wcscmp(sky, env.skyTexture0));
    EXPECT_EQ(TEST_DEV_SKY_HORIZON, (uint32_t)env.fogColor[2] << 16 | env.fogColor[1] << 8 | env.fogColor[0]);
    EXPECT_EQ(2000.0f, env.fogStart);
    EXPECT_EQ(nullptr, env.sunTexture);
    ASSERT_NE(nullptr, map->props);
    ASSERT_EQ(12u, PropsGetCount(map->props));
    for (unsigned k = 0; k < 12; ++k) {
        const MathVec3 at = map->props->propArray[k]->position;
        EXPECT_NEAR(TEST_DEV_PROP_RING, hypotf(at.x - TEST_DEV_SPAWN_X, at.y - TEST_DEV_SPAWN_Y), 0.5f) << k;
        const MathCircle spot = {at.x, at.y, 1.0f};
        float ground = 0;
        MathVec3 up = {0, 0, 0};
        EXPECT_TRUE(TerrainQueryAltitude(terrain, &spot, &ground, &up)) << k;
        EXPECT_GE(at.z, ground) << k << ": the stone floats";
    }
    EXPECT_TRUE(MapPathIsDataInSync());
    MapClose();
}
