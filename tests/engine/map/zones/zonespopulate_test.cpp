// Groundcover population and the zone map: the props of one cell derived
// by hand from the seed, the draws and the slots, and found among the
// placements the path builder gets; the edge cases of the rules as a table
// (pattern 4's offsets, the map's edges, tiles, heights, slopes, scales,
// slots); windows that follow the eye and give a cell the same props when
// it comes back; the cluster atlas's buddy packing and the cluster fade.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "engine/map/mapparams.h"
#include "engine/map/path/pathobstacles.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/services/msprogress.h"
#include "engine/map/sight/sight.h"
#include "engine/map/terrain/terrainint.h"
#include "engine/map/zones/zonesint.h"
#include "tests/support/testloginsrv.h"
#include "tests/support/testmdlwriter.h"
#include "tests/support/testsupport.h"
#include "tests/support/testterrainwriter.h"
#include "tests/support/testzoneswriter.h"

namespace {

const MapParams POPULATE_PARAMS = {{-3072.0f, -3072.0f, 3072.0f, 3072.0f}, 0, {}};
const float kSlotFx[5] = {0.6f, 0.8f, 0.4f, 0.0f, 0.2f};
const float kSlotFy[5] = {0.8f, 0.2f, 0.4f, 0.6f, 0.0f};

// A terrain of 64 x 64 tiles over the map, of one height and one tile
// attribute (tile id 1), and zones bloated from the Stripped layer.
struct PopulateWorld {
    ITerrain* terrain = nullptr;
    IZones* zones = nullptr;
    PopulateWorld(const TestZonesData& data, float height = -100.0f, uint8_t attribute = 0,
                  const std::vector<float>& rows = {}) {
        TestTerrainBloated t;
        t.dims[0] = t.dims[1] = 64;
        std::vector<float> h = rows.empty() ? std::vector<float>(64 * 64, height) : rows;
        t.heights = TestTerrainChunkOrder(t.dims, h);
        t.tiles.assign(64 * 64, 1);
        t.tileAttributes = {0, attribute};
        t.tileTypes = {0, 0};
        const std::vector<uint8_t> bytes = t.Bytes();
        const float rect[4] = {-3072.0f, -3072.0f, 3072.0f, 3072.0f};
        const wchar_t none[2] = {0, 0};
        MsProgress progress;
        MsProgressInit(&progress, nullptr, nullptr);
        terrain = TerrainDataImport(rect, 0, (uint32_t)bytes.size(), bytes.data(), none, &progress);
        const std::vector<uint8_t> stripped = data.Stripped();
        MapBloatState state = {};
        state.params = POPULATE_PARAMS;
        TArray<uint8_t> out;
        if (ZonesBloatData(&state, 0, (unsigned)stripped.size(), stripped.data(), &out)) {
            const std::wstring deps = data.Deps();
            zones = ZonesImport(&POPULATE_PARAMS, 0, out.Count(), out.Ptr(), deps.c_str());
        }
        if (zones)
            ZonesSetTerrain(zones, terrain);
    }
    ~PopulateWorld() {
        ZonesDestroy(zones);
        if (terrain)
            TerrainDestroy(terrain);
    }
};

TestZonesZone PopulateWholeMap(uint32_t defId, uint8_t seed) {
    TestZonesZone z;
    z.defId = defId;
    z.seed = seed;
    // Beyond the map, so that no cell lies on the zone's border.
    z.vertices = {{-4000, -4000}, {-4000, 4000}, {4000, 4000}, {4000, -4000}};
    return z;
}

TestZonesData PopulateOneLayer(const TestZonesLayer& layer, uint8_t seed = 0, uint16_t q = 32768) {
    TestZonesData d;
    TestZonesDef def;
    def.layers = {layer};
    d.defs = {def};
    TestZonesZone z = PopulateWholeMap(1, seed);
    z.q = q;
    d.zones = {z};
    return d;
}

const IZones::Placement* PopulateFind(const TArray<IZones::Placement>& all, float x, float y, unsigned* count) {
    const IZones::Placement* found = nullptr;
    *count = 0;
    for (const IZones::Placement& p : all)
        if (p.position.x == x && p.position.y == y) {
            found = &p;
            ++*count;
        }
    return found;
}

TEST(MapZonesPopulate, OneCellDerivedByHand) {
    TestDefaultArchive archive;
    ASSERT_TRUE(archive.available());
    AssertCapture asserts;
    // Model A: radius 30 (cylinder 1); model B has no file.
    TestMdlFile a;
    a.skeleton.cylinders = {TestMdlCylinder{0, 10, 40, 0}, TestMdlCylinder{1, 30, 80, 0}};
    ASSERT_TRUE(TestMdlPutArchive(0x3811, 0, a.StoredBytes()));
    ASSERT_TRUE(TestMdlPutArchive(0x3811, 11, a.CollisionBytes()));
    const std::wstring nameA = TestMdlArchivePath(0x3811), nameB = L"Z:\\no such\\b.mdl";
    TestZonesLayer level2;
    level2.radius = 25;
    level2.pattern = 0;
    level2.density = 0.8f;
    level2.scaleRange = 0.5f;
    level2.models = {{nameA, 0.3f, 0}, {nameB, 1.0f, 0}};
    TestZonesLayer level1;
    level1.radius = 12;
    level1.models = {{L"Z:\\no such\\h.mdl", 1.0f, 0}};
    TestZonesData d = PopulateOneLayer(level2, 7);
    d.defs[0].layers.push_back(level1);
    PopulateWorld world(d);
    ASSERT_TRUE(world.terrain && world.zones);

    EXPECT_EQ(55582727u, ZoneCellSeed(3, 5, 2, 7));
    TArray<IZones::Placement> all;
    ZonesGetPlacements(world.zones, 2, 0, &all);
    TArray<IZones::Placement> withRadius;
    ZonesGetPlacements(world.zones, 2, 1, &withRadius);
    EXPECT_TRUE(world.zones->map.m_propsInvalid);

    // Cell (3, 5) of level 2 replayed: per free slot v, then q against
    // density * v; the offsets; the model; the turn; the scale.
    CRandomPm rng;
    RandInit(&rng, 55582727u);
    const float w = 384.0f, r = 25.0f, range = 0.4f * w - 2.0f * r;
    unsigned placed = 0;
    for (unsigned i = 0; i < 5; ++i) {
        const float v = RandObjNextFloat(&rng);
        const float q = RandObjNextFloat(&rng);
        if (0.8f * v < q)
            continue;
        const float ox = RandObjNextFloat(&rng) * range, oy = RandObjNextFloat(&rng) * range;
        const float x = 1152.0f + w * kSlotFx[i] + ox + r, y = 1920.0f + w * kSlotFy[i] + oy + r;
        const unsigned k = RandObjNextFloat(&rng) <= 0.3f ? 0 : 1;
        const float angle = RandObjNextFloat(&rng) * 6.2831855f;
        const float t = 0.5f * (2.0f * RandObjNextFloat(&rng) - 1.0f);
        const float scale = (float)(int)lrintf((t + 1.0f) * 250.0f) * 0.004f;
        unsigned count = 0;
        const IZones::Placement* p = PopulateFind(all, x, y, &count);
        ASSERT_NE(nullptr, p) << "slot " << i;
        EXPECT_EQ(1u, count) << "reported once";
        ++placed;
        EXPECT_STREQ(k ? nameB.c_str() : nameA.c_str(), p->fileName);
        EXPECT_EQ(-100.0f, p->position.z);
        EXPECT_EQ(cosf(angle), p->forward.x);
        EXPECT_EQ(sinf(angle), p->forward.y);
        EXPECT_EQ(-1.0f, p->up.z);
        EXPECT_EQ(scale, p->scale);
        EXPECT_GE(scale, 0.5f);
        EXPECT_LE(scale, 1.5f);
        EXPECT_EQ(k ? 0.0f : 30.0f * scale, p->radius);
        PopulateFind(withRadius, x, y, &count);
        EXPECT_EQ(k ? 0u : 1u, count) << "only radii asked for";
    }
    EXPECT_GT(placed, 0u);
    // Nothing of level 1 when level 2 is the least asked for; level 1
    // props come with level 1.
    auto level1Count = [](const TArray<IZones::Placement>& list) {
        unsigned n = 0;
        for (const IZones::Placement& p : list)
            n += wcscmp(L"Z:\\no such\\h.mdl", p.fileName) == 0 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(0u, level1Count(all));
    TArray<IZones::Placement> fromLevel1;
    ZonesGetPlacements(world.zones, 1, 0, &fromLevel1);
    EXPECT_GT(level1Count(fromLevel1), 0u);
    EXPECT_EQ(all.Count(), fromLevel1.Count() - level1Count(fromLevel1));
    // The windows are as they were (empty before the first update).
    for (unsigned level = 0; level < ZONE_LEVEL_COUNT; ++level)
        EXPECT_EQ(0, world.zones->map.levels[level].window[2]) << level;

    // The path layer's obstacles: every placement with a radius, stored in
    // the 1024-unit cell that holds its centre (among others).
    TArray<uint8_t> bytes;
    const MapRect rect = {-3072.0f, -3072.0f, 3072.0f, 3072.0f};
    ASSERT_TRUE(PathObstaclesBloat(rect, world.zones, &bytes));
    ObstacleSet set;
    const uint8_t* cursor = bytes.Ptr();
    ASSERT_TRUE(PathObstaclesRead(&set, &cursor, bytes.Ptr() + bytes.Count()));
    EXPECT_EQ(6u, set.width);
    EXPECT_EQ(6u, set.height);
    EXPECT_GE(set.obstacles.Count(), withRadius.Count());
    for (const IZones::Placement& p : withRadius) {
        const unsigned col = (unsigned)floorf((p.position.x + 3072.0f) / 1024.0f);
        const unsigned row = (unsigned)floorf((3072.0f - p.position.y) / 1024.0f);
        const PathObstacleCell& cell = set.cells[row * 6 + col];
        bool found = false;
        for (unsigned i = 0; i < cell.count; ++i)
            found |= cell.first[i].x == p.position.x && cell.first[i].y == p.position.y &&
                     cell.first[i].radius == p.radius;
        EXPECT_TRUE(found) << p.position.x << "," << p.position.y;
        const MathVec2 centre = {p.position.x, p.position.y};
        EXPECT_TRUE(PathObstaclesContain(&set, rect, centre));
    }
    PathObstaclesClear(&set);
    EXPECT_EQ(0u, asserts.count());
}

// The sight data of the groundcover: every level-2 placement of a model
// with collision planes (a box 40 wide and 40 high, kind 4: class 0x8) is a solid that blocks
// a line through it; a model of two planes has no corners and is left out.
static std::vector<uint8_t> PopulatePlane(float nx, float ny, float nz, float d) {
    const float f[4] = {nx, ny, nz, d};
    std::vector<uint8_t> b(16);
    memcpy(b.data(), f, 16);
    return b;
}

TEST(MapZonesPopulate, PlacementsBecomeSightSolids) {
    TestDefaultArchive archive;
    ASSERT_TRUE(archive.available());
    AssertCapture asserts;
    TestMdlFile box;
    box.skeleton.cylinders = {TestMdlCylinder{0, 10, 40, 0}, TestMdlCylinder{1, 30, 80, 0}};
    box.planeSets = {{4,
                      {PopulatePlane(1, 0, 0, -20), PopulatePlane(-1, 0, 0, -20), PopulatePlane(0, 1, 0, -20),
                       PopulatePlane(0, -1, 0, -20), PopulatePlane(0, 0, 1, 0), PopulatePlane(0, 0, -1, -40)}}};
    ASSERT_TRUE(TestMdlPutArchive(0x3821, 0, box.StoredBytes()));
    ASSERT_TRUE(TestMdlPutArchive(0x3821, 11, box.CollisionBytes()));
    TestMdlFile flat = box;
    flat.planeSets = {{4, {PopulatePlane(1, 0, 0, -20), PopulatePlane(-1, 0, 0, -20)}}};
    ASSERT_TRUE(TestMdlPutArchive(0x3822, 0, flat.StoredBytes()));
    ASSERT_TRUE(TestMdlPutArchive(0x3822, 11, flat.CollisionBytes()));
    const MapRect rect = {-3072.0f, -3072.0f, 3072.0f, 3072.0f};
    for (const bool corners : {true, false}) {
        TestZonesLayer level2;
        level2.radius = 25;
        level2.pattern = 0;
        level2.density = 0.5f;
        level2.models = {{TestMdlArchivePath(corners ? 0x3821 : 0x3822), 1.0f, 0}};
        PopulateWorld world(PopulateOneLayer(level2, 3));
        ASSERT_TRUE(world.terrain && world.zones);
        TArray<IZones::Placement> placed;
        ZonesGetPlacements(world.zones, 1, 1, &placed);
        ASSERT_GT(placed.Count(), 10u);
        TArray<uint8_t> tree, placements, models;
        SightBuild(nullptr, world.zones, rect, &tree, &placements, &models);
        EXPECT_EQ(corners ? placed.Count() : 0u, placements.Count() / 56) << corners;
        EXPECT_EQ(corners ? 4u + 4u + 8u + 6u * 16u : 0u, models.Count()) << "one model, written once";

        // Bloated and read back: a line through a placement at mid height
        // is blocked there, one between them is not.
        MapBloatState state = {};
        state.params = POPULATE_PARAMS;
        TArray<uint8_t> stripped, out;
        const uint32_t head[2] = {0x53474854, 2};
        stripped.Append(reinterpret_cast<const uint8_t*>(head), 8);
        MsChunkWrite(MAP_STAGE_STRIP, MS_CHUNK_END_TAG, 0, nullptr, &stripped);
        ASSERT_TRUE(SightBloat(&state, 0, stripped.Count(), stripped.Ptr(), nullptr, world.zones, nullptr, &out));
        const uint32_t words[4] = {0, 0, 0, 0};
        ISight* sight = SightImport(words, &POPULATE_PARAMS, out.Count(), out.Ptr());
        ASSERT_NE(nullptr, sight);
        unsigned blocked = 0;
        for (const IZones::Placement& p : placed) {
            const MathVec3 from = {p.position.x - 60, p.position.y, p.position.z - 20};
            const MathVec3 to = {p.position.x + 60, p.position.y, p.position.z - 20};
            float t = 1.0f;
            blocked += SightQueryLine(sight, &from, &to, 0, &t, 0.0f) ? 1 : 0;
        }
        EXPECT_EQ(corners ? placed.Count() : 0u, blocked);
        const MathVec3 high = {-3000, -3000, -1000}, highEnd = {3000, 3000, -1000};
        float t = 1.0f;
        EXPECT_FALSE(SightQueryLine(sight, &high, &highEnd, 0, &t, 0.0f));
        SightDestroy(sight);
    }
    EXPECT_EQ(0u, asserts.count());
    for (const AssertCapture::Entry& e : asserts.entries())
        ADD_FAILURE() << e.expression << " at " << e.path << ":" << e.line;
}

// One prop per case: pattern 4 at density 1 in the level-1 cell (0, 0).
struct PopulateCase {
    const char* what;
    uint32_t flags;
    uint8_t attribute;
    float ground;           // terrain z
    uint16_t q;             // zone height code (32768: 0)
    bool placed;
};

TEST(MapZonesPopulate, RulesAsATable) {
    AssertCapture asserts;
    const PopulateCase cases[] = {
        {"plain", 0, 0, -100, 32768, true},
        {"ground too low for the zone", 0, 0, -10, 32768, false},
        {"any height", ZONE_MODEL_ANY_HEIGHT, 0, -10, 32768, true},
        {"beyond: under the zone's height", ZONE_MODEL_BEYOND_HEIGHT, 0, 10, 32768, true},
        {"beyond: above it", ZONE_MODEL_BEYOND_HEIGHT, 0, -100, 32768, false},
        {"far beyond", ZONE_MODEL_FAR_BEYOND_HEIGHT, 0, 130, 32768, true},
        {"not far enough", ZONE_MODEL_FAR_BEYOND_HEIGHT, 0, 100, 32768, false},
        {"tile 0x2", 0, 0x2, -100, 32768, false},
        {"tile 0x2 allowed", ZONE_MODEL_ANY_TILE, 0x2, -100, 32768, true},
        {"needs tile 0x40", ZONE_MODEL_TILE_40, 0, -100, 32768, false},
        {"tile 0x40", ZONE_MODEL_TILE_40, 0x40, -100, 32768, true},
    };
    for (const PopulateCase& k : cases) {
        TestZonesLayer layer;
        layer.radius = 12;
        layer.models = {{L"Z:\\no such\\c.mdl", 1.0f, k.flags}};
        PopulateWorld world(PopulateOneLayer(layer, 0, k.q), k.ground, k.attribute);
        ASSERT_TRUE(world.zones) << k.what;
        TArray<IZones::Placement> all;
        ZonesGetPlacements(world.zones, 1, 0, &all);
        // Slot 2 of cell (0, 0): (0.4 w - r) beyond its fraction.
        const float x = 192.0f * 0.4f + (0.4f * 192.0f - 24.0f) + 12.0f;
        unsigned count = 0;
        const IZones::Placement* p = PopulateFind(all, x, x, &count);
        EXPECT_EQ(k.placed ? 1u : 0u, count) << k.what;
        if (p && k.placed) {
            const float z = k.flags & ZONE_MODEL_AT_ZONE_HEIGHT ? 0.0f : k.ground;
            EXPECT_EQ(z, p->position.z) << k.what;
            EXPECT_EQ(1.0f, p->scale) << k.what;
        }
    }
    EXPECT_EQ(0u, asserts.count());
}

TEST(MapZonesPopulate, EdgesSlotsScalesAndSlopes) {
    AssertCapture asserts;
    // Pattern 4 fills every slot of every cell at the same offset; a
    // candidate on the map's right or top edge (x = x1, y = y1) is refused.
    TestZonesLayer layer;
    layer.radius = 12;
    layer.scaleRange = 0.5f;
    layer.models = {{L"Z:\\no such\\d.mdl", 1.0f, ZONE_MODEL_SHRINK_ONLY}};
    {
        PopulateWorld world(PopulateOneLayer(layer));
        ASSERT_TRUE(world.zones);
        TArray<IZones::Placement> all;
        ZonesGetPlacements(world.zones, 1, 0, &all);
        unsigned expected = 0;
        for (int cy = -16; cy < 16; ++cy)
            for (int cx = -16; cx < 16; ++cx)
                for (unsigned i = 0; i < 5; ++i) {
                    const float x = 192.0f * (float)cx + 192.0f * kSlotFx[i] + (0.4f * 192.0f - 24.0f) + 12.0f;
                    const float y = 192.0f * (float)cy + 192.0f * kSlotFy[i] + (0.4f * 192.0f - 24.0f) + 12.0f;
                    expected += x < 3072.0f && y < 3072.0f ? 1 : 0;
                }
        EXPECT_EQ(expected, all.Count());
        for (const IZones::Placement& p : all) {
            EXPECT_GE(p.scale, 0.5f);
            EXPECT_LE(p.scale, 1.0f);
        }
    }
    // A second layer of the same zone cannot take a slot the first filled;
    // with the first layer's density 0 the second gets every slot.
    {
        TestZonesLayer second = layer;
        second.models[0].name = L"Z:\\no such\\e.mdl";
        TestZonesData d = PopulateOneLayer(layer);
        d.defs[0].layers.push_back(second);
        PopulateWorld world(d);
        TArray<IZones::Placement> all;
        ZonesGetPlacements(world.zones, 1, 0, &all);
        for (const IZones::Placement& p : all)
            EXPECT_STREQ(L"Z:\\no such\\d.mdl", p.fileName);
        d.defs[0].layers[0].density = 0.0f;
        PopulateWorld other(d);
        TArray<IZones::Placement> rest;
        ZonesGetPlacements(other.zones, 1, 0, &rest);
        EXPECT_EQ(all.Count(), rest.Count());
        for (const IZones::Placement& p : rest)
            EXPECT_STREQ(L"Z:\\no such\\e.mdl", p.fileName);
    }
    // Slopes: a ramp of 1 in 1 (45 degrees) refuses gentle and steep
    // models; the aligned up vector leans with the ground.
    {
        std::vector<float> ramp(64 * 64);
        for (int j = 0; j < 64; ++j)
            for (int i = 0; i < 64; ++i)
                ramp[j * 64 + i] = -1000.0f - 96.0f * (float)i;
        const struct {
            uint32_t flags;
            bool placed;
        } slopes[] = {{ZONE_MODEL_ANY_HEIGHT | ZONE_MODEL_GENTLE, false},
                      {ZONE_MODEL_ANY_HEIGHT | ZONE_MODEL_STEEP, false},
                      {ZONE_MODEL_ANY_HEIGHT | ZONE_MODEL_ALIGN, true}};
        for (const auto& k : slopes) {
            TestZonesLayer l;
            l.radius = 12;
            l.models = {{L"Z:\\no such\\f.mdl", 1.0f, k.flags}};
            PopulateWorld world(PopulateOneLayer(l), 0, 0, ramp);
            TArray<IZones::Placement> all;
            ZonesGetPlacements(world.zones, 1, 0, &all);
            // (The last tile column, next to the terrain's extra one, is
            // level: left aside.)
            unsigned onRamp = 0;
            for (const IZones::Placement& p : all)
                onRamp += p.position.x < 3072.0f - 96.0f ? 1 : 0;
            EXPECT_EQ(k.placed, onRamp > 0) << k.flags;
            if (k.flags & ZONE_MODEL_ALIGN)
                for (const IZones::Placement& p : all) {
                    if (p.position.x >= 3072.0f - 96.0f)
                        continue;
                    EXPECT_NEAR(-0.7071f, p.up.z, 0.01f);
                    EXPECT_NEAR(0.0f, p.up.x * p.forward.x + p.up.y * p.forward.y + p.up.z * p.forward.z, 0.01f);
                }
        }
    }
    EXPECT_EQ(0u, asserts.count());
}

TEST(MapZonesMap, WindowsFollowTheEyeAndCellsComeBackAlike) {
    AssertCapture asserts;
    TestZonesLayer layer;
    layer.radius = 12;
    layer.pattern = 0;
    layer.density = 0.7f;
    layer.models = {{L"Z:\\no such\\g.mdl", 1.0f, 0}};
    TestZonesLayer tiny = layer;
    tiny.radius = 4;
    TestZonesData d = PopulateOneLayer(layer, 3);
    d.defs[0].layers.push_back(tiny);
    PopulateWorld world(d);
    ASSERT_TRUE(world.zones);
    IZones* zones = world.zones;
    IZones::CZoneMap& map = zones->map;
    // The first update moves every window from the eye outside the map.
    const MathVec3 eye = {100.0f, 100.0f, -300.0f}, target = {200.0f, 100.0f, -100.0f};
    ZonesUpdate(zones, &eye, &target);
    EXPECT_FALSE(map.m_propsInvalid);
    const int32_t centres[5][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
    for (unsigned level = 0; level < ZONE_LEVEL_COUNT; ++level) {
        const int32_t H = ZoneWindowHalf(1, level);
        const int32_t* b = map.levels[level].bounds;
        const int32_t* w = map.levels[level].window;
        EXPECT_EQ(centres[level][0] - H > b[0] ? centres[level][0] - H : b[0], w[0]) << level;
        EXPECT_EQ(centres[level][0] + H < b[2] ? centres[level][0] + H : b[2], w[2]) << level;
    }
    // Level 1's cell (2, 3): its props, kept to compare.
    unsigned count = 0, mask = 0;
    const IZones::Prop* props = ZoneMapGetCellProps(zones, 1, 2, 3, &count, &mask);
    ASSERT_GT(count, 0u);
    std::vector<IZones::Prop> before(props, props + count);
    const unsigned poolBefore = map.pools[count - 1].Count();

    // A step within level 4's cell moves only the finer windows.
    int32_t level4[4];
    memcpy(level4, map.levels[4].window, sizeof(level4));
    const MathVec3 step = {100.0f + 96.0f * 5, 100.0f, -300.0f};
    ZonesUpdate(zones, &step, &target);
    EXPECT_EQ(0, memcmp(level4, map.levels[4].window, sizeof(level4)));
    EXPECT_EQ(4 - ZoneWindowHalf(1, 0), map.levels[0].window[0]);
    // Away (the cell leaves level 1's window) and back.
    const MathVec3 away = {100.0f + 96.0f * 60, 100.0f, -300.0f};
    ZonesUpdate(zones, &away, &target);
    EXPECT_EQ(nullptr, ZoneMapGetCellProps(zones, 1, 2, 3, &count, &mask));
    ZonesUpdate(zones, &eye, &target);
    props = ZoneMapGetCellProps(zones, 1, 2, 3, &count, &mask);
    ASSERT_EQ(before.size(), (size_t)count);
    for (unsigned i = 0; i < count; ++i) {
        EXPECT_EQ(before[i].position.x, props[i].position.x) << i;
        EXPECT_EQ(before[i].position.y, props[i].position.y) << i;
        EXPECT_EQ(before[i].forward.x, props[i].forward.x) << i;
        EXPECT_EQ(before[i].modelIndex, props[i].modelIndex) << i;
    }
    // Freed runs were reused: the pools did not grow for the return.
    EXPECT_EQ(poolBefore, map.pools[before.size() - 1].Count());
    // A window clamped at the map's edge shrinks.
    const MathVec3 corner = {3000.0f, 3000.0f, -300.0f};
    ZonesUpdate(zones, &corner, &target);
    EXPECT_EQ(map.levels[1].bounds[2], map.levels[1].window[2]);
    EXPECT_LT(map.levels[1].window[2] - map.levels[1].window[0], map.levels[1].width);
    // Every prop of the levels 1 to 4 has a model and the draw flags.
    for (unsigned level = 1; level < ZONE_LEVEL_COUNT; ++level) {
        const int32_t* w = map.levels[level].window;
        for (int32_t y = w[1]; y < w[3]; ++y)
            for (int32_t x = w[0]; x < w[2]; ++x) {
                const IZones::Prop* p = ZoneMapGetCellProps(zones, level, x, y, &count, nullptr);
                for (unsigned i = 0; i < count; ++i)
                    EXPECT_NE(nullptr, p[i].model);
            }
    }
    EXPECT_EQ(0u, asserts.count());
}

TEST(MapZonesClusters, AtlasPackingAndFade) {
    AssertCapture asserts;
    TestLogLines log;
    const ZoneTextureSize sizes[4] = {{512, 256}, {256, 256}, {16, 16}, {16, 16}};
    unsigned x[4], y[4], W = 0, H = 0;
    EXPECT_TRUE(ZoneAtlasPack(4, sizes, x, y, &W, &H));
    EXPECT_EQ(512u, W);
    EXPECT_EQ(512u, H);
    // No two rectangles overlap, each lies in the atlas.
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_LE(x[i] + sizes[i].width, W) << i;
        EXPECT_LE(y[i] + sizes[i].height, H) << i;
        for (unsigned j = 0; j < i; ++j) {
            const bool apart = x[i] + sizes[i].width <= x[j] || x[j] + sizes[j].width <= x[i] ||
                               y[i] + sizes[i].height <= y[j] || y[j] + sizes[j].height <= y[i];
            EXPECT_TRUE(apart) << i << " " << j;
        }
    }
    // Two 2048 x 2048 blocks' worth: every texture at the corner.
    ZoneTextureSize big[10];
    for (ZoneTextureSize& s : big)
        s = {1024, 512};
    big[9] = {16, 8};
    unsigned bx[10], by[10];
    EXPECT_FALSE(ZoneAtlasPack(10, big, bx, by, &W, &H));
    EXPECT_TRUE(log.Saw(L"Maximum groundcover texture budget exceeded"));
    EXPECT_EQ(2048u, W);
    EXPECT_EQ(0u, bx[1] + by[1] + bx[9] + by[9]);
    // An invalid size counts as 8 x 8.
    const ZoneTextureSize odd[1] = {{24, 8}};
    EXPECT_TRUE(ZoneAtlasPack(1, odd, x, y, &W, &H));
    EXPECT_EQ(8u, W);

    // The fade at detail 1: R0 2208, S 1440.
    IZones* zones = ZonesCreate(&POPULATE_PARAMS, 0);
    IZones::Cluster cluster = {};
    cluster.alpha = 255;
    const struct {
        float d;
        uint8_t alpha;
    } fades[] = {{1000, 255}, {1440, 255}, {1824, 128}, {2208, 0}, {2209, 0}};
    for (const auto& k : fades) {
        zones->map.eye = {k.d, 0.0f, 0.0f};
        ZoneClusterFade(zones, &cluster);
        EXPECT_EQ(k.alpha, cluster.alpha) << k.d;
    }
    ZonesDestroy(zones);
    EXPECT_EQ(0u, asserts.count());
}

}  // namespace
