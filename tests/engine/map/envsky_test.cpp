// Sky: the dome's rings, greys and triangles, the sun quad, the selection
// cut to its two heaviest records, materials rebuilt when the selected keys
// change (a region joining the map-wide record included, whose folded key
// word equals the map-wide record's alone), the fixed-function cross-fade
// colour and the sun model.
#include <gtest/gtest.h>

#include <math.h>

#include "engine/gr/grdev.h"
#include "engine/gr/grmatfile.h"
#include "engine/gr/grmatint.h"
#include "engine/gr/grmodel.h"
#include "engine/map/environment/env.h"
#include "engine/map/environment/envsky.h"
#include "tests/engine/gr/grtextest.h"
#include "tests/support/testsupport.h"

namespace {

const MapParams ENVSKY_TEST_PARAMS = {{-6144.0f, -6144.0f, 6144.0f, 6144.0f}, 0, {}};

unsigned EnvSkyTestLayers(HGrModel model) {
    GrModel* m = IGrModelResolve(model);
    if (!m || !m->m_submodel.Count() || !m->m_submodel[0].material || !m->m_submodel[0].material->m_textureSet)
        return 0;
    return m->m_submodel[0].material->m_textureSet->Count();
}

uint32_t EnvSkyTestColour(HGrModel model) {
    GrModel* m = IGrModelResolve(model);
    return m && m->m_submodel.Count() ? m->m_submodel[0].color : 0;
}

void EnvSkyTestSelect(Environment* env, std::initializer_list<EnvSelection> entries) {
    env->sky.m_selectArray.Truncate(0);
    for (const EnvSelection& e : entries)
        env->sky.m_selectArray.Add(e);
}

}  // namespace

TEST(MapEnvSky, DomeRingsGreysAndTriangles) {
    static EnvSkyVertex vertices[ENV_SKY_VERTICES];
    static uint16_t indices[ENV_SKY_TRIANGLES * 3];
    unsigned indexCount = 0;
    ASSERT_EQ(264u, EnvSkyDomeBuild(100.0f, false, vertices, indices, &indexCount));
    EXPECT_EQ(460u * 3, indexCount);
    const unsigned greys[ENV_SKY_RINGS] = {1, 1, 1, 4, 16, 143, 195, 224, 239, 247, 254};
    for (unsigned j = 0; j < ENV_SKY_RINGS; ++j) {
        const EnvSkyVertex& first = vertices[j * 24];
        EXPECT_EQ(0xFF000000u | greys[j] * 0x010101u, first.diffuse) << "ring " << j;
        const EnvSkyVertex& seam = vertices[j * 24 + 23];
        EXPECT_EQ(first.x, seam.x);
        EXPECT_EQ(first.y, seam.y);
        EXPECT_EQ(0.0f, seam.u);
        EXPECT_EQ(1.0f, first.u);
    }
    EXPECT_FLOAT_EQ(100.0f, vertices[0].x);                 // ring 0 on the horizon
    EXPECT_EQ(0.0f, vertices[0].z);
    EXPECT_FLOAT_EQ(-100.0f, vertices[5 * 24].z);           // ring 5 at full height
    EXPECT_FLOAT_EQ(50.0f, vertices[6 * 24].x);
    EXPECT_EQ(0.0f, vertices[10 * 24 + 7].x);               // the top ring is a point
    EXPECT_FLOAT_EQ(0.001953f, vertices[10 * 24].v);
    const uint16_t firstTwo[6] = {0, 25, 1, 0, 24, 25};
    for (unsigned k = 0; k < 6; ++k)
        EXPECT_EQ(firstTwo[k], indices[k]);
    EXPECT_EQ(9 * 24 + 22, indices[indexCount - 3]);
    EXPECT_EQ(10 * 24 + 22, indices[indexCount - 2]);
    EXPECT_EQ(10 * 24 + 23, indices[indexCount - 1]);
    // The six-ring variant stretches v over rows 0-5.
    ASSERT_EQ(144u, EnvSkyDomeBuild(100.0f, true, vertices, indices, &indexCount));
    EXPECT_EQ(5u * 23 * 6, indexCount);
    EXPECT_EQ(0.0f, vertices[5 * 24].v);
    EXPECT_EQ(0xFF000000u | 255 * 0x010101u, vertices[5 * 24].diffuse);
}

TEST(MapEnvSky, SunQuad) {
    EnvSkyVertex q[4];
    EnvSkySunQuadBuild({1, 0, 0}, 1000.0f, 10.0f, 20.0f, q);
    const float expected[4][3] = {{1000, 10, 20}, {1000, -10, 20}, {1000, 10, -20}, {1000, -10, -20}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (unsigned k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(expected[k][0], q[k].x) << k;
        EXPECT_NEAR(expected[k][1], q[k].y, 1e-3f) << k;
        EXPECT_NEAR(expected[k][2], q[k].z, 1e-3f) << k;
        EXPECT_EQ(uv[k][0], q[k].u);
        EXPECT_EQ(uv[k][1], q[k].v);
        EXPECT_EQ(0xFFFFFFFFu, q[k].diffuse);
    }
}

TEST(MapEnvSky, SelectionMaterialsAndCrossFade) {
    AssertCapture asserts;
    Environment* env = EnvCreate(&ENVSKY_TEST_PARAMS);
    ASSERT_NE(nullptr, env);
    EnvSky& sky = env->sky;

    // Three records: the two heaviest stay, rescaled to sum 1.
    EnvSkyTestSelect(env, {{0, 0.5f}, {1, 0.2f}, {2, 0.3f}});
    EnvSkyUpdate(&sky, 0.1f, env, &env->current);
    ASSERT_EQ(1u, sky.initialised);
    ASSERT_EQ(2u, sky.m_selectArray.Count());
    EXPECT_EQ(0u, sky.m_selectArray[0].key);
    EXPECT_FLOAT_EQ(0.625f, sky.m_selectArray[0].weight);
    EXPECT_EQ(2u, sky.m_selectArray[1].key);
    EXPECT_FLOAT_EQ(0.375f, sky.m_selectArray[1].weight);
    EXPECT_EQ(0x0002, sky.signature);
    // No cloud textures: the two ramps alone; the cross-fade colour is
    // 255 - floor(0.625 x 255) in every byte.
    EXPECT_EQ(2u, EnvSkyTestLayers(sky.dome));
    EXPECT_EQ(0x60606060u, EnvSkyTestColour(sky.dome));

    // One record: the ramp alone, no colour written.
    EnvSkyTestSelect(env, {{ENV_KEY_GLOBAL, 1.0f}});
    EnvSkyUpdate(&sky, 0.1f, env, &env->current);
    EXPECT_EQ(1u, EnvSkyTestLayers(sky.dome));
    EXPECT_EQ(0x60606060u, EnvSkyTestColour(sky.dome));

    // A region joining the map-wide record folds to the same word but is a
    // new selection.
    EnvSkyTestSelect(env, {{0, 0.75f}, {ENV_KEY_GLOBAL, 0.25f}});
    EnvSkyUpdate(&sky, 0.1f, env, &env->current);
    EXPECT_EQ(2u, EnvSkyTestLayers(sky.dome));
    EXPECT_EQ(0x40404040u, EnvSkyTestColour(sky.dome));

    // The dome, then no upper dome and no sun without their textures.
    TArray<HGrModel> models(4);
    EnvSkyRender(&sky, &env->current, &models);
    ASSERT_EQ(1u, models.Count());
    EXPECT_EQ(sky.dome, models[0]);

    // A sun texture and size make the sun model, drawn after the dome.
    EnvSettings sunny = env->current;
    sunny.sunTexture = EnvNameIntern(L"sun.dds");
    sunny.sunSize = 0.01f;
    EnvSkyUpdate(&sky, 0.1f, env, &sunny);
    EXPECT_NE(nullptr, sky.sun);
    models.Truncate(0);
    EnvSkyRender(&sky, &env->current, &models);
    ASSERT_EQ(2u, models.Count());
    EXPECT_EQ(sky.sun, models[1]);
    EnvNameRelease(sunny.sunTexture);
    EnvDestroy(env);
    EXPECT_EQ(0u, asserts.count());
}

// The built-in files of the dome and the upper dome (one and two
// settings) read back by the material file readers.
TEST(MapEnvSky, BuiltInFilesRead) {
    for (bool upper : {false, true})
        for (unsigned n : {1u, 2u}) {
            SCOPED_TRACE(upper * 10 + n);
            unsigned bytes = 0;
            const uint8_t* data = EnvSkyMaterialData(upper, n, &bytes);
            ASSERT_NE(nullptr, data);
            EXPECT_EQ((unsigned)ZMAT_HEADER_OK, ZmatCheckHeader(data, bytes));
            ZmatParams params;
            ASSERT_TRUE(ZmatReadParams(data, bytes, &params));
            EXPECT_EQ(upper ? n : 2 * n, params.textureCount);
            EXPECT_EQ(upper ? 7u : 3u, params.sortOrder);
            ZmatLayers layers;
            EXPECT_TRUE(ZmatReadLayers(data, bytes, &layers));
            EXPECT_TRUE(ZmatValidateShaderChunk(ZmatFindChunk(data, bytes, ZMAT_CHUNK_DX9S)));
        }
    unsigned bytes = 1;
    EXPECT_EQ(nullptr, EnvSkyMaterialData(false, 3, &bytes));
    EXPECT_EQ(0u, bytes);
}

namespace {

// A bare device (which validates nothing) with chosen capability bits.
class MapEnvSkyCaps : public GrTextureTest {
protected:
    void SetUp() override {
        GrTextureTest::SetUp();
        GrDeviceSetDefault(m_handle);
    }
    void TearDown() override {
        GrDeviceSetDefault(nullptr);
        GrTextureTest::TearDown();
    }
    void Caps(unsigned caps) {
        GrDeviceSetModeMetric(m_handle, 0, GR_METRIC_CAPS, caps);
        GrDeviceSetMode(m_handle, 0);
    }
};

}  // namespace

// The sky's branches by capability: without both shader bits texture
// stages and no upper dome; with them (no program materials) the dome and
// the upper dome take their built-in files, unvalidated; with program
// materials the dome's program material is validated, refused by this
// device and replaced by texture stages, while the upper dome takes its
// program material.
TEST_F(MapEnvSkyCaps, BranchesByCapability) {
    AssertCapture asserts;
    struct Case {
        unsigned caps;
        bool shaders;
    } cases[] = {{0, false}, {0x8000, false}, {0x8000 | 0x800000, true}, {0x200 | 0x8000 | 0x800000, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.caps);
        Caps(k.caps);
        Environment* env = EnvCreate(&ENVSKY_TEST_PARAMS);
        ASSERT_NE(nullptr, env);
        EnvSettings& g = env->envGlobal.settings;
        g.skyTexture0 = EnvNameIntern(L"ramp.bmp");
        g.skyTexture2 = EnvNameIntern(L"upper.bmp");
        EnvSkyTestSelect(env, {{ENV_KEY_GLOBAL, 1.0f}});
        EnvSkyUpdate(&env->sky, 0.1f, env, &env->current);
        EnvSky& sky = env->sky;
        EXPECT_EQ(k.shaders ? 1u : 0u, sky.m_useShaders);
        EXPECT_EQ(k.shaders && !(k.caps & 0x200) ? 1u : 0u, sky.domeProgrammed);
        EXPECT_NE(nullptr, sky.dome);
        EXPECT_EQ(k.shaders, sky.upperDome != nullptr);
        if (k.shaders) {
            for (HGrMaterialProgram p : sky.pixelPrograms)
                EXPECT_NE(nullptr, p);
            EXPECT_NE(nullptr, sky.vertexPrograms[0]);
            EXPECT_NE(nullptr, sky.vertexPrograms[1]);
            EXPECT_NE(0xFFFFFFFFu, sky.skyHazeScale);
            EXPECT_NE(0xFFFFFFFFu, sky.skyCloudScroll2);
            // The upper dome's material is not validated: drawn either way.
            EXPECT_EQ(1u, sky.upperEnabled);
        }
        EnvDestroy(env);
    }
    EXPECT_EQ(0u, asserts.count());
}
