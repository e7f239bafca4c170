// Trapezoid map build: four planes built byte for byte as derived by hand
// (a closed square, a square with collinear top pieces, a square with a
// hole, a portal pair with its trim); the plane's edge cases as one table (an anchor outside every wall,
// no walls and no anchors, a wall on an earlier one, three anchors, a
// two-sided portal to another plane, a portal side of 1024 trapezoids,
// walls that are no numbers, walls the tolerant walk cannot thread); a portal trimmed to its partner's edge into
// three trapezoids; a portal of a plane to itself duplicated with its
// closed side; and oracles on generated planes (rectangles overlapping,
// crossing and sharing edges, polygons with holes, crossing lines): every
// plane loads, the stored graph locates as a brute-force scan does,
// neighbours are symmetric, the areas add up and a second build gives the
// same bytes.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "engine/map/path/path.h"
#include "engine/map/path/pathbuild.h"
#include "engine/map/services/mschunk.h"
#include "tests/engine/map/path/pathfixture.h"
#include "tests/support/testpathwriter.h"
#include "tests/support/testsupport.h"

namespace {

// A wall between two points, its upper end first.
PathSegment BuildWall(double ax, double ay, double bx, double by, int16_t portal = -1, uint16_t map = 0) {
    if (by > ay || (by == ay && bx > ax)) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    PathSegment s = {};
    s.x0 = ax;
    s.y0 = ay;
    s.x1 = bx;
    s.y1 = by;
    s.dx = bx - ax;
    s.dy = by - ay;
    s.map = map;
    s.portal = portal;
    return s;
}

// The walls of a closed ring of points (map data: floats).
void BuildRing(std::vector<PathSegment>& out, std::vector<double> xy) {
    for (double& v : xy)
        v = (float)v;
    const size_t n = xy.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        out.push_back(BuildWall(xy[i * 2], xy[i * 2 + 1], xy[j * 2], xy[j * 2 + 1]));
    }
}

struct BuildPlaneIn {
    std::vector<PathSegment> walls;
    std::vector<PathPortalDef> defs;
    std::vector<PathAnchor> anchors;
};

bool BuildRunPlane(uint16_t mapIndex, const BuildPlaneIn& in, std::vector<uint8_t>* bytes,
                   PathBuildEdgeTable* table = nullptr) {
    TArray<uint8_t> buffer;
    PathBuildEdgeTable* own = table ? nullptr : PathBuildEdgeTableCreate();
    const bool ok = PathBuildMap(MAP_STAGE_BLOAT, mapIndex, (unsigned)in.walls.size(), in.walls.data(),
                                 (unsigned)in.defs.size(), in.defs.data(), (unsigned)in.anchors.size(),
                                 in.anchors.data(), nullptr, table ? table : own, &buffer);
    PathBuildEdgeTableDestroy(own);
    bytes->assign(buffer.begin(), buffer.end());
    return ok;
}

IPath* BuildLoadPlanes(const std::vector<std::vector<uint8_t>>& planes) {
    TestPathLayer layer;
    layer.builtPlanes = planes;
    return PathLoadBytes(layer.Bloated());
}

// The square (0, 0) - (10, 10), walls top, right, bottom, left.
BuildPlaneIn BuildSquare() {
    BuildPlaneIn in;
    in.walls = {BuildWall(10, 10, 0, 10), BuildWall(10, 10, 10, 0), BuildWall(10, 0, 0, 0), BuildWall(0, 10, 0, 0)};
    in.anchors = {{5, 5, 0}};
    return in;
}

TEST(MapPathBuild, ClosedSquareByteForByte) {
    AssertCapture asserts;
    // Derived by hand from the insertions: the top wall splits the plane at
    // (10, 10) and (0, 10); the right wall threads the flat part below the
    // top wall and the part left of x = 10 (its right parts merge); the
    // bottom and left walls likewise.  Four flat trapezoids go in the
    // first pass, the flood keeps the inside, and the depth-first numbering
    // gives three Y nodes (10, 10), (0, 10), (10, 0), the X nodes of the
    // right and the left wall and the sink of the inside.
    TestPathRawPlane expected;
    expected.anchors = {5, 5};
    expected.points = {10, 10, 0, 10, 10, 0, 0, 0};
    expected.traps = {{TEST_PATH_NONE, TEST_PATH_NONE, TEST_PATH_NONE, TEST_PATH_NONE, 0xFFFF, 0xFFFF, 10, 0, 0, 10,
                       0, 10}};
    expected.rootType = 1;
    expected.xNodes = {0, 2, 1, TEST_PATH_NONE, 1, 3, TEST_PATH_NONE, 0x80000000u};
    expected.yNodes = {0, TEST_PATH_NONE, 0x40000001u, 1, TEST_PATH_NONE, 0x40000002u, 2, 0, TEST_PATH_NONE};
    expected.sinks = {0};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(BuildRunPlane(0, BuildSquare(), &bytes));
    EXPECT_EQ(expected.Bytes(), bytes);

    IPath* path = BuildLoadPlanes({bytes});
    ASSERT_NE(nullptr, path);
    const IPath::PathMap& m = path->staticData->map[0];
    ASSERT_EQ(1u, m.trapezoidCount);
    EXPECT_EQ(&m.trapezoids[0], FindTrapezoid(path, {5, 5, 0}));
    EXPECT_EQ(nullptr, FindTrapezoid(path, {15, 5, 0}));
    EXPECT_EQ(nullptr, FindTrapezoid(path, {5, -5, 0}));
    PathDestroy(path);

    // Progress: the insertions take 80 % of the plane's share, one report
    // per wall, then the clean-up and the portals 10 % each.
    std::vector<float> positions;
    MsProgress progress;
    MsProgressInit(&progress, [](unsigned, void* user, float position) {
        static_cast<std::vector<float>*>(user)->push_back(position);
    }, &positions);
    const BuildPlaneIn square = BuildSquare();
    TArray<uint8_t> buffer;
    PathBuildEdgeTable* table = PathBuildEdgeTableCreate();
    ASSERT_TRUE(PathBuildMap(MAP_STAGE_BLOAT, 0, 4, square.walls.data(), 0, nullptr, 1, square.anchors.data(),
                             &progress, table, &buffer));
    PathBuildEdgeTableDestroy(table);
    const std::vector<float> want = {0.2f, 0.4f, 0.6f, 0.8f, 0.8f, 0.9f, 1.0f};
    ASSERT_EQ(want.size(), positions.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(want[i], positions[i], 1e-6f) << i;
    EXPECT_EQ(0u, asserts.count());
}

// The square (0, 0) - (10, 10) whose top wall comes as two collinear pieces
// meeting at (5, 10), derived by hand (s1a, s1b the pieces, s2 right, s3
// bottom, s4 left; L and R the left and right parts of a thread):
// - s1a splits the plane at (10, 10) and (5, 10); its flat thread gives
//   L3 | R3.  s1b starts on (5, 10), where the part below already starts (no
//   split); it splits at (0, 10) and threads the flat U4 into L5 | R5.  The
//   BSP sees s1b collinear with s1a, starting on its end: cut 0 unmarked.
// - s2 rises from R5 to R3 (crossesLower), splits at (10, 0) and threads
//   U6, R5, R3: its three right parts all lie between s2 and nothing, so
//   they merge into one (R7) beside the whole wall.
// - s3 splits at (0, 0) and threads the flat U10; s4 threads L11 and L7,
//   whose left parts merge (L12) and whose right parts are R12 (flat, on
//   s3) and R13 (between s4 and s2: the inside).
// - The flat L3, L5, L8, L9, R11, R12 go in the first pass; the anchor
//   locates R13 through Y (10, 10), (5, 10), (0, 10), (10, 0), X s2 (left),
//   X s4 (right), and R13 has no neighbour left, so it alone stays.
// Numbering from the root: four Y nodes down the right children, then the
// X nodes of s2 and s4 and the sink of the inside.  The inside is one
// trapezoid under both pieces, as under a whole top wall.
TEST(MapPathBuild, CollinearPiecesByteForByte) {
    AssertCapture asserts;
    BuildPlaneIn in;
    in.walls = {BuildWall(10, 10, 5, 10), BuildWall(5, 10, 0, 10), BuildWall(10, 10, 10, 0), BuildWall(10, 0, 0, 0),
                BuildWall(0, 10, 0, 0)};
    in.anchors = {{5, 5, 0}};
    TestPathRawPlane expected;
    expected.anchors = {5, 5};
    // Vertices in the order they were met: (10, 10), (5, 10), (0, 10),
    // (10, 0), (0, 0).
    expected.points = {10, 10, 5, 10, 0, 10, 10, 0, 0, 0};
    expected.traps = {{TEST_PATH_NONE, TEST_PATH_NONE, TEST_PATH_NONE, TEST_PATH_NONE, 0xFFFF, 0xFFFF, 10, 0, 0, 10,
                       0, 10}};
    expected.rootType = 1;
    // X 0: s2 (points 0, 3), left child X 1; X 1: s4 (points 2, 4), right
    // child the sink.
    expected.xNodes = {0, 3, 1, TEST_PATH_NONE, 2, 4, TEST_PATH_NONE, 0x80000000u};
    // Y (10, 10), (5, 10), (0, 10): only their lower sides lead anywhere;
    // Y (10, 0): above it, X 0.
    expected.yNodes = {0, TEST_PATH_NONE, 0x40000001u, 1, TEST_PATH_NONE, 0x40000002u,
                       2, TEST_PATH_NONE, 0x40000003u, 3, 0, TEST_PATH_NONE};
    expected.sinks = {0};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(BuildRunPlane(0, in, &bytes));
    EXPECT_EQ(expected.Bytes(), bytes);
    IPath* path = BuildLoadPlanes({bytes});
    ASSERT_NE(nullptr, path);
    EXPECT_EQ(&path->staticData->map[0].trapezoids[0], FindTrapezoid(path, {2, 9, 0}));
    EXPECT_EQ(&path->staticData->map[0].trapezoids[0], FindTrapezoid(path, {8, 9, 0}));
    PathDestroy(path);
    EXPECT_EQ(0u, asserts.count());
}

// The square (0, 0) - (30, 30) with the square hole (10, 10) - (20, 20),
// walls in ring order (outer top o1, right o2, bottom o3, left o4, then the
// hole's h1 to h4), derived by hand:
// - The outer walls build as the closed square does, which leaves the
//   inside as R10 between o4 and o2, from (0, 30) down to (30, 0).
// - h1 lies below o1 and left of o2 in the BSP (stored under o4's left
//   side); in the map it splits R10 at (20, 20) (U11 above) and the rest at
//   (10, 20), and threads the flat U12 into L13 (o4 | h1) and R13 (h1 | o2).
// - h2 starts on (20, 20) (cut 0 unmarked), rises from D12 to R13, splits
//   at (20, 10) and threads U14 and R13: left parts L15 (o4 | h2) and L16
//   (h1 | h2, flat), right parts merged into R15 (h2 | o2).
// - h3 starts on (20, 10), splits at (10, 10) and threads the flat U17:
//   L18 (o4 | h3) and R18 (h3 | o2).
// - h4 runs between two earlier ends (both cuts unmarked), threads L18 and
//   L15: their left parts merge into L19 (o4 | h4, left of the hole), the
//   right parts are R19 (flat on h3) and R20 (h4 | h2: the hole).
// - First pass: the flat L3, L6, R8, R9, L13, L16, R18, R19 go; their
//   neighbours close over them.  The anchor (5, 5) locates D17, below the
//   hole; the flood reaches L19, R15 and U11 through it, not the hole.
// - Kept, in creation order: U11 (above the hole), R15 (right), D17
//   (below), L19 (left).  Numbering pops child 1 before child 0: Y (30, 30),
//   (0, 30), (30, 0), X o2, X o4, Y (20, 20), (10, 20), (20, 10), (10, 10),
//   the sink of D17, X h3, X h4 (from L18), the sink of L19, X h2 (from
//   U14), the sink of R15, X h4 (from L15), X h1, X h2 (from R13) and last
//   the sink of U11.
TEST(MapPathBuild, SquareWithAHoleByteForByte) {
    AssertCapture asserts;
    BuildPlaneIn in;
    in.walls = {BuildWall(30, 30, 0, 30), BuildWall(30, 30, 30, 0), BuildWall(30, 0, 0, 0), BuildWall(0, 30, 0, 0),
                BuildWall(20, 20, 10, 20), BuildWall(20, 20, 20, 10), BuildWall(20, 10, 10, 10),
                BuildWall(10, 20, 10, 10)};
    in.anchors = {{5, 5, 0}};
    TestPathRawPlane expected;
    expected.anchors = {5, 5};
    expected.points = {30, 30, 0, 30, 30, 0, 0, 0, 20, 20, 10, 20, 20, 10, 10, 10};
    const uint32_t N = TEST_PATH_NONE;
    expected.traps = {
        {N, N, 3, 1, 0xFFFF, 0xFFFF, 30, 20, 0, 30, 0, 30},     // 0 U11: below L19, R15
        {0, N, 2, N, 0xFFFF, 0xFFFF, 20, 10, 20, 30, 20, 30},   // 1 R15
        {3, 1, N, N, 0xFFFF, 0xFFFF, 10, 0, 0, 30, 0, 30},      // 2 D17: above L19, R15
        {0, N, 2, N, 0xFFFF, 0xFFFF, 20, 10, 0, 10, 0, 10},     // 3 L19
    };
    expected.rootType = 1;
    expected.xNodes = {
        0, 2, 1, N,                     // X0 o2
        1, 3, N, 0x40000003u,           // X1 o4
        6, 7, 3, N,                     // X2 h3
        5, 7, 0x80000001u, N,           // X3 h4
        4, 6, 5, 0x80000002u,           // X4 h2
        5, 7, 0x80000001u, N,           // X5 h4
        4, 5, N, 7,                     // X6 h1
        4, 6, N, 0x80000002u,           // X7 h2
    };
    expected.yNodes = {
        0, N, 0x40000001u,              // (30, 30)
        1, N, 0x40000002u,              // (0, 30)
        2, 0, N,                        // (30, 0)
        4, 0x80000003u, 0x40000004u,    // (20, 20)
        5, 6, 0x40000005u,              // (10, 20)
        6, 4, 0x40000006u,              // (20, 10)
        7, 2, 0x80000000u,              // (10, 10)
    };
    expected.sinks = {2, 3, 1, 0};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(BuildRunPlane(0, in, &bytes));
    EXPECT_EQ(expected.Bytes(), bytes);
    IPath* path = BuildLoadPlanes({bytes});
    ASSERT_NE(nullptr, path);
    const IPath::PathMap& m = path->staticData->map[0];
    EXPECT_EQ(&m.trapezoids[0], FindTrapezoid(path, {15, 25, 0}));
    EXPECT_EQ(&m.trapezoids[3], FindTrapezoid(path, {5, 15, 0}));
    EXPECT_EQ(nullptr, FindTrapezoid(path, {15, 15, 0}));
    PathDestroy(path);
    EXPECT_EQ(0u, asserts.count());
}

// Offset of each sub-chunk's tag in a plane's bytes.
std::vector<size_t> BuildChunkOffsets(const std::vector<uint8_t>& b) {
    std::vector<size_t> at;
    size_t p = 0;
    while (p + 5 <= b.size()) {
        at.push_back(p);
        uint32_t length;
        memcpy(&length, &b[p + 1], 4);
        if (b[p] == 11) {
            uint32_t count;
            memcpy(&count, &b[5], 4);       // anchors: the count, not the length
            length = count * 8;
        }
        p += 5 + length;
    }
    return at;
}

TEST(MapPathBuild, PlaneEdgeCases) {
    AssertCapture asserts;
    std::vector<uint8_t> plain;
    ASSERT_TRUE(BuildRunPlane(0, BuildSquare(), &plain));
    struct Case {
        const char* name;
        BuildPlaneIn in;
        bool ok;
        const wchar_t* log;
    };
    BuildPlaneIn outside = BuildSquare();
    outside.anchors = {{20, 20, 0}};
    BuildPlaneIn empty;
    BuildPlaneIn onEarlier = BuildSquare();
    onEarlier.walls.push_back(BuildWall(8, 10, 2, 10));        // on the top wall
    BuildPlaneIn three = BuildSquare();
    three.anchors = {{5, 5, 0}, {2, 3, 0}, {7, 8, 0}};
    BuildPlaneIn dual = BuildSquare();
    dual.walls.push_back(BuildWall(5, 8, 5, 2, 0));            // a portal wall inside the square
    dual.defs = {{0, 1, 3, 0, {0, 0}}};
    BuildPlaneIn nan = BuildSquare();
    nan.walls[1].x1 = NAN;
    BuildPlaneIn badPortal = BuildSquare();
    badPortal.walls[1].portal = 2;
    // A portal side of 1100 trapezoids: the left wall is the portal, the
    // right one a saw of 1100 teeth.
    BuildPlaneIn saw;
    saw.walls.push_back(BuildWall(0, 1100, 0, 0, 0));
    saw.defs = {{0, 1, 1, 0, {0, 0}}};
    saw.walls.push_back(BuildWall(0, 1100, 10, 1100));
    saw.walls.push_back(BuildWall(0, 0, 10, 0));
    for (int i = 0; i < 1100; ++i)
        saw.walls.push_back(BuildWall(10 + (i & 1), 1100 - i, 10 + ((i + 1) & 1), 1099 - i));
    saw.anchors = {{5, 500, 0}};
    // Walls the tolerant walk cannot thread: an edge running on an earlier
    // one across a crossing (the covered stretch goes in again over the
    // crossing's vertex), and an end 0.0002 beside another wall.  The
    // plane gives up with a log line, never an assertion or a crash.
    BuildPlaneIn overCrossing;
    overCrossing.walls = {BuildWall(249, 312, 249, 228), BuildWall(311, 298, 233, 298), BuildWall(314, 298, 230, 298)};
    overCrossing.anchors = {{0, 0, 0}};
    BuildPlaneIn nearEnd;
    nearEnd.walls = {BuildWall(1013.9871215820312, 3184.322021484375, 1072.2333984375, 3172.6875),
                     BuildWall(738.67449951171875, 3181.131103515625, 683.65228271484375, 3158.7578125),
                     BuildWall(1104.8336181640625, 3192.02001953125, 1053.7445068359375, 3161.72314453125)};
    nearEnd.anchors = {{0, 0, 0}};
    Case cases[] = {
        {"anchor outside every wall", outside, false, L"Failure: Infinite trapezoid bounds"},
        {"no walls and no anchors", empty, false, L"Failure: Infinite trapezoid bounds"},
        {"a wall on an earlier one", onEarlier, true, nullptr},
        {"three anchors", three, true, nullptr},
        {"a portal to another plane with both sides", dual, false, L"Failure: Dual-sided portal singleton at (5."},
        {"a wall that is no number", nan, false, L"no numbers"},
        {"a wall naming a portal not defined", badPortal, false, L"portal the plane does not define"},
        {"a portal side of 1100 trapezoids", saw, false, L"a portal side of"},
        {"an edge on an earlier one across a crossing", overCrossing, false, L"thread"},
        {"an end within the tolerance of another wall", nearEnd, false, L"thread"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TestLogLines log;
        std::vector<uint8_t> bytes;
        EXPECT_EQ(k.ok, BuildRunPlane(0, k.in, &bytes));
        if (k.log) {
            EXPECT_TRUE(log.Saw(k.log));
        }
    }
    EXPECT_EQ(0u, asserts.count());

    // The wall on the top wall changes nothing.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(BuildRunPlane(0, onEarlier, &bytes));
    EXPECT_EQ(plain, bytes);
    // Three anchors: the length field says 48, 24 bytes follow.
    ASSERT_TRUE(BuildRunPlane(0, three, &bytes));
    const std::vector<size_t> at = BuildChunkOffsets(bytes);
    ASSERT_GE(at.size(), 3u);
    EXPECT_EQ(11, bytes[at[1]]);
    uint32_t length;
    memcpy(&length, &bytes[at[1] + 1], 4);
    EXPECT_EQ(48u, length);
    EXPECT_EQ(5u + 24u, at[2] - at[1]);
    IPath* path = BuildLoadPlanes({bytes});
    ASSERT_NE(nullptr, path);
    ASSERT_EQ(3u, path->staticData->map[0].anchorCount);
    EXPECT_EQ(7.0f, path->staticData->map[0].anchors[2].x);
    PathDestroy(path);
}

TEST(MapPathBuild, PortalTrimmedToThePartnerEdge) {
    AssertCapture asserts;
    // Plane 0: x -100 .. 0, y 50 .. 100, its right wall the portal to plane
    // 1.  Plane 1: x 0 .. 100, y 40 .. 120, its left wall the portal back.
    BuildPlaneIn ground;
    ground.walls = {BuildWall(-100, 100, 0, 100), BuildWall(0, 100, 0, 50, 0), BuildWall(-100, 50, 0, 50),
                    BuildWall(-100, 100, -100, 50)};
    ground.defs = {{0, 1, 1, 0, {0, 0}}};
    ground.anchors = {{-50, 75, 0}};
    BuildPlaneIn prop;
    prop.walls = {BuildWall(0, 120, 100, 120), BuildWall(100, 120, 100, 40), BuildWall(0, 40, 100, 40),
                  BuildWall(0, 120, 0, 40, 0, 1)};
    prop.defs = {{1, 0, 1, 0, {0, 0}}};
    prop.anchors = {{50, 80, 1}};
    PathBuildEdgeTable* table = PathBuildEdgeTableCreate();
    std::vector<uint8_t> plane0, plane1;
    ASSERT_TRUE(BuildRunPlane(0, ground, &plane0, table));
    ASSERT_TRUE(BuildRunPlane(1, prop, &plane1, table));
    PathBuildEdgeTableDestroy(table);
    IPath* path = BuildLoadPlanes({plane0, plane1});
    ASSERT_NE(nullptr, path);
    const IPath::PathMap& m1 = path->staticData->map[1];
    // The inside, 120 .. 40, in three: only 100 .. 50 keeps the portal.
    // The flat trapezoid on the bottom wall stays (its left wall carried
    // the portal) and loses the portal with the trim.
    unsigned portals = 0, pieces = 0;
    for (uint32_t i = 0; i < m1.trapezoidCount; ++i) {
        const IPath::Trapezoid& t = m1.trapezoids[i];
        if (t.upperEdge.y == t.lowerEdge.y) {
            EXPECT_EQ(40.0f, t.upperEdge.y);
            EXPECT_EQ(PATH_NO_PORTAL, t.portalLeft);
            continue;
        }
        ++pieces;
        EXPECT_EQ(0.0f, t.upperEdge.xLeft);
        EXPECT_EQ(100.0f, t.lowerEdge.xRight);
        if (t.portalLeft != PATH_NO_PORTAL) {
            ++portals;
            EXPECT_EQ(100.0f, t.upperEdge.y);
            EXPECT_EQ(50.0f, t.lowerEdge.y);
        } else {
            EXPECT_TRUE((t.upperEdge.y == 120.0f && t.lowerEdge.y == 100.0f) ||
                        (t.upperEdge.y == 50.0f && t.lowerEdge.y == 40.0f));
        }
    }
    EXPECT_EQ(3u, pieces);
    EXPECT_EQ(1u, portals);
    ASSERT_EQ(1u, m1.portalCount);
    EXPECT_EQ(1u, m1.portals[0].trapezoidCount);
    ASSERT_NE(nullptr, m1.portals[0].pair);
    EXPECT_EQ(0u, m1.portals[0].pair->map);
    // Plane 0's run: its inside and the flat trapezoid under its top wall,
    // whose right wall is the portal as well.
    EXPECT_EQ(2u, m1.portals[0].pair->trapezoidCount);
    // The pieces above and below the portal are the walkable neighbours of
    // the middle one.
    EXPECT_EQ(m1.portals[0].trapezoids[0], FindTrapezoid(path, {10, 75, 1}));
    PathDestroy(path);
    EXPECT_EQ(0u, asserts.count());
}

// The portal pair of PortalTrimmedToThePartnerEdge, both planes derived by
// hand.  Each plane is the closed square's build stretched (same walls in
// the same order, so the same splits, threads and merges), with the
// square's names for its trapezoids:
// - Plane 0 (x -100 .. 0, y 50 .. 100, the right wall s2 the portal): the
//   flat L6 under the top wall has s2 on its right, so it is no degenerate
//   trapezoid; the first pass takes L3, R8, R9.  The flood goes from the
//   inside R10 up to L6.  Both carry portal 0 on their right: the list is
//   R10, L6 (each put at the front), ordered by upper vertex y, then x:
//   L6 (0, 100), R10 (-100, 100); the run holds both (L6's lower y is R10's
//   upper y).  The edge registered: (0, 100) - (0, 50), key 1.
// - Plane 1 (x 0 .. 100, y 40 .. 120, the left wall s4 the portal back):
//   here the flat R9 on the bottom wall keeps s4 on its left and stays,
//   L3, L6, R8 go; the flood from R10 reaches R9.  The trim against key 1:
//   R9 (40 .. 40) lies below the edge and loses s4; R10 (120 .. 40) is
//   split at (0, 100) (its upper part loses s4) and the rest at (0, 50)
//   (its lower part loses s4), both points added to the vertex set, the
//   new parts appended to the list.  Only the middle part (100 .. 50)
//   keeps portal 0.  Corners stay those of the parts when made.
TEST(MapPathBuild, PortalPairByteForByte) {
    AssertCapture asserts;
    const uint32_t N = TEST_PATH_NONE;
    BuildPlaneIn ground;
    ground.walls = {BuildWall(-100, 100, 0, 100), BuildWall(0, 100, 0, 50, 0), BuildWall(-100, 50, 0, 50),
                    BuildWall(-100, 100, -100, 50)};
    ground.defs = {{0, 1, 1, 0, {0, 0}}};
    ground.anchors = {{-50, 75, 0}};
    BuildPlaneIn prop;
    prop.walls = {BuildWall(0, 120, 100, 120), BuildWall(100, 120, 100, 40), BuildWall(0, 40, 100, 40),
                  BuildWall(0, 120, 0, 40, 0, 1)};
    prop.defs = {{1, 0, 1, 0, {0, 0}}};
    prop.anchors = {{50, 80, 1}};

    TestPathRawPlane plane0;
    plane0.anchors = {-50, 75};
    plane0.points = {0, 100, -100, 100, 0, 50, -100, 50};
    plane0.traps = {
        {N, N, 1, N, 0xFFFF, 0, 100, 100, 0, 0, -100, 0},       // 0 L6, flat under the top wall
        {0, N, N, N, 0xFFFF, 0, 100, 50, -100, 0, -100, 0},     // 1 R10, the inside
    };
    plane0.rootType = 1;
    // Y (0, 100), (-100, 100) [left: X s1], (0, 50) [left: X s2]; X s2 ->
    // X s4 -> the inside; X s1 -> X s2 (from R3) -> L6.
    plane0.xNodes = {0, 2, 1, N, 1, 3, N, 0x80000000u, 0, 1, N, 3, 0, 2, 0x80000001u, N};
    plane0.yNodes = {0, N, 0x40000001u, 1, 2, 0x40000002u, 2, 0, N};
    plane0.sinks = {1, 0};
    plane0.portalTraps = {0, 1};
    plane0.portals = {2, 0, 1, 1};
    plane0.portalFlags = {0};

    TestPathRawPlane plane1;
    plane1.anchors = {50, 80};
    plane1.points = {100, 120, 0, 120, 100, 40, 0, 40, 0, 100, 0, 50};
    plane1.traps = {
        {3, N, N, N, 0xFFFF, 0xFFFF, 40, 40, 0, 100, 0, 0},     // 0 R9, flat on the bottom wall
        {N, N, 2, N, 0xFFFF, 0xFFFF, 120, 100, 0, 100, 0, 100}, // 1 above the edge
        {1, N, 3, N, 0, 0xFFFF, 100, 50, 0, 100, 0, 100},       // 2 along the edge: the portal
        {2, N, 0, N, 0xFFFF, 0xFFFF, 50, 40, 0, 100, 0, 100},   // 3 below the edge
    };
    plane1.rootType = 1;
    // Y (100, 120), (0, 120), (100, 40) [left X s2, right Y (0, 40)], (0, 40)
    // [left X s3]; X s3 -> X s4 -> R9; X s2 -> X s4 -> Y (0, 100) [the
    // upper part, Y (0, 50) [the middle part, the lower part]].
    plane1.xNodes = {2, 3, 1, N, 1, 3, N, 0x80000000u, 0, 2, 3, N, 1, 3, N, 0x40000004u};
    plane1.yNodes = {0, N, 0x40000001u, 1, N, 0x40000002u, 2, 2, 0x40000003u,
                     3, 0, N, 4, 0x80000003u, 0x40000005u, 5, 0x80000002u, 0x80000001u};
    plane1.sinks = {0, 3, 2, 1};
    plane1.portalTraps = {2};
    plane1.portals = {1, 0, 0, 1};
    plane1.portalFlags = {0};

    PathBuildEdgeTable* table = PathBuildEdgeTableCreate();
    std::vector<uint8_t> bytes0, bytes1;
    ASSERT_TRUE(BuildRunPlane(0, ground, &bytes0, table));
    ASSERT_TRUE(BuildRunPlane(1, prop, &bytes1, table));
    PathBuildEdgeTableDestroy(table);
    EXPECT_EQ(plane0.Bytes(), bytes0);
    EXPECT_EQ(plane1.Bytes(), bytes1);
    IPath* path = BuildLoadPlanes({bytes0, bytes1});
    ASSERT_NE(nullptr, path);
    EXPECT_EQ(&path->staticData->map[0].portals[0], path->staticData->map[1].portals[0].pair);
    PathDestroy(path);
    EXPECT_EQ(0u, asserts.count());
}

TEST(MapPathBuild, PortalToItsOwnPlaneIsDuplicated) {
    AssertCapture asserts;
    // A portal wall across the middle of a square, to this same plane.
    struct Case {
        uint8_t sides, firstFlags, copyFlags;
    } cases[] = {{0x1, 0x1, 0x4}, {0x2, 0x4, 0x2}, {0x3, 0x3, 0x3}, {0x0, 0x0, 0x0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sides);
        BuildPlaneIn in = BuildSquare();
        in.walls.push_back(BuildWall(5, 10, 5, 0, 0));
        in.defs = {{0, 0, 9, k.sides, {0, 0}}};
        in.anchors = {{2, 5, 0}, {8, 5, 0}};
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(BuildRunPlane(0, in, &bytes));
        IPath* path = BuildLoadPlanes({bytes});
        ASSERT_NE(nullptr, path);
        const IPath::PathMap& m = path->staticData->map[0];
        ASSERT_EQ(2u, m.portalCount);
        EXPECT_EQ(k.firstFlags, m.portals[0].flags);
        EXPECT_EQ(k.copyFlags, m.portals[1].flags);
        const IPath::Trapezoid* left = FindTrapezoid(path, {2, 5, 0});
        const IPath::Trapezoid* right = FindTrapezoid(path, {8, 5, 0});
        ASSERT_TRUE(left && right);
        // The first keeps the right side (the left trapezoid's right wall),
        // the copy the left side; each run also holds the flat trapezoid
        // under the top wall on its side, which carries the portal too.
        EXPECT_EQ(0, left->portalRight);
        EXPECT_EQ(1, right->portalLeft);
        ASSERT_EQ(2u, m.portals[0].trapezoidCount);
        ASSERT_EQ(2u, m.portals[1].trapezoidCount);
        EXPECT_TRUE(left == m.portals[0].trapezoids[0] || left == m.portals[0].trapezoids[1]);
        EXPECT_TRUE(right == m.portals[1].trapezoids[0] || right == m.portals[1].trapezoids[1]);
        EXPECT_EQ(&m.portals[1], m.portals[0].pair);
        PathDestroy(path);
    }
    EXPECT_EQ(0u, asserts.count());
}

// ---- oracles on generated planes ----

struct BuildRng {
    uint32_t s;
    uint32_t Next() {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    }
    int Int(int lo, int hi) { return lo + (int)(Next() % (uint32_t)(hi - lo + 1)); }
    double Unit() { return (Next() & 0xFFFFFF) / 16777216.0; }
};

struct BuildGenerated {
    BuildPlaneIn in;
    double area;        // the area reachable from the anchor; < 0 unknown
    unsigned minPoints = 0;
};

bool BuildInRect(const std::vector<double>& r, double x, double y) {
    for (size_t i = 0; i < r.size(); i += 4)
        if (x >= r[i] && x <= r[i + 2] && y >= r[i + 1] && y <= r[i + 3])
            return true;
    return false;
}

// A square of side 200 with rectangles of integer corners inside that
// overlap, cross and share edges; the area is the square's less the union.
BuildGenerated BuildGenRects(uint32_t seed) {
    BuildRng rng = {seed};
    BuildGenerated g;
    BuildRing(g.in.walls, {-100, -100, 100, -100, 100, 100, -100, 100});
    std::vector<double> rects;
    for (int i = 0; i < 12; ++i) {
        const int x0 = rng.Int(-80, 60), y0 = rng.Int(-80, 60);
        const int x1 = x0 + rng.Int(5, 20), y1 = y0 + rng.Int(5, 20);
        rects.insert(rects.end(), {(double)x0, (double)y0, (double)x1, (double)y1});
        BuildRing(g.in.walls, {(double)x0, (double)y0, (double)x1, (double)y0, (double)x1, (double)y1, (double)x0,
                               (double)y1});
    }
    // The union by the grid of all the corners.
    std::vector<double> xs = {-100, 100}, ys = {-100, 100};
    for (size_t i = 0; i < rects.size(); i += 4) {
        xs.insert(xs.end(), {rects[i], rects[i + 2]});
        ys.insert(ys.end(), {rects[i + 1], rects[i + 3]});
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    double covered = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        for (size_t j = 0; j + 1 < ys.size(); ++j)
            if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j] &&
                BuildInRect(rects, (xs[i] + xs[i + 1]) / 2, (ys[j] + ys[j + 1]) / 2))
                covered += (xs[i + 1] - xs[i]) * (ys[j + 1] - ys[j]);
    g.area = 200.0 * 200.0 - covered;
    g.in.anchors = {{-95.5, -95.5, 0}};
    return g;
}

// A polygon of 9 corners with diamond holes that do not touch.
BuildGenerated BuildGenHoles(uint32_t seed) {
    BuildRng rng = {seed};
    BuildGenerated g;
    std::vector<double> outer;
    for (int i = 0; i < 9; ++i) {
        const double a = i * 2 * 3.14159265358979 / 9 + 0.1, r = 300 + rng.Int(0, 40);
        outer.insert(outer.end(), {(double)(float)(r * cos(a)), (double)(float)(r * sin(a))});
    }
    BuildRing(g.in.walls, outer);
    double area = 0;
    for (size_t i = 0; i < 9; ++i) {
        const size_t j = (i + 1) % 9;
        area += outer[i * 2] * outer[j * 2 + 1] - outer[j * 2] * outer[i * 2 + 1];
    }
    area /= 2;
    for (int row = -1; row <= 1; ++row)
        for (int col = -1; col <= 1; ++col) {
            const double cx = col * 110 + rng.Int(-10, 10) + 0.37, cy = row * 110 + rng.Int(-10, 10) + 0.21;
            const double h = 20 + rng.Int(0, 25) + 0.5;
            BuildRing(g.in.walls, {cx, cy + h, cx + h * 0.8, cy, cx, cy - h, cx - h * 0.8, cy});
            area -= 2 * h * (double)(float)(h * 0.8);
        }
    g.area = area;
    g.in.anchors = {{55.3, 55.1, 0}};
    return g;
}

// Crossing lines inside a square (they may close pockets: area unknown).
BuildGenerated BuildGenLines(uint32_t seed) {
    BuildRng rng = {seed};
    BuildGenerated g;
    BuildRing(g.in.walls, {-100, -100, 100, -100, 100, 100, -100, 100});
    for (int i = 0; i < 25; ++i) {
        // Ends on a coarse grid so that lines share ends and run collinear.
        const double x0 = rng.Int(-9, 9) * 10, y0 = rng.Int(-9, 9) * 10;
        double x1 = rng.Int(-9, 9) * 10, y1 = rng.Int(-9, 9) * 10;
        if (x0 == x1 && y0 == y1)
            x1 += 10;
        g.in.walls.push_back(BuildWall(x0, y0, x1, y1));
    }
    g.in.anchors = {{-99.5, -99.5, 0}, {99.5, 99.5, 0}};
    g.area = -1;
    // More points than three per wall: the crossings cut the walls into
    // more pieces than twice their number.
    g.minPoints = 3 * (unsigned)g.in.walls.size() + 1;
    return g;
}

// Distance from (x, y) to the segment a-b.
double BuildDistance(double x, double y, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
    t = std::max(0.0, std::min(1.0, t));
    return hypot(x - ax - t * dx, y - ay - t * dy);
}

void BuildCheckOracles(const BuildGenerated& g) {
    std::vector<uint8_t> bytes, again;
    ASSERT_TRUE(BuildRunPlane(0, g.in, &bytes));
    ASSERT_TRUE(BuildRunPlane(0, g.in, &again));
    EXPECT_EQ(bytes, again);
    IPath* path = BuildLoadPlanes({bytes});
    ASSERT_NE(nullptr, path);
    const IPath::PathMap& m = path->staticData->map[0];
    ASSERT_GT(m.trapezoidCount, 0u);
    uint32_t counts[8];
    memcpy(counts, &bytes[5], sizeof(counts));
    EXPECT_GE(counts[1], g.minPoints);
    double area = 0;
    for (uint32_t i = 0; i < m.trapezoidCount; ++i) {
        const IPath::Trapezoid& t = m.trapezoids[i];
        area += ((double)t.upperEdge.xRight - t.upperEdge.xLeft + (double)t.lowerEdge.xRight - t.lowerEdge.xLeft) /
                2 * ((double)t.upperEdge.y - t.lowerEdge.y);
        for (const IPath::Trapezoid* u : t.upper)
            if (u) {
                EXPECT_TRUE(u->lower[0] == &t || u->lower[1] == &t) << "trapezoid " << i;
                EXPECT_EQ(t.upperEdge.y, u->lowerEdge.y);
            }
        for (const IPath::Trapezoid* d : t.lower)
            if (d) {
                EXPECT_TRUE(d->upper[0] == &t || d->upper[1] == &t) << "trapezoid " << i;
                EXPECT_EQ(t.lowerEdge.y, d->upperEdge.y);
            }
    }
    if (g.area >= 0) {
        EXPECT_NEAR(g.area, area, g.area * 1e-5);
    }
    // Location through the stored graph against a scan of every
    // trapezoid, at points clear of every edge.
    BuildRng rng = {77};
    unsigned found = 0;
    for (int i = 0; i < 400; ++i) {
        const float x = (float)(-350 + 700 * rng.Unit()), y = (float)(-350 + 700 * rng.Unit());
        bool clear = true;
        const IPath::Trapezoid* scan = nullptr;
        for (uint32_t k = 0; k < m.trapezoidCount && clear; ++k) {
            const IPath::Trapezoid& t = m.trapezoids[k];
            const double corners[8] = {t.upperEdge.xLeft, t.upperEdge.y, t.upperEdge.xRight, t.upperEdge.y,
                                       t.lowerEdge.xRight, t.lowerEdge.y, t.lowerEdge.xLeft, t.lowerEdge.y};
            for (int c = 0; c < 4 && clear; ++c) {
                const int n = (c + 1) % 4;
                clear = BuildDistance(x, y, corners[c * 2], corners[c * 2 + 1], corners[n * 2], corners[n * 2 + 1]) >
                        0.05;
            }
            if (clear && PathTrapezoidContains(&t, x, y))
                scan = &t;
        }
        if (!clear)
            continue;
        EXPECT_EQ(scan, FindTrapezoid(path, {x, y, 0})) << x << ", " << y;
        found += scan != nullptr;
    }
    EXPECT_GT(found, 0u);
    PathDestroy(path);
}

TEST(MapPathBuild, GeneratedPlanesOracles) {
    AssertCapture asserts;
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        {
            SCOPED_TRACE("rectangles");
            BuildCheckOracles(BuildGenRects(seed));
        }
        {
            SCOPED_TRACE("holes");
            BuildCheckOracles(BuildGenHoles(seed));
        }
        {
            SCOPED_TRACE("crossing lines");
            BuildCheckOracles(BuildGenLines(seed));
        }
    }
    EXPECT_EQ(0u, asserts.count());
}

}  // namespace
