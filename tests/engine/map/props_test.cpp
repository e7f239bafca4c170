// Props layer: a Stripped layer bloats into the Bloated form that the
// import reads (turns, scales, outlines, keys, textures, version 17 out);
// keyed lookups, tints and painters; the collision points that the path
// checksum depends on, to the last bit (rounding, thinning, plane and
// portal numbering); and damaged layers refused by result, never by an
// assertion.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/os/win32/hashmix.h"
#include "base/rtl/file.h"
#include "engine/map/props/props.h"
#include "tests/support/testfuzz.h"
#include "tests/support/testloginsrv.h"
#include "tests/support/testmapwriter.h"
#include "tests/support/testmdlwriter.h"
#include "tests/support/testpropswriter.h"
#include "tests/support/testsupport.h"

namespace {

// The bounds every import and PropsCreate in these tests uses: a square of 6144 units with the
// origin at its centre, so positions such as x 100 or x 500 lie well inside it.
const MapParams PROPS_TEST_PARAMS = {{-3072.0f, -3072.0f, 3072.0f, 3072.0f}, 0, {}};

// A double-NUL-terminated dependency list.
std::wstring PropsTestDeps(const std::vector<std::wstring>& names) {
    // Each name keeps its own NUL and one more ends the list, so an empty list is a single NUL.
    // The NULs lie inside the string, so callers pass c_str() and the reader must stop at the
    // double NUL. A name's place in the list is the file index that props and textures refer to.
    std::wstring out;
    for (const std::wstring& n : names) {
        out += n;
        out += L'\0';
    }
    out += L'\0';
    return out;
}

// The outcome comes back through ok, apart from the bytes, so a test has to check ok before it
// reads the returned vector.
std::vector<uint8_t> PropsTestBloat(const std::vector<uint8_t>& stripped, const std::wstring& deps, bool* ok) {
    TArray<uint8_t> out;
    *ok = PropsBloat((unsigned)stripped.size(), stripped.data(), deps.c_str(), nullptr, &out);
    return std::vector<uint8_t>(out.Ptr(), out.Ptr() + out.Count());
}

// Returns null when the layer is refused. Otherwise the caller owns the layer and must end it with
// PropsDestroy.
IProps* PropsTestImport(const std::vector<uint8_t>& bloated, const std::wstring& deps, int keep = 1) {
    return PropsImport(&PROPS_TEST_PARAMS, (unsigned)bloated.size(), bloated.data(), deps.c_str(), keep);
}

// The tolerance lets a quarter turn leave a tiny remainder where an exact 0 or 1 is expected.
// Positions and scales are compared exactly elsewhere.
void ExpectVec(const MathVec3& v, float x, float y, float z, const char* what) {
    EXPECT_NEAR(x, v.x, 1e-6f) << what;
    EXPECT_NEAR(y, v.y, 1e-6f) << what;
    EXPECT_NEAR(z, v.z, 1e-6f) << what;
}

// File index 0 is a.mdl, 1 is b.mdl and 2 is t.dds. The models' paths do not exist, so nothing
// about their size or collision can be known, and the checks on the default radius and on missing
// collision depend on that.
const std::wstring PROPS_DISK_DEPS = PropsTestDeps({L"Z:\\no such\\a.mdl", L"Z:\\no such\\b.mdl", L"t.dds"});

// Three props differ in turn, scale and flags so that each conversion shows in one of them. The
// stripped bytes go through the bloat and then the import, so a disagreement between the two about
// the layout would show here as well.
TEST(MapPropsLayer, StrippedBloatsIntoWhatTheImportReads) {
    AssertCapture asserts;
    TestPropsLayer layer;
    layer.version = 18;
    TestPropStripped p0;
    p0.pos[0] = 100;
    p0.pos[1] = 200;
    p0.scale = 0;
    p0.flags = 0x01;
    // Outline points are whole-number offsets from the prop's position. The first, (-3, 5) from
    // (100, 200), must come back as (97, 205), and the second has x 104. The tiny scale of this
    // prop does not shrink them.
    p0.outline = {{-3, 5}, {4, -2}};
    TestPropStripped p1;
    p1.file = 1;
    p1.pos[2] = 30;
    // Angles are bytes with 256 steps to the full turn, so 64 is 90 degrees.
    p1.angles[2] = 64;          // a quarter turn about z
    p1.flags = 0x04;
    TestPropStripped p2;
    p2.angles[0] = 64;          // a quarter turn about x
    p2.scale = 255;
    p2.flags = 0x02;
    layer.stripped = {p0, p1, p2};
    // A pair is the key and then the index of its prop: key 7 belongs to prop 1 and key 300 to
    // prop 0. 300 does not fit in one byte, so a key cut to 8 bits would be noticed.
    layer.keys = {{7, 1}, {300, 0}};
    layer.hasTextures = true;
    // A pair is the prop and then the file index: prop 2 takes file 2, t.dds. Prop 0 names file 9,
    // which the three-name list does not have.
    layer.textures = {{2, 2}, {0, 9}};
    bool ok = false;
    const std::vector<uint8_t> bloated = PropsTestBloat(layer.StrippedBytes(), PROPS_DISK_DEPS, &ok);
    ASSERT_TRUE(ok);
    ASSERT_GT(bloated.size(), 5u);
    EXPECT_EQ(17, bloated[4]);  // version 18 in, 17 out

    IProps* props = PropsTestImport(bloated, PROPS_DISK_DEPS);
    ASSERT_NE(nullptr, props);
    ASSERT_EQ(3u, PropsGetCount(props));
    IProps::Prop* a = props->propArray[0];
    // Without a turn a prop faces +y, and its up is -z because height is stored negated.
    ExpectVec(a->forward, 0, 1, 0, "unturned forward");
    ExpectVec(a->up, 0, 0, -1, "unturned up");
    // A scale byte s becomes s * 1.9921875 / 256 + 0.0078125. Byte 0 therefore gives 0.0078125 and
    // not 0, which matters because the import refuses a scale of 0. Byte 128 gives 0.99609375 +
    // 0.0078125 = 1.00390625, the value expected of the second prop, and byte 255 gives about
    // 1.9922.
    EXPECT_EQ(0.0078125f, a->scale);
    ASSERT_EQ(2u, a->outlineCount);
    EXPECT_EQ(97.0f, props->m_vertexArray[a->outlineFirst].x);
    EXPECT_EQ(205.0f, props->m_vertexArray[a->outlineFirst].y);
    EXPECT_EQ(104.0f, props->m_vertexArray[a->outlineFirst + 1].x);
    IProps::Prop* b = props->propArray[1];
    ExpectVec(b->forward, 1, 0, 0, "turned about z");
    ExpectVec(b->up, 0, 0, -1, "up about z");
    EXPECT_EQ(1.00390625f, b->scale);
    IProps::Prop* c = props->propArray[2];
    ExpectVec(c->forward, 0, 0, -1, "turned about x");
    ExpectVec(c->up, 0, -1, 0, "up about x");
    EXPECT_FLOAT_EQ(255 * 1.9921875f / 256 + 0.0078125f, c->scale);

    // Keys: the prop without 0x04 becomes drawn at any distance.
    EXPECT_EQ(0x11u, a->flags);
    // This prop has a key too (7), but it already carries 0x04 and so gains nothing, while prop 0
    // with key 300 went from 0x01 to 0x11.
    EXPECT_EQ(0x04u, b->flags);
    EXPECT_EQ(1, PropsFindKey(props, 7));
    EXPECT_EQ(0, PropsFindKey(props, 300));
    EXPECT_EQ(-1, PropsFindKey(props, 8));
    // Textures: a file index past the list names none.
    EXPECT_STREQ(L"t.dds", c->textureName);
    EXPECT_EQ(nullptr, a->textureName);
    // The always-drawn prop is not in the partition; an unknown model's
    // prop stands in it with radius 200 (two chunks wide at x 100).
    ASSERT_EQ(1u, props->alwaysDrawn.Count());
    EXPECT_EQ(c, props->alwaysDrawn[0]);
    EXPECT_TRUE(c->entry.m_tags.IsEmpty());
    // With radius 200 the prop spans x from -100 to 300, across the middle of the map. The
    // rectangle's end is exclusive: from 1 up to 3 is two chunks.
    EXPECT_EQ(1, a->entry.m_chunkRect[0]);
    EXPECT_EQ(3, a->entry.m_chunkRect[2]);
    // No model until drawn.
    EXPECT_EQ(nullptr, PropsGetFileName(props, 0));
    EXPECT_EQ(nullptr, PropsGetModel(props, 0));
    // The outline is the only collision (flag 0x01, and the models are
    // missing): two ground points, the last ending its contour.
    TArray<PropCollisionPoint> points;
    TArray<PropPortalPoint> portals;
    PropsGetCollision(props, &points, &portals);
    ASSERT_EQ(2u, points.Count());
    EXPECT_EQ(97.0f, points[0].x);
    EXPECT_EQ(0u, points[0].flags);
    EXPECT_EQ(2u, points[1].flags);
    TArray<PropPlacement> placements;
    PropsGetPlacements(props, &placements);
    ASSERT_EQ(3u, placements.Count());
    // Placements keep the order of the props and carry the key back: prop 0 has 300. Prop 2 has
    // none and gets 0xFFFFFFFF, which no 16-bit key can equal. The file name is filled in from the
    // list even though no model has been made yet.
    EXPECT_EQ(300u, placements[0].key);
    EXPECT_EQ(0xFFFFFFFFu, placements[2].key);
    EXPECT_STREQ(L"Z:\\no such\\b.mdl", placements[1].fileName);
    PropsDestroy(props);
    EXPECT_EQ(0u, asserts.count());
}

// A layer without props bloats into empty tables and no texture sub-chunk,
// byte for byte what the writer makes of the same layer.
TEST(MapPropsLayer, EmptyLayerBloatsToEmptyTables) {
    AssertCapture asserts;
    TestPropsLayer layer;
    bool ok = false;
    const std::vector<uint8_t> bloated = PropsTestBloat(layer.StrippedBytes(), PROPS_DISK_DEPS, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(layer.BloatedBytes(), bloated);
    // An empty layer is valid: the import must return an object that holds no props, not null,
    // which would mean refusal.
    IProps* props = PropsTestImport(bloated, PROPS_DISK_DEPS, 0);
    ASSERT_NE(nullptr, props);
    EXPECT_EQ(0u, PropsGetCount(props));
    PropsDestroy(props);
    EXPECT_EQ(0u, asserts.count());
}

// First single faults in an otherwise good layer, then damaged bytes of both forms. For the
// damaged bytes either result is accepted; what must not happen is a crash, a read past the end or
// an assertion.
TEST(MapPropsLayer, DamagedLayersAreRefusedByResult) {
    AssertCapture asserts;
    TestPropsLayer good;
    TestPropBloated p;
    p.outline = {{1, 2}};
    // Two props make 2 the first index out of range, and the three names make 3 the first bad file
    // index. The cases below use exactly these values, so a check that is off by one would be
    // caught.
    good.bloated = {p, p};
    good.keys = {{5, 1}};
    good.hasTextures = true;
    good.textures = {{1, 0}};
    ASSERT_NE(nullptr, PropsTestImport(good.BloatedBytes(), PROPS_DISK_DEPS)) << "the fixture itself";
    PropsDestroy(PropsTestImport(good.BloatedBytes(), PROPS_DISK_DEPS));
    struct Case {
        const char* what;
        void (*change)(TestPropsLayer&);
    } cases[] = {
        {"version 16", [](TestPropsLayer& l) { l.version = 16; }},
        {"file index past the names", [](TestPropsLayer& l) { l.bloated[1].file = 3; }},
        {"key names a prop past the count", [](TestPropsLayer& l) { l.keys[0].second = 2; }},
        {"texture names a prop past the count", [](TestPropsLayer& l) { l.textures[0].first = 2; }},
        {"texture sub-chunk byte not 0", [](TestPropsLayer& l) { l.textureByte = 1; }},
        {"scale 0", [](TestPropsLayer& l) { l.bloated[0].scale = 0; }},
    };
    // Every case starts from a fresh copy of the good layer and changes one field, so a refusal
    // can come only from that field.
    for (const Case& k : cases) {
        TestPropsLayer layer = good;
        k.change(layer);
        IProps* props = PropsTestImport(layer.BloatedBytes(), PROPS_DISK_DEPS);
        EXPECT_EQ(nullptr, props) << k.what;
        if (props)
            PropsDestroy(props);
    }
    // Truncations and bit flips of both forms, flush against a no-access
    // page.
    EXPECT_TRUE(ImgFuzzCases(good.BloatedBytes(), 21, 300, [](const uint8_t* data, unsigned size) {
        // Zero-length inputs are skipped here and in the bloat below, so these loops say nothing
        // about how either call treats them.
        if (!size)
            return;
        // Some damage leaves a layer that is still acceptable. It then has to be destroyed, which
        // also runs the teardown on odd contents.
        if (IProps* props = PropsImport(&PROPS_TEST_PARAMS, size, data, PROPS_DISK_DEPS.c_str(), 1))
            PropsDestroy(props);
    }));
    TestPropsLayer stripped;
    TestPropStripped s;
    s.outline = {{1, 2}, {3, 4}};
    stripped.stripped = {s, s};
    stripped.keys = {{5, 1}};
    stripped.hasTextures = true;
    stripped.textures = {{1, 0}};
    EXPECT_TRUE(ImgFuzzCases(stripped.StrippedBytes(), 22, 300, [](const uint8_t* data, unsigned size) {
        TArray<uint8_t> out;
        if (size)
            PropsBloat(size, data, PROPS_DISK_DEPS.c_str(), nullptr, &out);
    }));
    // Reports each captured assertion with its expression and place, since a bare count would not
    // tell which check a damaged layer reached.
    for (const auto& e : asserts.entries())
        ADD_FAILURE() << e.expression << " " << e.path << ":" << e.line;
}

// The two painters do nothing. The test compares the stored address to learn which of them was
// kept.
void PropsTestPainterA(HGrTexture, uint32_t, bool) {}
void PropsTestPainterB(HGrTexture, uint32_t, bool) {}

// Checks the lookup table for keys and the two shared tables, tints and painters, which props
// refer to by index. In both shared tables index 0 means that the prop has none.
TEST(MapPropsLayer, KeysTintsAndPainters) {
    AssertCapture asserts;
    TestPropsLayer layer;
    layer.bloated.resize(40);
    // The keys run from 1000 to 2443 in steps of 37 and the props run backwards from 39. As 39 is
    // odd, i never equals 39 - i, so a lookup that returned the key's position instead of its prop
    // would fail for every key.
    for (uint16_t i = 0; i < 40; ++i)
        layer.keys.push_back({(uint16_t)(1000 + 37 * i), (uint16_t)(39 - i)});
    IProps* props = PropsTestImport(layer.BloatedBytes(), PROPS_DISK_DEPS);
    ASSERT_NE(nullptr, props);
    for (uint16_t i = 0; i < 40; ++i)
        EXPECT_EQ(39 - i, PropsFindKey(props, 1000 + 37 * i));
    EXPECT_EQ(-1, PropsFindKey(props, 1001));
    // The table hashes a key's four bytes, little-endian, with HashMix.
    const uint32_t key = props->keys[3].GetValue();
    // The upper two bytes are 0 because a key has 16 bits, yet they take part in the hash. Hashing
    // two bytes alone would give a different input.
    const uint8_t bytes[4] = {(uint8_t)key, (uint8_t)(key >> 8), 0, 0};
    EXPECT_EQ(HashMix(bytes, 4).Value(), props->keys[3].GetHash());
    // 0x10000 + 1000 cut to 16 bits would be 1000 and would wrongly find prop 39.
    EXPECT_EQ(-1, PropsFindKey(props, 0x10000 + 1000));   // keys are 16 bits: no wrap

    // The two tints differ in their first value alone, so an entry may be shared only after that
    // value has been compared as well.
    const float red[5] = {0.1f, 1, 0, 1, 1}, blue[5] = {0.2f, 1, 0, 1, 1};
    PropsSetTint(props, 0, red);
    const uint16_t first = props->propArray[0]->tintIndex;
    EXPECT_EQ(1, first);
    PropsSetTint(props, 0, red);
    EXPECT_EQ(first, props->propArray[0]->tintIndex);
    PropsSetTint(props, 1, blue);
    PropsSetTint(props, 2, red);
    EXPECT_EQ(first, props->propArray[2]->tintIndex);      // shared entry
    EXPECT_EQ(2, props->propArray[1]->tintIndex);
    // Entry 0 for no tint, then red and blue. Four calls made two entries because equal tints
    // share one.
    EXPECT_EQ(3u, props->tints.Count());

    PropsSetPainter(props, 0, 55, PropsTestPainterA);
    EXPECT_EQ(1, props->propArray[0]->painterIndex);
    // Painters are found by their parameter. 55 is already known, so prop 1 joins entry 1 and the
    // function passed here is ignored.
    PropsSetPainter(props, 1, 55, PropsTestPainterB);      // known parameter: the first painter stays
    EXPECT_EQ(1, props->propArray[1]->painterIndex);
    EXPECT_EQ(PropsTestPainterA, props->painters[1].painter);
    // Parameter 0 takes the painter off the prop. Nothing is added, so the table stays at two
    // entries.
    PropsSetPainter(props, 0, 0, PropsTestPainterB);
    EXPECT_EQ(0, props->propArray[0]->painterIndex);
    EXPECT_EQ(2u, props->painters.Count());
    PropsDestroy(props);
    EXPECT_EQ(0u, asserts.count());
}

// Through the map's loader: a stored map's props layer bloats with the
// map, and the working map loads it.
TEST(MapPropsLayer, MapBloatCarriesTheLayer) {
    AssertCapture asserts;
    const wchar_t* const name = L"maps\\props.map";
    TestMapFile file = TestMapFile::Minimal(MAP_STAGE_STRIP, name);
    TestPropsLayer layer;
    TestPropStripped p;
    p.pos[0] = 500;
    layer.stripped = {p, p};
    layer.keys = {{42, 1}};
    file.Add(MAP_LAYER_PROPS, MAP_STAGE_STRIP, layer.StrippedBytes());
    // The file names are a second entry of the same layer, marked by the last argument 1. The
    // records refer to these names by index.
    file.Add(MAP_LAYER_PROPS, MAP_STAGE_STRIP, TestMapDeps({L"Z:\\no such\\a.mdl"}), 1);
    const std::vector<uint8_t> stored = file.Bytes();
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    TArray<uint8_t> dst;
    ASSERT_TRUE(MapDataBloat(name, (unsigned)stored.size(), stored.data(), MAP_TYPE_CLIENT, MAP_STAGE_BLOAT,
                             &progress, &dst, nullptr, nullptr));
    Map* map = MapDataLoad(MAP_TYPE_CLIENT, name, 0, dst.Count(), dst.Ptr(), &progress);
    ASSERT_NE(nullptr, map);
    ASSERT_NE(nullptr, map->props);
    EXPECT_EQ(2u, PropsGetCount(map->props));
    // Key 42 and the x of 500 were written in the stripped form, so finding them in the loaded map
    // shows that the map's bloat converted the props layer and did not drop it.
    EXPECT_EQ(1, PropsFindKey(map->props, 42));
    EXPECT_EQ(500.0f, map->props->propArray[1]->position.x);
    MapDataUnload(map);
    EXPECT_EQ(0u, asserts.count());
}

TEST(MapPropsLayer, DrawDistanceFromTheScaleAtCreation) {
    // The distance is 21504 times the scale: 1.5 gives 32256. Scale 2 would give 43008 but is held
    // at 36864, and scale 0 counts as 1.
    struct {
        float scale, distance;
    } cases[] = {{1, 21504}, {0, 21504}, {1.5f, 32256}, {2, 36864}};
    for (const auto& k : cases) {
        PropsSetDistanceScale(k.scale);
        IProps* props = PropsCreate(&PROPS_TEST_PARAMS);
        EXPECT_EQ(k.distance, props->drawDistance) << k.scale;
        // The scale is a global setting. Changing it now must leave the existing layer's distance
        // alone.
        PropsSetDistanceScale(2);
        EXPECT_EQ(k.distance, props->drawDistance) << "read once, at creation";
        PropsDestroy(props);
    }
    // Puts the global scale back so that later tests in the same program create layers with the
    // normal distance.
    PropsSetDistanceScale(1);
}

// ---- collision points ----

// A Bloated record as the bloat writes it.
void PropsTestRecord(TestBytes& b, uint16_t file, float x, float y, float z, float fx, float fy, float scale,
                     uint8_t flags = 0, const std::vector<std::pair<float, float>>& outline = {}) {
    // The order is fixed: file (2 bytes), position, up and forward (12 each), scale (4), then the
    // radius as 0. That puts the radius at byte 2 + 36 + 4 = 42. Flags and the outline count
    // follow as single bytes, and outline points are two floats each.
    b.U16(file).F32(x).F32(y).F32(z).F32(0).F32(0).F32(-1).F32(fx).F32(fy).F32(0).F32(scale).F32(0);
    b.U8(flags).U8((uint32_t)outline.size());
    for (const auto& o : outline)
        b.F32(o.first).F32(o.second);
}

struct PropsCollisionResult {
    bool ok = false;
    TArray<PropCollisionPoint> points{64};
    TArray<uint16_t> planes{16};
    TArray<MathVec3> portals{16};
};

// The records are passed by non-const reference because the computation writes each prop's radius
// into them, and a test reads it back from there.
void PropsTestCompute(TestBytes& records, unsigned count, const std::wstring& deps, PropsCollisionResult* r) {
    r->ok = PropsComputeCollision(count, (unsigned)records.b.size(), records.b.data(), deps.c_str(), nullptr,
                                  &r->points, &r->planes, &r->portals);
}

// A model file in the archive whose collision data holds the points.
void PropsTestModel(unsigned fileId, const std::vector<std::vector<uint8_t>>& points, float radius = 30) {
    TestMdlFile m;
    m.hasCollisionRecords = true;
    m.collisionRecords = points;
    // Cylinder 1 with radius 999 stands first on purpose: the radius has to come from the cylinder
    // numbered 0, not from the first in the list.
    m.skeleton.cylinders = {TestMdlCylinder{1, 999, 1, 0}, TestMdlCylinder{0, radius, 80, 0}};
    // The model and its collision data are stored as two parts of one file, 0 and 11. A failed
    // ASSERT here leaves this helper only, and the calling test runs on with the failure recorded.
    ASSERT_TRUE(TestMdlPutArchive(fileId, 0, m.StoredBytes()));
    ASSERT_TRUE(TestMdlPutArchive(fileId, 11, m.CollisionBytes()));
}

TEST(MapPropsCollision, PointsInMapSpaceRoundedHalfToEven) {
    // The archive has to be open before the first PropsTestModel, which stores its files there.
    TestDefaultArchive archive;
    ASSERT_TRUE(archive.available());
    AssertCapture asserts;
    // Each point ends a contour, so none is thinned away.
    PropsTestModel(0x3101, {TestPropModelPoint(0, 2, 10.4f, -3.6f, 5), TestPropModelPoint(0, 2, 10.5f, 0.5f),
                            TestPropModelPoint(0, 2, 11.5f, 1.5f), TestPropModelPoint(0, 2, -0.5f, -2.5f)});
    const std::wstring deps = PropsTestDeps({TestMdlArchivePath(0x3101)});
    TestBytes records;
    PropsTestRecord(records, 0, 100, 200, 0, 0, 1, 1);
    PropsCollisionResult r;
    PropsTestCompute(records, 1, deps, &r);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(4u, r.points.Count());
    // Halves go to the even neighbour: 100 + 10.5 = 110.5 gives 110, but 100 + 11.5 = 111.5 gives
    // 112. Likewise 200.5 gives 200, 201.5 gives 202, 99.5 gives 100 and 197.5 gives 198. Plain
    // rounding up would differ at 110.5 and 200.5.
    const float expected[4][3] = {{110, 196, 5}, {110, 200, 0}, {112, 202, 0}, {100, 198, 0}};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i][0], r.points[i].x) << i;
        EXPECT_EQ(expected[i][1], r.points[i].y) << i;
        EXPECT_EQ(expected[i][2], r.points[i].z) << i;
    }
    // The record's radius: the scale times the radius of the model's
    // cylinder 0, written into the record.
    float radius;
    memcpy(&radius, records.b.data() + 42, 4);
    EXPECT_EQ(30.0f, radius);
    // Turned a quarter (forward (1, 0)) and scaled 2: x from the model's y,
    // y from minus its x.
    TestBytes turned;
    // An unturned prop has forward (0, 1). This one stands at z 10, so the first point's z is 2 *
    // 5 + 10 = 20.
    PropsTestRecord(turned, 0, 0, 0, 10, 1, 0, 2);
    PropsCollisionResult t;
    PropsTestCompute(turned, 1, deps, &t);
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(-7.0f, t.points[0].x);           // 2 * -3.6 = -7.2
    EXPECT_EQ(-21.0f, t.points[0].y);          // -2 * 10.4 = -20.8
    EXPECT_EQ(20.0f, t.points[0].z);
    EXPECT_EQ(0u, asserts.count());
}

// Models number their planes and portals from 1, with plane 0 as the ground. The computation
// shifts these numbers so that they are unique across the map, and the plane table leads from a
// global plane back to its prop.
TEST(MapPropsCollision, PlanesAndPortalsNumberedAcrossProps) {
    TestDefaultArchive archive;
    ASSERT_TRUE(archive.available());
    AssertCapture asserts;
    // This model has a ground point and no planes, so the prop after it still starts at global
    // plane 1.
    PropsTestModel(0x3111, {TestPropModelPoint(0, 2, 0, 0)});
    // Two planes, and a portal on the ground from plane 0 to plane 2.
    PropsTestModel(0x3112, {TestPropModelPoint(0, 1, 1, 0, 0, 1, 2), TestPropModelPoint(0, 2, 5, 0),
                            TestPropModelPoint(1, 2, 2, 0), TestPropModelPoint(2, 2, 3, 0)});
    // Local planes reach 3, so this prop takes three global numbers, 3 to 5, although no point
    // lies on its local plane 2. Local plane 3 becomes 5 and local portal 1 becomes 2. The plane
    // points come before the ground points on purpose, to test the sorting.
    PropsTestModel(0x3113, {TestPropModelPoint(3, 2, 4, 0), TestPropModelPoint(1, 2, 5, 0),
                            TestPropModelPoint(0, 1, 6, 0, 0, 1, 3), TestPropModelPoint(0, 2, 7, 0)});
    const std::wstring deps =
        PropsTestDeps({TestMdlArchivePath(0x3111), TestMdlArchivePath(0x3112), TestMdlArchivePath(0x3113)});
    TestBytes records;
    PropsTestRecord(records, 0, 0, 0, 0, 0, 1, 1);
    PropsTestRecord(records, 1, 0, 0, 0, 0, 1, 1);
    PropsTestRecord(records, 2, 0, 0, 0, 0, 1, 1);
    // With flag 0x01 the model adds neither points nor planes, so the table stays at six entries.
    // The outline still counts and gives the ground points at x 50 and 70.
    PropsTestRecord(records, 2, 0, 0, 0, 0, 1, 1, 0x01, {{50, 60}, {70, 80}});   // does not collide
    PropsCollisionResult r;
    PropsTestCompute(records, 4, deps, &r);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(6u, r.planes.Count());
    // The index is the global plane and the value its prop: the ground, then planes 1 and 2 of
    // prop 1, then planes 3 to 5 of prop 2. The ground entry holds 0 and is not a plane of prop 0.
    const uint16_t table[6] = {0, 1, 1, 2, 2, 2};
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(table[i], r.planes[i]) << i;
    // Ground points of all props first, then the plane points.
    struct Want {
        float x;
        uint32_t plane, flags;
        uint16_t portal, portalPlane;
    } want[] = {
        {0, 0, 2, 0, 0},  {1, 0, 5, 1, 2},  {5, 0, 2, 0, 0},  {6, 0, 5, 2, 5},  {7, 0, 2, 0, 0},
        {50, 0, 0, 0, 0}, {70, 0, 2, 0, 0}, {2, 1, 2, 0, 0},  {3, 2, 2, 0, 0},  {4, 5, 2, 0, 0},
        {5, 3, 2, 0, 0},
    };
    // Seven ground points and four plane points. Within each group the order is that of the props
    // and then of the model's own points, so plane 5 comes before plane 3. Portal points go in
    // with flags 1 and come out with 5.
    ASSERT_EQ(sizeof(want) / sizeof(want[0]), r.points.Count());
    for (unsigned i = 0; i < r.points.Count(); ++i) {
        EXPECT_EQ(want[i].x, r.points[i].x) << i;
        EXPECT_EQ(want[i].plane, r.points[i].plane) << i;
        EXPECT_EQ(want[i].flags, r.points[i].flags) << i;
        EXPECT_EQ(want[i].portal, r.points[i].portal) << i;
        EXPECT_EQ(want[i].portalPlane, r.points[i].portalPlane) << i;
    }
    // Each portal point and the ground point after it make a segment.
    ASSERT_EQ(4u, r.portals.Count());
    // Portal n fills entries 2n - 2 and 2n - 1: portal 1 runs from x 1 to x 5, portal 2 from x 6
    // to x 7.
    EXPECT_EQ(1.0f, r.portals[0].x);
    EXPECT_EQ(5.0f, r.portals[1].x);
    EXPECT_EQ(6.0f, r.portals[2].x);
    EXPECT_EQ(7.0f, r.portals[3].x);
    EXPECT_EQ(0u, asserts.count());
}

// A middle point goes when it lies less than about 2 units from the line between its neighbours,
// unless its flags or those of the point before it forbid that. Offsets 1.9 and 2.1 would both
// round to 2 yet end differently, so the distance has to be taken before the rounding. The points
// at both ends stay.
TEST(MapPropsCollision, ThinningDropsPointsNearTheLine) {
    TestDefaultArchive archive;
    ASSERT_TRUE(archive.available());
    AssertCapture asserts;
    struct Case {
        const char* what;
        std::vector<std::vector<uint8_t>> points;
        std::vector<float> keptX;
    } cases[] = {
        {"three on a line", {TestPropModelPoint(0, 0, 0, 0), TestPropModelPoint(0, 0, 10, 0),
                             TestPropModelPoint(0, 0, 20, 0)}, {0, 20}},
        {"1.9 off the line", {TestPropModelPoint(0, 0, 0, 0), TestPropModelPoint(0, 0, 10, 1.9f),
                              TestPropModelPoint(0, 0, 20, 0)}, {0, 20}},
        {"2.1 off the line", {TestPropModelPoint(0, 0, 0, 0), TestPropModelPoint(0, 0, 10, 2.1f),
                              TestPropModelPoint(0, 0, 20, 0)}, {0, 10, 20}},
        {"contour end", {TestPropModelPoint(0, 0, 0, 0), TestPropModelPoint(0, 2, 10, 0),
                         TestPropModelPoint(0, 0, 20, 0)}, {0, 10, 20}},
        {"kept point before", {TestPropModelPoint(0, 1, 0, 0), TestPropModelPoint(0, 0, 10, 0),
                               TestPropModelPoint(0, 0, 20, 0)}, {0, 10, 20}},
        {"other flags", {TestPropModelPoint(0, 0, 0, 0), TestPropModelPoint(0, 8, 10, 0),
                         TestPropModelPoint(0, 0, 20, 0)}, {0, 10, 20}},
        {"four on a line", {TestPropModelPoint(0, 0, 0, 0), TestPropModelPoint(0, 0, 10, 0),
                            TestPropModelPoint(0, 0, 20, 0.5f), TestPropModelPoint(0, 0, 30, 0)}, {0, 30}},
    };
    unsigned fileId = 0x3120;
    for (const Case& k : cases) {
        // Each case stores its model under a new number, so no case can be answered with the model
        // of the one before.
        PropsTestModel(++fileId, k.points);
        TestBytes records;
        PropsTestRecord(records, 0, 0, 0, 0, 0, 1, 1);
        PropsCollisionResult r;
        PropsTestCompute(records, 1, PropsTestDeps({TestMdlArchivePath(fileId)}), &r);
        ASSERT_TRUE(r.ok) << k.what;
        std::vector<float> kept;
        // The points of a case differ in x, so the list of x values tells which ones were kept.
        for (const PropCollisionPoint& p : r.points)
            kept.push_back(p.x);
        EXPECT_EQ(k.keptX, kept) << k.what;
    }
    EXPECT_EQ(0u, asserts.count());
}

// What cannot give right path data fails the bloat with a log line: a
// model not in the archive yet, and global numbers past 16 bits.
TEST(MapPropsCollision, UnusableModelsFailTheBloat) {
    TestDefaultArchive archive;
    ASSERT_TRUE(archive.available());
    AssertCapture asserts;
    TestLogLines log;
    TestBytes records;
    // This one record serves both single-prop runs. Its file index 0 means whichever model the
    // list passed with it names.
    PropsTestRecord(records, 0, 0, 0, 0, 0, 1, 1);
    PropsCollisionResult missing;
    PropsTestCompute(records, 1, PropsTestDeps({TestMdlArchivePath(0x3199)}), &missing);
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(log.Saw(L"Prop FileExists: 00003199"));

    // A single point on plane 255 makes the model claim 255 planes, so a few hundred copies are
    // enough to reach the 16-bit limit.
    PropsTestModel(0x3140, {TestPropModelPoint(255, 2, 0, 0)});
    const std::wstring deps = PropsTestDeps({TestMdlArchivePath(0x3140)});
    for (unsigned count : {257u, 258u}) {
        TestBytes many;
        for (unsigned i = 0; i < count; ++i)
            PropsTestRecord(many, 0, 0, 0, 0, 0, 1, 1);
        PropsCollisionResult r;
        PropsTestCompute(many, count, deps, &r);
        // 258 props would need 258 x 255 = 65790 numbers, more than 65535, and must fail instead
        // of wrapping round.
        EXPECT_EQ(count == 257u, r.ok) << count;      // 257 x 255 = 65535 planes
        if (r.ok) {
            // One more than the 65535 planes, because the table also has the ground's entry 0.
            EXPECT_EQ(65536u, r.planes.Count());
        }
    }
    EXPECT_TRUE(log.Saw(L"global planes or portals"));
    // A point that cannot be rounded.
    PropsTestModel(0x3141, {TestPropModelPoint(0, 2, 3e7f, 0)});
    PropsCollisionResult distant;
    PropsTestCompute(records, 1, PropsTestDeps({TestMdlArchivePath(0x3141)}), &distant);
    EXPECT_FALSE(distant.ok);
    EXPECT_EQ(0u, asserts.count());
}

}  // namespace
