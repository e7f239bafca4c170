// Environment layer: every group's bytes become the settings the blend
// works on (tag-only headers, the conversions, revision 0's short sky
// records, index 0 reading entry 0 but overriding nothing); interned names
// shared and released; damaged layers refused by result; the regional
// blend (circle and polygon weights, normalising, the strongest region,
// disabled tags) and fades between tagged records.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "engine/map/environment/env.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/model/mdlfx.h"
#include "engine/services/postproc/postprocmanager.h"
#include "tests/support/testenvwriter.h"
#include "tests/support/testfuzz.h"
#include "tests/support/testsupport.h"

namespace {

// The rectangle is centred on the origin, so the focus point {0, 0, 0} passed to EnvUpdate in the
// tests below lies in the middle of the map.
const MapParams ENV_TEST_PARAMS = {{-6144.0f, -6144.0f, 6144.0f, 6144.0f}, 0, {}};
// A run of names, each closed by a zero, with the literal's own terminator closing the run. The
// layer refers to them by position: 0 is Clouds.dds, 3 is water.dds, and 4 is the first index past
// the end. Entries 1 and 2 differ only in case, which the interning checks depend on.
const wchar_t ENV_TEST_DEPS[] = L"Clouds.dds\0Sky.dds\0SKY.DDS\0water.dds\0";

// Serialises the layer and imports it as map data. The byte vector dies on return, so the checks
// made afterwards also need the environment to hold nothing that points into it. A refused layer
// comes back as null; otherwise the caller must call EnvDestroy, or its interned names stay
// counted and upset the reference checks of later tests.
Environment* EnvTestImport(const TestEnvLayer& layer, const wchar_t* deps = ENV_TEST_DEPS) {
    const std::vector<uint8_t> bytes = layer.Bytes();
    return EnvImport(&ENV_TEST_PARAMS, (unsigned)bytes.size(), bytes.data(), deps, nullptr, nullptr);
}

// A layer whose list entry 1 of every group differs from entry 0.
TestEnvLayer EnvTestTwoEntryLayer() {
    // A default TestEnvLayer already has an entry 0 in its lists, so each push_back below makes
    // entry 1. Tests change entry 0 to alter the map-wide record and give a region index 1 to
    // reach these values.
    TestEnvLayer l;
    TestEnvCloud cloud;
    // Byte fractions are over 256, so 64 becomes 0.25 and the fade of 32 becomes 0.125. Such
    // values are exact in a float, which lets the import test compare with EXPECT_EQ.
    cloud.opacity = 64;
    cloud.fade = 32;
    cloud.height = 1600;
    cloud.scale = 16;
    cloud.speed = 128;
    cloud.texture = 0;
    l.clouds.push_back(cloud);
    TestEnvTint tint;
    tint.effect = 128;
    tint.scale = 255;
    tint.amount = 1;
    tint.bgr[0] = 10;
    tint.bgr[1] = 20;
    tint.bgr[2] = 30;
    l.tints.push_back(tint);
    TestEnvFog fog;
    fog.bgr[0] = 200;
    fog.bgr[1] = 100;
    fog.bgr[2] = 50;
    fog.start = 3000;
    fog.end = 9000;
    fog.hazeNear = -500;
    fog.hazeFar = -2000;
    l.fogs.push_back(fog);
    TestEnvLight light;
    light.diffuse[2] = 255;
    light.diffuseI = 192;
    light.ambient[0] = 7;
    light.ambientI = 64;
    l.lights.push_back(light);
    l.extraNames.push_back(3);
    TestEnvSky sky;
    sky.value0 = 64;
    sky.tex0 = 1;
    sky.tex1 = 2;
    sky.sun = 0;
    // The two ends of the 16-bit scroll range: the value is divided by 32768 and 1 is taken off,
    // so 0 gives -1 and 65535 gives just under 1. A layer that stands still would need 32768, not
    // 0.
    sky.scrollX = 0;
    sky.scrollY = 65535;
    sky.value1 = 128;
    l.skies.push_back(sky);
    TestEnvWater water;
    water.technique = 3;
    water.flags = 0xFF;
    water.level = -120.5f;
    water.colour0[3] = 0x80;
    water.tex0 = 3;
    l.waters.push_back(water);
    TestEnvWind wind;
    wind.heading = 128;
    // One step past a quarter turn: 65 / 256 of 2 pi is about 1.595, above pi / 2, so the import
    // takes a full turn off and yields about -4.688. The strength byte below scales by 1000 / 256,
    // so 255 becomes 996.09375.
    wind.pitch = 65;
    wind.gust = 64;
    wind.strength = 255;
    l.winds.push_back(wind);
    return l;
}

TEST(MapEnvData, ImportConvertsEveryGroup) {
    AssertCapture asserts;
    TestEnvLayer l = EnvTestTwoEntryLayer();
    // Entry 0 feeds the map-wide record, so this puts the last pitch that is kept unwrapped there,
    // while entry 1 holds 65, the first that wraps. Together they pin both sides of the limit.
    l.winds[0].pitch = 64;
    l.sunAngle = 64;
    TestEnvRegion all0;                 // every index 0: reads entry 0, overrides nothing
    all0.x = -100;
    all0.y = 250;
    all0.inner = 100;
    all0.outer = 300;
    TestEnvRegion all1;
    for (uint16_t& v : all1.index.list)
        v = 1;
    all1.outer = 10;
    l.regions = {all0, all1};
    // Tag 17 names region 1 with both low bits set, and the check below expects disabled to be 1,
    // so only the lowest bit counts. Index 0xFFFF stands for the map-wide record instead of a
    // region.
    l.tags = {{17, 1, 0x3}, {4, 0xFFFF, 0}};
    Environment* env = EnvTestImport(l);
    ASSERT_NE(nullptr, env);
    const EnvSettings& g = env->envGlobal.settings;
    EXPECT_EQ(0xFFFFFFFFu, env->envGlobal.flags);
    EXPECT_EQ(1.5707964f, g.sunAngle);
    EXPECT_EQ(1.5707964f, g.windPitch);            // byte 64: pi / 2 is kept
    ASSERT_EQ(2u, env->envArray.Count());
    const EnvRecord* r0 = env->envArray[0];
    EXPECT_EQ(0u, r0->flags);
    EXPECT_EQ(-100.0f, r0->x);
    // Radii are stored squared: 100 becomes 10000 and 300 becomes 90000. Code that fills a record
    // by hand must square them too, as EnvTestCircle does.
    EXPECT_EQ(10000.0f, r0->innerRadiusSq);
    EXPECT_EQ(90000.0f, r0->outerRadiusSq);
    const EnvRecord* r1 = env->envArray[1];
    // Each index of this region is 1, yet bit 4 is clear. The flag bits therefore do not simply
    // follow the positions in the index list, and a mask over list positions must not be used as a
    // flags value.
    EXPECT_EQ(0x1EFu, r1->flags);
    const EnvSettings& s = r1->settings;
    EXPECT_EQ(0.25f, s.cloudOpacity);
    EXPECT_EQ(0.125f, s.cloudFade);
    EXPECT_EQ(1600.0f, s.cloudHeight);
    EXPECT_EQ(1.9375f, s.cloudScale);
    EXPECT_EQ(0.5f, s.cloudSpeed);
    EXPECT_STREQ(L"Clouds.dds", s.cloudTexture);
    EXPECT_EQ(0.5f, s.screenEffect);
    EXPECT_EQ(255.0f / 256, s.tintScale);
    EXPECT_EQ(30, s.tintColor[2]);
    EXPECT_EQ(200, s.fogColor[0]);
    EXPECT_EQ(9000.0f, s.fogEnd);
    EXPECT_EQ(-2000.0f, s.hazeFar);
    EXPECT_EQ(0.75f, s.diffuseIntensity);
    EXPECT_EQ(7, s.ambientColor[0]);
    EXPECT_STREQ(L"water.dds", s.extraName);
    EXPECT_EQ(0.25f, s.skyValue0);
    EXPECT_EQ(0.5f, s.skyValue1);
    EXPECT_EQ(-1.0f, s.cloudScrollX);
    EXPECT_EQ(65535.0f / 32768 - 1, s.cloudScrollY);
    EXPECT_EQ(3u, s.waterTechnique);
    EXPECT_EQ(7u, s.waterFlags);                    // only bits 0x7 count
    EXPECT_EQ(-120.5f, s.waterLevel);
    EXPECT_EQ(0x80, s.waterColor0[3]);
    EXPECT_EQ(3.1415927f, s.windHeading);
    EXPECT_EQ(-4.6878452f, s.windPitch);            // byte 65: above pi / 2, less 2 pi
    EXPECT_EQ(0.25f, s.windGust);
    EXPECT_EQ(996.09375f, s.windStrength);
    // Names: "Sky.dds" and "SKY.DDS" are one string, spelled as first met.
    EXPECT_STREQ(L"Sky.dds", s.skyTexture0);
    // This compares the pointers, not the text: both settings must share one interned string. Each
    // setting still holds its own reference, hence the count of 2, and the lookup by "sky.dds"
    // shows that case is ignored there as well.
    EXPECT_EQ(s.skyTexture0, s.skyTexture1);
    EXPECT_EQ(2u, EnvNameRefs(L"sky.dds"));
    // Tags: the disabled bit, and a tag of the map-wide record.
    ASSERT_NE(nullptr, r1->tag);
    EXPECT_EQ(17u, r1->tag->Tag());
    EXPECT_EQ(1u, r1->tag->disabled);
    ASSERT_NE(nullptr, env->envGlobal.tag);
    EXPECT_EQ(ENV_KEY_GLOBAL, env->envGlobal.tag->index);
    EnvDestroy(env);
    EXPECT_EQ(0u, EnvNameRefs(L"sky.dds"));
    EXPECT_EQ(0u, EnvNameRefs(L"Clouds.dds"));
    EXPECT_EQ(0u, asserts.count());
}

// Points the map-wide record at entry 1, where value1 is 128. Revisions 1 and 7 read it as 0.5,
// while revision 0 has no such field and must leave 0. The scroll check shows that the rest of the
// short record is still read correctly.
TEST(MapEnvData, RevisionZeroHasShortSkyRecords) {
    for (uint16_t revision : {0, 1, 7}) {
        TestEnvLayer l = EnvTestTwoEntryLayer();
        l.revision = revision;
        for (uint16_t& v : l.global.list)
            v = 1;
        Environment* env = EnvTestImport(l);
        ASSERT_NE(nullptr, env) << revision;
        EXPECT_EQ(revision ? 0.5f : 0.0f, env->envGlobal.settings.skyValue1) << revision;
        EXPECT_EQ(-1.0f, env->envGlobal.settings.cloudScrollX) << revision;
        EnvDestroy(env);
    }
}

TEST(MapEnvData, PolygonsSetCentreAndRadius) {
    TestEnvLayer l;
    TestEnvRegion region;
    region.inner = 10;
    // An outer radius below the inner one makes the source of each result visible: the outer
    // radius is replaced from the polygon, while the inner one survives as 10 squared.
    region.outer = 5;
    l.regions = {region, region};
    l.hasPolygons = true;
    l.polygons = {{0, {{0, 0}, {100, 0}}}, {0, {{100, 100}, {0, 100}}}, {1, {}}};
    Environment* env = EnvTestImport(l);
    ASSERT_NE(nullptr, env);
    const EnvRecord* r = env->envArray[0];
    ASSERT_EQ(4u, r->polygon.Count());             // both runs appended to one polygon
    EXPECT_EQ(50.0f, r->x);
    EXPECT_EQ(50.0f, r->y);
    // The square's corners lie 50 units from its centre on both axes, so the squared radius is 50²
    // + 50² = 5000, and the 5 given in the record is gone.
    EXPECT_EQ(5000.0f, r->outerRadiusSq);
    EXPECT_EQ(100.0f, r->innerRadiusSq);            // kept: the fade distance from the edges
    // No points add nothing (the centre of none is not a number).
    EXPECT_EQ(0u, env->envArray[1]->polygon.Count());
    EXPECT_EQ(0.0f, env->envArray[1]->x);
    EnvDestroy(env);
}

TEST(MapEnvData, DamagedLayersAreRefusedByResult) {
    AssertCapture asserts;
    TestEnvLayer good = EnvTestTwoEntryLayer();
    TestEnvRegion region;
    region.index.list[1] = 1;
    region.outer = 100;
    good.regions = {region};
    good.tags = {{3, 0, 0}};
    good.hasPolygons = true;
    good.polygons = {{0, {{0, 0}, {10, 0}, {0, 10}}}};
    // The undamaged layer has to import first. Otherwise a mistake in the fixture itself would
    // make each case below pass for the wrong reason.
    Environment* fixture = EnvTestImport(good);
    ASSERT_NE(nullptr, fixture);
    EnvDestroy(fixture);
    struct Case {
        // The lambdas capture nothing, so they convert to plain function pointers. Each one
        // damages a fresh copy of the good layer, so no case sees the damage of another.
        const char* what;
        void (*change)(TestEnvLayer&);
    } cases[] = {
        {"signature", [](TestEnvLayer& l) { l.signature = 0x92991031; }},
        {"format 15", [](TestEnvLayer& l) { l.format = 15; }},
        {"map-wide index past its list", [](TestEnvLayer& l) { l.global.list[6] = 2; }},
        {"region index past its list", [](TestEnvLayer& l) { l.regions[0].index.list[0] = 2; }},
        {"water technique 4", [](TestEnvLayer& l) { l.waters[0].technique = 4; }},
        {"name past the dependencies", [](TestEnvLayer& l) { l.clouds[1].texture = 4; }},
        {"tag past the regions", [](TestEnvLayer& l) { l.tags[0].index = 1; }},
        {"polygon past the regions", [](TestEnvLayer& l) { l.polygons[0].region = 1; }},
        {"polygon points past the end", [](TestEnvLayer& l) {
             // Claims 200 points where three are written, and drops the end as well, so the count
             // runs beyond the data that is there.
             l.polygons[0].countOverride = 200;
             l.hasEnd = false;
         }},
        {"no end", [](TestEnvLayer& l) { l.hasEnd = false; }},
    };
    for (const Case& k : cases) {
        TestEnvLayer l = good;
        // Makes the region use cloud entry 1, the one whose texture the name case changes. It also
        // gives the import a reason to take Clouds.dds, so the reference count after the loop can
        // reveal a name left held by a refused layer.
        l.regions[0].index.list[0] = 1;
        k.change(l);
        Environment* env = EnvTestImport(l);
        EXPECT_EQ(nullptr, env) << k.what;
        if (env)
            EnvDestroy(env);
    }
    EXPECT_EQ(0u, EnvNameRefs(L"Clouds.dds"));      // nothing held after a failure
    // Altered bytes may still form a valid layer, so both results are accepted and a successful
    // import is destroyed. What counts is checked afterwards: no name still held and no assertion
    // raised.
    EXPECT_TRUE(ImgFuzzCases(good.Bytes(), 31, 300, [](const uint8_t* data, unsigned size) {
        if (Environment* env = EnvImport(&ENV_TEST_PARAMS, size, data, ENV_TEST_DEPS, nullptr, nullptr))
            EnvDestroy(env);
    }));
    EXPECT_EQ(0u, EnvNameRefs(L"Clouds.dds"));
    for (const auto& e : asserts.entries())
        ADD_FAILURE() << e.expression << " " << e.path << ":" << e.line;
}

TEST(MapEnvData, MapWithoutLayerGetsTheDefault) {
    AssertCapture asserts;
    ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
    // The environment is reached through the current map and goes away with it, so this test calls
    // MapClose and not EnvDestroy. Neither env nor g may be used after that call.
    Environment* env = MapGetCurrent()->environment;
    ASSERT_NE(nullptr, env);
    EXPECT_EQ(0u, env->envArray.Count());
    const EnvSettings& g = env->envGlobal.settings;
    EXPECT_EQ(0xFFFFFFFFu, env->envGlobal.flags);
    EXPECT_EQ(1600.0f, g.cloudHeight);
    EXPECT_EQ(15000.0f, g.fogEnd);
    EXPECT_EQ(0x608080u, EnvGetFogColor(env));    // red 96, green 128, blue 128
    uint32_t light[5];
    MapGetEnvironmentValues(1, light);
    EXPECT_EQ(0xC8C8FFu, light[0]);                 // diffuse red 200, green 200, blue 255
    float intensity;
    // The values come back as 32-bit words, and the intensity is a float stored in one of them.
    // Copying the bytes reads it without breaking the aliasing rules.
    memcpy(&intensity, &light[1], 4);
    EXPECT_EQ(0.7f, intensity);
    EXPECT_EQ(0xFFFF80u, light[2]);
    EXPECT_EQ(1u, MapGetEnvironmentFlags());        // water technique 1
    EXPECT_EQ(0xC0u, g.waterColor0[3]);
    EXPECT_EQ(0xD0u, g.waterColor0[0]);
    MapClose();
    EXPECT_EQ(0u, asserts.count());
}

// ---- blend ----

void EnvTestCircle(EnvRecord* r, float inner, float outer) {
    r->innerRadiusSq = inner * inner;
    r->outerRadiusSq = outer * outer;
}

// Between the circles the weight is (outer² - d²) / (outer² - inner²): at distance 150 with radii
// 100 and 200 that is 17500 / 30000 = 0.5833. The outer rim still counts as a candidate, with
// weight 0. Equal radii would make this 0 / 0, so the rim must give 1 there.
TEST(MapEnvBlend, RegionWeights) {
    struct Case {
        const char* what;
        float inner, outer, px;
        bool candidate;
        float weight;
    } cases[] = {
        {"on the falloff", 100, 200, 150, true, 0.58333331f},
        {"inside the inner circle", 100, 200, 50, true, 1},
        {"on the outer rim", 100, 200, 200, true, 0},
        {"outside", 100, 200, 201, false, 0},
        {"equal radii, on the rim", 100, 100, 100, true, 1},
        {"no inner circle", 0, 100, 50, true, 0.75f},
    };
    for (const Case& k : cases) {
        EnvRecord r;
        EnvTestCircle(&r, k.inner, k.outer);
        // Starts at a value no weight can take, so a call that returns true without writing the
        // weight is caught.
        float w = -1;
        ASSERT_EQ(k.candidate, EnvRegionWeight(&r, k.px, 0, &w)) << k.what;
        if (k.candidate) {
            EXPECT_FLOAT_EQ(k.weight, w) << k.what;
        }
    }
    EnvRecord square;
    square.polygon.Add({0, 0});
    square.polygon.Add({100, 0});
    square.polygon.Add({100, 100});
    square.polygon.Add({0, 100});
    float w = -1;
    EXPECT_TRUE(EnvRegionWeight(&square, 50, 5, &w));
    EXPECT_EQ(1.0f, w);                             // inner 0: a hard edge
    // For a polygon the inner radius is the width of the fade inward from the edges, here 10. The
    // weight is the squared ratio, so 5 units in gives 25 / 100 = 0.25, and from 10 units on it
    // stays at 1.
    square.innerRadiusSq = 100;
    EXPECT_TRUE(EnvRegionWeight(&square, 50, 5, &w));
    EXPECT_FLOAT_EQ(0.25f, w);                      // 5 from an edge of a 10-unit fade
    // The nearest edge here is the one from the last point (0, 100) back to the first, which is
    // implied and not stored. Leaving it out would put the point 50 units from an edge and give 1.
    EXPECT_TRUE(EnvRegionWeight(&square, 5, 50, &w));
    EXPECT_FLOAT_EQ(0.25f, w);                      // the closing edge counts too
    EXPECT_TRUE(EnvRegionWeight(&square, 50, 50, &w));
    EXPECT_EQ(1.0f, w);
    EXPECT_FALSE(EnvRegionWeight(&square, 150, 50, &w));
}

// One layer variant and what env->current and the sky selection must hold after a single
// EnvUpdate.
struct EnvTestBlendCase {
    const char* what;
    std::vector<TestEnvRegion> regions;
    std::vector<TestEnvTagRecord> tags;
    float fogRed;                   // expected, before rounding
    float tintScale;
    uint32_t sky0Key;               // the first sky selection entry
    float sky0Weight;
    unsigned selections;
    uint32_t cloudHeight;
};

TEST(MapEnvBlend, UpdateBlendsRegionsWithTheMapWideRecord) {
    AssertCapture asserts;
    // Map-wide: list entries 0; fog red 0.  Regions pick entry 1 (fog red
    // 50, tint scale 255 / 256, clouds height 1600).
    TestEnvLayer base = EnvTestTwoEntryLayer();
    // Entry 0 gets values that cannot be mistaken for entry 1, so each result shows which record
    // it came from.
    base.fogs[0].bgr[2] = 0;
    base.tints[0].scale = 0;
    base.clouds[0].height = 100;
    // Bit k of overrideMask picks list entry 1 for group k, and a clear bit leaves index 0, which
    // overrides nothing. So 0x27 overrides clouds, tint, fog and sky, 0x04 only fog and 0x01 only
    // clouds.
    auto region = [](int x, uint32_t inner, uint32_t outer, uint32_t overrideMask) {
        TestEnvRegion r;
        r.x = x;
        r.inner = inner;
        r.outer = outer;
        for (unsigned k = 0; k < 8; ++k)
            r.index.list[k] = overrideMask >> k & 1;
        return r;
    };
    // The focus point is the origin.  0.75 = (outer² - d²) / (outer² - inner²)
    // with d 100, inner 0, outer 200.
    EnvTestBlendCase cases[] = {
        {"no region", {}, {}, 0, 0, ENV_KEY_GLOBAL, 1, 1, 100},
        {"fog only at 0.4", {region(0, 0, 0, 0)}, {}, 0, 0, ENV_KEY_GLOBAL, 1, 1, 100},
        {"two at 0.75", {region(100, 0, 200, 0x27), region(-100, 0, 200, 0x27)}, {}, 50, 255.0f / 256, 0, 0.5f, 2,
         1600},
        {"disabled", {region(100, 0, 200, 0x27)}, {{9, 0, 1}}, 0, 0, ENV_KEY_GLOBAL, 1, 1, 100},
        {"on the rim", {region(200, 0, 200, 0x01)}, {}, 0, 0, ENV_KEY_GLOBAL, 1, 1, 1600},
    };
    // d = 0.7746 * outer gives 0.4 for a region that overrides only fog.
    TestEnvRegion fogOnly = region(0, 0, 1000, 0x04);
    fogOnly.x = 775;
    cases[1].regions = {fogOnly};
    const float w = (1000.0f * 1000.0f - 775.0f * 775.0f) / (1000.0f * 1000.0f);
    // The weight is (1000000 - 600625) / 1000000 = 0.399375, and the map-wide fog red is 0, so the
    // blend gives 19.97, which rounds to 20.
    cases[1].fogRed = 50 * w;
    cases[1].sky0Key = 0;
    cases[1].sky0Weight = 0;
    cases[1].selections = 1;
    for (const EnvTestBlendCase& k : cases) {
        TestEnvLayer l = base;
        l.regions = k.regions;
        l.tags = k.tags;
        Environment* env = EnvTestImport(l);
        ASSERT_NE(nullptr, env) << k.what;
        const MathVec3 focus = {0, 0, 0}, dir = {1, 0, 0};
        EnvUpdate(env, nullptr, 0.25f, &focus, &dir);
        const EnvSettings& c = env->current;
        EXPECT_EQ((int)lroundf(k.fogRed), c.fogColor[2]) << k.what;
        EXPECT_EQ(k.tintScale, c.tintScale) << k.what;
        EXPECT_EQ((float)k.cloudHeight, c.cloudHeight) << k.what;
        // The case is picked by its text, so renaming it in the table would send it to the general
        // checks below.
        if (!strcmp(k.what, "fog only at 0.4")) {
            // One region, overriding neither sky nor clouds: its weight
            // goes to the map-wide key, with the rest.
            ASSERT_EQ(1u, env->sky.m_selectArray.Count());
            EXPECT_EQ(ENV_KEY_GLOBAL, env->sky.m_selectArray[0].key);
            EXPECT_FLOAT_EQ(1.0f, env->sky.m_selectArray[0].weight);
            EXPECT_EQ(0.0f, c.tintScale);
        } else {
            ASSERT_EQ(k.selections, env->sky.m_selectArray.Count()) << k.what;
            EXPECT_EQ(k.sky0Key, env->sky.m_selectArray[0].key) << k.what;
            EXPECT_FLOAT_EQ(k.sky0Weight, env->sky.m_selectArray[0].weight) << k.what;
        }
        EnvDestroy(env);
    }
    EXPECT_EQ(0u, asserts.count());
}

// ---- fades ----

TEST(MapEnvFade, CopiesBetweenTaggedRecords) {
    AssertCapture asserts;
    TestLogLines log;
    TestEnvLayer l = EnvTestTwoEntryLayer();
    TestEnvRegion a, b;
    b.index.list[2] = 1;            // fog entry 1
    b.index.list[0] = 1;            // clouds (with a texture name)
    b.outer = a.outer = 10;
    l.regions = {a, b};
    // Tag 1 is region 0 and disabled, tag 2 is region 1, and tag 3 is the map-wide record. The
    // fades below name records by these tags, not by their indices.
    l.tags = {{1, 0, 1}, {2, 1, 0}, {3, 0xFFFF, 0}};
    Environment* env = EnvTestImport(l);
    ASSERT_NE(nullptr, env);
    // Taken as a baseline, because the fade must add exactly one reference: the copied cloud
    // texture name is then held by both regions and has to be released for both.
    const unsigned refs = EnvNameRefs(L"Clouds.dds");

    // Into a disabled region: copied all the same; flags and tag stay.
    env->clouds.signature = env->sky.signature = 5;
    // The first tag is the record that changes and the second is the one copied from. Despite the
    // time of 2 seconds, the settings are checked right after the call, with no update in between.
    // The signatures go from 5 to -2, which forces the clouds and sky to be rebuilt.
    EnvFade(env, 1, 2, 2.0f);
    EXPECT_EQ(200, env->envArray[0]->settings.fogColor[0]);
    EXPECT_EQ(0u, env->envArray[0]->flags);
    EXPECT_EQ(1u, env->envArray[0]->tag->Tag());
    EXPECT_EQ(refs + 1, EnvNameRefs(L"Clouds.dds"));
    EXPECT_EQ(-2, env->clouds.signature);
    EXPECT_EQ(-2, env->sky.signature);
    // An unknown fromTag fades envGlobal.
    EnvFade(env, 99, 2, 0);
    EXPECT_EQ(200, env->envGlobal.settings.fogColor[0]);
    EXPECT_EQ(0xFFFFFFFFu, env->envGlobal.flags);
    // The same tag: nothing copied, both rebuilds forced.
    env->envArray[1]->settings.fogStart = 1;
    env->clouds.signature = env->sky.signature = 5;
    EnvFade(env, 2, 2, 0);
    EXPECT_EQ(1.0f, env->envArray[1]->settings.fogStart);
    EXPECT_EQ(-2, env->clouds.signature);
    // No toTag: logged, nothing changes.
    env->sky.signature = 5;
    EnvFade(env, 1, 77, 0);
    EXPECT_TRUE(log.Saw(L"EnvFade() could not find tagged environment 77"));
    EXPECT_EQ(5, env->sky.signature);
    // A toTag of the map-wide record: logged, nothing changes.
    EnvFade(env, 1, 3, 0);
    EXPECT_TRUE(log.Saw(L"EnvFade() tagged environment 3 is not a region"));
    EXPECT_EQ(5, env->sky.signature);
    EnvDestroy(env);
    EXPECT_EQ(0u, EnvNameRefs(L"Clouds.dds"));
    EXPECT_EQ(0u, asserts.count());
}

TEST(MapEnvFog, ScaleAndDistance) {
    // Scales below 0.1 are raised to 0.1. The scale is set without an environment, so it is shared
    // by the whole process.
    EnvSetFogScale(0.05f);
    EXPECT_EQ(0.1f, EnvGetFogScale());
    EnvSetFogScale(1.55f);
    Environment* env = EnvCreate(&ENV_TEST_PARAMS);
    EXPECT_EQ(30750.0f, EnvGetFogDistance(env));    // 15000 x (1.55 + 0.5)
    // Back to 1 so that later tests do not inherit the changed scale. The extra half in the
    // earlier result does not appear here: after the update the distance is 15000, not 22500.
    EnvSetFogScale(1.0f);
    const MathVec3 focus = {0, 0, 0}, dir = {1, 0, 0};
    EnvUpdate(env, nullptr, 0.1f, &focus, &dir);
    EXPECT_EQ(15000.0f, EnvGetFogDistance(env));
    EXPECT_EQ(0.0f, EnvGetWindFactor(env));
    EnvDestroy(env);
}

// ---- wind and teardown ----

// The cloth wind: the direction of heading and pitch times the strength,
// sent at the first update of a map and then only while the wind gusts or
// after a change.
TEST(MapEnvWind, ClothWindFromHeadingPitchGustAndStrength) {
    AssertCapture asserts;
    // No case produces a wind of (7, 7, 7), so finding the sentinel still in place after an update
    // proves that nothing was sent.
    const MathVec3 focus = {0, 0, 0}, view = {1, 0, 0}, sentinel = {7, 7, 7};
    struct {
        const char* what;
        TestEnvWind wind;
        MathVec3 direction;
        float strength;
    } cases[] = {
        {"along x", {0, 0, 0, 128}, {1, 0, 0}, 500},
        {"heading a quarter turn", {64, 0, 0, 255}, {0, 1, 0}, 996.09375f},
        {"pitch byte 192 is minus a quarter", {0, 192, 0, 64}, {0, 0, -1}, 250},
        {"heading a half, pitch an eighth", {128, 32, 0, 16}, {-0.70710678f, 0, 0.70710678f}, 62.5f},
    };
    for (const auto& k : cases) {
        TestEnvLayer l;
        // Replaces the whole list, which makes this wind entry 0, the one the map-wide record
        // reads. No region is needed.
        l.winds = {k.wind};
        Environment* env = EnvTestImport(l);
        ASSERT_NE(nullptr, env) << k.what;
        ModelSetClothWind(&sentinel);
        EnvUpdate(env, nullptr, 0.25f, &focus, &view);
        const MathVec3 wind = ModelGetClothWind();
        EXPECT_NEAR(k.direction.x * k.strength, wind.x, 1e-3f) << k.what;
        EXPECT_NEAR(k.direction.y * k.strength, wind.y, 1e-3f) << k.what;
        EXPECT_NEAR(k.direction.z * k.strength, wind.z, 1e-3f) << k.what;
        EXPECT_NEAR(k.direction.x, env->windDirection.x, 1e-6f) << k.what;
        EXPECT_NEAR(k.direction.y, env->windDirection.y, 1e-6f) << k.what;
        EXPECT_NEAR(k.direction.z, env->windDirection.z, 1e-6f) << k.what;
        // The factor is the strength over 800 and is not capped at 1: 500 gives 0.625, but
        // 996.09375 gives about 1.245.
        EXPECT_FLOAT_EQ(k.strength / 800, EnvGetWindFactor(env)) << k.what;
        // A steady wind is not sent again, and its clock stands.
        const float clock = EnvGetWindClock();
        ModelSetClothWind(&sentinel);
        EnvUpdate(env, nullptr, 0.25f, &focus, &view);
        EXPECT_EQ(sentinel.x, ModelGetClothWind().x) << k.what;
        EXPECT_EQ(clock, EnvGetWindClock()) << k.what;
        EnvDestroy(env);
    }

    // Gusting: the clock runs, and the wind leans from its direction
    // toward the gust direction (sin 2.223 t, sin(3.223 t + 0.1243), 0).
    TestEnvLayer l;
    l.winds = {TestEnvWind{0, 0, 128, 255}};             // gust 0.5
    Environment* env = EnvTestImport(l);
    ASSERT_NE(nullptr, env);
    for (unsigned step = 0; step < 3; ++step) {
        const float before = EnvGetWindClock();
        ModelSetClothWind(&sentinel);
        EnvUpdate(env, nullptr, 0.25f, &focus, &view);
        // The clock is read after the update because the wind is computed from the time already
        // advanced. The expected direction has to use the same moment.
        const double t = EnvGetWindClock();
        EXPECT_FLOAT_EQ(before + 0.25f, (float)t) << step;
        const double a = sin(3.223 * t + 0.12431229650974274), b = sin(2.223 * t);
        const double gl = sqrt(a * a + b * b);
        // Works out the expected lean: the gust direction is brought to unit length, the wind
        // moves from (1, 0) halfway toward it for gust 0.5, and the result is brought to unit
        // length again before the strength is applied. Without that last step the gust would also
        // weaken the wind.
        const double x = 1 + (b / gl - 1) * 0.5, y = (a / gl) * 0.5;
        const double len = sqrt(x * x + y * y);
        const MathVec3 wind = ModelGetClothWind();
        EXPECT_NEAR(x / len * 996.09375, wind.x, 0.05) << step;
        EXPECT_NEAR(y / len * 996.09375, wind.y, 0.05) << step;
        EXPECT_EQ(0.0f, wind.z) << step;
    }
    EnvDestroy(env);
    EXPECT_EQ(0u, asserts.count());
}

// The end of an environment takes its screen effects with it.
TEST(MapEnvState, DestroyResetsTheScreenEffects) {
    AssertCapture asserts;
    TestEnvLayer l = EnvTestTwoEntryLayer();
    // Copies the tint of entry 1 over entry 0, so the map-wide record carries it and the effects
    // appear without a region.
    l.tints[0] = l.tints[1];                            // effect 0.5, tint 1/256 of (30, 20, 10)
    Environment* env = EnvTestImport(l);
    ASSERT_NE(nullptr, env);
    const MathVec3 focus = {0, 0, 0}, view = {1, 0, 0};
    EnvUpdate(env, nullptr, 0.1f, &focus, &view);
    PostProcOutputs out = PostProcGetOutputs();
    EXPECT_FLOAT_EQ(0.5f, out.bloom);
    EXPECT_FLOAT_EQ(1.0f / 256, out.tint[0]);
    EXPECT_FLOAT_EQ(255.0f / 256, out.tint[1]);
    EXPECT_NE(1.0f, out.colour[0]);
    EnvDestroy(env);
    // With the environment gone there is no EnvUpdate to follow, so the post-processing is stepped
    // directly before its outputs are read. They are fetched again because out is a copy. Neutral
    // means no bloom, tint amount 0 and a scale of 1.
    PostProcUpdate(0.1f);
    out = PostProcGetOutputs();
    EXPECT_EQ(0.0f, out.bloom);
    EXPECT_EQ(0.0f, out.tint[0]);
    EXPECT_EQ(1.0f, out.tint[1]);
    for (float c : out.colour)
        EXPECT_EQ(1.0f, c);
    EXPECT_EQ(0u, asserts.count());
}

}  // namespace
