// The path layer's bloat checksum: the rebuilt planes (sub-chunk 8) and
// obstacles (sub-chunk 13) are each summed by a CRC-32 from 0 and the two
// sums XORed; a stored checksum equal to that gives changed 0 and data in
// sync once loaded, one bit off gives changed 1 and data out of sync.  The
// CRC here is a bitwise one of the test's own, apart from the product's
// table-driven one.  The same through the whole bloat of an archive map.
// Damaged Stripped inputs as one table.  A small map and the full fixture
// (props with walkable planes and portals, a collision outline, zones,
// start points) whose sub-chunks 8 and 13 are derived from their inputs
// and compared bit for bit.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "base/rtl/file.h"
#include "engine/map/path/path.h"
#include "engine/map/path/pathbuild.h"
#include "engine/map/path/pathinput.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/services/msprogress.h"
#include "engine/map/props/props.h"
#include "engine/map/terrain/terrain.h"
#include "engine/map/terrain/terrainint.h"
#include "engine/map/zones/zones.h"
#include "tests/engine/map/path/pathfixture.h"
#include "engine/map/mapquery.h"
#include "tests/support/testlayerwriter.h"
#include "tests/support/testloginsrv.h"
#include "tests/support/testmdlwriter.h"
#include "tests/support/testpathwriter.h"
#include "tests/support/testpropswriter.h"
#include "tests/support/testsupport.h"
#include "tests/support/testterrainwriter.h"
#include "tests/support/testzoneswriter.h"

namespace {

// CRC-32 (IEEE, reflected, polynomial 0xEDB88320) bit by bit.
uint32_t BloatSumCrc(const std::vector<uint8_t>& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? crc >> 1 ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

struct BloatSumChunk {
    uint8_t tag;
    std::vector<uint8_t> payload;
};

// The sub-chunks of a Bloated path layer after its 12-byte header: tag,
// u32 length, payload.
std::vector<BloatSumChunk> BloatSumChunks(const std::vector<uint8_t>& layer) {
    std::vector<BloatSumChunk> out;
    size_t at = 12;
    while (at + 5 <= layer.size()) {
        const uint8_t tag = layer[at];
        const uint32_t length = (uint32_t)layer[at + 1] | (uint32_t)layer[at + 2] << 8 |
                                (uint32_t)layer[at + 3] << 16 | (uint32_t)layer[at + 4] << 24;
        at += 5;
        if (at + length > layer.size())
            break;
        out.push_back({tag, std::vector<uint8_t>(layer.begin() + at, layer.begin() + at + length)});
        at += length;
    }
    return out;
}

// One flat terrain chunk, one start point in its middle, a props layer
// without props, no collision or groundcover; the stored checksum as given.
bool BloatSumRun(uint32_t stored, std::vector<uint8_t>* out) {
    const float rect[4] = {0, 0, 1536, 1536};
    ITerrain* terrain = TerrainCreate(rect, 0);
    if (!terrain)
        return false;
    MapBloatState state = {};
    state.params.rect = {0, 0, 1536, 1536};
    TestPathLayer layer;
    layer.starts = {768.0f, 768.0f};
    layer.checksum = stored;
    const std::vector<uint8_t> stripped = layer.Stripped();
    IProps* props = PropsCreate(&state.params);
    TArray<uint8_t> dst;
    const bool ok = PathBloat(0, &state, 0, (unsigned)stripped.size(), stripped.data(), terrain, props, nullptr,
                              nullptr, nullptr, &dst);
    PropsDestroy(props);
    TerrainDestroy(terrain);
    out->assign(dst.begin(), dst.end());
    return ok;
}

}  // namespace

TEST(MapPathBloat, StoredChecksumComparedWithTheRebuiltPlanesAndObstacles) {
    AssertCapture asserts;
    std::vector<uint8_t> first;
    ASSERT_TRUE(BloatSumRun(0, &first));
    const std::vector<BloatSumChunk> chunks = BloatSumChunks(first);
    std::vector<uint8_t> planes, obstacles;
    bool sawPlanes = false, sawObstacles = false;
    for (const BloatSumChunk& c : chunks) {
        if (c.tag == 8) {
            planes = c.payload;
            sawPlanes = true;
        } else if (c.tag == 13) {
            obstacles = c.payload;
            sawObstacles = true;
        }
    }
    ASSERT_TRUE(sawPlanes && sawObstacles);
    EXPECT_FALSE(planes.empty());
    const uint32_t sum = BloatSumCrc(planes) ^ BloatSumCrc(obstacles);

    struct Case {
        const char* what;
        uint32_t stored;
        uint8_t changed;
    } cases[] = {
        {"matching", sum, 0},
        {"lowest bit off", sum ^ 1u, 1},
        {"highest bit off", sum ^ 0x80000000u, 1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(BloatSumRun(c.stored, &bytes)) << c.what;
        // The same build again: only the checksum sub-chunk can differ.
        ASSERT_EQ(first.size(), bytes.size()) << c.what;
        const std::vector<BloatSumChunk> again = BloatSumChunks(bytes);
        ASSERT_EQ(chunks.size(), again.size()) << c.what;
        for (size_t i = 0; i < chunks.size(); ++i) {
            if (chunks[i].tag == 14) {
                ASSERT_EQ(5u, again[i].payload.size()) << c.what;
                const std::vector<uint8_t>& p = again[i].payload;
                EXPECT_EQ(c.stored, (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24)
                    << c.what;
                EXPECT_EQ(c.changed, p[4]) << c.what;
            } else {
                EXPECT_EQ(chunks[i].payload, again[i].payload) << c.what << " sub-chunk " << (int)chunks[i].tag;
            }
        }
        IPath* path = PathLoadBytes(bytes);
        ASSERT_NE(nullptr, path) << c.what;
        EXPECT_EQ(c.changed == 0, PathIsDataInSync(path)) << c.what;
        PathDestroy(path);
    }
    EXPECT_EQ(0u, asserts.count());
    for (const auto& e : asserts.entries())
        ADD_FAILURE() << e.expression << " " << e.path << ":" << e.line;
}

namespace {

// A Stripped map of 2 x 2 chunks: flat terrain, a props layer without props,
// the path layer with one start point and the stored checksum, the sight
// header.
std::vector<uint8_t> BloatSumMap(const wchar_t* name, uint32_t stored) {
    TestMapFile file = TestMapFile::Minimal(MAP_STAGE_STRIP, name, 2, 2, 0, 0);
    TestTerrainStripped terrain;
    terrain.dims[0] = terrain.dims[1] = 64;
    file.Add(MAP_LAYER_TERRAIN, MAP_STAGE_STRIP, terrain.Bytes());
    file.Add(MAP_LAYER_TERRAIN, MAP_STAGE_STRIP, TestMapDeps({L"t.dds"}), 1);
    TestPropsLayer props;
    file.Add(MAP_LAYER_PROPS, MAP_STAGE_STRIP, props.StrippedBytes());
    file.Add(MAP_LAYER_PROPS, MAP_STAGE_STRIP, TestMapDeps({}), 1);
    TestPathLayer path;
    path.starts = {3072.0f, 3072.0f};
    path.checksum = stored;
    file.Add(MAP_LAYER_PATH, MAP_STAGE_STRIP, path.Stripped());
    const uint32_t sight[2] = {0x53474854, 2};
    std::vector<uint8_t> sightBytes(reinterpret_cast<const uint8_t*>(sight), reinterpret_cast<const uint8_t*>(sight) + 8);
    TArray<uint8_t> end;
    MsChunkWrite(MAP_STAGE_STRIP, MS_CHUNK_END_TAG, 0, nullptr, &end);
    sightBytes.insert(sightBytes.end(), end.begin(), end.end());
    file.Add(MAP_LAYER_SIGHT, MAP_STAGE_STRIP, sightBytes);
    return file.Bytes();
}

std::vector<uint8_t> BloatSumPathChunk(const TArray<uint8_t>& map) {
    const std::vector<uint8_t> bytes(map.begin(), map.end());
    uint32_t size = 0;
    const long at = TestMdlChunkOffset(bytes, TestMapChunkId(MAP_LAYER_PATH, MAP_STAGE_BLOAT), &size);
    if (at < 0)
        return {};
    return std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + size);
}

}  // namespace

// The whole bloat of an archive map: stored through MapBloatStore, loaded
// from the archive; the path data are in sync when the stored checksum is
// the one the bloat rebuilds, and out of sync when it is one bit off.
TEST(MapPathBloat, ArchiveMapInSyncOnlyWithItsChecksum) {
    TestDefaultArchive archive;
    ASSERT_TRUE(archive.available());
    AssertCapture asserts;
    const unsigned id = 0x7361;
    wchar_t name[4];
    ArchiveFileIdToPath(id, name);
    std::vector<uint8_t> stored = BloatSumMap(name, 0);
    TArray<uint8_t> dst;
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    ASSERT_TRUE(MapBloatStore(id, MAP_TYPE_CLIENT, (unsigned)stored.size(), stored.data(), &dst, &progress));
    const std::vector<uint8_t> layer = BloatSumPathChunk(dst);
    ASSERT_FALSE(layer.empty());
    uint32_t sum = 0;
    for (const BloatSumChunk& c : BloatSumChunks(layer))
        if (c.tag == 8 || c.tag == 13)
            sum ^= BloatSumCrc(c.payload);

    for (const uint32_t checksum : {sum, sum ^ 0x100u}) {
        stored = BloatSumMap(name, checksum);
        MsProgressInit(&progress, nullptr, nullptr);
        ASSERT_TRUE(MapBloatStore(id, MAP_TYPE_CLIENT, (unsigned)stored.size(), stored.data(), &dst, &progress));
        EXPECT_EQ(layer.size(), BloatSumPathChunk(dst).size());
        ASSERT_TRUE(MapLoad(name, 0, nullptr, nullptr)) << checksum;
        EXPECT_EQ(checksum == sum, MapPathIsDataInSync()) << checksum;
        MapClose();
    }
    EXPECT_EQ(0u, asserts.count());
    for (const auto& e : asserts.entries())
        ADD_FAILURE() << e.expression << " " << e.path << ":" << e.line;
}

namespace {

// A damaged input of the bloat: the Stripped path layer's start points,
// the props' kept collision tables, the map rectangle.
struct BloatBadCase {
    const char* what;
    std::vector<float> starts;
    std::vector<TestPropPoint> points;
    std::vector<uint16_t> planeTable;
    std::vector<std::pair<float, float>> portals;
    float width;                // of the map rectangle (the terrain is 3072 a side)
    bool ok;
    std::vector<const wchar_t*> logged;
};

TestPropPoint BloatBadPoint(float x, float y, uint32_t plane, uint32_t flags) {
    TestPropPoint p;
    p.x = x;
    p.y = y;
    p.plane = plane;
    p.flags = flags;
    return p;
}

// The closed square (x, y) - (x + 200, y + 200) of a plane with its anchor.
void BloatBadSquare(std::vector<TestPropPoint>& out, float x, float y, uint32_t plane) {
    out.push_back(BloatBadPoint(x, y, plane, 0));
    out.push_back(BloatBadPoint(x, y + 200, plane, 0));
    out.push_back(BloatBadPoint(x + 200, y + 200, plane, 0));
    out.push_back(BloatBadPoint(x + 200, y, plane, 0));
    out.push_back(BloatBadPoint(x, y, plane, 0x2));
    out.push_back(BloatBadPoint(x + 100, y + 100, plane, 0x1));
}

bool BloatBadRun(const BloatBadCase& c, std::vector<uint8_t>* out) {
    const float rect[4] = {0, 0, 3072, 3072};
    ITerrain* terrain = TerrainCreate(rect, 0);
    if (!terrain)
        return false;
    // The props over the terrain's rectangle; the path layer sees the
    // case's.
    MapBloatState state = {};
    state.params.rect = {0, 0, 3072, 3072};
    TestPropsLayer propsLayer;
    propsLayer.points = c.points;
    propsLayer.planeTable = c.planeTable;
    propsLayer.portals = c.portals;
    const std::vector<uint8_t> propsBytes = propsLayer.BloatedBytes();
    const wchar_t noDeps[2] = {0, 0};
    IProps* props = PropsImport(&state.params, (unsigned)propsBytes.size(), propsBytes.data(), noDeps, 1);
    state.params.rect.x1 = c.width;
    TestPathLayer layer;
    layer.starts = c.starts;
    const std::vector<uint8_t> stripped = layer.Stripped();
    TArray<uint8_t> dst;
    const bool ok = props && PathBloat(0, &state, 0, (unsigned)stripped.size(), stripped.data(), terrain, props,
                                       nullptr, nullptr, nullptr, &dst);
    PropsDestroy(props);
    TerrainDestroy(terrain);
    out->assign(dst.begin(), dst.end());
    return ok;
}

}  // namespace

// Damaged inputs of a Stripped map through the whole path bloat: each
// fails the bloat with a log line, or drops what it must and goes on, and
// none asserts.  (A stored checksum one bit off: see above; obstacle cells
// of more than 255 circles or more than 65535 entries cannot come from a
// zones layer, whose level-2 cells hold a few dozen placements: the
// builder's own table covers them, MapPathObstacles.)
TEST(MapPathBloat, DamagedInputsFailWithALogLineOrAreDropped) {
    AssertCapture asserts;
    std::vector<TestPropPoint> square;
    BloatBadSquare(square, 600, 600, 1);
    // Plane 1 nothing but a degenerate wall, plane 2 a square.
    std::vector<TestPropPoint> gap = {BloatBadPoint(500, 500, 1, 0), BloatBadPoint(500, 500, 1, 0x2)};
    BloatBadSquare(gap, 600, 600, 2);
    const BloatBadCase cases[] = {
        {"sound", {1536, 1536}, square, {0, 0}, {}, 3072, true, {}},
        {"start point at +131071", {1536, 1536, 131071, 1536}, square, {0, 0}, {}, 3072, false, {L"131071"}},
        {"start point at -131071", {1536, -131071}, square, {0, 0}, {}, 3072, false, {L"131071"}},
        {"start point not a number", {NAN, 1536}, square, {0, 0}, {}, 3072, false, {L"131071"}},
        // Clamped for the outline (it would index outside the grid), but
        // its anchor lies outside every wall of the terrain plane.
        {"start point outside the map", {1536, 1536, -5000, 1536}, square, {0, 0}, {}, 3072, false,
         {L"Failed to build path map for map index 0"}},
        {"odd portal-point count: the last dropped",
         {1536, 1536},
         square,
         {0, 0},
         {{2000, 2000}, {2000, 2200}, {2100, 2100}},
         3072,
         true,
         {L"3 portal points, the last one dropped"}},
        {"degenerate prop plane between others",
         {1536, 1536},
         gap,
         {0, 0, 0},
         {},
         3072,
         false,
         {L"Degenerate pathing segment at (500, 500)", L"This map has 3 pathable props but only"}},
        {"obstacle grid past 65535 cells a side", {1536, 1536}, square, {0, 0}, {}, 1024.0f * 65536.0f, false,
         {L"cells exceeds"}},
    };
    for (const BloatBadCase& c : cases) {
        TestLogLines log;
        std::vector<uint8_t> bytes;
        EXPECT_EQ(c.ok, BloatBadRun(c, &bytes)) << c.what;
        for (size_t k = 0; k < c.logged.size(); ++k)
            EXPECT_TRUE(log.Saw(c.logged[k])) << c.what << ": line " << k;
        if (c.ok) {
            IPath* path = PathLoadBytes(bytes);
            ASSERT_NE(nullptr, path) << c.what;
            EXPECT_EQ(2u, path->staticData->mapCount) << c.what;
            PathDestroy(path);
        }
    }
    EXPECT_EQ(0u, asserts.count());
    for (const auto& e : asserts.entries())
        ADD_FAILURE() << e.expression << " " << e.path << ":" << e.line;
}

namespace {

void BloatHandU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back((uint8_t)v);
    out.push_back((uint8_t)(v >> 8));
}

void BloatHandF32(std::vector<uint8_t>& out, float f) {
    uint32_t v;
    memcpy(&v, &f, 4);
    for (int k = 0; k < 4; ++k)
        out.push_back((uint8_t)(v >> (8 * k)));
}

// Sub-chunk 13 from the placements as the format describes it: cells of
// 1024 over the rectangle, every circle widened by 100 in each cell its
// square touches (row 0 along the top), in placement order.
std::vector<uint8_t> BloatHandObstacles(const float rect[4], const TArray<IZones::Placement>& placements) {
    const unsigned w = (unsigned)ceil((rect[2] - rect[0]) / 1024.0), h = (unsigned)ceil((rect[3] - rect[1]) / 1024.0);
    std::vector<std::vector<std::vector<float>>> cells(w * h);
    unsigned total = 0;
    for (const IZones::Placement& p : placements) {
        const float cx = p.position.x, cy = p.position.y, r = p.radius;
        const float x0 = std::max(rect[0], cx - r - 100), x1 = std::min(rect[2], cx + r + 100);
        const float y0 = std::max(rect[1], cy - r - 100), y1 = std::min(rect[3], cy + r + 100);
        if (x1 <= x0 || y1 <= y0)
            continue;
        for (unsigned row = (unsigned)floor((rect[3] - y1) / 1024.0); row < (unsigned)ceil((rect[3] - y0) / 1024.0); ++row)
            for (unsigned col = (unsigned)floor((x0 - rect[0]) / 1024.0); col < (unsigned)ceil((x1 - rect[0]) / 1024.0);
                 ++col) {
                cells[row * w + col].push_back({cx, cy, r});
                ++total;
            }
    }
    std::vector<uint8_t> out;
    BloatHandU16(out, w);
    BloatHandU16(out, h);
    BloatHandU16(out, total);
    unsigned first = 0;
    for (const auto& cell : cells) {
        out.push_back((uint8_t)cell.size());
        BloatHandU16(out, first);
        first += (unsigned)cell.size();
    }
    for (const auto& cell : cells)
        for (const std::vector<float>& e : cell)
            for (float f : e)
                BloatHandF32(out, f);
    return out;
}

// A wall between two points of a plane, its upper end first.
PathSegment BloatHandWall(double ax, double ay, double bx, double by, uint16_t map, int16_t portal = -1) {
    if (by > ay || (by == ay && bx >= ax)) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    return PathSegment{ax, ay, bx, by, bx - ax, by - ay, map, portal};
}

}  // namespace

// The small whole bloat: one flat chunk (altitude 100), one start point,
// one prop plane (the square (1000, 1000) - (1400, 1200)) whose left side
// is a portal to the ground, where the ground's portal wall lies on the
// same line, and one zone of level-2 groundcover of radius 30 over the map.
// Sub-chunk 8 is derived from the inputs as the gathering rules give them:
// the terrain's walls are its outline (the flat chunk's, by the outline
// itself), then the ground's portal wall (the greater y first, portal 0 of
// plane 0 to plane 1, pair 1, no sides), the start point's anchor (1536 is
// a multiple of 4); plane 1 the square's four walls in ring order, its
// portal wall first, and its anchor record; each plane built with one edge
// table for both, the plane count 2 in front.  Sub-chunk 13 from the
// zone's placements by the format's grid rules.  The stored checksum is
// the test's own CRC of the two; the bloat writes changed 0 and the
// loaded path is in sync, its portals paired across the planes, and the
// planes read back as drawn: the square on plane 1, a hole in the ground,
// the two portal runs along x = 1000 from 1000 to 1200.
TEST(MapPathBloat, SmallMapDerivedFromItsInputs) {
    TestDefaultArchive archive;
    ASSERT_TRUE(archive.available());
    AssertCapture asserts;
    const float rect[4] = {0, 0, 3072, 3072};
    MapParams params = {{0, 0, 3072, 3072}, 0, {}};
    // The terrain: 32 x 32 tiles of altitude 100 (z -100), tile id 1.
    TestTerrainBloated t;
    t.dims[0] = t.dims[1] = 32;
    t.tiles.assign(32 * 32, 1);
    t.tileAttributes = {0, 0};
    t.tileTypes = {0, 0};
    const std::vector<uint8_t> terrainBytes = t.Bytes();
    const wchar_t none[2] = {0, 0};
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    ITerrain* terrain = TerrainDataImport(rect, 0, (uint32_t)terrainBytes.size(), terrainBytes.data(), none, &progress);
    ASSERT_NE(nullptr, terrain);
    // The zone: model A of radius 30 at level 2 over the whole map.
    TestMdlFile a;
    a.skeleton.cylinders = {TestMdlCylinder{0, 10, 40, 0}, TestMdlCylinder{1, 30, 80, 0}};
    ASSERT_TRUE(TestMdlPutArchive(0x3A51, 0, a.StoredBytes()));
    ASSERT_TRUE(TestMdlPutArchive(0x3A51, 11, a.CollisionBytes()));
    TestZonesData zd;
    TestZonesDef def;
    TestZonesLayer level2;
    level2.radius = 25;
    level2.pattern = 0;
    level2.density = 0.5f;
    level2.models = {{TestMdlArchivePath(0x3A51), 1.0f, 0}};
    def.layers = {level2};
    zd.defs = {def};
    TestZonesZone zone;
    zone.vertices = {{-1000, -1000}, {-1000, 4000}, {4000, 4000}, {4000, -1000}};
    zone.seed = 3;
    zd.zones = {zone};
    const std::vector<uint8_t> zonesStripped = zd.Stripped();
    MapBloatState state = {};
    state.params = params;
    TArray<uint8_t> zonesBloated;
    ASSERT_TRUE(ZonesBloatData(&state, 0, (unsigned)zonesStripped.size(), zonesStripped.data(), &zonesBloated));
    const std::wstring zonesDeps = zd.Deps();
    IZones* zones = ZonesImport(&params, 0, zonesBloated.Count(), zonesBloated.Ptr(), zonesDeps.c_str());
    ASSERT_NE(nullptr, zones);
    ZonesSetTerrain(zones, terrain);
    // The props' collision tables: the ground's portal wall, then plane 1.
    TestPropsLayer propsLayer;
    auto point = [](float x, float y, uint32_t plane, uint32_t flags, uint16_t portal = 0, uint16_t other = 0) {
        TestPropPoint p;
        p.x = x;
        p.y = y;
        p.plane = plane;
        p.flags = flags;
        p.portal = portal;
        p.portalPlane = other;
        return p;
    };
    propsLayer.points = {point(1000, 1000, 0, 0x4, 1, 1), point(1000, 1200, 0, 0),
                         point(1400, 1200, 0, 0),         point(1400, 1000, 0, 0),
                         point(1000, 1000, 0, 0x2),
                         point(1000, 1000, 1, 0x4, 1, 0), point(1000, 1200, 1, 0),
                         point(1400, 1200, 1, 0),         point(1400, 1000, 1, 0),
                         point(1000, 1000, 1, 0x2),       point(1200, 1100, 1, 0x1)};
    propsLayer.planeTable = {0, 0};
    propsLayer.portals = {{1000, 1000}, {1000, 1200}};
    const std::vector<uint8_t> propsBytes = propsLayer.BloatedBytes();
    IProps* props = PropsImport(&params, (unsigned)propsBytes.size(), propsBytes.data(), none, 1);
    ASSERT_NE(nullptr, props);

    // Sub-chunk 8 as derived.
    std::vector<float> altitudes(32 * 32, -100.0f);
    const MathVec2 start = {1536, 1536};
    const MathVec2 portalPoints[2] = {{1000, 1000}, {1000, 1200}};
    PathOutlineInput in = {};
    in.altitudes = altitudes.data();
    in.tilesX = in.tilesY = 32;
    in.x0 = 0;
    in.y1 = 3072;
    in.startCount = 1;
    in.starts = &start;
    in.portalPointCount = 2;
    in.portalPoints = portalPoints;
    TArray<PathSegment> ground;
    ASSERT_TRUE(PathTerrainOutline(in, &ground));
    ground.Add(BloatHandWall(1000, 1000, 1000, 1200, 0, 0));
    ground.Add(BloatHandWall(1000, 1200, 1400, 1200, 0));
    ground.Add(BloatHandWall(1400, 1200, 1400, 1000, 0));
    ground.Add(BloatHandWall(1400, 1000, 1000, 1000, 0));
    const PathPortalDef groundDef = {0, 1, 1, 0, {0, 0}};
    const PathAnchor groundAnchor = {1536, 1536, 0};
    const PathSegment square[4] = {BloatHandWall(1000, 1000, 1000, 1200, 1, 0),
                                   BloatHandWall(1000, 1200, 1400, 1200, 1),
                                   BloatHandWall(1400, 1200, 1400, 1000, 1),
                                   BloatHandWall(1400, 1000, 1000, 1000, 1)};
    const PathPortalDef squareDef = {1, 0, 1, 0, {0, 0}};
    const PathAnchor squareAnchor = {1200, 1100, 1};
    TArray<uint8_t> planes;
    const uint8_t two[4] = {2, 0, 0, 0};
    planes.Append(two, 4);
    PathBuildEdgeTable* table = PathBuildEdgeTableCreate();
    ASSERT_TRUE(PathBuildMap(MAP_STAGE_BLOAT, 0, ground.Count(), ground.Ptr(), 1, &groundDef, 1, &groundAnchor,
                             nullptr, table, &planes));
    ASSERT_TRUE(PathBuildMap(MAP_STAGE_BLOAT, 1, 4, square, 1, &squareDef, 1, &squareAnchor, nullptr, table, &planes));
    PathBuildEdgeTableDestroy(table);
    const std::vector<uint8_t> expectedPlanes(planes.begin(), planes.end());
    // Sub-chunk 13 as derived.
    TArray<IZones::Placement> placements;
    ZonesGetPlacements(zones, 2, 1, &placements);
    EXPECT_GT(placements.Count(), 5u);
    const std::vector<uint8_t> expectedObstacles = BloatHandObstacles(rect, placements);
    const uint32_t sum = BloatSumCrc(expectedPlanes) ^ BloatSumCrc(expectedObstacles);

    TestPathLayer layer;
    layer.starts = {1536, 1536};
    layer.checksum = sum;
    const std::vector<uint8_t> stripped = layer.Stripped();
    TArray<uint8_t> dst;
    ASSERT_TRUE(PathBloat(0, &state, 0, (unsigned)stripped.size(), stripped.data(), terrain, props, zones, nullptr,
                          nullptr, &dst));
    const std::vector<uint8_t> bloated(dst.begin(), dst.end());
    bool sawPlanes = false, sawObstacles = false, sawSum = false;
    for (const BloatSumChunk& c : BloatSumChunks(bloated)) {
        if (c.tag == 8) {
            sawPlanes = true;
            EXPECT_EQ(expectedPlanes, c.payload);
        } else if (c.tag == 13) {
            sawObstacles = true;
            EXPECT_EQ(expectedObstacles, c.payload);
        } else if (c.tag == 12) {
            EXPECT_EQ((std::vector<uint8_t>{2, 0, 0, 0, 0, 0}), c.payload);
        } else if (c.tag == 14) {
            sawSum = true;
            ASSERT_EQ(5u, c.payload.size());
            EXPECT_EQ(0, c.payload[4]);
        }
    }
    EXPECT_TRUE(sawPlanes && sawObstacles && sawSum);
    IPath* path = PathLoadBytes(bloated);
    ASSERT_NE(nullptr, path);
    EXPECT_TRUE(PathIsDataInSync(path));
    ASSERT_EQ(2u, path->staticData->mapCount);
    const IPath::PathMap& g = path->staticData->map[0];
    const IPath::PathMap& s = path->staticData->map[1];
    ASSERT_EQ(1u, g.portalCount);
    ASSERT_EQ(1u, s.portalCount);
    EXPECT_EQ(&s.portals[0], g.portals[0].pair);
    EXPECT_EQ(&g.portals[0], s.portals[0].pair);
    // By hand: the prop plane is the square itself, its left side the
    // portal, cut where the ground's run is cut (the portal is trimmed to
    // its partner's edges); on the ground the run lies against x = 1000
    // from the west, between y = 1000 and 1200, and the square is a hole.
    auto runOf = [](const IPath::Portal& portal, bool left, float x, float* low, float* high) {
        *low = 1e9f;
        *high = -1e9f;
        float covered = 0;
        for (uint32_t k = 0; k < portal.trapezoidCount; ++k) {
            const IPath::Trapezoid* t = portal.trapezoids[k];
            EXPECT_EQ(0, left ? t->portalLeft : t->portalRight) << k;
            EXPECT_EQ(x, left ? t->upperEdge.xLeft : t->upperEdge.xRight) << k;
            EXPECT_EQ(x, left ? t->lowerEdge.xLeft : t->lowerEdge.xRight) << k;
            *low = std::min(*low, t->lowerEdge.y);
            *high = std::max(*high, t->upperEdge.y);
            covered += t->upperEdge.y - t->lowerEdge.y;
        }
        return covered;
    };
    float low, high;
    EXPECT_EQ(200.0f, runOf(s.portals[0], true, 1000, &low, &high));
    EXPECT_EQ(1000.0f, low);
    EXPECT_EQ(1200.0f, high);
    EXPECT_EQ(200.0f, runOf(g.portals[0], false, 1000, &low, &high));
    EXPECT_EQ(1000.0f, low);
    EXPECT_EQ(1200.0f, high);
    // The prop plane's area is the square alone: one trapezoid of height;
    // the rest of its portal run is flat (the zero-height trapezoid at y =
    // 1000 that the portal's trim leaves on the bottom wall).
    unsigned tall = 0;
    for (uint32_t k = 0; k < s.trapezoidCount; ++k) {
        const IPath::Trapezoid& t = s.trapezoids[k];
        if (t.upperEdge.y == t.lowerEdge.y)
            continue;
        ++tall;
        EXPECT_EQ(1200.0f, t.upperEdge.y);
        EXPECT_EQ(1000.0f, t.lowerEdge.y);
        EXPECT_EQ(1000.0f, t.upperEdge.xLeft);
        EXPECT_EQ(1400.0f, t.upperEdge.xRight);
        EXPECT_EQ(1000.0f, t.lowerEdge.xLeft);
        EXPECT_EQ(1400.0f, t.lowerEdge.xRight);
        EXPECT_EQ(0xFFFF, t.portalRight);
    }
    EXPECT_EQ(1u, tall);
    EXPECT_EQ(nullptr, FindTrapezoid(path, {1200, 1100, 0}));
    EXPECT_NE(nullptr, FindTrapezoid(path, {800, 1100, 0}));
    EXPECT_NE(nullptr, FindTrapezoid(path, {1200, 1100, 1}));
    EXPECT_EQ(nullptr, FindTrapezoid(path, {1500, 1100, 1}));
    PathDestroy(path);
    PropsDestroy(props);
    ZonesDestroy(zones);
    TerrainDestroy(terrain);
    EXPECT_EQ(0u, asserts.count());
    for (const auto& e : asserts.entries())
        ADD_FAILURE() << e.expression << " " << e.path << ":" << e.line;
}

namespace {

// The full fixture map, Stripped, 2 x 2 chunks from (0, 0): flat terrain;
// two props of one model (one unturned at (2000, 2000), one turned a
// quarter at (4000, 3000), scale code 128), whose collision data are a
// ground portal wall and a walkable plane 1, the square (-100, -50) -
// (100, 50) with its anchor, its left side the portal to the ground; a
// collision outline (a closed triangle on the ground); a zone of level-2
// groundcover of radius 30; two start points and the stored checksum.
std::vector<uint8_t> BloatMapFile(const wchar_t* name, uint32_t stored, const std::wstring& model,
                                  const std::wstring& cover) {
    TestMapFile file = TestMapFile::Minimal(MAP_STAGE_STRIP, name, 2, 2, 0, 0);
    TestTerrainStripped terrain;
    terrain.dims[0] = terrain.dims[1] = 64;
    terrain.tiles.assign(64 * 64, 1);
    terrain.tileTypes = {0, 0};
    terrain.tileAttributes = {0, 0};
    file.Add(MAP_LAYER_TERRAIN, MAP_STAGE_STRIP, terrain.Bytes());
    file.Add(MAP_LAYER_TERRAIN, MAP_STAGE_STRIP, TestMapDeps({L"t.dds"}), 1);
    TestZonesData zd;
    TestZonesDef def;
    TestZonesLayer level2;
    level2.radius = 25;
    level2.pattern = 0;
    level2.density = 0.3f;
    level2.models = {{cover, 1.0f, 0}};
    def.layers = {level2};
    zd.defs = {def};
    TestZonesZone zone;
    zone.vertices = {{-1000, -1000}, {-1000, 7000}, {7000, 7000}, {7000, -1000}};
    zone.seed = 5;
    zone.q = 32800;     // height 24: the ground (at 0) lies more than 16 above it
    zd.zones = {zone};
    file.Add(MAP_LAYER_ZONES, MAP_STAGE_STRIP, zd.Stripped());
    file.Add(MAP_LAYER_ZONES, MAP_STAGE_STRIP, TestMapDeps({cover}), 1);
    TestPropsLayer props;
    TestPropStripped a;
    a.pos[0] = 2000;
    a.pos[1] = 2000;
    TestPropStripped b;
    b.pos[0] = 4000;
    b.pos[1] = 3000;
    b.angles[2] = 64;
    props.stripped = {a, b};
    file.Add(MAP_LAYER_PROPS, MAP_STAGE_STRIP, props.StrippedBytes());
    file.Add(MAP_LAYER_PROPS, MAP_STAGE_STRIP, TestMapDeps({model}), 1);
    file.Add(MAP_LAYER_COLLISION, MAP_STAGE_STRIP,
             TestCollisionData({{{500, 500, 0}, {900, 500, 0}, {700, 800, 0}, {500, 500, 0}}}));
    TestPathLayer path;
    path.starts = {3072.0f, 3072.0f, 1001.0f, 5003.0f};
    path.checksum = stored;
    file.Add(MAP_LAYER_PATH, MAP_STAGE_STRIP, path.Stripped());
    const uint32_t sight[2] = {0x53474854, 2};
    std::vector<uint8_t> sightBytes(reinterpret_cast<const uint8_t*>(sight), reinterpret_cast<const uint8_t*>(sight) + 8);
    TArray<uint8_t> end;
    MsChunkWrite(MAP_STAGE_STRIP, MS_CHUNK_END_TAG, 0, nullptr, &end);
    sightBytes.insert(sightBytes.end(), end.begin(), end.end());
    file.Add(MAP_LAYER_SIGHT, MAP_STAGE_STRIP, sightBytes);
    return file.Bytes();
}

}  // namespace

// The full fixture through the whole bloat of an archive map
// (MapBloatStore), loaded back from the archive.  Sub-chunk 8 is derived
// from the fixture's own description: the props' points in map space by
// hand (the scale code 128 is 1.0039, so the model's 100 and 50 stay 100
// and 50 after rounding; the turned prop's x comes from the model's y, its
// y from minus its x), ground points of both props before their plane
// points, the collision outline's walls before the props' (it is gathered
// first), the planes numbered across the props (1 and 2, portals 1 and 2);
// the terrain plane's walls are the outline of the flat map with both
// start points and the props' portal points marked, the start points'
// anchors rounded and quartered ((1001, 5003) -> (1000, 5000)).  Each
// plane is built with one edge table for all.  Sub-chunk 13 comes from the
// loaded map's groundcover placements by the format's grid rules.  Both
// compared bit for bit; with their checksum stored the loaded path is in
// sync, its two portal pairs joined across the planes.
TEST(MapPathBloat, FullMapDerivedFromItsLayers) {
    TestDefaultArchive archive;
    ASSERT_TRUE(archive.available());
    AssertCapture asserts;
    // The prop model: ground points (the portal's ground side) then plane
    // 1's closed square and its anchor.
    TestMdlFile m;
    m.hasCollisionRecords = true;
    m.collisionRecords = {TestPropModelPoint(0, 0, -100, -50, 0, 1, 1), TestPropModelPoint(0, 0, -100, 50),
                          TestPropModelPoint(0, 0, 100, 50),           TestPropModelPoint(0, 0, 100, -50),
                          TestPropModelPoint(0, 2, -100, -50),
                          TestPropModelPoint(1, 0, -100, -50, 0, 1, 0), TestPropModelPoint(1, 0, -100, 50),
                          TestPropModelPoint(1, 0, 100, 50),           TestPropModelPoint(1, 0, 100, -50),
                          TestPropModelPoint(1, 2, -100, -50),         TestPropModelPoint(1, 1, 0, 0)};
    m.skeleton.cylinders = {TestMdlCylinder{0, 120, 80, 0}};
    ASSERT_TRUE(TestMdlPutArchive(0x3A52, 0, m.StoredBytes()));
    ASSERT_TRUE(TestMdlPutArchive(0x3A52, 11, m.CollisionBytes()));
    TestMdlFile c;
    c.skeleton.cylinders = {TestMdlCylinder{0, 10, 40, 0}, TestMdlCylinder{1, 30, 80, 0}};
    ASSERT_TRUE(TestMdlPutArchive(0x3A53, 0, c.StoredBytes()));
    ASSERT_TRUE(TestMdlPutArchive(0x3A53, 11, c.CollisionBytes()));
    const std::wstring model = TestMdlArchivePath(0x3A52), cover = TestMdlArchivePath(0x3A53);

    const unsigned id = 0x7362;
    wchar_t name[4];
    ArchiveFileIdToPath(id, name);
    std::vector<uint8_t> stored = BloatMapFile(name, 0, model, cover);
    TArray<uint8_t> dst;
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    TestLogLines log;
    const bool bloated = MapBloatStore(id, MAP_TYPE_CLIENT, (unsigned)stored.size(), stored.data(), &dst, &progress);
    log.Saw(L"");
    for (const std::wstring& line : log.lines)
        EXPECT_EQ(std::wstring::npos, line.find(L"path map")) << std::string(line.begin(), line.end());
    ASSERT_TRUE(bloated);
    std::vector<uint8_t> planes, obstacles;
    for (const BloatSumChunk& ch : BloatSumChunks(BloatSumPathChunk(dst))) {
        if (ch.tag == 8) {
            planes = ch.payload;
        } else if (ch.tag == 13) {
            obstacles = ch.payload;
        } else if (ch.tag == 12) {
            EXPECT_EQ((std::vector<uint8_t>{3, 0, 0, 0, 0, 0, 1, 0}), ch.payload);
        }
    }
    ASSERT_FALSE(planes.empty());
    ASSERT_FALSE(obstacles.empty());

    // Plane 0: the outline, the triangle's walls, the two portal walls.
    const std::vector<float> altitudes(64 * 64, 0.0f);
    const MathVec2 starts[2] = {{3072, 3072}, {1001, 5003}};
    const MathVec2 portalPoints[4] = {{1900, 1950}, {1900, 2050}, {3950, 3100}, {4050, 3100}};
    PathOutlineInput in = {};
    in.altitudes = altitudes.data();
    in.tilesX = in.tilesY = 64;
    in.x0 = 0;
    in.y1 = 6144;
    in.startCount = 2;
    in.starts = starts;
    in.portalPointCount = 4;
    in.portalPoints = portalPoints;
    TArray<PathSegment> ground;
    ASSERT_TRUE(PathTerrainOutline(in, &ground));
    ground.Add(BloatHandWall(500, 500, 900, 500, 0));
    ground.Add(BloatHandWall(900, 500, 700, 800, 0));
    ground.Add(BloatHandWall(700, 800, 500, 500, 0));
    ground.Add(BloatHandWall(1900, 1950, 1900, 2050, 0, 0));
    ground.Add(BloatHandWall(1900, 2050, 2100, 2050, 0));
    ground.Add(BloatHandWall(2100, 2050, 2100, 1950, 0));
    ground.Add(BloatHandWall(2100, 1950, 1900, 1950, 0));
    ground.Add(BloatHandWall(3950, 3100, 4050, 3100, 0, 1));
    ground.Add(BloatHandWall(4050, 3100, 4050, 2900, 0));
    ground.Add(BloatHandWall(4050, 2900, 3950, 2900, 0));
    ground.Add(BloatHandWall(3950, 2900, 3950, 3100, 0));
    const PathPortalDef groundDefs[2] = {{0, 1, 1, 0, {0, 0}}, {0, 2, 2, 0, {0, 0}}};
    const PathAnchor groundAnchors[2] = {{3072, 3072, 0}, {1000, 5000, 0}};
    // Plane 1: the unturned square (1900, 1950) - (2100, 2050); plane 2
    // the turned one (3950, 2900) - (4050, 3100), its portal on top.
    const PathSegment square1[4] = {BloatHandWall(1900, 1950, 1900, 2050, 1, 0),
                                    BloatHandWall(1900, 2050, 2100, 2050, 1),
                                    BloatHandWall(2100, 2050, 2100, 1950, 1),
                                    BloatHandWall(2100, 1950, 1900, 1950, 1)};
    const PathSegment square2[4] = {BloatHandWall(3950, 3100, 4050, 3100, 2, 0),
                                    BloatHandWall(4050, 3100, 4050, 2900, 2),
                                    BloatHandWall(4050, 2900, 3950, 2900, 2),
                                    BloatHandWall(3950, 2900, 3950, 3100, 2)};
    const PathPortalDef def1 = {1, 0, 1, 0, {0, 0}}, def2 = {2, 0, 2, 0, {0, 0}};
    const PathAnchor anchor1 = {2000, 2000, 1}, anchor2 = {4000, 3000, 2};
    TArray<uint8_t> built;
    const uint8_t three[4] = {3, 0, 0, 0};
    built.Append(three, 4);
    PathBuildEdgeTable* table = PathBuildEdgeTableCreate();
    ASSERT_TRUE(PathBuildMap(MAP_STAGE_BLOAT, 0, ground.Count(), ground.Ptr(), 2, groundDefs, 2, groundAnchors,
                             nullptr, table, &built));
    ASSERT_TRUE(PathBuildMap(MAP_STAGE_BLOAT, 1, 4, square1, 1, &def1, 1, &anchor1, nullptr, table, &built));
    ASSERT_TRUE(PathBuildMap(MAP_STAGE_BLOAT, 2, 4, square2, 1, &def2, 1, &anchor2, nullptr, table, &built));
    PathBuildEdgeTableDestroy(table);
    const std::vector<uint8_t> expectedPlanes(built.begin(), built.end());
    EXPECT_EQ(expectedPlanes, planes);

    // The stored checksum of the derived sub-chunks: the map loads in sync.
    // Whatever ends the test, the map goes with it.
    struct BloatMapCloser {
        ~BloatMapCloser() { MapClose(); }
    } closer;
    ASSERT_TRUE(MapLoad(name, 0, nullptr, nullptr));
    ASSERT_NE(nullptr, MapGetCurrent()->zones);
    TArray<IZones::Placement> placements;
    ZonesGetPlacements(MapGetCurrent()->zones, 2, 1, &placements);
    EXPECT_GT(placements.Count(), 5u);
    const float rect[4] = {0, 0, 6144, 6144};
    const std::vector<uint8_t> expectedObstacles = BloatHandObstacles(rect, placements);
    EXPECT_EQ(expectedObstacles, obstacles);
    MapClose();
    const uint32_t sum = BloatSumCrc(expectedPlanes) ^ BloatSumCrc(expectedObstacles);
    stored = BloatMapFile(name, sum, model, cover);
    MsProgressInit(&progress, nullptr, nullptr);
    ASSERT_TRUE(MapBloatStore(id, MAP_TYPE_CLIENT, (unsigned)stored.size(), stored.data(), &dst, &progress));
    ASSERT_TRUE(MapLoad(name, 0, nullptr, nullptr));
    EXPECT_TRUE(MapPathIsDataInSync());
    IPath* path = MapGetCurrent()->path;
    ASSERT_NE(nullptr, path);
    ASSERT_EQ(3u, path->staticData->mapCount);
    const IPath::PathMap& g = path->staticData->map[0];
    ASSERT_EQ(2u, g.portalCount);
    for (unsigned k = 0; k < 2; ++k) {
        const IPath::PathMap& p = path->staticData->map[k + 1];
        ASSERT_EQ(1u, p.portalCount) << k;
        EXPECT_EQ(&p.portals[0], g.portals[k].pair) << k;
    }
    MapClose();
    EXPECT_EQ(0u, asserts.count());
    for (const auto& e : asserts.entries())
        ADD_FAILURE() << e.expression << " " << e.path << ":" << e.line;
}
