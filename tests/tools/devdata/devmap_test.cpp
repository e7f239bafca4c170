// The development map as the client loads it: the Stripped file bloated by
// the map's own load, then asked for its ground over all four terrain
// chunks (the spawn at (0, 0) is where they meet).
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/terrain/terrain.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "support/testdevdata.h"
#include "support/testloginsrv.h"
#include "support/testsupport.h"

TEST(QvDevMap, GroundHeightsOverAllFourChunks) {
    TestDefaultArchive archive;
    ASSERT_TRUE(archive.available());
    for (const TestDevFile& f : {TestDevDataMapFile(), TestDevDataGroundFile()}) {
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
    MapClose();
}
