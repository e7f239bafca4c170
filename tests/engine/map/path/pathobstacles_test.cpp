// Path obstacles built from placements: the grid over the map rectangle,
// circles widened by 100 units in every cell they touch (in placement
// order), the stored bytes read back by the reader, and the stored form's
// limits refused with a log line instead of wrapping.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "engine/map/mapparams.h"
#include "engine/map/path/pathobstacles.h"
#include "tests/support/testsupport.h"

namespace {

const MapRect OBST_RECT = {0, 0, 6144, 6144};

struct ObstCellCase {
    const char* what;
    PathObstaclePlacement placement;
    std::vector<unsigned> cells;   // row * 6 + column, in order
};

std::vector<unsigned> ObstCellsOf(const ObstacleSet& set, float x, float y) {
    std::vector<unsigned> found;
    for (unsigned i = 0; i < set.cells.Count(); ++i)
        for (unsigned k = 0; k < set.cells[i].count; ++k)
            if (set.cells[i].first[k].x == x && set.cells[i].first[k].y == y)
                found.push_back(i);
    return found;
}

uint16_t ObstU16At(const TArray<uint8_t>& b, unsigned at) {
    return (uint16_t)(b[at] | b[at + 1] << 8);
}

}  // namespace

TEST(MapPathObstacles, CirclesWidenedIntoEveryCellTheyTouch) {
    // 6144 wide: 6 x 6 cells of 1024, row 0 along the top (y 6144).
    const ObstCellCase cases[] = {
        // [850, 1150] x [4850, 5150]: columns 0-1, rows (6144 - 5150) / 1024
        // = 0 to ceil(1294 / 1024) = 2.
        {"four cells", {1000, 5000, 50}, {0, 1, 6, 7}},
        {"one cell", {512, 5632, 10}, {0}},
        // Reaching 100 past the cell's edge.
        {"the widening reaches the next column", {950, 5632, 0.5f}, {0, 1}},
        {"clipped at the map's corner", {6100, 50, 30}, {35}},
        {"radius 0: no obstacle", {3000, 3000, 0}, {}},
        {"beyond the map", {-500, 3000, 20}, {}},
    };
    for (const ObstCellCase& c : cases) {
        ObstacleSet set;
        ASSERT_TRUE(PathObstaclesBuild(OBST_RECT, 1, &c.placement, &set)) << c.what;
        EXPECT_EQ(6u, set.width);
        EXPECT_EQ(6u, set.height);
        EXPECT_EQ(c.cells, ObstCellsOf(set, c.placement.x, c.placement.y)) << c.what;
        EXPECT_EQ(c.cells.size(), set.obstacles.Count()) << c.what;
    }
}

TEST(MapPathObstacles, WrittenInCellOrderAndReadBack) {
    AssertCapture asserts;
    // Three circles in cell 7 (row 1, column 1), the second also in cell 8;
    // within a cell they keep the placement order.
    const PathObstaclePlacement placements[] = {
        {1500, 4600, 30}, {1980, 4700, 20}, {1200, 4500, 40}, {100, 6000, 5},
    };
    ObstacleSet set;
    ASSERT_TRUE(PathObstaclesBuild(OBST_RECT, 4, placements, &set));
    TArray<uint8_t> bytes;
    ASSERT_TRUE(PathObstaclesWrite(&set, &bytes));
    ASSERT_EQ(6u + 36 * 3 + 5 * 12, bytes.Count());
    EXPECT_EQ(6, ObstU16At(bytes, 0));
    EXPECT_EQ(6, ObstU16At(bytes, 2));
    EXPECT_EQ(5, ObstU16At(bytes, 4));
    // Cell 0: the last placement, entry 0; cell 7: three from entry 1;
    // cell 8: one from entry 4.
    const uint8_t* cells = bytes.Ptr() + 6;
    EXPECT_EQ(1, cells[0]);
    EXPECT_EQ(0, ObstU16At(bytes, 6 + 1));
    EXPECT_EQ(3, cells[7 * 3]);
    EXPECT_EQ(1, ObstU16At(bytes, 6 + 7 * 3 + 1));
    EXPECT_EQ(1, cells[8 * 3]);
    EXPECT_EQ(4, ObstU16At(bytes, 6 + 8 * 3 + 1));
    float entry[3];
    memcpy(entry, bytes.Ptr() + 6 + 108 + 12 * 2, 12);
    EXPECT_EQ(1980.0f, entry[0]);
    EXPECT_EQ(4700.0f, entry[1]);
    EXPECT_EQ(20.0f, entry[2]);

    ObstacleSet back;
    const uint8_t* cursor = bytes.Ptr();
    ASSERT_TRUE(PathObstaclesRead(&back, &cursor, bytes.Ptr() + bytes.Count()));
    EXPECT_EQ(bytes.Ptr() + bytes.Count(), cursor);
    ASSERT_EQ(set.obstacles.Count(), back.obstacles.Count());
    for (unsigned i = 0; i < set.obstacles.Count(); ++i) {
        EXPECT_EQ(set.obstacles[i].x, back.obstacles[i].x);
        EXPECT_EQ(set.obstacles[i].radius, back.obstacles[i].radius);
    }
    const MathVec2 inside = {1505, 4610}, onCircle = {1530, 4600};
    EXPECT_TRUE(PathObstaclesContain(&back, OBST_RECT, inside));
    EXPECT_FALSE(PathObstaclesContain(&back, OBST_RECT, onCircle));

    // No placements: the grid with empty cells.
    ObstacleSet none;
    ASSERT_TRUE(PathObstaclesBuild(OBST_RECT, 0, nullptr, &none));
    TArray<uint8_t> empty;
    ASSERT_TRUE(PathObstaclesWrite(&none, &empty));
    ASSERT_EQ(6u + 36 * 3, empty.Count());
    EXPECT_EQ(0, ObstU16At(empty, 4));
    for (unsigned i = 6; i < empty.Count(); ++i)
        EXPECT_EQ(0, empty[i]);
    EXPECT_EQ(0u, asserts.count());
}

// The stored form counts a cell's entries in a byte and all entries in 16
// bits: a build past either fails with a log line rather than writing
// counts that wrapped; so does a radius no model can have.
TEST(MapPathObstacles, LimitsOfTheStoredFormFailTheBuild) {
    AssertCapture asserts;
    struct LimitCase {
        const char* what;
        unsigned count;
        bool spread;        // one per cell instead of all in one cell
        float radius;
        bool built;
    };
    const LimitCase cases[] = {
        {"255 in one cell", 255, false, 1, true},
        {"256 in one cell", 256, false, 1, false},
        {"65535 entries", 65535, true, 1, true},
        {"65536 entries", 65536, true, 1, false},
        {"a negative radius", 1, false, -3, false},
        {"an undefined radius", 1, false, NAN, false},
    };
    // A map of 256 x 256 cells for the spread cases.
    const MapRect wide = {0, 0, 262144, 262144};
    for (const LimitCase& c : cases) {
        std::vector<PathObstaclePlacement> placements(c.count);
        for (unsigned i = 0; i < c.count; ++i)
            placements[i] = c.spread ? PathObstaclePlacement{512.0f + 1024.0f * (float)(i % 256),
                                                             512.0f + 1024.0f * (float)(i / 256 % 256), c.radius}
                                     : PathObstaclePlacement{500, 500, c.radius};
        TestLogLines log;
        ObstacleSet set;
        EXPECT_EQ(c.built, PathObstaclesBuild(wide, c.count, placements.data(), &set)) << c.what;
        EXPECT_EQ(!c.built, log.Saw(L"Path obstacles:")) << c.what;
        if (c.built) {
            TArray<uint8_t> bytes;
            EXPECT_TRUE(PathObstaclesWrite(&set, &bytes)) << c.what;
        } else {
            EXPECT_EQ(0u, set.obstacles.Count()) << c.what;
        }
    }
    // A grid beyond 65535 cells a side.
    TestLogLines log;
    ObstacleSet set;
    const MapRect huge = {0, 0, 65536.0f * 1024.0f, 1024};
    EXPECT_FALSE(PathObstaclesBuild(huge, 0, nullptr, &set));
    EXPECT_TRUE(log.Saw(L"exceeds"));
    EXPECT_EQ(0u, asserts.count());
}
