// Groundcover zones: a Stripped layer bloats into the Bloated form that the
// import reads (definitions with their levels and view distances, the
// texture list, zones with computed coverage); damaged layers are refused
// by result, never by an assertion; zone polygons answer points, disks and
// segments through their BSP trees and cells through their coverage grids.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "engine/map/zones/zonesint.h"
#include "tests/support/testfuzz.h"
#include "tests/support/testsupport.h"
#include "tests/support/testzoneswriter.h"

namespace {

// Builds small zone layers in memory, runs them through the bloat and the import, and compares the
// resulting IZones with values worked out by hand. The layer tests describe a layer in a
// TestZonesData, which writes it as Stripped or as Bloated bytes, while the polygon tests skip the
// bytes and add vertex lists straight to an empty IZones. The detail factor is state outside any
// IZones, and the expected view distances hold for factor 1, so a test that changes it must put it
// back. An AssertCapture opens every test and is checked at the end, so an engine assertion fails
// the test even when the results are right.
const MapParams ZONES_TEST_PARAMS = {{-3072.0f, -3072.0f, 3072.0f, 3072.0f}, 0, {}};

// Needs x0 < x1 and y0 < y1; swapping one pair would reverse the winding and turn the inside out.
TestZonesZone ZonesTestSquare(uint32_t defId, float x0, float y0, float x1, float y1, uint8_t seed = 0) {
    TestZonesZone z;
    z.defId = defId;
    z.seed = seed;
    // Clockwise (y up): the inside lies on the front of every edge.
    z.vertices = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    return z;
}

TestZonesZone ZonesTestCircle(uint32_t defId, unsigned v, float cx, float cy, float r) {
    TestZonesZone z;
    z.defId = defId;
    for (unsigned i = 0; i < v; ++i) {
        // The negative angle makes the circle clockwise like the square. Dividing by v keeps the
        // last vertex one step short of the first, so no vertex is repeated: 100 vertices stand
        // 3.6 degrees apart.
        const float a = -6.2831855f * (float)i / (float)v;
        z.vertices.push_back({cx + r * cosf(a), cy + r * sinf(a)});
    }
    return z;
}

// Weights are running totals, not shares: two names get 0.5 and 1.0, and the last name gets 1. An
// empty list gives a layer without models.
TestZonesLayer ZonesTestLayer(float radius, uint32_t fadeClass, std::vector<std::wstring> names) {
    TestZonesLayer l;
    l.radius = radius;
    l.fadeClass = fadeClass;
    for (size_t i = 0; i < names.size(); ++i)
        l.models.push_back({names[i], (float)(i + 1) / (float)names.size(), 0});
    return l;
}

// The Stripped layer bloated and the result imported.
struct ZonesTestLoaded {
    std::vector<uint8_t> bloated;
    std::wstring deps;
    IZones* zones = nullptr;
    bool bloatOk = false;
    // The import runs only after a successful bloat, so a null zones means that one of the two
    // stages refused the layer; bloatOk tells which.
    explicit ZonesTestLoaded(const TestZonesData& data, const MapParams& params = ZONES_TEST_PARAMS) {
        const std::vector<uint8_t> stripped = data.Stripped();
        MapBloatState state = {};
        state.params = params;
        TArray<uint8_t> out;
        bloatOk = ZonesBloatData(&state, 0, (unsigned)stripped.size(), stripped.data(), &out);
        bloated.assign(out.Ptr(), out.Ptr() + out.Count());
        deps = data.Deps();
        if (bloatOk)
            zones = ZonesImport(&params, 0, (unsigned)bloated.size(), bloated.data(), deps.c_str());
    }
    // Refused layers leave zones null, so the destroy call must accept null. The members bloated
    // and deps are still alive while this body runs.
    ~ZonesTestLoaded() { ZonesDestroy(zones); }
};

// The name indices run through the layers of both definitions in order: grass 0, a 1, b 2, tree 3,
// GRASS 4, rock 5. Adding a layer or model in the middle shifts the indices that textureNames
// uses.
TestZonesData ZonesTestSample() {
    TestZonesData d;
    TestZonesDef a;
    a.id = 1;
    a.name = L"meadow";
    a.layers = {ZonesTestLayer(9.5f, 2, {L"grass.mdl"}), ZonesTestLayer(10.0f, 0, {L"a.mdl", L"b.mdl"}),
                ZonesTestLayer(200.0f, 1, {L"tree.mdl"})};
    TestZonesDef b;
    b.id = 5;
    b.name = L"shore";
    b.layers = {ZonesTestLayer(5.0f, 0, {L"GRASS.MDL"}), ZonesTestLayer(50.0f, 7, {L"rock.mdl"})};
    d.defs = {a, b};
    // Names 0 and 4 are one model in two spellings: one texture entry.
    d.textureNames = {0, 4, 1};
    d.textureCodes = {3, 0, 15};
    TestZonesZone square = ZonesTestSquare(1, 0, 0, 768, 768, 7);
    // 32768 is height 0, so this is 32 steps above it; the import test expects 24 after decoding
    // and rounding.
    square.q = 32800;
    // 101 and 100 vertices lie on the two sides of the limit: the first zone is dropped and the
    // second must survive.
    TestZonesZone big = ZonesTestCircle(5, 101, 1000, 1000, 300);
    TestZonesZone hundred = ZonesTestCircle(5, 100, -1000, -1000, 300);
    // No definition has id 9. Such a zone is kept, with a null definition, rather than refusing
    // the layer.
    TestZonesZone unknown = ZonesTestSquare(9, -500, -500, -100, -100);
    d.zones = {square, big, hundred, unknown};
    return d;
}

TEST(MapZonesLayer, StrippedBloatsIntoWhatTheImportReads) {
    AssertCapture asserts;
    TestLogLines log;
    ZonesTestLoaded loaded(ZonesTestSample());
    ASSERT_TRUE(loaded.bloatOk);
    ASSERT_NE(nullptr, loaded.zones);
    IZones* zones = loaded.zones;
    // Signature and a u32 version in the Bloated form.
    ASSERT_GT(loaded.bloated.size(), 8u);
    EXPECT_EQ(0x20, loaded.bloated[0]);
    EXPECT_EQ(10, loaded.bloated[4]);
    EXPECT_EQ(0, loaded.bloated[5]);

    // Definitions at their ids; levels from the radius, view distances
    // from the level distance and the fade class (detail 1).
    ASSERT_EQ(6u, zones->m_defArray.Count());
    // The array is indexed by id, so its size is the largest id plus one: ids 1 and 5 give 6
    // entries, and the unused ids between them find nothing.
    IZones::Def* a = ZoneDefFind(zones, 1);
    IZones::Def* b = ZoneDefFind(zones, 5);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(nullptr, ZoneDefFind(zones, 2));
    // The radii 9.5 and 10 fall on the two sides of the step from level 0 to level 1. The two
    // level 0 rows share a level distance, so their views of 960 and 1420 differ through the fade
    // classes 2 and 0.
    struct {
        IZones::Def* def;
        unsigned layer, level;
        float view;
    } layers[] = {{a, 0, 0, 960}, {a, 1, 1, 3916}, {a, 2, 4, 14360}, {b, 0, 0, 1420}, {b, 1, 3, 11288}};
    for (const auto& k : layers) {
        EXPECT_EQ(k.level, k.def->layers[k.layer].level) << k.def->id << "/" << k.layer;
        EXPECT_EQ(k.view, k.def->layers[k.layer].viewDistance) << k.def->id << "/" << k.layer;
    }
    EXPECT_STREQ(L"b.mdl", a->layers[1].names[1]);
    EXPECT_EQ(1.0f, a->layers[1].weights[1]);
    // Texture entries: the repeated model once, numbers without a gap.
    IZones::TextureEntry* grass = ZoneTextureFind(zones, L"Grass.mdl");
    IZones::TextureEntry* first = ZoneTextureFind(zones, L"a.mdl");
    ASSERT_TRUE(grass && first);
    EXPECT_EQ(1u, grass->number);
    EXPECT_EQ(32u, grass->width);
    EXPECT_EQ(16u, grass->height);
    EXPECT_EQ(2u, first->number);
    EXPECT_EQ(2048u, first->width);
    EXPECT_EQ(1024u, first->height);

    // Zones: the one of 101 vertices left out with its line, the others in
    // order; the quantised height decoded and rounded.
    EXPECT_TRUE(log.Saw(L"Zone vertex count exceeded 100"));
    ASSERT_EQ(3u, zones->set.zones.Count());
    // With the 101-vertex circle gone, index 1 is the circle of 100 vertices and index 2 the zone
    // without a definition.
    IZones::Zone* square = zones->set.zones[0];
    EXPECT_EQ(24.0f, square->height);
    EXPECT_EQ(7, square->seed);
    EXPECT_EQ(a, square->def);
    EXPECT_EQ(100u, zones->set.zones[1]->vertexCount);
    EXPECT_EQ(b, zones->set.zones[1]->def);
    EXPECT_EQ(nullptr, zones->set.zones[2]->def);
    // Just the square refers to definition 1.
    EXPECT_EQ(1u, a->refCount);
    // The rectangle is in coverage cells of 192 units, with the upper bounds exclusive: 768 / 192
    // = 4.
    const int32_t want[4] = {0, 0, 4, 4};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(want[i], square->coverageRect[i]) << i;
    // Cell (1, 2) spans 192 to 384 in x and 384 to 576 in y, clear of the square's border.
    EXPECT_EQ(ZONE_COVER_INSIDE, ZoneCoverageCode(zones, square, 1, 2));
    EXPECT_EQ(0u, asserts.count());
}

TEST(MapZonesLayer, DamagedLayersRefusedByResult) {
    AssertCapture asserts;
    // The undamaged sample must load first; otherwise the refusals below would prove nothing about
    // the mutations.
    ZonesTestLoaded good(ZonesTestSample());
    ASSERT_NE(nullptr, good.zones);
    struct Case {
        const char* what;
        void (*mutate)(TestZonesData&);
    } cases[] = {
        {"duplicate id", [](TestZonesData& d) { d.defs[1].id = 1; }},
        {"huge id", [](TestZonesData& d) { d.defs[1].id = 0xFFFFFFF0u; }},
        {"id 0", [](TestZonesData& d) { d.defs[1].id = 0; }},
        {"scale range", [](TestZonesData& d) { d.defs[0].layers[0].scaleRange = 0.6f; }},
        {"negative scale range", [](TestZonesData& d) { d.defs[0].layers[0].scaleRange = -0.1f; }},
        {"m unlike the counts", [](TestZonesData& d) { d.defs[0].mOverride = 3; }},
        {"pattern", [](TestZonesData& d) { d.defs[0].layers[1].pattern = 5; }},
        {"256 models", [](TestZonesData& d) {
             for (int i = 0; i < 255; ++i)
                 d.defs[0].layers[1].models.push_back({L"x.mdl", 1, 0});
         }},
        {"name index", [](TestZonesData& d) { d.textureNames[2] = 6; }},
        {"signature", [](TestZonesData& d) { d.signature ^= 1; }},
        {"version", [](TestZonesData& d) { d.version = 9; }},
    };
    for (const Case& k : cases) {
        // A fresh sample for each case, so that one mutation does not carry over into the next.
        TestZonesData d = ZonesTestSample();
        k.mutate(d);
        ZonesTestLoaded loaded(d);
        EXPECT_EQ(nullptr, loaded.zones) << k.what;
    }
    // Stored coverage locations outside the coverage bytes, a dependency
    // list short of names, a zone of two vertices.
    struct BloatedCase {
        const char* what;
        void (*mutate)(TestZonesData&);
        // Empty stands for the layer's own list. The short list holds one name and its closing
        // nulls, while the definition used here names four models; the explicit length keeps the
        // embedded nulls.
        std::wstring deps;
        // The zone of two vertices is dropped on its own, so that layer loads with no zones at
        // all.
        bool loads;
    } bloated[] = {
        {"offset", [](TestZonesData& d) { d.zones[0].coverageOffset = 1; }, L"", false},
        {"rectangle", [](TestZonesData& d) { d.zones[0].coverageRect[3] = 100; }, L"", false},
        {"odd width", [](TestZonesData& d) { d.zones[0].coverageRect[2] = 3; }, L"", false},
        {"inverted", [](TestZonesData& d) {
             d.zones[0].coverageRect[0] = 8;
             d.zones[0].coverageRect[2] = 4;
         }, L"", false},
        {"short deps", [](TestZonesData&) {}, std::wstring(L"one.mdl\0\0", 9), false},
        {"two vertices", [](TestZonesData& d) { d.zones[0].vertices.resize(2); }, L"", true},
    };
    for (const BloatedCase& k : bloated) {
        TestZonesData d;
        d.defs = {ZonesTestSample().defs[0]};
        TestZonesZone z = ZonesTestSquare(1, 0, 0, 768, 768);
        z.coverageRect[2] = z.coverageRect[3] = 4;
        d.zones = {z};
        // Exactly enough for the 4 x 4 rectangle: four cells of 2 bits make one byte a row, so
        // four rows take 4 bytes. Offset 1 therefore runs one byte past the end, 100 rows need 100
        // bytes, and a width of 3 does not fill whole bytes.
        d.coverage.assign(4, 0xFF);
        k.mutate(d);
        const std::vector<uint8_t> bytes = d.Bloated();
        const std::wstring deps = k.deps.empty() ? d.Deps() : k.deps;
        IZones* zones = ZonesImport(&ZONES_TEST_PARAMS, 0, (unsigned)bytes.size(), bytes.data(), deps.c_str());
        EXPECT_EQ(k.loads, zones != nullptr) << k.what;
        if (zones && k.loads) {
            EXPECT_EQ(0u, zones->set.zones.Count()) << k.what;
        }
        // Runs for the refused cases too, and frees a layer that loaded against expectation.
        ZonesDestroy(zones);
    }
    // Every truncation and seeded bit flips of both stages (the sample
    // without its two long zones).
    TestZonesData sample = ZonesTestSample();
    sample.zones = {sample.zones[0], sample.zones[3]};
    ZonesTestLoaded small(sample);
    ASSERT_NE(nullptr, small.zones);
    const std::wstring deps = sample.Deps();
    // The outcome of a single call is not checked, since a flipped bit may leave a valid layer.
    // What counts is that the import returns and raises no assertion.
    EXPECT_TRUE(ImgFuzzCases(small.bloated, 73, 150, [&](const uint8_t* p, unsigned n) {
        ZonesDestroy(ZonesImport(&ZONES_TEST_PARAMS, 0, n, p, deps.c_str()));
    }));
    const std::vector<uint8_t> stripped = sample.Stripped();
    EXPECT_TRUE(ImgFuzzCases(stripped, 74, 150, [&](const uint8_t* p, unsigned n) {
        MapBloatState state = {};
        state.params = ZONES_TEST_PARAMS;
        TArray<uint8_t> out;
        // Damage that the bloat accepts goes on to the import, which must cope with whatever the
        // first stage produced from it.
        if (ZonesBloatData(&state, 0, n, p, &out))
            ZonesDestroy(ZonesImport(&ZONES_TEST_PARAMS, 0, out.Count(), out.Ptr(), deps.c_str()));
    }));
    EXPECT_EQ(0u, asserts.count());
    // The comparison is bound to fail here; it puts the text of the first assertion into the test
    // output.
    if (asserts.count()) {
        EXPECT_EQ("", asserts.entries()[0].expression);
    }
}

TEST(MapZonesLayer, EmptyZonesAndLevelTables) {
    AssertCapture asserts;
    IZones* zones = ZonesCreate(&ZONES_TEST_PARAMS, 0);
    ASSERT_NE(nullptr, zones);
    // Equal points give a view direction of length zero, which a plain normalisation would divide
    // by.
    const MathVec3 eye = {10, 20, -300}, target = {10, 20, -300};
    ZonesUpdate(zones, &eye, &target);
    EXPECT_FALSE(zones->map.m_propsInvalid);
    // Eye on the target: no NaN in the view.
    EXPECT_EQ(0.0f, zones->map.viewDir.x);
    EXPECT_EQ(0.0f, zones->map.targetDistance);
    TArray<HGrModel> models;
    ZonesRender(zones, MAP_VIEW_MAIN, 0.1f, 1.0f, 1, &models);
    EXPECT_EQ(0u, models.Count());
    TArray<IZones::Placement> placements;
    ZonesGetPlacements(zones, 2, 1, &placements);
    EXPECT_EQ(0u, placements.Count());
    ZonesDestroy(zones);

    // One row per detail factor, 1 then 2, and one column per level.
    const int half[2][5] = {{24, 24, 20, 17, 11}, {84, 47, 39, 33, 21}};
    for (unsigned detail = 1; detail <= 2; ++detail)
        for (unsigned level = 0; level < ZONE_LEVEL_COUNT; ++level)
            EXPECT_EQ(half[detail - 1][level], ZoneWindowHalf(detail, level)) << detail << "/" << level;
    // 0 is raised to 1, the lowest factor.
    ZonesSetDetailFactor(0);
    EXPECT_EQ(1u, ZonesGetDetailFactor());
    ZonesSetDetailFactor(2);
    EXPECT_EQ(2u, ZonesGetDetailFactor());
    // Back to 1 for the tests that run later in the same process.
    ZonesSetDetailFactor(1);
    EXPECT_EQ(0u, asserts.count());
}

// ---- polygons ----

struct ZonesTestPolygon {
    // Starts without definitions or zones. The zones that Add returns belong to this object and go
    // with it, so the tests do not free them.
    IZones* zones = ZonesCreate(&ZONES_TEST_PARAMS, 0);
    ~ZonesTestPolygon() { ZonesDestroy(zones); }
    IZones::Zone* Add(const std::vector<MathVec2>& v) {
        // Nothing but the vertices describes the zone, so the coverage grid read by the later test
        // has to come from them. Fewer than three vertices give null.
        return ZoneSetAddZone(zones, nullptr, (unsigned)v.size(), v.data(), 0, 0, 0xFFFFFFFFu, nullptr);
    }
};

TEST(MapZonesPolygon, BspAnswersPointsDisksAndSegments) {
    AssertCapture asserts;
    TArray<unsigned> order;
    ZoneBspEdgeOrder(5, &order);
    // A permutation that depends on the edge count alone, so the same polygon gives the same tree
    // each time.
    const unsigned shuffled[5] = {3, 1, 2, 0, 4};
    ASSERT_EQ(5u, order.Count());
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(shuffled[i], order[i]) << i;

    ZonesTestPolygon p;
    // An L-shaped zone, clockwise: the notch at the upper right.
    IZones::Zone* zone = p.Add({{0, 0}, {0, 768}, {384, 768}, {384, 384}, {768, 384}, {768, 0}});
    ASSERT_NE(nullptr, zone);
    // (700, 700) lies in the notch, and (383, 383) just inside the inner corner at (384, 384),
    // where the tree has to combine several edges correctly.
    struct {
        float x, y;
        bool inside;
    } points[] = {{100, 100, true}, {100, 700, true}, {700, 100, true}, {700, 700, false}, {-1, 100, false},
                  {0, 100, false},   // on an edge line: the back side
                  {383, 383, true}};
    for (const auto& k : points)
        EXPECT_EQ(k.inside, ZonePointInside(p.zones, zone, {k.x, k.y})) << k.x << "," << k.y;
    // The radius is measured against the lines of the edges, not their ends. From (300, 300) the
    // inner corner is about 119 away, but the lines x = 384 and y = 384 are 84 away, so 80 passes
    // and 90 does not.
    struct {
        float x, y, r;
        bool inside;
    } disks[] = {{100, 100, 50, true}, {100, 100, 150, false}, {300, 300, 80, true}, {300, 300, 90, false},
                 {700, 700, 10, false}};
    for (const auto& k : disks)
        EXPECT_EQ(k.inside, ZoneDiskInside(p.zones, zone, {k.x, k.y}, k.r)) << k.x << "," << k.y << "," << k.r;
    // dx and dy are an offset from the start, not an end point. The third segment runs from (100,
    // 600) to (700, 600) and leaves the zone at x = 384, so some of it is inside but not all.
    struct {
        float x, y, dx, dy;
        bool some, all;
    } segments[] = {{-100, 100, 200, 0, true, false}, {100, 100, 200, 200, true, true},
                    {100, 600, 600, 0, true, false},  {500, 500, 200, 100, false, false}};
    for (const auto& k : segments) {
        bool some = false, all = false;
        ZoneSegmentTest(p.zones, zone, {k.x, k.y}, {k.dx, k.dy}, &some, &all);
        EXPECT_EQ(k.some, some) << k.x << "," << k.y;
        EXPECT_EQ(k.all, all) << k.x << "," << k.y;
    }
    // Two vertices make no zone.
    const MathVec2 two[2] = {{0, 0}, {10, 10}};
    EXPECT_EQ(nullptr, ZoneSetAddZone(p.zones, nullptr, 2, two, 0, 0, 0xFFFFFFFFu, nullptr));
    EXPECT_EQ(0u, asserts.count());
}

TEST(MapZonesPolygon, CoverageGridsAndCellClasses) {
    AssertCapture asserts;
    ZonesTestPolygon p;
    // Exactly coverage cells (0, 0) to (3, 3).
    IZones::Zone* square = p.Add({{0, 0}, {0, 768}, {768, 768}, {768, 0}});
    ASSERT_NE(nullptr, square);
    EXPECT_EQ(0, square->coverageRect[0]);
    EXPECT_EQ(4, square->coverageRect[2]);
    EXPECT_EQ(4, square->coverageRect[3]);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            // The square's edges fall exactly on cell borders, so the outer ring may count as
            // outside or partly; the inner 2 x 2 cells have no such freedom.
            const unsigned code = ZoneCoverageCode(p.zones, square, i, j);
            if (i >= 1 && i <= 2 && j >= 1 && j <= 2)
                EXPECT_EQ(ZONE_COVER_INSIDE, code) << i << "," << j;
            else
                EXPECT_TRUE(code == ZONE_COVER_OUTSIDE || code == ZONE_COVER_PARTLY) << i << "," << j;
        }
    // Rows from the lowest y, the first cell in the high bits.
    const uint8_t row1 = p.zones->set.coverage[square->coverageOffset + 1];
    EXPECT_EQ(3, (row1 >> 4) & 3);
    EXPECT_EQ(3, (row1 >> 2) & 3);

    // Five cells wide: eight columns, the extra three 0.
    IZones::Zone* wide = p.Add({{10, 10}, {10, 300}, {950, 300}, {950, 10}});
    EXPECT_EQ(8, wide->coverageRect[2] - wide->coverageRect[0]);
    for (int j = 0; j < 2; ++j) {
        // Cell 4 spans 768 to 960, so the right edge at 950 crosses it.
        EXPECT_EQ(ZONE_COVER_PARTLY, ZoneCoverageCode(p.zones, wide, 4, j));
        for (int i = 5; i < 8; ++i)
            EXPECT_EQ(ZONE_COVER_OUTSIDE, ZoneCoverageCode(p.zones, wide, i, j));
    }
    // A zone inside one cell touching none of its edges: code 0.
    IZones::Zone* small = p.Add({{50, 50}, {50, 100}, {100, 100}, {100, 50}});
    EXPECT_EQ(ZONE_COVER_OUTSIDE, ZoneCoverageCode(p.zones, small, 0, 0));

    // Cell classes: a level-3 cell of 4 x 4 coverage cells.
    IZones::Zone* big = p.Add({{-200, -200}, {-200, 1000}, {1000, 1000}, {1000, -200}});
    // Level-3 cells are 768 units wide: cell (0, 0) ends at 768, short of the edge at 1000, which
    // cuts through cell (1, 0) instead.
    EXPECT_EQ(ZONE_COVER_INSIDE, ZoneClassifyCell(p.zones, big, 3, 0, 0));
    EXPECT_EQ(ZONE_COVER_PARTLY, ZoneClassifyCell(p.zones, big, 3, 1, 0));
    EXPECT_EQ(ZONE_COVER_OUTSIDE, ZoneClassifyCell(p.zones, big, 3, 3, 3));
    // A level 0 cell is 96 units, half a coverage cell, so it takes its class from the coverage
    // cell around it: (5, 5) starts at 480 and lies in coverage cell (2, 2).
    EXPECT_EQ(ZONE_COVER_INSIDE, ZoneClassifyCell(p.zones, big, 0, 5, 5));
    // One code 1 among the cells of the level-2 cell makes it partly.
    EXPECT_EQ(ZONE_COVER_PARTLY, ZoneClassifyCell(p.zones, wide, 2, 2, 0));
    // The zone's rectangle covers only half of the level-3 cell.
    IZones::Zone* half = p.Add({{-192, -192}, {-192, 384}, {960, 384}, {960, -192}});
    // Rows 0 and 1 of the cell are covered, but rows 2 and 3 lie beyond the rectangle and must
    // count as outside. Looking at the stored codes alone would miss them.
    EXPECT_EQ(ZONE_COVER_PARTLY, ZoneClassifyCell(p.zones, half, 3, 0, 0));
    EXPECT_EQ(0u, asserts.count());
}

}  // namespace
